// One running album program per program folder, checked with real processes: a second start is
// told so and ends; a first start that was killed leaves a lock file behind that does not block
// the next start; a folder that cannot hold the lock file is told as such, naming the folder, and
// is never taken for another instance.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "ToolsNeeded.h"

namespace {

class Instance {
public:
    // Starts the helper on the folder; with a wrapper, as the wrapper's last argument.
    explicit Instance(const QString& folder, const QStringList& wrapper = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TYPHOTOALBUM_FOLDER"), folder);
        process_.setProcessEnvironment(env);
        if (wrapper.isEmpty())
            process_.start(QStringLiteral(TY_INSTANCE_HELPER), {});
        else
            process_.start(wrapper.first(), wrapper.mid(1) << QStringLiteral(TY_INSTANCE_HELPER));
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

namespace {

// How the start sees its folder.
enum class View {
    AsItIs,
    ReadOnlyMount,  // a read-only bind mount of it, in a private mount and user namespace
    AsNobody,       // as the unprivileged user nobody, to whom the folder is not open
};

QStringList Wrapper(View view, const QString& folder) {
    switch (view) {
        case View::AsItIs:
            return {};
        case View::ReadOnlyMount:
            return {QStringLiteral("unshare"),
                    QStringLiteral("--user"),
                    QStringLiteral("--map-root-user"),
                    QStringLiteral("--mount"),
                    QStringLiteral("sh"),
                    QStringLiteral("-c"),
                    QStringLiteral(
                        "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" && exec \"$1\""),
                    folder};
        case View::AsNobody:
            return {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                    QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), QStringLiteral("--")};
    }
    return {};
}

enum class Before {
    Nothing,
    StaleLock,
    RunningInstance,
    // The lock file of a killed start of root's (0644), in a folder open to everyone.
    StaleLockOfAnotherUser,
};

struct FolderCase {
    const char* Name;
    Before Setup;
    bool Missing;  // the folder the start is pointed at does not exist
    View Seen;
    const char* Reason;  // the folder's failure as the message names it; null: another instance
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.Name; }

class LockFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(LockFolder, IsToldApartFromAnotherInstance) {
    const FolderCase& c = GetParam();
    if (c.Seen == View::AsNobody && ::geteuid() != 0) {
        testsupport::CannotRun("only root can start the program as another user (CI runs the tests as root)",
                               __FILE__, __LINE__);
        return;
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = c.Missing ? dir.filePath(QStringLiteral("missing")) : dir.path();
    std::unique_ptr<Instance> running;
    if (c.Setup == Before::StaleLock || c.Setup == Before::StaleLockOfAnotherUser) {
        Instance killed(folder);
        ASSERT_TRUE(killed.Holds());
        killed.Kill();
    }
    const QString lockFile = folder + QStringLiteral("/TYPhotoAlbum.lock");
    QByteArray leftLock;
    if (c.Setup == Before::StaleLockOfAnotherUser) {
        ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                                      QFile::ReadGroup | QFile::WriteGroup |
                                                      QFile::ExeGroup));
        ASSERT_TRUE(QFile::setPermissions(
            lockFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        QFile left(lockFile);
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        leftLock = left.readAll();
    } else if (c.Setup == Before::RunningInstance) {
        running = std::make_unique<Instance>(folder);
        ASSERT_TRUE(running->Holds());
    }

    Instance start(folder, Wrapper(c.Seen, folder));
    EXPECT_EQ(start.Finish(), 1) << start.Output().toStdString();
    if (c.Setup == Before::StaleLockOfAnotherUser) {
        EXPECT_EQ(start.Output(),
                  QStringLiteral("Tessaly Error Message\nThe program folder ") + folder +
                      QStringLiteral(" can not hold the program's lock file: the lock file '") + lockFile +
                      QStringLiteral("' there was left by a run of another user, and can not be replaced.\r\n"
                                     "No copy of the program runs with it: ask the administrator of the "
                                     "computer to remove that file. The program can not be started.\n"));
        // The other user's lock file stays as it was.
        QFile left(lockFile);
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        EXPECT_EQ(left.readAll(), leftLock);
    } else if (c.Reason) {
        EXPECT_EQ(start.Output(), QStringLiteral("Tessaly Error Message\nThe program folder ") + folder +
                                      QStringLiteral(" can not hold the program's lock file: ") +
                                      QLatin1String(c.Reason) +
                                      QStringLiteral(".\r\nThe program needs a folder it can write to. "
                                                     "The program can not be started.\n"));
    } else {
        EXPECT_EQ(start.Output(), kToldSecond);
    }
    // Nothing was left in the folder by the refused start.
    if (c.Setup == Before::Nothing && !c.Missing) {
        EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

TEST(SingleInstance, AFolderOnAFullDiskIsToldAsAFullDiskNotAsAFolderThatCannotBeWritten) {
    const QString smallDisk = QStringLiteral(TY_SOURCE_DIR "/tests/support/with-small-disk");
    if (QProcess::execute(smallDisk, {QStringLiteral("--possible")}) != 0) {
        testsupport::CannotRun("no small file system can be mounted here (needs mount rights)", __FILE__,
                               __LINE__);
        return;
    }
    QTemporaryDir folder, after;
    ASSERT_TRUE(folder.isValid() && after.isValid());
    // The start finds its folder on a disk of one page, which a file of the user's fills.
    Instance start(folder.path(),
                   {smallDisk, folder.path(), QStringLiteral("4096"), after.path(), QStringLiteral("sh"),
                    QStringLiteral("-c"),
                    QStringLiteral("head -c 4096 /dev/zero >\"$0/full\" && exec \"$1\""), folder.path()});
    EXPECT_EQ(start.Finish(), 1) << start.Output().toStdString();
    EXPECT_EQ(start.Output(),
              QStringLiteral("Tessaly Error Message\nThe program folder ") + folder.path() +
                  QStringLiteral(" can not hold the program's lock file: the disk is full.\r\n"
                                 "The program can not be started.\n"));
    // Nothing but the user's file was left on the disk.
    EXPECT_EQ(QDir(after.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("full")});
}

INSTANTIATE_TEST_SUITE_P(
    SingleInstance, LockFolder,
    ::testing::Values(
        FolderCase{"ReadOnlyFolder", Before::Nothing, false, View::ReadOnlyMount, "the disk is read-only"},
        FolderCase{"ReadOnlyFolderWithAStaleLock", Before::StaleLock, false, View::ReadOnlyMount,
                   "the disk is read-only"},
        FolderCase{"ReadOnlyViewOfAFolderARunningInstanceHolds", Before::RunningInstance, false,
                   View::ReadOnlyMount, nullptr},
        FolderCase{"MissingFolder", Before::Nothing, true, View::AsItIs, "the folder is gone"},
        FolderCase{"FolderNotOpenToTheUser", Before::Nothing, false, View::AsNobody, "permission was denied"},
        FolderCase{"ALockFileAKilledStartOfAnotherUserLeft", Before::StaleLockOfAnotherUser, false,
                   View::AsNobody, nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
