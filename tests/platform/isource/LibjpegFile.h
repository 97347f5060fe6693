#pragma once
// JPEG files made with libjpeg directly, as another program would make them.

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace istest {

// How the file is coded besides progression.
struct LibjpegCoding {
    int quality = 95;
    bool optimize = false;    // Huffman tables made for the picture
    bool arithmetic = false;  // arithmetic coding instead of Huffman
};

// A w x h JPEG of the pixels (components a pixel in `space`); pixels of one row only stand for
// every row.
inline std::vector<uint8_t> LibjpegFile(int w, int h, J_COLOR_SPACE space, int components,
                                        const std::vector<uint8_t>& px, bool progressive,
                                        const LibjpegCoding& coding = {}) {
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
    jpeg_set_quality(&c, coding.quality, TRUE);
    c.optimize_coding = coding.optimize ? TRUE : FALSE;
    c.arith_code = coding.arithmetic ? TRUE : FALSE;
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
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

}  // namespace istest
