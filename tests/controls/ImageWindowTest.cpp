// The hidden application window: minimise and restore of the main and tool windows, activation,
// the deferred button presses and the timed wait.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "ControlsFixture.h"
#include "src/controls/frmImage.h"
#include "src/controls/modUtilitiesText.h"

namespace {

class ImageWindowTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        controls::UnloadImageWindow();
    }
    void TearDown() override {
        controls::UnloadImageWindow();
        ControlsTest::TearDown();
    }
};

// The main window is the taskbar entry; the tool window has none.
struct TwoWindows {
    QWidget main;
    QWidget tools{nullptr, Qt::Tool};
    controls::WidgetAppWindow* mainAdaptor;
    controls::WidgetAppWindow* toolAdaptor;
    TwoWindows() {
        main.resize(200, 150);
        tools.resize(100, 150);
        mainAdaptor = new controls::WidgetAppWindow(&main, true);
        toolAdaptor = new controls::WidgetAppWindow(&tools, false);
        controls::ImageWindow().SetWindows(mainAdaptor, toolAdaptor);
        main.show();
        tools.show();
    }
};

TEST_F(ImageWindowTest, MinimiseHidesBothWindowsAndRestoreShowsThem) {
    TwoWindows w;
    controls::frmImage& image = controls::ImageWindow();
    EXPECT_EQ(image.Caption(), QStringLiteral("Tessaly's Ravar Ovido"));
    EXPECT_FALSE(image.AppIsMinimized());

    // The minimise button of either window.
    image.LetWindowState(controls::vbMinimized);
    EXPECT_TRUE(image.AppIsMinimized());
    EXPECT_FALSE(w.tools.isVisible());
    EXPECT_TRUE(w.main.isMinimized());  // kept as the entry to restore from

    // Restoring from the taskbar.
    w.main.showNormal();
    EXPECT_FALSE(image.AppIsMinimized());
    EXPECT_TRUE(w.tools.isVisible());
    EXPECT_TRUE(w.main.isVisible());
    EXPECT_FALSE(w.main.isMinimized());

    // Minimising from the taskbar goes the same way.
    w.main.showMinimized();
    EXPECT_TRUE(image.AppIsMinimized());
    EXPECT_FALSE(w.tools.isVisible());
    image.LetWindowState(controls::vbNormal);
    EXPECT_TRUE(w.tools.isVisible());
    EXPECT_FALSE(w.main.isMinimized());
    EXPECT_FALSE(image.AppIsMinimized());
}

// Records the order in which the windows are shown.
struct RecordingWindow : controls::AppWindow {
    std::vector<QString>* log;
    QString name;
    RecordingWindow(std::vector<QString>* l, QString n) : log(l), name(std::move(n)) {}
    void ShowWindow() override { log->push_back(QStringLiteral("show ") + name); }
    void HideWindow() override { log->push_back(QStringLiteral("hide ") + name); }
};

TEST_F(ImageWindowTest, ActivationShowsToolsThenMainExceptDuringStartUpOrWhileMinimised) {
    std::vector<QString> log;
    RecordingWindow main(&log, QStringLiteral("main")), tools(&log, QStringLiteral("tools"));
    controls::frmImage& image = controls::ImageWindow();
    image.SetWindows(&main, &tools);
    image.SetInStartUp(true);
    image.Form_Activate();
    EXPECT_TRUE(log.empty());
    image.SetInStartUp(false);
    image.Form_Activate();
    EXPECT_EQ(log, (std::vector<QString>{"show tools", "show main"}));
    log.clear();
    image.LetWindowState(controls::vbMinimized);
    EXPECT_EQ(log, (std::vector<QString>{"hide tools", "hide main"}));
    log.clear();
    image.Form_Activate();
    EXPECT_TRUE(log.empty());
    // With neither window loaded nothing happens and nothing fails.
    image.SetWindows(nullptr, nullptr);
    image.LetWindowState(controls::vbNormal);
    image.Form_Activate();
}

struct CountingButton : controls::DeferredButton {
    std::vector<QString> calls;
    void DoMouseDown() override { calls.push_back(QStringLiteral("down")); }
    void DoMouseUp() override { calls.push_back(QStringLiteral("up")); }
    void DoClick() override { calls.push_back(QStringLiteral("click")); }
};

TEST_F(ImageWindowTest, DeferredPressPerformsOnlyTheLastActionAtTheTick) {
    controls::frmImage& image = controls::ImageWindow();
    EXPECT_FALSE(image.TimerPbu().Enabled());
    EXPECT_EQ(image.TimerPbu().Interval(), 10);
    auto button = std::make_shared<CountingButton>();
    image.SetAction(controls::pbaMouseDown);
    image.SetPushButton(button);
    image.TimerPbu().LetEnabled(true);
    image.SetAction(controls::pbaClick);
    image.SetPushButton(button);
    image.TimerPbu().LetEnabled(true);
    EXPECT_TRUE(button->calls.empty());  // never inside the mouse event
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->calls.empty(); }, 10000));
    QTest::qWait(30);
    EXPECT_EQ(button->calls, (std::vector<QString>{"click"}));
    EXPECT_EQ(image.PendingAction(), controls::pbaNone);
    EXPECT_FALSE(image.TimerPbu().Enabled());
    EXPECT_EQ(image.PendingButton(), button);  // kept after the action
    // A tick with no pending action calls nothing.
    image.TimerPbu_Timer();
    EXPECT_EQ(button->calls.size(), 1u);
}

TEST_F(ImageWindowTest, DelayWaitsForItsTickAndASecondDelayReturnsAtOnce) {
    bool nestedReturned = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(modUtilities::DelayRunning);
        modUtilities::Delay(10000);  // would hang the test if it waited
        nestedReturned = true;
    });
    modUtilities::Delay(40);
    EXPECT_TRUE(nestedReturned);
    EXPECT_FALSE(modUtilities::DelayRunning);
    EXPECT_FALSE(controls::ImageWindow().TimerDelay().Enabled());
}

}  // namespace
