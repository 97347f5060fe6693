/*
 * Reads and writes BMP pictures held in memory, and reports their size and depth without decoding.
 * Both readers start in ParseHeader, which turns the various header layouts into one BmpHeader. A
 * full read then checks that the file holds the pixel data before it allocates the image, and
 * hands the data to the RLE decoder or the plain row decoder. Palette files decode to 8-bit
 * indices, deeper ones to 24-bit RGB, with the top row first. The writer produces bottom-up files
 * with a 40-byte header, optionally RLE8-compressed for 8-bit pictures.
 */
#include "platform/isource/codecs/Bmp.h"

#include <bit>

#include "platform/isource/codecs/ByteReader.h"

namespace isource::codecs {
namespace {

// Values of the header's compression field. OS/2 2.x headers give 3 and 4 other meanings, so
// ParseHeader tests for those before it switches on these.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6;

// What the decoders need from the header, whatever its layout. After a parse without the palette,
// dataOffset, masks and palette still hold their defaults.
struct BmpHeader {
    int32_t width = 0;
    int32_t height = 0;
    // Set when the stored height was negative; height itself is kept positive.
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = kRgb;
    uint64_t dataOffset = 0;
    uint32_t masks[3] = {0, 0, 0};
    // Always 256 entries, whatever the depth, so that an index byte from damaged data still finds
    // an entry; those the file does not supply stay black.
    std::vector<uint8_t> palette = std::vector<uint8_t>(256 * 4, 0);  // blue, green, red, 0
    int32_t xRes = 0, yRes = 0, resUnit = 0;
};

uint32_t Le32(const uint8_t* p) {
    // Each byte is widened before its shift, so a high byte of 128 or more does not shift into the
    // sign bit of an int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Fills h from the file and returns 0 or an error code. Without withPalette it stops once size,
// depth and compression are accepted, so masks, colour table and data offset are neither read nor
// checked.
int ParseHeader(std::span<const uint8_t> file, BmpHeader& h, bool withPalette) {
    ByteReader r(file);
    if (r.u8() != 'B' || r.u8() != 'M') return kBmpError;
    r.skip(8);
    const uint32_t offBits = r.u32le();
    const uint32_t headerSize = r.u32le();
    // 12 bytes is the OS/2 1.x header; from 16 up the fields are 32-bit, and a length of 13 to 15
    // fits neither layout.
    if (!r.ok() || headerSize < 12 || (headerSize > 12 && headerSize < 16)) return kBmpError;
    // Shorter headers (OS/2 2.x writes any length from 16 to 64) leave the later fields 0.
    uint8_t hd[124] = {};
    auto raw = r.bytes(headerSize - 4);
    if (!r.ok()) return kBmpError;
    // Copied to index 4 because the length field was already read: indices into hd then equal
    // offsets within the header. Bytes past 124 are dropped, but the reader has still moved past
    // the whole header.
    std::memcpy(hd + 4, raw.data(), std::min<size_t>(raw.size(), sizeof hd - 4));

    const bool core = headerSize == 12;
    const bool os2v2 = headerSize == 64 || (headerSize > 12 && headerSize < 40);
    int64_t width, height;
    if (core) {
        width = Le16(hd + 4);
        height = int16_t(Le16(hd + 6));
        h.bpp = Le16(hd + 10);
    } else {
        width = int32_t(Le32(hd + 4));
        height = int32_t(Le32(hd + 8));
        h.bpp = Le16(hd + 14);
        h.compression = Le32(hd + 16);
        h.xRes = int32_t(Le32(hd + 24));
        h.yRes = int32_t(Le32(hd + 28));
        h.resUnit = headerSize >= 40 ? 1 : 0;
    }
    // A negative height marks rows stored top first. The sides are 64-bit here, so negating even
    // -2147483648 does not overflow.
    if (height < 0) {
        h.topDown = true;
        height = -height;
    }
    switch (h.bpp) {
        case 1:
        case 2:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return kBmpError;
    }
    if (os2v2 && (h.compression == 3 || h.compression == 4))
        return kBmpCompressionError;  // Huffman 1D, RLE24
    switch (h.compression) {
        case kRgb:
            break;
        case kRle8:
            if (h.bpp != 8) return kBmpError;
            break;
        case kRle4:
            if (h.bpp != 4) return kBmpError;
            break;
        case kBitFields:
        case kAlphaBitFields:
            if (h.bpp != 16 && h.bpp != 32) return kBmpError;
            break;
        case kJpeg:
        case kPng:
            return kBmpCompressionError;
        default:
            return kBmpError;
    }
    if (!PixelCountAllowed(width, height)) return kBmpError;
    h.width = int32_t(width);
    h.height = int32_t(height);
    if (!withPalette) return 0;

    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        // Headers of 52 bytes or more contain the masks at offset 40; after a shorter one they
        // follow as separate words. The fourth word, for alpha, is read and dropped so that the
        // reader ends up at the data.
        if (headerSize >= 52) {
            for (int i = 0; i < 3; ++i) h.masks[i] = Le32(hd + 40 + 4 * i);
        } else {
            for (int i = 0; i < 3; ++i) h.masks[i] = r.u32le();
            if (h.compression == kAlphaBitFields) r.u32le();
        }
    } else if (h.bpp == 16) {
        h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    } else if (h.bpp == 32) {
        h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
    }
    if (h.bpp <= 8) {
        const uint32_t colorsUsed = core ? 0 : Le32(hd + 32);
        const uint32_t maxColors = 1u << h.bpp;
        // Zero, or more colours than the depth allows, means a full table: at 4 bits both 0 and
        // 300 give 16.
        uint32_t count = colorsUsed == 0 || colorsUsed > maxColors ? maxColors : colorsUsed;
        const int entrySize = core ? 3 : 4;
        // Some writers store a shorter table than the depth implies and point the data after it.
        if (offBits > r.pos()) count = uint32_t(std::min<uint64_t>(count, (offBits - r.pos()) / entrySize));
        // With a 40-byte header the table starts at byte 54, so an offBits of 118 leaves room for
        // (118 - 54) / 4 = 16 entries, even at 8 bits.
        for (uint32_t i = 0; i < count; ++i) {
            auto e = r.bytes(entrySize);
            if (!r.ok()) return kBmpError;
            h.palette[4 * i] = e[0], h.palette[4 * i + 1] = e[1], h.palette[4 * i + 2] = e[2];
        }
    }
    if (!r.ok()) return kBmpError;
    // With no offset given, the data starts where the reader stands, right after the masks or
    // colour table. An offset that points into the headers or past the end of the file is refused.
    h.dataOffset = offBits == 0 ? r.pos() : offBits;
    if (h.dataOffset < 14 + uint64_t(headerSize) || h.dataOffset > file.size()) return kBmpError;
    return 0;
}

// Scales a masked field to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(uint32_t m) : mask(m) {
        // An empty mask has no lowest bit, and shifting by the 32 that countr_zero returns would
        // be undefined; bits stays 0 and the channel reads as 0.
        if (m == 0) return;
        shift = std::countr_zero(m);
        // Distance from the lowest to the highest set bit: 0x7C00 gives shift 10 and bits 5.
        bits = 32 - std::countl_zero(m >> shift);
    }
    uint8_t operator()(uint32_t v) const {
        if (bits == 0) return 0;
        uint32_t c = (v & mask) >> shift;
        // Wide fields keep their top 8 bits; narrow ones are stretched with rounding, so that full
        // scale reaches 255. For 5 bits, 16 becomes (16 * 255 + 15) / 31 = 132 and 31 becomes 255.
        if (bits >= 8) return uint8_t(c >> (bits - 8));
        const uint32_t max = (1u << bits) - 1;
        return uint8_t((c * 255 + max / 2) / max);
    }
};

// Runs the RLE data into img, or with no image only walks it to see that it is whole: a run may
// skip rows and the end code may come early, so only the walk tells whether the data holds the
// picture, and it costs no memory.
int DecodeRle(ByteReader& r, const BmpHeader& h, DecodedImage* img, RowProgress* progress) {
    const bool four = h.compression == kRle4;
    const int64_t w = h.width, height = h.height;
    int64_t x = 0, y = 0;
    // Pixels outside the picture are dropped, yet x still advances. The store is the only thing
    // that depends on img, so the dry walk and the real decode take the same path through the
    // data.
    auto put = [&](uint8_t index) {
        if (img && x < w && y < height) img->pixels[size_t((h.topDown ? y : height - 1 - y) * w + x)] = index;
        ++x;
    };
    // Ends at the end-of-picture code or once y passes the last row, so data that closes its last
    // row with an end-of-line code needs no end code.
    while (y < height) {
        if (r.remaining() < 2) return kBmpError;
        const uint8_t count = r.u8();
        const uint8_t value = r.u8();
        if (count > 0) {
            if (x >= w) continue;
            // In RLE4 the two nibbles alternate, high one first: count 5 with value 0x12 gives 1,
            // 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
            if (progress && !progress->row(std::min(y, height))) return kOperationAborted;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            // A delta moves right and on by whole rows without storing pixels; x is not reset.
            const uint8_t dx = r.u8(), dy = r.u8();
            if (!r.ok()) return kBmpError;
            x += dx;
            y += dy;
        } else {
            // Absolute mode: value literal pixels, padded to an even number of bytes. Five RLE4
            // pixels take 3 bytes plus 1 of padding.
            const int byteCount = four ? (value + 1) / 2 : value;
            auto run = r.bytes(byteCount + (byteCount & 1));
            if (!r.ok()) return kBmpError;
            for (int i = 0; i < value; ++i)
                put(four ? ((i & 1) ? run[i / 2] & 15 : run[i / 2] >> 4) : run[i]);
        }
    }
    return 0;
}

// True when the data after the header holds the picture: all of its rows (the last may lack its
// padding), or RLE data that runs whole to its end.
bool DataHoldsPicture(std::span<const uint8_t> file, const BmpHeader& h) {
    ByteReader r(file);
    r.seek(h.dataOffset);
    if (h.compression == kRle8 || h.compression == kRle4) return DecodeRle(r, h, nullptr, nullptr) == 0;
    // Rows are padded to 4 bytes. At 24 bits and width 3, stride is 12 and used is 9, so two rows
    // need at least 12 + 9 = 21 bytes.
    const int64_t stride = (int64_t(h.width) * h.bpp + 31) / 32 * 4;
    const int64_t used = (int64_t(h.width) * h.bpp + 7) / 8;
    return int64_t(r.remaining()) >= stride * (h.height - 1) + used;
}

// Decodes uncompressed rows through raw pointers with no bounds checks of its own:
// DataHoldsPicture must have accepted the same header first, and img must already be allocated at
// 8 bits for indexed depths or 24 for the others.
int DecodeRows(ByteReader& r, const BmpHeader& h, DecodedImage& img, RowProgress& progress) {
    const int64_t w = h.width, height = h.height;
    const int64_t stride = (w * h.bpp + 31) / 32 * 4;
    const uint8_t* base = r.rest().data();
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* src = base + y * stride;
        uint8_t* dst = img.pixels.data() + (h.topDown ? y : height - 1 - y) * w * (img.bitsPerPixel / 8);
        switch (h.bpp) {
            case 1:
            case 2:
            case 4: {
                const int perByte = 8 / h.bpp;
                const uint8_t mask = uint8_t((1 << h.bpp) - 1);
                for (int64_t x = 0; x < w; ++x) {
                    // The leftmost pixel sits in the highest bits: at 2 bits per pixel, x = 0
                    // shifts by 6 and x = 3 by 0.
                    const int shift = 8 - h.bpp * int(x % perByte + 1);
                    dst[x] = (src[x / perByte] >> shift) & mask;
                }
                break;
            }
            case 8:
                std::memcpy(dst, src, size_t(w));
                break;
            case 16:
                for (int64_t x = 0; x < w; ++x) {
                    const uint32_t v = Le16(src + 2 * x);
                    dst[3 * x] = red(v), dst[3 * x + 1] = green(v), dst[3 * x + 2] = blue(v);
                }
                break;
            case 24:
                for (int64_t x = 0; x < w; ++x) {
                    dst[3 * x] = src[3 * x + 2], dst[3 * x + 1] = src[3 * x + 1], dst[3 * x + 2] = src[3 * x];
                }
                break;
            case 32:
                for (int64_t x = 0; x < w; ++x) {
                    const uint32_t v = Le32(src + 4 * x);
                    dst[3 * x] = red(v), dst[3 * x + 1] = green(v), dst[3 * x + 2] = blue(v);
                }
                break;
        }
        if (!progress.row(y + 1)) return kOperationAborted;
    }
    return 0;
}

}  // namespace

// Looks at the header only, so a file whose pixel data is cut short still reports its size. dims
// is left alone on failure.
int GetBmpDims(std::span<const uint8_t> file, ImageDims& dims) {
    BmpHeader h;
    if (int rc = ParseHeader(file, h, false)) return rc;
    dims = {h.width, h.height, h.bpp};
    return 0;
}

// Builds the picture in a local image and moves it to out at the very end, so a failed or aborted
// read leaves out empty. wantBits only decides whether an indexed picture keeps its palette;
// deeper files come out as 24-bit whatever it is.
int ReadBmp(std::span<const uint8_t> file, int wantBits, DecodedImage& out, const Progress& progressFn) {
    out = DecodedImage{};
    BmpHeader h;
    if (int rc = ParseHeader(file, h, true)) return rc;
    // Comes before the allocation, so that a tiny file claiming a huge size costs no picture
    // memory; DecodeRows also relies on it.
    if (!DataHoldsPicture(file, h)) return kBmpError;
    const bool indexed = h.bpp <= 8;
    DecodedImage img;
    if (!AllocateImage(img, h.width, h.height, indexed ? 8 : 24)) return kOutOfMemory;
    if (indexed) img.palette = h.palette;
    ByteReader r(file);
    r.seek(h.dataOffset);
    RowProgress progress(progressFn, h.height);
    const int rc = h.compression == kRle8 || h.compression == kRle4 ? DecodeRle(r, h, &img, &progress)
                                                                    : DecodeRows(r, h, img, progress);
    if (rc) return rc;
    if (indexed && wantBits != 8 && !ExpandToRgb(img)) return kOutOfMemory;
    img.xResolution = h.xRes;
    img.yResolution = h.yRes;
    img.resolutionUnit = h.resUnit;
    out = std::move(img);
    return 0;
}

namespace {

// RLE8 of one row: repeated bytes as runs, stretches of differing bytes in absolute mode.
void EncodeRle8Row(const uint8_t* row, int64_t w, ByteWriter& o) {
    int64_t x = 0;
    while (x < w) {
        // A run's count is one byte, hence the limit of 255.
        int64_t run = 1;
        while (x + run < w && run < 255 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            o.u8(uint32_t(run));
            o.u8(row[x]);
            x += run;
            continue;
        }
        // Gather literals up to the next run of at least two.
        int64_t lit = 1;
        while (x + lit < w && lit < 255 && !(x + lit + 1 < w && row[x + lit] == row[x + lit + 1])) ++lit;
        // After a zero byte the values 0, 1 and 2 are control codes, so one or two literals go out
        // as runs of length 1. The row 5 5 5 7 8 9 9 becomes 3 5, 1 7, 1 8, 2 9.
        if (lit < 3) {
            for (int64_t i = 0; i < lit; ++i) o.u8(1), o.u8(row[x + i]);
        } else {
            o.u8(0);
            o.u8(uint32_t(lit));
            o.bytes({row + x, size_t(lit)});
            // Keeps the stream at an even length, as DecodeRle expects after an odd literal
            // stretch.
            if (lit & 1) o.u8(0);
        }
        x += lit;
    }
}

}  // namespace

// Replaces out with a complete BMP file. The pixel buffer must match the dimensions exactly and an
// 8-bit picture needs all 256 palette entries, since the loops below index both without further
// checks. RLE is silently ignored for 24-bit pictures.
int WriteBmp(const DecodedImage& image, bool rle8, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t w = image.width, h = image.height;
    const int bpp = image.bitsPerPixel;
    if ((bpp != 8 && bpp != 24) || !PixelCountAllowed(w, h) ||
        int64_t(image.pixels.size()) != w * h * (bpp / 8) || (bpp == 8 && image.palette.size() < 256 * 4))
        return 5;
    const bool compress = rle8 && bpp == 8;
    const int64_t stride = (w * bpp + 31) / 32 * 4;
    const uint32_t paletteBytes = bpp == 8 ? 1024 : 0;
    const uint32_t offBits = 14 + 40 + paletteBytes;
    try {
        out.reserve(size_t(offBits + (compress ? w * h / 2 : stride * h)));
        ByteWriter o(out);
        o.u8('B'), o.u8('M');
        o.u32le(0);  // file size, patched below
        o.u32le(0);
        o.u32le(offBits);
        o.u32le(40);
        o.u32le(uint32_t(w));
        o.u32le(uint32_t(h));
        o.u16le(1);
        o.u16le(uint32_t(bpp));
        o.u32le(compress ? kRle8 : kRgb);
        o.u32le(0);  // image size, patched below
        o.u32le(uint32_t(image.xResolution));
        o.u32le(uint32_t(image.yResolution));
        o.u32le(bpp == 8 ? 256 : 0);
        o.u32le(0);
        for (int i = 0; i < int(paletteBytes); i += 4) {
            o.u8(image.palette[i]), o.u8(image.palette[i + 1]), o.u8(image.palette[i + 2]), o.u8(0);
        }
        // The height is written as positive, which means bottom-up, so the last row goes first.
        for (int64_t y = h - 1; y >= 0; --y) {
            const uint8_t* row = image.pixels.data() + y * w * (bpp / 8);
            if (compress) {
                EncodeRle8Row(row, w, o);
                // End-of-line code between rows; the last row is closed by the end-of-picture code
                // after the loop instead.
                if (y > 0) o.u8(0), o.u8(0);
            } else if (bpp == 8) {
                o.bytes({row, size_t(w)});
                o.fill(size_t(stride - w), 0);
            } else {
                for (int64_t x = 0; x < w; ++x) o.u8(row[3 * x + 2]), o.u8(row[3 * x + 1]), o.u8(row[3 * x]);
                o.fill(size_t(stride - 3 * w), 0);
            }
        }
        if (compress) o.u8(0), o.u8(1);
        if (out.size() > UINT32_MAX) return kBmpError;
        // Sizes are filled in last because the RLE length is known only after encoding. The image
        // size field lies at 14 + 20 = 34.
        o.patch32le(2, uint32_t(out.size()));
        o.patch32le(34, uint32_t(out.size() - offBits));
    } catch (const std::bad_alloc&) {
        out.clear();
        return kOutOfMemory;
    }
    return 0;
}

}  // namespace isource::codecs
