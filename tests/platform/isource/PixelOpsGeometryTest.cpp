// Crop, flips and quick quarter turns.

#include <gtest/gtest.h>

#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

namespace {
// A 3 x 2 picture:   1 2 3
//                    4 5 6
std::vector<uint8_t> ThreeByTwo() { return Pixels({1, 2, 3, 4, 5, 6}); }
}  // namespace

TEST(PixelOpsGeometry, CropClipsToTheSourceWithBlackOutside) {
    struct Case {
        int left, top, width, height;
        std::vector<Rgb> expected;
    };
    const Case cases[] = {
        {0, 0, 3, 2, {1, 2, 3, 4, 5, 6}},
        {1, 0, 2, 2, {2, 3, 5, 6}},
        {1, 1, 1, 1, {5}},
        {2, 1, 2, 2, {6, 0, 0, 0}},          // past the right and bottom edges
        {-1, -1, 3, 2, {0, 0, 0, 0, 1, 2}},  // before the left and top edges
        {3, 0, 2, 1, {0, 0}},                // starting at the width
        {-5, 0, 2, 1, {0, 0}},               // wholly outside
        {-1, 0, 5, 1, {0, 1, 2, 3, 0}},      // wider than the source on both sides
    };
    auto src = ThreeByTwo();
    for (const auto& c : cases) {
        std::vector<uint8_t> out(size_t(c.width) * c.height * 3, 0xEE);
        ASSERT_TRUE(ISCropRGB(src.data(), 3, 2, out.data(), c.left, c.top, c.width, c.height));
        EXPECT_EQ(Colors(out), c.expected) << c.left << "," << c.top << " " << c.width << "x" << c.height;
    }
    ResetLastError();
    std::vector<uint8_t> out(3);
    EXPECT_FALSE(ISCropRGB(src.data(), 3, 2, out.data(), 0, 0, 0, 1));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}

TEST(PixelOpsGeometry, VerticalFlipMirrorsRows) {
    auto p = Pixels({1, 2, 3, 4, 5, 6, 7, 8, 9});
    ASSERT_TRUE(ISVertFlipBuf(p.data(), 3 * 3, 3));
    EXPECT_EQ(Colors(p), (std::vector<Rgb>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
    auto q = ThreeByTwo();
    ASSERT_TRUE(ISVertFlipBuf(q.data(), 3 * 3, 2));
    EXPECT_EQ(Colors(q), (std::vector<Rgb>{4, 5, 6, 1, 2, 3}));
    ResetLastError();
    EXPECT_FALSE(ISVertFlipBuf(q.data(), 0, 2));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}

TEST(PixelOpsGeometry, HorizontalFlipMirrorsColumns) {
    auto p = ThreeByTwo();
    ASSERT_TRUE(ISFlipHorizontalImage(p.data(), 3, 2, 3));
    EXPECT_EQ(Colors(p), (std::vector<Rgb>{3, 2, 1, 6, 5, 4}));
    std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(ISFlipHorizontalImage(bytes.data(), 4, 2, 1));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
    ResetLastError();
    EXPECT_FALSE(ISFlipHorizontalImage(bytes.data(), 4, 2, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}

TEST(PixelOpsGeometry, QuickTurnsGoClockwise) {
    struct Case {
        int code;
        std::vector<Rgb> expected;  // the turned picture, rows from the top
    };
    // 1 2 3        a quarter turn clockwise:  4 1      a half turn:  6 5 4    three quarters:  3 6
    // 4 5 6                                   5 2                    3 2 1                     2 5
    //                                         6 3                                              1 4
    const Case cases[] = {
        {0, {4, 1, 5, 2, 6, 3}},
        {1, {6, 5, 4, 3, 2, 1}},
        {2, {3, 6, 2, 5, 1, 4}},
    };
    for (const auto& c : cases) {
        auto p = ThreeByTwo();
        ASSERT_TRUE(ISQuickRotateRGB(p.data(), 3, 2, c.code));
        EXPECT_EQ(Colors(p), c.expected) << "code " << c.code;
    }
    ResetLastError();
    auto p = ThreeByTwo();
    EXPECT_FALSE(ISQuickRotateRGB(p.data(), 3, 2, 3));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}

TEST(PixelOpsGeometry, TurnsAddUpOnLargePictures) {
    // Pictures large enough to be shared out over threads and tiles of odd sizes: a quarter turn
    // and a three-quarter turn undo each other, two quarter turns make a half turn.
    const int w = 301, h = 517;
    auto original = Noise(w, h, 11);
    auto p = original;
    ASSERT_TRUE(ISQuickRotateRGB(p.data(), w, h, 0));
    ASSERT_TRUE(ISQuickRotateRGB(p.data(), h, w, 2));
    EXPECT_EQ(p, original);
    auto twice = original;
    ASSERT_TRUE(ISQuickRotateRGB(twice.data(), w, h, 0));
    ASSERT_TRUE(ISQuickRotateRGB(twice.data(), h, w, 0));
    auto half = original;
    ASSERT_TRUE(ISQuickRotateRGB(half.data(), w, h, 1));
    EXPECT_EQ(twice, half);
    // The top-left pixel of a clockwise quarter turn is the bottom-left of the source.
    auto q = original;
    ASSERT_TRUE(ISQuickRotateRGB(q.data(), w, h, 0));
    EXPECT_EQ(Colors(q.data(), 1)[0], Colors(original.data() + size_t(h - 1) * w * 3, 1)[0]);
}
