// Screen metrics: twips per pixel from the logical resolution, and metrics set by tests.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/ScreenMetrics.h"

namespace {

// Checks the step from a screen's resolution to twips per pixel, and the switch between the real
// screen's metrics and a set of a test's own. An inch has 1440 twips, so 110 dots per inch give
// 13.09, rounded to 13. Metrics that are set hold for the whole process until they are reset, so a
// test that sets them has to reset them at its end.
TEST(ScreenMetrics, TwipsPerPixelRoundsHalfToEven) {
    struct Case {
        double Dpi;
        int Twips;
    };
    const Case cases[] = {
        {96, 15},  {120, 12}, {144, 10}, {72, 20}, {192, 8},  // whole results
        {110, 13},                                            // 13.09
        {100, 14},                                            // 14.4
        {576, 2},                                             // 2.5 goes to the even 2
        {960, 2},                                             // 1.5 goes to the even 2
    };
    for (const Case& c : cases) EXPECT_EQ(ui::TwipsPerPixelForDpi(c.Dpi), c.Twips) << c.Dpi;
}

TEST(ScreenMetrics, ReadsThePrimaryScreenUntilSetAndAfterReset) {
    // Clears metrics an earlier test may have set, which would otherwise be taken for the real
    // screen's below.
    ui::ResetScreenMetrics();
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const ui::ScreenMetrics real = ui::Screen();
    EXPECT_EQ(real.WidthPixels, screen->geometry().width());
    EXPECT_EQ(real.HeightPixels, screen->geometry().height());
    EXPECT_EQ(real.BitsPerPixel, screen->depth());
    EXPECT_EQ(real.TwipsPerPixelX, ui::TwipsPerPixelForDpi(screen->logicalDotsPerInchX()));

    ui::ScreenMetrics small;
    small.WidthPixels = 640;
    small.HeightPixels = 480;
    small.BitsPerPixel = 8;
    small.TwipsPerPixelX = small.TwipsPerPixelY = 12;
    // From here Screen() gives these values instead of asking Qt, until the reset.
    ui::SetScreenMetrics(small);
    EXPECT_EQ(ui::Screen().WidthPixels, 640);
    EXPECT_EQ(ui::Screen().BitsPerPixel, 8);
    EXPECT_EQ(ui::Screen().TwipsPerPixelY, 12);

    ui::ResetScreenMetrics();
    EXPECT_EQ(ui::Screen().WidthPixels, real.WidthPixels);
}

}  // namespace
