// The hidden application window.

#include "src/controls/frmImage.h"

#include <QEvent>
#include <QWidget>

#include "src/controls/modUtilitiesText.h"
#include "src/core/Traced.h"

namespace controls {

// Keeps the main and the tool window in step. The WidgetAppWindow of the taskbar entry filters its
// widget's events and turns a state change into LetWindowState and an activation into
// Form_Activate on the single frmImage; Form_Resize then hides or shows both windows through the
// AppWindow interface. The object also owns the timer whose first tick stops it and clears
// modUtilities::DelayRunning.
frmImage::frmImage() : DeferredButtonHost(this, QStringLiteral("frmImage")), timerDelay_(this, 0, false) {
    timerDelay_.OnTimer = [this] { TimerDelay_Timer(); };
    minimized_ = false;
    SetAction(pbaNone);
}

frmImage::~frmImage() = default;

void frmImage::SetWindows(AppWindow* mainWindow, AppWindow* toolWindow) {
    main_ = mainWindow;
    tools_ = toolWindow;
}

void frmImage::LetWindowState(int32_t state) {
    if (state == windowState_) return;
    // Stored before Form_Resize runs: minimising or restoring the main window there can report the
    // same state back through the event filter, and the comparison above then ends the round.
    windowState_ = state;
    Form_Resize();
}

void frmImage::Form_Activate() {
    if (inStartUp_) return;
    // A window that is not there (not loaded yet, or unloaded) is no error here.
    try {
        // While minimised, an activation must not bring the windows back; only the change of state
        // in Form_Resize does.
        if (minimized_) return;
        if (tools_) tools_->ShowWindow();
        if (main_) main_->ShowWindow();
    } catch (const ui::ProcessEnded&) {
        // The end of the program has to pass through; the handler below swallows everything else.
        throw;
    } catch (...) {
    }
}

void frmImage::Form_Resize() {
    Traced(QStringLiteral("frmImage.Form_Resize"), [&] {
        if (windowState_ == vbMinimized) {
            minimized_ = true;
            if (tools_) tools_->HideWindow();
            if (main_) main_->HideWindow();
        } else if (minimized_) {
            minimized_ = false;
            if (tools_) tools_->ShowWindow();
            if (main_) main_->ShowWindow();
        }
    });
}

void frmImage::TimerDelay_Timer() {
    timerDelay_.LetEnabled(false);
    modUtilities::DelayRunning = false;
}

namespace {
std::unique_ptr<frmImage>& TheImageWindow() {
    static std::unique_ptr<frmImage> window;
    return window;
}
}  // namespace

frmImage& ImageWindow() {
    if (!TheImageWindow()) TheImageWindow() = std::make_unique<frmImage>();
    return *TheImageWindow();
}

bool ImageWindowLoaded() { return TheImageWindow() != nullptr; }

void UnloadImageWindow() { TheImageWindow().reset(); }

WidgetAppWindow::WidgetAppWindow(QWidget* window, bool taskbarEntry)
    : QObject(window), window_(window), taskbarEntry_(taskbarEntry) {
    if (taskbarEntry_) window->installEventFilter(this);
}

void WidgetAppWindow::ShowWindow() {
    if (!window_) return;
    if (taskbarEntry_ && window_->isMinimized()) {
        window_->showNormal();
    } else {
        window_->show();
    }
}

void WidgetAppWindow::HideWindow() {
    if (!window_) return;
    if (taskbarEntry_) {
        window_->showMinimized();
    } else {
        window_->hide();
    }
}

bool WidgetAppWindow::eventFilter(QObject* watched, QEvent* event) {
    // ImageWindow() makes the object when there is none, so without this check a late event during
    // shut-down would create it anew after its unloading.
    if (watched == window_ && ImageWindowLoaded()) {
        if (event->type() == QEvent::WindowStateChange) {
            ImageWindow().LetWindowState(window_->isMinimized() ? vbMinimized : vbNormal);
        } else if (event->type() == QEvent::WindowActivate) {
            ImageWindow().Form_Activate();
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace controls
