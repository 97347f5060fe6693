// The windowed text button.

#include "src/controls/ctlPushButtonText.h"

#include <QLabel>
#include <limits>

#include "platform/common/ProgramError.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ClickLabel.h"
#include "src/controls/clsButtonFace.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"

namespace {
// Captions start at the top of their label.
Qt::Alignment ToQtAlignment(int32_t value) {
    switch (value) {
        case 0:
            return Qt::AlignLeft | Qt::AlignTop;
        case 1:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignHCenter | Qt::AlignTop;
    }
}
}  // namespace

ctlPushButtonText::ctlPushButtonText(QWidget* parent)
    : WindowedButton(parent, QStringLiteral("ctlPushButtonText")) {
    lblText_ = new QLabel(this);
    lblText_->setTextFormat(Qt::PlainText);
    QFont font(gdi::MapFaceName(QStringLiteral("Arial")));
    font.setPointSizeF(9);
    lblText_->setFont(font);
    QPalette pal = lblText_->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    lblText_->setPalette(pal);
    lblText_->setAutoFillBackground(false);
    lblText_->setAttribute(Qt::WA_TranslucentBackground, true);
    lblText_->setAlignment(ToQtAlignment(2));
    lblText_->setVisible(true);
    // The catcher lies above the caption and takes the mouse.
    lblClickCatcher()->raise();
}

void ctlPushButtonText::ButtonSetup(int32_t lngTop, int32_t lngLeft, const clsButtonFace* objPassedButtonFace,
                                    const QString& strTextDefault, int32_t lngTextTop) {
    Traced(QStringLiteral("ctlPushButtonText.ButtonSetup"), [&] {
        if (!objPassedButtonFace) RaiseObjectNotSet(QStringLiteral("ctlPushButtonText.ButtonSetup"));
        face_ = objPassedButtonFace;
        SizeAndPlace(lngTop, lngLeft, face_->Width(), face_->Height());
        lblText_->setText(strTextDefault);
        lblText_->setGeometry(0, lngTextTop, width_, height_ - lngTextTop);
        TakeToolTip();
        EndSetup();
    });
}

QString ctlPushButtonText::TextContent() const { return lblText_->text(); }

void ctlPushButtonText::LetTextContent(const QString& value) { lblText_->setText(value); }

int32_t ctlPushButtonText::Alignment() const {
    const Qt::Alignment a = lblText_->alignment();
    if (a & Qt::AlignLeft) return 0;
    if (a & Qt::AlignRight) return 1;
    return 2;
}

void ctlPushButtonText::LetAlignment(int32_t value) {
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw ProgramError(6, QStringLiteral("Overflow"), QStringLiteral("ctlPushButtonText.Alignment"));
    if (value < 0 || value > 2)
        throw ProgramError(380, QStringLiteral("Invalid property value"),
                           QStringLiteral("ctlPushButtonText.Alignment"));
    lblText_->setAlignment(ToQtAlignment(value));
}

int32_t ctlPushButtonText::TextLeft() const { return lblText_->x(); }

void ctlPushButtonText::LetTextLeft(int32_t value) {
    lblText_->setGeometry(value, lblText_->y(), width_ - 2 * value, lblText_->height());
}

void ctlPushButtonText::Compose(QImage& surface) {
    controls::DrawFace(*controls::FaceImage(*face_, state_), surface);
}
