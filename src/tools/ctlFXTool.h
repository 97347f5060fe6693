#pragma once
// The effects panel, the "FX" tab of the tool window (psfrmFXTool): it shows and edits the
// effects of the picture clip the picture panel is bound to: the matting (width and colour, also
// given to the other selected pictures), the quarter turns, the two flips, brightness, contrast,
// blur or sharpen with its strength, and grey scale. It keeps no effect values of its own: each
// value shown is read from the bound clip and each change is written into it at once.
//
// A change of the picture's pixels is made visible by one render 50 ms after it: every change
// made in the meantime writes its value and joins that render, which re-creates the clip's
// images, asks the main window to repaint and then runs what each change had left to do (giving
// the windows back, re-binding the picture panel). Nothing waits for a repaint.
//
// Built once with the tool window, whose child it is; it lives as long as the tool window.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "src/tools/ToolPanel.h"

class QLabel;
class QScrollBar;
class clsImageClip;
class clsPushButton;
class clsPushButtonText;
class clsPushButtonRadio;
class clsPushButtonBiState;
class ctlPushButtonColor;
namespace ui {
class ClickLabel;
class Timer;
}  // namespace ui

namespace tools {

class ctlFXTool : public ToolPanel {
public:
    explicit ctlFXTool(QWidget* parent = nullptr);
    ~ctlFXTool() override;

    void PseudoFormLoad() override;
    // Binds the panel to the clip and shows its settings; the picture panel passes every binding
    // on to here.
    void SetImageClip(clsImageClip* clip);
    void SetImageClip(clsImageClip* clip, bool /*blnForceRender*/) override { SetImageClip(clip); }
    // Unbinds the panel and shows its greyed-out cover.
    void ClearImageClip() override;
    // The matting step and maximum for the current unit.
    void SetupUnits() override;

    clsImageClip* BoundClip() const { return objImageClip; }
    double MattingStep() const { return dblMattingStep; }
    double MattingMax() const { return dblMattingMax; }
    // True while a render has been asked for and its tick has not come yet.
    bool RenderPending() const;
    bool CoverShown() const;

    // What the skinned buttons show, for the window's own checks.
    bool RotationPressed(int32_t quarterTurns) const;
    bool FlipHorzPressed() const;
    bool FlipVertPressed() const;
    bool BlurPressed() const;
    bool SharpenPressed() const;
    bool GreyScaleShown() const;
    bool ColorShown() const;
    QString MattingText() const;
    QString BrightnessText() const;
    QString ContrastText() const;
    QString BlurSharpenText() const;

private:
    QLabel* lblPictureInfo = nullptr;
    QLabel* lblMattingPrompt = nullptr;
    QLabel* lblRotationPrompt = nullptr;
    QLabel* lblFlipPrompt = nullptr;
    QLabel* lblBrightnessPrompt = nullptr;
    QLabel* lblContrastPrompt = nullptr;
    ui::ClickLabel* lblMattingClick = nullptr;
    QLabel* lblMattingText = nullptr;
    ui::ClickLabel* lblMattingUpClick = nullptr;
    ui::ClickLabel* lblMattingDownClick = nullptr;
    ctlPushButtonColor* cpbucMattingColor = nullptr;
    ui::ClickLabel* lblRotation0Click = nullptr;
    ui::ClickLabel* lblRotation90Click = nullptr;
    ui::ClickLabel* lblRotation180Click = nullptr;
    ui::ClickLabel* lblRotation270Click = nullptr;
    ui::ClickLabel* lblFlipHorzClick = nullptr;
    ui::ClickLabel* lblFlipVertClick = nullptr;
    ui::ClickLabel* lblBrightnessClick = nullptr;
    QLabel* lblBrightnessText = nullptr;
    QScrollBar* HScrollBrightness = nullptr;
    ui::ClickLabel* lblBrightnessResetClick = nullptr;
    ui::ClickLabel* lblContrastClick = nullptr;
    QLabel* lblContrastText = nullptr;
    QScrollBar* HScrollContrast = nullptr;
    ui::ClickLabel* lblContrastResetClick = nullptr;
    ui::ClickLabel* lblBlurClick = nullptr;
    ui::ClickLabel* lblSharpenClick = nullptr;
    ui::ClickLabel* lblBlurSharpenClick = nullptr;
    QLabel* lblBlurSharpenText = nullptr;
    QScrollBar* HScrollBlurSharp = nullptr;
    ui::ClickLabel* lblBlurSharpResetClick = nullptr;
    ui::ClickLabel* lblGreyScaleClick = nullptr;
    ui::ClickLabel* lblColorClick = nullptr;
    QLabel* ImgCover = nullptr;
    ui::Timer* TimerRender = nullptr;

protected:
    bool RefreshSuspended() const override { return blnNoRefresh; }

private:
    // Display.
    void ShowAll();
    void ShowPictureName();
    void ShowMatting();
    void ShowRotation();
    void ShowFlips();
    void ShowBrightness();
    void ShowContrast();
    void ShowBlurSharp();
    void ShowGreyScale();
    void DisableAll();
    void EnableAll();
    void MakeCoverImage();
    void SetSkinnedButtonsEnabled(bool enabled);

    // The render: StartRender asks for it; the tick renders and then runs what the changes that
    // joined it left to do, the last change's first.
    void StartRender();
    void RenderWithFollowUp(std::function<void()> followUp);
    void TimerRender_Timer();
    void RenderImageClip();
    // The tail of every change of the picture's pixels: the picture panel bound again by force,
    // so that both panels show the clip anew.
    void ReBindPicturePanel();
    // Keeps mouse and keyboard away from the tool window and the main window (false), or gives
    // them back.
    void LetWindowsEnabled(bool enabled);
    // False, after saying why, when the bound clip's picture cannot take a change of its pixels.
    bool PictureCanChange();

    // Effect settings.
    void pburRotation_Click(int32_t quarterTurns);
    void Rotate(int32_t n);
    void pbubFlipHorz_Click();
    void pbubFlipVert_Click();
    void pbuGreyScale_Click();
    void pbuColor_Click();
    void HScrollBrightness_Change();
    void pbutBrightness_Click();
    void pbuBrightnessReset_Click();
    void SetBrightness(int32_t value);
    void HScrollContrast_Change();
    void pbutContrast_Click();
    void pbuContrastReset_Click();
    void SetContrast(int32_t value);
    void pburBlur_Click();
    void pburSharpen_Click();
    void HScrollBlurSharp_Change();
    void pbutBlurSharpen_Click();
    void pbuBlurSharpReset_Click();
    void SetBlurSharp(int32_t effect, int32_t magnitude);
    void pbuMattingUp_Click();
    void pbuMattingDown_Click();
    void pbutMatting_Click();
    void cpbucMattingColor_Click();
    void ApplyMattingToSelected();
    // After a matting change: shown, copied to the other selected pictures, page repainted.
    void MattingChanged();
    // The brightness and contrast setters share their steps.
    void SetLevel(int32_t value, bool brightness);

    clsImageClip* objImageClip = nullptr;
    bool blnRenderDone = true;
    bool blnIgnoreChange = false;  // the display guard
    bool blnNoRefresh = false;
    bool blnCoverPending = false;
    double dblMattingStep = 0;
    double dblMattingMax = 0;
    std::vector<std::function<void()>> followUps_;

    std::shared_ptr<clsPushButtonText> pbutMatting_, pbutBrightness_, pbutContrast_, pbutBlurSharpen_;
    std::shared_ptr<clsPushButton> pbuMattingUp_, pbuMattingDown_, pbuBrightnessReset_, pbuContrastReset_,
        pbuBlurSharpReset_, pbuGreyScale_, pbuColor_;
    std::shared_ptr<clsPushButtonRadio> pburRotation0_, pburRotation90_, pburRotation180_, pburRotation270_,
        pburBlur_, pburSharpen_;
    std::shared_ptr<clsPushButtonBiState> pbubFlipHorz_, pbubFlipVert_;
};

}  // namespace tools
