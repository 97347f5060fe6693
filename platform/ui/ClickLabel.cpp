// Click-catching labels: mouse events turned into the Windows button, shift and position values.

#include "platform/ui/ClickLabel.h"

#include <QMouseEvent>

namespace ui {

int ButtonValue(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return vbLeftButton;
        case Qt::RightButton:
            return vbRightButton;
        case Qt::MiddleButton:
            return vbMiddleButton;
        default:
            return 0;
    }
}

int ShiftState(Qt::KeyboardModifiers modifiers) {
    int s = 0;
    if (modifiers & Qt::ShiftModifier) s |= vbShiftMask;
    if (modifiers & Qt::ControlModifier) s |= vbCtrlMask;
    if (modifiers & Qt::AltModifier) s |= vbAltMask;
    return s;
}

ClickLabel::ClickLabel(QWidget* parent) : QWidget(parent) {
    // Nothing of the label is drawn: whatever lies under it shows through.
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAutoFillBackground(false);
    setMouseTracking(false);
}

void ClickLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) leftPressed_ = true;
    const QPointF p = e->position() * unitsPerPixel_;
    if (MouseDown)
        MouseDown(ButtonValue(e->button()), ShiftState(e->modifiers()), float(p.x()), float(p.y()));
    e->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* e) {
    const QPointF p = e->position() * unitsPerPixel_;
    // The handler may hide or delete the label's window; decide on the click first.
    const bool click =
        e->button() == Qt::LeftButton && leftPressed_ && rect().contains(e->position().toPoint());
    if (e->button() == Qt::LeftButton) leftPressed_ = false;
    if (MouseUp) MouseUp(ButtonValue(e->button()), ShiftState(e->modifiers()), float(p.x()), float(p.y()));
    if (click && Click) Click();
    e->accept();
}

void ClickLabel::mouseMoveEvent(QMouseEvent* e) {
    const QPointF p = e->position() * unitsPerPixel_;
    int buttons = 0;
    if (e->buttons() & Qt::LeftButton) buttons |= vbLeftButton;
    if (e->buttons() & Qt::RightButton) buttons |= vbRightButton;
    if (e->buttons() & Qt::MiddleButton) buttons |= vbMiddleButton;
    if (MouseMove) MouseMove(buttons, ShiftState(e->modifiers()), float(p.x()), float(p.y()));
    e->accept();
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click arrives as a second press; it is also a press for MouseDown.
    if (e->button() == Qt::LeftButton) {
        leftPressed_ = true;
        if (DblClick) DblClick();
    }
    const QPointF p = e->position() * unitsPerPixel_;
    if (MouseDown)
        MouseDown(ButtonValue(e->button()), ShiftState(e->modifiers()), float(p.x()), float(p.y()));
    e->accept();
}

}  // namespace ui
