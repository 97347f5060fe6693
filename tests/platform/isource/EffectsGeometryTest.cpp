// Shears and the free rotation of the imaging library.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

namespace {
constexpr uint32_t kBackRef = 0x0000FF;  // COLORREF red
constexpr Rgb kBack = 0xFF0000;          // the same colour as the tests write it
}  // namespace

TEST(EffectsShear, RowsAndColumnsMoveByTheirShareOfTheOffset) {
    // 3 x 3:  1 2 3 / 4 5 6 / 7 8 9
    const auto src = Pixels({1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Rgb B = kBack;
    struct Case {
        bool x;
        int offset;
        std::vector<Rgb> expected;
    };
    const std::vector<Case> cases = {
        {true, 2, {1, 2, 3, B, B, B, 4, 5, 6, B, B, B, 7, 8, 9}},
        {true, -2, {B, B, 1, 2, 3, B, 4, 5, 6, B, 7, 8, 9, B, B}},
        {true, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {false, 2, {1, B, B, 4, 2, B, 7, 5, 3, B, 8, 6, B, B, 9}},
        {false, -2, {B, B, 3, B, 2, 6, 1, 5, 9, 4, 8, B, 7, B, B}},
    };
    for (const auto& c : cases) {
        const int outW = c.x ? 3 + std::abs(c.offset) : 3, outH = c.x ? 3 : 3 + std::abs(c.offset);
        std::vector<uint8_t> out(size_t(outW) * outH * 3, 0xEE);
        ASSERT_TRUE(c.x ? ISShearRGBX(src.data(), 3, 3, out.data(), c.offset, kBackRef)
                        : ISShearRGBY(src.data(), 3, 3, out.data(), c.offset, kBackRef));
        EXPECT_EQ(Colors(out), c.expected) << (c.x ? "X " : "Y ") << c.offset;
    }
}

TEST(EffectsShear, HalfPixelMovesBlend) {
    // Two rows of white on black ground, offset 1: the bottom row moves one pixel, the top none.
    std::vector<uint8_t> src(2 * 3 * 3, 255);
    std::vector<uint8_t> out(3 * 3 * 3);
    ASSERT_TRUE(ISShearRGBX(src.data(), 2, 3, out.data(), 1, 0));
    // The middle row moves half a pixel: half white, half black at both of its ends.
    EXPECT_EQ(Colors(out),
              (std::vector<Rgb>{0xFFFFFF, 0xFFFFFF, 0, 0x808080, 0xFFFFFF, 0x808080, 0, 0xFFFFFF, 0xFFFFFF}));
}

TEST(EffectsRotate, AngleZeroCopiesThePicture) {
    const auto src = Noise(13, 7, 5);
    int32_t w = 0, h = 0;
    Block b = ISRotateRGB(src.data(), 13, 7, 0.0, kBackRef, w, h);
    ASSERT_TRUE(b);
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + b.size()), src);
}

TEST(EffectsRotate, QuarterTurnsMatchTheQuickTurnsClockwise) {
    const auto src = Noise(5, 3, 9);
    const struct {
        double degrees;
        int code;
    } cases[] = {{90, 0}, {180, 1}, {270, 2}, {-90, 2}};
    for (const auto& c : cases) {
        auto quick = src;
        ASSERT_TRUE(ISQuickRotateRGB(quick.data(), 5, 3, c.code));
        int32_t w = 0, h = 0;
        Block b = ISRotateRGB(src.data(), 5, 3, c.degrees * M_PI / 180.0, kBackRef, w, h);
        ASSERT_TRUE(b);
        EXPECT_EQ(w, c.code == 1 ? 5 : 3) << c.degrees;
        EXPECT_EQ(h, c.code == 1 ? 3 : 5) << c.degrees;
        EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + b.size()), quick) << c.degrees;
    }
    // Clockwise on the screen: the top-left pixel of a 2 x 1 picture goes to the top-right.
    const auto pair = Pixels({0x010101, 0x020202});
    int32_t w = 0, h = 0;
    Block b = ISRotateRGB(pair.data(), 2, 1, M_PI / 2, 0, w, h);
    ASSERT_TRUE(b);
    EXPECT_EQ(Colors(b.data(), 2), (std::vector<Rgb>{0x010101, 0x020202}));
    EXPECT_EQ(w, 1);
}

TEST(EffectsRotate, FreeAngleGrowsTheBoxAndFillsTheCorners) {
    const int W = 60, H = 40;
    std::vector<uint8_t> src(size_t(W) * H * 3);
    for (size_t i = 0; i < src.size(); i += 3) src[i] = 10, src[i + 1] = 200, src[i + 2] = 30;
    const double a = 33 * M_PI / 180.0;
    int32_t w = 0, h = 0;
    Block b = ISRotateRGB(src.data(), W, H, a, kBackRef, w, h);
    ASSERT_TRUE(b);
    EXPECT_EQ(w, int(std::ceil(W * std::cos(a) + H * std::sin(a))));
    EXPECT_EQ(h, int(std::ceil(W * std::sin(a) + H * std::cos(a))));
    auto at = [&](int x, int y) { return Colors(b.data() + (size_t(y) * w + x) * 3, 1)[0]; };
    EXPECT_EQ(at(0, 0), kBack);
    EXPECT_EQ(at(w - 1, h - 1), kBack);
    EXPECT_EQ(at(w / 2, h / 2), 0x0AC81Eu);
    // Clockwise: the picture's top-left corner has moved right along the top edge, so the top row
    // shows picture just right of its middle and back colour at its left quarter.
    int firstPicture = -1;
    for (int x = 0; x < w && firstPicture < 0; ++x)
        if (at(x, 0) != kBack) firstPicture = x;
    EXPECT_GT(firstPicture, int(H * std::sin(a)) - 3);
    EXPECT_LT(firstPicture, int(H * std::sin(a)) + 3);
}

TEST(EffectsRotate, ProgressCanStop) {
    const auto src = Noise(700, 500, 1);
    ISSetCallback([](int64_t, int64_t) { return false; });
    ResetLastError();
    int32_t w = -1, h = -1;
    Block b = ISRotateRGB(src.data(), 700, 500, 0.5, 0, w, h);
    ISSetCallback({});
    EXPECT_FALSE(b);
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    EXPECT_EQ(w, -1);
}

TEST(EffectsGeometry, RefusesBadArguments) {
    const auto src = Noise(4, 3, 2);
    std::vector<uint8_t> out(7 * 3 * 3);
    int32_t w = 0, h = 0;
    ResetLastError();
    EXPECT_FALSE(ISRotateRGB(nullptr, 4, 3, 1.0, 0, w, h));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISRotateRGB(src.data(), 4, 3, std::nan(""), 0, w, h));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISShearRGBX(src.data(), 0, 3, out.data(), 3, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISShearRGBY(src.data(), 4, 3, nullptr, 3, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    // A shear whose result would pass the picture size limit.
    ResetLastError();
    EXPECT_FALSE(ISShearRGBX(src.data(), 4, 3, out.data(), 1 << 30, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}
