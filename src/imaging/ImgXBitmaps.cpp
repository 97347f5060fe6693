// The drawing image of a buffer.

#include "src/imaging/ImgXBitmaps.h"

namespace imgx_detail {

QImage ImageFromPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t depth,
                       const uint32_t* palette) {
    if (!pixels || width < 1 || height < 1) return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (int32_t y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (depth == 8) {
            // Rows are packed without padding, so row y starts y * width bytes in; size_t keeps
            // that product from overflowing 32 bits.
            const uint8_t* in = pixels + size_t(y) * size_t(width);
            // Palette entries already have QRgb's channel order, so only the top byte is replaced
            // by an opaque alpha: 0x00FF0000 becomes 0xFFFF0000, red.
            for (int32_t x = 0; x < width; ++x) out[x] = 0xFF000000u | (palette[in[x]] & 0xFFFFFFu);
        } else {
            const uint8_t* in = pixels + size_t(y) * size_t(width) * 3;
            for (int32_t x = 0; x < width; ++x, in += 3) out[x] = qRgb(in[0], in[1], in[2]);
        }
    }
    return image;
}

}  // namespace imgx_detail
