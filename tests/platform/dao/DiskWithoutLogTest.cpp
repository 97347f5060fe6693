// The write-ahead log only where the disk keeps it: an album file on a FAT disk mounted through
// FUSE keeps its rollback journal, and its edits, through a close and the next open; on a local
// disk it takes the log at its first write.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <optional>

#include "DaoFixture.h"
#include "ForkedChild.h"
#include "NoRoom.h"
#include "ToolsNeeded.h"
#include "platform/dao/DaoInternal.h"

using namespace daotest;

namespace {

QByteArray JournalMode(dao::Database& db) {
    sqlite3_stmt* s = nullptr;
    QByteArray mode;
    if (sqlite3_prepare_v2(dao::detail::RawHandle(db), "PRAGMA main.journal_mode", -1, &s, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        mode = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return mode;
}

class DiskWithoutLog : public DaoTest {
protected:
    // Mounts the case's FAT disk on the folder "fat"; false, told as a case that cannot run here,
    // where the disk cannot be made.
    bool MountFat() {
        fat_.emplace(dir_.filePath(QStringLiteral("fat")));
        if (fat_->Problem().isEmpty()) return true;
        testsupport::CannotRun(fat_->Problem().toStdString(), __FILE__, __LINE__);
        return false;
    }
    std::optional<testsupport::FatDisk> fat_;

    // Mounts a disk of that kind on the folder `name`; empty, told as a case that cannot run here,
    // where the disk cannot be made.
    std::unique_ptr<testsupport::FuseDisk> MountDisk(testsupport::FuseDisk::Kind kind, const QString& name) {
        auto disk = std::make_unique<testsupport::FuseDisk>(kind, dir_.filePath(name));
        if (disk->Problem().isEmpty()) return disk;
        testsupport::CannotRun(disk->Problem().toStdString(), __FILE__, __LINE__);
        return nullptr;
    }

    // Makes a file in `folder`, adds rows in two opens, and reads them back; returns the journal
    // mode of the open that wrote them.
    QByteArray WriteAndReadBack(const QString& folder, int rows) {
        const QString path = folder + QStringLiteral("/Album.mdb");
        Make(path)->Close();
        QByteArray mode;
        for (int open = 0; open < 2; ++open) {
            auto db = dao::Database::Open(path, true, false, kKey);
            auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
            for (int i = 0; i < rows; ++i) AddRow(*rs, {{"Name", QStringLiteral("row %1").arg(i)}});
            mode = JournalMode(*db);
            rs->Close();
            db->Close();
        }
        for (const QString& suffix : dao::CompanionSuffixes())
            EXPECT_FALSE(QFile::exists(path + suffix)) << suffix.toStdString();
        auto db = dao::Database::Open(path, true, true, kKey);
        EXPECT_TRUE(db->QuickCheck());
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        EXPECT_EQ(rs->RecordCount(), 2 * rows);
        return mode;
    }

    // Many rows in several opens: the file grows by many pages, pages are read back and rewritten
    // between the writes that grow it, and every row is there after each reopen. FAT mounted through
    // FUSE misplaces a write that goes back within a cluster or starts at the end of the file.
    void KeepsHundredsOfRowsThroughGrowthAndReopens(const QString& folder) {
        const QString path = folder + QStringLiteral("/Album.mdb");
        Make(path)->Close();
        const QString notes(300, QLatin1Char('n'));
        int rows = 0;
        for (int open = 0; open < 3; ++open) {
            auto db = dao::Database::Open(path, true, false, kKey);
            auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
            for (int i = 0; i < 150; ++i, ++rows)
                AddRow(*rs,
                       {{"Name", QStringLiteral("row %1").arg(rows)}, {"Ordinal", rows}, {"Notes", notes}});
            rs->Close();
            db->Close();
            auto check = dao::Database::Open(path, true, true, kKey);
            ASSERT_TRUE(check->QuickCheck()) << "after open " << open;
            auto all = check->OpenRecordset(QStringLiteral("tblThing"));
            ASSERT_EQ(all->RecordCount(), rows) << "after open " << open;
        }
        EXPECT_GT(QFileInfo(path).size(), qint64(100) * 1024);
    }
};

TEST_F(DiskWithoutLog, AFuseFatDiskKeepsTheRollbackJournalAndEveryRow) {
    if (!MountFat()) return;
    const testsupport::FatDisk& fat = *fat_;
    EXPECT_FALSE(dao::detail::DiskKeepsLog(fat.Path() + QStringLiteral("/Album.mdb")));
    EXPECT_EQ(WriteAndReadBack(fat.Path(), 3), QByteArray("delete"));
}

TEST_F(DiskWithoutLog, AFuseFatDiskKeepsHundredsOfRowsThroughGrowthAndReopens) {
    if (!MountFat()) return;
    KeepsHundredsOfRowsThroughGrowthAndReopens(fat_->Path());
}

struct RemovableDisk {
    testsupport::FuseDisk::Kind Kind;
    const char* Name;
};
const RemovableDisk kRemovableDisks[] = {{testsupport::FuseDisk::Kind::Ntfs, "ntfs"},
                                         {testsupport::FuseDisk::Kind::Exfat, "exfat"}};

// NTFS through ntfs-3g and exFAT through exfat-fuse, as a desktop mounts a USB stick: the file
// keeps its rollback journal there, and every row through growth and reopens.
TEST_F(DiskWithoutLog, RemovableDisksThroughFuseKeepTheJournalAndEveryRowThroughGrowthAndReopens) {
    for (const RemovableDisk& kind : kRemovableDisks) {
        SCOPED_TRACE(kind.Name);
        const auto disk = MountDisk(kind.Kind, QString::fromLatin1(kind.Name));
        if (!disk) return;
        EXPECT_FALSE(dao::detail::DiskKeepsLog(disk->Path() + QStringLiteral("/Album.mdb")));
        KeepsHundredsOfRowsThroughGrowthAndReopens(disk->Path());
        ASSERT_TRUE(QFile::remove(disk->Path() + QStringLiteral("/Album.mdb")));
        EXPECT_EQ(WriteAndReadBack(disk->Path(), 3), QByteArray("delete"));
    }
}

// The descriptors of this process open on the file.
int DescriptorsOn(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == target) ++count;
    return count;
}

// Only the disk whose driver misplaces positions (fusefat) is read and written through a
// descriptor for each access, with one more descriptor held for the engine's locks; NTFS and
// exFAT through FUSE, and a local disk, are read through the engine's own descriptor alone (each
// access through a descriptor of its own made a start there three to eight times as slow).
TEST_F(DiskWithoutLog, OnlyFuseFatHasADescriptorForEachAccess) {
    using Kind = testsupport::FuseDisk::Kind;
    struct Case {
        std::optional<Kind> Disk;  // none: the local disk
        const char* Name;
        bool EachAccess;
    };
    // The descriptors the layer holds on a file of a local disk; the descriptor for the engine's
    // locks comes on top of them.
    int plain = -1;
    for (const Case& c : {Case{std::nullopt, "local", false}, Case{Kind::Fat, "fat", true},
                          Case{Kind::Ntfs, "ntfs", false}, Case{Kind::Exfat, "exfat", false}}) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<testsupport::FuseDisk> disk;
        QString folder = dir_.filePath(QString::fromLatin1(c.Name));
        if (c.Disk) {
            disk = MountDisk(*c.Disk, QString::fromLatin1(c.Name));
            if (!disk) return;
        } else {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        const QString path = folder + QStringLiteral("/Album.mdb");
        Make(path)->Close();
        EXPECT_EQ(dao::detail::DescriptorForEachAccess(QFile::encodeName(path).constData()), c.EachAccess);
        auto db = dao::Database::Open(path, true, false, kKey);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("one")}});
        if (!c.Disk) plain = DescriptorsOn(path);
        EXPECT_EQ(DescriptorsOn(path), plain + (c.EachAccess ? 1 : 0));
        rs->Close();
        db->Close();
    }
}

// The mount table's type of a FUSE disk: only a driver of a block device that names no subtype,
// as ntfs-3g and exfat-fuse are listed, is trusted with the file's positions; fusefat, a driver
// that names another subtype, and a plain "fuse" (ntfs-3g on an image file) are not known.
TEST(FuseDriver, OnlyADriverListedAsFuseblkIsTrustedWithPositions) {
    const std::pair<const char*, bool> cases[] = {{"fuseblk", true},          {"fuse.fusefat", false},
                                                  {"fuseblk.fusefat", false}, {"fuse", false},
                                                  {"fuse.sshfs", false},      {"", false}};
    for (const auto& [type, trusted] : cases)
        EXPECT_EQ(dao::detail::FuseDriverKeepsPositions(type), trusted) << type;
}

// There each access has a descriptor of its own, and its close gives up every lock the process
// holds on the file: after writes, another process still finds the engine's lock on the file.
TEST_F(DiskWithoutLog, AFuseFatDiskKeepsTheEnginesLockThroughItsAccesses) {
    if (!MountFat()) return;
    const testsupport::FatDisk& fat = *fat_;
    const QString path = fat.Path() + QStringLiteral("/Album.mdb");
    Make(path)->Close();
    auto db = dao::Database::Open(path, true, false, kKey);
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    for (int i = 0; i < 20; ++i) AddRow(*rs, {{"Name", QStringLiteral("row %1").arg(i)}});
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The engine's shared bytes, asked for writing: any lock on them is in the way.
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        struct flock l {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        l.l_start = 0x40000002;
        l.l_len = 510;
        _exit(fd >= 0 && ::fcntl(fd, F_GETLK, &l) == 0 && l.l_type != F_UNLCK ? 0 : 1);
    }
    const auto status =
        testsupport::WaitForChild(child, "the check of the lock", testsupport::ChildDeadline());
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    rs->Close();
    db->Close();
}

TEST_F(DiskWithoutLog, ALocalDiskKeepsTheLog) {
    EXPECT_TRUE(dao::detail::DiskKeepsLog(path_));
    EXPECT_EQ(WriteAndReadBack(dir_.path(), 3), QByteArray("wal"));
}

// A file left in log mode that opens on a disk without the log returns to its rollback journal
// at once, with the work its log held.
TEST_F(DiskWithoutLog, AFileLeftInLogModeReturnsToTheJournalWhereTheDiskLacksTheLog) {
    {
        auto db = Make();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("logged")}});
        ASSERT_EQ(JournalMode(*db), QByteArray("wal"));
        rs->Close();
        // Left in log mode, as a run that ended part-way leaves it.
        ASSERT_EQ(sqlite3_exec(dao::detail::RawHandle(*db), "PRAGMA main.wal_checkpoint(TRUNCATE)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        db->impl()->C->Wal = false;
        db->Close();
    }
    const auto previous = dao::detail::SetLogProbe([](const QString&) { return false; });
    {
        auto db = Reopen();
        EXPECT_EQ(JournalMode(*db), QByteArray("delete"));
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("journalled")}});
        EXPECT_EQ(JournalMode(*db), QByteArray("delete"));
        EXPECT_EQ(rs->RecordCount(), 2);
    }
    dao::detail::SetLogProbe(previous);
}

// A file left in log mode with work in its log, brought onto a FAT disk mounted through FUSE (a
// user copied the album folder onto a memory card, say): its first open there plays the log into
// the file, sets the file's size again (which that disk refuses when the size does not change),
// and returns it to the rollback journal with every row.
TEST_F(DiskWithoutLog, AFileWithWorkInItsLogOpensOnAFuseFatDiskWithEveryRow) {
    if (!MountFat()) return;
    const testsupport::FatDisk& fat = *fat_;
    const QString copy = fat.Path() + QStringLiteral("/Album.mdb");
    {
        auto db = Make();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        for (int i = 0; i < 20; ++i) AddRow(*rs, {{"Name", QStringLiteral("logged %1").arg(i)}});
        ASSERT_EQ(JournalMode(*db), QByteArray("wal"));
        ASSERT_GT(QFileInfo(path_ + QStringLiteral("-wal")).size(), 0);
        for (const QString& suffix : {QString(), QStringLiteral("-wal")})
            ASSERT_TRUE(QFile::copy(path_ + suffix, copy + suffix)) << suffix.toStdString();
        rs->Close();
    }
    {
        auto db = dao::Database::Open(copy, true, false, kKey);
        EXPECT_EQ(JournalMode(*db), QByteArray("delete"));
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        EXPECT_EQ(rs->RecordCount(), 20);
        AddRow(*rs, {{"Name", QStringLiteral("journalled")}});
        rs->Close();
        db->Close();
    }
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-wal")));
    auto db = dao::Database::Open(copy, true, true, kKey);
    EXPECT_TRUE(db->QuickCheck());
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("tblThing"))->RecordCount(), 21);
}

}  // namespace
