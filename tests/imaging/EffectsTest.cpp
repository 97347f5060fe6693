// The effects of picture clips on the image object: blur, sharpen, brightness and contrast,
// flips, grey scale, resize and rotate, with their texts and errors.

#include <vector>

#include "platform/isource/ISource.h"
#include "src/imaging/ImgX_Effects.h"
#include "tests/imaging/ImagingFixture.h"

namespace {

// Adds small pictures to those of ImagingTest. MakeSix gives each pixel its own red value from 1
// to 6, so an expected layout can be written as a row of R calls, read left to right and top to
// bottom; MakeEightBit gives a picture on which a change of depth can be seen.
class EffectsTest : public ImagingTest {
protected:
    // 3 x 2:  A B C / D E F
    static void MakeSix(ImgX& img) {
        // Static, so the lambda below can use it without a capture. Pixel 1,1 reads index 1 x 3 +
        // 1 = 4, which is red 5.
        static const Rgb six[6] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
        Make(img, 3, 2, [](int x, int y) { return six[y * 3 + x]; });
    }
    static Rgb R(uint8_t v) { return Rgb{v, 0, 0}; }
    static int Depth(ImgX& img) { return img.Attrib(ixaBitsPerPixel).toInt(); }
    static void MakeEightBit(ImgX& img) {
        MakeFew(img);
        img.f_Buffer().ChangeColorDepth(8, false);
        // A failed ASSERT leaves only this helper, not the test that called it, and needs a
        // function that returns void.
        ASSERT_EQ(Depth(img), 8);
    }
};

}  // namespace

TEST_F(EffectsTest, EffectsObjectIsTheSameOnEveryCall) {
    ImgX img;
    // Addresses are compared, so a second, equal object would not pass: the image has one effects
    // object, which points back to it.
    EXPECT_EQ(&img.Effects(), &img.Effects());
    EXPECT_EQ(img.Effects().GetImgX(), &img);
}

TEST_F(EffectsTest, EmptyImagesAreRefused) {
    ImgX img;
    const struct {
        const char* member;
        std::function<void()> call;
    } cases[] = {
        {"Blur", [&] { img.Effects().Blur(0); }},  // refused before the strength is looked at
        {"Brightness", [&] { img.Effects().Brightness(10); }},
        {"Contrast", [&] { img.Effects().Contrast(10); }},
        {"Flip", [&] { img.Effects().Flip(0); }},
        {"GrayScale", [&] { img.Effects().GrayScale(); }},
        {"Resize", [&] { img.Effects().Resize(10); }},
        {"Rotate", [&] { img.Effects().Rotate(90); }},
        {"Sharpen", [&] { img.Effects().Sharpen(10); }},
    };
    for (const auto& c : cases)
        EXPECT_PROGRAM_ERROR(c.call(), 5, QStringLiteral("ImgX.Effects.") + c.member, "No Image Data");
    // Sharpen with no strength returns before it looks at the picture.
    EXPECT_NO_THROW(img.Effects().Sharpen(0));
}

TEST_F(EffectsTest, NoStrengthChangesNothing) {
    ImgX img;
    MakeRich(img);
    int changed = 0;
    img.Changed = [&] { ++changed; };
    img.LetIsChanged(false);
    const ImgX_Buffer* before = &img.f_Buffer();
    img.Effects().Blur(0);
    // A negative strength counts as none, like zero: no new buffer, no Changed event, no change
    // flag.
    img.Effects().Sharpen(-3);
    EXPECT_EQ(&img.f_Buffer(), before);
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(img.IsChanged());
}

TEST_F(EffectsTest, BlurAndSharpenKeepFlatPicturesAndSpreadASpotSymmetrically) {
    for (bool sharpen : {false, true}) {
        ImgX flat;
        Make(flat, 9, 7, [](int, int) { return Rgb{40, 90, 200}; });
        sharpen ? flat.Effects().Sharpen(80) : flat.Effects().Blur(80);
        for (const Rgb& p : All(flat)) ASSERT_EQ(p, (Rgb{40, 90, 200})) << sharpen;

        ImgX spot;
        // The spot sits on the middle pixel of 21 x 21, so column x mirrors to 20 - x and a
        // lopsided filter shows. The values 220 and 100 leave room on both sides, so the changes
        // tested below are not hidden at 0 or 255.
        Make(spot, 21, 21, [](int x, int y) {
            return x == 10 && y == 10 ? Rgb{220, 220, 220} : Rgb{100, 100, 100};
        });
        int changed = 0;
        spot.Changed = [&] { ++changed; };
        sharpen ? spot.Effects().Sharpen(100) : spot.Effects().Blur(100);
        EXPECT_EQ(changed, 1);
        EXPECT_TRUE(spot.IsChanged());
        ImgXByteArray a = Pixels(spot);
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 21; ++x) {
                ASSERT_EQ(a(0, x, y), a(0, 20 - x, y)) << x << "," << y;
                ASSERT_EQ(a(0, x, y), a(0, x, 20 - y)) << x << "," << y;
            }
        if (sharpen) {
            // Sharpening pushes the spot and its neighbour apart, blurring draws them together.
            EXPECT_GT(a(0, 10, 10), 220);
            EXPECT_LT(a(0, 11, 10), 100);
        } else {
            EXPECT_LT(a(0, 10, 10), 220);
            EXPECT_GT(a(0, 11, 10), 100);
        }
    }
}

TEST_F(EffectsTest, StrengthAboveAHundredCountsAsAHundred) {
    ImgX a, b;
    MakeRich(a);
    MakeRich(b);
    a.LetUndoCount(5);
    a.Effects().Blur(250);
    b.Effects().Blur(100);
    EXPECT_EQ(All(a), All(b));
    EXPECT_EQ(a.UndoText(0), "Blur 100%");
}

TEST_F(EffectsTest, BrightnessAndContrastKnownValuesAndRanges) {
    struct Case {
        // Chooses the method. The two numbers are passed in that method's own order, brightness
        // first for Brightness and contrast first for Contrast; the undo text follows the same
        // order and leaves out a second value of 0.
        bool contrastMember;
        int first, second;
        uint8_t in, out;
        const char* undo;
    };
    // Brightness 20 adds a fifth of 255, 100 + 51 = 151. Contrast spreads values away from 128,
    // which itself stays, and at -100 pulls 10 onto it. With contrast 50 and brightness 10 the
    // brightness comes first: 100 rises to about 125 and ends at 123, while contrast first would
    // give 61 and then about 86.
    const Case cases[] = {
        {false, 20, 0, 100, 151, "Brightness: 20"}, {false, 20, -5, 100, 149, "Brightness: 20  Contrast: -5"},
        {false, 0, 0, 77, 77, "Brightness: 0"},     {true, 50, 0, 100, 61, "Contrast: 50"},
        {true, 30, 0, 128, 128, "Contrast: 30"},    {true, 50, 10, 100, 123, "Contrast: 50  Brightness: 10"},
        {true, -100, 0, 10, 128, "Contrast: -100"},
    };
    for (const auto& c : cases) {
        ImgX img;
        Make(img, 2, 1, [&](int x, int) { return x == 0 ? Rgb{c.in, c.in, c.in} : Rgb{0, 0, 0}; });
        img.LetUndoCount(5);
        if (c.contrastMember)
            img.Effects().Contrast(c.first, c.second);
        else
            img.Effects().Brightness(c.first, c.second);
        EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{c.out, c.out, c.out})) << c.undo;
        EXPECT_EQ(img.UndoText(0), c.undo);
    }
    ImgX img;
    MakeRich(img);
    const QString brightnessRange = "Brightness must be in the range of -100 to 100";
    const QString contrastRange = "Contrast must be in the range of -100 to 100";
    EXPECT_PROGRAM_ERROR(img.Effects().Contrast(150, 0), 5, "ImgX.Effects.Contrast", contrastRange);
    EXPECT_PROGRAM_ERROR(img.Effects().Contrast(0, 150), 5, "ImgX.Effects.Contrast", brightnessRange);
    // With both values out of range the brightness is reported, so it is checked first even in
    // Contrast. The source names the method called, the text names the bad value.
    EXPECT_PROGRAM_ERROR(img.Effects().Contrast(150, 150), 5, "ImgX.Effects.Contrast", brightnessRange);
    EXPECT_PROGRAM_ERROR(img.Effects().Brightness(-101), 5, "ImgX.Effects.Brightness", brightnessRange);
    EXPECT_PROGRAM_ERROR(img.Effects().Brightness(0, 101), 5, "ImgX.Effects.Brightness", contrastRange);
}

TEST_F(EffectsTest, FlipsMirrorAndGiveTwentyFourBits) {
    ImgX img;
    MakeSix(img);
    img.LetUndoCount(5);
    img.Effects().Flip(0);
    EXPECT_EQ(All(img), (std::vector<Rgb>{R(3), R(2), R(1), R(6), R(5), R(4)}));
    EXPECT_EQ(img.UndoText(0), "Flip Horizontal");
    // Works on the picture already flipped, 3 2 1 / 6 5 4, and swaps its rows. Undo text 0 is then
    // this newest step.
    img.Effects().Flip(1);
    EXPECT_EQ(All(img), (std::vector<Rgb>{R(6), R(5), R(4), R(3), R(2), R(1)}));
    EXPECT_EQ(img.UndoText(0), "Flip Vertical");
    EXPECT_PROGRAM_ERROR(img.Effects().Flip(2), 5, "ImgX.Effects.Flip", "Invalid Direction Parameter");

    ImgX eight;
    MakeEightBit(eight);
    const auto before = All(eight);
    eight.Effects().Flip(1);
    EXPECT_EQ(Depth(eight), 24);
    const auto after = All(eight);
    const int w = eight.Width(), h = eight.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(after[size_t(y * w + x)], before[size_t((h - 1 - y) * w + x)]);
}

TEST_F(EffectsTest, GrayScaleStaysTwentyFourBits) {
    ImgX img;
    Make(img, 2, 1, [](int x, int) { return x == 0 ? Rgb{255, 0, 0} : Rgb{10, 200, 30}; });
    img.LetUndoCount(5);
    img.Effects().GrayScale();
    EXPECT_EQ(Depth(img), 24);
    // 0.299 x 255 is 76.2 and gives 76, while the next sum, 123.8, gives 124: the weighted sum is
    // rounded, not cut off.
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{76, 76, 76}));
    EXPECT_EQ(PixelAt(img, 1, 0), (Rgb{124, 124, 124}));  // 0.299 x 10 + 0.587 x 200 + 0.114 x 30
    EXPECT_EQ(img.UndoText(0), "Gray Scale");
}

TEST_F(EffectsTest, ResizeSizeArithmetic) {
    struct Case {
        // A new height of 0 or less counts as not given. The new width then sets the longer side
        // and the other follows in proportion: 400 x 300 with 200 gives 300 x 200 / 400 = 150.
        int w, h, newWidth, newHeight;
        int expectW, expectH;
    };
    const Case cases[] = {
        {400, 300, 200, 0, 200, 150},                         // landscape: the width is the longer side
        {300, 400, 200, 0, 150, 200},                         // portrait: the height is
        {100, 100, 200, 0, 200, 200},                         // square, enlarged
        {8, 3, 4, 0, 4, 2},                                   // 1.5 rounds to 2
        {8, 5, 4, 0, 4, 2},                                   // 2.5 rounds half to even
        {5, 8, 4, 0, 2, 4},           {40, 1, 10, 0, 10, 1},  // a sliver keeps one pixel across
        {100, 100, 50, 500, 50, 500},                         // both sides given
        {7, 3, 7, -1, 7, 3},
    };
    for (const auto& c : cases) {
        ImgX img;
        Make(img, c.w, c.h, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 9}; });
        img.LetUndoCount(5);
        img.Effects().Resize(c.newWidth, c.newHeight);
        EXPECT_EQ(img.Width(), c.expectW) << c.w << "x" << c.h << " -> " << c.newWidth << "," << c.newHeight;
        EXPECT_EQ(img.Height(), c.expectH) << c.w << "x" << c.h << " -> " << c.newWidth << "," << c.newHeight;
        EXPECT_EQ(img.UndoText(0), QStringLiteral("Resize %1 X %2").arg(c.expectW).arg(c.expectH));
    }
    ImgX img;
    MakeRich(img);
    EXPECT_PROGRAM_ERROR(img.Effects().Resize(0), 5, "ImgX.Effects.Resize", "Invalid Width Parameter");
    EXPECT_PROGRAM_ERROR(img.Effects().Resize(-4, 10), 5, "ImgX.Effects.Resize", "Invalid Width Parameter");
    // The 32-bit product of a side and the new width overflows.
    EXPECT_PROGRAM_ERROR(img.Effects().Resize(100000000), ErrNo::Overflow, "ImgX.Effects.Resize", "Overflow");
    // A picture beyond what memory holds is refused as memory that cannot be had; the image stays.
    EXPECT_PROGRAM_ERROR(img.Effects().Resize(100000, 100000), int32_t(0x8004028D),
                         "ImgX.Effects.Resize.GlobalAlloc", "Out Of Memory");
    EXPECT_EQ(img.Width(), 37);
}

TEST_F(EffectsTest, ResizeChoosesItsScaler) {
    // Shrinking both ways with Decimate averages areas; anything else goes through the resizer.
    const int w = 37, h = 23;
    struct Case {
        int newW, newH;
        bool decimate;
        bool expectDecimate;
    };
    // The decimate flag counts only when both sides shrink: 37 x 23 to 10 x 50 grows in height, so
    // it takes the resizer even with the flag set.
    const Case cases[] = {
        {10, 7, true, true}, {10, 7, false, false}, {10, 50, true, false}, {60, 30, true, false}};
    for (const auto& c : cases) {
        ImgX img;
        MakeRich(img, w, h);
        ImgXByteArray src = Pixels(img);
        // Three bytes a pixel with no padding at the row ends, the layout that Pixels gives back,
        // so the two can be compared byte for byte.
        PixelBytes expected(size_t(c.newW) * c.newH * 3);
        if (c.expectDecimate)
            ASSERT_TRUE(isource::ISDecimateRGB(src.Data.data(), w, h, expected.data(), c.newW, c.newH));
        else
            ASSERT_TRUE(isource::ISResizeRGB(src.Data.data(), w, h, expected.data(), c.newW, c.newH));
        img.Effects().Resize(c.newW, c.newH, c.decimate);
        EXPECT_EQ(Pixels(img).Data, expected) << c.newW << "x" << c.newH << " " << c.decimate;
    }
}

TEST_F(EffectsTest, RotateQuarterTurnsAreClockwiseAndAddUp) {
    ImgX img;
    MakeSix(img);
    img.LetUndoCount(5);
    img.Effects().Rotate(90);
    // A B C / D E F turned clockwise: D A / E B / F C.
    EXPECT_EQ(img.Width(), 2);
    EXPECT_EQ(img.Height(), 3);
    // The old left column, read from the bottom up, becomes the top row: 4, 1.
    EXPECT_EQ(All(img), (std::vector<Rgb>{R(4), R(1), R(5), R(2), R(6), R(3)}));
    EXPECT_EQ(img.UndoText(0), "Rotate 90.0 Degrees");
    // 90 and 270 make a full turn, so the six pixels are back in their places; the two turns of 90
    // that follow must match one of 180.
    img.Effects().Rotate(270);
    EXPECT_EQ(All(img), (std::vector<Rgb>{R(1), R(2), R(3), R(4), R(5), R(6)}));
    img.Effects().Rotate(90);
    img.Effects().Rotate(90);
    ImgX half;
    MakeSix(half);
    half.Effects().Rotate(180);
    EXPECT_EQ(All(img), All(half));
    EXPECT_EQ(All(half), (std::vector<Rgb>{R(6), R(5), R(4), R(3), R(2), R(1)}));

    ImgX minus;
    MakeSix(minus);
    minus.LetUndoCount(5);
    minus.Effects().Rotate(-90);
    ImgX plus;
    MakeSix(plus);
    plus.Effects().Rotate(270);
    EXPECT_EQ(All(minus), All(plus));
    EXPECT_EQ(minus.Width(), 2);
    EXPECT_EQ(minus.UndoText(0), "Rotate 270.0 Degrees");

    ImgX big;
    Make(big, 64, 48, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 0}; });
    big.Effects().Rotate(90);
    EXPECT_EQ(big.Width(), 48);
    EXPECT_EQ(big.Height(), 64);
}

TEST_F(EffectsTest, RotateFreeAnglesGrowThePictureWithTheBackColour) {
    // 360 is a full turn and 0.04 rounds to no tenth of a degree. The pixels stay, yet the call
    // still leaves an undo entry, unlike Skew with no offset.
    for (float zero : {0.f, 360.f, 0.04f}) {
        ImgX img;
        MakeRich(img);
        const auto before = All(img);
        img.LetUndoCount(5);
        img.Effects().Rotate(zero);
        EXPECT_EQ(All(img), before) << zero;
        EXPECT_EQ(img.UndoText(0), "Rotate 0.0 Degrees");
    }
    ImgX img;
    Make(img, 60, 40, [](int, int) { return Rgb{10, 200, 30}; });
    img.Effects().Rotate(33, 0x0000FF);  // red
    // Sizes are rounded up, 72.1 to 73 and 66.2 to 67, so 72,66 is the last pixel and 36,33 the
    // middle one.
    EXPECT_EQ(img.Width(), 73);          // 60 cos 33 + 40 sin 33 = 72.1
    EXPECT_EQ(img.Height(), 67);         // 60 sin 33 + 40 cos 33 = 66.2
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(img, 72, 66), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(img, 36, 33), (Rgb{10, 200, 30}));
    EXPECT_EQ(Depth(img), 24);
}

TEST_F(EffectsTest, RotateRoundsToTenthsOfADegree) {
    const struct {
        // Halves go to the even tenth: 45.25 is 452.5 tenths and becomes 452. 45.35 has no exact
        // float and the nearest one is slightly below, so it gives 45.3. Whole turns are taken
        // off: -0.5 becomes 359.5, and 3690 - 10 x 360 leaves 90.
        float degrees;
        const char* undo;
    } cases[] = {{45.25f, "Rotate 45.2 Degrees"},
                 {45.35f, "Rotate 45.3 Degrees"},
                 {0.25f, "Rotate 0.2 Degrees"},
                 {-0.5f, "Rotate 359.5 Degrees"},
                 {3690.f, "Rotate 90.0 Degrees"}};
    for (const auto& c : cases) {
        ImgX img;
        MakeRich(img, 9, 5);
        img.LetUndoCount(5);
        img.Effects().Rotate(c.degrees);
        EXPECT_EQ(img.UndoText(0), c.undo);
    }
}

TEST_F(EffectsTest, EveryEffectGivesTwentyFourBits) {
    const std::function<void(ImgX&)> effects[] = {
        [](ImgX& i) { i.Effects().Blur(30); },       [](ImgX& i) { i.Effects().Sharpen(30); },
        [](ImgX& i) { i.Effects().Brightness(10); }, [](ImgX& i) { i.Effects().Contrast(10); },
        [](ImgX& i) { i.Effects().Flip(0); },        [](ImgX& i) { i.Effects().GrayScale(); },
        [](ImgX& i) { i.Effects().Resize(8); },      [](ImgX& i) { i.Effects().Rotate(90); },
        [](ImgX& i) { i.Effects().Rotate(180); },    [](ImgX& i) { i.Effects().Rotate(12.5f); },
    };
    for (const auto& effect : effects) {
        ImgX img;
        // A new eight-bit picture for each effect, since one already turned into 24 bits would
        // pass whatever the next effect did.
        MakeEightBit(img);
        effect(img);
        EXPECT_EQ(Depth(img), 24);
        EXPECT_FALSE(img.IsEmpty());
    }
}

TEST_F(EffectsTest, NoUndoInAnyCaseParksNothing) {
    ImgX img;
    MakeRich(img);
    img.LetUndoCount(5);
    // The label "no undo", in any mix of case, is an order to keep no step; other text becomes the
    // step's name in place of Gray Scale.
    img.Effects().GrayScale(QStringLiteral("nO uNDo"));
    EXPECT_EQ(img.UndoCount(), 0);
    img.Effects().GrayScale(QStringLiteral("Mine"));
    EXPECT_EQ(img.UndoCount(), 1);
    EXPECT_EQ(img.UndoText(0), "Mine");
}

TEST_F(EffectsTest, ProgressEventsAndCancel) {
    ImgX img;
    MakeRich(img, 700, 500);
    img.LetAttrib(ixaProgressEvents, true);
    std::vector<int32_t> seen;
    img.Progress = [&](int32_t& percent, bool&) { seen.push_back(percent); };
    img.Effects().Blur(40);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), "Blurring Image 40%");

    // A cancel at the start: the run closes with 100 before the error; the picture stays.
    const ImgX_Buffer* before = &img.f_Buffer();
    seen.clear();
    img.Progress = [&](int32_t& percent, bool& cancel) {
        seen.push_back(percent);
        if (percent == 0) cancel = true;
    };
    // The source ends in f_StartProgress because the stop comes at the opening report of 0.
    EXPECT_PROGRAM_ERROR(img.Effects().Sharpen(40), ImgXErr::Aborted, "ImgX.Effects.Sharpen.f_StartProgress",
                         "Operation Aborted");
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 100}));
    EXPECT_EQ(&img.f_Buffer(), before);

    // A cancel during the library's work fails the library call with its abort code.
    img.Progress = [&](int32_t& percent, bool& cancel) { cancel = percent > 0; };
    EXPECT_PROGRAM_ERROR(img.Effects().Blur(40), ImgXErr::Aborted, "ImgX.Effects.Blur", "Operation Aborted");
    EXPECT_EQ(&img.f_Buffer(), before);
    EXPECT_PROGRAM_ERROR(img.Effects().Rotate(33), ImgXErr::Aborted, "ImgX.Effects.Rotate.ISRotateRGB",
                         "Operation Aborted");
    // The same buffer is still in place: a stopped effect does not put a half-finished result into
    // the image.
    EXPECT_EQ(&img.f_Buffer(), before);
}
