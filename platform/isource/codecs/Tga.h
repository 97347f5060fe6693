#pragma once
// Truevision Targa pictures: colour-mapped (8-bit indices into a map of 15, 16, 24 or 32-bit
// entries), true colour of 15, 16, 24 and 32 bits, and grey, each stored or run-length encoded,
// with the origin at the bottom-left or the top-left (right-to-left rows too). Targa stores no
// resolution (unit code 0).

#include "platform/isource/codecs/Codec.h"

namespace isource::codecs {

inline constexpr int kTgaError = 32;  // "Invalid or Corrupt TGA"

// Targa has no signature: the header is checked closely, since files nobody recognised are
// tried as Targa. wantBits 8 gives indices and palette for colour-mapped and grey files.
int ReadTga(std::span<const uint8_t> file, int wantBits, DecodedImage& out, const Progress& progress = {});
int GetTgaDims(std::span<const uint8_t> file, ImageDims& dims);

// Writes an uncompressed file with the origin at the bottom-left: 8 bits with a 256-entry colour
// map of 24-bit entries, or 24-bit true colour.
int WriteTga(const DecodedImage& image, std::vector<uint8_t>& out);

}  // namespace isource::codecs
