// The flood fill of the drawing layer along the edges of its bitmap: the fill reaches the last
// column and row, runs along them, and stops at the border colour there as anywhere else.

#include <gtest/gtest.h>

#include <QImage>

#include "platform/gdi/Gdi.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;

}  // namespace

TEST(FloodFillEdge, TheFillReachesTheRightAndBottomEdgesOfTheBitmap) {
    // A 9 x 6 white bitmap with a black wall in column 4, open at the bottom row only: a fill
    // from the left must come round through the bottom row and fill the right part up to its
    // last column, the wall stays.
    const int w = 9, h = 6;
    struct Case {
        const char* what;
        int seedX, seedY;
    };
    const Case cases[] = {{"seed on the left", 0, 0},
                          {"seed in the last column", w - 1, 0},
                          {"seed in the corner", w - 1, h - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(kWhite);
        for (int y = 0; y < h - 1; ++y) img.setPixel(4, y, kBlack);
        auto dc = gdi::DeviceContext::ForImage(&img);
        gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(0, 0, 255));
        const gdi::HGDIOBJ old = gdi::SelectObject(dc.get(), brush);
        ASSERT_TRUE(gdi::ExtFloodFill(dc.get(), c.seedX, c.seedY, gdi::RGB(0, 0, 0), gdi::FLOODFILLBORDER));
        gdi::SelectObject(dc.get(), old);
        dc.reset();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool wall = x == 4 && y < h - 1;
                ASSERT_EQ(img.pixel(x, y), wall ? kBlack : 0xFF0000FFu) << x << "," << y;
            }
    }
}

TEST(FloodFillEdge, AWallAlongTheLastColumnKeepsTheFillOutOfIt) {
    // Surface mode: only the seed's colour is taken. The last column is another colour and
    // must stay; a seed outside the bitmap, just past its last column, fills nothing.
    const int w = 7, h = 4;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(kWhite);
    for (int y = 0; y < h; ++y) img.setPixel(w - 1, y, 0xFF00FF00);
    auto dc = gdi::DeviceContext::ForImage(&img);
    gdi::HBRUSH brush = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
    const gdi::HGDIOBJ old = gdi::SelectObject(dc.get(), brush);
    EXPECT_FALSE(gdi::ExtFloodFill(dc.get(), w, 0, gdi::RGB(255, 255, 255), gdi::FLOODFILLSURFACE));
    EXPECT_FALSE(gdi::ExtFloodFill(dc.get(), 0, h, gdi::RGB(255, 255, 255), gdi::FLOODFILLSURFACE));
    ASSERT_TRUE(gdi::ExtFloodFill(dc.get(), 2, 1, gdi::RGB(255, 255, 255), gdi::FLOODFILLSURFACE));
    gdi::SelectObject(dc.get(), old);
    dc.reset();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(img.pixel(x, y), x == w - 1 ? 0xFF00FF00u : 0xFFFF0000u) << x << "," << y;
}
