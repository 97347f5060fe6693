#pragma once
// The hidden application window: a non-visual object of the program that holds the deferred
// presses of the panel buttons (TimerPbu), the clock of the short waits (TimerDelay), and the
// minimised state of the program. On Linux the main window is the program's taskbar entry:
// minimising it (from its own button or from the taskbar) hides the tool window with it, and
// restoring or activating it shows both again. One instance, made on first use and kept until
// the shut-down unloads it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>

#include "src/controls/ButtonProtocol.h"

class QWidget;

namespace controls {

// What the hidden application window needs of the main and the tool window.
class AppWindow {
public:
    virtual ~AppWindow() = default;
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
};

inline constexpr int32_t vbNormal = 0, vbMinimized = 1;

class frmImage : public QObject, public DeferredButtonHost {
public:
    frmImage();  // Form_Load
    ~frmImage() override;

    QString Caption() const { return QStringLiteral("Tessaly's Ravar Ovido"); }
    ui::Timer& TimerDelay() { return timerDelay_; }

    bool AppIsMinimized() const { return minimized_; }
    void SetInStartUp(bool value) { inStartUp_ = value; }
    bool InStartUp() const { return inStartUp_; }

    // The main and the tool window; either may be absent (not loaded yet, or unloaded).
    void SetWindows(AppWindow* mainWindow, AppWindow* toolWindow);

    // The window state that the minimise buttons set; a change runs Form_Resize.
    int32_t WindowState() const { return windowState_; }
    void LetWindowState(int32_t state);

    void Form_Activate();
    void Form_Resize();
    void TimerDelay_Timer();

private:
    ui::Timer timerDelay_;
    AppWindow* main_ = nullptr;
    AppWindow* tools_ = nullptr;
    bool inStartUp_ = false;
    bool minimized_ = false;
    int32_t windowState_ = vbNormal;
};

// The program's hidden application window, made on first use.
frmImage& ImageWindow();
bool ImageWindowLoaded();
// Destroys it (the shut-down's unload step).
void UnloadImageWindow();

// A window as the hidden application window sees it. The taskbar entry (the main window) is
// minimised rather than hidden, so that its entry stays to restore it from, and its own
// minimise, restore and activation reach the hidden application window. Owned by the widget.
class WidgetAppWindow : public QObject, public AppWindow {
public:
    WidgetAppWindow(QWidget* window, bool taskbarEntry);
    void ShowWindow() override;
    void HideWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    bool taskbarEntry_;
};

}  // namespace controls
