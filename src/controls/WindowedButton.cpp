// The windowed skinned buttons' shared part.

#include "src/controls/WindowedButton.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "platform/gdi/Gdi.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PlainText.h"
#include "src/controls/clsButtonFace.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"

namespace controls {

// Any state other than down or grey, bfsNone included, falls through to the ready face.
std::unique_ptr<ImgX> FaceImage(const clsButtonFace& face, int32_t state) {
    switch (state) {
        case bfsDown:
            return face.ImageDepressed();
        case bfsGrey:
            return face.ImageGrey();
        default:
            return face.ImageReady();
    }
}

void DrawFace(ImgX& image, QImage& surface) {
    auto dc = gdi::DeviceContext::ForImage(&surface);
    image.Render(dc.get(), 0, 0, surface.width(), surface.height(), 0, 0, surface.width(), surface.height(),
                 gdi::SRCCOPY);
}

// The handlers capture a bare this, which holds because the catcher is a child widget that Qt
// destroys together with the button.
WindowedButton::WindowedButton(QWidget* parent, QString traceClass)
    : QWidget(parent), traceClass_(std::move(traceClass)) {
    lblClickCatcher_ = new ui::ClickLabel(this);
    lblClickCatcher_->move(0, 0);
    lblClickCatcher_->raise();
    lblClickCatcher_->setVisible(true);
    lblClickCatcher_->MouseDown = [this](int, int, float, float) {
        FromQt(traceClass_ + QStringLiteral(".lblClickCatcher_MouseDown"), [&] { DisplayImgDown(); });
    };
    lblClickCatcher_->MouseUp = [this](int, int, float, float) {
        FromQt(traceClass_ + QStringLiteral(".lblClickCatcher_MouseUp"), [&] { DisplayImgUp(); });
    };
    lblClickCatcher_->Click = [this] {
        FromQt(traceClass_ + QStringLiteral(".lblClickCatcher_Click"), [&] {
            if (Click) Click();
        });
    };
}

// The state is stored first because repaint() runs paintEvent at once, where update() would wait
// for the event loop; a pressed face therefore shows before a long Click handler starts.
void WindowedButton::Display(int32_t state) {
    state_ = state;
    repaint();
}

void WindowedButton::LetEnabled(bool blnNewValue) {
    if (blnNewValue == enabled_) return;
    enabled_ = blnNewValue;
    // A disabled catcher takes no mouse: no face change and no Click.
    lblClickCatcher_->setEnabled(blnNewValue);
    // Runs with enabled_ and the catcher already switched but the old face still showing, so what
    // an override changes here is in place when the new face is composed.
    EnabledChanged(blnNewValue);
    if (blnNewValue) {
        DisplayImgUp();
    } else {
        DisplayImgGrey();
    }
}

void WindowedButton::SizeAndPlace(int32_t top, int32_t left, int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    lblClickCatcher_->resize(width, height);
    resize(width, height);
    move(left, top);
}

// Copies the text as it is now; a tooltip set on the button later reaches the catcher only by
// another call.
void WindowedButton::TakeToolTip() { lblClickCatcher_->setToolTip(ui::PlainToolTip(toolTip())); }

void WindowedButton::EndSetup() {
    // Must precede LetEnabled, whose immediate repaint draws nothing while this is false.
    setUpDone_ = true;
    // LetEnabled ignores an unchanged value, so on a repeated set-up an already enabled button
    // would otherwise keep its old face.
    enabled_ = false;
    LetEnabled(true);
}

void WindowedButton::paintEvent(QPaintEvent*) {
    if (!setUpDone_ || width_ <= 0 || height_ <= 0) return;
    FromQt(traceClass_ + QStringLiteral(".UserControl_Paint"), [&] {
        // The picture is composed off screen and copied in one step; black remains wherever
        // Compose draws nothing.
        QImage surface(width_, height_, QImage::Format_RGB32);
        surface.fill(Qt::black);
        Compose(surface);
        QPainter painter(this);
        painter.drawImage(0, 0, surface);
    });
}

}  // namespace controls
