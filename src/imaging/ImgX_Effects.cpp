// The effects side of the image object.
//
// Every member follows one frame: the owning image, a refusal of an empty picture, its own
// argument checks, a progress run, a result buffer, one library call, the end of the run and the
// commit with the undo text (the member's default when the caller gives none).

#include "src/imaging/ImgX_Effects.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Support.h"

// Gives access to an image's effects object, made on first use, and carries out its tone, blur,
// mirror, size and angle effects. Each effect takes the picture from the owning image, has a
// separate 24-bit buffer filled or altered, and hands it to Finish for installing. CopyResult
// supplies that buffer where the library works in place, BlankResult where it reads one buffer and
// writes another; Resize and Rotate make their own because the size can change. The code after a
// call that raises an error relies on that call not returning.
ImgX_Effects& ImgX::Effects() {
    if (!pEffects) pEffects = std::make_shared<ImgX_Effects>(this);
    return *pEffects;
}

namespace {

const QString kNoImageData = QStringLiteral("No Image Data");
const QString kOutOfMemory = QStringLiteral("Out Of Memory");

QString Num(int64_t v) { return QString::number(v); }

// The owner with a picture; error 5 "No Image Data" with the member's source otherwise.
ImgX& OwnerWithPicture(ImgX* owner, const QString& source) {
    // Without an owner there is no image to raise through, so this case throws directly. It has to
    // come first, since the next check dereferences the pointer.
    if (!owner) throw ProgramError(ErrNo::InvalidCall, kNoImageData, source);
    if (owner->f_Buffer().IsEmpty()) owner->f_RaiseError(ErrNo::InvalidCall, source, kNoImageData);
    return *owner;
}

// A blank 24-bit buffer of the current size, and the current buffer brought to 24 bits as the
// library's source.
std::unique_ptr<ImgX_Buffer> BlankResult(ImgX& img, const QString& allocSource) {
    auto result = img.f_Buffer().Copy(false, 24);
    if (!result || result->IsEmpty()) img.f_RaiseError(ImgXErr::OutOfMemory, allocSource, kOutOfMemory);
    // Converted only after the allocation has succeeded, so running out of memory leaves the
    // current buffer at its old depth. Callers fetch the current buffer's Pointer() after this
    // call, to pass 24-bit pixels to the library.
    img.f_Buffer().ChangeColorDepth(24, true);
    return result;
}

// A 24-bit copy of the current picture for the library to change in place.
std::unique_ptr<ImgX_Buffer> CopyResult(ImgX& img, const QString& allocSource) {
    // Unlike BlankResult this leaves the current buffer alone, depth included, so a library call
    // that fails has touched nothing but the copy.
    auto result = img.f_Buffer().Copy(true, 24);
    if (!result || result->IsEmpty()) img.f_RaiseError(ImgXErr::OutOfMemory, allocSource, kOutOfMemory);
    return result;
}

void Finish(ImgX& img, std::unique_ptr<ImgX_Buffer> result, const QString& undoText,
            const QString& defaultText) {
    // An undo text that is passed but empty counts as none and gives the default.
    img.f_EndProgress();
    img.f_CommitBuffer(std::move(result), undoText.isEmpty() ? defaultText : undoText);
}

// Shortest decimal form of a 32-bit float, as the progress text shows the angle asked for.
QString FloatText(float v) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return QString::fromLatin1(text, int(r.ptr - text));
}

// Brightness and Contrast share everything but their texts and sources.
void BrightnessContrast(ImgX* owner, int32_t brightness, int32_t contrast, const QString& undoText,
                        bool contrastMember) {
    const QString member = contrastMember ? QStringLiteral("Contrast") : QStringLiteral("Brightness");
    const QString source = QStringLiteral("ImgX.Effects.") + member;
    ImgX& img = OwnerWithPicture(owner, source);
    // Values out of range are refused, not clamped as in Blur and Sharpen, and before the copy is
    // made or the progress run opened.
    if (brightness < -100 || brightness > 100)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("Brightness must be in the range of -100 to 100"));
    if (contrast < -100 || contrast > 100)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("Contrast must be in the range of -100 to 100"));
    auto result = CopyResult(img, QStringLiteral("ImgX.") + member + QStringLiteral(".GlobalAlloc"));
    img.f_StartProgress(source, QStringLiteral("Adjusting ") + member);
    // The percentages become fractions from -1.0 to 1.0, so 25 is passed as 0.25.
    if (!isource::ISApplyBrightnessContrastToRGB(result->Pointer(), result->Width(), result->Height(),
                                                 brightness / 100.0, contrast / 100.0))
        img.f_RaiseLibraryError(source + QStringLiteral(".ISApplyBrightnessAndContrast"));
    QString text;
    // The member called leads the text, and the other value is added only when it is not zero:
    // Brightness(10, -5) names both, Brightness(10, 0) gives just "Brightness: 10".
    if (contrastMember) {
        text = QStringLiteral("Contrast: ") + Num(contrast);
        if (brightness != 0) text += QStringLiteral("  Brightness: ") + Num(brightness);
    } else {
        text = QStringLiteral("Brightness: ") + Num(brightness);
        if (contrast != 0) text += QStringLiteral("  Contrast: ") + Num(contrast);
    }
    Finish(img, std::move(result), undoText, text);
}

}  // namespace

// ---- The effects of picture clips -------------------------------------------------------------

void ImgX_Effects::Blur(int32_t Percent, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Blur");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    // Tested after the owner, so an empty picture raises its error even when Percent would change
    // nothing. Sharpen tests in the opposite order.
    if (Percent < 1) return;
    const int32_t percent = std::min(Percent, 100);
    img.f_StartProgress(source, QStringLiteral("Blurring Image ") + Num(percent) + QStringLiteral("%"));
    auto result = BlankResult(img, source);
    ImgX_Buffer& current = img.f_Buffer();
    if (!isource::ISBlurRGB(current.Pointer(), result->Width(), result->Height(), result->Pointer(), percent))
        img.f_RaiseLibraryError(source);
    Finish(img, std::move(result), UndoText, QStringLiteral("Blur ") + Num(percent) + QStringLiteral("%"));
}

void ImgX_Effects::Brightness(int32_t Brightness, int32_t Contrast, const QString& UndoText) {
    BrightnessContrast(GetImgX(), Brightness, Contrast, UndoText, false);
}

void ImgX_Effects::Contrast(int32_t Contrast, int32_t Brightness, const QString& UndoText) {
    // The public parameters are in the opposite order to Brightness, while the shared function
    // takes brightness first: Contrast(20, 5) passes brightness 5 and contrast 20.
    BrightnessContrast(GetImgX(), Brightness, Contrast, UndoText, true);
}

void ImgX_Effects::Flip(int32_t Direction, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Flip");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    if (Direction != 0 && Direction != 1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Direction Parameter"));
    img.f_StartProgress(source, QStringLiteral("Flipping Image"));
    auto result = CopyResult(img, source + QStringLiteral(".GlobalAlloc"));
    const int32_t w = result->Width(), h = result->Height();
    if (Direction == 0) {
        if (!isource::ISFlipHorizontalImage(result->Pointer(), w, h, 3))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISFlipHorizontalRGB"));
        Finish(img, std::move(result), UndoText, QStringLiteral("Flip Horizontal"));
    } else {
        // Takes the row length in bytes, not pixels: a row of 100 pixels is 300 bytes, without
        // padding.
        if (!isource::ISVertFlipBuf(result->Pointer(), w * 3, h))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISVertFlipBuf"));
        Finish(img, std::move(result), UndoText, QStringLiteral("Flip Vertical"));
    }
}

void ImgX_Effects::GrayScale(const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.GrayScale");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    img.f_StartProgress(source, QStringLiteral("Converting to grayscale."));
    auto result = CopyResult(img, source + QStringLiteral(".GlobalAlloc"));
    if (!isource::ISRGBToGrayScale24(result->Pointer(), result->Width(), result->Height()))
        img.f_RaiseLibraryError(source + QStringLiteral(".ISRGBToGrayScale24"));
    Finish(img, std::move(result), UndoText, QStringLiteral("Gray Scale"));
}

void ImgX_Effects::Resize(int32_t NewWidth, int32_t NewHeight, bool Decimate, int32_t MaskColor,
                          const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Resize");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    if (NewWidth < 1) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Width Parameter"));
    const int32_t W = img.f_Buffer().Width(), H = img.f_Buffer().Height();
    if (NewHeight < 1) {
        // NewWidth is the longer side. The product is a 32-bit one, as the stored sizes are.
        auto proportional = [&](int32_t side, int32_t other) {
            // Multiplied in 64 bits so that a product too large for 32 bits is noticed and raised,
            // not wrapped: 50000 * 50000 is 2500000000, above 2147483647.
            const int64_t product = int64_t(side) * NewWidth;
            if (product > std::numeric_limits<int32_t>::max())
                img.f_RaiseError(ErrNo::Overflow, source, QStringLiteral("Overflow"));
            // A sliver of a picture keeps at least one pixel across.
            return std::max<int32_t>(1, int32_t(std::nearbyint(double(product) / double(other))));
        };
        // An 800 x 600 picture with NewWidth 400 gets the height 600 * 400 / 800 = 300. Halves
        // round to even: 10 x 5 with NewWidth 5 gives 25 / 10 = 2.5, so a height of 2.
        if (W > H) {
            NewHeight = proportional(H, W);
        } else {
            // Kept aside because NewWidth is about to be overwritten with the shorter side. 600 x
            // 800 with NewWidth 400 becomes 300 x 400; a square picture also comes here and gets
            // two equal sides.
            const int32_t longer = NewWidth;
            NewWidth = proportional(W, H);
            NewHeight = longer;
        }
    }
    img.f_StartProgress(source, QStringLiteral("Resizing image."));
    int32_t mask = -1;
    if (MaskColor != -1) mask = img.Support().TranslateColor(uint32_t(MaskColor), 0);
    auto result = std::make_unique<ImgX_Buffer>();
    if (!result->Allocate(NewWidth, NewHeight, 24))
        img.f_RaiseError(ImgXErr::OutOfMemory, source + QStringLiteral(".GlobalAlloc"), kOutOfMemory);
    ImgX_Buffer& current = img.f_Buffer();
    current.ChangeColorDepth(24, true);
    if (MaskColor != -1) {
        if (!isource::ISResizeRGBMasked(current.Pointer(), W, H, result->Pointer(), NewWidth, NewHeight,
                                        uint32_t(mask)))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISResizeRGBMasked"));
    } else if (NewHeight < H && NewWidth < W && Decimate) {
        // Reached only without a mask and when both sides shrink. 800 x 600 to 400 x 600 goes to
        // ISResizeRGB even with Decimate set, since the height stays the same.
        if (!isource::ISDecimateRGB(current.Pointer(), W, H, result->Pointer(), NewWidth, NewHeight))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISDecimateRGB"));
    } else {
        if (!isource::ISResizeRGB(current.Pointer(), W, H, result->Pointer(), NewWidth, NewHeight))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISResizeRGB"));
    }
    Finish(img, std::move(result), UndoText,
           QStringLiteral("Resize ") + Num(NewWidth) + QStringLiteral(" X ") + Num(NewHeight));
}

void ImgX_Effects::Rotate(float Degrees, int32_t BackColor, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Rotate");
    // Tenths of a degree: the float times ten (exact in a double), rounded half to even, as a
    // 32-bit whole number.
    const double tenthsExact = std::nearbyint(double(Degrees) * 10.0);
    // Written as a negated comparison so that NaN, which compares false, is refused along with
    // infinities and huge angles; converting those to int32_t would be undefined. The owner is not
    // looked up yet, so this error comes before the empty-picture one.
    if (!(std::fabs(tenthsExact) <= double(std::numeric_limits<int32_t>::max())))
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"), source);
    const int32_t tenths = int32_t(tenthsExact);
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    int32_t back = img.Support().TranslateColor(uint32_t(BackColor), 0);
    if (back == -1) back = 0;
    // Brings the angle into 0..3599. The remainder keeps the sign of tenths, hence the correction:
    // -90 degrees is -900 tenths and becomes 2700, while 450 degrees is 4500 and becomes 900.
    int32_t reduced = tenths % 3600;
    if (reduced < 0) reduced += 3600;
    // The factor is pi / 1800, the radians in a tenth of a degree: 450 tenths give about 0.7854.
    const double radians = reduced * 0.00174532925199433;
    img.f_StartProgress(source,
                        QStringLiteral("Rotating image ") + FloatText(Degrees) + QStringLiteral(" degrees."));

    auto result = std::make_unique<ImgX_Buffer>();
    ImgX_Buffer& current = img.f_Buffer();
    current.ChangeColorDepth(24, true);
    const int32_t W = current.Width(), H = current.Height();
    const QString librarySource = source + QStringLiteral(".ISRotateRGB");
    // Compared in whole tenths, so an angle such as 90.04, which rounds to 900, also takes the
    // exact route.
    if (reduced == 900 || reduced == 2700) {
        // The turn happens in place in a copy; a copy that cannot be had is no picture at all.
        if (!result->Allocate(H, W, 24)) img.f_RaiseError(ImgXErr::OutOfMemory, librarySource, kOutOfMemory);
        // The target is allocated with the sides swapped but first filled with pixels still laid
        // out W by H, which is why ISQuickRotateRGB is given the old sizes. The byte count is the
        // same either way.
        isource::ISMemCpy(result->Pointer(), current.Pointer(), size_t(W) * size_t(H) * 3);
        if (!isource::ISQuickRotateRGB(result->Pointer(), W, H, reduced == 900 ? 0 : 2))
            img.f_RaiseLibraryError(librarySource);
    } else if (reduced == 1800) {
        result = current.Copy(true, 24);
        // A missing copy is passed over here and raised by the shared check after the branches.
        if (result && !result->IsEmpty() && !isource::ISQuickRotateRGB(result->Pointer(), W, H, 1))
            img.f_RaiseLibraryError(librarySource);
    } else {
        int32_t newW = 0, newH = 0;
        // newW and newH come back from the call, and SetBuffer then takes over the returned block.
        // An angle of 0 goes this way too, as there is no early return for it.
        isource::Block block =
            isource::ISRotateRGB(current.Pointer(), W, H, radians, uint32_t(back), newW, newH);
        result->SetBuffer(std::move(block), newW, newH, 24);
    }
    if (!result || result->IsEmpty()) img.f_RaiseLibraryError(librarySource);
    // Shows the reduced angle, whereas the progress text shows the one asked for: -90 gives
    // "Rotate 270.0 Degrees".
    Finish(img, std::move(result), UndoText,
           QStringLiteral("Rotate ") + QString::number(reduced / 10.0, 'f', 1) + QStringLiteral(" Degrees"));
}

void ImgX_Effects::Sharpen(int32_t Percent, const QString& UndoText) {
    if (Percent < 1) return;
    // Limited before the texts are built, so they show the value used: 250 gives "Sharpen 100%".
    const int32_t percent = std::min(Percent, 100);
    const QString source = QStringLiteral("ImgX.Effects.Sharpen");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    img.f_StartProgress(source, QStringLiteral("Sharpening image ") + Num(percent) + QStringLiteral("%"));
    auto result = BlankResult(img, source + QStringLiteral(".GlobalAlloc"));
    ImgX_Buffer& current = img.f_Buffer();
    if (!isource::ISSharpenRGB(current.Pointer(), result->Width(), result->Height(), result->Pointer(),
                               percent))
        img.f_RaiseLibraryError(source + QStringLiteral(".ISSharpenRGB"));
    Finish(img, std::move(result), UndoText, QStringLiteral("Sharpen ") + Num(percent) + QStringLiteral("%"));
}
