// Shears and the free rotation. Pixels are sampled bilinearly in fixed point (8-bit fractions,
// weights summing to 2^16, a rounding add and a shift); whatever lies outside the picture takes
// the back colour.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/isource/EffectsInternal.h"

namespace isource {

namespace {

using effects::ForBands;
using effects::Pass;

struct Rgb3 {
    uint8_t c[3];
};

Rgb3 FromColorRef(uint32_t color) {
    return Rgb3{{uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16)}};
}

// How far row (or column) i of n moves: 0 at one end, |offset| at the other, in 1/256 pixels.
int64_t ShearShift(int64_t i, int64_t n, int32_t offset) {
    if (n <= 1) return offset < 0 ? int64_t(-offset) * 256 : 0;
    const int64_t along = offset >= 0 ? i : n - 1 - i;
    const int64_t a = std::abs(int64_t(offset));
    // Rounded to the nearest 1/256 pixel, halves up (the shift is never negative).
    return (along * a * 256 * 2 + (n - 1)) / (2 * (n - 1));
}

// Blends a run of `len` pixels moved by `shift` (1/256 pixels) into `out` of `outLen` pixels;
// `at(i)` gives source pixel i, `step` is the distance between output pixels in bytes.
template <class At>
void ShearLine(At at, int64_t len, int64_t shift, uint8_t* out, int64_t outLen, int64_t step,
               const Rgb3& back) {
    const int64_t whole = shift >> 8;
    const uint32_t f = uint32_t(shift & 255);  // weight of the pixel to the left (above)
    for (int64_t x = 0; x < outLen; ++x) {
        // Output pixel x shows source x - shift: (1 - f) of pixel x - whole and f of x - whole - 1.
        const int64_t s = x - whole;
        uint8_t* o = out + x * step;
        const bool in0 = s >= 0 && s < len;
        const bool in1 = s - 1 >= 0 && s - 1 < len;
        if (!in0 && !in1) {
            o[0] = back.c[0], o[1] = back.c[1], o[2] = back.c[2];
            continue;
        }
        const uint8_t* p0 = in0 ? at(s) : back.c;
        const uint8_t* p1 = in1 ? at(s - 1) : back.c;
        for (int c = 0; c < 3; ++c) o[c] = uint8_t(((256 - f) * p0[c] + f * p1[c] + 128) >> 8);
    }
}

}  // namespace

bool ISShearRGBX(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, int32_t offset,
                 uint32_t backColor) {
    if (!effects::CheckPicture(source, destination, width, height)) return false;
    const int64_t outW = int64_t(width) + std::abs(int64_t(offset));
    if (outW * height > internal::kMaxPixels || source == destination)
        return internal::Fail(kErrBadParameter);
    const Rgb3 back = FromColorRef(backColor);
    const int64_t w = width;
    return ForBands(height, outW * 3, Pass{}, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* row = source + y * w * 3;
            ShearLine([row](int64_t i) { return row + i * 3; }, w, ShearShift(y, height, offset),
                      destination + y * outW * 3, outW, 3, back);
        }
    });
}

bool ISShearRGBY(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, int32_t offset,
                 uint32_t backColor) {
    if (!effects::CheckPicture(source, destination, width, height)) return false;
    const int64_t outH = int64_t(height) + std::abs(int64_t(offset));
    if (outH * width > internal::kMaxPixels || source == destination) return internal::Fail(kErrBadParameter);
    const Rgb3 back = FromColorRef(backColor);
    const int64_t w = width, h = height;
    // Row by row of the destination: each column's shift is known in advance.
    std::vector<int64_t> shifts(static_cast<size_t>(w));
    for (int64_t x = 0; x < w; ++x) shifts[size_t(x)] = ShearShift(x, w, offset);
    return ForBands(outH, w * 3, Pass{}, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            uint8_t* out = destination + y * w * 3;
            for (int64_t x = 0; x < w; ++x) {
                const int64_t shift = shifts[size_t(x)];
                const int64_t s = y - (shift >> 8);
                const uint32_t f = uint32_t(shift & 255);
                const uint8_t* p0 = s >= 0 && s < h ? source + (s * w + x) * 3 : back.c;
                const uint8_t* p1 = s - 1 >= 0 && s - 1 < h ? source + ((s - 1) * w + x) * 3 : back.c;
                uint8_t* o = out + x * 3;
                for (int c = 0; c < 3; ++c) o[c] = uint8_t(((256 - f) * p0[c] + f * p1[c] + 128) >> 8);
            }
        }
    });
}

Block ISRotateRGB(const uint8_t* source, int32_t width, int32_t height, double radians, uint32_t backColor,
                  int32_t& newWidth, int32_t& newHeight) {
    if (!effects::CheckPicture(source, source, width, height) || !std::isfinite(radians))
        return internal::FailBlock(kErrBadParameter);
    const double c = std::cos(radians), s = std::sin(radians);
    const double ac = std::abs(c) < 1e-12 ? 0.0 : std::abs(c);
    const double as = std::abs(s) < 1e-12 ? 0.0 : std::abs(s);
    // The smallest box that holds the turned picture (a hair of rounding noise is not a pixel).
    const int64_t outW = std::max<int64_t>(1, int64_t(std::ceil(width * ac + height * as - 1e-6)));
    const int64_t outH = std::max<int64_t>(1, int64_t(std::ceil(width * as + height * ac - 1e-6)));
    if (outW * outH > internal::kMaxPixels) return internal::FailBlock(kErrBadParameter);
    Block out = Block::Allocate(size_t(outW * outH * 3));
    if (!out) return internal::FailBlock(kErrOutOfMemory);

    const Rgb3 back = FromColorRef(backColor);
    const int64_t w = width, h = height;
    const uint8_t* src = source;
    uint8_t* dst = out.data();
    // Clockwise on the screen (y down): the output pixel at d from the centre shows the source at
    // (dx cos + dy sin, -dx sin + dy cos) from the source's centre. Source positions are kept in
    // 32.32 fixed point and the sample point is shifted by half a pixel to the pixel grid.
    constexpr double kOne = 4294967296.0;
    const int64_t stepX = std::llround(c * kOne);
    const int64_t stepY = std::llround(-s * kOne);
    const bool ok = ForBands(outH, outW * 3 * 2, Pass{}, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            const double dy = y + 0.5 - outH / 2.0;
            const double dx0 = 0.5 - outW / 2.0;
            int64_t u = std::llround((dx0 * c + dy * s + w / 2.0 - 0.5) * kOne);
            int64_t v = std::llround((-dx0 * s + dy * c + h / 2.0 - 0.5) * kOne);
            uint8_t* o = dst + y * outW * 3;
            for (int64_t x = 0; x < outW; ++x, u += stepX, v += stepY, o += 3) {
                const int64_t x0 = u >> 32, yy0 = v >> 32;
                const uint32_t fx = uint32_t(u >> 24) & 255u, fy = uint32_t(v >> 24) & 255u;
                if (x0 >= 0 && x0 < w - 1 && yy0 >= 0 && yy0 < h - 1) {
                    const uint8_t* p = src + (yy0 * w + x0) * 3;
                    const uint8_t* q = p + w * 3;
                    const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
                    const uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
                    o[0] = uint8_t((w00 * p[0] + w10 * p[3] + w01 * q[0] + w11 * q[3] + 32768u) >> 16);
                    o[1] = uint8_t((w00 * p[1] + w10 * p[4] + w01 * q[1] + w11 * q[4] + 32768u) >> 16);
                    o[2] = uint8_t((w00 * p[2] + w10 * p[5] + w01 * q[2] + w11 * q[5] + 32768u) >> 16);
                    continue;
                }
                if (x0 < -1 || x0 >= w || yy0 < -1 || yy0 >= h) {
                    o[0] = back.c[0], o[1] = back.c[1], o[2] = back.c[2];
                    continue;
                }
                // At the picture's edge: the samples outside are the back colour.
                auto at = [&](int64_t px, int64_t py) -> const uint8_t* {
                    return px >= 0 && px < w && py >= 0 && py < h ? src + (py * w + px) * 3 : back.c;
                };
                const uint8_t* p00 = at(x0, yy0);
                const uint8_t* p10 = at(x0 + 1, yy0);
                const uint8_t* p01 = at(x0, yy0 + 1);
                const uint8_t* p11 = at(x0 + 1, yy0 + 1);
                const uint32_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
                const uint32_t w01 = (256 - fx) * fy, w11 = fx * fy;
                for (int k = 0; k < 3; ++k)
                    o[k] =
                        uint8_t((w00 * p00[k] + w10 * p10[k] + w01 * p01[k] + w11 * p11[k] + 32768u) >> 16);
            }
        }
    });
    if (!ok) return Block{};
    newWidth = int32_t(outW);
    newHeight = int32_t(outH);
    return out;
}

}  // namespace isource
