// The windowed text button.

#include "src/controls/ctlPushButtonText.h"

#include <QLabel>

#include "platform/gdi/Gdi.h"
#include "platform/ui/ClickLabel.h"
#include "src/controls/CaptionLabel.h"
#include "src/controls/clsButtonFace.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"

// Shows a face from a shared set with a caption label above it and the click-catcher on top.
// ButtonSetup stores the face set that Compose needs and fits the label to the face. After that
// the text, alignment and margin are changed on the label alone, which also holds their current
// values.
ctlPushButtonText::ctlPushButtonText(QWidget* parent)
    : WindowedButton(parent, QStringLiteral("ctlPushButtonText")) {
    lblText_ = new QLabel(this);
    controls::MakePlainTextLabel(lblText_, controls::ArialFont(9), Qt::black);
    lblText_->setAlignment(controls::ToQtAlignment(2));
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
        // The label reaches the bottom of the face: with height 24 and a text top of 6 it is 18
        // high.
        lblText_->setGeometry(0, lngTextTop, width_, height_ - lngTextTop);
        TakeToolTip();
        EndSetup();
    });
}

QString ctlPushButtonText::TextContent() const { return lblText_->text(); }

void ctlPushButtonText::LetTextContent(const QString& value) { lblText_->setText(value); }

int32_t ctlPushButtonText::Alignment() const { return controls::CaptionAlignment(lblText_); }

void ctlPushButtonText::LetAlignment(int32_t value) {
    controls::LetCaptionAlignment(lblText_, value, QStringLiteral("ctlPushButtonText.Alignment"));
}

int32_t ctlPushButtonText::TextLeft() const { return lblText_->x(); }

void ctlPushButtonText::LetTextLeft(int32_t value) {
    // With a width of 100, a value of 8 gives a label 84 wide with 8 free on each side. width_
    // comes from the setup, so this belongs after ButtonSetup.
    lblText_->setGeometry(value, lblText_->y(), width_ - 2 * value, lblText_->height());
}

void ctlPushButtonText::Compose(QImage& surface) {
    controls::DrawFace(*controls::FaceImage(*face_, state_), surface);
}
