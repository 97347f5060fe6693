// The library entries of the formats we code ourselves: writers and readers through memory
// sources and destinations, the depth asked for, dimension probes, last error and progress.

#include <gtest/gtest.h>

#include <functional>

#include "platform/isource/ISource.h"
#include "platform/isource/IoTestSupport.h"

using namespace isource;
using istest::MemSource;
using istest::WriteToMemory;

namespace {

using Writer = std::function<bool(Dest*, const uint8_t*, int32_t, int32_t, int32_t, const uint32_t*)>;
using Reader = std::function<Block(Source*, int32_t&, int32_t&, int32_t, uint32_t*)>;
using Dims = std::function<bool(Source*, int32_t&, int32_t&, int32_t&)>;

// Runs the BMP, PCX, TGA and PSD entries through the same checks by way of one table of callables,
// each row with the error code its format reports. A test writes a picture to memory through a
// Dest, wraps the bytes in a MemSource, then reads or probes them. WBMP takes no depth argument,
// so it is called directly. The last error and the progress callback outlast a single call: the
// error is checked right after the call that failed, and the callback has to be cleared after use.
struct Format {
    const char* name;
    Writer write;
    Reader read;
    Dims dims;
    int32_t error;
};

std::vector<Format> Formats() {
    return {
        {"BMP",
         [](Dest* d, const uint8_t* p, int32_t w, int32_t h, int32_t b, const uint32_t* pal) {
             // ISWriteBMP takes two arguments that the other writers lack, so they are fixed here
             // to fit the shared Writer shape. The 256 is passed for 24-bit writes too, where pal
             // is null.
             return ISWriteBMP(d, p, w, h, b, 256, pal, 0);
         },
         ISReadBMP, ISGetBMPDims, kErrBadBMP},
        {"PCX", ISWritePCX, ISReadPCX, ISGetPCXDims, kErrBadPCX},
        {"TGA", ISWriteTGA, ISReadTGA, ISGetTGADims, kErrBadTGA},
        {"PSD", ISWritePSD, ISReadPSD, ISGetPSDDims, kErrBadPSD},
    };
}

// An 8-bit picture: indices and a 256-entry palette of distinct colours.
struct Indexed {
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> palette = std::vector<uint32_t>(256);
    Indexed(int w, int h) {
        // Entries are 0xRRGGBB with red equal to the index, which keeps them distinct. Entry 100
        // is 0x649B2C: 100, 155, and 300 & 255 = 44.
        for (int i = 0; i < 256; ++i)
            palette[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 3 & 255);
        // Steps of 7 make neighbours differ and wrap past 255: pixel 37 is 259 % 256 = 3.
        for (int i = 0; i < w * h; ++i) pixels.push_back(uint8_t(i * 7 % 256));
    }
};

}  // namespace

TEST(CodecEntries, WriteAndReadAtBothDepths) {
    // The odd width exercises row padding: an 8-bit BMP row of 11 bytes is stored as 12, yet the
    // block read back must hold exactly 66 bytes.
    const int w = 11, h = 6;
    const auto rgb = istest::Pattern(w, h);
    const Indexed indexed(w, h);
    for (const Format& f : Formats()) {
        SCOPED_TRACE(f.name);
        auto file24 = WriteToMemory([&](Dest* d) { return f.write(d, rgb.data(), w, h, 24, nullptr); });
        ASSERT_FALSE(file24.empty());
        {
            MemSource src(file24);
            int32_t rw = 0, rh = 0;
            Block b = f.read(src.s, rw, rh, 24, nullptr);
            ASSERT_TRUE(b);
            EXPECT_EQ(rw, w);
            EXPECT_EQ(rh, h);
            EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + b.size()), rgb);
        }
        auto file8 = WriteToMemory(
            [&](Dest* d) { return f.write(d, indexed.pixels.data(), w, h, 8, indexed.palette.data()); });
        ASSERT_FALSE(file8.empty());
        MemSource src(file8);
        int32_t rw = 0, rh = 0;
        // The filler shows up any entry the reader leaves unwritten, and any top byte it fails to
        // clear.
        std::vector<uint32_t> palette(256, 0xDEADBEEF);
        Block b = f.read(src.s, rw, rh, 8, palette.data());
        ASSERT_TRUE(b);
        EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + b.size()), indexed.pixels);
        EXPECT_EQ(palette, indexed.palette);
        int32_t dw = 0, dh = 0, depth = 0;
        // The probe follows a full read of the same source with no rewind in between. The depth is
        // not compared because its meaning varies: PSD gives its channel count there.
        ASSERT_TRUE(f.dims(src.s, dw, dh, depth));
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
    }
}

TEST(CodecEntries, TrueColourFileReadAtEightBitsKeepsItsFewColours) {
    // 24-bit file with four colours: the 8-bit read quantises without loss.
    const int w = 8, h = 2;
    std::vector<uint8_t> rgb;
    const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456};
    for (int i = 0; i < w * h; ++i) {
        const uint32_t c = colours[i % 4];
        rgb.push_back(uint8_t(c >> 16)), rgb.push_back(uint8_t(c >> 8)), rgb.push_back(uint8_t(c));
    }
    auto file = WriteToMemory([&](Dest* d) { return ISWriteBMP(d, rgb.data(), w, h, 24, 0, nullptr, 0); });
    MemSource src(file);
    int32_t rw = 0, rh = 0;
    std::vector<uint32_t> palette(256);
    Block b = ISReadBMP(src.s, rw, rh, 8, palette.data());
    ASSERT_TRUE(b);
    // Colours are compared through the palette, since the order in which the quantiser numbers
    // them is not fixed.
    for (int i = 0; i < w * h; ++i) EXPECT_EQ(palette[b.data()[i]], colours[i % 4]) << i;
}

TEST(CodecEntries, WbmpIsTwoColours) {
    // Nine pixels at one bit each need a second byte, so this covers a row that ends inside a
    // byte.
    const std::vector<uint8_t> pixels = {0, 1, 1, 0, 1, 0, 0, 1, 1};
    auto file = WriteToMemory([&](Dest* d) { return ISWriteWBMP(d, pixels.data(), 9, 1); });
    ASSERT_FALSE(file.empty());
    MemSource src(file);
    int32_t w = 0, h = 0;
    // Filled with 7 so that the black entry, 0, has to be written by the reader.
    std::vector<uint32_t> palette(256, 7);
    Block b = ISReadWBMP(src.s, w, h, palette.data());
    ASSERT_TRUE(b);
    EXPECT_EQ(std::vector<uint8_t>(b.data(), b.data() + b.size()), pixels);
    EXPECT_EQ(palette[0], 0u);
    EXPECT_EQ(palette[1], 0xFFFFFFu);
    int32_t dw = 0, dh = 0;
    ASSERT_TRUE(ISGetWBMPDims(src.s, dw, dh));
    EXPECT_EQ(dw, 9);
    EXPECT_EQ(dh, 1);
}

TEST(CodecEntries, PsdDimsGiveTheChannels) {
    const auto rgb = istest::Pattern(3, 2);
    auto file = WriteToMemory([&](Dest* d) { return ISWritePSD(d, rgb.data(), 3, 2, 24, nullptr); });
    MemSource src(file);
    int32_t w = 0, h = 0, channels = 0;
    ASSERT_TRUE(ISGetPSDDims(src.s, w, h, channels));
    EXPECT_EQ(channels, 3);
}

TEST(CodecEntries, DamagedFilesSetTheFormatsError) {
    const std::vector<uint8_t> junk = {0x0A, 0x42, 0x4D, 0x38, 0x42, 0x50, 0x53,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0};
    for (const Format& f : Formats()) {
        SCOPED_TRACE(f.name);
        MemSource src(junk);
        // The -1 shows that a failed read leaves the caller's width alone.
        int32_t w = -1, h = -1, depth = -1;
        EXPECT_FALSE(f.read(src.s, w, h, 24, nullptr));
        EXPECT_EQ(ISGetLastError(), f.error);
        EXPECT_EQ(w, -1);
        EXPECT_FALSE(f.dims(src.s, w, h, depth));
        EXPECT_EQ(ISGetLastError(), f.error);
    }
    MemSource src(junk);
    int32_t w = 0, h = 0;
    uint32_t palette[256];
    EXPECT_FALSE(ISReadWBMP(src.s, w, h, palette));
    // WBMP reports the general file-read error, not a code of its own.
    EXPECT_EQ(ISGetLastError(), kErrFileRead);
}

TEST(CodecEntries, RefusedArgumentsAndStoppedProgress) {
    const auto rgb = istest::Pattern(4, 4);
    auto file = WriteToMemory([&](Dest* d) { return ISWriteBMP(d, rgb.data(), 4, 4, 24, 0, nullptr, 0); });
    MemSource src(file);
    int32_t w = 0, h = 0;
    EXPECT_FALSE(ISReadBMP(src.s, w, h, 16, nullptr));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    EXPECT_FALSE(ISReadBMP(src.s, w, h, 8, nullptr));  // 8 bits needs a palette
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    // A refused write must leave the destination empty, with no partial header.
    EXPECT_TRUE(
        WriteToMemory([&](Dest* d) { return ISWriteBMP(d, rgb.data(), 4, 4, 16, 0, nullptr, 0); }).empty());
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);

    int calls = 0;
    // Returning false stops the work. The first call continues and the second stops, so even this
    // 4 x 4 read has to report progress at least twice.
    ISSetCallback([&](int64_t, int64_t) { return ++calls < 2; });
    EXPECT_FALSE(ISReadBMP(src.s, w, h, 24, nullptr));
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    // The callback refers to the local calls, so it must not outlive this test. Left in place, it
    // would also stop the next read, as the count is already past the limit.
    ISSetCallback({});
    EXPECT_TRUE(ISReadBMP(src.s, w, h, 24, nullptr));
}
