// A skinned button's pending press is performed exactly once, also when the Click handler lets
// events through (a long operation, a modal window) and a press on another button of the same
// host, or the host's next tick, comes in meanwhile.

#include <QEventLoop>
#include <QTimer>

#include "SkinnedButtonFixture.h"
#include "src/controls/clsPushButton.h"

using namespace buttons;

namespace {

class PendingPressTest : public SkinnedButtonTest {
protected:
    void SetUp() override {
        SkinnedButtonTest::SetUp();
        WriteFaces(QStringLiteral("MarkEverything"), 68, 16);
    }

    std::shared_ptr<clsPushButton> Make(int top, int left) {
        auto b = std::make_shared<clsPushButton>();
        b->SetControls(new ui::ClickLabel(&panel), &panel);
        b->ButtonSetup(top, left, QStringLiteral("MarkEverything"), QStringLiteral("png"));
        return b;
    }

    // Lets events through as a long handler does: messages, a short wait, the hosts' ticks.
    static void LetEventsThrough() {
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        RunTicks();
    }

    TestPanel panel;
};

TEST_F(PendingPressTest, APressIsPerformedOnceWhenItsHandlerLetsEventsThrough) {
    enum class Route {
        Tick,          // A's click performed by the host's tick; B pressed inside A's handler
        OtherPress,    // A's click performed at once by B's press; A's handler lets the ticks run
        HandlerAlone,  // A's handler only lets events through
    };
    for (Route route : {Route::Tick, Route::OtherPress, Route::HandlerAlone}) {
        SCOPED_TRACE(int(route));
        auto a = Make(10, 10);
        auto b = Make(60, 10);
        ShowWindow(panel);
        const QList<ui::ClickLabel*> catchers = panel.findChildren<ui::ClickLabel*>();
        ui::ClickLabel* catcherA = catchers[catchers.size() - 2];
        ui::ClickLabel* catcherB = catchers[catchers.size() - 1];
        int clicksA = 0, clicksB = 0;
        a->Click = [&] {
            ++clicksA;
            if (route == Route::Tick) {
                Press(panel, catcherB);
                Release(panel, catcherB);
            }
            LetEventsThrough();
        };
        b->Click = [&] { ++clicksB; };

        Press(panel, catcherA);
        Release(panel, catcherA);
        if (route == Route::OtherPress) {
            Press(panel, catcherB);
            Release(panel, catcherB);
        }
        RunTicks();
        LetEventsThrough();
        EXPECT_EQ(clicksA, 1);
        EXPECT_EQ(clicksB, route == Route::HandlerAlone ? 0 : 1);
        EXPECT_FALSE(a->DownPending() || a->UpPending() || a->ClickPending());
        EXPECT_FALSE(b->DownPending() || b->UpPending() || b->ClickPending());
        EXPECT_EQ(controls::ImageWindow().PendingAction(), controls::pbaNone);

        // Both still answer, once each.
        a->Click = [&] { ++clicksA; };
        Press(panel, catcherA);
        Release(panel, catcherA);
        RunTicks();
        EXPECT_EQ(clicksA, 2);
        for (auto* c : catchers) delete c;
    }
}

}  // namespace
