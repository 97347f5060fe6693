// Pictures whose header declares more than their data can fill are refused with the format's error
// at a small memory cost, while real pictures that compress extremely well still read.

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "CameraPictures.h"
#include "ForkedChild.h"
#include "HostileFiles.h"
#include "IoTestSupport.h"

using namespace isource;
using hostile::Bytes;

namespace {

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("hostile_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// More than the rows a reader maps in ahead and the codec libraries' own tables, far less than any
// of the declared pictures (201 to 805 MB).
constexpr int64_t kMaxGrowthKB = 40 << 10;

TEST(HostileTest, EachHostileFileIsRefusedWithItsFormatsErrorAtLittleMemory) {
    for (const hostile::File& file : hostile::Files()) {
        SCOPED_TRACE(file.name);
        const std::string path = TempPath(file.name + "." + hostile::Extension(file.format));
        ASSERT_TRUE(hostile::WriteFile(path, file.make()));
        const hostile::Outcome o = hostile::ReadInChild(path, file.format);
        std::filesystem::remove(path);
        ASSERT_FALSE(o.timedOut) << testsupport::RunningTestName()
                                 << ": the time limit passed while waiting for the child that reads " << path
                                 << "; the child was killed";
        ASSERT_TRUE(o.ran);
        EXPECT_FALSE(o.read);
        EXPECT_EQ(o.error, file.error);
        EXPECT_LT(o.peakKB - o.beforeKB, kMaxGrowthKB)
            << "grew by " << (o.peakKB - o.beforeKB) / 1024 << " MB";
    }
}

// Resident memory shows only the pages a read touches: a reader that sets the declared picture's
// memory aside before it judges the data would pass above. With the address space limited to the
// idle size and kReadRoom, setting it aside fails, and the read would end "out of memory".
TEST(HostileTest, EachHostileFileIsRefusedWithItsFormatsErrorWithinALimitedAddressSpace) {
    for (const hostile::File& file : hostile::Files()) {
        SCOPED_TRACE(file.name);
        const std::string path = TempPath(file.name + "." + hostile::Extension(file.format));
        ASSERT_TRUE(hostile::WriteFile(path, file.make()));
        const hostile::Outcome o = hostile::ReadInChild(path, file.format, hostile::kReadRoom);
        std::filesystem::remove(path);
        ASSERT_FALSE(o.timedOut) << testsupport::RunningTestName()
                                 << ": the time limit passed while waiting for the child that reads " << path
                                 << "; the child was killed";
        ASSERT_TRUE(o.ran);
        ASSERT_TRUE(o.limited);
        EXPECT_FALSE(o.read);
        EXPECT_EQ(o.error, file.error);
    }
}

// ---- Real pictures of one flat colour, made by the encoders at their strongest ----------------

// A PNG written by libpng at zlib's highest level: w x h of one colour (grey or RGB), 1 or 8 bits.
Bytes FlatPng(uint32_t w, uint32_t h, int colorType, int depth, bool interlaced) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        [](png_structp) {});
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, w, h, depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = (size_t(w) * depth * (colorType == PNG_COLOR_TYPE_RGB ? 3 : 1) + 7) / 8;
    Bytes row(rowBytes, depth == 1 ? 0xFF : 0xB4);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG written by libjpeg-turbo with optimised Huffman tables (or arithmetic coding): w x h of
// one colour, grey or YCbCr 4:2:0.
Bytes FlatJpeg(int w, int h, bool grey, bool progressive, bool arithmetic) {
    const Bytes row(size_t(w) * (grey ? 1 : 3), 0xB4);
    return camera::LibjpegFile(w, h, grey ? JCS_GRAYSCALE : JCS_RGB, grey ? 1 : 3, row,
                               [&](jpeg_compress_struct& c) {
                                   jpeg_set_quality(&c, 75, TRUE);
                                   c.optimize_coding = arithmetic ? FALSE : TRUE;
                                   c.arith_code = arithmetic ? TRUE : FALSE;
                                   if (progressive) jpeg_simple_progression(&c);
                               });
}

// A TIFF written by libtiff: w x h RGB of one colour, in one strip or in strips of 16 rows.
Bytes FlatTiff(uint32_t w, uint32_t h, uint16_t compression, bool oneStrip) {
    const std::string path = TempPath("flat.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    if (compression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(t, TIFFTAG_ZIPQUALITY, 9);
    if (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_LZW)
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, oneStrip ? h : 16u);
    const Bytes flat(size_t(w) * 3, 0xB4);
    Bytes row;
    for (uint32_t y = 0; y < h; ++y) {
        row = flat;  // the predictor works on the row in place
        TIFFWriteScanline(t, row.data(), y, 0);
    }
    TIFFClose(t);
    Bytes out = hostile::ReadFileBytes(path);
    std::filesystem::remove(path);
    return out;
}

// An RLE8 bitmap whose data is only the end code: every pixel takes index 0 of its palette.
Bytes EndCodeOnlyBmp(uint32_t w, uint32_t h) {
    Bytes b(14 + 40 + 1024, 0);
    b[0] = 'B', b[1] = 'M';
    hostile::PutLe32(b, 10, uint32_t(b.size()));
    hostile::PutLe32(b, 14, 40);
    hostile::PutLe32(b, 18, w);
    hostile::PutLe32(b, 22, h);
    hostile::PutLe16(b, 26, 1);
    hostile::PutLe16(b, 28, 8);
    hostile::PutLe32(b, 30, 1);  // RLE8
    b[54] = 0xB4, b[55] = 0xB4, b[56] = 0xB4;
    b.push_back(0), b.push_back(1);
    return b;
}

TEST(HostileTest, RealPicturesOfOneFlatColourStillRead) {
    struct Case {
        std::string name;
        hostile::Format format;
        std::function<Bytes()> make;
        int32_t width, height;
    } cases[] = {
        {"png rgb", hostile::Format::Png, [] { return FlatPng(4096, 4096, PNG_COLOR_TYPE_RGB, 8, false); },
         4096, 4096},
        {"png rgb interlaced", hostile::Format::Png,
         [] { return FlatPng(2048, 2048, PNG_COLOR_TYPE_RGB, 8, true); }, 2048, 2048},
        {"png grey", hostile::Format::Png, [] { return FlatPng(4096, 4096, PNG_COLOR_TYPE_GRAY, 8, false); },
         4096, 4096},
        {"png 1-bit", hostile::Format::Png, [] { return FlatPng(8192, 2048, PNG_COLOR_TYPE_GRAY, 1, false); },
         8192, 2048},
        {"jpeg grey baseline", hostile::Format::Jpeg, [] { return FlatJpeg(4096, 4096, true, false, false); },
         4096, 4096},
        {"jpeg grey progressive", hostile::Format::Jpeg,
         [] { return FlatJpeg(4096, 2048, true, true, false); }, 4096, 2048},
        {"jpeg colour baseline", hostile::Format::Jpeg,
         [] { return FlatJpeg(4096, 2048, false, false, false); }, 4096, 2048},
        {"jpeg colour progressive", hostile::Format::Jpeg,
         [] { return FlatJpeg(2048, 2048, false, true, false); }, 2048, 2048},
        // Arithmetic coding gives such a picture in a few hundred bytes.
        {"jpeg colour arithmetic", hostile::Format::Jpeg,
         [] { return FlatJpeg(4096, 4096, false, false, true); }, 4096, 4096},
        {"jpeg colour progressive arithmetic", hostile::Format::Jpeg,
         [] { return FlatJpeg(2048, 2048, false, true, true); }, 2048, 2048},
        {"tiff deflate one strip", hostile::Format::Tiff,
         [] { return FlatTiff(4096, 2048, COMPRESSION_ADOBE_DEFLATE, true); }, 4096, 2048},
        {"tiff deflate strips", hostile::Format::Tiff,
         [] { return FlatTiff(2048, 2048, COMPRESSION_ADOBE_DEFLATE, false); }, 2048, 2048},
        {"tiff lzw", hostile::Format::Tiff, [] { return FlatTiff(4096, 2048, COMPRESSION_LZW, true); }, 4096,
         2048},
        {"tiff packbits", hostile::Format::Tiff,
         [] { return FlatTiff(2048, 2048, COMPRESSION_PACKBITS, true); }, 2048, 2048},
        {"bmp rle end code only", hostile::Format::Bmp, [] { return EndCodeOnlyBmp(2048, 2048); }, 2048,
         2048},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.make();
        istest::MemSource s(file);
        int32_t w = 0, h = 0;
        const Block b = hostile::Read(c.format, s, w, h);
        ASSERT_TRUE(b) << "error " << ISGetLastError() << ", file of " << file.size() << " bytes";
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        // The last pixel is the flat colour (white for the 1-bit file).
        const uint8_t* last = b.data() + b.size() - 3;
        const int want = c.name == "png 1-bit" ? 255 : 0xB4;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(last[i], want, 2);
    }
}

}  // namespace
