#pragma once
// The caption panel, the "Caption" tab of the tool window (psfrmCaptionTool): it edits the
// caption the page hands it (the topmost selected caption): its text, font, text and background
// colours or a transparent background, alignment and margin. It also adds one or five new
// captions, brings every caption of the page above the other elements, saves the caption's format
// under a name, applies a saved format to it and to the other selected captions, and makes its
// format the default for new captions. Every change is written through to the caption at once and
// the page is repainted; typed text is repainted 500 ms after the last keystroke.
//
// Built once with the tool window, whose child it is; it lives as long as the tool window. The
// bound caption belongs to its page.

#include <QString>
#include <memory>

#include "src/tools/ToolPanel.h"

class QCheckBox;
class QLabel;
class QTextEdit;
class clsButtonFace;
class clsCaption;
class clsPushButton;
class clsPushButtonText;
class ctlPushButtonColor;
class ctlPushButtonText;
namespace ui {
class ClickLabel;
class Timer;
}  // namespace ui

namespace tools {

class ctlCaptionTool : public ToolPanel {
public:
    explicit ctlCaptionTool(QWidget* parent = nullptr);
    ~ctlCaptionTool() override;

    void SetupUnits() override;
    void PseudoFormLoad() override;
    // Unbinds the panel (nothing happens when none is bound).
    void ClearCaption();
    // Binds the panel to the caption (nothing happens when it is the one bound).
    void SetCaption(clsCaption* caption);
    clsCaption* theCaption() const { return objCaption; }
    // Brings every caption of the current page above the other elements (also Ctrl+T).
    void ToTop() override;

    double MarginStep() const { return dblMarginStep; }
    double MarginMax() const { return dblMarginMax; }
    // What the painted margin button shows, and whether the panel's buttons are enabled.
    QString MarginText() const;
    bool FormatButtonsEnabled() const;

    // The text box's text as a caption stores it (lines joined by CR LF), and the reverse.
    static QString CaptionText(const QString& boxText);
    static QString BoxText(const QString& captionText);

private:
    ui::ClickLabel* lbl1NewClick = nullptr;
    ui::ClickLabel* lbl5NewClick = nullptr;
    ui::ClickLabel* lblToTopClick = nullptr;
    QTextEdit* txtCaption = nullptr;
    QLabel* lblFontPrompt = nullptr;
    ctlPushButtonText* pbutFont = nullptr;
    QLabel* lblColorPrompt = nullptr;
    ctlPushButtonColor* cpbucColor = nullptr;
    QLabel* lblBackColorPrompt = nullptr;
    ctlPushButtonColor* cpbucBackColor = nullptr;
    QCheckBox* chkInvis = nullptr;
    QLabel* lblTransparentPrompt = nullptr;
    ctlPushButtonText* pbutAlignLeft = nullptr;
    ctlPushButtonText* pbutAlignCenter = nullptr;
    ctlPushButtonText* pbutAlignRight = nullptr;
    QLabel* lblMarginPrompt = nullptr;
    ui::ClickLabel* lblMarginClick = nullptr;
    QLabel* lblMarginText = nullptr;
    ui::ClickLabel* lblMarginUpClick = nullptr;
    ui::ClickLabel* lblMarginDownClick = nullptr;
    ui::ClickLabel* lblSaveFormatClick = nullptr;
    ui::ClickLabel* lblLoadFormatClick = nullptr;
    ui::ClickLabel* lblMakeDefaultClick = nullptr;
    ui::Timer* TimerRenderDelay = nullptr;

protected:
    bool RefreshSuspended() const override { return blnNoRefresh; }

private:
    void EnableAll();
    void DisableAll();
    void ShowFont();
    void ShowColors();
    void ShowMargin();
    // The text box's alignment for a caption alignment (1 left, 2 centre, 3 right).
    void SetBoxAlignment(int32_t alignment);
    // Gives every paragraph of the text box the box's alignment (after its text was set).
    void AlignBoxParagraphs();
    void ApplyFormatToSelected();
    void CheckPageSelection();
    // Gives the page to the main window's repaint.
    void Render();

    void txtCaption_Change();
    void TimerRenderDelay_Timer();
    void pbutFont_Click();
    void cpbucColor_Click();
    void cpbucBackColor_Click();
    void chkInvis_Click();
    void pbutAlign_Click(int32_t alignment);
    void pbuMarginUp_Click();
    void pbuMarginDown_Click();
    void pbutMargin_Click();
    void pbu1New_Click();
    void pbu5New_Click();
    // After new captions: only the topmost element selected, the page repainted and the panel
    // bound to it.
    void SelectNewestCaption(int32_t elementsBefore);
    static int32_t ElementCount();
    void pbuToTop_Click();
    void pbuSaveFormat_Click();
    void pbuLoadFormat_Click();
    void pbuMakeDefault_Click();

    clsCaption* objCaption = nullptr;
    bool blnNoRefresh = false;
    bool blnIgnoreEvents = false;
    double dblMarginStep = 0;
    double dblMarginMax = 0;
    int32_t lngRenderDelay = 500;
    std::unique_ptr<clsButtonFace> fontFace_;
    std::unique_ptr<clsButtonFace> alignFace_;
    std::shared_ptr<clsPushButton> pbu1New_, pbu5New_, pbuToTop_, pbuMarginUp_, pbuMarginDown_,
        pbuSaveFormat_, pbuLoadFormat_, pbuMakeDefault_;
    std::shared_ptr<clsPushButtonText> pbutMargin_;
};

}  // namespace tools
