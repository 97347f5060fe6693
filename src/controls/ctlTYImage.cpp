// The image control.

#include "src/controls/ctlTYImage.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include "platform/gdi/Gdi.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PlainText.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"

// Shows one program picture and passes on the mouse events of a label laid over it. CtlSetup loads
// the picture, keeps it as bytes in picture_ and fixes the control's size; paintEvent unpacks
// those bytes at each paint and returns early until set-up is done. The handlers test Click and
// MouseDown when the event comes, so an owner may set them after construction.
ctlTYImage::ctlTYImage(QWidget* parent) : QWidget(parent) {
    lblClickCatcher_ = new ui::ClickLabel(this);
    lblClickCatcher_->move(0, 0);
    lblClickCatcher_->raise();
    lblClickCatcher_->setVisible(true);
    lblClickCatcher_->Click = [this] {
        FromQt(QStringLiteral("ctlTYImage.lblClickCatcher_Click"), [&] {
            if (Click) Click();
        });
    };
    lblClickCatcher_->MouseDown = [this](int button, int shift, float x, float y) {
        FromQt(QStringLiteral("ctlTYImage.lblClickCatcher_MouseDown"), [&] {
            if (MouseDown) MouseDown(int16_t(button), int16_t(shift), x, y);
        });
    };
}

ctlTYImage::~ctlTYImage() {
    // The picture's memory goes back with the control.
    picture_ = ImgXByteArray{};
}

void ctlTYImage::LetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    lblClickCatcher_->setEnabled(value);
}

void ctlTYImage::CtlSetup(int32_t lngTop, int32_t lngLeft, const QString& strFileName) {
    Traced(QStringLiteral("ctlTYImage.CtlSetup"), [&] {
        const gdi::Picture picture = modUtilities::LoadProgramPicture(strFileName);
        {
            // The unpacked image lives just for this block; the bytes and the two sizes are what
            // painting needs later.
            ImgX image;
            image.Import().FromPicture(&picture);
            image.Export().ToByteArray(picture_);
            width_ = image.Width();
            height_ = image.Height();
        }
        lblClickCatcher_->resize(width_, height_);
        resize(width_, height_);
        // The parameters come top first but move takes x first: CtlSetup(10, 40, name) puts the
        // control at x 40, y 10.
        move(lngLeft, lngTop);
        lblClickCatcher_->setToolTip(ui::PlainToolTip(toolTip()));
        setUpDone_ = true;
        // With the flag cleared, LetEnabled(true) gets past its equal-value return and switches
        // the catcher on, also when set-up runs again.
        enabled_ = false;
        LetEnabled(true);
        update();
    });
}

void ctlTYImage::paintEvent(QPaintEvent*) {
    if (!setUpDone_) return;
    FromQt(QStringLiteral("ctlTYImage.UserControl_Paint"), [&] {
        ImgX image;
        image.Import().FromByteArray(picture_);
        QImage surface(width_, height_, QImage::Format_RGB32);
        surface.fill(Qt::black);
        {
            // The device context ends with this block, before the painter reads the surface.
            auto dc = gdi::DeviceContext::ForImage(&surface);
            image.Render(dc.get(), 0, 0, width_, height_, 0, 0, width_, height_, gdi::SRCCOPY);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, surface);
    });
}
