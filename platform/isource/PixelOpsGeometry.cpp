// Crop, flips and quick quarter turns.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/isource/PixelOpsInternal.h"

namespace isource {

using internal::Fail;
using pixelops::CheckSize;
using pixelops::ForRows;

bool ISCropRGB(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
               int32_t left, int32_t top, int32_t width, int32_t height) {
    if (!source || !destination) return Fail(kErrBadParameter);
    if (!CheckSize(sourceWidth, sourceHeight) || !CheckSize(width, height)) return false;
    // The columns of the rectangle that lie over the source; the rest stays black.
    const int64_t x0 = std::clamp<int64_t>(-int64_t(left), 0, width);
    const int64_t x1 = std::clamp<int64_t>(int64_t(sourceWidth) - left, x0, width);
    return ForRows(height, int64_t(width) * 3, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            uint8_t* out = destination + y * width * 3;
            const int64_t sy = y + top;
            if (sy < 0 || sy >= sourceHeight || x0 >= x1) {
                std::memset(out, 0, size_t(width) * 3);
                continue;
            }
            std::memset(out, 0, size_t(x0) * 3);
            std::memcpy(out + x0 * 3, source + (sy * sourceWidth + left + x0) * 3, size_t(x1 - x0) * 3);
            std::memset(out + x1 * 3, 0, size_t(width - x1) * 3);
        }
    });
}

bool ISVertFlipBuf(uint8_t* buffer, int32_t rowBytes, int32_t rows) {
    if (!buffer || rowBytes < 1 || rows < 1) return Fail(kErrBadParameter);
    if (int64_t(rowBytes) * rows > internal::kMaxPixels * 4) return Fail(kErrBadParameter);
    // Pairs of rows swap places; the pairs are shared out, each touching its own two rows.
    const int64_t pairs = rows / 2;
    return ForRows(pairs, int64_t(rowBytes) * 2, [&](int64_t p0, int64_t p1, int) {
        std::vector<uint8_t> tmp(static_cast<size_t>(rowBytes));
        for (int64_t p = p0; p < p1; ++p) {
            uint8_t* a = buffer + p * rowBytes;
            uint8_t* b = buffer + (int64_t(rows) - 1 - p) * rowBytes;
            std::memcpy(tmp.data(), a, size_t(rowBytes));
            std::memcpy(a, b, size_t(rowBytes));
            std::memcpy(b, tmp.data(), size_t(rowBytes));
        }
    });
}

bool ISFlipHorizontalImage(uint8_t* buffer, int32_t width, int32_t height, int32_t bytesPerPixel) {
    if (!buffer || bytesPerPixel < 1 || bytesPerPixel > 4) return Fail(kErrBadParameter);
    if (!CheckSize(width, height)) return false;
    const int64_t bpp = bytesPerPixel;
    return ForRows(height, int64_t(width) * bpp, [&](int64_t y0, int64_t y1, int) {
        for (int64_t y = y0; y < y1; ++y) {
            uint8_t* row = buffer + y * width * bpp;
            for (int64_t a = 0, b = width - 1; a < b; ++a, --b) {
                uint8_t* pa = row + a * bpp;
                uint8_t* pb = row + b * bpp;
                for (int64_t k = 0; k < bpp; ++k) std::swap(pa[k], pb[k]);
            }
        }
    });
}

bool ISQuickRotateRGB(uint8_t* pixels, int32_t width, int32_t height, int32_t code) {
    if (!pixels || code < 0 || code > 2) return Fail(kErrBadParameter);
    if (!CheckSize(width, height)) return false;
    const int64_t w = width, h = height;
    const size_t bytes = size_t(w * h * 3);

    if (code == 1) {
        // A half turn is the pixel order reversed: pairs from both ends swap places.
        const int64_t n = w * h;
        const int64_t half = n / 2;
        const int64_t rows = (half + w - 1) / w;
        return ForRows(rows, w * 6, [&](int64_t r0, int64_t r1, int) {
            int64_t i0 = r0 * w, i1 = std::min(half, r1 * w);
            for (int64_t i = i0; i < i1; ++i) {
                uint8_t* a = pixels + i * 3;
                uint8_t* b = pixels + (n - 1 - i) * 3;
                std::swap(a[0], b[0]);
                std::swap(a[1], b[1]);
                std::swap(a[2], b[2]);
            }
        });
    }

    // A quarter turn needs the picture whole while the turned one is written over it.
    Block copy = Block::Allocate(bytes);
    if (!copy) return Fail(kErrOutOfMemory);
    std::memcpy(copy.data(), pixels, bytes);
    const uint8_t* src = copy.data();
    // The turned picture is h wide and w high. Clockwise: its pixel (x, y) is the source pixel
    // (y, h - 1 - x); three quarters: the source pixel (w - 1 - y, x). Work in tiles so that
    // both pictures are walked through the cache.
    constexpr int64_t kTile = 32;
    const int64_t outW = h, outH = w;
    const int64_t bands = (outH + kTile - 1) / kTile;
    return ForRows(bands, outW * kTile * 3, [&](int64_t b0, int64_t b1, int) {
        for (int64_t band = b0; band < b1; ++band) {
            const int64_t ty0 = band * kTile, ty1 = std::min(outH, ty0 + kTile);
            for (int64_t tx0 = 0; tx0 < outW; tx0 += kTile) {
                const int64_t tx1 = std::min(outW, tx0 + kTile);
                for (int64_t y = ty0; y < ty1; ++y) {
                    uint8_t* out = pixels + (y * outW + tx0) * 3;
                    if (code == 0) {
                        for (int64_t x = tx0; x < tx1; ++x, out += 3) {
                            const uint8_t* in = src + ((h - 1 - x) * w + y) * 3;
                            out[0] = in[0], out[1] = in[1], out[2] = in[2];
                        }
                    } else {
                        for (int64_t x = tx0; x < tx1; ++x, out += 3) {
                            const uint8_t* in = src + (x * w + (w - 1 - y)) * 3;
                            out[0] = in[0], out[1] = in[1], out[2] = in[2];
                        }
                    }
                }
            }
        }
    });
}

}  // namespace isource
