// TIFF reading, writing, measuring and page counting over libtiff. The file is handed to
// libtiff as memory (a file source is read whole once), which gives it random access.

#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/isource/Exif.h"
#include "platform/isource/Internal.h"

namespace isource {
using namespace internal;

namespace {

// An in-memory file for libtiff: read-only over a span, or growable for writing.
struct MemFile {
    const uint8_t* data = nullptr;
    std::vector<uint8_t>* out = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
    int errors = 0;  // errors libtiff reported on this file
};

// libtiff reports through handlers; ours stay silent and count the errors, so that a read that
// met one (a strip or tile that does not decode) fails even where libtiff's call goes on.
int CountingErrorHandler(TIFF*, void* file, const char*, const char*, va_list) {
    if (file) ++static_cast<MemFile*>(file)->errors;
    return 1;
}
int QuietHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    const uint8_t* base = f->out ? f->out->data() : f->data;
    if (n <= 0 || f->pos >= f->size) return 0;
    uint64_t k = std::min<uint64_t>(uint64_t(n), f->size - f->pos);
    std::memcpy(buf, base + f->pos, size_t(k));
    f->pos += k;
    return tmsize_t(k);
}
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    if (!f->out || n < 0) return -1;
    uint64_t end = f->pos + uint64_t(n);
    try {
        if (end > f->out->size()) f->out->resize(size_t(end));
    } catch (...) {
        return -1;
    }
    std::memcpy(f->out->data() + f->pos, buf, size_t(n));
    f->pos = end;
    if (end > f->size) f->size = end;
    return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    int64_t base = whence == SEEK_CUR ? int64_t(f->pos) : whence == SEEK_END ? int64_t(f->size) : 0;
    int64_t target = base + int64_t(off);
    if (target < 0) return toff_t(-1);
    if (!f->out && uint64_t(target) > f->size) return toff_t(-1);
    f->pos = uint64_t(target);
    return toff_t(target);
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->size; }
int MemMap(thandle_t h, void** base, toff_t* size) {
    auto* f = static_cast<MemFile*>(h);
    if (f->out) return 0;
    *base = const_cast<uint8_t*>(f->data);
    *size = f->size;
    return 1;
}
void MemUnmap(thandle_t, void*, toff_t) {}

struct TiffHandle {
    TIFF* tif = nullptr;
    ~TiffHandle() {
        if (tif) TIFFClose(tif);
    }
};

void InstallHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

TIFF* OpenMem(MemFile& f, const char* mode) {
    InstallHandlers();
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (!opts) return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(kMaxCodecMemory));
    TIFFOpenOptionsSetErrorHandlerExtR(opts, CountingErrorHandler, &f);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, QuietHandler, nullptr);
    TIFF* t = TIFFClientOpenExt("picture", mode, &f, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap,
                                MemUnmap, opts);
    TIFFOpenOptionsFree(opts);
    return t;
}

// Opens the source's bytes for reading; sets the last error on failure.
bool OpenSource(Source* source, MemFile& f, TiffHandle& h) {
    std::span<const uint8_t> bytes;
    if (!SourceBytes(source, bytes)) return false;
    f.data = bytes.data();
    f.size = bytes.size();
    h.tif = OpenMem(f, "rm");
    if (!h.tif) return Fail(kErrBadTIF);
    return true;
}

// The orientation of the current directory's picture (1 when it names none).
int32_t TiffOrientation(TIFF* tif) {
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    return KnownOrientation(orientation);
}

int32_t RoundRes(float v) {
    if (!(v > 0) || v > 2.0e9f) return 0;
    return int32_t(std::nearbyint(v));
}

// Writes one grey level as an output pixel (grey, or the same level in red, green and blue).
inline void PutGrey(uint8_t* o, uint32_t x, int outCh, uint8_t v) {
    if (outCh == 1) {
        o[x] = v;
    } else {
        o[3 * x] = o[3 * x + 1] = o[3 * x + 2] = v;
    }
}

// One grey 16-bit sample as 8 bits; a file whose zero is white is turned round.
inline uint8_t Grey16(uint16_t v, bool minIsWhite) {
    const uint8_t g = Round16To8(v);
    return minIsWhite ? uint8_t(255 - g) : g;
}

// 16-bit grey, in strips or tiles. libtiff's RGBA reader drops the low byte of each sample; the
// library rounds, as its other readers do.
bool ReadGrey16(TIFF* tif, uint32_t w, uint32_t h, bool minIsWhite, int outCh, Block& out, RowMapIn& mapIn) {
    const size_t stride = size_t(w) * outCh;
    RowProgress progress(h);
    if (!TIFFIsTiled(tif)) {
        std::vector<uint16_t> row;
        if (TIFFScanlineSize64(tif) < uint64_t(w) * 2) return Fail(kErrBadTIF);
        row.resize(size_t(TIFFScanlineSize64(tif) / 2 + 1));
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif, row.data(), y, 0) < 0) return Fail(kErrBadTIF);
            mapIn.Reach(y + 1);
            uint8_t* o = out.data() + stride * y;
            for (uint32_t x = 0; x < w; ++x) PutGrey(o, x, outCh, Grey16(row[x], minIsWhite));
            if (!progress.Step(y + 1)) return false;
        }
        return true;
    }
    uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
    if (tw == 0 || th == 0 || uint64_t(TIFFTileSize64(tif)) < uint64_t(tw) * th * 2) return Fail(kErrBadTIF);
    std::vector<uint16_t> tile;
    try {
        tile.resize(size_t(TIFFTileSize64(tif) / 2 + 1));
    } catch (...) {
        return Fail(kErrOutOfMemory);
    }
    for (uint32_t y0 = 0; y0 < h; y0 += th) {
        const uint32_t rows = std::min(th, h - y0);
        mapIn.Reach(size_t(y0) + rows);
        for (uint32_t x0 = 0; x0 < w; x0 += tw) {
            if (TIFFReadTile(tif, tile.data(), x0, y0, 0, 0) < 0) return Fail(kErrBadTIF);
            const uint32_t cols = std::min(tw, w - x0);
            for (uint32_t r = 0; r < rows; ++r) {
                uint8_t* o = out.data() + stride * (y0 + r);
                const uint16_t* in = tile.data() + size_t(r) * tw;
                for (uint32_t c = 0; c < cols; ++c) PutGrey(o, x0 + c, outCh, Grey16(in[c], minIsWhite));
            }
        }
        if (!progress.Step(y0 + rows)) return false;
    }
    return true;
}

// A colour map of 16-bit levels is rounded to 8 bits in place before libtiff's RGBA reader sees
// it (that reader would drop the low bytes). A map whose levels all lie below 256 is an 8-bit map
// by the common convention and stays as it is, as libtiff reads it.
void RoundColorMap(TIFF* tif, uint16_t bps) {
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (bps == 0 || bps > 16 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green ||
        !blue)
        return;
    const size_t n = size_t(1) << bps;
    bool sixteen = false;
    for (size_t i = 0; i < n && !sixteen; ++i) sixteen = red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
    if (!sixteen) return;
    for (size_t i = 0; i < n; ++i) {
        red[i] = Round16To8(red[i]);
        green[i] = Round16To8(green[i]);
        blue[i] = Round16To8(blue[i]);
    }
}

// Reads the current directory as 24-bit RGB (or 8-bit grey) rows into out.
bool ReadPixels(TIFF* tif, uint32_t w, uint32_t h, int32_t bitsPerPixel, Block& out) {
    uint16_t bps = 0, spp = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = 0xFFFF;
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const int outCh = bitsPerPixel == 8 ? 1 : 3;
    const size_t stride = size_t(w) * outCh;
    // Rows come in as they are decoded; data that ends early costs only the rows it held.
    out = AllocatePicture(stride * h);
    if (!out) return Fail(kErrOutOfMemory);
    RowMapIn mapIn(out, stride);
    RowProgress progress(h);

    // The common case, 8-bit RGB or grey in strips, is read straight into the picture.
    bool direct = !TIFFIsTiled(tif) && bps == 8 && planar == PLANARCONFIG_CONTIG &&
                  compression != COMPRESSION_OJPEG &&
                  ((outCh == 3 && photometric == PHOTOMETRIC_RGB && spp == 3) ||
                   (outCh == 1 && (photometric == PHOTOMETRIC_MINISBLACK) && spp == 1));
    if (direct && TIFFScanlineSize64(tif) == uint64_t(stride)) {
        for (uint32_t y = 0; y < h; ++y) {
            mapIn.Reach(y + 1);
            if (TIFFReadScanline(tif, out.data() + stride * y, y, 0) < 0) return Fail(kErrBadTIF);
            if (!progress.Step(y + 1)) return false;
        }
        return true;
    }
    if (bps == 16 && spp == 1 &&
        (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE))
        return ReadGrey16(tif, w, h, photometric == PHOTOMETRIC_MINISWHITE, outCh, out, mapIn);
    if (photometric == PHOTOMETRIC_PALETTE) RoundColorMap(tif, bps);

    // Everything else (tiles, palettes, YCbCr, JPEG, CMYK, 16-bit colour, alpha) through libtiff's
    // RGBA reader, a band of rows at a time; it stops at the first strip or tile that does not
    // decode.
    char emsg[1024] = {};
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageOK(tif, emsg) || !TIFFRGBAImageBegin(&img, tif, 1, emsg)) return Fail(kErrBadTIF);
    // The rows in the file's own order, as the other paths read them; the caller puts the
    // picture upright.
    img.req_orientation = img.orientation;
    const uint32_t band = 64;
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t(w) * band);
    } catch (...) {
        TIFFRGBAImageEnd(&img);
        return Fail(kErrOutOfMemory);
    }
    for (uint32_t y0 = 0; y0 < h; y0 += band) {
        uint32_t rows = std::min(band, h - y0);
        img.row_offset = int(y0);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.data(), w, rows)) {
            TIFFRGBAImageEnd(&img);
            return Fail(kErrBadTIF);
        }
        mapIn.Reach(size_t(y0) + rows);
        for (uint32_t r = 0; r < rows; ++r) {
            const uint32_t* in = raster.data() + size_t(r) * w;
            uint8_t* o = out.data() + stride * (y0 + r);
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t p = in[x];
                // Premultiplied by alpha: laid over white.
                unsigned a = TIFFGetA(p), add = 255 - a;
                unsigned red = TIFFGetR(p) + add, green = TIFFGetG(p) + add, blue = TIFFGetB(p) + add;
                red = red > 255 ? 255 : red;
                green = green > 255 ? 255 : green;
                blue = blue > 255 ? 255 : blue;
                if (outCh == 3) {
                    o[3 * x] = uint8_t(red);
                    o[3 * x + 1] = uint8_t(green);
                    o[3 * x + 2] = uint8_t(blue);
                } else {
                    o[x] = uint8_t((red * 77 + green * 150 + blue * 29 + 128) >> 8);
                }
            }
        }
        if (!progress.Step(y0 + rows)) {
            TIFFRGBAImageEnd(&img);
            return false;
        }
    }
    TIFFRGBAImageEnd(&img);
    return true;
}

// Most bytes of samples one stored byte can give for the compressions whose best ratio is known
// (a PackBits pair repeats a byte at most 128 times, an LZW code of at least 9 bits stands for at
// most 4096 bytes, a deflate match of 258 bytes takes at least two bits); 0 for the others (fax
// codes a blank row in a bit, JPEG may be arithmetic-coded, newer codecs go further still).
uint64_t MaxExpansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;
        case COMPRESSION_LZW:
            return 4096;
        case COMPRESSION_DEFLATE:
        case COMPRESSION_ADOBE_DEFLATE:
            return 1032;
        default:
            return 0;
    }
}

// False when the strips or tiles of the current directory, as far as the file holds them, cannot
// give the samples of a w x h picture even at their compression's best ratio: such a file is cut
// short or lies about its size, and is refused before the picture's memory is set aside.
bool DataCanHold(TIFF* tif, const MemFile& file, uint32_t w, uint32_t h) {
    uint16_t compression = COMPRESSION_NONE, bps = 1, spp = 1, photometric = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const uint64_t ratio = MaxExpansion(compression);
    if (ratio == 0) return true;
    // Subsampled colour differences hold fewer samples than the pixels: count the first only.
    const uint64_t samples = photometric == PHOTOMETRIC_YCBCR ? 1 : spp;
    const uint64_t needed = (uint64_t(w) * h * samples * bps + 7) / 8;
    const uint32_t count = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    uint64_t stored = 0;
    for (uint32_t i = 0; i < count && stored * ratio < needed; ++i) {
        int err = 0;
        const uint64_t offset = TIFFGetStrileOffsetWithErr(tif, i, &err);
        const uint64_t bytes = TIFFGetStrileByteCountWithErr(tif, i, &err);
        if (err || offset >= file.size) continue;
        stored += std::min(bytes, file.size - offset);
    }
    return needed <= stored * ratio;
}

// The picture of the current directory; a read during which libtiff reported an error (a damaged
// strip or tile, data cut short) fails with the TIFF error instead of handing out what it made.
bool ReadPicture(TIFF* tif, MemFile& file, uint32_t w, uint32_t h, int32_t bitsPerPixel, Block& out) {
    const int errorsBefore = file.errors;
    bool ok = ReadPixels(tif, w, h, bitsPerPixel, out);
    if (ok && file.errors != errorsBefore) ok = Fail(kErrBadTIF);
    if (!ok) out.reset();
    return ok;
}

}  // namespace

Block ISReadTIFF(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette,
                 int32_t pageIndex) {
    if (!CheckSource(source)) return {};
    if ((bitsPerPixel != 24 && bitsPerPixel != 8) || pageIndex < 0) return FailBlock(kErrBadParameter);
    MemFile f;
    TiffHandle h;
    if (!OpenSource(source, f, h)) return {};
    if (pageIndex > 0 && !TIFFSetDirectory(h.tif, tdir_t(pageIndex))) return FailBlock(kErrBadParameter);
    uint32_t w = 0, ht = 0;
    if (!TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &ht))
        return FailBlock(kErrBadTIF);
    if (!CheckDimensions(w, ht, kErrBadTIF)) return {};
    if (!DataCanHold(h.tif, f, w, ht)) return FailBlock(kErrBadTIF);
    Block out;
    if (!ReadPicture(h.tif, f, w, ht, bitsPerPixel, out)) return {};
    int32_t uw = int32_t(w), uh = int32_t(ht);
    if (!PutUpright(out, uw, uh, bitsPerPixel / 8, TiffOrientation(h.tif))) return {};
    if (bitsPerPixel == 8 && palette) GreyPalette(palette);
    width = uw;
    height = uh;
    return out;
}

bool ISGetTIFFDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth,
                   ResolutionRecord& resolution) {
    if (!CheckSource(source)) return false;
    MemFile f;
    TiffHandle h;
    if (!OpenSource(source, f, h)) return false;
    uint32_t w = 0, ht = 0;
    if (!TIFFGetField(h.tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(h.tif, TIFFTAG_IMAGELENGTH, &ht))
        return Fail(kErrBadTIF);
    uint16_t bps = 1, spp = 1, unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(h.tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    float xr = 0, yr = 0;
    ResolutionRecord res;
    if (TIFFGetField(h.tif, TIFFTAG_XRESOLUTION, &xr) && TIFFGetField(h.tif, TIFFTAG_YRESOLUTION, &yr)) {
        res.x = RoundRes(xr);
        res.y = RoundRes(yr);
        res.unit = unit;
    } else {
        res.unit = RESUNIT_NONE;
    }
    width = int32_t(w > 0x7FFFFFFF ? 0x7FFFFFFF : w);
    height = int32_t(ht > 0x7FFFFFFF ? 0x7FFFFFFF : ht);
    // Sizes and resolutions of the picture as it is shown.
    const int32_t orientation = TiffOrientation(h.tif);
    UprightSides(orientation, width, height);
    UprightSides(orientation, res.x, res.y);
    bitDepth = int32_t(bps) * spp;
    resolution = res;
    return true;
}

int32_t ISGetTIFFPageCount(Source* source) {
    if (!CheckSource(source)) return 0;
    MemFile f;
    TiffHandle h;
    if (!OpenSource(source, f, h)) return 0;
    tdir_t n = TIFFNumberOfDirectories(h.tif);
    if (n < 1) {
        Fail(kErrBadTIF);
        return 0;
    }
    return int32_t(n);
}

bool ISWriteTIFF(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                 const uint32_t* palette, int32_t compression, const ResolutionRecord& resolution) {
    if (!CheckDest(dest)) return false;
    if (compression == 0) compression = COMPRESSION_NONE;
    bool ok = pixels && width >= 1 && height >= 1 && int64_t(width) * height <= kMaxPixels &&
              (bitsPerPixel == 24 || (bitsPerPixel == 8 && palette)) &&
              (compression == COMPRESSION_NONE || compression == COMPRESSION_JPEG ||
               compression == COMPRESSION_PACKBITS || compression == COMPRESSION_DEFLATE);
    if (!ok) {
        DestFailed(dest);
        return Fail(kErrBadParameter);
    }
    // A palette picture cannot be JPEG-compressed: it is stored as RGB then.
    std::vector<uint8_t> expanded;
    if (bitsPerPixel == 8 && compression == COMPRESSION_JPEG) {
        expanded.resize(size_t(width) * height * 3);
        for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
            uint32_t e = palette[pixels[i]];
            expanded[3 * i] = PaletteRed(e);
            expanded[3 * i + 1] = PaletteGreen(e);
            expanded[3 * i + 2] = PaletteBlue(e);
        }
        pixels = expanded.data();
        bitsPerPixel = 24;
    }
    std::vector<uint8_t> file;
    MemFile f;
    f.out = &file;
    TiffHandle h;
    h.tif = OpenMem(f, "w");
    if (!h.tif) {
        DestFailed(dest);
        return Fail(kErrInternalTIF);
    }
    TIFF* t = h.tif;
    const int spp = bitsPerPixel == 24 ? 3 : 1;
    const size_t stride = size_t(width) * spp;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(compression));
    std::vector<uint16_t> cmap;
    if (spp == 3) {
        if (compression == COMPRESSION_JPEG) {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            TIFFSetField(t, TIFFTAG_JPEGQUALITY, 90);
        } else {
            TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
    } else {
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        cmap.resize(3 * 256);
        for (int i = 0; i < 256; ++i) {
            cmap[i] = uint16_t(PaletteRed(palette[i]) * 257);
            cmap[256 + i] = uint16_t(PaletteGreen(palette[i]) * 257);
            cmap[512 + i] = uint16_t(PaletteBlue(palette[i]) * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, cmap.data(), cmap.data() + 256, cmap.data() + 512);
    }
    if (compression == COMPRESSION_DEFLATE || compression == COMPRESSION_ADOBE_DEFLATE)
        TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    uint32_t rowsPerStrip = uint32_t(std::max<size_t>(1, (64 * 1024) / stride));
    rowsPerStrip = (rowsPerStrip + 15) / 16 * 16;
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (resolution.x > 0 && resolution.y > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, float(resolution.x));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, float(resolution.y));
        uint16_t unit =
            resolution.unit >= 1 && resolution.unit <= 3 ? uint16_t(resolution.unit) : RESUNIT_INCH;
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
    }
    std::vector<uint8_t> row(stride);
    RowProgress progress(height);
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(row.data(), pixels + stride * size_t(y), stride);  // libtiff may change the row
        if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0) {
            DestFailed(dest);
            return Fail(kErrInternalTIF);
        }
        if (!progress.Step(y + 1)) {
            DestFailed(dest);
            return false;
        }
    }
    if (!TIFFWriteDirectory(t)) {
        DestFailed(dest);
        return Fail(kErrInternalTIF);
    }
    TIFFClose(t);
    h.tif = nullptr;
    file.resize(size_t(f.size));
    if (!DestWrite(dest, file.data(), file.size())) return false;
    return true;
}

}  // namespace isource
