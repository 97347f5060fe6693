// Negative, colour replacement, dithering and palettes: exact pixels, palettes, argument errors
// with their texts and sources, undo texts and the progress of the pixel walks.

#include <QList>
#include <QVariantList>

#include "platform/isource/ISPixelOps.h"
#include "tests/imaging/EffectsExtraFixture.h"

namespace {

using ColorTest = EffectsExtraTest;

// Dither(0) and ApplyPalette(9) would be refused for their arguments as well, so the expected text
// shows that the missing picture is noticed first.
TEST_F(ColorTest, EmptyImagesAreRefused) {
    ImgX img;
    const struct {
        const char* member;
        std::function<void()> call;
    } cases[] = {
        {"Negative", [&] { img.Effects().Negative(); }},
        {"ReplaceColor", [&] { img.Effects().ReplaceColor(0, 0); }},
        {"Dither", [&] { img.Effects().Dither(0); }},
        {"ApplyPalette", [&] { img.Effects().ApplyPalette(9); }},
    };
    for (const auto& c : cases)
        EXPECT_PROGRAM_ERROR(c.call(), 5, QStringLiteral("ImgX.Effects.") + c.member, "No Image Data");
}

TEST_F(ColorTest, NegativeInvertsTheChannelsOfItsColour) {
    ImgX img;
    WithUndo(img);
    Make(img, 2, 1, [](int x, int) { return x == 0 ? Rgb{10, 200, 255} : Rgb{0, 1, 2}; });
    // Without an argument the colour is white, as the undo text shows, and all three channels are
    // inverted.
    img.Effects().Negative();
    EXPECT_EQ(All(img), (std::vector<Rgb>{{245, 55, 0}, {255, 254, 253}}));
    EXPECT_EQ(img.UndoText(0), "Negative (255,255,255)");
    // Colours are passed with red in the lowest byte, so 255 is pure red. Each channel is combined
    // by exclusive or with its part of the colour, which is why red returns to 10 and 0 while
    // green and blue stay inverted.
    img.Effects().Negative(255);  // pure red: only the red byte
    EXPECT_EQ(All(img), (std::vector<Rgb>{{10, 55, 0}, {0, 254, 253}}));
    EXPECT_EQ(img.UndoText(0), "Negative (255,0,0)");
    // The bytes are blue 0x0F, green 0 and red 0xF0. Red becomes 10 xor 240 = 250, green stays 55
    // and blue becomes 0 xor 15 = 15.
    img.Effects().Negative(0x0F00F0);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{10 ^ 0xF0, 55, 0x0F}));
    EXPECT_EQ(img.UndoText(0), "Negative (240,0,15)");
    EXPECT_PROGRAM_ERROR(img.Effects().Negative(kBadColour), 5, "ImgX.Effects.Negative",
                         "Bad Color Parameter");
}

TEST_F(ColorTest, NegativeOfAnEightBitPicture) {
    ImgX img;
    MakeFew(img);
    const Rgb p = PixelAt(img, 0, 0);
    img.f_Buffer().ChangeColorDepth(8, false);
    img.Effects().Negative();
    EXPECT_EQ(Depth(img), 24);
    // Exclusive or with 255 equals 255 minus the value, so the expected pixel can be worked out by
    // subtraction.
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b)}));
}

TEST_F(ColorTest, ReplaceColorWithinTheTolerance) {
    // Distances from (100, 100, 100): 0, 3, 4, 765 - 300.
    const std::vector<Rgb> source = {{100, 100, 100}, {101, 99, 101}, {102, 100, 98}, {255, 255, 255}};
    // The distance is the sum of the three absolute channel differences, and the limit itself
    // still matches: (101, 99, 101) is 3 away and is replaced at tolerance 3. At -1 not even the
    // exact colour matches, while 765, or 3 x 255, is the largest distance possible and takes in
    // everything.
    const struct {
        int32_t tolerance;
        std::vector<bool> replaced;
    } cases[] = {
        {0, {true, false, false, false}},   {3, {true, true, false, false}}, {4, {true, true, true, false}},
        {-1, {false, false, false, false}}, {765, {true, true, true, true}},
    };
    for (const auto& c : cases) {
        ImgX img;
        WithUndo(img);
        Make(img, 4, 1, [&](int x, int) { return source[size_t(x)]; });
        // 0x646464 is 100 in each channel. 0x030201 has red in its lowest byte, so it stands for
        // (1, 2, 3).
        img.Effects().ReplaceColor(0x646464, 0x030201, c.tolerance);
        const std::vector<Rgb> got = All(img);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], (c.replaced[i] ? Rgb{1, 2, 3} : source[i]))
                << "tolerance " << c.tolerance << " pixel " << i;
        EXPECT_EQ(img.UndoCount(), 1);  // a new level even when nothing matched
        EXPECT_EQ(img.UndoText(0), "Replace RGB(100,100,100) with RGB(1,2,3)");
    }
}

TEST_F(ColorTest, ReplaceColorRefusesBadColours) {
    ImgX img;
    MakeFew(img);
    EXPECT_PROGRAM_ERROR(img.Effects().ReplaceColor(kBadColour, 0), 5, "ImgX.Effects.ReplaceColor",
                         "Bad Color Parameter");
    // The text is the same for either argument, so each one is tried alone beside a valid colour.
    EXPECT_PROGRAM_ERROR(img.Effects().ReplaceColor(0, kBadColour), 5, "ImgX.Effects.ReplaceColor",
                         "Bad Color Parameter");
}

TEST_F(ColorTest, NegativeAndReplaceColorReportProgressPerWholePercent) {
    ImgX img;
    // Fifty rows make each row two percent, which gives the even steps of EvenPercents with the
    // closing 100.
    MakeCoord(img, 3, 50);
    ProgressLog log;
    log.Attach(img);
    img.Effects().Negative();
    EXPECT_EQ(log.percents, EvenPercents());
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Negating image.");
    // The log only appends, so it must be emptied before the next run is compared.
    log.percents.clear();
    img.Effects().ReplaceColor(0, 0);
    EXPECT_EQ(log.percents, EvenPercents());
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Performing color replacement.");
}

TEST_F(ColorTest, CancelledNegativeReportsAHundredAndKeepsThePicture) {
    ImgX img;
    WithUndo(img);
    MakeCoord(img, 3, 50);
    const std::vector<Rgb> before = All(img);
    ProgressLog log;
    log.cancelAt = 2;
    log.Attach(img);
    EXPECT_PROGRAM_ERROR(img.Effects().Negative(), ImgXErr::Aborted, "ImgX.Effects.Negative",
                         "Operation Aborted");
    // The walk stops at the report of 2, and a closing 100 is still sent before the error reaches
    // the caller.
    EXPECT_EQ(log.percents, (std::vector<int32_t>{0, 2, 100}));
    EXPECT_EQ(All(img), before);
    EXPECT_EQ(img.UndoCount(), 0);
    // cancelAt is still 2, so the replacement below is cancelled at the same point.
    log.percents.clear();
    EXPECT_PROGRAM_ERROR(img.Effects().ReplaceColor(0, 0), ImgXErr::Aborted, "ImgX.Effects.ReplaceColor",
                         "Operation Aborted");
}

TEST_F(ColorTest, DitherToTwoColours) {
    ImgX img;
    WithUndo(img);
    // The chequerboard has exactly two colours, so a palette of two can hold it without loss and
    // the pixels can be compared exactly.
    Make(img, 4, 3, [](int x, int y) { return (x + y) % 2 ? Rgb{250, 10, 10} : Rgb{0, 0, 200}; });
    img.Effects().Dither(2);
    ASSERT_EQ(Depth(img), 8);
    EXPECT_EQ(img.UndoText(0), "Dither to 2 Colors");
    const auto palette = img.f_Buffer().Palette();
    std::vector<uint32_t> used{palette[0], palette[1]};
    // The order of the two entries is not part of the contract, so they are sorted before the
    // comparison.
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used, (std::vector<uint32_t>{0x0000C8, 0xFA0A0A}));  // red << 16 | green << 8 | blue
    for (int i = 2; i < 256; ++i) ASSERT_EQ(palette[size_t(i)], 0u) << i;
    EXPECT_EQ(PixelAt(img, 1, 0), (Rgb{250, 10, 10}));
    EXPECT_EQ(PixelAt(img, 1, 1), (Rgb{0, 0, 200}));
}

TEST_F(ColorTest, DitherRefusesColourCountsOutsideTwoTo256) {
    ImgX img;
    MakeRich(img);
    const QString text = "Invalid value for Colors parameter. Valid values range from 2 to 256.";
    EXPECT_PROGRAM_ERROR(img.Effects().Dither(1), 5, "ImgX.Effects.Dither", text);
    EXPECT_PROGRAM_ERROR(img.Effects().Dither(257), 5, "ImgX.Effects.Dither", text);
    // The refused counts 1 and 257 lie just outside the range; 256 is the upper limit and is
    // accepted.
    img.Effects().Dither(256);
    EXPECT_EQ(Depth(img), 8);
}

TEST_F(ColorTest, ApplyPaletteOfTheFixedCube) {
    ImgX img;
    WithUndo(img);
    Make(img, 3, 1, [](int x, int) {
        static const Rgb c[3] = {{250, 10, 130}, {0, 0, 0}, {255, 255, 255}};
        return c[x];
    });
    img.Effects().ApplyPalette(2);
    ASSERT_EQ(Depth(img), 8);
    const auto palette = img.f_Buffer().Palette();
    EXPECT_EQ(palette[215], 16777215u);
    EXPECT_EQ(palette[0], 0u);
    // The cube has six levels per channel in steps of 51, and the index is red * 36 + green * 6 +
    // blue. Levels 1, 2, 3 give entry 51 with the colour (51, 102, 153), and the last entry, 215,
    // is white.
    EXPECT_EQ(palette[1 * 36 + 2 * 6 + 3], uint32_t(51 << 16 | 102 << 8 | 153));
    // Each channel goes to its nearest level: 250 -> 255, 10 -> 0, and 130 / 51 = 2.55 -> level 3,
    // which is 153.
    EXPECT_EQ(All(img), (std::vector<Rgb>{{255, 0, 153}, {0, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(img.UndoText(0), "Apply Palette");
}

TEST_F(ColorTest, ApplyPaletteOfAGivenPalette) {
    ImgX img;
    Make(img, 3, 1, [](int x, int) {
        static const Rgb c[3] = {{250, 10, 10}, {20, 20, 20}, {10, 240, 10}};
        return c[x];
    });
    // OLE colours: red in the lowest byte.
    img.Effects().ApplyPalette(0, QVariant::fromValue(QList<int32_t>{0x0000FF, 0x000000, 0x00FF00}));
    const auto palette = img.f_Buffer().Palette();
    // The bytes change places on the way in: the caller's colours have red lowest, while the
    // stored palette has it highest.
    EXPECT_EQ(palette[0], 0xFF0000u);  // stored red << 16
    EXPECT_EQ(palette[2], 0x00FF00u);
    EXPECT_EQ(All(img), (std::vector<Rgb>{{255, 0, 0}, {0, 0, 0}, {0, 255, 0}}));

    // More than 256 colours: the first 256 are used.
    QList<int32_t> many;
    // Values 0 to 255 fill only the lowest byte, so they are shades of red; the 44 entries after
    // them are white.
    for (int i = 0; i < 300; ++i) many.append(i < 256 ? i : 0xFFFFFF);
    ImgX big;
    MakeFlat(big, 2, 2, {255, 255, 255});
    big.Effects().ApplyPalette(0, QVariant::fromValue(many));
    EXPECT_EQ(big.f_Buffer().Palette()[255], 255u << 16);
    // White would be matched exactly if the entries past 256 counted. Among the reds, green and
    // blue are equally far off everywhere, so the full red is nearest.
    EXPECT_EQ(PixelAt(big, 0, 0), (Rgb{255, 0, 0}));  // white itself is not among them
}

TEST_F(ColorTest, ApplyPaletteRefusals) {
    ImgX img;
    MakeFew(img);
    const QString source = "ImgX.Effects.ApplyPalette";
    const QString notArray = "Palette parameter is not valid.  It must be an array of long integers.";
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyPalette(3), 5, source,
                         "Invalid value for PaletteType parameter.");
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyPalette(-1), 5, source,
                         "Invalid value for PaletteType parameter.");
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyPalette(0), 5, source, notArray);
    // The element type matters as well as the shape: a list of variants and a list of doubles are
    // refused like a missing palette, although both are lists.
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyPalette(0, QVariantList{1, 2}), 5, source, notArray);
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyPalette(0, QVariant::fromValue(QList<double>{1.0})), 5, source,
                         notArray);
    // An empty list has the right type and therefore gets a text of its own.
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyPalette(0, QVariant::fromValue(QList<int32_t>{})), 5, source,
                         "Palette array contains no data.");
    // A bad colour inside the list is reported under the source of the colour conversion and not
    // under that of ApplyPalette. The valid 0 before it does not save the call.
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyPalette(0, QVariant::fromValue(QList<int32_t>{0, kBadColour})), 5,
                         "ImgX_ExtractRGB", "Bad Color Parameter");
    // A true-colour screen keeps no system palette.
    EXPECT_PROGRAM_ERROR(img.Effects().ApplyPalette(1), 5, source, "Device does not support palettes.");
    // The depth is still 24 after all these calls, so none of the refusals left the picture
    // converted to a palette.
    EXPECT_EQ(Depth(img), 24);
}

}  // namespace
