// The tests' private print system counts as started only when its cupsd answers: lpstat -r ends
// with 0 also when it finds no scheduler. A cupsd that runs but never answers where the tools look
// for it is, within its time limit, a print system that cannot run here (the test skipped, or
// failed under CI) and is stopped, not a queue that cannot be added.

#include <gtest/gtest-spi.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "printing/PrintingFixture.h"
#include "support/ShortFolder.h"

namespace {

using PrivateCupsStartTest = PrintingTest;

// Whether a process listens on the local socket at that path.
bool SomeoneListensOn(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    const bool connected = ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

TEST_F(PrivateCupsStartTest, ACupsdThatNeverAnswersCannotRunAndAddsNoQueue) {
    TY_NEEDS_TOOLS(QStringLiteral("cupsd"), QStringLiteral("lpadmin"), QStringLiteral("lpstat"));
    QTemporaryDir dir(
        testsupport::SocketFolderTemplate(QStringLiteral("nocups"), QStringLiteral("own.sock")));
    ASSERT_TRUE(dir.isValid());
    // A cupsd that listens on a socket of its own, not on the one the tools are told: it runs, and
    // they never get an answer. (One without any socket it can open is no such case: it ends itself
    // at once, finding no way for the local host to reach it, and only as root does that end miss.)
    const QString own = dir.path() + QStringLiteral("/own.sock");
    printtest::PrivateCups::Options refused;
    refused.listenSocket = own;
    refused.startSeconds = 3;

    ::testing::TestPartResultArray results;
    bool started = true;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        started = StartCups({QStringLiteral("Album")}, refused);
    }
    EXPECT_FALSE(started);
    ASSERT_TRUE(cups);
    EXPECT_FALSE(cups->Running());
    EXPECT_FALSE(QFileInfo::exists(cups->Socket()));
    ASSERT_EQ(results.size(), 1);
    const ::testing::TestPartResult& result = results.GetTestPartResult(0);
    EXPECT_EQ(result.type(), testsupport::UnderCi() ? ::testing::TestPartResult::kFatalFailure
                                                    : ::testing::TestPartResult::kSkip);
    const std::string message = result.message();
    EXPECT_NE(message.find("no private print system: cupsd did not start within 3 s (lpstat -r: \"scheduler "
                           "is not running\")"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("cannot add the queue"), std::string::npos) << message;
    // The cupsd was stopped (nobody listens on its socket), and the print system's variable is the
    // caller's again.
    EXPECT_FALSE(SomeoneListensOn(own));
    EXPECT_NE(qgetenv("CUPS_SERVER"), cups->Socket().toUtf8());
}

// A cupsd that ends as it starts (here: its configuration names a group the machine lacks) is told
// as one that ended, in its own words, not waited for until its time limit is over.
TEST_F(PrivateCupsStartTest, ACupsdThatEndsAtOnceIsToldInItsOwnWords) {
    TY_NEEDS_TOOLS(QStringLiteral("cupsd"), QStringLiteral("lpadmin"), QStringLiteral("lpstat"));
    printtest::PrivateCups::Options unknownGroup;
    unknownGroup.systemGroup = "ty-no-such-group";
    const printtest::PrivateCups ended(unknownGroup);
    EXPECT_FALSE(ended.Running());
    const std::string problem = ended.Problem().toStdString();
    EXPECT_EQ(problem.rfind("cupsd ended at once: ", 0), 0u) << problem;
    EXPECT_NE(problem.find("Unknown SystemGroup \"ty-no-such-group\""), std::string::npos) << problem;
    EXPECT_NE(qgetenv("CUPS_SERVER"), ended.Socket().toUtf8());
}

}  // namespace
