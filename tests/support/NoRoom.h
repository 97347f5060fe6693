#pragma once
// Writes that find no room, as a user's full disk gives them, made on purpose for a test:
// - a file-size limit on this process (LimitedFileSize): a write past it fails with EFBIG;
// - a small disk (SmallDisk): a tmpfs of a given size that fills up (ENOSPC), or a read-only one.
//   It is mounted in a mount namespace of this process's own, entered once per process with
//   private propagation, so that the mount goes with the process however it ends: nothing is ever
//   left mounted on the machine. Only root can make one;
// - the room files take on a tmpfs, to size a disk that holds some files and not others;
// - a FAT disk mounted through FUSE (FatDisk), as a USB stick or a memory card is on a user's
//   machine: case-blind, with plain rename() but no hard links and no rename that refuses to
//   replace, in the same mount namespace;
// - a forked child that runs a test's work and checks under either (RunWithoutRoom).

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>

#include "ShortFolder.h"

namespace testsupport {

// The room a file of that many bytes takes on a tmpfs: whole pages.
qint64 TmpfsRoomOfFile(qint64 bytes);

// The room a folder's files and folders take on a tmpfs, with a page for each entry and one for
// the folder itself.
qint64 TmpfsRoomOfFolder(const QString& folder);

// A file-size limit on this process for the length of a scope: a write that would take a file
// past it fails with EFBIG (the signal that would end the process is ignored meanwhile), as on a
// disk that filled up in the middle of a file. The limit and the signal's disposition are put
// back when the scope ends. Everything this process writes is limited while it holds, the test's
// own output included: keep the checks, and any gtest message, after the scope.
class LimitedFileSize {
public:
    explicit LimitedFileSize(rlim_t bytes);
    ~LimitedFileSize();
    LimitedFileSize(const LimitedFileSize&) = delete;
    LimitedFileSize& operator=(const LimitedFileSize&) = delete;

    // Whether the limit was set (check it after the scope).
    bool Held() const { return held_; }

private:
    struct sigaction oldAction_ {};
    struct rlimit oldLimit_ {};
    bool held_ = false;
};

// Puts the calling thread, and the threads and children it starts from then on, into a mount
// namespace of this process's own with private propagation: the first call of a process makes
// it, later ones find it (a forked child makes its own, apart from its parent's). Threads started
// before the first call stay outside: a test calls it from the thread that writes the files.
// Empty when done, else why not, naming `what` the caller wanted to mount ("the FAT disk this
// test writes to").
QString EnterOwnMountNamespace(const QString& what);

// A folder made read-only where it lies, for root too (who writes through any file mode): a
// read-only bind mount of the folder on itself, in the process's own mount namespace, until
// Release() or the object goes. What the folder holds stays as it is.
class ReadOnlyBind {
public:
    explicit ReadOnlyBind(const QString& folder);
    ~ReadOnlyBind() { Release(); }
    ReadOnlyBind(const ReadOnlyBind&) = delete;
    ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;

    // Why the folder is not read-only; empty when it is.
    QString Problem() const { return problem_; }
    // Whether the folder was bound on itself (a read-only remount may still have failed).
    bool Bound() const { return mounted_; }
    // Makes the folder writable again (the mount goes).
    void Release();

private:
    QByteArray point_;
    QString problem_;
    bool mounted_ = false;
};

// A folder this process cannot write, for root too, until the object goes: for root (who writes
// through any file mode) a ReadOnlyBind, as a write-protected stick is; for anyone else the mode
// r-x, put back to rwx at the end. What the folder holds stays as it is.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Why the folder still takes new files; empty when it does not.
    QString Problem() const { return problem_; }
    // When the folder still takes new files, marks the running test as unable to run here
    // (testsupport::CannotRun, naming the problem) and answers true.
    bool CannotRunHere(const char* file, int line) const;

private:
    QString folder_;
    std::optional<ReadOnlyBind> bind_;
    QString problem_;
};

// A disk of a given size (a tmpfs) on a folder, in the process's own mount namespace, unmounted
// when the object goes. It starts with a copy of what the folder held (the folder itself is left
// as it was, under the disk); a read-only disk keeps that copy and takes no writes, even root's.
class SmallDisk {
public:
    enum class Access { ReadWrite, ReadOnly };

    // A disk on a new empty folder of its own.
    explicit SmallDisk(qint64 bytes, Access access = Access::ReadWrite);
    // A disk on the folder, which is made when it is missing.
    SmallDisk(const QString& folder, qint64 bytes, Access access = Access::ReadWrite);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Whether the disk is on its folder (it may still lack the folder's files: see Problem).
    bool Mounted() const { return mounted_; }
    // Why the disk is not there as asked; empty when it is.
    QString Problem() const { return problem_; }
    QString Path() const { return path_; }

    // The bytes the disk's files take now.
    qint64 Used() const;
    // Gives the disk a new size (never less than it holds); false when that fails.
    bool Resize(qint64 bytes);

private:
    void Mount(qint64 bytes, Access access);

    std::optional<QTemporaryDir> own_;
    QString path_;
    QString problem_;
    bool mounted_ = false;
    bool readOnly_ = false;
};

// A disk of the file system a USB stick or a memory card carries, in an image file of its own,
// mounted through its FUSE driver on a folder, in the process's own mount namespace, while the
// object lives:
// - Fat: FAT (mkfs.vfat) through fusefat -o rw+, case-blind; plain rename() works on it, a rename
//   that must not replace (renameat2 RENAME_NOREPLACE) answers EINVAL and link() EPERM;
// - Ntfs, Exfat: NTFS (mkntfs) through ntfs-3g and exFAT (mkfs.exfat) through exfat-fuse, the
//   drivers a desktop mounts such disks with, each on a loop device over the image as on a stick
//   (a block device: the mount table lists them as "fuseblk"). The loop device is given back by
//   itself once the driver and this object have let go of it.
// The disk starts empty; the folder's own files are left as they were, under the disk.
// The file system runs as a child of this process, killed when the thread that made the disk ends
// (so also when the process is killed), and its mount lives only in this process's namespace:
// however a test ends, no driver is left running and nothing is left mounted on the machine. Make
// the disk from the thread that lasts as long as it (a test's own thread). Only root can make one.
class FuseDisk {
public:
    enum class Kind { Fat, Ntfs, Exfat };
    static constexpr qint64 kDefaultBytes = qint64(32) << 20;

    // A disk on a new empty folder of its own.
    explicit FuseDisk(Kind kind, qint64 bytes = kDefaultBytes);
    // A disk on the folder, which is made when it is missing.
    FuseDisk(Kind kind, const QString& folder, qint64 bytes = kDefaultBytes);
    ~FuseDisk();
    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    // Whether the disk is on its folder; Problem says why not.
    bool Mounted() const { return mounted_; }
    QString Problem() const { return problem_; }
    QString Path() const { return path_; }
    // The process of the file system while it runs; 0 when none was started.
    pid_t FileSystemProcess() const { return fs_; }
    // The disk goes away as a pulled stick or a dropped share does: its driver is killed, and from
    // then on every access to the folder fails with ENOTCONN (waited for, 30 s at most). False,
    // with Problem() saying why, when the folder still answers otherwise.
    bool Pull();

protected:
    bool StartFileSystem();
    QString ImagePath() const;

    Kind kind_;
    // The image file and the file system's output, in a short folder: mkfs.exfat cuts an image
    // path longer than 254 bytes.
    QTemporaryDir image_{testsupport::PictureFolderTemplate(QStringLiteral("ty-disk-image"))};
    std::optional<QTemporaryDir> own_;
    QString path_;
    QString problem_;
    pid_t fs_ = 0;
    bool mounted_ = false;

private:
    void Mount(qint64 bytes);
    bool AttachLoop();

    int loop_ = -1;  // the loop device over the image, until the driver holds it
    QString loopPath_;
};

// A FAT disk mounted through fusefat (FuseDisk::Kind::Fat).
class FatDisk : public FuseDisk {
public:
    explicit FatDisk(qint64 bytes = kDefaultBytes) : FuseDisk(Kind::Fat, bytes) {}
    explicit FatDisk(const QString& folder, qint64 bytes = kDefaultBytes)
        : FuseDisk(Kind::Fat, folder, bytes) {}

    // Breaks the chain of clusters of a file on the disk after its first cluster, as a worn
    // memory card does: the disk is taken off its folder, the table of the image marks the
    // cluster that begins with the file's first bytes as bad, and the disk is put back. From then
    // on the disk refuses every read of the file past that cluster. False, with Problem() saying
    // why, when that could not be done.
    bool BreakChainOf(const QString& file);
};

// Fills the disk of `file` with that file (made, or grown at its end) until the disk refuses a
// write: the errno of the refusal (ENOSPC on most disks, EPERM on FAT through FUSE), or 0 when
// the file could not be made or `most` bytes went in first.
inline int FillDisk(const QString& file, qint64 most = qint64(1) << 30) {
    const int fd =
        ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return 0;
    const QByteArray chunk(64 * 1024, 'f');
    int refused = 0;
    for (qint64 written = 0; written < most && refused == 0;) {
        const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
        if (n > 0) written += n;
        if (n < 0 && errno != EINTR) refused = errno;
    }
    ::close(fd);
    return refused;
}

// How a child finds no room: a file-size limit, or a full disk.
enum class NoRoom { SizeLimit, FullDisk };

inline const char* NoRoomName(NoRoom how) { return how == NoRoom::SizeLimit ? "size limit" : "full disk"; }

// What a child without room reported.
struct NoRoomRun {
    bool Ran = false;    // false: the child could not take its disk (no mount rights)
    QStringList Faults;  // what its checks found wrong
};

// Runs work in a forked child where files find no more than `room` bytes: under a size limit no
// file may grow past `room`; on a full disk, `folder` lies on a small disk that holds what the
// folder held and `room` bytes more. work returns the faults its checks found; the child sends
// them back, one line each. The disk goes with the child.
NoRoomRun RunWithoutRoom(NoRoom how, const QString& folder, qint64 room,
                         const std::function<QStringList()>& work);

}  // namespace testsupport
