// Decimate and resize: separable scaling with whole-number weights, so that area means are exact.

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/isource/PixelOpsInternal.h"

namespace isource {

using internal::Fail;
using pixelops::CheckSize;
using pixelops::ForRows;

namespace {

// The weights of one axis: for each destination index, a run of source indices with whole-number
// weights that add up to `total` for every destination index.
struct Axis {
    uint64_t total = 1;
    int maxTaps = 1;
    std::vector<int64_t> start;   // first source index
    std::vector<int32_t> taps;    // number of source indices
    std::vector<int64_t> offset;  // first weight in `weights`
    std::vector<uint32_t> weights;

    void Add(int64_t first, std::initializer_list<uint32_t> w) {
        start.push_back(first);
        taps.push_back(int32_t(w.size()));
        offset.push_back(int64_t(weights.size()));
        weights.insert(weights.end(), w);
        maxTaps = std::max(maxTaps, int(w.size()));
    }
};

// Area weights: destination pixel x covers the source span [x s / d, (x + 1) s / d). Measured in
// units of 1 / d source pixel the span is [x s, (x + 1) s) and every overlap is a whole number;
// dividing by gcd(s, d) keeps the numbers small.
Axis AreaAxis(int64_t s, int64_t d) {
    Axis axis;
    const int64_t g = std::gcd(s, d);
    axis.total = uint64_t(s / g);
    axis.start.reserve(d);
    for (int64_t x = 0; x < d; ++x) {
        const int64_t a = x * s, b = (x + 1) * s;
        const int64_t i0 = a / d, i1 = (b - 1) / d;
        axis.start.push_back(i0);
        axis.taps.push_back(int32_t(i1 - i0 + 1));
        axis.offset.push_back(int64_t(axis.weights.size()));
        for (int64_t i = i0; i <= i1; ++i)
            axis.weights.push_back(uint32_t((std::min(b, (i + 1) * d) - std::max(a, i * d)) / g));
        axis.maxTaps = std::max(axis.maxTaps, int(i1 - i0 + 1));
    }
    return axis;
}

// Linear weights for an axis that grows (d >= s): pixel centres line up, so destination x
// samples the source at (x + 0.5) s / d - 0.5, which in units of 1 / (2 d) is the whole number
// (2 x + 1) s - d. The edges repeat the outermost source pixels.
Axis LinearAxis(int64_t s, int64_t d) {
    Axis axis;
    const int64_t g = std::gcd(s, d);
    const int64_t unit = 2 * d;
    axis.total = uint64_t(unit / g);
    axis.start.reserve(d);
    for (int64_t x = 0; x < d; ++x) {
        int64_t n = (2 * x + 1) * s - d;
        int64_t i0 = 0, f = 0;
        if (n > 0) {
            i0 = n / unit;
            f = n % unit;
        }
        if (i0 >= s - 1) {
            i0 = s - 1;
            f = 0;
        }
        if (f == 0)
            axis.Add(i0, {uint32_t(unit / g)});
        else
            axis.Add(i0, {uint32_t((unit - f) / g), uint32_t(f / g)});
    }
    return axis;
}

Axis ScaleAxis(int64_t s, int64_t d, bool areaAlways) {
    return (areaAlways || d < s) ? AreaAxis(s, d) : LinearAxis(s, d);
}

// acc / total rounded to the nearest whole number, halves to even, at most 255.
inline uint8_t DivRound(uint64_t acc, uint64_t total, double inverse) {
    uint64_t q = uint64_t(double(acc) * inverse);
    int64_t r = int64_t(acc - q * total);
    while (r < 0) --q, r += int64_t(total);
    while (r >= int64_t(total)) ++q, r -= int64_t(total);
    if (uint64_t(2 * r) > total || (uint64_t(2 * r) == total && (q & 1))) ++q;
    return uint8_t(std::min<uint64_t>(q, 255));
}

// Scales with the two axes: rows are first scaled across into sums of weight ax.total (kept in
// H), then the rows of each destination row are summed with the vertical weights (in A).
template <typename H, typename A>
bool Scale(const uint8_t* src, int64_t sw, const uint8_t* /*unused*/, uint8_t* dst, int64_t dw, int64_t dh,
           const Axis& ax, const Axis& ay) {
    const uint64_t total = ax.total * ay.total;
    const double inverse = 1.0 / double(total);
    const bool small = total < (uint64_t(1) << 16);
    const uint64_t reciprocal = (uint64_t(1) << 40) / total + 1;
    const int ring = ay.maxTaps + 1;
    return ForRows(dh, dw * 3 * (ay.maxTaps + 1) + sw * 3, [&](int64_t y0, int64_t y1, int) {
        std::vector<H> rows(size_t(ring) * dw * 3);
        std::vector<int64_t> held(ring, -1);
        std::vector<A> acc(size_t(dw) * 3);
        auto across = [&](int64_t sy) -> const H* {
            const int slot = int(sy % ring);
            H* out = rows.data() + size_t(slot) * dw * 3;
            if (held[slot] == sy) return out;
            held[slot] = sy;
            const uint8_t* in = src + sy * sw * 3;
            for (int64_t x = 0; x < dw; ++x) {
                const uint8_t* p = in + ax.start[x] * 3;
                const uint32_t* w = ax.weights.data() + ax.offset[x];
                H r = 0, g = 0, b = 0;
                for (int k = 0, n = ax.taps[x]; k < n; ++k, p += 3) {
                    r += H(w[k]) * p[0];
                    g += H(w[k]) * p[1];
                    b += H(w[k]) * p[2];
                }
                out[x * 3] = r, out[x * 3 + 1] = g, out[x * 3 + 2] = b;
            }
            return out;
        };
        for (int64_t y = y0; y < y1; ++y) {
            const uint32_t* w = ay.weights.data() + ay.offset[y];
            const int n = ay.taps[y];
            const int64_t first = ay.start[y];
            const int64_t count = dw * 3;
            {
                const H* h = across(first);
                const A wy = A(w[0]);
                for (int64_t i = 0; i < count; ++i) acc[i] = wy * A(h[i]);
            }
            for (int k = 1; k < n; ++k) {
                const H* h = across(first + k);
                const A wy = A(w[k]);
                for (int64_t i = 0; i < count; ++i) acc[i] += wy * A(h[i]);
            }
            uint8_t* out = dst + y * dw * 3;
            if (small) {
                // floor(acc / total) as (acc * m) >> 40 is exact for acc <= 255 * total when
                // total < 2^16; then the remainder decides the rounding, halves to even.
                for (int64_t i = 0; i < count; ++i) {
                    const uint64_t a = uint64_t(acc[i]);
                    uint64_t q = (a * reciprocal) >> 40;
                    const uint64_t r2 = 2 * (a - q * total);
                    q += (r2 > total) | ((r2 == total) & q);
                    out[i] = uint8_t(q);
                }
            } else {
                for (int64_t i = 0; i < count; ++i) out[i] = DivRound(uint64_t(acc[i]), total, inverse);
            }
        }
    });
}

// Largest product of the two totals the sums can carry in 64 bits (with 255 a channel).
constexpr uint64_t kMaxTotal = (uint64_t(1) << 55);

bool ScaleRGB(const uint8_t* src, int32_t sw, int32_t sh, uint8_t* dst, int32_t dw, int32_t dh, bool area) {
    if (!src || !dst) return Fail(kErrBadParameter);
    if (!CheckSize(sw, sh) || !CheckSize(dw, dh)) return false;
    Axis ax, ay;
    try {
        ax = ScaleAxis(sw, dw, area);
        ay = ScaleAxis(sh, dh, area);
    } catch (const std::bad_alloc&) {
        return Fail(kErrOutOfMemory);
    }
    const uint64_t hMax = 255 * ax.total;
    if (ax.total > kMaxTotal / ay.total) return Fail(kErrBadParameter);
    const uint64_t aMax = hMax * ay.total;
    constexpr uint64_t k32 = uint64_t(1) << 32;
    if (aMax < k32) return Scale<uint32_t, uint32_t>(src, sw, nullptr, dst, dw, dh, ax, ay);
    if (hMax < k32) return Scale<uint32_t, uint64_t>(src, sw, nullptr, dst, dw, dh, ax, ay);
    return Scale<uint64_t, uint64_t>(src, sw, nullptr, dst, dw, dh, ax, ay);
}

}  // namespace

bool ISDecimateRGB(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                   int32_t destinationWidth, int32_t destinationHeight) {
    return ScaleRGB(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                    true);
}

bool ISResizeRGB(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                 int32_t destinationWidth, int32_t destinationHeight) {
    return ScaleRGB(source, sourceWidth, sourceHeight, destination, destinationWidth, destinationHeight,
                    false);
}

bool ISResizeRGBMasked(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                       int32_t destinationWidth, int32_t destinationHeight, uint32_t maskColor) {
    if (!source || !destination) return Fail(kErrBadParameter);
    if (!CheckSize(sourceWidth, sourceHeight) || !CheckSize(destinationWidth, destinationHeight))
        return false;
    Axis ax, ay;
    try {
        ax = ScaleAxis(sourceWidth, destinationWidth, false);
        ay = ScaleAxis(sourceHeight, destinationHeight, false);
    } catch (const std::bad_alloc&) {
        return Fail(kErrOutOfMemory);
    }
    if (ax.total > kMaxTotal / ay.total) return Fail(kErrBadParameter);
    const uint64_t total = ax.total * ay.total;
    const uint8_t mr = uint8_t(maskColor), mg = uint8_t(maskColor >> 8), mb = uint8_t(maskColor >> 16);
    const int64_t sw = sourceWidth, dw = destinationWidth;
    // Each destination pixel weighs its source pixels directly, leaving the mask colour out.
    return ForRows(destinationHeight, dw * 3 * int64_t(ax.maxTaps) * ay.maxTaps,
                   [&](int64_t y0, int64_t y1, int) {
                       for (int64_t y = y0; y < y1; ++y) {
                           uint8_t* out = destination + y * dw * 3;
                           const uint32_t* wy = ay.weights.data() + ay.offset[y];
                           for (int64_t x = 0; x < dw; ++x, out += 3) {
                               const uint32_t* wx = ax.weights.data() + ax.offset[x];
                               uint64_t masked = 0, weight = 0, r = 0, g = 0, b = 0;
                               for (int j = 0; j < ay.taps[y]; ++j) {
                                   const uint8_t* row = source + ((ay.start[y] + j) * sw + ax.start[x]) * 3;
                                   for (int i = 0; i < ax.taps[x]; ++i) {
                                       const uint8_t* p = row + i * 3;
                                       const uint64_t w = uint64_t(wy[j]) * wx[i];
                                       if (p[0] == mr && p[1] == mg && p[2] == mb) {
                                           masked += w;
                                       } else {
                                           weight += w;
                                           r += w * p[0];
                                           g += w * p[1];
                                           b += w * p[2];
                                       }
                                   }
                               }
                               if (weight == 0 || 2 * masked > total) {
                                   out[0] = mr, out[1] = mg, out[2] = mb;
                                   continue;
                               }
                               const double inverse = 1.0 / double(weight);
                               out[0] = DivRound(r, weight, inverse);
                               out[1] = DivRound(g, weight, inverse);
                               out[2] = DivRound(b, weight, inverse);
                           }
                       }
                   });
}

}  // namespace isource
