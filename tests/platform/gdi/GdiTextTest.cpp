// Fonts and text on device contexts: face mapping, heights, extents with Arial's metrics through
// Liberation Sans, text output with the DC's colours and modes, wrapping and justification.

#include <gtest/gtest.h>

#include <QFontInfo>
#include <set>

#include "CharacterSamples.h"
#include "platform/gdi/Gdi.h"

using namespace gdi;

namespace {

// Checks fonts and text by drawing on in-memory bitmaps and reading the pixels back. Canvas pairs
// a memory DC with a bitmap filled with one colour; a test selects a font, sets colours and
// background mode, draws, then asks box() where a colour landed or colours() which ones exist.
// Tests that only measure use a 10 by 10 canvas, since nothing is drawn on it. The font has to be
// selected before measuring or drawing, because metrics, extents and output all follow the DC's
// current font.
struct Canvas {
    std::unique_ptr<DeviceContext> dc;
    HBITMAP bitmap;
    Canvas(int w, int h, COLORREF fill) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc.get(), w, h);
        // The bitmap is selected before the fill because FillRect paints on whatever the DC
        // currently holds.
        SelectObject(dc.get(), bitmap);
        FillRect(dc.get(), RECT{0, 0, w, h}, CreateSolidBrush(fill));
    }
    HDC operator*() { return dc.get(); }
    // The box holding every pixel of `colour`; empty when there is none.
    QRect box(COLORREF colour) {
        // Uniting a null QRect with another gives the other, so the first match starts the box.
        // QRect's right() and bottom() are inclusive, which matters to the edge checks in the
        // tests.
        QRect r;
        for (int y = 0; y < bitmap->image.height(); ++y)
            for (int x = 0; x < bitmap->image.width(); ++x)
                if (GetPixel(dc.get(), x, y) == colour) r |= QRect(x, y, 1, 1);
        return r;
    }
    std::set<COLORREF> colours() {
        std::set<COLORREF> s;
        for (int y = 0; y < bitmap->image.height(); ++y)
            for (int x = 0; x < bitmap->image.width(); ++x) s.insert(GetPixel(dc.get(), x, y));
        return s;
    }
};

LogFont Arial(int height, int weight = FW_NORMAL) {
    LogFont lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfFaceName = "Arial";
    return lf;
}

}  // namespace

TEST(GdiFonts, FaceNamesMapToInstalledFaces) {
    struct Case {
        const char* face;
        const char* want;
    };
    const Case cases[] = {{"Arial", "Liberation Sans"},
                          {"arial", "Liberation Sans"},
                          {"MS Sans Serif", "Liberation Sans"},
                          {"Fixedsys", "Liberation Mono"},
                          {"Times New Roman", "Liberation Serif"},
                          {"Courier New", "Liberation Mono"}};
    for (const Case& c : cases) {
        EXPECT_EQ(MapFaceName(c.face), c.want) << c.face;
        LogFont lf;
        lf.lfHeight = -12;
        lf.lfFaceName = c.face;
        // QFontInfo reports the family Qt really resolved, not the one requested, so this also
        // needs the Liberation fonts to be installed.
        EXPECT_EQ(QFontInfo(MakeQFont(lf)).family(), c.want) << c.face;
    }
}

TEST(GdiFonts, FaceNameIsCutAt31Characters) {
    LogFont lf;
    lf.lfFaceName = QString(40, QLatin1Char('x'));
    HFONT f = CreateFontIndirect(lf);
    LogFont back;
    ASSERT_TRUE(GetObject(f, back));
    EXPECT_EQ(back.lfFaceName.size(), 31);
    // A character that the cut falls inside is left out whole.
    for (const samples::Character& wide : samples::WideCharacters())
        for (qsizetype inside = 1; inside < wide.text.size(); ++inside) {
            // For a character of two units, inside is 1: 30 x's go first and the character takes
            // units 31 and 32, so a cut at 31 would split it. The expected name is the 30 x's
            // alone, without half a character.
            const QString head(31 - inside, QLatin1Char('x'));
            lf.lfFaceName = head + wide.text + QStringLiteral("tail");
            HFONT cut = CreateFontIndirect(lf);
            ASSERT_TRUE(GetObject(cut, back));
            EXPECT_EQ(back.lfFaceName, head) << wide.what << ", cut after unit " << inside;
            // MapFaceName is given the uncut name, so it has to apply the same cut itself.
            EXPECT_EQ(MapFaceName(lf.lfFaceName), head) << wide.what << ", cut after unit " << inside;
        }
}

TEST(GdiFonts, NegativeHeightIsTheCharacterHeightPositiveTheCell) {
    Canvas cv(10, 10, 0);
    SelectObject(*cv, CreateFontIndirect(Arial(-40)));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(*cv, tm));
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 40);
    EXPECT_NEAR(tm.tmHeight, 45, 1);  // Arial's cell (win ascent + descent) is 1.117 em

    SelectObject(*cv, CreateFontIndirect(Arial(56)));
    ASSERT_TRUE(GetTextMetrics(*cv, tm));
    EXPECT_NEAR(tm.tmHeight, 56, 1);
    // A cell of 56 divided by 1.117 gives an em of about 50.1.
    EXPECT_NEAR(tm.tmHeight - tm.tmInternalLeading, 50, 1);

    SelectObject(*cv, CreateFontIndirect(Arial(-40, FW_BOLD)));
    ASSERT_TRUE(GetTextMetrics(*cv, tm));
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST(GdiText, ExtentsFollowArialMetrics) {
    Canvas cv(10, 10, 0);
    SelectObject(*cv, CreateFontIndirect(Arial(-100)));
    SIZE s;
    // Arial's advance widths: H 0.722, e 0.556, l 0.222, o 0.556 of the em.
    ASSERT_TRUE(GetTextExtentPoint32(*cv, "Hello", s));
    // 0.722 + 0.556 + 2 x 0.222 + 0.556 is 2.278 em, so 227.8 pixels at an em of 100; the
    // tolerance leaves room for advances rounded to whole pixels.
    EXPECT_NEAR(s.cx, 227.8, 2.0);
    EXPECT_NEAR(s.cy, 112, 1);
    ASSERT_TRUE(GetTextExtentPoint32(*cv, "", s));
    EXPECT_EQ(s.cx, 0);
    // Justification adds its extra pixels over the break characters.
    SIZE plain, justified;
    GetTextExtentPoint32(*cv, "a b c", plain);
    // Seven pixels do not divide evenly over the two spaces, so the remainder must be handed out
    // too for the total to grow by exactly 7.
    SetTextJustification(*cv, 7, 2);
    GetTextExtentPoint32(*cv, "a b c", justified);
    EXPECT_EQ(justified.cx, plain.cx + 7);
    // Justification stays set on the DC until it is replaced; zeros bring the plain width back.
    SetTextJustification(*cv, 0, 0);
    GetTextExtentPoint32(*cv, "a b c", justified);
    EXPECT_EQ(justified.cx, plain.cx);
}

TEST(GdiText, TextOutDrawsAliasedInTheTextColourWithinItsCell) {
    const COLORREF white = RGB(255, 255, 255), red = RGB(255, 0, 0), blue = RGB(0, 0, 255);
    {
        Canvas cv(200, 60, white);
        SelectObject(*cv, CreateFontIndirect(Arial(-30)));
        SetTextColor(*cv, red);
        SetBkMode(*cv, TRANSPARENT);
        ASSERT_TRUE(TextOut(*cv, 10, 5, "Hello"));
        SIZE s;
        GetTextExtentPoint32(*cv, "Hello", s);
        const QRect ink = cv.box(red);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(QRect(10, 5, s.cx, s.cy).contains(ink));
        EXPECT_EQ(cv.colours(), (std::set<COLORREF>{white, red}));  // no antialiasing
    }
    {
        Canvas cv(200, 60, white);
        SelectObject(*cv, CreateFontIndirect(Arial(-30)));
        SetTextColor(*cv, red);
        SetBkColor(*cv, blue);
        SetBkMode(*cv, OPAQUE);
        TextOut(*cv, 10, 5, "Hello");
        SIZE s;
        GetTextExtentPoint32(*cv, "Hello", s);
        // OPAQUE fills the cell with blue and the glyphs cover part of it in red. Only the union
        // of both boxes is sure to be the whole cell, as ink may reach an edge.
        EXPECT_EQ(cv.box(blue) | cv.box(red), QRect(10, 5, s.cx, s.cy));
    }
}

TEST(GdiText, WhiteTextOnAMonochromeBitmapStaysTwoColoured) {
    auto mem = CreateCompatibleDC(nullptr);
    // In GDI a new memory DC holds a monochrome bitmap, and a compatible bitmap takes its format
    // from the DC, so this call comes before any other bitmap is selected.
    HBITMAP bmp = CreateCompatibleBitmap(mem.get(), 120, 40);
    SelectObject(mem.get(), bmp);
    FillRect(mem.get(), RECT{0, 0, 120, 40},
             std::static_pointer_cast<BrushObject>(GetStockObject(BLACK_BRUSH)));
    SelectObject(mem.get(), CreateFontIndirect(Arial(-24)));
    SetBkColor(mem.get(), 0);
    SetTextColor(mem.get(), RGB(255, 255, 255));
    TextOut(mem.get(), 0, 0, "Mask");
    // The image is read directly, so these are QRgb values with the alpha in the top byte, not
    // COLORREFs.
    std::set<QRgb> seen;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) seen.insert(bmp->image.pixel(x, y));
    EXPECT_EQ(seen, (std::set<QRgb>{0xFF000000, 0xFFFFFFFF}));
}

TEST(GdiText, DrawTextWrapsAtSpacesAndMeasures) {
    Canvas cv(300, 300, RGB(255, 255, 255));
    SelectObject(*cv, CreateFontIndirect(Arial(-20)));
    TEXTMETRIC tm;
    GetTextMetrics(*cv, tm);
    const QString text = "one two three four five six seven eight";
    RECT r{10, 10, 110, 0};
    // DT_CALCRECT draws nothing: it takes the rectangle's width of 100 as the wrapping limit and
    // writes the measured size back into r.
    const int h = DrawTextEx(*cv, text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_GT(h, tm.tmHeight);  // several lines
    EXPECT_EQ(h % tm.tmHeight, 0);
    EXPECT_EQ(r.bottom, 10 + h);
    EXPECT_LE(r.right, 110);
    EXPECT_GT(r.right, 60);

    RECT unwrapped{10, 10, 0, 0};
    // Without DT_WORDBREAK the zero width is no limit; the text stays on one line and the right
    // edge moves out to its full extent.
    const int one = DrawTextEx(*cv, text, unwrapped, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(one, tm.tmHeight);
    SIZE s;
    GetTextExtentPoint32(*cv, text, s);
    EXPECT_EQ(unwrapped.right - unwrapped.left, s.cx);

    RECT lines{0, 0, 0, 0};
    // The pair \r\n counts as one break, and a lone \r or \n as one each: three breaks, four
    // lines.
    EXPECT_EQ(DrawTextEx(*cv, "a\r\nb\rc\nd", lines, DT_CALCRECT), 4 * tm.tmHeight);

    // Drawing right-aligned puts the ink against the right edge.
    SetBkMode(*cv, TRANSPARENT);
    RECT box{0, 100, 200, 140};
    DrawTextEx(*cv, "Right", box, DT_RIGHT | DT_NOPREFIX);
    // No text colour was set, so the ink is the DC's default black, COLORREF 0.
    const QRect ink = cv.box(0);
    EXPECT_GE(ink.right(), 190);
    EXPECT_GT(ink.left(), 100);
}

TEST(GdiText, ExtTextOutClipsToItsRectangle) {
    Canvas cv(200, 60, RGB(255, 255, 255));
    SelectObject(*cv, CreateFontIndirect(Arial(-30)));
    SetBkMode(*cv, TRANSPARENT);
    // Six W's at an em of 30 run to roughly 170 pixels, far past this right edge, so unclipped
    // output would fail the check below.
    RECT clip{0, 0, 30, 60};
    ASSERT_TRUE(ExtTextOut(*cv, 0, 0, ETO_CLIPPED, &clip, "WWWWWW"));
    const QRect ink = cv.box(0);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.right(), 30);
}

TEST(GdiText, EscapementTurnsTextCounterClockwise) {
    Canvas cv(200, 200, RGB(255, 255, 255));
    LogFont lf = Arial(-30);
    // Escapement is in tenths of a degree, so 900 is a quarter turn.
    lf.lfEscapement = lf.lfOrientation = 900;
    SelectObject(*cv, CreateFontIndirect(lf));
    SetBkMode(*cv, TRANSPARENT);
    TextOut(*cv, 50, 150, "Hello");
    const QRect ink = cv.box(0);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width());  // runs upwards
    EXPECT_LE(ink.bottom(), 150);
    // The reference point is the cell's top left corner. After the turn the text runs up from y =
    // 150 and the cell's height extends to the right of x = 50.
    EXPECT_GE(ink.left(), 50);
}
