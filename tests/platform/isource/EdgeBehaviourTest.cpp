// The pixel operations at the right and bottom edges of a picture: blur and sharpen repeat the
// border pixels on every side alike, and free rotation samples its last row and column without
// reading past the picture.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/isource/ISEffects.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

namespace {

std::vector<uint8_t> Mirrored(const std::vector<uint8_t>& p, int w, int h, bool across, bool down) {
    std::vector<uint8_t> out(p.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = across ? w - 1 - x : x, sy = down ? h - 1 - y : y;
            for (int c = 0; c < 3; ++c) out[(size_t(y) * w + x) * 3 + c] = p[(size_t(sy) * w + sx) * 3 + c];
        }
    return out;
}

using Entry = bool (*)(const uint8_t*, int32_t, int32_t, uint8_t*, int32_t);

}  // namespace

TEST(EdgeBehaviour, BlurAndSharpenTreatTheRightAndBottomEdgesAsTheLeftAndTop) {
    // A picture with no symmetry, of odd and unequal sides: working on its mirror image must give
    // the mirror image of the result, so the right edge is handled exactly as the left.
    const int w = 37, h = 23;
    const std::vector<uint8_t> src = Noise(w, h, 41);
    const struct {
        const char* name;
        Entry entry;
    } entries[] = {{"blur", &ISBlurRGB}, {"sharpen", &ISSharpenRGB}};
    for (const auto& e : entries)
        for (int percent : {1, 35, 100})
            for (const auto& [across, down] :
                 {std::pair{true, false}, std::pair{false, true}, std::pair{true, true}}) {
                SCOPED_TRACE(testing::Message() << e.name << " " << percent << "% mirrored "
                                                << (across ? "across " : "") << (down ? "down" : ""));
                std::vector<uint8_t> direct(src.size()), ofMirror(src.size());
                ASSERT_TRUE(e.entry(src.data(), w, h, direct.data(), percent));
                const std::vector<uint8_t> mirror = Mirrored(src, w, h, across, down);
                ASSERT_TRUE(e.entry(mirror.data(), w, h, ofMirror.data(), percent));
                ASSERT_EQ(Colors(ofMirror), Colors(Mirrored(direct, w, h, across, down)));
            }
}

TEST(EdgeBehaviour, BlurAndSharpenKeepAFlatBorderFlatNextToTheRightAndBottomEdges) {
    // Detail in the top-left corner only; the rest flat. Far from the detail the result is the
    // flat colour up to the last column and row: nothing from beyond the edges comes in.
    const int w = 120, h = 90;
    std::vector<uint8_t> src(size_t(w) * h * 3);
    const std::vector<uint8_t> detail = Noise(w, h, 5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                src[(size_t(y) * w + x) * 3 + c] = x < 12 && y < 12 ? detail[(size_t(y) * w + x) * 3 + c]
                                                                    : uint8_t(c == 0   ? 40
                                                                              : c == 1 ? 200
                                                                                       : 90);
    for (Entry entry : {&ISBlurRGB, &ISSharpenRGB}) {
        std::vector<uint8_t> out(src.size());
        ASSERT_TRUE(entry(src.data(), w, h, out.data(), 20));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (x < 60 && y < 60) continue;
                ASSERT_EQ(Colors(out.data() + (size_t(y) * w + x) * 3, 1).front(), 0x28C85Au)
                    << x << "," << y;
            }
    }
}

TEST(EdgeBehaviour, FreeRotationSamplesItsLastRowAndColumnInsideThePicture) {
    // A flat picture whose first column is red, held in memory followed by more red: a sample of
    // the last column that strays into the next row, or of the last row that strays past the
    // end, turns red. The back colour is the picture's own, so the right half of the turned
    // picture must be that colour throughout.
    const int w = 40, h = 30;
    const Rgb flat = 0x28C85A, red = 0xFF0000;
    std::vector<uint8_t> memory;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = x == 0 ? red : flat;
            memory.insert(memory.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    for (int i = 0; i < 2 * w; ++i) memory.insert(memory.end(), {0xFF, 0x00, 0x00});
    const uint32_t backRef = 0x5AC828;  // the flat colour as a COLORREF
    for (double degrees : {5.0, -5.0, 20.0, -20.0, 0.5}) {
        SCOPED_TRACE(degrees);
        int32_t outW = 0, outH = 0;
        Block b = ISRotateRGB(memory.data(), w, h, degrees * M_PI / 180.0, backRef, outW, outH);
        ASSERT_TRUE(b);
        for (int y = 0; y < outH; ++y)
            for (int x = outW / 2 + 4; x < outW; ++x) {
                const uint8_t* p = b.data() + (size_t(y) * outW + x) * 3;
                ASSERT_EQ(Colors(p, 1).front(), flat) << x << "," << y << " of " << outW << " x " << outH;
            }
    }
}
