// The event pump: what runs at each of its calls, and the paced pump of loops whose steps are
// cheaper than a pass of the event loop.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "src/core/EventPump.h"

namespace {

// Posts a request that counts itself when it runs.
void PostCount(int& runs) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&runs] { ++runs; }, Qt::QueuedConnection);
}

TEST(EventPump, EveryModeRunsThePostedRequests) {
    for (EventPump mode : {EventPump::All, EventPump::WithoutUserInput, EventPump::WaitingForOne}) {
        int runs = 0;
        PostCount(runs);
        PostCount(runs);
        LetEventsRun(mode);
        EXPECT_EQ(runs, 2) << int(mode);
    }
}

TEST(EventPump, APacedPumpRunsTheEventsAtMostOncePerInterval) {
    PacedEventPump pump(60'000);
    int runs = 0;
    PostCount(runs);
    pump.LetEventsRun();
    EXPECT_EQ(runs, 1);
    // Within the interval the next request waits for the pump after it, or for the event loop.
    PostCount(runs);
    pump.LetEventsRun();
    EXPECT_EQ(runs, 1);
    LetEventsRun();
    EXPECT_EQ(runs, 2);

    PacedEventPump everyTime(0);
    PostCount(runs);
    everyTime.LetEventsRun();
    PostCount(runs);
    everyTime.LetEventsRun();
    EXPECT_EQ(runs, 4);
}

}  // namespace
