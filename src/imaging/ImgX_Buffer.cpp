// The image buffer: depth conversions, caches, icons and the raw pixel block.

#include "src/imaging/ImgX_Buffer.h"

#include <algorithm>
#include <cstring>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISPixelOps.h"
#include "platform/isource/Internal.h"
#include "src/core/modCommon.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgXBitmaps.h"
#include "src/imaging/ImgX_Support.h"

namespace {

// The palette as the library's entries (the top byte is not part of the colour).
QImage DrawingImage(const ImgX_Buffer& b, const ImgX_Buffer::PaletteTable& palette) {
    // A 24-bit buffer passes its palette too, but it is not read at that depth.
    return imgx_detail::ImageFromPixels(b.Pointer(), b.Width(), b.Height(), b.ColorDepth(), palette.data());
}

}  // namespace

// Works in 64 bits so that the products cannot overflow at the sizes a buffer can hold. A 100 x 50
// picture takes 5000 bytes at depth 8 and 15000 at any other depth. Callers test the result for
// being above 0 before they allocate.
int64_t ImgX_Buffer::BlockBytes(int64_t width, int64_t height, int32_t depth) {
    if (width < 1 || height < 1) return -1;
    if (width * height > isource::internal::kMaxPixels) return -1;
    return width * height * (depth == 8 ? 1 : 3);
}

// Both caches are derived from the pixels and the palette. SetBuffer and ChangeColorDepth call
// this before they put in a new block, so that neither cache outlives the pixels it was made from.
void ImgX_Buffer::DropCaches() {
    picture_.reset();
    dib_ = QImage();
}

void ImgX_Buffer::f_RaiseError(int32_t errNumber, const QString& source, const QString& description) {
    // An owned buffer raises through its image, which closes a progress run first but returns
    // normally for the library's success code. Code after a raise can therefore be reached, which
    // is why callers return explicitly. A working copy has no owner and throws whatever the number
    // is.
    if (ImgX* owner = GetImgX()) {
        owner->f_RaiseError(errNumber, source, description);
        return;
    }
    throw ProgramError(errNumber, description, source);
}

void ImgX_Buffer::f_MemoryStatus() {
    if (ImgX* owner = GetImgX()) owner->f_RaiseMemoryStatus();
}

void ImgX_Buffer::Refresh() {
    // With nothing cached there is no memory to give back, so the holder gets no memory event
    // either.
    if (!picture_ && dib_.isNull()) return;
    DropCaches();
    f_MemoryStatus();
}

void ImgX_Buffer::LetPalette(std::vector<uint32_t>& palette) {
    // The resize must come first: the copy below writes as many entries as the vector holds into a
    // fixed table of 256.
    if (palette.size() != 256) palette.resize(256, 0);
    std::copy(palette.begin(), palette.end(), palette_.begin());
}

int32_t ImgX_Buffer::Colors() {
    if (IsEmpty()) return 0;
    // At 8 bits this is the size of the palette, not the number of entries the pixels really use;
    // a one-colour picture also reports 256.
    if (depth_ == 8) return 256;
    return isource::ISCountRGBColors(Pointer(), width_, height_, 0);
}

bool ImgX_Buffer::AtMost256Colors() {
    if (IsEmpty()) return true;
    if (depth_ == 8) return true;
    return isource::ISCountRGBColorsUpTo(Pointer(), width_, height_, 256) <= 256;
}

// This call can change the buffer itself: a 24-bit picture with few colours gets a new 8-bit
// block, so a Pointer() or ColorDepth() read earlier no longer holds. The depth change must
// precede the drawing, since it drops the caches and sets the palette that the drawing reads. The
// result points to the buffer's own member, whose image is gone once the caches are dropped.
const QImage* ImgX_Buffer::DIBPointer() {
    if (IsEmpty()) return nullptr;
    if (dib_.isNull()) {
        // An image of at most 256 colours is drawn (and kept) at one byte per pixel.
        if (AtMost256Colors()) ChangeColorDepth(8, false);
        dib_ = DrawingImage(*this, palette_);
        // A failed build leaves the cache null, so the next call tries again.
        if (dib_.isNull()) return nullptr;
        f_MemoryStatus();
    }
    return &dib_;
}

void ImgX_Buffer::ConserveMemory(bool demote) {
    // Goes on only if there is a cache to drop or a depth to lower: without caches, a 24-bit
    // buffer continues when demote is set, while an 8-bit one returns here.
    if (!picture_ && dib_.isNull() && !(demote && depth_ != 8)) return;
    DropCaches();
    // Pictures with more than 256 colours stay at 24 bits and lose just their caches, so saving
    // memory costs no colours.
    if (demote && AtMost256Colors()) ChangeColorDepth(8, false);
    f_MemoryStatus();
}

// The conversion writes into a separate block, and pixels, palette and depth are replaced after
// the library step has succeeded. A failed conversion therefore leaves the old picture readable,
// though its caches are already gone.
void ImgX_Buffer::ChangeColorDepth(int32_t depth, bool doProgress) {
    if (depth_ == depth) return;
    DropCaches();
    // Other pairs, such as depth 0 of a new buffer to 24, leave the pixels and depth_ as they
    // were.
    const bool convert = (depth_ == 24 && depth == 8) || (depth_ == 8 && depth == 24);
    if (!convert) {
        f_MemoryStatus();
        return;
    }
    ImgX* owner = GetImgX();
    QString savedText;
    if (doProgress && owner) {
        // The image's progress text is borrowed for the conversion; the old one is put back after
        // the new block is installed.
        savedText = owner->Attrib(ixaProgressText).toString();
        owner->f_SetReadOnlyAttrib(ixaProgressText, depth == 8 ? QStringLiteral("Converting 24bpp to 8bpp")
                                                               : QStringLiteral("Converting 8bpp to 24bpp"));
        int32_t percent = 0;
        bool cancel = false;
        owner->f_RaiseProgress(percent, cancel);
    }
    const int64_t bytes = BlockBytes(width_, height_, depth);
    // A size refused by BlockBytes gives an empty block, so it ends in the same out of memory
    // branch as a failed allocation.
    isource::Block block = bytes > 0 ? isource::Block::Allocate(size_t(bytes)) : isource::Block();
    if (depth == 8) {
        if (!block) {
            f_RaiseError(ImgXErr::OutOfMemory, QStringLiteral("ImgX.Buffer.ChangeColorDepth(8).GlobalAlloc"),
                         QStringLiteral("Out Of Memory"));
            return;
        }
        const int32_t option = 1;
        // The quantizer fills a local table, which becomes the buffer's palette once the indices
        // that belong to it exist.
        PaletteTable table{};
        if (!isource::ISQuantizeRGBTo8Bit(Pointer(), width_, height_, block.data(), 256, table.data(),
                                          &option)) {
            block.reset();
            RaiseLibraryFailure(QStringLiteral("ImgX.ChangeColorDepth(8).ISQuantizeRGBTo8Bit"));
            return;
        }
        palette_ = table;
    } else {
        if (!block) {
            f_RaiseError(ImgXErr::OutOfMemory, QStringLiteral("ImgX.Buffer.ChangeColorDepth(24).GlobalAlloc"),
                         QStringLiteral("Out Of Memory"));
            return;
        }
        if (!isource::IS8BitToRGB(Pointer(), block.data(), width_, height_, 256, palette_.data())) {
            block.reset();
            RaiseLibraryFailure(QStringLiteral("ImgX.Buffer.ChangeColorDepth(24).IS8BitToRGB"));
            return;
        }
    }
    // The move frees the old block, so pointers into it end here. Block and depth must change
    // together, because the depth tells how many bytes each pixel has.
    pixels_ = std::move(block);
    depth_ = depth;
    if (doProgress && owner) {
        owner->f_SetReadOnlyAttrib(ixaProgressText, savedText);
        int32_t percent = 0;
        bool cancel = false;
        owner->f_RaiseProgress(percent, cancel);
    }
    f_MemoryStatus();
}

gdi::Picture ImgX_Buffer::Picture() {
    if (IsEmpty()) return {};
    if (picture_) return *picture_;
    ImgX* owner = GetImgX();
    // No context: the library then makes the bitmap for the screen, and no screen-sized surface
    // is set up for a picture that is only shown.
    const gdi::HDC screen = nullptr;
    // The create method is a setting of the library, not an argument, so it must be set before
    // BitmapOfPixels, which leaves it alone. At 24 bits the image's attribute decides, or 1 for a
    // working copy.
    isource::ISSetHBITMAPCreateMethod(depth_ == 8 ? 0 : (owner ? owner->Attrib(ixaHBITMAPType).toInt() : 1));
    isource::HPALETTE palette;
    const char* failed = nullptr;
    const gdi::HBITMAP bitmap =
        BitmapOfPixels(Pointer(), width_, height_, depth_, palette_.data(), screen, palette, failed);
    if (!bitmap) {
        RaiseLibraryFailure(QStringLiteral("ImgX.Buffer.Picture.") + QLatin1String(failed));
        return {};
    }
    picture_ = ImgXGlobals::CreatePictureFromHandle(bitmap, palette, gdi::Picture::Bitmap);
    return *picture_;
}

// At 8 bits the pixels first become a packed DIB, then the palette becomes a handle, and both
// together give the bitmap; 24-bit pixels go straight to a bitmap. `failed` is written only on
// failure, so the caller sets it beforehand.
gdi::HBITMAP BitmapOfPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t depth,
                            const uint32_t* palette256, const gdi::HDC& dc, isource::HPALETTE& palette,
                            const char*& failed) {
    gdi::HBITMAP bitmap;
    if (depth == 8) {
        const isource::Block dib = isource::IS8BitToDIB2(pixels, width, height, 256, 8, palette256);
        if (!dib) {
            failed = "IS8BitToDIB";
            return {};
        }
        palette = isource::ISRGBQUADToHPALETTE(palette256, 256);
        if (!palette) {
            failed = "ISRGBQUADToHPALETTE";
            return {};
        }
        bitmap = isource::ISDIBToHBITMAP(dib.data(), palette, dc);
        if (!bitmap) failed = "ISDIBToHBITMAP";
    } else {
        // The screen has at least 16-bit colour (the start-up refuses less): no palette.
        bitmap = isource::ISRGBToHBITMAP(pixels, width, height, nullptr, dc);
        if (!bitmap) failed = "ISRGBToHBITMAP";
    }
    return bitmap;
}

void ImgX_Buffer::RaiseLibraryFailure(const QString& source) {
    // The number is read before further library calls can replace it. Passing on the success code
    // would make the owner's f_RaiseError return silently and lose the failure.
    int32_t err = ImgXGlobals::LastISError();
    if (err == ImgXGlobals::kISErrorBase) err = ImgXGlobals::kISErrorBase + isource::kErrUnexpected;
    f_RaiseError(err, source, ImgXGlobals::ISErrorText(err));
}

gdi::Picture ImgX_Buffer::CreateIcon(int32_t iconWidth, int32_t iconHeight, bool makeCursor, int32_t hotSpotX,
                                     int32_t hotSpotY, bool grayScale) {
    if (IsEmpty()) return {};
    // The steps below work on 24-bit pixels. The buffer itself is converted and stays at 24 bits
    // afterwards.
    if (depth_ == 8) ChangeColorDepth(24, false);
    if (iconWidth < 1) iconWidth = gdi::GetSystemMetrics(makeCursor ? gdi::SM_CXCURSOR : gdi::SM_CXICON);
    if (iconHeight < 1) iconHeight = gdi::GetSystemMetrics(makeCursor ? gdi::SM_CYCURSOR : gdi::SM_CYICON);

    int32_t w, h;
    // The longer side fills the icon and the other keeps the proportion: a 64 x 48 picture in a 32
    // x 32 icon gets w = 32 and h = 0.75 * 32 = 24.
    if (height_ < width_) {
        w = iconWidth;
        h = modCommon::RoundToLong(double(height_) / width_ * iconHeight);
    } else {
        w = modCommon::RoundToLong(double(width_) / height_ * iconWidth);
        h = iconHeight;
    }
    // Very flat pictures would round to nothing: 1000 x 1 in a 32 x 32 icon gives h = 0.032, thus
    // 0, and Allocate refuses sizes below 1.
    w = std::max(w, 1);
    h = std::max(h, 1);
    // Centres the scaled picture; 24 rows in 32 leave y0 = 4.
    const int32_t x0 = modCommon::RoundToLong((iconWidth - w) / 2.0);
    const int32_t y0 = modCommon::RoundToLong((iconHeight - h) / 2.0);
    int32_t hotX = 0, hotY = 0;
    if (makeCursor) {
        // The hot spot is counted from the scaled picture's corner, so the margin is added and the
        // result kept inside the cursor. With y0 = 4 and height 32, a hotSpotY of 10 becomes 14,
        // and 40 becomes 31.
        hotX = std::clamp(x0 + hotSpotX, 0, iconWidth - 1);
        hotY = std::clamp(y0 + hotSpotY, 0, iconHeight - 1);
    }

    const QString allocSource = QStringLiteral("ImgX.Buffer.CreateIcon.GlobalAlloc");
    ImgX_Buffer small;
    if (!small.Allocate(w, h, 24)) {
        f_RaiseError(ImgXErr::OutOfMemory, allocSource, QStringLiteral("Out Of Memory"));
        return {};
    }
    isource::ISDecimateRGB(Pointer(), width_, height_, small.Pointer(), w, h);
    if (grayScale) isource::ISRGBToGrayScale24(small.Pointer(), w, h);

    ImgX_Buffer colour;
    if (!colour.Allocate(iconWidth, iconHeight, 24)) {
        f_RaiseError(ImgXErr::OutOfMemory, allocSource, QStringLiteral("Out Of Memory"));
        return {};
    }
    // The margin must be black: where the mask is white the screen shows through, and a black
    // colour pixel leaves it unchanged.
    colour.Fill(0);
    isource::ISOverlayRGB(colour.Pointer(), iconWidth, iconHeight, small.Pointer(), w, h, x0, y0, 100.0, 0);

    // The mask is white (transparent) outside the picture rectangle and black inside it.
    small.Fill(0);
    ImgX_Buffer mask;
    mask.Allocate(iconWidth, iconHeight, 24);
    if (mask.IsEmpty()) return {};
    mask.Fill(0xFFFFFF);
    // The scaled picture is already in the colour image, so its buffer now serves as a black
    // stamp. The same size and offset make the opening in the mask match the picture exactly.
    isource::ISOverlayRGB(mask.Pointer(), iconWidth, iconHeight, small.Pointer(), w, h, x0, y0, 100.0, 0);

    gdi::ICONINFO info;
    info.fIcon = !makeCursor;
    info.xHotspot = hotX;
    info.yHotspot = hotY;
    ImgX* owner = GetImgX();
    const gdi::HDC screen = nullptr;  // the screen's format, as for a picture
    isource::ISSetHBITMAPCreateMethod(owner ? owner->Attrib(ixaHBITMAPType).toInt() : 1);
    info.hbmColor = isource::ISRGBToHBITMAP(colour.Pointer(), iconWidth, iconHeight, nullptr, screen);
    // An icon mask has one bit per pixel, hence the monochrome copy; the copy flag also deletes
    // the 24-bit original, which nothing else holds.
    info.hbmMask =
        gdi::CopyImage(isource::ISRGBToHBITMAP(mask.Pointer(), iconWidth, iconHeight, nullptr, screen),
                       iconWidth, iconHeight, gdi::LR_COPYDELETEORG | gdi::LR_MONOCHROME);
    gdi::Picture picture =
        ImgXGlobals::CreatePictureFromHandle(gdi::CreateIconIndirect(info), nullptr, gdi::Picture::Icon);
    f_MemoryStatus();
    return picture;
}

void ImgX_Buffer::Fill(uint32_t color) {
    if (IsEmpty()) return;
    const uint8_t r = uint8_t(color & 0xFF), g = uint8_t((color >> 8) & 0xFF),
                  b = uint8_t((color >> 16) & 0xFF);
    if (depth_ == 8) {
        // All indices become 0, so the other 255 palette entries can stay as they are. Colour
        // 0x0000FF (red) is stored in entry 0 as 0xFF0000.
        std::memset(Pointer(), 0, pixels_.size());
        // Palette entries keep the buffer's layout whatever form the colour arrives in.
        palette_[0] = isource::internal::PaletteEntry(r, g, b);
        return;
    }
    uint8_t* p = Pointer();
    const size_t n = size_t(width_) * size_t(height_);
    // Equal channels mean that all bytes are the same, so one memset does it.
    if (r == g && g == b) {
        std::memset(p, r, n * 3);
        return;
    }
    for (size_t i = 0; i < n; ++i, p += 3) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
}

// Sizes and depth are taken as given, so the block must really hold that many bytes. The palette
// is not touched: whoever hands over 8-bit indices sets it separately, as Copy does.
void ImgX_Buffer::SetBuffer(isource::Block block, int32_t width, int32_t height, int32_t colorDepth) {
    if (!block) return;
    DropCaches();
    pixels_ = std::move(block);
    width_ = width;
    height_ = height;
    depth_ = colorDepth;
    f_MemoryStatus();
}

std::unique_ptr<ImgX_Buffer> ImgX_Buffer::Copy(bool duplicateImageData, int32_t& lColorBits) {
    if (lColorBits == 0) lColorBits = depth_;
    auto copy = std::make_unique<ImgX_Buffer>();
    if (duplicateImageData) {
        if (depth_ == 24 && lColorBits < 24) {
            const int32_t colors = Colors();
            // A depth of n bits holds 2^n colours: at 4 bits a picture of 200 colours is refused,
            // since 16 < 200. The clamp to 0 keeps a negative depth from becoming an invalid
            // shift.
            if (lColorBits < 31 && (int64_t(1) << std::max(lColorBits, 0)) < colors)
                f_RaiseError(ErrNo::InvalidCall, QStringLiteral("ImgX.Buffer.Copy"),
                             QStringLiteral("Image does not fit in an ") + QString::number(lColorBits) +
                                 QStringLiteral(" bit buffer."));
        }
        const int64_t bytes = BlockBytes(width_, height_, lColorBits == 24 ? 24 : 8);
        isource::Block block = bytes > 0 ? isource::Block::Allocate(size_t(bytes)) : isource::Block();
        if (!block) {
            f_RaiseError(ImgXErr::OutOfMemory, QStringLiteral("ImgX.Buffer.Copy.GlobalAlloc"),
                         QStringLiteral("Out Of Memory"));
            return nullptr;
        }
        PaletteTable palette = palette_;
        if (lColorBits == depth_) {
            std::memcpy(block.data(), Pointer(), size_t(bytes));
        } else if (lColorBits < 24) {
            const int32_t option = 1;
            palette.fill(0);
            isource::ISQuantizeRGBTo8Bit(Pointer(), width_, height_, block.data(), 256, palette.data(),
                                         &option);
        } else {
            isource::IS8BitToRGB(Pointer(), block.data(), width_, height_, 256, palette_.data());
        }
        copy->SetBuffer(std::move(block), width_, height_, lColorBits);
        // Must follow SetBuffer's block with the palette its indices refer to, either this
        // buffer's own or the one just quantized.
        if (lColorBits < 24) copy->palette_ = palette;
    } else {
        // A blank copy starts with a zeroed palette, and a failed allocation gives null here
        // instead of raising an error.
        if (!copy->Allocate(width_, height_, lColorBits)) return nullptr;
    }
    // The copy has no owner and reports nothing itself, so the memory event goes out through this
    // buffer's image.
    f_MemoryStatus();
    return copy;
}

bool ImgX_Buffer::Allocate(int32_t width, int32_t height, int32_t lColorBits) {
    // The old block goes before the new one is requested, so the two never take memory together.
    // After a failure the buffer is empty although width, height and depth already show the
    // requested values.
    pixels_.reset();
    const int64_t bytes = BlockBytes(width, height, lColorBits);
    if (bytes > 0) pixels_ = isource::Block::Allocate(size_t(bytes));
    depth_ = lColorBits;
    width_ = width;
    height_ = height;
    f_MemoryStatus();
    return !pixels_.empty();
}
