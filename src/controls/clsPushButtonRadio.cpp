// Radio and two-state skinned push buttons.

#include "src/controls/clsPushButtonRadio.h"

#include "platform/common/ProgramError.h"
#include "src/controls/frmImage.h"
#include "src/core/Traced.h"

namespace {
// Clears the click flag however the Click handlers end.
struct ClearWhenDone {
    // A reference, so the destructor writes to the caller's own flag, also when an exception
    // leaves the scope.
    bool& flag;
    ~ClearWhenDone() { flag = false; }
};
}  // namespace

void PressedStateButton::SetControls(ui::ClickLabel* Clicker, controls::ButtonHost* Host) {
    BindCatcher(Clicker);
    host_ = Host;
}

void PressedStateButton::ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
                                     const QString& strExtension) {
    Traced(traceClass_ + QStringLiteral(".ButtonSetup"), [&] {
        LoadFaces(lngPassedTop, lngPassedLeft, strFileRoot, strExtension);
        CaptureBackground();
        PlaceCatcher();
        // pressed_ is not reset here, so a second setup keeps a pressed button pressed.
        enabled_ = false;
        LetEnabled(true);
    });
}

void PressedStateButton::LetPressed(bool blnNewValue) {
    pressed_ = blnNewValue;
    PaintState();
}

void PressedStateButton::PaintState() {
    if (pressed_) {
        PaintDepressed();
    } else {
        PaintReady();
    }
}

void PressedStateButton::DoMouseDown() {
    PaintDepressed();
    downPending_ = false;
}

void PressedStateButton::DoMouseUp() {
    // A release that overtakes its mouse-down runs the press first, which also clears
    // downPending_, so the order stays down, then up.
    if (downPending_) DoMouseDown();
    PaintState();
    upPending_ = false;
}

gdi::HDC PressedStateButton::SurfaceDC() {
    if (!host_) RaiseObjectNotSet(traceClass_);
    return host_->Get_hDC();
}

void PressedStateButton::RefreshSurface() {
    if (!host_) RaiseObjectNotSet(traceClass_);
    host_->RefreshMe();
}

controls::DeferredButtonHost& PressedStateButton::PressHost() { return controls::ImageWindow(); }

void clsPushButtonRadio::DoClick() {
    if (HolderGone()) return ClearPending();
    ClearWhenDone done{clickPending_};
    if (pressed_) {
        // Already pressed: no face change and no Click. A mouse-down or mouse-up that the click
        // overtook is dropped here too, or it would hold the button's next press off.
        downPending_ = false;
        upPending_ = false;
        return;
    }
    // With both pending, DoMouseUp runs the press itself and the next line finds nothing left;
    // with only a mouse-down pending, that line runs it.
    if (upPending_) DoMouseUp();
    if (downPending_) DoMouseDown();
    // The state changes before the event, so a Click handler already reads Pressed as true when it
    // releases the rest of the group.
    LetPressed(true);
    RaiseClick();
}

void clsPushButtonRadio::Refresh() {
    // LetPressed paints Ready or Depressed even on a disabled button; calling Refresh afterwards
    // brings the Grey face back.
    if (!enabled_) {
        PaintGrey();
    } else {
        PaintState();
    }
}

void clsPushButtonBiState::DoClick() {
    if (HolderGone()) return ClearPending();
    ClearWhenDone done{clickPending_};
    if (upPending_) DoMouseUp();
    if (downPending_) DoMouseDown();
    // From false the first click gives true and the Depressed face, the second gives false and
    // Ready again.
    LetPressed(!pressed_);
    RaiseClick();
}
