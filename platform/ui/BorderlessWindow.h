#pragma once
// Borderless skinned windows: no frame or title bar of the window system, optionally no taskbar
// entry, a shape cut by a polygon, and moving by hand from a title label.

#include <QObject>
#include <QPoint>
#include <QPolygon>
#include <QRegion>

class QWidget;

namespace ui {

// Makes the window borderless. Without a taskbar entry it becomes a tool window.
void MakeBorderless(QWidget* window, bool taskbarEntry);

// Cuts the window to the polygon (window pixels). Where the platform does not apply masks
// (the offscreen one) the region is still stored and WindowShape gives it back.
void SetWindowShape(QWidget* window, const QPolygon& shape);
QRegion WindowShape(const QWidget* window);

// Places the window in the middle of the available screen area.
void CenterOnScreen(QWidget* window);

// Moves a window while the left button is held on one of its widgets (a title label): press
// remembers where the pointer took hold, every move puts the window there, release lets go.
// Owned by the handle widget it watches; the window must outlive it.
class WindowDragger : public QObject {
public:
    WindowDragger(QWidget* handle, QWidget* window);
    bool Dragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    bool dragging_ = false;
    QPoint grabOffset_;  // pointer position minus window position at the press
};

}  // namespace ui
