// Overlay, transparent overlay and alpha blending.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

namespace {
// A 3 x 3 base of 0x101010 and a 2 x 2 top of distinct colours.
std::vector<uint8_t> Base() {
    return Pixels({0x101010, 0x101010, 0x101010, 0x101010, 0x101010, 0x101010, 0x101010, 0x101010, 0x101010});
}
// The pixels run row by row, so red and green form the upper row and blue and white the lower one.
// With four different colours, a shifted, flipped or wrongly cut top cannot give the expected
// lists.
std::vector<uint8_t> Top() { return Pixels({0xA00000, 0x00B000, 0x0000C0, 0xFFFFFF}); }
constexpr Rgb B = 0x101010;
}  // namespace

TEST(PixelOpsBlend, OverlayPlacesAndClipsTheTop) {
    struct Case {
        int x, y;
        std::vector<Rgb> expected;
    };
    // Pixel x, y sits at index y * 3 + x in each list. At -1, -1 only the top's last pixel, at 1,
    // 1, still falls on the base, so index 0 turns white. The overlay reports success even at 3,
    // 0, where nothing overlaps.
    const Case cases[] = {
        {0, 0, {0xA00000, 0x00B000, B, 0x0000C0, 0xFFFFFF, B, B, B, B}},
        {1, 1, {B, B, B, B, 0xA00000, 0x00B000, B, 0x0000C0, 0xFFFFFF}},
        {2, 2, {B, B, B, B, B, B, B, B, 0xA00000}},    // cut at the right and bottom
        {-1, -1, {0xFFFFFF, B, B, B, B, B, B, B, B}},  // cut at the left and top
        {3, 0, {B, B, B, B, B, B, B, B, B}},           // wholly outside
    };
    for (const auto& c : cases) {
        // The overlay writes into the base buffer, so each case needs a fresh one.
        auto base = Base();
        auto top = Top();
        ASSERT_TRUE(ISOverlayRGB(base.data(), 3, 3, top.data(), 2, 2, c.x, c.y, 1.0, 0));
        EXPECT_EQ(Colors(base), c.expected) << c.x << "," << c.y;
    }
}

TEST(PixelOpsBlend, OpacityMixesAndHundredCountsAsOne) {
    auto top = Top();
    auto full = Base();
    auto hundred = Base();
    ASSERT_TRUE(ISOverlayRGB(full.data(), 3, 3, top.data(), 2, 2, 0, 0, 1.0, 0));
    ASSERT_TRUE(ISOverlayRGB(hundred.data(), 3, 3, top.data(), 2, 2, 0, 0, 100.0, 0));
    EXPECT_EQ(hundred, full);

    auto half = Base();
    ASSERT_TRUE(ISOverlayRGB(half.data(), 3, 3, top.data(), 2, 2, 0, 0, 0.5, 0));
    // (0xA0 + 0x10) / 2 = 0x58, (0 + 0x10) / 2 = 8, (0xFF + 0x10) / 2 = 0x87.8 -> 0x88
    EXPECT_EQ(Colors(half)[0], 0x580808u);
    // Index 4 is the centre of the base, which lies under the top's white pixel at 1, 1.
    EXPECT_EQ(Colors(half)[4], 0x888888u);

    auto none = Base();
    ASSERT_TRUE(ISOverlayRGB(none.data(), 3, 3, top.data(), 2, 2, 0, 0, 0.0, 0));
    EXPECT_EQ(none, Base());
}

TEST(PixelOpsBlend, TransparentColourIsLeftOut) {
    auto base = Base();
    auto top = Top();
    // White as a colour value is the same either way round; blue (0x0000C0 here) is 0xC00000.
    ASSERT_TRUE(ISOverlayRGBTrans(base.data(), 3, 3, top.data(), 2, 2, 1, 0, 1.0, 0xC00000, 0, 0));
    // Shifted one to the right, the top's blue pixel would land at index 1 * 3 + 1 = 4, which
    // keeps the base colour, while white still lands at index 5.
    EXPECT_EQ(Colors(base), (std::vector<Rgb>{B, 0xA00000, 0x00B000, B, B, 0xFFFFFF, B, B, B}));
    auto base2 = Base();
    ASSERT_TRUE(ISOverlayRGBTrans(base2.data(), 3, 3, top.data(), 2, 2, 0, 0, 100.0, 0xFFFFFF, 0, 0));
    EXPECT_EQ(Colors(base2), (std::vector<Rgb>{0xA00000, 0x00B000, B, 0x0000C0, B, B, B, B, B}));
}

TEST(PixelOpsBlend, AlphaBlendWeighsEachPixelByItsMask) {
    auto dest = Base();
    auto src = Pixels({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    // One mask byte per source pixel, in the same row order: 255 takes the source, 0 keeps the
    // destination, and values between mix the two.
    std::vector<uint8_t> mask{255, 0, 128, 64};
    ASSERT_TRUE(ISAlphaBlendRGB(dest.data(), 3, 3, src.data(), 2, 2, mask.data(), 1, 1));
    // 128: 0x10 * 127 / 255 + 0xFF * 128 / 255 = 135.97 -> 0x88 for blue, 0x10 * 127 / 255 = 7.97 -> 8
    // 64: (0xFF * 64 + 0x10 * 191) / 255 = 75.98 -> 0x4C
    EXPECT_EQ(Colors(dest), (std::vector<Rgb>{B, B, B, B, 0xFF0000, B, B, 0x080888, 0x4C4C4C}));
    // Cut at the destination's edges.
    auto d2 = Base();
    ASSERT_TRUE(ISAlphaBlendRGB(d2.data(), 3, 3, src.data(), 2, 2, mask.data(), -1, 2));
    EXPECT_EQ(Colors(d2), (std::vector<Rgb>{B, B, B, B, B, B, B, B, B}));  // only the masked-out pixel lands
    auto d3 = Base();
    ASSERT_TRUE(ISAlphaBlendRGB(d3.data(), 3, 3, src.data(), 2, 2, mask.data(), 2, -1));
    // At 2, -1 only the source pixel at 0, 1 is inside. That is the blue one with mask 128, so
    // index 2 gets the same mix as above, which proves that the mask is cut in step with the
    // source.
    EXPECT_EQ(Colors(d3)[2], 0x080888u);
}

TEST(PixelOpsBlend, RefusedArgumentsSetTheLastError) {
    auto base = Base();
    auto top = Top();
    std::vector<uint8_t> mask(4, 255);
    // Clearing the code before each call means the value read afterwards must come from that call
    // and not from an earlier refusal.
    ResetLastError();
    EXPECT_FALSE(ISOverlayRGB(base.data(), 3, 3, nullptr, 2, 2, 0, 0, 1.0, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    // NaN compares false with every bound, so it needs its own case beside ordinary opacities.
    EXPECT_FALSE(ISOverlayRGB(base.data(), 3, 3, top.data(), 2, 2, 0, 0, std::nan(""), 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISOverlayRGBTrans(base.data(), 0, 3, top.data(), 2, 2, 0, 0, 1.0, 0, 0, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISAlphaBlendRGB(base.data(), 3, 3, top.data(), 2, 2, nullptr, 0, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}
