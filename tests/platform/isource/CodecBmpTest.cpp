// Bitmaps: our writer read back exactly, files of the kinds other programs write, and damaged
// files refused with "Invalid or Corrupt BMP".

#include <gtest/gtest.h>

#include "platform/isource/CodecTestSupport.h"
#include "platform/isource/codecs/Bmp.h"

using namespace isource::codecs;
using namespace codectest;

namespace {

// A bitmap with a 40-byte (or longer) info header; `extra` goes between header and data
// (masks, colour table).
std::vector<uint8_t> Bmp(int32_t w, int32_t h, int bpp, uint32_t compression,
                         const std::vector<uint8_t>& extra, const std::vector<uint8_t>& data,
                         uint32_t headerSize = 40, uint32_t colours = 0) {
    Bytes b;
    const uint32_t off = 14 + headerSize + uint32_t(extra.size());
    b.text("BM").u32(off + uint32_t(data.size())).u32(0).u32(off);
    b.u32(headerSize)
        .u32(uint32_t(w))
        .u32(uint32_t(h))
        .u16(1)
        .u16(bpp)
        .u32(compression)
        .u32(uint32_t(data.size()));
    b.u32(2835).u32(2835).u32(colours).u32(0);
    b.fill(headerSize - 40);
    b.raw(extra).raw(data);
    return b.b;
}

std::vector<uint8_t> Palette(std::initializer_list<uint32_t> rgb) {
    Bytes b;
    for (uint32_t c : rgb) b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8(c >> 16).u8(0);
    return b.b;
}

DecodedImage Read(const std::vector<uint8_t>& file, int wantBits = 24) {
    DecodedImage img;
    EXPECT_EQ(ReadBmp(file, wantBits, img), 0);
    return img;
}

}  // namespace

TEST(CodecBmp, RoundTripIsExactAtEveryDepth) {
    struct Case {
        int w, h, bpp;
        bool rle;
    };
    for (Case c : {Case{1, 1, 24, false}, Case{5, 3, 24, false}, Case{16, 4, 24, false}, Case{1, 1, 8, false},
                   Case{5, 3, 8, false}, Case{37, 9, 8, false}, Case{5, 3, 8, true}, Case{37, 9, 8, true},
                   Case{300, 2, 8, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.bpp << (c.rle ? " rle" : ""));
        DecodedImage in = c.bpp == 8 ? Indexed(c.w, c.h, c.rle ? 3 : 256) : Rgb(c.w, c.h);
        std::vector<uint8_t> file;
        ASSERT_EQ(WriteBmp(in, c.rle, file), 0);
        DecodedImage out = Read(file, c.bpp);
        EXPECT_EQ(out.width, c.w);
        EXPECT_EQ(out.height, c.h);
        EXPECT_EQ(out.bitsPerPixel, c.bpp);
        EXPECT_EQ(out.pixels, in.pixels);
        if (c.bpp == 8) {
            EXPECT_EQ(out.palette, in.palette);
        }
        // Read at 24 bits, an 8-bit file gives its palette colours.
        EXPECT_EQ(Colours(Read(file, 24)), Colours(in));
        ImageDims dims;
        ASSERT_EQ(GetBmpDims(file, dims), 0);
        EXPECT_EQ(dims.width, c.w);
        EXPECT_EQ(dims.height, c.h);
        EXPECT_EQ(dims.bitsPerPixel, c.bpp);
    }
}

TEST(CodecBmp, Rle8WriterCompressesRuns) {
    DecodedImage in = Indexed(200, 10, 1);  // one colour
    std::vector<uint8_t> plain, rle;
    ASSERT_EQ(WriteBmp(in, false, plain), 0);
    ASSERT_EQ(WriteBmp(in, true, rle), 0);
    const size_t headers = 14 + 40 + 1024;
    EXPECT_LT(rle.size() - headers, (plain.size() - headers) / 10);
    EXPECT_EQ(rle[30], 1);  // compression field: RLE8
}

TEST(CodecBmp, ResolutionIsPixelsPerMetre) {
    DecodedImage in = Rgb(3, 2);
    in.xResolution = 3780;  // 96 per inch
    in.yResolution = 2835;  // 72 per inch
    std::vector<uint8_t> file;
    ASSERT_EQ(WriteBmp(in, false, file), 0);
    DecodedImage out = Read(file);
    EXPECT_EQ(out.xResolution, 3780);
    EXPECT_EQ(out.yResolution, 2835);
    EXPECT_EQ(out.resolutionUnit, 1);
}

TEST(CodecBmp, TopDownAndBottomUpRows) {
    // 2 x 2, 24 bits, rows of 6 bytes padded to 8: red, green / blue, white from the top.
    const std::vector<uint8_t> top = {0, 0, 255, 0, 255, 0, 0, 0};
    const std::vector<uint8_t> bottom = {255, 0, 0, 255, 255, 255, 0, 0};
    auto topDown = Bmp(2, -2, 24, 0, {}, [&] {
        auto d = top;
        d.insert(d.end(), bottom.begin(), bottom.end());
        return d;
    }());
    auto bottomUp = Bmp(2, 2, 24, 0, {}, [&] {
        auto d = bottom;
        d.insert(d.end(), top.begin(), top.end());
        return d;
    }());
    const std::vector<uint32_t> expected = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    EXPECT_EQ(Colours(Read(topDown)), expected);
    EXPECT_EQ(Colours(Read(bottomUp)), expected);
    ImageDims dims;
    ASSERT_EQ(GetBmpDims(topDown, dims), 0);
    EXPECT_EQ(dims.height, 2);
}

TEST(CodecBmp, OneAndFourBitColourTables) {
    // 1 bit, 10 wide (two bytes, padded to four), 2 rows bottom-up.
    auto mono = Bmp(10, 2, 1, 0, Palette({0x000000, 0xFFFFFF}), {0xC0, 0x40, 0, 0, 0xAA, 0x80, 0, 0}, 40, 2);
    DecodedImage m = Read(mono, 8);
    ASSERT_EQ(m.bitsPerPixel, 8);
    EXPECT_EQ(m.pixels, (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(At(m, 0, 0), 0xFFFFFFu);
    // 4 bits, 3 wide, 1 row: indices 2, 1, 0 through a three-colour table.
    auto four = Bmp(3, 1, 4, 0, Palette({0x112233, 0x445566, 0x778899}), {0x21, 0x00, 0, 0}, 40, 3);
    EXPECT_EQ(Colours(Read(four)), (std::vector<uint32_t>{0x778899, 0x445566, 0x112233}));
}

TEST(CodecBmp, Rle8AndRle4) {
    // RLE8, 4 x 3, bottom row first: a run, an absolute run, a delta, end of line, end of bitmap.
    const std::vector<uint8_t> rle8 = {
        3, 1, 1, 2, 0, 0,        // row 2 (bottom): 1 1 1 2
        0, 3, 2, 3, 1, 0, 0, 0,  // row 1: absolute 2 3 1 (padded), then end of line
        0, 2, 1, 0, 2, 3, 0, 1,  // row 0: skip one pixel (index 0), then 3 3; end of bitmap
    };
    auto pal = Palette({0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    DecodedImage img = Read(Bmp(4, 3, 8, 1, pal, rle8, 40, 4), 8);
    EXPECT_EQ(img.pixels, (std::vector<uint8_t>{0, 3, 3, 0, 2, 3, 1, 0, 1, 1, 1, 2}));
    // RLE4, 6 x 1: a run of 3 alternating 1 and 2, then 3, 0, 2 in absolute mode.
    const std::vector<uint8_t> rle4 = {3, 0x12, 0, 3, 0x30, 0x20, 0, 1};
    DecodedImage img4 = Read(Bmp(6, 1, 4, 2, pal, rle4, 40, 4), 8);
    EXPECT_EQ(img4.pixels, (std::vector<uint8_t>{1, 2, 1, 3, 0, 2}));
    // Runs longer than the row are clipped, not written into the next row.
    DecodedImage clipped = Read(Bmp(2, 2, 8, 1, pal, {5, 1, 0, 0, 5, 2, 0, 1}, 40, 4), 8);
    EXPECT_EQ(clipped.pixels, (std::vector<uint8_t>{2, 2, 1, 1}));
}

TEST(CodecBmp, SixteenAndThirtyTwoBitsWithMasks) {
    // 565 bit fields: pure red, green, blue, white in one row of 4 (8 bytes, no padding).
    Bytes masks565;
    masks565.u32(0xF800).u32(0x07E0).u32(0x001F);
    Bytes px565;
    px565.u16(0xF800).u16(0x07E0).u16(0x001F).u16(0xFFFF);
    EXPECT_EQ(Colours(Read(Bmp(4, 1, 16, 3, masks565.b, px565.b))),
              (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    // 16 bits without masks is 555: 0x7C00 red, 0x0010 is blue 16 of 31 (132).
    Bytes px555;
    px555.u16(0x7C00).u16(0x0010);
    EXPECT_EQ(Colours(Read(Bmp(2, 1, 16, 0, {}, px555.b))), (std::vector<uint32_t>{0xFF0000, 0x000084}));
    // 32 bits with masks in a 108-byte header, red in the top byte (R G B X order).
    Bytes v4;
    const uint32_t off = 14 + 108;
    v4.text("BM").u32(off + 8).u32(0).u32(off);
    v4.u32(108).u32(2).u32(1).u16(1).u16(32).u32(3).u32(8).u32(0).u32(0).u32(0).u32(0);
    v4.u32(0xFF000000).u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).fill(108 - 56);
    v4.u32(0x11223300).u32(0xAABBCCFF);
    EXPECT_EQ(Colours(Read(v4.b)), (std::vector<uint32_t>{0x112233, 0xAABBCC}));
    // 32 bits without masks: blue, green, red, unused.
    EXPECT_EQ(Colours(Read(Bmp(1, 1, 32, 0, {}, {0x33, 0x22, 0x11, 0x99}))),
              (std::vector<uint32_t>{0x112233}));
}

TEST(CodecBmp, Os2CoreHeader) {
    Bytes b;
    b.text("BM").u32(0).u32(0).u32(14 + 12 + 6);
    b.u32(12).u16(2).u16(1).u16(1).u16(8);
    b.raw({0x30, 0x20, 0x10, 0x60, 0x50, 0x40});  // two 3-byte entries: 0x102030, 0x405060
    b.raw({1, 0, 0, 0});
    DecodedImage img = Read(b.b);
    EXPECT_EQ(Colours(img), (std::vector<uint32_t>{0x405060, 0x102030}));
    EXPECT_EQ(img.resolutionUnit, 0);
}

TEST(CodecBmp, DamagedFilesAreRefused) {
    DecodedImage in = Rgb(4, 3);  // rows without padding: every cut is a missing byte
    std::vector<uint8_t> good;
    ASSERT_EQ(WriteBmp(in, false, good), 0);
    for (size_t cut : CutPoints(good.size())) {
        DecodedImage out;
        EXPECT_EQ(ReadBmp({good.data(), cut}, 24, out), kBmpError) << "cut at " << cut;
        EXPECT_TRUE(out.pixels.empty());
    }
    std::vector<uint8_t> rle;
    ASSERT_EQ(WriteBmp(Indexed(40, 6, 3), true, rle), 0);
    for (size_t cut : CutPoints(rle.size())) {
        DecodedImage out;
        EXPECT_EQ(ReadBmp({rle.data(), cut}, 8, out), kBmpError) << "rle cut at " << cut;
    }

    auto pal = Palette({0, 0xFFFFFF});
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int code;
    };
    std::vector<Case> cases = {
        {"bad signature",
         [&] {
             auto f = good;
             f[0] = 'X';
             return f;
         }(),
         kBmpError},
        {"3 bits", Bmp(1, 1, 3, 0, {}, {0, 0, 0, 0}), kBmpError},
        {"RLE8 at 4 bits", Bmp(1, 1, 4, 1, pal, {0, 1}), kBmpError},
        {"zero width", Bmp(0, 1, 24, 0, {}, {0, 0, 0, 0}), kBmpError},
        {"zero height", Bmp(1, 0, 24, 0, {}, {0, 0, 0, 0}), kBmpError},
        {"100000 x 100000", Bmp(100000, 100000, 24, 0, {}, {0, 0, 0, 0}), kBmpError},
        {"100000 x 100000 RLE", Bmp(100000, 100000, 8, 1, Palette({0}), {0, 1}, 40, 1), kBmpError},
        {"most negative height", Bmp(1, INT32_MIN, 24, 0, {}, {0, 0, 0, 0}), kBmpError},
        {"header size 13",
         [&] {
             auto f = good;
             f[14] = 13;
             return f;
         }(),
         kBmpError},
        {"data offset past the end",
         [&] {
             auto f = good;
             f[10] = 0xFF;
             f[11] = 0xFF;
             return f;
         }(),
         kBmpError},
        {"unknown compression", Bmp(1, 1, 24, 9, {}, {0, 0, 0, 0}), kBmpError},
        {"RLE8 without end", Bmp(4, 2, 8, 1, pal, {4, 1, 0, 0, 2, 1}), kBmpError},
        {"RLE8 absolute run cut", Bmp(4, 1, 8, 1, pal, {0, 4, 1, 1}), kBmpError},
        {"embedded JPEG", Bmp(1, 1, 24, 4, {}, {0xFF, 0xD8}), kBmpCompressionError},
        {"embedded PNG", Bmp(1, 1, 24, 5, {}, {0x89, 'P'}), kBmpCompressionError},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        EXPECT_EQ(ReadBmp(c.file, 24, out), c.code) << c.what;
        EXPECT_TRUE(out.pixels.empty()) << c.what;
    }
}

TEST(CodecBmp, WriterRefusesWhatItCannotWrite) {
    std::vector<uint8_t> out;
    DecodedImage bad = Rgb(2, 2);
    bad.pixels.pop_back();
    EXPECT_NE(WriteBmp(bad, false, out), 0);
    DecodedImage sixteen = Rgb(2, 2);
    sixteen.bitsPerPixel = 16;
    EXPECT_NE(WriteBmp(sixteen, false, out), 0);
}
