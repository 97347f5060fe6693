// The windowed colour button.

#include "src/controls/ctlPushButtonColor.h"

#include <QPalette>

#include "platform/ui/ClickLabel.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Import.h"

namespace {
// Unpacks a colour value with red in the lowest byte: 0xFF8000 gives red 0, green 128 and blue
// 255. Bits above the lowest 24 are ignored.
QColor FromColorValue(int32_t value) {
    const auto v = uint32_t(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}
}  // namespace

ctlPushButtonColor::ctlPushButtonColor(QWidget* parent)
    : WindowedButton(parent, QStringLiteral("ctlPushButtonColor")) {
    lblColorSwatch_ = new QWidget(this);
    // No room until the set-up gives it its rectangle: a button not set up shows nothing.
    lblColorSwatch_->setGeometry(0, 0, 0, 0);
    lblColorSwatch_->setVisible(true);
    ApplySwatch();
    // The swatch lies under the catcher, which takes the mouse for the whole button.
    lblClickCatcher()->raise();
}

ctlPushButtonColor::~ctlPushButtonColor() { faces_.Release(); }

void ctlPushButtonColor::ButtonSetup(int32_t lngTop, int32_t lngLeft, const QString& strFileRoot,
                                     const QString& strExtension, int32_t lngSwatchRGB, int32_t lngSwatchLeft,
                                     int32_t lngSwatchTop, int32_t lngSwatchWidth, int32_t lngSwatchHeight,
                                     bool blnSwatchVisible) {
    Traced(QStringLiteral("ctlPushButtonColor.ButtonSetup"), [&] {
        faces_.Load(strFileRoot, strExtension);
        SizeAndPlace(lngTop, lngLeft, faces_.Width, faces_.Height);
        // Stored without a repaint of its own; LetSwatchVisible below applies colour and
        // visibility together.
        swatchColor_ = lngSwatchRGB;
        // The swatch is a child widget, so its rectangle counts from the button's corner and not
        // from the container's.
        lblColorSwatch_->setGeometry(lngSwatchLeft, lngSwatchTop, lngSwatchWidth, lngSwatchHeight);
        LetSwatchVisible(blnSwatchVisible);
        TakeToolTip();
        EndSetup();
    });
}

void ctlPushButtonColor::LetSwatchVisible(bool value) {
    swatchVisible_ = value;
    ApplySwatch();
}

void ctlPushButtonColor::LetSwatchColor(int32_t value) {
    swatchColor_ = value;
    ApplySwatch();
}

void ctlPushButtonColor::ApplySwatch() {
    QPalette pal = lblColorSwatch_->palette();
    // The palette colour is set even while the swatch is transparent, so it is ready when the fill
    // is switched on again.
    pal.setColor(QPalette::Window, FromColorValue(swatchColor_));
    lblColorSwatch_->setPalette(pal);
    // Transparent: the face shows through where the swatch would be.
    lblColorSwatch_->setAutoFillBackground(swatchVisible_);
    lblColorSwatch_->update();
}

// Hides the widgets themselves and leaves swatchVisible_ alone, so enabling the button brings the
// swatch back opaque or transparent as it was.
void ctlPushButtonColor::EnabledChanged(bool enabled) {
    lblClickCatcher()->setVisible(enabled);
    lblColorSwatch_->setVisible(enabled);
}

// Draws the face only; the swatch is a widget above it and paints itself, so a colour change needs
// no new face.
void ctlPushButtonColor::Compose(QImage& surface) {
    ImgX image;
    image.Import().FromByteArray(faces_.ForState(state_));
    controls::DrawFace(image, surface);
}
