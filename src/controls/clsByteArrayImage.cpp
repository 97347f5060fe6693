// Program graphics kept as decoded pixels.

#include "src/controls/clsByteArrayImage.h"

#include "src/controls/modUtilitiesPictures.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"

clsByteArrayImage::~clsByteArrayImage() = default;

void clsByteArrayImage::Load(const QString& strFileName) {
    ImgX image;
    modUtilities::LoadProgramImgX(strFileName, image);
    width_ = image.Width();
    height_ = image.Height();
    // The export brings the picture to 24 bits first; the earlier pixels are replaced.
    image.Export().ToByteArray(pixels_);
}

std::unique_ptr<ImgX> clsByteArrayImage::Image() const {
    auto image = std::make_unique<ImgX>();
    image->Import().FromByteArray(pixels_);
    return image;
}
