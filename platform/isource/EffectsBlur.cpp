// Blur and sharpen: three box passes each way approximate a Gaussian. Each box keeps a running
// sum, so the cost per pixel does not depend on the strength; its two end taps carry a fractional
// weight so that the strength changes smoothly. Values travel between passes with 8 fractional
// bits, weights sum to 2^16, and each pass ends with a rounding add and a shift.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/isource/EffectsInternal.h"

namespace isource {

namespace {

using effects::ForBands;
using effects::Pass;

// One box pass: integer radius r with weight wi for the 2r + 1 inner taps and we for the two end
// taps; (2r + 1) wi + 2 we = 65536.
struct Box {
    int32_t r = 0;
    uint32_t wi = 65536;
    uint32_t we = 0;
};

// The box whose variance is `variance` (pixels squared).
Box BoxFor(double variance) {
    Box b;
    if (!(variance > 0)) return b;
    // The widest whole box not above the variance: a box of radius r has variance r (r + 1) / 3.
    int64_t r = int64_t(std::floor((std::sqrt(1.0 + 12.0 * variance) - 1.0) / 2.0));
    while (r > 0 && double(r) * double(r + 1) / 3.0 > variance) --r;
    while (double(r + 1) * double(r + 2) / 3.0 <= variance) ++r;
    const double alpha = (2.0 * r + 1.0) * (variance - double(r) * double(r + 1) / 3.0) /
                         (2.0 * double(r + 1) * double(r + 1) - 2.0 * variance);
    const double total = 2.0 * r + 1.0 + 2.0 * std::clamp(alpha, 0.0, 1.0);
    uint32_t wi = uint32_t(65536.0 / total);
    wi &= ~1u;  // (2r + 1) wi must be even for the end weights to share the rest equally
    b.r = int32_t(r);
    b.wi = wi;
    b.we = (65536u - uint32_t(2 * r + 1) * wi) / 2u;
    return b;
}

// The Gaussian the three passes each way stand for.
struct Blur3 {
    Box box;
    int32_t pad = 0;  // pixels repeated beyond each edge: r + 1
};

Blur3 BlurFor(double sigma) {
    Blur3 b;
    b.box = BoxFor(sigma * sigma / 3.0);
    b.pad = b.box.r + 1;
    return b;
}

// Repeats the first and last of `count` pixels (of `stride` values) over `pad` pixels each side.
template <class T>
void PadEdges(T* values, int64_t count, int64_t pad, int64_t stride) {
    T* first = values + pad * stride;
    T* last = values + (pad + count - 1) * stride;
    for (int64_t k = 0; k < pad; ++k) {
        for (int64_t c = 0; c < stride; ++c) {
            values[k * stride + c] = first[c];
            last[(k + 1) * stride + c] = last[c];
        }
    }
}

// One box pass down a padded strip of kStrip independent values per line: lines [0, h).
// The strip width is fixed so that the inner loops have a known trip count and vectorise; a
// narrower last strip carries unused values along.
constexpr int64_t kStrip = 128;

// Built twice, for processors with AVX2 and for the others, and chosen when the program starts:
// the same integer steps, but AVX2 makes eight of the 32-bit products at once where the baseline's
// SSE2 builds four out of two-lane multiplies and shuffles.
[[gnu::target_clones("avx2", "default")]] void BoxColumns(const uint16_t* __restrict in,
                                                          uint16_t* __restrict out, int64_t h, int64_t pad,
                                                          const Box& b, uint32_t* __restrict sums) {
    const int64_t r = b.r;
    const uint32_t wi = b.wi, we = b.we;
    const uint16_t* row0 = in + pad * kStrip;
    for (int64_t i = 0; i < kStrip; ++i) sums[i] = 0;
    for (int64_t k = -r; k <= r; ++k) {
        const uint16_t* __restrict row = row0 + k * kStrip;
        for (int64_t i = 0; i < kStrip; ++i) sums[i] += row[i];
    }
    for (int64_t y = 0; y < h; ++y) {
        const uint16_t* __restrict lo = row0 + (y - r - 1) * kStrip;
        const uint16_t* __restrict hi = row0 + (y + r + 1) * kStrip;
        const uint16_t* __restrict lo1 = lo + kStrip;
        uint16_t* __restrict o = out + (pad + y) * kStrip;
        for (int64_t i = 0; i < kStrip; ++i) {
            o[i] = uint16_t((wi * sums[i] + we * (uint32_t(lo[i]) + hi[i]) + 32768u) >> 16);
            sums[i] += uint32_t(hi[i]) - lo1[i];
        }
    }
}

// One line of n values of a strip's last pass back to bytes in `out`: the blur itself, or with
// `sharpenAmount` (8.8 fixed point) above 0 the source plus that many times its difference from
// the blur. Built like BoxColumns; the source and the output never overlap.
[[gnu::target_clones("avx2", "default")]] void StoreLine(const uint16_t* __restrict blurred,
                                                         const uint8_t* __restrict source,
                                                         uint8_t* __restrict out, int64_t n,
                                                         int32_t sharpenAmount) {
    if (sharpenAmount <= 0) {
        for (int64_t i = 0; i < n; ++i) out[i] = uint8_t((uint32_t(blurred[i]) + 128u) >> 8);
        return;
    }
    for (int64_t i = 0; i < n; ++i) {
        const int32_t s8 = int32_t(source[i]) << 8;
        const int32_t diff = s8 - int32_t(blurred[i]);
        const int32_t v = (s8 + ((diff * sharpenAmount) >> 8) + 128) >> 8;
        out[i] = effects::Clamp255(v);
    }
}

// Blurs source into destination; with `sharpenAmount` (8.8 fixed point) above 0 the destination
// instead receives the source plus that many times its difference from the blur.
bool BlurOrSharpen(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, double sigma,
                   int32_t sharpenAmount) {
    const int64_t w = width, h = height;
    const Blur3 blur = BlurFor(sigma);
    const Box& box = blur.box;
    const int64_t pad = blur.pad;
    const int64_t rowValues = w * 3;

    // Horizontal passes over bands of rows, into the destination (rounded to bytes). A band is
    // laid out across: position x of the band's rows is one line of kStrip values (the channels
    // of each row side by side), so that the running sums of all its rows advance together.
    {
        constexpr int64_t kBandRows = kStrip / 3;
        const int64_t bands = (h + kBandRows - 1) / kBandRows;
        const int64_t cost = kStrip * w * 6;
        const int threads = effects::ThreadsFor(bands, cost);
        struct Scratch {
            std::vector<uint16_t> a, b;
            std::vector<uint32_t> sums;
        };
        std::vector<Scratch> scratch(static_cast<size_t>(threads));
        const bool ok = ForBands(bands, cost, Pass{0, 2}, [&](int64_t b0, int64_t b1, int t) {
            Scratch& sc = scratch[size_t(t)];
            if (sc.a.empty()) {
                sc.a.resize(size_t((w + 2 * pad) * kStrip));
                sc.b.resize(sc.a.size());
                sc.sums.resize(kStrip);
            }
            for (int64_t band = b0; band < b1; ++band) {
                const int64_t y0 = band * kBandRows;
                const int64_t rows = std::min(kBandRows, h - y0);
                uint16_t* a = sc.a.data();
                uint16_t* b = sc.b.data();
                for (int64_t k = 0; k < rows; ++k) {
                    const uint8_t* __restrict in = source + (y0 + k) * rowValues;
                    uint16_t* __restrict lane = a + pad * kStrip + k * 3;
                    for (int64_t x = 0; x < w; ++x) {
                        lane[x * kStrip] = uint16_t(in[x * 3] << 8);
                        lane[x * kStrip + 1] = uint16_t(in[x * 3 + 1] << 8);
                        lane[x * kStrip + 2] = uint16_t(in[x * 3 + 2] << 8);
                    }
                }
                PadEdges(a, w, pad, kStrip);
                BoxColumns(a, b, w, pad, box, sc.sums.data());
                PadEdges(b, w, pad, kStrip);
                BoxColumns(b, a, w, pad, box, sc.sums.data());
                PadEdges(a, w, pad, kStrip);
                BoxColumns(a, b, w, pad, box, sc.sums.data());
                for (int64_t k = 0; k < rows; ++k) {
                    uint8_t* __restrict out = destination + (y0 + k) * rowValues;
                    const uint16_t* __restrict lane = b + pad * kStrip + k * 3;
                    for (int64_t x = 0; x < w; ++x) {
                        out[x * 3] = uint8_t((uint32_t(lane[x * kStrip]) + 128u) >> 8);
                        out[x * 3 + 1] = uint8_t((uint32_t(lane[x * kStrip + 1]) + 128u) >> 8);
                        out[x * 3 + 2] = uint8_t((uint32_t(lane[x * kStrip + 2]) + 128u) >> 8);
                    }
                }
            }
        });
        if (!ok) return false;
    }

    // Vertical passes, strip of columns by strip, in place in the destination.
    const int64_t strips = (rowValues + kStrip - 1) / kStrip;
    const int threads = effects::ThreadsFor(strips, kStrip * h * 6);
    struct Scratch {
        std::vector<uint16_t> a, b;
        std::vector<uint32_t> sums;
    };
    std::vector<Scratch> scratch(static_cast<size_t>(threads));
    return ForBands(strips, kStrip * h * 6, Pass{1, 2}, [&](int64_t s0, int64_t s1, int t) {
        Scratch& sc = scratch[size_t(t)];
        if (sc.a.empty()) {
            sc.a.resize(size_t((h + 2 * pad) * kStrip));
            sc.b.resize(sc.a.size());
            sc.sums.resize(kStrip);
        }
        for (int64_t s = s0; s < s1; ++s) {
            const int64_t c0 = s * kStrip;
            const int64_t n = std::min(kStrip, rowValues - c0);
            uint16_t* a = sc.a.data();
            uint16_t* b = sc.b.data();
            for (int64_t y = 0; y < h; ++y) {
                const uint8_t* __restrict in = destination + y * rowValues + c0;
                uint16_t* __restrict row = a + (pad + y) * kStrip;
                if (n == kStrip) {
                    for (int64_t i = 0; i < kStrip; ++i) row[i] = uint16_t(in[i] << 8);
                } else {
                    for (int64_t i = 0; i < n; ++i) row[i] = uint16_t(in[i] << 8);
                }
            }
            PadEdges(a, h, pad, kStrip);
            BoxColumns(a, b, h, pad, box, sc.sums.data());
            PadEdges(b, h, pad, kStrip);
            BoxColumns(b, a, h, pad, box, sc.sums.data());
            PadEdges(a, h, pad, kStrip);
            BoxColumns(a, b, h, pad, box, sc.sums.data());
            for (int64_t y = 0; y < h; ++y)
                StoreLine(b + (pad + y) * kStrip, source + y * rowValues + c0,
                          destination + y * rowValues + c0, n, sharpenAmount);
        }
    });
}

// The longer side of the picture sets the scale of a strength, so that a blur looks alike on a
// small and a large copy of one picture.
double LongSide(int32_t width, int32_t height) { return double(std::max(width, height)); }

}  // namespace

bool ISBlurRGB(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, int32_t percent) {
    if (!effects::CheckPicture(source, destination, width, height)) return false;
    if (percent < 1 || percent > 100 || source == destination) return internal::Fail(kErrBadParameter);
    const double sigma =
        percent / 100.0 * std::max(2.0, LongSide(width, height) / (kBlurScaleFreeSide / 2.0));
    return BlurOrSharpen(source, width, height, destination, sigma, 0);
}

bool ISSharpenRGB(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                  int32_t percent) {
    if (!effects::CheckPicture(source, destination, width, height)) return false;
    if (percent < 1 || percent > 100 || source == destination) return internal::Fail(kErrBadParameter);
    const double sigma = std::max(1.0, LongSide(width, height) / kSharpenScaleFreeSide);
    const int32_t amount = effects::RoundHalfEven(percent * 512.0 / 100.0);  // up to 2.0 in 8.8
    return BlurOrSharpen(source, width, height, destination, sigma, amount);
}

}  // namespace isource
