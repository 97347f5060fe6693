// The plain skinned push button and the deferred press: faces on the host at each step, one
// Click per press, the pending flags, and the single pending press of a host.

#include <QEventLoop>
#include <QTimer>

#include "SkinnedButtonFixture.h"
#include "platform/common/ProgramError.h"
#include "src/controls/clsPushButton.h"
#include "src/imaging/modUtilitiesImgX.h"

using namespace buttons;

namespace {

class PushButtonTest : public SkinnedButtonTest {
protected:
    void SetUp() override {
        SkinnedButtonTest::SetUp();
        WriteFaces(QStringLiteral("MarkEverything"), 68, 16);
        WriteFaces(QStringLiteral("MarkNothing"), 68, 16, QColor(0, 0, 220), QColor(220, 220, 0),
                   QColor(60, 60, 60));
    }

    std::shared_ptr<clsPushButton> Make(int top, int left,
                                        const QString& root = QStringLiteral("MarkEverything")) {
        auto b = std::make_shared<clsPushButton>();
        auto* catcher = new ui::ClickLabel(&panel);
        b->SetControls(catcher, &panel);
        b->ButtonSetup(top, left, root, QStringLiteral("png"));
        b->Click = [this, raw = b.get()] { clicks.push_back(raw); };
        return b;
    }

    TestPanel panel;
    std::vector<clsPushButton*> clicks;
};

TEST_F(PushButtonTest, SetUpPaintsTheReadyFaceAtItsPlaceAndLaysTheCatcherOverIt) {
    auto b = Make(30, 40);
    EXPECT_EQ(panel.At(40, 30), kReady);
    EXPECT_EQ(panel.At(107, 45), kReady);
    EXPECT_EQ(panel.At(108, 45), kPanel);
    EXPECT_EQ(panel.At(40, 46), kPanel);
    EXPECT_EQ(panel.At(39, 30), kPanel);
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    EXPECT_EQ(catcher->geometry(), QRect(40, 30, 68, 16));
    EXPECT_TRUE(catcher->isVisibleTo(&panel));
    EXPECT_TRUE(catcher->isEnabled());
    EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(b->Width(), 68);
    EXPECT_EQ(b->Height(), 16);
    EXPECT_FALSE(b->DownPending() || b->UpPending() || b->ClickPending());
    EXPECT_EQ(panel.refreshes, 2);  // once by Enabled, once by Visible
}

TEST_F(PushButtonTest, APressAndReleaseBeforeTheFirstTickShowDepressedThenReadyThenClickOnce) {
    auto b = Make(30, 40);
    modUtilities::SetImgXCount(0);
    ShowWindow(panel);
    panel.watch = QPoint(50, 35);
    QColor faceAtClick;
    b->Click = [&] {
        clicks.push_back(b.get());
        faceAtClick = panel.At(50, 35);
    };
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    Press(panel, catcher);
    Release(panel, catcher);
    // Down, up and click reached the host before its tick: only the click is pending.
    EXPECT_EQ(controls::ImageWindow().PendingAction(), controls::pbaClick);
    EXPECT_TRUE(b->DownPending() && b->UpPending() && b->ClickPending());
    EXPECT_TRUE(clicks.empty());  // nothing acts inside the mouse event
    RunTicks();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(faceAtClick, kReady);  // the face is up again before Click
    ASSERT_EQ(panel.seen.size(), 2u);
    EXPECT_EQ(panel.seen[0], kDepressed);
    EXPECT_EQ(panel.seen[1], kReady);
    EXPECT_FALSE(b->DownPending() || b->UpPending() || b->ClickPending());
    EXPECT_EQ(controls::ImageWindow().PendingAction(), controls::pbaNone);
    EXPECT_FALSE(controls::ImageWindow().TimerPbu().Enabled());
    // Every paint released the image object it made.
    EXPECT_EQ(modUtilities::ImgXCount(), 0);
}

TEST_F(PushButtonTest, AHeldButtonShowsDepressedUntilReleased) {
    auto b = Make(30, 40);
    ShowWindow(panel);
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    const int before = panel.refreshes;
    Press(panel, catcher);
    // A second mouse-down while the first is pending is ignored: one Depressed paint only.
    catcher->MouseDown(2, 0, 1, 1);
    EXPECT_TRUE(b->DownPending());
    RunTicks();
    EXPECT_EQ(panel.refreshes, before + 1);
    EXPECT_EQ(panel.At(50, 35), kDepressed);
    EXPECT_FALSE(b->DownPending());
    Release(panel, catcher);
    RunTicks();
    EXPECT_EQ(panel.At(50, 35), kReady);
    EXPECT_EQ(clicks.size(), 1u);
    // The shown window has the same pixels as the host's image.
    EXPECT_EQ(QColor(panel.grab().toImage().pixel(50, 35)), kReady);
}

TEST_F(PushButtonTest, AReleaseOutsideTheButtonRaisesNoClickAndALoneMouseUpShowsReady) {
    auto b = Make(30, 40);
    ShowWindow(panel);
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    Press(panel, catcher);
    QTest::mouseRelease(panel.windowHandle(), Qt::LeftButton, {}, QPoint(150, 100));
    RunTicks();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(panel.At(50, 35), kReady);
    EXPECT_FALSE(b->DownPending() || b->UpPending() || b->ClickPending());

    panel.watch = QPoint(50, 35);
    catcher->MouseUp(1, 0, 0, 0);
    RunTicks();
    EXPECT_TRUE(clicks.empty());
    ASSERT_EQ(panel.seen.size(), 1u);
    EXPECT_EQ(panel.seen[0], kReady);
}

TEST_F(PushButtonTest, ARightButtonPressChangesTheFacesButDoesNotClick) {
    auto b = Make(30, 40);
    ShowWindow(panel);
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    panel.watch = QPoint(50, 35);
    Press(panel, catcher, Qt::RightButton);
    RunTicks();
    Release(panel, catcher, Qt::RightButton);
    RunTicks();
    ASSERT_EQ(panel.seen.size(), 2u);
    EXPECT_EQ(panel.seen[0], kDepressed);
    EXPECT_EQ(panel.seen[1], kReady);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(PushButtonTest, ADisabledButtonIsGreyAndDeaf) {
    auto b = Make(30, 40);
    ShowWindow(panel);
    b->LetEnabled(false);
    EXPECT_EQ(panel.At(50, 35), kGrey);
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    EXPECT_FALSE(catcher->isEnabled());
    panel.seen.clear();
    panel.watch = QPoint(50, 35);
    const int before = panel.refreshes;
    Press(panel, catcher);
    Release(panel, catcher);
    RunTicks();
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(panel.refreshes, before);
    EXPECT_EQ(panel.At(50, 35), kGrey);
    b->LetEnabled(true);
    EXPECT_EQ(panel.At(50, 35), kReady);
    EXPECT_TRUE(catcher->isEnabled());
}

TEST_F(PushButtonTest, SettingAStateItAlreadyHasPaintsNothingAndLeavesTheCatcherAlone) {
    auto b = Make(30, 40);
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    const int before = panel.refreshes;
    catcher->setEnabled(false);  // to see that the button does not touch it
    b->LetEnabled(true);
    b->LetVisible(true);
    EXPECT_EQ(panel.refreshes, before);
    EXPECT_FALSE(catcher->isEnabled());
}

TEST_F(PushButtonTest, HidingPaintsBackTheCapturedPixelsAndDisablingAHiddenButtonPaintsGrey) {
    // Paint something under the button's place first: the capture takes what the host showed.
    QPainter(&panel.Image()).fillRect(QRect(40, 30, 10, 16), QColor(1, 2, 3));
    auto b = Make(30, 40);
    // The host's background changes after the set-up: hiding still paints what was captured.
    QPainter(&panel.Image()).fillRect(QRect(0, 0, 200, 29), QColor(9, 9, 9));
    b->LetVisible(false);
    EXPECT_EQ(panel.At(42, 35), QColor(1, 2, 3));
    EXPECT_EQ(panel.At(60, 35), kPanel);
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    EXPECT_FALSE(catcher->isVisibleTo(&panel));
    b->LetEnabled(false);
    EXPECT_EQ(panel.At(60, 35), kGrey);
    EXPECT_FALSE(catcher->isVisibleTo(&panel));
    b->LetVisible(true);
    EXPECT_EQ(panel.At(60, 35), kGrey);
    EXPECT_TRUE(catcher->isVisibleTo(&panel));
    EXPECT_FALSE(catcher->isEnabled());
}

TEST_F(PushButtonTest, TwoButtonsAtOnePlaceTakeTurns) {
    auto first = Make(30, 40);
    auto second = Make(30, 40, QStringLiteral("MarkNothing"));
    EXPECT_EQ(panel.At(50, 35), QColor(0, 0, 220));
    second->LetVisible(false);
    EXPECT_EQ(panel.At(50, 35), kReady);  // the first one's face, captured under the second
    first->LetVisible(false);
    EXPECT_EQ(panel.At(50, 35), kPanel);
}

TEST_F(PushButtonTest, ALongClickHandlerCannotBeEnteredAgainFromTheSameButton) {
    auto b = Make(30, 40);
    ShowWindow(panel);
    auto* catcher = panel.findChild<ui::ClickLabel*>();
    int entered = 0;
    b->Click = [&] {
        ++entered;
        if (entered > 1) return;
        // A long operation that lets pending messages run, during which the user clicks again.
        Press(panel, catcher);
        Release(panel, catcher);
        QEventLoop loop;
        QTimer::singleShot(60, &loop, &QEventLoop::quit);
        loop.exec();
        // The ticks that would come meanwhile: a press that got through would be performed here.
        RunTicks();
        EXPECT_TRUE(b->ClickPending());
    };
    Press(panel, catcher);
    Release(panel, catcher);
    RunTicks();
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(b->ClickPending());
    // After the handler has returned, the button answers again.
    Press(panel, catcher);
    Release(panel, catcher);
    RunTicks();
    EXPECT_EQ(entered, 2);
}

TEST_F(PushButtonTest, ANewPressOnAnotherButtonPerformsThePendingOneFirst) {
    auto a = Make(10, 10);
    auto b = Make(60, 10, QStringLiteral("MarkNothing"));
    ShowWindow(panel);
    auto* catcherA = panel.findChildren<ui::ClickLabel*>()[0];
    auto* catcherB = panel.findChildren<ui::ClickLabel*>()[1];
    // A's press and click are still pending when B's press reaches the same host.
    Press(panel, catcherA);
    Release(panel, catcherA);
    EXPECT_TRUE(clicks.empty());
    Press(panel, catcherB);
    // A's click was performed at once, so A is not left waiting for a tick that serves B.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], a.get());
    EXPECT_FALSE(a->DownPending() || a->UpPending() || a->ClickPending());
    EXPECT_EQ(panel.At(20, 15), kReady);
    Release(panel, catcherB);
    RunTicks();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[1], b.get());
    EXPECT_FALSE(b->DownPending() || b->UpPending() || b->ClickPending());
    // Both still answer.
    Press(panel, catcherA);
    Release(panel, catcherA);
    RunTicks();
    ASSERT_EQ(clicks.size(), 3u);
    EXPECT_EQ(clicks[2], a.get());
}

TEST_F(PushButtonTest, AMissingFaceEndsTheProgramDuringSetUpWithItsMessage) {
    QFile::remove(GraphicsFolder() + QStringLiteral("/MarkEverythingGrey.png"));
    auto b = std::make_shared<clsPushButton>();
    b->SetControls(new ui::ClickLabel(&panel), &panel);
    EXPECT_TRUE(Ends([&] { b->ButtonSetup(0, 0, QStringLiteral("MarkEverything"), QStringLiteral("png")); }));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Error Message"));
    EXPECT_TRUE(
        messages.Shown()[0].Text.contains(QStringLiteral("/ProgramGraphics/MarkEverythingGrey.png'")));
}

TEST_F(PushButtonTest, APressStillPendingWhenItsPanelUnloadsIsDroppedAndClearsItsFlags) {
    auto other = std::make_unique<TestPanel>();
    auto b = std::make_shared<clsPushButton>();
    auto* catcher = new ui::ClickLabel(other.get());
    b->SetControls(catcher, other.get());
    b->ButtonSetup(0, 0, QStringLiteral("MarkEverything"), QStringLiteral("png"));
    int clicks = 0;
    b->Click = [&] { ++clicks; };
    catcher->MouseDown(1, 0, 1, 1);
    catcher->MouseUp(1, 0, 1, 1);
    catcher->Click();
    other.reset();  // the panel unloads; the hidden application window still holds the button
    RunTicks();
    EXPECT_EQ(clicks, 0);  // no Click into a holder that is gone
    EXPECT_FALSE(b->DownPending() || b->UpPending() || b->ClickPending());
}

TEST_F(PushButtonTest, AButtonWithoutASharedOwnerIsRefusedAtSetControls) {
    clsPushButton loose;
    try {
        loose.SetControls(new ui::ClickLabel(&panel), &panel);
        ADD_FAILURE() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::ObjectNotSet);
    }
}

}  // namespace
