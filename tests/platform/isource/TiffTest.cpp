// TIFF reading, writing, measuring, pages and failures.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>

#include "IoTestSupport.h"

using namespace isource;
using namespace istest;

namespace {

std::vector<uint8_t> WriteTiff(const std::vector<uint8_t>& px, int w, int h, int compression,
                               ResolutionRecord res = {}, int bits = 24, const uint32_t* pal = nullptr) {
    return WriteToMemory(
        [&](Dest* d) { return ISWriteTIFF(d, px.data(), w, h, bits, pal, compression, res); });
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> v;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return v;
    int c;
    while ((c = std::fgetc(f)) != EOF) v.push_back(uint8_t(c));
    std::fclose(f);
    return v;
}

// A TIFF written with libtiff directly: `pages` pages of solid colours, tiled when asked.
std::vector<uint8_t> LibtiffFile(int pages, bool tiled) {
    std::string path = (std::filesystem::temp_directory_path() / "istest_pages.tif").string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    const int w = 32, h = 32;
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        std::vector<uint8_t> px(size_t(w) * h * 3);
        for (size_t i = 0; i < px.size(); i += 3) {
            px[i] = uint8_t(p * 100);
            px[i + 1] = uint8_t(10 + p);
            px[i + 2] = uint8_t(i / 3 % w * 4);
        }
        if (tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
            TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
            std::vector<uint8_t> tile(16 * 16 * 3);
            for (int ty = 0; ty < h; ty += 16)
                for (int tx = 0; tx < w; tx += 16) {
                    for (int y = 0; y < 16; ++y)
                        std::memcpy(&tile[size_t(y) * 48], &px[(size_t(ty + y) * w + tx) * 3], 48);
                    TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
                }
        } else {
            for (int y = 0; y < h; ++y) TIFFWriteScanline(t, &px[size_t(y) * w * 3], y, 0);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
    auto bytes = FileBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace

TEST(TiffTest, LosslessCompressionsRoundTripExactlyAndJpegClosely) {
    auto px = Pattern(45, 33);
    for (int compression : {0, 1, 32773, 32946}) {
        SCOPED_TRACE(compression);
        auto file = WriteTiff(px, 45, 33, compression);
        ASSERT_FALSE(file.empty()) << ISGetLastError();
        MemSource s(file);
        int32_t w, h;
        Block b = ISReadTIFF(s, w, h, 24, nullptr, 0);
        ASSERT_TRUE(b) << ISGetLastError();
        EXPECT_EQ(w, 45);
        EXPECT_EQ(h, 33);
        EXPECT_EQ(std::memcmp(b.data(), px.data(), px.size()), 0);
    }
    auto smooth = Smooth(64, 40);
    auto jpeg = WriteTiff(smooth, 64, 40, 7);
    ASSERT_FALSE(jpeg.empty());
    MemSource s(jpeg);
    int32_t w, h;
    Block b = ISReadTIFF(s, w, h, 24, nullptr, 0);
    ASSERT_TRUE(b) << ISGetLastError();
    EXPECT_LT(MeanAbsDiff(b.data(), smooth.data(), smooth.size()), 3.0);
}

TEST(TiffTest, PaletteWriteReadsBackAsColours) {
    std::vector<uint8_t> idx = {0, 1, 2, 1};
    uint32_t pal[256] = {};
    pal[1] = 0xFF0000;
    pal[2] = 0x0000FF;
    for (int compression : {1, 7}) {
        auto file = WriteTiff(idx, 2, 2, compression, {}, 8, pal);
        ASSERT_FALSE(file.empty());
        MemSource s(file);
        int32_t w, h;
        Block b = ISReadTIFF(s, w, h, 24, nullptr, 0);
        ASSERT_TRUE(b);
        if (compression == 1) {
            const uint8_t expect[] = {0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 0, 0};
            EXPECT_EQ(std::memcmp(b.data(), expect, 12), 0);
        }
    }
}

TEST(TiffTest, ResolutionUnitsComeBackFromTheProbe) {
    struct Case {
        ResolutionRecord written, read;
    } cases[] = {{{40, 40, 3}, {40, 40, 3}}, {{72, 72, 2}, {72, 72, 2}}, {{5, 5, 1}, {5, 5, 1}}};
    for (const Case& c : cases) {
        auto file = WriteTiff(Pattern(4, 4), 4, 4, 1, c.written);
        MemSource s(file);
        int32_t w, h, bits;
        ResolutionRecord res;
        ASSERT_TRUE(ISGetTIFFDims(s, w, h, bits, res));
        EXPECT_EQ(bits, 24);
        EXPECT_EQ(res.x, c.read.x);
        EXPECT_EQ(res.y, c.read.y);
        EXPECT_EQ(res.unit, c.read.unit);
    }
}

TEST(TiffTest, PagesAreCountedAndReadByIndexTiledOrNot) {
    for (bool tiled : {false, true}) {
        auto file = LibtiffFile(3, tiled);
        ASSERT_FALSE(file.empty());
        MemSource s(file);
        EXPECT_EQ(ISGetTIFFPageCount(s), 3);
        for (int page = 0; page < 3; ++page) {
            int32_t w, h;
            Block b = ISReadTIFF(s, w, h, 24, nullptr, page);
            ASSERT_TRUE(b) << ISGetLastError();
            EXPECT_EQ(b.data()[0], page * 100);
            EXPECT_EQ(b.data()[1], 10 + page);
            EXPECT_EQ(b.data()[(33 * 3) + 2], 4);  // second row, second pixel
        }
        int32_t w, h;
        EXPECT_FALSE(ISReadTIFF(s, w, h, 24, nullptr, 3));
        EXPECT_NE(ISGetLastError(), 0);
    }
}

TEST(TiffTest, CorruptTruncatedAndHugeFilesFailWithTheTiffError) {
    auto good = WriteTiff(Pattern(64, 64), 64, 64, 1);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> garbage = good;
    garbage[4] = 0xFF;  // first directory offset far outside the file
    garbage[5] = 0xFF;
    garbage[6] = 0xFF;
    garbage[7] = 0x7F;
    // A little-endian TIFF whose one directory claims 100000 x 100000 RGB pixels.
    std::vector<uint8_t> huge = {'I', 'I', 42, 0, 8, 0, 0, 0, 4, 0};
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        for (uint32_t v : {uint32_t(tag), uint32_t(type)})
            huge.insert(huge.end(), {uint8_t(v), uint8_t(v >> 8)});
        for (uint32_t v : {count, value})
            huge.insert(huge.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    entry(256, 4, 1, 100000);
    entry(257, 4, 1, 100000);
    entry(273, 4, 1, 8);
    entry(279, 4, 1, 1);
    huge.insert(huge.end(), {0, 0, 0, 0});
    for (const auto* file : {&truncated, &garbage, &huge}) {
        SCOPED_TRACE(file->size());
        MemSource s(*file);
        int32_t w = -7, h = -7;
        EXPECT_FALSE(ISReadTIFF(s, w, h, 24, nullptr, 0));
        EXPECT_EQ(ISGetLastError(), kErrBadTIF);
        EXPECT_EQ(w, -7);
    }
}

TEST(TiffTest, RefusedArgumentsAndProgressAbort) {
    auto px = Pattern(64, 64);
    EXPECT_TRUE(WriteTiff(px, 64, 64, 5).empty());  // LZW is not one of the codes
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    auto good = WriteTiff(px, 64, 64, 1);
    ISSetCallback([](int64_t, int64_t) { return false; });
    MemSource s(good);
    int32_t w, h;
    EXPECT_FALSE(ISReadTIFF(s, w, h, 24, nullptr, 0));
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    EXPECT_TRUE(WriteTiff(px, 64, 64, 1).empty());
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    ISSetCallback(nullptr);
}
