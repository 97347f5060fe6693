#pragma once
// Windows metafiles (WMF, with or without the placeable header) and enhanced metafiles (EMF):
// reading plays the records with QPainter onto a 24-bit picture; writing stores a picture as one
// stretched-DIB record. Pure functions over bytes in memory; the library's entries
// (ISReadMetafileToRGB, ISWriteRGBToWMF, ISWriteRGBToEMF) wrap them with files and the last error.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/isource/codecs/Codec.h"

class QPainter;
class QRectF;

namespace isource::codecs {

// Library error code of every metafile failure: "Invalid or Corrupt WMF".
inline constexpr int kMetafileError = 27;

// Reads a WMF or EMF. The picture is always defWidth x defHeight, the metafile's own box (the EMF
// frame, or the bounding box of a placeable WMF header) stretched over it; it starts filled with
// backColor (a Windows colour value, red in the lowest
// byte) and comes out at 24 bits. Returns 0, or 27 for anything that is not a sound metafile,
// 1 when the picture is too large.
int ReadMetafile(std::span<const uint8_t> bytes, int32_t defWidth, int32_t defHeight, uint32_t backColor,
                 DecodedImage& out);

// Writes a 24-bit picture as a WMF with a placeable header holding one stretched-DIB record.
// option true writes the placeable header (the usual form); false writes a plain WMF.
int WriteWMF(const DecodedImage& image, bool option, std::vector<uint8_t>& out);

// Writes a 24-bit picture as an EMF holding one stretched-DIB record.
int WriteEMF(const DecodedImage& image, std::vector<uint8_t>& out);

// True when the bytes start like a WMF (placeable or plain) or an EMF.
bool IsMetafile(std::span<const uint8_t> bytes);

// Plays a metafile into a rectangle of a painter (used where a metafile picture is drawn on a
// device context). Returns 0 or 27; drawing stops at the first unsound record.
int PlayMetafile(std::span<const uint8_t> bytes, QPainter& painter, const QRectF& target);

}  // namespace isource::codecs
