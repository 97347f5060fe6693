// Metafiles drawn right. Metafiles that Inkscape wrote of small drawings are played and compared
// with Inkscape's own rendering of the drawings; metafiles made here with libUEMF's record writers
// (hatch brushes, pies, chords, clipping regions, polygons inside paths, pen styles, object slots)
// are checked against what each record's rule puts where.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <array>
#include <functional>

#include "GoldenImage.h"
#include "platform/isource/MetafileTestSupport.h"
#include "platform/isource/codecs/Metafile.h"

extern "C" {
#include <uemf.h>
#include <uwmf.h>
}

using isource::codecs::ReadMetafile;

namespace {

using namespace metafile_test;

// The hand-made files below are built with this size and played at this size, so a coordinate in a
// record is also the pixel a test samples: a rectangle from 10 to 90 is looked for at pixels 10 to
// 89.
constexpr int kSide = 100;
constexpr Rgb kGreyPx{128, 128, 128};

// A file that cannot be opened gives an empty vector and no failure here. The comparison with
// Inkscape's rendering asserts on that, so its message can name the file.
std::vector<uint8_t> Fixture(const std::string& name) {
    QFile f(QStringLiteral(TY_SOURCE_DIR "/tests/fixtures/metafiles/") + QString::fromStdString(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return std::vector<uint8_t>(b.begin(), b.end());
}

// EXPECT_EQ is used because the ASSERT macros return without a value and so do not compile in a
// function that returns one. A failed read is therefore reported and the test goes on with
// whatever picture this returns.
DecodedImage Play(const std::vector<uint8_t>& bytes, uint32_t back = kWhite) {
    DecodedImage img;
    EXPECT_EQ(ReadMetafile(bytes, kSide, kSide, back, img), 0);
    // The commas put all three assignments under the if. A reader that left no pixels gets a black
    // 100 x 100 picture of 30000 bytes, so the sampling that follows stays within the buffer and
    // reports wrong colours.
    if (img.pixels.empty()) img.pixels.assign(size_t(kSide) * kSide * 3, 0), img.width = img.height = kSide;
    return img;
}

// Copies pixel by pixel into the same format that Reference and Blurred produce, so that a played
// picture and a PNG can go through the same blur and comparison.
QImage ToImage(const DecodedImage& d) {
    QImage img(d.width, d.height, QImage::Format_RGB32);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const Rgb c = At(d, x, y);
            img.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    return img;
}

// Inkscape's rendering, laid on white.
QImage Reference(const std::string& name) {
    QImage png(QStringLiteral(TY_SOURCE_DIR "/tests/fixtures/metafiles/") + QString::fromStdString(name));
    // A PNG that did not load has an empty size, which makes this image null as well. That is how
    // a missing reference reaches the caller's isNull check.
    QImage out(png.size(), QImage::Format_RGB32);
    // The white matches the default back colour of Play, so places Inkscape left transparent
    // compare equal to places the metafile does not paint.
    out.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the image is returned.
    QPainter(&out).drawImage(0, 0, png);
    return out;
}

// A 3 x 3 box blur: antialiased edges and aliased edges then differ only a little.
QImage Blurred(const QImage& in) {
    QImage out(in.size(), QImage::Format_RGB32);
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x) {
            // The sums are divided by the number of neighbours actually read. A one pixel wide
            // black line on white becomes three columns of 170, because (0 + 255 + 255) / 3 = 170,
            // which softens a disagreement about where an edge pixel falls.
            int r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    // Neighbours outside the picture are left out and not counted as black: n is 9
                    // inside, 6 along a side and 4 in a corner, so the border does not darken.
                    if (sx < 0 || sy < 0 || sx >= in.width() || sy >= in.height()) continue;
                    const QRgb p = in.pixel(sx, sy);
                    r += qRed(p), g += qGreen(p), b += qBlue(p), ++n;
                }
            out.setPixel(x, y, qRgb(r / n, g / n, b / n));
        }
    return out;
}

// Each channel is judged by itself and the limit is included: with the default tolerance 100 and
// 108 are near, 100 and 109 are not.
bool Near(Rgb a, Rgb b, int tolerance = 8) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A pixel and the colour expected there. The point should lie clear of edges, since both the
// played picture and Inkscape's antialiased rendering must show the colour at this one pixel.
struct Sample {
    int x, y;
    Rgb colour;
};

// ---- Inkscape's metafiles --------------------------------------------------------------------------

struct InkscapeCase {
    // The stem of the fixture names. For "paths" the test opens paths.emf and paths.wmf and
    // compares them with paths-emf.png and paths-wmf.png; the plain name with .png is the
    // rendering of the drawing itself.
    const char* name;
    bool wmfToo;  // Inkscape writes no clipping into a WMF
    // Inkscape reads the wide dashed pens of a WMF with dashes that ignore the pen's width; such
    // a WMF is compared with Inkscape's rendering of the drawing itself.
    bool wmfAgainstDrawing;
    // Checked in the played picture and in the reference, so a point that was badly chosen shows
    // up as a failure of the reference and not of the player.
    std::vector<Sample> samples;
};

const std::vector<InkscapeCase>& InkscapeCases() {
    // Built on the first call and kept for the whole run, so the reference handed out stays valid.
    static const std::vector<InkscapeCase> cases = {
        {"paths",
         true,
         false,
         {{25, 28, {0, 0, 255}},    // closed curved shape, filled
          {55, 55, {0, 160, 0}},    // square
          {72, 72, kWhitePx},       // white square on it
          {75, 20, {255, 255, 0}},  // triangle, filled
          {75, 9, kBlackPx},        // and outlined
          {25, 63, {255, 0, 0}},    // open curve, stroked
          {25, 80, kWhitePx},       // and not filled
          {2, 2, kWhitePx}}},
        {"text",
         true,
         false,
         {{22, 30, {0, 0, 128}},
          {41, 50, {0, 0, 128}},
          {60, 75, {0, 0, 128}},
          {41, 30, kWhitePx},
          {41, 70, kWhitePx},
          {85, 50, kWhitePx}}},
        {"dashes",
         true,
         true,
         {{10, 15, {255, 0, 0}},
          {19, 15, kWhitePx},
          {25, 15, {255, 0, 0}},
          {7, 40, {0, 0, 255}},
          {11, 40, kWhitePx},
          {15, 40, {0, 0, 255}},
          {10, 64, {0, 128, 0}},
          {19, 64, kWhitePx},
          {23, 64, {0, 128, 0}},
          {27, 64, kWhitePx},
          {35, 64, {0, 128, 0}},
          {50, 88, kBlackPx},
          {50, 28, kWhitePx}}},
        {"clip",
         false,
         false,
         {{50, 50, kMagentaPx},
          {50, 25, kMagentaPx},
          {77, 50, kMagentaPx},
          {50, 15, kWhitePx},
          {85, 50, kWhitePx},
          {10, 10, kWhitePx},
          {90, 90, kWhitePx}}},
        {"arcs",
         true,
         false,
         {{65, 35, {0, 192, 192}},  // pie, filled
          {40, 40, kWhitePx},
          {65, 65, kWhitePx},
          {40, 59, {255, 0, 0}},  // half circle, stroked
          {40, 78, kWhitePx},
          {25, 30, {192, 0, 192}},  // ellipse
          {25, 43, kWhitePx}}},
    };
    return cases;
}

TEST(MetafileFromInkscape, ShapesFillsAndColoursLieWhereInkscapeDrawsThem) {
    // Each case runs through the EMF and, where there is one, the WMF. Chosen points are checked
    // first, with messages that name place and colour; the comparison of whole pictures then
    // catches differences away from those points.
    for (const InkscapeCase& c : InkscapeCases()) {
        for (const char* ext : {"emf", "wmf"}) {
            if (std::string(ext) == "wmf" && !c.wmfToo) continue;
            const std::string file = std::string(c.name) + "." + ext;
            // Picks the reference: "dashes" as a WMF is compared with dashes.png, while "dashes"
            // as an EMF is compared with dashes-emf.png.
            const bool drawing = std::string(ext) == "wmf" && c.wmfAgainstDrawing;
            const QImage reference =
                Reference(std::string(c.name) + (drawing ? "" : std::string("-") + ext) + ".png");
            // ASSERT leaves the whole test, so later cases do not run either. It has to come
            // before the samples, which read pixels out of the reference.
            ASSERT_FALSE(reference.isNull()) << file;
            const std::vector<uint8_t> bytes = Fixture(file);
            ASSERT_FALSE(bytes.empty()) << file;
            const DecodedImage img = Play(bytes);
            for (const Sample& s : c.samples) {
                // The reference is allowed 40 a channel and the played picture the default 8, so
                // the reference check only confirms that the point was well chosen and the second
                // check is the strict one.
                const QRgb ref = reference.pixel(s.x, s.y);
                // The point is chosen where Inkscape's rendering has the colour too.
                EXPECT_TRUE(Near({qRed(ref), qGreen(ref), qBlue(ref)}, s.colour, 40))
                    << file << " reference at " << s.x << "," << s.y;
                EXPECT_TRUE(Near(At(img, s.x, s.y), s.colour)) << file << " at " << s.x << "," << s.y << ": "
                                                               << At(img, s.x, s.y) << " not " << s.colour;
            }
            // Both sides are blurred, since blurring one alone would itself make a difference at
            // every edge.
            const golden::ImageDifference d =
                golden::CompareImages(Blurred(ToImage(img)), Blurred(reference), 48);
            EXPECT_TRUE(d.SameSize);
            EXPECT_LT(d.OverFraction(), 0.01) << file << ": " << d.Over << " pixels differ";
        }
    }
}

TEST(MetafileFromInkscape, WhiteBackgroundPathCoversAnyBackColour) {
    for (const char* file : {"paths.emf", "paths.wmf"}) {
        // The grey back colour is what makes this test work: on the default white back, a
        // background path that was dropped or fell short of the border would look the same as one
        // that was drawn.
        const DecodedImage img = Play(Fixture(file), Ref(kGreyPx));
        // The first pair is spelled out so that the element type of the list can be deduced; the
        // bare braces after it are then converted to that type.
        for (auto [x, y] : {std::pair{0, 0}, {96, 0}, {0, 96}, {96, 96}, {50, 0}, {0, 50}, {30, 60}})
            EXPECT_EQ(At(img, x, y), kWhitePx) << file << " at " << x << "," << y;
    }
}

// ---- Hand-made EMF and WMF files -------------------------------------------------------------------

U_RECTL RectL(int l, int t, int r, int b) { return U_RECTL{l, t, r, b}; }
U_POINTL PointL(int x, int y) { return U_POINTL{x, y}; }
// The fields of WMF records hold 16 bits. The casts are needed because narrowing an int inside
// braces does not compile, and values beyond the int16_t range would wrap.
U_RECT16 Rect16(int l, int t, int r, int b) {
    return U_RECT16{int16_t(l), int16_t(t), int16_t(r), int16_t(b)};
}
U_POINT16 Point16(int x, int y) { return U_POINT16{int16_t(x), int16_t(y)}; }
U_COLORREF Colour(Rgb c) { return colorref3_set(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)); }

// Pixels of the square (x0, y0)-(x1, y1) as a predicate over (x, y).
bool All(const DecodedImage& img, int x0, int y0, int x1, int y1,
         const std::function<bool(int, int, Rgb)>& ok) {
    // The right and bottom bounds are excluded, as in InRect. The scan stops at the first pixel
    // that fails, and an empty square counts as a match.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!ok(x, y, At(img, x, y))) return false;
    return true;
}

// Hatches: each style repeats every 8 device pixels. A style's lines are the pixels where a key
// (the row, the column, or a diagonal) takes one value modulo 8; a cross joins two such families.
struct HatchCase {
    // The same number goes into the EMF brush and the WMF brush, so one rule is tested against
    // both formats.
    int style;
    std::function<int(int, int)> keyA, keyB;  // keyB empty: one family
};

const std::vector<HatchCase>& HatchCases() {
    static const auto row = [](int, int y) { return y; };
    static const auto column = [](int x, int) { return x; };
    // The 800 keeps the key positive without changing its value modulo 8, being a multiple of 8.
    // At (10, 13) the difference is -3, and -3 % 8 is -3 in C++, which no phase from 0 to 7 would
    // equal; 797 % 8 is 5.
    static const auto down = [](int x, int y) { return x - y + 800; };
    static const auto up = [](int x, int y) { return x + y; };
    static const std::vector<HatchCase> cases = {
        {U_HS_HORIZONTAL, row, nullptr}, {U_HS_VERTICAL, column, nullptr}, {U_HS_FDIAGONAL, down, nullptr},
        {U_HS_BDIAGONAL, up, nullptr},   {U_HS_CROSS, row, column},        {U_HS_DIAGCROSS, down, up},
    };
    return cases;
}

// True when the hatch colour lies exactly on the lines of the case's families (for some choice of
// their values modulo 8) and `background` everywhere else, inside (10, 10)-(90, 90).
bool FollowsHatchRule(const DecodedImage& img, const HatchCase& c, Rgb hatch, Rgb background) {
    // Where the pattern starts is left open, so each phase is tried: 8 for a single family, 64 for
    // a cross. For horizontal lines and a = 3, rows 11, 19, 27 and so on up to 83 must be in the
    // hatch colour and the other rows in the background. A plain fill matches no phase.
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < (c.keyB ? 8 : 1); ++b) {
            const bool match = All(img, 10, 10, 90, 90, [&](int x, int y, Rgb px) {
                // A pixel of a cross belongs to a line if either family hits it. keyB is tested
                // before it is called, because calling an empty std::function throws.
                const bool line = c.keyA(x, y) % 8 == a || (c.keyB && c.keyB(x, y) % 8 == b);
                return px == (line ? hatch : background);
            });
            if (match) return true;
        }
    return false;
}

TEST(MetafileHatch, EveryHatchStyleFollowsItsEightPixelRule) {
    for (const HatchCase& c : HatchCases()) {
        for (bool opaque : {true, false}) {
            // A blue square under the hatch shows through where the background mode is transparent.
            Emf emf;
            // The null pen keeps an outline from covering hatch pixels at the border.
            emf.made(U_EMRSELECTOBJECT_set(U_NULL_PEN))
                .made(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, Colour(kBluePx), 0)))
                .made(U_EMRSELECTOBJECT_set(1))
                .made(U_EMRRECTANGLE_set(RectL(0, 0, 100, 100)))
                .made(U_EMRCREATEBRUSHINDIRECT_set(2, logbrush_set(U_BS_HATCHED, Colour(kRedPx), c.style)))
                .made(U_EMRSELECTOBJECT_set(2))
                .made(U_EMRSETBKCOLOR_set(Colour(kYellowPx)))
                .made(U_EMRSETBKMODE_set(opaque ? U_OPAQUE : U_TRANSPARENT))
                .made(U_EMRRECTANGLE_set(RectL(0, 0, 100, 100)));
            const DecodedImage img = Play(emf.file(kSide, kSide));
            // With an opaque background the gaps take the yellow background colour and the blue
            // square must be hidden. The same records in transparent mode must leave the blue in
            // the gaps, so the two passes tell the modes apart.
            EXPECT_TRUE(FollowsHatchRule(img, c, kRedPx, opaque ? kYellowPx : kBluePx))
                << "EMF style " << c.style << (opaque ? " opaque" : " transparent");
        }
        Wmf wmf;
        // WMF create records carry no slot number: the pen, made first, lands in slot 0 and the
        // brush in slot 1, which is what the select calls rely on. The EMF above names its slots
        // itself and starts at 1.
        wmf.made(U_WMRCREATEPENINDIRECT_set(U_PEN_set(U_PS_NULL, 0, Colour(kBlackPx))))
            .select(0)
            .made(U_WMRCREATEBRUSHINDIRECT_set(
                U_WLOGBRUSH_set(U_BS_HATCHED, Colour(kGreenPx), uint16_t(c.style))))
            .select(1)
            .made(U_WMRSETBKCOLOR_set(Colour(kWhitePx)))
            .made(U_WMRSETBKMODE_set(U_OPAQUE))
            .made(U_WMRRECTANGLE_set(Rect16(0, 0, 100, 100)));
        EXPECT_TRUE(FollowsHatchRule(Play(wmf.file(true, kSide, kSide)), c, kGreenPx, kWhitePx))
            << "WMF style " << c.style;
    }
}

// Pies, chords and arcs of the circle in (10, 10)-(90, 90), from the ray to (90, 50) (three
// o'clock) to the ray to (50, 10) (twelve o'clock): a quarter counter-clockwise, three quarters
// clockwise.
enum class Arc { Pie, Chord, Arc };
struct ArcCase {
    Arc kind;
    bool clockwise;
    // Points that must be red and points that must stay white. The circle has its centre at (50,
    // 50) and a radius of 40, so (65, 35) lies in the upper right quarter, between the two rays.
    std::vector<std::pair<int, int>> inside, outside;
};

TEST(MetafileArcs, PiesChordsAndArcsCoverWhatTheirRaysBound) {
    // The points separate the three kinds. The chord runs along x - y = 40: at (75, 25) the
    // difference is 50, beyond the chord but still in the circle, and at (60, 40) it is 20, on the
    // centre's side. The arc points such as (78, 22) are about 39.6 from the centre, so they fall
    // under the pen of width 3.
    const std::vector<ArcCase> cases = {
        {Arc::Pie, false, {{65, 35}, {52, 48}, {80, 45}}, {{35, 35}, {65, 65}, {35, 65}}},
        {Arc::Pie, true, {{35, 35}, {65, 65}, {35, 65}}, {{65, 35}, {75, 25}}},
        {Arc::Chord, false, {{75, 25}, {80, 30}}, {{60, 40}, {35, 35}, {65, 65}}},
        {Arc::Chord, true, {{35, 35}, {65, 65}, {60, 40}}, {{75, 25}}},
        {Arc::Arc, false, {{78, 22}}, {{65, 35}, {22, 78}, {35, 35}}},
        {Arc::Arc, true, {{22, 78}, {22, 22}, {78, 78}}, {{78, 22}, {65, 65}}},
    };
    const U_RECTL box = RectL(10, 10, 90, 90);
    for (const ArcCase& c : cases) {
        for (bool wmf : {false, true}) {
            if (wmf && c.clockwise) continue;  // a WMF has no arc direction
            std::vector<uint8_t> file;
            if (!wmf) {
                Emf emf;
                // Pen and brush are both red, so outline and filling count alike for pies and
                // chords. An arc must ignore the brush, which is why (65, 35) is expected to stay
                // white for it.
                emf.made(U_EMRCREATEPEN_set(1, logpen_set(U_PS_SOLID, U_POINT{3, 3}, Colour(kRedPx))))
                    .made(U_EMRSELECTOBJECT_set(1))
                    .made(U_EMRCREATEBRUSHINDIRECT_set(2, logbrush_set(U_BS_SOLID, Colour(kRedPx), 0)))
                    .made(U_EMRSELECTOBJECT_set(2));
                // No direction record is written for the counter-clockwise cases, so they also
                // check the direction a file starts with.
                if (c.clockwise) emf.made(U_EMRSETARCDIRECTION_set(U_AD_CLOCKWISE));
                // The points only give the directions of the rays from the centre.
                // Counter-clockwise from three o'clock to twelve o'clock is the quarter at the
                // upper right; swapping the two would select the other three quarters.
                const U_POINTL from = PointL(90, 50), to = PointL(50, 10);
                emf.made(c.kind == Arc::Pie     ? U_EMRPIE_set(box, from, to)
                         : c.kind == Arc::Chord ? U_EMRCHORD_set(box, from, to)
                                                : U_EMRARC_set(box, from, to));
                file = emf.file(kSide, kSide);
            } else {
                Wmf w;
                w.made(U_WMRCREATEPENINDIRECT_set(U_PEN_set(U_PS_SOLID, 3, Colour(kRedPx))))
                    .select(0)
                    .made(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Colour(kRedPx), 0)))
                    .select(1);
                const U_POINT16 from = Point16(90, 50), to = Point16(50, 10);
                const U_RECT16 r = Rect16(10, 10, 90, 90);
                // The WMF writers take the two ray points before the box, while the EMF writers
                // above take the box first.
                w.made(c.kind == Arc::Pie     ? U_WMRPIE_set(from, to, r)
                       : c.kind == Arc::Chord ? U_WMRCHORD_set(from, to, r)
                                              : U_WMRARC_set(from, to, r));
                file = w.file(true, kSide, kSide);
            }
            const DecodedImage img = Play(file);
            const char* what = wmf ? "WMF" : "EMF";
            for (auto [x, y] : c.inside)
                EXPECT_EQ(At(img, x, y), kRedPx)
                    << what << " kind " << int(c.kind) << " cw " << c.clockwise << " at " << x << "," << y;
            for (auto [x, y] : c.outside)
                EXPECT_EQ(At(img, x, y), kWhitePx)
                    << what << " kind " << int(c.kind) << " cw " << c.clockwise << " at " << x << "," << y;
        }
    }
}

// Clipping: a red square over the whole picture after the clipping records; red must show exactly
// inside the clipping area.
struct ClipCase {
    const char* name;
    // Writes the clipping records alone. The test puts the pen and brush selection before them and
    // the red rectangle after them.
    std::function<void(Emf&)> emf;
    std::function<int(int, int)> inside;  // 1 inside, 0 outside, -1 on an edge (not checked)
};

// The bounds are taken from the first rectangle, so this suits a region of one rectangle, and the
// list must not be empty. The caller frees the returned data with std::free.
PU_RGNDATA Region(std::vector<U_RECTL> rects) {
    U_RECTL bound = rects.front();
    return rgndata_set(rgndataheader_set(U_NUM_RECTL(rects.size()), bound), rects.data());
}

// Left and top belong to the rectangle, right and bottom do not, matching the pixels a filled
// rectangle is expected to cover: 20 to 60 means pixels 20 to 59.
bool InRect(int x, int y, int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; }

TEST(MetafileClip, DrawingStaysInsideTheClippingArea) {
    const std::vector<ClipCase> cases = {
        {"region",
         [](Emf& e) {
             // The region data must live until its record has been written, so it is freed after
             // the call to made.
             PU_RGNDATA rgn = Region({RectL(20, 20, 60, 60)});
             e.made(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, rgn));
             std::free(rgn);
         },
         [](int x, int y) { return InRect(x, y, 20, 20, 60, 60); }},
        {"two-rect region",
         [](Emf& e) {
             // The bounds cover both rectangles and the gap between them. A player that clipped to
             // the bounds would paint (50, 50), which is in neither rectangle, and fail.
             U_RECTL rects[] = {RectL(10, 10, 30, 30), RectL(60, 60, 90, 80)};
             PU_RGNDATA rgn = rgndata_set(rgndataheader_set(2, RectL(10, 10, 90, 80)), rects);
             e.made(U_EMREXTSELECTCLIPRGN_set(U_RGN_COPY, rgn));
             std::free(rgn);
         },
         [](int x, int y) { return InRect(x, y, 10, 10, 30, 30) || InRect(x, y, 60, 60, 90, 80); }},
        {"intersect",
         [](Emf& e) {
             // Each record narrows what the one before it left: the larger of the left edges is 40
             // and the smaller of the right edges is 70. If the second replaced the first, red
             // would run on to 90.
             e.made(U_EMRINTERSECTCLIPRECT_set(RectL(10, 10, 70, 70)))
                 .made(U_EMRINTERSECTCLIPRECT_set(RectL(40, 40, 90, 90)));
         },
         [](int x, int y) { return InRect(x, y, 40, 40, 70, 70); }},
        {"exclude", [](Emf& e) { e.made(U_EMREXCLUDECLIPRECT_set(RectL(30, 30, 70, 70))); },
         [](int x, int y) { return !InRect(x, y, 30, 30, 70, 70); }},
        {"path",
         [](Emf& e) {
             // The slanted sides follow y = 10 + 2 * |x - 50|. At x = 30 the side is at y = 50, so
             // y above 52 must be red, y below 48 must be white, and 48 to 52 is left unchecked
             // because the rasterizer decides there. Rows 88 to 92 around the base are skipped in
             // the same way.
             const U_POINT16 tri[] = {Point16(10, 90), Point16(50, 10), Point16(90, 90)};
             e.made(U_EMRBEGINPATH_set())
                 .made(U_EMRPOLYGON16_set(RectL(0, 0, 100, 100), 3, tri))
                 .made(U_EMRENDPATH_set())
                 .made(U_EMRSELECTCLIPPATH_set(U_RGN_COPY));
         },
         [](int x, int y) {
             // Inside the triangle, a pixel away from its edges.
             return y < 88 && y > 12 + 2 * std::abs(x - 50)    ? 1
                    : (y > 92 || y < 2 * std::abs(x - 50) + 8) ? 0
                                                               : -1;
         }},
        {"restored",
         [](Emf& e) {
             // The save comes before the clip, so restoring the latest saved state (-1) must bring
             // back the unclipped picture and the red must cover everything.
             e.made(U_EMRSAVEDC_set())
                 .made(U_EMRINTERSECTCLIPRECT_set(RectL(40, 40, 60, 60)))
                 .made(U_EMRRESTOREDC_set(-1));
         },
         [](int, int) { return true; }},
        {"reset",
         [](Emf& e) {
             // A region record without a region (libUEMF writes none such).
             e.made(U_EMRINTERSECTCLIPRECT_set(RectL(40, 40, 60, 60)))
                 .u32rec(U_EMR_EXTSELECTCLIPRGN, {0, U_RGN_COPY});
         },
         [](int, int) { return true; }},
    };
    for (const ClipCase& c : cases) {
        Emf emf;
        emf.made(U_EMRSELECTOBJECT_set(U_NULL_PEN))
            .made(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, Colour(kRedPx), 0)))
            .made(U_EMRSELECTOBJECT_set(1));
        // The clip must lie between the selection of the objects and the rectangle, since clipping
        // acts on what is drawn after it.
        c.emf(emf);
        emf.made(U_EMRRECTANGLE_set(RectL(0, 0, 100, 100)));
        const DecodedImage img = Play(emf.file(kSide, kSide));
        // The wrong pixels are counted so that a broken clip gives one message with a number and
        // not one for each of up to 10000 pixels.
        int wrong = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int in = c.inside(x, y);
                if (in < 0) continue;  // on an edge
                wrong += At(img, x, y) != (in ? kRedPx : kWhitePx);
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// A WMF region object: the header (next in chain, object type 6, object count, size, scan count,
// largest scan, bounds) and the scans, each its number of x values, top, bottom, the left and
// right edges and the number again.
Wmf& RegionRecord(Wmf& w, const std::vector<std::array<int, 4>>& scans) {
    // Each scan comes in as left, top, right, bottom and is written in another order: {10, 10, 40,
    // 50} becomes 2, 10, 50, 10, 40, 2.
    std::vector<uint16_t> scanWords;
    for (const auto& s : scans) {
        for (int v : {2, s[1], s[3], s[0], s[2], 2}) scanWords.push_back(uint16_t(v));
    }
    // The size is in bytes: the 11 words of the header make 22, and each scan adds 6 words. Two
    // scans give 22 + 24 = 46.
    const uint16_t size = uint16_t(22 + scanWords.size() * 2);
    // The bounds are the whole picture whatever the scans are, so a player that clips to the
    // bounds fails the test. The 2 after the scan count holds because every scan here has one left
    // and one right edge.
    std::vector<uint16_t> p = {0, 6, 0, 0, size, uint16_t(scans.size()), 2, 0, 0, 100, 100};
    p.insert(p.end(), scanWords.begin(), scanWords.end());
    return w.rec(0x06FF, p);
}

TEST(MetafileClip, WmfRegionsAndClipRectanglesClip) {
    struct Case {
        const char* name;
        std::function<void(Wmf&)> clip;  // objects 0 and 1 are the pen and the brush
        // A plain bool is enough here: these clipping areas have edges along pixel borders, so
        // every pixel can be checked.
        std::function<bool(int, int)> inside;
    };
    const std::vector<Case> cases = {
        {"region",
         [](Wmf& w) {
             // The region is the third object made, after the pen and the brush, and so is
             // selected as slot 2. Making another object before it would shift that number.
             RegionRecord(w, {{10, 10, 40, 50}, {60, 60, 90, 90}}).made(U_WMRSELECTCLIPREGION_set(2));
         },
         [](int x, int y) { return InRect(x, y, 10, 10, 40, 50) || InRect(x, y, 60, 60, 90, 90); }},
        {"intersect", [](Wmf& w) { w.made(U_WMRINTERSECTCLIPRECT_set(Rect16(25, 30, 75, 60))); },
         [](int x, int y) { return InRect(x, y, 25, 30, 75, 60); }},
        {"exclude", [](Wmf& w) { w.made(U_WMREXCLUDECLIPRECT_set(Rect16(25, 30, 75, 60))); },
         [](int x, int y) { return !InRect(x, y, 25, 30, 75, 60); }},
    };
    for (const Case& c : cases) {
        Wmf w;
        w.made(U_WMRCREATEPENINDIRECT_set(U_PEN_set(U_PS_NULL, 0, Colour(kBlackPx))))
            .select(0)
            .made(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Colour(kBluePx), 0)))
            .select(1);
        // This runs after both objects exist, so that the slot numbers hold, and before the
        // rectangle that shows the clip.
        c.clip(w);
        w.made(U_WMRRECTANGLE_set(Rect16(0, 0, 100, 100)));
        const DecodedImage img = Play(w.file(true, kSide, kSide));
        EXPECT_TRUE(All(img, 0, 0, kSide, kSide, [&](int x, int y, Rgb px) {
            return px == (c.inside(x, y) ? kBluePx : kWhitePx);
        })) << c.name;
    }
}

// ---- Paths -----------------------------------------------------------------------------------------

TEST(MetafilePaths, FiguresOfAPathAreDrawnOnlyByItsFillOrStroke) {
    const U_RECTL all = RectL(0, 0, 100, 100);
    const U_POINT16 tri[] = {Point16(10, 10), Point16(40, 10), Point16(10, 40)};
    // One array for two polygons: the first 4 points are the upper square and the next 4 the lower
    // one, as the counts below say. The counts must add up to the 8 passed with the points.
    const U_POINT16 squares[] = {Point16(60, 10), Point16(90, 10), Point16(90, 40), Point16(60, 40),
                                 Point16(60, 60), Point16(90, 60), Point16(90, 90), Point16(60, 90)};
    const uint32_t counts[] = {4, 4};
    // Records three kinds of figure and leaves the path open, so that each case decides how it
    // ends. The last figure is a MoveTo with two LineTo and is not closed: its missing side runs
    // from (40, 90) to (10, 60).
    auto start = [&](Emf& e) {
        e.made(U_EMRCREATEPEN_set(1, logpen_set(U_PS_SOLID, U_POINT{1, 1}, Colour(kBlackPx))))
            .made(U_EMRSELECTOBJECT_set(1))
            .made(U_EMRCREATEBRUSHINDIRECT_set(2, logbrush_set(U_BS_SOLID, Colour(kBluePx), 0)))
            .made(U_EMRSELECTOBJECT_set(2))
            .made(U_EMRBEGINPATH_set())
            .made(U_EMRPOLYGON16_set(all, 3, tri))
            .made(U_EMRPOLYPOLYGON16_set(all, 2, counts, 8, squares))
            .made(U_EMRMOVETOEX_set(PointL(10, 60)))
            .made(U_EMRLINETO_set(PointL(40, 60)))
            .made(U_EMRLINETO_set(PointL(40, 90)));
    };
    struct Case {
        const char* name;
        std::function<void(Emf&)> end;
        // A fill closes the open figure by itself, so its inside and its diagonal turn blue. A
        // stroke draws the diagonal only after a close record, which is what the two stroke cases
        // tell apart.
        Rgb triangle, square, openFigureInside, diagonal;  // colours at sample points
    };
    // In the aborted and never ended cases the whole picture must stay white. That also shows that
    // a polygon met while a path is being recorded is not drawn at once, although a pen and a
    // brush are selected.
    const std::vector<Case> cases = {
        {"fill", [](Emf& e) { e.made(U_EMRENDPATH_set()).made(U_EMRFILLPATH_set(RectL(0, 0, 100, 100))); },
         kBluePx, kBluePx, kBluePx, kBluePx},
        {"stroke",
         [](Emf& e) {
             // The close record acts on the figure being built, so it has to come before the end
             // of the path.
             e.made(U_EMRCLOSEFIGURE_set())
                 .made(U_EMRENDPATH_set())
                 .made(U_EMRSTROKEPATH_set(RectL(0, 0, 100, 100)));
         },
         kWhitePx, kWhitePx, kWhitePx, kBlackPx},
        {"stroke, figure left open",
         [](Emf& e) { e.made(U_EMRENDPATH_set()).made(U_EMRSTROKEPATH_set(RectL(0, 0, 100, 100))); },
         kWhitePx, kWhitePx, kWhitePx, kWhitePx},
        {"stroke and fill",
         [](Emf& e) { e.made(U_EMRENDPATH_set()).made(U_EMRSTROKEANDFILLPATH_set(RectL(0, 0, 100, 100))); },
         kBluePx, kBluePx, kBluePx, kBluePx},
        {"aborted",
         [](Emf& e) { e.made(U_EMRABORTPATH_set()).made(U_EMRFILLPATH_set(RectL(0, 0, 100, 100))); },
         kWhitePx, kWhitePx, kWhitePx, kWhitePx},
        {"never ended", [](Emf& e) { e.made(U_EMRFILLPATH_set(RectL(0, 0, 100, 100))); }, kWhitePx, kWhitePx,
         kWhitePx, kWhitePx},
    };
    for (const Case& c : cases) {
        Emf emf;
        start(emf);
        c.end(emf);
        const DecodedImage img = Play(emf.file(kSide, kSide));
        // The point is well inside the triangle, whose slanted side runs along x + y = 50.
        EXPECT_EQ(At(img, 18, 18), c.triangle) << c.name;
        EXPECT_EQ(At(img, 75, 25), c.square) << c.name;
        EXPECT_EQ(At(img, 75, 75), c.square) << c.name;
        // The open figure's slanted side is y = x + 50, which at x = 35 is 85. Row 68 lies between
        // that and the top side at 60, so it is inside and clear of the strokes.
        EXPECT_EQ(At(img, 35, 68), c.openFigureInside) << c.name;
        // The closing edge of the open figure, from (40, 90) back to (10, 60).
        EXPECT_EQ(At(img, 25, 75), c.diagonal) << c.name;
        // Outside every figure, and between the squares: never drawn.
        EXPECT_EQ(At(img, 50, 50), kWhitePx) << c.name;
        EXPECT_EQ(At(img, 75, 50), kWhitePx) << c.name;
    }
}

TEST(MetafilePaths, TextInsideAPathAddsItsOutlines) {
    // The text colour is red and the brush blue, so the colour tells who painted the letters. The
    // pass without a fill is the stricter one: every pixel must be white, so recording the
    // outlines may leave no trace.
    for (bool fill : {true, false}) {
        Emf emf;
        emf.made(U_EMRSELECTOBJECT_set(U_NULL_PEN))
            .made(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, Colour(kBluePx), 0)))
            .made(U_EMRSELECTOBJECT_set(1))
            .made(U_EMRSETTEXTCOLOR_set(Colour(kRedPx)))
            .made(U_EMRSETBKMODE_set(U_TRANSPARENT))
            .font(2, -70, "Arial")
            .made(U_EMRSELECTOBJECT_set(2))
            .made(U_EMRBEGINPATH_set())
            .textW(10, 10, u"HH")
            .made(U_EMRENDPATH_set());
        if (fill) emf.made(U_EMRFILLPATH_set(RectL(0, 0, 100, 100)));
        const DecodedImage img = Play(emf.file(kSide, kSide));
        EXPECT_EQ(Count(img, kRedPx, 0, 0, kSide, kSide), 0) << "the text is not drawn as text";
        if (fill)
            EXPECT_GT(Count(img, kBluePx, 0, 0, kSide, kSide), 600) << "the outlines are filled";
        else
            EXPECT_EQ(Count(img, kWhitePx, 0, 0, kSide, kSide), kSide * kSide) << "nothing without a fill";
    }
}

// ---- Pens ------------------------------------------------------------------------------------------

// Lengths of the runs of `on` and other colours along row y from x0 to x1, starting with the first
// `on` run.
std::vector<int> Runs(const DecodedImage& img, int y, int x0, int x1, Rgb on) {
    std::vector<int> runs;
    // Skips to the first pixel of the wanted colour, so entries 0, 2, 4 are runs of that colour
    // and entries 1, 3, 5 are gaps. Pixels W R R R W W R give 3, 2, 1. A row without the colour
    // gives an empty list.
    int x = x0;
    while (x < x1 && At(img, x, y) != on) ++x;
    while (x < x1) {
        const bool state = At(img, x, y) == on;
        int n = 0;
        while (x < x1 && (At(img, x, y) == on) == state) ++x, ++n;
        runs.push_back(n);
    }
    return runs;
}

// The runs follow the pattern (repeated) within a pixel, apart from the last, cut short run.
::testing::AssertionResult RepeatsPattern(const std::vector<int>& runs, const std::vector<int>& pattern) {
    // At least one full pattern and a run after it are needed. A solid line gives a single run and
    // an undrawn one gives none, so both fail here and do not pass for lack of anything to
    // compare.
    if (runs.size() < pattern.size() + 1) return ::testing::AssertionFailure() << runs.size() << " runs";
    // The last run is left out because the end of the row cuts it. For {18, 6} over 99 pixels the
    // runs are 18 and 6 four times and then 3, and that 3 is not compared.
    for (size_t i = 0; i + 1 < runs.size(); ++i)
        if (std::abs(runs[i] - pattern[i % pattern.size()]) > 1)
            return ::testing::AssertionFailure()
                   << "run " << i << " is " << runs[i] << ", not " << pattern[i % pattern.size()];
    return ::testing::AssertionSuccess();
}

TEST(MetafilePens, EveryDashStyleRepeatsItsPattern) {
    struct Case {
        int style;
        std::vector<int> pattern;
    };
    // Thin pens: the pattern in device pixels.
    const std::vector<Case> cases = {
        {U_PS_DASH, {18, 6}},         {U_PS_DOT, {3, 3}},
        {U_PS_DASHDOT, {9, 6, 3, 6}}, {U_PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}},
        {U_PS_ALTERNATE, {1, 1}},
    };
    for (const Case& c : cases) {
        Emf emf;
        // A width of 1 keeps the pen thin, so the pattern lengths are pixels; the wide pens
        // further down scale theirs.
        emf.made(U_EMRCREATEPEN_set(1, logpen_set(uint32_t(c.style), U_POINT{1, 1}, Colour(kRedPx))))
            .made(U_EMRSELECTOBJECT_set(1))
            .made(U_EMRMOVETOEX_set(PointL(0, 50)))
            .made(U_EMRLINETO_set(PointL(100, 50)));
        EXPECT_TRUE(RepeatsPattern(Runs(Play(emf.file(kSide, kSide)), 50, 0, 99, kRedPx), c.pattern))
            << "EMF style " << c.style;
        Wmf wmf;
        wmf.made(U_WMRCREATEPENINDIRECT_set(U_PEN_set(uint16_t(c.style), 1, Colour(kRedPx))))
            .select(0)
            .made(U_WMRMOVETO_set(Point16(0, 50)))
            .made(U_WMRLINETO_set(Point16(100, 50)));
        EXPECT_TRUE(RepeatsPattern(Runs(Play(wmf.file(true, kSide, kSide)), 50, 0, 99, kRedPx), c.pattern))
            << "WMF style " << c.style;
    }
    // A wide pen with its own dashes (in logical units) and flat ends; a wide built-in style
    // counts in multiples of the width.
    U_STYLEENTRY entries[] = {10, 6};
    // Flat ends matter to the measured lengths: an end that reaches out by half the width of 4
    // would lengthen each dash by 2 at both sides, turning 10 and 6 into 14 and 2.
    PU_EXTLOGPEN user = extlogpen_set(U_PS_GEOMETRIC | U_PS_USERSTYLE | U_PS_ENDCAP_FLAT, 4, U_BS_SOLID,
                                      Colour(kBluePx), 0, 2, entries);
    // No entries are passed, so the lengths come from the style and the width: 3, 1, 1 and 1 times
    // the width of 4 give 12, 4, 4, 4.
    PU_EXTLOGPEN wide = extlogpen_set(U_PS_GEOMETRIC | U_PS_DASHDOT | U_PS_ENDCAP_FLAT, 4, U_BS_SOLID,
                                      Colour(kBluePx), 0, 0, nullptr);
    for (auto [pen, pattern] : {std::pair{user, std::vector<int>{10, 6}}, {wide, {12, 4, 4, 4}}}) {
        Emf emf;
        emf.made(U_EMREXTCREATEPEN_set(1, nullptr, 0, nullptr, pen))
            .made(U_EMRSELECTOBJECT_set(1))
            .made(U_EMRMOVETOEX_set(PointL(0, 50)))
            .made(U_EMRLINETO_set(PointL(100, 50)));
        const DecodedImage img = Play(emf.file(kSide, kSide));
        EXPECT_TRUE(RepeatsPattern(Runs(img, 50, 0, 99, kBluePx), pattern));
        // Column 1 is inside the first dash of both pens. The pen lies centred on y = 50 and
        // reaches 2 to each side, so row 51 is covered and row 53 is not.
        EXPECT_EQ(At(img, 1, 51), kBluePx);  // the pen is 4 pixels wide
        EXPECT_EQ(At(img, 1, 53), kWhitePx);
    }
    // The loop's list holds copies of these pointers, not of the pens, so they may be freed only
    // after both passes.
    std::free(user);
    std::free(wide);
}

TEST(MetafilePens, APenInsideTheFrameKeepsTheOutlineInsideTheBox) {
    // The box starts at x = 10 and the pen is 10 wide. A solid pen is centred on the edge and
    // covers about 5 to 15, so column 7 is red and 17 is white; inside the frame it covers 10 to
    // 20 and the two swap.
    for (auto [style, inside] : {std::pair{U_PS_SOLID, false}, {U_PS_INSIDEFRAME, true}}) {
        for (bool wmf : {false, true}) {
            std::vector<uint8_t> file;
            if (wmf) {
                Wmf w;
                // The empty brush has to be made as an object in slot 1 here, while the EMF below
                // selects the stock one. Without it the middle of the box could be filled, and the
                // check at (50, 50) expects white.
                w.made(U_WMRCREATEPENINDIRECT_set(U_PEN_set(uint16_t(style), 10, Colour(kRedPx))))
                    .select(0)
                    .made(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_NULL, Colour(kBlackPx), 0)))
                    .select(1)
                    .made(U_WMRRECTANGLE_set(Rect16(10, 10, 90, 90)));
                file = w.file(true, kSide, kSide);
            } else {
                Emf e;
                e.made(U_EMRCREATEPEN_set(1, logpen_set(uint32_t(style), U_POINT{10, 10}, Colour(kRedPx))))
                    .made(U_EMRSELECTOBJECT_set(1))
                    .made(U_EMRSELECTOBJECT_set(U_NULL_BRUSH))
                    .made(U_EMRRECTANGLE_set(RectL(10, 10, 90, 90)));
                file = e.file(kSide, kSide);
            }
            const DecodedImage img = Play(file);
            const char* what = wmf ? "WMF" : "EMF";
            EXPECT_EQ(At(img, 7, 50), inside ? kWhitePx : kRedPx) << what << " style " << style;
            EXPECT_EQ(At(img, 17, 50), inside ? kRedPx : kWhitePx) << what << " style " << style;
            EXPECT_EQ(At(img, 50, 50), kWhitePx) << what << " style " << style;
        }
    }
}

// ---- Object slots ----------------------------------------------------------------------------------

TEST(MetafileObjects, AnObjectMadeAfterADeleteTakesTheFreedSlot) {
    // WMF: objects take the lowest free slot. The pen lands in 0, red in 1, green in 2; red is
    // deleted, blue takes slot 1 and is the brush slot 1 selects; slot 2 still holds green.
    Wmf wmf;
    wmf.made(U_WMRCREATEPENINDIRECT_set(U_PEN_set(U_PS_NULL, 0, Colour(kBlackPx))))  // slot 0
        .select(0)
        .made(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Colour(kRedPx), 0)))    // 1
        .made(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Colour(kGreenPx), 0)))  // 2
        .made(U_WMRDELETEOBJECT_set(1))
        .made(U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, Colour(kBluePx), 0)))  // 1 again
        .select(1)
        .made(U_WMRRECTANGLE_set(Rect16(0, 0, 50, 100)))
        .select(2)
        .made(U_WMRRECTANGLE_set(Rect16(50, 0, 100, 100)));
    const DecodedImage w = Play(wmf.file(true, kSide, kSide));
    // Blue proves that the new brush went into the freed slot; had it been added behind green,
    // slot 1 would not hold it.
    EXPECT_EQ(At(w, 25, 50), kBluePx);
    // Green proves that the delete left the later slot in place; moving objects down would have
    // put green into slot 1.
    EXPECT_EQ(At(w, 75, 50), kGreenPx);

    // EMF: the record names the slot; a slot deleted and made again holds the new object.
    Emf emf;
    // The red brush is still selected when it is deleted. The second select is what puts the new
    // brush in use, and a player that kept the old object under number 1 would paint red.
    emf.made(U_EMRSELECTOBJECT_set(U_NULL_PEN))
        .made(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, Colour(kRedPx), 0)))
        .made(U_EMRSELECTOBJECT_set(1))
        .made(U_EMRDELETEOBJECT_set(1))
        .made(U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, Colour(kGreenPx), 0)))
        .made(U_EMRSELECTOBJECT_set(1))
        .made(U_EMRRECTANGLE_set(RectL(0, 0, 100, 100)));
    EXPECT_EQ(At(Play(emf.file(kSide, kSide)), 50, 50), kGreenPx);
}

}  // namespace
