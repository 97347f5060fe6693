// Brightness and contrast, convolution filters and colour matrices of the imaging library.

#include <gtest/gtest.h>

#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

// Checks three colour operations on pictures in memory against worked values: brightness and
// contrast changed in place, a weighted sum over neighbouring pixels, and a 3 x 3 matrix over the
// channels of one pixel. The inputs are tiny, so an expected result can be worked out by hand.
// Each test ends with arguments outside the accepted range, which must return false, and clears
// the last error before it compares a code.
TEST(EffectsBrightnessContrast, KnownValues) {
    struct Case {
        double brightness, contrast;
        uint8_t in, out;
    };
    // Brightness adds its share of 255 first: 100 at 0.2 gives 100 + 51 = 151. Contrast then
    // stretches about 127.5, and the values fit a slope of tan((contrast + 1) * 45 degrees): at
    // 0.5 that is 2.414, so 100 gives 127.5 - 27.5 * 2.414 = 61. The last case fixes the order:
    // 125.5 gives 123, while contrast first would give 87.
    const Case cases[] = {
        {0, 0, 0, 0},      {0, 0, 200, 200},  {0.2, 0, 100, 151}, {0.2, 0, 250, 255}, {-0.2, 0, 30, 0},
        {-1, 0, 255, 0},   {1, 0, 0, 255},    {0, 1, 127, 0},     {0, 1, 128, 255},   {0, -1, 0, 128},
        {0, -1, 255, 128}, {0, 0.5, 100, 61}, {0, 0.5, 200, 255}, {0, -0.5, 0, 75},   {0.1, 0.5, 100, 123},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> p = {c.in, c.in, c.in, uint8_t(255 - c.in), 0, 0};
        ASSERT_TRUE(ISApplyBrightnessContrastToRGB(p.data(), 2, 1, c.brightness, c.contrast));
        EXPECT_EQ(p[0], c.out) << c.brightness << " " << c.contrast << " " << int(c.in);
        EXPECT_EQ(p[1], c.out);
        EXPECT_EQ(p[2], c.out);
    }
    ResetLastError();
    std::vector<uint8_t> p(3);
    EXPECT_FALSE(ISApplyBrightnessContrastToRGB(p.data(), 1, 1, 1.5, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    EXPECT_FALSE(ISApplyBrightnessContrastToRGB(p.data(), 1, 1, 0, -1.01));
}

TEST(EffectsConvolution, KernelsWeighTheirNeighbours) {
    // A 3 x 3 picture of distinct values (red only).
    const auto src =
        Pixels({0x100000, 0x200000, 0x300000, 0x400000, 0x500000, 0x600000, 0x700000, 0x800000, 0x900000});
    struct Case {
        const char* name;
        int countX, countY;
        std::vector<double> kernel;
        double k;
        std::vector<Rgb> expected;
    };
    const std::vector<Case> cases = {
        {"identity",
         1,
         1,
         {1},
         1,
         {0x100000, 0x200000, 0x300000, 0x400000, 0x500000, 0x600000, 0x700000, 0x800000, 0x900000}},
        // Element i = 2 weighs the pixel to the right; the right edge repeats itself.
        {"right",
         3,
         1,
         {0, 0, 1},
         1,
         {0x200000, 0x300000, 0x300000, 0x500000, 0x600000, 0x600000, 0x800000, 0x900000, 0x900000}},
        // Element j = 0 weighs the pixel above; the top edge repeats itself.
        {"above",
         1,
         3,
         {1, 0, 0},
         1,
         {0x100000, 0x200000, 0x300000, 0x100000, 0x200000, 0x300000, 0x400000, 0x500000, 0x600000}},
        {"divided",
         1,
         1,
         {1},
         2,
         {0x080000, 0x100000, 0x180000, 0x200000, 0x280000, 0x300000, 0x380000, 0x400000, 0x480000}},
        {"clamped", 1, 1, {-1}, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(src.size(), 0xEE);
        ASSERT_TRUE(ISApplyConvolutionFilterToRGB(src.data(), 3, 3, out.data(), c.countX, c.countY,
                                                  c.kernel.data(), c.k))
            << c.name;
        EXPECT_EQ(Colors(out), c.expected) << c.name;
    }
    // A normalised box leaves a flat picture as it is.
    std::vector<uint8_t> flat(5 * 4 * 3, 77), out(flat.size());
    std::vector<double> box(9, 1.0);
    // The borders give 9 * 77 / 9 = 77 too, because edge pixels repeat; counting outside pixels as
    // 0 would leave 4 * 77 / 9 = 34 in a corner.
    ASSERT_TRUE(ISApplyConvolutionFilterToRGB(flat.data(), 5, 4, out.data(), 3, 3, box.data(), 9));
    EXPECT_EQ(out, flat);
    // In turn an even width, an even height, a zero divisor and a zero width. A 3 x 4 kernel needs
    // twelve weights and box holds nine, so the refusal has to come before the kernel is read.
    for (auto [cx, cy, k] : {std::tuple{2, 3, 1.0}, {3, 4, 1.0}, {3, 3, 0.0}, {0, 3, 1.0}}) {
        ResetLastError();
        EXPECT_FALSE(ISApplyConvolutionFilterToRGB(flat.data(), 5, 4, out.data(), cx, cy, box.data(), k));
        EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    }
}

TEST(EffectsMatrix, ChannelsMaskZeroingAndFeedback) {
    const auto src = Pixels({0x204080});
    auto run = [&](const std::vector<double>& m, int channels, bool zero, bool feedback, double k = 1) {
        std::vector<uint8_t> out(3, 0xEE);
        EXPECT_TRUE(ISApplyMatrixToRGB(src.data(), 1, 1, out.data(), channels, zero, feedback, k, m.data()));
        return Colors(out)[0];
    };
    // Element (i, j) at i + 3 j: output i from input j.
    const std::vector<double> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<double> swapRedBlue = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(run(identity, 7, false, false), 0x204080u);
    EXPECT_EQ(run(swapRedBlue, 7, false, false), 0x804020u);
    // Bit 0 of the mask picks red. The other channels keep their source bytes here and become 0
    // with the zero flag in the next check.
    EXPECT_EQ(run(swapRedBlue, 1, false, false), 0x804080u);
    EXPECT_EQ(run(swapRedBlue, 1, true, false), 0x800000u);
    EXPECT_EQ(run(identity, 7, false, false, 2), 0x102040u);
    // Red halves; green takes red: the new red with feedback, the old one without.
    const std::vector<double> chain = {0.5, 1, 0, 0, 0, 0, 0, 0, 1};
    // This matrix is not symmetric, so it also fixes the element order: read the other way round,
    // red would be 0x10 + 0x40 = 0x50.
    EXPECT_EQ(run(chain, 7, false, false), 0x102080u);
    EXPECT_EQ(run(chain, 7, false, true), 0x101080u);
    // These lie on either side of the three-bit masks 1 to 7.
    for (int channels : {0, 8}) {
        std::vector<uint8_t> out(3);
        ResetLastError();
        EXPECT_FALSE(
            ISApplyMatrixToRGB(src.data(), 1, 1, out.data(), channels, false, false, 1, identity.data()));
        EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    }
}
