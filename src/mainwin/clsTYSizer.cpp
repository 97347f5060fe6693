/*
 * Shows a frame with eight handles and lets the mouse resize it. SetControls comes first, since
 * later calls skip controls not yet lent; then SetShapeParams gives the sizes, PlaceAllShapes the
 * position, Activate the proportions and visibility, and PlaceAllGrabbers lays the mouse targets
 * over the handles. During a drag the grab label's events run through Grab, DragOver and Drop, and
 * the last two use ApplyMove to work out the new frame and store it through PlaceAllShapes. That
 * stored frame is what the next step starts from.
 */
#include "src/mainwin/clsTYSizer.h"

#include <QPoint>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/Timer.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/modCommon.h"
#include "src/mainwin/Clickers.h"

namespace mainwin {

namespace {

using modCommon::RoundToLong;

int32_t R(double x) { return RoundToLong(x); }

Qt::CursorShape PointerFor(clsTYSizer::Handle h) {
    switch (h) {
        case clsTYSizer::GrabTop:
        case clsTYSizer::GrabBottom:
            return Qt::SizeVerCursor;
        case clsTYSizer::GrabLeft:
        case clsTYSizer::GrabRight:
            return Qt::SizeHorCursor;
        case clsTYSizer::GrabTopLeft:
        case clsTYSizer::GrabBottomRight:
            return Qt::SizeFDiagCursor;
        // The top-right and bottom-left handles share the other diagonal and end up here.
        default:
            return Qt::SizeBDiagCursor;
    }
}

}  // namespace

void clsTYSizer::SetControls(SizerHost& host, QWidget* picPassed, ui::Timer* timerPassed) {
    timerClipCursor_ = timerPassed;
    timerClipCursor_->LetEnabled(false);
    timerClipCursor_->LetInterval(50);
    timerClipCursor_->OnTimer = [this] { TimerClipCursor_Timer(); };

    picPassed_ = picPassed;

    dragSurface_ = host.lblDragSurface();
    dragSurface_->hide();
    dragSurface_->move(0, 0);

    // The order must match the Handle values, because the loop below turns the array index into
    // the handle.
    ui::ClickLabel* labels[HandleCount] = {
        host.lblGrabTop(),     host.lblGrabBottom(),   host.lblGrabLeft(),       host.lblGrabRight(),
        host.lblGrabTopLeft(), host.lblGrabTopRight(), host.lblGrabBottomLeft(), host.lblGrabBottomRight()};
    for (int h = 0; h < HandleCount; ++h) BindGrabLabel(Handle(h), labels[h]);

    for (PlacedShape& s : shapes_) {
        // Shape 0 becomes the outline and shape 1 + h the box of handle h; the placing code relies
        // on this numbering.
        s.shape = host.NextShape();
        s.shape->hide();
    }
}

void clsTYSizer::BindGrabLabel(Handle h, ui::ClickLabel* label) {
    grabLabels_[h] = label;
    label->setCursor(PointerFor(h));
    label->hide();
    // The handlers keep this sizer's address, so it must stay in place for as long as the labels
    // can call them.
    label->MouseDown = [this, h](int button, int, float x, float y) { Grab(h, button, x, y); };
    label->MouseMove = [this, h](int buttons, int, float x, float y) {
        // Only the handle recorded by Grab may move the frame, which drops moves that come before
        // a press or after the release.
        if (grabbed_ == h && (buttons & ui::vbLeftButton)) DragOver(BoxPixel(h, x, y));
    };
    label->MouseUp = [this, h](int button, int, float x, float y) {
        if (grabbed_ == h && button == ui::vbLeftButton) Drop(BoxPixel(h, x, y));
    };
}

void clsTYSizer::LetColor(int32_t value) {
    if (value == color_) return;
    color_ = value;
    const QColor c = gdi::ToQColor(gdi::COLORREF(value));
    for (PlacedShape& s : shapes_)
        if (s.shape) s.shape->LetBorderColor(c);
}

void clsTYSizer::SetShapeParams(int32_t lngNewOutlineThickness, int32_t lngNewHandleThickness,
                                int32_t lngNewHandleSize, int32_t lngNewMinSide, bool blnNewKeepAR) {
    handleThickness_ = lngNewHandleThickness;
    handleSize_ = lngNewHandleSize;
    minSide_ = lngNewMinSide;
    outlineThickness_ = lngNewOutlineThickness;
    keepAR_ = blnNewKeepAR;
    if (shapes_[0].shape) shapes_[0].shape->LetBorderWidth(outlineThickness_);
    // A handle size of 9 and a thickness of 3 give a side of 9 − 1 = 8 and an offset of 4, half
    // the side, which centres the box on its point of the frame.
    handleSide_ = handleSize_ - handleThickness_ / 2;
    handleOffset_ = handleSide_ / 2;
    for (int i = 1; i <= HandleCount; ++i) {
        if (!shapes_[i].shape) continue;
        shapes_[i].shape->LetBorderWidth(handleThickness_);
        shapes_[i].shape->resize(handleSide_, handleSide_);
    }
}

void clsTYSizer::Place(int shape, double left, double top, double width, double height) {
    PlacedShape& s = shapes_[shape];
    // Left and top are also kept here because PlaceAllGrabbers positions the labels from them.
    s.left = left;
    s.top = top;
    if (s.shape)
        s.shape->setGeometry(int(std::nearbyint(left)), int(std::nearbyint(top)), int(std::nearbyint(width)),
                             int(std::nearbyint(height)));
}

void clsTYSizer::PlaceAllShapes(int32_t L, int32_t T, int32_t W, int32_t H) {
    left_ = L;
    top_ = T;
    width_ = W;
    height_ = H;
    const double o = handleOffset_;
    const double side = handleSide_;
    // With L 100, W 200 and an offset of 4, the boxes start at x 96, 196 and 296.
    const double midX = W / 2.0 + L - o, midY = H / 2.0 + T - o;
    const double leftX = L - o, rightX = double(W) + L - o;
    const double topY = T - o, bottomY = double(H) + T - o;
    // One pixel more than the frame, so that the outline's last column and row fall on L + W and T
    // + H.
    Place(0, L, T, double(W) + 1, double(H) + 1);
    Place(1 + GrabTop, midX, topY, side, side);
    Place(1 + GrabBottom, midX, bottomY, side, side);
    Place(1 + GrabLeft, leftX, midY, side, side);
    Place(1 + GrabRight, rightX, midY, side, side);
    Place(1 + GrabTopLeft, leftX, topY, side, side);
    Place(1 + GrabTopRight, rightX, topY, side, side);
    Place(1 + GrabBottomLeft, leftX, bottomY, side, side);
    Place(1 + GrabBottomRight, rightX, bottomY, side, side);
}

void clsTYSizer::DeActivate() {
    if (dragSurface_) dragSurface_->hide();
    for (ui::ClickLabel* label : grabLabels_)
        if (label) label->hide();
    for (PlacedShape& s : shapes_)
        if (s.shape) s.shape->hide();
}

// The proportions are taken from the frame as it stands, so it must be placed before this call:
// 300 x 200 gives 1.5 until the next activation.
void clsTYSizer::Activate() {
    // A frame without height (or width) has no usable proportions: the last ones stay.
    if (keepAR_ && height_ != 0 && width_ != 0) aspectRatio_ = double(width_) / double(height_);
    for (ui::ClickLabel* label : grabLabels_)
        if (label) label->show();
    for (PlacedShape& s : shapes_)
        if (s.shape) s.shape->show();
}

void clsTYSizer::PlaceAllGrabbers() {
    const int32_t shift = handleThickness_ / 2;
    for (int h = 0; h < HandleCount; ++h) {
        ui::ClickLabel* label = grabLabels_[h];
        if (!label) continue;
        const PlacedShape& s = shapes_[1 + h];
        // The label starts half the border thickness up and left of its box: with a thickness of
        // 3, a box at x 96 gets its label at 95.
        label->setGeometry(int(std::nearbyint(s.left - shift)), int(std::nearbyint(s.top - shift)),
                           handleSize_, handleSize_);
        label->show();
        label->raise();
    }
}

void clsTYSizer::Grab(Handle h, int button, float x, float y) {
    if (button != ui::vbLeftButton || !picPassed_) return;
    // The frame at the press gives ApplyMove a fixed centre and fixed corners, so the rounding of
    // one move does not add to the next.
    if (keepAR_) {
        startLeft_ = left_;
        startTop_ = top_;
        startWidth_ = width_;
        startHeight_ = height_;
    }
    dragSurface_->setGeometry(0, 0, picPassed_->width(), picPassed_->height());
    dragSurface_->show();
    dragSurface_->raise();
    ui::ClickLabel* label = grabLabels_[h];
    const QPoint pointer(R(double(label->x()) + x), R(double(label->y()) + y));
    const bool left = h == GrabLeft || h == GrabTopLeft || h == GrabBottomLeft;
    const bool right = h == GrabRight || h == GrabTopRight || h == GrabBottomRight;
    const bool top = h == GrabTop || h == GrabTopLeft || h == GrabTopRight;
    const bool bottom = h == GrabBottom || h == GrabBottomLeft || h == GrabBottomRight;
    // On an axis that the handle does not move, the pointer stands in for the edge and the offset
    // becomes 0.
    const int32_t edgeX = left ? left_ : right ? left_ + width_ : pointer.x();
    const int32_t edgeY = top ? top_ : bottom ? top_ + height_ : pointer.y();
    // Pressing at x 103 on a left edge at 100 gives −3; BoxPixel adds it to each position so that
    // the edge does not jump to the pointer.
    grabOffset_ = QPoint(edgeX, edgeY) - pointer;
    // Brings the label back above the drag surface, which was raised just before.
    label->raise();
    // The held label shrinks to nothing under the pointer: it shows no outline and keeps
    // receiving the pointer until the release.
    label->setGeometry(int(std::nearbyint(label->x() + x)), int(std::nearbyint(label->y() + y)), 0, 0);
    grabbed_ = h;
    clipPhase_ = 1;
    timerClipCursor_->LetEnabled(true);
}

// Turns a label position into a box position by adding where the label is now. This holds through
// a drag because the held label is not moved again until Drop.
QPoint clsTYSizer::BoxPixel(Handle h, float x, float y) const {
    const ui::ClickLabel* label = grabLabels_[h];
    // The edge stays inside the box less a one-pixel border, as a confined cursor would.
    const int32_t px = R(double(label->x()) + x) + grabOffset_.x();
    const int32_t py = R(double(label->y()) + y) + grabOffset_.y();
    // In a box 400 wide the edge stays within 1 to 398. The inner max keeps the upper bound from
    // falling below 1 in a tiny box, as std::clamp requires.
    return QPoint(std::clamp(px, 1, std::max(1, picPassed_->width() - 2)),
                  std::clamp(py, 1, std::max(1, picPassed_->height() - 2)));
}

void clsTYSizer::DragOver(QPoint p) { ApplyMove(Handle(grabbed_), p.x(), p.y()); }

void clsTYSizer::Drop(QPoint p) {
    const Handle h = Handle(grabbed_);
    // Cleared after the handle is copied, so that later moves are ignored while the final
    // ApplyMove still knows its handle.
    grabbed_ = -1;
    dragSurface_->hide();
    ApplyMove(h, p.x(), p.y());
    PlaceAllGrabbers();
    modUtilities::ReleaseCursorClip();
    // Called after every release of a held handle, even when the frame did not change.
    if (ReSizeDone) ReSizeDone(left_, top_, width_, height_);
    clipPhase_ = 2;
    timerClipCursor_->LetEnabled(true);
}

void clsTYSizer::ApplyMove(Handle h, int32_t px, int32_t py) {
    const int32_t L = left_, T = top_, W = width_, H = height_, m = minSide_;
    int32_t nl = L, nt = T, nw = W, nh = H;
    const bool movesTop = h == GrabTop || h == GrabTopLeft || h == GrabTopRight;
    const bool movesBottom = h == GrabBottom || h == GrabBottomLeft || h == GrabBottomRight;
    const bool movesLeft = h == GrabLeft || h == GrabTopLeft || h == GrabBottomLeft;
    const bool movesRight = h == GrabRight || h == GrabTopRight || h == GrabBottomRight;
    const bool yChanges = (movesTop && py != T) || (movesBottom && py != T + H);
    const bool xChanges = (movesLeft && px != L) || (movesRight && px != L + W);
    // An edge that has not moved leaves the frame alone, so a mere click does not recompute it
    // from the proportions.
    if (!yChanges && !xChanges) return;

    if (movesTop && py != T) {
        nt = py;
        nh = T + H - py;
        // At the minimum the bottom edge stays fixed: with T 50, H 100 and a minimum of 20,
        // dragging the top to 140 gives height 20 and top 130.
        if (nh < m) {
            nh = m;
            nt = T + H - m;
        }
    }
    if (movesBottom && py != T + H) {
        nh = py - T;
        if (nh < m) nh = m;
    }
    if (movesLeft && px != L) {
        nl = px;
        nw = L + W - px;
        if (nw < m) {
            nw = m;
            nl = L + W - m;
        }
    }
    if (movesRight && px != L + W) {
        nw = px - L;
        if (nw < m) nw = m;
    }

    const double a = aspectRatio_;
    if (keepAR_ && a > 0) {
        if (h == GrabTop || h == GrabBottom) {
            // The width follows the height and spreads evenly about the starting centre: from left
            // 100 and 150 x 100, a height of 120 at proportions 1.5 gives width 180 and left 85.
            nw = R(nh * a);
            nl = R(startLeft_ - (nw - startWidth_) / 2.0);
        } else if (h == GrabLeft || h == GrabRight) {
            nh = R(nw / a);
            nt = R(startTop_ - (nh - startHeight_) / 2.0);
        } else if (nh != 0) {
            // A corner: the frame grows to hold the pointer, its opposite corner anchored.
            const double r = double(nw) / double(nh);
            // Only the side that is too short grows: at proportions 1.5, 200 x 100 becomes 200 x
            // 133, and 120 x 100 becomes 150 x 100. When the top or left edge moves, it is reset
            // from the starting bottom or right edge.
            if (r > a) {
                nh = R(nw / a);
                if (movesTop) nt = startTop_ + startHeight_ - nh;
            } else if (r < a) {
                nw = R(nh * a);
                if (movesLeft) nl = startLeft_ + startWidth_ - nw;
            }
        }
    }
    PlaceAllShapes(nl, nt, nw, nh);
}

void clsTYSizer::TimerClipCursor_Timer() {
    // Stopped at its first tick, so each enabling gives one delayed action.
    timerClipCursor_->LetEnabled(false);
    // Grab sets phase 1 and Drop phase 2. A release that comes before the tick overwrites the 1,
    // so clipping is not switched on after the drag has ended.
    if (clipPhase_ == 1) {
        modUtilities::CursorClipping = true;
    } else if (clipPhase_ == 2) {
        modUtilities::ReleaseCursorClip();
    }
}

}  // namespace mainwin
