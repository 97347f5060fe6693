// The database file set against what crashes and other files leave beside it: a file left in
// write-ahead-log mode without its log, logs and hot journals of other files beside the main file, damaged
// backups, a read-only master, a full disk and stale held copies.

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "FixedClock.h"
#include "ForkedChild.h"
#include "KilledWriter.h"
#include "LeftoverNames.h"
#include "NoRoom.h"
#include "StartupDbFixture.h"
#include "ToolsNeeded.h"
#include "platform/common/WholeFile.h"
#include "platform/dao/AsideClock.h"
#include "platform/dao/DaoInternal.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"

namespace {

class FileSet : public StartupDbTest {
protected:
    [[noreturn]] static void Die() {
        raise(SIGKILL);
        _exit(3);
    }
    static void RunDatabaseStep() {
        Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
    }

    // Runs f in a child process; f ends it with Die() while its database is still open.
    template <class F>
    static void InKilledChild(F&& f) {
        const pid_t child = testsupport::ForkChild();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                f();
            } catch (...) {
                _exit(2);
            }
            _exit(3);
        }
        const std::optional<int> status =
            testsupport::WaitForChild(child, "the killed writer", testsupport::ChildDeadline());
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << *status;
    }

    // A run of another program on `path` that committed a new name for album 1 and was killed:
    // the file's log with that work is left beside it.
    static void LeaveLog(const QString& path, const QString& name) {
        InKilledChild([&] {
            auto d = dao::Database::Open(path, true, false, dao::DatabaseKey());
            auto rs = d->OpenRecordset(QStringLiteral("tblAlbum"));
            rs->SetIndex(QStringLiteral("ByID"));
            rs->Seek(1);
            rs->Edit();
            rs->SetField(QStringLiteral("Name"), name);
            rs->Update();
            Die();
        });
        ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0) << path.toStdString();
    }

    static QString OpenName() {
        tblAlbum::tblAlbumGoToID(1);
        bool isNull = false;
        return tblAlbum::tblAlbumGetName(isNull);
    }
};

// A kill inside the close, after the log was folded in and removed but before the file was
// switched back to its rollback journal: the file asks for a log that is not there. It is whole:
// it opens read-only as it lies, and it is opened, never replaced.
TEST_F(FileSet, AFileLeftInLogModeWithoutItsLogIsOpenedNotReplaced) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);
    InKilledChild([] {
        auto d = dao::Database::Open(MainPath(), true, false, dao::DatabaseKey());
        auto rs = d->OpenRecordset(QStringLiteral("tblAlbum"));
        rs->SetIndex(QStringLiteral("ByID"));
        rs->Seek(1);
        rs->Edit();
        rs->SetField(QStringLiteral("Name"), QStringLiteral("Newest"));
        rs->Update();
        rs->Close();
        if (sqlite3_exec(dao::detail::RawHandle(*d), "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr,
                         nullptr) != 0)
            _exit(4);
        ::unlink(QFile::encodeName(MainPath() + QStringLiteral("-wal")).constData());
        Die();
    });
    ASSERT_FALSE(QFile::exists(MainPath() + QStringLiteral("-wal")));
    const QByteArray before = Bytes(MainPath());
    {
        auto d = dao::Database::Open(MainPath(), true, true, dao::DatabaseKey());
        auto rs = d->OpenRecordset(QStringLiteral("tblAlbum"));
        rs->MoveFirst();
        EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), QStringLiteral("Newest"));
    }
    EXPECT_EQ(Bytes(MainPath()), before);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(MainPath() + QLatin1String(suffix))) << suffix;

    const modCommon::DatabaseProbe probe = modCommon::ProbeDatabase(MainPath());
    EXPECT_EQ(probe.State, 1) << probe.ErrNumber;
    EXPECT_EQ(Bytes(MainPath()), before);  // judged on a trial copy

    RunDatabaseStep();
    EXPECT_TRUE(Globals::DatabaseOpen);
    EXPECT_EQ(OpenName(), QStringLiteral("Newest"));
    EXPECT_TRUE(KeptAside().isEmpty());
    EXPECT_FALSE(QFile::exists(LogPath())) << ReadLog().toStdString();
}

// Where the journal beside the main file comes from: another album file, or the latest backup
// made by the rotation from this very main file.
struct ForeignOrigin {
    const char* name;
    bool fromBackup;
};
// What a writer killed while it held that file left: the log of an edit it committed, or the hot
// rollback journal of a transaction it had begun to write into the file.
struct ForeignKind {
    const char* name;
    const char* suffix;
    bool log;
};

void PrintTo(const ForeignOrigin& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ForeignKind& c, std::ostream* os) { *os << c.name; }

class ForeignJournal : public FileSet,
                       public ::testing::WithParamInterface<std::tuple<ForeignKind, ForeignOrigin>> {};

// A journal beside the main file that another file wrote: before anything opens the main file,
// it goes aside under the kept-aside name with its own suffix; the main file's bytes stay as they
// were and it opens with its own work.
TEST_P(ForeignJournal, IsMovedAsideAndTheMainFileKeepsItsBytes) {
    const auto& [kind, origin] = GetParam();
    const QString suffix = QString::fromLatin1(kind.suffix);
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    QString other;
    if (origin.fromBackup) {
        // The latest backup as the rotation makes it from this very main file.
        Globals::OpenDatabasePath = MainPath();
        modMain::RotateBackups();
        Globals::Reset();
        other = LatestPath();
    } else {
        other = Folder() + QStringLiteral("/Exported.mdb");
        BuildDatabase(other, QStringLiteral("Other"), true);
    }
    if (kind.log)
        LeaveLog(other, QStringLiteral("Foreign work"));
    else
        testsupport::KilledWritersJournal(other, dao::DatabaseKey());
    const QByteArray journal = Bytes(other + suffix);
    ASSERT_TRUE(QFile::copy(other + suffix, MainPath() + suffix));
    const QByteArray mainBefore = Bytes(MainPath());
    const FixedClock clock(QDateTime(QDate(2025, 3, 1), QTime(8, 0, 0)));
    const dao::ScopedAsideClock asideClock(clock);

    modMain::RecoverDatabase();

    EXPECT_EQ(Bytes(MainPath()), mainBefore);
    EXPECT_FALSE(QFile::exists(MainPath() + suffix));
    const QString aside = MainPath() + QStringLiteral(".20250301-080000.bad") + suffix;
    EXPECT_EQ(Bytes(aside), journal);
    EXPECT_EQ(LogEntries(), QStringList{QStringLiteral("A journal beside the database '") + MainPath() +
                                        QStringLiteral("' belongs to another file; it was kept as '") +
                                        aside + QStringLiteral("' and not used.")});

    RunDatabaseStep();
    EXPECT_EQ(OpenName(), QStringLiteral("Main"));
    EXPECT_TRUE(modCommonDB::OpenDatabase().QuickCheck());
    CloseEverything();
    // The other file still has its own journal.
    EXPECT_EQ(Bytes(other + suffix), journal);
}

INSTANTIATE_TEST_SUITE_P(Journals, ForeignJournal,
                         ::testing::Combine(::testing::Values(ForeignKind{"Log", "-wal", true},
                                                              ForeignKind{"HotJournal", "-journal", false}),
                                            ::testing::Values(ForeignOrigin{"OfAnotherAlbumFile", false},
                                                              ForeignOrigin{"OfTheLatestBackup", true})),
                         [](const ::testing::TestParamInfo<std::tuple<ForeignKind, ForeignOrigin>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// The main file's own log, left by a killed run, is its own: it is kept and its work opens.
TEST_F(FileSet, TheMainFilesOwnLogIsReplayed) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    LeaveLog(MainPath(), QStringLiteral("Committed before the kill"));
    RunDatabaseStep();
    EXPECT_EQ(OpenName(), QStringLiteral("Committed before the kill"));
    EXPECT_TRUE(KeptAside().isEmpty());
    EXPECT_FALSE(QFile::exists(LogPath())) << ReadLog().toStdString();
}

// The trial copy that judges a main file with a log beside it meets a file-size limit: the start
// stops with error 3026, whose description names the limit alone (the disk has room), and the
// file and its log are left as they were.
TEST_F(FileSet, ATrialCopyStoppedByAFileSizeLimitIsToldAsTheLimit) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    LeaveLog(MainPath(), QStringLiteral("Committed before the kill"));
    const QByteArray file = Bytes(MainPath());
    const QByteArray log = Bytes(MainPath() + QStringLiteral("-wal"));
    ProgramError error;
    bool held = false;
    {
        testsupport::LimitedFileSize limit(rlim_t(file.size() / 2));
        held = limit.Held();
        try {
            modMain::RecoverDatabase();
        } catch (const ProgramError& e) {
            error = e;
        }
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(error.Number, ErrNo::DiskFull);
    EXPECT_EQ(error.Description.toStdString(), "The file is larger than this system lets a file be.");
    EXPECT_EQ(Bytes(MainPath()), file);
    EXPECT_EQ(Bytes(MainPath() + QStringLiteral("-wal")), log);
    EXPECT_EQ(testsupport::MarkedNamesIn(Folder()), QStringList());
}

enum class Backup { Missing, Good, Garbage, Damaged };

struct BackupCase {
    const char* name;
    bool mainEmpty;  // else the main file is garbage
    Backup latest;
    Backup previous;
    QString opened;    // album 1's name in the database that opens
    QString message;   // the first line of the error-log entry
    int damagedNotes;  // backups named as not used
};
void PrintTo(const BackupCase& c, std::ostream* os) { *os << c.name; }

class DamagedBackups : public FileSet, public ::testing::WithParamInterface<BackupCase> {
protected:
    static void Make(const QString& path, Backup kind, const QString& name) {
        switch (kind) {
            case Backup::Missing:
                break;
            case Backup::Good:
                BuildDatabase(path, name, true);
                break;
            case Backup::Garbage:
                WriteBytes(path, QByteArray(6000, 'g'));
                break;
            case Backup::Damaged: {
                BuildDatabase(path, name, true);
                QByteArray bytes = Bytes(path);
                for (int i = 0; i < 64; ++i)
                    bytes[bytes.size() - 600 + i] = char(bytes[bytes.size() - 600 + i] ^ 0x5a);
                WriteBytes(path, bytes);
                break;
            }
        }
    }
};

// A backup is checked (a full open and the page check) before it is used: a damaged latest
// backup falls back to the previous one, then to the master; an empty main file is never
// replaced by the master.
TEST_P(DamagedBackups, FallBackToThePreviousThenTheMaster) {
    const BackupCase& c = GetParam();
    if (c.mainEmpty)
        BuildDatabase(MainPath(), QStringLiteral("Main"), false);
    else
        WriteBytes(MainPath(), QByteArray(5000, 'x'));
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    Make(LatestPath(), c.latest, QStringLiteral("Latest"));
    Make(PreviousPath(), c.previous, QStringLiteral("Previous"));
    const QByteArray latestBefore = Bytes(LatestPath()), previousBefore = Bytes(PreviousPath());

    RunDatabaseStep();
    EXPECT_TRUE(Globals::DatabaseOpen);
    EXPECT_EQ(OpenName(), c.opened);
    EXPECT_TRUE(modCommonDB::OpenDatabase().QuickCheck());
    EXPECT_EQ(Bytes(LatestPath()), latestBefore);
    EXPECT_EQ(Bytes(PreviousPath()), previousBefore);
    const QStringList entries = LogEntries();
    ASSERT_EQ(entries.size(), 1) << ReadLog().toStdString();
    EXPECT_TRUE(entries.front().startsWith(c.message)) << entries.front().toStdString();
    EXPECT_EQ(entries.front().count(QStringLiteral("is damaged and was not used")), c.damagedNotes)
        << entries.front().toStdString();
}

const QString kLatestUsed = QStringLiteral("Could not find your database, a latest Database is being used.");
const QString kNewUsed = QStringLiteral("Could not find your database, a new Database is being used.");
const QString kPreviousUsed =
    QStringLiteral("Could not find your database, a previous Database is being used.");
const QString kEmptyPreviousUsed =
    QStringLiteral("Your database was empty, a previous Database is being used.");

INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedBackups,
    ::testing::Values(BackupCase{"GarbageLatestGivesThePrevious", false, Backup::Garbage, Backup::Good,
                                 "Previous", kPreviousUsed, 1},
                      BackupCase{"DamagedLatestGivesThePrevious", false, Backup::Damaged, Backup::Good,
                                 "Previous", kPreviousUsed, 1},
                      BackupCase{"BothDamagedGiveTheMaster", false, Backup::Damaged, Backup::Garbage,
                                 "My Album", kNewUsed, 2},
                      BackupCase{"NoLatestGivesThePrevious", false, Backup::Missing, Backup::Good, "Previous",
                                 kPreviousUsed, 0},
                      BackupCase{"EmptyMainGetsThePrevious", true, Backup::Garbage, Backup::Good, "Previous",
                                 kEmptyPreviousUsed, 1},
                      BackupCase{"EmptyMainIsKeptWhenNoBackupIsGood", true, Backup::Damaged, Backup::Missing,
                                 "Main",
                                 QStringLiteral("Your database was empty, but no backup could be used."), 1}),
    [](const ::testing::TestParamInfo<BackupCase>& info) { return std::string(info.param.name); });

// What killed runs left beside the main file and the backups under the programs' mark (a
// replacement, a trial copy, the rotation's copy) goes at the start, with the journals and logs the
// engine made beside such a copy; a marked copy that a live writer holds stays, with its journal,
// and so does everything without the mark. The main file is not touched.
TEST_F(FileSet, TheStartRemovesTheDeadMarkedCopiesWithTheirCompanions) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    const QByteArray before = Bytes(MainPath());
    const QString backups = Folder() + QStringLiteral("/BackupDB");
    ASSERT_TRUE(QDir().mkpath(backups));
    const QString dead = Folder() + QStringLiteral("/.TYPhotoAlbum.mdb.~TYwrite-d3AdX1");
    const QString live = Folder() + QStringLiteral("/.TYPhotoAlbum.mdb.~TYwrite-h3LdX1");
    const QStringList gone{dead,
                           dead + QStringLiteral("-journal"),
                           dead + QStringLiteral("-wal"),
                           dead + QStringLiteral("-shm"),
                           Folder() + QStringLiteral("/.TYPhotoAlbum.mdb.~TYwrite-0rphan-journal"),
                           backups + QStringLiteral("/.LatestTYPhotoAlbum.mdb.~TYwrite-c0pY01"),
                           backups + QStringLiteral("/.PreviousTYPhotoAlbum.mdb.~TYwrite-tR1al1"),
                           backups + QStringLiteral("/.PreviousTYPhotoAlbum.mdb.~TYwrite-tR1al1-journal")};
    const QStringList kept{live, live + QStringLiteral("-journal"),
                           // Another file's marked copy, and a companion that only looks like one.
                           Folder() + QStringLiteral("/.Other.mdb.~TYwrite-0th3r1"),
                           Folder() + QStringLiteral("/.Other.mdb.~TYwrite-0th3r2-journal"),
                           Folder() + QStringLiteral("/.TYPhotoAlbum.mdb.~TYwrite-0rphan-journal.txt")};
    for (const QString& f : gone + kept) WriteBytes(f, "left by a kill");
    const int holder = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    modMain::RecoverDatabase();
    ::close(holder);
    for (const QString& f : gone) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString& f : kept) EXPECT_EQ(Bytes(f), "left by a kill") << f.toStdString();
    EXPECT_EQ(Bytes(MainPath()), before);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

// The rotation at an exit, from each state the backup folder can be in: the new latest backup is
// made whole before any backup moves, and no whole backup is ever lost before a newer one is there.
class Rotation : public FileSet {
protected:
    static QString Backups() { return Folder() + QStringLiteral("/BackupDB"); }
    static void Rotate() {
        Globals::OpenDatabasePath = MainPath();
        modMain::RotateBackups();
    }
    // A backup is whole when it opens with the key and passes the check of every page.
    static bool Whole(const QString& path) {
        try {
            auto database = dao::Database::Open(path, true, true, dao::DatabaseKey());
            const bool whole = database->QuickCheck();
            database->Close();
            return whole;
        } catch (const ProgramError&) {
            return false;
        }
    }
    static int WholeBackups() { return int(Whole(LatestPath())) + int(Whole(PreviousPath())); }
    static QString Names() { return QDir(Backups()).entryList(QDir::Files | QDir::Hidden).join(' '); }
    // A run ended by a kill in its exit's rotation: in the copy, once the export is written and
    // before it is read back (a copy that takes seconds on a removable disk), or once the latest
    // has moved to the previous and before the copy takes the latest's name.
    enum class KillAt { InTheCopy, BeforeTheName };
    void KilledRotation(KillAt at) {
        InKilledChild([at] {
            if (at == KillAt::InTheCopy)
                dao::detail::SetAfterExport([](const QString&) { Die(); });
            else
                common::nameCalls.rename = [](const char*, const char*) -> int { Die(); };
            Rotate();
        });
    }
};

TEST_F(Rotation, FromEachStateTheNewLatestComesAndNoWholeBackupIsLostBeforeIt) {
    struct Case {
        const char* what;
        bool latest, previous, unfinished;
        const char* previousAfter;  // the album name the previous holds after the rotation
    };
    const Case cases[] = {
        {"latest and previous", true, true, false, "Latest"},
        {"previous only", false, true, false, "Previous"},
        {"previous and an unfinished copy", false, true, true, "Previous"},
        {"nothing", false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(Backups()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Backups()));
        BuildDatabase(MainPath(), QStringLiteral("Main"), true);
        if (c.latest) BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);
        if (c.previous) BuildDatabase(PreviousPath(), QStringLiteral("Previous"), true);
        const QByteArray previous = c.latest ? Bytes(LatestPath()) : Bytes(PreviousPath());
        if (c.unfinished)
            WriteBytes(Backups() + QStringLiteral("/.LatestTYPhotoAlbum.mdb.~TYwrite-uNf1n1"), "a cut copy");
        Rotate();
        EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("Main"));
        EXPECT_TRUE(Whole(LatestPath()));
        if (c.previousAfter) {
            EXPECT_EQ(AlbumName(PreviousPath()), QString::fromLatin1(c.previousAfter));
            EXPECT_EQ(Bytes(PreviousPath()), previous);
        } else {
            EXPECT_FALSE(QFile::exists(PreviousPath()));
        }
        EXPECT_EQ(testsupport::MarkedNamesIn(Backups()), QStringList()) << Names().toStdString();
    }
}

// Two runs in a row killed in the copy of their exit's backup keep both backups as they were;
// a kill after the latest moved keeps it as the previous, and a kill in the next copy keeps that
// one. After each step at least one whole backup is there, and the start-up's recovery of a lost
// main file takes the newest of them; the next orderly exit rotates as usual and clears what the
// kills left.
TEST_F(Rotation, KillsInsideTheRotationNeverLeaveLessThanOneWholeBackup) {
    ASSERT_TRUE(QDir().mkpath(Backups()));
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);
    BuildDatabase(PreviousPath(), QStringLiteral("Previous"), true);
    const QByteArray latest = Bytes(LatestPath()), previous = Bytes(PreviousPath());
    for (int kill = 1; kill <= 2; ++kill) {
        SCOPED_TRACE(kill);
        KilledRotation(KillAt::InTheCopy);
        EXPECT_EQ(Bytes(LatestPath()), latest);
        EXPECT_EQ(Bytes(PreviousPath()), previous);
        EXPECT_EQ(WholeBackups(), 2) << Names().toStdString();
    }
    KilledRotation(KillAt::BeforeTheName);
    EXPECT_FALSE(QFile::exists(LatestPath())) << Names().toStdString();
    EXPECT_EQ(Bytes(PreviousPath()), latest);
    EXPECT_EQ(WholeBackups(), 1);
    KilledRotation(KillAt::InTheCopy);
    EXPECT_EQ(Bytes(PreviousPath()), latest);
    EXPECT_EQ(WholeBackups(), 1) << Names().toStdString();

    // A lost main file now comes back from the previous backup, the newest there is.
    const QByteArray main = Bytes(MainPath());
    ASSERT_TRUE(QFile::rename(MainPath(), Folder() + QStringLiteral("/Main.kept")));
    RunDatabaseStep();
    EXPECT_EQ(OpenName(), QStringLiteral("Latest"));
    CloseEverything();
    QFile::remove(MainPath());
    ASSERT_TRUE(QFile::rename(Folder() + QStringLiteral("/Main.kept"), MainPath()));
    ASSERT_EQ(Bytes(MainPath()), main);

    Rotate();
    EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("Main"));
    EXPECT_EQ(Bytes(PreviousPath()), latest);
    EXPECT_EQ(testsupport::MarkedNamesIn(Backups()), QStringList()) << Names().toStdString();
}

// Small disks in the test process's own mount namespace: a read-only one and a full one. Root
// ignores file modes, so only a read-only disk shows what an installed program folder does.
class Mounted : public FileSet {
protected:
    std::vector<std::unique_ptr<testsupport::SmallDisk>> disks_;
    // A small disk on the folder, holding what it held; false, with the test skipped (failed
    // under CI), where none can be made.
    bool Disk(const QString& folder, qint64 bytes,
              testsupport::SmallDisk::Access access = testsupport::SmallDisk::Access::ReadWrite) {
        disks_.push_back(std::make_unique<testsupport::SmallDisk>(folder, bytes, access));
        const QString problem = disks_.back()->Problem();
        return problem.isEmpty() || testsupport::CannotRun(problem.toStdString(), __FILE__, __LINE__);
    }
    void TearDown() override {
        CloseEverything();
        disks_.clear();
        FileSet::TearDown();
    }
};

TEST_F(Mounted, AReadOnlyMasterFolderGivesAWorkingFirstStart) {
    const QString master = Folder() + QStringLiteral("/MasterDB");
    if (!Disk(master, testsupport::TmpfsRoomOfFolder(master) + 64 * 1024,
              testsupport::SmallDisk::Access::ReadOnly))
        return;
    ASSERT_FALSE(QFile(master + QStringLiteral("/probe")).open(QIODevice::WriteOnly));

    RunDatabaseStep();
    EXPECT_TRUE(Globals::DatabaseOpen);
    EXPECT_EQ(OpenName(), QStringLiteral("My Album"));
    EXPECT_EQ(LogEntries(), QStringList{kNewUsed});
}

TEST_F(Mounted, AFullDiskDuringTheBackupCopyIs3026AndLeavesNoHalfBackup) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    const QString backups = Folder() + QStringLiteral("/BackupDB");
    ASSERT_TRUE(QDir().mkpath(backups));
    if (!Disk(backups, 8 * 1024)) return;
    ASSERT_GT(QFileInfo(MainPath()).size(), 8 * 1024);
    Globals::OpenDatabasePath = MainPath();
    int32_t error = 0;
    try {
        modMain::RotateBackups();
    } catch (const ProgramError& e) {
        error = e.Number;
    }
    EXPECT_EQ(error, ErrNo::DiskFull);
    EXPECT_TRUE(QDir(backups).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(backups).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Main"));
}

}  // namespace
