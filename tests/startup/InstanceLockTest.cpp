// One running album program per program folder, checked with real processes: a second start is
// told so and ends; a first start that was killed leaves a lock file behind that does not block
// the next start.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class Instance {
public:
    explicit Instance(const QString& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TYPHOTOALBUM_FOLDER"), folder);
        process_.setProcessEnvironment(env);
        process_.start(QStringLiteral(TY_INSTANCE_HELPER), {});
    }
    ~Instance() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // True once the instance says it holds the folder.
    bool Holds() {
        while (!output_.contains("held\n")) {
            if (!process_.waitForReadyRead(10000)) return false;
            output_ += process_.readAllStandardOutput();
        }
        return true;
    }
    // Waits for the end; the exit code, -1 when it did not end in time.
    int Finish() {
        if (!process_.waitForFinished(10000)) return -1;
        output_ += process_.readAllStandardOutput();
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void Kill() {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(5000);
    }
    void CloseInput() { process_.closeWriteChannel(); }
    QString Output() const { return QString::fromUtf8(output_); }

private:
    QProcess process_;
    QByteArray output_;
};

const QString kToldSecond = QStringLiteral(
    "Tessaly Explanation\nA previous instance of this software is running. The program can not be "
    "started.\n");

}  // namespace

TEST(SingleInstance, ASecondStartIsToldAndEndsWhileTheFirstRuns) {
    QTemporaryDir folder;
    Instance first(folder.path());
    ASSERT_TRUE(first.Holds()) << first.Output().toStdString();

    Instance second(folder.path());
    EXPECT_EQ(second.Finish(), 1);
    EXPECT_EQ(second.Output(), kToldSecond);

    // Once the first has ended in order, the folder is free again.
    first.CloseInput();
    EXPECT_EQ(first.Finish(), 0);
    Instance third(folder.path());
    EXPECT_TRUE(third.Holds()) << third.Output().toStdString();
}

TEST(SingleInstance, ALockLeftByAKilledStartDoesNotBlockTheNext) {
    QTemporaryDir folder;
    {
        Instance killed(folder.path());
        ASSERT_TRUE(killed.Holds());
        killed.Kill();
    }
    // The dead process's lock file is still there...
    ASSERT_FALSE(
        QDir(folder.path()).entryList({QStringLiteral("TYPhotoAlbum.lock*")}, QDir::Files).isEmpty());
    // ...and the next start takes it over.
    Instance next(folder.path());
    EXPECT_TRUE(next.Holds()) << next.Output().toStdString();
    Instance second(folder.path());
    EXPECT_EQ(second.Finish(), 1);
    EXPECT_EQ(second.Output(), kToldSecond);
}
