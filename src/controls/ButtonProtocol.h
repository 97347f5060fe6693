#pragma once
// The deferred-press protocol between skinned push buttons and the window that performs their
// presses. A button never acts inside its click-catcher's mouse event: it records the action and
// itself with its deferred-press host and enables the host's 10 ms TimerPbu; the tick then calls
// the button's DoMouseDown, DoMouseUp or DoClick. The hidden application window hosts the
// buttons of the panels; each dialog hosts its own text buttons.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/ui/Timer.h"
#include "src/core/Seat.h"

class QLabel;
class QObject;
namespace ui {
class ClickLabel;
}

namespace controls {

// Pending actions.
enum PushButtonAction : int32_t { pbaNone = 0, pbaMouseDown = 1, pbaMouseUp = 2, pbaClick = 3 };

// What a host's tick calls on the pending button.
class DeferredButton {
public:
    virtual ~DeferredButton() = default;
    virtual void DoMouseDown() = 0;
    virtual void DoMouseUp() = 0;
    virtual void DoClick() = 0;
};

// One pending action for one button, and the timer that performs it. Owned by its window.
class DeferredButtonHost {
public:
    // traceOwner names the window in trace names ("frmImage", "frmFatalErrorMsg").
    DeferredButtonHost(QObject* timerParent, QString traceOwner);
    virtual ~DeferredButtonHost() = default;

    void SetAction(int32_t which) { pendingAction_ = which; }
    // The button stays recorded after its action has run, until another replaces it.
    void SetPushButton(std::shared_ptr<DeferredButton> button) { pendingButton_ = std::move(button); }
    ui::Timer& TimerPbu() { return timerPbu_; }

    int32_t PendingAction() const { return pendingAction_; }
    const std::shared_ptr<DeferredButton>& PendingButton() const { return pendingButton_; }

    // The tick: disables the timer and performs the pending action on the pending button. While
    // the press gate refuses this host, the tick does nothing and the press keeps waiting.
    void TimerPbu_Timer();

private:
    QObject* owner_;
    QString traceOwner_;
    ui::Timer timerPbu_;
    int32_t pendingAction_ = pbaNone;
    std::shared_ptr<DeferredButton> pendingButton_;
};

// Whether the presses of the host owned by that object (its window, or the hidden application
// window) may run now. The progress box installs one while an operation holds the windows, so that
// no press recorded on a held window acts inside the operation; a press refused waits on its
// host's timer and runs at a tick after the gate lets it through. Without one every press runs.
class PressGate {
public:
    virtual ~PressGate() = default;
    virtual bool MayPress(const QObject* owner) = 0;
};
core::Seat<PressGate>& PressGateSeat();

// A window that skinned text buttons are painted on and that performs their presses: a dialog.
// Get_hDC draws into the window's persistent image; RefreshMe shows what was drawn.
class ModalButtonHost : public DeferredButtonHost {
public:
    using DeferredButtonHost::DeferredButtonHost;
    virtual gdi::HDC Get_hDC() = 0;
    virtual void RefreshMe() = 0;
};

// The skinned push button of modal windows, as its hosts use it: bound to a click-catcher, a
// caption label and the host, then set up at a place (host pixels) with the faces
// root + "Ready." / "Depressed." / "Grey." + extension from the program pictures. Click is raised
// by DoClick.
class ModalTextButton : public DeferredButton {
public:
    virtual void SetControls(ui::ClickLabel* clicker, QLabel* caption, ModalButtonHost* host) = 0;
    virtual void ButtonSetup(int32_t top, int32_t left, const QString& faceRoot, const QString& extension,
                             const QString& caption, int32_t captionTopOffset) = 0;
    std::function<void()> Click;
};

// Makes the modal text buttons of the dialogs. The skinned-button family installs its own;
// until then the dialogs get a plain face button (the faces painted as they are, no more).
class ModalTextButtonFactory {
public:
    virtual ~ModalTextButtonFactory() = default;
    virtual std::shared_ptr<ModalTextButton> NewButton() = 0;
};
core::Seat<ModalTextButtonFactory>& ModalTextButtonSeat();
std::shared_ptr<ModalTextButton> NewModalTextButton();

}  // namespace controls
