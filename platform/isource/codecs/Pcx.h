#pragma once
// ZSoft PCX pictures: 1-bit monochrome, 2 and 4 bits with the header's colour map, 1 bit in four
// planes (EGA), 8 bits with the VGA palette at the end of the file (grey without one), 24 bits as
// three planes (a fourth, alpha, plane is skipped); RLE or stored rows. Resolution in dots per
// inch (unit code 1).

#include "platform/isource/codecs/Codec.h"

namespace isource::codecs {

inline constexpr int kPcxError = 22;  // "Invalid or Corrupt PCX"

// wantBits 8 gives indices and palette for the palette forms; 24-bit files always come back at 24.
int ReadPcx(std::span<const uint8_t> file, int wantBits, DecodedImage& out, const Progress& progress = {});
int GetPcxDims(std::span<const uint8_t> file, ImageDims& dims);

// Writes version 5, RLE: 8 bits in one plane with the VGA palette, or 24 bits in three planes.
// The resolution fields are taken as dots per inch.
int WritePcx(const DecodedImage& image, std::vector<uint8_t>& out);

}  // namespace isource::codecs
