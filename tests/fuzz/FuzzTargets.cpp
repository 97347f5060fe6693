#include "tests/fuzz/FuzzTargets.h"

#include "platform/isource/ISource.h"
#include "platform/isource/codecs/Bmp.h"
#include "platform/isource/codecs/Metafile.h"
#include "platform/isource/codecs/Pcx.h"
#include "platform/isource/codecs/Psd.h"
#include "platform/isource/codecs/Tga.h"
#include "platform/isource/codecs/Wbmp.h"

#if TY_FUZZ_HAVE_IMGX
#include <QApplication>

#include "platform/common/ProgramError.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Import.h"
#else
#include <QGuiApplication>
#endif

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

namespace fuzz {
namespace {

using namespace isource::codecs;
using Span = std::span<const uint8_t>;

// Pictures claiming more pixels than this are refused or read correctly by the unit tests; the
// fuzzers skip them so that every input runs in milliseconds.
constexpr int64_t kFuzzPixels = int64_t(1) << 16;

// A broken promise of a decoder: stop the fuzzer here.
void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckShape(const DecodedImage& img) {
    Check(img.width > 0 && img.height > 0 && (img.bitsPerPixel == 8 || img.bitsPerPixel == 24));
    Check(img.pixels.size() == size_t(img.width) * size_t(img.height) * size_t(img.bitsPerPixel / 8));
    Check(img.palette.size() == (img.bitsPerPixel == 8 ? 1024u : 0u));
}

// Decodes at both depths; a picture that decodes must survive our own writer and come back the
// same (where the writer takes its size at all).
template <typename Dims, typename Read, typename Write>
void RunCodec(Span data, Dims dims, Read read, Write write) {
    ImageDims d;
    if (dims(data, d) == 0 && int64_t(d.width) * d.height > kFuzzPixels) return;
    for (int bits : {24, 8}) {
        DecodedImage img;
        if (read(data, bits, img) != 0) {
            Check(img.pixels.empty());
            continue;
        }
        CheckShape(img);
        std::vector<uint8_t> again;
        if (write(img, again) != 0) continue;
        DecodedImage back;
        Check(read(again, img.bitsPerPixel, back) == 0);
        Check(back.pixels == img.pixels && back.palette == img.palette);
    }
}

void RunBmp(Span data) {
    RunCodec(
        data, GetBmpDims, [](Span b, int bits, DecodedImage& o) { return ReadBmp(b, bits, o); },
        [](const DecodedImage& i, std::vector<uint8_t>& o) { return WriteBmp(i, i.width % 2 == 1, o); });
}
void RunPcx(Span data) {
    RunCodec(
        data, GetPcxDims, [](Span b, int bits, DecodedImage& o) { return ReadPcx(b, bits, o); }, WritePcx);
}
void RunTga(Span data) {
    RunCodec(
        data, GetTgaDims, [](Span b, int bits, DecodedImage& o) { return ReadTga(b, bits, o); }, WriteTga);
}
void RunWbmp(Span data) {
    RunCodec(
        data, GetWbmpDims, [](Span b, int, DecodedImage& o) { return ReadWbmp(b, o); }, WriteWbmp);
}
void RunPsd(Span data) {
    RunCodec(
        data, [](Span b, ImageDims& d) { return GetPsdDims(b, d); },
        [](Span b, int bits, DecodedImage& o) { return ReadPsd(b, bits, o); }, WritePsd);
}

// ---- The formats read through libjpeg-turbo, libpng and libtiff, by the library's entries ----

// Picture memory handed out by a library entry: the block, its size and depth.
void CheckBlock(const isource::Block& b, int32_t w, int32_t h, int bytesPerPixel) {
    Check(w > 0 && h > 0 && b.size() == size_t(w) * size_t(h) * size_t(bytesPerPixel));
}

// A source over the input that is closed on every way out.
struct Input {
    isource::Source* s;
    explicit Input(Span data) : s(isource::ISOpenMemorySource(data.data(), data.size())) {
        Check(s != nullptr);
    }
    ~Input() { isource::ISCloseSource(s); }
    // Back to the start for the next entry.
    isource::Source* Fresh() {
        Check(isource::ISSeek(s, 0, 0));
        return s;
    }
};

// Writes a picture with one of the library's writers into memory; empty when the writer refused.
template <typename Write>
std::vector<uint8_t> Written(Write write) {
    std::vector<uint8_t> out(size_t(1) << 20);
    isource::Dest* d = isource::ISOpenMemoryDest(out.data(), out.size());
    Check(d != nullptr);
    const bool ok = write(d);
    out.resize(ok ? isource::ISGetSize(d) : 0);
    isource::ISCloseDest(d);
    return out;
}

void RunJpeg(Span data) {
    using namespace isource;
    Input in(data);
    int32_t w = 0, h = 0, depth = 0;
    ResolutionRecord res;
    if (ISGetJPGDims(in.Fresh(), w, h, depth, res) && int64_t(w) * h > kFuzzPixels) return;
    for (int bits : {24, 8}) {
        int32_t rw = 0, rh = 0;
        Block b = ISReadJPG(in.Fresh(), rw, rh, bits);
        if (!b) {
            Check(ISGetLastError() != 0);
            continue;
        }
        CheckBlock(b, rw, rh, bits / 8);
        // What decodes is written again and reads back at its size.
        const auto again =
            Written([&](Dest* d) { return ISWriteJPG(d, b.data(), rw, rh, 75, false, bits, res); });
        Check(!again.empty());
        Input back(again);
        int32_t bw = 0, bh = 0;
        Check(bool(ISReadJPG(back.Fresh(), bw, bh, bits)) && bw == rw && bh == rh);
        // The reduced reads of the same file agree with it on size.
        if (bits != 24) continue;
        for (int32_t reduction : {2, 4, 8}) {
            JpgReadOptions options;
            options.reduction = reduction;
            options.background = true;
            int32_t sw = 0, sh = 0;
            Block r = ISReadJPG(in.Fresh(), sw, sh, 24, options);
            if (!r) continue;
            CheckBlock(r, sw, sh, 3);
            Check(sw == (rw + reduction - 1) / reduction && sh == (rh + reduction - 1) / reduction);
        }
    }
}

void RunPng(Span data) {
    using namespace isource;
    Input in(data);
    int32_t w = 0, h = 0, depth = 0, colorType = 0, interlace = 0;
    ResolutionRecord res;
    if (ISGetPNGDims(in.Fresh(), w, h, depth, colorType, interlace, res) && int64_t(w) * h > kFuzzPixels)
        return;
    for (int bits : {24, 8}) {
        std::vector<uint32_t> palette(256);
        int32_t rw = 0, rh = 0;
        Block b = ISReadPNG(in.Fresh(), rw, rh, bits, bits == 8 ? palette.data() : nullptr);
        if (!b) {
            Check(ISGetLastError() != 0);
            continue;
        }
        CheckBlock(b, rw, rh, bits / 8);
        // Our own writer's file reads back the same pixels (and palette).
        const auto again = Written([&](Dest* d) {
            return bits == 24 ? ISWritePNG(d, b.data(), rw, rh, rw * 3, 8, 0, nullptr, 2, 0.0, 0, res)
                              : ISWritePNG(d, b.data(), rw, rh, rw, 8, 256, palette.data(), 3, 0.0, 0, res);
        });
        if (again.empty()) continue;  // larger than the fuzzers' memory destination
        Input back(again);
        std::vector<uint32_t> palette2(256);
        int32_t bw = 0, bh = 0;
        Block c = ISReadPNG(back.Fresh(), bw, bh, bits, bits == 8 ? palette2.data() : nullptr);
        Check(c && bw == rw && bh == rh && std::memcmp(c.data(), b.data(), b.size()) == 0);
        Check(palette2 == palette);
    }
}

void RunTiff(Span data) {
    using namespace isource;
    Input in(data);
    int32_t w = 0, h = 0, depth = 0;
    ResolutionRecord res;
    if (!ISGetTIFFDims(in.Fresh(), w, h, depth, res)) {
        Check(ISGetLastError() != 0);
        return;
    }
    if (int64_t(w) * h > kFuzzPixels) return;
    const int32_t pages = ISGetTIFFPageCount(in.Fresh());
    // The first pages, each of which is measured on its own only through the read.
    for (int32_t page = 0; page < std::min(pages, 3); ++page) {
        int32_t rw = 0, rh = 0;
        Block b = ISReadTIFF(in.Fresh(), rw, rh, 24, nullptr, page);
        if (!b) {
            Check(ISGetLastError() != 0);
            continue;
        }
        CheckBlock(b, rw, rh, 3);
        if (page > 0) continue;
        // Stored without loss by our own writer, it reads back the same.
        const auto again =
            Written([&](Dest* d) { return ISWriteTIFF(d, b.data(), rw, rh, 24, nullptr, 32773, res); });
        if (again.empty()) continue;
        Input back(again);
        int32_t bw = 0, bh = 0;
        Block c = ISReadTIFF(back.Fresh(), bw, bh, 24, nullptr, 0);
        Check(c && bw == rw && bh == rh && std::memcmp(c.data(), b.data(), b.size()) == 0);
    }
}

int32_t I32(Span b, size_t at) {
    return at + 4 <= b.size() ? int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 |
                                        uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24)
                              : 0;
}
int16_t I16(Span b, size_t at) { return at + 2 <= b.size() ? int16_t(b[at] | b[at + 1] << 8) : 0; }

// The canvas a metafile read would paint on, estimated from its header the way the reader sizes
// it; -1 when it cannot be told cheaply (the read is then skipped).
int64_t MetafileCanvas(Span b, int64_t defPixels) {
    if (I32(b, 0) == 1 && b.size() >= 88) {  // EMF header record
        const double ppmX = I32(b, 80) > 0 && I32(b, 72) > 0 ? double(I32(b, 72)) / I32(b, 80) : 96 / 25.4;
        const double ppmY = I32(b, 84) > 0 && I32(b, 76) > 0 ? double(I32(b, 76)) / I32(b, 84) : 96 / 25.4;
        const double fw = (double(I32(b, 32)) - I32(b, 24)) * ppmX / 100,
                     fh = (double(I32(b, 36)) - I32(b, 28)) * ppmY / 100;
        const double bw = double(I32(b, 16)) - I32(b, 8) + 1, bh = double(I32(b, 20)) - I32(b, 12) + 1;
        const double w = std::max(std::abs(fw), std::abs(bw)), h = std::max(std::abs(fh), std::abs(bh));
        return w * h < double(kFuzzPixels) ? int64_t(w * h) : -1;
    }
    if (uint32_t(I32(b, 0)) == 0x9AC6CDD7u) {  // placeable WMF
        const int inch = uint16_t(I16(b, 14));
        if (inch == 0) return defPixels;
        const double w = std::abs(double(I16(b, 10)) - I16(b, 6)) * 96 / inch;
        const double h = std::abs(double(I16(b, 12)) - I16(b, 8)) * 96 / inch;
        return w * h < double(kFuzzPixels) ? int64_t(w * h) : -1;
    }
    return defPixels;
}

void RunMetafile(Span data) {
    EnsureApplication();
    QImage canvas(64, 48, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        PlayMetafile(data, painter, QRectF(0, 0, 64, 48));
    }
    if (MetafileCanvas(data, 64 * 48) < 0) return;
    DecodedImage img;
    if (ReadMetafile(data, 64, 48, 0xFFFFFF, img) == 0) CheckShape(img);
}

// Pixels a picture file would decode to, by the library's own guess and probes; -1 unknown.
int64_t ClaimedPixels(Span content) {
    using namespace isource;
    Source* s = ISOpenMemorySource(content.data(), content.size());
    if (!s) return -1;
    int32_t w = 0, h = 0, depth = 0, extra = 0, extra2 = 0;
    ResolutionRecord res;
    bool ok = false;
    switch (ISGuessFileType(s)) {
        case 1:
            ok = ISGetBMPDims(s, w, h, depth);
            break;
        case 3:
            ok = ISGetJPGDims(s, w, h, depth, res);
            break;
        case 4:
            ok = ISGetPNGDims(s, w, h, depth, extra, extra2, res);
            break;
        case 5:
            ok = ISGetPCXDims(s, w, h, depth);
            break;
        case 6:
            ok = ISGetTIFFDims(s, w, h, depth, res);
            break;
        case 7:
        case 8:
            ISCloseSource(s);
            return MetafileCanvas(content, 64 * 48);
        case 10:
            ok = ISGetPSDDims(s, w, h, extra);
            break;
        case 13:
            ok = ISGetWBMPDims(s, w, h);
            break;
        default:
            break;
    }
    // Names ending in .tga or .wbmp, and anything unknown, are probed as these.
    int32_t tw = 0, th = 0, td = 0, ww = 0, wh = 0;
    ISSeek(s, 0, 0);
    const int64_t tga = ISGetTGADims(s, tw, th, td) ? int64_t(tw) * th : 0;
    ISSeek(s, 0, 0);
    const int64_t wbmp = ISGetWBMPDims(s, ww, wh) ? int64_t(ww) * wh : 0;
    ISCloseSource(s);
    return std::max({ok ? int64_t(w) * h : 0, tga, wbmp});
}

// The whole road of a picture file: written to disk under a name whose extension the input's last
// byte picks (names steer the type guess), then read as the program reads every picture.
void RunFromFile(Span data) {
    if (data.empty()) return;
    static const char* const kExtensions[] = {".bmp", ".pcx", ".tga", ".wbmp", ".psd", ".wmf",
                                              ".emf", ".jpg", ".png", ".tif",  ".gif", ".dat"};
    const Span content = data.first(data.size() - 1);
    const int64_t claimed = ClaimedPixels(content);
    if (claimed < 0 || claimed > kFuzzPixels) return;
    EnsureApplication();
    static QTemporaryDir folder;
    const QString path = folder.path() + "/input" + kExtensions[data.back() % std::size(kExtensions)];
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        f.write(reinterpret_cast<const char*>(content.data()), qint64(content.size()));
    }
#if TY_FUZZ_HAVE_IMGX
    ImgX img;
    img.LetAttrib(ixaWMFDefWidth, 64);
    img.LetAttrib(ixaWMFDefHeight, 48);
    try {
        img.Import().FromFile(path);
        Check(img.Width() > 0);
    } catch (const ProgramError&) {
    }
#else
    using namespace isource;
    const QByteArray local = path.toUtf8();
    Source* s = ISOpenFileSource(local.constData());
    if (!s) return;
    int32_t w = 0, h = 0;
    std::vector<uint32_t> palette(256);
    Block b;
    switch (ISGuessFileType(s)) {
        case 1:
            b = ISReadBMP(s, w, h, 24, nullptr);
            break;
        case 3:
            b = ISReadJPG(s, w, h, 24);
            break;
        case 4:
            b = ISReadPNG(s, w, h, 8, palette.data());
            break;
        case 5:
            b = ISReadPCX(s, w, h, 8, palette.data());
            break;
        case 6:
            b = ISReadTIFF(s, w, h, 24, nullptr, 0);
            break;
        case 7:
        case 8:
            b = ISReadMetafileToRGB(local.constData(), w, h, 64, 48, 0xFFFFFF);
            break;
        case 10:
            b = ISReadPSD(s, w, h, 24, nullptr);
            break;
        case 13:
            b = ISReadWBMP(s, w, h, palette.data());
            break;
        default:
            b = ISReadTGA(s, w, h, 24, nullptr);
            break;
    }
    ISCloseSource(s);
#endif
}

const Target kTargets[] = {
    {"bmp", RunBmp},   {"pcx", RunPcx},      {"tga", RunTga},      {"wbmp", RunWbmp},
    {"psd", RunPsd},   {"wmf", RunMetafile}, {"emf", RunMetafile}, {"fromfile", RunFromFile},
    {"jpeg", RunJpeg}, {"png", RunPng},      {"tiff", RunTiff},
};

}  // namespace

std::span<const Target> Targets() { return kTargets; }

const Target* FindTarget(std::string_view name) {
    for (const Target& t : kTargets)
        if (name == t.name) return &t;
    return nullptr;
}

void EnsureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
#if TY_FUZZ_HAVE_IMGX
    static QApplication app(argc, argv);
#else
    static QGuiApplication app(argc, argv);
#endif
}

bool FromFileUsesImageObject() { return TY_FUZZ_HAVE_IMGX != 0; }

}  // namespace fuzz
