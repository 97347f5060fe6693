// Brightness and contrast, convolution filters and colour matrices.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/isource/EffectsInternal.h"

namespace isource {

namespace {
using effects::ForBands;
using effects::Pass;
using effects::RoundHalfEven;
}  // namespace

// Works in place: brightness shifts a value first, then contrast stretches the result around
// 127.5, so the order of the two matters. If the run is stopped midway, the bands already finished
// stay changed.
bool ISApplyBrightnessContrastToRGB(uint8_t* pixels, int32_t width, int32_t height, double brightness,
                                    double contrast) {
    if (!effects::CheckPicture(pixels, pixels, width, height)) return false;
    // NaN would slip through the range comparisons, since each of them is false for it, hence the
    // separate finite test.
    if (!std::isfinite(brightness) || !std::isfinite(contrast) || brightness < -1.0 || brightness > 1.0 ||
        contrast < -1.0 || contrast > 1.0)
        return internal::Fail(kErrBadParameter);
    // One table for all channels: the curve depends on the value alone.
    const double factor = contrast == 0 ? 1.0 : std::tan((contrast + 1.0) * M_PI / 4.0);
    const double shift = brightness * 255.0;
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        // With brightness 0 and contrast 0.5 the factor is tan(67.5°), about 2.414, so 100 becomes
        // (100 - 127.5) * 2.414 + 127.5, about 61. Contrast -1 gives factor 0 and maps everything
        // to 127.5, stored as 128.
        double out = v + shift;
        if (contrast != 0) out = (out - 127.5) * factor + 127.5;
        // Clamping must come before the narrowing to a byte: near contrast 1 the factor is
        // enormous.
        out = std::clamp(out, 0.0, 255.0);
        table[size_t(v)] = uint8_t(RoundHalfEven(out));
    }
    const int64_t rowBytes = int64_t(width) * 3;
    return ForBands(height, rowBytes, Pass{}, [&](int64_t y0, int64_t y1, int) {
        uint8_t* p = pixels + y0 * rowBytes;
        uint8_t* end = pixels + y1 * rowBytes;
        for (; p < end; ++p) *p = table[*p];
    });
}

// Each output value is the weighted sum of the source values under the kernel, which is laid out
// row by row and applied without flipping. Beyond the edges the nearest edge pixel is repeated.
// Source and destination must differ, because neighbouring rows are still read after a row has
// been written.
bool ISApplyConvolutionFilterToRGB(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                                   int32_t countX, int32_t countY, const double* kernel, double k) {
    if (!effects::CheckPicture(source, destination, width, height)) return false;
    if (!kernel || countX < 1 || countY < 1 || countX % 2 == 0 || countY % 2 == 0 || countX > 255 ||
        countY > 255 || !std::isfinite(k) || k == 0 || source == destination)
        return internal::Fail(kErrBadParameter);
    const int64_t w = width, h = height;
    // Odd sizes give the kernel a true centre: countX 3 makes cx 1 and dx run from -1 to 1.
    const int64_t cx = countX / 2, cy = countY / 2;
    // The kernel divided by k once; taps of weight 0 are left out.
    struct Tap {
        int32_t dx, dy;
        float weight;
    };
    std::vector<Tap> taps;
    for (int32_t j = 0; j < countY; ++j)
        for (int32_t i = 0; i < countX; ++i) {
            const double v = kernel[i + int64_t(j) * countX];
            // Every kernel value is checked before any band runs, so a rejected kernel leaves the
            // destination untouched.
            if (!std::isfinite(v)) return internal::Fail(kErrBadParameter);
            if (v != 0) taps.push_back({int32_t(i - cx), int32_t(j - cy), float(v / k)});
        }
    const int64_t rowValues = w * 3;
    // A kernel of zeros has no taps and yields black, yet each row still costs one sweep.
    const int64_t cost = rowValues * int64_t(std::max<size_t>(1, taps.size()));
    // Must use the same count and cost as the ForBands call, so that each thread index it passes
    // has its own Scratch.
    const int threads = effects::ThreadsFor(h, cost);
    struct Scratch {
        std::vector<float> acc;
        std::vector<float> padded;  // one source row as floats with cx pixels repeated each side
    };
    std::vector<Scratch> scratch(static_cast<size_t>(threads));
    return ForBands(h, cost, Pass{}, [&](int64_t y0, int64_t y1, int t) {
        Scratch& sc = scratch[size_t(t)];
        if (sc.acc.empty()) {
            sc.acc.resize(size_t(rowValues));
            sc.padded.resize(size_t((w + 2 * cx) * 3));
        }
        for (int64_t y = y0; y < y1; ++y) {
            std::fill(sc.acc.begin(), sc.acc.end(), 0.f);
            // No clamped row is -1, so the first tap loads its row. Taps are stored kernel row by
            // kernel row, so each source row is converted once per run of taps, including rows
            // that clamp to the same edge.
            int64_t loadedRow = -1;
            for (const Tap& tap : taps) {
                const int64_t sy = std::clamp<int64_t>(y + tap.dy, 0, h - 1);
                if (sy != loadedRow) {
                    const uint8_t* in = source + sy * rowValues;
                    float* p = sc.padded.data();
                    for (int64_t i = 0; i < rowValues; ++i) p[cx * 3 + i] = in[i];
                    for (int64_t x = 0; x < cx; ++x)
                        for (int c = 0; c < 3; ++c) {
                            p[x * 3 + c] = in[c];
                            p[(cx + w + x) * 3 + c] = in[(w - 1) * 3 + c];
                        }
                    loadedRow = sy;
                }
                // The padding lets a tap read a shifted row without bounds tests: dx = -cx starts
                // at the first padded pixel, dx = cx ends at the last.
                const float* p = sc.padded.data() + (cx + tap.dx) * 3;
                const float wgt = tap.weight;
                float* acc = sc.acc.data();
                for (int64_t i = 0; i < rowValues; ++i) acc[i] += wgt * p[i];
            }
            uint8_t* out = destination + y * rowValues;
            for (int64_t i = 0; i < rowValues; ++i)
                out[i] = uint8_t(std::nearbyint(std::clamp(sc.acc[size_t(i)], 0.f, 255.f)));
        }
    });
}

// Bits 1, 2 and 4 of `channels` select the first, second and third byte of a pixel for
// recomputing; the others are copied or zeroed.
bool ISApplyMatrixToRGB(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                        int32_t channels, bool zeroOtherChannels, bool feedback, double k,
                        const double* matrix) {
    if (!effects::CheckPicture(source, destination, width, height)) return false;
    if (!matrix || channels < 1 || channels > 7 || !std::isfinite(k) || k == 0)
        return internal::Fail(kErrBadParameter);
    float m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The matrix is stored by source channel: its first three values are what source
            // channel 0 adds to outputs 0, 1 and 2.
            const double v = matrix[i + 3 * j];
            if (!std::isfinite(v)) return internal::Fail(kErrBadParameter);
            m[i][j] = float(v / k);
        }
    const bool sel[3] = {(channels & 1) != 0, (channels & 2) != 0, (channels & 4) != 0};
    const int64_t rowBytes = int64_t(width) * 3;
    // In place works too: each pixel is read whole before it is written.
    return ForBands(height, rowBytes * 4, Pass{}, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* in = source + y * rowBytes;
            uint8_t* out = destination + y * rowBytes;
            for (int64_t x = 0; x < width; ++x) {
                float v[3] = {float(in[x * 3]), float(in[x * 3 + 1]), float(in[x * 3 + 2])};
                uint8_t o[3];
                for (int i = 0; i < 3; ++i) {
                    if (!sel[i]) {
                        // Reads the source byte, which is still intact in place because the pixel
                        // is stored only after all three channels are done.
                        o[i] = zeroOtherChannels ? 0 : in[x * 3 + i];
                        continue;
                    }
                    const float s = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
                    o[i] = uint8_t(std::nearbyint(std::clamp(s, 0.f, 255.f)));
                    // With feedback, later channels of this pixel see the rounded and clamped
                    // result instead of the source value, so channel order matters. Unselected
                    // channels keep feeding their source value, even when zeroed in the output.
                    if (feedback) v[i] = o[i];
                }
                out[x * 3] = o[0], out[x * 3 + 1] = o[1], out[x * 3 + 2] = o[2];
            }
        }
    });
}

}  // namespace isource
