// Face sets of the skinned buttons, and the program-wide one.

#include "src/controls/clsButtonFace.h"

#include "platform/common/ProgramError.h"
#include "src/imaging/ImgX.h"

namespace {

std::unique_ptr<ImgX> FaceImage(const std::unique_ptr<clsByteArrayImage>& face) {
    // Asking a set that was never loaded for a face is the caller's error, not an empty face.
    if (!face) RaiseObjectNotSet(QStringLiteral("clsButtonFace"));
    return face->Image();
}

}  // namespace

clsButtonFace::clsButtonFace() = default;
clsButtonFace::~clsButtonFace() = default;

std::unique_ptr<ImgX> clsButtonFace::ImageGrey() const { return FaceImage(grey_); }
std::unique_ptr<ImgX> clsButtonFace::ImageDepressed() const { return FaceImage(depressed_); }
std::unique_ptr<ImgX> clsButtonFace::ImageReady() const { return FaceImage(ready_); }

void clsButtonFace::Load(const QString& strFileRoot) {
    ready_.reset();
    ready_ = std::make_unique<clsByteArrayImage>();
    ready_->Load(strFileRoot + QStringLiteral("Ready.png"));
    // The set takes its size from the Ready face alone.
    width_ = ready_->Width();
    height_ = ready_->Height();
    depressed_.reset();
    depressed_ = std::make_unique<clsByteArrayImage>();
    depressed_->Load(strFileRoot + QStringLiteral("Depressed.png"));
    grey_.reset();
    grey_ = std::make_unique<clsByteArrayImage>();
    grey_->Load(strFileRoot + QStringLiteral("Grey.png"));
}

namespace modUtilities {

namespace {
std::unique_ptr<clsButtonFace>& SharedFace() {
    static std::unique_ptr<clsButtonFace> face;
    return face;
}
}  // namespace

void LoadButtonFace() {
    SharedFace() = std::make_unique<clsButtonFace>();
    SharedFace()->Load(QStringLiteral("Button88X25"));
}

void FreeButtonFace() { SharedFace().reset(); }

clsButtonFace* ButtonFace() { return SharedFace().get(); }

}  // namespace modUtilities
