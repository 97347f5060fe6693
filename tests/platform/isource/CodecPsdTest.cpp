// Photoshop files: our writer read back exactly, the merged picture of a layered file, the colour
// modes other programs write, and damaged or unsupported files refused with their codes.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/isource/CodecTestSupport.h"
#include "platform/isource/codecs/Psd.h"

using namespace isource::codecs;
using namespace codectest;

namespace {

// Tests the Photoshop codec in two ways: pictures go through WritePsd and back, and files
// assembled byte by byte bring in layouts that do not come from the writer. A hand-built file
// opens with the 26 big-endian bytes from Header, then needs colour mode data, resources, layers,
// a compression word and the samples channel by channel, in that order. Read serves files that
// must decode, while the refusal test calls ReadPsd directly to compare error codes.
Bytes Header(int w, int h, int channels, int depth, int mode, int version = 1) {
    Bytes b;
    b.big = true;
    b.text("8BPS").u16(version).fill(6).u16(channels).u32(h).u32(w).u16(depth).u16(mode);
    return b;
}

// One PackBits row in literal packets of up to 128 bytes.
std::vector<uint8_t> Literal(const std::vector<uint8_t>& row) {
    // A packet opens with its length less one, so 130 bytes become 127 and 128 bytes, then 1 and 2
    // bytes: 132 in all. Longer packets are impossible, since a leading byte above 127 no longer
    // announces literals.
    std::vector<uint8_t> out;
    for (size_t i = 0; i < row.size(); i += 128) {
        const size_t n = std::min<size_t>(128, row.size() - i);
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), row.begin() + i, row.begin() + i + n);
    }
    return out;
}

// A layered RGB file as an editor saves it: resources (one of odd length before the resolution),
// one layer whose pixels are all grey, then the merged picture in PackBits rows.
std::vector<uint8_t> Layered(const DecodedImage& merged) {
    const int w = merged.width, h = merged.height;
    Bytes b = Header(w, h, 3, 8, 3);
    b.u32(0);  // colour mode data

    // The resources get a buffer of their own because their total length is written in front of
    // them. The first takes 4 + 2 + 2 + 4 + 3 + 1 = 16 bytes; a reader that ignored the padding
    // byte would look for the next signature one byte early.
    Bytes res;
    res.big = true;
    res.text("8BIM").u16(1036).u16(0).u32(3).raw({1, 2, 3}).u8(0);  // odd length, padded
    res.text("8BIM").u16(1005).u8(3).text("Res").u32(16);           // named "Res": four bytes, no padding
    // Resolutions are 16.16 fixed point, hence the shift. The two values differ so that swapped
    // axes would show.
    res.u32(200u << 16).u16(1).u16(1).u32(100u << 16).u16(1).u16(1);
    b.u32(uint32_t(res.b.size())).raw(res.b);

    Bytes layer;
    layer.big = true;
    layer.u16(1);  // one layer
    layer.u32(0).u32(0).u32(h).u32(w).u16(3);
    for (int c = 0; c < 3; ++c) layer.u16(c).u32(2 + w * h);
    layer.text("8BIMnorm").u8(255).u8(0).u8(0).u8(0);
    layer.u32(12).u32(0).u32(0).u8(2).text("L1").u8(0);
    // Each plane follows its own compression word of 0, which accounts for the 2 in the lengths
    // above. A reader that returned the layer in place of the merged picture would give flat grey.
    for (int c = 0; c < 3; ++c) layer.u16(0).fill(size_t(w * h), 0x80);
    if (layer.b.size() & 1) layer.u8(0);
    Bytes section;
    section.big = true;
    // The inner length covers the layer data alone, the outer one also that length field and the
    // empty mask block: 1242 and 1250 for a 130 x 3 picture.
    section.u32(uint32_t(layer.b.size())).raw(layer.b).u32(0);
    b.u32(uint32_t(section.b.size())).raw(section.b);

    b.u16(1);
    std::vector<std::vector<uint8_t>> rows;
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; ++y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < w; ++x) row.push_back(merged.pixels[size_t((y * w + x) * 3 + c)]);
            rows.push_back(Literal(row));
        }
    // The lengths of all rows come before the first row's data, so the rows have to be packed and
    // kept beforehand.
    for (const auto& r : rows) b.u16(uint32_t(r.size()));
    for (const auto& r : rows) b.raw(r);
    return b.b;
}

DecodedImage Read(const std::vector<uint8_t>& file, int wantBits = 24) {
    DecodedImage img;
    EXPECT_EQ(ReadPsd(file, wantBits, img), 0);
    return img;
}

}  // namespace

TEST(CodecPsd, RoundTripIsExactAtEveryDepth) {
    struct Case {
        int w, h, bpp;
    };
    // Rows of 300 samples do not fit one 128-byte packet, and 1 x 1 is the smallest picture.
    for (Case c :
         {Case{1, 1, 24}, Case{5, 3, 24}, Case{300, 4, 24}, Case{1, 1, 8}, Case{9, 5, 8}, Case{300, 2, 8}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.bpp);
        DecodedImage in = c.bpp == 8 ? Indexed(c.w, c.h) : Rgb(c.w, c.h);
        std::vector<uint8_t> file;
        ASSERT_EQ(WritePsd(in, file), 0);
        DecodedImage out = Read(file, c.bpp);
        EXPECT_EQ(out.bitsPerPixel, c.bpp);
        EXPECT_EQ(out.pixels, in.pixels);
        if (c.bpp == 8) {
            EXPECT_EQ(out.palette, in.palette);
        }
        EXPECT_EQ(Colours(Read(file, 24)), Colours(in));
        ImageDims dims;
        int32_t channels = 0;
        ASSERT_EQ(GetPsdDims(file, dims, &channels), 0);
        EXPECT_EQ(dims.width, c.w);
        EXPECT_EQ(dims.height, c.h);
        EXPECT_EQ(channels, c.bpp == 8 ? 1 : 3);
    }
}

TEST(CodecPsd, ResolutionIsPixelsPerInch) {
    DecodedImage in = Rgb(2, 2);
    in.xResolution = 300;
    in.yResolution = 72;
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePsd(in, file), 0);
    DecodedImage out = Read(file);
    EXPECT_EQ(out.xResolution, 300);
    EXPECT_EQ(out.yResolution, 72);
    EXPECT_EQ(out.resolutionUnit, 1);
    // Without a resolution resource there is none.
    DecodedImage plain = Rgb(2, 2);
    // The same buffer is written again, so this also needs WritePsd to replace the old contents;
    // with the first file still in front, 300 x 72 would be read back.
    ASSERT_EQ(WritePsd(plain, file), 0);
    EXPECT_EQ(Read(file).resolutionUnit, 0);
}

TEST(CodecPsd, LayeredFileGivesTheMergedPicture) {
    DecodedImage merged = Rgb(130, 3);  // rows longer than one PackBits packet
    DecodedImage out = Read(Layered(merged));
    EXPECT_EQ(out.pixels, merged.pixels);
    EXPECT_EQ(out.xResolution, 200);
    EXPECT_EQ(out.yResolution, 100);
}

TEST(CodecPsd, GreyCmykAndBitmapModes) {
    // Grey, 16 bits a channel, stored, with an extra alpha channel: each level rounded to 8 bits
    // (0x12FF is nearer 0x13 than 0x12, 0xAB00 nearer 0xAA).
    Bytes grey = Header(2, 1, 2, 16, 1);
    // Channels are stored one after another, so the first four bytes are both grey samples and the
    // last four the alpha. 0x12FF is 4863, and 4863 / 257 = 18.9 gives 19, or 0x13.
    grey.u32(0).u32(0).u32(0).u16(0).raw({0x12, 0xFF, 0xAB, 0x00}).raw({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Colours(Read(grey.b)), (std::vector<uint32_t>{0x131313, 0xAAAAAA}));
    // CMYK stored inverted (255 = no ink): white, and pure cyan at full black-free.
    Bytes cmyk = Header(2, 1, 4, 8, 4);
    cmyk.u32(0).u32(0).u32(0).u16(0).raw({255, 0}).raw({255, 255}).raw({255, 255}).raw({255, 255});
    EXPECT_EQ(Colours(Read(cmyk.b)), (std::vector<uint32_t>{0xFFFFFF, 0x00FFFF}));
    // Bitmap mode: 1 is black.
    Bytes bitmap = Header(10, 1, 1, 1, 0);
    bitmap.u32(0).u32(0).u32(0).u16(0).raw({0xA0, 0x40});
    DecodedImage bits = Read(bitmap.b, 8);
    // Ten pixels take two bytes, highest bit first: 0xA0 is 10100000 and the top two bits of 0x40
    // are 01. The six bits left over are padding and must not become pixels.
    EXPECT_EQ(bits.pixels, (std::vector<uint8_t>{1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(At(bits, 0, 0), 0x000000u);
    EXPECT_EQ(At(bits, 1, 0), 0xFFFFFFu);
}

TEST(CodecPsd, DamagedAndUnsupportedFiles) {
    for (int bpp : {24, 8}) {
        std::vector<uint8_t> good;
        ASSERT_EQ(WritePsd(bpp == 8 ? Indexed(9, 4) : Rgb(9, 4), good), 0);
        for (size_t cut : CutPoints(good.size())) {
            DecodedImage out;
            EXPECT_EQ(ReadPsd({good.data(), cut}, 24, out), kPsdError) << bpp << " bits cut at " << cut;
            EXPECT_TRUE(out.pixels.empty());
        }
    }
    // The header is taken by value, so appending the three empty sections, the compression word
    // and the data changes a copy.
    auto body = [](Bytes b, int compression, std::initializer_list<uint8_t> data) {
        return b.u32(0).u32(0).u32(0).u16(compression).raw(data).b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int code;
    };
    // The expected code separates recognised variants that are not supported (version 2, ZIP, Lab,
    // 32 bits) from broken files. Version 3 therefore gives kPsdError where version 2 gives
    // kPsdSubFormatError. In the row that unpacks long, 0xFE is a run of 257 - 254 = 3 bytes for a
    // width of 1.
    std::vector<Case> cases = {
        {"large document format", body(Header(1, 1, 3, 8, 3, 2), 0, {1, 2, 3}), kPsdSubFormatError},
        {"ZIP", body(Header(1, 1, 3, 8, 3), 2, {1, 2, 3}), kPsdSubFormatError},
        {"ZIP with prediction", body(Header(1, 1, 3, 8, 3), 3, {1, 2, 3}), kPsdSubFormatError},
        {"Lab", body(Header(1, 1, 3, 8, 9), 0, {1, 2, 3}), kPsdSubFormatError},
        {"multichannel", body(Header(1, 1, 3, 8, 7), 0, {1, 2, 3}), kPsdSubFormatError},
        {"32 bits a channel", body(Header(1, 1, 3, 32, 3), 0, {}), kPsdSubFormatError},
        {"version 3", body(Header(1, 1, 3, 8, 3, 3), 0, {1, 2, 3}), kPsdError},
        {"RGB with two channels", body(Header(1, 1, 2, 8, 3), 0, {1, 2}), kPsdError},
        {"no channels", body(Header(1, 1, 0, 8, 1), 0, {1}), kPsdError},
        {"depth 5", body(Header(1, 1, 1, 5, 1), 0, {1}), kPsdError},
        {"indexed without palette", body(Header(1, 1, 1, 8, 2), 0, {1}), kPsdError},
        {"compression 9", body(Header(1, 1, 1, 8, 1), 9, {1}), kPsdError},
        {"100000 x 100000", body(Header(100000, 100000, 1, 8, 1), 0, {1}), kPsdError},
        {"row counts past the end", body(Header(1, 1, 1, 8, 1), 1, {0x10, 0x00, 0, 1}), kPsdError},
        {"row unpacks short", body(Header(3, 1, 1, 8, 1), 1, {0, 2, 1, 7, 7}), kPsdError},
        {"row unpacks long", body(Header(1, 1, 1, 8, 1), 1, {0, 2, 0xFE, 7}), kPsdError},
        {"literal past the row data", body(Header(2, 1, 1, 8, 1), 1, {0, 2, 5, 1}), kPsdError},
        {"section length past the end", Header(1, 1, 1, 8, 1).u32(0xFFFFFFF0).b, kPsdError},
        {"bad signature",
         [] {
             auto f = Header(1, 1, 1, 8, 1).b;
             f[0] = '7';
             return f;
         }(),
         kPsdError},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        EXPECT_EQ(ReadPsd(c.file, 24, out), c.code) << c.what;
    }
}

TEST(CodecPsd, SixteenBitChannelsAreRoundedToTheNearestLevel) {
    // Every 16-bit value once in red, stored and packed; green and blue hold it turned round.
    const int w = 256, h = 256;
    auto channel = [&](bool reversed, int y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = reversed ? 65535u - uint32_t(y * w + x) : uint32_t(y * w + x);
            row.push_back(uint8_t(v >> 8));
            row.push_back(uint8_t(v));
        }
        return row;
    };
    // Equals v / 257 to the nearest whole number: 128 gives 0 and 129 gives 1. As 257 is odd, no
    // value falls exactly halfway, so the rule for ties does not matter.
    auto rounded = [](uint32_t v) { return uint8_t(std::lround(v * 255.0 / 65535.0)); };
    for (int compression : {0, 1}) {
        SCOPED_TRACE(compression);
        Bytes b = Header(w, h, 3, 16, 3);
        b.u32(0).u32(0).u32(0).u16(uint32_t(compression));
        std::vector<std::vector<uint8_t>> rows;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < h; ++y)
                rows.push_back(compression ? Literal(channel(c > 0, y)) : channel(c > 0, y));
        // Only packed data has the table of lengths: 768 entries, each 516 for 512 bytes in four
        // packets.
        if (compression)
            for (const auto& r : rows) b.u16(uint32_t(r.size()));
        for (const auto& r : rows) b.raw(r);
        const DecodedImage img = Read(b.b);
        ASSERT_EQ(img.width, w);
        // The picture is 256 wide, so pixel number v holds exactly the value v in red and 65535 -
        // v in green.
        for (uint32_t v = 0; v < 65536; ++v) {
            ASSERT_EQ(img.pixels[3 * v], rounded(v)) << v;
            ASSERT_EQ(img.pixels[3 * v + 1], rounded(65535 - v)) << v;
        }
    }
}
