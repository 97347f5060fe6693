// The program folder on disks that do not keep the database's write-ahead log as a local disk
// does: a FAT disk mounted through FUSE, as a USB stick or a memory card is, where the runs
// start, edit, end and start again with their work and their backups; and a close whose log
// cannot be written back into the file (its disk filled up), which the user is told of and whose
// file opens with every edit at the next start; and a backup that a full FAT disk refuses, told as
// a full disk.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <utility>

#include "NoRoom.h"
#include "StartupDbFixture.h"
#include "ToolsNeeded.h"
#include "platform/dao/DaoInternal.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"

namespace {

class DiskWithoutLog : public StartupDbTest {
protected:
    // One run on the program folder: the database step of the start-up, album 1 renamed, `added`
    // new albums, then the orderly end; false when the start or the edit did not get through.
    bool Run(const QString& albumName, int added = 0) {
        Globals::Reset();
        const bool ended =
            Ends([] { Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); }); });
        if (ended || !Globals::DatabaseOpen) return false;
        tblAlbum::tblAlbumGoToID(1);
        tblAlbum::tblAlbumPutName(albumName);
        for (int i = 0; i < added; ++i) tblAlbum::tblAlbumCreate(QStringLiteral("Added %1").arg(i));
        return true;
    }
    static void End() { modMain::EndProgram(); }
    // A small disk on the program folder with 8 MB of room besides what the folder holds; none (the
    // test then ends, told why) where no such disk can be made here.
    std::unique_ptr<testsupport::SmallDisk> DiskWithSomeRoom() {
        auto disk = std::make_unique<testsupport::SmallDisk>(
            Folder(), testsupport::TmpfsRoomOfFolder(Folder()) + 8 * 1024 * 1024);
        if (disk->Problem().isEmpty()) return disk;
        testsupport::CannotRun(disk->Problem().toStdString(), __FILE__, __LINE__);
        return nullptr;
    }
    // The status with which the orderly end ends the process; -1 when it does not.
    int EndStatus() {
        int status = -1;
        ui::SetProcessEndFunction([&](int code) {
            status = code;
            throw ui::ProcessEnded{code};
        });
        EXPECT_TRUE(Ends(End));
        ui::SetProcessEndFunction(ui::ThrowingProcessEnd());
        return status;
    }
    // Whether the disk is on the program folder; a test without it cannot run (skipped, or failed
    // under CI).
    static bool OnTheFolder(const testsupport::FuseDisk& disk) {
        return disk.Problem().isEmpty() ||
               testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
    }

    // The master, as the build lays it out, in the program folder (a disk laid over the folder
    // starts empty).
    static void PutMaster() {
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/MasterDB")));
        QFile::remove(MasterPath());
        ASSERT_TRUE(QFile::copy(GeneratedMaster(), MasterPath()));
    }
    static int Albums(const QString& path) {
        auto db = dao::Database::Open(path, true, true, dao::DatabaseKey());
        auto rs = db->OpenRecordset(QStringLiteral("tblAlbum"));
        return rs->RecordCount();
    }
    static QStringList Errors() {
        QStringList errors;
        for (const QString& entry : LogEntries())
            if (!entry.isEmpty()) errors << entry;
        return errors;
    }
    // Start, edit, end, start again on the disk laid over the program folder: the edit is there,
    // each end made its backup, and nothing went to the error log.
    void KeepsTheEditsAndTheBackups() {
        PutMaster();
        BuildDatabase(MainPath(), QStringLiteral("Main"), true);
        ASSERT_TRUE(Run(QStringLiteral("First run"), 3)) << ReadLog().toStdString();
        // The album file keeps its rollback journal on that disk.
        {
            sqlite3* db = dao::detail::RawHandle(modCommonDB::OpenDatabase());
            sqlite3_stmt* s = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &s, nullptr), SQLITE_OK);
            ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
            EXPECT_STRNE(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
            sqlite3_finalize(s);
        }
        EXPECT_TRUE(Ends(End));
        for (const auto& m : messages.Shown()) ADD_FAILURE() << m.Text.toStdString();
        const int albums = Albums(MainPath());
        ASSERT_TRUE(Run(QStringLiteral("Second run"))) << ReadLog().toStdString();
        EXPECT_TRUE(Ends(End));

        EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Second run"));
        EXPECT_EQ(Albums(MainPath()), albums);
        EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("Second run"));
        EXPECT_EQ(AlbumName(PreviousPath()), QStringLiteral("First run"));
        EXPECT_EQ(Albums(PreviousPath()), albums);
        EXPECT_TRUE(KeptAside().isEmpty()) << KeptAside().join(' ').toStdString();
        EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
        EXPECT_TRUE(messages.Shown().empty());
    }

    void TearDown() override {
        CloseEverything();
        ClearFolder();
        StartupDbTest::TearDown();
    }
};

// Start, edit, end, start again on a FAT disk mounted through FUSE.
TEST_F(DiskWithoutLog, AFuseFatProgramFolderKeepsTheEditsAndTheBackups) {
    const testsupport::FatDisk fat(Folder());
    if (!OnTheFolder(fat)) return;
    KeepsTheEditsAndTheBackups();
}

// The same on NTFS through ntfs-3g and exFAT through exfat-fuse, as a desktop mounts a USB stick,
// where the album file is read through the engine's own descriptor.
TEST_F(DiskWithoutLog, ProgramFoldersOnRemovableDisksThroughFuseKeepTheEditsAndTheBackups) {
    using Kind = testsupport::FuseDisk::Kind;
    for (const auto& [kind, name] : {std::pair{Kind::Ntfs, "ntfs"}, std::pair{Kind::Exfat, "exfat"}}) {
        SCOPED_TRACE(name);
        {
            const testsupport::FuseDisk disk(kind, Folder());
            if (!OnTheFolder(disk)) return;
            EXPECT_FALSE(dao::detail::DescriptorForEachAccess(QFile::encodeName(Folder()).constData()));
            KeepsTheEditsAndTheBackups();
            CloseEverything();
        }
        messages.Clear();
    }
}

// A main file that its disk can no longer read (a worn memory card, its chain of clusters broken):
// the start tells the user so, keeps the file aside and goes on with the latest backup, as it does
// for a damaged file.
TEST_F(DiskWithoutLog, AMainFileItsDiskCannotReadIsKeptAsideAndTheLatestBackupIsUsed) {
    testsupport::FatDisk fat(Folder());
    if (!OnTheFolder(fat)) return;
    PutMaster();
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    ASSERT_TRUE(Run(QStringLiteral("Backed up"), 3)) << ReadLog().toStdString();
    ASSERT_TRUE(Ends(End));
    ASSERT_EQ(AlbumName(LatestPath()), QStringLiteral("Backed up"));
    const int albums = Albums(LatestPath());
    messages.Clear();
    ASSERT_TRUE(fat.BreakChainOf(MainPath())) << fat.Problem().toStdString();
    {
        QFile broken(MainPath());
        ASSERT_TRUE(broken.open(QIODevice::ReadOnly));
        ASSERT_LT(broken.read(1 << 20).size(), QFileInfo(MainPath()).size())
            << "the disk still reads the file";
    }

    ASSERT_TRUE(Run(QStringLiteral("Recovered"))) << ReadLog().toStdString();
    EXPECT_TRUE(Ends(End));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Warning"));
    EXPECT_TRUE(messages.Shown()[0].Text.startsWith(
        QStringLiteral("Your database could not be read (the disk reported an error), a latest Database is "
                       "being used.")))
        << messages.Shown()[0].Text.toStdString();
    EXPECT_EQ(KeptAside().size(), 1) << KeptAside().join(' ').toStdString();
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Recovered"));
    EXPECT_EQ(Albums(MainPath()), albums);
}

// A close whose log cannot be written back into the file, because its disk filled up during the
// run: the user is told, no backup is made, the run ends with 1, and the next start (with room
// again) opens the file with every edit of the run.
TEST_F(DiskWithoutLog, AFailedCloseIsToldAndItsFileOpensWithEveryEditAtTheNextStart) {
    const std::unique_ptr<testsupport::SmallDisk> disk = DiskWithSomeRoom();
    if (!disk) return;
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    ASSERT_TRUE(Run(QStringLiteral("Before"))) << ReadLog().toStdString();
    ASSERT_TRUE(Ends(End));
    ASSERT_TRUE(QFile::exists(LatestPath()));
    const int albums = Albums(MainPath());
    const QByteArray latest = Bytes(LatestPath());

    // The run's edits go to the log; the file itself would grow at the close.
    ASSERT_TRUE(Run(QStringLiteral("Edited"), 400)) << ReadLog().toStdString();
    ASSERT_GT(QFileInfo(MainPath() + QStringLiteral("-wal")).size(), 0);
    // Room for the error log is kept, as the program's start keeps it.
    ASSERT_TRUE(modError::ReserveErrorLogSpace());
    // The disk fills up: a file of another program takes what room is left.
    const QString filler = Folder() + QStringLiteral("/filler");
    {
        QFile f(filler);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        while (f.write(block) == block.size() && f.flush()) {
        }
        const QByteArray byte(1, 'f');
        while (f.write(byte) == 1 && f.flush()) {
        }
    }
    EXPECT_EQ(EndStatus(), 1);
    ASSERT_EQ(messages.Shown().size(), 1u) << ReadLog().toStdString();
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Warning"));
    EXPECT_TRUE(messages.Shown()[0].Text.startsWith(QStringLiteral("Your album database '") + MainPath() +
                                                    QStringLiteral("' could not be closed properly:\r\n")))
        << messages.Shown()[0].Text.toStdString();
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("could not be closed properly")))
        << ReadLog().toStdString();
    EXPECT_EQ(Bytes(LatestPath()), latest);

    // With room again, the next start opens the file with the run's work.
    ASSERT_TRUE(QFile::remove(filler));
    messages.Clear();
    ASSERT_TRUE(Run(QStringLiteral("Next"))) << ReadLog().toStdString();
    CloseEverything();
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Next"));
    EXPECT_EQ(Albums(MainPath()), albums + 400);
    EXPECT_TRUE(KeptAside().isEmpty()) << KeptAside().join(' ').toStdString();
    EXPECT_TRUE(messages.Shown().empty());
}

// The same close after an error report (the disk full by then): the report has told the user why
// the program ends, so the close's own failure shows no box of its own and is one line after the
// report, in the log or, where the log cannot take it, on the standard error output; the run ends
// with 1.
TEST_F(DiskWithoutLog, AFailedCloseAfterAReportIsOneLineAfterIt) {
    const std::unique_ptr<testsupport::SmallDisk> disk = DiskWithSomeRoom();
    if (!disk) return;
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    ASSERT_TRUE(Run(QStringLiteral("Edited"), 400)) << ReadLog().toStdString();
    ASSERT_GT(QFileInfo(MainPath() + QStringLiteral("-wal")).size(), 0);
    ASSERT_TRUE(modError::ReserveErrorLogSpace());
    ASSERT_NE(testsupport::FillDisk(Folder() + QStringLiteral("/filler")), 0);
    std::optional<int> status;
    ui::SetProcessEndFunction([&](int code) {
        status = code;
        throw ui::ProcessEnded{code};
    });
    // While the report's window is up, the room its log entry left is taken too.
    int windows = 0;
    const doubles::ScopedFatalErrorWindow window([&](const QString&) {
        ++windows;
        testsupport::FillDisk(Folder() + QStringLiteral("/filler 2"));
    });
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Ends([] {
        Traced(QStringLiteral("frmMain.pbutNextPage_Click"),
               [] { throw ProgramError(-1, QStringLiteral("Something broke."), QStringLiteral("Test")); });
    }));
    const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_EQ(status, 1);
    EXPECT_EQ(windows, 1);
    EXPECT_TRUE(messages.Shown().empty()) << messages.Shown()[0].Text.toStdString();
    const QString told = ReadLog() + said;
    EXPECT_EQ(told.count(QStringLiteral("Err.Number = ")), 1) << told.toStdString();
    EXPECT_EQ(told.count(QStringLiteral("After the report: Your album database '") + MainPath() +
                         QStringLiteral("' could not be closed properly: ")),
              1)
        << told.toStdString();
    CloseEverything();
    ASSERT_TRUE(QFile::remove(Folder() + QStringLiteral("/filler")));
    QFile::remove(Folder() + QStringLiteral("/filler 2"));
}

// A FAT disk through FUSE that fills up during a run: the driver answers the backup's writes with
// "permission denied", and the close tells the user and the log that the disk is full, keeps the
// latest backup as it was and ends with 1; the run's work is in the album file.
TEST_F(DiskWithoutLog, ABackupOnAFullFatDiskIsToldAsADiskFull) {
    const testsupport::FatDisk fat(Folder());
    if (!OnTheFolder(fat)) return;
    PutMaster();
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    ASSERT_TRUE(Run(QStringLiteral("First run"))) << ReadLog().toStdString();
    ASSERT_TRUE(Ends(End));
    ASSERT_TRUE(messages.Shown().empty()) << messages.Shown()[0].Text.toStdString();
    const QByteArray latest = Bytes(LatestPath());
    ASSERT_FALSE(latest.isEmpty());

    ASSERT_TRUE(Run(QStringLiteral("Second run"))) << ReadLog().toStdString();
    // Room for the error log is kept, as the program's start keeps it; then a file of another
    // program takes what room is left, and the driver refuses the next write as not permitted.
    ASSERT_TRUE(modError::ReserveErrorLogSpace());
    ASSERT_EQ(testsupport::FillDisk(Folder() + QStringLiteral("/filler")), EPERM);
    EXPECT_EQ(EndStatus(), 1);
    const QString reason = QStringLiteral("Not enough space on disk.");
    ASSERT_EQ(messages.Shown().size(), 1u) << ReadLog().toStdString();
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Warning"));
    EXPECT_TRUE(messages.Shown()[0].Text.startsWith(
        QStringLiteral("The backup of your albums could not be made:\r\n") + reason + QStringLiteral("\r\n")))
        << messages.Shown()[0].Text.toStdString();
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("The backup '") + LatestPath() +
                                   QStringLiteral("' could not be made: ") + reason))
        << ReadLog().toStdString();
    EXPECT_EQ(Bytes(LatestPath()), latest);
    EXPECT_TRUE(QDir(QFileInfo(LatestPath()).absolutePath())
                    .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());

    // The run's work is in the album file.
    ASSERT_TRUE(QFile::remove(Folder() + QStringLiteral("/filler")));
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Second run"));
}

}  // namespace
