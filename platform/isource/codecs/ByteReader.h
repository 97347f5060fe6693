#pragma once
// Bounds-checked reading and plain writing of file bytes for the codecs of our own formats.
// A ByteReader looks at bytes it does not own (the caller keeps them alive while it reads); every
// read past the end yields 0 and latches a failure that the codec tests before it trusts what it
// read. Positions and lengths are 64-bit so that no header value can wrap them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <vector>

#include "platform/isource/codecs/Codec.h"

namespace isource::codecs {

// Library codes the codecs share.
inline constexpr int kOutOfMemory = 1;
inline constexpr int kOperationAborted = 14;

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    uint64_t size() const { return data_.size(); }
    uint64_t pos() const { return pos_; }
    uint64_t remaining() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
    bool ok() const { return ok_; }
    bool atEnd() const { return remaining() == 0; }

    // Moves to an absolute position; a position beyond the end fails.
    bool seek(uint64_t position) {
        if (position > data_.size()) return fail();
        pos_ = position;
        return ok_;
    }
    bool skip(uint64_t count) {
        if (count > remaining()) return fail();
        pos_ += count;
        return ok_;
    }

    uint8_t u8() {
        if (remaining() < 1) return fail(), 0;
        return data_[pos_++];
    }
    uint16_t u16le() { return uint16_t(take(2, false)); }
    uint32_t u32le() { return uint32_t(take(4, false)); }
    uint16_t u16be() { return uint16_t(take(2, true)); }
    uint32_t u32be() { return uint32_t(take(4, true)); }
    uint64_t u64be() { return take(8, true); }
    int32_t i32le() { return int32_t(u32le()); }
    int16_t i16be() { return int16_t(u16be()); }

    // The next count bytes as a span into the data (empty and failed when they are not all there).
    std::span<const uint8_t> bytes(uint64_t count) {
        if (count > remaining()) return fail(), std::span<const uint8_t>{};
        auto out = data_.subspan(size_t(pos_), size_t(count));
        pos_ += count;
        return out;
    }
    std::span<const uint8_t> rest() const {
        return data_.subspan(size_t(std::min<uint64_t>(pos_, data_.size())));
    }

private:
    bool fail() {
        ok_ = false;
        pos_ = data_.size();
        return false;
    }
    uint64_t take(int count, bool bigEndian) {
        if (remaining() < uint64_t(count)) return fail(), 0;
        uint64_t v = 0;
        for (int i = 0; i < count; ++i) {
            uint64_t b = data_[pos_ + i];
            v |= bigEndian ? b << (8 * (count - 1 - i)) : b << (8 * i);
        }
        pos_ += count;
        return v;
    }

    std::span<const uint8_t> data_;
    uint64_t pos_ = 0;
    bool ok_ = true;
};

// Appends little- and big-endian values to a byte vector (the writers' output).
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint32_t v) { out_.push_back(uint8_t(v)); }
    void u16le(uint32_t v) { put(v, 2, false); }
    void u32le(uint32_t v) { put(v, 4, false); }
    void u16be(uint32_t v) { put(v, 2, true); }
    void u32be(uint32_t v) { put(v, 4, true); }
    void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void fill(size_t count, uint8_t v) { out_.insert(out_.end(), count, v); }
    size_t size() const { return out_.size(); }
    // Overwrites a 32-bit value written earlier (a length known only later).
    void patch32be(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = uint8_t(v >> (8 * (3 - i)));
    }
    void patch32le(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out_[at + i] = uint8_t(v >> (8 * i));
    }

private:
    void put(uint32_t v, int count, bool bigEndian) {
        for (int i = 0; i < count; ++i) out_.push_back(uint8_t(v >> (8 * (bigEndian ? count - 1 - i : i))));
    }
    std::vector<uint8_t>& out_;
};

// True when width x height is a picture we are willing to allocate.
inline bool PixelCountAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX &&
           width * height <= kMaxPixels;
}

// Sizes the pixel memory (and the palette at 8 bits) of an image; false when memory runs out.
inline bool AllocateImage(DecodedImage& image, int32_t width, int32_t height, int bitsPerPixel) {
    try {
        image.width = width;
        image.height = height;
        image.bitsPerPixel = bitsPerPixel;
        image.pixels.assign(size_t(int64_t(width) * height * (bitsPerPixel / 8)), 0);
        image.palette.assign(bitsPerPixel == 8 ? 256 * 4 : 0, 0);
        return true;
    } catch (const std::bad_alloc&) {
        image = DecodedImage{};
        return false;
    }
}

// Calls the progress function after each row (the library thins the calls out); false when the
// caller stopped.
class RowProgress {
public:
    RowProgress(const Progress& progress, int64_t total) : progress_(progress), total_(total) {}
    bool row(int64_t done) { return !progress_ || progress_(done, total_); }

private:
    const Progress& progress_;
    int64_t total_;
};

// The 24-bit form of an 8-bit picture: each index looked up in the palette (blue, green, red, 0).
inline bool ExpandToRgb(DecodedImage& image) {
    if (image.bitsPerPixel != 8) return true;
    std::vector<uint8_t> rgb;
    try {
        rgb.resize(image.pixels.size() * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const uint8_t* pal = image.palette.data();
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint8_t* e = pal + 4 * image.pixels[i];
        rgb[3 * i] = e[2];
        rgb[3 * i + 1] = e[1];
        rgb[3 * i + 2] = e[0];
    }
    image.pixels.swap(rgb);
    image.palette.clear();
    image.bitsPerPixel = 24;
    return true;
}

}  // namespace isource::codecs
