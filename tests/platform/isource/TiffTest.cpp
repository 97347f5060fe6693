// TIFF reading, writing, measuring, pages and failures.

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "IoTestSupport.h"

using namespace isource;
using namespace istest;

namespace {

// Returns the bytes of the file written to memory. The tests take an empty vector as the sign of a
// refused or aborted write and then look at the last error.
std::vector<uint8_t> WriteTiff(const std::vector<uint8_t>& px, int w, int h, int compression,
                               ResolutionRecord res = {}, int bits = 24, const uint32_t* pal = nullptr) {
    return WriteToMemory(
        [&](Dest* d) { return ISWriteTIFF(d, px.data(), w, h, bits, pal, compression, res); });
}

// A file that cannot be opened gives an empty vector, which the page test catches before it reads
// anything.
std::vector<uint8_t> FileBytes(const std::string& path) {
    std::vector<uint8_t> v;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return v;
    // An int, not a byte: a 0xFF in the file must stay different from EOF, or reading would stop
    // there.
    int c;
    while ((c = std::fgetc(f)) != EOF) v.push_back(uint8_t(c));
    std::fclose(f);
    return v;
}

// A TIFF written with libtiff directly: `pages` pages of solid colours, tiled when asked.
std::vector<uint8_t> LibtiffFile(int pages, bool tiled) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("istest_pages_" + std::to_string(::getpid()) + ".tif"))
            .string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    // Both sides are multiples of the 16-pixel tile, so four whole tiles cover a page and none
    // needs padding.
    const int w = 32, h = 32;
    // The tags are set again for each page, because writing a directory makes libtiff start the
    // next one with none of them.
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // The library's own writer refuses LZW, so the reader meets it only in files made with
        // libtiff like this one.
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        std::vector<uint8_t> px(size_t(w) * h * 3);
        for (size_t i = 0; i < px.size(); i += 3) {
            // Red and green tell the page: red is 0, 100 and 200 for pages 0 to 2, which still
            // fits a byte. Blue is the column times 4 and tells whether a pixel sits in its right
            // place.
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
                    // A tile row is 16 pixels of 3 bytes, 48 in all, cut out of the page at row ty
                    // + y and column tx.
                    for (int y = 0; y < 16; ++y)
                        std::memcpy(&tile[size_t(y) * 48], &px[(size_t(ty + y) * w + tx) * 3], 48);
                    TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
                }
        } else {
            for (int y = 0; y < h; ++y) TIFFWriteScanline(t, &px[size_t(y) * w * 3], y, 0);
        }
        TIFFWriteDirectory(t);
    }
    // Closed before the file is read back, since libtiff may still hold data to be written.
    TIFFClose(t);
    auto bytes = FileBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace

TEST(TiffTest, LosslessCompressionsRoundTripExactlyAndJpegClosely) {
    // A row of 45 pixels takes 135 bytes, no multiple of 4, so row padding on either side would
    // shift the pixels and show in the comparison.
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
    // JPEG loses detail at sharp edges, so it gets a smooth picture and a mean difference below 3
    // levels instead of an exact comparison.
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
    // Entries are written 0xRRGGBB and come back as red, green, blue bytes: index 1 gives 255, 0,
    // 0 and index 2 gives 0, 0, 255.
    pal[1] = 0xFF0000;
    pal[2] = 0x0000FF;
    for (int compression : {1, 7}) {
        auto file = WriteTiff(idx, 2, 2, compression, {}, 8, pal);
        ASSERT_FALSE(file.empty());
        MemSource s(file);
        int32_t w, h;
        Block b = ISReadTIFF(s, w, h, 24, nullptr, 0);
        ASSERT_TRUE(b);
        // With compression 7 the colours are not exact, so there it is enough that the file is
        // written and read.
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
        // The same source serves the count and each page read after it, with no seek by the caller
        // in between.
        EXPECT_EQ(ISGetTIFFPageCount(s), 3);
        for (int page = 0; page < 3; ++page) {
            int32_t w, h;
            Block b = ISReadTIFF(s, w, h, 24, nullptr, page);
            ASSERT_TRUE(b) << ISGetLastError();
            EXPECT_EQ(b.data()[0], page * 100);
            EXPECT_EQ(b.data()[1], 10 + page);
            // Pixel 33 is one full row of 32 plus 1, so its column is 1 and its blue 1 * 4 = 4. In
            // a block with padded rows this offset would miss it.
            EXPECT_EQ(b.data()[(33 * 3) + 2], 4);  // second row, second pixel
        }
        int32_t w, h;
        // Pages count from 0, so 3 is the first index past the end.
        EXPECT_FALSE(ISReadTIFF(s, w, h, 24, nullptr, 3));
        EXPECT_NE(ISGetLastError(), 0);
    }
}

TEST(TiffTest, CorruptTruncatedAndHugeFilesFailWithTheTiffError) {
    auto good = WriteTiff(Pattern(64, 64), 64, 64, 1);
    // The pixels alone need 64 * 64 * 3 = 12288 bytes, more than the half that is kept.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> garbage = good;
    // In a little-endian file the four bytes make the offset 0x7FFFFFFF.
    garbage[4] = 0xFF;  // first directory offset far outside the file
    garbage[5] = 0xFF;
    garbage[6] = 0xFF;
    garbage[7] = 0x7F;
    // A little-endian TIFF whose one directory claims 100000 x 100000 RGB pixels.
    std::vector<uint8_t> huge = {'I', 'I', 42, 0, 8, 0, 0, 0, 4, 0};
    // Appends one directory entry of 12 bytes, low byte first: tag and type in two bytes each,
    // count and value in four each. The number of entries is already fixed at 4 in the bytes
    // above, so adding a call means changing it there too.
    auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        for (uint32_t v : {uint32_t(tag), uint32_t(type)})
            huge.insert(huge.end(), {uint8_t(v), uint8_t(v >> 8)});
        for (uint32_t v : {count, value})
            huge.insert(huge.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    // Tags 256 and 257 are width and height, 273 and 279 the offset and byte count of the strip.
    // 100000 * 100000 is 10,000,000,000 pixels, which does not fit in 32 bits, while the strip
    // claims a single byte.
    entry(256, 4, 1, 100000);
    entry(257, 4, 1, 100000);
    entry(273, 4, 1, 8);
    entry(279, 4, 1, 1);
    // A next-directory offset of 0 ends the chain of pages.
    huge.insert(huge.end(), {0, 0, 0, 0});
    for (const auto* file : {&truncated, &garbage, &huge}) {
        SCOPED_TRACE(file->size());
        MemSource s(*file);
        // A value no picture can have, to show that a failed read leaves the caller's width alone.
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
    // Written before the callback is set, because with it in place this write would be aborted
    // too.
    auto good = WriteTiff(px, 64, 64, 1);
    // Returning false asks the library to stop. The callback belongs to no one source or
    // destination, so it stops the read and the write below alike.
    ISSetCallback([](int64_t, int64_t) { return false; });
    MemSource s(good);
    int32_t w, h;
    EXPECT_FALSE(ISReadTIFF(s, w, h, 24, nullptr, 0));
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    EXPECT_TRUE(WriteTiff(px, 64, 64, 1).empty());
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    // Without this the refusing callback would stay set and abort the reads and writes of later
    // tests in the same process.
    ISSetCallback(nullptr);
}

namespace {

// 16-bit samples as 8 bits, worked out on their own: v * 255 / 65535 to the nearest level.
uint8_t Rounded(uint32_t v) { return uint8_t(std::lround(v * 255.0 / 65535.0)); }

// A TIFF made with libtiff: `fields` sets the tags, `write` the pixels.
template <class Fields, class Write>
std::vector<uint8_t> MakeTiff(Fields fields, Write write) {
    // One name per process: ctest runs the cases of this file side by side.
    std::string path =
        (std::filesystem::temp_directory_path() / ("istest_made_" + std::to_string(::getpid()) + ".tif"))
            .string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    // The tags come before the pixels, as libtiff needs the size, sample layout and compression to
    // encode the first row or tile.
    fields(t);
    write(t);
    TIFFWriteDirectory(t);
    TIFFClose(t);
    auto bytes = FileBytes(path);
    std::filesystem::remove(path);
    return bytes;
}

// Sets what strips and tiles have in common. A caller adds the tile size, rows per strip or colour
// map itself, before any pixels are written.
void Basic(TIFF* t, int w, int h, int bits, int spp, int photometric, int compression) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
}

// Every 16-bit value once: 256 x 256 grey samples in native order for libtiff.
std::vector<uint16_t> AllSixteenBitValues() {
    // Each sample equals its own index, so pixel v of the 256 x 256 picture holds the value v and
    // a wrong pixel names the value that failed.
    std::vector<uint16_t> v(65536);
    for (uint32_t i = 0; i < 65536; ++i) v[i] = uint16_t(i);
    return v;
}

// The source ends with this function while the block goes on to the caller, so the tests rely on
// pixels that outlive their source.
Block ReadTiff(const std::vector<uint8_t>& file, int32_t& w, int32_t& h) {
    MemSource s(file);
    return ISReadTIFF(s, w, h, 24, nullptr, 0);
}

// The offset and length of a file's first strip or tile.
std::pair<uint64_t, uint64_t> FirstChunk(const std::vector<uint8_t>& file) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("istest_chunk_" + std::to_string(::getpid()) + ".tif"))
            .string();
    // The bytes go through a file because TIFFOpen takes a path.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    TIFF* t = TIFFOpen(path.c_str(), "r");
    // Index 0 is the first strip or the first tile, whichever the file has, so callers need not
    // tell them apart.
    const uint64_t at = TIFFGetStrileOffset(t, 0), size = TIFFGetStrileByteCount(t, 0);
    TIFFClose(t);
    std::filesystem::remove(path);
    return {at, size};
}

}  // namespace

TEST(TiffTest, SixteenBitGreyInStripsOrTilesIsRoundedToTheNearestLevel) {
    const auto values = AllSixteenBitValues();
    for (bool tiled : {false, true}) {
        for (int photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
            SCOPED_TRACE(std::string(tiled ? "tiles" : "strips") + " photometric " +
                         std::to_string(photometric));
            auto file = MakeTiff(
                [&](TIFF* t) { Basic(t, 256, 256, 16, 1, photometric, COMPRESSION_LZW); },
                [&](TIFF* t) {
                    if (tiled) {
                        // 96 x 80 does not divide 256: three columns reach 288 and four rows reach
                        // 320. The samples outside the picture are written as 0 and must not turn
                        // up in the result.
                        TIFFSetField(t, TIFFTAG_TILEWIDTH, 96);  // tiles past the edge
                        TIFFSetField(t, TIFFTAG_TILELENGTH, 80);
                        std::vector<uint16_t> tile(96 * 80);
                        for (int ty = 0; ty < 256; ty += 80)
                            for (int tx = 0; tx < 256; tx += 96) {
                                for (int y = 0; y < 80; ++y)
                                    for (int x = 0; x < 96; ++x)
                                        tile[size_t(y) * 96 + x] = ty + y < 256 && tx + x < 256
                                                                       ? values[size_t(ty + y) * 256 + tx + x]
                                                                       : 0;
                                TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
                            }
                    } else {
                        for (int y = 0; y < 256; ++y)
                            TIFFWriteScanline(t, const_cast<uint16_t*>(&values[size_t(y) * 256]), y, 0);
                    }
                });
            int32_t w = 0, h = 0;
            Block b = ReadTiff(file, w, h);
            ASSERT_TRUE(b) << ISGetLastError();
            ASSERT_EQ(w, 256);
            // The borders between levels lie halfway between multiples of 257: 128 / 257 is 0.498
            // and gives 0, 129 / 257 is 0.502 and gives 1. Taking the high byte would give 0 for
            // both.
            for (uint32_t v = 0; v < 65536; ++v) {
                // Where 0 means white the level is turned round after rounding, so value 0 gives
                // 255 and 65535 gives 0.
                const uint8_t level =
                    photometric == PHOTOMETRIC_MINISBLACK ? Rounded(v) : uint8_t(255 - Rounded(v));
                ASSERT_EQ(b.data()[3 * v], level) << v;
                ASSERT_EQ(b.data()[3 * v + 2], level) << v;
            }
        }
    }
}

TEST(TiffTest, ASixteenBitColourMapIsRoundedAndAnEightBitOneKeptAsItIs) {
    // Entry i: red i * 257 + 128 (half a level above i), green 0x12F0 + i, blue 65535 - i.
    std::vector<uint16_t> red(256), green(256), blue(256);
    for (int i = 0; i < 256; ++i) {
        // 129 is just over half of 257, so entry i rounds up to i + 1 where its high byte would
        // give i: entry 1 is 386, and 386 / 257 = 1.502 gives 2. The last entry is held at 65535,
        // as the sum would not fit in 16 bits.
        red[i] = uint16_t(std::min(65535, i * 257 + 129));
        // The level changes where the high byte does not: it goes from 19 to 20 at i = 164, while
        // the high byte goes from 18 to 19 at i = 16.
        green[i] = uint16_t(0x12F0 + i);
        // The high byte is 255 for all of these, but from i = 129 on the nearest level is 254.
        blue[i] = uint16_t(65535 - i);
    }
    std::vector<uint8_t> indices(256);
    // One row that uses each index once, so pixel i shows entry i of the map.
    for (int i = 0; i < 256; ++i) indices[i] = uint8_t(i);
    auto write = [&](TIFF* t) { TIFFWriteScanline(t, indices.data(), 0, 0); };
    auto file = MakeTiff(
        [&](TIFF* t) {
            Basic(t, 256, 1, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE);
            TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        },
        write);
    int32_t w = 0, h = 0;
    Block b = ReadTiff(file, w, h);
    ASSERT_TRUE(b) << ISGetLastError();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(b.data()[3 * i], Rounded(red[i])) << i;
        ASSERT_EQ(b.data()[3 * i + 1], Rounded(green[i])) << i;
        ASSERT_EQ(b.data()[3 * i + 2], Rounded(blue[i])) << i;
    }
    // A map whose levels all lie below 256 holds 8-bit levels, as libtiff reads it too.
    std::vector<uint16_t> r8(256), g8(256), b8(256);
    // Scaled down as 16-bit levels these would come out nearly black, since even 255 / 257 rounds
    // to 1.
    for (int i = 0; i < 256; ++i) r8[i] = uint16_t(i), g8[i] = uint16_t(255 - i), b8[i] = uint16_t(i / 2);
    auto file8 = MakeTiff(
        [&](TIFF* t) {
            Basic(t, 256, 1, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE);
            TIFFSetField(t, TIFFTAG_COLORMAP, r8.data(), g8.data(), b8.data());
        },
        write);
    Block c = ReadTiff(file8, w, h);
    ASSERT_TRUE(c);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(c.data()[3 * i], i);
        ASSERT_EQ(c.data()[3 * i + 1], 255 - i);
        ASSERT_EQ(c.data()[3 * i + 2], i / 2);
    }
}

TEST(TiffTest, AStripOrTileThatDoesNotDecodeIsAReadError) {
    const int w = 64, h = 64;
    const auto px = Pattern(w, h);
    std::vector<uint8_t> indices(size_t(w) * h);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i * 7);
    // Red, green and blue lie one after the other, 256 entries each. The largest, 767 * 85 =
    // 65195, still fits in 16 bits and is far above 255, so the map counts as a 16-bit one.
    std::vector<uint16_t> map(3 * 256);
    for (int i = 0; i < 768; ++i) map[i] = uint16_t(i * 85);
    struct Case {
        const char* name;
        int compression;
        bool palette, tiled;
    };
    const Case cases[] = {
        {"RGB strips, LZW", COMPRESSION_LZW, false, false},
        {"RGB strips, PackBits", COMPRESSION_PACKBITS, false, false},
        {"palette strips, LZW", COMPRESSION_LZW, true, false},
        {"palette strips, PackBits", COMPRESSION_PACKBITS, true, false},
        {"RGB tiles, LZW", COMPRESSION_LZW, false, true},
        {"RGB tiles, PackBits", COMPRESSION_PACKBITS, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int spp = c.palette ? 1 : 3;
        auto file = MakeTiff(
            [&](TIFF* t) {
                Basic(t, w, h, 8, spp, c.palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB, c.compression);
                if (c.palette)
                    TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
                if (c.tiled) {
                    TIFFSetField(t, TIFFTAG_TILEWIDTH, 32);
                    TIFFSetField(t, TIFFTAG_TILELENGTH, 32);
                } else {
                    // Sixteen rows a strip make four strips, so the damage below touches only the
                    // first quarter of the picture and the other strips still decode.
                    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
                }
            },
            [&](TIFF* t) {
                const uint8_t* all = c.palette ? indices.data() : px.data();
                if (c.tiled) {
                    std::vector<uint8_t> tile(32 * 32 * spp);
                    for (int ty = 0; ty < h; ty += 32)
                        for (int tx = 0; tx < w; tx += 32) {
                            for (int y = 0; y < 32; ++y)
                                std::memcpy(&tile[size_t(y) * 32 * spp],
                                            all + (size_t(ty + y) * w + tx) * spp, size_t(32 * spp));
                            TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
                        }
                } else {
                    for (int y = 0; y < h; ++y)
                        TIFFWriteScanline(t, const_cast<uint8_t*>(all + size_t(y) * w * spp), y, 0);
                }
            });
        int32_t rw = 0, rh = 0;
        // The undamaged file has to read first, or the failure further down could come from the
        // file's form and not from the damage.
        ASSERT_TRUE(ReadTiff(file, rw, rh)) << "the sound file reads: " << ISGetLastError();
        // The second half of the first strip or tile is overwritten: LZW codes the table does not
        // hold yet, PackBits runs of one byte that come out short.
        const auto [at, size] = FirstChunk(file);
        // Makes sure that the half to be overwritten is at least a few bytes long.
        ASSERT_GT(size, 8u);
        auto damaged = file;
        // In PackBits a count byte of 0 copies the one byte after it, so each pair of zeros
        // decodes to a single byte and 100 damaged bytes give only 50.
        const uint8_t fill = c.compression == COMPRESSION_LZW ? 0xFF : 0x00;
        // Only pixel data is touched. The directory stays whole, so the file still opens and the
        // error has to come from decoding.
        for (uint64_t i = at + size / 2; i < at + size; ++i) damaged[size_t(i)] = fill;
        rw = rh = -7;
        EXPECT_FALSE(ReadTiff(damaged, rw, rh));
        EXPECT_EQ(ISGetLastError(), kErrBadTIF);
        // The width is still the value set before the call, so it must not be handed out before
        // the pixels have decoded.
        EXPECT_EQ(rw, -7);
    }
}
