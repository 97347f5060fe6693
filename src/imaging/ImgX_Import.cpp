// Reading picture files into the image: type probe, the common reader, resolution and texts.

#include "src/imaging/ImgX_Import.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/common/ProgramError.h"
#include "src/core/modCommon.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Buffer.h"
#include "src/imaging/ImgX_Support.h"

namespace {

// Reads pictures on two separate roads. ReadPictureInBackground decodes a PNG or JPG into a
// QImage, works without an ImgX and answers failure with false. FromFile and FromMemoryFile check
// their arguments, open a library source and hand it to f_ReadImage, which decodes by type into a
// new buffer, closes the source, sets resolution and texts and commits the buffer to the image.
// Until that commit the old pixels stay, so a failed decode does not cost the picture.
const QString kFromFile = QStringLiteral("ImgX.Import.FromFile");

// The file name part of a path: the text after its last "/", the whole text when it has none.
QString FileNamePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A text block of the library: its bytes up to the first NUL.
QString BlockText(const isource::Block& block) {
    if (block.empty()) return {};
    const auto* p = reinterpret_cast<const char*>(block.data());
    // Stops at the block's end when there is no NUL, so the library's text need not be terminated.
    size_t n = 0;
    while (n < block.size() && p[n] != 0) ++n;
    return QString::fromUtf8(p, qsizetype(n));
}

// A stored resolution times a factor, rounded; values no 32-bit number holds count as none.
int32_t ScaledDpi(int32_t value, double factor) {
    const double v = std::nearbyint(double(value) * factor);
    // A result of 0 makes f_ReadImage fall back to the screen's resolution. 3780 x 0.0254 = 96.01
    // gives 96; 2,000,000,000 x 2.54 does not fit and gives 0.
    if (!(v > 0) || v > double(std::numeric_limits<int32_t>::max())) return 0;
    return modCommon::RoundToLong(v);
}

// The depth a file of the type is read at: 8 bits where the file has a palette of its own.
int32_t ReadDepth(int32_t imageType, int32_t bitDepth) {
    switch (imageType) {
        case ixtJPG:
        case ixtTIF:
        case ixtWMF:
        case ixtPSD:
            return 24;
        case ixtWBMP:
            return 8;
        default:
            // 0 stands for a depth not known and is read at 24, as are 24 and 32; a depth of 4 is
            // read at 8. FromMemoryFile passes 0, so its PNG, PCX, TGA and BMP files come in at 24
            // bits even when they have a palette.
            return (bitDepth == 0 || bitDepth >= 24) ? 24 : 8;
    }
}

}  // namespace

bool ReadPictureInBackground(const QString& imagePath, QImage& picture) {
    // Has a name so that it lives until the function returns and covers the probe as well as the
    // decoding.
    const isource::ProgressQuiet quiet;
    const QString path = imagePath.trimmed();
    isource::Source* source = isource::ISOpenFileSource(path.toUtf8().constData());
    if (!source) return false;
    int32_t w = 0, h = 0, bitDepth = 0, pages = 0;
    const int32_t type = ImageInfoOfSource(source, path, w, h, bitDepth, pages);
    isource::Block pixels;
    int32_t depth = 24;
    ImgX_Buffer::PaletteTable palette{};
    // Any other type, or a picture without a size, leaves pixels empty and so ends in false after
    // the source is closed.
    if ((type == ixtPNG || type == ixtJPG) && w > 0 && h > 0) {
        // The probe has already read from the source, so decoding has to go back to its start.
        isource::ISSeek(source, 0, 0);
        // A negative depth is lifted to 0, which ReadDepth takes as unknown; left at -1 it would
        // be read at 8 bits.
        depth = ReadDepth(type, std::max(bitDepth, 0));
        if (type == ixtJPG)
            pixels = isource::ISReadJPG(source, w, h, 24, isource::JpgReadOptions{1, true});
        else
            pixels = isource::ISReadPNG(source, w, h, depth, depth == 8 ? palette.data() : nullptr,
                                        isource::PngReadOptions{true});
    }
    isource::ISCloseSource(source);
    if (pixels.empty()) return false;
    // Keeps the three colour bytes and clears the top one: 0xFF102030 becomes 0x00102030.
    for (uint32_t& entry : palette) entry &= 0xFFFFFF;
    isource::HPALETTE hpalette;
    const char* failed = nullptr;
    const gdi::HBITMAP bitmap =
        BitmapOfPixels(pixels.data(), w, h, depth, palette.data(), nullptr, hpalette, failed);
    if (!bitmap) return false;
    // The caller's picture is written here, after the last check, so a false answer leaves it as
    // it was.
    picture = bitmap->image;
    return true;
}

void ImgX_Import::FromFile(const QString& imagePath, int32_t page, const QString& undoText) {
    ImgX& img = *GetImgX();
    if (page < 1) img.f_RaiseError(ErrNo::InvalidCall, kFromFile, QStringLiteral("Invalid Page Parameter"));
    const QString path = imagePath.trimmed();
    int32_t w = 0, h = 0, bitDepth = 0, pages = 0;
    const int32_t type = img.Support().GetImageInfo(path, w, h, bitDepth, pages);
    if (type == ixtNone)
        img.f_RaiseError(ImgXErr::UnknownFormat, kFromFile, ImgXGlobals::ISErrorText(ImgXErr::UnknownFormat));
    // WMF may come without a size, because its reader is given the default width and height from
    // the image's attributes.
    if (type != ixtWMF && (w <= 0 || h <= 0))
        img.f_RaiseError(ErrNo::InvalidCall, kFromFile,
                         QStringLiteral("Image returns invalid width or height.  W=") + QString::number(w) +
                             QStringLiteral(" H=") + QString::number(h));
    // A page past the end means the last one: page 9 of 3 reads page 3. Only the TIF reader looks
    // at the page.
    if (page > pages) page = pages;
    isource::Source* source = nullptr;
    // The metafile reader takes the path itself, so for WMF the source stays null and f_ReadImage
    // tests it before each close.
    if (type != ixtWMF) {
        source = isource::ISOpenFileSource(path.toUtf8().constData());
        if (!source) img.f_RaiseLibraryError(kFromFile);
    }
    const QString undo = undoText.isEmpty() ? QStringLiteral("Open ") + FileNamePart(path) : undoText;
    f_ReadImage(source, page, type, path, bitDepth, undo);
    // Set after f_ReadImage has returned, so a failed read keeps the attributes of the file
    // before.
    img.f_SetReadOnlyAttrib(ixaLastFilePath, path);
    img.f_SetReadOnlyAttrib(ixaLastFileName, FileNamePart(path));
    img.f_SetReadOnlyAttrib(ixaLastFileType, QString::number(type));
}

void ImgX_Import::FromMemoryFile(const std::vector<uint8_t>& buffer, int32_t imageType,
                                 const QString& undoText) {
    ImgX& img = *GetImgX();
    const QString source = QStringLiteral("ImgX.Import.FromMemoryFile");
    if (imageType < 1 || (imageType > 6 && imageType != 9))
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Image Type Parameter"));
    if (buffer.size() < 2)
        img.f_RaiseError(
            5, source,
            QStringLiteral("Invalid Buffer.  Must be a zero-based one dimensional array containing an "
                           "in-memory image file."));
    isource::Source* memory = isource::ISOpenMemorySource(buffer.data(), buffer.size());
    if (!memory) img.f_RaiseLibraryError(source);
    // The caller's word for the type is taken without a probe; there is no path, and the page is
    // always the first.
    f_ReadImage(memory, 1, imageType, QString(), 0,
                undoText.isEmpty() ? QStringLiteral("Import Memory File") : undoText);
}

// Takes over the source, which the callers do not close again. The order matters: decode, end the
// progress, read the resolution from the same source, close it, and only then change the image.
void ImgX_Import::f_ReadImage(isource::Source* source, int32_t page, int32_t imageType,
                              const QString& imagePath, int32_t bitDepth, const QString& undoText) {
    ImgX& img = *GetImgX();
    if (bitDepth < 1) bitDepth = 0;
    // The library's input texts are not tied to a source, so those of an earlier file would
    // otherwise be added to this picture.
    if (imageType == ixtJPG) isource::ISClearJPGInputText();
    if (imageType == ixtPNG) isource::ISClearPNGInputText();
    try {
        // Starting the progress can throw, and the source has to be closed here because the caller
        // no longer looks after it.
        img.f_StartProgress(kFromFile, QStringLiteral("Reading image."));
    } catch (...) {
        if (source) isource::ISCloseSource(source);
        throw;
    }
    auto buffer = std::make_unique<ImgX_Buffer>();
    const int32_t depth = ReadDepth(imageType, bitDepth);
    ImgX_Buffer::PaletteTable palette{};
    // Null at 24 bits, so the same reader calls serve both depths.
    uint32_t* pal = depth == 8 ? palette.data() : nullptr;
    int32_t w = 0, h = 0;
    isource::Block pixels;
    switch (imageType) {
        case ixtJPG:
            pixels = isource::ISReadJPG(source, w, h, 24);
            break;
        case ixtPNG:
            pixels = isource::ISReadPNG(source, w, h, depth, pal);
            break;
        case ixtTIF:
            // Pages count from 1 here and from 0 in the library.
            pixels = isource::ISReadTIFF(source, w, h, 24, nullptr, page - 1);
            break;
        case ixtPCX:
            pixels = isource::ISReadPCX(source, w, h, depth, pal);
            break;
        case ixtTGA:
            pixels = isource::ISReadTGA(source, w, h, depth, pal);
            break;
        case ixtBMP:
            pixels = isource::ISReadBMP(source, w, h, depth, pal);
            break;
        case ixtWMF: {
            pixels = isource::ISReadMetafileToRGB(
                imagePath.toUtf8().constData(), w, h, img.Attrib(ixaWMFDefWidth).toInt(),
                img.Attrib(ixaWMFDefHeight).toInt(), img.Attrib(ixaWMFBackColor).toUInt());
            break;
        }
        case ixtPSD:
            pixels = isource::ISReadPSD(source, w, h, 24, nullptr);
            break;
        case ixtWBMP:
            pixels = isource::ISReadWBMP(source, w, h, pal);
            break;
        default:
            break;  // a type without a reader: no pixels
    }
    for (uint32_t& entry : palette) entry &= 0xFFFFFF;
    img.f_EndProgress();
    if (pixels.empty()) {
        if (source) isource::ISCloseSource(source);
        img.f_RaiseLibraryError(kFromFile);
    }

    isource::ResolutionRecord res;
    if (source) {
        // The decoder has moved through the source, and the header with the resolution is at its
        // start.
        isource::ISSeek(source, 0, 0);
        int32_t dw = 0, dh = 0, db = 0, colorType = 0, interlace = 0;
        if (imageType == ixtJPG) isource::ISGetJPGDims(source, dw, dh, db, res);
        if (imageType == ixtPNG) isource::ISGetPNGDims(source, dw, dh, db, colorType, interlace, res);
        if (imageType == ixtTIF) {
            isource::ISGetTIFFDims(source, dw, dh, db, res);
            // TIFF numbers its units 1 none, 2 inch, 3 centimetre; one less gives the 0, 1, 2 of
            // JPG, so both share the tests below.
            res.unit -= 1;
        }
        isource::ISCloseSource(source);
    }
    int32_t dpiX = res.x, dpiY = res.y;
    // PNG needs its own branch: its unit 1 is the metre, where unit 1 of the others is the inch
    // and needs no scaling.
    if (imageType == ixtPNG) {
        if (res.unit == 1)
            dpiX = ScaledDpi(res.x, 0.0254), dpiY = ScaledDpi(res.y, 0.0254);
        else
            dpiX = dpiY = 0;
    } else if (res.unit == 0) {
        dpiX = dpiY = 0;
    } else if (res.unit == 2) {
        // Dots per centimetre: 38 x 2.54 = 96.52 gives 97 per inch.
        dpiX = ScaledDpi(res.x, 2.54), dpiY = ScaledDpi(res.y, 2.54);
    }
    if (dpiX <= 0) dpiX = ImgX::ScreenDpiX();
    if (dpiY <= 0) dpiY = ImgX::ScreenDpiY();
    img.LetAttrib(ixaDotsPerInchX, dpiX);
    img.LetAttrib(ixaDotsPerInchY, dpiY);

    buffer->SetBuffer(std::move(pixels), w, h, depth);
    if (depth == 8) buffer->LetPalette(palette);

    // The old picture's texts go only now, when the new one has been decoded.
    img.TextBlocks().Clear();
    // Texts that the text block rules refuse are skipped; collecting them never fails the read.
    try {
        if (imageType == ixtPNG) {
            const int32_t count = isource::ISGetPNGInputTextCount();
            for (int32_t i = 0; i < count; ++i) {
                isource::Block key, text;
                int32_t compressed = 0;
                if (!isource::ISGetPNGInputText(i, key, text, compressed)) continue;
                try {
                    // The inner try lets a refused text drop out alone; the loop goes on with the
                    // next.
                    img.TextBlocks().Add(BlockText(key), BlockText(text));
                } catch (const ProgramError&) {
                }
            }
        }
        if (imageType == ixtJPG) {
            const int32_t count = isource::ISGetJPGInputTextCount();
            for (int32_t i = 0; i < count; ++i) {
                try {
                    // JPG comments have no key, so one exported as "Title: Sea" comes back as a
                    // text with an empty key.
                    img.TextBlocks().Add(QString(), BlockText(isource::ISGetJPGInputText(i)));
                } catch (const ProgramError&) {
                }
            }
        }
        img.f_CommitBuffer(std::move(buffer), undoText);
    } catch (...) {
        // From the texts on, the read has succeeded: a failing event handler does not undo it.
    }
    // Comes after the commit so that it has the last word: a picture just read counts as
    // unchanged.
    img.LetIsChanged(false);
}
