/*
 * Decodes Targa files into 8-bit indices or 24-bit RGB, and encodes such images as uncompressed
 * Targa. ParseHeader does nearly all the validation and computes where the colour map and the
 * pixels start, so the stored-pixel path and the map loop need no bounds checks. ReadTga feeds
 * pixels in file order to one emit step, shared by stored and run-length data, which places them
 * according to the origin flags. Targa colours are blue first, like the palette but unlike the
 * red-first output pixels, which decides where bytes are swapped.
 */
#include "platform/isource/codecs/Tga.h"

#include "platform/isource/codecs/ByteReader.h"

namespace isource::codecs {
namespace {

// mapOffset and dataOffset count from the start of the file, and pixelBytes is the stored size of
// one pixel, so 15 bits take 2 bytes.
struct TgaHeader {
    int32_t width = 0, height = 0;
    int imageType = 0;
    int depth = 0;
    int pixelBytes = 0;
    bool rle = false;
    bool mapped = false, grey = false;
    bool topOrigin = false, rightToLeft = false;
    int mapFirst = 0, mapLength = 0, mapEntryBits = 0;
    uint64_t mapOffset = 0, dataOffset = 0;
};

bool ValidColourBits(int bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

int ParseHeader(std::span<const uint8_t> file, TgaHeader& h) {
    ByteReader r(file);
    const uint8_t idLength = r.u8();
    const uint8_t mapType = r.u8();
    h.imageType = r.u8();
    h.mapFirst = r.u16le();
    h.mapLength = r.u16le();
    h.mapEntryBits = r.u8();
    r.skip(4);  // origin
    const int64_t width = r.u16le(), height = r.u16le();
    h.depth = r.u8();
    const uint8_t descriptor = r.u8();
    // With no signature to go by, a set bit among the descriptor's top two is taken as proof that
    // this is no Targa file.
    if (!r.ok() || mapType > 1 || (descriptor & 0xC0) != 0) return kTgaError;
    // Run-length types are the stored types plus 8; the switch below rejects numbers that are
    // neither.
    h.rle = h.imageType >= 9;
    switch (h.imageType) {
        case 1:
        case 9:
            h.mapped = true;
            if (mapType != 1 || h.depth != 8 || h.mapLength == 0) return kTgaError;
            break;
        case 2:
        case 10:
            if (!ValidColourBits(h.depth)) return kTgaError;
            break;
        case 3:
        case 11:
            h.grey = true;
            if (h.depth != 8) return kTgaError;
            break;
        default:
            return kTgaError;
    }
    if (mapType == 1 && !ValidColourBits(h.mapEntryBits)) return kTgaError;
    if (!PixelCountAllowed(width, height)) return kTgaError;
    h.width = int32_t(width);
    h.height = int32_t(height);
    h.topOrigin = descriptor & 0x20;
    h.rightToLeft = descriptor & 0x10;
    h.pixelBytes = (h.depth + 7) / 8;
    h.mapOffset = 18 + uint64_t(idLength);
    // A true-colour or grey file may carry a map too. It is not used for the pixels, but its bytes
    // must be counted or the pixel data would be read from inside it.
    const uint64_t mapBytes = mapType == 1 ? uint64_t(h.mapLength) * ((h.mapEntryBits + 7) / 8) : 0;
    h.dataOffset = h.mapOffset + mapBytes;
    if (h.dataOffset > file.size()) return kTgaError;
    const uint64_t available = file.size() - h.dataOffset;
    const uint64_t pixels = uint64_t(width) * uint64_t(height);
    // Stored pixels must all be there; a run packet gives at most 128 pixels for 1 + pixelBytes bytes.
    if (!h.rle && pixels * h.pixelBytes > available) return kTgaError;
    // The + 1 makes up for the division rounding down. With 3-byte pixels and 400 bytes left, (400
    // / 4 + 1) * 128 allows 12928 pixels; raw packets yield fewer per byte, so the bound holds for
    // them too.
    if (h.rle && pixels > (available / (1 + uint64_t(h.pixelBytes)) + 1) * 128) return kTgaError;
    return 0;
}

// A colour of 15, 16, 24 or 32 bits as stored (little-endian, blue first) to red, green, blue.
inline void Colour(const uint8_t* p, int bytes, uint8_t* rgb) {
    // The fourth byte of a 32-bit colour is ignored, as is the top bit of a 16-bit one below.
    if (bytes >= 3) {
        rgb[0] = p[2], rgb[1] = p[1], rgb[2] = p[0];
        return;
    }
    const unsigned v = p[0] | p[1] << 8;
    // Copying the high bits into the low ones stretches 0..31 over the full 0..255: 16 gives 132
    // and 31 gives 255, where a plain shift would stop at 248.
    auto five = [](unsigned c) { return uint8_t(c << 3 | c >> 2); };
    rgb[0] = five((v >> 10) & 31), rgb[1] = five((v >> 5) & 31), rgb[2] = five(v & 31);
}

}  // namespace

int GetTgaDims(std::span<const uint8_t> file, ImageDims& dims) {
    TgaHeader h;
    if (int rc = ParseHeader(file, h)) return rc;
    // 15-bit pixels occupy two bytes and are reported as 16.
    dims = {h.width, h.height, h.depth == 15 ? 16 : h.depth};
    return 0;
}

int ReadTga(std::span<const uint8_t> file, int wantBits, DecodedImage& out, const Progress& progressFn) {
    out = DecodedImage{};
    TgaHeader h;
    if (int rc = ParseHeader(file, h)) return rc;
    const bool indexed = h.mapped || h.grey;
    DecodedImage img;
    if (!AllocateImage(img, h.width, h.height, indexed ? 8 : 24)) return kOutOfMemory;
    if (h.mapped) {
        // Indices outside the map give black.
        const int entryBytes = (h.mapEntryBits + 7) / 8;
        const uint8_t* map = file.data() + h.mapOffset;
        // Indices are 8 bits wide, so entries from 256 up cannot be reached and would overrun the
        // palette. mapFirst shifts the map: first 16 with length 16 fills entries 16 to 31.
        for (int i = 0; i < h.mapLength && h.mapFirst + i < 256; ++i) {
            uint8_t rgb[3];
            Colour(map + size_t(i) * entryBytes, entryBytes, rgb);
            uint8_t* e = img.palette.data() + 4 * (h.mapFirst + i);
            e[0] = rgb[2], e[1] = rgb[1], e[2] = rgb[0];
        }
    } else if (h.grey) {
        for (int i = 0; i < 256; ++i)
            img.palette[4 * i] = img.palette[4 * i + 1] = img.palette[4 * i + 2] = uint8_t(i);
    }

    const int64_t w = h.width, height = h.height, total = w * height;
    const int pb = h.pixelBytes;
    const int outBytes = indexed ? 1 : 3;
    int64_t x = 0, row = 0;
    uint8_t* dstRow = nullptr;
    auto startRow = [&] {
        // The output is top-down, so for a bottom origin file row 0 lands in the last output row:
        // at height 3, rows 0, 1, 2 go to 2, 1, 0.
        dstRow = img.pixels.data() + (h.topOrigin ? row : height - 1 - row) * w * outBytes;
    };
    startRow();
    RowProgress progress(progressFn, height);
    bool aborted = false;
    // Takes one stored pixel and does its own row wrapping, so a packet may run across the end of
    // a row. It cannot return from ReadTga, so a cancelled progress call sets aborted, which the
    // loops test.
    auto emit = [&](const uint8_t* px) {
        const int64_t col = h.rightToLeft ? w - 1 - x : x;
        if (indexed)
            dstRow[col] = px[0];
        else
            Colour(px, pb, dstRow + 3 * col);
        if (++x == w) {
            x = 0;
            ++row;
            if (!progress.row(row)) aborted = true;
            // After the last row there is no next one, and dstRow would point outside the image.
            if (row < height) startRow();
        }
    };

    ByteReader r(file);
    r.seek(h.dataOffset);
    int64_t done = 0;
    if (!h.rle) {
        const uint8_t* p = r.rest().data();
        for (; done < total && !aborted; ++done) emit(p + done * pb);
    } else {
        while (done < total && !aborted) {
            const uint8_t packet = r.u8();
            // The last packet may promise more pixels than the picture has left; the surplus is
            // dropped, as emit would write past the image.
            const int64_t count = std::min<int64_t>((packet & 0x7F) + 1, total - done);
            // 0x83 repeats one stored pixel 4 times, while 0x03 is followed by 4 separate pixels.
            if (packet & 0x80) {
                auto px = r.bytes(pb);
                if (!r.ok()) return kTgaError;
                for (int64_t i = 0; i < count && !aborted; ++i) emit(px.data());
            } else {
                // Asks for the whole packet and not the clamped count, so a file cut off inside
                // its last raw packet is rejected.
                auto px = r.bytes(uint64_t((packet & 0x7F) + 1) * pb);
                if (!r.ok()) return kTgaError;
                for (int64_t i = 0; i < count && !aborted; ++i) emit(px.data() + i * pb);
            }
            done += count;
        }
    }
    if (aborted) return kOperationAborted;
    if (indexed && wantBits != 8 && !ExpandToRgb(img)) return kOutOfMemory;
    out = std::move(img);
    return 0;
}

int WriteTga(const DecodedImage& image, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t w = image.width, h = image.height;
    const int bpp = image.bitsPerPixel;
    if ((bpp != 8 && bpp != 24) || !PixelCountAllowed(w, h) ||
        int64_t(image.pixels.size()) != w * h * (bpp / 8) || (bpp == 8 && image.palette.size() < 256 * 4))
        return 5;
    // Width and height are 16-bit fields in the header.
    if (w > 65535 || h > 65535) return kTgaError;
    try {
        out.reserve(size_t(18 + (bpp == 8 ? 768 : 0) + w * h * (bpp / 8)));
        ByteWriter o(out);
        // These fields make up the 18-byte header and must keep this order; the image type is 1
        // for colour-mapped and 2 for true colour.
        o.u8(0);
        o.u8(bpp == 8 ? 1 : 0);
        o.u8(bpp == 8 ? 1 : 2);
        o.u16le(0);
        o.u16le(bpp == 8 ? 256 : 0);
        o.u8(bpp == 8 ? 24 : 0);
        o.u16le(0), o.u16le(0);
        o.u16le(uint32_t(w)), o.u16le(uint32_t(h));
        o.u8(uint32_t(bpp));
        o.u8(0);  // bottom-left origin, no alpha bits
        if (bpp == 8) {
            // Palette entries are already blue first and go out as they are, whereas the 24-bit
            // pixels below need red and blue swapped.
            for (int i = 0; i < 256; ++i)
                o.u8(image.palette[4 * i]), o.u8(image.palette[4 * i + 1]), o.u8(image.palette[4 * i + 2]);
        }
        // Rows go out last to first, to match the bottom-left origin declared in the header.
        for (int64_t y = h - 1; y >= 0; --y) {
            const uint8_t* row = image.pixels.data() + y * w * (bpp / 8);
            if (bpp == 8) {
                o.bytes({row, size_t(w)});
            } else {
                for (int64_t x = 0; x < w; ++x) o.u8(row[3 * x + 2]), o.u8(row[3 * x + 1]), o.u8(row[3 * x]);
            }
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return kOutOfMemory;
    }
    return 0;
}

}  // namespace isource::codecs
