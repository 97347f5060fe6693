#pragma once
// The end of the process. Production ends the process; tests replace the function with one that
// throws ProcessEnded, so report texts, logs and flags can be checked in-process.

#include <functional>

namespace ui {

// Thrown by the test stand-in of the process end. Traced procedures let it through untouched.
struct ProcessEnded {
    int ExitCode = 0;
};

using ProcessEndFunction = std::function<void(int exitCode)>;

// Ends the process through the installed function. Never returns: if the installed function
// returns, the process is ended with std::_Exit.
[[noreturn]] void EndProcess(int exitCode = 0);

// Installs another process-end function (tests); an empty function restores the real one.
void SetProcessEndFunction(ProcessEndFunction fn);

// A stand-in that throws ProcessEnded, for tests.
ProcessEndFunction ThrowingProcessEnd();

}  // namespace ui
