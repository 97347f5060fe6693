// Radio and two-state skinned push buttons: their pressed state, their faces, and a radio group
// kept by its holder.

#include "SkinnedButtonFixture.h"
#include "src/controls/clsPushButtonRadio.h"

using namespace buttons;

namespace {

// The panel belongs to the fixture and so outlives the buttons, which each test body holds as
// locals. Every button lies on that one panel, so a test can read several faces from a single
// image, while presses wait on the host whose ticks SkinnedButtonTest holds.
class RadioBiStateTest : public SkinnedButtonTest {
protected:
    // The base SetUp comes first because it reloads the hidden window and holds its ticks. The
    // faces are 40 by 20, so a button set up at top 10, left 10 covers x 10 to 49 and y 10 to 29.
    void SetUp() override {
        SkinnedButtonTest::SetUp();
        for (const char* root : {"PrintingInches", "PrintingCm", "FXFlipHorizontal"})
            WriteFaces(QLatin1String(root), 40, 20);
    }

    // Top comes before left: Make(10, 60, ...) puts the face at x 60, y 10, which is why the tests
    // watch it at (65, 15). The panel owns the catcher as its Qt parent, while the button lives
    // only as long as the caller keeps the returned pointer.
    template <class B>
    std::shared_ptr<B> Make(int top, int left, const char* root) {
        auto b = std::make_shared<B>();
        b->SetControls(new ui::ClickLabel(&panel), &panel);
        b->ButtonSetup(top, left, QLatin1String(root), QStringLiteral("png"));
        return b;
    }

    // The index follows the panel's child order, which here is the order of the Make calls, so 1
    // is the second button made. The panel must be shown first because the mouse goes through its
    // window handle. Press and release both arrive before RunTicks lets the held host perform
    // anything.
    void ClickOn(int index) {
        auto* catcher = panel.findChildren<ui::ClickLabel*>()[index];
        Press(panel, catcher);
        Release(panel, catcher);
        RunTicks();
    }

    TestPanel panel;
};

TEST_F(RadioBiStateTest, ARadioGroupKeptByItsHolderHasOneButtonPressed) {
    auto inches = Make<clsPushButtonRadio>(10, 10, "PrintingInches");
    auto cm = Make<clsPushButtonRadio>(10, 60, "PrintingCm");
    std::vector<QString> chosen;
    bool pressedInHandler = false;
    // The buttons do not know of each other: exclusiveness lives in these handlers, each of which
    // lets the other button up. The pressed state is noted inside the handler to show that it is
    // already set when Click is raised.
    inches->Click = [&] {
        pressedInHandler = inches->Pressed();
        cm->LetPressed(false);
        chosen.push_back(QStringLiteral("Inches"));
    };
    cm->Click = [&] {
        inches->LetPressed(false);
        chosen.push_back(QStringLiteral("Cm"));
    };
    // The holder shows the stored setting: no Click.
    inches->LetPressed(true);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(panel.At(15, 15), kDepressed);
    EXPECT_EQ(panel.At(65, 15), kReady);
    ShowWindow(panel);

    // The cm handler lets inches up through LetPressed, which raises no Click of its own, so
    // exactly one entry is added and the two handlers cannot call each other in a loop.
    ClickOn(1);
    ASSERT_EQ(chosen, std::vector<QString>{QStringLiteral("Cm")});
    EXPECT_TRUE(cm->Pressed());
    EXPECT_FALSE(inches->Pressed());
    EXPECT_EQ(panel.At(65, 15), kDepressed);
    EXPECT_EQ(panel.At(15, 15), kReady);

    // Clicking the pressed radio raises nothing and leaves it pressed.
    ClickOn(1);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(cm->Pressed());
    EXPECT_EQ(panel.At(65, 15), kDepressed);
    // A press that changes nothing must still empty its slot, or a leftover action would run on a
    // later tick.
    EXPECT_FALSE(cm->DownPending() || cm->ClickPending());

    ClickOn(0);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_TRUE(pressedInHandler);
    EXPECT_TRUE(inches->Pressed());
    EXPECT_FALSE(cm->Pressed());
    EXPECT_EQ(panel.At(15, 15), kDepressed);
    EXPECT_EQ(panel.At(65, 15), kReady);
}

TEST_F(RadioBiStateTest, FacesFollowPressedEnabledAndRefreshAsTabled) {
    auto radio = Make<clsPushButtonRadio>(10, 10, "PrintingInches");
    EXPECT_EQ(panel.At(15, 15), kReady);
    EXPECT_FALSE(radio->Pressed());
    radio->LetPressed(true);
    radio->LetEnabled(false);
    EXPECT_EQ(panel.At(15, 15), kGrey);
    radio->LetEnabled(true);
    EXPECT_EQ(panel.At(15, 15), kDepressed);  // disabled and enabled again: its state returns
    // This time the state changes while the button is disabled, to separate what LetPressed paints
    // from what Refresh paints.
    radio->LetEnabled(false);
    // Pressed does not consult the enabled state; Refresh does.
    radio->LetPressed(false);
    EXPECT_EQ(panel.At(15, 15), kReady);
    radio->Refresh();
    EXPECT_EQ(panel.At(15, 15), kGrey);
    radio->LetEnabled(true);
    radio->Refresh();
    // The false set while the button was disabled was stored, so enabling brings back the ready
    // face and not the depressed one.
    EXPECT_EQ(panel.At(15, 15), kReady);
    // Setting Pressed to the value it has paints all the same.
    const int before = panel.refreshes;
    radio->LetPressed(false);
    // The panel counts RefreshMe calls, so this demands exactly one repaint for a value that was
    // already false.
    EXPECT_EQ(panel.refreshes, before + 1);
}

TEST_F(RadioBiStateTest, ADisabledRadioRaisesNothing) {
    auto radio = Make<clsPushButtonRadio>(10, 10, "PrintingInches");
    int clicks = 0;
    radio->Click = [&] { ++clicks; };
    radio->LetEnabled(false);
    ShowWindow(panel);
    // The ticks are run as for a working button, so a count of 0 cannot come merely from a click
    // still waiting.
    ClickOn(0);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(radio->Pressed());
    EXPECT_EQ(panel.At(15, 15), kGrey);
}

TEST_F(RadioBiStateTest, ATwoStateButtonTogglesOnEachClick) {
    auto flip = Make<clsPushButtonBiState>(10, 10, "FXFlipHorizontal");
    std::vector<bool> states;
    // The handler records the state as it finds it. The expected true, then false, shows that the
    // toggle happens before Click is raised.
    flip->Click = [&] { states.push_back(flip->Pressed()); };
    ShowWindow(panel);
    ClickOn(0);
    EXPECT_EQ(panel.At(15, 15), kDepressed);
    ClickOn(0);
    EXPECT_EQ(panel.At(15, 15), kReady);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    // Setting the state from code paints but raises no Click, so the list stays at two entries.
    flip->LetPressed(true);
    EXPECT_EQ(states.size(), 2u);
    flip->LetEnabled(false);
    EXPECT_EQ(panel.At(15, 15), kGrey);
    flip->LetEnabled(true);
    // The disabled button kept its pressed state under the grey face, and enabling paints it
    // again.
    EXPECT_EQ(panel.At(15, 15), kDepressed);
}

TEST_F(RadioBiStateTest, APressLetGoAwayFromTheButtonShowsItsStateAgainWithoutClick) {
    // Released away from the button: no click, and the face goes back to the state's, pressed or
    // not, for both kinds.
    struct Case {
        bool radio;
        bool pressed;
        QColor face;
    };
    // Both kinds are tried from both states. The face in each case is the one expected after the
    // release, when the held-down look must give way to the stored state.
    for (const Case& c : {Case{false, false, kReady}, Case{false, true, kDepressed},
                          Case{true, false, kReady}, Case{true, true, kDepressed}}) {
        // Declared before the button so that it is destroyed after it, and made anew for each case
        // so that no face or catcher is left from the last one.
        TestPanel local;
        std::shared_ptr<PressedStateButton> b;
        if (c.radio) {
            b = std::make_shared<clsPushButtonRadio>();
        } else {
            b = std::make_shared<clsPushButtonBiState>();
        }
        auto* catcher = new ui::ClickLabel(&local);
        b->SetControls(catcher, &local);
        b->ButtonSetup(10, 10, QStringLiteral("FXFlipHorizontal"), QStringLiteral("png"));
        b->LetPressed(c.pressed);
        int clicks = 0;
        b->Click = [&] { ++clicks; };
        ShowWindow(local);
        Press(local, catcher);
        RunTicks();
        // While held down, the button looks depressed whatever its state, so an unpressed one
        // differs here from its final face.
        EXPECT_EQ(local.At(15, 15), kDepressed);
        // The point (190, 110) is inside the 200 by 120 window but well outside the face, which
        // ends at x 49, y 29. The catcher still receives this release because the press grabbed
        // the mouse.
        QTest::mouseRelease(local.windowHandle(), Qt::LeftButton, {}, QPoint(190, 110));
        RunTicks();
        EXPECT_EQ(local.At(15, 15), c.face) << "radio " << c.radio << " pressed " << c.pressed;
        EXPECT_EQ(b->Pressed(), c.pressed);
        EXPECT_EQ(clicks, 0);
        EXPECT_FALSE(b->DownPending() || b->UpPending() || b->ClickPending());
        // The button answers its next click as usual.
        Press(local, catcher);
        Release(local, catcher);
        RunTicks();
        // Only the radio that is already pressed stays silent; the other three cases raise one
        // click. This also shows that the abandoned press left nothing behind that would block or
        // double the next one.
        EXPECT_EQ(clicks, c.radio && c.pressed ? 0 : 1);
        EXPECT_FALSE(b->DownPending() || b->UpPending() || b->ClickPending());
    }
}

}  // namespace
