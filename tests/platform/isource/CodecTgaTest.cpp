// Targa: our writer read back exactly, colour-mapped, true-colour and grey files stored or
// run-length encoded with either origin, and damaged files refused with "Invalid or Corrupt TGA".

#include <gtest/gtest.h>

#include "platform/isource/CodecTestSupport.h"
#include "platform/isource/codecs/Tga.h"

using namespace isource::codecs;
using namespace codectest;

namespace {

// Checks the Targa codec with pictures written by WriteTga and with small files put together by
// hand. Header supplies the 18 little-endian bytes that open such a file, plus any identification
// bytes; a colour map has to be appended next, and the pixel data after it. The map flag follows
// from mapLength, so a file with map entries declares them. Read is for files that must decode,
// whereas the refusal test calls ReadTga itself to compare the error code.
Bytes Header(int type, int w, int h, int depth, int descriptor, int mapLength = 0, int mapBits = 0,
             int mapFirst = 0, int idLength = 0) {
    Bytes b;
    b.u8(idLength).u8(mapLength ? 1 : 0).u8(type).u16(mapFirst).u16(mapLength).u8(mapBits);
    b.u16(0).u16(0).u16(w).u16(h).u8(depth).u8(descriptor);
    b.fill(idLength, 'i');
    return b;
}

DecodedImage Read(const std::vector<uint8_t>& file, int wantBits = 24) {
    DecodedImage img;
    EXPECT_EQ(ReadTga(file, wantBits, img), 0);
    return img;
}

}  // namespace

TEST(CodecTga, RoundTripIsExactAtEveryDepth) {
    struct Case {
        int w, h, bpp;
    };
    for (Case c : {Case{1, 1, 24}, Case{5, 3, 24}, Case{1, 1, 8}, Case{7, 4, 8}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " " << c.bpp);
        DecodedImage in = c.bpp == 8 ? Indexed(c.w, c.h) : Rgb(c.w, c.h);
        std::vector<uint8_t> file;
        ASSERT_EQ(WriteTga(in, file), 0);
        DecodedImage out = Read(file, c.bpp);
        EXPECT_EQ(out.bitsPerPixel, c.bpp);
        EXPECT_EQ(out.pixels, in.pixels);
        if (c.bpp == 8) {
            EXPECT_EQ(out.palette, in.palette);
        }
        // Asking for 24 bits makes the reader resolve an 8-bit file through its palette, so the
        // colours have to match even though the pixel layout differs.
        EXPECT_EQ(Colours(Read(file, 24)), Colours(in));
        EXPECT_EQ(out.resolutionUnit, 0);
        ImageDims dims;
        ASSERT_EQ(GetTgaDims(file, dims), 0);
        EXPECT_EQ(dims.width, c.w);
        EXPECT_EQ(dims.height, c.h);
        EXPECT_EQ(dims.bitsPerPixel, c.bpp);
    }
}

TEST(CodecTga, RlePaletteWithEitherOrigin) {
    // 3 x 2 colour-mapped, map of 24-bit entries starting at index 4, RLE packets that cross rows.
    auto file = [](int descriptor) {
        Bytes b = Header(9, 3, 2, 8, descriptor, 3, 24, 4, 2);
        b.raw({0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00});  // 4 red, 5 green, 6 blue
        // The low seven bits of a packet byte hold the count less one and the top bit marks a run:
        // 0x82 repeats index 4 three times, 0x01 is followed by two separate indices. That fills
        // five of the six pixels, leaving one for the last run.
        b.raw({0x82, 4}).raw({0x01, 4, 5}).raw({0x81, 6});  // run of 3, raw 2, run of 2 with 1 left
        return b.b;
    };
    // File order: 4 4 4 / 4 5 6 (the last packet asks for more than is left and is clipped).
    const std::vector<uint32_t> fileOrder = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0x00FF00, 0x0000FF};
    const std::vector<uint32_t> flipped = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000, 0xFF0000, 0xFF0000};
    EXPECT_EQ(Colours(Read(file(0x20))), fileOrder);  // top-left origin
    EXPECT_EQ(Colours(Read(file(0x00))), flipped);    // bottom-left origin
    DecodedImage indexed = Read(file(0x20), 8);
    // The indices stay as stored, 4 to 6, and are not shifted down to 0 although the map starts at
    // 4; the palette has to be filled from entry 4 to match.
    EXPECT_EQ(indexed.pixels, (std::vector<uint8_t>{4, 4, 4, 4, 5, 6}));
    // Right-to-left rows are mirrored.
    EXPECT_EQ(Colours(Read(file(0x30))),
              (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF, 0x00FF00, 0xFF0000}));
}

TEST(CodecTga, TrueColourAndGrey) {
    // 32 bits (blue, green, red, alpha), stored, top-left.
    Bytes t32 = Header(2, 2, 1, 32, 0x28);
    // The two alpha values are opposite extremes, yet both pixels keep their full colour: alpha is
    // dropped, not blended in.
    t32.raw({0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0x00});
    EXPECT_EQ(Colours(Read(t32.b)), (std::vector<uint32_t>{0x112233, 0x445566}));
    // 16 bits (x RRRRR GGGGG BBBBB), RLE, bottom-left: one run of red, one raw white.
    Bytes t16 = Header(10, 2, 1, 16, 0);
    // Pixels are little-endian, so 0x00, 0x7C is 0x7C00, with all five red bits set. A full 31
    // must widen to 255; a plain shift by three would stop at 248.
    t16.raw({0x80, 0x00, 0x7C}).raw({0x00, 0xFF, 0x7F});
    EXPECT_EQ(Colours(Read(t16.b)), (std::vector<uint32_t>{0xFF0000, 0xFFFFFF}));
    // 24-bit RLE, top-left.
    Bytes t24 = Header(10, 3, 1, 24, 0x20);
    t24.raw({0x82, 0x01, 0x02, 0x03});
    EXPECT_EQ(Colours(Read(t24.b)), (std::vector<uint32_t>{0x030201, 0x030201, 0x030201}));
    // Grey, stored.
    Bytes grey = Header(3, 2, 1, 8, 0x20);
    grey.raw({0x10, 0xF0});
    DecodedImage g = Read(grey.b, 8);
    // Grey levels come back as indices, with a palette that maps each checked level to the same
    // grey.
    EXPECT_EQ(g.pixels, (std::vector<uint8_t>{0x10, 0xF0}));
    EXPECT_EQ(At(g, 1, 0), 0xF0F0F0u);
}

TEST(CodecTga, IndexOutsideTheMapIsBlack) {
    // The map holds one white entry, so index 200 has no colour. Such a pixel turns black and the
    // file is still accepted.
    Bytes b = Header(1, 2, 1, 8, 0x20, 1, 24, 0);
    b.raw({0xFF, 0xFF, 0xFF}).raw({0, 200});
    EXPECT_EQ(Colours(Read(b.b)), (std::vector<uint32_t>{0xFFFFFF, 0x000000}));
}

TEST(CodecTga, DamagedFilesAreRefused) {
    for (int bpp : {24, 8}) {
        std::vector<uint8_t> good;
        ASSERT_EQ(WriteTga(bpp == 8 ? Indexed(5, 3) : Rgb(5, 3), good), 0);
        for (size_t cut : CutPoints(good.size())) {
            DecodedImage out;
            EXPECT_EQ(ReadTga({good.data(), cut}, 24, out), kTgaError) << bpp << " bits cut at " << cut;
            ImageDims dims;
            // The size query must refuse the same cuts, even the file that lacks just its last
            // byte, so an intact header is not enough for it.
            EXPECT_EQ(GetTgaDims({good.data(), cut}, dims), kTgaError) << bpp << " bits cut at " << cut;
        }
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // Each file is meant to fail on its own point. The map past the end claims 200 entries of 3
    // bytes, 600 in all, but brings 3 bytes; 65535 x 65535 at 24 bits would need about 12.9
    // billion bytes, more than 32 bits can count.
    std::vector<Case> cases = {
        {"RLE cut", Header(10, 4, 4, 24, 0).raw({0x83, 1, 2, 3, 0x05, 1, 2}).b},
        {"RLE packet cut", Header(10, 1, 1, 24, 0).raw({0x80, 1, 2}).b},
        {"type 4", Header(4, 1, 1, 24, 0).raw({1, 2, 3}).b},
        {"mapped without a map", Header(1, 1, 1, 8, 0).raw({0}).b},
        {"mapped at 24 bits", Header(1, 1, 1, 24, 0, 2, 24).raw({0, 0, 0, 0, 0, 0, 1, 2, 3}).b},
        {"map entries of 12 bits", Header(1, 1, 1, 8, 0, 2, 12).raw({0, 0, 0, 0, 1}).b},
        {"grey at 16 bits", Header(3, 1, 1, 16, 0).raw({0, 0}).b},
        {"depth 7", Header(2, 1, 1, 7, 0).raw({0}).b},
        {"interleaved", Header(2, 1, 1, 24, 0x40).raw({1, 2, 3}).b},
        {"zero width", Header(2, 0, 1, 24, 0).raw({1, 2, 3}).b},
        {"65535 x 65535", Header(10, 65535, 65535, 24, 0).raw({0xFF, 1, 2, 3}).b},
        {"map past the end", Header(1, 1, 1, 8, 0, 200, 24).raw({0, 0, 0}).b},
        {"plain text", Bytes().text("Hello, this is not a picture at all.").b},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        EXPECT_EQ(ReadTga(c.file, 24, out), kTgaError) << c.what;
    }
}
