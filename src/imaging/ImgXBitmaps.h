#pragma once
// The drawing image of a buffer: its pixels as the drawing layer's image, built once and kept
// by the buffer until the pixels change, so that repeated drawing costs only the final blit.

#include <QImage>
#include <cstdint>

namespace imgx_detail {

// A Format_RGB32 image of 24-bit pixels, or of 8-bit indices through a 256-entry palette.
QImage ImageFromPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t depth,
                       const uint32_t* palette);
}  // namespace imgx_detail
