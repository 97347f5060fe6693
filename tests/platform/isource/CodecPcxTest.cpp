// PCX: our writer read back exactly, the palette and plane layouts other programs write, and
// damaged files refused with "Invalid or Corrupt PCX".

#include <gtest/gtest.h>

#include "platform/isource/CodecTestSupport.h"
#include "platform/isource/codecs/Pcx.h"

using namespace isource::codecs;
using namespace codectest;

namespace {

// A 128-byte header; `map` fills the 16-colour map.
Bytes Header(int w, int h, int bpp, int planes, int bytesPerLine, int encoding = 1,
             const std::vector<uint8_t>& map = {}) {
    Bytes b;
    b.u8(0x0A).u8(5).u8(encoding).u8(bpp).u16(0).u16(0).u16(w - 1).u16(h - 1).u16(72).u16(72);
    std::vector<uint8_t> m = map;
    m.resize(48, 0);
    b.raw(m).u8(0).u8(planes).u16(bytesPerLine).u16(1).u16(0).u16(0);
    b.fill(128 - b.b.size());
    return b;
}

DecodedImage Read(const std::vector<uint8_t>& file, int wantBits = 24) {
    DecodedImage img;
    EXPECT_EQ(ReadPcx(file, wantBits, img), 0);
    return img;
}

}  // namespace

TEST(CodecPcx, RoundTripIsExactAtEveryDepth) {
    struct Case {
        int w, h, bpp;
    };
    for (Case c :
         {Case{1, 1, 24}, Case{5, 3, 24}, Case{70, 5, 24}, Case{1, 1, 8}, Case{5, 3, 8}, Case{70, 5, 8}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.bpp);
        DecodedImage in = c.bpp == 8 ? Indexed(c.w, c.h) : Rgb(c.w, c.h);
        std::vector<uint8_t> file;
        ASSERT_EQ(WritePcx(in, file), 0);
        DecodedImage out = Read(file, c.bpp);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_EQ(out.bitsPerPixel, c.bpp);
        EXPECT_EQ(out.pixels, in.pixels);
        if (c.bpp == 8) {
            EXPECT_EQ(out.palette, in.palette);
        }
        EXPECT_EQ(Colours(Read(file, 24)), Colours(in));
        ImageDims dims;
        ASSERT_EQ(GetPcxDims(file, dims), 0);
        EXPECT_EQ(dims.width, c.w);
        EXPECT_EQ(dims.height, c.h);
        EXPECT_EQ(dims.bitsPerPixel, c.bpp);
    }
}

TEST(CodecPcx, RunsOfBytesWithTheTopBitsSetStayLiteral) {
    // Values 0xC0 and above must be written as runs of one, or they read as run counts.
    DecodedImage in = Indexed(6, 1);
    in.pixels = {0xC0, 0xFF, 0xC1, 0x3F, 0xC1, 0xC1};
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePcx(in, file), 0);
    EXPECT_EQ(Read(file, 8).pixels, in.pixels);
}

TEST(CodecPcx, ResolutionIsDotsPerInch) {
    DecodedImage in = Rgb(2, 2);
    in.xResolution = 300;
    in.yResolution = 150;
    std::vector<uint8_t> file;
    ASSERT_EQ(WritePcx(in, file), 0);
    DecodedImage out = Read(file);
    EXPECT_EQ(out.xResolution, 300);
    EXPECT_EQ(out.yResolution, 150);
    EXPECT_EQ(out.resolutionUnit, 1);
}

TEST(CodecPcx, EightBitsWithVgaPaletteAndRunsAcrossLines) {
    // 3 x 2, lines of 4 bytes; one run of 6 crosses from the first line into the second.
    Bytes f = Header(3, 2, 8, 1, 4);
    f.raw({0xC3, 1, 0xC5, 5});
    f.u8(0x0C);
    for (int i = 0; i < 256; ++i) f.u8(i).u8(255 - i).u8(i / 2);
    DecodedImage img = Read(f.b, 8);
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{1, 1, 1, 5, 5, 5}));
    EXPECT_EQ(At(img, 0, 0), 0x01FE00u);
    EXPECT_EQ(At(img, 0, 1), 0x05FA02u);
    // Without a palette after the rows, the picture is grey.
    Bytes grey = Header(2, 1, 8, 1, 2);
    grey.raw({0x40, 0x80});
    EXPECT_EQ(Colours(Read(grey.b)), (std::vector<uint32_t>{0x404040, 0x808080}));
}

TEST(CodecPcx, TwentyFourBitsInThreePlanes) {
    // 3 x 1, lines of 4 bytes (padded): the red plane, then green, then blue; stored rows.
    Bytes f = Header(3, 1, 8, 3, 4, 0);
    f.raw({0x10, 0x20, 0x30, 0}).raw({0x40, 0x50, 0x60, 0}).raw({0x70, 0x80, 0x90, 0});
    EXPECT_EQ(Colours(Read(f.b)), (std::vector<uint32_t>{0x104070, 0x205080, 0x306090}));
    // A fourth (alpha) plane is skipped.
    Bytes a = Header(1, 1, 8, 4, 2);
    a.raw({1, 0, 2, 0, 3, 0, 0xC2, 0xFF});
    EXPECT_EQ(Colours(Read(a.b)), (std::vector<uint32_t>{0x010203}));
}

TEST(CodecPcx, MonochromeAndSixteenColourPlanes) {
    Bytes mono = Header(10, 1, 1, 1, 2);
    mono.raw({0xA5, 0x40});
    DecodedImage m = Read(mono.b, 8);
    EXPECT_EQ(m.pixels, (std::vector<uint8_t>{1, 0, 1, 0, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(At(m, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(m, 1, 0), 0x000000u);
    // EGA: four one-bit planes make the index, plane 0 the lowest bit; colours from the header.
    std::vector<uint8_t> map(48, 0);
    for (int i = 0; i < 16; ++i) map[3 * i] = uint8_t(i * 16), map[3 * i + 1] = 1, map[3 * i + 2] = 2;
    Bytes ega = Header(2, 1, 1, 4, 2, 0, map);
    ega.raw({0x80, 0, 0x40, 0, 0xC0, 0, 0x80, 0});  // pixel 0: planes 0,2,3 -> 13; pixel 1: planes 1,2 -> 6
    DecodedImage e = Read(ega.b, 8);
    EXPECT_EQ(e.pixels, (std::vector<uint8_t>{13, 6}));
    EXPECT_EQ(At(e, 0, 0), 0xD00102u);
}

TEST(CodecPcx, DamagedFilesAreRefused) {
    for (int bpp : {24, 8}) {
        std::vector<uint8_t> good;
        ASSERT_EQ(WritePcx(bpp == 8 ? Indexed(9, 4) : Rgb(9, 4), good), 0);
        for (size_t cut : CutPoints(good.size())) {
            DecodedImage out;
            EXPECT_EQ(ReadPcx({good.data(), cut}, 24, out), kPcxError) << bpp << " bits cut at " << cut;
            EXPECT_TRUE(out.pixels.empty());
        }
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    auto with = [](Bytes b, std::initializer_list<uint8_t> data) { return b.raw(data).b; };
    std::vector<Case> cases = {
        {"bad manufacturer",
         [&] {
             auto f = with(Header(1, 1, 8, 1, 2), {1, 2});
             f[0] = 0x0B;
             return f;
         }()},
        {"bad encoding", with(Header(1, 1, 8, 1, 2, 7), {1, 2})},
        {"two planes of eight bits", with(Header(1, 1, 8, 2, 2), {1, 2, 3, 4})},
        {"lines too short", with(Header(9, 1, 8, 1, 4), {0xC4, 1})},
        {"no bytes per line", with(Header(1, 1, 8, 1, 0), {1})},
        {"65535 x 65535", with(Header(65535, 65535, 8, 1, 65535), {0xFF, 0xFF})},
        {"xmax before xmin",
         [&] {
             auto f = with(Header(1, 1, 8, 1, 2), {1, 2});
             f[4] = 9;
             return f;
         }()},
        {"rows cut", with(Header(4, 4, 8, 1, 4), {0xC4, 1, 0xC4, 2})},
        {"cut palette", with(Header(1, 1, 8, 1, 2), {1, 2, 0x0C, 1, 2, 3})},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        EXPECT_EQ(ReadPcx(c.file, 24, out), kPcxError) << c.what;
    }
}
