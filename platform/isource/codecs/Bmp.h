#pragma once
// Windows and OS/2 bitmaps: 1, 4 and 8 bits with a colour table (also RLE8 and RLE4), 16 and 32
// bits with or without bit-field masks, 24 bits; rows bottom-up or top-down. Resolution in pixels
// per metre (unit code 1); an OS/2 1.x header has none (unit 0).

#include "platform/isource/codecs/Codec.h"

namespace isource::codecs {

inline constexpr int kBmpError = 6;  // "Invalid or Corrupt BMP"
inline constexpr int kBmpCompressionError =
    7;  // "No Compressed BMP Support" (embedded JPEG/PNG, OS/2 Huffman, RLE24)

// wantBits 8 gives the indices and colour table of a file of 8 bits or fewer; files of more bits
// always come back at 24 bits. wantBits 24 gives 24 bits always.
int ReadBmp(std::span<const uint8_t> file, int wantBits, DecodedImage& out, const Progress& progress = {});
int GetBmpDims(std::span<const uint8_t> file, ImageDims& dims);

// Writes an uncompressed bottom-up bitmap with a 40-byte header: 24 bits, or 8 bits with the 256
// palette entries. rle8 compresses an 8-bit picture with RLE8 (ignored at 24 bits).
int WriteBmp(const DecodedImage& image, bool rle8, std::vector<uint8_t>& out);

}  // namespace isource::codecs
