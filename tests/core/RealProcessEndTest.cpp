// The real end of the process, run in a child program against a temporary program folder.

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <ostream>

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

// A process ended by a fatal error tells by its status (1) that an error ended it; an orderly end
// is status 0.
TEST(RealProcessEnd, FatalErrorWritesTheLogShowsTheMessageAndEnds) {
    const ChildRun r = RunHelper(QStringLiteral("fatal"));
    ASSERT_TRUE(r.Finished) << r.Output.toStdString();
    EXPECT_EQ(r.Status, QProcess::NormalExit);
    EXPECT_EQ(r.ExitCode, 1);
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

// The second error is one line of the log after the report, never a second report.
TEST(RealProcessEnd, SecondErrorWhileTheMessageIsOpenIsOneLineAfterTheReportAndEndsTheProcess) {
    const ChildRun r = RunHelper(QStringLiteral("reentry"));
    ASSERT_TRUE(r.Finished) << r.Output.toStdString();
    EXPECT_EQ(r.Status, QProcess::NormalExit);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Output.count(QStringLiteral("box: ")), 1) << r.Output.toStdString();
    EXPECT_FALSE(r.Output.contains(QStringLiteral("after the second error")));
    EXPECT_FALSE(r.Output.contains(QStringLiteral("event loop left")));
    const qsizetype first = r.Log.indexOf(QStringLiteral("Err.Description = Record with ID = 42 not found."));
    const qsizetype second = r.Log.indexOf(QStringLiteral(
        "\r\nAfter the report: Error -1: Second error while the message is open. (Err.Source = "
        "frmImage, in frmImage.TimerDelay_Timer)\r\n"));
    EXPECT_GE(first, 0) << r.Log.toStdString();
    EXPECT_GT(second, first) << r.Log.toStdString();
    EXPECT_EQ(r.Log.count(QStringLiteral("Err.Number = ")), 1) << r.Log.toStdString();
}

// A disk that fills up during an edit: the report telling why still reaches the log whole, and
// the message tells the reason. Run on a real, small tmpfs in a private mount namespace; the log
// is copied out before the namespace, and the tmpfs with it, goes.
struct FullDiskCase {
    const char* Name;
    QByteArray EarlierLog;  // the log before the run; empty: no log yet
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.Name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, TheReportStillReachesTheLogAndTheMessageTellsTheReason) {
    QTemporaryDir mountPoint, out;
    ASSERT_TRUE(mountPoint.isValid() && out.isValid());
    if (!GetParam().EarlierLog.isEmpty()) {
        QFile earlier(out.filePath(QStringLiteral("earlier")));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(GetParam().EarlierLog);
    }
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=256k tyfull \"$1\" || exit 90\n"
        "[ -f \"$3/earlier\" ] && cp \"$3/earlier\" \"$1/TYError.Log\"\n"
        "TYPHOTOALBUM_FOLDER=\"$1\" \"$2\" fulldisk\n"
        "rc=$?\n"
        "cp \"$1/TYError.Log\" \"$3/TYError.Log\"\n"
        "ls -A \"$1\" >\"$3/left\"\n"
        "exit $rc\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
             QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), mountPoint.path(),
             QStringLiteral(TY_FATAL_HELPER), out.path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << output.toStdString();
    ASSERT_EQ(p.exitCode(), 1) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("no room kept"))) << output.toStdString();

    // The report is in the log whole, after what was there before.
    QFile log(out.filePath(QStringLiteral("TYError.Log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray bytes = log.readAll();
    EXPECT_TRUE(bytes.startsWith(GetParam().EarlierLog + "\r\n\r\n")) << bytes.toStdString();
    EXPECT_TRUE(
        bytes.contains("\r\nErr.Number = 61\r\nErr.Description = No space left on device\r\n"
                       "Err.Source = clsHelper\r\nCall Stack (1 Items):\r\nfrmHelper.SaveEdit\r\n"))
        << bytes.toStdString();
    EXPECT_TRUE(
        bytes.endsWith("\r\nApp.EXEName = ty_core_fatal_helper\r\nGetAlbumInfo=failed\r\n"
                       "GetPageInfo=failed\r\nGetPageElementsInfo=failed\r\nCommand$=fulldisk\r\n\r\n"))
        << bytes.toStdString();
    // The room kept for the log went with the process: nothing of it is left on the disk.
    QFile left(out.filePath(QStringLiteral("left")));
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    const QByteArray names = left.readAll();
    EXPECT_FALSE(names.contains("reserve")) << names.toStdString();
    EXPECT_TRUE(names.contains("TYError.Log")) << names.toStdString();
    // The user is told the reason, not only that something went wrong.
    EXPECT_TRUE(output.contains(QStringLiteral("box: Fatal Error\nSorry about this")));
    EXPECT_TRUE(output.contains(QRegularExpression(
        QStringLiteral("shut down\\.\r?\n\r?\nError 61: No space left on device\r?\n\r?\nIf you"))))
        << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(RealProcessEnd, FullDisk,
                         ::testing::Values(FullDiskCase{"NoLogYet", QByteArray()},
                                           FullDiskCase{"AfterEarlierEntries",
                                                        QByteArray("\r\n\r\n01-Jan-2026 10:00:00\r\n"
                                                                   "Could not find your database.\r\n")}),
                         [](const auto& info) { return std::string(info.param.Name); });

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
