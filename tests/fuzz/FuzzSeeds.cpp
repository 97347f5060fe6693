// Seed files of the fuzz targets: small pictures written by our own writers at every depth they
// write (the JPEG, PNG and TIFF ones by the library's writers), and a few hand-built layouts the writers
// never produce (RLE4 and bit-field bitmaps, run-length Targa, layered Photoshop files, planar PCX).

#include <cstring>

#include "platform/isource/ISource.h"
#include "platform/isource/codecs/Bmp.h"
#include "platform/isource/codecs/ByteReader.h"
#include "platform/isource/codecs/Metafile.h"
#include "platform/isource/codecs/Pcx.h"
#include "platform/isource/codecs/Psd.h"
#include "platform/isource/codecs/Tga.h"
#include "platform/isource/codecs/Wbmp.h"
#include "tests/fuzz/FuzzTargets.h"
#include "tests/support/CameraPictures.h"

namespace fuzz {
namespace {

using namespace isource::codecs;
using Bytes = std::vector<uint8_t>;
using SeedList = std::vector<std::pair<std::string, Bytes>>;

// Rows are packed without padding, three bytes a pixel, so 7 by 5 gives 105 bytes. The casts wrap
// modulo 256: in an 11-row picture, row 5 gives 300, stored as 44.
DecodedImage Rgb(int w, int h) {
    DecodedImage img;
    img.width = w, img.height = h, img.bitsPerPixel = 24;
    for (int i = 0; i < w * h; ++i) {
        img.pixels.push_back(uint8_t(i * 37));
        img.pixels.push_back(uint8_t(i / w * 60));
        img.pixels.push_back(uint8_t(i % 3 * 100));
    }
    img.xResolution = img.yResolution = 72;
    return img;
}

// Pixels come in runs of three equal indices, all below colours, which gives a run-length writer
// something to pack. The palette still has all 256 entries of four bytes, the fourth left 0.
DecodedImage Indexed(int w, int h, int colours) {
    DecodedImage img;
    img.width = w, img.height = h, img.bitsPerPixel = 8;
    img.palette.assign(1024, 0);
    for (int i = 0; i < 256; ++i)
        img.palette[4 * i] = uint8_t(i), img.palette[4 * i + 1] = uint8_t(i * 5),
                        img.palette[4 * i + 2] = uint8_t(255 - i);
    for (int i = 0; i < w * h; ++i) img.pixels.push_back(uint8_t((i / 3) % colours));
    return img;
}

template <typename Write>
void Add(SeedList& out, const std::string& name, Write write) {
    Bytes b;
    // A picture the writer refuses is left out without a message; the replay test notices only
    // when a target's whole list is empty.
    if (write(b) == 0) out.emplace_back(name, std::move(b));
}

SeedList BmpSeeds() {
    SeedList s;
    Add(s, "rgb24.bmp", [](Bytes& b) { return WriteBmp(Rgb(7, 5), false, b); });
    Add(s, "pal8.bmp", [](Bytes& b) { return WriteBmp(Indexed(9, 4, 200), false, b); });
    Add(s, "rle8.bmp", [](Bytes& b) { return WriteBmp(Indexed(33, 6, 4), true, b); });
    // RLE4, 16-bit 5-6-5 bit fields, 32 bits with masks in a V4 header, 1 bit top-down.
    auto info = [](Bytes& b, int32_t w, int32_t h, int bpp, uint32_t compression, uint32_t headerSize,
                   size_t extra, size_t data) {
        ByteWriter o(b);
        // Pixel data starts after the 14-byte file header, the info header and the extra bytes
        // (palette or masks) that the caller must append itself. For the RLE4 file that is 14 + 40
        // + 64 = 118, and the file size is 134.
        const uint32_t off = uint32_t(14 + headerSize + extra);
        o.u8('B'), o.u8('M'), o.u32le(uint32_t(off + data)), o.u32le(0), o.u32le(off);
        o.u32le(headerSize), o.u32le(uint32_t(w)), o.u32le(uint32_t(h)), o.u16le(1), o.u16le(uint32_t(bpp));
        o.u32le(compression), o.u32le(uint32_t(data)), o.u32le(2835), o.u32le(2835), o.u32le(0), o.u32le(0);
        // The fields above fill 40 bytes, so a 40-byte header gets nothing here and the 108-byte
        // one gets 68 zeros, into which the masks are patched later.
        o.fill(headerSize - 40, 0);
    };
    {
        Bytes b;
        info(b, 6, 2, 4, 2, 40, 64, 16);
        ByteWriter o(b);
        for (int i = 0; i < 16; ++i) o.u8(i * 16), o.u8(255 - i * 16), o.u8(i * 8), o.u8(0);
        // Row one is a run of three (1, 2, 1), then three literal pixels 4, 5, 6 padded to an even
        // byte count, then end of line. Row two skips one pixel with a delta, writes two pixels of
        // 7, and ends the bitmap with the rest of the row never set.
        for (uint8_t v : {3, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 2, 1, 0, 2, 0x77, 0, 1}) o.u8(v);
        s.emplace_back("rle4.bmp", b);
    }
    {
        Bytes b;
        info(b, 3, 2, 16, 3, 40, 12, 16);
        ByteWriter o(b);
        o.u32le(0xF800), o.u32le(0x07E0), o.u32le(0x001F);
        // Three 16-bit pixels take 6 bytes and rows are padded to 8, so the fourth and eighth
        // words are padding.
        for (uint16_t v : {0xF800, 0x07E0, 0x001F, 0, 0xFFFF, 0x1234, 0x8410, 0}) o.u16le(v);
        s.emplace_back("rgb565.bmp", b);
    }
    {
        Bytes b;
        info(b, 2, 2, 32, 3, 108, 0, 16);
        for (size_t i = 0; i < 4; ++i) b[14 + 40 + 4 * i] = 0;
        // The masks lie inside the V4 header, right after its first 40 bytes, so no extra bytes
        // were asked for. With red in the top byte and alpha in the lowest, 0x11223344 is red
        // 0x11, green 0x22, blue 0x33 and alpha 0x44.
        ByteWriter(b).patch32le(14 + 40, 0xFF000000), ByteWriter(b).patch32le(14 + 44, 0xFF0000);
        ByteWriter(b).patch32le(14 + 48, 0xFF00), ByteWriter(b).patch32le(14 + 52, 0xFF);
        ByteWriter o(b);
        for (uint32_t v : {0x11223344u, 0x55667788u, 0x99AABBCCu, 0xDDEEFF00u}) o.u32le(v);
        s.emplace_back("masks32.bmp", b);
    }
    {
        Bytes b;
        // The negative height marks rows stored from the top down. Ten pixels need two bytes,
        // padded to four, so three rows make the 12 data bytes; the 8 extra bytes are the two
        // palette entries.
        info(b, 10, -3, 1, 0, 40, 8, 12);
        ByteWriter o(b);
        o.u32le(0), o.u32le(0xFFFFFF);
        for (uint8_t v : {0xA5, 0x40, 0, 0, 0xFF, 0xC0, 0, 0, 0x0F, 0x00, 0, 0}) o.u8(v);
        s.emplace_back("mono-topdown.bmp", b);
    }
    return s;
}

SeedList PcxSeeds() {
    SeedList s;
    Add(s, "rgb24.pcx", [](Bytes& b) { return WritePcx(Rgb(7, 5), b); });
    Add(s, "pal8.pcx", [](Bytes& b) { return WritePcx(Indexed(9, 4, 200), b); });
    // Sixteen colours in four planes, stored rows.
    Bytes b(128, 0);
    // Encoding 0 means stored rows. The corner fields hold the last column and row, so 7 and 1
    // mean 8 by 2 pixels, with one bit in each of four planes and two bytes per plane row.
    b[0] = 0x0A, b[1] = 5, b[2] = 0, b[3] = 1, b[8] = 7, b[10] = 1, b[65] = 4, b[66] = 2;
    for (int i = 0; i < 48; ++i) b[16 + i] = uint8_t(i * 5);
    // Two rows of four planes at two bytes each make the 16 bytes.
    for (int i = 0; i < 16; ++i) b.push_back(uint8_t(i * 37));
    s.emplace_back("ega4.pcx", b);
    return s;
}

SeedList TgaSeeds() {
    SeedList s;
    Add(s, "rgb24.tga", [](Bytes& b) { return WriteTga(Rgb(7, 5), b); });
    Add(s, "pal8.tga", [](Bytes& b) { return WriteTga(Indexed(9, 4, 200), b); });
    // Run-length colour-mapped, top-left origin, map from index 2 of 16-bit entries.
    Bytes b = {0, 1, 9, 2, 0, 3, 0, 16, 0, 0, 0, 0, 4, 0, 2, 0, 8, 0x20};
    // Little-endian 5-5-5 entries: 0x7C00 red, 0x03E0 green and 0x001F blue. As the map starts at
    // index 2, these answer to pixel values 2, 3 and 4.
    for (uint8_t v : {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}) b.push_back(v);
    // A run of three 2s, two literal pixels 3 and 4, and another run of three 2s fill the 4 by 2
    // picture. The literal packet crosses from the first row into the second.
    for (uint8_t v : {0x82, 2, 0x01, 3, 4, 0x82, 2}) b.push_back(v);
    s.emplace_back("rle-mapped.tga", b);
    // Run-length 32-bit true colour, bottom-left.
    Bytes t = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 8};
    // One run of three pixels, then three literal ones, fill 3 by 2. The fourth byte of each pixel
    // is alpha, and the literals carry 0, 128 and 255.
    for (uint8_t v : {0x82, 1, 2, 3, 255, 0x02, 4, 5, 6, 0, 7, 8, 9, 128, 10, 11, 12, 255}) t.push_back(v);
    s.emplace_back("rle32.tga", t);
    return s;
}

SeedList WbmpSeeds() {
    SeedList s;
    Add(s, "two.wbmp", [](Bytes& b) { return WriteWbmp(Indexed(13, 5, 2), b); });
    // A width over 127 does not fit one seven-bit group of the header's variable-length number:
    // 130 is stored as 0x81, 0x02.
    Add(s, "wide.wbmp", [](Bytes& b) { return WriteWbmp(Indexed(130, 2, 2), b); });
    return s;
}

SeedList PsdSeeds() {
    SeedList s;
    Add(s, "rgb24.psd", [](Bytes& b) { return WritePsd(Rgb(7, 5), b); });
    Add(s, "pal8.psd", [](Bytes& b) { return WritePsd(Indexed(9, 4, 200), b); });
    // A layered file: one layer record with stored channels, then the merged picture.
    Bytes b;
    ByteWriter o(b);
    // Photoshop files are big-endian, and height comes before width. After the six reserved bytes
    // come three channels and a 2 by 2 size; the next line adds the depth, RGB mode and two empty
    // sections.
    o.u8('8'), o.u8('B'), o.u8('P'), o.u8('S'), o.u16be(1), o.fill(6, 0), o.u16be(3), o.u32be(2), o.u32be(2);
    o.u16be(8), o.u16be(3), o.u32be(0), o.u32be(0);
    Bytes layer;
    ByteWriter l(layer);
    l.u16be(1), l.u32be(0), l.u32be(0), l.u32be(2), l.u32be(2), l.u16be(3);
    // Each channel's length counts its two-byte compression code plus four pixels, hence 6; it
    // must match the channel data written below.
    for (int c = 0; c < 3; ++c) l.u16be(uint32_t(c)), l.u32be(6);
    // The element type is spelt out because the list mixes character and integer literals, from
    // which a bare braced list could not deduce one type.
    for (uint8_t v : std::initializer_list<uint8_t>{'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0})
        l.u8(v);
    // The 12 extra bytes are an empty mask length, an empty blending-range length, and the name
    // "L1" with its length byte, padded to four.
    l.u32be(12), l.u32be(0), l.u32be(0), l.u8(2), l.u8('L'), l.u8('1'), l.u8(0);
    for (int c = 0; c < 3; ++c) l.u16be(0), l.u8(9), l.u8(9), l.u8(9), l.u8(9);
    // The outer length also covers the inner length field and the empty global mask length, four
    // bytes each. The layer block is 84 bytes, so 84 and 92 are written.
    o.u32be(uint32_t(layer.size() + 8)), o.u32be(uint32_t(layer.size())), o.bytes(layer), o.u32be(0);
    o.u16be(0);
    for (int i = 0; i < 12; ++i) o.u8(uint32_t(i * 20));
    s.emplace_back("layered.psd", b);
    // Grey, 16 bits a channel, PackBits.
    Bytes g;
    ByteWriter go(g);
    go.u8('8'), go.u8('B'), go.u8('P'), go.u8('S'), go.u16be(1), go.fill(6, 0), go.u16be(1), go.u32be(2),
        go.u32be(3);
    go.u16be(16), go.u16be(1), go.u32be(0), go.u32be(0), go.u32be(0), go.u16be(1), go.u16be(7), go.u16be(2);
    // Each row is three 16-bit samples, or 6 bytes. The first is a literal packet (5 means six
    // bytes follow), 7 bytes packed; the second repeats 0x80 six times (0xFB is -5), 2 bytes
    // packed. These are the row counts 7 and 2 written just before.
    for (uint8_t v : {5, 1, 2, 3, 4, 5, 6, 0xFB, 0x80}) go.u8(v);
    s.emplace_back("grey16.psd", g);
    return s;
}

// A file written by one of the library's writers into memory.
template <typename Write>
void AddWritten(SeedList& out, const std::string& name, Write write) {
    Bytes b(size_t(1) << 16);
    isource::Dest* d = isource::ISOpenMemoryDest(b.data(), b.size());
    if (!d) return;
    const bool ok = write(d);
    // The size has to be asked for while the destination is still open; it cuts the 64 KiB buffer
    // down to the bytes written.
    b.resize(isource::ISGetSize(d));
    isource::ISCloseDest(d);
    if (ok) out.emplace_back(name, std::move(b));
}

// A picture's palette as the library's 32-bit entries.
std::vector<uint32_t> Entries(const DecodedImage& img) {
    // Needs a picture with a filled palette, as Indexed makes: the copy reads 1024 bytes
    // regardless, and the one from Rgb is empty.
    std::vector<uint32_t> palette(256);
    std::memcpy(palette.data(), img.palette.data(), 1024);
    return palette;
}

SeedList JpegSeeds() {
    SeedList s;
    const DecodedImage rgb = Rgb(19, 11);
    const isource::ResolutionRecord res{72, 72, 1};
    AddWritten(s, "baseline.jpg", [&](isource::Dest* d) {
        return isource::ISWriteJPG(d, rgb.pixels.data(), 19, 11, 80, false, 24, res);
    });
    AddWritten(s, "progressive.jpg", [&](isource::Dest* d) {
        return isource::ISWriteJPG(d, rgb.pixels.data(), 19, 11, 60, true, 24, res);
    });
    const Bytes grey(size_t(17 * 9), 77);
    // Output text is kept by the library between writes, not passed to the writer. Clearing before
    // leaves just this comment in the file, and clearing afterwards keeps it out of later JPEGs.
    isource::ISClearJPGOutputText();
    isource::ISAddJPGOutputText("a comment");
    AddWritten(s, "grey-comment.jpg", [&](isource::Dest* d) {
        return isource::ISWriteJPG(d, grey.data(), 17, 9, 90, false, 8, {});
    });
    isource::ISClearJPGOutputText();
    // A phone's photo: an EXIF block whose orientation turns the picture on reading.
    s.emplace_back("exif-orientation.jpg",
                   camera::CameraJpeg(rgb.pixels, 19, 11, {camera::ExifBlock(6, true)}));
    return s;
}

SeedList PngSeeds() {
    SeedList s;
    const DecodedImage rgb = Rgb(13, 7), pal = Indexed(9, 4, 200);
    const isource::ResolutionRecord res{2835, 2835, 1};
    for (int interlace : {0, 1})
        AddWritten(s, interlace ? "rgb-interlaced.png" : "rgb.png", [&](isource::Dest* d) {
            // 39 is the row length in bytes, 13 pixels of three bytes; the palette file below
            // passes 9 for its one-byte pixels.
            return isource::ISWritePNG(d, rgb.pixels.data(), 13, 7, 39, 8, 0, nullptr, 2, 0.0, interlace,
                                       res);
        });
    const std::vector<uint32_t> palette = Entries(pal);
    // As with the JPEG comment, the text is library state, so it is cleared on both sides of the
    // one file that carries it.
    isource::ISClearPNGOutputText();
    isource::ISAddPNGOutputText("a text", "Title", 0);
    AddWritten(s, "palette-text.png", [&](isource::Dest* d) {
        return isource::ISWritePNG(d, pal.pixels.data(), 9, 4, 9, 8, 256, palette.data(), 3, 0.45, 0, {});
    });
    isource::ISClearPNGOutputText();
    return s;
}

SeedList TiffSeeds() {
    SeedList s;
    const DecodedImage rgb = Rgb(13, 7), pal = Indexed(9, 4, 200);
    const isource::ResolutionRecord res{300, 300, 2};
    const std::pair<const char*, int32_t> compressions[] = {
        {"stored", 1}, {"packbits", 32773}, {"deflate", 32946}, {"jpeg", 7}};
    for (const auto& [name, code] : compressions) {
        const int32_t compression = code;
        AddWritten(s, std::string("rgb-") + name + ".tif", [&](isource::Dest* d) {
            return isource::ISWriteTIFF(d, rgb.pixels.data(), 13, 7, 24, nullptr, compression, res);
        });
    }
    const std::vector<uint32_t> palette = Entries(pal);
    AddWritten(s, "palette.tif", [&](isource::Dest* d) {
        return isource::ISWriteTIFF(d, pal.pixels.data(), 9, 4, 8, palette.data(), 32773, {});
    });
    return s;
}

SeedList MetafileSeeds(bool emf) {
    SeedList s;
    Add(s, emf ? "small.emf" : "small.wmf",
        [emf](Bytes& b) { return emf ? WriteEMF(Rgb(5, 4), b) : WriteWMF(Rgb(5, 4), true, b); });
    if (!emf) Add(s, "plain.wmf", [](Bytes& b) { return WriteWMF(Rgb(3, 3), false, b); });
    return s;
}

}  // namespace

// An unknown name gives an empty list, which the replay test reports as a failure for any listed
// target.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds(std::string_view target) {
    if (target == "bmp") return BmpSeeds();
    if (target == "pcx") return PcxSeeds();
    if (target == "tga") return TgaSeeds();
    if (target == "wbmp") return WbmpSeeds();
    if (target == "psd") return PsdSeeds();
    if (target == "wmf") return MetafileSeeds(false);
    if (target == "emf") return MetafileSeeds(true);
    if (target == "jpeg") return JpegSeeds();
    if (target == "png") return PngSeeds();
    if (target == "tiff") return TiffSeeds();
    if (target == "fromfile") {
        // Every other seed, with the last byte choosing the file name's extension.
        SeedList all;
        // Each number is an index into the extension table of the fromfile target, so both orders
        // must stay in step: 7 picks .jpg and 9 picks .tif.
        const std::pair<const char*, uint8_t> kinds[] = {{"bmp", 0}, {"pcx", 1}, {"tga", 2}, {"wbmp", 3},
                                                         {"psd", 4}, {"wmf", 5}, {"emf", 6}, {"jpeg", 7},
                                                         {"png", 8}, {"tiff", 9}};
        // The call goes back into this function, but fromfile is not among the kinds, so it nests
        // one level only.
        for (auto [kind, ext] : kinds)
            for (auto& [name, bytes] : Seeds(kind)) {
                // The fromfile target strips this byte again before it writes the file, so the
                // picture itself reaches the reader unchanged.
                bytes.push_back(ext);
                all.emplace_back(name, std::move(bytes));
            }
        return all;
    }
    return {};
}

}  // namespace fuzz
