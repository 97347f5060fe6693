// Wireless bitmaps: two colours read and written exactly, sizes as multi-byte integers, and
// damaged files refused.

#include <gtest/gtest.h>

#include "platform/isource/CodecTestSupport.h"
#include "platform/isource/codecs/Wbmp.h"

using namespace isource::codecs;
using namespace codectest;

// Exercises the wireless bitmap codec by round trips, by comparing one written file byte for byte,
// and by giving the reader cut or malformed input. Pictures are 8-bit indexed in memory but one
// bit a pixel in the file, so the source palette is lost and index 0 reads back as black, index 1
// as white.
TEST(CodecWbmp, RoundTripOfTwoColours) {
    for (int w : {1, 8, 13, 200}) {
        DecodedImage in = Indexed(w, 3, 2);
        std::vector<uint8_t> file;
        ASSERT_EQ(WriteWbmp(in, file), 0);
        DecodedImage out;
        ASSERT_EQ(ReadWbmp(file, out), 0) << w;
        EXPECT_EQ(out.bitsPerPixel, 8);
        EXPECT_EQ(out.pixels, in.pixels) << w;
        EXPECT_EQ(At(out, 0, 0), 0x000000u);
        ImageDims dims;
        ASSERT_EQ(GetWbmpDims(file, dims), 0);
        EXPECT_EQ(dims.width, w);
        EXPECT_EQ(dims.height, 3);
        EXPECT_EQ(dims.bitsPerPixel, 1);
    }
}

TEST(CodecWbmp, LayoutAndPalette) {
    // Width 130 takes two bytes (0x81 0x02); 1 is white.
    DecodedImage in;
    in.width = 130, in.height = 1, in.bitsPerPixel = 8;
    in.pixels.assign(130, 0);
    in.pixels[0] = 1;
    in.pixels[129] = 7;  // any non-zero index is white
    std::vector<uint8_t> file;
    ASSERT_EQ(WriteWbmp(in, file), 0);
    // Two zero bytes, two for the width and one for the height make 5; 130 pixels at eight to a
    // byte need 17 more.
    ASSERT_EQ(file.size(), 4u + 1 + 17);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 6),
              (std::vector<uint8_t>{0, 0, 0x81, 0x02, 0x01, 0x80}));
    // Pixel 129 is the second one in the last byte, so it sets the second-highest bit.
    EXPECT_EQ(file.back(), 0x40);
    DecodedImage out;
    ASSERT_EQ(ReadWbmp(file, out), 0);
    EXPECT_EQ(At(out, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(out, 1, 0), 0x000000u);
    EXPECT_EQ(out.pixels[129], 1);
}

TEST(CodecWbmp, DamagedFilesAreRefused) {
    std::vector<uint8_t> good;
    ASSERT_EQ(WriteWbmp(Indexed(16, 4, 2), good), 0);
    for (size_t cut : CutPoints(good.size())) {
        DecodedImage out;
        EXPECT_EQ(ReadWbmp({good.data(), cut}, out), kWbmpError) << "cut at " << cut;
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    // In size bytes the top bit means another follows, with seven bits of value in each: 0x86 0x8D
    // 0x20 is 6 * 16384 + 13 * 128 + 32 = 100000. The endless size carries 42 bits, too many for a
    // 32-bit number.
    std::vector<Case> cases = {
        {"type 1", {1, 0, 1, 1, 0}},
        {"extension headers", {0, 0x80, 1, 1, 0}},
        {"zero width", {0, 0, 0, 1}},
        {"endless size", {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0}},
        {"100000 x 100000", {0, 0, 0x86, 0x8D, 0x20, 0x86, 0x8D, 0x20, 0}},
    };
    for (const Case& c : cases) {
        DecodedImage out;
        EXPECT_EQ(ReadWbmp(c.file, out), kWbmpError) << c.what;
    }
}
