#pragma once
// A transparent label that catches the mouse: a plain widget that paints nothing and reports
// mouse down, mouse up and click with the button, the shift state and the position in its
// host's units. Its host (a window or panel) owns it as a child widget.
//
// Stacking matters: a label that covers a whole window must lie below the canvas and buttons.

#include <QWidget>
#include <functional>

namespace ui {

// Mouse buttons and shift states as Windows mouse events give them.
enum MouseButtonValue : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum ShiftValue : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

int ButtonValue(Qt::MouseButton button);
int ShiftState(Qt::KeyboardModifiers modifiers);

class ClickLabel : public QWidget {
    Q_OBJECT
public:
    explicit ClickLabel(QWidget* parent = nullptr);

    // Host units per pixel for the reported positions: 1 for a host that measures in pixels,
    // the twips per pixel for one that measures in twips.
    void SetUnitsPerPixel(double units) { unitsPerPixel_ = units; }
    double UnitsPerPixel() const { return unitsPerPixel_; }

    // Handlers; an empty one is not called. Positions are relative to the label.
    std::function<void(int button, int shift, float x, float y)> MouseDown;
    std::function<void(int button, int shift, float x, float y)> MouseUp;
    std::function<void(int button, int shift, float x, float y)> MouseMove;
    // A left press and release with the pointer still over the label.
    std::function<void()> Click;
    std::function<void()> DblClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent*) override {}

private:
    double unitsPerPixel_ = 1.0;
    bool leftPressed_ = false;
};

}  // namespace ui
