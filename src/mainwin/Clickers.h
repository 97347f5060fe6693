#pragma once
// The two controls of one clicker on the page canvas: the transparent label that takes the
// mouse and shows the picture's file name when names are shown, and the selection outline.
// Both are children of the canvas, made by the main window's clicker pool and kept for the
// window's life.

#include <QColor>
#include <QString>
#include <QWidget>

#include "platform/ui/ClickLabel.h"

namespace mainwin {

// The clicker label: paints nothing but its caption (Arial 9.75 bold, cyan), as plain text.
class ClickerLabel : public ui::ClickLabel {
public:
    explicit ClickerLabel(QWidget* parent);
    QString Caption() const { return caption_; }
    void LetCaption(const QString& caption);
    // "TargetLabel" once lent: the mark by which drop targets know a dragged clicker.
    QString Tag;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
};

// The selection outline: a rectangle border of the given width and colour; the mouse passes
// through it to what lies below.
class SelectorShape : public QWidget {
public:
    explicit SelectorShape(QWidget* parent);
    QColor BorderColor() const { return color_; }
    void LetBorderColor(const QColor& color);
    int BorderWidth() const { return width_; }
    void LetBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor color_{Qt::black};
    int width_ = 1;
};

}  // namespace mainwin
