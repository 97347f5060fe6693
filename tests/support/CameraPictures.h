#pragma once
// Pictures as cameras store them, for the tests of reading them upright: the upright picture
// laid out in the order a camera held in another way stores it, the EXIF block that records that
// orientation, and JPEG and TIFF files carrying it, written with libjpeg and libtiff directly as
// other programs write them.

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace camera {

// The upright test picture: flat blocks of 8 x 8 pixels, each of its own colour. JPEG codes a
// flat block aligned on its 8 x 8 grid almost exactly, and any misplaced row or column moves a
// block edge, which shows as a large difference.
inline std::vector<uint8_t> Blocks(int w, int h, int channels) {
    std::vector<uint8_t> p(size_t(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int bx = x / 8, by = y / 8;
            const uint8_t c[3] = {uint8_t(30 + bx * 23 % 200), uint8_t(30 + by * 37 % 200),
                                  uint8_t(60 + (bx * 7 + by * 13) * 11 % 160)};
            for (int k = 0; k < channels; ++k) p[(size_t(y) * w + x) * channels + k] = c[k];
        }
    return p;
}

// The largest difference of two runs of bytes.
inline int MaxDiff(const uint8_t* a, const uint8_t* b, size_t n) {
    int worst = 0;
    for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Where a stored pixel (x, y) of a sw x sh array lies in the upright picture, by the meaning of
// each orientation value: which side of the upright picture the stored first row and first
// column are.
inline void UprightPlace(int orientation, int x, int y, int sw, int sh, int& ux, int& uy) {
    switch (orientation) {
        case 2:  // first row top, first column right
            ux = sw - 1 - x, uy = y;
            break;
        case 3:  // first row bottom, first column right
            ux = sw - 1 - x, uy = sh - 1 - y;
            break;
        case 4:  // first row bottom, first column left
            ux = x, uy = sh - 1 - y;
            break;
        case 5:  // first row left, first column top
            ux = y, uy = x;
            break;
        case 6:  // first row right, first column top
            ux = sh - 1 - y, uy = x;
            break;
        case 7:  // first row right, first column bottom
            ux = sh - 1 - y, uy = sw - 1 - x;
            break;
        case 8:  // first row left, first column bottom
            ux = y, uy = sw - 1 - x;
            break;
        default:
            ux = x, uy = y;
            break;
    }
}

// The upright picture (w x h) as a camera holding it that way stores it; sw and sh are the
// stored sizes.
inline std::vector<uint8_t> Stored(const std::vector<uint8_t>& upright, int w, int h, int channels,
                                   int orientation, int& sw, int& sh) {
    const bool turned = orientation >= 5;
    sw = turned ? h : w;
    sh = turned ? w : h;
    std::vector<uint8_t> s(upright.size());
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            int ux = 0, uy = 0;
            UprightPlace(orientation, x, y, sw, sh, ux, uy);
            std::memcpy(&s[(size_t(y) * sw + x) * channels], &upright[(size_t(uy) * w + ux) * channels],
                        size_t(channels));
        }
    return s;
}

// An EXIF block as a camera writes it: the maker's name first, then the orientation (SHORT).
inline std::vector<uint8_t> ExifBlock(int orientation, bool bigEndian, uint16_t type = 3,
                                      uint32_t count = 1) {
    std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
    auto u16 = [&](uint32_t v) {
        if (bigEndian)
            b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)});
        else
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)});
    };
    auto u32 = [&](uint32_t v) {
        if (bigEndian)
            b.insert(b.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        else
            b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    b.insert(b.end(),
             bigEndian ? std::initializer_list<uint8_t>{'M', 'M'} : std::initializer_list<uint8_t>{'I', 'I'});
    u16(42);
    u32(8);  // the first directory follows the header
    u16(2);
    u16(0x010F);  // Make, ASCII, 6 bytes after the directory
    u16(2);
    u32(6);
    u32(8 + 2 + 2 * 12 + 4);
    u16(0x0112);  // Orientation
    u16(type);
    u32(count);
    if (type == 4) {
        u32(uint32_t(orientation));
    } else {
        u16(uint32_t(orientation));
        u16(0);
    }
    u32(0);  // no next directory
    b.insert(b.end(), {'P', 'h', 'o', 'n', 'e', 0});
    return b;
}

// A JPEG written with libjpeg directly, as another program writes it: `settings` changes the
// compressor's settings after the defaults, `segments` writes marker segments at the start;
// pixels of one row only stand for every row.
inline std::vector<uint8_t> LibjpegFile(int w, int h, J_COLOR_SPACE space, int components,
                                        const std::vector<uint8_t>& px,
                                        const std::function<void(jpeg_compress_struct&)>& settings,
                                        const std::function<void(jpeg_compress_struct&)>& segments = {}) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    settings(c);
    jpeg_start_compress(&c, TRUE);
    if (segments) segments(c);
    const size_t stride = size_t(w) * components;
    const bool oneRow = px.size() == stride;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(px.data() + (oneRow ? 0 : size_t(c.next_scanline) * stride));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    std::free(mem);
    return out;
}

// A JPEG as a phone writes it, without chroma subsampling: the given APP1 segments first, a
// density of 72 x 144 per inch, and a comment when given.
inline std::vector<uint8_t> CameraJpeg(const std::vector<uint8_t>& px, int w, int h,
                                       const std::vector<std::vector<uint8_t>>& app1,
                                       const char* comment = nullptr, int quality = 100) {
    return LibjpegFile(
        w, h, JCS_RGB, 3, px,
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, quality, TRUE);
            for (int i = 0; i < c.num_components; ++i)
                c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
            c.density_unit = 1;
            c.X_density = 72;
            c.Y_density = 144;
        },
        [&](jpeg_compress_struct& c) {
            for (const auto& segment : app1)
                jpeg_write_marker(&c, JPEG_APP0 + 1, segment.data(), unsigned(segment.size()));
            if (comment)
                jpeg_write_marker(&c, JPEG_COM, reinterpret_cast<const JOCTET*>(comment),
                                  unsigned(std::strlen(comment)));
        });
}

enum class Layout { RgbStrips, RgbTiles, Grey16Strips };

// A TIFF with the orientation tag, written with libtiff directly in the layout asked.
inline std::vector<uint8_t> OrientedTiff(const std::vector<uint8_t>& rgb, int w, int h, int orientation,
                                         Layout layout) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("istest_orientation_" + std::to_string(::getpid()) + ".tif"))
                                 .string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) return {};
    const bool grey = layout == Layout::Grey16Strips;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, grey ? 16 : 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 144.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (layout == Layout::RgbTiles) {
        // Tiles of 16 that run past the right and bottom edges.
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(16 * 16 * 3);
        for (int ty = 0; ty < h; ty += 16)
            for (int tx = 0; tx < w; tx += 16) {
                std::fill(tile.begin(), tile.end(), 0);
                for (int y = 0; y < 16 && ty + y < h; ++y)
                    for (int x = 0; x < 16 && tx + x < w; ++x)
                        std::memcpy(&tile[(size_t(y) * 16 + x) * 3], &rgb[(size_t(ty + y) * w + tx + x) * 3],
                                    3);
                TIFFWriteTile(t, tile.data(), tx, ty, 0, 0);
            }
    } else {
        std::vector<uint16_t> row(static_cast<size_t>(w));
        for (int y = 0; y < h; ++y) {
            const uint8_t* in = &rgb[size_t(y) * w * 3];
            if (grey) {
                for (int x = 0; x < w; ++x) row[size_t(x)] = uint16_t(in[x * 3] * 257);
                TIFFWriteScanline(t, row.data(), y, 0);
            } else {
                TIFFWriteScanline(t, const_cast<uint8_t*>(in), y, 0);
            }
        }
    }
    TIFFWriteDirectory(t);
    TIFFClose(t);
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace camera
