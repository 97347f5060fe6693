#pragma once
// The picture panel, the "Picture" tab of the tool window (psfrmPictureTool): it edits one picture
// clip of the current page, the bound clip, which the page hands over when a picture is selected.
// The upper half shows the picture's file and size and changes its printed width and height in
// the user's unit; a row of shape buttons gives it an outline shape (the rectangle, the six
// recently used shapes, or any other through the shape picker); the lower half is the crop
// editor: a thumbnail of the whole processed picture with the crop rectangle as a yellow frame
// with eight grab handles, a rubber band to draw a new crop, the edge, zoom, un-crop and crop to
// printable buttons, and the crop step. Every change goes to the clip at once (the clip writes it
// through), the page is repainted, and the effects panel follows the binding.
//
// While no clip with a usable picture is bound, a captured cover picture lies over the painted
// buttons so that none of them can be pressed; the windowed controls (title bar, Add, the
// selection group, the shape buttons, the thumbnail) stay in front of it.
//
// Made by the tool window in its picture slot and built once by PseudoFormLoad; lives as long as
// the tool window. It refers to the bound clip and its source image without owning them.

#include <QImage>
#include <QTimer>
#include <array>
#include <memory>

#include "src/controls/frmPickShape.h"
#include "src/tools/CropSizer.h"
#include "src/tools/ToolPanel.h"

class QLabel;
class clsButtonFace;
class clsByteArrayImage;
class clsImageClip;
class clsPushButton;
class clsPushButtonText;
class clsSourceImage;
class ctlPushButton;
class ctlPushButtonShape;
namespace ui {
class ClickLabel;
}
namespace mainwin {
class SelectorShape;
}

namespace tools {

class ctlMarkUnMark;

class ctlPictureTool : public ToolPanel, public controls::ShapePickClient {
public:
    explicit ctlPictureTool(QWidget* parent = nullptr);
    ~ctlPictureTool() override;

    // ---- Set-up and binding ----
    void PseudoFormLoad() override;
    void PseudoFormUnLoad() override;
    clsImageClip* ImageClip() const { return objImageClip; }
    // Binds the panel to the clip; the same clip without force only re-places the canvas sizer.
    void SetImageClip(clsImageClip* anImageClip, bool blnForceRender) override;
    void ClearImageClip() override;
    void cpbuAdd_Click();

    // ---- Crop editor ----
    void RenderImage() override;
    // Cuts away what lies outside the printable area of the page, keeping the picture's place
    // and printed scale; a beep when too little of it lies inside.
    void CropToPrintable();
    void objCropSizer_ReSizeDone(int32_t lngNewLeft, int32_t lngNewTop, int32_t lngNewWidth,
                                 int32_t lngNewHeight);
    void pbxImage_MouseDown(int Button, int Shift, float X, float Y);
    void pbxImage_MouseMove(int Button, int Shift, float X, float Y);
    void pbxImage_MouseUp(int Button, int Shift, float X, float Y);
    void TimerDragRect_Timer();

    // ---- Size ----
    void SetupUnits() override;
    void NotifySizeChange() override;
    void ExternalSetWidth(double dblNewWidthInTwips);
    void SynWidest() override;
    void SynShortest() override;
    void SynTallest() override;
    void SynThinnest() override;

    // ---- Shapes ----
    void ShapePickComplete() override;
    QPoint ToolWindowTopLeft() const override;

    // What the panel shows and holds, for the window's own checks.
    struct CropEdges {
        int32_t top = 0, bottom = 0, left = 0, right = 0;
    };
    CropEdges Edges() const { return {lngCropTop, lngCropBottom, lngCropLeft, lngCropRight}; }
    int32_t CropIncrement() const { return lngCropIncrement; }
    double ThumbnailScale() const { return dblThumbnailScale; }
    QSize ThumbnailSize() const { return {lngThumbWidth, lngThumbHeight}; }
    bool CoverShown() const;
    const QImage& CoverPicture() const { return coverPicture_; }
    QString WidthText() const;
    QString HeightText() const;
    QString JumpText() const;
    const CropSizer& CropFrame() const { return *objCropSizer; }
    bool BandShown() const;
    QRect BandRect() const;
    bool DragRectShown() const;
    std::array<ctlPushButtonShape*, 7> ShapeButtons() const;

private:
    // Controls (positions in the panel's pixels).
    QLabel* lblSelectPrompt = nullptr;
    QLabel* lblPictureInfo = nullptr;
    QLabel* lblWidthPrompt = nullptr;
    QLabel* lblWidthUnit = nullptr;
    QLabel* lblHeightPrompt = nullptr;
    QLabel* lblHeightUnit = nullptr;
    QLabel* lblJumpPrompt = nullptr;
    QLabel* lblJumpPrompt2 = nullptr;
    ctlPushButton* cpbuAdd = nullptr;
    ctlMarkUnMark* cMuM = nullptr;
    ctlPushButtonShape* pbusShapeRect = nullptr;
    std::array<ctlPushButtonShape*, 6> pbusMRUShape{};
    ui::PictureBox* pbxImage = nullptr;
    QLabel* ImgCover = nullptr;

    ui::ClickLabel* lblWidthUpBigClick = nullptr;
    ui::ClickLabel* lblWidthDownBigClick = nullptr;
    ui::ClickLabel* lblWidthUpLittleClick = nullptr;
    ui::ClickLabel* lblWidthDownLittleClick = nullptr;
    ui::ClickLabel* lblWidthClick = nullptr;
    QLabel* lblWidthText = nullptr;
    ui::ClickLabel* lblHeightUpBigClick = nullptr;
    ui::ClickLabel* lblHeightDownBigClick = nullptr;
    ui::ClickLabel* lblHeightUpLittleClick = nullptr;
    ui::ClickLabel* lblHeightDownLittleClick = nullptr;
    ui::ClickLabel* lblHeightClick = nullptr;
    QLabel* lblHeightText = nullptr;
    ui::ClickLabel* lblMoreShapesClick = nullptr;
    QLabel* lblMoreShapesText = nullptr;
    ui::ClickLabel* lblJumpClick = nullptr;
    QLabel* lblJumpText = nullptr;
    ui::ClickLabel* lblJumpUpClick = nullptr;
    ui::ClickLabel* lblJumpDownClick = nullptr;
    ui::ClickLabel* lblLeftSideToLeftClick = nullptr;
    ui::ClickLabel* lblLeftSideToRightClick = nullptr;
    ui::ClickLabel* lblRightSideToLeftClick = nullptr;
    ui::ClickLabel* lblRightSideToRightClick = nullptr;
    ui::ClickLabel* lblTopSideUpClick = nullptr;
    ui::ClickLabel* lblTopSideDownClick = nullptr;
    ui::ClickLabel* lblBottomSideUpClick = nullptr;
    ui::ClickLabel* lblBottomSideDownClick = nullptr;
    ui::ClickLabel* lblZoomInClick = nullptr;
    ui::ClickLabel* lblZoomOutClick = nullptr;
    ui::ClickLabel* lblUnCropClick = nullptr;
    ui::ClickLabel* lblCropToPrintableClick = nullptr;

protected:
    bool RefreshSuspended() const override { return blnNoRefresh; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Set-up and binding.
    void DisableAll();
    void EnableAll();
    void MakeCoverImage();
    void ShowPictureInfo();
    void ShowPictureName();
    // The 26 painted buttons in the order the cover is made with.
    std::vector<SkinnedPushButton*> PaintedButtons() const;
    void SetPaintedButtonsEnabled(bool enabled);
    void LoadCropEdges();

    // Crop editor.
    void ApplyCropping(bool blnShowWidget);
    void ShowCroppingWidget();
    void SyncCutoutToCropperWidget();
    void StartDragRect(int32_t x, int32_t y);
    void ClipCursorToImage();
    void DropDragRect(int32_t x, int32_t y);
    void pbxImage_DragDrop(int32_t X, int32_t Y);
    void lblDragRect_DragDrop(float XTwips, float YTwips);
    // Ends a move of the crop rectangle at the point (thumbnail pixels): the drop goes to what
    // lies under it.
    void EndDragRect(QPoint at);
    // Clears the drawing on the thumbnail back to the picture.
    void ClearThumbnailDrawing();
    void DrawShapeOutline(int32_t left, int32_t top, int32_t width, int32_t height);
    // True when the bound clip's picture can be worked on; otherwise explains why not.
    bool PictureAtHand();
    // Keeps a crop edited on the thumbnail at least 24 source pixels and inside the picture.
    void LimitCropEdges();
    void pbuLeftSideToLeft_Click();
    void pbuLeftSideToRight_Click();
    void pbuRightSideToLeft_Click();
    void pbuRightSideToRight_Click();
    void pbuTopSideUp_Click();
    void pbuTopSideDown_Click();
    void pbuBottomSideUp_Click();
    void pbuBottomSideDown_Click();
    void pbuZoomIn_Click();
    void pbuZoomOut_Click();
    void pbuUnCrop_Click();
    void pbuCropToPrintable_Click();
    void pbuJumpUp_Click();
    void pbuJumpDown_Click();
    void pbutJump_Click();
    void StoreCropIncrement(int32_t value);

    // Size.
    void ShowImageSize();
    void SetWidthInUnits(double dblWidthInUnits);
    void SetHeightInUnits(double dblHeightInUnits);
    double TwipsPerUnit() const;
    void StepWidth(double step, const char* member);
    void StepHeight(double step, const char* member);
    void pbutWidth_Click();
    void pbutHeight_Click();
    enum class Sync { Widest, Thinnest, Tallest, Shortest };
    void SyncSizes(Sync kind, const char* member);

    // Shapes.
    void ShowShapeButtons();
    void pbusShapeRect_Click();
    void pbusMRUShape_Click(int k);
    void pbutMoreShapes_Click();

    clsImageClip* objImageClip = nullptr;
    clsSourceImage* objSourceImage = nullptr;
    int32_t lngCropTop = 0, lngCropBottom = 0, lngCropLeft = 0, lngCropRight = 0;
    int32_t lngCropIncrement = 6;
    int32_t lngOutlineColor = 0;
    double dblThumbBoxAspect = 368.0 / 284.0;
    double dblThumbnailScale = 1.0;
    int32_t lngThumbWidth = 0, lngThumbHeight = 0;
    bool blnNoRefresh = false;
    bool blnCoverPending = true;
    bool blnLoading = false;
    bool blnBandActive = false;
    QPoint bandStart_, bandEnd_, dragStart_;
    bool blnDragRect = false;
    QRect dragConfine_;  // thumbnail pixels the pointer is held in while set
    double dblBigStep = 0.5, dblLittleStep = 0.1;
    QString strUnitName = QStringLiteral("inches");

    std::unique_ptr<clsButtonFace> objSmallShapeFace, objLargeShapeFace;
    std::unique_ptr<clsByteArrayImage> objPickerBackground;
    QImage coverPicture_;
    QImage thumbPicture_;  // the thumbnail's picture, under what is drawn on it

    std::shared_ptr<clsPushButton> pbuWidthUpBig_, pbuWidthDownBig_, pbuWidthUpLittle_, pbuWidthDownLittle_,
        pbuHeightUpBig_, pbuHeightDownBig_, pbuHeightUpLittle_, pbuHeightDownLittle_, pbuJumpUp_,
        pbuJumpDown_, pbuLeftSideToLeft_, pbuLeftSideToRight_, pbuRightSideToLeft_, pbuRightSideToRight_,
        pbuTopSideUp_, pbuTopSideDown_, pbuBottomSideUp_, pbuBottomSideDown_, pbuZoomIn_, pbuZoomOut_,
        pbuUnCrop_, pbuCropToPrintable_;
    std::shared_ptr<clsPushButtonText> pbutWidth_, pbutHeight_, pbutMoreShapes_, pbutJump_;

    mainwin::SelectorShape* shpCropper = nullptr;  // the rubber band
    QWidget* lblDragRect = nullptr;
    mainwin::SelectorShape* dragOutline_ = nullptr;  // the crop rectangle's outline while it is moved
    QTimer TimerDragRect;
    std::unique_ptr<CropSizer> objCropSizer;
};

}  // namespace tools
