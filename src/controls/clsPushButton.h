#pragma once
// The plain skinned push button, painted on a tool panel (a ButtonHost) and pressed through the
// hidden application window's TimerPbu. Its holder (the panel) owns it and handles Click.

#include "src/controls/SkinnedPushButton.h"

class clsPushButton : public SkinnedPushButton, public controls::DeferredButton {
public:
    clsPushButton() = default;

    // Loads the faces root + "Ready." / "Depressed." / "Grey." + extension, captures the host's
    // pixels under the button, places the catcher and shows the button enabled (host pixels).
    void ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
                     const QString& strExtension);
    // Binds the click-catcher and the painting host; called before ButtonSetup.
    void SetControls(ui::ClickLabel* Clicker, controls::ButtonHost* Host);
    bool Visible() const { return visible_; }
    void LetVisible(bool blnNewValue) { LetVisibleState(blnNewValue); }

    // Deferred members: called by the deferred-press host only.
    void DoClick() override { PerformClick(); }
    void DoMouseDown() override { PerformMouseDown(); }
    void DoMouseUp() override { PerformMouseUp(); }

    // The Click event, raised by DoClick.
    std::function<void()> Click;

protected:
    gdi::HDC SurfaceDC() override;
    void RefreshSurface() override;
    controls::DeferredButtonHost& PressHost() override;
    void RaiseClick() override {
        if (Click) Click();
    }

private:
    controls::ButtonHost* host_ = nullptr;
};
