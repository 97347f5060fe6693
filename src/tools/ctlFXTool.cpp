/*
 * Runs the special effects panel for one bound picture clip: rotation, flips, grey scale,
 * brightness, contrast, blur or sharpen, and matting. Binding a clip copies its settings into the
 * controls. A click or scroll writes the new setting to the clip and arms TimerRender, whose tick
 * rebuilds the clip's images, repaints the page and runs the queued follow-ups. Matting skips the
 * timer, repaints directly and is copied to the other selected pictures. PseudoFormLoad has to run
 * before a clip is bound, since it creates the buttons, and SetupUnits before matting is stepped
 * or typed.
 */
#include "src/tools/ctlFXTool.h"

#include <QLabel>
#include <QScrollBar>
#include <algorithm>
#include <vector>

#include "platform/ui/ClickLabel.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Timer.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/clsPushButtonRadio.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/frmBigNumIn.h"
#include "src/controls/frmSmallNumIn.h"
#include "src/core/DrawingObserver.h"
#include "src/core/modCommon.h"
#include "src/document/PageHost.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsSourceImage.h"
#include "src/document/clsUnit.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"

namespace tools {

namespace {

// Interval handed to TimerRender. Settings changed before the tick share a single render, because
// the timer is only armed again, not queued.
constexpr int kRenderInterval = 50;
// Panel area hidden while no clip is bound, in panel coordinates. It starts at y 113, below the
// picture info label, which ends at 87 + 20 = 107, so the "No Picture Selected" text stays
// readable.
const QRect kCoverRect(10, 113, 364, 303);

QLabel* NewCaption(QWidget* parent) {
    // Plain text keeps Qt from guessing that a caption is rich text and interpreting markup
    // characters in it.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QScrollBar* NewScrollBar(QWidget* parent) {
    // Even without tracking, setValue from code emits valueChanged when the value differs, which
    // is why the methods that fill the bars raise blnIgnoreChange first.
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    // A change is reported when the thumb is let go, not while it is dragged.
    bar->setTracking(false);
    return bar;
}

clsUnit& Unit() {
    // The dereference below relies on RaiseObjectNotSet not returning, so callers get either a
    // usable unit or an error, never a null reference.
    if (!document::CurrentUnit) RaiseObjectNotSet(QStringLiteral("psfrmFXTool"));
    return *document::CurrentUnit;
}

// A number as it is shown on a value button: whole numbers without a point.
QString PlainNumber(double value) { return QString::number(value, 'g', 15); }

// Clip levels are doubles while the bars and number dialogs work in whole numbers, so comparisons
// between the two go through this.
int32_t Rounded(double value) { return modCommon::RoundToLong(value); }

}  // namespace

ctlFXTool::ctlFXTool(QWidget* parent)
    : ToolPanel(parent, QStringLiteral("psfrmFXTool"), QColor(192, 192, 255)) {
    // Only the widgets are made here. Most of their positions, the artwork and the button objects
    // that drive the click catchers follow in PseudoFormLoad.
    lblPictureInfo = new QLabel(this);
    lblPictureInfo->setObjectName(QStringLiteral("lblPictureInfo"));
    // The label shows a file name, which may contain characters such as < and &; plain text shows
    // them literally.
    lblPictureInfo->setTextFormat(Qt::PlainText);
    QFont infoFont(QStringLiteral("Arial"));
    infoFont.setPointSizeF(11.25);
    infoFont.setBold(true);
    lblPictureInfo->setFont(infoFont);
    lblPictureInfo->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));

    lblMattingClick = NewCatcher(this, "Type in how much matting you want around the edge of this picture");
    lblMattingClick->setObjectName(QStringLiteral("lblMattingClick"));
    lblMattingText = NewCaption(this);
    lblMattingText->setObjectName(QStringLiteral("lblMattingText"));
    lblMattingUpClick = NewCatcher(this, nullptr);
    lblMattingUpClick->setObjectName(QStringLiteral("lblMattingUpClick"));
    lblMattingDownClick = NewCatcher(this, nullptr);
    lblMattingDownClick->setObjectName(QStringLiteral("lblMattingDownClick"));
    cpbucMattingColor = new ctlPushButtonColor(this);
    cpbucMattingColor->setObjectName(QStringLiteral("cpbucMattingColor"));
    lblRotation0Click = NewCatcher(this, "Set this picture's rotation to 0 degrees (no rotation)");
    lblRotation0Click->setObjectName(QStringLiteral("lblRotation0Click"));
    lblRotation90Click = NewCatcher(this, "Set this picture's rotation to 90 degrees");
    lblRotation90Click->setObjectName(QStringLiteral("lblRotation90Click"));
    lblRotation180Click = NewCatcher(this, "Set this picture's rotation to 180 degrees");
    lblRotation180Click->setObjectName(QStringLiteral("lblRotation180Click"));
    lblRotation270Click = NewCatcher(this, "Set this picture's rotation to 270 degrees");
    lblRotation270Click->setObjectName(QStringLiteral("lblRotation270Click"));
    lblFlipHorzClick = NewCatcher(this, "Reverse this picture horizontally");
    lblFlipHorzClick->setObjectName(QStringLiteral("lblFlipHorzClick"));
    lblFlipVertClick = NewCatcher(this, "Reverse this picture vertically");
    lblFlipVertClick->setObjectName(QStringLiteral("lblFlipVertClick"));
    lblBrightnessClick = NewCatcher(this, "Type in a new brightness level for this picture");
    lblBrightnessClick->setObjectName(QStringLiteral("lblBrightnessClick"));
    lblBrightnessText = NewCaption(this);
    lblBrightnessText->setObjectName(QStringLiteral("lblBrightnessText"));
    HScrollBrightness = NewScrollBar(this);
    HScrollBrightness->setObjectName(QStringLiteral("HScrollBrightness"));
    lblBrightnessResetClick = NewCatcher(this, "Reset this picture's brightness to normal");
    lblBrightnessResetClick->setObjectName(QStringLiteral("lblBrightnessResetClick"));
    lblContrastClick = NewCatcher(this, "Type in a new contrast level for this picture");
    lblContrastClick->setObjectName(QStringLiteral("lblContrastClick"));
    lblContrastText = NewCaption(this);
    lblContrastText->setObjectName(QStringLiteral("lblContrastText"));
    HScrollContrast = NewScrollBar(this);
    HScrollContrast->setObjectName(QStringLiteral("HScrollContrast"));
    lblContrastResetClick = NewCatcher(this, "Reset this picture's contrast to normal");
    lblContrastResetClick->setObjectName(QStringLiteral("lblContrastResetClick"));
    lblBlurClick = NewCatcher(this, "Blur this picture instead of sharpening");
    lblBlurClick->setObjectName(QStringLiteral("lblBlurClick"));
    lblSharpenClick = NewCatcher(this, "Sharpen this picture instead of blurring");
    lblSharpenClick->setObjectName(QStringLiteral("lblSharpenClick"));
    lblBlurSharpenClick = NewCatcher(this, "Type in how much you want this picture blurred or sharpened");
    lblBlurSharpenClick->setObjectName(QStringLiteral("lblBlurSharpenClick"));
    lblBlurSharpenText = NewCaption(this);
    lblBlurSharpenText->setObjectName(QStringLiteral("lblBlurSharpenText"));
    HScrollBlurSharp = NewScrollBar(this);
    HScrollBlurSharp->setObjectName(QStringLiteral("HScrollBlurSharp"));
    lblBlurSharpResetClick = NewCatcher(this, "Reset blur/sharpen to zero");
    lblBlurSharpResetClick->setObjectName(QStringLiteral("lblBlurSharpResetClick"));
    lblGreyScaleClick = NewCatcher(this, "Make this into a black and white picture");
    lblGreyScaleClick->setObjectName(QStringLiteral("lblGreyScaleClick"));
    lblColorClick = NewCatcher(this, "Put the color back in this picture");
    lblColorClick->setObjectName(QStringLiteral("lblColorClick"));
    ImgCover = new QLabel(this);
    ImgCover->setObjectName(QStringLiteral("ImgCover"));
    // Has to be hidden before the panel is first grabbed for the cover, or the label would end up
    // in its own picture.
    ImgCover->hide();
    TimerRender = new ui::Timer(this, kRenderInterval, false);
    TimerRender->setObjectName(QStringLiteral("TimerRender"));
    TimerRender->OnTimer = [this] { FromQt(TraceName("TimerRender_Timer"), [&] { TimerRender_Timer(); }); };
}

ctlFXTool::~ctlFXTool() = default;

void ctlFXTool::PseudoFormLoad() {
    // Meant to run once per panel: a second run would create the prompts again and connect each
    // scroll bar twice, so one movement would be handled two times.
    Traced(TraceName("PseudoFormLoad"), [&] {
        blnNoRefresh = false;
        // Makes the DisableAll call reached through ClearImageClip at the end of this method draw
        // the cover.
        blnCoverPending = true;
        PaintBody(QStringLiteral("FXBody.jpg"));
        SetUpTitleBar(QStringLiteral("FXTitlebar.png"), QStringLiteral("Special Effects Tab"));

        lblPictureInfo->setGeometry(15, 87, 370, 20);
        lblMattingPrompt = NewPrompt(this, QStringLiteral("Matting:"), 76, 123);
        lblMattingPrompt->setObjectName(QStringLiteral("lblMattingPrompt"));

        // Builds a button with a text value on it from its click catcher and caption label. The
        // handler is passed as a member function pointer so that the three value buttons and the
        // matting button can share this code.
        auto makeText = [this](std::shared_ptr<clsPushButtonText>& button, ui::ClickLabel* catcher,
                               QLabel* caption, int32_t left, int32_t top, const char* face, const char* text,
                               void (ctlFXTool::*click)()) {
            button = std::make_shared<clsPushButtonText>();
            button->SetControls(catcher, caption, this);
            // The order turns round here: makeText takes left then top, ButtonSetup takes top then
            // left. For the matting button that is 124, 119 in and 119, 124 out.
            button->ButtonSetup(top, left, QLatin1String(face), QStringLiteral("png"), QLatin1String(text),
                                5);
            // The handler pointer is captured by copy because the closure is called long after
            // this parameter has gone.
            button->Click = [this, click] { (this->*click)(); };
        };

        makeText(pbutMatting_, lblMattingClick, lblMattingText, 124, 119, "FXSetMattingWidth",
                 "0 (no matting)", &ctlFXTool::pbutMatting_Click);
        MakePainted(pbuMattingUp_, lblMattingUpClick, 213, 119, "FXMattingUp",
                    [this] { pbuMattingUp_Click(); });
        MakePainted(pbuMattingDown_, lblMattingDownClick, 213, 132, "FXMattingDown",
                    [this] { pbuMattingDown_Click(); });
        cpbucMattingColor->ButtonSetup(114, 239, QStringLiteral("FXSetMattingColor"), QStringLiteral("png"),
                                       int32_t(gdi::RGB(0, 0, 0)), 8, 8, 34, 19, true);
        HandFocusToTitleBar(cpbucMattingColor);
        cpbucMattingColor->Click = [this] { cpbucMattingColor_Click(); };

        lblRotationPrompt = NewPrompt(this, QStringLiteral("Rotation:"), 58, 176);
        lblRotationPrompt->setObjectName(QStringLiteral("lblRotationPrompt"));
        MakePainted(pburRotation0_, lblRotation0Click, 112, 164, "Fx0", [this] { pburRotation_Click(0); });
        MakePainted(pburRotation90_, lblRotation90Click, 157, 164, "Fx90", [this] { pburRotation_Click(1); });
        MakePainted(pburRotation180_, lblRotation180Click, 202, 164, "Fx180",
                    [this] { pburRotation_Click(2); });
        MakePainted(pburRotation270_, lblRotation270Click, 247, 164, "Fx270",
                    [this] { pburRotation_Click(3); });
        // Rotation 0 starts out pressed, as Blur does further down, so each radio group has a
        // choice before ShowAll sets it from a clip.
        pburRotation0_->LetPressed(true);

        lblFlipPrompt = NewPrompt(this, QStringLiteral("Flip:"), 82, 228);
        lblFlipPrompt->setObjectName(QStringLiteral("lblFlipPrompt"));
        MakePainted(pbubFlipHorz_, lblFlipHorzClick, 110, 224, "FXFlipHorizontal",
                    [this] { pbubFlipHorz_Click(); });
        MakePainted(pbubFlipVert_, lblFlipVertClick, 202, 224, "FXFlipVertical",
                    [this] { pbubFlipVert_Click(); });

        lblBrightnessPrompt = NewPrompt(this, QStringLiteral("Brightness:"), 13, 272);
        lblBrightnessPrompt->setObjectName(QStringLiteral("lblBrightnessPrompt"));
        makeText(pbutBrightness_, lblBrightnessClick, lblBrightnessText, 80, 268, "FXBrightness", "no change",
                 &ctlFXTool::pbutBrightness_Click);
        HScrollBrightness->setGeometry(127, 273, 200, 16);
        MakePainted(pbuBrightnessReset_, lblBrightnessResetClick, 330, 268, "FXResetBrightness",
                    [this] { pbuBrightnessReset_Click(); });

        lblContrastPrompt = NewPrompt(this, QStringLiteral("Contrast:"), 26, 301);
        lblContrastPrompt->setObjectName(QStringLiteral("lblContrastPrompt"));
        makeText(pbutContrast_, lblContrastClick, lblContrastText, 80, 297, "FXContrast", "no change",
                 &ctlFXTool::pbutContrast_Click);
        HScrollContrast->setGeometry(127, 301, 200, 16);
        MakePainted(pbuContrastReset_, lblContrastResetClick, 330, 297, "FXResetContrast",
                    [this] { pbuContrastReset_Click(); });

        MakePainted(pburBlur_, lblBlurClick, 21, 328, "FXBlur", [this] { pburBlur_Click(); });
        MakePainted(pburSharpen_, lblSharpenClick, 21, 353, "FXSharpen", [this] { pburSharpen_Click(); });
        pburBlur_->LetPressed(true);
        makeText(pbutBlurSharpen_, lblBlurSharpenClick, lblBlurSharpenText, 80, 342, "FXSetBlurSharpen",
                 "no change", &ctlFXTool::pbutBlurSharpen_Click);
        HScrollBlurSharp->setGeometry(127, 346, 200, 16);
        MakePainted(pbuBlurSharpReset_, lblBlurSharpResetClick, 330, 341, "FXResetBlurSharpen",
                    [this] { pbuBlurSharpReset_Click(); });
        // This button and the color button below share one position. ShowGreyScale and the two
        // click handlers keep just one of them visible.
        MakePainted(pbuGreyScale_, lblGreyScaleClick, 156, 391, "FXGreyScale",
                    [this] { pbuGreyScale_Click(); });
        MakePainted(pbuColor_, lblColorClick, 156, 391, "FXColor", [this] { pbuColor_Click(); });

        // Brightness and contrast run from -100 to 100 around a neutral 0; blur and sharpen share
        // a bar from 0 to 100, with the radio buttons choosing the effect.
        const struct {
            QScrollBar* bar;
            int min, max;
            void (ctlFXTool::*change)();
        } bars[] = {{HScrollBrightness, -100, 100, &ctlFXTool::HScrollBrightness_Change},
                    {HScrollContrast, -100, 100, &ctlFXTool::HScrollContrast_Change},
                    {HScrollBlurSharp, 0, 100, &ctlFXTool::HScrollBlurSharp_Change}};
        for (const auto& b : bars) {
            // The range is set before the signal is connected, so a value adjusted by setRange
            // cannot reach a change handler.
            b.bar->setRange(b.min, b.max);
            b.bar->setSingleStep(1);
            b.bar->setPageStep(10);
            // The member pointer is copied into the slot because the bars table is local and is
            // gone when the signal arrives.
            QObject::connect(b.bar, &QScrollBar::valueChanged, this, [this, change = b.change] {
                FromQt(TraceName("HScroll_Change"), [&] { (this->*change)(); });
            });
        }
        // Stays last: it grabs the cover picture, which needs the buttons, prompts and captions to
        // be in place already.
        ClearImageClip();
    });
}

// ---- Binding and display ----

void ctlFXTool::SetImageClip(clsImageClip* clip) {
    Traced(TraceName("SetImageClip"), [&] {
        // The clip is set first because ShowAll reads every value from it. EnableAll lifts the
        // cover whatever is passed, so unbinding goes through ClearImageClip rather than through a
        // null clip here.
        objImageClip = clip;
        ShowAll();
        EnableAll();
        Refresh();
    });
}

void ctlFXTool::ClearImageClip() {
    Traced(TraceName("ClearImageClip"), [&] {
        // A render may still be pending at this point. Its tick then skips the image work but
        // still runs the follow-ups, so disabled windows and a raised blnIgnoreChange are
        // released.
        objImageClip = nullptr;
        DisableAll();
        ShowAll();
    });
}

void ctlFXTool::SetupUnits() {
    // Step and maximum are kept in twips, like the frame thickness. At 1440 twips to the inch the
    // step is 0.05 * 1440 = 72 and the maximum 5 * 1440 = 7200. Both are fixed at the time of the
    // call, so a change of unit needs another call.
    const double t = Unit().TwipsPerThis();
    // The inch test reads the settings while the factor above comes from the current unit, so the
    // two have to agree. Without settings the 0.1 and 13 figures apply.
    const bool inches = Settings::UniqueInfo && Settings::UniqueInfo->UnitID() == 1;
    dblMattingStep = (inches ? 0.05 : 0.1) * t;
    dblMattingMax = (inches ? 5.0 : 13.0) * t;
}

void ctlFXTool::ShowAll() {
    // Comes before the null test because it has a text for the unbound panel; the other Show
    // methods dereference the clip.
    ShowPictureName();
    if (!objImageClip) return;
    // Raised around the whole batch and lowered before the single Refresh at the end, so the
    // controls are brought up to date in one go.
    blnNoRefresh = true;
    ShowMatting();
    ShowRotation();
    ShowFlips();
    ShowBrightness();
    ShowContrast();
    ShowBlurSharp();
    ShowGreyScale();
    blnNoRefresh = false;
    Refresh();
}

void ctlFXTool::ShowPictureName() {
    QString info;
    // The tests run from the most basic failure on: no clip, file missing, file not loadable. Only
    // after them is the source image asked for its name and size, for example "beach.jpg (640 X
    // 480)". A null source gives an empty name and zeros.
    if (!objImageClip) {
        info = QStringLiteral("No Picture Selected");
    } else if (objImageClip->SourceImageMissing()) {
        info = QStringLiteral("Original Photo File is missing.");
    } else if (objImageClip->SourceImageUnLoadable()) {
        info = QStringLiteral("Original Photo File cannot be loaded.");
    } else {
        const clsSourceImage* source = objImageClip->SourceImage();
        info = QStringLiteral("%1 (%2 X %3)")
                   .arg(source ? source->FileName() : QString())
                   .arg(source ? source->PixelsWide() : 0)
                   .arg(source ? source->PixelsHigh() : 0);
    }
    lblPictureInfo->setText(info);
}

void ctlFXTool::ShowMatting() {
    // Thickness is in twips and is divided into the current unit for display: 720 at 1440 twips to
    // the inch hands 0.5 to Format00. Anything under 0.0001 counts as no matting, which absorbs
    // remainders of floating-point steps.
    const double thickness = objImageClip->FrameThickness();
    if (thickness >= 0.0001)
        pbutMatting_->LetTextContent(controls::frmBigNumIn::Format00(thickness / Unit().TwipsPerThis()) +
                                     QLatin1Char(' ') + Unit().Abbreviation());
    else
        pbutMatting_->LetTextContent(QStringLiteral("0 (no matting)"));
    // The swatch is set in both cases, so the color stays visible even when the thickness is zero.
    cpbucMattingColor->LetSwatchColor(
        int32_t(gdi::RGB(objImageClip->FrameRed(), objImageClip->FrameGreen(), objImageClip->FrameBlue())));
}

void ctlFXTool::ShowRotation() {
    const std::shared_ptr<clsPushButtonRadio> buttons[] = {pburRotation0_, pburRotation90_, pburRotation180_,
                                                           pburRotation270_};
    // All four are released first, so a rotation outside 0 to 3 leaves no button pressed instead
    // of a stale one.
    for (const auto& b : buttons) b->LetPressed(false);
    const int32_t rotation = objImageClip->Rotation();
    if (rotation >= 0 && rotation <= 3) buttons[rotation]->LetPressed(true);
}

void ctlFXTool::ShowFlips() {
    pbubFlipHorz_->LetPressed(objImageClip->FlipH());
    pbubFlipVert_->LetPressed(objImageClip->FlipV());
}

void ctlFXTool::ShowBrightness() {
    Traced(TraceName("ShowBrightness"), [&] {
        // Without the flag, setValue below would come back through HScrollBrightness_Change and be
        // handled as a change by the user.
        blnIgnoreChange = true;
        // The button shows the stored value and the bar its rounded form, so a clip at 12.3 reads
        // 12.3 while the bar stands at 12.
        pbutBrightness_->LetTextContent(PlainNumber(objImageClip->Brightness()));
        HScrollBrightness->setValue(Rounded(objImageClip->Brightness()));
        blnIgnoreChange = false;
    });
}

void ctlFXTool::ShowContrast() {
    Traced(TraceName("ShowContrast"), [&] {
        // Guards the contrast bar in the same way as ShowBrightness does its own.
        blnIgnoreChange = true;
        pbutContrast_->LetTextContent(PlainNumber(objImageClip->Contrast()));
        HScrollContrast->setValue(Rounded(objImageClip->Contrast()));
        blnIgnoreChange = false;
    });
}

void ctlFXTool::ShowBlurSharp() {
    Traced(TraceName("ShowBlurSharp"), [&] {
        blnIgnoreChange = true;
        HScrollBlurSharp->setValue(Rounded(objImageClip->BSMagnitude()));
        // A clip shown here once is stored as blur of strength 0 when it had neither.
        if (objImageClip->BSEffect() == 0) {
            objImageClip->LetBSEffect(1);
            objImageClip->LetBSMagnitude(0);
        }
        // Effect 1 is blur; any other value that gets here presses Sharpen, since 0 was turned
        // into 1 just above.
        const bool blur = objImageClip->BSEffect() == 1;
        pburBlur_->LetPressed(blur);
        pburSharpen_->LetPressed(!blur);
        pbutBlurSharpen_->LetTextContent(PlainNumber(objImageClip->BSMagnitude()) + QLatin1Char('%'));
        blnIgnoreChange = false;
    });
}

void ctlFXTool::ShowGreyScale() {
    // Both go first, then the one offering the opposite state appears: a grey picture shows the
    // color button, a colored one the grey scale button.
    pbuGreyScale_->LetVisible(false);
    pbuColor_->LetVisible(false);
    if (objImageClip->MakeGray())
        pbuColor_->LetVisible(true);
    else
        pbuGreyScale_->LetVisible(true);
}

void ctlFXTool::DisableAll() {
    // The cover is drawn once, on the first disable, and reused from then on.
    if (blnCoverPending) {
        MakeCoverImage();
        blnCoverPending = false;
    }
    ImgCover->show();
    // Has to follow MakeCoverImage, which ends by enabling the skinned buttons and this color
    // button with them.
    cpbucMattingColor->LetEnabled(false);
    HScrollBrightness->setEnabled(false);
    HScrollContrast->setEnabled(false);
    HScrollBlurSharp->setEnabled(false);
}

void ctlFXTool::EnableAll() {
    // Only the controls that sit above the cover need enabling; the skinned buttons underneath
    // become reachable when the cover is hidden.
    cpbucMattingColor->LetEnabled(true);
    HScrollBrightness->setEnabled(true);
    HScrollContrast->setEnabled(true);
    HScrollBlurSharp->setEnabled(true);
    ImgCover->hide();
}

void ctlFXTool::SetSkinnedButtonsEnabled(bool enabled) {
    // Same bracket as in ShowAll: the flag is up while the buttons change one by one, and a single
    // Refresh follows.
    blnNoRefresh = true;
    pbutMatting_->LetEnabled(enabled);
    pbuMattingUp_->LetEnabled(enabled);
    pbuMattingDown_->LetEnabled(enabled);
    cpbucMattingColor->LetEnabled(enabled);
    for (const auto& b : {pburRotation0_, pburRotation90_, pburRotation180_, pburRotation270_})
        b->LetEnabled(enabled);
    pbubFlipHorz_->LetEnabled(enabled);
    pbubFlipVert_->LetEnabled(enabled);
    pbutBrightness_->LetEnabled(enabled);
    pbuBrightnessReset_->LetEnabled(enabled);
    pbutContrast_->LetEnabled(enabled);
    pbuContrastReset_->LetEnabled(enabled);
    pburBlur_->LetEnabled(enabled);
    pburSharpen_->LetEnabled(enabled);
    pbutBlurSharpen_->LetEnabled(enabled);
    pbuBlurSharpReset_->LetEnabled(enabled);
    pbuGreyScale_->LetEnabled(enabled);
    pbuColor_->LetEnabled(enabled);
    blnNoRefresh = false;
    Refresh();
}

void ctlFXTool::MakeCoverImage() {
    // The buttons are disabled just for the grab, so that the cover shows their greyed look.
    SetSkinnedButtonsEnabled(false);
    // The greyed-out rows as they look now, their captions and prompts included; the windowed
    // controls stay above the cover and are disabled instead.
    const QImage cover = grab(kCoverRect).toImage();
    ImgCover->setPixmap(QPixmap::fromImage(cover));
    // Placing the label at the rectangle it was grabbed from makes the picture line up exactly
    // with the buttons beneath it.
    ImgCover->setGeometry(kCoverRect);
    // The order matters, since each raise puts its widget on top: the cover first, then the
    // controls that must stay above it.
    ImgCover->raise();
    cpbucMattingColor->raise();
    HScrollBrightness->raise();
    HScrollContrast->raise();
    HScrollBlurSharp->raise();
    if (auto* observer = instrumentation::Observer()) observer->EffectsCoverMade();
    // The buttons can go back to enabled because from here on the cover on top of them hides them
    // while no clip is bound.
    SetSkinnedButtonsEnabled(true);
}

// ---- The render ----

bool ctlFXTool::RenderPending() const { return TimerRender->Enabled(); }
// Asks relative to the panel, so the answer is right even while the panel or its window is itself
// hidden.
bool ctlFXTool::CoverShown() const { return ImgCover->isVisibleTo(this); }

void ctlFXTool::StartRender() {
    // Stays false until RenderImageClip has repainted the page. The scroll handlers read it to
    // decide whether their bar must wait for a render.
    blnRenderDone = false;
    TimerRender->LetEnabled(true);
}

void ctlFXTool::RenderWithFollowUp(std::function<void()> followUp) {
    // Queued before the timer is armed. The follow-up runs after the repaint, on whatever clip is
    // bound by then, so it should capture the panel and not the clip.
    followUps_.push_back(std::move(followUp));
    StartRender();
}

void ctlFXTool::TimerRender_Timer() {
    // Stopping first makes the timer fire once per request. Done after the render, it would cancel
    // a new request made by one of the follow-ups.
    TimerRender->LetEnabled(false);
    RenderImageClip();
}

void ctlFXTool::RenderImageClip() {
    Traced(TraceName("RenderImageClip"), [&] {
        if (auto* observer = instrumentation::Observer()) observer->EffectsRendered();
        // The clip bound now, which may be another than the one the change was made on.
        if (objImageClip) {
            objImageClip->CreateProcessedImage();
            objImageClip->CreateViewingImage();
        }
        // Repaints at once, or, inside a repaint already running, leaves the request that the
        // running repaint carries out in one more pass: nothing here waits for it.
        frmMain().RenderPage();
        // Set before the follow-ups run: if one of them starts another render, the flag turns
        // false again and must stay that way.
        blnRenderDone = true;
        std::vector<std::function<void()>> followUps;
        // The queue is emptied into a local list, so a follow-up that queues another one adds it
        // to the next render and does not disturb this loop.
        followUps.swap(followUps_);
        // Runs from the back, so entries the scroll handlers insert at the front come last. With
        // the queue [enable bar, rebind and release], the panel is rebound and released first and
        // the bar enabled afterwards.
        for (auto it = followUps.rbegin(); it != followUps.rend(); ++it) (*it)();
    });
}

void ctlFXTool::ReBindPicturePanel() {
    // The clip may have been cleared between the change and the tick.
    if (!objImageClip) return;
    document::Panels().SetImageClip(objImageClip, true);
}

void ctlFXTool::LetWindowsEnabled(bool enabled) {
    // Plain on and off without counting: one call with true enables both windows however many
    // calls with false came before. Each path that disables them therefore has to reach an
    // enabling call, directly or through a follow-up.
    window()->setEnabled(enabled);
    if (QWidget* main = frmMain().Window()) main->setEnabled(enabled);
}

bool ctlFXTool::PictureCanChange() {
    // Requires a bound clip. Callers ask before writing to the clip, so on refusal ShowAll can
    // restore the controls from the unchanged settings. Matting does not ask, because it leaves
    // the photo's pixels alone.
    if (objImageClip->SourceImageUsable() && objImageClip->SourceImageIsLoaded()) return true;
    ui::MsgBox(QStringLiteral("The photo file of this picture is missing or can't be loaded,\r\n"
                              "so its rotation, flips and effects can't be changed."),
               ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
    // The buttons and scroll bars the user moved show the clip's settings again.
    ShowAll();
    return false;
}

// ---- Rotation and flips ----

void ctlFXTool::pburRotation_Click(int32_t quarterTurns) {
    // quarterTurns is 0 to 3 in steps of 90 degrees, so 3 means 270. The same number is the button
    // index and the value stored in the clip.
    Traced(TraceName(quarterTurns == 0   ? "pburRotation0_Click"
                     : quarterTurns == 1 ? "pburRotation90_Click"
                     : quarterTurns == 2 ? "pburRotation180_Click"
                                         : "pburRotation270_Click"),
           [&] {
               if (!objImageClip || blnIgnoreChange) return;
               // The windows stay disabled until Rotate is finished with them: at once when it
               // refuses, otherwise after the render.
               LetWindowsEnabled(false);
               const std::shared_ptr<clsPushButtonRadio> all[] = {pburRotation0_, pburRotation90_,
                                                                  pburRotation180_, pburRotation270_};
               // Releases the other three buttons; the clicked one is left as it is.
               for (int32_t k = 0; k < 4; ++k)
                   if (k != quarterTurns) all[k]->LetPressed(false);
               Rotate(quarterTurns);
           });
}

void ctlFXTool::Rotate(int32_t n) {
    Traced(TraceName("Rotate"), [&] {
        // Refused while either flip is on. The click has already moved the pressed button, so
        // ShowRotation puts it back to the clip's rotation.
        if (objImageClip->FlipH() || objImageClip->FlipV()) {
            ui::MsgBox(QStringLiteral("Only un-flipped Photos may be rotated.\r\n"
                                      "Un-flip this Photo first, if you want to rotate it."),
                       ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
            ShowRotation();
            LetWindowsEnabled(true);
            return;
        }
        if (!PictureCanChange()) {
            LetWindowsEnabled(true);
            return;
        }
        objImageClip->LetRotation(n);
        // The windows are enabled after the rebind, so no input arrives while the picture panel
        // still shows the old rotation.
        RenderWithFollowUp([this] {
            ReBindPicturePanel();
            LetWindowsEnabled(true);
        });
    });
}

void ctlFXTool::pbubFlipHorz_Click() {
    Traced(TraceName("pbubFlipHorz_Click"), [&] {
        if (!objImageClip || blnIgnoreChange) return;
        // The button already carries its new state when this runs, so equality with the clip means
        // there is nothing to do.
        if (objImageClip->FlipH() == pbubFlipHorz_->Pressed()) return;
        if (!PictureCanChange()) return;
        objImageClip->LetFlipH(pbubFlipHorz_->Pressed());
        RenderWithFollowUp([this] { ReBindPicturePanel(); });
    });
}

void ctlFXTool::pbubFlipVert_Click() {
    Traced(TraceName("pbubFlipVert_Click"), [&] {
        if (!objImageClip || blnIgnoreChange) return;
        // As for the horizontal flip, the pressed state of the button is the wanted value and the
        // clip holds the old one.
        if (objImageClip->FlipV() == pbubFlipVert_->Pressed()) return;
        if (!PictureCanChange()) return;
        objImageClip->LetFlipV(pbubFlipVert_->Pressed());
        RenderWithFollowUp([this] { ReBindPicturePanel(); });
    });
}

// ---- Grey scale ----

void ctlFXTool::pbuGreyScale_Click() {
    Traced(TraceName("pbuGreyScale_Click"), [&] {
        // Shares no blnIgnoreChange test with the flips and rotation; it queues no follow-up
        // either, so the picture panel is not rebound.
        if (!objImageClip || !PictureCanChange()) return;
        objImageClip->LetMakeGray(true);
        // The buttons are swapped right away and do not wait for the render.
        pbuGreyScale_->LetVisible(false);
        pbuColor_->LetVisible(true);
        StartRender();
    });
}

void ctlFXTool::pbuColor_Click() {
    Traced(TraceName("pbuColor_Click"), [&] {
        // Mirror of the grey scale handler: refusal leaves the clip untouched, and
        // PictureCanChange has then restored the buttons.
        if (!objImageClip || !PictureCanChange()) return;
        objImageClip->LetMakeGray(false);
        pbuColor_->LetVisible(false);
        pbuGreyScale_->LetVisible(true);
        StartRender();
    });
}

// ---- Brightness and contrast ----

void ctlFXTool::HScrollBrightness_Change() {
    // Changes made by code are dropped here, before any tracing or disabling takes place.
    if (!objImageClip || blnIgnoreChange) return;
    Traced(TraceName("HScrollBrightness_Change"), [&] {
        // Disabled so that a second movement cannot arrive while the first is still being
        // rendered.
        HScrollBrightness->setEnabled(false);
        SetBrightness(HScrollBrightness->value());
        // The bar comes back with the render its change joined, or now when nothing changed.
        if (blnRenderDone)
            HScrollBrightness->setEnabled(true);
        else
            followUps_.insert(followUps_.begin(), [this] { HScrollBrightness->setEnabled(true); });
    });
}

void ctlFXTool::HScrollContrast_Change() {
    if (!objImageClip || blnIgnoreChange) return;
    Traced(TraceName("HScrollContrast_Change"), [&] {
        // Works like the brightness bar: released at once when no render is outstanding, otherwise
        // by an entry at the front of the queue.
        HScrollContrast->setEnabled(false);
        SetContrast(HScrollContrast->value());
        if (blnRenderDone)
            HScrollContrast->setEnabled(true);
        else
            followUps_.insert(followUps_.begin(), [this] { HScrollContrast->setEnabled(true); });
    });
}

void ctlFXTool::pbutBrightness_Click() {
    Traced(TraceName("pbutBrightness_Click"), [&] {
        if (!objImageClip) return;
        // The dialog edits whole numbers, so it starts from the rounded level, and the same
        // rounded value later decides whether anything was changed.
        const int32_t b = Rounded(objImageClip->Brightness());
        int32_t v = 0;
        {
            // The inner block destroys the dialog before SetBrightness disables the windows and
            // starts the render. Cancelling returns with the clip untouched.
            controls::frmSmallNumIn dialog;
            if (!dialog.EnterBrightness(b)) return;
            v = dialog.LongEntered();
        }
        // Limits typed input to the range of the bar, so 150 becomes 100.
        v = std::clamp(v, -100, 100);
        if (v != b) SetBrightness(v);
    });
}

void ctlFXTool::pbutContrast_Click() {
    Traced(TraceName("pbutContrast_Click"), [&] {
        if (!objImageClip) return;
        // Same course as the brightness dialog, with the contrast level as the starting value.
        const int32_t b = Rounded(objImageClip->Contrast());
        int32_t v = 0;
        {
            controls::frmSmallNumIn dialog;
            if (!dialog.EnterContrast(b)) return;
            v = dialog.LongEntered();
        }
        v = std::clamp(v, -100, 100);
        if (v != b) SetContrast(v);
    });
}

void ctlFXTool::pbuBrightnessReset_Click() {
    Traced(TraceName("pbuBrightnessReset_Click"), [&] {
        // Zero is the neutral level; if the clip already rounds to it, SetLevel releases
        // everything again without a render.
        if (objImageClip) SetBrightness(0);
    });
}

void ctlFXTool::pbuContrastReset_Click() {
    Traced(TraceName("pbuContrastReset_Click"), [&] {
        if (objImageClip) SetContrast(0);
    });
}

void ctlFXTool::SetBrightness(int32_t value) {
    Traced(TraceName("SetBrightness"), [&] { SetLevel(value, true); });
}

void ctlFXTool::SetContrast(int32_t value) {
    Traced(TraceName("SetContrast"), [&] { SetLevel(value, false); });
}

void ctlFXTool::SetLevel(int32_t value, bool brightness) {
    if (!objImageClip) return;
    // Stays raised until done runs, possibly only after the render. Meanwhile the setValue below
    // is not taken for user input, and rotation and flip clicks are ignored.
    blnIgnoreChange = true;
    LetWindowsEnabled(false);
    // The shared way out for all paths below. It is copied into the follow-up because it may run
    // after this method has returned.
    auto done = [this] {
        blnIgnoreChange = false;
        LetWindowsEnabled(true);
    };
    value = std::clamp(value, -100, 100);
    (brightness ? pbutBrightness_ : pbutContrast_)->LetTextContent(PlainNumber(value));
    (brightness ? HScrollBrightness : HScrollContrast)->setValue(value);
    const double current = brightness ? objImageClip->Brightness() : objImageClip->Contrast();
    // Compared after rounding: a clip at 12.3 counts as 12, so asking for 12 stores nothing and
    // starts no render.
    if (Rounded(current) == value) {
        done();
        return;
    }
    // On refusal PictureCanChange has already put the old level back on the button and bar, so
    // only the flag and the windows remain to be released.
    if (!PictureCanChange()) {
        done();
        return;
    }
    if (brightness)
        objImageClip->LetBrightness(value);
    else
        objImageClip->LetContrast(value);
    // Rebinding comes before done, so the flag and the windows are released only once the panels
    // show the new result.
    RenderWithFollowUp([this, done] {
        ReBindPicturePanel();
        done();
    });
}

// ---- Blur and sharpen ----

void ctlFXTool::pburBlur_Click() {
    Traced(TraceName("pburBlur_Click"), [&] {
        // Choosing an effect starts it at strength 0: a clip sharpened by 40 becomes a blur of 0
        // and does not carry the 40 over.
        pburSharpen_->LetPressed(false);
        SetBlurSharp(1, 0);
    });
}

void ctlFXTool::pburSharpen_Click() {
    Traced(TraceName("pburSharpen_Click"), [&] {
        // Counterpart of the blur button, with effect 2 and again a strength of 0.
        pburBlur_->LetPressed(false);
        SetBlurSharp(2, 0);
    });
}

void ctlFXTool::HScrollBlurSharp_Change() {
    if (!objImageClip || blnIgnoreChange) return;
    Traced(TraceName("HScrollBlurSharp_Change"), [&] {
        HScrollBlurSharp->setEnabled(false);
        // The bar gives only the strength; the effect comes from the pressed radio button, with
        // blur as the fallback.
        SetBlurSharp(pburSharpen_->Pressed() ? 2 : 1, HScrollBlurSharp->value());
        if (blnRenderDone)
            HScrollBlurSharp->setEnabled(true);
        else
            followUps_.insert(followUps_.begin(), [this] { HScrollBlurSharp->setEnabled(true); });
    });
}

void ctlFXTool::pbutBlurSharpen_Click() {
    Traced(TraceName("pbutBlurSharpen_Click"), [&] {
        if (!objImageClip) return;
        // A clip with no effect yet is treated as blur. This is written before the dialog opens,
        // so it remains even when the dialog is cancelled.
        if (objImageClip->BSEffect() == 0) objImageClip->LetBSEffect(1);
        const int32_t b = Rounded(objImageClip->BSMagnitude());
        int32_t v = 0;
        {
            controls::frmSmallNumIn dialog;
            // The effect picks which of the two dialogs opens; both return a strength through
            // LongEntered.
            const bool ok = objImageClip->BSEffect() == 1 ? dialog.EnterBlur(b) : dialog.EnterSharpen(b);
            if (!ok) return;
            v = dialog.LongEntered();
        }
        v = std::clamp(v, 0, 100);
        if (v != b) SetBlurSharp(objImageClip->BSEffect(), v);
    });
}

void ctlFXTool::pbuBlurSharpReset_Click() {
    Traced(TraceName("pbuBlurSharpReset_Click"), [&] {
        // Reset also goes back to blur, so a sharpened clip ends with Blur pressed and a strength
        // of 0.
        if (objImageClip) SetBlurSharp(1, 0);
    });
}

void ctlFXTool::SetBlurSharp(int32_t effect, int32_t magnitude) {
    Traced(TraceName("SetBlurSharp"), [&] {
        if (!objImageClip) return;
        // Raised here and lowered on each way out: the two early returns and the follow-up. Unlike
        // SetLevel, this method leaves the windows enabled.
        blnIgnoreChange = true;
        magnitude = std::clamp(magnitude, 0, 100);
        // The controls are moved first. If the picture then cannot change, PictureCanChange sets
        // them back from the clip.
        HScrollBlurSharp->setValue(magnitude);
        pburBlur_->LetPressed(effect == 1);
        pburSharpen_->LetPressed(effect != 1);
        pbutBlurSharpen_->LetTextContent(PlainNumber(magnitude) + QLatin1Char('%'));
        // Effect and strength must both match to skip the render; going from blur 0 to sharpen 0
        // still counts as a change.
        if (Rounded(objImageClip->BSMagnitude()) == magnitude && objImageClip->BSEffect() == effect) {
            blnIgnoreChange = false;
            return;
        }
        if (!PictureCanChange()) {
            blnIgnoreChange = false;
            return;
        }
        objImageClip->LetBSEffect(effect);
        objImageClip->LetBSMagnitude(magnitude);
        RenderWithFollowUp([this] {
            ReBindPicturePanel();
            blnIgnoreChange = false;
        });
    });
}

// ---- Matting ----

void ctlFXTool::pbuMattingUp_Click() {
    Traced(TraceName("pbuMattingUp_Click"), [&] {
        if (!objImageClip) return;
        const double t = objImageClip->FrameThickness() + dblMattingStep;
        // Caps the step at the maximum: with inches, 7180 + 72 = 7252 is stored as 7200.
        objImageClip->LetFrameThickness(t > dblMattingMax ? dblMattingMax : t);
        MattingChanged();
    });
}

void ctlFXTool::pbuMattingDown_Click() {
    Traced(TraceName("pbuMattingDown_Click"), [&] {
        if (!objImageClip) return;
        const double t = objImageClip->FrameThickness() - dblMattingStep;
        // Stops at zero: 50 - 72 = -22 is stored as 0, which ShowMatting words as no matting.
        objImageClip->LetFrameThickness(t < 0 ? 0 : t);
        MattingChanged();
    });
}

void ctlFXTool::pbutMatting_Click() {
    Traced(TraceName("pbutMatting_Click"), [&] {
        if (!objImageClip) return;
        // The length is passed in twips together with the factor for the current unit. An empty
        // result means that nothing was entered, and an unchanged one skips the repaint.
        const std::optional<double> t =
            AskLength(&controls::frmBigNumIn::EnterMatting, objImageClip->FrameThickness(), dblMattingMax,
                      Unit().TwipsPerThis());
        if (!t || *t == objImageClip->FrameThickness()) return;
        objImageClip->LetFrameThickness(*t);
        MattingChanged();
    });
}

void ctlFXTool::cpbucMattingColor_Click() {
    Traced(TraceName("cpbucMattingColor_Click"), [&] {
        if (!objImageClip) return;
        // The dialog works on local copies, so a cancelled edit leaves the clip's color as it was.
        int16_t red = int16_t(objImageClip->FrameRed()), green = int16_t(objImageClip->FrameGreen()),
                blue = int16_t(objImageClip->FrameBlue());
        if (!EditColor(red, green, blue)) return;
        objImageClip->LetFrameRed(red);
        objImageClip->LetFrameGreen(green);
        objImageClip->LetFrameBlue(blue);
        MattingChanged();
    });
}

void ctlFXTool::MattingChanged() {
    // The bound clip must already hold the new values: they are shown, then copied to the other
    // selected pictures, and a single repaint covers them all.
    ShowMatting();
    ApplyMattingToSelected();
    frmMain().RenderPage();
}

void ctlFXTool::ApplyMattingToSelected() {
    clsPage* page = frmMain().CurrentPage();
    // Without a current page there is nothing to copy to; the bound clip keeps its new matting.
    if (!page) return;
    std::vector<int32_t> ids;
    const int32_t count = page->SelectedIDArray(ids);
    // The IDs are read from index 1 to count, so slot 0 is not used and the array must hold count
    // + 1 entries.
    for (int32_t i = 1; i <= count; ++i) {
        clsPageElement* element = page->PageElementByID(ids[size_t(i)]);
        // Passes over elements that are not pictures, and the bound clip's own element, which
        // already has the values.
        if (!element->IsPicture() || element->ID() == objImageClip->PageElementID()) continue;
        clsImageClip* clip = element->ImageClip();
        // Thickness and color are copied together, so changing just one of them also brings the
        // other in line across the selection.
        clip->LetFrameThickness(objImageClip->FrameThickness());
        clip->LetFrameRed(objImageClip->FrameRed());
        clip->LetFrameGreen(objImageClip->FrameGreen());
        clip->LetFrameBlue(objImageClip->FrameBlue());
    }
}

// ---- What the panel shows ----

bool ctlFXTool::RotationPressed(int32_t quarterTurns) const {
    const std::shared_ptr<clsPushButtonRadio> all[] = {pburRotation0_, pburRotation90_, pburRotation180_,
                                                       pburRotation270_};
    // The range is tested before indexing, so a number outside 0 to 3 gives false.
    return quarterTurns >= 0 && quarterTurns <= 3 && all[quarterTurns]->Pressed();
}
// This and the getters below read the controls, not the clip, so they report what is displayed
// even while a render is pending.
bool ctlFXTool::FlipHorzPressed() const { return pbubFlipHorz_->Pressed(); }
bool ctlFXTool::FlipVertPressed() const { return pbubFlipVert_->Pressed(); }
bool ctlFXTool::BlurPressed() const { return pburBlur_->Pressed(); }
bool ctlFXTool::SharpenPressed() const { return pburSharpen_->Pressed(); }
// True while the picture is in color, since the button offers the change to grey.
bool ctlFXTool::GreyScaleShown() const { return pbuGreyScale_->Visible(); }
bool ctlFXTool::ColorShown() const { return pbuColor_->Visible(); }
// The texts come back exactly as displayed, unit or percent sign included. After ClearImageClip
// they still hold the last clip's values, because ShowAll stops early without a clip.
QString ctlFXTool::MattingText() const { return pbutMatting_->TextContent(); }
QString ctlFXTool::BrightnessText() const { return pbutBrightness_->TextContent(); }
QString ctlFXTool::ContrastText() const { return pbutContrast_->TextContent(); }
QString ctlFXTool::BlurSharpenText() const { return pbutBlurSharpen_->TextContent(); }

}  // namespace tools
