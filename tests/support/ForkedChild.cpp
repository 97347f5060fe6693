#include "ForkedChild.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cerrno>
#include <thread>

namespace testsupport {

namespace {

// Swallows what would make a window paint: its exposure (a window first painted when the
// platform shows it), the update requests of update() and repaint(), and paint events.
class NoPainting : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Expose:
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater:
            case QEvent::Paint:
                return true;
            default:
                return false;
        }
    }
};

long long MillisLeft(Deadline deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
        .count();
}

}  // namespace

pid_t ForkChild() {
    const pid_t pid = ::fork();
    // The filter lives as long as the child, which ends with _exit.
    if (pid == 0 && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(new NoPainting);
    return pid;
}

std::string RunningTestName() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + '.' + test->name() : std::string("no test");
}

void ChildTimedOut(pid_t child, const std::string& what) {
    ::kill(child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ADD_FAILURE() << RunningTestName() << ": the time limit passed while waiting for " << what
                  << "; the child was killed";
}

std::optional<int> WaitForChild(pid_t child, const std::string& what, Deadline deadline) {
    // Short sleeps at first: the kill tests time a child's whole run through this wait.
    auto pause = std::chrono::microseconds(50);
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0 && errno != EINTR) {
            ADD_FAILURE() << RunningTestName() << ": " << what << ": no child to wait for";
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ChildTimedOut(child, what);
            return std::nullopt;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

int ReadByteBy(int fd, Deadline deadline) {
    for (;;) {
        const long long left = MillisLeft(deadline);
        if (left <= 0) return -2;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) return -1;
        if (ready <= 0) continue;
        unsigned char b = 0;
        const ssize_t got = ::read(fd, &b, 1);
        if (got == 1) return b;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}

int ByteFromChild(pid_t child, int fd, const std::string& what, Deadline deadline) {
    const int b = ReadByteBy(fd, deadline);
    if (b == -2) {
        ChildTimedOut(child, what);
        return -1;
    }
    return b;
}

bool ReadToEndBy(int fd, QByteArray& into, Deadline deadline) {
    char chunk[4096];
    for (;;) {
        const long long left = MillisLeft(deadline);
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) return true;
        if (ready <= 0) continue;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return true;
        }
        into.append(chunk, qsizetype(got));
    }
}

UnprivilegedRun RunUnprivileged(const std::function<QByteArray()>& work, const std::string& what) {
    constexpr int kCannotDropRights = 77;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        ADD_FAILURE() << RunningTestName() << ": no pipe for " << what;
        return {};
    }
    const Deadline deadline = ChildDeadline();
    const pid_t child = ForkChild();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
                                 ::setuid(65534) != 0 || ::geteuid() == 0))
            ::_exit(kCannotDropRights);
        int code = 1;
        try {
            const QByteArray said = work();
            code = ::write(pipeFds[1], said.constData(), size_t(said.size())) == said.size() ? 0 : 1;
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        ADD_FAILURE() << RunningTestName() << ": no child for " << what;
        return {};
    }
    QByteArray said;
    const bool read = ReadToEndBy(pipeFds[0], said, deadline);
    ::close(pipeFds[0]);
    if (!read) {
        ChildTimedOut(child, what);
        return {};
    }
    const std::optional<int> status = WaitForChild(child, what, deadline);
    if (!status) return {};
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == kCannotDropRights)
        return {std::nullopt, QStringLiteral("the superuser cannot become the user nobody here")};
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        ADD_FAILURE() << RunningTestName() << ": " << what << " failed in the child (status " << *status
                      << ")";
        return {};
    }
    return {said, QString()};
}

}  // namespace testsupport
