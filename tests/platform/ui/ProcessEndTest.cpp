// The end of the process: the tests' throwing stand-in, and the real end run in a child.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/ui/ProcessEnd.h"

namespace {

TEST(ProcessEnd, ThrowingStandInCarriesTheExitCode) {
    ui::SetProcessEndFunction(ui::ThrowingProcessEnd());
    try {
        ui::EndProcess(7);
        FAIL() << "EndProcess returned";
    } catch (const ui::ProcessEnded& e) {
        EXPECT_EQ(e.ExitCode, 7);
    }
}

class ProcessEndDeath : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { ui::SetProcessEndFunction(ui::ThrowingProcessEnd()); }
};

// A file the parent test and the death test's child both name: a death test runs the test's body
// again in a fresh copy of the test program, which finds the parent's file name in the
// environment variable `variable`. The parent makes the folder, which `dir` keeps.
QString SharedFile(const char* variable, const char* name, std::optional<QTemporaryDir>& dir) {
    QString path = qEnvironmentVariable(variable);
    if (path.isEmpty()) {
        dir.emplace();
        path = dir->filePath(QString::fromLatin1(name));
        qputenv(variable, path.toUtf8());
    }
    return path;
}

TEST_F(ProcessEndDeath, RealEndExitsWithTheCodeAndWritesBufferedOutput) {
    std::optional<QTemporaryDir> dir;
    const QString path = SharedFile("TY_BUFFERED_FILE", "buffered.txt", dir);
    EXPECT_EXIT(
        {
            ui::SetProcessEndFunction({});
            std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "w");
            std::fputs("written before the end", f);  // left in the stream's buffer
            ui::EndProcess(3);
        },
        ::testing::ExitedWithCode(3), "");
    qunsetenv("TY_BUFFERED_FILE");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("written before the end"));
}

TEST_F(ProcessEndDeath, AnInstalledFunctionThatReturnsStillEndsTheProcess) {
    EXPECT_EXIT(
        {
            ui::SetProcessEndFunction([](int) {});
            ui::EndProcess(4);
        },
        ::testing::ExitedWithCode(4), "");
}

// Qt's X platform on a broken connection: its warning, then exit(1). A static object made before
// stands for the windows, whose destructors must not run once the display is gone.
struct LossCase {
    const char* name;
    const char* warning;
    int exitCode;         // the process's end
    bool destructorsRun;  // whether exit() ran the static destructors
};

const LossCase kLossCases[] = {
    {"the connection broke", "The X11 connection broke (error 1). Did the X11 server die?", 1, false},
    {"the connection broke with a reason", "The X11 connection broke: I/O error (code 1)", 1, false},
    {"any other warning", "QXcbConnection: XCB error: 3 (BadWindow)", 2, true},
};

TEST_F(ProcessEndDeath, TheLossOfTheDisplayEndsAtOnceWithoutTheStaticDestructors) {
    std::optional<QTemporaryDir> dir;
    const QString path = SharedFile("TY_DESTRUCTOR_FILE", "destructed.txt", dir);
    static QByteArray witnessPath;
    witnessPath = QFile::encodeName(path);
    struct Witness {
        ~Witness() {
            if (std::FILE* f = std::fopen(witnessPath.constData(), "w")) std::fclose(f);
        }
    };
    for (const LossCase& c : kLossCases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        EXPECT_EXIT(
            {
                ui::SetProcessEndFunction({});
                static Witness witness;
                ui::CatchEndSignals();
                qWarning("%s", c.warning);
                std::exit(2);
            },
            ::testing::ExitedWithCode(c.exitCode), "");
        EXPECT_EQ(QFile::exists(path), c.destructorsRun);
    }
    qunsetenv("TY_DESTRUCTOR_FILE");
}

// An end signal that comes while the program starts, before its orderly end is set, is not lost:
// the orderly end runs as soon as it is set. The signal may already have been read by the event
// loop (the start-up let messages run meanwhile), or still wait unread. Each case runs in a child
// process of its own, which the signal is really sent to.
struct EarlySignalCase {
    const char* name;
    int signal;
    bool readBeforeTheEndIsSet;
};

const EarlySignalCase kEarlySignals[] = {
    {"SIGTERM read while starting", SIGTERM, true},
    {"SIGINT read while starting", SIGINT, true},
    {"SIGHUP not read yet", SIGHUP, false},
};

// The child's exit codes: the orderly end ran, the signal never reached the event loop, the
// orderly end never ran.
constexpr int kOrderlyEnd = 5, kSignalNotRead = 20, kSignalLost = 21;

TEST_F(ProcessEndDeath, AnEndSignalCaughtBeforeTheOrderlyEndIsSetRunsItOnceItIs) {
    for (const EarlySignalCase& c : kEarlySignals) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                ui::SetProcessEndFunction({});
                ui::CatchEndSignals();
                ::raise(c.signal);
                if (c.readBeforeTheEndIsSet) {
                    const QDeadlineTimer deadline(10000);
                    while (!ui::EndSignalCaught() && !deadline.hasExpired())
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                    if (!ui::EndSignalCaught()) std::_Exit(kSignalNotRead);
                }
                ui::SetOrderlyEnd([] { ui::EndProcess(kOrderlyEnd); });
                // Bounds a run whose signal was lost: the orderly end comes at the loop's first
                // turn when it works.
                QTimer::singleShot(10000, [] { std::_Exit(kSignalLost); });
                QEventLoop loop;
                loop.exec();
                std::_Exit(kSignalLost);
            },
            ::testing::ExitedWithCode(kOrderlyEnd), "");
    }
}

// A write past the file-size limit, after the routine every program runs at its start: it fails
// with EFBIG, which the writers take for a full disk, instead of SIGXFSZ ending the process. Each
// case runs in a child that starts with the signal's default, as a program started from a shell
// does; the write is made straight to the file, so nothing of the test's own catches it.
struct FileSizeCase {
    const char* name;
    void (*start)();
};

const FileSizeCase kFileSizeStarts[] = {
    {"IgnoreFileSizeSignal, before the application object", ui::IgnoreFileSizeSignal},
    {"CatchEndSignals, the start of both programs", ui::CatchEndSignals},
};

// The child's exit codes: the write past the limit failed with EFBIG; it failed otherwise; the
// limit could not be set or the write within it failed.
constexpr int kEfbig = 0, kOtherFailure = 30, kNoLimit = 31;

TEST_F(ProcessEndDeath, AWritePastTheFileSizeLimitFailsWithEfbigInsteadOfEndingTheProcess) {
    std::optional<QTemporaryDir> dir;
    const QByteArray path = QFile::encodeName(SharedFile("TY_LIMITED_FILE", "limited.bin", dir));
    for (const FileSizeCase& c : kFileSizeStarts) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                ::signal(SIGXFSZ, SIG_DFL);
                c.start();
                rlimit limit{};
                limit.rlim_cur = limit.rlim_max = 4096;
                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(kNoLimit);
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                const std::vector<char> bytes(limit.rlim_cur, 'x');
                if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
                    std::_Exit(kNoLimit);
                const ssize_t past = ::write(fd, bytes.data(), 1);
                std::_Exit(past < 0 && errno == EFBIG ? kEfbig : kOtherFailure);
            },
            ::testing::ExitedWithCode(kEfbig), "");
    }
    qunsetenv("TY_LIMITED_FILE");
}

}  // namespace
