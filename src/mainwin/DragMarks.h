#pragma once
// Two marks the main window draws while an element is dragged: the outline that follows the
// pointer while the button is held, and the drop line from where the drag began to the page tab
// it ended on, shown while the selected elements move to that page. Neither takes the mouse.
// Both are children of the main window's controls and live as long as the window.

#include <QPointF>
#include <QWidget>

namespace mainwin {

// The dragged clicker's outline: a dotted dark grey frame of the clicker's size.
class DragOutline : public QWidget {
public:
    explicit DragOutline(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// A red line, 2 pixels wide, dash-dot-dot, over its parent's whole area.
class DropLine : public QWidget {
public:
    explicit DropLine(QWidget* parent);
    // The ends in the parent's pixels.
    void SetLine(QPointF from, QPointF to);
    QPointF From() const { return from_; }
    QPointF To() const { return to_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPointF from_, to_;
};

}  // namespace mainwin
