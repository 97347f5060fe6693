// Blur and sharpen of the imaging library.

#include <gtest/gtest.h>

#include <thread>

#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

namespace {

using Entry = bool (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t);

// Checks a blur and a sharpen entry that share one signature, so a table of function pointers can
// run the flat, thread-count and refusal checks on both. The helpers build packed three-byte
// pictures, and the tests compare whole buffers or single bytes at chosen pixels. The thread
// limit, the progress callback and the last error outlast a call, so a test sets or clears them
// before the call it judges.
struct Named {
    const char* name;
    Entry entry;
};
const Named kEntries[] = {{"blur", &ISBlurRGB}, {"sharpen", &ISSharpenRGB}};

std::vector<uint8_t> Flat(int w, int h, Rgb c) {
    std::vector<uint8_t> p;
    for (int i = 0; i < w * h; ++i) {
        p.push_back(uint8_t(c >> 16));
        p.push_back(uint8_t(c >> 8));
        p.push_back(uint8_t(c));
    }
    return p;
}

// A w x h grey picture with one brighter pixel in the middle.
std::vector<uint8_t> Spot(int w, int h, uint8_t ground, uint8_t spot) {
    std::vector<uint8_t> p(size_t(w) * h * 3, ground);
    // The middle is exact only for odd sides, which the symmetry checks need: 41 x 31 puts the
    // spot at column 20, row 15.
    const size_t at = (size_t(h / 2) * w + w / 2) * 3;
    p[at] = p[at + 1] = p[at + 2] = spot;
    return p;
}

uint8_t Red(const std::vector<uint8_t>& p, int w, int x, int y) { return p[(size_t(y) * w + x) * 3]; }

// True when the red channel is the same under left-right and top-bottom mirroring.
void ExpectMirrorSymmetric(const std::vector<uint8_t>& p, int w, int h, const char* what) {
    // ASSERT_EQ leaves only this helper, so the first unequal pair ends the scan while the calling
    // test goes on.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_EQ(Red(p, w, x, y), Red(p, w, w - 1 - x, y)) << what << " at " << x << "," << y;
            ASSERT_EQ(Red(p, w, x, y), Red(p, w, x, h - 1 - y)) << what << " at " << x << "," << y;
        }
}

}  // namespace

TEST(EffectsBlur, FlatPicturesStayUnchangedAtEveryStrength) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {7, 5}, {1, 40}, {301, 200}};
    const Rgb colours[] = {0x000000, 0xFFFFFF, 0x7F3AC1};
    for (const auto& e : kEntries)
        for (const auto& s : sizes)
            for (Rgb c : colours)
                for (int percent : {1, 37, 100}) {
                    const auto src = Flat(s.w, s.h, c);
                    // No byte of the three colours is 0xEE, so a byte the entry leaves unwritten
                    // shows as a difference.
                    std::vector<uint8_t> out(src.size(), 0xEE);
                    ASSERT_TRUE(e.entry(src.data(), s.w, s.h, out.data(), percent));
                    EXPECT_EQ(out, src) << e.name << " " << s.w << "x" << s.h << " " << percent << "%";
                }
}

TEST(EffectsBlur, ABrightPixelSpreadsSymmetricallyAndFurtherWithStrength) {
    const int w = 301, h = 301;  // the scale of a strength is 2 pixels at this size
    const auto src = Spot(w, h, 0, 255);
    std::vector<uint8_t> weak(src.size()), strong(src.size());
    ASSERT_TRUE(ISBlurRGB(src.data(), w, h, weak.data(), 30));
    ASSERT_TRUE(ISBlurRGB(src.data(), w, h, strong.data(), 100));
    ExpectMirrorSymmetric(weak, w, h, "blur 30");
    ExpectMirrorSymmetric(strong, w, h, "blur 100");
    const int c = w / 2;
    EXPECT_LT(Red(weak, w, c, c), 255);
    EXPECT_GT(Red(weak, w, c, c), Red(strong, w, c, c));
    EXPECT_GT(Red(weak, w, c + 1, c), 0);
    // Three pixels out the order turns round: the stronger blur is darker at the centre but
    // brighter here, as its light reaches further.
    EXPECT_GT(Red(strong, w, c + 3, c), Red(weak, w, c + 3, c));
    // Far away nothing arrives; the light is kept roughly (the spot is not lost or multiplied).
    EXPECT_EQ(Red(strong, w, c + 20, c), 0);
    int sum = 0;
    for (size_t i = 0; i < strong.size(); i += 3) sum += strong[i];
    // The source holds 255 of red in one pixel. The spread light is rounded to whole bytes at each
    // pixel, so the sum may lie from 215 to 295.
    EXPECT_NEAR(sum, 255, 40);
    // The other channels are blurred alike.
    for (size_t i = 0; i < strong.size(); i += 3) {
        ASSERT_EQ(strong[i], strong[i + 1]);
        ASSERT_EQ(strong[i], strong[i + 2]);
    }
}

TEST(EffectsSharpen, ABrightPixelGetsADarkRimSymmetrically) {
    const int w = 41, h = 31;
    // Ground 100 and spot 160 leave room both ways; with 0 and 255 the clamped bytes could show
    // neither a darker rim nor a brighter centre.
    const auto src = Spot(w, h, 100, 160);
    std::vector<uint8_t> out(src.size());
    ASSERT_TRUE(ISSharpenRGB(src.data(), w, h, out.data(), 100));
    ExpectMirrorSymmetric(out, w, h, "sharpen");
    const int cx = w / 2, cy = h / 2;
    EXPECT_GT(Red(out, w, cx, cy), 160);
    EXPECT_LT(Red(out, w, cx + 1, cy), 100);
    EXPECT_LT(Red(out, w, cx, cy + 1), 100);
    EXPECT_EQ(Red(out, w, 0, 0), 100);
    // A weaker sharpen changes less.
    std::vector<uint8_t> weak(src.size());
    ASSERT_TRUE(ISSharpenRGB(src.data(), w, h, weak.data(), 20));
    EXPECT_GT(Red(weak, w, cx, cy), 160);
    EXPECT_LT(Red(weak, w, cx, cy), Red(out, w, cx, cy));
}

TEST(EffectsBlur, ResultsDoNotDependOnTheNumberOfThreads) {
    const int w = 613, h = 409;
    const auto src = Noise(w, h, 7);
    for (const auto& e : kEntries) {
        std::vector<uint8_t> one(src.size()), many(src.size());
        pixelops::SetMaxThreads(1);
        ASSERT_TRUE(e.entry(src.data(), w, h, one.data(), 64));
        pixelops::SetMaxThreads(8);
        ASSERT_TRUE(e.entry(src.data(), w, h, many.data(), 64));
        EXPECT_EQ(one, many) << e.name;
        // Two untouched copies of the source would also match each other, so the result must
        // differ from the noise too.
        EXPECT_NE(one, src) << e.name;
    }
}

TEST(EffectsBlur, RefusesBadArguments) {
    const auto src = Flat(4, 4, 0x102030);
    std::vector<uint8_t> out(src.size());
    for (const auto& e : kEntries) {
        // 0 and 101 lie just outside the range; 1 and 100 are accepted in the flat picture test.
        for (int percent : {0, -5, 101}) {
            ResetLastError();
            EXPECT_FALSE(e.entry(src.data(), 4, 4, out.data(), percent)) << e.name << percent;
            EXPECT_EQ(ISGetLastError(), kErrBadParameter);
        }
        ResetLastError();
        EXPECT_FALSE(e.entry(nullptr, 4, 4, out.data(), 50));
        EXPECT_EQ(ISGetLastError(), kErrBadParameter);
        ResetLastError();
        EXPECT_FALSE(e.entry(src.data(), 0, 4, out.data(), 50));
        EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    }
}

TEST(EffectsBlur, ProgressRunsOnTheCallingThreadAndCanStop) {
    const int w = 800, h = 600;
    const auto src = Noise(w, h, 3);
    std::vector<uint8_t> out(src.size());
    const auto caller = std::this_thread::get_id();
    bool otherThread = false;
    // Starting at -1 lets a first report of 0 pass the check that progress does not go back; equal
    // reports in a row pass as well.
    int64_t last = -1, total = 0;
    int calls = 0;
    ISSetCallback([&](int64_t done, int64_t all) {
        if (std::this_thread::get_id() != caller) otherThread = true;
        EXPECT_GE(done, last);
        last = done, total = all, ++calls;
        return true;
    });
    pixelops::SetMaxThreads(8);
    EXPECT_TRUE(ISBlurRGB(src.data(), w, h, out.data(), 50));
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(last, total);
    // On one thread every chunk of both passes reports.
    pixelops::SetMaxThreads(1);
    // Without this reset the early counts of the new run would fail against the total left by the
    // first run.
    last = -1, calls = 0;
    EXPECT_TRUE(ISBlurRGB(src.data(), w, h, out.data(), 50));
    pixelops::SetMaxThreads(8);
    EXPECT_GT(calls, 20);
    EXPECT_EQ(last, total);

    ISSetCallback([](int64_t, int64_t) { return false; });
    ResetLastError();
    EXPECT_FALSE(ISSharpenRGB(src.data(), w, h, out.data(), 50));
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    // The checks in this test are EXPECT, so a failed one still reaches this line; a callback left
    // in place would stop later calls.
    ISSetCallback({});
}
