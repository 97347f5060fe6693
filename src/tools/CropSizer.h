#pragma once
// The crop frame of the picture panel's thumbnail: an outline of the crop rectangle with eight
// grab handles on its corners and side middles, over a host box measured in pixels. Dragging a
// handle moves that corner or side, held inside the box and never smaller than the minimum side;
// at the release the frame takes its new place and reports it through ReSizeDone. The rest of the
// frame lets the mouse through to the box beneath (the panel moves the whole rectangle itself).
//
// Owned by the picture panel; its widgets are children of the box and live as long as it does.

#include <QColor>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

namespace mainwin {
class SelectorShape;
}

namespace tools {

class CropSizer {
public:
    enum Handle { hTop, hBottom, hLeft, hRight, hTopLeft, hTopRight, hBottomLeft, hBottomRight, kHandles };

    // Makes the outline and the handles in the box, hidden.
    explicit CropSizer(QWidget* box);
    ~CropSizer();

    // The outline thickness, the handle border, the handle size, the smallest side in box pixels
    // and whether drags keep the width-to-height ratio. The handle's side is the handle size less
    // half the border; it sits centred on its point.
    void SetShapeParams(int32_t thickness, int32_t handleBorder, int32_t handleSize, int32_t minSide,
                        bool keepAspect);
    void LetColor(QColor color);
    // Draws the outline (width + 1 by height + 1) and places the handles.
    void PlaceAllShapes(int32_t left, int32_t top, int32_t width, int32_t height);
    void PlaceAllGrabbers();
    void Activate();
    void DeActivate();
    bool Active() const { return active_; }

    int32_t Left() const { return rect_.x(); }
    int32_t Top() const { return rect_.y(); }
    int32_t Width() const { return rect_.width(); }
    int32_t Height() const { return rect_.height(); }
    QWidget* Grabber(Handle h) const;
    bool Dragging() const { return dragging_ >= 0; }

    // Raised when a handle drag is dropped, after the frame has taken its new place.
    std::function<void(int32_t left, int32_t top, int32_t width, int32_t height)> ReSizeDone;

    // The rectangle a drag of the handle to the box point gives from the rectangle r (the box
    // size, the minimum side): the moved sides stay inside the box and at least the minimum
    // apart.
    static QRect Dragged(const QRect& r, Handle h, QPoint to, QSize box, int32_t minSide);

private:
    class HandleWidget;
    void HandlePress(Handle h, QPoint boxPoint);
    void HandleMove(QPoint boxPoint);
    void HandleRelease(QPoint boxPoint);
    void ShowRect(const QRect& r);

    QWidget* box_;
    mainwin::SelectorShape* outline_ = nullptr;
    std::array<HandleWidget*, kHandles> handles_{};
    QRect rect_;
    QRect dragRect_;
    int dragging_ = -1;
    QColor color_ = Qt::black;
    int32_t thickness_ = 1, handleSide_ = 8, handleOffset_ = 4, minSide_ = 24;
    bool keepAspect_ = false;
    bool active_ = false;
};

}  // namespace tools
