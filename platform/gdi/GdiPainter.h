#pragma once
// The painter of one drawing call on a device context, shared by the drawing and the text calls.

#include <QImage>
#include <QPainter>
#include <optional>

#include "platform/gdi/Gdi.h"

namespace gdi::internal {

// Keeps a monochrome target two-coloured after anything was drawn on it.
void Threshold(QImage& img);

// One drawing call's painter: the target's own open painter (saved, and restored at the end of the
// call), or one opened for this call alone. Lives on the drawing call's stack; a monochrome target
// is made two-coloured again when it ends.
class Painter {
public:
    explicit Painter(HDC hdc) : t_(hdc->target()) {
        p_ = t_->OpenPainter();
        if (p_) {
            p_->save();
        } else {
            own_.emplace(t_->Device());
            p_ = &*own_;
        }
        p_->setRenderHint(QPainter::Antialiasing, false);
        p_->setRenderHint(QPainter::TextAntialiasing, false);
        p_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    ~Painter() {
        if (own_) {
            own_->end();
            own_.reset();
        } else {
            p_->restore();
        }
        if (t_->Monochrome() && t_->Image()) Threshold(*t_->Image());
    }
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;
    QPainter* operator->() { return p_; }
    QPainter& operator*() { return *p_; }

private:
    Target* t_;
    QPainter* p_ = nullptr;
    std::optional<QPainter> own_;
};

}  // namespace gdi::internal
