// The support object: file type probes, colours, GUIDs and versions.

#include "src/imaging/ImgX_Support.h"

#include <sys/mman.h>

#include <QUuid>
#include <cmath>
#include <mutex>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/imaging/Globals.h"

namespace {

// Supplies what image objects need besides their own pixels: colour conversion between OLE, RGB
// and HSL bytes, the type and size of picture files, a screen-sized drawing surface, GUIDs and
// version texts. GetImageInfo opens and closes a file and leaves the probing to ImageInfoOfSource,
// which picks a format and reads its header. ExtractRGB and ExtractHSL go through TranslateColor
// and turn its -1 into an error. The screen context and the library version are made on first use
// and kept in the object, while the black pixels behind the screen are shared between objects
// under a lock.
constexpr int kVersionMajor = 1, kVersionMinor = 0, kVersionRevision = 0;

// Scales 0 to 1 onto a byte in steps of 1/256: 0.5 gives 128. 1.0 would give 256, which does not
// fit a byte, so it is held at 255.
uint8_t HSLByte(float v) {
    const double r = std::nearbyint(double(v) * 256.0);
    return r > 255 ? 255 : uint8_t(r);
}

}  // namespace

ImgX_Support::ImgX_Support() = default;

namespace {

// One black surface of the screen's size, shared by the image objects: QImage copies on write, so
// an object pays for a surface of its own only once it draws on it. The shared one lies in fresh
// anonymous memory, which reads as zeros (black) and takes real pages only where it is touched:
// an object that merely needs the screen's resolution costs nothing.
QImage BlackScreen(int width, int height) {
    static std::mutex lock;
    static QImage shared;
    std::lock_guard<std::mutex> guard(lock);
    // A changed size replaces the shared surface; images handed out earlier keep the old memory
    // alive through their own references.
    if (shared.width() != width || shared.height() != height) {
        // Four bytes per pixel, matching the stride given to QImage below: 1920 by 1080 takes
        // 8294400 bytes. ScreenDC passes at least 1 by 1, since mmap refuses a length of 0.
        const size_t bytes = size_t(width) * size_t(height) * 4;
        void* zeros = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (zeros == MAP_FAILED) {
            // An ordinary image does the same job, but filling it takes all its memory at once.
            shared = QImage(width, height, QImage::Format_RGB32);
            shared.fill(Qt::black);
        } else {
            // munmap needs the length as well as the address, so both travel to the cleanup
            // function, which QImage calls when the last image sharing the memory is gone.
            struct Mapping {
                void* start;
                size_t bytes;
            };
            shared = QImage(
                static_cast<uchar*>(zeros), width, height, qsizetype(width) * 4, QImage::Format_RGB32,
                [](void* info) {
                    auto* m = static_cast<Mapping*>(info);
                    ::munmap(m->start, m->bytes);
                    delete m;
                },
                new Mapping{zeros, bytes});
        }
    }
    // The static keeps a reference of its own, so the caller's image is shared and its first write
    // detaches it; the common pixels stay black.
    return shared;
}

}  // namespace

gdi::HDC ImgX_Support::ScreenDC() {
    // Made once and then kept, so a later change of the screen size does not reach this context.
    if (screenDC_) return screenDC_.get();
    // A surface with the screen's size that drawing and captures use.
    const ui::ScreenMetrics m = ui::Screen();
    screenImage_ = BlackScreen(std::max(m.WidthPixels, 1), std::max(m.HeightPixels, 1));
    // The context is given the address of screenImage_, so the image is assigned first and, being
    // declared before screenDC_, is destroyed after it. An inch has 1440 twips: 15 twips per pixel
    // give 96 dots per inch.
    screenDC_ = gdi::DeviceContext::ForImage(&screenImage_, 1440 / std::max(m.TwipsPerPixelX, 1));
    return screenDC_.get();
}

ImgX_Support::~ImgX_Support() = default;

int32_t ImgX_Support::TranslateColor(uint32_t color, int32_t palette) {
    gdi::COLORREF out = 0;
    if (!gdi::OleTranslateColor(color, out)) return -1;
    return int32_t(out);
}

int32_t ImgX_Support::GetImageInfo(const QString& fileName, int32_t& W, int32_t& H, int32_t& BitDepth,
                                   int32_t& Pages) {
    isource::Source* source = isource::ISOpenFileSource(fileName.toUtf8().constData());
    if (!source) {
        int32_t err = ImgXGlobals::LastISError();
        // The bare base value names no particular error, so the file-open error takes its place
        // and supplies the text.
        if (err == ImgXGlobals::kISErrorBase) err = ImgXGlobals::kISErrorBase + isource::kErrFileOpen;
        throw ProgramError(err, ImgXGlobals::ISErrorText(err), QStringLiteral("GetImageInfo()"));
    }
    const int32_t result = ImageInfoOfSource(source, fileName, W, H, BitDepth, Pages);
    isource::ISCloseSource(source);
    return result;
}

int32_t ImageInfoOfSource(isource::Source* source, const QString& fileName, int32_t& W, int32_t& H,
                          int32_t& BitDepth, int32_t& Pages) {
    Pages = 1;
    const QString tail = fileName.right(4).toUpper();
    int32_t guess = 0;
    // For these two endings the name decides and the contents are not consulted. For other names
    // the contents come first, and the ending counts only when they give 0.
    if (tail != QLatin1String(".TGA") && tail != QLatin1String("WBMP")) {
        guess = isource::ISGuessFileType(source);
        // Brings two of the library's codes into the numbering of the table below, where 9 is PSD
        // and 10 is WBMP.
        if (guess == 10)
            guess = 9;
        else if (guess == 13)
            guess = 10;
    }
    if (guess == 0) {
        static const std::pair<const char*, int32_t> byTail[] = {
            {".BMP", 1}, {".GIF", 2}, {".JPG", 3}, {".PNG", 4}, {".PCX", 5}, {".TIF", 6},
            {"TIFF", 6}, {".WMF", 7}, {".EMF", 8}, {".PSD", 9}, {"WBMP", 10}};
        // .TGA and unknown endings are not in the table; they keep 0 and end at the TGA probe in
        // the default branch.
        for (const auto& [t, g] : byTail) {
            if (tail == QLatin1String(t)) guess = g;
        }
    }
    // Guessing may have moved the read position, and the probes need the start of the file.
    isource::ISSeek(source, 0, 0);
    // The answer has a numbering different from guess: JPEG is 3 there and 1 here, BMP is 1 there
    // and 6 here.
    int32_t result = 0;
    isource::ResolutionRecord res;
    int32_t extra1 = 0, extra2 = 0;
    switch (guess) {
        case 1:
            if (isource::ISGetBMPDims(source, W, H, BitDepth)) result = 6;
            break;
        case 2:
            break;
        case 3:
            if (isource::ISGetJPGDims(source, W, H, BitDepth, res)) result = 1;
            break;
        case 4:
            if (isource::ISGetPNGDims(source, W, H, BitDepth, extra1, extra2, res)) {
                result = 2;
                // Replaces the depth just read: 8 when extra1 is 3, otherwise 24.
                BitDepth = extra1 == 3 ? 8 : 24;
            }
            break;
        case 5:
            if (isource::ISGetPCXDims(source, W, H, BitDepth)) result = 4;
            break;
        case 6:
            if (isource::ISGetTIFFDims(source, W, H, BitDepth, res)) {
                result = 3;
                // Reading the dimensions moved the position, so the page count starts again from
                // the beginning.
                isource::ISSeek(source, 0, 0);
                Pages = isource::ISGetTIFFPageCount(source);
            }
            break;
        case 7:
        case 8:
            // No header is read for these two, so W, H and BitDepth keep the values the caller
            // passed in.
            result = 7;
            break;
        case 9:
            BitDepth = 0;
            if (isource::ISGetPSDDims(source, W, H, extra1)) result = 9;
            break;
        case 10:
            BitDepth = 1;
            if (isource::ISGetWBMPDims(source, W, H)) result = 10;
            break;
        default:
            if (isource::ISGetTGADims(source, W, H, BitDepth)) result = 5;
            break;
    }
    // A probe may have written some values before it failed, so all four are cleared together.
    if (result == 0) W = H = BitDepth = Pages = 0;
    return result;
}

QString ImgX_Support::CreateGUID() {
    const QUuid id = QUuid::createUuid();
    if (id.isNull()) return {};
    return id.toString(QUuid::WithBraces).toUpper();
}

void ImgX_Support::ExtractRGB(uint32_t color, uint8_t& R, uint8_t& G, uint8_t& B) {
    const int32_t c = TranslateColor(color, 0);
    if (c == -1)
        throw ProgramError(ErrNo::InvalidCall, QStringLiteral("Bad Color Parameter"),
                           QStringLiteral("ImgX_ExtractRGB"));
    // Red lies in the lowest byte: 0x00FF8040 gives R 0x40, G 0x80 and B 0xFF.
    R = uint8_t(c & 0xFF);
    G = uint8_t((c >> 8) & 0xFF);
    B = uint8_t((c >> 16) & 0xFF);
}

void ImgX_Support::ExtractHSL(uint32_t color, uint8_t& H, uint8_t& S, uint8_t& L) {
    const int32_t c = TranslateColor(color, 0);
    if (c == -1)
        throw ProgramError(ErrNo::InvalidCall, QStringLiteral("Bad Color Parameter"),
                           QStringLiteral("ImgX_ExtractHSL"));
    RGBtoHSL(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), H, S, L);
}

void ImgX_Support::RGBtoHSL(uint8_t R, uint8_t G, uint8_t B, uint8_t& H, uint8_t& S, uint8_t& L) {
    float h = 0, s = 0, l = 0;
    ImgXGlobals::RGBtoHSLValues(R, G, B, h, s, l);
    // The hue arrives as a position on a circle of length 6 and may be negative. A hue of 2 gives
    // 85; -1 gives -42.5, rounded to -42 and wrapped to 214.
    double hb = std::nearbyint(double(h) * 255.0 / 6.0);
    if (hb < 0) hb += 256;
    H = uint8_t(int(hb) & 0xFF);
    S = HSLByte(s);
    L = HSLByte(l);
}

void ImgX_Support::HSLtoRGB(uint8_t H, uint8_t S, uint8_t L, uint8_t& R, uint8_t& G, uint8_t& B) {
    // Takes the byte back to the circle of length 6, with 5 and above moved below zero: 85 gives
    // about 1.99, and 214 gives about 5.02 and so -0.98.
    float h = float(H) * 6.0f / 256.0f;
    if (h >= 5) h -= 6;
    ImgXGlobals::HSLtoRGBBytes(h, S / 256.0f, L / 256.0f, R, G, B);
}

QString ImgX_Support::ImgSourceVersion() {
    if (!libraryVersion_.isEmpty()) return libraryVersion_;
    char buffer[256] = {};
    try {
        isource::ISGetDLLVersion(buffer);
    } catch (...) {
        // Nothing is cached on a failure, so the next call asks the library again.
        return {};
    }
    // Makes sure the text ends inside the buffer, whatever the library wrote.
    buffer[255] = 0;
    libraryVersion_ = QString::fromUtf8(buffer);
    return libraryVersion_;
}

QString ImgX_Support::ImgXVersion() const {
    return QString::number(kVersionMajor) + QLatin1Char('.') + QString::number(kVersionMinor) +
           QLatin1Char('.') + QString::number(kVersionRevision);
}
