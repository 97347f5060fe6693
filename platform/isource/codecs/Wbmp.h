#pragma once
// Wireless bitmaps (WBMP type 0): one bit a pixel, 1 white and 0 black, rows padded to bytes,
// width and height as multi-byte integers. Read always as 8-bit indices with a palette whose
// entry 0 is black and entry 1 white. No resolution.

#include "platform/isource/codecs/Codec.h"

namespace isource::codecs {

// The library has no code of its own for a bad WBMP: a file that is not a whole type-0 WBMP is
// reported as "File Read Error".
inline constexpr int kWbmpError = 3;

int ReadWbmp(std::span<const uint8_t> file, DecodedImage& out, const Progress& progress = {});
int GetWbmpDims(std::span<const uint8_t> file, ImageDims& dims);

// Writes 8-bit indices: 0 black, any other index white.
int WriteWbmp(const DecodedImage& image, std::vector<uint8_t>& out);

}  // namespace isource::codecs
