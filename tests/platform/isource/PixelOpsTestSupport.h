#pragma once
// Small pictures for the pixel operation tests: built from lists of colours, compared as lists.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include "platform/isource/ISource.h"
#include "platform/isource/Internal.h"

namespace pixeltest {

// A colour as the tests write it: 0xRRGGBB.
using Rgb = uint32_t;

// 24-bit pixels (red, green, blue bytes) of the colours, row after row.
inline std::vector<uint8_t> Pixels(std::initializer_list<Rgb> colors) {
    std::vector<uint8_t> p;
    for (Rgb c : colors) {
        p.push_back(uint8_t(c >> 16));
        p.push_back(uint8_t(c >> 8));
        p.push_back(uint8_t(c));
    }
    return p;
}

// The colours of 24-bit pixels, back as 0xRRGGBB.
inline std::vector<Rgb> Colors(const uint8_t* p, size_t count) {
    std::vector<Rgb> c;
    for (size_t i = 0; i < count; ++i)
        c.push_back(Rgb(p[i * 3]) << 16 | Rgb(p[i * 3 + 1]) << 8 | p[i * 3 + 2]);
    return c;
}
inline std::vector<Rgb> Colors(const std::vector<uint8_t>& p) { return Colors(p.data(), p.size() / 3); }

// A picture of pseudo-random pixels, the same for the same seed.
inline std::vector<uint8_t> Noise(int width, int height, unsigned seed, int levels = 256) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> p(size_t(width) * height * 3);
    for (auto& b : p) b = uint8_t(rng() % unsigned(levels) * (255 / std::max(1, levels - 1)));
    return p;
}

// Clears the last error, so that a test sees the code its own call set.
inline void ResetLastError() { isource::internal::SetLastError(0); }

}  // namespace pixeltest
