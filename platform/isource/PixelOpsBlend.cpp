// Overlay (with an opacity, and leaving out a transparent colour) and alpha blending through a mask.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/isource/PixelOpsInternal.h"

namespace isource {

using internal::Fail;
using pixelops::CheckSize;
using pixelops::ForRows;

namespace {

// The part of a top picture at (x, y) that lies over the base: columns [tx0, tx1) and rows
// [ty0, ty1) of the top. Empty when it covers nothing.
struct Clip {
    int64_t tx0 = 0, tx1 = 0, ty0 = 0, ty1 = 0;
    // The ends can fall below the starts when the top lies wholly outside the base, so this tests
    // >= rather than equality. Callers must check it before taking tx1 - tx0 as a width.
    bool Empty() const { return tx0 >= tx1 || ty0 >= ty1; }
};

// Worked across a base 100 wide and a top 40 wide: x = -10 gives columns [10, 40), x = 80 gives
// [0, 20), and x = 120 gives [0, -20), which is empty. The 64-bit parameters keep -x and baseW - x
// from overflowing for any 32-bit position.
Clip ClipTo(int64_t baseW, int64_t baseH, int64_t topW, int64_t topH, int64_t x, int64_t y) {
    Clip c;
    c.tx0 = std::max<int64_t>(0, -x);
    c.ty0 = std::max<int64_t>(0, -y);
    c.tx1 = std::min<int64_t>(topW, baseW - x);
    c.ty1 = std::min<int64_t>(topH, baseH - y);
    return c;
}

// a / 255 rounded to the nearest whole number, for 0 <= a <= 255 * 255.
inline uint32_t Div255(uint32_t a) { return (a + 128 + ((a + 128) >> 8)) >> 8; }

bool Overlay(uint8_t* base, int32_t baseWidth, int32_t baseHeight, const uint8_t* top, int32_t topWidth,
             int32_t topHeight, int32_t x, int32_t y, double opacity, bool transparent,
             uint32_t transparentColor) {
    // NaN has to be refused here: std::clamp would let it through and std::lrint has no defined
    // result for it.
    if (!base || !top || std::isnan(opacity)) return Fail(kErrBadParameter);
    if (!CheckSize(baseWidth, baseHeight) || !CheckSize(topWidth, topHeight)) return false;
    // Opacity in 1/65536 steps; callers that count in percent pass 100.0 for fully opaque.
    const uint32_t alpha = uint32_t(std::lrint(std::clamp(opacity, 0.0, 1.0) * 65536.0));
    const uint32_t keep = 65536 - alpha;
    const Clip c = ClipTo(baseWidth, baseHeight, topWidth, topHeight, x, y);
    // Covering nothing counts as finished work, not as an error; the result is then whatever the
    // progress report returns.
    if (c.Empty()) return internal::ReportProgress(1, 1);
    // The lowest byte is compared with a pixel's first byte, so 0x0000FF matches the bytes 255, 0,
    // 0. The top byte is ignored.
    const uint8_t tr = uint8_t(transparentColor), tg = uint8_t(transparentColor >> 8),
                  tb = uint8_t(transparentColor >> 16);
    const int64_t cols = c.tx1 - c.tx0;
    return ForRows(c.ty1 - c.ty0, cols * 3, [&](int64_t r0, int64_t r1, int) {
        for (int64_t r = r0; r < r1; ++r) {
            const int64_t ty = c.ty0 + r;
            const uint8_t* t = top + (ty * topWidth + c.tx0) * 3;
            // ty + y is the base row and c.tx0 + x the base column; the clip keeps both inside the
            // base even when x or y is negative.
            uint8_t* b = base + ((ty + y) * baseWidth + c.tx0 + x) * 3;
            // With a transparent colour, even a fully opaque row must be tested pixel by pixel.
            if (!transparent && alpha == 65536) {
                std::memcpy(b, t, size_t(cols) * 3);
                continue;
            }
            for (int64_t i = 0; i < cols; ++i, t += 3, b += 3) {
                if (transparent && t[0] == tr && t[1] == tg && t[2] == tb) continue;
                // alpha + keep is 65536, so equal values stay unchanged and the sum fits 32 bits.
                // At opacity 0.5, 200 over 100 gives 9863168 >> 16 = 150.
                for (int k = 0; k < 3; ++k) b[k] = uint8_t((t[k] * alpha + b[k] * keep + 32768) >> 16);
            }
        }
    });
}

}  // namespace

bool ISOverlayRGB(uint8_t* base, int32_t baseWidth, int32_t baseHeight, const uint8_t* top, int32_t topWidth,
                  int32_t topHeight, int32_t x, int32_t y, double opacity, int32_t flags) {
    return Overlay(base, baseWidth, baseHeight, top, topWidth, topHeight, x, y, opacity, false, 0);
}

bool ISOverlayRGBTrans(uint8_t* base, int32_t baseWidth, int32_t baseHeight, const uint8_t* top,
                       int32_t topWidth, int32_t topHeight, int32_t x, int32_t y, double opacity,
                       uint32_t transparentColor, int32_t reserved1, int32_t reserved2) {
    return Overlay(base, baseWidth, baseHeight, top, topWidth, topHeight, x, y, opacity, true,
                   transparentColor);
}

// The mask holds one byte per source pixel, in rows of sourceWidth: 0 keeps the destination, 255
// takes the source, and values between mix the two.
bool ISAlphaBlendRGB(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                     const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, const uint8_t* mask,
                     int32_t x, int32_t y) {
    if (!destination || !source || !mask) return Fail(kErrBadParameter);
    if (!CheckSize(destinationWidth, destinationHeight) || !CheckSize(sourceWidth, sourceHeight))
        return false;
    const Clip c = ClipTo(destinationWidth, destinationHeight, sourceWidth, sourceHeight, x, y);
    if (c.Empty()) return internal::ReportProgress(1, 1);
    const int64_t cols = c.tx1 - c.tx0;
    return ForRows(c.ty1 - c.ty0, cols * 4, [&](int64_t r0, int64_t r1, int) {
        for (int64_t r = r0; r < r1; ++r) {
            const int64_t sy = c.ty0 + r;
            const uint8_t* s = source + (sy * sourceWidth + c.tx0) * 3;
            const uint8_t* m = mask + sy * sourceWidth + c.tx0;
            uint8_t* d = destination + ((sy + y) * destinationWidth + c.tx0 + x) * 3;
            // s and d advance in the loop header so that the continue statements below keep them
            // in step with m[i].
            for (int64_t i = 0; i < cols; ++i, s += 3, d += 3) {
                const uint32_t a = m[i];
                if (a == 0) continue;
                if (a == 255) {
                    d[0] = s[0], d[1] = s[1], d[2] = s[2];
                    continue;
                }
                // The weights add up to 255, which keeps the sum within Div255's range. For a =
                // 128, 200 over 100 gives 38300, which becomes 150.
                for (int k = 0; k < 3; ++k) d[k] = uint8_t(Div255(s[k] * a + d[k] * (255 - a)));
            }
        }
    });
}

}  // namespace isource
