// The reduced decode of a JPEG picture that a source image keeps when its clip only shows it
// small: libjpeg-turbo scales while it decodes (1/2, 1/4, 1/8), which costs a fraction of a
// full decode followed by a reduction.

#include "src/document/clsSourceImage.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <limits>

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool truncated;  // the file ended before the picture did
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Damaged data is decoded as well as it goes, as the engine's own reader does; a file that ends
// early is refused like there.
void Note(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
}

}  // namespace

// Decodes the file at 1/denominator of its size into the engine's byte-array form; False when
// the file cannot be read as a JPEG (a damaged one included).
bool ReadJpegReduced(const QString& path, int32_t denominator, ImgXByteArray& out) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) return false;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = Note;
    // Nothing below owns memory that a jump out of libjpeg would skip past: the pixel rows live
    // in `out`, which the caller discards on failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    const int64_t w = cinfo.output_width, h = cinfo.output_height;
    if (cinfo.output_components != 3 || w < 1 || h < 1 || w * h > (int64_t(1) << 29)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return false;
    }
    out.Bounds = {{0, 2}, {0, int32_t(w - 1)}, {0, int32_t(h - 1)}};
    out.Data.resize(size_t(w * h * 3));
    while (cinfo.output_scanline < cinfo.output_height && !err.truncated) {
        JSAMPROW row = out.Data.data() + size_t(cinfo.output_scanline) * size_t(w) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return !err.truncated;
}
