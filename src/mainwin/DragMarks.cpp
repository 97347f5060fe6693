/*
 * Draws the two drag marks as widgets that start hidden, let the mouse through and paint no
 * background.
 */
#include "src/mainwin/DragMarks.h"

#include <QPainter>
#include <QPen>

namespace mainwin {

DragOutline::DragOutline(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void DragOutline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pen(QColor(64, 64, 64));
    pen.setWidth(2);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The 2-pixel pen is centred on the rectangle's edge, so an inset of 1 keeps its outer half
    // inside the widget.
    p.drawRect(QRect(1, 1, width() - 2, height() - 2));
}

DropLine::DropLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void DropLine::SetLine(QPointF from, QPointF to) {
    from_ = from;
    to_ = to;
    // Covering the parent from its origin makes this widget's pixels the parent's pixels, so the
    // ends need no conversion.
    if (parentWidget()) setGeometry(parentWidget()->rect());
    update();
}

void DropLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QPen pen(QColor(255, 0, 0));
    pen.setWidth(2);
    pen.setStyle(Qt::DashDotDotLine);
    p.setPen(pen);
    p.drawLine(from_, to_);
}

}  // namespace mainwin
