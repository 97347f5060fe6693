#pragma once
// The selection sizer: a rectangle outline with eight square handles (four corners, four edge
// midpoints) over a host's picture box. A left press on a handle starts a resize; the frame
// follows the pointer, held to a minimum side and, where asked, to the proportions it had when
// it was shown; the release raises ReSizeDone with the new rectangle in the box's pixels.
//
// The sizer owns no controls: it borrows from its host (SizerHost) one timer, a drop surface,
// eight grab labels and nine shapes. Each host makes one sizer when it is built and keeps it for
// its own life; the host's controls must outlive it.
//
// The pointer is not grabbed globally: while a handle is held its positions are clamped to the
// box less a one-pixel border, and a release anywhere ends the resize at the clamped point.

#include <QColor>
#include <QPoint>
#include <cstdint>
#include <functional>

class QWidget;
namespace ui {
class ClickLabel;
class Timer;
}  // namespace ui

namespace mainwin {

class SelectorShape;

// What a host lends its sizer: a fresh shape on the host's picture box per NextShape call, and
// the nine labels lying on that box.
class SizerHost {
public:
    virtual ~SizerHost() = default;
    virtual SelectorShape* NextShape() = 0;
    virtual ui::ClickLabel* lblDragSurface() = 0;
    virtual ui::ClickLabel* lblGrabTop() = 0;
    virtual ui::ClickLabel* lblGrabBottom() = 0;
    virtual ui::ClickLabel* lblGrabLeft() = 0;
    virtual ui::ClickLabel* lblGrabRight() = 0;
    virtual ui::ClickLabel* lblGrabTopLeft() = 0;
    virtual ui::ClickLabel* lblGrabTopRight() = 0;
    virtual ui::ClickLabel* lblGrabBottomLeft() = 0;
    virtual ui::ClickLabel* lblGrabBottomRight() = 0;
};

class clsTYSizer {
public:
    // The handles, in the order the sizer asks for their shapes and binds their labels.
    enum Handle {
        GrabTop,
        GrabBottom,
        GrabLeft,
        GrabRight,
        GrabTopLeft,
        GrabTopRight,
        GrabBottomLeft,
        GrabBottomRight,
        HandleCount
    };

    clsTYSizer() = default;
    clsTYSizer(const clsTYSizer&) = delete;
    clsTYSizer& operator=(const clsTYSizer&) = delete;

    void SetControls(SizerHost& host, QWidget* picPassed, ui::Timer* timerPassed);

    int32_t Color() const { return color_; }
    // A Windows colour value (red in the lowest byte).
    void LetColor(int32_t value);

    void SetShapeParams(int32_t lngNewOutlineThickness, int32_t lngNewHandleThickness,
                        int32_t lngNewHandleSize, int32_t lngNewMinSide, bool blnNewKeepAR);
    // Stores the rectangle (box pixels) and moves the nine shapes around it; shows nothing.
    void PlaceAllShapes(int32_t lngPassedLeft, int32_t lngPassedTop, int32_t lngPassedWidth,
                        int32_t lngPassedHeight);
    // Hides the drop surface, the grab labels and the shapes.
    void DeActivate();
    // Takes the proportions of the stored rectangle (when they are kept) and shows the grab
    // labels and the shapes.
    void Activate();
    // Places, sizes, shows and raises the eight grab labels over their handles.
    void PlaceAllGrabbers();

    int32_t Left() const { return left_; }
    int32_t Top() const { return top_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    // The rectangle after a resize, box pixels: raised at every release of a handle, also when
    // nothing changed.
    std::function<void(int32_t lngNewLeft, int32_t lngNewTop, int32_t lngNewWidth, int32_t lngNewHeight)>
        ReSizeDone;

    // Where a shape was placed (box pixels, not rounded): 0 the outline, 1 + Handle a handle.
    double ShapeLeft(int shape) const { return shapes_[shape].left; }
    double ShapeTop(int shape) const { return shapes_[shape].top; }
    SelectorShape* Shape(int shape) const { return shapes_[shape].shape; }
    int32_t HandleSide() const { return handleSide_; }
    double AspectRatio() const { return aspectRatio_; }
    // True from a press on a handle until its release.
    bool Grabbing() const { return grabbed_ >= 0; }
    // 0 before the first grab, 1 from a grab until the next release, 2 after a release.
    int32_t ClipPhase() const { return clipPhase_; }

private:
    struct PlacedShape {
        SelectorShape* shape = nullptr;
        double left = 0, top = 0;
    };
    void BindGrabLabel(Handle h, ui::ClickLabel* label);
    void Grab(Handle h, int button, float x, float y);
    void DragOver(QPoint boxPixel);
    void Drop(QPoint boxPixel);
    // The pointer's box pixel for a position relative to a grab label, clamped to the box.
    QPoint BoxPixel(Handle h, float x, float y) const;
    void ApplyMove(Handle h, int32_t px, int32_t py);
    void TimerClipCursor_Timer();
    void Place(int shape, double left, double top, double width, double height);

    QWidget* picPassed_ = nullptr;
    ui::Timer* timerClipCursor_ = nullptr;
    ui::ClickLabel* dragSurface_ = nullptr;
    ui::ClickLabel* grabLabels_[HandleCount] = {};
    PlacedShape shapes_[1 + HandleCount];

    int32_t clipPhase_ = 0;
    int32_t color_ = 0;
    int32_t outlineThickness_ = 0, handleThickness_ = 0, handleSize_ = 0, handleOffset_ = 0, minSide_ = 0;
    int32_t handleSide_ = 0;
    bool keepAR_ = false;
    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    double aspectRatio_ = 0;  // 0: none taken yet
    int32_t startLeft_ = 0, startTop_ = 0, startWidth_ = 0, startHeight_ = 0;
    int grabbed_ = -1;  // the handle held, -1 when none
    // The held handle's edge (or corner) less the pointer at the press: the edges follow the
    // pointer's travel, so a press without a move changes nothing.
    QPoint grabOffset_;
};

}  // namespace mainwin
