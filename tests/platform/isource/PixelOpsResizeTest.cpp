// Decimate and resize.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

namespace {

Rgb Grey(int v) { return Rgb(v) << 16 | Rgb(v) << 8 | Rgb(v); }

std::vector<uint8_t> GreyPixels(const std::vector<int>& values) {
    std::vector<uint8_t> p;
    for (int v : values) p.insert(p.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
    return p;
}

std::vector<int> GreyValues(const std::vector<uint8_t>& p) {
    std::vector<int> v;
    for (size_t i = 0; i < p.size(); i += 3) v.push_back(p[i]);
    return v;
}

}  // namespace

TEST(PixelOpsResize, DecimateAveragesWholeBlocksRoundingHalvesToEven) {
    // 4 x 4 into 2 x 2: each destination pixel is the mean of a 2 x 2 block.
    auto p = GreyPixels({0, 1, 1, 2,    //
                         2, 2, 2, 2,    // blocks: (0 1 2 2) 1.25 -> 1, (1 2 2 2) 1.75 -> 2
                         1, 2, 2, 3,    //
                         1, 2, 2, 3});  //         (1 2 1 2) 1.5 -> 2,  (2 3 2 3) 2.5 -> 2
    std::vector<uint8_t> out(2 * 2 * 3);
    ASSERT_TRUE(ISDecimateRGB(p.data(), 4, 4, out.data(), 2, 2));
    EXPECT_EQ(GreyValues(out), (std::vector<int>{1, 2, 2, 2}));
}

TEST(PixelOpsResize, DecimateGivesTheGreyLevelsOfCoveredAreas) {
    // Text drawn four times larger and reduced: 5 of 16 pixels white gives 255 * 5 / 16.
    std::vector<int> big(16, 0);
    for (int i : {0, 1, 4, 5, 10}) big[i] = 255;
    auto p = GreyPixels(big);
    std::vector<uint8_t> out(3);
    ASSERT_TRUE(ISDecimateRGB(p.data(), 4, 4, out.data(), 1, 1));
    EXPECT_EQ(GreyValues(out)[0], 80);  // 79.6875
    // Channels are averaged apart.
    auto c = Pixels({0xFF0000, 0x00FF00});
    ASSERT_TRUE(ISDecimateRGB(c.data(), 2, 1, out.data(), 1, 1));
    EXPECT_EQ(Colors(out)[0], 0x808000u);  // 127.5 rounds to 128
}

TEST(PixelOpsResize, DecimateWeighsPartlyCoveredPixels) {
    // 3 into 2: the first destination pixel covers the first source pixel and half the second.
    auto p = GreyPixels({0, 90, 180});
    std::vector<uint8_t> out(2 * 3);
    ASSERT_TRUE(ISDecimateRGB(p.data(), 3, 1, out.data(), 2, 1));
    EXPECT_EQ(GreyValues(out), (std::vector<int>{30, 150}));
}

TEST(PixelOpsResize, DecimateIsTheExactAreaMean) {
    // Against the definition: each source pixel weighs by the area it shares with the destination
    // pixel, the sum divided by the whole area and rounded half to even. Small and large areas.
    struct Size {
        int sw, sh, dw, dh;
    };
    for (Size s : {Size{37, 23, 10, 7}, Size{997, 991, 2, 3}, Size{5, 4, 7, 9}}) {
        auto p = Noise(s.sw, s.sh, 17);
        std::vector<uint8_t> out(size_t(s.dw) * s.dh * 3);
        ASSERT_TRUE(ISDecimateRGB(p.data(), s.sw, s.sh, out.data(), s.dw, s.dh));
        auto overlap = [](int64_t i, int64_t x, int64_t src, int64_t dst) {
            return std::max<int64_t>(0, std::min((x + 1) * src, (i + 1) * dst) - std::max(x * src, i * dst));
        };
        const uint64_t area = uint64_t(s.sw) * s.sh;
        for (int y = 0; y < s.dh; ++y)
            for (int x = 0; x < s.dw; ++x)
                for (int c = 0; c < 3; ++c) {
                    uint64_t sum = 0;
                    for (int j = 0; j < s.sh; ++j) {
                        int64_t oy = overlap(j, y, s.sh, s.dh);
                        if (!oy) continue;
                        for (int i = 0; i < s.sw; ++i)
                            sum +=
                                uint64_t(overlap(i, x, s.sw, s.dw) * oy) * p[(size_t(j) * s.sw + i) * 3 + c];
                    }
                    // The overlaps count in units of 1 / (dw dh) of a source pixel, so a destination
                    // pixel's weights add up to sw sh.
                    const uint64_t whole = area;
                    uint64_t q = sum / whole, r = sum % whole;
                    if (2 * r > whole || (2 * r == whole && (q & 1))) ++q;
                    ASSERT_EQ(out[(size_t(y) * s.dw + x) * 3 + c], q)
                        << s.sw << "x" << s.sh << " at " << x << "," << y;
                }
    }
}

TEST(PixelOpsResize, ResizeInterpolatesWhenGrowing) {
    auto p = GreyPixels({0, 200});
    std::vector<uint8_t> out(4 * 3);
    ASSERT_TRUE(ISResizeRGB(p.data(), 2, 1, out.data(), 4, 1));
    EXPECT_EQ(GreyValues(out), (std::vector<int>{0, 50, 150, 200}));
    // Growing along one axis and shrinking along the other.
    auto q = GreyPixels({0, 100, 200, 40});  // 4 x 1 into 2 x 2
    std::vector<uint8_t> out2(2 * 2 * 3);
    ASSERT_TRUE(ISResizeRGB(q.data(), 4, 1, out2.data(), 2, 2));
    EXPECT_EQ(GreyValues(out2), (std::vector<int>{50, 120, 50, 120}));
}

TEST(PixelOpsResize, SameSizeKeepsThePicture) {
    auto p = Noise(17, 9, 5);
    for (bool decimate : {true, false}) {
        std::vector<uint8_t> out(p.size());
        ASSERT_TRUE(decimate ? ISDecimateRGB(p.data(), 17, 9, out.data(), 17, 9)
                             : ISResizeRGB(p.data(), 17, 9, out.data(), 17, 9));
        EXPECT_EQ(out, p);
    }
}

TEST(PixelOpsResize, ResizeShrinksByAreaLikeDecimate) {
    auto p = Noise(50, 40, 9);
    std::vector<uint8_t> a(13 * 11 * 3), b(13 * 11 * 3);
    ASSERT_TRUE(ISDecimateRGB(p.data(), 50, 40, a.data(), 13, 11));
    ASSERT_TRUE(ISResizeRGB(p.data(), 50, 40, b.data(), 13, 11));
    EXPECT_EQ(a, b);
}

TEST(PixelOpsResize, MaskedResizeLeavesTheMaskColourOut) {
    const uint32_t red = 0x0000FF;  // as a colour value: red in the lowest byte
    struct Case {
        std::vector<Rgb> source;  // one row
        int width;
        std::vector<Rgb> expected;
    };
    const Case cases[] = {
        {{0xFF0000, Grey(100), Grey(50), Grey(50)}, 2, {Grey(100), Grey(50)}},  // half masked: the rest
        {{0xFF0000, 0xFF0000, Grey(10), 0xFF0000}, 2, {0xFF0000, Grey(10)}},
        {{0xFF0000, 0xFF0000, 0xFF0000, Grey(90)}, 1, {0xFF0000}},  // mostly masked: the mask
        {{0xFF0000, Grey(90), Grey(30), Grey(30)}, 1, {Grey(50)}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> src;
        for (Rgb v : c.source) src.insert(src.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        std::vector<uint8_t> out(size_t(c.width) * 3);
        ASSERT_TRUE(ISResizeRGBMasked(src.data(), int32_t(c.source.size()), 1, out.data(), c.width, 1, red));
        EXPECT_EQ(Colors(out), c.expected);
    }
    // Without the mask colour in the picture it scales like ISResizeRGB.
    auto p = Noise(30, 20, 4, 200);
    std::vector<uint8_t> a(7 * 45 * 3), b(7 * 45 * 3);
    ASSERT_TRUE(ISResizeRGBMasked(p.data(), 30, 20, a.data(), 7, 45, 0xFFFFFF));
    ASSERT_TRUE(ISResizeRGB(p.data(), 30, 20, b.data(), 7, 45));
    EXPECT_EQ(a, b);
}

TEST(PixelOpsResize, ResultsDoNotDependOnTheThreads) {
    auto p = Noise(640, 480, 21);
    struct Size {
        int w, h;
    };
    for (Size s : {Size{213, 157}, Size{960, 700}, Size{100, 900}}) {
        std::vector<uint8_t> one(size_t(s.w) * s.h * 3), many(one.size());
        pixelops::SetMaxThreads(1);
        ASSERT_TRUE(ISResizeRGB(p.data(), 640, 480, one.data(), s.w, s.h));
        pixelops::SetMaxThreads(8);
        ASSERT_TRUE(ISResizeRGB(p.data(), 640, 480, many.data(), s.w, s.h));
        EXPECT_EQ(one, many) << s.w << "x" << s.h;
        pixelops::SetMaxThreads(1);
        ASSERT_TRUE(ISDecimateRGB(p.data(), 640, 480, one.data(), s.w, s.h));
        pixelops::SetMaxThreads(8);
        ASSERT_TRUE(ISDecimateRGB(p.data(), 640, 480, many.data(), s.w, s.h));
        EXPECT_EQ(one, many) << s.w << "x" << s.h;
    }
}

TEST(PixelOpsResize, ProgressComesOnTheCallingThreadUpToTheEnd) {
    auto p = Noise(800, 600, 3);
    std::vector<uint8_t> out(1200 * 900 * 3);
    pixelops::SetMaxThreads(8);
    const auto caller = std::this_thread::get_id();
    bool otherThread = false;
    int64_t lastDone = -1, lastTotal = 0;
    ISSetCallback([&](int64_t done, int64_t total) {
        otherThread = otherThread || std::this_thread::get_id() != caller;
        lastDone = done;
        lastTotal = total;
        return true;
    });
    EXPECT_TRUE(ISResizeRGB(p.data(), 800, 600, out.data(), 1200, 900));
    ISSetCallback({});
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_GT(lastTotal, 0);

    // A stop fails the entry with "Operation Aborted", on many threads too. (How often the
    // callback comes depends on how the rows were shared out, so it stops at once here.)
    ISSetCallback([](int64_t, int64_t) { return false; });
    ResetLastError();
    EXPECT_FALSE(ISDecimateRGB(p.data(), 800, 600, out.data(), 400, 300));
    ISSetCallback({});
    EXPECT_EQ(ISGetLastError(), kErrAborted);
}

TEST(PixelOpsResize, RefusedArgumentsSetTheLastError) {
    auto p = Noise(4, 4, 1);
    std::vector<uint8_t> out(48);
    ResetLastError();
    EXPECT_FALSE(ISDecimateRGB(p.data(), 4, 4, out.data(), 0, 2));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISResizeRGB(nullptr, 4, 4, out.data(), 2, 2));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISResizeRGBMasked(p.data(), -4, 4, out.data(), 2, 2, 0));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}
