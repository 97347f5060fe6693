// The tests' private print system counts as started only when its cupsd answers: lpstat -r ends
// with 0 also when it finds no scheduler. A cupsd that refuses its listening socket runs on and
// never answers; within its time limit it is a print system that cannot run here (the test
// skipped, or failed under CI) and is stopped, not a queue that cannot be added.

#include <gtest/gtest-spi.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "printing/PrintingFixture.h"
#include "support/ShortFolder.h"

namespace {

using PrivateCupsStartTest = PrintingTest;

TEST_F(PrivateCupsStartTest, ACupsdThatNeverAnswersCannotRunAndAddsNoQueue) {
    TY_NEEDS_TOOLS(QStringLiteral("cupsd"), QStringLiteral("lpadmin"), QStringLiteral("lpstat"));
    QTemporaryDir dir(
        testsupport::SocketFolderTemplate(QStringLiteral("nocups"), QStringLiteral("gone/c.sock")));
    ASSERT_TRUE(dir.isValid());
    // A socket in a folder that is not there: cupsd cannot open it and waits with no socket at all.
    printtest::PrivateCups::Options refused;
    refused.listenSocket = dir.path() + QStringLiteral("/gone/c.sock");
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
    // The print system's variable is the caller's again: the cupsd was stopped.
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
