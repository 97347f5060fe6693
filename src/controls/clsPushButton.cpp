// The plain skinned push button.

#include "src/controls/clsPushButton.h"

#include "platform/common/ProgramError.h"
#include "src/controls/frmImage.h"
#include "src/core/Traced.h"

namespace {}  // namespace

void clsPushButton::SetControls(ui::ClickLabel* Clicker, controls::ButtonHost* Host) {
    BindCatcher(Clicker);
    // The host is kept as a plain pointer and not owned, so it must stay alive for as long as the
    // button can paint.
    host_ = Host;
}

void clsPushButton::ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
                                const QString& strExtension) {
    Traced(QStringLiteral("clsPushButton.ButtonSetup"), [&] {
        LoadFaces(lngPassedTop, lngPassedLeft, strFileRoot, strExtension);
        // The host's pixels are taken before the button is shown, or the copy would hold the
        // button's own face.
        CaptureBackground();
        PlaceCatcher();
        // Set to the opposite first, so that LetEnabled goes from disabled to enabled on a
        // repeated setup too.
        enabled_ = false;
        LetEnabled(true);
        visible_ = false;
        LetVisibleState(true);
    });
}

gdi::HDC clsPushButton::SurfaceDC() {
    if (!host_) RaiseObjectNotSet(QStringLiteral("clsPushButton"));
    return host_->Get_hDC();
}

void clsPushButton::RefreshSurface() {
    if (!host_) RaiseObjectNotSet(QStringLiteral("clsPushButton"));
    host_->RefreshMe();
}

controls::DeferredButtonHost& clsPushButton::PressHost() { return controls::ImageWindow(); }
