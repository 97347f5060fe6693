// The picture pipeline of a picture clip: the processed bitmap (the whole picture with the clip's
// flips and effects), the viewing image (the crop at screen size), the viewing bitmaps of one
// canvas draw, the mask and sprite of a shaped clip, and the failure path that marks a picture
// unloadable and carries on.

#include <algorithm>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modUtilities.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsImageClip.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/modShapes.h"
#include "src/imaging/modWin32api.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

gdi::HDC CanvasDC() { return document::Main().CanvasDC(); }

}  // namespace

void ClipEffectsEngine::Flip(ImgX& image, int32_t direction) { image.Effects().Flip(direction, QString()); }
void ClipEffectsEngine::Brightness(ImgX& image, int32_t brightness, int32_t contrast) {
    image.Effects().Brightness(brightness, contrast, QString());
}
void ClipEffectsEngine::Blur(ImgX& image, int32_t percent) { image.Effects().Blur(percent, QString()); }
void ClipEffectsEngine::Sharpen(ImgX& image, int32_t percent) { image.Effects().Sharpen(percent, QString()); }
void ClipEffectsEngine::GrayScale(ImgX& image) { image.Effects().GrayScale(QString()); }
void ClipEffectsEngine::Resize(ImgX& image, int32_t newWidth, int32_t newHeight) {
    image.Effects().Resize(newWidth, newHeight, true, -1, QString());
}

core::Seat<ClipEffectsEngine>& ClipEffectsSeat() { return core::SeatOf<ClipEffectsEngine>(); }

using modWin32api::TYCreateDIBSection;

// ---- Freeing ---------------------------------------------------------------------------------

void clsImageClip::DeleteProcessedBitmap() {
    // A null handle is skipped and the handle is null again afterwards, so a repeated call does
    // nothing. ProceessedBitmap and CreateViewingImage take a null handle as the sign to build a
    // new one.
    if (m_hProcessedBitmap) gdi::DeleteObject(m_hProcessedBitmap);
    m_hProcessedBitmap.reset();
}

void clsImageClip::DeleteViewingBitmap() {
    if (m_hViewingBitmap) gdi::DeleteObject(m_hViewingBitmap);
    m_hViewingBitmap.reset();
}

void clsImageClip::DeleteMaskAndSprite() {
    if (m_hMaskBitmap) gdi::DeleteObject(m_hMaskBitmap);
    m_hMaskBitmap.reset();
    if (m_hSpriteBitmap) gdi::DeleteObject(m_hSpriteBitmap);
    m_hSpriteBitmap.reset();
}

void clsImageClip::MarkSourceUnLoadable() {
    // The unload comes first so that the three flags set below have the last word. "Loaded" is
    // True although the picture is unusable: RenderToContext reads the file whenever it is False,
    // so while this mark stands a draw does not try the failed picture again.
    UnLoadImage();
    m_blnImageLoaded = true;
    m_blnImageMissing = false;
    m_blnImageUnLoadable = true;
}

void clsImageClip::ReportUnloadable() {
    // Marking comes before the message, so a canvas draw that happens while the box is open takes
    // the placeholder path instead of failing on the same picture again.
    MarkSourceUnLoadable();
    document::Progress().Hide();
    const QString fileName = m_SourceImage ? m_SourceImage->FileName() : QString();
    ui::MsgBox(QStringLiteral("Can't load Image '") + fileName + QStringLiteral("."), ui::vbOKOnly,
               QString());
}

void clsImageClip::ApplyEffects(ImgX& image) const {
    ClipEffectsEngine& fx = ClipEffects();
    // The engine takes 1 for m_FlipV and 0 for m_FlipH. With both set the result is a half turn,
    // whichever of the two runs first.
    if (m_FlipV) fx.Flip(image, 1);
    if (m_FlipH) fx.Flip(image, 0);
    // One call carries both values, so a contrast of 20 with a brightness of 0 still runs, as
    // Brightness(0, 20).
    if (modUtilities::IsNonZero(m_Brightness) || modUtilities::IsNonZero(m_Contrast))
        fx.Brightness(image, modCommon::RoundToLong(m_Brightness), modCommon::RoundToLong(m_Contrast));
    // Blur and sharpen exclude each other: 1 blurs, 2 sharpens, and another value does neither,
    // whatever the magnitude.
    if (m_BSEffect == 1)
        fx.Blur(image, modCommon::RoundToLong(m_BSMagnitude));
    else if (m_BSEffect == 2)
        fx.Sharpen(image, modCommon::RoundToLong(m_BSMagnitude));
    if (m_MakeGray) fx.GrayScale(image);
}

// ---- The processed bitmap ----------------------------------------------------------------------

void clsImageClip::CreateProcessedImage() {
    // The old bitmap goes even when caching is off, because it no longer matches the clip's
    // present settings. With caching off, or before the settings exist, nothing is built here and
    // the bitmap is made when it is first needed.
    DeleteProcessedBitmap();
    if (Settings::UniqueInfo && Settings::UniqueInfo->CacheProcessedImage()) CreateProcessedImagePrivate();
}

gdi::HBITMAP clsImageClip::ProceessedBitmap() {
    // Builds on demand whatever the cache setting says, and the clip then keeps the result. The
    // handle is still null when the picture is unusable or the build failed, so callers have to
    // test it.
    if (!m_hProcessedBitmap) CreateProcessedImagePrivate();
    return m_hProcessedBitmap;
}

void clsImageClip::CreateProcessedImagePrivate() {
    Traced(QStringLiteral("clsImageClip.CreateProcessedImagePrivate"), [&] {
        // Failures in here end in ReportUnloadable rather than in an error for the caller. Callers
        // learn the outcome from m_hProcessedBitmap.
        if (!SourceImageUsable()) return;
        try {
            // The source image hands out a new image of its own, already turned by the clip's
            // rotation; it is worked on directly.
            std::unique_ptr<ImgX> image = m_SourceImage->FullImageX();
            if (!image)
                throw ProgramError(ErrNo::InvalidCall,
                                   QStringLiteral("ImgX passed in does not contain a valid image."));
            // This is the size of the whole picture after the clip's rotation, so a quarter turn
            // swaps the two numbers compared with the file.
            m_lngSourcePixWide = image->Width();
            m_lngSourcePixHigh = image->Height();
            ApplyEffects(*image);
            const gdi::Picture picture = image->Export().ToPicture();
            // The image is let go once the picture object exists, so its full-size pixels are not
            // held longer than needed.
            image.reset();
            if (!picture.BitmapHandle())
                throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("TYCreateDIBSection"));
            DeleteProcessedBitmap();
            // The picture object's bitmap is already a 24-bit picture of the source size: the
            // clip keeps it as its processed bitmap instead of copying it once more.
            m_hProcessedBitmap = picture.BitmapHandle();
        } catch (const ui::ProcessEnded&) {
            // The end of the program is not a picture failure. Without this clause the catch-all
            // below would swallow it and show a message instead.
            throw;
        } catch (...) {
            ReportUnloadable();
        }
    });
}

// ---- The viewing image -----------------------------------------------------------------------

void clsImageClip::CreateViewingImage() {
    Traced(QStringLiteral("clsImageClip.CreateViewingImage"), [&] {
        bool builtHere = false;
        try {
            document::MainCanvas& main = document::Main();
            // Twips times pixels per twip: 2880 twips at 0.05 give 144 pixels. Both sizes are set
            // before the picture is tested, because RenderPlaceholder draws its box with them when
            // there is no usable picture.
            m_lngViewingPixWide = modCommon::RoundToLong(main.PixPerPrnTwipX() * m_RenderWidth);
            m_lngViewingPixHigh = modCommon::RoundToLong(main.PixPerPrnTwipY() * m_dblRenderHeight);
            // Without a kept processed bitmap, a picture held reduced gives the viewing image
            // at a fraction of the cost of the whole picture.
            if (SourceImageUsable() && !m_hProcessedBitmap && m_SourceImage->Reduction() > 1 &&
                CreateViewingImageReduced()) {
            } else if (SourceImageUsable()) {
                if (!m_hProcessedBitmap) {
                    CreateProcessedImagePrivate();
                    // Remembers that the bitmap serves this call only. One that was already kept
                    // is left alone at the end.
                    builtHere = true;
                }
                // A failed build has marked the picture unloadable and said so.
                if (m_hProcessedBitmap) {
                    auto dc = gdi::CreateCompatibleDC(CanvasDC());
                    gdi::SelectedObject selected(dc.get(), m_hProcessedBitmap);
                    ImgX image;
                    // The crop rectangle counts pixels of the turned and mirrored picture. The
                    // processed bitmap is already in that state, so the numbers apply without
                    // conversion.
                    image.Import().FromDeviceContext(dc.get(), m_CropLeft, m_CropTop, m_CropWidth,
                                                     m_CropHeight, QString());
                    ClipEffects().Resize(image, m_lngViewingPixWide, m_lngViewingPixHigh);
                    image.Export().ToByteArray(m_bytViewingImage);
                    // The bitmap must leave the context before the context is deleted, and before
                    // the bitmap itself can be freed below.
                    selected.Restore();
                    gdi::DeleteDC(dc);
                }
            }
        } catch (const ui::ProcessEnded&) {
            throw;
        } catch (...) {
            ReportUnloadable();
        }
        // Placed after the try block so that a temporary bitmap is freed after a reported failure
        // as well as after success.
        if (builtHere) DeleteProcessedBitmap();
    });
}

bool clsImageClip::CreateViewingImageReduced() {
    const int32_t reduction = m_SourceImage->Reduction();
    // The reduced crop must cover the viewing size, so that the resize never enlarges. A crop of
    // 1000 x 600 at reduction 4 leaves 250 x 150: enough for 240 x 144, but 260 x 156 returns
    // False and the caller builds from the whole picture.
    if (m_CropWidth / reduction < m_lngViewingPixWide || m_CropHeight / reduction < m_lngViewingPixHigh)
        return false;
    std::unique_ptr<ImgX> image =
        CropWithEffects(m_SourceImage->PictureBytes(), reduction, m_SourceImage->AppliedRotation());
    // Taken from the source image, because the image made here holds just the reduced crop and its
    // size would be wrong for the whole picture.
    m_lngSourcePixWide = m_SourceImage->PixelsWide();
    m_lngSourcePixHigh = m_SourceImage->PixelsHigh();
    ClipEffects().Resize(*image, m_lngViewingPixWide, m_lngViewingPixHigh);
    image->Export().ToByteArray(m_bytViewingImage);
    return true;
}

// ---- Viewing bitmaps, mask and sprite --------------------------------------------------------

void clsImageClip::CreateViewingBitmaps() {
    // Bitmap, mask and sprite must have the same size and content, so they are dropped together
    // and remade from m_bytViewingImage. CreateViewingImage must have filled that first.
    DeleteViewingBitmap();
    DeleteMaskAndSprite();
    ImgX image;
    image.Import().FromByteArray(m_bytViewingImage, QString());
    const gdi::Picture picture = image.Export().ToPicture();
    // Not caught here: RenderToViewingWindow catches it and marks the picture unloadable.
    if (!picture.BitmapHandle())
        throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("TYCreateDIBSection"));
    const gdi::HBITMAP& made = picture.BitmapHandle();
    if (!made->monochrome && made->image.format() == QImage::Format_RGB32 &&
        made->image.size() == QSize(m_lngViewingPixWide, m_lngViewingPixHigh)) {
        // The picture object's bitmap is already a colour bitmap of the viewing size: the clip
        // keeps it instead of copying it into a new one on every draw.
        m_hViewingBitmap = made;
    } else {
        // A bitmap of another format or size is copied pixel for pixel into one of the viewing
        // size, without scaling.
        auto from = gdi::CreateCompatibleDC(CanvasDC());
        auto to = gdi::CreateCompatibleDC(CanvasDC());
        gdi::SelectedObject selectedFrom(from.get(), made);
        m_hViewingBitmap = TYCreateDIBSection(CanvasDC(), m_lngViewingPixWide, m_lngViewingPixHigh);
        gdi::SelectedObject selectedTo(to.get(), m_hViewingBitmap);
        gdi::BitBlt(to.get(), 0, 0, m_lngViewingPixWide, m_lngViewingPixHigh, from.get(), 0, 0, gdi::SRCCOPY);
        selectedFrom.Restore();
        selectedTo.Restore();
        gdi::DeleteDC(from);
        gdi::DeleteDC(to);
    }
    // Shape 0 is the plain rectangle and needs neither. RenderToViewingWindow makes the same test
    // before it uses them.
    if (m_ShapeNumber > 0)
        CreateMaskAndSprite(m_ShapeNumber, m_lngViewingPixWide, m_lngViewingPixHigh, m_hViewingBitmap,
                            m_hMaskBitmap, m_hSpriteBitmap, CanvasDC());
}

void clsImageClip::CreateMaskAndSprite(int32_t shapeNumber, int32_t width, int32_t height,
                                       const gdi::HBITMAP& picture, gdi::HBITMAP& mask, gdi::HBITMAP& sprite,
                                       gdi::HDC reference) {
    // The pair is drawn in two steps, AND with the mask, then OR with the sprite. Outside the
    // shape, AND with white keeps the target and OR with black changes nothing. Inside, AND with
    // black clears the target and OR puts in the picture.
    Traced(QStringLiteral("clsImageClip.CreateMaskAndSprite"), [&] {
        constexpr int32_t white = int32_t(gdi::RGB(255, 255, 255)), black = int32_t(gdi::RGB(0, 0, 0));
        // The mask: black inside the shape and on its outline, white outside.
        auto maskDC = gdi::CreateCompatibleDC(CanvasDC());
        gdi::HBITMAP newMask = TYCreateDIBSection(CanvasDC(), width, height);
        gdi::SelectedObject selectedMask(maskDC.get(), newMask);
        // Shape 0 fills the whole rectangle, so it has to come first as the white ground on which
        // the black shape is drawn.
        modShapes::TYDrawShape(0, maskDC.get(), 0, 0, width, height, white, 1, true);
        modShapes::TYDrawShape(shapeNumber, maskDC.get(), 0, 0, width, height, black, 2, true);
        // Its negative: white inside, black outside.
        auto scratchDC = gdi::CreateCompatibleDC(CanvasDC());
        gdi::HBITMAP scratch = TYCreateDIBSection(CanvasDC(), width, height);
        gdi::SelectedObject selectedScratch(scratchDC.get(), scratch);
        gdi::BitBlt(scratchDC.get(), 0, 0, width, height, maskDC.get(), 0, 0, gdi::SRCCOPY);
        // The scratch bitmap is inverted in place, as its own source, which leaves the mask itself
        // unchanged.
        gdi::BitBlt(scratchDC.get(), 0, 0, width, height, scratchDC.get(), 0, 0, gdi::NOTSRCCOPY);
        selectedMask.Restore();
        gdi::DeleteDC(maskDC);
        // The sprite: the picture, then black outside the shape.
        auto pictureDC = gdi::CreateCompatibleDC(CanvasDC());
        gdi::SelectedObject selectedPicture(pictureDC.get(), picture);
        auto spriteDC = gdi::CreateCompatibleDC(reference);
        gdi::HBITMAP newSprite = TYCreateDIBSection(reference, width, height);
        gdi::SelectedObject selectedSprite(spriteDC.get(), newSprite);
        gdi::BitBlt(spriteDC.get(), 0, 0, width, height, pictureDC.get(), 0, 0, gdi::SRCCOPY);
        selectedPicture.Restore();
        gdi::DeleteDC(pictureDC);
        // AND with white keeps a picture pixel, AND with black makes it 0. The black surround is
        // needed because the later OR would otherwise mix the picture into the target outside the
        // shape.
        gdi::BitBlt(spriteDC.get(), 0, 0, width, height, scratchDC.get(), 0, 0, gdi::SRCAND);
        selectedScratch.Restore();
        gdi::DeleteDC(scratchDC);
        gdi::DeleteObject(scratch);
        selectedSprite.Restore();
        gdi::DeleteDC(spriteDC);
        // Handed over only once both are complete, so an error on the way leaves the caller's
        // handles as they were. Bitmaps already in them are not deleted here, which is why
        // CreateViewingBitmaps clears them beforehand.
        mask = newMask;
        sprite = newSprite;
    });
}
