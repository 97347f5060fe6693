#pragma once
// Files the programs write for the user or for safekeeping (a printed page, an exported picture,
// a bundle's picture, a backup) are called saved only when every byte reached the disk. Qt's own
// writers cannot be trusted with that: a write cut short by a full disk or a file-size limit
// leaves QSaveFile and QPdfWriter answering true on a cut file. Everything here checks each write
// itself, syncs the file, compares its size on disk with what was written, and only then lets it
// take its name; a file that could not be written whole is removed, and whatever had its name
// before stays as it was.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/WholeCharacters.h"

namespace common {

// Why a write failed where the system has no number for it: the writer's own temporary file went
// while it was written, its folder still there (another program removed it). Above every errno.
inline constexpr int kRemovedWhileWritten = 0x10000;
// Why a file could not be made where a file of a plain name could: the disk does not take its
// name (FAT refuses characters such as ':', and through FUSE with EPERM, as if permission were
// denied). Above every errno.
inline constexpr int kNameNotTaken = 0x10001;

// Why a write failed, in words for the user ("the disk is full"), to stand in the middle of a
// sentence. A write goes into a folder that was there when it was chosen: a name missing on the
// way there is the folder that went.
inline QString WriteFailureReason(int err) {
    switch (err) {
        case kRemovedWhileWritten:
            return QStringLiteral("another program removed the file while it was being written");
        case kNameNotTaken:
            return QStringLiteral("the disk does not take this name");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("the disk is full");
        case EFBIG:
            return QStringLiteral("the file is larger than this system lets a file be");
        case EROFS:
            return QStringLiteral("the disk is read-only");
        case EACCES:
        case EPERM:
            return QStringLiteral("permission was denied");
        case EIO:
            return QStringLiteral("the disk reported an input/output error");
        case EEXIST:
            return QStringLiteral("a file of that name is already there");
        case EISDIR:
            return QStringLiteral("a folder of that name is already there");
        case ENOENT:
            return QStringLiteral("the folder is gone");
        case ENOTDIR:
            return QStringLiteral("a part of the folder's path is not a folder");
        case ENAMETOOLONG:
            return QStringLiteral("the name is too long for the disk");
        case EINVAL:
            return QStringLiteral("the disk does not take this name or this way of saving a file");
        case ENOSYS:
        case EOPNOTSUPP:
            return QStringLiteral("the disk does not support this way of saving a file");
        case EXDEV:
            return QStringLiteral("a file cannot be moved from one disk to another");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("too many files are open");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("the file is in use");
        case 0:
            return QStringLiteral("the file was not written whole");
        default:
            break;
    }
    // The system's own words, begun in lower case unless they begin with a name in capitals
    // ("RPC struct is bad", "I/O ...").
    QString text = QString::fromLocal8Bit(std::strerror(err));
    const qsizetype wordEnd = text.indexOf(QLatin1Char(' '));
    const QString first = text.left(wordEnd < 0 ? text.size() : wordEnd);
    const bool capitals =
        first.size() > 1 && std::any_of(first.begin() + 1, first.end(), [](QChar c) { return c.isUpper(); });
    if (!text.isEmpty() && !capitals) text[0] = text[0].toLower();
    return text;
}

// Whether a failure means there is no room left for the file.
inline bool IsNoRoom(int err) { return err == ENOSPC || err == EDQUOT || err == EFBIG; }

// The call through which the room left on a folder's disk is read. Tests put a stand-in here to be
// a disk with or without room; the programs never change it.
struct RoomCalls {
    int (*readRoom)(const char* folder, struct statvfs* room) = ::statvfs;
};
inline RoomCalls roomCalls;

// Whether the disk of a folder has no room left for a file: none of its blocks free for the
// user, or less than one block's bytes. False where the disk does not say (its room cannot be
// read, or it gives no size at all).
inline bool DiskHasNoRoom(const QString& folder) {
    struct statvfs room {};
    if (roomCalls.readRoom(QFile::encodeName(folder).constData(), &room) != 0 || room.f_blocks == 0)
        return false;
    const unsigned long long unit = room.f_frsize ? room.f_frsize : room.f_bsize;
    return room.f_bavail == 0 || room.f_bavail * unit < room.f_bsize;
}

// What a write into a folder that failed with `err` failed of. Some disks answer a write that
// finds no room with EPERM or EIO (FAT through FUSE answers EPERM): where the folder's disk has
// no room left, that is ENOSPC. Read it at the failure, before anything of the write is removed
// and its room given back.
inline int WriteFailureIn(int err, const QString& folder) {
    if ((err == EPERM || err == EIO) && DiskHasNoRoom(folder)) return ENOSPC;
    return err;
}

// Writes all of the bytes to the descriptor, however many calls it takes: 0, or the errno of the
// write that failed.
inline int WriteAll(int fd, const char* data, size_t bytes) {
    while (bytes > 0) {
        const ssize_t n = ::write(fd, data, bytes);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        bytes -= size_t(n);
    }
    return 0;
}

// The proof that a file written through fd holds what was written: synced to the disk and as
// long on it as the bytes handed over. 0, or the errno that says why not (EIO when the size
// differs for no reason the system gave).
inline int ProveWritten(int fd, off_t written) {
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    if (st.st_size != written) return EIO;
    return 0;
}

// The process's umask, read without changing it: umask() can only be read by setting it, and for
// that moment every file another thread makes would have the mode 0 lets it have. Linux tells it in
// /proc/self/status; where that cannot be read, the old way.
inline mode_t ProcessUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return mode_t(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The longest file name the disk of a folder takes, in bytes (255 where it does not say).
inline long NameMax(const QString& folder) {
    const long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return max > 0 ? max : 255;
}

// The mark of the one writer's temporary names, between the file's stem and the six letters or
// digits mkstemp puts in: ".<stem>.~TYwrite-XXXXXX". A user does not name a file so, nor does
// another program (theirs are ".<name>.XXXXXX", ".<name>.tmp", ".<name>.backup" and the like):
// a clean-up that finds the mark knows the file for a leftover of ours, never one of theirs. Every
// disk the user can write takes it (FAT, exFAT and NTFS too).
inline constexpr std::string_view kTemporaryMark = ".~TYwrite-";
inline constexpr size_t kTemporaryRandom = 6;  // what mkstemp fills in
// The bytes a temporary name has beside its stem: the leading dot, the mark, the six characters.
inline constexpr long kTemporaryNameExtra = long(1 + kTemporaryMark.size() + kTemporaryRandom);

// The stem of the temporary name of a file: the file's name, cut by whole characters where it is
// too long for ".<stem>.~TYwrite-XXXXXX" to stay within the disk's longest name (`nameMax`
// bytes), so that every name the disk takes can be saved.
inline QString TemporaryStem(const QString& finalName, long nameMax) {
    const long room = nameMax - kTemporaryNameExtra;
    if (QFile::encodeName(finalName).size() <= room) return finalName;
    QString stem;
    for (const qsizetype end : CharacterEnds(finalName)) {
        const QString longer = finalName.left(end);
        if (QFile::encodeName(longer).size() > room) break;
        stem = longer;
    }
    return stem;
}

// Whether a file name is a temporary name of the one writer: hidden, its stem, the mark and the
// six letters or digits mkstemp puts in. The stem is given back.
inline bool IsTemporaryName(std::string_view name, std::string_view* stem = nullptr) {
    constexpr size_t kTail = kTemporaryMark.size() + kTemporaryRandom;
    if (name.size() < kTail + 1 || name.front() != '.') return false;
    if (name.substr(name.size() - kTail, kTemporaryMark.size()) != kTemporaryMark) return false;
    for (size_t i = name.size() - kTemporaryRandom; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    if (stem) *stem = name.substr(1, name.size() - kTail - 1);
    return true;
}

// A writer holds its temporary file with an exclusive flock() on its descriptor from the moment the
// file is made until it has taken its name or is removed: a clean-up, in this process or in another
// copy of the programs on another program folder that writes into the same folder, leaves a marked
// file it cannot lock at once. flock, not fcntl: the database engine takes POSIX record locks on the
// files it writes, and flock's locks stand apart from those (on every local disk and through FUSE,
// which keeps them in the kernel).

// Whether a failure's errno says that the disk cannot be reached at all: a disk that went away
// while in use (a pulled stick, a dropped share: its FUSE driver ended, and every access gives
// ENOTCONN), one that answers every access with an input/output error (EIO), or a device that is
// no longer there (ENODEV). No other cause (a missing file, permissions, a full disk) can then be
// told, and none may be guessed.
inline bool DiskCannotBeReached(int err) { return err == ENOTCONN || err == EIO || err == ENODEV; }

// The look-up of an open file's own state that NotNamedReason makes (tests plant a disk that went
// away while its folder still answers from the cache).
struct LookUpCalls {
    int (*fileState)(int fd, struct stat* st) = [](int fd, struct stat* st) { return ::fstat(fd, st); };
};
inline LookUpCalls lookUpCalls;

// Why the name `name` in the folder `dirFd` (AT_FDCWD: a path) no longer leads to the file open as
// `fd`, not following a link: 0 when it still does; the errno of the look-up that failed (of the
// file itself, then of its name: ENOTCONN where the disk went away, ENOENT where the name is not
// there); EEXIST where the name leads to another file. A disk that went away may still answer a
// look-up of a folder just used from the kernel's cache while the file's own calls fail: the
// reason of a failure is taken from these calls first.
inline int NotNamedReason(int fd, int dirFd, const char* name) {
    struct stat mine {
    }, named{};
    if (lookUpCalls.fileState(fd, &mine) != 0) return errno != 0 ? errno : EIO;
    if (::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0) return errno != 0 ? errno : EIO;
    return mine.st_dev == named.st_dev && mine.st_ino == named.st_ino ? 0 : EEXIST;
}

// Whether the name `name` in the folder `dirFd` (AT_FDCWD: a path) still leads to the file open
// as `fd`, not following a link: a file of ours that another program removed, or whose name a
// file of theirs took since, is no longer there.
inline bool StillNamed(int fd, int dirFd, const char* name) { return NotNamedReason(fd, dirFd, name) == 0; }

// Makes a temporary file from `pathTemplate` (its last six characters "XXXXXX", as mkstemp wants),
// held by the caller: the descriptor (the lock is on it and on every duplicate of it), and the path
// made; -1 with `err` when no file could be made. A clean-up may have taken a file between its
// creation and its lock: then the name no longer leads to it, and another is made.
inline int MakeHeldTemporary(const QString& pathTemplate, QString& made, int& err) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray path = QFile::encodeName(pathTemplate);
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) {
            err = errno;
            return -1;
        }
        // A disk that keeps no locks at all still takes the file: nothing can hold it there.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        if (StillNamed(fd, AT_FDCWD, path.constData())) {
            made = QFile::decodeName(path);
            return fd;
        }
        ::close(fd);
    }
    err = EEXIST;
    return -1;
}

// Removes from a folder the temporary files the one writer left there when it was killed before
// its rename: the regular files that bear the writer's mark, whose stem `wanted` accepts and that no
// live writer holds (see MakeHeldTemporary). Never a folder, a link, a file without the mark, or a
// marked file it cannot open and lock at once. The number removed.
template <typename Wanted>
int RemoveTemporaryFiles(const QString& folder, Wanted wanted) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir);
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view stem;
        if (IsTemporaryName(entry->d_name, &stem) && wanted(stem)) found.emplace_back(entry->d_name);
    }
    int removed = 0;
    for (const std::string& name : found) {
        // Only a regular file is opened (a device's open may act); that without following a link
        // and without waiting on a FIFO put there since. The lock is taken on what was opened, and
        // the name must still lead to it when it goes.
        struct stat seen {};
        if (::fstatat(dirFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode))
            continue;
        const int fd =
            ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        const bool dead = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                          ::flock(fd, LOCK_EX | LOCK_NB) == 0 && StillNamed(fd, dirFd, name.c_str());
        if (dead && ::unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

// Removes the leftovers of killed writers from a folder the programs own (BackupDB, SavedDB):
// every file that bears the writer's mark, whatever file it was to become. The number removed.
inline int RemoveLeftovers(const QString& folder) {
    return RemoveTemporaryFiles(folder, [](std::string_view) { return true; });
}

// Removes the leftovers of killed writers from a folder of the user's, where the programs write
// only some names (the PDF printer's pages): the files that bear the writer's mark and were to
// become a file whose name `ours` accepts. A marked file of any other name stays, as does every
// file without the mark. The number removed.
template <typename Ours>
int RemoveLeftoversOf(const QString& folder, Ours ours) {
    return RemoveTemporaryFiles(folder, [&](std::string_view stem) {
        return ours(QFile::decodeName(QByteArray(stem.data(), qsizetype(stem.size()))));
    });
}

// Whether a name is taken in its folder: any entry under it, a file, a folder or a link, dangling
// or not. A link is not followed (QFileInfo::exists and stat do): a link to a file on a disk no
// longer mounted takes its name, as a rename that must not replace and an exclusive create find.
inline bool NameTaken(const QString& path) {
    struct stat st {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The names a program chooses for a new file or folder, in turn: `nameOf(n)` gives the path of
// serial n, for n from `first` to `last` ("TYPage 1.pdf", "TYPage 1 (2).pdf", ...; a dated serial
// 0001 to 9999). Next() gives the first free one after the last it gave: a name found taken when
// the file goes to take it is never offered again, and the names run out ("") at `last`.
class FreeNames {
public:
    using NameOf = std::function<QString(int)>;
    using Taken = std::function<bool(const QString&)>;
    FreeNames(NameOf nameOf, int first, int last, Taken taken = NameTaken)
        : nameOf_(std::move(nameOf)), taken_(std::move(taken)), next_(first), last_(last) {}

    QString Next() {
        while (next_ <= last_) {
            const QString path = nameOf_(next_);
            ++next_;
            if (!taken_(path)) return path;
        }
        return {};
    }

private:
    NameOf nameOf_;
    Taken taken_;
    int next_;
    int last_;
};

// How many names a file or folder that finds its free name taken at the moment it takes it goes
// on to try, one after the other (names another program keeps taking end there).
inline constexpr int kMaxNextNames = 100;

// The names beside a file that belong to it, as the endings added to its name (a database's
// journal and log: "-journal", "-wal", "-shm"). A name is free for such a file only while none of
// them is taken either: a journal under it would be played into the new file, or removed, when
// the file is opened.
using Companions = std::vector<QString>;

// Whether any companion of the name is taken (see NameTaken).
inline bool AnyCompanionTaken(const QString& path, const Companions& companions) {
    return std::any_of(companions.begin(), companions.end(),
                       [&](const QString& suffix) { return NameTaken(path + suffix); });
}

// Takes a free name for a new file or folder: `take(path)` (0, or the errno of why not) is tried
// on `name`, and while it answers that the name is taken (EEXIST), on the names `next` gives in
// turn (none: "" or an empty function), kMaxNextNames of them at most. 0 with `name` the name
// taken, or the errno of the last try with `name` the name tried last.
inline int TakeNextFreeName(QString& name, const std::function<QString()>& next,
                            const std::function<int(const QString&)>& take) {
    int e = take(name);
    for (int tries = 0; e == EEXIST && next && tries < kMaxNextNames; ++tries) {
        const QString other = next();
        if (other.isEmpty()) break;
        name = other;
        e = take(name);
    }
    return e;
}

// The calls through which a file that must not replace another takes its name. Tests put stand-ins
// here to be a disk that lacks a kind of rename or link; the programs never change them.
struct NameCalls {
    int (*renameNoReplace)(const char* from, const char* to) = [](const char* from, const char* to) {
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    };
    int (*link)(const char* from, const char* to) = ::link;
    int (*rename)(const char* from, const char* to) = ::rename;
};
inline NameCalls nameCalls;

// A file written under a temporary name in its own folder and put in place by Commit() only once
// it is proved whole. Writes are gathered and checked one by one; after the first failure nothing
// more is written, and Commit() removes the temporary file and answers false with the reason.
// A writer that is destroyed without Commit() removes its temporary file.
class WholeFile final : public QIODevice {
public:
    explicit WholeFile(QString finalPath) : finalPath_(std::move(finalPath)) {}
    ~WholeFile() override { Discard(); }
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the temporary file; false (with Errno() and Reason()) when it cannot be made.
    bool open(OpenMode mode) override {
        if (fd_ >= 0 || !(mode & WriteOnly) || (mode & ReadOnly)) return false;
        // What an earlier writer of this name left when it was killed before its rename.
        const QFileInfo info(finalPath_);
        const QString folder = info.absolutePath();
        const QString stem = TemporaryStem(info.fileName(), NameMax(folder));
        const QByteArray stemBytes = QFile::encodeName(stem);
        RemoveTemporaryFiles(folder, [&](std::string_view found) {
            return found == std::string_view(stemBytes.constData(), size_t(stemBytes.size()));
        });
        QString made;
        int e = 0;
        fd_ = MakeHeldTemporary(TemporaryPath(folder, stem), made, e);
        if (fd_ < 0) {
            tempPath_.clear();
            return Fail(e);
        }
        // The file stays the owner's alone (mkstemp's mode) until Commit gives it its own.
        tempPath_ = made;
        written_ = 0;
        err_ = 0;
        failed_ = false;
        return QIODevice::open(mode | Unbuffered);
    }
    // Written front to back only: a seek elsewhere than the end is refused.
    bool seek(qint64 pos) override { return pos == Written() && QIODevice::seek(pos); }

    // Puts the file in place under its name once it is proved whole. replace: an existing file of
    // that name is replaced (atomically), and the new file takes its permissions (and its group,
    // where the user may give it that): a user's private file stays private. Otherwise the name must
    // be free (EEXIST). A new file has the mode the umask leaves.
    bool Commit(bool replace = true) {
        if (fd_ < 0) return false;
        if (!failed_) FlushGathered();
        if (!failed_) {
            if (const int e = ProveWritten(fd_, written_)) Fail(e);
        }
        const QByteArray from = QFile::encodeName(tempPath_);
        const QByteArray to = QFile::encodeName(finalPath_);
        if (!failed_) {
            // A mode the caller set stands; a disk that keeps none (FAT) fails nothing.
            if (mode_) {
                (void)::fchmod(fd_, *mode_);
            } else if (const int e = TakeModeFor(fd_, replace ? to.constData() : nullptr)) {
                Fail(e);
            }
        }
        // The lock stays on a duplicate until the file has its name or is gone: the close that
        // reports a failed write-back must come before the rename, and would otherwise let a
        // clean-up take the file in between.
        const int held = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        if (::close(fd_) != 0 && !failed_) Fail(errno);
        fd_ = -1;
        QIODevice::close();
        // A file that another program removed while it was written, or whose temporary name a
        // file of theirs took since, never takes the name.
        // The reason comes from the file's own look-up first: a disk that went away may still
        // answer for its folder from the kernel's cache.
        if (!failed_ && held >= 0) {
            if (const int why = NotNamedReason(held, AT_FDCWD, from.constData()))
                Fail(DiskCannotBeReached(why) ? why : FolderIsThere() ? kRemovedWhileWritten : ENOENT);
        }
        if (!failed_) {
            int e = 0;
            if (replace) {
                if (nameCalls.rename(from.constData(), to.constData()) != 0) e = errno;
            } else {
                // Another program made a file of the name while this one was written: where the
                // writer may take another name, the next free one, as long as names keep going.
                e = TakeNextFreeName(finalPath_, nextFreeName_, [&](const QString& name) {
                    return TakeName(tempPath_, name, companions_, held);
                });
            }
            if (e == ENOENT && FolderIsThere()) e = kRemovedWhileWritten;
            if (e) Fail(e);
        }
        if (failed_) RemoveOwn(held, from.constData());
        if (held >= 0) ::close(held);
        tempPath_.clear();
        return !failed_;
    }

    // Gives the file up: the temporary file goes, the name keeps what it had.
    void Discard() {
        if (!tempPath_.isEmpty()) RemoveOwn(fd_, QFile::encodeName(tempPath_).constData());
        tempPath_.clear();
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
        if (isOpen()) QIODevice::close();
    }

    // Gives the file `from` the name `to` only while no file has that name, on any disk (see
    // TakeFreeName), nor any of its `companions`: 0, or the errno of why not (EEXIST when the name
    // or a companion of it is taken). A companion that another program makes at the moment the
    // file takes the name is found after the take: the file gives the name back and stays at
    // `from`, and the name counts as taken. `held`, when known, is the file's descriptor: a name
    // that no longer leads to it then is not its own to give back.
    static int TakeName(const QString& from, const QString& to, const Companions& companions = {},
                        int held = -1) {
        if (AnyCompanionTaken(to, companions)) return EEXIST;
        const QByteArray source = QFile::encodeName(from);
        const QByteArray target = QFile::encodeName(to);
        if (const int e = TakeFreeName(source.constData(), target.constData())) return e;
        if (!AnyCompanionTaken(to, companions)) return 0;
        if (held >= 0 && !StillNamed(held, AT_FDCWD, target.constData())) return kRemovedWhileWritten;
        if (const int e = TakeFreeName(target.constData(), source.constData())) {
            // The file cannot leave the name: it goes rather than meet the companion.
            if (held >= 0 && StillNamed(held, AT_FDCWD, target.constData())) ::unlink(target.constData());
            return e;
        }
        return EEXIST;
    }

    // For a file committed without replace whose name a file of another program took while it
    // was written: the name it takes instead ("" for none; then the commit fails as taken). Asked
    // again while the name it gave is taken too, up to kMaxNextNames times. FileName() then gives
    // the name the file took.
    void SetNextFreeName(std::function<QString()> next) { nextFreeName_ = std::move(next); }
    // For a file committed without replace: the companions whose names must be free too for it to
    // take a name (see TakeName).
    void SetCompanions(Companions companions) { companions_ = std::move(companions); }
    static constexpr int kMaxNextNames = common::kMaxNextNames;

    QString FileName() const { return finalPath_; }
    bool Failed() const { return failed_; }
    // Why the file failed: the errno of the first failure (a full disk's EPERM or EIO as ENOSPC).
    int Errno() const { return err_; }
    QString Reason() const { return WriteFailureReason(err_); }
    qint64 Written() const { return written_ + gathered_.size(); }

    // The temporary name a file is written under before it takes its own: hidden, in the same
    // folder (so that the rename stays on one disk), with the writer's mark and six characters
    // mkstemp fills in, and within the longest name the folder's disk takes.
    static QString TemporaryName(const QString& finalPath) {
        const QFileInfo info(finalPath);
        const QString folder = info.absolutePath();
        return TemporaryPath(folder, TemporaryStem(info.fileName(), NameMax(folder)));
    }

    // The permissions the file takes with its name in place of those of the file it replaces or
    // the umask's (a database file: its owner's access only); a disk that keeps none (FAT) fails
    // nothing.
    void SetPermissions(mode_t mode) { mode_ = mode; }

    // Whether a file name is one a WholeFile for that final name was written under, in a folder
    // whose disk takes names of up to `nameMax` bytes: what a writer killed before its rename
    // leaves beside the file.
    static bool IsTemporaryNameOf(const QString& name, const QString& finalName, long nameMax = 255) {
        const QByteArray bytes = QFile::encodeName(name);
        std::string_view stem;
        if (!IsTemporaryName(std::string_view(bytes.constData(), size_t(bytes.size())), &stem)) return false;
        const QByteArray expected = QFile::encodeName(TemporaryStem(finalName, nameMax));
        return stem == std::string_view(expected.constData(), size_t(expected.size()));
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (failed_ || fd_ < 0) return -1;
        gathered_.append(data, len);
        if (gathered_.size() >= kGather) FlushGathered();
        return failed_ ? -1 : len;
    }

private:
    static constexpr qsizetype kGather = 256 * 1024;

    // The template of a temporary path in the folder: hidden, the stem, the mark and the six
    // characters mkstemp fills in.
    static QString TemporaryPath(const QString& folder, const QString& stem) {
        return folder + QStringLiteral("/.") + stem +
               QString::fromLatin1(kTemporaryMark.data(), qsizetype(kTemporaryMark.size())) +
               QString(qsizetype(kTemporaryRandom), QLatin1Char('X'));
    }

    // Gives the file at `from` the name `to` when no file has that name: 0, or the errno of why
    // not (EEXIST when the name is taken; what is there stays as it was). A disk that lacks a
    // rename that never replaces is asked for a hard link; one that lacks both (FAT and exFAT
    // through FUSE answer EINVAL and EPERM, while a plain rename works) has the name reserved
    // with an exclusive create, and the file renamed over that reservation of ours.
    static int TakeFreeName(const char* from, const char* to) {
        if (nameCalls.renameNoReplace(from, to) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        if (nameCalls.link(from, to) == 0) {
            ::unlink(from);
            return 0;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return errno;
        const int reserved = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (reserved < 0) return errno;
        ::close(reserved);
        if (nameCalls.rename(from, to) != 0) {
            const int e = errno;
            ::unlink(to);
            return e;
        }
        return 0;
    }

    // Gives the file open as fd the mode it is to have under its name: that of the regular file
    // `replaced` it is to replace (its permission bits and its group; where the user may not give
    // it that group, without the group's permissions),
    // else (no such file, or nullptr) the mode the umask leaves a new file. 0, or the errno of a
    // refused change that would leave the file showing the group or others more than the replaced
    // file did; a disk that keeps one mode for every file (FAT) refuses changes and keeps its own.
    static int TakeModeFor(int fd, const char* replaced) {
        struct stat old {};
        if (!replaced || ::stat(replaced, &old) != 0 || !S_ISREG(old.st_mode)) {
            (void)::fchmod(fd, 0666 & ~ProcessUmask());
            return 0;
        }
        struct stat mine {};
        mode_t mode = old.st_mode & 0777;
        // Refused where the user is not in that group: the group's permissions then go, so that they
        // never pass to another group.
        if (::fstat(fd, &mine) == 0 && mine.st_gid != old.st_gid && ::fchown(fd, uid_t(-1), old.st_gid) != 0)
            mode &= ~mode_t(070);
        if (::fchmod(fd, mode) == 0) return 0;
        const int e = errno;
        return ::fstat(fd, &mine) == 0 && (mine.st_mode & 077 & ~mode) == 0 ? 0 : e;
    }

    // Removes the temporary file at `path` only while its name still leads to the file open as
    // fd (-1: not known): a file of another writer that took the name since stays.
    static void RemoveOwn(int fd, const char* path) {
        if (fd < 0 || StillNamed(fd, AT_FDCWD, path)) ::unlink(path);
    }

    // Whether the folder of the file is there: a name missing at the rename is then the file's.
    bool FolderIsThere() const {
        struct stat st {};
        return ::stat(QFile::encodeName(QFileInfo(finalPath_).absolutePath()).constData(), &st) == 0 &&
               S_ISDIR(st.st_mode);
    }

    void FlushGathered() {
        if (gathered_.isEmpty()) return;
        if (const int e = WriteAll(fd_, gathered_.constData(), size_t(gathered_.size()))) {
            Fail(e);
        } else {
            written_ += gathered_.size();
        }
        gathered_.clear();
    }
    // Records the first failure. The room of the folder's disk is read now, while what was written
    // still takes it: a full disk that answered EPERM or EIO is told as full (WriteFailureIn).
    bool Fail(int err) {
        if (!failed_) {
            failed_ = true;
            err_ = WriteFailureIn(err, QFileInfo(finalPath_).absolutePath());
            setErrorString(WriteFailureReason(err_));
        }
        return false;
    }

    QString finalPath_;
    QString tempPath_;
    int fd_ = -1;
    std::optional<mode_t> mode_;
    std::function<QString()> nextFreeName_;
    Companions companions_;
    off_t written_ = 0;
    QByteArray gathered_;
    int err_ = 0;
    bool failed_ = false;
};

}  // namespace common
