#pragma once
// Work run in a forked child of the test process, for runs that are killed at random moments or
// that need a mount namespace of their own. The child paints nothing (see ForkedChild.h): its
// windows stay off the screen.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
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

// The moments at which a kill trial kills its runs: random, within a span of a whole run's time,
// scaled by percent. A run that ended before its kill shows that a whole run takes less time now
// than the span assumed (a busy machine made the measured run slow): the span shrinks to that
// run's time, so that later kills land inside the work again. A trial thus counts kills that
// landed part-way, whatever the machine's load did to the first measurement.
class KillMoments {
public:
    KillMoments(int64_t wholeMicros, int percent, uint32_t seed)
        : percent_(percent), span_(std::max<int64_t>(1, wholeMicros * percent / 100)), rng_(seed) {}

    // The delay of the next kill, in microseconds after the child's work began.
    int64_t Next() { return std::uniform_int_distribution<int64_t>(0, span_)(rng_); }

    // Takes what a run gave: true when it was killed part-way.
    bool Killed(const ChildRun& run) {
        if (!run.Killed && run.ExitCode >= 0)
            span_ = std::max<int64_t>(1, std::min(span_, run.Micros * percent_ / 100));
        return run.Killed;
    }

    // How many runs a trial may make to land `kills` kills: generous, a bound against a run that
    // never gets killed, not a measure of the machine.
    static int MostRuns(int kills) { return 20 * kills; }

private:
    int percent_;
    int64_t span_;
    std::mt19937 rng_;
};
