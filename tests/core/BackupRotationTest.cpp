// The backup rotation at an orderly exit: two generations, kept only for the main database.

#include "StartupFixture.h"

namespace {

class BackupRotation : public StartupTest {
protected:
    QString folder = ui::ProgramFolder();
    QString mainPath = folder + QStringLiteral("/TYPhotoAlbum.mdb");
    QString latest = folder + QStringLiteral("/BackupDB/LatestTYPhotoAlbum.mdb");
    QString previous = folder + QStringLiteral("/BackupDB/PreviousTYPhotoAlbum.mdb");

    void SetUp() override {
        StartupTest::SetUp();
        QDir(folder + QStringLiteral("/BackupDB")).removeRecursively();
        QFile::remove(mainPath);
        Globals::OpenDatabasePath = mainPath;
    }
    void TearDown() override {
        QDir(folder + QStringLiteral("/BackupDB")).removeRecursively();
        QFile::remove(mainPath);
        StartupTest::TearDown();
    }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // One orderly end of a run whose main file ended as `contents`.
    void OrderlyExit(const QByteArray& contents) {
        Write(mainPath, contents);
        Globals::ShutDown = false;
        EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
    }
};

TEST_F(BackupRotation, FirstExitMakesTheFolderAndOnlyTheLatest) {
    OrderlyExit("run 1");
    EXPECT_EQ(Read(latest), "run 1");
    EXPECT_FALSE(QFile::exists(previous));
}

TEST_F(BackupRotation, TwoRunsKeepTwoGenerations) {
    OrderlyExit("run 1");
    OrderlyExit("run 2");
    EXPECT_EQ(Read(previous), "run 1");
    EXPECT_EQ(Read(latest), "run 2");
    OrderlyExit("run 3");
    EXPECT_EQ(Read(previous), "run 2");
    EXPECT_EQ(Read(latest), "run 3");
    EXPECT_TRUE(QDir(folder + QStringLiteral("/BackupDB")).entryList({QStringLiteral("*.part")}).isEmpty());
}

TEST_F(BackupRotation, NoRotationAfterAFatalErrorOrForACommandLineDatabase) {
    OrderlyExit("run 1");
    OrderlyExit("run 2");

    Globals::FatalError = true;
    OrderlyExit("after a fatal error");
    Globals::FatalError = false;

    // Only the exact text of the main database's path is rotated: another file, or the same
    // file named another way, is a database named on the command line.
    for (const char* other :
         {"/Other.mdb", "/typhotoalbum.mdb", "/./TYPhotoAlbum.mdb", "//TYPhotoAlbum.mdb"}) {
        Globals::OpenDatabasePath = folder + QLatin1String(other);
        OrderlyExit("command-line run");
    }

    EXPECT_EQ(Read(previous), "run 1");
    EXPECT_EQ(Read(latest), "run 2");
}

TEST_F(BackupRotation, JournalCompanionsTravelWithTheirFile) {
    OrderlyExit("run 1");
    Write(latest + QStringLiteral("-journal"), "journal of run 1");
    Write(previous + QStringLiteral("-wal"), "stale wal of run 0");
    OrderlyExit("run 2");
    EXPECT_EQ(Read(previous + QStringLiteral("-journal")), "journal of run 1");
    EXPECT_FALSE(QFile::exists(previous + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(latest + QStringLiteral("-journal")));
}

// When the copy fails after the rename, the previous backup holds the last good copy and the
// process still ends, silently.
TEST_F(BackupRotation, AFailedCopyLeavesThePreviousBackup) {
    OrderlyExit("run 1");
    QFile::remove(mainPath);
    Globals::ShutDown = false;
    EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
    EXPECT_EQ(Read(previous), "run 1");
    EXPECT_FALSE(QFile::exists(latest));
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
