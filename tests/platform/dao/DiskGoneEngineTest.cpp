// A disk that went away (a pulled stick, a dropped share: its FUSE driver ended) under the engine:
// every failure the layer raises for it is told in the disk's words ("The disk of the folder '…'
// cannot be reached (…)."), from the failed call's own errno, even where the folder is still
// answered from the kernel's cache (as fusefat answers for up to a second after its driver
// ended); never as a read-only database, a damaged file or a file another program removed. The
// engine's system calls are planted through its own table of them: a call on a file of the gone
// folder fails with the disk's errno while the folder itself still answers.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "DaoFixture.h"
#include "EngineCalls.h"
#include "GoneDiskLookUps.h"
#include "platform/dao/BackupCopy.h"
#include "platform/dao/DaoInternal.h"

using namespace daotest;

namespace {

// The folder whose files' calls fail, and with what errno.
std::string gGoneFolder;
int gGoneErrno = 0;

bool Within(const std::string& path) {
    return !gGoneFolder.empty() && path.compare(0, gGoneFolder.size() + 1, gGoneFolder + '/') == 0;
}

bool GoneFd(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0 || !Within(std::string(target, size_t(n)))) return false;
    errno = gGoneErrno;
    return true;
}

sqlite3_syscall_ptr gRealPread = nullptr;
sqlite3_syscall_ptr gRealPwrite = nullptr;
sqlite3_syscall_ptr gRealStat = nullptr;

ssize_t Pread64(int fd, void* data, size_t bytes, off_t at) {
    if (GoneFd(fd)) return -1;
    return reinterpret_cast<ssize_t (*)(int, void*, size_t, off_t)>(gRealPread)(fd, data, bytes, at);
}
ssize_t Pwrite64(int fd, const void* data, size_t bytes, off_t at) {
    if (GoneFd(fd)) return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(gRealPwrite)(fd, data, bytes, at);
}
// The engine's look-up of a path (whether its file moved): the file's own, fails as its calls do.
int Stat(const char* path, struct stat* st) {
    if (Within(path)) {
        errno = gGoneErrno;
        return -1;
    }
    return reinterpret_cast<int (*)(const char*, struct stat*)>(gRealStat)(path, st);
}

class DiskGoneEngine : public DaoTest {
protected:
    sqlite3_vfs* unix_ = nullptr;
    std::function<bool(const QString&)> probe_;

    void SetUp() override {
        DaoTest::SetUp();
        // The files keep their rollback journal, as on a disk in user space (a stick through FUSE).
        probe_ = dao::detail::SetLogProbe([](const QString&) { return false; });
        unix_ = sqlite3_vfs_find("unix");
        ASSERT_NE(unix_, nullptr);
        gRealPread = ReplaceEngineCall("pread64", reinterpret_cast<sqlite3_syscall_ptr>(Pread64));
        gRealPwrite = ReplaceEngineCall("pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(Pwrite64));
        gRealStat = ReplaceEngineCall("stat", reinterpret_cast<sqlite3_syscall_ptr>(Stat));
        ASSERT_NE(gRealPread, nullptr);
        ASSERT_NE(gRealPwrite, nullptr);
        ASSERT_NE(gRealStat, nullptr);
    }
    void TearDown() override {
        dao::detail::SetLogProbe(probe_);
        gGoneFolder.clear();
        dao::detail::SetAfterExport({});
        RestoreEngineCalls({"pread64", "pwrite64", "stat"});
    }

    // The disk of the folder goes away for the engine's calls on its files: `err` from now on.
    static void Pull(const QString& folder, int err) {
        gGoneErrno = err;
        gGoneFolder = QFile::encodeName(QDir(folder).absolutePath()).toStdString();
    }

    // A file of some pages: the engine's cache does not hold them all after an open.
    std::unique_ptr<dao::Database> MakeFilled(const QString& path) {
        auto db = Make(path);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        dao::Transaction t(*db);
        for (int i = 0; i < 300; ++i)
            AddRow(*rs,
                   {{"Name", QStringLiteral("row %1").arg(i)}, {"Notes", QString(400, QLatin1Char('n'))}});
        t.Commit();
        rs.reset();
        return db;
    }
};

struct Failure {
    int32_t Number = 0;
    std::string Description;
};
Failure FailureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramError& e) {
        return {e.Number, e.Description.toStdString()};
    }
    return {};
}

std::string Gone(const QString& folder, const char* why) {
    return "The disk of the folder '" + QDir(folder).absolutePath().toStdString() + "' cannot be reached (" +
           why + ").";
}

// An edit of the open file and a compaction whose reads or writes fail since the disk cannot be
// reached: 3043 in the disk's words for each of the three errnos that say so, not "Disk or network
// error.".
TEST_F(DiskGoneEngine, AnEditOrACompactOnAGoneDiskIsToldInTheDisksWords) {
    const struct {
        const char* what;
        bool compact;
        int err;
        const char* why;
    } cases[] = {
        {"an edit, ENOTCONN", false, ENOTCONN, "transport endpoint is not connected"},
        {"an edit, EIO", false, EIO, "the disk reported an input/output error"},
        {"a compaction, ENOTCONN", true, ENOTCONN, "transport endpoint is not connected"},
        {"a compaction, ENODEV", true, ENODEV, "no such device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = PathIn("stick");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString album = folder + QStringLiteral("/Album.mdb");
        auto db = MakeFilled(album);
        if (c.compact) db->Close();
        Pull(folder, c.err);
        const Failure failure = FailureOf([&] {
            if (c.compact) {
                dao::Database::Compact(album, folder + QStringLiteral("/Compacted.mdb"), kKey);
            } else {
                auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
                for (int i = 0; i < 50; ++i) AddRow(*rs, {{"Name", QStringLiteral("after")}});
            }
        });
        gGoneFolder.clear();
        EXPECT_EQ(failure.Number, 3043);
        EXPECT_EQ(failure.Description, Gone(folder, c.why));
        try {
            db.reset();
        } catch (...) {
        }
        QDir(folder).removeRecursively();
    }
}

// The engine refuses a write as "the database moved" where it cannot look up the file's path at
// the write's start: where that look-up failed since the disk cannot be reached, it is the disk
// (3043, its words), not a read-only database; a file that really went from its path keeps 3027.
TEST_F(DiskGoneEngine, AWriteWhosePathCannotBeLookedUpOnAGoneDiskIsNoReadOnlyDatabase) {
    const struct {
        int err;
        int32_t number;
        const char* why;  // nullptr: the engine's read-only words
    } cases[] = {
        {ENOTCONN, 3043, "transport endpoint is not connected"},
        {EIO, 3043, "the disk reported an input/output error"},
        {ENODEV, 3043, "no such device"},
        {ENOENT, 3027, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.err));
        const QString folder = PathIn("stick");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The first write of this open: the engine opens the file's journal for it, and asks first
        // whether the file is still where it was.
        MakeFilled(folder + QStringLiteral("/Album.mdb"))->Close();
        auto db = dao::Database::Open(folder + QStringLiteral("/Album.mdb"), true, false, kKey);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        // Only the look-up of the path fails: the engine asks it before it writes.
        gGoneErrno = c.err;
        gGoneFolder = QFile::encodeName(folder).toStdString();
        sqlite3_syscall_ptr pread = unix_->xGetSystemCall(unix_, "pread64");
        sqlite3_syscall_ptr pwrite = unix_->xGetSystemCall(unix_, "pwrite64");
        unix_->xSetSystemCall(unix_, "pread64", gRealPread);
        unix_->xSetSystemCall(unix_, "pwrite64", gRealPwrite);
        const Failure failure = FailureOf([&] { AddRow(*rs, {{"Name", QStringLiteral("after")}}); });
        unix_->xSetSystemCall(unix_, "pread64", pread);
        unix_->xSetSystemCall(unix_, "pwrite64", pwrite);
        gGoneFolder.clear();
        EXPECT_EQ(failure.Number, c.number);
        EXPECT_EQ(failure.Description, c.why
                                           ? Gone(folder, c.why)
                                           : std::string("Cannot update. Database or object is read-only."));
        rs.reset();
        try {
            db.reset();
        } catch (...) {
        }
        QDir(folder).removeRecursively();
    }
}

// The quick check of every page that a checked copy and a start's inspection run: a check that
// cannot be read since the disk cannot be reached says so, in the disk's words; the file is never
// called damaged for it.
TEST_F(DiskGoneEngine, AQuickCheckThatCannotBeReadOnAGoneDiskIsNoDamage) {
    const QString folder = PathIn("stick");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString album = folder + QStringLiteral("/Album.mdb");
    MakeFilled(album)->Close();
    const QString saved = PathIn("Saved.mdb");
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "a checked copy of the open file" : "the check of the open file");
        auto db = dao::Database::Open(album, true, false, kKey);
        Pull(folder, ENOTCONN);
        const Failure failure = FailureOf([&] {
            if (copy) {
                dao::CopyDatabase(*db, saved, kKey);
            } else {
                db->QuickCheck();
            }
        });
        gGoneFolder.clear();
        EXPECT_EQ(failure.Number, 3043);
        EXPECT_EQ(failure.Description, Gone(folder, "transport endpoint is not connected"));
        EXPECT_FALSE(QFileInfo::exists(saved));
        try {
            db.reset();
        } catch (...) {
        }
    }
}

// A copy (the backup at exit) whose disk went away while it was made, while its folder is still
// answered from the cache: the reason is the failed call's own errno, the engine's or the held
// file's own look-up, never "another program removed the file".
TEST_F(DiskGoneEngine, ACopyCutByAGoneDiskWhoseFolderStillAnswersTellsTheDisk) {
    MakeFilled(path_)->Close();
    const QString backups = PathIn("BackupDB");
    ASSERT_TRUE(QDir().mkpath(backups));
    const QString latest = backups + QStringLiteral("/LatestAlbum.mdb");
    const std::string said = "3051 Cannot create the file '" + latest.toStdString() + "'. " +
                             Gone(backups, "transport endpoint is not connected");
    const auto copied = [&] {
        try {
            dao::HeldCopy copy(path_, latest, kKey, dao::CopyCheck::Export);
            copy.Name(latest, true);
        } catch (const ProgramError& e) {
            return QString::number(e.Number).toStdString() + ' ' + e.Description.toStdString();
        }
        return std::string("no failure");
    };
    {
        SCOPED_TRACE("the engine's writes into the copy fail");
        Pull(backups, ENOTCONN);
        EXPECT_EQ(copied(), said);
        gGoneFolder.clear();
    }
    {
        SCOPED_TRACE("the copy's read-back fails, and so does the held file's own look-up");
        std::optional<testsupport::GoneDiskLookUps> gone;
        dao::detail::SetAfterExport([&](const QString& file) {
            // What the read-back finds is no database; the file's own calls fail from now on.
            const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const QByteArray zeros(4096, '\0');
            ASSERT_EQ(::pwrite(fd, zeros.constData(), size_t(zeros.size()), 0), zeros.size());
            ::close(fd);
            gone.emplace(ENOTCONN);
        });
        EXPECT_EQ(copied(), said);
        dao::detail::SetAfterExport({});
        gone.reset();
    }
    {
        SCOPED_TRACE("the copy is made, and the held file's own look-up fails as it takes its name");
        std::string failed = "no failure";
        try {
            dao::HeldCopy copy(path_, latest, kKey, dao::CopyCheck::Export);
            const testsupport::GoneDiskLookUps gone(ENOTCONN);
            copy.Name(latest, true);
        } catch (const ProgramError& e) {
            failed = QString::number(e.Number).toStdString() + ' ' + e.Description.toStdString();
        }
        EXPECT_EQ(failed, said);
    }
    EXPECT_FALSE(QFileInfo::exists(latest));
}

}  // namespace
