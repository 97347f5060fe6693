#pragma once
// Skinned push buttons with a pressed state of their own, painted on a tool panel and pressed
// through the hidden application window. A radio is pressed by its own click and never released
// by one: the holder keeps each group, releasing the other members in the Click handler of the
// one that was pressed. A two-state button toggles on each click. Both are always shown; a
// release shows the face of their state again, so a press let go away from the button leaves
// no Depressed face behind. Their holder (the panel) owns them and handles Click.

#include "src/controls/SkinnedPushButton.h"

// What both classes share.
class PressedStateButton : public SkinnedPushButton, public controls::DeferredButton {
public:
    // Loads the faces, captures the background, places the catcher and shows the button enabled;
    // the pressed state is kept.
    void ButtonSetup(int32_t lngPassedTop, int32_t lngPassedLeft, const QString& strFileRoot,
                     const QString& strExtension);
    void SetControls(ui::ClickLabel* Clicker, controls::ButtonHost* Host);

    // Paints Depressed when pressed, else Ready, whether or not the button is enabled; raises
    // nothing.
    void LetPressed(bool blnNewValue);
    bool Pressed() const { return pressed_; }

    void DoMouseDown() override;
    // Paints the face of the state (Depressed when pressed, else Ready).
    void DoMouseUp() override;

    std::function<void()> Click;

protected:
    PressedStateButton(QString traceClass) : traceClass_(std::move(traceClass)) {}
    gdi::HDC SurfaceDC() override;
    void RefreshSurface() override;
    controls::DeferredButtonHost& PressHost() override;
    void RaiseClick() override {
        if (Click) Click();
    }
    void PaintState();  // Depressed when pressed, else Ready
    void PaintEnabledFace() override { PaintState(); }

    bool pressed_ = false;

private:
    QString traceClass_;
    controls::ButtonHost* host_ = nullptr;
};

class clsPushButtonRadio : public PressedStateButton {
public:
    clsPushButtonRadio() : PressedStateButton(QStringLiteral("clsPushButtonRadio")) {}
    // Presses an unpressed radio and raises Click; a pressed one stays as it is, silent.
    void DoClick() override;
    // Grey when disabled, else Depressed when pressed, else Ready.
    void Refresh();
};

class clsPushButtonBiState : public PressedStateButton {
public:
    clsPushButtonBiState() : PressedStateButton(QStringLiteral("clsPushButtonBiState")) {}
    // Toggles the pressed state and raises Click; the handler reads Pressed for the new state.
    void DoClick() override;
};
