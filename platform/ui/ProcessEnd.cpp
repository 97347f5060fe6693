// The end of the process: one replaceable function, so tests can turn the end into an exception.

#include "platform/ui/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

namespace ui {

namespace {

ProcessEndFunction& Installed() {
    static ProcessEndFunction fn;
    return fn;
}

// Ends at once: no static destructors and no further window code run, whatever is still loaded.
// Buffered output is written first so nothing already printed is lost.
[[noreturn]] void RealEnd(int exitCode) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

}  // namespace

void EndProcess(int exitCode) {
    // A copy: the installed function may replace itself while it runs.
    ProcessEndFunction fn = Installed();
    if (fn) fn(exitCode);
    RealEnd(exitCode);
}

void SetProcessEndFunction(ProcessEndFunction fn) { Installed() = std::move(fn); }

ProcessEndFunction ThrowingProcessEnd() {
    return [](int exitCode) { throw ProcessEnded{exitCode}; };
}

}  // namespace ui
