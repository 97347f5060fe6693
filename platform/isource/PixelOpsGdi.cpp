// Bitmaps, palettes and device contexts of the drawing layer to and from the library's pixels.

#include <QImage>
#include <algorithm>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PixelImage.h"
#include "platform/isource/PixelOpsInternal.h"

namespace isource {

using internal::FailBlock;
using pixelops::CheckSize;
using pixelops::ForRows;

namespace {

// Copies RGB rows of the library into RGB32 rows of an image (rows of `stride` bytes at `bits`).
bool RgbToImageRows(const uint8_t* pixels, int64_t width, int64_t height, uint8_t* bits, int64_t stride) {
    // Source rows are packed at width * 3 bytes without padding, whereas image rows are stride
    // bytes apart, so the two offsets are computed separately. qRgb also sets the alpha byte to
    // 255.
    return ForRows(height, width * 4, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* p = pixels + y * width * 3;
            QRgb* out = reinterpret_cast<QRgb*>(bits + y * stride);
            for (int64_t x = 0; x < width; ++x, p += 3) out[x] = qRgb(p[0], p[1], p[2]);
        }
    });
}

// The rectangle (x, y, width, height) of an RGB32 image as library pixels, black outside it.
Block ImageRectToRgb(const QImage& image, int64_t x, int64_t y, int64_t width, int64_t height) {
    // Callers must have checked the size already, and the image must store 32-bit QRgb pixels,
    // because the rows are read through that type.
    Block out = Block::Allocate(size_t(width * height * 3));
    if (!out) return FailBlock(kErrOutOfMemory);
    const int64_t iw = image.width(), ih = image.height();
    // Columns x0 up to x1 are those that fall inside the image. With x = -2, width 5 and an image
    // 4 wide, they are 2 to 4 and read source columns 0 to 2. Using x0 as the lower limit for x1
    // gives an empty range when nothing overlaps.
    const int64_t x0 = std::clamp<int64_t>(-x, 0, width);
    const int64_t x1 = std::clamp<int64_t>(iw - x, x0, width);
    uint8_t* dst = out.data();
    // constBits doesn't detach the image, so shared pixel data isn't copied just to be read.
    const uint8_t* bits = image.constBits();
    const int64_t stride = image.bytesPerLine();
    bool ok = ForRows(height, width * 4, [&](int64_t r0, int64_t r1, int) {
        for (int64_t r = r0; r < r1; ++r) {
            uint8_t* o = dst + r * width * 3;
            // Clearing the row first makes every pixel outside the image black, including whole
            // rows skipped by the test below.
            std::memset(o, 0, size_t(width) * 3);
            const int64_t sy = y + r;
            if (sy < 0 || sy >= ih) continue;
            const QRgb* s = reinterpret_cast<const QRgb*>(bits + sy * stride);
            for (int64_t c = x0; c < x1; ++c) {
                const QRgb v = s[x + c];
                o[c * 3] = uint8_t(qRed(v));
                o[c * 3 + 1] = uint8_t(qGreen(v));
                o[c * 3 + 2] = uint8_t(qBlue(v));
            }
        }
    });
    if (!ok) return Block{};
    return out;
}

}  // namespace

HBITMAP ISRGBToHBITMAP(const uint8_t* pixels, int32_t width, int32_t height, const HPALETTE& palette,
                       HDC dc) {
    if (!pixels) {
        internal::SetLastError(kErrBadParameter);
        return nullptr;
    }
    if (!CheckSize(width, height)) return nullptr;
    QImage image = gdi::NewRgb32Image(width, height);
    if (image.isNull()) {
        internal::SetLastError(kErrOutOfMemory);
        return nullptr;
    }
    if (!RgbToImageRows(pixels, width, height, image.bits(), image.bytesPerLine())) return nullptr;
    return std::make_shared<gdi::BitmapObject>(std::move(image));
}

HBITMAP ISDIBToHBITMAP(const void* packedDIB, const HPALETTE& palette, HDC dc) {
    int32_t width = 0, height = 0;
    Block rgb = ISDIBToRGB(packedDIB, width, height);
    // ISDIBToRGB has already reported the failure, so no further code is set here.
    if (!rgb) return nullptr;
    // The pixels are copied into the new image, so the temporary block can be released on return.
    return ISRGBToHBITMAP(rgb.data(), width, height, palette, dc);
}

Block ISHBITMAPToRGB(const HBITMAP& bitmap, int32_t& width, int32_t& height, HDC dc,
                     const HPALETTE& palette) {
    if (!bitmap || bitmap->image.isNull()) return FailBlock(kErrBadParameter);
    const QImage& image = bitmap->image;
    if (!CheckSize(image.width(), image.height())) return Block{};
    Block out = ImageRectToRgb(image, 0, 0, image.width(), image.height());
    if (!out) return out;
    // Width and height are set last and stay untouched on failure.
    width = image.width();
    height = image.height();
    return out;
}

HPALETTE ISRGBQUADToHPALETTE(const uint32_t* table, int32_t entries) {
    if (!table || entries < 1 || entries > 256) {
        internal::SetLastError(kErrBadParameter);
        return nullptr;
    }
    auto palette = std::make_shared<PaletteObject>();
    palette->entries.reserve(size_t(entries));
    // Only the three colour bytes are kept; the reserved top byte is cleared, as in the tables
    // IS8BitToDIB2 writes.
    for (int32_t i = 0; i < entries; ++i) palette->entries.push_back(table[i] & 0xFFFFFFu);
    return palette;
}

// The rectangle may lie partly or wholly outside the target. The result still has the requested
// size, with black where there is no image.
Block ISDCToRGB(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!dc) return FailBlock(kErrBadParameter);
    if (!CheckSize(width, height)) return Block{};
    gdi::Target* target = dc->target();
    QImage* image = target ? target->Image() : nullptr;
    // A context without a target, or whose target has no image, has no pixels to read and gives
    // kErrDeviceContext.
    if (!image || image->isNull()) return FailBlock(kErrDeviceContext);
    if (image->format() != QImage::Format_RGB32) {
        // Other formats are converted into a temporary copy, which leaves the target's own image
        // unchanged. An RGB32 image is read in place.
        QImage copy = image->convertToFormat(QImage::Format_RGB32);
        return ImageRectToRgb(copy, x, y, width, height);
    }
    return ImageRectToRgb(*image, x, y, width, height);
}

}  // namespace isource
