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
    EXPECT_EQ(Bytes(LatestPath()), Bytes(MainPath()));
    EXPECT_FALSE(QFile::exists(PreviousPath()));
    EXPECT_FALSE(QFile::exists(LogPath())) << ReadLog().toStdString();
}

TEST_F(ShutDown, TwoOrderlyExitsKeepTwoGenerations) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("First run"), OrderlyEnd);
    const QByteArray first = Bytes(MainPath());
    Run(QStringLiteral("Second run"), OrderlyEnd);
    const QByteArray second = Bytes(MainPath());
    ASSERT_NE(first, second);
    EXPECT_EQ(Bytes(PreviousPath()), first);
    EXPECT_EQ(Bytes(LatestPath()), second);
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

TEST_F(ShutDown, ACommandLineDatabaseIsNeverRotated) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    const QString other = Folder() + QStringLiteral("/Other.mdb");
    BuildDatabase(other, QStringLiteral("Other"), true);
    modError::SetCommandLineArguments({other});
    Run(QStringLiteral("Edited"), OrderlyEnd);
    EXPECT_FALSE(BackupFolderExists());
    EXPECT_EQ(AlbumName(other), QStringLiteral("Edited"));
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Main"));
}

}  // namespace
