#pragma once
// The painted push-button family: a button is no window but a picture painted into its host's
// surface, with a transparent click-catcher label over the same rectangle. It keeps four pictures
// of its rectangle (Ready, Depressed, Grey and the Background the host showed there before the
// button was set up) and shows a state by painting one of them. It never acts inside the
// catcher's mouse event: it hands the action and itself to its deferred-press host, whose 10 ms
// TimerPbu performs it.
//
// The holder (a panel or a dialog) owns its buttons through shared pointers (make them with
// std::make_shared: the catcher reaches its button through a weak reference) and drops them when
// it unloads; a deferred-press host may keep the last button it served until another replaces it.

#include <QPointer>
#include <QString>
#include <cstddef>  // before ImgXByteArray.h, which uses size_t without including it
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "platform/ui/ClickLabel.h"
#include "src/controls/ButtonProtocol.h"
#include "src/imaging/ImgXByteArray.h"

namespace controls {

// A control that skinned buttons are painted on: Get_hDC draws into its persistent image,
// RefreshMe shows on screen what was drawn (a host may defer that while it holds its repainting
// off). Hosts work in pixels.
class ButtonHost {
public:
    virtual ~ButtonHost() = default;
    virtual gdi::HDC Get_hDC() = 0;
    virtual void RefreshMe() = 0;
};

// Hands a press to a deferred-press host. The host holds one action for one button; when it
// still holds an action for another button, that action is performed now, so that no button is
// left waiting with its pending flags set for a tick that will never serve it.
void HandToHost(DeferredButtonHost& host, const std::shared_ptr<DeferredButton>& button, int32_t action);

}  // namespace controls

// What the members of the family share: faces and their painting, the click-catcher, the
// pending flags, and the plain push button's deferred members.
class SkinnedPushButton : public std::enable_shared_from_this<SkinnedPushButton> {
public:
    virtual ~SkinnedPushButton();

    bool Enabled() const { return enabled_; }
    // A change enables or disables the catcher and paints Ready or Grey, visible or not.
    void LetEnabled(bool blnNewValue);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

    bool DownPending() const { return downPending_; }
    bool UpPending() const { return upPending_; }
    bool ClickPending() const { return clickPending_; }

protected:
    SkinnedPushButton() = default;

    // The host's surface and the deferred-press host of this member of the family.
    virtual gdi::HDC SurfaceDC() = 0;
    virtual void RefreshSurface() = 0;
    virtual controls::DeferredButtonHost& PressHost() = 0;
    virtual void RaiseClick() = 0;
    // Whether the catcher's mouse-up is handed over (the radio and two-state buttons ignore it).
    virtual bool HandlesMouseUp() const { return true; }
    // The face of the button when it is enabled again (the pressed-state buttons show their state).
    virtual void PaintEnabledFace() { PaintReady(); }

    // Binds the catcher: its mouse-down, mouse-up and click now reach this button; it is brought
    // to the front, made transparent, emptied and shown.
    void BindCatcher(ui::ClickLabel* clicker);
    // Steps of the set-up: place, faces, background capture, catcher geometry.
    void LoadFaces(int32_t top, int32_t left, const QString& strFileRoot, const QString& strExtension);
    void CaptureBackground();
    void PlaceCatcher();

    void PaintReady() { Paint(readyPixels_); }
    void PaintDepressed() { Paint(depressedPixels_); }
    void PaintGrey() { Paint(greyPixels_); }
    void PaintBackground() { Paint(backgroundPixels_); }

    // The plain button's visibility: a change shows the catcher with Ready or Grey, or hides it
    // and paints the Background back.
    void LetVisibleState(bool blnNewValue);
    // The plain button's deferred members.
    void PerformMouseDown();
    void PerformMouseUp();
    void PerformClick();

    ui::ClickLabel* Catcher() const { return lblClickCatcher_; }
    // The catcher is a child of the holder's window: once it is gone, the holder is gone too (a
    // press still pending when the window unloaded), and the button neither paints nor raises
    // Click into a holder that no longer exists.
    bool HolderGone() const { return !lblClickCatcher_; }
    void ClearPending() { downPending_ = upPending_ = clickPending_ = false; }

    int32_t left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = false;
    bool visible_ = false;
    bool downPending_ = false, upPending_ = false, clickPending_ = false;

private:
    void Paint(const ImgXByteArray& pixels);
    void Notify(int32_t action);
    void CatcherEvent(int32_t action);

    QPointer<ui::ClickLabel> lblClickCatcher_;
    ImgXByteArray readyPixels_, depressedPixels_, greyPixels_, backgroundPixels_;
};
