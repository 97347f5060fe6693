// Convolution kernels, colour matrices, emboss and colourising: known kernels and matrices, exact
// relief and HSL arithmetic, argument errors with their texts and sources, undo texts and the
// progress of the pixel walks.

#include "platform/isource/ISPixelOps.h"
#include "tests/imaging/EffectsExtraFixture.h"

namespace {

using FilterTest = EffectsExtraTest;
using DoubleArray = ImgX_Effects::DoubleArray;

DoubleArray Kernel(int32_t nx, int32_t ny, std::vector<double> values) {
    return DoubleArray{{{0, nx - 1}, {0, ny - 1}}, std::move(values)};
}

TEST_F(FilterTest, EmptyImagesAreRefused) {
    ImgX img;
    const struct {
        const char* member;
        std::function<void()> call;
    } cases[] = {
        {"ApplyFilter", [&] { img.Effects().ApplyFilter({}); }},
        {"ApplyMatrix", [&] { img.Effects().ApplyMatrix({}, 1, 0); }},
        {"Emboss", [&] { img.Effects().Emboss(0, 0, 0, 0); }},
        {"Colorize", [&] { img.Effects().Colorize(0, false, false, false); }},
    };
    for (const auto& c : cases)
        EXPECT_PROGRAM_ERROR(c.call(), 5, QStringLiteral("ImgX.Effects.") + c.member, "No Image Data");
}

TEST_F(FilterTest, ApplyFilterRefusesKernelsWithoutTwoOddCounts) {
    ImgX img;
    MakeFew(img);
    ProgressLog log;
    log.Attach(img);
    const QString text =
        "Filter must contain a 2 dimensional array of Doubles where each dimension has an odd number of "
        "elements.";
    const DoubleArray bad[] = {
        {},                                       // never allocated
        {{{0, 2}}, {1, 1, 1}},                    // one index
        Kernel(3, 2, std::vector<double>(6, 1)),  // an even count
        Kernel(2, 3, std::vector<double>(6, 1)),
        Kernel(3, 3, std::vector<double>(4, 1)),  // elements that do not fill the bounds
    };
    for (const auto& k : bad)
        EXPECT_PROGRAM_ERROR(img.Effects().ApplyFilter(k), 5, "ImgX.Effects.ApplyFilter", text);
    EXPECT_TRUE(log.percents.empty());  // refused before any progress
}

TEST_F(FilterTest, ApplyFilterWithKnownKernels) {
    ImgX img;
    WithUndo(img);
    MakeCoord(img, 5, 4);
    img.Effects().ApplyFilter(Kernel(1, 1, {1}));
    for (int x = 0; x < 5; ++x) EXPECT_EQ(PixelAt(img, x, 2), Coord(x, 2));
    EXPECT_EQ(img.UndoText(0), "Apply Filter");

    // Element (0, 0) of a 3 x 1 kernel weighs the left neighbour: the picture moves one right,
    // the left column repeating the edge.
    img.Effects().ApplyFilter(Kernel(3, 1, {1, 0, 0}), 1, "Shift");
    EXPECT_EQ(img.UndoText(0), "Shift");
    EXPECT_EQ(PixelAt(img, 0, 1), Coord(0, 1));
    EXPECT_EQ(PixelAt(img, 3, 1), Coord(2, 1));
    // A 1 x 3 kernel works on columns: (0, 2) weighs the pixel below.
    ImgX tall;
    MakeCoord(tall, 3, 5);
    tall.Effects().ApplyFilter(Kernel(1, 3, {0, 0, 1}));
    EXPECT_EQ(PixelAt(tall, 1, 1), Coord(1, 2));
    EXPECT_EQ(PixelAt(tall, 1, 4), Coord(1, 4));

    // A 3 x 5 box divided by k.
    ImgX flat;
    MakeFlat(flat, 6, 6, {30, 60, 90});
    flat.Effects().ApplyFilter(Kernel(3, 5, std::vector<double>(15, 1)), 15);
    for (const Rgb& p : All(flat)) ASSERT_EQ(p, (Rgb{30, 60, 90}));
    // Doubling, limited to 255.
    flat.Effects().ApplyFilter(Kernel(1, 1, {2}));
    EXPECT_EQ(PixelAt(flat, 0, 0), (Rgb{60, 120, 180}));
    flat.Effects().ApplyFilter(Kernel(1, 1, {3}));
    EXPECT_EQ(PixelAt(flat, 0, 0), (Rgb{180, 255, 255}));
}

TEST_F(FilterTest, ApplyMatrixKnownMatricesAndRefusals) {
    ImgX img;
    WithUndo(img);
    MakeFlat(img, 3, 2, {10, 20, 30});
    // Output channel i from input j at element i + 3 j: red and blue change places.
    const DoubleArray swap = Kernel(3, 3, {0, 0, 1, 0, 1, 0, 1, 0, 0});
    img.Effects().ApplyMatrix(swap);
    EXPECT_EQ(PixelAt(img, 2, 1), (Rgb{30, 20, 10}));
    EXPECT_EQ(img.UndoText(0), "Apply Matrix");
    // Only red, the others 0.
    img.Effects().ApplyMatrix(Kernel(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), 1, 1, true);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{30, 0, 0}));
    // Sums divided by k: red = (r + g + b) / 3.
    ImgX mix;
    MakeFlat(mix, 2, 2, {10, 20, 33});
    mix.Effects().ApplyMatrix(Kernel(3, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0}), 3, 1);
    EXPECT_EQ(PixelAt(mix, 1, 1), (Rgb{21, 20, 33}));

    const QString source = "ImgX.Effects.ApplyMatrix";
    for (int32_t channels : {0, 8, -1})
        EXPECT_PROGRAM_ERROR(img.Effects().ApplyMatrix(swap, 1, channels), 5, source,
                             "Invalid Value for Channels Parameter.");
    const QString text = "Matrix must contain a 3 by 3 array of Doubles.";
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyMatrix(Kernel(3, 4, std::vector<double>(12, 0))), 5, source,
                         text);
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyMatrix({}), 5, source, text);
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyMatrix(DoubleArray{{{0, 8}}, std::vector<double>(9, 0)}), 5,
                         source, text);
    // Bounds need not start at 0.
    img.Effects().ApplyMatrix(DoubleArray{{{1, 3}, {1, 3}}, {0, 0, 1, 0, 1, 0, 1, 0, 0}});
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{0, 0, 30}));
}

TEST_F(FilterTest, ApplyFilterAndMatrixOnEightBitPictures) {
    ImgX img;
    MakeFew(img);
    const Rgb p = PixelAt(img, 3, 2);
    img.f_Buffer().ChangeColorDepth(8, false);
    img.Effects().ApplyMatrix(Kernel(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(Depth(img), 24);
    EXPECT_EQ(PixelAt(img, 3, 2), p);
    img.f_Buffer().ChangeColorDepth(8, false);
    img.Effects().ApplyFilter(Kernel(1, 1, {1}));
    EXPECT_EQ(Depth(img), 24);
    EXPECT_EQ(PixelAt(img, 3, 2), p);
}

TEST_F(FilterTest, EmbossOfAFlatPictureShowsTheBaseColourAndALighterBorder) {
    ImgX img;
    WithUndo(img);
    MakeFlat(img, 5, 4, {90, 90, 90});
    img.Effects().Emboss(0, 1, 0x10F080);  // base red 0x80, green 0xF0, blue 0x10
    EXPECT_EQ(img.UndoText(0), "Emboss");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(PixelAt(img, x, y), (y < 3 ? Rgb{0x80, 0xF0, 0x10} : Rgb{0xC0, 0xFF, 0x50}))
                << x << "," << y;

    ImgX corner;
    MakeFlat(corner, 4, 3, {90, 90, 90});
    corner.Effects().Emboss(-1, 1, 0x101010);
    EXPECT_EQ(PixelAt(corner, 2, 0), (Rgb{16, 16, 16}));
    EXPECT_EQ(PixelAt(corner, 0, 0), (Rgb{80, 80, 80}));  // left border column
    EXPECT_EQ(PixelAt(corner, 3, 2), (Rgb{80, 80, 80}));  // bottom border row
}

TEST_F(FilterTest, EmbossDifferencesOfGreyNeighbours) {
    // Grey rows keep their grey value: row y is 10 y + 20 (x = 0) or 10 y + 60 (x = 1).
    ImgX img;
    Make(img, 2, 4, [](int x, int y) {
        const uint8_t v = uint8_t(10 * y * (y + 1) + 20 + 40 * x);
        return Rgb{v, v, v};
    });
    img.Effects().Emboss(1, -1, 0x646464, 3, 7);  // red and green selected, blue 7
    // Pixel (0, y) for y >= 1: d = grey(0, y) - grey(1, y - 1).
    for (int y = 1; y < 4; ++y) {
        const int d = (10 * y * (y + 1) + 20) - (10 * (y - 1) * y + 60);
        const uint8_t v = uint8_t(std::clamp(100 + d, 0, 255));
        EXPECT_EQ(PixelAt(img, 0, y), (Rgb{v, v, 7})) << y;
    }
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{164, 164, 7}));  // top border row
    EXPECT_EQ(PixelAt(img, 1, 2), (Rgb{164, 164, 7}));  // right border column
}

TEST_F(FilterTest, EmbossOtherChannelsAndQuietReturns) {
    ImgX img;
    WithUndo(img);
    MakeFlat(img, 3, 3, {10, 20, 30});
    img.Effects().Emboss(1, 0, 0x000080, 1, 0);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{128, 0, 0}));
    ImgX keep;
    MakeFlat(keep, 3, 3, {10, 20, 30});
    keep.Effects().Emboss(1, 0, 0x000080, 1, 300);
    EXPECT_EQ(PixelAt(keep, 0, 0), (Rgb{128, 20, 30}));

    const int levels = img.UndoCount();
    img.Effects().Emboss(1, 0, kBadColour, 8);  // no colour bit: quiet, even with a bad colour
    img.Effects().Emboss(0, 0, 0);
    EXPECT_EQ(img.UndoCount(), levels);
    const QString source = "ImgX.Effects.Emboss";
    EXPECT_PROGRAM_ERROR(img.Effects().Emboss(0, 1, kBadColour), 5, source, "Bad BaseColor Parameter");
    EXPECT_PROGRAM_ERROR(img.Effects().Emboss(2, 0, 0), 5, source, "Valid Offsets are -1, 0, and +1");
    EXPECT_PROGRAM_ERROR(img.Effects().Emboss(0, -2, 0), 5, source, "Valid Offsets are -1, 0, and +1");
    EXPECT_PROGRAM_ERROR(img.Effects().Emboss(5, 5, kBadColour), 5, source, "Bad BaseColor Parameter");
}

TEST_F(FilterTest, ColorizeHueSaturationAndLightness) {
    ImgX img;
    WithUndo(img);
    Make(img, 3, 1, [](int x, int) {
        static const Rgb c[3] = {{0, 0, 255}, {128, 128, 128}, {40, 80, 120}};
        return c[x];
    });
    img.Effects().Colorize(kBadColour, false, false, false);  // nothing asked: quiet
    EXPECT_EQ(img.UndoCount(), 0);
    img.Effects().Colorize(0x0000FF);  // hue of pure red
    EXPECT_EQ(img.UndoText(0), "Colorize");
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(img, 1, 0), (Rgb{128, 128, 128}));  // grey keeps saturation 0
    EXPECT_EQ(PixelAt(img, 2, 0), (Rgb{120, 40, 40}));    // same lightness and saturation, red hue

    ImgX sat;
    MakeFlat(sat, 1, 1, {128, 128, 128});
    sat.Effects().Colorize(0x0000FF, true, true);  // a grey pixel takes the target's hue and saturation
    EXPECT_EQ(PixelAt(sat, 0, 0), (Rgb{255, 1, 1}));
    ImgX satOnly;
    MakeFlat(satOnly, 1, 1, {128, 128, 128});
    satOnly.Effects().Colorize(0xFF0000, false, true);  // blue target: hue 4 for a grey pixel
    EXPECT_EQ(PixelAt(satOnly, 0, 0), (Rgb{1, 1, 255}));

    ImgX light;
    MakeCoord(light, 4, 3);
    light.Effects().Colorize(0xFFFFFF, false, false, true);
    for (const Rgb& p : All(light)) ASSERT_EQ(p, (Rgb{255, 255, 255}));
    ImgX grey;
    MakeFlat(grey, 2, 2, {10, 200, 30});
    grey.Effects().Colorize(0x808080, true, true);  // a grey target: hue 0, saturation 0
    EXPECT_EQ(PixelAt(grey, 0, 0), (Rgb{105, 105, 105}));

    EXPECT_PROGRAM_ERROR(img.Effects().Colorize(kBadColour), 5, "ImgX.Effects.Colorize",
                         "Bad Color Parameter");
}

TEST_F(FilterTest, ColorizeLeavesAnEightBitImageAloneUntilItCommits) {
    ImgX img;
    MakeFew(img);
    img.f_Buffer().ChangeColorDepth(8, false);
    img.Effects().Colorize(0x0000FF);
    EXPECT_EQ(Depth(img), 24);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{255, 0, 0}));
}

TEST_F(FilterTest, PixelWalksReportEveryWholePercentAndCancel) {
    ImgX img;
    WithUndo(img);
    MakeCoord(img, 4, 50);
    ProgressLog log;
    log.Attach(img);
    img.Effects().Colorize(0x00FF00);
    EXPECT_EQ(log.percents, EvenPercents());
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Colorizing image.");
    const std::vector<Rgb> before = All(img);
    const int levels = img.UndoCount();

    log.percents.clear();
    log.cancelAt = 2;
    EXPECT_PROGRAM_ERROR(img.Effects().Colorize(0x0000FF), ImgXErr::Aborted, "ImgX.Effects.Colorize",
                         "Operation Aborted");
    EXPECT_EQ(log.percents, (std::vector<int32_t>{0, 2, 100}));
    EXPECT_EQ(All(img), before);
    EXPECT_EQ(img.UndoCount(), levels);

    log.percents.clear();
    EXPECT_PROGRAM_ERROR(img.Effects().Emboss(0, 1, 0), ImgXErr::Aborted, "ImgX.Effects.Emboss",
                         "Operation Aborted");
    EXPECT_EQ(log.percents, (std::vector<int32_t>{0, 2, 100}));
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Embossing image.");
}

TEST_F(FilterTest, PixelWalksDoNotDependOnTheNumberOfThreads) {
    ExpectSameOnAnyNumberOfThreads(
        [](ImgX& img) {
            img.Effects().Colorize(0x3080F0, true, true);
            img.Effects().Emboss(1, 1, 0x808080, 5);
        },
        640, 480);
}

}  // namespace

namespace {

// The effects that hand their work to the library start a progress run; a cancel at its first
// report ends them with the member's source and ".f_StartProgress", the picture kept.
TEST_F(FilterTest, LibraryEffectsCancelledAtTheStart) {
    ImgX top;
    MakeFlat(top, 2, 2, {1, 2, 3});
    const struct {
        const char* member;
        std::function<void(ImgX&)> call;
    } cases[] = {
        {"Crop", [](ImgX& i) { i.Effects().Crop(1, 1, 2, 2); }},
        {"ResizeCanvas", [](ImgX& i) { i.Effects().ResizeCanvas(9, 9, 0); }},
        {"Skew", [](ImgX& i) { i.Effects().Skew(0, 3, 0); }},
        {"Overlay", [&](ImgX& i) { i.Effects().Overlay(&top, 1, 1); }},
        {"Dither", [](ImgX& i) { i.Effects().Dither(4); }},
        {"ApplyPalette", [](ImgX& i) { i.Effects().ApplyPalette(2); }},
        {"ApplyFilter", [](ImgX& i) { i.Effects().ApplyFilter(Kernel(1, 1, {1})); }},
        {"ApplyMatrix", [](ImgX& i) { i.Effects().ApplyMatrix(Kernel(3, 3, std::vector<double>(9, 0))); }},
    };
    for (const auto& c : cases) {
        ImgX img;
        WithUndo(img);
        MakeCoord(img, 6, 5);
        const auto before = All(img);
        ProgressLog log;
        log.cancelAt = 0;
        log.Attach(img);
        EXPECT_PROGRAM_ERROR(c.call(img), ImgXErr::Aborted,
                             QStringLiteral("ImgX.Effects.") + c.member + QStringLiteral(".f_StartProgress"),
                             "Operation Aborted");
        EXPECT_EQ(log.percents, (std::vector<int32_t>{0, 100})) << c.member;
        EXPECT_EQ(All(img), before) << c.member;
        EXPECT_EQ(img.UndoCount(), 0) << c.member;
        // Without the cancel the run ends at 100 and the picture changes.
        log.percents.clear();
        log.cancelAt = -1;
        c.call(img);
        EXPECT_EQ(log.percents.back(), 100) << c.member;
        EXPECT_EQ(img.UndoCount(), 1) << c.member;
    }
}

}  // namespace
