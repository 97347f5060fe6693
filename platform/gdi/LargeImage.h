#pragma once
// New images for the pixels of bitmaps, shared by the drawing layer and the imaging library.

#include <QImage>

namespace gdi {

// A new, untouched image. A large one (a photo at printer resolution) is backed by huge pages
// where the system offers them: touching 50 MB page by page the first time costs several times
// what filling it does.
QImage NewBitmapImage(int width, int height, QImage::Format format = QImage::Format_RGB32);

}  // namespace gdi
