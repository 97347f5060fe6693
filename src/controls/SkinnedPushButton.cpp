// The painted push-button family's shared part: faces, painting, the click-catcher and the
// deferred press.

#include "src/controls/SkinnedPushButton.h"

#include "platform/common/ProgramError.h"
#include "platform/ui/ClickLabel.h"
#include "src/controls/OwnFaces.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"

namespace controls {

void HandToHost(DeferredButtonHost& host, const std::shared_ptr<DeferredButton>& button, int32_t action) {
    const int32_t pending = host.PendingAction();
    const std::shared_ptr<DeferredButton> other = host.PendingButton();
    if (pending != pbaNone && other && other != button) {
        // The slot is taken out before the other button runs, as the tick does, so that what it
        // runs (a Click handler that lets messages through) cannot perform it a second time.
        host.SetAction(pbaNone);
        switch (pending) {
            case pbaMouseDown:
                other->DoMouseDown();
                break;
            case pbaMouseUp:
                other->DoMouseUp();
                break;
            case pbaClick:
                other->DoClick();
                break;
            default:
                break;
        }
    }
    host.SetAction(action);
    host.SetPushButton(button);
    host.TimerPbu().LetEnabled(true);
}

}  // namespace controls

SkinnedPushButton::~SkinnedPushButton() {
    // The catcher belongs to the holder and may outlive the button: it must not call into it.
    if (lblClickCatcher_) {
        lblClickCatcher_->MouseDown = nullptr;
        lblClickCatcher_->MouseUp = nullptr;
        lblClickCatcher_->Click = nullptr;
    }
}

void SkinnedPushButton::BindCatcher(ui::ClickLabel* clicker) {
    const std::weak_ptr<SkinnedPushButton> self = weak_from_this();
    // The catcher reaches the button only through a shared owner; without one it would stay deaf.
    if (self.expired())
        RaiseObjectNotSet(QStringLiteral("SkinnedPushButton.SetControls"),
                          QStringLiteral("A skinned button must be made with std::make_shared"));
    if (!clicker) RaiseObjectNotSet(QStringLiteral("SkinnedPushButton.SetControls"));
    lblClickCatcher_ = clicker;
    // The mouse button, shift state and position that come with the notifications are not used.
    clicker->MouseDown = [self](int, int, float, float) {
        if (auto b = self.lock()) b->CatcherEvent(controls::pbaMouseDown);
    };
    clicker->MouseUp = [self](int, int, float, float) {
        if (auto b = self.lock()) b->CatcherEvent(controls::pbaMouseUp);
    };
    clicker->Click = [self] {
        if (auto b = self.lock()) b->CatcherEvent(controls::pbaClick);
    };
    clicker->raise();
    clicker->setAttribute(Qt::WA_NoSystemBackground, true);
    clicker->setAutoFillBackground(false);
    clicker->setVisible(true);
}

void SkinnedPushButton::CatcherEvent(int32_t action) {
    FromQt(QStringLiteral("SkinnedPushButton.lblClickCatcher"), [&] { Notify(action); });
}

void SkinnedPushButton::Notify(int32_t action) {
    switch (action) {
        case controls::pbaMouseDown:
            if (downPending_ || upPending_ || clickPending_) return;
            downPending_ = true;
            break;
        case controls::pbaMouseUp:
            if (!HandlesMouseUp() || upPending_ || clickPending_) return;
            upPending_ = true;
            break;
        case controls::pbaClick:
            if (clickPending_) return;
            clickPending_ = true;
            break;
        default:
            return;
    }
    auto self = std::dynamic_pointer_cast<controls::DeferredButton>(shared_from_this());
    controls::HandToHost(PressHost(), self, action);
}

void SkinnedPushButton::LoadFaces(int32_t top, int32_t left, const QString& strFileRoot,
                                  const QString& strExtension) {
    left_ = left;
    top_ = top;
    controls::OwnFaces faces;
    faces.Load(strFileRoot, strExtension);
    width_ = faces.Width;
    height_ = faces.Height;
    readyPixels_ = std::move(faces.Up);
    depressedPixels_ = std::move(faces.Down);
    greyPixels_ = std::move(faces.Grey);
}

void SkinnedPushButton::CaptureBackground() {
    // Whatever the host shows there now, another button's face included.
    ImgX image;
    image.Import().FromDeviceContext(SurfaceDC(), left_, top_, width_, height_);
    image.Export().ToByteArray(backgroundPixels_);
}

void SkinnedPushButton::PlaceCatcher() {
    if (!lblClickCatcher_) RaiseObjectNotSet(QStringLiteral("SkinnedPushButton.PlaceCatcher"));
    lblClickCatcher_->setGeometry(left_, top_, width_, height_);
}

void SkinnedPushButton::Paint(const ImgXByteArray& pixels) {
    if (HolderGone()) return;
    if (RenderByteArray(SurfaceDC(), pixels, 0, 0, width_, height_, left_, top_, width_, height_,
                        gdi::SRCCOPY)) {
        RefreshSurface();
        return;
    }
    ImgX image;
    image.Import().FromByteArray(pixels);
    image.Render(SurfaceDC(), 0, 0, width_, height_, left_, top_, width_, height_, gdi::SRCCOPY);
    RefreshSurface();
}

void SkinnedPushButton::LetEnabled(bool blnNewValue) {
    if (blnNewValue == enabled_) return;
    enabled_ = blnNewValue;
    // A disabled catcher receives no mouse, so a disabled button neither changes face nor clicks.
    if (lblClickCatcher_) lblClickCatcher_->setEnabled(blnNewValue);
    if (blnNewValue) {
        PaintEnabledFace();
    } else {
        PaintGrey();
    }
}

void SkinnedPushButton::LetVisibleState(bool blnNewValue) {
    if (blnNewValue == visible_) return;
    visible_ = blnNewValue;
    if (blnNewValue) {
        if (lblClickCatcher_) {
            lblClickCatcher_->setVisible(true);
            lblClickCatcher_->setEnabled(enabled_);
        }
        if (enabled_) {
            PaintReady();
        } else {
            PaintGrey();
        }
    } else {
        if (lblClickCatcher_) lblClickCatcher_->setVisible(false);
        PaintBackground();
    }
}

void SkinnedPushButton::PerformMouseDown() {
    PaintDepressed();
    downPending_ = false;
}

void SkinnedPushButton::PerformMouseUp() {
    if (downPending_) PerformMouseDown();
    PaintReady();
    upPending_ = false;
}

void SkinnedPushButton::PerformClick() {
    if (HolderGone()) return ClearPending();
    if (upPending_) PerformMouseUp();
    // The flag stays set while the handlers run, so that a long handler cannot be entered again
    // from this button; it clears however they end.
    struct ClearWhenDone {
        bool& flag;
        ~ClearWhenDone() { flag = false; }
    } done{clickPending_};
    RaiseClick();
}
