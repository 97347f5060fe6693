// The geometry effects: crop, a new canvas, shear and overlay of another picture.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_EffectsWalk.h"
#include "src/imaging/ImgX_Support.h"

using namespace effects_walk;

namespace {

// Raises a failure of ImgX::f_OverlayBuffers again with the member's source before its own.
[[noreturn]] void RaiseOverlayFailure(ImgX& img, const ProgramError& e, const QString& source) {
    // Number and description stay as they were; the two sources are joined without a separator, so
    // the inner one has to bring its own.
    img.f_RaiseFailure(e.Number, source + e.Source, e.Description);
}

}  // namespace

// Brings the rectangle to non-negative edges, checks it, and has the library copy that part into a
// new buffer of the adjusted size.
void ImgX_Effects::Crop(int32_t CropL, int32_t CropT, int32_t CropW, int32_t CropH, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Crop");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    const int32_t W = img.f_Buffer().Width(), H = img.f_Buffer().Height();
    // A negative edge shortens the rectangle by as much; 64 bits keep extreme values honest.
    int64_t l = CropL, t = CropT, w = CropW, h = CropH;
    // The size has to be reduced before the edge is set to 0, or the amount would be lost. A CropL
    // of -10 with a CropW of 50 becomes l 0 and w 40.
    if (l < 0) w += l, l = 0;
    if (t < 0) h += t, t = 0;
    // Tested after the adjustment, so a rectangle lying wholly left of or above the picture is
    // refused for its size. Past this point the four values fit 32 bits again, which the casts in
    // the library call rely on.
    if (w < 1 || h < 1 || l > W || t > H)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Crop Dimensions."));
    img.f_StartProgress(source, QStringLiteral("Cropping Image"));
    auto result = NewResult(img, w, h, 24, source + QStringLiteral(".GlobalAlloc"));
    ImgX_Buffer& current = img.f_Buffer();
    current.ChangeColorDepth(24, true);
    if (!isource::ISCropRGB(current.Pointer(), W, H, result->Pointer(), int32_t(l), int32_t(t), int32_t(w),
                            int32_t(h)))
        img.f_RaiseLibraryError(source + QStringLiteral(".ISCropRGB"));
    img.f_EndProgress();
    // The undo text shows the adjusted rectangle, not the arguments: the example above reads "Crop
    // 0," and so on, with a width of 40.
    img.f_CommitBuffer(std::move(result),
                       UndoOr(UndoText, QStringLiteral("Crop ") + Num(l) + QStringLiteral(",") + Num(t) +
                                            QStringLiteral(" - ") + Num(w) + QStringLiteral(",") + Num(h)));
}

// Lays the picture on a canvas of the new size filled with BackColor. An image without a picture
// is accepted too and simply receives the plain canvas.
void ImgX_Effects::ResizeCanvas(int32_t NewWidth, int32_t NewHeight, int32_t BackColor, int32_t XOffset,
                                int32_t YOffset, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.ResizeCanvas");
    ImgX* owner = GetImgX();
    // Thrown directly because without an owner there is no ImgX to raise the error through.
    if (!owner) throw ProgramError(ErrNo::InvalidCall, kNoImageData, source);
    ImgX& img = *owner;
    // Four zeros mean nothing to do. A zero size together with any offset does not stop here and
    // is refused by the next check.
    if (NewWidth == 0 && NewHeight == 0 && XOffset == 0 && YOffset == 0) return;
    if (NewWidth < 1 || NewHeight < 1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Width or Height Parameter"));
    const int32_t back = img.Support().TranslateColor(uint32_t(BackColor), 0);
    if (back == -1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid BackColor Parameter"));
    auto canvas = NewResult(img, NewWidth, NewHeight, 24, source + QStringLiteral(".GlobalAlloc"));
    // Filled before the picture is laid on, so whatever the picture does not cover keeps the
    // background colour.
    canvas->Fill(uint32_t(back));
    if (!img.f_Buffer().IsEmpty()) {
        img.f_StartProgress(source, QStringLiteral("Resizing image canvas."));
        ImgX_Buffer& current = img.f_Buffer();
        current.ChangeColorDepth(24, true);
        // The library cuts the picture to the canvas itself, so the image's own buffer is laid
        // on it as it is, with no cut-down copy; a picture moved wholly off the canvas leaves it
        // plain.
        if (!isource::ISOverlayRGB(canvas->Pointer(), NewWidth, NewHeight, current.Pointer(), current.Width(),
                                   current.Height(), XOffset, YOffset, 1.0, 0))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISOverlayRGB"));
        img.f_EndProgress();
    }
    // Stands outside the branch above so that the plain canvas of an empty image is committed as
    // well.
    img.f_CommitBuffer(std::move(canvas), UndoOr(UndoText, QStringLiteral("Resize Canvas ") + Num(NewWidth) +
                                                               QStringLiteral("X") + Num(NewHeight)));
}

// Shears the picture along one axis, horizontally for a Direction of 0 and vertically for 1, into
// a buffer that is longer on that axis by the size of Offset.
void ImgX_Effects::Skew(int32_t Direction, int32_t Offset, int32_t BackColor, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Skew");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    if (Direction != 0 && Direction != 1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Direction Parameter"));
    // Follows the check of Direction, so a bad direction is an error even with no offset, and
    // precedes the progress and the allocation.
    if (Offset == 0) return;
    img.f_StartProgress(source, QStringLiteral("Skewing image"));
    const int32_t W = img.f_Buffer().Width(), H = img.f_Buffer().Height();
    // Widened first because the size of the lowest 32-bit value does not fit 32 bits.
    const int64_t grow = std::llabs(int64_t(Offset));
    // A 100 by 50 picture with an Offset of -20 needs 120 by 50 when skewed horizontally and 100
    // by 70 vertically. The sign plays no part in the size but is passed on to the library.
    auto result = NewResult(img, Direction == 0 ? W + grow : W, Direction == 1 ? H + grow : H, 24,
                            source + QStringLiteral(".GlobalAlloc"));
    ImgX_Buffer& current = img.f_Buffer();
    current.ChangeColorDepth(24, true);
    // A system colour stands for its current value; a plain colour goes through unchanged.
    const int32_t translated = img.Support().TranslateColor(uint32_t(BackColor), 0);
    // A colour that cannot be translated is no error here, unlike in ResizeCanvas: the argument is
    // then used as it came.
    const uint32_t back = translated == -1 ? uint32_t(BackColor) : uint32_t(translated);
    if (Direction == 0) {
        if (!isource::ISShearRGBX(current.Pointer(), W, H, result->Pointer(), Offset, back))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISShearRGBX"));
    } else {
        if (!isource::ISShearRGBY(current.Pointer(), W, H, result->Pointer(), Offset, back))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISShearRGBY"));
    }
    img.f_EndProgress();
    img.f_CommitBuffer(std::move(result),
                       UndoOr(UndoText, (Direction == 0 ? QStringLiteral("Skew Horizontal ")
                                                        : QStringLiteral("Skew Vertical ")) +
                                            Num(Offset)));
}

// Turns either kind of top picture into a 24-bit buffer of its own, blends it into a copy of this
// image's picture and commits that copy.
void ImgX_Effects::Overlay(const TopImageObject& TopImage, int32_t L, int32_t T, int32_t Opacity,
                           int32_t TranspColor, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Overlay");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    // A variant holding a null ImgX pointer leaves both pointers null and is refused like a wrong
    // type.
    ImgX* topImgX = std::holds_alternative<ImgX*>(TopImage) ? std::get<ImgX*>(TopImage) : nullptr;
    const gdi::Picture* topPicture = std::get_if<gdi::Picture>(&TopImage);
    if (!topImgX && !topPicture)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("TopImage parameter must be an ImgX object or a Picture object."));
    // Out of range values are pulled to the nearest limit and not refused: 0 becomes 1 and 150
    // becomes 100. The undo text shows the corrected value.
    const int32_t opacity = std::clamp(Opacity, 1, 100);
    int32_t transp = TranspColor;
    // -1 skips the translation and is passed on as it is. A colour that fails to translate ends as
    // -1 too, so both are treated alike.
    if (transp != -1) transp = img.Support().TranslateColor(uint32_t(transp), 0);

    // The top picture's size: a picture object knows its pixels, an image its buffer.
    int32_t topW = 0, topH = 0;
    if (topPicture) {
        const gdi::SIZE size = topPicture->PixelSize();
        topW = size.cx, topH = size.cy;
    } else {
        if (topImgX->IsEmpty())
            img.f_RaiseError(ErrNo::InvalidCall, source,
                             QStringLiteral("Overlay ImgX contains no image data."));
        topW = topImgX->Width(), topH = topImgX->Height();
    }
    // These give the far edges for the overlap test below. On the near side a top picture 30 wide
    // at L -30 ends at 0 and is dropped, while at L -29 one column still shows. The sums are made
    // in 64 bits so that extreme positions do not overflow.
    const int32_t W = img.f_Buffer().Width(), H = img.f_Buffer().Height();
    // A top picture that would cover nothing changes nothing.
    if (L > W || T > H || int64_t(L) + topW < 1 || int64_t(T) + topH < 1) return;

    img.f_StartProgress(source, QStringLiteral("Overlaying image."));
    std::unique_ptr<ImgX_Buffer> top;
    if (topPicture) {
        // Separate variables because the call takes them as its own arguments; the buffer is then
        // described by their values after it, not by topW and topH.
        int32_t w = topW, h = topH;
        isource::Block block =
            isource::ISHBITMAPToRGB(topPicture->BitmapHandle(), w, h, img.Support().ScreenDC(), nullptr);
        if (block.empty()) img.f_RaiseLibraryError(source + QStringLiteral(".ISHBITMAPToRGB"));
        top = std::make_unique<ImgX_Buffer>();
        top->SetBuffer(std::move(block), w, h, 24);
    } else {
        // A full copy with its pixels, brought to 24 bits, so the other image keeps its own buffer
        // and depth. It also keeps top and base apart when an image is laid on itself.
        top = topImgX->f_Buffer().Copy(true, 24);
        if (!top || top->IsEmpty()) img.f_RaiseError(ImgXErr::OutOfMemory, source, kOutOfMemory);
    }
    auto base = CopyResult(img, source);
    // The blend names its own source in an error; catching it here puts this member's name in
    // front. Since base is a copy, a failure leaves the picture uncommitted.
    try {
        img.f_OverlayBuffers(top, *base, L, T, opacity, transp);
    } catch (const ProgramError& e) {
        RaiseOverlayFailure(img, e, source);
    }
    img.f_EndProgress();
    img.f_CommitBuffer(std::move(base),
                       UndoOr(UndoText, QStringLiteral("Overlay ") + Num(opacity) + QStringLiteral("%")));
}
