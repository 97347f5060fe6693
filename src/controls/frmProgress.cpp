// The progress box.

#include "src/controls/frmProgress.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/CaptionLabel.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/EventPump.h"
#include "src/core/Traced.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/document/DocumentHost.h"

namespace controls {

namespace {

// The box's own background, built in: a light panel with a dark blue rim, 300 x 300 pixels.
QImage BackgroundPicture() {
    QImage picture(300, 300, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient fill(0, 0, 0, 300);
    fill.setColorAt(0, QColor(238, 240, 248));
    fill.setColorAt(1, QColor(198, 206, 226));
    p.fillRect(picture.rect(), fill);
    p.setPen(QPen(QColor(0, 0, 128), 4));
    p.drawRect(2, 2, 295, 295);
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.drawRect(6, 6, 287, 287);
    return picture;
}

// The events by which a user acts on a window. The window system's close request is one too, but
// the program's own close of a window comes as the same event: it is held for the main and the
// tool window only, which the program closes only at its end, when no operation runs.
bool IsInput(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::Drop:
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return true;
        default:
            return false;
    }
}

// The top-level widget whose window-system window this is (a native child's top window counts).
QWidget* WidgetOfWindow(const QWindow* window) {
    while (window->parent()) window = window->parent();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window) return w;
    return nullptr;
}

// The top-level widget the object belongs to: its own window, or the window of the nearest widget
// among its parents (a shortcut, a timer of a window); null when it belongs to none.
QWidget* WindowOf(const QObject* target) {
    if (const auto* window = qobject_cast<const QWindow*>(target)) return WidgetOfWindow(window);
    for (const QObject* o = target; o; o = o->parent())
        if (o->isWidgetType()) return static_cast<const QWidget*>(o)->window();
    return nullptr;
}

// Reads the input the user typed or clicked during the operation that the program has not read
// yet, so that the hold, still up, drops it. The window system's reader keeps the input it took
// in during a pass that let no input run (a repaint) until the event loop is next woken, and that
// may come only after the hold is lifted: the keys would then act as if typed afterwards. The
// loop is woken and run once here.
void DropQueuedInput() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    LetEventsRun(EventPump::All);
}

std::unique_ptr<frmProgress>& Instance() {
    static std::unique_ptr<frmProgress> window;
    return window;
}

}  // namespace

frmProgress::frmProgress() : QWidget(nullptr), ModalButtonHost(this, QStringLiteral("frmProgress")) {
    Traced(QStringLiteral("frmProgress.Form_Load"), [&] {
        ui::MakeBorderless(this, false);
        setWindowTitle(QStringLiteral("Operation in Progress"));
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        setAutoFillBackground(true);

        picture_ = new ui::PictureBox(this, Qt::black);
        picture_->SetPicture(BackgroundPicture());
        picture_->move(0, 0);
        setFixedSize(picture_->size());
        const ui::ScreenMetrics screen = ui::Screen();
        move((screen.WidthPixels - width()) / 2, (screen.HeightPixels - height()) / 2);

        lblMessage = new QLabel(this);
        lblMessage->setObjectName(QStringLiteral("lblMessage"));
        lblMessage->setGeometry(13, 36, 270, 196);
        MakePlainTextLabel(lblMessage, ArialFont(14.25), Qt::black);
        lblMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lblMessage->setWordWrap(true);

        lblCancelText = new QLabel(this);
        lblCancelText->setObjectName(QStringLiteral("lblCancelText"));
        // The caption sits on the light button face: dark ink keeps it legible.
        MakePlainTextLabel(lblCancelText, ArialFont(9), QColor(0x1b, 0x2a, 0x40));
        lblCancelClick = new ui::ClickLabel(this);
        lblCancelClick->setObjectName(QStringLiteral("lblCancelClick"));

        pbutCancel_ = std::make_shared<clsPushButtonTextModal>();
        pbutCancel_->Click = [this] { pbutCancel_Click(); };
        pbutCancel_->SetControls(lblCancelClick, lblCancelText, this);
        pbutCancel_->ButtonSetup(250, int32_t(std::nearbyint((width() - 88) / 2.0)),
                                 QStringLiteral("FXSetMattingWidth"), QStringLiteral("png"),
                                 QStringLiteral("Cancel"), 5);

        TimerPbu().LetEnabled(false);
        TimerPbu().LetInterval(10);
        SetAction(pbaNone);
    });
}

frmProgress::~frmProgress() {
    HoldWindows(false);
    if (pbutCancel_) pbutCancel_->Click = nullptr;
    pbutCancel_.reset();
}

gdi::HDC frmProgress::Get_hDC() { return picture_->hDC(); }

void frmProgress::RefreshMe() { picture_->Refresh(); }

void frmProgress::SetOperationWindows(QWidget* mainWindow, QWidget* toolWindow) {
    main_ = mainWindow;
    tools_ = toolWindow;
}

void frmProgress::StartOperation() {
    HoldWindows(true);
    modUtilities::Delay(20);
    OperationCancelled = false;
    SetMessage(QString());
    pbutCancel_->LetVisible(false);
    modUtilities::MakeTopMost(this);
    show();
    raise();
}

void frmProgress::EndOperation() {
    modUtilities::Delay(20);
    DropQueuedInput();
    hide();
    HoldWindows(false);
}

void frmProgress::Abandon() {
    hide();
    HoldWindows(false);
}

void frmProgress::SetMessage(const QString& strMessage) {
    message_ = strMessage;
    QString shown = strMessage;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lblMessage->setText(shown);
    if (isVisible()) lblMessage->repaint();
}

void frmProgress::AllowCancel() { pbutCancel_->LetVisible(true); }

void frmProgress::pbutCancel_Click() { OperationCancelled = true; }

void frmProgress::HoldWindows(bool hold) {
    if (hold == holding_) return;
    holding_ = hold;
    shownAtHold_.clear();
    if (hold)
        PressGateSeat().Install(&gate_);
    else
        PressGateSeat().Withdraw(&gate_);
    if (!qApp) return;
    if (hold) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible()) shownAtHold_.emplace_back(w);
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool frmProgress::TakesInputWhileHeld(const QWidget* window) const {
    // A window that belongs to another (a popup menu of the main window) follows its owner.
    for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == this) return true;
        if ((main_ && w == main_) || (tools_ && w == tools_)) return false;
        const bool shownBefore = std::any_of(shownAtHold_.begin(), shownAtHold_.end(),
                                             [w](const QPointer<QWidget>& p) { return p.data() == w; });
        if (shownBefore) return false;
        // A question the operation asks holds the program itself until it is answered.
        if (w->isModal()) return true;
    }
    return false;
}

bool frmProgress::IsHeld(const QObject* target) const {
    const QWidget* window = WindowOf(target);
    return !window || !TakesInputWhileHeld(window);
}

bool frmProgress::eventFilter(QObject* watched, QEvent* event) {
    if (!holding_) return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Close) {
        const QWidget* window = WindowOf(watched);
        if (window && ((main_ && window == main_) || (tools_ && window == tools_))) return true;
    } else if (IsInput(event) && IsHeld(watched)) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

frmProgress& ProgressWindow() {
    auto& window = Instance();
    if (!window) window = std::make_unique<frmProgress>();
    return *window;
}

bool ProgressWindowLoaded() { return bool(Instance()); }

void UnloadProgressWindow() { Instance().reset(); }

namespace {
// What the document objects use of the progress window and its cancel flag.
class ProgressWindowReport final : public document::ProgressReport {
public:
    void Hide() override {
        if (ProgressWindowLoaded()) ProgressWindow().hide();
    }
    QString GetMessage() override { return ProgressWindow().GetMessage(); }
    void SetMessage(const QString& text) override { ProgressWindow().SetMessage(text); }
    bool Cancelled() override { return OperationCancelled; }
    void SetCancelled(bool value) override { OperationCancelled = value; }
};

// The progress window as the error report hides it. A box hidden early (before a message) may
// still hold the windows: it counts as showing.
class ProgressWindowSource final : public modError::ProgressSource {
public:
    bool ProgressShowing() override {
        return ProgressWindowLoaded() && (ProgressWindow().isVisible() || ProgressWindow().HoldingWindows());
    }
    void HideProgress() override {
        if (ProgressWindowLoaded()) ProgressWindow().Abandon();
    }
};
}  // namespace

void RegisterProgressWindow() {
    static ProgressWindowReport report;
    document::ProgressSeat().Install(&report);
    static ProgressWindowSource source;
    modError::ProgressSourceSeat().Install(&source);
    modMain::InstallStep<UnloadProgressWindow>(modMain::UnloadProgressWindowStep());
}

}  // namespace controls
