// JPEG reading, writing and measuring over libjpeg-turbo.

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/isource/Exif.h"
#include "platform/isource/Internal.h"
#include "platform/isource/TextLists.h"

namespace isource {
using namespace internal;

namespace {

constexpr size_t kIoBuffer = 64 * 1024;
// The payload of one COM segment: its 16-bit length counts itself.
constexpr size_t kMaxCommentSegment = 65533;

// Everything a decode or encode shares with the library's callbacks. Lives on the caller's stack
// for one call; the callbacks reach it through the client_data pointer.
struct JpegContext {
    jpeg_error_mgr err{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump;
    bool aborted = false;    // the progress callback asked to stop
    bool truncated = false;  // the input ended before the picture did
    Source* source = nullptr;
    Dest* dest = nullptr;
    bool writeFailed = false;
    std::vector<uint8_t> io;
    int64_t lastPercent = -1;
    bool reportProgress = true;  // false: the monitor only watches for the data's end
};

JpegContext* Context(j_common_ptr cinfo) { return static_cast<JpegContext*>(cinfo->client_data); }

[[noreturn]] void ErrorExit(j_common_ptr cinfo) { std::longjmp(Context(cinfo)->jump, 1); }
void EmitMessage(j_common_ptr cinfo, int level) {
    // Corrupt-data warnings are counted; we keep going as viewers do, except that data that ends
    // before the picture does is refused: the file ending early (our source manager notes that
    // itself), or the scan data running into a marker, after which the library would fill the
    // rest of the picture with grey.
    if (level >= 0) return;
    cinfo->err->num_warnings++;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF) Context(cinfo)->truncated = true;
}
void OutputMessage(j_common_ptr) {}

void ProgressMonitor(j_common_ptr cinfo) {
    JpegContext* ctx = Context(cinfo);
    // A multi-scan file is gathered whole before the first row comes out; once its data has ended
    // there is nothing left to gather, and going on would only fill the rest of the picture's
    // coefficients, which costs as much memory as the picture.
    if (ctx->truncated) std::longjmp(ctx->jump, 1);
    if (!ctx->reportProgress) return;
    jpeg_progress_mgr* p = cinfo->progress;
    if (p->total_passes <= 0 || p->pass_limit <= 0) return;
    int64_t done = int64_t(p->completed_passes) * 1000 + int64_t(p->pass_counter) * 1000 / p->pass_limit;
    int64_t total = int64_t(p->total_passes) * 1000;
    int64_t pct = done * 100 / total;
    if (pct == ctx->lastPercent) return;
    ctx->lastPercent = pct;
    if (!ReportProgress(done, total)) {
        ctx->aborted = true;
        std::longjmp(ctx->jump, 1);
    }
}

void SetUpErrors(JpegContext& ctx, j_common_ptr cinfo) {
    cinfo->err = jpeg_std_error(&ctx.err);
    ctx.err.error_exit = ErrorExit;
    ctx.err.emit_message = EmitMessage;
    ctx.err.output_message = OutputMessage;
}

// ---- Source manager over a library source ----
void InitSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr cinfo) {
    JpegContext* ctx = Context(reinterpret_cast<j_common_ptr>(cinfo));
    size_t n = SourceRead(ctx->source, ctx->io.data(), ctx->io.size());
    if (n == 0) {
        // End of data: hand the decoder an end marker so it stops, and remember the file was short.
        ctx->truncated = true;
        ctx->io[0] = 0xFF;
        ctx->io[1] = JPEG_EOI;
        n = 2;
    }
    cinfo->src->next_input_byte = ctx->io.data();
    cinfo->src->bytes_in_buffer = n;
    return TRUE;
}
void SkipInput(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    while (count > long(src->bytes_in_buffer)) {
        count -= long(src->bytes_in_buffer);
        FillInput(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}
void TermSource(j_decompress_ptr) {}

// ---- Destination manager over a library destination ----
void InitDest(j_compress_ptr cinfo) {
    JpegContext* ctx = Context(reinterpret_cast<j_common_ptr>(cinfo));
    cinfo->dest->next_output_byte = ctx->io.data();
    cinfo->dest->free_in_buffer = ctx->io.size();
}
boolean EmptyOutput(j_compress_ptr cinfo) {
    JpegContext* ctx = Context(reinterpret_cast<j_common_ptr>(cinfo));
    if (!DestWrite(ctx->dest, ctx->io.data(), ctx->io.size())) {
        ctx->writeFailed = true;
        std::longjmp(ctx->jump, 1);
    }
    cinfo->dest->next_output_byte = ctx->io.data();
    cinfo->dest->free_in_buffer = ctx->io.size();
    return TRUE;
}
void TermDest(j_compress_ptr cinfo) {
    JpegContext* ctx = Context(reinterpret_cast<j_common_ptr>(cinfo));
    size_t n = ctx->io.size() - cinfo->dest->free_in_buffer;
    if (n && !DestWrite(ctx->dest, ctx->io.data(), n)) {
        ctx->writeFailed = true;
        std::longjmp(ctx->jump, 1);
    }
}

// RAII holder so every exit path destroys the decompressor.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    jpeg_source_mgr src{};
    bool created = false;
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

void AttachSource(Decompressor& d, JpegContext& ctx) {
    ctx.io.resize(kIoBuffer);
    d.src.init_source = InitSource;
    d.src.fill_input_buffer = FillInput;
    d.src.skip_input_data = SkipInput;
    d.src.resync_to_restart = jpeg_resync_to_restart;
    d.src.term_source = TermSource;
    d.src.bytes_in_buffer = 0;
    d.src.next_input_byte = nullptr;
    d.cinfo.src = &d.src;
}

// The error that a failed decode or encode reports.
int32_t JpegFailure(const JpegContext& ctx, int32_t formatError) {
    if (ctx.aborted) return kErrAborted;
    if (ctx.writeFailed) return ISGetLastError() ? ISGetLastError() : kErrFileWrite;
    return formatError;
}

// The APP1 segment that holds a camera's EXIF block, kept while the header is read.
constexpr int kExifMarker = JPEG_APP0 + 1;
void KeepExif(jpeg_decompress_struct& cinfo) { jpeg_save_markers(&cinfo, kExifMarker, 0xFFFF); }

// The orientation of the first EXIF block among the segments kept; 1 when there is none.
int32_t JpegOrientation(const jpeg_decompress_struct& cinfo) {
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        const std::span<const uint8_t> payload(m->data, m->data_length);
        if (m->marker == kExifMarker && IsExifBlock(payload)) return ExifOrientation(payload);
    }
    return 1;
}

// Decodes the header (comments kept when asked). Returns false on a library error; the caller
// has set the jump point.
void CollectComments(jpeg_decompress_struct& cinfo) {
    auto& list = JpgInputTexts();
    int64_t kept = 0;
    bool joinNext = false;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == kExifMarker) continue;
        if (m->marker != JPEG_COM) {
            joinNext = false;
            continue;
        }
        if (kept + int64_t(m->data_length) > kMaxTextBytes) break;
        kept += m->data_length;
        std::string text(reinterpret_cast<const char*>(m->data), m->data_length);
        // A comment that fills a whole segment and is followed by another continues there: that is
        // how a long comment is written.
        if (joinNext && !list.empty())
            list.back() += text;
        else
            list.push_back(std::move(text));
        joinNext = m->data_length == kMaxCommentSegment;
    }
}

// Adobe CMYK is stored inverted (the usual case when the Adobe marker is present).
void CmykRowToRgb(const uint8_t* in, uint8_t* out, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
        unsigned c = in[0], m = in[1], y = in[2], k = in[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[0] = uint8_t((c * k + 127) / 255);
        out[1] = uint8_t((m * k + 127) / 255);
        out[2] = uint8_t((y * k + 127) / 255);
    }
}

// False when the source's bytes cannot hold the picture the header declares. With Huffman coding
// every 8 x 8 block of the first component costs at least one bit (its DC difference), in
// sequential and progressive files alike, so a file of fewer bits than that component has blocks
// is cut short and is refused before the picture's memory is set aside. Arithmetic coding can
// code a block of one flat colour in a small fraction of a bit: its files are not judged here.
bool DataCanHold(const jpeg_decompress_struct& cinfo, int64_t bytes) {
    if (cinfo.arith_code || cinfo.num_components < 1) return true;
    const jpeg_component_info& first = cinfo.comp_info[0];
    const uint64_t blocks = uint64_t(first.width_in_blocks) * first.height_in_blocks;
    return blocks <= uint64_t(bytes > 0 ? bytes : 0) * 8;
}

// The decode proper. Separate from the entry so that no C++ object with a destructor lives in
// the frame that the library's error handler jumps back into.
bool DecodeJpeg(Decompressor& d, JpegContext& ctx, int32_t bitsPerPixel, const JpgReadOptions& options,
                Block& out, int32_t& width, int32_t& height, int32_t& orientation,
                std::vector<uint8_t>& cmykRow) {
    if (setjmp(ctx.jump)) return false;
    if (!options.background) jpeg_save_markers(&d.cinfo, JPEG_COM, 0xFFFF);
    KeepExif(d.cinfo);
    jpeg_read_header(&d.cinfo, TRUE);
    orientation = JpegOrientation(d.cinfo);
    if (!CheckDimensions(d.cinfo.image_width, d.cinfo.image_height, kErrBadJPG) ||
        !DataCanHold(d.cinfo, SourceRemaining(ctx.source) + int64_t(d.src.bytes_in_buffer))) {
        ctx.err.msg_code = -1;
        return false;
    }
    bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    if (bitsPerPixel == 8)
        d.cinfo.out_color_space = JCS_GRAYSCALE;
    else
        d.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    d.cinfo.dct_method = JDCT_ISLOW;
    // The library scales while it decodes, at a fraction of the cost of a full decode.
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = unsigned(options.reduction);
    d.cinfo.mem->max_memory_to_use = long(kMaxCodecMemory);
    d.cinfo.progress = &ctx.progress;
    ctx.progress.progress_monitor = ProgressMonitor;
    ctx.reportProgress = !options.background;

    jpeg_start_decompress(&d.cinfo);
    const JDIMENSION w = d.cinfo.output_width, h = d.cinfo.output_height;
    const size_t stride = size_t(w) * (bitsPerPixel == 8 ? 1 : 3);
    // Rows come in as they are decoded; data that ends early costs only the rows it held.
    out = AllocatePicture(stride * h);
    if (!out) {
        SetLastError(kErrOutOfMemory);
        ctx.err.msg_code = -2;
        return false;
    }
    RowMapIn mapIn(out, stride);
    if (d.cinfo.out_color_space == JCS_CMYK) cmykRow.resize(size_t(w) * 4);
    while (d.cinfo.output_scanline < h) {
        if (ctx.truncated) break;
        mapIn.Reach(d.cinfo.output_scanline + 8);
        uint8_t* row = out.data() + stride * d.cinfo.output_scanline;
        if (d.cinfo.out_color_space == JCS_CMYK) {
            JSAMPROW r = cmykRow.data();
            JDIMENSION y = d.cinfo.output_scanline;
            if (jpeg_read_scanlines(&d.cinfo, &r, 1) == 1)
                CmykRowToRgb(cmykRow.data(), out.data() + stride * y, w, d.cinfo.saw_Adobe_marker);
        } else {
            JSAMPROW rows[8];
            JDIMENSION n = 0;
            for (; n < 8 && d.cinfo.output_scanline + n < h; ++n) rows[n] = row + stride * n;
            jpeg_read_scanlines(&d.cinfo, rows, n);
        }
    }
    if (ctx.truncated) {
        ctx.err.msg_code = -3;
        return false;
    }
    if (!options.background) CollectComments(d.cinfo);
    jpeg_abort_decompress(&d.cinfo);
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

bool ProbeJpeg(Decompressor& d, JpegContext& ctx, int32_t& width, int32_t& height, int32_t& bitDepth,
               ResolutionRecord& res) {
    if (setjmp(ctx.jump)) return false;
    KeepExif(d.cinfo);
    jpeg_read_header(&d.cinfo, TRUE);
    width = int32_t(d.cinfo.image_width);
    height = int32_t(d.cinfo.image_height);
    bitDepth = d.cinfo.num_components * 8;
    if (d.cinfo.saw_JFIF_marker) {
        res.x = d.cinfo.X_density;
        res.y = d.cinfo.Y_density;
        res.unit = d.cinfo.density_unit;
    } else {
        res = ResolutionRecord{};
    }
    // Sizes and densities of the picture as it is shown.
    const int32_t orientation = JpegOrientation(d.cinfo);
    UprightSides(orientation, width, height);
    UprightSides(orientation, res.x, res.y);
    return !ctx.truncated;
}

// RAII holder for the compressor.
struct Compressor {
    jpeg_compress_struct cinfo{};
    jpeg_destination_mgr dst{};
    bool created = false;
    ~Compressor() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

bool EncodeJpeg(Compressor& c, JpegContext& ctx, const uint8_t* pixels, int32_t width, int32_t height,
                int32_t quality, bool progressive, int32_t bitsPerPixel, const ResolutionRecord& res,
                const std::vector<std::string>& comments) {
    if (setjmp(ctx.jump)) return false;
    c.cinfo.image_width = JDIMENSION(width);
    c.cinfo.image_height = JDIMENSION(height);
    c.cinfo.input_components = bitsPerPixel == 8 ? 1 : 3;
    c.cinfo.in_color_space = bitsPerPixel == 8 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, quality, TRUE);
    switch (JPGDCTMethod()) {
        case 2:
            c.cinfo.dct_method = JDCT_IFAST;
            break;
        case 3:
            c.cinfo.dct_method = JDCT_FLOAT;
            break;
        default:
            c.cinfo.dct_method = JDCT_ISLOW;
            break;
    }
    if (progressive) jpeg_simple_progression(&c.cinfo);
    c.cinfo.write_JFIF_header = TRUE;
    if (res.x > 0 && res.y > 0 && res.unit >= 0 && res.unit <= 2) {
        c.cinfo.density_unit = UINT8(res.unit);
        c.cinfo.X_density = UINT16(res.x > 65535 ? 65535 : res.x);
        c.cinfo.Y_density = UINT16(res.y > 65535 ? 65535 : res.y);
    }
    c.cinfo.mem->max_memory_to_use = long(kMaxCodecMemory);
    c.cinfo.progress = &ctx.progress;
    ctx.progress.progress_monitor = ProgressMonitor;
    jpeg_start_compress(&c.cinfo, TRUE);
    for (const std::string& comment : comments) {
        // A comment longer than one segment goes on over as many segments as it needs.
        size_t pos = 0;
        do {
            size_t n = comment.size() - pos < kMaxCommentSegment ? comment.size() - pos : kMaxCommentSegment;
            jpeg_write_marker(&c.cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data() + pos),
                              unsigned(n));
            pos += n;
        } while (pos < comment.size());
    }
    const size_t stride = size_t(width) * c.cinfo.input_components;
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        JSAMPROW rows[16];
        JDIMENSION n = 0;
        for (; n < 16 && c.cinfo.next_scanline + n < c.cinfo.image_height; ++n)
            rows[n] = const_cast<JSAMPROW>(pixels + stride * (c.cinfo.next_scanline + n));
        jpeg_write_scanlines(&c.cinfo, rows, n);
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

// Readies a decompressor on a source, its errors reported through the context.
void StartDecompress(Source* source, JpegContext& ctx, Decompressor& d) {
    ctx.source = source;
    SetUpErrors(ctx, reinterpret_cast<j_common_ptr>(&d.cinfo));
    d.cinfo.client_data = &ctx;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    AttachSource(d, ctx);
}

}  // namespace

Block ISReadJPG(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel) {
    return ISReadJPG(source, width, height, bitsPerPixel, JpgReadOptions{});
}

Block ISReadJPG(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel,
                const JpgReadOptions& options) {
    if (!CheckSource(source)) return {};
    if (bitsPerPixel != 24 && bitsPerPixel != 8) return FailBlock(kErrBadParameter);
    if (options.reduction != 1 && options.reduction != 2 && options.reduction != 4 && options.reduction != 8)
        return FailBlock(kErrBadParameter);
    JpegContext ctx;
    Decompressor d;
    StartDecompress(source, ctx, d);
    Block out;
    std::vector<uint8_t> cmykRow;
    int32_t w = 0, h = 0, orientation = 1;
    if (!DecodeJpeg(d, ctx, bitsPerPixel, options, out, w, h, orientation, cmykRow)) {
        if (ctx.err.msg_code == -2) return FailBlock(kErrOutOfMemory);
        return FailBlock(JpegFailure(ctx, kErrBadJPG));
    }
    if (!PutUpright(out, w, h, bitsPerPixel / 8, orientation)) return {};
    width = w;
    height = h;
    return out;
}

bool ISGetJPGDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth,
                  ResolutionRecord& resolution) {
    if (!CheckSource(source)) return false;
    JpegContext ctx;
    Decompressor d;
    StartDecompress(source, ctx, d);
    int32_t w = 0, h = 0, bits = 0;
    ResolutionRecord res;
    if (!ProbeJpeg(d, ctx, w, h, bits, res)) return Fail(kErrBadJPG);
    width = w;
    height = h;
    bitDepth = bits;
    resolution = res;
    return true;
}

bool ISWriteJPG(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t quality,
                bool progressive, int32_t bitsPerPixel, const ResolutionRecord& resolution) {
    if (!CheckDest(dest)) return false;
    if (!pixels || width < 1 || height < 1 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
        quality < 1 || quality > 100 || (bitsPerPixel != 24 && bitsPerPixel != 8)) {
        DestFailed(dest);
        return Fail(kErrBadParameter);
    }
    JpegContext ctx;
    ctx.dest = dest;
    ctx.io.resize(kIoBuffer);
    Compressor c;
    SetUpErrors(ctx, reinterpret_cast<j_common_ptr>(&c.cinfo));
    c.cinfo.client_data = &ctx;
    jpeg_create_compress(&c.cinfo);
    c.created = true;
    c.dst.init_destination = InitDest;
    c.dst.empty_output_buffer = EmptyOutput;
    c.dst.term_destination = TermDest;
    c.cinfo.dest = &c.dst;
    if (!EncodeJpeg(c, ctx, pixels, width, height, quality, progressive, bitsPerPixel, resolution,
                    JpgOutputTexts())) {
        DestFailed(dest);
        return Fail(JpegFailure(ctx, kErrBadJPG));
    }
    return true;
}

}  // namespace isource
