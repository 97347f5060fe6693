#pragma once
// The end of the process. Production ends the process; tests replace the function with one that
// throws ProcessEnded, so report texts, logs and flags can be checked in-process.
// The desktop's end signals (SIGTERM at a logout, SIGHUP, SIGINT) are turned into the program's
// own orderly end, run by the event loop; a second signal, or the loss of the display, ends the
// process at once. A write past the file-size limit (`ulimit -f`) fails as a full disk does
// instead of ending the process.

#include <QString>
#include <functional>

namespace ui {

// The exit status of a process ended by an error: after the fatal error's report, or at the loss
// of the display. A script or the desktop that started the program can tell it from an orderly end
// (status 0).
constexpr int kErrorExitCode = 1;

// Thrown by the test stand-in of the process end. Traced procedures let it through untouched.
struct ProcessEnded {
    int ExitCode = 0;
};

using ProcessEndFunction = std::function<void(int exitCode)>;

// Ends the process through the installed function. Never returns: if the installed function
// returns, the process is ended with std::_Exit. The real end lets the instance locks go.
[[noreturn]] void EndProcess(int exitCode = 0);

// Installs another process-end function (tests); an empty function restores the real one. A
// refusal marked before (MarkStartRefused), and the start's end (MarkStartOver), are forgotten:
// each test starts as a process does.
void SetProcessEndFunction(ProcessEndFunction fn);

// Marks the start as refused: an environment check failed (the album's disk or file cannot be
// written, another copy runs, a program file or a usable printer is missing, the screen is too
// small ...), and the program tells the user why before it ends. From then on the process ends
// with kErrorExitCode however it ends: the refusal's own end after its box, an end signal while the
// box is up (a logout), any number of them, the box's window closed, the display lost. `words` are
// what the refusal tells the user (its box's title and text): an end signal caught from then on,
// or the loss of the display, writes them to the standard error output, where the session's
// journal keeps them, and ends the process at once (the layers' end steps close what is open;
// nobody is there to read a box of the close).
// Only a refusal at the start is a refused start: once the start is over (MarkStartOver), a box
// that ends the program (a program file or a usable printer found missing as the user works) makes
// no refused start; the run ends through its orderly close, an end signal while the box is up
// included, and with kErrorExitCode.
void MarkStartRefused(const QString& words);
// True once the start was refused.
bool StartRefused();
// Marks the program's start as over: its windows are up, and the user works.
void MarkStartOver();

// A stand-in that throws ProcessEnded, for tests.
ProcessEndFunction ThrowingProcessEnd();

// Ignores SIGXFSZ from here on, so that a write past the process's file-size limit fails with
// EFBIG, which the file writers and the data layer take for a full disk (the cut file is removed
// and the user told), instead of the signal ending the process in the middle of the write. Every
// program takes it through CatchEndSignals; a program that may write a file before its
// application object exists (the album program's font thread can write fontconfig's caches)
// calls it first as well. A program started from here inherits the ignore through exec; the
// programs start none of their own (help, printing and the dialogs run inside the process or in
// services outside it), only the session bus library may start its launcher where no bus runs,
// and a write past the limit fails there as it does here.
void IgnoreFileSizeSignal();

// Ignores SIGXFSZ (IgnoreFileSizeSignal), and catches SIGTERM, SIGHUP and SIGINT from here on.
// The first end signal is only noted, and handed to the event loop of the application object
// (which must exist); the event loop then runs the orderly end once one is set. Any further end
// signal ends the process at once, as the signal's own default would, except in a refused start,
// which every end signal ends with kErrorExitCode and the refusal's words. The loss of the display
// (the X server gone) ends the process at once, with exit code 1, instead of running the static
// destructors of windows whose display is gone. Calling it again does nothing more.
void CatchEndSignals();
// The orderly end that a caught signal runs (the program's close). A signal caught before it is
// set runs it as soon as the event loop runs after this call.
void SetOrderlyEnd(std::function<void()> end);
// True once an end signal has been caught.
bool EndSignalCaught();
// True from the moment a caught end signal began the orderly end until the process ends (the
// signal may also come while an end the user began runs). Nothing in such an end waits on the
// user, since nobody is there to answer (the desktop is logging out): the message service shows no
// box and the error reporter no window; what they would have said is written to the standard error
// output and the log, and a failure ends the program with kErrorExitCode as it would after OK.
bool EndBegunBySignal();
// Sets what EndBegunBySignal (and EndSignalNumber) answer; the orderly end of a signal sets it,
// tests play it.
void SetEndBegunBySignal(bool begun, int signal = 0);
// The number of the signal that began the end (SIGTERM ...); 0 when no signal began it, or the
// signal is not known.
int EndSignalNumber();

}  // namespace ui
