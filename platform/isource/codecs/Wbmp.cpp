/*
 * Converts between type 0 wireless bitmaps, one bit per pixel, and 8-bit images whose pixels are 0
 * or 1. ParseHeader decodes the variable-length sizes and makes sure that every row is present, so
 * ReadWbmp can unpack bits without further checks. WriteWbmp produces the same layout, with rows
 * padded to whole bytes and the leftmost pixel in the top bit.
 */
#include "platform/isource/codecs/Wbmp.h"

#include "platform/isource/codecs/ByteReader.h"

namespace isource::codecs {
namespace {

// A multi-byte integer: seven bits a byte, high bit set on every byte but the last. More than
// four bytes (or a value past 31 bits) cannot be a picture size.
bool MultiByte(ByteReader& r, int64_t& value) {
    value = 0;
    for (int i = 0; i < 5; ++i) {
        const uint8_t b = r.u8();
        if (!r.ok()) return false;
        value = value << 7 | (b & 0x7F);
        // 300 is stored as 0x82 0x2C: 2 * 128 + 44. Five bytes can carry 35 bits, which int64_t
        // holds, so the range is tested once the last byte is in.
        if (!(b & 0x80)) return value <= INT32_MAX;
    }
    return false;
}

int ParseHeader(ByteReader& r, int32_t& width, int32_t& height) {
    int64_t type = 0, w = 0, h = 0;
    if (!MultiByte(r, type) || type != 0) return kWbmpError;
    // The mask leaves out bits 5 and 6, so those may have any value.
    const uint8_t fixed = r.u8();
    // Extension headers (bit 7 of the fixed header) are not part of type 0.
    if (!r.ok() || (fixed & 0x9F) != 0) return kWbmpError;
    if (!MultiByte(r, w) || !MultiByte(r, h) || !PixelCountAllowed(w, h)) return kWbmpError;
    if (uint64_t((w + 7) / 8) * uint64_t(h) > r.remaining()) return kWbmpError;
    width = int32_t(w);
    height = int32_t(h);
    return 0;
}

}  // namespace

int GetWbmpDims(std::span<const uint8_t> file, ImageDims& dims) {
    ByteReader r(file);
    int32_t w = 0, h = 0;
    if (int rc = ParseHeader(r, w, h)) return rc;
    dims = {w, h, 1};
    return 0;
}

int ReadWbmp(std::span<const uint8_t> file, DecodedImage& out, const Progress& progressFn) {
    out = DecodedImage{};
    ByteReader r(file);
    int32_t w = 0, h = 0;
    if (int rc = ParseHeader(r, w, h)) return rc;
    DecodedImage img;
    if (!AllocateImage(img, w, h, 8)) return kOutOfMemory;
    // Sets entry 1 to white, so a set bit is a white pixel.
    img.palette[4] = img.palette[5] = img.palette[6] = 255;
    const int64_t stride = (int64_t(w) + 7) / 8;
    const uint8_t* src = r.rest().data();
    RowProgress progress(progressFn, h);
    for (int64_t y = 0; y < h; ++y, src += stride) {
        uint8_t* dst = img.pixels.data() + y * w;
        // At width 10 a row takes 2 bytes; x = 9 is bit 6 of the second, and the remaining 6 bits
        // are padding.
        for (int64_t x = 0; x < w; ++x) dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
        if (!progress.row(y + 1)) return kOperationAborted;
    }
    out = std::move(img);
    return 0;
}

// Any nonzero index is written as a set bit and the palette is not consulted, so the caller must
// already have black at 0 and white elsewhere.
int WriteWbmp(const DecodedImage& image, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t w = image.width, h = image.height;
    if (image.bitsPerPixel != 8 || !PixelCountAllowed(w, h) || int64_t(image.pixels.size()) != w * h)
        return 5;
    auto multiByte = [](ByteWriter& o, uint32_t v) {
        // Counts the 7-bit groups needed, at least one so that 0 still gets a byte. Testing groups
        // < 5 first keeps the shift at 28 or less, within the 32-bit value.
        int groups = 1;
        while (groups < 5 && (v >> (7 * groups)) != 0) ++groups;
        for (int g = groups - 1; g >= 0; --g) o.u8(((v >> (7 * g)) & 0x7F) | (g ? 0x80 : 0));
    };
    try {
        ByteWriter o(out);
        o.u8(0), o.u8(0);
        multiByte(o, uint32_t(w));
        multiByte(o, uint32_t(h));
        const int64_t stride = (w + 7) / 8;
        std::vector<uint8_t> row(static_cast<size_t>(stride));
        for (int64_t y = 0; y < h; ++y) {
            // Bits are only ever switched on below, so pixels of the row before would show through
            // without this.
            std::fill(row.begin(), row.end(), 0);
            const uint8_t* src = image.pixels.data() + y * w;
            for (int64_t x = 0; x < w; ++x)
                if (src[x]) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            o.bytes(row);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return kOutOfMemory;
    }
    return 0;
}

}  // namespace isource::codecs
