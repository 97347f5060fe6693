// The effects panel on the real album database: binding and its display, every effect setting
// through its control with its range and its write-through, the one render a burst of changes
// shares, the refusals, and the matting copied to the other selected pictures.

#include <QScrollBar>
#include <stdexcept>

#include "DrawingCounts.h"
#include "ToolsFixture.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Timer.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/tools/ctlFXTool.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using tools::ctlFXTool;

class EffectsPanelTest : public ToolWindowTest {
protected:
    void SetUp() override {
        ToolWindowTest::SetUp();
        for (int32_t z = 1; z <= CurrentPage().PageElementCount(); ++z)
            if (CurrentPage().PageElementByZOrder(z)->IsPicture())
                CurrentPage().PageElementByZOrder(z)->ImageClip()->LoadImage();
        Key(Qt::Key_F7);
        main.calls.clear();
        messages.Clear();  // the fixture's tall picture is too small to load, and says so
    }
    tools::PanelFactoryOf<ctlFXTool> effectsPanel_;
    core::ScopedInstall<tools::PanelFactory> effectsInstalled_{tools::PanelFactorySeat(tools::ttFX),
                                                               effectsPanel_};

    static ctlFXTool* Fx() { return Tools()->psfrmFXTool(); }
    DrawingCounts drawing;  // the panel's renders and covers
    clsPageElement* Element(int32_t z) { return CurrentPage().PageElementByZOrder(z); }
    clsImageClip& Clip() { return *Element(1)->ImageClip(); }
    // Selects the bottom picture alone and lets the page bind it.
    void BindBottomPicture() {
        CurrentPage().UnSelectAll();
        Element(1)->SelectIt();
        CurrentPage().RefreshPictureTab();
        ASSERT_EQ(Fx()->BoundClip(), &Clip());
        main.calls.clear();
    }
    // The clip's row as it is stored now.
    std::unique_ptr<clsImageClip> Stored(const clsImageClip& clip) {
        auto stored = std::make_unique<clsImageClip>();
        stored->Load(clip.ID(), &CurrentPage());
        return stored;
    }
    void WaitForRender() {
        ASSERT_TRUE(QTest::qWaitFor([] { return !Fx()->RenderPending(); }, 5000));
    }
    // The render's gathering ticks, stepped by the test: a held timer (interval 0) is still
    // enabled by a change, so a render is due as it would be, but it never fires on its own.
    // Every change made before the next RenderTick joins the same render, however slowly a busy
    // machine runs the clicks between them.
    static ui::Timer& RenderTimer() {
        auto* timer = dynamic_cast<ui::Timer*>(Fx()->findChild<QObject*>(QStringLiteral("TimerRender")));
        if (!timer) throw std::logic_error("the effects panel has no render timer");
        return *timer;
    }
    static void HoldRenderTicks() { RenderTimer().LetInterval(0); }
    // Runs the tick of the render that is due, as the timer would; false when none is due.
    static bool RenderTick() {
        ui::Timer& timer = RenderTimer();
        if (!timer.Enabled()) return false;
        timer.OnTimer();
        QCoreApplication::processEvents();
        return true;
    }
    int RenderPageCalls() const {
        return int(std::count(main.calls.begin(), main.calls.end(), "RenderPage"));
    }
    // Answers a number dialog by typing the text and Enter, or Esc when null.
    static Step Answer(const char* typed) {
        return [typed](QDialog& w) {
            if (!typed) return Key(w, Qt::Key_Escape);
            // The box shows the value it had; what is typed replaces it.
            FocusBox(w)->selectAll();
            Type(w, QLatin1String(typed));
            Key(w, Qt::Key_Return);
        };
    }
};

TEST_F(EffectsPanelTest, BuildsUnboundUnderACoverMadeOnce) {
    EXPECT_EQ(Control<QLabel>(Fx(), "lblPictureInfo").text(), QStringLiteral("No Picture Selected"));
    EXPECT_TRUE(Fx()->CoverShown());
    EXPECT_EQ(Control<QLabel>(Fx(), "ImgCover").geometry(), QRect(10, 113, 364, 303));
    EXPECT_FALSE(Control<ctlPushButtonColor>(Fx(), "cpbucMattingColor").Enabled());
    for (QScrollBar* bar :
         {&Control<QScrollBar>(Fx(), "HScrollBrightness"), &Control<QScrollBar>(Fx(), "HScrollContrast"),
          &Control<QScrollBar>(Fx(), "HScrollBlurSharp")})
        EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(Control<QScrollBar>(Fx(), "HScrollBlurSharp").minimum(), 0);
    EXPECT_EQ(Control<QScrollBar>(Fx(), "HScrollBrightness").minimum(), -100);
    EXPECT_TRUE(Fx()->RotationPressed(0));
    EXPECT_TRUE(Fx()->BlurPressed());

    BindBottomPicture();
    EXPECT_FALSE(Fx()->CoverShown());
    EXPECT_TRUE(Control<QScrollBar>(Fx(), "HScrollBrightness").isEnabled());
    EXPECT_TRUE(Control<ctlPushButtonColor>(Fx(), "cpbucMattingColor").Enabled());
    CurrentPage().UnSelectAll();
    mainwin::ToolPanels().ClearImageClip();  // as the main window clears the selection
    EXPECT_EQ(Fx()->BoundClip(), nullptr);
    EXPECT_TRUE(Fx()->CoverShown());
    EXPECT_EQ(drawing.CoversMade(), 1);
    // A click on the covered rows reaches no button.
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBrightnessResetClick"));
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(EffectsPanelTest, BindingShowsTheClipsSettingsWithoutWritingThemExceptANeitherBlurNorSharpen) {
    clsImageClip& clip = Clip();
    clip.LetBrightness(37);
    clip.LetContrast(-20.5);
    clip.LetBSEffect(0);
    clip.LetBSMagnitude(0);
    clip.LetMakeGray(true);
    clip.LetFrameThickness(144);
    clip.LetFrameRed(10);
    clip.LetFrameGreen(20);
    clip.LetFrameBlue(30);
    BindBottomPicture();
    EXPECT_EQ(Control<QLabel>(Fx(), "lblPictureInfo").text(), QStringLiteral("wide.png (40 X 30)"));
    EXPECT_EQ(Fx()->BrightnessText(), QStringLiteral("37"));
    EXPECT_EQ(Control<QScrollBar>(Fx(), "HScrollBrightness").value(), 37);
    EXPECT_EQ(Fx()->ContrastText(), QStringLiteral("-20.5"));
    EXPECT_EQ(Control<QScrollBar>(Fx(), "HScrollContrast").value(), -20);  // half to even
    EXPECT_EQ(Fx()->BlurSharpenText(), QStringLiteral("0%"));
    EXPECT_TRUE(Fx()->BlurPressed());
    EXPECT_FALSE(Fx()->SharpenPressed());
    EXPECT_TRUE(Fx()->ColorShown());
    EXPECT_FALSE(Fx()->GreyScaleShown());
    EXPECT_EQ(Fx()->MattingText(), QStringLiteral("0.10 ") + document::CurrentUnit->Abbreviation());
    EXPECT_EQ(Control<ctlPushButtonColor>(Fx(), "cpbucMattingColor").SwatchColor(),
              int32_t(gdi::RGB(10, 20, 30)));
    EXPECT_TRUE(Fx()->RotationPressed(0));
    auto stored = Stored(clip);
    EXPECT_EQ(stored->BSEffect(), 1);  // shown once, stored as blur of strength 0
    EXPECT_EQ(stored->Brightness(), 37);
    EXPECT_EQ(stored->Contrast(), -20.5);
    EXPECT_TRUE(main.calls.empty());

    // A matting below a ten-thousandth of a twip is no matting; colour back, picture grey no more.
    clip.LetFrameThickness(0.00005);
    clip.LetMakeGray(false);
    clip.LetRotation(2);
    Fx()->SetImageClip(&clip);
    EXPECT_EQ(Fx()->MattingText(), QStringLiteral("0 (no matting)"));
    EXPECT_TRUE(Fx()->GreyScaleShown());
    EXPECT_FALSE(Fx()->ColorShown());
    EXPECT_TRUE(Fx()->RotationPressed(2));
    EXPECT_FALSE(Fx()->RotationPressed(0));
}

// Binding a clip whose row holds values the controls show rounded (a contrast between whole
// steps, a sharpen) writes nothing, bound once or again.
TEST_F(EffectsPanelTest, BindingWritesNothingTheRowHolds) {
    clsImageClip& clip = Clip();
    clip.LetBrightness(12.5);
    clip.LetContrast(-20.5);
    clip.LetBSEffect(2);
    clip.LetBSMagnitude(40.5);
    clip.LetFrameThickness(144);
    for (int round = 1; round <= 2; ++round) {
        const int64_t commits = dao::WriteCommits();
        BindBottomPicture();
        Fx()->SetImageClip(&clip);
        EXPECT_EQ(dao::WriteCommits(), commits) << "round " << round;
    }
    EXPECT_EQ(Stored(clip)->Contrast(), -20.5);
    EXPECT_EQ(Stored(clip)->BSMagnitude(), 40.5);
}

TEST_F(EffectsPanelTest, EverySettingIsWrittenThroughWithinItsRange) {
    BindBottomPicture();
    struct Case {
        const char* what;
        std::function<void(EffectsPanelTest&)> act;
        std::deque<Step> answers;
        std::function<bool(const clsImageClip&)> stored;
    };
    const Case cases[] = {
        {"brightness bar to 37",
         [](auto&) { Control<QScrollBar>(Fx(), "HScrollBrightness").setValue(37); },
         {},
         [](const clsImageClip& c) { return c.Brightness() == 37; }},
        {"typed brightness 150 gives 100",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBrightnessClick")); },
         {Answer("150")},
         [](const clsImageClip& c) { return c.Brightness() == 100; }},
        {"brightness reset",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBrightnessResetClick")); },
         {},
         [](const clsImageClip& c) { return c.Brightness() == 0; }},
        {"contrast bar to -45",
         [](auto&) { Control<QScrollBar>(Fx(), "HScrollContrast").setValue(-45); },
         {},
         [](const clsImageClip& c) { return c.Contrast() == -45; }},
        {"typed contrast -150 gives -100",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblContrastClick")); },
         {Answer("-150")},
         [](const clsImageClip& c) { return c.Contrast() == -100; }},
        {"contrast reset",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblContrastResetClick")); },
         {},
         [](const clsImageClip& c) { return c.Contrast() == 0; }},
        {"blur bar to 40",
         [](auto&) { Control<QScrollBar>(Fx(), "HScrollBlurSharp").setValue(40); },
         {},
         [](const clsImageClip& c) { return c.BSEffect() == 1 && c.BSMagnitude() == 40; }},
        {"sharpen starts at 0",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblSharpenClick")); },
         {},
         [](const clsImageClip& c) { return c.BSEffect() == 2 && c.BSMagnitude() == 0; }},
        {"typed sharpen 250 gives 100",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBlurSharpenClick")); },
         {Answer("250")},
         [](const clsImageClip& c) { return c.BSEffect() == 2 && c.BSMagnitude() == 100; }},
        {"reset gives blur 0 from sharpen",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBlurSharpResetClick")); },
         {},
         [](const clsImageClip& c) { return c.BSEffect() == 1 && c.BSMagnitude() == 0; }},
        {"black and white",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblGreyScaleClick")); },
         {},
         [](const clsImageClip& c) { return c.MakeGray(); }},
        {"colour back",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblColorClick")); },
         {},
         [](const clsImageClip& c) { return !c.MakeGray(); }},
        {"turned 90 degrees",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblRotation90Click")); },
         {},
         [](const clsImageClip& c) { return c.Rotation() == 1; }},
        {"flipped left to right while turned",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblFlipHorzClick")); },
         {},
         [](const clsImageClip& c) { return c.FlipH() && c.Rotation() == 1; }},
        {"flipped up and down",
         [](auto&) { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblFlipVertClick")); },
         {},
         [](const clsImageClip& c) { return c.FlipV(); }},
    };
    for (const Case& c : cases) {
        main.calls.clear();
        OnEachShowing(c.answers);
        c.act(*this);
        EXPECT_EQ(StepsLeft(), 0u) << c.what;
        WaitForRender();
        EXPECT_TRUE(c.stored(*Stored(Clip()))) << c.what;
        EXPECT_EQ(RenderPageCalls(), 1) << c.what;
        EXPECT_TRUE(Tools()->isEnabled()) << c.what;
        EXPECT_FALSE(Fx()->CoverShown()) << c.what;
    }
    // The panel shows what was stored last.
    EXPECT_TRUE(Fx()->FlipHorzPressed());
    EXPECT_TRUE(Fx()->FlipVertPressed());
    EXPECT_TRUE(Fx()->RotationPressed(1));
    EXPECT_EQ(Fx()->BlurSharpenText(), QStringLiteral("0%"));
}

TEST_F(EffectsPanelTest, ABurstOfChangesSharesOneRenderAndTheWindowsWaitForIt) {
    BindBottomPicture();
    HoldRenderTicks();
    const int before = drawing.EffectsRenders();
    Control<QScrollBar>(Fx(), "HScrollBrightness").setValue(20);
    // A brightness change holds both windows until its render has been drawn.
    EXPECT_FALSE(Tools()->isEnabled());
    EXPECT_TRUE(Fx()->RenderPending());
    Control<QScrollBar>(Fx(), "HScrollContrast")
        .setValue(30);  // ignored: the brightness change is being applied
    EXPECT_EQ(drawing.EffectsRenders(), before);
    ASSERT_TRUE(RenderTick());
    EXPECT_EQ(drawing.EffectsRenders(), before + 1);
    EXPECT_TRUE(Tools()->isEnabled());
    EXPECT_FALSE(Fx()->RenderPending());
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblFlipHorzClick"));
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblFlipVertClick"));
    Control<QScrollBar>(Fx(), "HScrollBlurSharp").setValue(15);  // a blur change blocks nothing
    EXPECT_TRUE(Tools()->isEnabled());
    // The three changes wait for one tick, and it draws them all in one render.
    EXPECT_EQ(drawing.EffectsRenders(), before + 1);
    ASSERT_TRUE(RenderTick());
    EXPECT_FALSE(RenderTick()) << "a second render was left due";
    EXPECT_EQ(drawing.EffectsRenders(), before + 2);
    EXPECT_EQ(RenderPageCalls(), 2);
    auto stored = Stored(Clip());
    EXPECT_EQ(stored->Brightness(), 20);
    EXPECT_EQ(stored->Contrast(), 0);
    EXPECT_TRUE(stored->FlipH());
    EXPECT_TRUE(stored->FlipV());
    EXPECT_EQ(stored->BSMagnitude(), 15);
    // The refused contrast change is undone on the panel by the re-binding after the render.
    EXPECT_EQ(Control<QScrollBar>(Fx(), "HScrollContrast").value(), 0);
    EXPECT_TRUE(Control<QScrollBar>(Fx(), "HScrollBlurSharp").isEnabled());

    // Grey scale and colour back within one tick: one render, the picture in colour.
    main.calls.clear();
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblGreyScaleClick"));
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblColorClick"));
    ASSERT_TRUE(RenderTick());
    EXPECT_FALSE(RenderTick()) << "a second render was left due";
    EXPECT_EQ(RenderPageCalls(), 1);
    EXPECT_FALSE(Stored(Clip())->MakeGray());
}

TEST_F(EffectsPanelTest, UnchangedValuesStoreAndRenderNothing) {
    Clip().LetBrightness(25);
    BindBottomPicture();
    OnEachShowing({Answer("25"), Answer(nullptr), Answer("0")});
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBrightnessClick"));   // the value shown
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBrightnessClick"));   // cancelled
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBlurSharpenClick"));  // blur 0 again
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblBlurClick"));         // already pressed
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblRotation0Click"));    // already pressed
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_FALSE(Fx()->RenderPending());
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(Stored(Clip())->Brightness(), 25);
}

TEST_F(EffectsPanelTest, AFlippedPictureIsNotTurned) {
    Clip().LetFlipH(true);
    BindBottomPicture();
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblRotation180Click"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("Only un-flipped Photos may be rotated.\r\n"
                             "Un-flip this Photo first, if you want to rotate it."));
    EXPECT_EQ(Stored(Clip())->Rotation(), 0);
    EXPECT_TRUE(Fx()->RotationPressed(0));  // the clip's own rotation again
    EXPECT_FALSE(Fx()->RotationPressed(2));
    EXPECT_TRUE(Tools()->isEnabled());
    EXPECT_FALSE(Fx()->RenderPending());

    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblFlipHorzClick"));  // un-flipped
    WaitForRender();
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblRotation180Click"));
    WaitForRender();
    EXPECT_EQ(Stored(Clip())->Rotation(), 2);
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(EffectsPanelTest, AMissingPictureTakesNoPixelChangeButKeepsItsMatting) {
    // The picture file goes away; the page is shown anew.
    const QString path = Clip().SourceImage()->FullPath();
    Clip().UnLoadImage();
    ASSERT_TRUE(QFile::remove(path));
    Clip().LoadImage();
    ASSERT_TRUE(Clip().SourceImageMissing());
    BindBottomPicture();
    EXPECT_EQ(Control<QLabel>(Fx(), "lblPictureInfo").text(),
              QStringLiteral("Original Photo File is missing."));
    const auto actions = {+[] { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblRotation90Click")); },
                          +[] { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblFlipVertClick")); },
                          +[] { ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblGreyScaleClick")); },
                          +[] { Control<QScrollBar>(Fx(), "HScrollBrightness").setValue(50); },
                          +[] { Control<QScrollBar>(Fx(), "HScrollBlurSharp").setValue(50); }};
    for (auto act : actions) act();
    EXPECT_EQ(messages.Shown().size(), 5u);
    auto stored = Stored(Clip());
    EXPECT_EQ(stored->Rotation(), 0);
    EXPECT_FALSE(stored->FlipV());
    EXPECT_FALSE(stored->MakeGray());
    EXPECT_EQ(stored->Brightness(), 0);
    EXPECT_EQ(stored->BSMagnitude(), 0);
    EXPECT_EQ(Control<QScrollBar>(Fx(), "HScrollBrightness").value(), 0);
    EXPECT_TRUE(Fx()->RotationPressed(0));
    EXPECT_FALSE(Fx()->RenderPending());
    EXPECT_TRUE(Tools()->isEnabled());

    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblMattingUpClick"));
    EXPECT_GT(Stored(Clip())->FrameThickness(), 0);
}

TEST_F(EffectsPanelTest, MattingStepsAndTypedWidthsStayInRangeAndRepaintThePage) {
    BindBottomPicture();
    ASSERT_EQ(Settings::UniqueInfo->UnitID(), 1);
    EXPECT_EQ(Fx()->MattingStep(), 72);
    EXPECT_EQ(Fx()->MattingMax(), 7200);
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblMattingDownClick"));
    EXPECT_EQ(Stored(Clip())->FrameThickness(), 0);
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblMattingUpClick"));
    EXPECT_EQ(Stored(Clip())->FrameThickness(), 72);
    EXPECT_EQ(Fx()->MattingText(), QStringLiteral("0.05 ") + document::CurrentUnit->Abbreviation());
    OnEachShowing({Answer("7"), Answer("5"), Answer(nullptr)});
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblMattingClick"));
    EXPECT_EQ(Stored(Clip())->FrameThickness(), 7200);
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblMattingClick"));  // the width it has: nothing
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblMattingClick"));  // cancelled
    ClickPainted(
        &Control<ui::ClickLabel>(Fx(), "lblMattingUpClick"));  // at the maximum already, still repainted
    EXPECT_EQ(Stored(Clip())->FrameThickness(), 7200);
    EXPECT_EQ(RenderPageCalls(), 4);
    EXPECT_FALSE(Fx()->RenderPending());  // matting needs no render of the picture

    // In centimetres the step is a tenth of a unit and the maximum 13 units; nothing shown changes.
    Settings::UniqueInfo->LetUnitID(2);
    Fx()->SetupUnits();
    EXPECT_EQ(Fx()->MattingStep(), 0.1 * document::CurrentUnit->TwipsPerThis());
    EXPECT_EQ(Fx()->MattingMax(), 13 * document::CurrentUnit->TwipsPerThis());
    EXPECT_EQ(Fx()->MattingText(), QStringLiteral("5.00 ") + document::CurrentUnit->Abbreviation());
}

TEST_F(EffectsPanelTest, MattingGoesToTheOtherSelectedPicturesOnly) {
    // Page 1 holds picture, caption, picture; the page of another ordinal keeps its own.
    clsImageClip& other = *Element(3)->ImageClip();
    clsImageClip& elsewhere = *Album().PageByOrdinal(2)->PageElementByZOrder(1)->ImageClip();
    for (int32_t z = 1; z <= 3; ++z) Element(z)->SelectIt();
    CurrentPage().RefreshPictureTab();  // binds the topmost selected picture
    ASSERT_EQ(Fx()->BoundClip(), &other);
    dialogs.QueueColor(gdi::RGB(200, 100, 50));
    ClickOn(&Control<ctlPushButtonColor>(Fx(), "cpbucMattingColor"));
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblMattingUpClick"));
    for (clsImageClip* clip : {&other, &Clip()}) {
        auto stored = Stored(*clip);
        EXPECT_EQ(stored->FrameThickness(), 72);
        EXPECT_EQ(gdi::RGB(stored->FrameRed(), stored->FrameGreen(), stored->FrameBlue()),
                  gdi::RGB(200, 100, 50));
    }
    EXPECT_EQ(elsewhere.FrameThickness(), 0);
    EXPECT_EQ(Control<ctlPushButtonColor>(Fx(), "cpbucMattingColor").SwatchColor(),
              int32_t(gdi::RGB(200, 100, 50)));

    // A cancelled colour dialog changes nothing and repaints nothing.
    main.calls.clear();
    ClickOn(&Control<ctlPushButtonColor>(Fx(), "cpbucMattingColor"));
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(EffectsPanelTest, TheRenderWorksOnTheClipBoundWhenItComes) {
    BindBottomPicture();
    ClickPainted(&Control<ui::ClickLabel>(Fx(), "lblFlipHorzClick"));
    // The selection goes away before the tick: the render still repaints and ends the change.
    CurrentPage().UnSelectAll();
    CurrentPage().RefreshPictureTab();
    WaitForRender();
    EXPECT_EQ(RenderPageCalls(), 1);
    EXPECT_EQ(Fx()->BoundClip(), nullptr);
    EXPECT_TRUE(Fx()->CoverShown());
    EXPECT_TRUE(Stored(Clip())->FlipH());
}

}  // namespace
