// The progress box's hold on the real window system, for the test that runs this program under
// Xvfb with the xcb platform: a window that counts the keys it gets is given the keyboard, and
// Ctrl+A and Delete are typed with real X input (xdotool) while an operation runs and the work
// keeps the program busy. The keys wait in the window system's queue until the program reads
// them; wherever that is, they must not act: not while the box shows, and not once the operation
// has ended either. The keys come once the work has drawn the box in passes that let no input
// run, so that nothing else is left for the program to do; each case then ends the work in
// another way: after one more such pass (where the window system's reader puts the keys aside),
// without letting any message run, after letting every message run. A key typed when no
// operation runs reaches the window, before the cases and after them.
//   ty_controls_held_keys
// Prints what each case counted. Exit 0 when every case holds, 1 when one does not, 2 when the
// window does not get the keyboard.

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "controls/WindowKeyWatch.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/WindowBase.h"
#include "src/controls/frmProgress.h"
#include "src/core/modCallStack.h"

namespace {

bool Run(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

// Types the keys with real X input to the window that has the keyboard, and waits until the
// window system has passed them to the program (which does not read them while it is busy).
void TypeKeys() {
    Run({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("Delete")});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

// The event loop for a while: as the program runs it between commands, or as work that lets
// messages run but keeps the user's input aside (a repaint) does.
void RunEventLoop(int milliseconds, QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        QCoreApplication::processEvents(flags);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int main(int argc, char** argv) {
    modCallStack::ResetCallStack();
    controls::RegisterWindowBase();
    QApplication app(argc, argv);
    controls::RegisterSkinnedButtons();
    controls::RegisterProgressWindow();

    QWidget window;
    window.setWindowTitle(QStringLiteral("held-keys"));
    window.setGeometry(100, 100, 300, 200);
    window.show();
    RunEventLoop(300);
    WindowKeyWatch count;
    window.windowHandle()->installEventFilter(&count);
    // Without a window manager a window gets the keyboard only when told so.
    Run({QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window.winId())});
    RunEventLoop(300);

    controls::frmProgress& box = controls::ProgressWindow();
    box.SetOperationWindows(&window, nullptr);

    const auto typedAfter = [&](const char* when) {
        const int before = count.keys;
        TypeKeys();
        RunEventLoop(400);
        std::printf("%s: %d keys reached the window\n", when, count.keys - before);
        return count.keys > before;
    };
    if (!typedAfter("typed before any operation")) return 2;

    const struct {
        const char* what;
        std::function<void()> endOfWork;
    } cases[] = {
        {"the work ends after a repaint pass that lets no input run",
         [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }},
        {"the work lets no message run until it ends", [] {}},
        {"the work lets every message run before it ends", [] { QCoreApplication::processEvents(); }},
    };
    bool ok = true;
    for (const auto& c : cases) {
        const int before = count.keys;
        box.StartOperation();
        RunEventLoop(300, QEventLoop::ExcludeUserInputEvents);
        TypeKeys();
        c.endOfWork();
        const int during = count.keys - before;
        box.EndOperation();
        RunEventLoop(600);
        const int after = count.keys - before - during;
        std::printf("%s: %d keys acted during the operation, %d after it\n", c.what, during, after);
        ok = ok && during == 0 && after == 0;
    }
    ok = typedAfter("typed after the operations") && ok;
    controls::UnloadProgressWindow();
    return ok ? 0 : 1;
}
