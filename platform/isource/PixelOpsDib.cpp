// Packed and unpacked DIBs to and from the library's pixel layout.

#include <bit>
#include <cstring>

#include "platform/isource/PixelOpsInternal.h"

namespace isource {

using internal::Fail;
using internal::FailBlock;
using pixelops::CheckSize;
using pixelops::ForRows;

namespace {

// Values of biCompression. Of all the schemes a DIB can declare, DecodeDib accepts just these two
// and refuses the rest with kErrNoCompressedBMP.
constexpr uint32_t kBI_RGB = 0;
constexpr uint32_t kBI_BITFIELDS = 3;

// Bytes in one DIB row, rounded up to a multiple of four. A 24-bit row of 3 pixels has 72 bits:
// (72 + 31) / 32 = 3 words, so 12 bytes, of which the last 3 are padding. The 64-bit width keeps
// the product from overflowing.
inline int64_t Stride(int64_t width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

// One channel of a BI_BITFIELDS pixel: where the mask sits and how to widen it to 8 bits.
struct Field {
    // A zero mask leaves bits at 0, and the call operator then gives 0 for that channel.
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Field(uint32_t m = 0) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
            if (bits > 8) {
                // Keep the 8 highest bits of a wide channel.
                shift += bits - 8;
                bits = 8;
            }
        }
    }
    uint8_t operator()(uint32_t v) const {
        if (!bits) return 0;
        uint32_t x = (v >> shift) & ((1u << bits) - 1);
        // Widen by repeating the high bits, so that the largest value gives 255.
        uint32_t out = x << (8 - bits);
        // Each pass copies the bits already filled into the gap below them. With 5 bits, x = 16
        // gives 128, then 128 | (128 >> 5) = 132, while x = 31 gives 248 | 7 = 255. Narrow fields
        // need more passes: a single set bit grows through 128, 192, 240 and 254 to 255.
        for (int have = bits; have < 8; have += bits) out |= out >> have;
        return uint8_t(out);
    }
};

// Decodes DIB rows into 24-bit pixels. `table` holds tableEntries entries (blue, green, red, 0)
// for depths of 8 bits or less; masks are used for BI_BITFIELDS.
Block DecodeDib(const BitmapInfoHeader& h, const uint32_t* masks, const uint32_t* table, int64_t tableEntries,
                const uint8_t* bits, int32_t& outWidth, int32_t& outHeight) {
    const int64_t width = h.biWidth;
    const bool topDown = h.biHeight < 0;
    // Negative heights mark rows stored top first. Widening before the negation matters because
    // the lowest int32_t value has no positive counterpart in 32 bits.
    const int64_t height = topDown ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    const int bpp = h.biBitCount;
    if (!CheckSize(width, height)) return Block{};
    if (h.biCompression != kBI_RGB && h.biCompression != kBI_BITFIELDS) return FailBlock(kErrNoCompressedBMP);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return FailBlock(kErrBadBMP);
    // Masks are applied in the 16-bit and 32-bit branches alone, so they are refused for any other
    // depth.
    if (h.biCompression == kBI_BITFIELDS && bpp != 16 && bpp != 32) return FailBlock(kErrBadBMP);
    if (bpp <= 8 && !table) return FailBlock(kErrBadParameter);

    Field fr, fg, fb;
    if (h.biCompression == kBI_BITFIELDS) {
        fr = Field(masks[0]);
        fg = Field(masks[1]);
        fb = Field(masks[2]);
    } else if (bpp == 16) {
        // Without masks a 16-bit pixel is read as 5-5-5, with the top bit ignored: 0x7FFF decodes
        // to 255, 255, 255.
        fr = Field(0x7C00);
        fg = Field(0x03E0);
        fb = Field(0x001F);
    } else if (bpp == 32) {
        fr = Field(0xFF0000);
        fg = Field(0x00FF00);
        fb = Field(0x0000FF);
    }

    Block out = Block::Allocate(size_t(width * height * 3));
    if (!out) return FailBlock(kErrOutOfMemory);
    // The palette as three bytes an entry; indices past the table give black.
    uint8_t rgbTable[256][3] = {};
    if (bpp <= 8) {
        // The table may hold more entries than the depth can address, for instance 256 for a 4-bit
        // image. Only the first 16 are converted then, and a shorter table leaves the remaining
        // colours black.
        int64_t n = std::min<int64_t>(tableEntries, int64_t(1) << bpp);
        for (int64_t i = 0; i < n; ++i)
            rgbTable[i][0] = internal::PaletteRed(table[i]),
            rgbTable[i][1] = internal::PaletteGreen(table[i]),
            rgbTable[i][2] = internal::PaletteBlue(table[i]);
    }
    const int64_t stride = Stride(width, bpp);
    uint8_t* dst = out.data();
    // The callback handles rows y0 up to but not including y1. Each output row depends on its own
    // source row and writes its own bytes, so bands can be processed in any order.
    bool ok = ForRows(height, width * 3, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            // Output is always top row first. For a bottom-up DIB of height 4, output row 0 is
            // read from stored row 3.
            const uint8_t* row = bits + (topDown ? y : height - 1 - y) * stride;
            uint8_t* o = dst + y * width * 3;
            switch (bpp) {
                case 1:
                case 4:
                case 8: {
                    const int perByte = 8 / bpp;
                    const unsigned mask = (1u << bpp) - 1;
                    for (int64_t x = 0; x < width; ++x, o += 3) {
                        unsigned byte = row[x / perByte];
                        // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x =
                        // 0 shifts by 4 and x = 1 by 0; at 1 bit, x = 10 reads byte 1 shifted by
                        // 5.
                        unsigned index = (byte >> (8 - bpp * (x % perByte + 1))) & mask;
                        std::memcpy(o, rgbTable[index], 3);
                    }
                    break;
                }
                case 16:
                    for (int64_t x = 0; x < width; ++x, o += 3) {
                        uint32_t v = uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8;
                        o[0] = fr(v), o[1] = fg(v), o[2] = fb(v);
                    }
                    break;
                case 24:
                    for (int64_t x = 0; x < width; ++x, o += 3)
                        o[0] = row[x * 3 + 2], o[1] = row[x * 3 + 1], o[2] = row[x * 3];
                    break;
                case 32:
                    for (int64_t x = 0; x < width; ++x, o += 3) {
                        uint32_t v;
                        // Copying avoids a misaligned read, since the rows may start at any
                        // address the caller supplies.
                        std::memcpy(&v, row + x * 4, 4);
                        o[0] = fr(v), o[1] = fg(v), o[2] = fb(v);
                    }
                    break;
            }
        }
    });
    if (!ok) return Block{};
    // The size is reported only on success, so a failed decode leaves the caller's variables as
    // they were.
    outWidth = int32_t(width);
    outHeight = int32_t(height);
    return out;
}

// Entries in the colour table that follows a header.
int64_t TableEntries(const BitmapInfoHeader& h) {
    // A zero biClrUsed means a full table at 8 bits or less, so 16 entries at 4 bits, and none at
    // greater depths. A stated count is capped at 256, the size of the callers' local tables.
    if (h.biClrUsed) return std::min<int64_t>(h.biClrUsed, 256);
    return h.biBitCount <= 8 ? int64_t(1) << h.biBitCount : 0;
}

// A packed DIB header followed by `tableEntries` entries; the rows start after it.
Block NewDib(int64_t width, int64_t height, int bpp, int64_t tableEntries, int64_t& stride) {
    // The stride is handed back so that callers place rows with the same padding the allocation
    // was sized for.
    stride = Stride(width, bpp);
    Block dib = Block::Allocate(size_t(sizeof(BitmapInfoHeader) + tableEntries * 4 + stride * height), true);
    if (!dib) return FailBlock(kErrOutOfMemory);
    BitmapInfoHeader h;
    h.biWidth = int32_t(width);
    // A positive height declares the rows bottom-up, which is why both callers write row y at
    // height - 1 - y.
    h.biHeight = int32_t(height);
    h.biBitCount = uint16_t(bpp);
    h.biSizeImage = uint32_t(stride * height);
    // Recording the count lets a reader find the rows behind a shortened table. With 10 colours
    // the rows begin 40 bytes after the header, not 1024.
    h.biClrUsed = uint32_t(tableEntries);
    std::memcpy(dib.data(), &h, sizeof h);
    return dib;
}

}  // namespace

Block ISRGBToDIB(const uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels) return FailBlock(kErrBadParameter);
    if (!CheckSize(width, height)) return Block{};
    int64_t stride = 0;
    Block dib = NewDib(width, height, 24, 0, stride);
    if (!dib) return dib;
    uint8_t* bits = dib.data() + sizeof(BitmapInfoHeader);
    bool ok = ForRows(height, int64_t(width) * 3, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* p = pixels + y * width * 3;
            uint8_t* o = bits + (height - 1 - y) * stride;
            // Library pixels are red, green, blue, while a DIB stores blue first, so the outer
            // bytes swap. The padding after width * 3 bytes isn't written here.
            for (int64_t x = 0; x < width; ++x, p += 3, o += 3) o[0] = p[2], o[1] = p[1], o[2] = p[0];
        }
    });
    if (!ok) return Block{};
    return dib;
}

Block IS8BitToDIB2(const uint8_t* indices, int32_t width, int32_t height, int32_t colors,
                   int32_t bitsPerPixel, const uint32_t* palette) {
    if (!indices || !palette) return FailBlock(kErrBadParameter);
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) return FailBlock(kErrBadParameter);
    // Fewer colours than the depth allows are accepted, and the table is then written short.
    if (colors < 1 || colors > (1 << bitsPerPixel)) return FailBlock(kErrBadParameter);
    if (!CheckSize(width, height)) return Block{};
    int64_t stride = 0;
    Block dib = NewDib(width, height, bitsPerPixel, colors, stride);
    if (!dib) return dib;
    // The table entries are the palette's own layout (blue, green, red, 0).
    uint8_t* table = dib.data() + sizeof(BitmapInfoHeader);
    for (int i = 0; i < colors; ++i) {
        // Clearing the top byte keeps the reserved fourth byte of each entry zero, whatever the
        // caller's palette holds there.
        uint32_t e = palette[i] & 0xFFFFFFu;
        std::memcpy(table + i * 4, &e, 4);
    }
    uint8_t* bits = table + colors * 4;
    const int perByte = 8 / bitsPerPixel;
    const unsigned mask = (1u << bitsPerPixel) - 1;
    bool ok = ForRows(height, width, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* in = indices + y * width;
            uint8_t* o = bits + (height - 1 - y) * stride;
            if (bitsPerPixel == 8) {
                // One index already fills a byte, so the row is copied unchanged. Indices at or
                // above colors are kept, and DecodeDib would show them as black.
                std::memcpy(o, in, size_t(width));
                continue;
            }
            // Pixels are ORed into shared bytes, which therefore have to start at zero. At 4 bits,
            // indices 0xA and 0x3 become 0xA3. The mask stops an oversized index from spilling
            // into its neighbour.
            for (int64_t x = 0; x < width; ++x)
                o[x / perByte] |= uint8_t((in[x] & mask) << (8 - bitsPerPixel * (x % perByte + 1)));
        }
    });
    if (!ok) return Block{};
    return dib;
}

// No length is passed, so the buffer must hold the header, masks, table and rows that the header's
// own fields describe.
Block ISDIBToRGB(const void* packedDIB, int32_t& width, int32_t& height) {
    if (!packedDIB) return FailBlock(kErrBadParameter);
    const uint8_t* p = static_cast<const uint8_t*>(packedDIB);
    BitmapInfoHeader h;
    std::memcpy(&h, p, sizeof h);
    // The table and rows are located by biSize, so it must at least cover the fields copied above.
    if (h.biSize < sizeof h || h.biSize > 1024) return FailBlock(kErrBadBMP);
    uint32_t masks[3] = {};
    const uint8_t* after = p + h.biSize;
    if (h.biCompression == kBI_BITFIELDS) {
        // Version 4 and 5 headers carry the masks; a plain header is followed by them.
        if (h.biSize >= 52) {
            std::memcpy(masks, p + 40, 12);
        } else {
            std::memcpy(masks, after, 12);
            after += 12;
        }
    }
    int64_t entries = TableEntries(h);
    if (h.biBitCount > 8) entries = h.biClrUsed;  // a table that a true-colour DIB may carry anyway
    uint32_t table[256] = {};
    // Two counts are needed: kept limits the copy to the local table, while entries gives the full
    // distance to the rows. A 24-bit DIB with biClrUsed 300 keeps 256 entries, yet its rows start
    // 1200 bytes on.
    int64_t kept = std::min<int64_t>(entries, 256);
    if (kept > 0) std::memcpy(table, after, size_t(kept * 4));
    const uint8_t* bits = after + entries * 4;
    return DecodeDib(h, masks, table, kept, bits, width, height);
}

// Variant for rows stored apart from their header. Nothing has to be skipped to reach them, so a
// colour table on a deeper image is simply ignored.
Block ISDIBPartsToRGB(const void* bits, const BitmapInfoHeader* header, const uint32_t* palette,
                      int32_t& width, int32_t& height) {
    if (!bits || !header) return FailBlock(kErrBadParameter);
    BitmapInfoHeader h;
    std::memcpy(&h, header, sizeof h);
    if (h.biSize < sizeof h || h.biSize > 1024) return FailBlock(kErrBadBMP);
    const uint8_t* after = reinterpret_cast<const uint8_t*>(header) + h.biSize;
    uint32_t masks[3] = {};
    if (h.biCompression == kBI_BITFIELDS) {
        if (h.biSize >= 52) {
            std::memcpy(masks, reinterpret_cast<const uint8_t*>(header) + 40, 12);
        } else {
            std::memcpy(masks, after, 12);
            after += 12;
        }
    }
    uint32_t table[256] = {};
    int64_t kept = 0;
    if (h.biBitCount <= 8) {
        kept = TableEntries(h);
        // A palette from the caller takes precedence over the table behind the header. Whichever
        // is used must hold kept entries, that is biClrUsed or the full count for the depth.
        std::memcpy(table, palette ? static_cast<const void*>(palette) : static_cast<const void*>(after),
                    size_t(kept * 4));
    }
    return DecodeDib(h, masks, table, kept, static_cast<const uint8_t*>(bits), width, height);
}

}  // namespace isource
