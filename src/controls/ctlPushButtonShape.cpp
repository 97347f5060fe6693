// The windowed shape button.

#include "src/controls/ctlPushButtonShape.h"

#include <QImage>

#include "platform/gdi/Gdi.h"
#include "src/controls/clsButtonFace.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/modShapes.h"

// Draws a face from a shared face set and, while the button is enabled, an outline shape inside
// it. ButtonSetup must run before the first Compose, as it stores the face set and works out the
// shape's rectangle. Later changes of number or colour repaint at once.
ctlPushButtonShape::ctlPushButtonShape(QWidget* parent)
    : WindowedButton(parent, QStringLiteral("ctlPushButtonShape")) {}

void ctlPushButtonShape::LetShapeNumber(int32_t value) {
    if (value == shapeNumber_) return;
    shapeNumber_ = value;
    repaint();
}

void ctlPushButtonShape::LetShapeColor(int32_t value) {
    if (value == shapeColor_) return;
    shapeColor_ = value;
    repaint();
}

void ctlPushButtonShape::ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft,
                                     int32_t lngPassedBorderWidth, const clsButtonFace* objPassedButtonFace) {
    Traced(QStringLiteral("ctlPushButtonShape.ButtonSetup"), [&] {
        if (!objPassedButtonFace) RaiseObjectNotSet(QStringLiteral("ctlPushButtonShape.ButtonSetup"));
        face_ = objPassedButtonFace;
        SizeAndPlace(lngPassedTop, lngPassedLeft, face_->Width(), face_->Height());
        TakeToolTip();
        borderWidth_ = lngPassedBorderWidth;
        shapeLeft_ = borderWidth_;
        shapeTop_ = borderWidth_;
        // The border is taken off both sides: a face 40 wide with a border of 6 leaves 28, from 6
        // to 34.
        shapeWidth_ = width_ - 2 * borderWidth_;
        shapeHeight_ = height_ - 2 * borderWidth_;
        // Assigned directly, since the setters would repaint in the middle of the setup.
        shapeColor_ = int32_t(gdi::RGB(0, 0, 0));
        shapeNumber_ = 0;
        EndSetup();
    });
}

void ctlPushButtonShape::Compose(QImage& surface) {
    // Face and shape are put together off screen and shown in one piece.
    controls::DrawFace(*controls::FaceImage(*face_, state_), surface);
    if (enabled_) {
        // Opened on the surface that already holds the face, so the shape is drawn over it.
        auto dc = gdi::DeviceContext::ForImage(&surface);
        modShapes::TYDrawShape(shapeNumber_, dc.get(), shapeLeft_, shapeTop_, shapeWidth_, shapeHeight_,
                               shapeColor_, 2, true);
    }
}
