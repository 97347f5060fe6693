#pragma once
// A file-size limit on this process for the length of a scope: a write that would take a file
// past it fails with EFBIG (the signal that would end the process is ignored meanwhile), as on a
// disk that filled up in the middle of a file. The limit and the signal's disposition are put
// back when the scope ends. Everything this process writes is limited while it holds, the test's
// own output included: keep the checks, and any gtest message, after the scope.

#include <signal.h>
#include <sys/resource.h>

namespace testsupport {

class LimitedFileSize {
public:
    explicit LimitedFileSize(rlim_t bytes) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &oldAction_);
        if (::getrlimit(RLIMIT_FSIZE, &oldLimit_) != 0) return;
        struct rlimit limit = oldLimit_;
        limit.rlim_cur = bytes;
        held_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~LimitedFileSize() {
        if (held_) ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
        ::sigaction(SIGXFSZ, &oldAction_, nullptr);
    }
    LimitedFileSize(const LimitedFileSize&) = delete;
    LimitedFileSize& operator=(const LimitedFileSize&) = delete;

    // Whether the limit was set (check it after the scope).
    bool Held() const { return held_; }

private:
    struct sigaction oldAction_ {};
    struct rlimit oldLimit_ {};
    bool held_ = false;
};

}  // namespace testsupport
