// Drawing on device contexts, checked against pixels: GDI's edge rules, aliased lines, fill
// modes, flood fill, raster operations and stretching, memory DCs and the recording DC.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/gdi/Gdi.h"

using namespace gdi;

namespace {

// Draws small scenes through the Windows-style drawing calls and compares single pixels with exact
// colours, so a shift of one pixel or a blended edge fails. Many tests share one pattern: a canvas
// is made, pen and brush are selected into its DC, one shape or copy is drawn, and the pixels are
// read back from the same DC. Objects must be selected before the drawing call, which takes them
// from the DC's current state. The tests on a recording DC also compare the log of calls, and
// others check the rules for selecting, restoring and deleting objects.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// A COLORREF keeps red in its low byte, so this is plain 255 as a number, the value seen in the
// recorded call strings further down.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC with a white colour bitmap of the given size selected.
struct Canvas {
    std::unique_ptr<DeviceContext> dc;
    // Kept beside the DC so that tests can reach the QImage behind it, for its size, its alpha
    // byte or a copy.
    HBITMAP bitmap;
    // The bitmap has to be selected before the fill, because a new memory DC starts with a 1-bit
    // bitmap of its own and the fill would land there.
    Canvas(int w, int h, COLORREF fill = kWhite) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc.get(), w, h);
        // EXPECT rather than ASSERT: the fatal form returns from the function, which gtest cannot
        // do inside a constructor.
        EXPECT_TRUE(SelectObject(dc.get(), bitmap));
        // Right and bottom are exclusive, so 0, 0, w, h covers exactly the whole bitmap.
        RECT all{0, 0, w, h};
        FillRect(dc.get(), all, CreateSolidBrush(fill));
    }
    HDC operator*() { return dc.get(); }
    // Outside the bitmap this gives CLR_INVALID, so a mistaken coordinate fails a colour
    // comparison.
    COLORREF at(int x, int y) { return GetPixel(dc.get(), x, y); }
    // Comparing this set with the few colours used in drawing shows that no pixel anywhere is a
    // blend, which single probes could miss.
    std::set<COLORREF> colours() {
        std::set<COLORREF> s;
        for (int y = 0; y < bitmap->image.height(); ++y)
            for (int x = 0; x < bitmap->image.width(); ++x) s.insert(at(x, y));
        return s;
    }
};

}  // namespace

TEST(GdiColours, WindowsColourValuesAndSystemColours) {
    EXPECT_EQ(RGB(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetRValue(0x030201), 1);
    EXPECT_EQ(GetBValue(0x030201), 3);
    COLORREF c = 0;
    // The high bit marks the low part as an index into the system colours; with a zero top byte
    // the value is already a colour and passes through unchanged.
    ASSERT_TRUE(OleTranslateColor(0x80000000 | COLOR_WINDOW, c));
    EXPECT_EQ(c, GetSysColor(COLOR_WINDOW));
    ASSERT_TRUE(OleTranslateColor(0x00123456, c));
    EXPECT_EQ(c, 0x123456u);
    EXPECT_FALSE(OleTranslateColor(0x80000100, c));  // beyond the table
    EXPECT_FALSE(OleTranslateColor(0x01000003, c));  // a palette index without a palette
}

TEST(GdiRectangle, RightAndBottomEdgesAreExclusive) {
    Canvas cv(20, 20);
    SelectObject(*cv, CreatePen(PS_SOLID, 1, kBlack));
    SelectObject(*cv, CreateSolidBrush(kRed));
    // The box covers columns 2 to 7 and rows 3 to 6. The black outline takes the outermost ones,
    // which leaves columns 3 to 6 and rows 4 to 5 for the brush.
    ASSERT_TRUE(Rectangle(*cv, 2, 3, 8, 7));
    EXPECT_EQ(cv.at(2, 3), kBlack);  // outline corners
    EXPECT_EQ(cv.at(7, 6), kBlack);
    EXPECT_EQ(cv.at(8, 6), kWhite);  // right edge excluded
    EXPECT_EQ(cv.at(7, 7), kWhite);  // bottom edge excluded
    EXPECT_EQ(cv.at(4, 5), kRed);    // interior
    EXPECT_EQ(cv.at(3, 4), kRed);
}

TEST(GdiRectangle, WithoutPenFillsOnePixelLess) {
    Canvas cv(20, 20);
    SelectObject(*cv, GetStockObject(NULL_PEN));
    SelectObject(*cv, CreateSolidBrush(kRed));
    // The same box as with a pen, but the fill now ends at column 6 and row 5: the column and row
    // where the right and bottom outline would run stay unpainted.
    ASSERT_TRUE(Rectangle(*cv, 2, 3, 8, 7));
    EXPECT_EQ(cv.at(2, 3), kRed);
    EXPECT_EQ(cv.at(6, 5), kRed);
    EXPECT_EQ(cv.at(7, 5), kWhite);
    EXPECT_EQ(cv.at(6, 6), kWhite);
}

TEST(GdiFillRect, FillsLeftTopInclusiveRightBottomExclusive) {
    Canvas cv(10, 10);
    // Columns 1 to 3 and rows 1 to 2 are filled, right up to the exclusive edges, whereas a
    // Rectangle without a pen stops one pixel sooner.
    FillRect(*cv, RECT{1, 1, 4, 3}, CreateSolidBrush(kBlue));
    EXPECT_EQ(cv.at(1, 1), kBlue);
    EXPECT_EQ(cv.at(3, 2), kBlue);
    EXPECT_EQ(cv.at(4, 2), kWhite);
    EXPECT_EQ(cv.at(3, 3), kWhite);
}

TEST(GdiLines, AliasedAndLastPixelLeftOut) {
    Canvas cv(12, 12);
    SelectObject(*cv, CreatePen(PS_SOLID, 1, kBlack));
    // The line runs from x = 0 to 5 and paints 0 to 4; the end point itself is left to whatever is
    // drawn next.
    POINT h[] = {{0, 0}, {5, 0}};
    ASSERT_TRUE(Polyline(*cv, h, 2));
    for (int x = 0; x < 5; ++x) EXPECT_EQ(cv.at(x, 0), kBlack) << x;
    EXPECT_EQ(cv.at(5, 0), kWhite);
    POINT d[] = {{0, 2}, {4, 6}};
    ASSERT_TRUE(Polyline(*cv, d, 2));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cv.at(i, 2 + i), kBlack) << i;
    EXPECT_EQ(cv.at(4, 6), kWhite);
    // The right neighbour of the diagonal's first pixel; it would take colour if the line were
    // thickened or smoothed.
    EXPECT_EQ(cv.at(1, 2), kWhite);
    // A shallow line still has one pixel per column and no grey edges.
    POINT s[] = {{0, 9}, {11, 11}};
    ASSERT_TRUE(Polyline(*cv, s, 2));
    // The line drops two rows over eleven columns. Adding up the black pixels in rows 8 to 11 must
    // give one for each of columns 0 to 10; column 11 holds the unpainted end point.
    for (int x = 0; x < 11; ++x) {
        int hits = 0;
        for (int y = 8; y < 12; ++y) hits += cv.at(x, y) == kBlack;
        EXPECT_EQ(hits, 1) << x;
    }
    EXPECT_EQ(cv.colours(), (std::set<COLORREF>{kWhite, kBlack}));
}

TEST(GdiLines, MoveToAndLineToKeepTheCurrentPosition) {
    Canvas cv(10, 10);
    SelectObject(*cv, CreatePen(PS_SOLID, 1, kRed));
    POINT old{};
    MoveToEx(*cv, 1, 1, &old);
    // Moves the current position to (1, 5) without painting that pixel, so the next LineTo starts
    // there and fills the corner in.
    LineTo(*cv, 1, 5);
    LineTo(*cv, 5, 5);
    EXPECT_EQ(cv.at(1, 4), kRed);
    EXPECT_EQ(cv.at(1, 5), kRed);  // drawn as the start of the second line
    EXPECT_EQ(cv.at(4, 5), kRed);
    EXPECT_EQ(cv.at(5, 5), kWhite);
}

TEST(GdiPolygon, AlternateAndWindingFillModes) {
    // A five-pointed star drawn in one stroke: its centre is wound twice.
    std::vector<POINT> star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees visit every second point of the star, so its edges cross. The start
        // at -90 degrees is the top, as y grows downwards: i = 0 gives (50, 10) and i = 1 gives
        // (74, 82).
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        star.push_back(
            {int32_t(std::lrint(50 + 40 * std::cos(a))), int32_t(std::lrint(50 + 40 * std::sin(a)))});
    }
    struct Case {
        int mode;
        COLORREF centre;
    };
    // Alternate mode fills where the number of edges crossed is odd, so the centre, wound twice,
    // stays white; winding mode fills wherever the winding is not zero. The tips are wound once
    // and are red in both.
    for (Case c : {Case{ALTERNATE, kWhite}, Case{WINDING, kRed}}) {
        Canvas cv(100, 100);
        SelectObject(*cv, GetStockObject(NULL_PEN));
        SelectObject(*cv, CreateSolidBrush(kRed));
        SetPolyFillMode(*cv, c.mode);
        // Polygon joins the last point to the first by itself, so the five points need no repeated
        // start as a Polyline does.
        ASSERT_TRUE(Polygon(*cv, star.data(), int(star.size())));
        EXPECT_EQ(cv.at(50, 52), c.centre) << c.mode;
        EXPECT_EQ(cv.at(50, 16), kRed) << c.mode;  // inside the top point
        EXPECT_EQ(cv.at(5, 5), kWhite) << c.mode;
        EXPECT_EQ(cv.colours(), (std::set<COLORREF>{kWhite, kRed}));
    }
}

TEST(GdiPolygon, SquareFillExcludesRightAndBottom) {
    Canvas cv(20, 20);
    SelectObject(*cv, GetStockObject(NULL_PEN));
    SelectObject(*cv, CreateSolidBrush(kBlue));
    // Filled from 2 to 9 both ways. Unlike Rectangle without a pen, a polygon loses no further
    // column or row.
    POINT sq[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    ASSERT_TRUE(Polygon(*cv, sq, 4));
    EXPECT_EQ(cv.at(2, 2), kBlue);
    EXPECT_EQ(cv.at(9, 9), kBlue);
    EXPECT_EQ(cv.at(10, 9), kWhite);
    EXPECT_EQ(cv.at(9, 10), kWhite);
}

TEST(GdiEllipse, FillsInsideItsBox) {
    Canvas cv(40, 30);
    SelectObject(*cv, CreatePen(PS_SOLID, 1, kBlack));
    SelectObject(*cv, CreateSolidBrush(kRed));
    // The box ends at column 39 and row 29. The outline touches column 0 at mid-height, while the
    // corners of the box lie outside the curve and stay white.
    ASSERT_TRUE(Ellipse(*cv, 0, 0, 40, 30));
    EXPECT_EQ(cv.at(20, 15), kRed);
    EXPECT_EQ(cv.at(0, 0), kWhite);
    EXPECT_EQ(cv.at(39, 29), kWhite);
    EXPECT_EQ(cv.at(0, 15), kBlack);
    EXPECT_EQ(cv.colours(), (std::set<COLORREF>{kWhite, kBlack, kRed}));
}

TEST(GdiBezier, OvalOutlineIsClosedAndFloodFills) {
    // The oval of the shape catalogue at 0,0 100 x 50: four cubic quarters.
    const POINT pts[] = {{49, 0},  {77, 0}, {99, 10}, {99, 24}, {99, 38}, {77, 49}, {49, 49},
                         {21, 49}, {0, 38}, {0, 24},  {0, 10},  {21, 0},  {49, 0}};
    Canvas cv(100, 50);
    SelectObject(*cv, CreatePen(PS_SOLID, 1, kRed));
    SelectObject(*cv, CreateSolidBrush(kRed));
    // Thirteen points are the start plus three for each of four curves. Every third point lies on
    // the curve, namely (49, 0), (99, 24), (49, 49) and (0, 24), and these are the pixels checked
    // next.
    ASSERT_TRUE(PolyBezier(*cv, pts, 13));
    EXPECT_EQ(cv.at(49, 0), kRed);
    EXPECT_EQ(cv.at(99, 24), kRed);
    EXPECT_EQ(cv.at(0, 24), kRed);
    EXPECT_EQ(cv.at(49, 49), kRed);
    // The fill stops at the outline's red, so a single gap in the curve would let it run out and
    // colour the corners.
    ASSERT_TRUE(ExtFloodFill(*cv, 49, 24, kRed, FLOODFILLBORDER));
    EXPECT_EQ(cv.at(20, 24), kRed);
    EXPECT_EQ(cv.at(1, 1), kWhite);  // the corners stay outside
    EXPECT_EQ(cv.at(98, 48), kWhite);
    EXPECT_FALSE(PolyBezier(*cv, pts, 12));  // not 3n + 1 points
}

TEST(GdiFloodFill, FillsTheInteriorOfAnOutline) {
    Canvas cv(20, 20);
    SelectObject(*cv, CreatePen(PS_SOLID, 1, kBlack));
    SelectObject(*cv, CreateSolidBrush(kRed));
    // The first point is repeated because Polyline does not close a figure. The end pixel it
    // leaves out is (2, 2), already painted as the start of the first side, so the outline has no
    // hole.
    POINT box[] = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 2}};
    Polyline(*cv, box, 5);
    // Fills columns and rows 3 to 11, between the black sides at 2 and 12.
    ASSERT_TRUE(ExtFloodFill(*cv, 6, 6, kBlack, FLOODFILLBORDER));
    EXPECT_EQ(cv.at(3, 3), kRed);
    EXPECT_EQ(cv.at(11, 11), kRed);
    EXPECT_EQ(cv.at(2, 2), kBlack);
    EXPECT_EQ(cv.at(13, 13), kWhite);
    EXPECT_EQ(cv.at(0, 0), kWhite);
}

TEST(GdiFloodFill, DoesNotLeakThroughDiagonalLines) {
    Canvas cv(12, 12);
    SelectObject(*cv, CreatePen(PS_SOLID, 1, kBlack));
    SelectObject(*cv, CreateSolidBrush(kBlue));
    // Ending at (12, -1), outside the bitmap, makes the line paint (11, 0) too, since only the end
    // point is left out. The fill must spread in four directions only; diagonal steps would slip
    // between the line's pixels.
    POINT diag[] = {{0, 11}, {12, -1}};  // corner to corner, 8-connected pixels only
    Polyline(*cv, diag, 2);
    ASSERT_TRUE(ExtFloodFill(*cv, 0, 0, kBlack, FLOODFILLBORDER));
    EXPECT_EQ(cv.at(0, 0), kBlue);
    EXPECT_EQ(cv.at(11, 11), kWhite);
    EXPECT_EQ(cv.at(10, 11), kWhite);
}

TEST(GdiFloodFill, FailuresAndSurfaceMode) {
    Canvas cv(10, 10);
    SelectObject(*cv, CreateSolidBrush(kRed));
    SetPixel(*cv, 5, 5, kBlack);
    struct Case {
        int x, y;
        COLORREF colour;
        int type;
        bool ok;
        const char* what;
    };
    // Border mode refuses a seed that already has the border colour, surface mode one that does
    // not have the surface colour, and a seed off the bitmap fails too. Column 10 is the first one
    // past a width of 10.
    const Case cases[] = {
        {5, 5, kBlack, FLOODFILLBORDER, false, "seed already the border colour"},
        {-1, 3, kBlack, FLOODFILLBORDER, false, "seed left of the bitmap"},
        {10, 3, kBlack, FLOODFILLBORDER, false, "seed right of the bitmap"},
        {3, 40, kBlack, FLOODFILLBORDER, false, "seed below the bitmap"},
        {5, 5, kWhite, FLOODFILLSURFACE, false, "seed not the surface colour"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExtFloodFill(*cv, c.x, c.y, c.colour, c.type), c.ok) << c.what;
    EXPECT_EQ(cv.colours(), (std::set<COLORREF>{kWhite, kBlack}));  // nothing painted
    // Spreads over connected white pixels, round the single black one, to the opposite corner.
    ASSERT_TRUE(ExtFloodFill(*cv, 0, 0, kWhite, FLOODFILLSURFACE));
    EXPECT_EQ(cv.at(9, 9), kRed);
    EXPECT_EQ(cv.at(5, 5), kBlack);
}

TEST(GdiPixels, GetAndSetOutsideGiveInvalid) {
    Canvas cv(4, 4);
    // SetPixel returns the colour set, or CLR_INVALID when the point is outside; the valid columns
    // here are 0 to 3.
    EXPECT_EQ(SetPixel(*cv, 1, 2, kBlue), kBlue);
    EXPECT_EQ(GetPixel(*cv, 1, 2), kBlue);
    EXPECT_EQ(GetPixel(*cv, 4, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(*cv, 0, -1), CLR_INVALID);
    EXPECT_EQ(SetPixel(*cv, -1, 0, kBlue), CLR_INVALID);
}

TEST(GdiRasterOps, EachOperationCombinesPatternSourceAndDestination) {
    // The red bytes F0, CC and 96 hold, in their eight bits, every combination of a source,
    // destination and pattern bit, so the red channel alone tests an operation's whole truth
    // table.
    const COLORREF S = RGB(0xF0, 0x0F, 0xAA), D = RGB(0xCC, 0x33, 0x55), P = RGB(0x96, 0x69, 0x0F);
    // The mask clears the top byte, which the complement sets and a COLORREF from GetPixel leaves
    // at zero.
    auto inv = [](COLORREF c) { return ~c & 0xFFFFFF; };
    struct Case {
        uint32_t rop;
        COLORREF want;
        const char* name;
    };
    // Expected values are worked out with plain bit operators. SRCERASE, for example, gives F0 &
    // 33 = 30 in red, 0F & CC = 0C in green and AA & AA = AA in blue.
    const Case cases[] = {
        {SRCCOPY, S, "SRCCOPY"},
        {SRCAND, S & D, "SRCAND"},
        {SRCPAINT, S | D, "SRCPAINT"},
        {SRCINVERT, S ^ D, "SRCINVERT"},
        {NOTSRCCOPY, inv(S), "NOTSRCCOPY"},
        {NOTSRCERASE, inv(S | D), "NOTSRCERASE"},
        {SRCERASE, S & inv(D), "SRCERASE"},
        {MERGEPAINT, inv(S) | D, "MERGEPAINT"},
        {DSTINVERT, inv(D), "DSTINVERT"},
        {BLACKNESS, 0, "BLACKNESS"},
        {WHITENESS, 0xFFFFFF, "WHITENESS"},
        {PATCOPY, P, "PATCOPY"},
        {PATINVERT, P ^ D, "PATINVERT"},
        {MERGECOPY, P & S, "MERGECOPY"},
        {PATPAINT, P | inv(S) | D, "PATPAINT"},
    };
    Canvas src(3, 2, S);
    for (const Case& c : cases) {
        // A new destination for each case, because many operations read the old pixels and need D
        // there; the source is only read and can be shared.
        Canvas dst(3, 2, D);
        SelectObject(*dst, CreateSolidBrush(P));
        ASSERT_TRUE(BitBlt(*dst, 0, 0, 2, 2, *src, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(dst.at(1, 1), c.want) << c.name;
        EXPECT_EQ(dst.at(2, 0), D) << c.name;                             // outside the blit
        // Read from the image itself since a COLORREF carries no alpha. Inverting or blackening
        // whole 32-bit pixels would clear that byte.
        EXPECT_EQ(dst.bitmap->image.pixel(0, 0) >> 24, 0xFFu) << c.name;  // stays opaque
    }
    Canvas dst(2, 2, D);
    // An unknown operation code makes the blit fail instead of falling back to a copy.
    EXPECT_FALSE(BitBlt(*dst, 0, 0, 2, 2, *src, 0, 0, 0x00123456));
    EXPECT_FALSE(IsKnownRop(1));
}

TEST(GdiStretch, ColorOnColorRepeatsPixelsAndNegativeWidthsMirror) {
    Canvas src(2, 1);
    SetPixel(*src, 0, 0, kRed);
    SetPixel(*src, 1, 0, kBlue);
    Canvas dst(4, 2);
    SetStretchBltMode(*dst, COLORONCOLOR);
    // Each source pixel covers two columns and both rows. A mode that averaged neighbours would
    // add purple to the set of colours checked below.
    ASSERT_TRUE(StretchBlt(*dst, 0, 0, 4, 2, *src, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), kRed);
    EXPECT_EQ(dst.at(1, 1), kRed);
    EXPECT_EQ(dst.at(2, 0), kBlue);
    EXPECT_EQ(dst.at(3, 1), kBlue);
    EXPECT_EQ(dst.colours(), (std::set<COLORREF>{kRed, kBlue}));
    // A width of -4 from x = 3 runs leftwards over columns 3 to 0, so the source's first pixel,
    // red, lands on the right. Row 0 held red, red, blue, blue before, so both ends must change.
    ASSERT_TRUE(StretchBlt(*dst, 3, 0, -4, 1, *src, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), kBlue);
    EXPECT_EQ(dst.at(3, 0), kRed);
}

TEST(GdiStretch, CopiesThePartOfTheSourceAskedForAndBlackBeyondIt) {
    // A 4 x 4 source whose pixel (x, y) is RGB(x * 60, y * 60, 200), copied onto a white 6 x 6
    // destination at (1, 1); what lies outside the source comes out black.
    struct Case {
        const char* name;
        int sx, sy, sw, sh;
    };
    const Case cases[] = {
        {"the whole source", 0, 0, 4, 4},
        {"from inside it", 1, 2, 2, 2},
        {"running off its right and bottom edges", 2, 2, 4, 4},
        {"starting left of and above it", -1, -1, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas src(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) SetPixel(*src, x, y, RGB(x * 60, y * 60, 200));
        // A deep copy, compared at the end of the case to show that the blit leaves its source
        // alone.
        const QImage before = src.bitmap->image.copy();
        Canvas dst(6, 6);
        ASSERT_TRUE(BitBlt(*dst, 1, 1, c.sw, c.sh, *src, c.sx, c.sy, SRCCOPY));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) {
                // Maps a destination pixel back to its source pixel. With a source start of -1, x
                // = 1 gives u = -1, which is outside and black, and x = 2 gives u = 0, the first
                // real column.
                const int u = x - 1 + c.sx, v = y - 1 + c.sy;
                const bool copied = x >= 1 && y >= 1 && x < 1 + c.sw && y < 1 + c.sh;
                const bool inSource = u >= 0 && v >= 0 && u < 4 && v < 4;
                // White is the untouched destination and black is inside the copied area but
                // beyond the source. Starting at 2 with width 4, x = 2 still reads column 3 and x
                // = 3 is already black.
                const COLORREF want = !copied ? kWhite : inSource ? RGB(u * 60, v * 60, 200) : kBlack;
                EXPECT_EQ(dst.at(x, y), want) << "at " << x << "," << y;
            }
        EXPECT_EQ(src.bitmap->image, before);
    }
}

TEST(GdiStretch, FromLibraryPixelsTopRowFirst) {
    // Three bytes per pixel with red first and no padding between rows, so each row here is 6
    // bytes.
    const uint8_t rgb[] = {255, 0, 0,   0,   255, 0,     // top row: red, green
                           0,   0, 255, 255, 255, 255};  // bottom row: blue, white
    Canvas dst(2, 2, kBlack);
    ASSERT_TRUE(StretchRGB(*dst, 0, 0, 2, 2, rgb, 2, 2, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.at(0, 0), kRed);
    EXPECT_EQ(dst.at(1, 0), RGB(0, 255, 0));
    EXPECT_EQ(dst.at(0, 1), kBlue);
}

TEST(GdiMemoryDC, MonochromeBitmapsAndConversions) {
    auto mem = CreateCompatibleDC(nullptr);
    HBITMAP mono = CreateCompatibleBitmap(mem.get(), 4, 1);  // compatible with the 1-bit default
    ASSERT_TRUE(mono->monochrome);
    SelectObject(mem.get(), mono);
    SetPixel(mem.get(), 0, 0, RGB(250, 250, 250));  // a light colour becomes white
    SetPixel(mem.get(), 1, 0, RGB(90, 0, 0));       // a dark one black
    EXPECT_EQ(GetPixel(mem.get(), 0, 0), kWhite);
    EXPECT_EQ(GetPixel(mem.get(), 1, 0), kBlack);
    // The depth reported is that of the selected bitmap.
    EXPECT_EQ(GetDeviceCaps(mem.get(), BITSPIXEL), 1);

    // Monochrome to colour: black takes the text colour, white the background colour.
    Canvas colour(4, 1);
    SetTextColor(*colour, kRed);
    SetBkColor(*colour, kBlue);
    // The text and background colours are taken from the destination DC. White pixel 0 turns blue
    // and black pixel 1 turns red; columns 2 and 3 are not copied.
    ASSERT_TRUE(BitBlt(*colour, 0, 0, 2, 1, mem.get(), 0, 0, SRCCOPY));
    EXPECT_EQ(colour.at(0, 0), kBlue);
    EXPECT_EQ(colour.at(1, 0), kRed);

    // Colour to monochrome: the source's background colour becomes white, everything else black.
    SetBkColor(*colour, kRed);
    // Here the match is by equality with the source DC's background colour, not by brightness:
    // pixel 1 is red and becomes white, pixel 0 is blue and becomes black.
    ASSERT_TRUE(BitBlt(mem.get(), 0, 0, 4, 1, *colour, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mem.get(), 0, 0), kBlack);
    EXPECT_EQ(GetPixel(mem.get(), 1, 0), kWhite);
}

TEST(GdiObjects, SelectReturnsThePreviousAndBitmapsLiveInOneDC) {
    auto a = CreateCompatibleDC(nullptr);
    auto b = CreateCompatibleDC(nullptr);
    HPEN pen = CreatePen(PS_SOLID, 2, kRed);
    HGDIOBJ old = SelectObject(a.get(), pen);
    ASSERT_TRUE(old);
    // A new DC starts with the stock black pen selected, so that is what the first selection hands
    // back.
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen));  // still selected
    // Selecting the old pen releases the new one, and only then does deleting it succeed.
    EXPECT_EQ(SelectObject(a.get(), old), pen);
    EXPECT_TRUE(DeleteObject(pen));

    HBITMAP bmp = CreateDIBSection(a.get(), 5, 5);
    ASSERT_TRUE(SelectObject(a.get(), bmp));
    // A bitmap can be selected into one DC at a time, so the second DC refuses it while the first
    // still holds it.
    EXPECT_FALSE(SelectObject(b.get(), bmp));
    // A memory DC takes its size from the bitmap selected into it.
    EXPECT_EQ(GetDeviceCaps(a.get(), HORZRES), 5);
    BITMAP info;
    ASSERT_TRUE(GetObject(bmp, info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 5);
    DeleteDC(a);
    EXPECT_TRUE(SelectObject(b.get(), bmp));  // free again once its DC is gone

    std::unique_ptr<DeviceContext> canvasDc;
    QImage canvas(3, 3, QImage::Format_RGB32);
    canvasDc = DeviceContext::ForImage(&canvas);
    // A DC made for an existing image is no memory DC and accepts no bitmap.
    EXPECT_FALSE(SelectObject(canvasDc.get(), CreateDIBSection(canvasDc.get(), 2, 2)));
}

TEST(GdiDIBits, RowsComeBottomUpAsBlueGreenRed) {
    Canvas cv(2, 2, kWhite);
    SetPixel(*cv, 0, 1, RGB(10, 20, 30));  // bottom-left
    std::vector<uint8_t> bits;
    // Returns the number of rows copied. The bottom row comes first, so the pixel set above opens
    // the buffer with its blue byte, 30.
    ASSERT_EQ(GetDIBits24(cv.bitmap, 0, 2, bits), 2);
    ASSERT_EQ(bits.size(), 16u);  // 2 rows of 6 bytes padded to 8
    EXPECT_EQ(bits[0], 30);
    EXPECT_EQ(bits[1], 20);
    EXPECT_EQ(bits[2], 10);
    // The opposite layout to the one above: top row first, red first, no padding. Row 1 therefore
    // starts at byte 2 * 3 = 6.
    const std::vector<uint8_t> rgb = BitmapToRGB(cv.bitmap);
    EXPECT_EQ(rgb[6], 10);  // row 1, pixel 0, red
}

TEST(GdiIcons, DrawIconMasksAndXorsTheColour) {
    HBITMAP mask = CreateBitmap(2, 1, 1, 1);
    mask->image.setPixel(0, 0, 0xFFFFFFFF);  // left pixel transparent
    mask->image.setPixel(1, 0, 0xFF000000);  // right pixel opaque
    HBITMAP colour = CreateBitmap(2, 1, 1, 32);
    colour->image.setPixel(1, 0, qRgb(0, 255, 0));
    HICON icon = CreateIconIndirect(ICONINFO{true, 0, 0, mask, colour});
    ASSERT_TRUE(icon);
    Canvas cv(3, 1, kBlue);
    // The icon's left pixel falls on x = 1, where the white mask keeps the blue. At x = 2 the
    // black mask clears the blue to 0 and the XOR then puts green there.
    ASSERT_TRUE(DrawIcon(*cv, 1, 0, icon));
    EXPECT_EQ(cv.at(0, 0), kBlue);
    EXPECT_EQ(cv.at(1, 0), kBlue);
    EXPECT_EQ(cv.at(2, 0), RGB(0, 255, 0));
    Picture pic = Picture::FromIcon(icon);
    EXPECT_EQ(pic.Type(), Picture::Icon);
    EXPECT_EQ(pic.PixelSize().cx, 2);
    EXPECT_EQ(Picture().Type(), Picture::None);
}

TEST(GdiRecording, LogsEachCallWithItsArguments) {
    RecordingDC rec(32, 32);
    HGDIOBJ oldPen = SelectObject(&rec, CreatePen(PS_SOLID, 2, 255));
    SelectObject(&rec, CreateSolidBrush(255));
    Rectangle(&rec, 0, 0, 10, 5);
    POINT pts[] = {{0, 0}, {9, 0}, {9, 4}};
    Polyline(&rec, pts, 3);
    // The rectangle has already painted the seed red, which is also the border colour, so nothing
    // is filled; the call is logged all the same.
    ExtFloodFill(&rec, 4, 2, 255, FLOODFILLBORDER);
    SelectObject(&rec, oldPen);
    // A pen is logged as style, width and colour, a brush as style and colour. The last entry is
    // the stock black pen being put back, since restoring is a selection like any other.
    const QStringList want = {"SelectObject(Pen 0,2,255)", "SelectObject(Brush 0,255)",
                              "Rectangle(0,0,10,5)",       "Polyline((0,0),(9,0),(9,4))",
                              "ExtFloodFill(4,2,255,0)",   "SelectObject(Pen 0,0,0)"};
    EXPECT_EQ(rec.calls, want);
    EXPECT_EQ(GetPixel(&rec, 3, 2), kRed);  // it drew as well
}

TEST(GdiLines, WidePensDrawTheirWidthWithoutGreys) {
    Canvas cv(30, 30);
    SelectObject(*cv, CreatePen(PS_SOLID, 3, kBlue));
    POINT h[] = {{5, 15}, {25, 15}};
    ASSERT_TRUE(Polyline(*cv, h, 2));
    int thickness = 0;
    // Counts blue rows at mid-length, away from the line's ends, and so checks the width without
    // fixing which rows it takes.
    for (int y = 10; y < 20; ++y) thickness += cv.at(15, y) == kBlue;
    EXPECT_EQ(thickness, 3);
    EXPECT_EQ(cv.colours(), (std::set<COLORREF>{kWhite, kBlue}));
}

// The selection guard puts back what was selected before: at the end of its scope, also when an
// error leaves it, or sooner through Restore, and only once.
TEST(GdiSelectedObject, PutsThePreviousObjectBackOnceOnEveryWayOut) {
    RecordingDC dc;
    // The two pens differ in style, width and colour, so the log shows which one was selected:
    // "Pen 0,1,0" for this one and "Pen 2,3,255" for the other.
    const HGDIOBJ ours = CreatePen(PS_SOLID, 1, kBlack);
    const HGDIOBJ theirs = CreatePen(PS_DOT, 3, kRed);
    SelectObject(&dc, ours);

    { const SelectedObject selected(&dc, theirs); }
    EXPECT_EQ(GetCurrentObject(&dc, ObjectType::Pen), ours);

    try {
        // Unwinding destroys the guard before the handler runs, so the earlier pen is back by the
        // time the catch block ends.
        const SelectedObject selected(&dc, theirs);
        EXPECT_EQ(GetCurrentObject(&dc, ObjectType::Pen), theirs);
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentObject(&dc, ObjectType::Pen), ours);

    // Drops the selections made so far, so that the final comparison sees only those of the next
    // guard.
    dc.calls.clear();
    {
        SelectedObject selected(&dc, theirs);
        EXPECT_EQ(selected.Previous(), ours);
        EXPECT_EQ(selected.Restore(), theirs);  // what the restore replaced, to delete
        EXPECT_FALSE(selected);
        EXPECT_EQ(selected.Restore(), nullptr);
    }
    // Two entries only, one selection and one restore: neither the second Restore nor the
    // destructor selected anything again.
    EXPECT_EQ(dc.calls, (QStringList{"SelectObject(Pen 2,3,255)", "SelectObject(Pen 0,1,0)"}));
}

TEST(GdiSelectedObject, AFailedSelectionPutsNothingBack) {
    // A bitmap goes only into a memory DC: the recording DC refuses it.
    RecordingDC dc;
    // Creating a bitmap for this DC works; the refusal comes when it is selected.
    const HBITMAP bitmap = CreateDIBSection(&dc, 4, 4);
    const HGDIOBJ before = GetCurrentObject(&dc, ObjectType::Bitmap);
    dc.calls.clear();
    {
        SelectedObject selected(&dc, bitmap);
        EXPECT_FALSE(selected);
        EXPECT_EQ(selected.Restore(), nullptr);
    }
    // Checked after the guard's scope has ended, so it covers the destructor as well. The refused
    // selection leaves no entry in the log either.
    EXPECT_TRUE(dc.calls.filter("SelectObject").isEmpty());
    EXPECT_EQ(GetCurrentObject(&dc, ObjectType::Bitmap), before);
}
