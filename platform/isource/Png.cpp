// PNG reading, writing and measuring over libpng.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "platform/isource/Internal.h"
#include "platform/isource/TextLists.h"

namespace isource {
using namespace internal;

namespace {

// Shared between an entry and libpng's callbacks for one call.
struct PngContext {
    Source* source = nullptr;
    Dest* dest = nullptr;
    bool aborted = false;
    bool ioFailed = false;
    png_uint_32 height = 0;
    int passes = 1;
    int64_t lastPercent = -1;
    bool background = false;  // no progress reports, no texts collected
};

PngContext* Context(png_structp png) { return static_cast<PngContext*>(png_get_io_ptr(png)); }

void ErrorFn(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void WarningFn(png_structp, png_const_charp) {}

void ReadFn(png_structp png, png_bytep data, size_t length) {
    PngContext* ctx = Context(png);
    if (SourceRead(ctx->source, data, length) != length) png_error(png, "Read Error");
}
void WriteFn(png_structp png, png_bytep data, size_t length) {
    PngContext* ctx = Context(png);
    if (!DestWrite(ctx->dest, data, length)) {
        ctx->ioFailed = true;
        png_error(png, "Write Error");
    }
}
void FlushFn(png_structp) {}

// Called after each row of each pass.
void RowDone(png_structp png, png_uint_32 row, int pass) {
    PngContext* ctx = Context(png);
    if (!ctx->height || ctx->background) return;
    int64_t total = int64_t(ctx->height) * ctx->passes;
    int64_t done = int64_t(pass) * ctx->height + row;
    if (done > total) done = total;
    int64_t pct = done * 100 / total;
    if (pct == ctx->lastPercent) return;
    ctx->lastPercent = pct;
    if (!ReportProgress(done, total)) {
        ctx->aborted = true;
        png_error(png, "Aborted");
    }
}

struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Reader() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Writer() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

bool MakeReader(Reader& r, PngContext& ctx) {
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
    if (!r.png) return false;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return false;
    png_set_read_fn(r.png, &ctx, ReadFn);
    // Refuse absurd headers before libpng allocates anything for them; the pixel count is capped
    // again below in 64 bits.
    png_set_user_limits(r.png, 1u << 20, 1u << 20);
    png_set_chunk_cache_max(r.png, 1000);
    png_set_chunk_malloc_max(r.png, png_alloc_size_t(kMaxTextBytes));
    return true;
}

std::string Latin1ToUtf8(const char* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(char(c));
        } else {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// UTF-8 to Latin-1 when every character fits; false otherwise.
bool Utf8ToLatin1(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size() && (s[i + 1] & 0xC0) == 0x80) {
            out.push_back(char(((c & 0x03) << 6) | (s[i + 1] & 0x3F)));
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// A colour level seen through an opacity of a (0 to 255) on white paper.
inline uint8_t OverWhite(unsigned level, unsigned a) {
    return uint8_t((level * a + 255 * (255 - a) + 127) / 255);
}

void CollectTexts(png_structp png, png_infop info) {
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png, info, &texts, &count);
    auto& list = PngInputTexts();
    for (int i = 0; i < count; ++i) {
        const png_text& t = texts[i];
        PngText item;
        item.key = Latin1ToUtf8(t.key, std::strlen(t.key));
        bool itxt = t.compression == PNG_ITXT_COMPRESSION_NONE || t.compression == PNG_ITXT_COMPRESSION_zTXt;
        size_t len = itxt ? t.itxt_length : t.text_length;
        const char* text = t.text ? t.text : "";
        if (!t.text) len = 0;
        item.text = itxt ? std::string(text, len) : Latin1ToUtf8(text, len);
        item.compressed =
            t.compression == PNG_TEXT_COMPRESSION_zTXt || t.compression == PNG_ITXT_COMPRESSION_zTXt;
        list.push_back(std::move(item));
    }
}

// The decode proper; no object with a destructor lives in this frame, which libpng's error
// handler jumps back into.
bool DecodePng(Reader& r, PngContext& ctx, int32_t bitsPerPixel, uint32_t* palette, Block& out,
               int32_t& width, int32_t& height, Block& work, std::vector<png_bytep>& rows, int32_t& error) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_info(r.png, r.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!CheckDimensions(w, h, kErrBadPNG)) return false;

    bool eightBit = bitsPerPixel == 8;
    if (eightBit) {
        // Indices with their palette: palette files, and grey files of 8 bits or fewer.
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            std::memset(palette, 0, sizeof(uint32_t) * kPaletteEntries);
            png_colorp plte = nullptr;
            int n = 0;
            if (png_get_PLTE(r.png, r.info, &plte, &n) && plte) {
                // Entries the transparency chunk makes see-through are laid over white, as the
                // 24-bit read lays every transparent pixel.
                png_bytep alpha = nullptr;
                int alphaCount = 0;
                if (!png_get_tRNS(r.png, r.info, &alpha, &alphaCount, nullptr)) alpha = nullptr;
                for (int i = 0; i < n && i < kPaletteEntries; ++i) {
                    const unsigned a = alpha && i < alphaCount ? alpha[i] : 255;
                    palette[i] = PaletteEntry(OverWhite(plte[i].red, a), OverWhite(plte[i].green, a),
                                              OverWhite(plte[i].blue, a));
                }
            }
        } else if (colorType == PNG_COLOR_TYPE_GRAY && depth <= 8) {
            std::memset(palette, 0, sizeof(uint32_t) * kPaletteEntries);
            int levels = 1 << depth;
            for (int i = 0; i < levels; ++i) {
                uint8_t v = uint8_t(i * 255 / (levels - 1));
                palette[i] = PaletteEntry(v, v, v);
            }
            // The one grey level a transparency chunk names is see-through: white.
            png_color_16p clear = nullptr;
            if (png_get_tRNS(r.png, r.info, nullptr, nullptr, &clear) && clear && clear->gray < levels)
                palette[clear->gray] = PaletteEntry(255, 255, 255);
        } else {
            error = kErrWrongBitDepth;
            return false;
        }
        if (depth < 8) png_set_packing(r.png);
    } else {
        png_set_expand(r.png);
        png_set_scale_16(r.png);
        png_set_gray_to_rgb(r.png);
    }
    ctx.passes = png_set_interlace_handling(r.png);
    ctx.height = h;
    png_read_update_info(r.png, r.info);
    const int channels = png_get_channels(r.png, r.info);
    const size_t outStride = size_t(w) * (eightBit ? 1 : 3);
    // Rows come in as they are decoded; data that ends early costs only the rows it held.
    out = AllocatePicture(outStride * h);
    if (!out) {
        error = kErrOutOfMemory;
        return false;
    }
    RowMapIn mapIn(out, outStride);
    const bool alpha = !eightBit && channels == 4;
    png_set_read_status_fn(r.png, RowDone);
    const size_t inStride = size_t(w) * 4;
    if (alpha) {
        // Each pass of an interlaced file visits rows all over the picture: the whole of it is
        // read first, its pages coming as the passes first touch them.
        work = ctx.passes > 1 ? AllocatePicture(inStride * h) : Block::Allocate(inStride);
        if (!work) {
            error = kErrOutOfMemory;
            return false;
        }
    }
    if (ctx.passes > 1) {
        uint8_t* const base = alpha ? work.data() : out.data();
        const size_t stride = alpha ? inStride : outStride;
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = base + stride * y;
        png_read_image(r.png, rows.data());
    }
    if (ctx.passes == 1 && !alpha) {
        for (png_uint_32 y = 0; y < h; ++y) {
            mapIn.Reach(y + 1);
            png_read_row(r.png, out.data() + outStride * y, nullptr);
        }
    } else if (alpha) {
        // Transparent pixels are laid over white, as on a sheet of paper.
        for (png_uint_32 y = 0; y < h; ++y) {
            const uint8_t* in = ctx.passes > 1 ? rows[y] : work.data();
            if (ctx.passes == 1) png_read_row(r.png, work.data(), nullptr);
            mapIn.Reach(y + 1);
            uint8_t* o = out.data() + outStride * y;
            for (png_uint_32 x = 0; x < w; ++x, in += 4, o += 3) {
                unsigned a = in[3];
                for (int c = 0; c < 3; ++c) o[c] = OverWhite(in[c], a);
            }
        }
    }
    png_read_end(r.png, r.info);
    if (!ctx.background) CollectTexts(r.png, r.info);
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

bool ProbePng(Reader& r, int32_t& width, int32_t& height, int32_t& bitDepth, int32_t& colorType,
              int32_t& interlace, ResolutionRecord& res) {
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_read_info(r.png, r.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, ct = 0, il = 0;
    png_get_IHDR(r.png, r.info, &w, &h, &depth, &ct, &il, nullptr, nullptr);
    width = int32_t(w);
    height = int32_t(h);
    bitDepth = depth * png_get_channels(r.png, r.info);
    colorType = ct;
    interlace = il;
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    if (png_get_pHYs(r.png, r.info, &rx, &ry, &unit)) {
        res.x = int32_t(rx > 0x7FFFFFFF ? 0x7FFFFFFF : rx);
        res.y = int32_t(ry > 0x7FFFFFFF ? 0x7FFFFFFF : ry);
        res.unit = unit;
    } else {
        res = ResolutionRecord{};
    }
    return true;
}

struct TextStore {
    std::vector<std::string> keys, texts;
    std::vector<png_text> chunks;
};

void PrepareTexts(TextStore& store) {
    const auto& list = PngOutputTexts();
    store.keys.reserve(list.size());
    store.texts.reserve(list.size());
    for (const PngText& t : list) {
        std::string key = CleanPngKeyword(t.key);
        if (key.empty()) continue;  // nothing PNG accepts is left of this keyword
        std::string latin;
        bool ascii = Utf8ToLatin1(t.text, latin);
        png_text chunk{};
        store.keys.push_back(key);
        if (ascii) {
            store.texts.push_back(latin);
            chunk.compression = t.compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
        } else {
            store.texts.push_back(t.text);  // UTF-8 needs an international text
            chunk.compression = t.compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
        }
        store.chunks.push_back(chunk);
    }
    for (size_t i = 0; i < store.chunks.size(); ++i) {
        png_text& c = store.chunks[i];
        c.key = store.keys[i].data();
        c.text = store.texts[i].data();
        if (c.compression == PNG_ITXT_COMPRESSION_NONE || c.compression == PNG_ITXT_COMPRESSION_zTXt) {
            c.itxt_length = store.texts[i].size();
            c.lang = const_cast<char*>("");
            c.lang_key = const_cast<char*>("");
        } else {
            c.text_length = store.texts[i].size();
        }
    }
}

bool EncodePng(Writer& wr, PngContext& ctx, const uint8_t* pixels, int32_t width, int32_t height,
               int32_t rowBytes, int32_t paletteColors, const uint32_t* palette, int32_t colorType,
               double gamma, int32_t interlace, const ResolutionRecord& res, TextStore& texts,
               std::vector<png_color>& plte) {
    if (setjmp(png_jmpbuf(wr.png))) return false;
    png_set_write_fn(wr.png, &ctx, WriteFn, FlushFn);
    png_set_IHDR(wr.png, wr.info, png_uint_32(width), png_uint_32(height), 8,
                 colorType == 3 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == 3) {
        for (int i = 0; i < paletteColors; ++i)
            plte.push_back(
                png_color{PaletteRed(palette[i]), PaletteGreen(palette[i]), PaletteBlue(palette[i])});
        png_set_PLTE(wr.png, wr.info, plte.data(), int(plte.size()));
    }
    if (gamma > 0) png_set_gAMA(wr.png, wr.info, gamma);
    if (res.x > 0 && res.y > 0)
        png_set_pHYs(wr.png, wr.info, png_uint_32(res.x), png_uint_32(res.y),
                     res.unit == 1 ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
    if (!texts.chunks.empty()) png_set_text(wr.png, wr.info, texts.chunks.data(), int(texts.chunks.size()));
    png_set_compression_level(wr.png, 6);
    png_write_info(wr.png, wr.info);
    ctx.passes = png_set_interlace_handling(wr.png);
    ctx.height = png_uint_32(height);
    png_set_write_status_fn(wr.png, RowDone);
    for (int pass = 0; pass < ctx.passes; ++pass)
        for (int32_t y = 0; y < height; ++y) png_write_row(wr.png, pixels + size_t(rowBytes) * size_t(y));
    png_write_end(wr.png, wr.info);
    return true;
}

// Most bytes of filtered rows one byte of zlib data can give: a deflate match of 258 bytes takes at
// least two bits.
constexpr uint64_t kMaxInflateRatio = 1032;

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The fewest bytes of filtered rows a w x h picture of the header's kind holds (the pixels'
// bits, plus a filter byte a row when it is not interlaced); 0 when the header is not one to judge.
uint64_t FilteredBytes(const uint8_t* ihdr) {
    const uint64_t w = Be32(ihdr), h = Be32(ihdr + 4);
    const unsigned depth = ihdr[8], colorType = ihdr[9], interlace = ihdr[12];
    const unsigned channels = colorType == 2 ? 3 : colorType == 4 ? 2 : colorType == 6 ? 4 : 1;
    // Larger sides than the reader's limits are refused by libpng from the header.
    if (w == 0 || h == 0 || w > (1u << 20) || h > (1u << 20) || depth > 16) return 0;
    return (w * h * depth * channels + 7) / 8 + (interlace ? 0 : h);
}

// True unless the chunks cannot hold the picture. libpng sets aside and clears a chunk's whole
// declared length before it reads the chunk, so a few hundred bytes that claim a text chunk of
// hundreds of megabytes would cost that much memory and time before the read fails on the missing
// data anyway; and a picture data stream too short to give the rows the header declares even at
// zlib's best ratio cannot be whole. Such a file is refused at once instead. headerOnly looks at
// the chunks before the picture data only (what measuring a file reads).
bool ChunksFit(Source* source, bool headerOnly) {
    std::span<const uint8_t> bytes;
    if (!SourceBytes(source, bytes)) return false;
    const int64_t start = SourceTell(source);
    size_t at = size_t(start > 0 ? start : 0) + 8;  // past the signature
    uint64_t rowBytes = 0, dataBytes = 0;
    while (at <= bytes.size() && bytes.size() - at >= 8) {
        const uint64_t length = Be32(bytes.data() + at);
        const uint8_t* type = bytes.data() + at + 4;
        if (headerOnly && std::memcmp(type, "IDAT", 4) == 0) return true;
        if (length + 12 > bytes.size() - at) return false;
        if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13 && rowBytes == 0)
            rowBytes = FilteredBytes(type + 4);
        if (std::memcmp(type, "IDAT", 4) == 0) dataBytes += length;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        at += size_t(length) + 12;
    }
    // What is left may be too short for a chunk: libpng reports that itself.
    return headerOnly || rowBytes / kMaxInflateRatio <= dataBytes;
}

}  // namespace

Block ISReadPNG(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette) {
    return ISReadPNG(source, width, height, bitsPerPixel, palette, PngReadOptions{});
}

Block ISReadPNG(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette,
                const PngReadOptions& options) {
    if (!CheckSource(source)) return {};
    if ((bitsPerPixel != 24 && bitsPerPixel != 8) || (bitsPerPixel == 8 && !palette))
        return FailBlock(kErrBadParameter);
    if (!ChunksFit(source, false)) return FailBlock(kErrBadPNG);
    PngContext ctx;
    ctx.source = source;
    ctx.background = options.background;
    Reader r;
    if (!MakeReader(r, ctx)) return FailBlock(kErrInternalPNG);
    Block out, work;
    std::vector<png_bytep> rows;
    int32_t w = 0, h = 0, error = 0;
    if (!DecodePng(r, ctx, bitsPerPixel, palette, out, w, h, work, rows, error)) {
        if (ctx.aborted) return FailBlock(kErrAborted);
        return FailBlock(error ? error : kErrBadPNG);
    }
    width = w;
    height = h;
    return out;
}

bool ISGetPNGDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth, int32_t& colorType,
                  int32_t& interlace, ResolutionRecord& resolution) {
    if (!CheckSource(source)) return false;
    if (!ChunksFit(source, true)) return Fail(kErrBadPNG);
    PngContext ctx;
    ctx.source = source;
    Reader r;
    if (!MakeReader(r, ctx)) return Fail(kErrInternalPNG);
    int32_t w = 0, h = 0, bits = 0, ct = 0, il = 0;
    ResolutionRecord res;
    if (!ProbePng(r, w, h, bits, ct, il, res)) return Fail(kErrBadPNG);
    width = w;
    height = h;
    bitDepth = bits;
    colorType = ct;
    interlace = il;
    resolution = res;
    return true;
}

bool ISWritePNG(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                int32_t bitDepth, int32_t paletteColors, const uint32_t* palette, int32_t colorType,
                double gamma, int32_t interlace, const ResolutionRecord& resolution) {
    if (!CheckDest(dest)) return false;
    bool ok = pixels && width >= 1 && height >= 1 && bitDepth == 8 && (colorType == 2 || colorType == 3) &&
              int64_t(width) * height <= kMaxPixels;
    if (ok && colorType == 2) ok = rowBytes >= int64_t(width) * 3;
    if (ok && colorType == 3) ok = rowBytes >= width && palette && paletteColors >= 1 && paletteColors <= 256;
    if (!ok) {
        DestFailed(dest);
        return Fail(kErrBadParameter);
    }
    PngContext ctx;
    ctx.dest = dest;
    Writer wr;
    wr.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorFn, WarningFn);
    if (wr.png) wr.info = png_create_info_struct(wr.png);
    if (!wr.png || !wr.info) {
        DestFailed(dest);
        return Fail(kErrInternalPNG);
    }
    TextStore texts;
    PrepareTexts(texts);
    std::vector<png_color> plte;
    plte.reserve(256);
    if (!EncodePng(wr, ctx, pixels, width, height, rowBytes, paletteColors, palette, colorType, gamma,
                   interlace, resolution, texts, plte)) {
        DestFailed(dest);
        if (ctx.aborted) return Fail(kErrAborted);
        if (ctx.ioFailed) return Fail(ISGetLastError() ? ISGetLastError() : kErrFileWrite);
        return Fail(kErrInternalPNG);
    }
    return true;
}

}  // namespace isource
