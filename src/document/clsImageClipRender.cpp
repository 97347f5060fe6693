// Drawing a picture clip: the matting frame or outline, then the picture, on the main canvas (or
// its placeholder), the preview, the printer and any given device context.

#include <QPainter>
#include <algorithm>
#include <optional>

#include "platform/common/ProgramError.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsImageClip.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/modShapes.h"

namespace {

using modCommon::RoundToLong;

// Copies a source of sourceW x sourceH onto a context at (x, y), w x h. The two sizes differ in
// either direction whenever the target's horizontal and vertical scales differ (a 600 x 300 dpi
// printer), so the source is stretched to the target size unless it already has it.
void DrawScaled(gdi::HDC target, gdi::HDC source, int32_t sourceW, int32_t sourceH, int32_t x, int32_t y,
                int32_t w, int32_t h, uint32_t rop) {
    if (sourceW == w && sourceH == h)
        gdi::BitBlt(target, x, y, w, h, source, 0, 0, rop);
    else
        gdi::StretchBlt(target, x, y, w, h, source, 0, 0, sourceW, sourceH, rop);
}

void DrawBitmap(gdi::HDC target, const gdi::HBITMAP& bitmap, int32_t sourceW, int32_t sourceH, int32_t x,
                int32_t y, int32_t w, int32_t h, uint32_t rop) {
    auto dc = gdi::CreateCompatibleDC(target);
    gdi::SelectedObject selected(dc.get(), bitmap);
    DrawScaled(target, dc.get(), sourceW, sourceH, x, y, w, h, rop);
    selected.Restore();
    gdi::DeleteDC(dc);
}

// A target without pixels of its own (a printer) cannot combine a mask and a sprite: the shaped
// picture is made on an image first, transparent outside the shape, and painted as it is.
void DrawShapedWithoutRasterOps(gdi::HDC target, const gdi::HBITMAP& mask, const gdi::HBITMAP& sprite,
                                int32_t sourceW, int32_t sourceH, int32_t x, int32_t y, int32_t w,
                                int32_t h) {
    QImage shaped(sourceW, sourceH, QImage::Format_ARGB32);
    for (int32_t py = 0; py < sourceH; ++py) {
        const QRgb* m = reinterpret_cast<const QRgb*>(mask->image.constScanLine(py));
        const QRgb* s = reinterpret_cast<const QRgb*>(sprite->image.constScanLine(py));
        QRgb* out = reinterpret_cast<QRgb*>(shaped.scanLine(py));
        for (int32_t px = 0; px < sourceW; ++px) out[px] = (m[px] & 0xFFFFFF) ? 0u : (s[px] | 0xFF000000u);
    }
    if (sourceW != w || sourceH != h)
        shaped = shaped.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    gdi::Target* t = target->target();
    std::optional<QPainter> own;
    QPainter* p = t->OpenPainter();
    if (p)
        p->save();
    else
        p = &own.emplace(t->Device());
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(QPoint(x, y), shaped,
                 QRect(0, 0, std::min(w, shaped.width()), std::min(h, shaped.height())));
    if (own)
        own->end();
    else
        p->restore();
}

}  // namespace

void clsImageClip::RenderFrame(gdi::HDC hdc, int32_t x, int32_t y, int32_t w, int32_t h, double fx,
                               double fy) {
    const double thickness = FrameThickness();
    if (!(thickness > 0.00001)) return;
    int32_t tx = RoundToLong(fx * thickness), ty = RoundToLong(fy * thickness);
    if (tx < 1) tx = 1;
    if (ty < 1) ty = 1;
    const int32_t color = int32_t(gdi::RGB(FrameRed(), FrameGreen(), FrameBlue()));
    if (m_ShapeNumber == 0) {
        modShapes::TYDrawShape(0, hdc, x - tx, y - ty, w + 2 * tx, h + 2 * ty, color, 1, true);
        return;
    }
    // The outline runs along the matting rectangle, inset by half its pen.
    const int32_t t = std::max(tx, ty);
    const int32_t pen = t + 2;
    const int32_t half = (t + 1) / 2;
    modShapes::TYDrawShape(m_ShapeNumber, hdc, x - tx + half, y - ty + half, w + 2 * tx - 2 * half,
                           h + 2 * ty - 2 * half, color, pen, false);
}

void clsImageClip::RenderPlaceholder(int32_t x, int32_t y) {
    gdi::HDC canvas = document::Main().CanvasDC();
    const bool unloadable = m_blnImageUnLoadable;
    const int32_t color = unloadable ? int32_t(gdi::RGB(255, 255, 0)) : int32_t(gdi::RGB(0, 255, 255));
    const QString status =
        unloadable ? QStringLiteral("Source Image Unloadable") : QStringLiteral("Source Image Missing");
    modShapes::TYDrawShape(0, canvas, x, y, m_lngViewingPixWide, m_lngViewingPixHigh, color, 1, true);
    // Arial 10 in black, one line under the other, 10 pixels in from the box's corner.
    gdi::LogFont lf;
    lf.lfHeight = -RoundToLong(10.0 * canvas->dpiY / 72.0);
    lf.lfWeight = 400;
    lf.lfFaceName = QStringLiteral("Arial");
    gdi::HFONT font = gdi::CreateFontIndirect(lf);
    if (!font) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("CreateFontIndirect"));
    gdi::SelectedObject selectedFont(canvas, font);
    const int oldMode = gdi::SetBkMode(canvas, gdi::TRANSPARENT);
    const gdi::COLORREF oldColor = gdi::SetTextColor(canvas, gdi::RGB(0, 0, 0));
    gdi::TEXTMETRIC tm;
    gdi::GetTextMetrics(canvas, tm);
    const int32_t lineHeight = tm.tmHeight;
    const QString fileName = m_SourceImage ? m_SourceImage->FileName() : QString();
    const QString fullPath = m_SourceImage ? m_SourceImage->FullPath() : QString();
    const QString lines[] = {status, QStringLiteral("File Name: ") + fileName, QStringLiteral("Full Path:"),
                             fullPath};
    int32_t lineY = y + 10;
    for (const QString& line : lines) {
        gdi::TextOut(canvas, x + 10, lineY, line);
        lineY += lineHeight;
    }
    gdi::SetTextColor(canvas, oldColor);
    gdi::SetBkMode(canvas, oldMode);
    selectedFont.Restore();
    gdi::DeleteObject(font);
}

void clsImageClip::RenderToViewingWindow() {
    Traced(QStringLiteral("clsImageClip.RenderToViewingWindow"), [&] {
        bool madeHere = false;
        try {
            document::MainCanvas& main = document::Main();
            ImageClipServices& services = ClipServices();
            const double fx = main.PixPerPrnTwipX(), fy = main.PixPerPrnTwipY();
            const bool portrait = ParentIsPortrait();
            const int32_t x = RoundToLong((m_RenderLeft - services.LeftMargin(portrait)) * fx);
            const int32_t y = RoundToLong((m_RenderTop - services.TopMargin(portrait)) * fy);
            if (!SourceImageUsable()) {
                RenderPlaceholder(x, y);
                return;
            }
            gdi::HDC canvas = main.CanvasDC();
            const int32_t w = m_lngViewingPixWide, h = m_lngViewingPixHigh;
            RenderFrame(canvas, x, y, w, h, fx, fy);
            if (!m_hViewingBitmap) {
                madeHere = true;
                CreateViewingBitmaps();
            }
            gdi::SetBkColor(canvas, gdi::RGB(255, 255, 255));
            gdi::SetTextColor(canvas, gdi::RGB(0, 0, 0));
            auto dc = gdi::CreateCompatibleDC(canvas);
            if (m_ShapeNumber > 0) {
                const gdi::SelectedObject selected(dc.get(), m_hMaskBitmap);
                gdi::BitBlt(canvas, x, y, w, h, dc.get(), 0, 0, gdi::SRCAND);
                gdi::SelectObject(dc.get(), m_hSpriteBitmap);
                gdi::BitBlt(canvas, x, y, w, h, dc.get(), 0, 0, gdi::SRCPAINT);
            } else {
                const gdi::SelectedObject selected(dc.get(), m_hViewingBitmap);
                gdi::BitBlt(canvas, x, y, w, h, dc.get(), 0, 0, gdi::SRCCOPY);
            }
            gdi::DeleteDC(dc);
        } catch (const ui::ProcessEnded&) {
            throw;
        } catch (...) {
            ReportUnloadable();
        }
        if (madeHere) {
            DeleteViewingBitmap();
            DeleteMaskAndSprite();
        }
    });
}

void clsImageClip::RenderToPreview() {
    Traced(QStringLiteral("clsImageClip.RenderToPreview"), [&] {
        document::PreviewCanvas& preview = document::Preview();
        RenderToContext(preview.CanvasDC(), preview.PixPerPrnTwipX(), preview.PixPerPrnTwipY());
    });
}

void clsImageClip::RenderToPrinter() {
    Traced(QStringLiteral("clsImageClip.RenderToPrinter"), [&] {
        ImageClipServices& services = ClipServices();
        const bool portrait = ParentIsPortrait();
        RenderToContext(services.PrinterDC(), services.PrinterPixPerTwipX(portrait),
                        services.PrinterPixPerTwipY(portrait));
    });
}

void clsImageClip::RenderToFile(gdi::HDC hDCTarget, double dblPixPerPrinterTwipX,
                                double dblPixPerPrinterTwipY) {
    Traced(QStringLiteral("clsImageClip.RenderToFile"),
           [&] { RenderToContext(hDCTarget, dblPixPerPrinterTwipX, dblPixPerPrinterTwipY); });
}

// A picture that is not in memory (its page is not the one on the canvas: printing a range,
// previewing or saving another page) is read for this draw only, at the size the draw needs, and
// released afterwards.
void clsImageClip::RenderToContext(gdi::HDC D, double fx, double fy) {
    bool loadedHere = false;
    if (!m_blnImageLoaded) {
        LoadImageAt(TargetReduction(RoundToLong(fx * m_RenderWidth), RoundToLong(fy * m_dblRenderHeight)));
        loadedHere = true;
    }
    if (SourceImageUsable()) {
        ImageClipServices& services = ClipServices();
        const bool portrait = ParentIsPortrait();
        const int32_t x = RoundToLong((m_RenderLeft - services.LeftMargin(portrait)) * fx);
        const int32_t y = RoundToLong((m_RenderTop - services.TopMargin(portrait)) * fy);
        const int32_t W = RoundToLong(fx * m_RenderWidth), H = RoundToLong(fy * m_dblRenderHeight);
        // A picture smaller than a pixel on this target (a page saved a few pixels wide) leaves
        // nothing to draw but its frame.
        std::unique_ptr<ImgX> image;
        if (W >= 1 && H >= 1) image = CreateTargetImage(W, H);
        // A build that failed has marked the picture unloadable and said so: nothing to draw.
        if (SourceImageUsable()) {
            RenderFrame(D, x, y, W, H, fx, fy);
            if (image) {
                const int32_t sourceW = image->Width(), sourceH = image->Height();
                const gdi::Picture picture = image->Export().ToPicture();
                image.reset();
                const gdi::HBITMAP& bitmap = picture.BitmapHandle();
                if (!bitmap)
                    throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("TYCreateDIBSection"));
                gdi::SetBkColor(D, gdi::RGB(255, 255, 255));
                gdi::SetTextColor(D, gdi::RGB(0, 0, 0));
                if (m_ShapeNumber != 0) {
                    gdi::HBITMAP mask, sprite;
                    CreateMaskAndSprite(m_ShapeNumber, sourceW, sourceH, bitmap, mask, sprite, D);
                    if (D->target() && !D->target()->Image()) {
                        DrawShapedWithoutRasterOps(D, mask, sprite, sourceW, sourceH, x, y, W, H);
                    } else {
                        DrawBitmap(D, mask, sourceW, sourceH, x, y, W, H, gdi::SRCAND);
                        DrawBitmap(D, sprite, sourceW, sourceH, x, y, W, H, gdi::SRCPAINT);
                    }
                    gdi::DeleteObject(mask);
                    gdi::DeleteObject(sprite);
                } else {
                    DrawBitmap(D, bitmap, sourceW, sourceH, x, y, W, H, gdi::SRCCOPY);
                }
            }
        }
    }
    if (loadedHere) UnLoadImage();
}
