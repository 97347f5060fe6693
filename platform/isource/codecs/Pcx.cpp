/*
 * Reads and writes PCX pictures held in memory. Reading begins with ParseHeader, which refuses
 * unsupported layouts before any pixel is touched; ReadPcx then pulls one scan line at a time
 * through a RleStream, all planes of the line one after another, and rearranges it into RGB pixels
 * or 8-bit palette indices. Palettes come from the header for up to 16 colours and from the end of
 * the file for 256. WritePcx goes the other way, splitting each row into planes that EncodeLine
 * packs. Pixels are kept red first, palette entries blue first, so only the palettes are swapped
 * on the way.
 */
#include "platform/isource/codecs/Pcx.h"

#include "platform/isource/codecs/ByteReader.h"

namespace isource::codecs {
namespace {

constexpr size_t kHeaderSize = 128;

struct PcxHeader {
    int32_t width = 0, height = 0;
    int bpp = 0, planes = 0;
    bool rle = true;
    uint32_t bytesPerLine = 0;
    int32_t hdpi = 0, vdpi = 0;
    // A pointer, not a copy: the bytes it refers to must outlive the header.
    const uint8_t* colorMap = nullptr;  // 16 entries red, green, blue
    bool trueColor() const { return bpp == 8 && planes >= 3; }
};

// Fills h from the first 128 bytes and returns 0, or kPcxError. The fields have to be read in this
// order, since each read moves the reader on; h may be partly filled when an error is returned.
int ParseHeader(std::span<const uint8_t> file, PcxHeader& h) {
    ByteReader r(file);
    const uint8_t manufacturer = r.u8();
    const uint8_t version = r.u8();
    const uint8_t encoding = r.u8();
    h.bpp = r.u8();
    const int64_t xmin = r.u16le(), ymin = r.u16le(), xmax = r.u16le(), ymax = r.u16le();
    h.hdpi = r.u16le();
    h.vdpi = r.u16le();
    auto map = r.bytes(48);
    r.skip(1);
    h.planes = r.u8();
    h.bytesPerLine = r.u16le();
    if (!r.ok() || file.size() < kHeaderSize || manufacturer != 0x0A || version > 5 || encoding > 1)
        return kPcxError;
    h.rle = encoding == 1;
    h.colorMap = map.data();
    const int bpp = h.bpp, planes = h.planes;
    const bool supported = (bpp == 1 && planes >= 1 && planes <= 4) ||
                           (planes == 1 && (bpp == 2 || bpp == 4 || bpp == 8)) ||
                           (bpp == 8 && (planes == 3 || planes == 4));
    if (!supported) return kPcxError;
    // The corner coordinates are inclusive: xmin 0 and xmax 639 give a width of 640. The 64-bit
    // type lets a corner pair in the wrong order show up as a zero or negative size instead of
    // wrapping.
    const int64_t width = xmax - xmin + 1, height = ymax - ymin + 1;
    if (!PixelCountAllowed(width, height)) return kPcxError;
    // bytesPerLine counts one plane only. The pixel loops of ReadPcx index by width and rely on
    // this check to stay inside a plane: at 1 bit, a width of 10 needs two bytes, so a value of 1
    // is refused.
    if (h.bytesPerLine == 0 || int64_t(h.bytesPerLine) * 8 < width * bpp) return kPcxError;
    h.width = int32_t(width);
    h.height = int32_t(height);
    return 0;
}

// Run-length decoding that carries a run over from one scan line to the next, as many writers
// let runs cross lines.
class RleStream {
public:
    RleStream(ByteReader& r, bool rle) : r_(r), rle_(rle) {}
    // Delivers exactly count bytes, or false when the input ends first, with out perhaps partly
    // written. What is left of a run stays in pending_ for the next call: the bytes C5 07 with
    // count 3 give three 7s now and two more next time, so one stream must serve the whole
    // picture.
    bool fill(uint8_t* out, size_t count) {
        if (!rle_) {
            auto b = r_.bytes(count);
            if (!r_.ok()) return false;
            std::memcpy(out, b.data(), count);
            return true;
        }
        size_t done = 0;
        while (done < count) {
            if (pending_ == 0) {
                if (r_.atEnd()) return false;
                const uint8_t c = r_.u8();
                // Two set top bits mark a run, with its length in the low six. A length of 0 still
                // consumes its value byte and yields nothing; the loop then reads the next code.
                if ((c & 0xC0) == 0xC0) {
                    pending_ = c & 0x3F;
                    if (r_.atEnd()) return false;
                    value_ = r_.u8();
                } else {
                    pending_ = 1;
                    value_ = c;
                }
                continue;
            }
            const size_t n = std::min<size_t>(pending_, count - done);
            std::memset(out + done, value_, n);
            done += n;
            pending_ -= int(n);
        }
        return true;
    }

private:
    ByteReader& r_;
    bool rle_;
    int pending_ = 0;
    uint8_t value_ = 0;
};

}  // namespace

// Reports the depth as stored, such as 4 for four 1-bit planes, whereas ReadPcx delivers 8 or 24
// bits.
int GetPcxDims(std::span<const uint8_t> file, ImageDims& dims) {
    PcxHeader h;
    if (int rc = ParseHeader(file, h)) return rc;
    dims = {h.width, h.height, h.bpp * h.planes};
    return 0;
}

int ReadPcx(std::span<const uint8_t> file, int wantBits, DecodedImage& out, const Progress& progressFn) {
    // The picture is built in img and moved to out only at the end, so an error or an abort leaves
    // out empty.
    out = DecodedImage{};
    PcxHeader h;
    if (int rc = ParseHeader(file, h)) return rc;
    const int64_t w = h.width, height = h.height, bpl = h.bytesPerLine;
    const int64_t lineBytes = bpl * h.planes;
    // Cannot go negative, because ParseHeader has refused files shorter than the header.
    const int64_t input = int64_t(file.size() - kHeaderSize);
    // A two-byte run gives at most 63 bytes: a header asking for more than that cannot be whole.
    if (lineBytes * height > (h.rle ? input / 2 * 63 + 63 : input)) return kPcxError;

    DecodedImage img;
    if (!AllocateImage(img, h.width, h.height, h.trueColor() ? 24 : 8)) return kOutOfMemory;
    std::vector<uint8_t> line;
    try {
        line.resize(size_t(lineBytes));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (!h.trueColor()) {
        uint8_t* pal = img.palette.data();
        if (h.bpp == 1 && h.planes == 1) {
            pal[4] = pal[5] = pal[6] = 255;
        } else if (h.bpp == 8) {
            // Set once the rows are read, when we know where the VGA palette must be.
        } else {
            for (int i = 0; i < 16; ++i) {
                pal[4 * i] = h.colorMap[3 * i + 2];
                pal[4 * i + 1] = h.colorMap[3 * i + 1];
                pal[4 * i + 2] = h.colorMap[3 * i];
            }
        }
    }

    ByteReader r(file);
    r.seek(kHeaderSize);
    RleStream stream(r, h.rle);
    RowProgress progress(progressFn, height);
    for (int64_t y = 0; y < height; ++y) {
        if (!stream.fill(line.data(), line.size())) return kPcxError;
        const uint8_t* src = line.data();
        if (h.trueColor()) {
            uint8_t* dst = img.pixels.data() + y * w * 3;
            for (int64_t x = 0; x < w; ++x) {
                // The planes lie bpl bytes apart in the line. A fourth plane is decoded with the
                // line, which keeps the stream in step, but its values are not used.
                dst[3 * x] = src[x], dst[3 * x + 1] = src[bpl + x], dst[3 * x + 2] = src[2 * bpl + x];
            }
        } else {
            uint8_t* dst = img.pixels.data() + y * w;
            if (h.planes == 1) {
                const int perByte = 8 / h.bpp;
                const uint8_t mask = uint8_t((1 << h.bpp) - 1);
                for (int64_t x = 0; x < w; ++x) {
                    // The leftmost pixel sits in the highest bits. At 2 bits, x = 5 is the second
                    // pixel of byte 1: the shift is 8 - 2 * 2 = 4, which picks bits 5 and 4.
                    const int shift = 8 - h.bpp * int(x % perByte + 1);
                    dst[x] = (src[x / perByte] >> shift) & mask;
                }
            } else {
                for (int64_t x = 0; x < w; ++x) {
                    // Each plane gives one bit of the index, plane 0 the lowest: a pixel set in
                    // planes 0 and 2 gets index 5.
                    uint8_t index = 0;
                    for (int p = 0; p < h.planes; ++p)
                        index |= ((src[p * bpl + x / 8] >> (7 - x % 8)) & 1) << p;
                    dst[x] = index;
                }
            }
        }
        if (!progress.row(y + 1)) return kOperationAborted;
    }
    if (h.bpp == 8 && h.planes == 1) {
        // The VGA palette: a marker byte 12 and 768 bytes at the very end of the file. A file that
        // ends with the rows has none (grey); anything else after the rows is a cut palette.
        const bool vga = r.remaining() >= 769 && file[file.size() - 769] == 0x0C;
        if (!vga && !r.atEnd()) return kPcxError;
        const uint8_t* p = vga ? file.data() + file.size() - 768 : nullptr;
        uint8_t* pal = img.palette.data();
        for (int i = 0; i < 256; ++i) {
            pal[4 * i] = vga ? p[3 * i + 2] : uint8_t(i);
            pal[4 * i + 1] = vga ? p[3 * i + 1] : uint8_t(i);
            pal[4 * i + 2] = vga ? p[3 * i] : uint8_t(i);
        }
    }
    // wantBits matters only for palette pictures; true colour stays at 24 bits even when 8 are
    // asked for.
    if (!h.trueColor() && wantBits != 8 && !ExpandToRgb(img)) return kOutOfMemory;
    img.xResolution = h.hdpi;
    img.yResolution = h.vdpi;
    img.resolutionUnit = 1;
    out = std::move(img);
    return 0;
}

namespace {

// Packs count samples, stride bytes apart. Runs stop at 63, the most six bits can hold, so 200
// equal bytes become runs of 63, 63, 63 and 11. A lone value of 0xC0 or above still needs a run
// code of length 1, as RleStream would otherwise take it for a run; lower lone values are written
// bare.
void EncodeLine(const uint8_t* src, size_t count, size_t stride, ByteWriter& o) {
    size_t x = 0;
    while (x < count) {
        const uint8_t v = src[x * stride];
        size_t run = 1;
        while (x + run < count && run < 63 && src[(x + run) * stride] == v) ++run;
        if (run > 1 || (v & 0xC0) == 0xC0) o.u8(0xC0 | uint32_t(run));
        o.u8(v);
        x += run;
    }
}

}  // namespace

int WritePcx(const DecodedImage& image, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t w = image.width, h = image.height;
    const int bpp = image.bitsPerPixel;
    if ((bpp != 8 && bpp != 24) || !PixelCountAllowed(w, h) ||
        int64_t(image.pixels.size()) != w * h * (bpp / 8) || (bpp == 8 && image.palette.size() < 256 * 4))
        return 5;
    if (w > 65535 || h > 65535) return kPcxError;
    const int planes = bpp == 8 ? 1 : 3;
    const int64_t bpl = (w + 1) & ~int64_t(1);  // rows of an even number of bytes
    auto clampDpi = [](int32_t v) { return uint32_t(std::clamp<int32_t>(v, 0, 65535)); };
    try {
        ByteWriter o(out);
        o.u8(0x0A), o.u8(5), o.u8(1), o.u8(8);
        o.u16le(0), o.u16le(0), o.u16le(uint32_t(w - 1)), o.u16le(uint32_t(h - 1));
        o.u16le(clampDpi(image.xResolution)), o.u16le(clampDpi(image.yResolution));
        o.fill(48, 0);
        o.u8(0);
        o.u8(uint32_t(planes));
        o.u16le(uint32_t(bpl));
        o.u16le(1);  // colour palette
        o.fill(kHeaderSize - out.size(), 0);
        // Reused for every row and plane. Only the first w bytes are overwritten, so the padding
        // byte of an odd width stays 0.
        std::vector<uint8_t> plane(size_t(bpl), 0);
        for (int64_t y = 0; y < h; ++y) {
            const uint8_t* row = image.pixels.data() + y * w * (bpp / 8);
            for (int p = 0; p < planes; ++p) {
                for (int64_t x = 0; x < w; ++x) plane[size_t(x)] = planes == 1 ? row[x] : row[3 * x + p];
                EncodeLine(plane.data(), plane.size(), 1, o);
            }
        }
        // Marker and 768 bytes must be the last thing written, because ReadPcx looks for the
        // marker 769 bytes before the end of the file.
        if (bpp == 8) {
            o.u8(0x0C);
            for (int i = 0; i < 256; ++i)
                o.u8(image.palette[4 * i + 2]), o.u8(image.palette[4 * i + 1]), o.u8(image.palette[4 * i]);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return kOutOfMemory;
    }
    return 0;
}

}  // namespace isource::codecs
