// The picture a picture clip draws on a target: its crop with the clip's flips and effects, at the
// size the target draws it. A target that shows the crop smaller than the crop's own pixels (a
// page saved as a picture, the preview, most printed pages) does not need the whole picture: a
// JPEG is read at the coarsest reduction libjpeg-turbo's scaled decode offers that still has at
// least the target's pixels, and only the crop is copied and worked on wherever the effects allow.
// The canvas's viewing image is made the same way from the reduced picture its source holds.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISEffects.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsImageClip.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_Import.h"

namespace {

using modCommon::RoundToLong;

// One edge of the crop on the held picture. Half up, so that an edge and the edge a whole number
// of pixels further always lie that many pixels apart.
int32_t HeldEdge(double v) { return int32_t(std::floor(v + 0.5)); }

// A new image of the rectangle (x, y, w, h) of a picture in byte-array form.
std::unique_ptr<ImgX> ImageOfRect(const ImgXByteArray& bytes, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto buffer = std::make_unique<ImgX_Buffer>();
    if (!buffer->Allocate(w, h, 24))
        throw ProgramError(ImgXErr::OutOfMemory, QStringLiteral("Out Of Memory"),
                           QStringLiteral("clsImageClip.CropWithEffects"));
    const int64_t stride = (int64_t(bytes.Bounds[1].second) + 1) * 3;
    const size_t row = size_t(w) * 3;
    for (int32_t k = 0; k < h; ++k)
        std::memcpy(buffer->Pointer() + size_t(k) * row,
                    bytes.Data.data() + (y + k) * stride + int64_t(x) * 3, row);
    auto image = std::make_unique<ImgX>();
    image->f_CommitBuffer(std::move(buffer), QString());
    return image;
}

}  // namespace

bool clsImageClip::BlurOrSharpenApplies() const {
    return (m_BSEffect == 1 || m_BSEffect == 2) && RoundToLong(m_BSMagnitude) >= 1;
}

int32_t clsImageClip::ReductionFor(double wide, double high) const {
    // The picture's longer side: the whole picture's once it is known, else at least the crop's.
    int32_t longer = std::max(m_CropWidth, m_CropHeight);
    if (m_blnImageLoaded && SourceImageUsable())
        longer = std::max({longer, SourcePixelsWide(), SourcePixelsHigh()});
    // A blur or sharpen looks the same on a reduced copy only where its radius is a share of the
    // picture's size; below that the reduced copy would be blurred or sharpened more.
    int32_t scaleFree = 1;
    if (BlurOrSharpenApplies())
        scaleFree = m_BSEffect == 1 ? isource::kBlurScaleFreeSide : isource::kSharpenScaleFreeSide;
    for (const int32_t d : {8, 4, 2}) {
        // The reduced copy has the whole pixels of the crop divided by the reduction.
        const int32_t reducedW = m_CropWidth / d, reducedH = m_CropHeight / d;
        if (reducedW >= wide && reducedH >= high && longer / d >= scaleFree) return d;
    }
    return 1;
}

int32_t clsImageClip::TargetReduction(int32_t W, int32_t H) const {
    // Drawn at least as wide as the crop: every pixel of it is needed.
    if (W >= m_CropWidth) return 1;
    return ReductionFor(W, H);
}

bool clsImageClip::TargetReadAhead(double fx, double fy, jpeg_prefetch::Request& request) const {
    if (!m_SourceImage || m_SourceImage->FullPath().isEmpty()) return false;
    const int32_t W = RoundToLong(fx * m_RenderWidth), H = RoundToLong(fy * m_dblRenderHeight);
    if (W < 1 || H < 1) return false;
    const int32_t reduction = TargetReduction(W, H);
    // A clip not in memory is read for the draw; one in memory only when it holds its picture
    // too coarse for this target and has no processed bitmap to cut the crop from.
    const bool reads = !m_blnImageLoaded ||
                       (SourceImageUsable() && !m_hProcessedBitmap && m_SourceImage->Reduction() > reduction);
    if (!reads) return false;
    request.path = m_SourceImage->FullPath();
    request.reduction = reduction;
    return true;
}

std::unique_ptr<ImgX> clsImageClip::CropWithEffects(const ImgXByteArray& bytes, int32_t reduction,
                                                    int32_t rotation) const {
    const int32_t bw = bytes.Bounds[1].second + 1, bh = bytes.Bounds[2].second + 1;
    const double s = 1.0 / reduction;
    const double fullW = SourcePixelsWide(), fullH = SourcePixelsHigh();
    // A reduced decode covers whole blocks, so the held picture may reach up to a pixel past the
    // picture's right and bottom edges; a quarter turn brings that margin to the left or the top.
    const int32_t quarters = ((rotation % 4) + 4) % 4;
    const double marginX = std::max(0.0, bw - fullW * s), marginY = std::max(0.0, bh - fullH * s);
    const double offsetX = quarters == 1 || quarters == 2 ? marginX : 0;
    const double offsetY = quarters == 2 || quarters == 3 ? marginY : 0;
    // The crop is given in the mirrored picture: first find it in the unmirrored one.
    const double left = m_FlipH ? fullW - m_CropLeft - m_CropWidth : m_CropLeft;
    const double top = m_FlipV ? fullH - m_CropTop - m_CropHeight : m_CropTop;
    int32_t x0 = std::clamp(HeldEdge(left * s + offsetX), 0, bw - 1);
    int32_t y0 = std::clamp(HeldEdge(top * s + offsetY), 0, bh - 1);
    const int32_t x1 = std::clamp(HeldEdge((left + m_CropWidth) * s + offsetX), x0 + 1, bw);
    const int32_t y1 = std::clamp(HeldEdge((top + m_CropHeight) * s + offsetY), y0 + 1, bh);
    const int32_t w = x1 - x0, h = y1 - y0;

    if (!BlurOrSharpenApplies()) {
        // Flips, brightness and contrast and grey scale work pixel by pixel: on the crop alone
        // they give the crop of the whole picture worked on.
        std::unique_ptr<ImgX> image = ImageOfRect(bytes, x0, y0, w, h);
        ApplyEffects(*image);
        return image;
    }
    // The strength of a blur or sharpen depends on the size of the picture it works on, and the
    // crop's edge pixels on the pixels around it: the whole picture is worked on, then cut.
    std::unique_ptr<ImgX> image = ImageOfRect(bytes, 0, 0, bw, bh);
    ApplyEffects(*image);
    if (m_FlipH) x0 = bw - x1;
    if (m_FlipV) y0 = bh - y1;
    if (w != bw || h != bh) image->Effects().Crop(x0, y0, w, h, QString());
    return image;
}

std::unique_ptr<ImgX> clsImageClip::CreateTargetImage(int32_t W, int32_t H) {
    return Traced(QStringLiteral("clsImageClip.CreateTargetImage"), [&]() -> std::unique_ptr<ImgX> {
        try {
            std::unique_ptr<ImgX> image;
            if (m_hProcessedBitmap) {
                // A kept processed bitmap already has the effects.
                auto dc = gdi::CreateCompatibleDC(document::Main().CanvasDC());
                gdi::SelectedObject selected(dc.get(), m_hProcessedBitmap);
                image = std::make_unique<ImgX>();
                image->Import().FromDeviceContext(dc.get(), m_CropLeft, m_CropTop, m_CropWidth, m_CropHeight,
                                                  QString());
                selected.Restore();
                gdi::DeleteDC(dc);
            } else {
                const int32_t reduction = TargetReduction(W, H);
                const clsSourceImage& source = *m_SourceImage;
                ImgXByteArray forThisDraw;
                if (source.Reduction() > reduction && source.ReadForDraw(reduction, forThisDraw)) {
                    image = CropWithEffects(forThisDraw, reduction, source.AppliedRotation());
                } else {
                    // The held picture is fine enough (or the whole picture, whatever its type).
                    if (source.Reduction() > reduction) m_SourceImage->FullImageX();
                    image =
                        CropWithEffects(source.PictureBytes(), source.Reduction(), source.AppliedRotation());
                }
                m_lngSourcePixWide = source.PixelsWide();
                m_lngSourcePixHigh = source.PixelsHigh();
            }
            // Reduced by the engine's resampling; a target drawing it larger stretches it itself.
            if (W < m_CropWidth) ClipEffects().Resize(*image, W, H);
            return image;
        } catch (const ui::ProcessEnded&) {
            throw;
        } catch (...) {
            ReportUnloadable();
            return nullptr;
        }
    });
}
