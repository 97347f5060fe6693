#pragma once
// The pixel memory of one image: 24-bit RGB rows, or 8-bit palette indices with a 256-entry
// palette (each entry red << 16 | green << 8 | blue, in memory blue, green, red, 0), together with
// two caches built on demand: the drawing image (the packed DIB) and the picture object.
// Every ImgX holds one as its current buffer; imports, exports and effects make further buffers
// as working copies. A buffer owns its pixel block and frees it when replaced or destroyed.

#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/isource/ISource.h"

class ImgX;

class ImgX_Buffer {
public:
    using PaletteTable = std::array<uint32_t, 256>;

    ImgX_Buffer() { palette_.fill(0); }
    ImgX_Buffer(const ImgX_Buffer&) = delete;
    ImgX_Buffer& operator=(const ImgX_Buffer&) = delete;

    // The image whose current buffer this is (the answer to GetImgX); null for a working copy.
    ImgX* GetImgX() const { return owner_; }
    void f_SetOwner(ImgX* owner) { owner_ = owner; }

    void Refresh();
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool IsEmpty() const { return pixels_.empty(); }
    int32_t ColorDepth() const { return depth_; }
    PaletteTable Palette() const { return palette_; }
    // The caller's array is first resized to 256 entries (new entries 0) when it holds another
    // number; the buffer keeps a copy.
    void LetPalette(std::vector<uint32_t>& palette);
    void LetPalette(const PaletteTable& palette) { palette_ = palette; }
    uint8_t* Pointer() { return pixels_.data(); }
    const uint8_t* Pointer() const { return pixels_.data(); }
    // Bytes of the pixel block (width x height x 3 or x 1).
    size_t ByteSize() const { return pixels_.size(); }
    // The cached drawing image, built on demand (an image of at most 256 colours is first stored
    // at 8 bits); null when none can be built.
    const QImage* DIBPointer();
    void ConserveMemory(bool demote);
    int32_t Colors();
    // Whether the picture has at most 256 colours (so that it can be held at one byte a pixel
    // without loss); counts no further than that.
    bool AtMost256Colors();
    void ChangeColorDepth(int32_t depth, bool doProgress);
    // The cached picture object (a bitmap); nothing when empty.
    gdi::Picture Picture();
    gdi::Picture CreateIcon(int32_t iconWidth, int32_t iconHeight, bool makeCursor, int32_t hotSpotX,
                            int32_t hotSpotY, bool grayScale);
    // Fills every pixel with a colour value (red in the lowest byte); at 8 bits every index
    // becomes 0 and palette entry 0 the colour.
    void Fill(uint32_t color);
    // Takes over a pixel block; an empty block does nothing.
    void SetBuffer(isource::Block block, int32_t width, int32_t height, int32_t colorDepth);
    // A new buffer of the same size: with its pixels at lColorBits (0 = the current depth, and
    // then set to it), or blank; nothing when a blank one cannot be allocated.
    std::unique_ptr<ImgX_Buffer> Copy(bool duplicateImageData, int32_t& lColorBits);
    std::unique_ptr<ImgX_Buffer> Copy(bool duplicateImageData, int32_t&& lColorBits) {
        int32_t bits = lColorBits;
        return Copy(duplicateImageData, bits);
    }
    // (Re)allocates the pixel block with undefined contents; false when it cannot be had (sizes
    // below 1 or a picture larger than the library handles included).
    bool Allocate(int32_t width, int32_t height, int32_t lColorBits);

    // Services for the family.
    void f_RaiseError(int32_t errNumber, const QString& source, const QString& description);
    void f_MemoryStatus();

    // Bytes of a width x height picture at a depth, or -1 when it is empty or too large.
    static int64_t BlockBytes(int64_t width, int64_t height, int32_t depth);

private:
    void DropCaches();
    // The library's last error through f_RaiseError; a failure left with the library's success
    // code is raised as "Unexpected Internal Error".
    void RaiseLibraryFailure(const QString& source);

    ImgX* owner_ = nullptr;
    isource::Block pixels_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t depth_ = 0;
    PaletteTable palette_;
    std::optional<gdi::Picture> picture_;
    QImage dib_;
};

// The bitmap Picture makes of a pixel buffer (8 bits with its 256-entry palette, or 24 bits), on
// the device context's terms; null on failure, with the library step that failed in `failed`.
// Touches nothing process-wide but the library's last error, so that it may run on any thread.
gdi::HBITMAP BitmapOfPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t depth,
                            const uint32_t* palette256, const gdi::HDC& dc, isource::HPALETTE& palette,
                            const char*& failed);
