// The ways a test makes a write find no room, tried with real writes: the small disk fills at
// its size, starts with what its folder held and leaves the folder as it was, takes no writes
// when read-only, and is never mounted where the machine would keep it; the file-size limit
// fails a write with EFBIG and goes with its scope; the forked child runs under either and sends
// back what its checks found. The FAT disk through FUSE is case-blind, renames only plainly, has
// no hard links, and goes with its object or with a test killed while it holds it: no file
// system left running, nothing left mounted.

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <vector>

#include "NoRoom.h"
#include "ShortFolder.h"
#include "ToolsNeeded.h"

namespace {

using testsupport::FatDisk;
using testsupport::LimitedFileSize;
using testsupport::NoRoom;
using testsupport::SmallDisk;
using testsupport::TmpfsRoomOfFile;
using testsupport::TmpfsRoomOfFolder;

// Writes a new file of that many bytes: the errno of the first write or close that failed, else 0.
int WriteFile(const QString& path, qint64 bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return errno;
    const std::vector<char> block(4096, 'x');
    for (qint64 done = 0; done < bytes;) {
        const ssize_t n =
            ::write(fd, block.data(), size_t(std::min<qint64>(bytes - done, qint64(block.size()))));
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return error;
        }
        done += n;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
}

bool WriteText(const QString& path, const QByteArray& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Whether the process's mount table (a /proc/PID/mounts) lists something mounted on the folder.
bool MountedIn(const QString& table, const QString& folder) {
    QFile mounts(table);
    if (!mounts.open(QIODevice::ReadOnly)) return false;
    return mounts.readAll().contains(" " + QFile::encodeName(folder) + " ");
}
bool MountedHere(const QString& folder) { return MountedIn(QStringLiteral("/proc/self/mounts"), folder); }
// The process that started the tests stays where the machine's mounts are.
bool MountedOnTheMachine(const QString& folder) {
    return MountedIn(QStringLiteral("/proc/%1/mounts").arg(::getppid()), folder);
}

TEST(SmallDiskTest, HoldsWhatItsRoomSaysAndIsMountedOnlyForThisProcessWhileItLasts) {
    const qint64 page = TmpfsRoomOfFile(1);
    ASSERT_GE(page, 4096);
    const struct {
        const char* what;
        qint64 room;     // the disk's size: the room of a file of that many bytes
        qint64 written;  // the file written on it
        int error;
    } cases[] = {
        {"a file of the room's size", 10000, 10000, 0},
        {"a file of the room's whole pages", 10000, TmpfsRoomOfFile(10000), 0},
        {"a byte past the room's pages", 10000, TmpfsRoomOfFile(10000) + 1, ENOSPC},
        {"a page past the room", 3 * page, 4 * page, ENOSPC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString path;
        {
            const SmallDisk disk(TmpfsRoomOfFile(c.room));
            if (!disk.Problem().isEmpty()) {
                testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
                return;
            }
            path = disk.Path();
            EXPECT_TRUE(MountedHere(path));
            EXPECT_FALSE(MountedOnTheMachine(path)) << "the disk is on the machine's mounts";
            EXPECT_EQ(WriteFile(path + QStringLiteral("/file"), c.written), c.error);
        }
        EXPECT_FALSE(MountedHere(path));
        EXPECT_FALSE(QFileInfo::exists(path));
    }
}

TEST(SmallDiskTest, ABiggerDiskTakesWhatTheSmallerOneRefused) {
    const qint64 page = TmpfsRoomOfFile(1);
    SmallDisk disk(page);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    const QString file = disk.Path() + QStringLiteral("/file");
    EXPECT_EQ(WriteFile(file, 3 * page), ENOSPC);
    ASSERT_TRUE(disk.Resize(disk.Used() + 3 * page));
    EXPECT_EQ(WriteFile(file, 3 * page), 0);
    EXPECT_EQ(disk.Used(), 3 * page);
}

TEST(SmallDiskTest, StartsWithWhatTheFolderHeldAndLeavesTheFolderAsItWas) {
    QTemporaryDir root{testsupport::PictureFolderTemplate(QStringLiteral("ty-room"))};
    const QString folder = root.path() + QStringLiteral("/docs");
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inner")));
    ASSERT_TRUE(WriteText(folder + QStringLiteral("/a.txt"), "the user's own file"));
    ASSERT_TRUE(WriteText(folder + QStringLiteral("/inner/.hidden"), "hidden"));
    const qint64 room = 8 * TmpfsRoomOfFile(1);
    {
        const SmallDisk disk(folder, TmpfsRoomOfFolder(folder) + room);
        if (!disk.Problem().isEmpty()) {
            testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
            return;
        }
        EXPECT_TRUE(MountedHere(folder));
        EXPECT_EQ(ReadFile(folder + QStringLiteral("/a.txt")), QByteArray("the user's own file"));
        EXPECT_EQ(ReadFile(folder + QStringLiteral("/inner/.hidden")), QByteArray("hidden"));
        // The room asked for is there, and not much more.
        EXPECT_EQ(WriteFile(folder + QStringLiteral("/new"), room), 0);
        EXPECT_EQ(WriteFile(folder + QStringLiteral("/more"), TmpfsRoomOfFolder(folder)), ENOSPC);
        ASSERT_TRUE(WriteText(folder + QStringLiteral("/a.txt"), "changed on the disk"));
    }
    EXPECT_FALSE(MountedHere(folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("a.txt"), QStringLiteral("inner")}));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/a.txt")), QByteArray("the user's own file"));
}

TEST(SmallDiskTest, AReadOnlyDiskKeepsWhatTheFolderHeldAndRefusesEvenRoot) {
    QTemporaryDir root{testsupport::PictureFolderTemplate(QStringLiteral("ty-room"))};
    const QString folder = root.path() + QStringLiteral("/media");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteText(folder + QStringLiteral("/a.txt"), "on the media"));
    SmallDisk disk(folder, 64 * 1024, SmallDisk::Access::ReadOnly);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    EXPECT_EQ(ReadFile(folder + QStringLiteral("/a.txt")), QByteArray("on the media"));
    EXPECT_EQ(WriteFile(folder + QStringLiteral("/new"), 10), EROFS);
    EXPECT_EQ(WriteFile(folder + QStringLiteral("/a.txt"), 10), EROFS);
    ASSERT_TRUE(disk.Resize(128 * 1024));
    EXPECT_EQ(WriteFile(folder + QStringLiteral("/new"), 10), EROFS) << "a new size made it writable";
}

// Whether a process of that id is there and has not ended.
bool Running(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype state = text.lastIndexOf(')') + 2;
    return state < text.size() && text[state] != 'Z' && text[state] != 'X';
}

TEST(FatDiskTest, IsACaseBlindDiskWithPlainRenameOnlyAndGoesWithItsObject) {
    QString path;
    pid_t fs = 0;
    {
        const FatDisk disk(8 << 20);
        if (!disk.Problem().isEmpty()) {
            testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
            return;
        }
        path = disk.Path();
        fs = disk.FileSystemProcess();
        ASSERT_GT(fs, 0);
        EXPECT_TRUE(Running(fs));
        EXPECT_TRUE(MountedHere(path));
        EXPECT_FALSE(MountedOnTheMachine(path)) << "the disk is on the machine's mounts";
        // Letter case folded: another case of a name is the same file.
        ASSERT_TRUE(WriteText(path + QStringLiteral("/Probe.JPG"), "probe"));
        EXPECT_EQ(ReadFile(path + QStringLiteral("/pROBE.jpg")), QByteArray("probe"));
        // A plain rename works; a rename that must not replace, and a hard link, do not.
        const QByteArray from = QFile::encodeName(path + QStringLiteral("/Probe.JPG"));
        const QByteArray to = QFile::encodeName(path + QStringLiteral("/moved.jpg"));
        const QByteArray other = QFile::encodeName(path + QStringLiteral("/other.jpg"));
        EXPECT_EQ(::rename(from.constData(), to.constData()), 0) << std::strerror(errno);
        EXPECT_EQ(ReadFile(path + QStringLiteral("/moved.jpg")), QByteArray("probe"));
        errno = 0;
        EXPECT_NE(::renameat2(AT_FDCWD, to.constData(), AT_FDCWD, other.constData(), RENAME_NOREPLACE), 0);
        EXPECT_EQ(errno, EINVAL) << std::strerror(errno);
        errno = 0;
        EXPECT_NE(::link(to.constData(), other.constData()), 0);
        EXPECT_EQ(errno, EPERM) << std::strerror(errno);
        EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("moved.jpg")});
    }
    EXPECT_FALSE(MountedHere(path));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(Running(fs)) << "fusefat " << fs << " is still running";
}

TEST(FatDiskTest, ATestKilledWhileItHoldsTheDiskLeavesNoFileSystemRunningAndNothingMounted) {
    // Short enough that the child's disk image, made in the child's temporary folder below, lies
    // in this folder whatever TMPDIR is.
    QTemporaryDir root{testsupport::ShortTemporaryTemplate(QStringLiteral("ty-fat-killed"),
                                                           QStringLiteral("/temp/ty-disk-image-XXXXXX"), 64)};
    const QString folder = root.path() + QStringLiteral("/stick");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteText(folder + QStringLiteral("/under.txt"), "under the disk"));
    const QString childTemp = root.path() + QStringLiteral("/temp");
    ASSERT_TRUE(QDir().mkpath(childTemp));
    // The file system, orphaned when the child is killed, comes to this process to be reaped.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    struct NoSubreaper {
        ~NoSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
    } noSubreaper;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child holds the disk and writes on it until it is killed. The disk's image and the
        // file system's log go into this test's folder, which the parent removes: the killed
        // child cannot.
        ::close(pipeFds[0]);
        qputenv("TMPDIR", QFile::encodeName(childTemp));
        const FatDisk disk(folder, 8 << 20);
        const QByteArray said = disk.Problem().isEmpty()
                                    ? "pid " + QByteArray::number(disk.FileSystemProcess())
                                    : disk.Problem().toLocal8Bit();
        if (::write(pipeFds[1], said.constData(), size_t(said.size())) != said.size()) ::_exit(1);
        ::close(pipeFds[1]);
        for (int i = 0;; ++i) {
            WriteText(folder + QStringLiteral("/file"), QByteArray::number(i));
            ::usleep(10 * 1000);
        }
    }
    ::close(pipeFds[1]);
    struct pollfd ready {
        pipeFds[0], POLLIN, 0
    };
    QByteArray said;
    if (::poll(&ready, 1, 60000) == 1) {
        char buffer[512];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) said = QByteArray(buffer, n);
    }
    ::close(pipeFds[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_FALSE(said.isEmpty()) << "the child did not say within a minute whether it holds the disk";
    if (!said.startsWith("pid ")) {
        testsupport::CannotRun(said.toStdString(), __FILE__, __LINE__);
        return;
    }
    const pid_t fs = pid_t(said.mid(4).toInt());
    ASSERT_GT(fs, 0);
    bool ended = false;
    for (int waited = 0; waited < 10000 && !ended; waited += 20) {
        ended = ::waitpid(fs, nullptr, WNOHANG) == fs;
        if (!ended) ::usleep(20 * 1000);
    }
    if (!ended) {
        ::kill(fs, SIGKILL);
        ::waitpid(fs, nullptr, 0);
    }
    EXPECT_TRUE(ended) << "fusefat " << fs << " outlived the killed test by 10 seconds";
    EXPECT_FALSE(MountedHere(folder));
    EXPECT_FALSE(MountedOnTheMachine(folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("under.txt")});
    // The killed child's disk image goes with this test's folder, not left in the runtime folder.
    EXPECT_EQ(QDir(childTemp).entryList({QStringLiteral("ty-disk-image-*")}, QDir::Dirs).size(), 1)
        << "the killed child's disk image is not in its temporary folder " << childTemp.toStdString();
}

TEST(LimitedFileSizeTest, AWritePastTheLimitFailsWithEfbigAndTheLimitGoesWithTheScope) {
    QTemporaryDir dir{testsupport::PictureFolderTemplate(QStringLiteral("ty-room"))};
    const QString file = dir.filePath(QStringLiteral("file"));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct sigaction signalBefore {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &signalBefore), 0);
    int atLimit = -1, pastLimit = -1;
    bool held = false;
    {
        LimitedFileSize limit(8192);
        held = limit.Held();
        atLimit = WriteFile(file, 8192);
        // Without the signal ignored, this write would end the test program.
        pastLimit = WriteFile(file, 8193);
    }
    ASSERT_TRUE(held);
    EXPECT_EQ(atLimit, 0);
    EXPECT_EQ(pastLimit, EFBIG);
    EXPECT_EQ(WriteFile(file, 8193), 0);
    rlimit after{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &after), 0);
    EXPECT_EQ(after.rlim_cur, before.rlim_cur);
    EXPECT_EQ(after.rlim_max, before.rlim_max);
    struct sigaction signalAfter {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &signalAfter), 0);
    EXPECT_EQ(signalAfter.sa_handler, signalBefore.sa_handler);
}

TEST(RunWithoutRoomTest, TheChildFindsOnlyTheRoomAndTheParentKeepsItsFolderAndMounts) {
    const qint64 room = 16 * TmpfsRoomOfFile(1);
    const struct {
        NoRoom how;
        qint64 past;  // a file this large finds no room
        int error;
        const char* left;  // the folder's files afterwards: a size limit has no disk of its own
    } cases[] = {
        {NoRoom::SizeLimit, room + 1, EFBIG, "fits kept past"},
        {NoRoom::FullDisk, 2 * room, ENOSPC, "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::NoRoomName(c.how));
        QTemporaryDir root{testsupport::PictureFolderTemplate(QStringLiteral("ty-room"))};
        const QString folder = root.path() + QStringLiteral("/small");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(WriteText(folder + QStringLiteral("/kept"), "before the child"));
        // This process has a mount namespace of its own already: the child's disk is still not
        // to be found in it.
        const SmallDisk own(TmpfsRoomOfFile(1));
        const testsupport::NoRoomRun run = testsupport::RunWithoutRoom(c.how, folder, room, [&] {
            QStringList faults;
            if (ReadFile(folder + QStringLiteral("/kept")) != "before the child")
                faults << QStringLiteral("the folder's file is not there");
            if (const int e = WriteFile(folder + QStringLiteral("/fits"), room); e != 0)
                faults << QStringLiteral("the room does not fit: errno %1").arg(e);
            if (const int e = WriteFile(folder + QStringLiteral("/past"), c.past); e != c.error)
                faults << QStringLiteral("past the room: errno %1").arg(e);
            faults << QStringLiteral("sent back");
            return faults;
        });
        if (!run.Ran) {
            testsupport::CannotRun("no small file system can be mounted here (needs mount rights)", __FILE__,
                                   __LINE__);
            return;
        }
        EXPECT_EQ(run.Faults, QStringList{QStringLiteral("sent back")});
        EXPECT_FALSE(MountedHere(folder)) << "the child's disk stayed in this process's mounts";
        EXPECT_FALSE(MountedOnTheMachine(folder));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(' ').toStdString(),
                  c.left);
        EXPECT_EQ(ReadFile(folder + QStringLiteral("/kept")), QByteArray("before the child"));
    }
}

TEST(RunWithoutRoomTest, AChildThatThrowsOrDiesIsReported) {
    QTemporaryDir dir{testsupport::PictureFolderTemplate(QStringLiteral("ty-room"))};
    const testsupport::NoRoomRun thrown = testsupport::RunWithoutRoom(
        NoRoom::SizeLimit, dir.path(), 4096, []() -> QStringList { throw std::runtime_error("no luck"); });
    EXPECT_TRUE(thrown.Ran);
    EXPECT_EQ(thrown.Faults, QStringList{QStringLiteral("exception: no luck")});
    const testsupport::NoRoomRun died =
        testsupport::RunWithoutRoom(NoRoom::SizeLimit, dir.path(), 4096, []() -> QStringList { ::_exit(3); });
    EXPECT_TRUE(died.Ran);
    ASSERT_EQ(died.Faults.size(), 1);
    EXPECT_TRUE(died.Faults[0].startsWith(QStringLiteral("the child ended with status")))
        << died.Faults[0].toStdString();
}

}  // namespace
