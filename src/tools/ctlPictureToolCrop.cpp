// The picture panel's crop editor: the thumbnail with the crop frame, the rubber band, the move of
// the whole crop rectangle, the edge and zoom buttons, un-crop, crop to printable and the crop
// step.

#include <QFileInfo>
#include <QLabel>
#include <algorithm>

#include "platform/ui/InputBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/frmSmallNumIn.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/modCommon.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsSourceImage.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/modShapes.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/clsWindowSize.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlPictureTool.h"

namespace tools {

namespace {
// Conversions between source, thumbnail and screen pixels share this one rounding, so an edge
// scaled to the thumbnail and one scaled back from it follow the same rule.
int32_t RL(double v) { return modCommon::RoundToLong(v); }

clsUniqueInfo& Settings() {
    // The next line dereferences the pointer, so this relies on the raise not returning.
    if (!Settings::UniqueInfo) RaiseObjectNotSet(QStringLiteral("psfrmPictureTool"));
    return *Settings::UniqueInfo;
}
}  // namespace

// ---- Thumbnail -----------------------------------------------------------------------------------

void ctlPictureTool::RenderImage() {
    // Fits the picture into a box of 368 by 284 pixels at (16, 186), keeping its proportions, and
    // sets dblThumbnailScale (thumbnail pixels per source pixel), with which the crop code
    // converts in both directions. The frame and the outline are drawn last because they need the
    // new scale and the new picture.
    Traced(TraceName("RenderImage"), [&] {
        if (!objImageClip || !objSourceImage || !objSourceImage->SourceImageUsable()) {
            pbxImage->hide();
            return;
        }
        const int32_t w = objSourceImage->PixelsWide(), h = objSourceImage->PixelsHigh();
        if (w < 1 || h < 1) {
            pbxImage->hide();
            return;
        }
        int32_t left = 16, top = 186;
        // A picture at least as wide in proportion as the box fills its width and is centred
        // vertically. 4000 by 3000 gives scale 0.092, height 276 and top 190. Otherwise the height
        // is filled: 2000 by 2000 gives scale 0.142, width 284 and left 58. The lower limit of 1
        // keeps a very long, narrow picture from getting a side of 0.
        if (double(w) / double(h) >= dblThumbBoxAspect) {
            lngThumbWidth = 368;
            dblThumbnailScale = 368.0 / double(w);
            lngThumbHeight = std::max(1, RL(h * dblThumbnailScale));
            top = 186 + RL((284 - lngThumbHeight) / 2.0);
        } else {
            lngThumbHeight = 284;
            dblThumbnailScale = 284.0 / double(h);
            lngThumbWidth = std::max(1, RL(w * dblThumbnailScale));
            left = 16 + RL((368 - lngThumbWidth) / 2.0);
        }
        pbxImage->setGeometry(left, top, lngThumbWidth, lngThumbHeight);

        const gdi::HBITMAP processed = objImageClip->ProceessedBitmap();
        if (!processed) {
            // The clip could not read its picture and has said so: it is shown as unusable.
            objSourceImage = nullptr;
            // With objSourceImage now null, later calls of RenderImage and PictureAtHand treat the
            // picture as unusable too.
            DisableAll();
            ShowPictureInfo();
            pbxImage->hide();
            return;
        }
        ImgX image;
        {
            auto dc = gdi::CreateCompatibleDC(pbxImage->hDC());
            gdi::SelectedObject selected(dc.get(), processed);
            image.Import().FromDeviceContext(dc.get(), 0, 0, w, h);
            // GDI wants the bitmap selected out before its device context is deleted, and a bitmap
            // still selected could not be deleted by DeleteProcessedBitmap below either.
            selected.Restore();
            gdi::DeleteDC(dc);
        }
        // The pixels have been read into image by now, so the clip's full-size bitmap is dropped
        // unless the setting asks to keep it for the next call.
        if (!Settings().CacheProcessedImage()) objImageClip->DeleteProcessedBitmap();
        image.Effects().Resize(lngThumbWidth, lngThumbHeight, true, -1);
        const gdi::Picture picture = image.Export().ToPicture();
        // Kept apart from what the picture box shows, because outlines are drawn straight onto the
        // box. ClearThumbnailDrawing goes back to this copy without processing the picture again.
        thumbPicture_ = picture.BitmapHandle()
                            ? picture.BitmapHandle()->image.convertToFormat(QImage::Format_RGB32)
                            : QImage();
        pbxImage->SetPicture(thumbPicture_);

        // A cropped picture gets its shape outline inside the frame, by way of ShowCroppingWidget.
        // An uncropped one has no frame, so the outline spans the whole thumbnail.
        if (objImageClip->IsCropped()) {
            ShowCroppingWidget();
        } else {
            objCropSizer->DeActivate();
            shpCropper->hide();
            if (objImageClip->ShapeNumber() > 0)
                DrawShapeOutline(0, 0, pbxImage->width(), pbxImage->height());
        }
        pbxImage->Refresh();
        pbxImage->show();
        pbxImage->raise();
    });
}

void ctlPictureTool::ClearThumbnailDrawing() {
    // An outline can't be erased by itself, so the stored picture is set anew over it. Without a
    // stored picture the box stays as it is.
    if (!thumbPicture_.isNull()) pbxImage->SetPicture(thumbPicture_);
}

void ctlPictureTool::DrawShapeOutline(int32_t left, int32_t top, int32_t width, int32_t height) {
    // Draws over what is already on the thumbnail, so callers clear it first or have just set the
    // picture. The clip is used without a check and must be bound.
    modShapes::TYDrawShape(objImageClip->ShapeNumber(), pbxImage->hDC(), left, top, width, height,
                           lngOutlineColor, 2, false);
}

// ---- Crop frame ----------------------------------------------------------------------------------

void ctlPictureTool::ShowCroppingWidget() {
    Traced(TraceName("ShowCroppingWidget"), [&] {
        // Whatever the outcome, the frame takes over from the rubber band, so this also ends the
        // display of a finished or abandoned band.
        shpCropper->hide();
        if (objImageClip && objImageClip->IsCropped()) {
            const double s = dblThumbnailScale;
            // The crop edges are inclusive source pixels, hence the + 1 for the sizes. At scale
            // 0.092 the edges 1000 to 2999 give a frame at 92 that is 184 wide.
            objCropSizer->PlaceAllShapes(RL(lngCropLeft * s), RL(lngCropTop * s),
                                         RL((lngCropRight - lngCropLeft + 1) * s),
                                         RL((lngCropBottom - lngCropTop + 1) * s));
            objCropSizer->PlaceAllGrabbers();
            objCropSizer->Activate();
            // Must follow PlaceAllShapes, since the outline takes its position and size from the
            // sizer.
            SyncCutoutToCropperWidget();
        } else {
            objCropSizer->DeActivate();
        }
    });
}

void ctlPictureTool::SyncCutoutToCropperWidget() {
    Traced(TraceName("SyncCutoutToCropperWidget"), [&] {
        if (!objImageClip) return;
        // The outline of the previous frame position is still on the thumbnail and would remain
        // beside the new one.
        ClearThumbnailDrawing();
        if (objImageClip->ShapeNumber() >= 1)
            DrawShapeOutline(objCropSizer->Left(), objCropSizer->Top(), objCropSizer->Width(),
                             objCropSizer->Height());
        pbxImage->Refresh();
    });
}

// ---- Applying the crop edges -----------------------------------------------------------------------

bool ctlPictureTool::PictureAtHand() {
    if (!objImageClip) return false;
    // The file is tested again on each call, as it can vanish while the clip stays bound. Without
    // a bound clip the answer is a silent false; in the other failing cases the user gets the
    // message below.
    const bool usable = objImageClip->SourceImageUsable() && objSourceImage &&
                        objSourceImage->SourceImageUsable() &&
                        QFileInfo(objSourceImage->FullPath()).isReadable();
    if (usable) return true;
    ui::MsgBox(QStringLiteral("The original photo file of this picture is missing or cannot be loaded, "
                              "so its cropping and shape can't be changed."),
               ui::vbOKOnly | ui::vbInformation | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
    return false;
}

void ctlPictureTool::ApplyCropping(bool blnShowWidget) {
    // Callers change the lngCrop members first and then call this. On refusal the edges are loaded
    // again, so the panel doesn't keep a crop that the clip never received.
    if (!PictureAtHand()) {
        // The clip keeps its crop; the panel shows it again.
        if (objImageClip) {
            LoadCropEdges();
            if (pbxImage->isVisible()) ShowCroppingWidget();
        }
        return;
    }
    // The clip takes left, top, width and height, while the panel holds inclusive edges. The
    // viewing image is made after the new crop is set and before the page is painted, so that the
    // page shows the new cut.
    objImageClip->AdjustCropping(lngCropLeft, lngCropTop, lngCropRight - lngCropLeft + 1,
                                 lngCropBottom - lngCropTop + 1);
    objImageClip->CreateViewingImage();
    frmMain().RenderPage();
    NotifySizeChange();
    // The edges are loaded again after the clip has taken the crop, so the frame and the next
    // button press start from the clip's values and not from those asked for.
    LoadCropEdges();
    // False is for callers that don't want the frame placed from the edges: after a resize by the
    // grab handles it already stands where the user left it.
    if (blnShowWidget) ShowCroppingWidget();
    ShowImageSize();
    if (objImageClip->ShapeNumber() < 1) {
        ClearThumbnailDrawing();
        return;
    }
    // The uncropped case draws over the whole thumbnail. The cropped case needs drawing only when
    // the frame was not placed again, because ShowCroppingWidget has already drawn the outline
    // inside it.
    if (!objImageClip->IsCropped()) {
        ClearThumbnailDrawing();
        DrawShapeOutline(0, 0, pbxImage->width(), pbxImage->height());
    } else if (!blnShowWidget) {
        ClearThumbnailDrawing();
        DrawShapeOutline(objCropSizer->Left(), objCropSizer->Top(), objCropSizer->Width(),
                         objCropSizer->Height());
    }
    pbxImage->Refresh();
}

void ctlPictureTool::LimitCropEdges() {
    const int32_t W = objSourceImage->PixelsWide(), H = objSourceImage->PixelsHigh();
    // Left and top are settled first because the lower limits for right and bottom are counted
    // from them. Edges are inclusive, so 24 pixels means right = left + 23. In a picture 1000
    // wide, a left edge of 990 becomes 976 and the right edge becomes 999.
    lngCropTop = std::max(lngCropTop, 0);
    lngCropLeft = std::max(lngCropLeft, 0);
    if (lngCropLeft > W - 24) {
        lngCropLeft = W - 24;
        lngCropRight = W - 1;
    }
    if (lngCropTop > H - 24) {
        lngCropTop = H - 24;
        lngCropBottom = H - 1;
    }
    lngCropRight = std::max(lngCropRight, lngCropLeft + 23);
    lngCropBottom = std::max(lngCropBottom, lngCropTop + 23);
}

// ---- Edge, zoom and un-crop buttons ------------------------------------------------------------------

namespace {
// An edge moved inward: nothing at 24 pixels or less, else by the step but never under 24.
bool MoveInward(int32_t& edge, int32_t other, int32_t extent, int32_t inc, int32_t direction) {
    // False tells the caller that nothing moved, so it skips ApplyCropping and with it the repaint
    // of the page.
    if (extent <= 24) return false;
    // Direction is 1 for the left and top edges and -1 for the right and bottom ones. With left
    // 100, right 127 and step 6 the extent is 28, less than 30, so left becomes 127 - 23 = 104 and
    // exactly 24 pixels remain. With an extent of 30 the full step fits and also ends at 24.
    if (extent < inc + 24)
        edge = other - direction * 23;
    else
        edge += direction * inc;
    return true;
}
}  // namespace

void ctlPictureTool::pbuLeftSideToLeft_Click() {
    Traced(TraceName("pbuLeftSideToLeft_Click"), [&] {
        // Moving outward needs no minimum size, only the picture's border as a limit. The last
        // step may therefore be shorter than the crop step.
        lngCropLeft = std::max(lngCropLeft - lngCropIncrement, 0);
        ApplyCropping(true);
    });
}

void ctlPictureTool::pbuLeftSideToRight_Click() {
    Traced(TraceName("pbuLeftSideToRight_Click"), [&] {
        if (MoveInward(lngCropLeft, lngCropRight, lngCropRight - lngCropLeft + 1, lngCropIncrement, 1))
            ApplyCropping(true);
    });
}

void ctlPictureTool::pbuRightSideToLeft_Click() {
    Traced(TraceName("pbuRightSideToLeft_Click"), [&] {
        if (MoveInward(lngCropRight, lngCropLeft, lngCropRight - lngCropLeft + 1, lngCropIncrement, -1))
            ApplyCropping(true);
    });
}

void ctlPictureTool::pbuRightSideToRight_Click() {
    Traced(TraceName("pbuRightSideToRight_Click"), [&] {
        // Edges are inclusive, so the last allowed column is the width minus 1.
        lngCropRight = std::min(lngCropRight + lngCropIncrement, objSourceImage->PixelsWide() - 1);
        ApplyCropping(true);
    });
}

void ctlPictureTool::pbuTopSideUp_Click() {
    Traced(TraceName("pbuTopSideUp_Click"), [&] {
        lngCropTop = std::max(lngCropTop - lngCropIncrement, 0);
        ApplyCropping(true);
    });
}

void ctlPictureTool::pbuTopSideDown_Click() {
    Traced(TraceName("pbuTopSideDown_Click"), [&] {
        if (MoveInward(lngCropTop, lngCropBottom, lngCropBottom - lngCropTop + 1, lngCropIncrement, 1))
            ApplyCropping(true);
    });
}

void ctlPictureTool::pbuBottomSideUp_Click() {
    Traced(TraceName("pbuBottomSideUp_Click"), [&] {
        if (MoveInward(lngCropBottom, lngCropTop, lngCropBottom - lngCropTop + 1, lngCropIncrement, -1))
            ApplyCropping(true);
    });
}

void ctlPictureTool::pbuBottomSideDown_Click() {
    Traced(TraceName("pbuBottomSideDown_Click"), [&] {
        lngCropBottom = std::min(lngCropBottom + lngCropIncrement, objSourceImage->PixelsHigh() - 1);
        ApplyCropping(true);
    });
}

void ctlPictureTool::pbuZoomIn_Click() {
    Traced(TraceName("pbuZoomIn_Click"), [&] {
        const int32_t width = lngCropRight - lngCropLeft + 1, height = lngCropBottom - lngCropTop + 1;
        // Each direction shrinks by itself, so a crop already at 24 in one direction can still get
        // smaller in the other, which changes its proportions. Only when both are at the limit is
        // there nothing to apply.
        if (width <= 24 && height <= 24) return;
        if (height > 24) {
            // The step is the total taken off this direction, shared between its two edges, with s
            // - d making up for the rounding of the half. Height 27 with step 6 gives s = 3 and d
            // = 2: the top moves by 1, the bottom by 2, and 24 remain.
            const int32_t s = std::min(height - 24, lngCropIncrement);
            const int32_t d = RL(s / 2.0);
            lngCropTop += s - d;
            lngCropBottom -= d;
        }
        if (width > 24) {
            const int32_t s = std::min(width - 24, lngCropIncrement);
            const int32_t d = RL(s / 2.0);
            lngCropLeft += s - d;
            lngCropRight -= d;
        }
        ApplyCropping(true);
    });
}

void ctlPictureTool::pbuZoomOut_Click() {
    Traced(TraceName("pbuZoomOut_Click"), [&] {
        if (!objImageClip->IsCropped()) return;
        // The split mirrors zooming in: step 7 gives a = 4 for right and bottom and b = 3 for left
        // and top. The lower limit of 1 makes each edge move even at step 1, so the crop then
        // grows by 2 pixels. What an edge can't move at the border is not passed to the opposite
        // edge.
        const int32_t a = std::max(RL(lngCropIncrement / 2.0), 1);
        const int32_t b = std::max(lngCropIncrement - a, 1);
        lngCropTop = std::max(lngCropTop - b, 0);
        lngCropBottom = std::min(lngCropBottom + a, objSourceImage->PixelsHigh() - 1);
        lngCropLeft = std::max(lngCropLeft - b, 0);
        lngCropRight = std::min(lngCropRight + a, objSourceImage->PixelsWide() - 1);
        ApplyCropping(true);
    });
}

void ctlPictureTool::pbuUnCrop_Click() {
    Traced(TraceName("pbuUnCrop_Click"), [&] {
        // Un-cropping is an ordinary crop to the full picture, from 0 to the last pixel. Once the
        // clip no longer counts as cropped, ShowCroppingWidget takes the frame away.
        lngCropTop = 0;
        lngCropBottom = objImageClip->SourcePixelsHigh() - 1;
        lngCropLeft = 0;
        lngCropRight = objImageClip->SourcePixelsWide() - 1;
        ApplyCropping(true);
    });
}

void ctlPictureTool::pbuCropToPrintable_Click() { CropToPrintable(); }

// ---- Crop step ---------------------------------------------------------------------------------------

void ctlPictureTool::StoreCropIncrement(int32_t value) {
    // Keeps the member, the setting and the button text in step, so changes to the crop step
    // should go through here. It checks no range itself: the up button stops at 20, the down
    // button at 1, and an entered number is clamped to both.
    lngCropIncrement = value;
    Settings().LetCropAdjustPixels(value);
    pbutJump_->LetTextContent(QString::number(value));
}

QString ctlPictureTool::JumpText() const { return pbutJump_ ? pbutJump_->TextContent() : QString(); }

void ctlPictureTool::pbuJumpUp_Click() {
    Traced(TraceName("pbuJumpUp_Click"), [&] {
        if (lngCropIncrement < 20) StoreCropIncrement(lngCropIncrement + 1);
    });
}

void ctlPictureTool::pbuJumpDown_Click() {
    Traced(TraceName("pbuJumpDown_Click"), [&] {
        if (lngCropIncrement > 1) StoreCropIncrement(lngCropIncrement - 1);
    });
}

void ctlPictureTool::pbutJump_Click() {
    Traced(TraceName("pbutJump_Click"), [&] {
        if (!objImageClip) return;
        int32_t entered = 0;
        {
            controls::frmSmallNumIn dialog;
            // A false result leaves the step as it is.
            if (!dialog.EnterPixIncrement(lngCropIncrement)) return;
            entered = dialog.LongEntered();
        }
        entered = std::clamp(entered, 1, 20);
        if (entered != lngCropIncrement) StoreCropIncrement(entered);
    });
}

// ---- Rubber band and the move of the crop rectangle -------------------------------------------------

bool ctlPictureTool::BandShown() const { return !shpCropper->isHidden(); }
QRect ctlPictureTool::BandRect() const { return shpCropper->geometry(); }
bool ctlPictureTool::DragRectShown() const { return !lblDragRect->isHidden(); }

void ctlPictureTool::pbxImage_MouseDown(int Button, int, float X, float Y) {
    Traced(TraceName("pbxImage_MouseDown"), [&] {
        if (Button != 1 || !objImageClip) return;
        const int32_t x = RL(X), y = RL(Y);
        // The frame steps aside for the band or the moving outline. Its position is still read
        // from the sizer just below, and ShowCroppingWidget brings it back when the gesture ends.
        objCropSizer->DeActivate();
        const CropSizer& s = *objCropSizer;
        // A press inside the crop moves the whole rectangle, while one outside starts a new crop.
        // On an uncropped picture each left press starts a band.
        if (objImageClip->IsCropped() && s.Left() <= x && x <= s.Left() + s.Width() - 1 && s.Top() <= y &&
            y <= s.Top() + s.Height() - 1) {
            StartDragRect(x, y);
            return;
        }
        blnBandActive = true;
        bandStart_ = bandEnd_ = QPoint(x, y);
        shpCropper->setGeometry(x, y, 1, 1);
        shpCropper->show();
        shpCropper->raise();
    });
}

void ctlPictureTool::pbxImage_MouseMove(int, int, float X, float Y) {
    Traced(TraceName("pbxImage_MouseMove"), [&] {
        if (blnDragRect) {
            // The pointer drags the outline of the crop rectangle; once confined it stays on the
            // thumbnail.
            QPoint at(RL(X), RL(Y));
            if (modUtilities::CursorClipping && dragConfine_.isValid())
                at = QPoint(std::clamp(at.x(), dragConfine_.left(), dragConfine_.right()),
                            std::clamp(at.y(), dragConfine_.top(), dragConfine_.bottom()));
            // lblDragRect stays at the starting place and only the outline moves, so each position
            // is worked out from the start and rounding doesn't add up. With the rectangle at 92,
            // a press at 100 and the pointer at 130, the outline goes to 122.
            dragOutline_->move(lblDragRect->x() + at.x() - dragStart_.x(),
                               lblDragRect->y() + at.y() - dragStart_.y());
            return;
        }
        // No crop rectangle is being moved here, so a hold on the pointer that is still set is
        // given up.
        if (modUtilities::CursorClipping) modUtilities::ReleaseCursorClip();
        if (!blnBandActive) return;
        shpCropper->show();
        // Only the right and bottom are limited here. A pointer left of or above the thumbnail
        // gives negative values, which LimitCropEdges raises to 0 once the band is applied.
        bandEnd_ = QPoint(std::min(RL(X), lngThumbWidth - 1), std::min(RL(Y), lngThumbHeight - 1));
        shpCropper->setGeometry(
            std::min(bandStart_.x(), bandEnd_.x()), std::min(bandStart_.y(), bandEnd_.y()),
            std::abs(bandStart_.x() - bandEnd_.x()) + 1, std::abs(bandStart_.y() - bandEnd_.y()) + 1);
    });
}

void ctlPictureTool::pbxImage_MouseUp(int Button, int, float X, float Y) {
    // The move of the crop rectangle goes first, and only the left button ends it; releasing
    // another button leaves it running.
    if (blnDragRect) {
        if (Button == 1) EndDragRect(QPoint(RL(X), RL(Y)));
        return;
    }
    Traced(TraceName("pbxImage_MouseUp"), [&] {
        if (!blnBandActive) return;
        blnBandActive = false;
        bandEnd_ = QPoint(std::min(RL(X), lngThumbWidth - 1), std::min(RL(Y), lngThumbHeight - 1));
        // Less than 5 pixels in both directions counts as a click: the crop stays and the frame
        // that the press took away is shown again. One long side is enough for a new crop.
        if (std::abs(bandEnd_.x() - bandStart_.x()) >= 5 || std::abs(bandEnd_.y() - bandStart_.y()) >= 5) {
            const double s = dblThumbnailScale;
            // Dividing by the scale leads back to source pixels: at 0.092 a band from 46 to 137
            // becomes the edges 500 to 1489. Taking the smaller and larger end allows a band drawn
            // in any direction.
            lngCropLeft = RL(std::min(bandStart_.x(), bandEnd_.x()) / s);
            lngCropRight = RL(std::max(bandStart_.x(), bandEnd_.x()) / s);
            lngCropTop = RL(std::min(bandStart_.y(), bandEnd_.y()) / s);
            lngCropBottom = RL(std::max(bandStart_.y(), bandEnd_.y()) / s);
            // A band may be long but very thin, so the 24 pixel minimum is enforced before the
            // crop is applied.
            LimitCropEdges();
            ApplyCropping(true);
        } else {
            ShowCroppingWidget();
        }
    });
}

void ctlPictureTool::StartDragRect(int32_t x, int32_t y) {
    dragStart_ = QPoint(x, y);
    lblDragRect->setGeometry(objCropSizer->Left(), objCropSizer->Top(), objCropSizer->Width(),
                             objCropSizer->Height());
    lblDragRect->show();
    dragOutline_->setGeometry(lblDragRect->geometry());
    dragOutline_->show();
    dragOutline_->raise();
    blnDragRect = true;
    // An empty confinement means the pointer is still free. It is set only when the timer fires
    // after 50 ms, so a press released sooner ends without it.
    dragConfine_ = QRect();
    TimerDragRect.start(50);
}

void ctlPictureTool::TimerDragRect_Timer() {
    // A QTimer repeats by default; stopping it here makes it fire once per move.
    TimerDragRect.stop();
    if (blnDragRect) ClipCursorToImage();
}

void ctlPictureTool::ClipCursorToImage() {
    // The pointer is held on the thumbnail from its client point (1, 1) on; the clip
    // rectangle's right and bottom edges are exclusive.
    dragConfine_ = QRect(QPoint(1, 1), QPoint(pbxImage->width() - 1, pbxImage->height() - 1));
    // Only the rectangle and the flag are set here; the holding itself is done by the clamping in
    // pbxImage_MouseMove and EndDragRect. On a thumbnail 368 wide, x stays within 1 to 367.
    modUtilities::CursorClipping = true;
}

void ctlPictureTool::EndDragRect(QPoint at) {
    blnDragRect = false;
    TimerDragRect.stop();
    dragOutline_->hide();
    // The same clamping as during the move, so the drop lands where the outline was last shown.
    if (modUtilities::CursorClipping && dragConfine_.isValid())
        at = QPoint(std::clamp(at.x(), dragConfine_.left(), dragConfine_.right()),
                    std::clamp(at.y(), dragConfine_.top(), dragConfine_.bottom()));
    // The point is tested against the rectangle's starting place, not the moved outline, so a
    // short move lands here. This path passes the point in twips relative to that rectangle, and
    // lblDragRect_DragDrop turns it back into thumbnail pixels, so both paths reach DropDragRect
    // with the same kind of point.
    if (lblDragRect->geometry().contains(at)) {
        const ui::ScreenMetrics screen = ui::Screen();
        lblDragRect_DragDrop(float((at.x() - lblDragRect->x()) * screen.TwipsPerPixelX),
                             float((at.y() - lblDragRect->y()) * screen.TwipsPerPixelY));
    } else if (pbxImage->rect().contains(at)) {
        pbxImage_DragDrop(at.x(), at.y());
    } else {
        // Dropped elsewhere: the crop stays as it was.
        lblDragRect->hide();
        // The other two branches release the pointer at the end of DropDragRect; this one never
        // gets there.
        modUtilities::ReleaseCursorClip();
    }
}

void ctlPictureTool::pbxImage_DragDrop(int32_t X, int32_t Y) {
    Traced(TraceName("pbxImage_DragDrop"), [&] { DropDragRect(X, Y); });
}

void ctlPictureTool::lblDragRect_DragDrop(float XTwips, float YTwips) {
    Traced(TraceName("lblDragRect_DragDrop"), [&] {
        const ui::ScreenMetrics screen = ui::Screen();
        const int32_t dx = RL(XTwips / float(screen.TwipsPerPixelX));
        const int32_t dy = RL(YTwips / float(screen.TwipsPerPixelY));
        DropDragRect(lblDragRect->x() + dx, lblDragRect->y() + dy);
    });
}

void ctlPictureTool::DropDragRect(int32_t x, int32_t y) {
    lblDragRect->hide();
    const int32_t w = lblDragRect->width(), h = lblDragRect->height();
    // The rectangle shifts by the pointer's travel since the press and is pushed back inside the
    // thumbnail without changing size. At 184 wide on a thumbnail of 368, a new left of 200 would
    // end at 384, so it becomes 184.
    int32_t newLeft = lblDragRect->x() + (x - dragStart_.x());
    if (newLeft < 0)
        newLeft = 0;
    else if (newLeft + w > pbxImage->width())
        newLeft = pbxImage->width() - w;
    int32_t newTop = lblDragRect->y() + (y - dragStart_.y());
    if (newTop < 0)
        newTop = 0;
    else if (newTop + h > pbxImage->height())
        newTop = pbxImage->height() - h;
    const double s = dblThumbnailScale;
    lngCropLeft = RL(newLeft / s);
    // The rectangle's last pixel lies at left + width - 1. At scale 0.092 a left of 184 and a
    // width of 184 give the source edges 2000 and 3989.
    lngCropRight = RL((newLeft + w - 1) / s);
    lngCropTop = RL(newTop / s);
    lngCropBottom = RL((newTop + h - 1) / s);
    ApplyCropping(true);
    modUtilities::ReleaseCursorClip();
}

// ---- The crop sizer ----------------------------------------------------------------------------------

void ctlPictureTool::objCropSizer_ReSizeDone(int32_t lngNewLeft, int32_t lngNewTop, int32_t lngNewWidth,
                                             int32_t lngNewHeight) {
    FromQt(TraceName("objCropSizer_ReSizeDone"), [&] {
        const double s = dblThumbnailScale;
        lngCropLeft = RL(lngNewLeft / s);
        lngCropRight = RL((lngNewLeft + lngNewWidth - 1) / s);
        lngCropTop = RL(lngNewTop / s);
        lngCropBottom = RL((lngNewTop + lngNewHeight - 1) / s);
        // The outline follows the frame's new place at once, before the slower work on the clip
        // and the page. ApplyCropping then gets false because the user has just placed the frame.
        SyncCutoutToCropperWidget();
        ApplyCropping(false);
    });
}

// ---- Crop to printable -------------------------------------------------------------------------------

void ctlPictureTool::CropToPrintable() {
    Traced(TraceName("CropToPrintable"), [&] {
        if (!objImageClip || !objSourceImage) return;
        if (!PictureAtHand()) return;
        clsPage* page = frmMain().CurrentPage();
        const clsWindowSize* size = frmMain().CurrentSize();
        if (!page || !size) return;
        clsImageClip& clip = *objImageClip;
        const bool portrait = page->IsPortrait();
        const clsPrinterInfo& info = Printer::PrinterInfo();
        const double LM = info.LeftMargin(portrait), TM = info.TopMargin(portrait);
        const double PW = info.PrintWidth(portrait), PH = info.PrintHeight(portrait);
        const double fx = size->ScrPixPerPrnTwipX(), fy = size->ScrPixPerPrnTwipY();

        // At least 100 units of the page measure must overlap the printable area in each
        // direction. With a left margin of 300 and a width of 2000, a left position below -1600 is
        // refused; at -1600 the picture reaches exactly 100 units into the area. The test comes
        // before any change, so a refusal leaves the clip untouched.
        if (clip.RenderLeft() > LM + PW - 100 || clip.RenderLeft() < LM - clip.RenderWidth() + 100 ||
            clip.RenderTop() > TM + PH - 100 || clip.RenderTop() < TM - clip.RenderHeight() + 100) {
            ui::Beep();
            return;
        }
        const int32_t PL = size->CanvasLeftPix();
        // Right and bottom are the last pixels inside the canvas, hence the - 1. The overhang at
        // each side is measured in these screen pixels.
        const int32_t PR = PL + size->CanvasWidthPix() - 1;
        const int32_t PT = size->CanvasTopPix();
        const int32_t PB = PT + size->CanvasHeightPix() - 1;

        // Top.
        {
            const int32_t ch = clip.CropHeight();
            const int32_t hp = RL(clip.RenderHeight() * fy);
            const int32_t tp = RL(clip.RenderTop() * fy);
            if (tp < PT && hp > 0) {
                clip.LetRenderTop(TM);
                // The overhang in screen pixels is scaled to source pixels by crop height over
                // shown height. With 30 pixels above the canvas, a crop height of 1000 and a shown
                // height of 300, 100 source rows go. Working in double keeps the fraction until
                // the rounding.
                lngCropTop += RL(double(PT - tp) * ch / hp);
                clip.LetCropTop(lngCropTop);
            }
        }
        // Left.
        {
            const int32_t cw = clip.CropWidth();
            const int32_t wp = RL(clip.RenderWidth() * fx);
            const int32_t lp = RL(clip.RenderLeft() * fx);
            if (lp < PL && wp > 0) {
                // The width must shrink before the left position is set, because the amount is
                // worked out from the old position. With margin 300, left 100 and width 2000, the
                // width becomes 1800 and the left 300. Cutting crop and width together keeps the
                // printed scale.
                clip.LetRenderWidth(clip.RenderWidth() - (LM - clip.RenderLeft()));
                clip.LetRenderLeft(LM);
                lngCropLeft += RL(double(PL - lp) * cw / wp);
                clip.LetCropLeft(lngCropLeft);
            }
        }
        // Right.
        {
            // Measured afresh, since the left cut may have changed both the crop width and the
            // printed width.
            const int32_t cw = clip.CropWidth();
            const int32_t wp = RL(clip.RenderWidth() * fx);
            const int32_t lp = RL(clip.RenderLeft() * fx);
            // Pixels past the canvas: left 50, width 400 and a last canvas pixel of 399 give 50.
            // Dividing by fx further down turns them back into page units for the printed width.
            const int32_t over = lp + wp - 1 - PR;
            if (over > 0 && wp > 0) {
                lngCropRight -= RL(double(over) * cw / wp);
                clip.LetCropWidth(lngCropRight - lngCropLeft + 1);
                clip.LetRenderWidth(clip.RenderWidth() - over / fx);
            }
        }
        // Hands the edges to the clip and loads them again, so the bottom is measured on the clip
        // as it stands after the other three cuts. The frame waits for the last call.
        ApplyCropping(false);
        // Bottom: the height follows each cut of the crop, so it is cut again until it fits.
        for (int pass = 0; pass < 1000; ++pass) {
            const int32_t ch = clip.CropHeight();
            const int32_t hp = RL(clip.RenderHeight() * fy);
            const int32_t tp = RL(clip.RenderTop() * fy);
            const int32_t over = tp + hp - 1 - PB;
            // The usual end is a picture that fits. The limit on passes also ends the loop when a
            // cut rounds to 0 and nothing changes from one pass to the next.
            if (over <= 0 || hp <= 0) break;
            lngCropBottom -= RL(double(over) * ch / hp);
            clip.LetCropHeight(lngCropBottom - lngCropTop + 1);
        }
        // The cuts above don't watch the 24 pixel minimum, so it is enforced here before the final
        // apply, which also places the frame and paints the page.
        LimitCropEdges();
        ApplyCropping(true);
    });
}

}  // namespace tools
