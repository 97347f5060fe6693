// The real end of the process, run in a child program against a temporary program folder.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "StartupFixture.h"

namespace {

struct ChildRun {
    bool Finished = false;
    QProcess::ExitStatus Status = QProcess::CrashExit;
    int ExitCode = -1;
    QString Output;
    QString Log;
    bool LogExists = false;
};

ChildRun RunHelper(const QString& mode) {
    QTemporaryDir folder;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TYPHOTOALBUM_FOLDER"), folder.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TY_FATAL_HELPER), {mode});
    ChildRun r;
    r.Finished = p.waitForFinished(30000);
    if (!r.Finished) p.kill(), p.waitForFinished();
    r.Status = p.exitStatus();
    r.ExitCode = p.exitCode();
    r.Output = QString::fromUtf8(p.readAllStandardOutput());
    QFile log(folder.filePath(QStringLiteral("TYError.Log")));
    r.LogExists = log.exists();
    if (log.open(QIODevice::ReadOnly)) r.Log = QString::fromUtf8(log.readAll());
    return r;
}

TEST(RealProcessEnd, FatalErrorWritesTheLogShowsTheMessageAndEnds) {
    const ChildRun r = RunHelper(QStringLiteral("fatal"));
    ASSERT_TRUE(r.Finished) << r.Output.toStdString();
    EXPECT_EQ(r.Status, QProcess::NormalExit);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_TRUE(
        r.Output.contains(QStringLiteral("box: Fatal Error\nSorry about this, but a programming error")))
        << r.Output.toStdString();
    EXPECT_TRUE(r.Output.contains(QStringLiteral("pressing OK")));
    // Nothing after the report runs: not the caller, not the event loop.
    EXPECT_FALSE(r.Output.contains(QStringLiteral("after the error")));
    EXPECT_FALSE(r.Output.contains(QStringLiteral("event loop left")));
    EXPECT_TRUE(r.Log.startsWith(QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(r.Log.contains(
        QStringLiteral("\r\nErr.Number = -1\r\nErr.Description = Record with ID = 42 not found.\r\n"
                       "Err.Source = clsHelper\r\nCall Stack (2 Items):\r\n"
                       "frmHelper.Form_Load\r\nclsHelper.Fail\r\nTYVersion = \r\nWindows:\r\n")))
        << r.Log.toStdString();
    EXPECT_TRUE(r.Log.contains(QStringLiteral("\r\nApp.EXEName = ty_core_fatal_helper\r\n")));
    EXPECT_TRUE(r.Log.endsWith(QStringLiteral("GetPageElementsInfo=failed\r\nCommand$=fatal\r\n\r\n")));
}

TEST(RealProcessEnd, SecondErrorWhileTheMessageIsOpenIsLoggedAndEndsTheProcess) {
    const ChildRun r = RunHelper(QStringLiteral("reentry"));
    ASSERT_TRUE(r.Finished) << r.Output.toStdString();
    EXPECT_EQ(r.Status, QProcess::NormalExit);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Output.count(QStringLiteral("box: ")), 1) << r.Output.toStdString();
    EXPECT_FALSE(r.Output.contains(QStringLiteral("after the second error")));
    EXPECT_FALSE(r.Output.contains(QStringLiteral("event loop left")));
    const qsizetype first = r.Log.indexOf(QStringLiteral("Err.Description = Record with ID = 42 not found."));
    const qsizetype second = r.Log.indexOf(QStringLiteral(
        "Err.Description = Second error while the message is open.\r\nErr.Source = frmImage\r\n"
        "Call Stack (3 Items):\r\nfrmHelper.Form_Load\r\nclsHelper.Fail\r\nfrmImage.TimerDelay_Timer\r\n"));
    EXPECT_GE(first, 0) << r.Log.toStdString();
    EXPECT_GT(second, first) << r.Log.toStdString();
}

TEST(RealProcessEnd, OrderlyEndLeavesNoLog) {
    const ChildRun r = RunHelper(QStringLiteral("orderly"));
    ASSERT_TRUE(r.Finished);
    EXPECT_EQ(r.Status, QProcess::NormalExit);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_FALSE(r.Output.contains(QStringLiteral("box: ")));
    EXPECT_FALSE(r.Output.contains(QStringLiteral("after the error")));
    EXPECT_FALSE(r.LogExists);
}

}  // namespace
