// The four window geometries worked out from the work area and the printer's paper, and when the
// window is laid out again.

#include "MainWindowFixture.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

struct SizeRow {
    bool big;
    bool portrait;
    int32_t width, height;
    int32_t widthTwips, heightTwips;
    double x, y;  // pixels per printer twip
    int32_t canvasLeft, canvasTop, canvasWidth, canvasHeight;
    int32_t imageLeft, imageTop;
};

// Work area (0, 0)-(1024, 738), 15 twips per pixel, tab strip bottom row 40, letter paper with
// quarter-inch margins.
const SizeRow kSizes[] = {
    {false, true, 539, 738, 8085, 11070, 0.0440359, 0.0440656, 16, 16, 507, 666, 127, 67},
    {false, false, 624, 522, 9360, 7830, 0.0393939, 0.0393790, 14, 14, 596, 454, 149, 45},
    {true, true, 539, 738, 8085, 11070, 0.0440359, 0.0440656, 16, 16, 507, 666, 127, 67},
    {true, false, 903, 738, 13545, 11070, 0.0570075, 0.0570261, 21, 21, 862, 657, 216, 66},
};

TEST_F(MainWindowTest, TheFourGeometriesFollowTheWorkAreaAndThePaper) {
    mainwin::frmMain& w = Load();
    // Built again now that the tab strip has its album height (its bottom row is 40).
    ASSERT_EQ(w.PageTopPix(), 40);
    w.CalcSizesFromPrinter();
    EXPECT_EQ(w.CurrentSize(), nullptr);
    for (const SizeRow& r : kSizes) {
        SCOPED_TRACE(testing::Message()
                     << (r.big ? "big " : "small ") << (r.portrait ? "portrait" : "landscape"));
        const clsWindowSize* s = w.WindowSizeVariant(r.big, r.portrait);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->FormWidthPix(), r.width);
        EXPECT_EQ(s->FormHeightPix(), r.height);
        EXPECT_EQ(s->FormWidthTwips(), r.widthTwips);
        EXPECT_EQ(s->FormHeightTwips(), r.heightTwips);
        EXPECT_NEAR(s->ScrPixPerPrnTwipX(), r.x, 1e-7);
        EXPECT_NEAR(s->ScrPixPerPrnTwipY(), r.y, 1e-7);
        EXPECT_EQ(s->CanvasLeftPix(), r.canvasLeft);
        EXPECT_EQ(s->CanvasTopPix(), r.canvasTop);
        EXPECT_EQ(s->CanvasWidthPix(), r.canvasWidth);
        EXPECT_EQ(s->CanvasHeightPix(), r.canvasHeight);
        EXPECT_EQ(s->DefImageLeft(), r.imageLeft);
        EXPECT_EQ(s->DefImageTop(), r.imageTop);
        EXPECT_EQ(s->DefCaptionLeft(), r.imageLeft);
        EXPECT_EQ(s->DefCaptionTop(), r.imageTop);
        EXPECT_EQ(s->DefCaptionVertSpace(), r.imageTop);
    }
}

// A task bar on the left narrows the work area: the small window still leaves 400 pixels of the
// work area's width to the tool window, so the two never overlap.
TEST_F(MainWindowTest, TheSmallWindowLeavesRoomForTheToolWindowWhereverTheWorkAreaStarts) {
    for (const QRect& area : {QRect(0, 0, 1024, 738), QRect(300, 0, 724, 738), QRect(150, 0, 874, 738)}) {
        SCOPED_TRACE(testing::Message() << "work area from x " << area.x());
        SetWorkArea(area);
        mainwin::frmMain& w = Load();
        w.CalcSizesFromPrinter();
        for (const bool portrait : {true, false}) {
            const clsWindowSize* small = w.WindowSizeVariant(false, portrait);
            const clsWindowSize* big = w.WindowSizeVariant(true, portrait);
            EXPECT_LE(small->FormWidthPix(), area.width() - 400);
            EXPECT_LE(big->FormWidthPix(), area.width());
        }
        // Where the cap binds, the window takes all of it.
        EXPECT_EQ(w.WindowSizeVariant(false, false)->FormWidthPix(), std::min(624, area.width() - 400));
        mainwin::UnloadMainWindow();
    }
}

TEST_F(MainWindowTest, TheWindowIsLaidOutOnlyWhenItsGeometryChanges) {
    mainwin::frmMain& w = Load();
    w.CalcSizesFromPrinter();
    w.SetPagePlus(1);  // laid out again after the printer change
    const int32_t fonts = w.ScreenFontRecalc();
    EXPECT_EQ(w.CurrentSize(), w.WindowSizeVariant(false, true));
    EXPECT_EQ(w.size(), QSize(539, 738));
    EXPECT_EQ(Control<ui::PictureBox>(w, "picCanvas").geometry(), QRect(16, 26 + 15 + 16, 507, 666));
    EXPECT_EQ(w.DefImageLeft(), 127);
    EXPECT_EQ(w.DefCaptionTop(), 67);

    w.SetPagePlus(2);  // portrait to portrait
    EXPECT_EQ(w.ScreenFontRecalc(), fonts);
    EXPECT_EQ(w.size(), QSize(539, 738));

    ASSERT_FALSE(Album().PageByOrdinal(3)->IsPortrait());
    w.SetPagePlus(3);  // to landscape: new size, canvas moved, captions asked to measure again
    EXPECT_EQ(w.ScreenFontRecalc(), fonts + 1);
    EXPECT_EQ(w.CurrentSize(), w.WindowSizeVariant(false, false));
    EXPECT_EQ(w.size(), QSize(624, 522));
    EXPECT_EQ(Control<ui::PictureBox>(w, "picCanvas").geometry(), QRect(14, 41 + 14, 596, 454));
    EXPECT_EQ(Control<QLabel>(w, "lblLocked").geometry(), Control<ui::PictureBox>(w, "picCanvas").geometry());
    EXPECT_NEAR(w.PixPerPrnTwipX(), 0.0393939, 1e-7);

    // The big setting chooses the big landscape geometry for the same page.
    Settings::UniqueInfo->LetWindowBig(true);
    w.SetPagePlus(3);
    EXPECT_EQ(w.size(), QSize(903, 738));
    EXPECT_EQ(w.ScreenFontRecalc(), fonts + 2);

    // A printer change lays the same page out again.
    w.CalcSizesFromPrinter();
    w.SetPagePlus(3);
    EXPECT_EQ(w.ScreenFontRecalc(), fonts + 3);
}

TEST_F(MainWindowTest, TheWindowPlacesItselfAtTheWorkAreasTopRightWithoutAToolWindow) {
    SetWorkArea(QRect(0, 20, 1024, 718));
    mainwin::frmMain& w = Load();
    EXPECT_EQ(w.pos(), QPoint(1024 - w.width(), 20));

    // A landscape page widens the window: it is placed again and stays within the work area.
    ASSERT_FALSE(Album().PageByOrdinal(3)->IsPortrait());
    w.SetPagePlus(3);
    EXPECT_EQ(w.pos(), QPoint(1024 - w.width(), 20));
    w.SetPagePlus(1);
    EXPECT_EQ(w.pos(), QPoint(1024 - w.width(), 20));

    mainwin::UnloadMainWindow();
    struct Placement : mainwin::PrintingTool {
        int placed = 0;
        void ResetWindowPositions() override { ++placed; }
    } placement;
    core::ScopedInstall<mainwin::PrintingTool> installed(mainwin::PrintingToolSeat(), placement);
    const int& placed = placement.placed;
    mainwin::frmMain& again = Load();
    EXPECT_EQ(placed, 1);
    // Placed again on every change of the window's size, and only then.
    again.SetPagePlus(2);
    EXPECT_EQ(placed, 1);
    again.SetPagePlus(3);
    EXPECT_EQ(placed, 2);
    again.SetPagePlus(1);
    EXPECT_EQ(placed, 3);
}

}  // namespace
