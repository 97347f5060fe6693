#pragma once
// Work run in a forked child of the test process, for runs that are killed at random moments or
// that need a mount namespace of their own. The child paints nothing (see ForkedChild.h): its
// windows stay off the screen.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "tests/support/ForkedChild.h"

// Runs work in a forked child, which writes one byte when its timed part begins. killAfter < 0:
// the child runs to the end. Returns the microseconds from that byte to the child's end or kill.
// A child that neither begins nor ends within the time limit is killed, and the running test
// fails, naming `what` the child does.
struct ChildRun {
    bool Killed = false;
    int ExitCode = -1;
    int64_t Micros = 0;
};
template <class Work>
ChildRun RunChild(Work&& work, int64_t killAfterMicros, const std::string& what = "the child's work") {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    const pid_t pid = testsupport::ForkChild();
    if (pid == 0) {
        ::close(pipeFds[0]);
        int code = 1;
        try {
            code = work([&] {
                const char b = 'x';
                (void)!::write(pipeFds[1], &b, 1);
            });
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return {};
    }
    const int b = testsupport::ReadByteBy(pipeFds[0], deadline);
    ::close(pipeFds[0]);
    if (b == -2) {
        testsupport::ChildTimedOut(pid, "the start of " + what);
        return {};
    }
    const bool started = b >= 0;
    const auto t0 = std::chrono::steady_clock::now();
    ChildRun run;
    if (started && killAfterMicros >= 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
        run.Killed = ::kill(pid, SIGKILL) == 0;
    }
    const std::optional<int> status = testsupport::WaitForChild(pid, "the end of " + what, deadline);
    run.Micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    if (!status) return {};
    if (WIFEXITED(*status)) {
        run.ExitCode = WEXITSTATUS(*status);
        run.Killed = false;
    } else {
        run.Killed = run.Killed && WIFSIGNALED(*status);
    }
    return run;
}
