// The host side of the deferred press, and a plain modal text button for dialogs.

#include "src/controls/ButtonProtocol.h"

#include <QLabel>
#include <utility>

#include "platform/common/ProgramError.h"
#include "platform/ui/ClickLabel.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"

namespace controls {

namespace {
class OpenGate final : public PressGate {
public:
    bool MayPress(const QObject*) override { return true; }
};
}  // namespace

core::Seat<PressGate>& PressGateSeat() { return core::SeatOf<PressGate, OpenGate>(); }

DeferredButtonHost::DeferredButtonHost(QObject* timerParent, QString traceOwner)
    : owner_(timerParent), traceOwner_(std::move(traceOwner)), timerPbu_(timerParent, 10, false) {
    timerPbu_.OnTimer = [this] { TimerPbu_Timer(); };
}

void DeferredButtonHost::TimerPbu_Timer() {
    if (!PressGateSeat()->MayPress(owner_)) return;
    timerPbu_.LetEnabled(false);
    // The action is taken out of the slot before the button runs: a Click handler that lets
    // messages run (a modal window) may record another button's press, which must not be wiped
    // out when this one returns, or that button would wait for a tick that never comes.
    const int32_t action = pendingAction_;
    pendingAction_ = pbaNone;
    std::shared_ptr<DeferredButton> button = pendingButton_;
    if (!button) return;
    // The buttons trap their own errors; anything that still gets here is reported, never let
    // into the event loop.
    FromQt(traceOwner_ + QStringLiteral(".TimerPbu_Timer"), [&] {
        switch (action) {
            case pbaMouseDown:
                button->DoMouseDown();
                break;
            case pbaMouseUp:
                button->DoMouseUp();
                break;
            case pbaClick:
                button->DoClick();
                break;
            default:
                break;
        }
    });
}

namespace {

// The faces painted into the host as they are, the catcher and caption laid over them, the
// presses deferred through the host. Stands in until the skinned button family registers its
// own modal text button.
class PlainModalTextButton : public ModalTextButton,
                             public std::enable_shared_from_this<PlainModalTextButton> {
public:
    void SetControls(ui::ClickLabel* clicker, QLabel* caption, ModalButtonHost* host) override {
        clicker_ = clicker;
        caption_ = caption;
        host_ = host;
        std::weak_ptr<PlainModalTextButton> self = weak_from_this();
        clicker_->MouseDown = [self](int, int, float, float) {
            if (auto b = self.lock()) b->Notify(pbaMouseDown);
        };
        clicker_->MouseUp = [self](int, int, float, float) {
            if (auto b = self.lock()) b->Notify(pbaMouseUp);
        };
        clicker_->Click = [self] {
            if (auto b = self.lock()) b->Notify(pbaClick);
        };
        clicker_->raise();
        clicker_->show();
    }

    void ButtonSetup(int32_t top, int32_t left, const QString& faceRoot, const QString& extension,
                     const QString& caption, int32_t captionTopOffset) override {
        Traced(QStringLiteral("clsPushButtonTextModal.ButtonSetup"), [&] {
            top_ = top;
            left_ = left;
            ready_ = Face(faceRoot + QStringLiteral("Ready.") + extension);
            depressed_ = Face(faceRoot + QStringLiteral("Depressed.") + extension);
            caption_->setText(caption);
            caption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            caption_->setGeometry(left, top + captionTopOffset, ready_.width(),
                                  ready_.height() - captionTopOffset);
            clicker_->setGeometry(left, top, ready_.width(), ready_.height());
            caption_->show();
            clicker_->raise();
            Paint(ready_);
        });
    }

    void DoMouseDown() override {
        downPending_ = false;
        Paint(depressed_);
    }
    void DoMouseUp() override {
        if (downPending_) DoMouseDown();
        upPending_ = false;
        Paint(ready_);
    }
    void DoClick() override {
        if (upPending_) DoMouseUp();
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{clickPending_};
        if (Click) Click();
    }

private:
    static QImage Face(const QString& fileName) {
        const gdi::Picture picture = modUtilities::LoadProgramPicture(fileName);
        if (picture.Type() != gdi::Picture::Bitmap || !picture.BitmapHandle())
            throw ProgramError(ErrNo::InvalidPicture, QStringLiteral("Invalid picture"),
                               QStringLiteral("clsPushButtonTextModal"));
        return picture.BitmapHandle()->image;
    }

    void Notify(int32_t action) {
        // Filtered as the skinned buttons filter them: one of each kind in flight at a time.
        if (action == pbaMouseDown) {
            if (downPending_ || upPending_ || clickPending_) return;
            downPending_ = true;
        } else if (action == pbaMouseUp) {
            if (upPending_ || clickPending_) return;
            upPending_ = true;
        } else {
            if (clickPending_) return;
            clickPending_ = true;
        }
        host_->SetAction(action);
        host_->SetPushButton(shared_from_this());
        host_->TimerPbu().LetEnabled(true);
    }

    void Paint(const QImage& face) {
        gdi::StretchImage(host_->Get_hDC(), left_, top_, face.width(), face.height(), face, 0, 0,
                          face.width(), face.height(), gdi::SRCCOPY);
        host_->RefreshMe();
    }

    ui::ClickLabel* clicker_ = nullptr;
    QLabel* caption_ = nullptr;
    ModalButtonHost* host_ = nullptr;
    int32_t top_ = 0, left_ = 0;
    QImage ready_, depressed_;
    bool downPending_ = false, upPending_ = false, clickPending_ = false;
};

class PlainButtons final : public ModalTextButtonFactory {
public:
    std::shared_ptr<ModalTextButton> NewButton() override { return std::make_shared<PlainModalTextButton>(); }
};

}  // namespace

core::Seat<ModalTextButtonFactory>& ModalTextButtonSeat() {
    return core::SeatOf<ModalTextButtonFactory, PlainButtons>();
}

std::shared_ptr<ModalTextButton> NewModalTextButton() { return ModalTextButtonSeat()->NewButton(); }

}  // namespace controls
