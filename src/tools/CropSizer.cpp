/*
 * Draws a resizable frame over a host box and turns mouse drags on its handles into a new
 * rectangle. Each handle widget converts its mouse events to box coordinates and passes them to
 * the sizer, which works out the candidate rectangle in Dragged and shows it. The settled
 * rectangle stays untouched during a drag and is replaced only at the release, before the listener
 * is told. Shape parameters are read when the handles are placed, so a change to them shows at the
 * next placement.
 */
#include "src/tools/CropSizer.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "src/core/modCommon.h"
#include "src/mainwin/Clickers.h"
#include "src/tools/ToolPanel.h"

namespace tools {

class CropSizer::HandleWidget : public QWidget {
public:
    HandleWidget(CropSizer& sizer, Handle h, QWidget* parent) : QWidget(parent), sizer_(sizer), h_(h) {
        // Indexed by Handle, so the order must follow the enum: top, bottom, left, right, then the
        // four corners.
        static const Qt::CursorShape cursors[kHandles] = {
            Qt::SizeVerCursor,   Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeHorCursor,
            Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};
        setCursor(cursors[h]);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), sizer_.color_);
        p.setPen(Qt::black);
        // A one-pixel pen draws one pixel past the given width and height, so one is taken off to
        // keep the right and bottom edges visible.
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    void mousePressEvent(QMouseEvent* e) override {
        FromQt(QStringLiteral("CropSizer.Grab_MouseDown"), [&] {
            if (e->button() == Qt::LeftButton) sizer_.HandlePress(h_, BoxPoint(e));
        });
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        FromQt(QStringLiteral("CropSizer.Grab_MouseMove"), [&] { sizer_.HandleMove(BoxPoint(e)); });
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        FromQt(QStringLiteral("CropSizer.Grab_MouseUp"), [&] {
            if (e->button() == Qt::LeftButton) sizer_.HandleRelease(BoxPoint(e));
        });
    }

private:
    QPoint BoxPoint(const QMouseEvent* e) const {
        // The handle moves under the pointer during a drag, so its own coordinates shift; those of
        // the box stay comparable from one event to the next.
        const QPointF at = mapTo(parentWidget(), e->position());
        return {modCommon::RoundToLong(at.x()), modCommon::RoundToLong(at.y())};
    }
    CropSizer& sizer_;
    Handle h_;
};

CropSizer::CropSizer(QWidget* box) : box_(box) {
    outline_ = new mainwin::SelectorShape(box);
    outline_->hide();
    for (int h = 0; h < kHandles; ++h) handles_[size_t(h)] = new HandleWidget(*this, Handle(h), box);
}

CropSizer::~CropSizer() = default;

QWidget* CropSizer::Grabber(Handle h) const { return handles_[size_t(h)]; }

void CropSizer::SetShapeParams(int32_t thickness, int32_t handleBorder, int32_t handleSize, int32_t minSide,
                               bool keepAspect) {
    thickness_ = thickness;
    outline_->LetBorderWidth(std::max(1, thickness));
    // Integer halves: size 10 and border 3 give a side of 10 - 1 = 9 and an offset of 4.
    handleSide_ = handleSize - handleBorder / 2;
    handleOffset_ = handleSide_ / 2;
    minSide_ = minSide;
    keepAspect_ = keepAspect;
}

void CropSizer::LetColor(QColor color) {
    color_ = color;
    outline_->LetBorderColor(color);
    for (HandleWidget* h : handles_) h->update();
}

// Moves the widgets only and leaves rect_ alone, so a drag can preview with it. The far edges are
// x + width and y + height, not QRect::right() and bottom(), which are one less. For (10, 20, 100,
// 60) they are 110 and 80, and with offset 4 the right handle starts at (106, 46).
void CropSizer::ShowRect(const QRect& r) {
    outline_->setGeometry(r.x(), r.y(), r.width() + 1, r.height() + 1);
    const int l = r.x(), t = r.y(), ri = r.x() + r.width(), b = r.y() + r.height();
    const int cx = l + r.width() / 2, cy = t + r.height() / 2;
    const QPoint points[kHandles] = {{cx, t}, {cx, b}, {l, cy}, {ri, cy}, {l, t}, {ri, t}, {l, b}, {ri, b}};
    for (int h = 0; h < kHandles; ++h)
        handles_[size_t(h)]->setGeometry(points[h].x() - handleOffset_, points[h].y() - handleOffset_,
                                         handleSide_, handleSide_);
}

void CropSizer::PlaceAllShapes(int32_t left, int32_t top, int32_t width, int32_t height) {
    rect_ = QRect(left, top, width, height);
    ShowRect(rect_);
}

void CropSizer::PlaceAllGrabbers() {
    for (HandleWidget* h : handles_) {
        h->raise();
        if (active_) h->show();
    }
}

void CropSizer::Activate() {
    active_ = true;
    outline_->show();
    outline_->raise();
    // Raised after the outline, so that the handles lie above it and receive the mouse.
    for (HandleWidget* h : handles_) {
        h->show();
        h->raise();
    }
}

void CropSizer::DeActivate() {
    active_ = false;
    // Abandons a drag under way: later moves and the release are ignored, rect_ keeps its old
    // value and nothing is reported.
    dragging_ = -1;
    outline_->hide();
    for (HandleWidget* h : handles_) h->hide();
}

QRect CropSizer::Dragged(const QRect& r, Handle h, QPoint to, QSize box, int32_t minSide) {
    int l = r.x(), t = r.y(), ri = r.x() + r.width(), b = r.y() + r.height();
    // The pointer is held inside the box while a handle is dragged.
    const int x = std::clamp(to.x(), 0, std::max(0, box.width() - 1));
    // The inner max keeps the upper bound from falling below zero for an empty box, since
    // std::clamp needs ordered bounds.
    const int y = std::clamp(to.y(), 0, std::max(0, box.height() - 1));
    const bool moveLeft = h == hLeft || h == hTopLeft || h == hBottomLeft;
    const bool moveRight = h == hRight || h == hTopRight || h == hBottomRight;
    const bool moveTop = h == hTop || h == hTopLeft || h == hTopRight;
    const bool moveBottom = h == hBottom || h == hBottomLeft || h == hBottomRight;
    // The opposite side stays fixed and limits the moved one. With left 10, minimum 24 and the
    // pointer at x 20, the right side stops at 34.
    if (moveLeft) l = std::min(x, ri - minSide);
    if (moveRight) ri = std::max(x, l + minSide);
    if (moveTop) t = std::min(y, b - minSide);
    if (moveBottom) b = std::max(y, t + minSide);
    return QRect(l, t, ri - l, b - t);
}

void CropSizer::HandlePress(Handle h, QPoint) {
    dragging_ = h;
    dragRect_ = rect_;
}

void CropSizer::HandleMove(QPoint boxPoint) {
    if (dragging_ < 0) return;
    // Computed from the settled rect_ and not from the last preview, so limits hit on the way
    // leave no trace when the pointer comes back.
    dragRect_ = Dragged(rect_, Handle(dragging_), boxPoint, box_->size(), minSide_);
    ShowRect(dragRect_);
}

void CropSizer::HandleRelease(QPoint boxPoint) {
    if (dragging_ < 0) return;
    const QRect r = Dragged(rect_, Handle(dragging_), boxPoint, box_->size(), minSide_);
    // Cleared before the callback, so a listener finds Dragging() false and the new rectangle in
    // place.
    dragging_ = -1;
    PlaceAllShapes(r.x(), r.y(), r.width(), r.height());
    PlaceAllGrabbers();
    if (ReSizeDone) ReSizeDone(r.x(), r.y(), r.width(), r.height());
}

}  // namespace tools
