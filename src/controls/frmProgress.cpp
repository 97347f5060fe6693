// The progress box.

#include "src/controls/frmProgress.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/CaptionLabel.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/modUtilitiesText.h"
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

bool IsInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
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
        lblMessage->setGeometry(13, 36, 270, 196);
        MakePlainTextLabel(lblMessage, ArialFont(14.25), Qt::black);
        lblMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lblMessage->setWordWrap(true);

        lblCancelText = new QLabel(this);
        // The caption sits on the light button face: dark ink keeps it legible.
        MakePlainTextLabel(lblCancelText, ArialFont(9), QColor(0x1b, 0x2a, 0x40));
        lblCancelClick = new ui::ClickLabel(this);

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
    if (!qApp) return;
    if (hold) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool frmProgress::IsHeld(QWidget* widget) const {
    // A window that belongs to a held window (a popup menu of the main window) is held too.
    for (QWidget* w = widget ? widget->window() : nullptr; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w == this) return false;
        if ((main_ && w == main_) || (tools_ && w == tools_)) return true;
    }
    return false;
}

bool frmProgress::eventFilter(QObject* watched, QEvent* event) {
    if (holding_ && IsInput(event->type()) && watched->isWidgetType() &&
        IsHeld(static_cast<QWidget*>(watched)))
        return true;
    return QWidget::eventFilter(watched, event);
}

frmProgress& ProgressWindow() {
    auto& window = Instance();
    if (!window) window = std::make_unique<frmProgress>();
    return *window;
}

bool ProgressWindowLoaded() { return bool(Instance()); }

void UnloadProgressWindow() { Instance().reset(); }

void RegisterProgressWindow() {
    document::ProgressServices& progress = document::DocumentHost().Progress;
    progress.Hide = [] {
        if (ProgressWindowLoaded()) ProgressWindow().hide();
    };
    progress.GetMessage = [] { return ProgressWindow().GetMessage(); };
    progress.SetMessage = [](const QString& text) { ProgressWindow().SetMessage(text); };
    progress.Cancelled = [] { return OperationCancelled; };
    progress.SetCancelled = [](bool value) { OperationCancelled = value; };
    modError::ReportSources& sources = modError::Sources();
    // A box hidden early (before a message) may still hold the windows: it counts as showing.
    sources.ProgressShowing = [] {
        return ProgressWindowLoaded() && (ProgressWindow().isVisible() || ProgressWindow().HoldingWindows());
    };
    sources.HideProgress = [] {
        if (ProgressWindowLoaded()) ProgressWindow().Abandon();
    };
    modMain::Hooks().UnloadProgressWindow = UnloadProgressWindow;
}

}  // namespace controls
