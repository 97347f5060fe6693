// Writing the image: picture files, memory files, picture objects, byte arrays, icons.

#include "src/imaging/ImgX_Export.h"

#include <cstring>
#include <limits>

#include "platform/common/ProgramError.h"
#include "platform/common/WholeFile.h"
#include "platform/isource/ISPixelOps.h"
#include "platform/isource/Internal.h"
#include "src/core/modCommon.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"

namespace {

// Hands the image's current buffer to the outside as a file, bytes in memory, a picture object, a
// byte array, an icon or a cursor. The file and memory roads each open a destination and pass it
// to f_WriteImage, which settles resolution, texts and depth for the format and calls the
// library's writer; the opener then closes the destination, also when the write throws. A change
// of depth made for a write is made on the image's own buffer and stays there afterwards. Errors
// are raised through the image and end the call.
const QString kToFile = QStringLiteral("ImgX.Export.ToFile");

// Without a "/" lastIndexOf gives -1, so mid starts at 0 and the whole text is kept; "a/b.png"
// gives "b.png".
QString FileNamePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// A plain range test, so it counts on the writable types being numbered in one run from ixtJPG to
// ixtWBMP. A type in the range without a case in f_WriteImage ends there as a library error.
bool IsWritableType(int32_t type) { return type >= ixtJPG && type <= ixtWBMP; }

// Room a memory destination gets besides the pixels: headers, tables and the text blocks.
constexpr int64_t kMemoryFileHeadroom = int64_t(64) << 10;

}  // namespace

void ImgX_Export::ToFile(const QString& imagePath, int32_t imageType, int32_t bitsPerPixel, bool replace) {
    ImgX& img = *GetImgX();
    // Cleared before the checks, so a call refused for its arguments does not go on showing the
    // reason of an earlier failure.
    writeErrno_ = 0;
    if (img.IsEmpty()) img.f_RaiseError(ErrNo::InvalidCall, kToFile, QStringLiteral("No Image Data"));
    if (bitsPerPixel != 24 && bitsPerPixel != 8 && bitsPerPixel != 0)
        img.f_RaiseError(ErrNo::InvalidCall, kToFile, QStringLiteral("Invalid BitsPerPixel Property"));
    // A type that has no writer is refused before anything is opened, so no empty file appears.
    if (!IsWritableType(imageType))
        img.f_RaiseError(ErrNo::InvalidCall, kToFile, QStringLiteral("Invalid Image Type Parameter"));
    const QString path = imagePath.trimmed();
    // The destination writes beside the path and puts the file in place only when it is closed
    // after a complete write, proved whole on the disk.
    isource::Dest* dest = isource::ISOpenFileDest(path.toUtf8().constData(), replace);
    if (!dest) {
        // Must be fetched before the raise, which does not return; WriteErrno and
        // WriteFailureReason read it afterwards.
        writeErrno_ = isource::ISGetFileDestError();
        img.f_RaiseLibraryError(kToFile);
    }
    try {
        f_WriteImage(dest, imageType, bitsPerPixel);
    } catch (...) {
        // Whatever stopped the write, closing keeps no half-written file.
        isource::internal::DestFailed(dest);
        isource::ISCloseDest(dest);
        // Read after the close, so that the closing has had its say too. The rethrow below passes
        // on the error that stopped the write, not one from the close.
        writeErrno_ = isource::ISGetFileDestError();
        throw;
    }
    // The writer's success is not yet the file's: the close can still fail, and then the export
    // counts as failed.
    if (!isource::ISCloseDest(dest)) {
        writeErrno_ = isource::ISGetFileDestError();
        img.f_RaiseLibraryError(kToFile);
    }
    // Reached only once the file is in place, so a failed export keeps the previous last-file
    // attributes and the image's changed mark.
    img.f_SetReadOnlyAttrib(ixaLastFilePath, path);
    img.f_SetReadOnlyAttrib(ixaLastFileName, FileNamePart(path));
    img.f_SetReadOnlyAttrib(ixaLastFileType, QString::number(imageType));
    img.LetIsChanged(false);
}

QString ImgX_Export::WriteFailureReason() const {
    return writeErrno_ ? common::WriteFailureReason(writeErrno_) : QString();
}

// Works on a block sized for the worst case and copies out what was written. The caller's buffer
// is assigned in the last step, so a failure leaves its old contents; unlike ToFile, the last-file
// attributes and the changed mark are not touched.
void ImgX_Export::ToMemoryFile(std::vector<uint8_t>& buffer, int32_t imageType, int32_t bitsPerPixel) {
    ImgX& img = *GetImgX();
    const QString source = QStringLiteral("ImgX.Export.ToMemoryFile");
    if (img.IsEmpty()) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("No Image Data"));
    if (imageType < 1 || (imageType > 6 && imageType != 9))
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Image Type Parameter"));
    if (bitsPerPixel != 24 && bitsPerPixel != 8 && bitsPerPixel != 0)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid BitsPerPixel Property"));
    // Six bytes a pixel hold any of these formats, with room for headers and texts on top, so
    // that small pictures fit too; the size is computed in 64 bits.
    int64_t textBytes = 0;
    // Two bytes for each UTF-16 unit of key and text, plus 16 a block: a key of 5 and a text of 10
    // add 46 bytes.
    for (const auto& block : img.TextBlocks())
        textBytes += 2 * (block->Key().size() + block->Text().size()) + 16;
    // A 100 x 100 picture without texts gets 60,000 + 65,536 = 125,536 bytes. One of 20,000 x
    // 20,000 would need over 2,400,000,000, more than a 32-bit size holds, and ends as Out Of
    // Memory without an attempt to allocate.
    const int64_t bytes = int64_t(img.Width()) * img.Height() * 6 + kMemoryFileHeadroom + textBytes;
    isource::Block block = bytes <= int64_t(std::numeric_limits<int32_t>::max())
                               ? isource::Block::Allocate(size_t(bytes), true)
                               : isource::Block();
    if (!block) img.f_RaiseError(ImgXErr::OutOfMemory, source, QStringLiteral("Out Of Memory"));
    isource::Dest* dest = isource::ISOpenMemoryDest(block.data(), block.size());
    if (!dest) img.f_RaiseLibraryError(source);
    try {
        f_WriteImage(dest, imageType, bitsPerPixel);
    } catch (const ProgramError& e) {
        isource::ISCloseDest(dest);
        // f_WriteImage names ToFile as the source of its errors; the number and description are
        // kept and this method's name is put in its place.
        img.f_RaiseFailure(e.Number, source, e.Description);
    } catch (...) {
        isource::ISCloseDest(dest);
        throw;
    }
    // The size has to be asked while the destination is still open; the bytes lie in block, which
    // outlasts the close.
    const size_t size = isource::ISGetSize(dest);
    isource::ISCloseDest(dest);
    if (size < 1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("No bytes were written to the buffer."));
    buffer.assign(block.data(), block.data() + size);
}

// Works in two steps: the first switch prepares what the format needs, the second part brings the
// buffer to 8 or 24 bits and picks the writer. bitsPerPixel is a reference because 0 is replaced
// by a real depth on the way, in the caller's variable too. The destination is left open for the
// caller.
void ImgX_Export::f_WriteImage(isource::Dest* dest, int32_t imageType, int32_t& bitsPerPixel) {
    ImgX& img = *GetImgX();
    isource::ResolutionRecord res;
    int32_t compression = 0;
    const int32_t dpiX = img.Attrib(ixaDotsPerInchX).toInt(), dpiY = img.Attrib(ixaDotsPerInchY).toInt();
    switch (imageType) {
        case ixtTIF: {
            res = {dpiX, dpiY, 2};
            static constexpr int32_t codes[4] = {1, 7, 32773, 32946};
            // The attribute is an index into codes: 2 gives 32773. Anything outside 0 to 3 gives 0
            // instead of reading past the table.
            const int32_t c = img.Attrib(ixaTIFCompression).toInt();
            compression = c >= 0 && c <= 3 ? codes[c] : 0;
            break;
        }
        case ixtPNG: {
            // PNG stores dots per metre, so dots per inch are multiplied by the inches in a metre:
            // 96 x 39.370078 = 3779.53, stored as 3780.
            res = {modCommon::RoundToLong(dpiX * 39.370078), modCommon::RoundToLong(dpiY * 39.370078), 1};
            // The library keeps its output texts apart from any destination, so those of an
            // earlier write must go before this image's are added.
            isource::ISClearPNGOutputText();
            int n = 0;
            for (const auto& block : img.TextBlocks()) {
                // Counts blocks with a key as well, so a keyless third block gets the key "3"
                // whatever the first two have.
                ++n;
                const QString key = block->Key().isEmpty() ? QString::number(n) : block->Key();
                isource::ISAddPNGOutputText(block->Text().toUtf8().constData(), key.toUtf8().constData(),
                                            block->Text().size() > 1000 ? -1 : 0);
            }
            break;
        }
        case ixtJPG: {
            res = {dpiX, dpiY, 1};
            isource::ISClearJPGOutputText();
            const bool withKeys = img.Attrib(ixaJPGCommentKeys).toBool();
            for (const auto& block : img.TextBlocks()) {
                // With keys on, key "Title" and text "Sea" become "Title: Sea"; a block without a
                // key gives its text alone, with no stray colon.
                const QString comment = withKeys && !block->Key().isEmpty()
                                            ? block->Key() + QStringLiteral(": ") + block->Text()
                                            : block->Text();
                isource::ISAddJPGOutputText(comment.toUtf8().constData());
            }
            isource::ISSetJPGDCT(img.Attrib(ixaJPGDCT).toInt());
            // JPG does not follow the image's own depth: an 8-bit picture is written in colour
            // unless the caller asks for 8, which gives greys.
            if (bitsPerPixel == 0) bitsPerPixel = 24;
            break;
        }
        case ixtWBMP: {
            // Entry 0 stays black and entry 1 is made white; the best fit below is limited to
            // these two.
            ImgX_Buffer::PaletteTable twoColours{};
            twoColours[1] = 0xFFFFFF;
            // The 24-bit copy must be taken before the buffer goes to 8 bits, because the best fit
            // reads the full colours from it and writes indexes over the buffer's pixels. The
            // image itself, not just the file, is left in two colours.
            auto duplicate = img.f_Buffer().Copy(true, 24);
            img.f_Buffer().ChangeColorDepth(8, false);
            if (duplicate)
                isource::ISRGBTo8BitBestFit(duplicate->Pointer(), duplicate->Width(), duplicate->Height(),
                                            img.f_Buffer().Pointer(), 2, twoColours.data());
            img.f_Buffer().LetPalette(twoColours);
            img.f_Buffer().Refresh();
            // Whatever depth was asked for, the 8-bit branch has to be taken: the 24-bit one has
            // no case for this type.
            bitsPerPixel = 8;
            break;
        }
        default:
            break;
    }

    img.f_StartProgress(kToFile, QStringLiteral("Writing image."));
    ImgX_Buffer& buf = img.f_Buffer();
    if (bitsPerPixel == 0) bitsPerPixel = buf.ColorDepth();
    const bool jpgOption = img.Attrib(ixaJPGOption).toBool();
    const int32_t quality = img.Attrib(ixaJPGQuality).toInt();
    const double pngValue = img.Attrib(ixaPNGValue).toDouble();
    const int32_t pngOption = img.Attrib(ixaPNGOption).toBool() ? 1 : 0;
    const int32_t bmpOption = img.Attrib(ixaBMPOption).toBool() ? 1 : 0;
    // Stays false when neither switch has a case for the type, which then ends as a library error
    // like a failed writer.
    bool ok = false;
    // WMF and EMF have cases only in the 24-bit branch, so a request for 8 bits is written at 24
    // for them.
    if (bitsPerPixel == 8 && imageType != ixtWMF && imageType != ixtEMF) {
        std::unique_ptr<ImgX_Buffer> grey;
        if (imageType == ixtJPG) {
            grey = std::make_unique<ImgX_Buffer>();
            if (!grey->Allocate(buf.Width(), buf.Height(), 8))
                img.f_RaiseError(ImgXErr::OutOfMemory, kToFile, QStringLiteral("Out Of Memory"));
            // The greys are worked out from full colours, so this has to come before the buffer is
            // reduced to 8 bits below.
            buf.ChangeColorDepth(24, true);
            isource::ISRGBToGrayScale8Bit(buf.Pointer(), buf.Width(), buf.Height(), grey->Pointer());
        }
        buf.ChangeColorDepth(8, true);
        // Palette, size and pointer are taken after the change of depth, so that they describe the
        // 8-bit pixels the writers get.
        const ImgX_Buffer::PaletteTable palette = buf.Palette();
        const int32_t w = buf.Width(), h = buf.Height();
        const uint8_t* px = buf.Pointer();
        switch (imageType) {
            case ixtJPG:
                ok = isource::ISWriteJPG(dest, grey->Pointer(), w, h, quality, jpgOption, 8, res);
                break;
            case ixtPNG:
                // A row is w bytes here, one palette index a pixel; the 24-bit call passes w * 3,
                // so a width of 100 gives 100 or 300.
                ok = isource::ISWritePNG(dest, px, w, h, w, 8, 256, palette.data(), 3, pngValue, pngOption,
                                         res);
                break;
            case ixtTIF:
                ok = isource::ISWriteTIFF(dest, px, w, h, 8, palette.data(), compression, res);
                break;
            case ixtPCX:
                ok = isource::ISWritePCX(dest, px, w, h, 8, palette.data());
                break;
            case ixtTGA:
                ok = isource::ISWriteTGA(dest, px, w, h, 8, palette.data());
                break;
            case ixtBMP:
                ok = isource::ISWriteBMP(dest, px, w, h, 8, 256, palette.data(), bmpOption);
                break;
            case ixtPSD:
                ok = isource::ISWritePSD(dest, px, w, h, 8, palette.data());
                break;
            case ixtWBMP:
                ok = isource::ISWriteWBMP(dest, px, w, h);
                break;
            default:
                break;
        }
    } else {
        buf.ChangeColorDepth(24, true);
        const int32_t w = buf.Width(), h = buf.Height();
        const uint8_t* px = buf.Pointer();
        switch (imageType) {
            case ixtJPG:
                ok = isource::ISWriteJPG(dest, px, w, h, quality, jpgOption, 24, res);
                break;
            case ixtPNG:
                ok = isource::ISWritePNG(dest, px, w, h, w * 3, 8, 0, nullptr, 2, pngValue, pngOption, res);
                break;
            case ixtTIF:
                ok = isource::ISWriteTIFF(dest, px, w, h, 24, nullptr, compression, res);
                break;
            case ixtPCX:
                ok = isource::ISWritePCX(dest, px, w, h, 24, nullptr);
                break;
            case ixtTGA:
                ok = isource::ISWriteTGA(dest, px, w, h, 24, nullptr);
                break;
            case ixtBMP:
                ok = isource::ISWriteBMP(dest, px, w, h, 24, 0, nullptr, bmpOption);
                break;
            case ixtWMF:
                ok = isource::ISWriteRGBToWMF(dest, px, w, h, img.Attrib(ixaWMFOption).toBool() ? 1 : 0);
                break;
            case ixtEMF:
                ok = isource::ISWriteRGBToEMF(dest, px, w, h);
                break;
            case ixtPSD:
                ok = isource::ISWritePSD(dest, px, w, h, 24, nullptr);
                break;
            default:
                break;
        }
    }
    // Comes before ok is looked at, so the progress is ended for a writer that failed as well.
    img.f_EndProgress();
    if (!ok) img.f_RaiseLibraryError(kToFile);
}

gdi::Picture ImgX_Export::ToPicture() {
    ImgX& img = *GetImgX();
    if (img.IsEmpty())
        img.f_RaiseError(ErrNo::InvalidCall, QStringLiteral("ImgX.Export.ToPicture"),
                         QStringLiteral("No Image Data"));
    return img.f_Picture();
}

void ImgX_Export::ToByteArray(ImgXByteArray& buffer) {
    ImgX& img = *GetImgX();
    const QString source = QStringLiteral("ImgX.Export.ToByteArray");
    if (img.IsEmpty()) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("No Image Data"));
    const int32_t w = img.Width(), h = img.Height();
    // Each factor is widened before multiplying: 30,000 x 30,000 x 3 is 2,700,000,000, beyond a
    // signed 32-bit number.
    const size_t bytes = size_t(w) * size_t(h) * 3;
    // The memory is had before the picture changes depth, and filled once, by the copy.
    PixelBytes data;
    try {
        data.reserve(bytes);
    } catch (const std::bad_alloc&) {
        img.f_RaiseFailure(ErrNo::OutOfMemory, source, QStringLiteral("Out of memory"));
    }
    img.f_Buffer().ChangeColorDepth(24, true);
    // Fetched after the change of depth, since the copy below reads three bytes for every pixel in
    // one unbroken stretch.
    const uint8_t* pixels = img.f_Buffer().Pointer();
    data.assign(pixels, pixels + bytes);
    // Both ends of a bound count: a picture of 4 x 2 gives 0 to 2, 0 to 3 and 0 to 1, which is 3 x
    // 4 x 2 = 24 bytes.
    buffer.Bounds = {{0, 2}, {0, w - 1}, {0, h - 1}};
    buffer.Data = std::move(data);
}

gdi::Picture ImgX_Export::ToIcon(int32_t width, int32_t height, bool grayScale) {
    ImgX& img = *GetImgX();
    if (img.IsEmpty())
        img.f_RaiseError(ErrNo::InvalidCall, QStringLiteral("ImgX.Export.ToIcon"),
                         QStringLiteral("No Image Data"));
    // Icons and cursors come from the same CreateIcon; false and a hot spot of 0, 0 ask for the
    // icon, while ToCursor passes true and the caller's hot spot.
    return img.f_Buffer().CreateIcon(width, height, false, 0, 0, grayScale);
}

gdi::Picture ImgX_Export::ToCursor(int32_t width, int32_t height, int32_t hotSpotX, int32_t hotSpotY,
                                   bool grayScale) {
    ImgX& img = *GetImgX();
    if (img.IsEmpty())
        img.f_RaiseError(ErrNo::InvalidCall, QStringLiteral("ImgX.Export.ToCursor"),
                         QStringLiteral("No Image Data"));
    return img.f_Buffer().CreateIcon(width, height, true, hotSpotX, hotSpotY, grayScale);
}
