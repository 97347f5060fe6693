#pragma once
// The printing panel, the "Printing" tab of the tool window (psfrmPrintingTool). Its upper part
// chooses the printer every page is laid out and printed on, opens that printer's settings,
// restores its default settings, holds the range of pages to print and prints it; its lower part
// carries the program's options (selection indicator, picture names, printable-area line,
// confirmations, automatic tab switching, virtual print rendering, remembering printer
// settings), the measuring unit, the size of the main window and the placement of both windows,
// and the help, hot-key list and about buttons.
//
// Made with the tool window (through its Printing slot) and built once by PseudoFormLoad; it
// lives as long as the tool window. Every option goes at once to the settings object; the range
// to print lives only in the captions of its two page buttons.

#include <QString>
#include <cstdint>
#include <memory>

#include "src/tools/ToolPanel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class clsPage;
class clsUniqueInfo;
class clsPushButton;
class clsPushButtonRadio;
class clsPushButtonText;
class ctlPushButton;
class ctlPushButtonColor;
namespace ui {
class ClickLabel;
}

namespace printing {

class ctlPrintTool : public tools::ToolPanel {
public:
    explicit ctlPrintTool(QWidget* parent = nullptr);
    ~ctlPrintTool() override;

    void PseudoFormLoad() override;
    // Sets the range to print to the page the main window shows.
    void CurrentPageOnly();
    // Puts the tool window at the work area's top-left corner and the main window at its top,
    // right-aligned, or against the tool window's right edge when that leaves a gap between them.
    static void ResetWindowPositions();
    // Restores the current printer's default settings under the progress box and shows the page
    // again at the new geometry.
    void cpbuRestoreSettings_Click();

    // What the panel shows, for the window's own checks.
    QString FromPageText() const;
    QString ToPageText() const;
    bool DoItEnabled() const;
    bool InchesPressed() const;
    bool CmPressed() const;
    bool BigPressed() const;
    bool SmallPressed() const;

private:
    // Printer choice, settings and range.
    QComboBox* ddnPrinters = nullptr;
    ctlPushButton* cpbuPrinterSettings = nullptr;
    ctlPushButton* cpbuRestoreSettings = nullptr;
    ui::ClickLabel* lblFromPageClick = nullptr;
    QLabel* lblFromPageText = nullptr;
    ui::ClickLabel* lblToPageClick = nullptr;
    QLabel* lblToPageText = nullptr;
    ui::ClickLabel* lblFromPageUpClick = nullptr;
    ui::ClickLabel* lblFromPageDownClick = nullptr;
    ui::ClickLabel* lblToPageUpClick = nullptr;
    ui::ClickLabel* lblToPageDownClick = nullptr;
    ui::ClickLabel* lblDoItClick = nullptr;
    QLabel* lblFromPagePrompt = nullptr;
    QLabel* lblToPagePrompt = nullptr;
    // Under the printer choice while the PDF printer is chosen: the folder its files go to.
    QLabel* lblPdfFolder = nullptr;

    // Options, unit, window size and help.
    QLabel* lblSelectColorPrompt = nullptr;
    ctlPushButtonColor* cpbucSelectColor = nullptr;
    QCheckBox* chkAnimated = nullptr;
    QLabel* lblAnimatedPrompt = nullptr;
    ui::ClickLabel* lblInchesClick = nullptr;
    ui::ClickLabel* lblCmClick = nullptr;
    QLabel* lblMainSizePrompt = nullptr;
    ui::ClickLabel* lblBigClick = nullptr;
    ui::ClickLabel* lblSmallClick = nullptr;
    ui::ClickLabel* lblResetWinPosClick = nullptr;
    QCheckBox* chkShowNames = nullptr;
    QLabel* lblShowNamesPrompt = nullptr;
    QCheckBox* chkBlueLine = nullptr;
    QLabel* lblBlueLinePrompt = nullptr;
    QCheckBox* chkConfirmMove = nullptr;
    QLabel* lblConfirmMovePrompt = nullptr;
    QCheckBox* chkConfirmDelete = nullptr;
    QLabel* lblConfirmDeletePrompt = nullptr;
    QCheckBox* chkAutoSwitch = nullptr;
    QLabel* lblAutoSwitchPrompt = nullptr;
    QCheckBox* chkVirtualPrint = nullptr;
    QLabel* lblVirtualPrintPrompt = nullptr;
    QCheckBox* chkSaveSettings = nullptr;
    QLabel* lblSaveSettingsPrompt = nullptr;
    ui::ClickLabel* lblHotKeysClick = nullptr;
    ui::ClickLabel* lblHelpClick = nullptr;
    ui::ClickLabel* lblAboutClick = nullptr;
    QLabel* lblAboutText = nullptr;

    // The settings object and the page the main window shows; error 91 when there is none.
    static clsUniqueInfo& Settings();
    static clsPage& CurrentPage();

    // Printer choice, page range and printing.
    void FillPrinterList();
    void SetFromPage(int32_t lngPage);
    void SetToPage(int32_t lngPage);
    // The page shown again after a change of printer or printer settings: size variants, picture
    // size limits, then the page (which resets the range to it).
    void RefreshAfterPrinterChange();
    // Shows the PDF printer's folder under the printer choice while that printer is current.
    void ShowPdfFolder();
    void ddnPrinters_Click();
    void cpbuPrinterSettings_Click();
    void pbuFromPageDown_Click();
    void pbuFromPageUp_Click();
    void pbuToPageDown_Click();
    void pbuToPageUp_Click();
    void pbutFromPage_Click();
    void pbutToPage_Click();
    void pbuDoIt_Click();

    // Options, unit, window size and help.
    void ShowPrinterInfo();
    void chkAnimated_Click();
    void chkShowNames_Click();
    void chkBlueLine_Click();
    void chkConfirmMove_Click();
    void chkConfirmDelete_Click();
    void chkAutoSwitch_Click();
    void chkVirtualPrint_Click();
    void chkSaveSettings_Click();
    void cpbucSelectColor_Click();
    void pburInches_Click();
    void pburCm_Click();
    void ChangeUnit(int32_t unitID);
    void pburBig_Click();
    void pburSmall_Click();
    void ChangeWindowSize(bool big);
    void pbuResetWinPos_Click();
    void pbuHelp_Click();
    void pbuHotKeys_Click();
    void pbutAbout_Click();

    // True while the panel writes its own list and check boxes: their handlers then do nothing.
    bool blnLoading = false;
    // The list position of the current printer at the last fill of the list.
    int32_t lngPrinterIndex = 0;

    std::shared_ptr<clsPushButtonText> pbutFromPage_, pbutToPage_, pbutAbout_;
    std::shared_ptr<clsPushButton> pbuFromPageUp_, pbuFromPageDown_, pbuToPageUp_, pbuToPageDown_, pbuDoIt_,
        pbuResetWinPos_, pbuHotKeys_, pbuHelp_;
    std::shared_ptr<clsPushButtonRadio> pburInches_, pburCm_, pburBig_, pburSmall_;
};

// Hosts the panel in the tool window's Printing slot and hands the main window and the tool
// window the panel's members they call: the range reset when a page is shown, and the window
// placement. The album program calls it once at entry, before the tool window loads.
void InstallPrintingPanel();
// The panel of the loaded tool window; null while none is loaded.
ctlPrintTool* PrintingPanel();

}  // namespace printing
