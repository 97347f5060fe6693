// Some disks answer a write that finds no room with EPERM or EIO instead of ENOSPC (FAT through
// FUSE answers EPERM). The layer tells such a failed write of the engine as a full disk where the
// disk of the file written (the open file, or the copy an export writes) has no room left, read
// when the write failed; any other failure as before.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <string>

#include "DaoFixture.h"
#include "EngineCalls.h"
#include "platform/common/WholeFile.h"
#include "platform/dao/DaoInternal.h"

using namespace daotest;

namespace {

// The folder whose disk has no room left; the folder whose files' writes are refused, and how.
std::string gFullFolder;
std::string gRefusedFolder;
int gWriteFailure = 0;

bool Within(const std::string& path, const std::string& folder) {
    return !folder.empty() && path.compare(0, folder.size() + 1, folder + '/') == 0;
}

int ReadRoom(const char* folder, struct statvfs* room) {
    *room = {};
    room->f_blocks = 1000;
    room->f_bsize = room->f_frsize = 4096;
    room->f_bavail = Within(std::string(folder) + "/x", gFullFolder) ? 0 : 500;
    return 0;
}

// The engine's writes, through the system calls of its own file code: a write into a file of the
// refused folder fails with the disk's answer.
sqlite3_syscall_ptr gRealWrite = nullptr;
sqlite3_syscall_ptr gRealPwrite = nullptr;

bool Refused(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0 || !Within(std::string(target, size_t(n)), gRefusedFolder)) return false;
    errno = gWriteFailure;
    return true;
}
ssize_t Write(int fd, const void* data, size_t bytes) {
    if (Refused(fd)) return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(gRealWrite)(fd, data, bytes);
}
ssize_t Pwrite64(int fd, const void* data, size_t bytes, off_t at) {
    if (Refused(fd)) return -1;
    return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(gRealPwrite)(fd, data, bytes, at);
}

class NoRoomError : public DaoTest {
protected:
    common::RoomCalls savedRoom_;

    void SetUp() override {
        DaoTest::SetUp();
        gRealWrite = ReplaceEngineCall("write", reinterpret_cast<sqlite3_syscall_ptr>(Write));
        gRealPwrite = ReplaceEngineCall("pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(Pwrite64));
        ASSERT_NE(gRealWrite, nullptr);
        ASSERT_NE(gRealPwrite, nullptr);
        savedRoom_ = common::roomCalls;
        common::roomCalls.readRoom = ReadRoom;
    }
    void TearDown() override {
        gFullFolder.clear();
        gRefusedFolder.clear();
        RestoreEngineCalls({"write", "pwrite64"});
        common::roomCalls = savedRoom_;
    }
};

struct Failure {
    int32_t Number = 0;
    QString Description;
};
Failure FailureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramError& e) {
        return {e.Number, e.Description};
    }
    return {};
}

const QString kFull = QStringLiteral("Not enough space on disk.");
const QString kDiskError = QStringLiteral("Disk or network error.");

// An edit of the open file, and a copy into another folder (the export a backup and a compaction
// make), whose writes the disk refuses.
TEST_F(NoRoomError, AWriteRefusedWithPermissionOrInputOutputErrorOnAFullDiskIsADiskFull) {
    enum class Full { FilesFolder, OtherFolder, None };
    const struct {
        const char* what;
        bool copy;  // the write is the copy's, else the edit's
        int refusal;
        Full full;
        int32_t number;
        QString description;
    } cases[] = {
        {"an edit refused with EPERM on a full disk", false, EPERM, Full::FilesFolder, 3026, kFull},
        {"an edit refused with EIO on a full disk", false, EIO, Full::FilesFolder, 3026, kFull},
        {"an edit refused with EPERM with room left", false, EPERM, Full::None, 3043, kDiskError},
        {"an edit refused with EACCES on a full disk", false, EACCES, Full::FilesFolder, 3043, kDiskError},
        {"a copy refused with EPERM on its full disk", true, EPERM, Full::FilesFolder, 3026, kFull},
        {"a copy refused with EIO on its full disk", true, EIO, Full::FilesFolder, 3026, kFull},
        {"a copy refused with EPERM where another disk is full", true, EPERM, Full::OtherFolder, 3043,
         kDiskError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = PathIn(c.copy ? "copies" : "album");
        const QString other = PathIn("elsewhere");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(other));
        const QString source = (c.copy ? PathIn("Source.mdb") : folder + QStringLiteral("/Album.mdb"));
        const QString copy = folder + QStringLiteral("/Copy.mdb");
        auto db = Make(source);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("before")}});
        if (c.copy) db->Close();

        gWriteFailure = c.refusal;
        gRefusedFolder = QFile::encodeName(folder).toStdString();
        if (c.full != Full::None)
            gFullFolder = QFile::encodeName(c.full == Full::OtherFolder ? other : folder).toStdString();
        const Failure failure = FailureOf([&] {
            if (c.copy) {
                dao::Database::Compact(source, copy, kKey);
            } else {
                AddRow(*rs, {{"Name", QStringLiteral("after")}});
            }
        });
        gFullFolder.clear();
        gRefusedFolder.clear();
        EXPECT_EQ(failure.Number, c.number);
        EXPECT_EQ(failure.Description.toStdString(), c.description.toStdString());
        if (c.copy) {
            EXPECT_FALSE(QFileInfo::exists(copy));
        }
        rs.reset();
        if (!c.copy) db->Close();
        db.reset();
        QDir(folder).removeRecursively();
        QFile::remove(source);
    }
}

}  // namespace
