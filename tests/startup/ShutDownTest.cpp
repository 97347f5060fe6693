// Orderly and fatal ends of runs on real database files: the close of the cursors and the
// database through the shut-down's hook, and the backup rotation after it.

#include "StartupDbFixture.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"

namespace {

class ShutDown : public StartupDbTest {
protected:
    // One run: the database step of the start-up, an edit of album 1's name, then the end.
    void Run(const QString& albumName, const std::function<void()>& end) {
        Globals::Reset();
        Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
        ASSERT_TRUE(Globals::DatabaseOpen);
        tblAlbum::tblAlbumGoToID(1);
        tblAlbum::tblAlbumPutName(albumName);
        EXPECT_TRUE(Ends(end));
        EXPECT_FALSE(Globals::DatabaseOpen);
        EXPECT_FALSE(modCommonDB::HasOpenDatabase());
    }
    static void OrderlyEnd() { modMain::EndProgram(); }
    static void FatalEnd() {
        modError::ReportError(-1, QStringLiteral("Something broke."), QStringLiteral("Test"));
    }

    static bool BackupFolderExists() { return QFileInfo(Folder() + QStringLiteral("/BackupDB")).isDir(); }
    // The main file after a run is one closed, self-contained file.
    static void ExpectClosedFile(const QString& path) {
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(path + QLatin1String(suffix))) << path.toStdString() << suffix;
    }
};

TEST_F(ShutDown, TheStartUpFillsTheDatabaseStepOfTheShutDown) {
    modMain::Hooks() = {};
    EXPECT_FALSE(modMain::Hooks().CloseAlbumDatabase);
    modCommonDB::RegisterShutDownSteps();
    EXPECT_TRUE(modMain::Hooks().CloseAlbumDatabase);
}

TEST_F(ShutDown, OneOrderlyExitMakesTheLatestBackup) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("First run"), OrderlyEnd);
    ExpectClosedFile(MainPath());
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("First run"));
    EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("First run"));
    // A checked copy with a key salt of its own, so that no log of the backup fits the main file.
    EXPECT_NE(Bytes(LatestPath()).left(16), Bytes(MainPath()).left(16));
    EXPECT_FALSE(QFile::exists(PreviousPath()));
    EXPECT_FALSE(QFile::exists(LogPath())) << ReadLog().toStdString();
}

TEST_F(ShutDown, TwoOrderlyExitsKeepTwoGenerations) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("First run"), OrderlyEnd);
    const QByteArray first = Bytes(LatestPath());
    Run(QStringLiteral("Second run"), OrderlyEnd);
    EXPECT_EQ(Bytes(PreviousPath()), first);
    EXPECT_EQ(AlbumName(PreviousPath()), QStringLiteral("First run"));
    EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("Second run"));
    ExpectClosedFile(LatestPath());
    ExpectClosedFile(PreviousPath());
}

TEST_F(ShutDown, AFatalErrorClosesTheDatabaseButRotatesNothing) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("First run"), OrderlyEnd);
    const QByteArray latest = Bytes(LatestPath());
    Run(QStringLiteral("Second run"), FatalEnd);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_EQ(Bytes(LatestPath()), latest);
    EXPECT_FALSE(QFile::exists(PreviousPath()));
    // Closed: the file opens again and holds the second run's work.
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Second run"));
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Err.Description = Something broke.\r\n")));
}

TEST_F(ShutDown, TheRotationIsTheShutDownsBackupStepAndFollowsTheClose) {
    modMain::Hooks() = {};
    EXPECT_FALSE(modMain::Hooks().BackupDatabase);
    modCommonDB::RegisterShutDownSteps();
    ASSERT_TRUE(modMain::Hooks().BackupDatabase);

    // A third run: the oldest generation goes, the other two move on.
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    for (const char* name : {"Run 1", "Run 2", "Run 3"}) Run(QString::fromLatin1(name), OrderlyEnd);
    EXPECT_EQ(AlbumName(PreviousPath()), QStringLiteral("Run 2"));
    EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("Run 3"));
    EXPECT_TRUE(QDir(Folder() + QStringLiteral("/BackupDB")).entryList(QDir::Files | QDir::Hidden).size() ==
                2)
        << QDir(Folder() + QStringLiteral("/BackupDB"))
               .entryList(QDir::Files | QDir::Hidden)
               .join(' ')
               .toStdString();

    // Companions of a backup travel with it; a stale one of the oldest generation goes with it.
    WriteBytes(LatestPath() + QStringLiteral("-journal"), "journal of run 3");
    WriteBytes(PreviousPath() + QStringLiteral("-wal"), "stale log of run 2");
    Globals::OpenDatabasePath = MainPath();
    modMain::RotateBackups();
    EXPECT_EQ(Bytes(PreviousPath() + QStringLiteral("-journal")), "journal of run 3");
    EXPECT_FALSE(QFile::exists(PreviousPath() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(LatestPath() + QStringLiteral("-journal")));
}

// When the copy fails after the rename, the previous backup holds the last good copy, no half
// file takes the latest's name, and the process still ends, silently.
TEST_F(ShutDown, AFailedCopyLeavesThePreviousBackup) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("Run 1"), OrderlyEnd);
    Globals::Reset();
    Globals::OpenDatabasePath = MainPath();
    WriteBytes(MainPath(), QByteArray(4096, 'x'));  // damaged since: the copy refuses it
    EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
    EXPECT_EQ(AlbumName(PreviousPath()), QStringLiteral("Run 1"));
    EXPECT_FALSE(dao::AnyDatabaseFileExists(LatestPath()));
    EXPECT_TRUE(QDir(Folder() + QStringLiteral("/BackupDB"))
                    .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ShutDown, ACommandLineDatabaseIsNeverRotated) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    const QString other = Folder() + QStringLiteral("/Other.mdb");
    BuildDatabase(other, QStringLiteral("Other"), true);
    modError::SetCommandLineArguments({other});
    Run(QStringLiteral("Edited"), OrderlyEnd);
    EXPECT_FALSE(BackupFolderExists());
    EXPECT_EQ(AlbumName(other), QStringLiteral("Edited"));
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Main"));

    // Only the exact text of the main database's path is rotated: the same file named another
    // way counts as a database named on the command line.
    for (const char* other : {"/typhotoalbum.mdb", "/./TYPhotoAlbum.mdb", "//TYPhotoAlbum.mdb"}) {
        Globals::OpenDatabasePath = Folder() + QLatin1String(other);
        modMain::RotateBackups();
    }
    EXPECT_FALSE(BackupFolderExists());
}

}  // namespace
