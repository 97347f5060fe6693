// Packed and unpacked DIBs.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

namespace {

// Copies the header out instead of casting the pointer, so the byte buffer needs no particular
// alignment. The block must hold at least a whole header, so callers check it first.
BitmapInfoHeader HeaderOf(const Block& dib) {
    BitmapInfoHeader h;
    std::memcpy(&h, dib.data(), sizeof h);
    return h;
}

// A packed DIB built by hand: header, table entries, masks, then the rows exactly as given.
std::vector<uint8_t> PackedDib(int width, int height, int bits, uint32_t compression,
                               std::vector<uint32_t> table, std::vector<uint8_t> rows, uint32_t clrUsed = 0) {
    // Only the fields that differ between the tests are set here. A table length of 0 in biClrUsed
    // leaves the reader to work the count out from the bit depth.
    BitmapInfoHeader h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = uint16_t(bits);
    h.biCompression = compression;
    h.biClrUsed = clrUsed;
    std::vector<uint8_t> dib(sizeof h);
    std::memcpy(dib.data(), &h, sizeof h);
    // Each number is stored in memory order, so on a little-endian machine 0x0000FF becomes FF 00
    // 00 00, with blue first as in a DIB colour table. Channel masks go through the same path.
    for (uint32_t e : table) {
        uint8_t b[4];
        std::memcpy(b, &e, 4);
        dib.insert(dib.end(), b, b + 4);
    }
    // Nothing is padded here: the caller must supply rows already filled up to a multiple of 4
    // bytes.
    dib.insert(dib.end(), rows.begin(), rows.end());
    return dib;
}

}  // namespace

TEST(PixelOpsDib, RgbToDibIsBottomUpBgrWithPaddedRows) {
    // 2 x 2: rows are 6 bytes, padded to 8; the bottom row comes first.
    auto p = Pixels({0x010203, 0x040506, 0x070809, 0x0A0B0C});
    Block dib = ISRGBToDIB(p.data(), 2, 2);
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib.size(), 40u + 16u);
    BitmapInfoHeader h = HeaderOf(dib);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 2);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biClrUsed, 0u);
    const uint8_t* bits = dib.data() + 40;
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 16),
              (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));

    int32_t w = 0, hgt = 0;
    Block back = ISDIBToRGB(dib.data(), w, hgt);
    ASSERT_TRUE(back);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(hgt, 2);
    // The way back has to drop the two padding bytes of each row, reorder the channels and turn
    // the rows over, which leaves 12 packed bytes.
    EXPECT_EQ(std::vector<uint8_t>(back.data(), back.data() + back.size()), p);
}

TEST(PixelOpsDib, RoundTripsOddWidthsAndTopDownRows) {
    auto p = Noise(5, 3, 8);
    Block dib = ISRGBToDIB(p.data(), 5, 3);
    ASSERT_TRUE(dib);
    int32_t w = 0, h = 0;
    Block back = ISDIBToRGB(dib.data(), w, h);
    ASSERT_TRUE(back);
    EXPECT_EQ(std::vector<uint8_t>(back.data(), back.data() + back.size()), p);

    // The same DIB with its rows turned top-down and a negative height reads the same picture.
    std::vector<uint8_t> topDown(dib.data(), dib.data() + dib.size());
    // Five pixels take 15 bytes, which are padded to 16.
    const size_t stride = 16;
    for (int y = 0; y < 3; ++y)
        std::memcpy(topDown.data() + 40 + y * stride, dib.data() + 40 + (2 - y) * stride, stride);
    int32_t negative = -3;
    // The height is at byte 8, after the 4 bytes of biSize and the 4 of biWidth. A negative value
    // marks rows stored from the top.
    std::memcpy(topDown.data() + 8, &negative, 4);
    Block back2 = ISDIBToRGB(topDown.data(), w, h);
    ASSERT_TRUE(back2);
    // The sign only describes the row order, so the height handed back is positive.
    EXPECT_EQ(h, 3);
    EXPECT_EQ(std::vector<uint8_t>(back2.data(), back2.data() + back2.size()), p);
}

TEST(PixelOpsDib, EightBitDibCarriesThePaletteBlueGreenRed) {
    std::array<uint32_t, 256> palette{};
    palette[0] = 0x112233;  // red 0x11, green 0x22, blue 0x33
    palette[1] = 0xFF0000;
    palette[2] = 0x0000FF;
    std::vector<uint8_t> indices{0, 1, 2, 1, 0, 2};  // 3 x 2
    Block dib = IS8BitToDIB2(indices.data(), 3, 2, 256, 8, palette.data());
    ASSERT_TRUE(dib);
    BitmapInfoHeader h = HeaderOf(dib);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biClrUsed, 256u);
    // Header, 256 table entries of 4 bytes, and two rows of 3 indices, each padded to 4 bytes.
    ASSERT_EQ(dib.size(), 40u + 256 * 4 + 2 * 4);
    const uint8_t* table = dib.data() + 40;
    EXPECT_EQ(std::vector<uint8_t>(table, table + 12),
              (std::vector<uint8_t>{0x33, 0x22, 0x11, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}));
    const uint8_t* bits = table + 1024;
    // The bottom row 1 0 2 comes first with one padding byte, then the top row 0 1 2.
    EXPECT_EQ(std::vector<uint8_t>(bits, bits + 8), (std::vector<uint8_t>{1, 0, 2, 0, 0, 1, 2, 0}));

    int32_t w = 0, hh = 0;
    Block rgb = ISDIBToRGB(dib.data(), w, hh);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(Colors(rgb.data(), 6),
              (std::vector<Rgb>{0x112233, 0xFF0000, 0x0000FF, 0xFF0000, 0x112233, 0x0000FF}));
}

TEST(PixelOpsDib, PacksOneAndFourBitIndices) {
    std::array<uint32_t, 256> palette{};
    palette[1] = 0xFFFFFF;
    palette[15] = 0x00FF00;
    std::vector<uint8_t> indices{1, 0, 1, 1, 0, 0, 0, 0, 1, 1};  // 10 x 1
    Block one = IS8BitToDIB2(indices.data(), 10, 1, 2, 1, palette.data());
    ASSERT_TRUE(one);
    // The table has only the two entries asked for, so the rows start 8 bytes after the header and
    // not after a full 1024-byte table.
    const uint8_t* bits = one.data() + 40 + 2 * 4;
    // The leftmost pixel goes into the highest bit, so the first eight indices, 1 0 1 1 0 0 0 0,
    // give 0xB0. The last two fill the top of the next byte and the bits below stay 0.
    EXPECT_EQ(bits[0], 0xB0);  // 1011 0000
    EXPECT_EQ(bits[1], 0xC0);  // 11
    int32_t w = 0, h = 0;
    Block rgb = ISDIBToRGB(one.data(), w, h);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(Colors(rgb.data(), 10),
              (std::vector<Rgb>{0xFFFFFF, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF}));

    std::vector<uint8_t> four{15, 1, 0};
    Block dib4 = IS8BitToDIB2(four.data(), 3, 1, 16, 4, palette.data());
    ASSERT_TRUE(dib4);
    // The first pixel takes the upper half of the byte and the second the lower half, so 15 and 1
    // give 0xF1.
    EXPECT_EQ((dib4.data() + 40 + 16 * 4)[0], 0xF1);
    Block rgb4 = ISDIBToRGB(dib4.data(), w, h);
    ASSERT_TRUE(rgb4);
    EXPECT_EQ(Colors(rgb4.data(), 3), (std::vector<Rgb>{0x00FF00, 0xFFFFFF, 0}));
}

TEST(PixelOpsDib, ReadsSixteenAndThirtyTwoBitDibs) {
    // 16 bits, 5-5-5: white, pure red, pure blue (rows from the bottom, one row of 3 pixels + pad).
    auto d16 = PackedDib(3, 1, 16, 0, {}, {0xFF, 0x7F, 0x00, 0x7C, 0x1F, 0x00, 0, 0});
    int32_t w = 0, h = 0;
    Block a = ISDIBToRGB(d16.data(), w, h);
    ASSERT_TRUE(a);
    // The words are 0x7FFF, 0x7C00 and 0x001F. A full 5-bit channel of 31 must widen to 255; a
    // plain shift by three would stop at 248.
    EXPECT_EQ(Colors(a.data(), 3), (std::vector<Rgb>{0xFFFFFF, 0xFF0000, 0x0000FF}));
    // 32 bits with bit fields 5-6-5 masks, after the header.
    auto d32 = PackedDib(2, 1, 32, 3, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0});
    Block b = ISDIBToRGB(d32.data(), w, h);
    ASSERT_TRUE(b);
    // The first pixel is 0xF800, all the red bits, and the second 0x07E0, all six green bits.
    // Channels of different widths must both reach 255.
    EXPECT_EQ(Colors(b.data(), 2), (std::vector<Rgb>{0xFF0000, 0x00FF00}));
    // Compressed DIBs are not read.
    auto rle = PackedDib(2, 1, 8, 1, std::vector<uint32_t>(256, 0), {0, 0, 0, 1});
    ResetLastError();
    // The header and its 256-entry table are complete, so the compression is what gets this DIB
    // refused, and it has an error code of its own.
    EXPECT_FALSE(ISDIBToRGB(rle.data(), w, h));
    EXPECT_EQ(ISGetLastError(), kErrNoCompressedBMP);
}

TEST(PixelOpsDib, PartsUseTheGivenOrTheFollowingPalette) {
    // A 4-bit BITMAPINFO with two table entries, and the rows apart.
    auto info = PackedDib(2, 2, 4, 0, {0x0000FF, 0x00FF00}, {}, 2);
    // Two 4-bit pixels fill one byte, and three more pad the row to 4.
    std::vector<uint8_t> rows{0x10, 0, 0, 0, 0x01, 0, 0, 0};  // bottom row 1 0, top row 0 1
    BitmapInfoHeader h;
    std::memcpy(&h, info.data(), sizeof h);
    int32_t w = 0, hh = 0;
    // Without a palette argument the colours are read from directly behind the header. The pointer
    // therefore has to lead into the whole info buffer and not to the copy in h.
    Block a =
        ISDIBPartsToRGB(rows.data(), reinterpret_cast<const BitmapInfoHeader*>(info.data()), nullptr, w, hh);
    ASSERT_TRUE(a);
    EXPECT_EQ(Colors(a.data(), 4), (std::vector<Rgb>{0x0000FF, 0x00FF00, 0x00FF00, 0x0000FF}));
    std::array<uint32_t, 2> other{0xFFFFFF, 0x000000};
    // The copied header has no table behind it, so this call depends on the palette that is
    // passed. The same rows now come out in the other two colours.
    Block b = ISDIBPartsToRGB(rows.data(), &h, other.data(), w, hh);
    ASSERT_TRUE(b);
    EXPECT_EQ(Colors(b.data(), 4), (std::vector<Rgb>{0xFFFFFF, 0, 0, 0xFFFFFF}));
}

TEST(PixelOpsDib, RefusedArgumentsSetTheLastError) {
    std::array<uint32_t, 256> palette{};
    std::vector<uint8_t> indices(4, 3);
    int32_t w = 0, h = 0;
    ResetLastError();
    EXPECT_FALSE(ISRGBToDIB(nullptr, 2, 2));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(IS8BitToDIB2(indices.data(), 2, 2, 256, 4, palette.data()));  // 256 colours in 4 bits
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    // 16 colours would fit, but 16 bits is not a depth for palette indices, so the depth alone
    // causes the refusal.
    EXPECT_FALSE(IS8BitToDIB2(indices.data(), 2, 2, 16, 16, palette.data()));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISDIBToRGB(nullptr, w, h));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    // Only the width is wrong here: the depth, the height and the row data are usable.
    auto zeroWidth = PackedDib(0, 1, 24, 0, {}, {0, 0, 0, 0});
    ResetLastError();
    EXPECT_FALSE(ISDIBToRGB(zeroWidth.data(), w, h));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(ISDIBPartsToRGB(indices.data(), nullptr, nullptr, w, h));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}
