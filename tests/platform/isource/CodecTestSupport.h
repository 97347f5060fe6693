#pragma once
// Small pictures and a byte builder for the codec tests: patterns whose every pixel differs from
// its neighbours, so a row or column out of place shows.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/isource/codecs/Codec.h"

namespace codectest {

using isource::codecs::DecodedImage;

// Little-endian (or big-endian) bytes of a hand-built file.
struct Bytes {
    std::vector<uint8_t> b;
    bool big = false;
    Bytes& u8(uint32_t v) {
        b.push_back(uint8_t(v));
        return *this;
    }
    Bytes& u16(uint32_t v) { return put(v, 2); }
    Bytes& u32(uint32_t v) { return put(v, 4); }
    Bytes& raw(std::initializer_list<uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    Bytes& text(const std::string& s) {
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& fill(size_t n, uint8_t v = 0) {
        b.insert(b.end(), n, v);
        return *this;
    }
    Bytes& put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * (big ? n - 1 - i : i))));
        return *this;
    }
};

// 24-bit pattern.
inline DecodedImage Rgb(int w, int h) {
    DecodedImage img;
    img.width = w, img.height = h, img.bitsPerPixel = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            img.pixels.push_back(uint8_t(x * 37 + y * 11));
            img.pixels.push_back(uint8_t(y * 53 + 7));
            img.pixels.push_back(uint8_t((x + y) * 29 + 200));
        }
    return img;
}

// 8-bit pattern using indices 0..(colours-1) and a palette of distinct colours.
inline DecodedImage Indexed(int w, int h, int colours = 256) {
    DecodedImage img;
    img.width = w, img.height = h, img.bitsPerPixel = 8;
    img.palette.assign(1024, 0);
    for (int i = 0; i < 256; ++i) {
        img.palette[4 * i] = uint8_t(i * 7 + 1);       // blue
        img.palette[4 * i + 1] = uint8_t(255 - i);     // green
        img.palette[4 * i + 2] = uint8_t(i * 13 + 5);  // red
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.pixels.push_back(uint8_t((x * 3 + y * 5 + (x / 4) * 17) % colours));
    return img;
}

// Colour of a pixel as 0xRRGGBB, through the palette at 8 bits.
inline uint32_t At(const DecodedImage& img, int x, int y) {
    if (img.bitsPerPixel == 8) {
        const uint8_t* e = img.palette.data() + 4 * img.pixels[size_t(y) * img.width + x];
        return uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
    const uint8_t* p = img.pixels.data() + (size_t(y) * img.width + x) * 3;
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// All colours row by row, for comparing two pictures whatever their depth.
inline std::vector<uint32_t> Colours(const DecodedImage& img) {
    std::vector<uint32_t> out;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) out.push_back(At(img, x, y));
    return out;
}

// Every proper prefix of a file at a few interesting lengths (header cut, data cut, one short).
inline std::vector<size_t> CutPoints(size_t size) {
    std::vector<size_t> cuts = {0, 1, 2, 10, 17, 30, size / 2, size - 1};
    std::vector<size_t> out;
    for (size_t c : cuts)
        if (c < size) out.push_back(c);
    return out;
}

}  // namespace codectest
