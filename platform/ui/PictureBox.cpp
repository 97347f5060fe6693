// Picture boxes with a persistent image.

#include "platform/ui/PictureBox.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/gdi/PixelImage.h"

namespace ui {

PictureBox::PictureBox(QWidget* parent, QColor backColor) : QWidget(parent), backColor_(backColor) {
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    // The image is made at the first use, at the box's size then: a new box's size is a
    // placeholder, and a window with several boxes would otherwise fill and throw away an image
    // of that size for each of them.
}

PictureBox::~PictureBox() = default;

gdi::HDC PictureBox::hDC() {
    Reallocate(size());
    if (!dc_) dc_ = gdi::DeviceContext::ForImage(&image_);
    return dc_.get();
}

void PictureBox::Reallocate(const QSize& newSize) const {
    const QSize s(std::max(1, newSize.width()), std::max(1, newSize.height()));
    if (!image_.isNull() && image_.size() == s) return;
    QImage next = gdi::NewRgb32Image(s.width(), s.height());
    next.fill(backColor_);
    // What was drawn stays where it was; a grown part shows the background colour.
    if (!image_.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    dc_.reset();  // the old device context pointed at the old image
    image_ = std::move(next);
}

void PictureBox::SetPicture(const QImage& picture) {
    // The picture is in place before the box takes its size, so that the resize finds an image
    // of that size and makes no other one to fill and throw away.
    dc_.reset();
    image_ = picture.convertToFormat(QImage::Format_RGB32);
    resize(picture.size());
    update();
}

void PictureBox::PaintPicture(const QImage& picture, int x, int y) {
    Reallocate(size());
    QPainter p(&image_);
    p.drawImage(x, y, picture);
}

void PictureBox::Cls() {
    Reallocate(size());
    image_.fill(backColor_);
}

void PictureBox::SetBackColor(const QColor& color) { backColor_ = color; }

const QImage& PictureBox::Image() const {
    if (image_.isNull()) Reallocate(size());
    return image_;
}

void PictureBox::paintEvent(QPaintEvent* e) {
    if (image_.isNull()) Reallocate(size());
    {
        QPainter p(this);
        p.drawImage(e->rect(), image_, e->rect());
    }
    if (paintedHook_) paintedHook_();
}

void PictureBox::resizeEvent(QResizeEvent* e) {
    Reallocate(e->size());
    QWidget::resizeEvent(e);
}

}  // namespace ui
