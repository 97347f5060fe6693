#pragma once
// A byte array with any number of dimensions, each with its own lower and upper bound: the form
// in which a picture's pixels travel as a three-dimensional array (channel 0 to 2, x, y), the
// first index varying fastest, so that its memory is byte for byte a 24-bit pixel buffer.
// Whoever holds one owns it (a source image keeps its loaded picture this way).

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/tuning/PixelMemory.h"

// Pixel bytes, whose memory (when large) is pixel memory: see PixelMemory.h.
using PixelBytes = std::vector<uint8_t, pixel_memory::Allocator<uint8_t>>;

struct ImgXByteArray {
    std::vector<std::pair<int32_t, int32_t>> Bounds;  // (lower, upper) per dimension
    PixelBytes Data;

    // Element (c, x, y) of a three-dimensional picture array.
    uint8_t& operator()(int32_t c, int32_t x, int32_t y) {
        const int64_t w = int64_t(Bounds[1].second) + 1;
        return Data[size_t(c + 3 * x + 3 * w * y)];
    }
    uint8_t operator()(int32_t c, int32_t x, int32_t y) const {
        const int64_t w = int64_t(Bounds[1].second) + 1;
        return Data[size_t(c + 3 * x + 3 * w * y)];
    }
    int32_t Dimensions() const { return int32_t(Bounds.size()); }
    // Whether the array is a picture: three dimensions, the first 0 to 2 and the others from 0,
    // holding exactly width x height x 3 bytes. Gives its size when it is.
    bool PictureSize(int64_t& width, int64_t& height) const {
        const auto& b = Bounds;
        if (!(b.size() == 3 && b[0].first == 0 && b[0].second == 2 && b[1].first == 0 && b[1].second >= 0 &&
              b[2].first == 0 && b[2].second >= 0))
            return false;
        width = int64_t(b[1].second) + 1;
        height = int64_t(b[2].second) + 1;
        return int64_t(Data.size()) == width * height * 3;
    }
};
