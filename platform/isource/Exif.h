#pragma once
// The orientation a camera records for its picture, and the turn that puts the stored pixels
// upright. A phone stores a portrait photo as a landscape array of pixels and notes in the file
// how the array is to be turned; every reader of JPEG and TIFF pictures hands out the picture as
// it is meant to be seen, so that sizes, crops and turns all refer to the upright picture.
//
// Orientation values (the EXIF and TIFF tag 0x0112): 1 as stored, 2 mirrored left to right,
// 3 half turn, 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 stored a quarter
// turn anticlockwise (shown turned clockwise), 7 mirrored along the other diagonal, 8 stored a
// quarter turn clockwise (shown turned anticlockwise).

#include <cstdint>
#include <span>
#include <utility>

#include "platform/isource/ISource.h"

namespace isource::internal {

inline constexpr uint32_t kOrientationTag = 0x0112;

// True when an APP1 segment's payload is an EXIF block (other programs keep other data in APP1).
bool IsExifBlock(std::span<const uint8_t> app1);

// The orientation recorded in an APP1 segment's payload (from its "Exif" signature on); 1 when
// the payload is no EXIF block, has no orientation, or is malformed. Never reads outside it.
int32_t ExifOrientation(std::span<const uint8_t> app1);

// The orientation as the reader applies it: values outside 1..8 count as 1.
inline int32_t KnownOrientation(int32_t orientation) {
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// True when the upright picture has the stored height as its width.
inline bool OrientationTurnsSides(int32_t orientation) { return orientation >= 5 && orientation <= 8; }

// Puts pixels stored in a file's order (width x height, `channels` bytes a pixel, rows from the
// top without gaps) upright as the orientation says; width and height become the upright ones.
// False (last error kErrOutOfMemory) when the memory for the turned picture cannot be had; the
// pixels are then left as they were.
bool PutUpright(Block& pixels, int32_t& width, int32_t& height, int32_t channels, int32_t orientation);

// Sizes (or resolutions) as the upright picture has them: exchanged for orientations 5 to 8.
template <class T>
void UprightSides(int32_t orientation, T& horizontal, T& vertical) {
    if (OrientationTurnsSides(orientation)) std::swap(horizontal, vertical);
}

}  // namespace isource::internal
