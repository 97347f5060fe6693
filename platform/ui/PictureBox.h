#pragma once
// A picture box with a persistent image: a widget that owns a QImage (Format_RGB32), paints it,
// and hands out a device context that draws into it. What is drawn stays until drawn over; the
// widget shows it at the next paint (Refresh asks for one). Owned by its parent widget.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>

#include "platform/gdi/Gdi.h"

namespace ui {

class PictureBox : public QWidget {
public:
    explicit PictureBox(QWidget* parent = nullptr, QColor backColor = Qt::white);
    ~PictureBox() override;

    // The device context on the image; valid until the box is resized or destroyed. The image
    // takes the box's size first: a hidden box gets its resize event only when shown, and what
    // is drawn before must land on an image of the size set.
    gdi::HDC hDC();
    QImage& Image() {
        Reallocate(size());
        return image_;
    }
    // The image as it stands (made at the box's size if nothing was drawn yet).
    const QImage& Image() const;

    // Replaces the whole image by a copy of the picture and takes its size.
    void SetPicture(const QImage& picture);
    // Draws the picture at x, y (pixels) into the image at its own size.
    void PaintPicture(const QImage& picture, int x, int y);
    // Fills the image with the background colour.
    void Cls();
    void SetBackColor(const QColor& color);
    QColor BackColor() const { return backColor_; }
    // Shows on screen what was drawn into the image.
    void Refresh() { update(); }
    // Called after each paint of the box on screen (empty: none).
    void SetPaintedHook(std::function<void()> hook) { paintedHook_ = std::move(hook); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Reallocate(const QSize& size) const;

    // Made at the first use (Reallocate), so also by the const accessor.
    mutable QImage image_;
    QColor backColor_;
    mutable std::unique_ptr<gdi::DeviceContext> dc_;
    std::function<void()> paintedHook_;
};

}  // namespace ui
