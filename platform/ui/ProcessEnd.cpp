// The end of the process: one replaceable function, so tests can turn the end into an exception;
// and the end signals, turned into the program's orderly end.

#include "platform/ui/ProcessEnd.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "platform/common/ProcessEndSteps.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/MessageService.h"

namespace ui {

namespace {

ProcessEndFunction& Installed() {
    static ProcessEndFunction fn;
    return fn;
}

// The refusal of the start, once made: what it told the user.
struct Refusal {
    bool Made = false;
    QString Words;
    // A run that cannot go on, past its start (MarkStartRefused once the start is over): it ends
    // through its orderly close, with kErrorExitCode.
    bool CannotGoOn = false;
};

Refusal& StartRefusal() {
    static Refusal refusal;
    return refusal;
}

// Whether the start is over (MarkStartOver); each process, and each test, begins in its start.
bool& StartIsOver() {
    static bool over = false;
    return over;
}

// StartRefused(), for the signal handler.
std::atomic<bool> g_startRefused{false};

// Ends at once: no static destructors and no further window code run, whatever is still loaded.
// The layers' end steps run first (database files still open are closed, their unfinished work
// undone), buffered output is written so nothing already printed is lost, and the lock files go,
// so the folder is free for the next start at once.
// An end that could not remove a lock file because the program folder's disk went away is no
// orderly end, whatever it was meant to be: it ends with kErrorExitCode, its reason told.
[[noreturn]] void RealEnd(int exitCode) {
    common::RunProcessEndSteps();
    if (!ReleaseAllInstanceLocks()) exitCode = kErrorExitCode;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

// --- End signals ---------------------------------------------------------------------------
// The handler only notes the signal and writes one byte into a pipe; the event loop reads the
// pipe and runs the orderly end. Both are safe in a signal handler.

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

std::atomic_flag g_signalCaught;  // clear until the first end signal
int g_pipe[2] = {-1, -1};

void OnEndSignal(int sig) {
    // A refused start has nothing to close: every end signal, however many arrive, is handed to the
    // event loop, which writes the refusal's words and ends the process with kErrorExitCode.
    if (g_signalCaught.test_and_set() && !g_startRefused.load()) {
        // A second end signal: the signal's own default, at once.
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    const int saved = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

struct EndSignalState {
    bool Caught = false;  // read from the pipe by the event loop
    bool Running = false;
    bool Begun = false;  // EndBegunBySignal
    int Number = 0;      // EndSignalNumber
    std::function<void()> End;
    QSocketNotifier* Notifier = nullptr;
};

EndSignalState& Signals() {
    static EndSignalState state;
    return state;
}

void RunOrderlyEnd() {
    EndSignalState& s = Signals();
    if (!s.Caught || s.Running) return;
    if (StartRefused()) {
        // A refused start waits on the user only to tell why: nobody is there to read the box (a
        // logout), so its words go where the session keeps them, and the start ends as refused.
        s.Running = true;
        s.Begun = true;
        WriteStandardError(StartRefusal().Words);
        EndProcess(kErrorExitCode);
    }
    if (!s.End) return;
    s.Running = true;
    s.Begun = true;
    const std::function<void()> end = s.End;
    end();
}

// --- Loss of the display ---------------------------------------------------------------------
// When the connection to the X server breaks (the server ended with the session, or was killed),
// Qt's X platform reports it as a warning and calls exit(1). exit() runs the static destructors,
// among them those of the windows, after Qt's own statics are gone: the program would crash on
// its way out. The warning is the last thing Qt does before: the process ends there, at once, as
// on a second end signal. The orderly end cannot run without a display, and the albums lose
// nothing, since every edit is already in the database.

QtMessageHandler g_nextMessageHandler = nullptr;

bool IsDisplayLoss(QtMsgType type, const QString& message) {
    // Qt's X platform: "The X11 connection broke (error N). Did the X11 server die?", or
    // "The X11 connection broke: <reason> (code N)".
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // The message is written as always first, so the log says why the program ended.
    if (g_nextMessageHandler) g_nextMessageHandler(type, context, message);
    if (!IsDisplayLoss(type, message)) return;
    // A refused start's box went with the display: its words go where the session keeps them.
    if (StartRefused()) WriteStandardError(StartRefusal().Words);
    EndProcess(kErrorExitCode);
}

}  // namespace

void EndProcess(int exitCode) {
    // A refused start, or a run that could not go on, tells the one who started the program, however
    // its end came.
    if (StartRefused() || StartRefusal().CannotGoOn) exitCode = kErrorExitCode;
    // A copy: the installed function may replace itself while it runs.
    ProcessEndFunction fn = Installed();
    if (fn) fn(exitCode);
    RealEnd(exitCode);
}

void SetProcessEndFunction(ProcessEndFunction fn) {
    Installed() = std::move(fn);
    StartRefusal() = Refusal{};
    g_startRefused = false;
    StartIsOver() = false;
}

void MarkStartRefused(const QString& words) {
    if (StartIsOver()) {
        StartRefusal().CannotGoOn = true;
        return;
    }
    StartRefusal() = Refusal{true, words, true};
    g_startRefused = true;
}

void MarkStartOver() { StartIsOver() = true; }

bool StartRefused() { return StartRefusal().Made; }

ProcessEndFunction ThrowingProcessEnd() {
    return [](int exitCode) { throw ProcessEnded{exitCode}; };
}

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void CatchEndSignals() {
    IgnoreFileSizeSignal();
    EndSignalState& s = Signals();
    if (s.Notifier || !QCoreApplication::instance()) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    s.Notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(s.Notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        ssize_t n = 0;
        while ((n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0)
            if (Signals().Number == 0) Signals().Number = static_cast<unsigned char>(bytes[0]);
        Signals().Caught = true;
        RunOrderlyEnd();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kEndSignals) ::sigaction(sig, &action, nullptr);
    g_nextMessageHandler = qInstallMessageHandler(OnMessage);
}

void SetOrderlyEnd(std::function<void()> end) {
    Signals().End = std::move(end);
    // A signal caught while the program was starting ends it now that it can end in order.
    if (Signals().Caught) QTimer::singleShot(0, QCoreApplication::instance(), [] { RunOrderlyEnd(); });
}

bool EndSignalCaught() { return Signals().Caught; }

bool EndBegunBySignal() { return Signals().Begun; }

void SetEndBegunBySignal(bool begun, int signal) {
    Signals().Begun = begun;
    Signals().Number = begun ? signal : 0;
}

int EndSignalNumber() { return Signals().Begun ? Signals().Number : 0; }

}  // namespace ui
