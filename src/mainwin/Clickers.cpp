/*
 * Paints a clicker's caption and its selection border as child widgets that draw only their own
 * marks, so the canvas shows through everywhere else. The setters store a value and ask for a
 * repaint, and the paint handlers work from the stored values.
 */
#include "src/mainwin/Clickers.h"

#include <QPainter>

namespace mainwin {

ClickerLabel::ClickerLabel(QWidget* parent) : ui::ClickLabel(parent) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    setFont(font);
}

void ClickerLabel::LetCaption(const QString& caption) {
    // An unchanged caption costs no repaint.
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void ClickerLabel::paintEvent(QPaintEvent*) {
    if (caption_.isEmpty()) return;
    QPainter p(this);
    p.setPen(QColor(0, 255, 255));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption_);
}

SelectorShape::SelectorShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SelectorShape::LetBorderColor(const QColor& color) {
    color_ = color;
    update();
}

void SelectorShape::LetBorderWidth(int width) {
    width_ = width;
    update();
}

void SelectorShape::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The width is capped at the shape's smaller side: 5 in a 20 x 3 shape paints as 3, so no bar
    // starts at a negative position.
    const int w = std::min({width_, width(), height()});
    if (w <= 0) return;
    // The border lies inside the shape's rectangle.
    p.fillRect(0, 0, width(), w, color_);
    p.fillRect(0, height() - w, width(), w, color_);
    p.fillRect(0, 0, w, height(), color_);
    p.fillRect(width() - w, 0, w, height(), color_);
}

}  // namespace mainwin
