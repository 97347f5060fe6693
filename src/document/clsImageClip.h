#pragma once
// The content of one picture element of a page (a row of tblImageClip): which picture file it
// shows (its source image), which part of it (the crop rectangle, in pixels of the picture as
// turned and mirrored), where and how wide on the page (printer twips), with which effects,
// outline shape and matting frame. It loads and unloads its picture, keeps its crop and width in
// range, builds the processed and viewing images and draws itself on the canvas, the preview,
// the printer and any given device context.
//
// Created and loaded by its page element, which owns it; it owns its source image, its frame and
// every bitmap it holds, and frees them when it ends. The parent page is only referred to.

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "src/core/Seat.h"
#include "src/db/FrameSource.h"
#include "src/document/clsImageFrame.h"
#include "src/document/clsSourceImage.h"
#include "src/imaging/ImgXByteArray.h"

class clsPage;
class ImgX;

// What a picture clip needs of the printer geometry, the picture size limits, the current unit
// and its parent page. Each member asks the program-wide objects (error 91 while one does not
// exist yet); tests install a double that puts their own values in place.
class ImageClipServices {
public:
    virtual ~ImageClipServices() = default;
    // Picture size limits, in twips.
    virtual double MinWidthTwips();
    virtual double MaxDimensionTwips();
    // Printer geometry for an orientation (True portrait): printable width and the unprintable
    // left and top margins in twips, and printer pixels per twip.
    virtual double PrintWidth(bool portrait);
    virtual double LeftMargin(bool portrait);
    virtual double TopMargin(bool portrait);
    virtual double PrinterPixPerTwipX(bool portrait);
    virtual double PrinterPixPerTwipY(bool portrait);
    // The readied printer's device context.
    virtual gdi::HDC PrinterDC();
    // Twips per user unit of the current unit.
    virtual double TwipsPerThis();
    // The parent page's orientation, and the clicker index of one of its elements.
    virtual bool PageIsPortrait(const clsPage* page);
    virtual int32_t PageElementClickerIndex(clsPage* page, int32_t pageElementID);
};
core::Seat<ImageClipServices>& ClipServicesSeat();
inline ImageClipServices& ClipServices() { return *ClipServicesSeat(); }

// The effect calls of the picture pipeline, one member per engine effect. The engine's own
// effects serve by default; tests install a recording double.
class ClipEffectsEngine {
public:
    virtual ~ClipEffectsEngine() = default;
    virtual void Flip(ImgX& image, int32_t direction);
    virtual void Brightness(ImgX& image, int32_t brightness, int32_t contrast);
    virtual void Blur(ImgX& image, int32_t percent);
    virtual void Sharpen(ImgX& image, int32_t percent);
    virtual void GrayScale(ImgX& image);
    virtual void Resize(ImgX& image, int32_t newWidth, int32_t newHeight);
};
core::Seat<ClipEffectsEngine>& ClipEffectsSeat();
inline ClipEffectsEngine& ClipEffects() { return *ClipEffectsSeat(); }

class clsImageClip : public db::FrameSource {
public:
    clsImageClip();
    ~clsImageClip() override;
    clsImageClip(const clsImageClip&) = delete;
    clsImageClip& operator=(const clsImageClip&) = delete;

    // ---- Record (loading, write-through properties, crop transforms, matting) ----
    void Load(int32_t myID, clsPage* objPassedParentPage);
    int32_t ID() const { return m_ID; }
    int32_t PageElementID() const { return m_PageElementID; }
    void LetPageElementID(int32_t v);
    int32_t SourceImageID() const { return m_SourceImageID; }
    void LetSourceImageID(int32_t v);
    int32_t CropTop() const { return m_CropTop; }
    void LetCropTop(int32_t v);
    int32_t CropLeft() const { return m_CropLeft; }
    void LetCropLeft(int32_t v);
    int32_t CropHeight() const { return m_CropHeight; }
    void LetCropHeight(int32_t v);
    int32_t CropWidth() const { return m_CropWidth; }
    void LetCropWidth(int32_t v);
    double RenderTop() const { return m_RenderTop; }
    void LetRenderTop(double v);
    double RenderLeft() const { return m_RenderLeft; }
    void LetRenderLeft(double v);
    double RenderWidth() const { return m_RenderWidth; }
    void LetRenderWidth(double v);
    int32_t BSEffect() const { return m_BSEffect; }
    void LetBSEffect(int32_t v);
    double BSMagnitude() const { return m_BSMagnitude; }
    void LetBSMagnitude(double v);
    double Brightness() const { return m_Brightness; }
    void LetBrightness(double v);
    double Contrast() const { return m_Contrast; }
    void LetContrast(double v);
    int32_t Rotation() const { return m_Rotation; }
    void LetRotation(int32_t lngNewRotate);
    bool FlipH() const { return m_FlipH; }
    void LetFlipH(bool blnNew);
    bool FlipV() const { return m_FlipV; }
    void LetFlipV(bool blnNew);
    bool MakeGray() const { return m_MakeGray; }
    void LetMakeGray(bool v);
    int32_t ShapeNumber() const { return m_ShapeNumber; }
    void LetShapeNumber(int32_t newShapeNumber);

    double MattingHeight() const { return m_dblRenderHeight + 2 * FrameThickness(); }
    void LetMattingTop(double newMattingTop) { LetRenderTop(newMattingTop + FrameThickness()); }
    void LetMattingLeft(double newMattingLeft) { LetRenderLeft(newMattingLeft + FrameThickness()); }
    double MattingLeft() const { return m_RenderLeft - FrameThickness(); }
    double MattingTop() const { return m_RenderTop - FrameThickness(); }
    double MattingWidth() const { return FrameThickness() + m_RenderWidth + FrameThickness(); }

    int32_t FrameRed() const override { return m_Frame ? m_Frame->Red() : 0; }
    void LetFrameRed(int32_t v);
    int32_t FrameGreen() const override { return m_Frame ? m_Frame->Green() : 0; }
    void LetFrameGreen(int32_t v);
    int32_t FrameBlue() const override { return m_Frame ? m_Frame->Blue() : 0; }
    void LetFrameBlue(int32_t v);
    double FrameThickness() const override { return m_Frame ? m_Frame->Thickness() : 0; }
    void LetFrameThickness(double v);

    bool SourceImageUsable() const { return !m_blnImageMissing && !m_blnImageUnLoadable; }
    bool SourceImageUnLoadable() const { return m_blnImageUnLoadable; }
    void SetParentPage(clsPage* objPassedParent) { m_ParentPage = objPassedParent; }
    clsPage* ParentPage() const { return m_ParentPage; }

    // ---- Sizing and cropping ----
    QString Name() const { return m_SourceImage ? m_SourceImage->FileName().trimmed() : QString(); }
    clsSourceImage* SourceImage() const { return m_SourceImage.get(); }
    bool SourceImageMissing() const { return m_blnImageMissing; }
    bool SourceImageIsLoaded() const { return m_blnImageLoaded; }
    int32_t SourcePixelsWide() const { return m_SourceImage ? m_SourceImage->PixelsWide() : 0; }
    int32_t SourcePixelsHigh() const { return m_SourceImage ? m_SourceImage->PixelsHigh() : 0; }
    bool IsCropped() const;
    void AdjustCropping(int32_t lngNewLeft, int32_t lngNewTop, int32_t lngNewWidth, int32_t lngNewHeight);
    void LoadImage();
    // What LoadImage will read for the canvas when it can be read ahead: True, with the file and
    // its reduction, when the clip is not loaded and shows its picture reduced.
    bool ScreenReadAhead(jpeg_prefetch::Request& request) const;
    // The same for a canvas of fx, fy pixels per printer twip (the canvas the page will be shown
    // on, before it is laid out for it).
    bool ScreenReadAheadAt(double fx, double fy, jpeg_prefetch::Request& request) const;
    // What a draw on a target of fx, fy pixels per twip (not the canvas) will read when it can be
    // read ahead: True, with the file and its reduction, when the draw reads the picture file.
    bool TargetReadAhead(double fx, double fy, jpeg_prefetch::Request& request) const;
    void UnLoadImage();
    void CheckSizes();
    double RenderHeight() const { return m_dblRenderHeight; }

    // ---- Processing pipeline ----
    void CreateProcessedImage();
    gdi::HBITMAP ProceessedBitmap();
    void DeleteProcessedBitmap();
    void CreateViewingImage();
    int32_t ViewingPixWide() const { return m_lngViewingPixWide; }
    int32_t ViewingPixHigh() const { return m_lngViewingPixHigh; }
    const ImgXByteArray& ViewingImage() const { return m_bytViewingImage; }
    bool HasProcessedBitmap() const { return static_cast<bool>(m_hProcessedBitmap); }

    // ---- Rendering ----
    void RenderToViewingWindow();
    void RenderToPreview();
    void RenderToPrinter();
    void RenderToFile(gdi::HDC hDCTarget, double dblPixPerPrinterTwipX, double dblPixPerPrinterTwipY);
    int32_t ClickerIndex() const;
    void Delete();

    // A mask (white outside the shape, black inside) and a sprite (the picture inside the shape,
    // black outside) of the given size for a picture bitmap; the caller owns both.
    static void CreateMaskAndSprite(int32_t shapeNumber, int32_t width, int32_t height,
                                    const gdi::HBITMAP& picture, gdi::HBITMAP& mask, gdi::HBITMAP& sprite,
                                    gdi::HDC reference);

private:
    void GoToMe();
    void LoadFrame();
    // Stores a new crop edge or size and runs the size check.
    void LetCropField(int32_t& field, int32_t v, const char* traceName);
    void CheckSizesPass();
    bool ParentIsPortrait() const;
    int32_t ViewingReduction() const;
    int32_t ViewingReductionAt(double fx, double fy) const;
    // LoadImage holding a JPEG at 1/reduction (1, 2, 4 or 8) of its size.
    void LoadImageAt(int32_t reduction);
    // True when the clip blurs or sharpens (by at least 1 percent).
    bool BlurOrSharpenApplies() const;
    // The coarsest JPEG reduction (8, 4, 2, else 1) whose crop still has wide x high pixels and on
    // which a blur or sharpen looks as on the whole picture.
    int32_t ReductionFor(double wide, double high) const;
    // The reduction a target drawing the crop W x H reads: 1 when it draws it at least as wide
    // as the crop.
    int32_t TargetReduction(int32_t W, int32_t H) const;
    // The crop with the clip's effects from a picture held at 1/reduction of the clip's picture
    // and turned by `rotation` quarter turns.
    std::unique_ptr<ImgX> CropWithEffects(const ImgXByteArray& bytes, int32_t reduction,
                                          int32_t rotation) const;
    // What a target other than the canvas draws: the crop with the effects, W x H when W is less
    // than the crop's width, else at the crop's size; null when the picture failed (it is then
    // marked unloadable and the user told).
    std::unique_ptr<ImgX> CreateTargetImage(int32_t W, int32_t H);
    // Flips, brightness and contrast, blur or sharpen and grey scale, in this order.
    void ApplyEffects(ImgX& image) const;
    // The viewing image from the reduced picture the source holds; False when that picture is
    // too small for the crop at the viewing size.
    bool CreateViewingImageReduced();

    void CreateProcessedImagePrivate();
    void CreateViewingBitmaps();
    void DeleteViewingBitmap();
    void DeleteMaskAndSprite();
    void MarkSourceUnLoadable();
    // The error path of the pipeline and the canvas renderer.
    void ReportUnloadable();

    void RenderFrame(gdi::HDC hdc, int32_t x, int32_t y, int32_t w, int32_t h, double fx, double fy);
    void RenderPlaceholder(int32_t x, int32_t y);
    void RenderToContext(gdi::HDC hdc, double fx, double fy);

    int32_t m_ID = 0;
    int32_t m_PageElementID = 0;
    int32_t m_SourceImageID = 0;
    int32_t m_CropTop = 0;
    int32_t m_CropLeft = 0;
    int32_t m_CropHeight = 0;
    int32_t m_CropWidth = 0;
    double m_RenderTop = 0;
    double m_RenderLeft = 0;
    double m_RenderWidth = 0;
    int32_t m_BSEffect = 0;
    double m_BSMagnitude = 0;
    double m_Brightness = 0;
    double m_Contrast = 0;
    int32_t m_Rotation = 0;
    bool m_FlipH = false;
    bool m_FlipV = false;
    bool m_MakeGray = false;
    int32_t m_ShapeNumber = 0;

    clsPage* m_ParentPage = nullptr;
    std::unique_ptr<clsSourceImage> m_SourceImage;
    std::unique_ptr<clsImageFrame> m_Frame;
    double m_dblRenderHeight = 0;
    bool m_blnImageLoaded = false;
    bool m_blnImageMissing = true;
    bool m_blnImageUnLoadable = true;
    int32_t m_lngSourcePixWide = 0;
    int32_t m_lngSourcePixHigh = 0;

    gdi::HBITMAP m_hProcessedBitmap;
    ImgXByteArray m_bytViewingImage;
    int32_t m_lngViewingPixWide = 0;
    int32_t m_lngViewingPixHigh = 0;
    gdi::HBITMAP m_hViewingBitmap;
    gdi::HBITMAP m_hMaskBitmap;
    gdi::HBITMAP m_hSpriteBitmap;
};
