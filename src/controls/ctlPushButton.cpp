// The windowed push button.

#include "src/controls/ctlPushButton.h"

#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Import.h"

// Shows one of three face pictures that the button loads for itself: ButtonSetup loads them and
// sizes the widget, and Compose decodes the picture for the current state and draws it on the
// given surface.
ctlPushButton::ctlPushButton(QWidget* parent) : WindowedButton(parent, QStringLiteral("ctlPushButton")) {}

ctlPushButton::~ctlPushButton() { faces_.Release(); }

void ctlPushButton::ButtonSetup(int32_t lngTop, int32_t lngLeft, const QString& strFileRoot,
                                const QString& strExtension) {
    Traced(QStringLiteral("ctlPushButton.ButtonSetup"), [&] {
        faces_.Load(strFileRoot, strExtension);
        // Width and Height come from the loaded faces, so the load must come first.
        SizeAndPlace(lngTop, lngLeft, faces_.Width, faces_.Height);
        TakeToolTip();
        EndSetup();
    });
}

void ctlPushButton::Compose(QImage& surface) {
    ImgX image;
    image.Import().FromByteArray(faces_.ForState(state_));
    controls::DrawFace(image, surface);
}
