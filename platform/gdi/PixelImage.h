#pragma once
// New images for bitmaps, whose pixel memory, when large, is backed by huge pages.

#include <QImage>

namespace gdi {

// A new Format_RGB32 image of at least 1 x 1 pixels (contents undefined); null when its memory
// cannot be had.
QImage NewRgb32Image(int width, int height);

}  // namespace gdi
