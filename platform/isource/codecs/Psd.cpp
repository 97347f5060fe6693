/*
 * Decodes the merged picture of an 8BPS file into 8-bit indices or 24-bit RGB, and encodes such
 * images back. Reading and the dimension query both start at ParseHeader, whose checks the later
 * code relies on instead of repeating them. ReadPsd then walks the length-prefixed sections in
 * file order, works out where each channel's rows begin, and rebuilds the picture row by row.
 * Writing runs the other way: header, sections, an empty table of row lengths, then packed rows
 * whose lengths are patched into it. Pixels are red first, palette entries blue first.
 */
#include "platform/isource/codecs/Psd.h"

#include <cmath>

#include "platform/isource/codecs/ByteReader.h"

namespace isource::codecs {
namespace {

// The numbers are those of the header's mode field, read and written as they stand, so they must
// not be renumbered.
enum Mode {
    kBitmap = 0,
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
    kLab = 9
};

// depth is bits per channel, not per pixel, and channels counts extra ones such as alpha that
// ReadPsd does not decode.
struct PsdHeader {
    int32_t width = 0, height = 0;
    int channels = 0, depth = 0, mode = 0;
};

int ParseHeader(ByteReader& r, PsdHeader& h) {
    if (r.u8() != '8' || r.u8() != 'B' || r.u8() != 'P' || r.u8() != 'S') return kPsdError;
    const uint16_t version = r.u16be();
    r.skip(6);
    h.channels = r.u16be();
    const int64_t height = r.u32be(), width = r.u32be();
    h.depth = r.u16be();
    h.mode = r.u16be();
    // One test covers all the reads above, so nothing read so far may be acted on before it.
    if (!r.ok()) return kPsdError;
    // Tested ahead of the channel and mode checks, so that a version 2 file is reported as
    // unsupported and not as corrupt.
    if (version == 2) return kPsdSubFormatError;
    if (version != 1 || h.channels < 1 || h.channels > 56) return kPsdError;
    switch (h.mode) {
        case kBitmap:
            if (h.depth != 1) return kPsdError;
            break;
        case kGrey:
        case kDuotone:
        case kIndexed:
        case kRgb:
        case kCmyk:
            break;
        case kMultichannel:
        case kLab:
            return kPsdSubFormatError;
        default:
            return kPsdError;
    }
    if (h.depth == 32) return kPsdSubFormatError;
    if (h.depth != 1 && h.depth != 8 && h.depth != 16) return kPsdError;
    // With the kBitmap case above this makes 1 bit and bitmap mode equivalent, which lets ReadPsd
    // choose its bit unpacking by depth alone.
    if (h.depth == 1 && h.mode != kBitmap) return kPsdError;
    if (h.mode == kIndexed && h.depth != 8) return kPsdError;
    const int needed = h.mode == kRgb ? 3 : h.mode == kCmyk ? 4 : 1;
    if (h.channels < needed) return kPsdError;
    if (!PixelCountAllowed(width, height)) return kPsdError;
    h.width = int32_t(width);
    h.height = int32_t(height);
    return 0;
}

// The section that follows: a 32-bit length and that many bytes.
std::span<const uint8_t> Section(ByteReader& r) {
    // A length that runs past the end is not reported here; ReadPsd finds it with r.ok() after the
    // last section.
    const uint32_t length = r.u32be();
    return r.bytes(length);
}

// Horizontal and vertical pixels per inch from the resolution resource (id 1005), 0 when absent.
void ReadResolution(std::span<const uint8_t> resources, int32_t& x, int32_t& y) {
    ByteReader r(resources);
    // 12 bytes is the smallest block: signature 4, id 2, empty padded name 2, size 4.
    while (r.remaining() >= 12) {
        r.skip(4);  // signature
        const uint16_t id = r.u16be();
        const uint8_t nameLength = r.u8();
        // The length byte and the name together fill an even number of bytes. An empty name skips
        // 1 more byte (2 in all), a 3-letter name skips 3 (4 in all).
        r.skip(nameLength + ((nameLength + 1) & 1));
        const uint32_t size = r.u32be();
        auto data = r.bytes(size);
        // Data of odd size is followed by a pad byte that size does not count; without this skip
        // the next block would be read one byte off.
        r.skip(size & 1);
        if (!r.ok()) return;
        if (id == 1005 && data.size() >= 16) {
            ByteReader d(data);
            const uint32_t hRes = d.u32be();
            d.skip(4);
            const uint32_t vRes = d.u32be();
            // The values are 16.16 fixed point: 300 per inch is stored as 19660800, and dividing
            // by 65536 gives 300 again. The 4 bytes skipped between them are unit fields.
            x = int32_t(std::lrint(hRes / 65536.0));
            y = int32_t(std::lrint(vRes / 65536.0));
            return;
        }
    }
}

// PackBits of one row into exactly `out.size()` bytes.
bool UnpackBits(std::span<const uint8_t> in, std::span<uint8_t> out) {
    size_t i = 0, o = 0;
    while (i < in.size()) {
        const uint8_t header = in[i++];
        // The header is a signed byte. 0x02 means copy the next 3 bytes, 0xFE is -2 and repeats
        // the next byte 3 times, and 0x80 (-128) does nothing.
        const int n = header < 0x80 ? int(header) : int(header) - 256;
        if (n >= 0) {
            const size_t count = size_t(n) + 1;
            if (i + count > in.size() || o + count > out.size()) return false;
            std::memcpy(out.data() + o, in.data() + i, count);
            i += count;
            o += count;
        } else if (n != -128) {
            const size_t count = size_t(1 - n);
            if (i >= in.size() || o + count > out.size()) return false;
            std::memset(out.data() + o, in[i++], count);
            o += count;
        }
    }
    // A row that ends short is as bad as one that overflows, since packedRow is reused and would
    // still hold bytes of an earlier row.
    return o == out.size();
}

}  // namespace

int GetPsdDims(std::span<const uint8_t> file, ImageDims& dims, int32_t* channels) {
    ByteReader r(file);
    PsdHeader h;
    if (int rc = ParseHeader(r, h)) return rc;
    // All channels count here, so 8-bit RGB with an alpha channel gives 32, though ReadPsd returns
    // 24 bits for it.
    dims = {h.width, h.height, h.channels * h.depth};
    if (channels) *channels = h.channels;
    return 0;
}

int ReadPsd(std::span<const uint8_t> file, int wantBits, DecodedImage& out, const Progress& progressFn) {
    // The result is built in a local image and moved out at the end, so each error or abort leaves
    // the caller with an empty one.
    out = DecodedImage{};
    ByteReader r(file);
    PsdHeader h;
    if (int rc = ParseHeader(r, h)) return rc;
    const auto colourData = Section(r);
    const auto resources = Section(r);
    Section(r);  // layers and masks: the merged picture below is what we show
    const uint16_t compression = r.u16be();
    if (!r.ok()) return kPsdError;
    if (compression == 2 || compression == 3) return kPsdSubFormatError;
    if (compression > 1) return kPsdError;
    if (h.mode == kIndexed && colourData.size() < 768) return kPsdError;

    // Only the leading colour channels are decoded; channels are stored one after another, so any
    // extra ones lie behind them and are not visited.
    const int needed = h.mode == kRgb ? 3 : h.mode == kCmyk ? 4 : 1;
    const int64_t w = h.width, height = h.height;
    const int64_t rowBytes = (w * h.depth + 7) / 8;
    // Where each channel's rows start, and for PackBits the table of row lengths.
    std::vector<uint64_t> cursor(static_cast<size_t>(needed));
    const uint64_t countsAt = r.pos();
    if (compression == 0) {
        if (uint64_t(needed) * uint64_t(height) * uint64_t(rowBytes) > r.remaining()) return kPsdError;
        for (int c = 0; c < needed; ++c) cursor[c] = r.pos() + uint64_t(c) * height * rowBytes;
    } else {
        // The table has entries for every channel in the file, decoded or not. RGB plus alpha at
        // height 100 has 4 * 100 * 2 = 800 bytes, and the first row starts after them.
        const uint64_t tableBytes = uint64_t(h.channels) * uint64_t(height) * 2;
        if (tableBytes > r.remaining()) return kPsdError;
        uint64_t at = countsAt + tableBytes, packed = 0;
        ByteReader counts(file);
        counts.seek(countsAt);
        for (int c = 0; c < needed; ++c) {
            cursor[c] = at;
            for (int64_t y = 0; y < height; ++y) at += counts.u16be();
        }
        // Checking the final offset against the file size bounds every packed row, which is why
        // the row loop takes its subspans without a test. Both size checks also come before the
        // image is allocated, so a tiny file cannot ask for a huge picture.
        packed = at - (countsAt + tableBytes);
        // A PackBits byte pair gives at most 128 bytes.
        if (at > file.size() || uint64_t(needed) * height * rowBytes > packed * 64) return kPsdError;
    }

    const bool indexed = h.mode == kBitmap || h.mode == kGrey || h.mode == kDuotone || h.mode == kIndexed;
    DecodedImage img;
    if (!AllocateImage(img, h.width, h.height, indexed ? 8 : 24)) return kOutOfMemory;
    uint8_t* pal = img.palette.data();
    if (h.mode == kBitmap) {
        // Just entry 0 is set; entry 1 stays as AllocateImage delivered it.
        pal[0] = pal[1] = pal[2] = 255;  // 0 white, 1 black
    } else if (h.mode == kIndexed) {
        // The file keeps 256 reds, then 256 greens, then 256 blues, while the palette wants blue,
        // green, red in 4-byte entries.
        for (int i = 0; i < 256; ++i)
            pal[4 * i] = colourData[512 + i], pal[4 * i + 1] = colourData[256 + i],
                    pal[4 * i + 2] = colourData[i];
    } else if (indexed) {
        for (int i = 0; i < 256; ++i) pal[4 * i] = pal[4 * i + 1] = pal[4 * i + 2] = uint8_t(i);
    }

    std::vector<uint8_t> packedRow, planes;
    try {
        packedRow.resize(size_t(rowBytes));
        // Holds one picture row of each decoded channel, back to back, as 8-bit samples whatever
        // the file's depth.
        planes.resize(size_t(needed * w));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    RowProgress progress(progressFn, height);
    for (int64_t y = 0; y < height; ++y) {
        for (int c = 0; c < needed; ++c) {
            std::span<const uint8_t> src;
            if (compression == 0) {
                src = file.subspan(size_t(cursor[c] + y * rowBytes), size_t(rowBytes));
            } else {
                // Lengths are ordered by channel, then row: at height 100, channel 1 row 5 is
                // entry 105, 210 bytes into the table.
                const uint64_t at = countsAt + (uint64_t(c) * height + y) * 2;
                const uint32_t length = uint32_t(file[at] << 8 | file[at + 1]);
                auto packed = file.subspan(size_t(cursor[c]), length);
                // Packed rows vary in size, so each channel's cursor steps along by itself; for
                // stored rows it stays at the channel's start.
                cursor[c] += length;
                if (!UnpackBits(packed, packedRow)) return kPsdError;
                src = packedRow;
            }
            uint8_t* plane = planes.data() + c * w;
            if (h.depth == 1) {
                // The leftmost pixel is the top bit of its byte, so x = 10 is bit 5 of byte 1.
                for (int64_t x = 0; x < w; ++x) plane[x] = (src[size_t(x / 8)] >> (7 - x % 8)) & 1;
            } else if (h.depth == 16) {
                for (int64_t x = 0; x < w; ++x)
                    plane[x] = Round16To8(uint32_t(src[size_t(2 * x)]) << 8 | src[size_t(2 * x + 1)]);
            } else {
                std::memcpy(plane, src.data(), size_t(w));
            }
        }
        if (indexed) {
            std::memcpy(img.pixels.data() + y * w, planes.data(), size_t(w));
        } else {
            uint8_t* dst = img.pixels.data() + y * w * 3;
            const uint8_t *p0 = planes.data(), *p1 = p0 + w, *p2 = p1 + w;
            if (h.mode == kRgb) {
                for (int64_t x = 0; x < w; ++x)
                    dst[3 * x] = p0[x], dst[3 * x + 1] = p1[x], dst[3 * x + 2] = p2[x];
            } else {
                // Photoshop stores CMYK inverted: 255 is no ink.
                const uint8_t* k = p2 + w;
                for (int64_t x = 0; x < w; ++x) {
                    // Each ink is scaled by black, and adding 127 rounds to nearest: 200 with
                    // black 100 gives 20127 / 255 = 78.
                    dst[3 * x] = uint8_t((p0[x] * k[x] + 127) / 255);
                    dst[3 * x + 1] = uint8_t((p1[x] * k[x] + 127) / 255);
                    dst[3 * x + 2] = uint8_t((p2[x] * k[x] + 127) / 255);
                }
            }
        }
        if (!progress.row(y + 1)) return kOperationAborted;
    }
    // Expansion waits until the palette and all indices are complete, because it replaces them
    // with the final colours.
    if (indexed && wantBits != 8 && !ExpandToRgb(img)) return kOutOfMemory;
    ReadResolution(resources, img.xResolution, img.yResolution);
    img.resolutionUnit = img.xResolution > 0 ? 1 : 0;
    out = std::move(img);
    return 0;
}

namespace {

void PackBits(const uint8_t* in, size_t count, std::vector<uint8_t>& out) {
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && in[i + run] == in[i]) ++run;
        // A pair in mid-row goes into a literal, as breaking off for it would gain nothing; at the
        // end of the row it becomes a run. A run of 3 gets the header -2, stored as 0xFE.
        if (run >= 3 || (run == 2 && i + run == count)) {
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.push_back(in[i]);
            i += run;
            continue;
        }
        size_t lit = 0;
        while (i + lit < count && lit < 128) {
            // Stops the literal where three equal bytes begin. This cannot happen at lit 0,
            // because the run test above took that case, so lit is at least 1 and lit - 1 does not
            // wrap. A A B B B becomes 01 A A, then FE B.
            if (i + lit + 2 < count && in[i + lit] == in[i + lit + 1] && in[i + lit] == in[i + lit + 2])
                break;
            ++lit;
        }
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), in + i, in + i + lit);
        i += lit;
    }
}

}  // namespace

int WritePsd(const DecodedImage& image, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t w = image.width, h = image.height;
    const int bpp = image.bitsPerPixel;
    // The exact pixel count and full palette are required up front because the loops below index
    // both without checks.
    if ((bpp != 8 && bpp != 24) || !PixelCountAllowed(w, h) ||
        int64_t(image.pixels.size()) != w * h * (bpp / 8) || (bpp == 8 && image.palette.size() < 256 * 4))
        return 5;
    if (w > 30000 || h > 30000) return kPsdError;  // the format's own limit
    const int channels = bpp == 8 ? 1 : 3;
    try {
        ByteWriter o(out);
        o.u8('8'), o.u8('B'), o.u8('P'), o.u8('S');
        o.u16be(1);
        o.fill(6, 0);
        o.u16be(uint32_t(channels));
        o.u32be(uint32_t(h)), o.u32be(uint32_t(w));
        o.u16be(8);
        o.u16be(bpp == 8 ? kIndexed : kRgb);
        if (bpp == 8) {
            o.u32be(768);
            // Palette entries are blue first, so counting c down from 2 writes the red, green and
            // blue tables in file order.
            for (int c = 2; c >= 0; --c)
                for (int i = 0; i < 256; ++i) o.u8(image.palette[4 * i + c]);
        } else {
            o.u32be(0);
        }
        if (image.xResolution > 0 && image.yResolution > 0) {
            // 28 is the one block that follows: signature 4, id 2, name 2, size 4 and data 16. It
            // must change with the fields below.
            o.u32be(28);
            o.u8('8'), o.u8('B'), o.u8('I'), o.u8('M');
            o.u16be(1005);
            o.u16be(0);  // empty name, padded
            o.u32be(16);
            // The cap at 32767 keeps the shifted value within 31 bits, so it stays positive if
            // read as signed.
            o.u32be(uint32_t(std::min<int64_t>(image.xResolution, 32767)) << 16), o.u16be(1), o.u16be(1);
            o.u32be(uint32_t(std::min<int64_t>(image.yResolution, 32767)) << 16), o.u16be(1), o.u16be(1);
        } else {
            o.u32be(0);
        }
        o.u32be(0);  // no layers
        o.u16be(1);  // PackBits
        const size_t table = out.size();
        // Row lengths are known only after packing, so the table is laid down as zeros and filled
        // in by the loop.
        o.fill(size_t(channels * h * 2), 0);
        std::vector<uint8_t> plane(static_cast<size_t>(w));
        for (int c = 0; c < channels; ++c) {
            for (int64_t y = 0; y < h; ++y) {
                const uint8_t* row = image.pixels.data() + y * w * (bpp / 8);
                for (int64_t x = 0; x < w; ++x) plane[size_t(x)] = channels == 1 ? row[x] : row[3 * x + c];
                const size_t before = out.size();
                PackBits(plane.data(), plane.size(), out);
                const size_t length = out.size() - before;
                // An index and not a pointer, since out may reallocate as rows are appended. The
                // worst row, 30000 bytes without repeats, packs to 30000 + 235 bytes and fits the
                // 16-bit entry.
                const size_t at = table + size_t((c * h + y) * 2);
                out[at] = uint8_t(length >> 8);
                out[at + 1] = uint8_t(length);
            }
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return kOutOfMemory;
    }
    return 0;
}

}  // namespace isource::codecs
