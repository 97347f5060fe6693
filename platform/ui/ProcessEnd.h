#pragma once
// The end of the process. Production ends the process; tests replace the function with one that
// throws ProcessEnded, so report texts, logs and flags can be checked in-process.
// The desktop's end signals (SIGTERM at a logout, SIGHUP, SIGINT) are turned into the program's
// own orderly end, run by the event loop; a second signal, or the loss of the display, ends the
// process at once.

#include <functional>

namespace ui {

// Thrown by the test stand-in of the process end. Traced procedures let it through untouched.
struct ProcessEnded {
    int ExitCode = 0;
};

using ProcessEndFunction = std::function<void(int exitCode)>;

// Ends the process through the installed function. Never returns: if the installed function
// returns, the process is ended with std::_Exit. The real end lets the instance locks go.
[[noreturn]] void EndProcess(int exitCode = 0);

// Installs another process-end function (tests); an empty function restores the real one.
void SetProcessEndFunction(ProcessEndFunction fn);

// A stand-in that throws ProcessEnded, for tests.
ProcessEndFunction ThrowingProcessEnd();

// Catches SIGTERM, SIGHUP and SIGINT from here on. The first of them is only noted, and handed
// to the event loop of the application object (which must exist); the event loop then runs the
// orderly end once one is set. Any further end signal ends the process at once, as the signal's
// own default would. The loss of the display (the X server gone) ends the process at once, with
// exit code 1, instead of running the static destructors of windows whose display is gone.
// Calling it again does nothing.
void CatchEndSignals();
// The orderly end that a caught signal runs (the program's close). A signal caught before it is
// set runs it as soon as the event loop runs after this call.
void SetOrderlyEnd(std::function<void()> end);
// True once an end signal has been caught.
bool EndSignalCaught();

}  // namespace ui
