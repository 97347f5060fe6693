#pragma once
// Photoshop files (version 1): the merged picture that follows the layers, in bitmap, grey,
// duotone (as grey), indexed, RGB and CMYK modes at 1, 8 or 16 bits a channel, stored or
// PackBits-compressed. Large-document files, ZIP compression, 32-bit channels and Lab or
// multichannel modes are a sub-format we do not read. Resolution from the resolution resource,
// in pixels per inch (unit code 1).

#include "platform/isource/codecs/Codec.h"

namespace isource::codecs {

inline constexpr int kPsdError = 46;           // "Invalid or Corrupt PSD"
inline constexpr int kPsdSubFormatError = 47;  // "PSD Sub-Format Not Supported."

// wantBits 8 gives indices and palette for the bitmap, grey, duotone and indexed modes; the other
// modes always come back at 24 bits.
int ReadPsd(std::span<const uint8_t> file, int wantBits, DecodedImage& out, const Progress& progress = {});
// dims.bitsPerPixel is channels x bits per channel; channels (when asked) the channel count.
int GetPsdDims(std::span<const uint8_t> file, ImageDims& dims, int32_t* channels = nullptr);

// Writes an RGB (24 bits) or indexed (8 bits, 256 colours) file without layers, PackBits rows,
// and a resolution resource when the resolution is set (taken as pixels per inch).
int WritePsd(const DecodedImage& image, std::vector<uint8_t>& out);

}  // namespace isource::codecs
