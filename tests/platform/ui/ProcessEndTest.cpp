// The end of the process: the tests' throwing stand-in, and the real end run in a child.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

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

TEST_F(ProcessEndDeath, RealEndExitsWithTheCodeAndWritesBufferedOutput) {
    // The death test runs this body again in a fresh copy of the test program, which finds the
    // parent's file name in the environment.
    QString path = qEnvironmentVariable("TY_BUFFERED_FILE");
    std::optional<QTemporaryDir> dir;
    if (path.isEmpty()) {
        dir.emplace();
        path = dir->filePath(QStringLiteral("buffered.txt"));
        qputenv("TY_BUFFERED_FILE", path.toUtf8());
    }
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

}  // namespace
