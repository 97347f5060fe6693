#pragma once
// What the programs tell of a write that failed where many callers tell the same thing: a write
// that found no room, a folder for writing that could not be made, and a folder that takes no new
// file. Built here once, in the one file writer's words (WriteFailureReason), so that every caller
// says it alike.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdint>

#include "platform/common/ErrorNumbers.h"
#include "platform/common/WholeFile.h"

namespace common {

// The description of an error raised for a write that found no room (IsNoRoom(err)), by the
// error's number: ErrNo::FileDiskFull ("Disk full") for a file's copy, ErrNo::DiskFull ("Not
// enough space on disk.") for a database. A file-size limit (EFBIG) leaves room on the disk: the
// description then names the limit alone.
inline QString NoRoomDescription(int32_t number, int err) {
    if (err == EFBIG) {
        QString limit = WriteFailureReason(err);
        if (!limit.isEmpty()) limit[0] = limit[0].toUpper();
        return limit + QLatin1Char('.');
    }
    return number == ErrNo::FileDiskFull ? QStringLiteral("Disk full")
                                         : QStringLiteral("Not enough space on disk.");
}

// DiskCannotBeReached (WholeFile.h): whether a failure's errno says that the disk cannot be reached.

// The sentence that tells such a failure, for the folder where it happened: "The disk of the
// folder '<folder>' cannot be reached (<why>)." with the reason in the one writer's words. Empty
// for any other errno: the caller then keeps its own words. Every message of the programs that
// a disk gone away can cause is told through here.
inline QString DiskCannotBeReachedText(const QString& folder, int err) {
    if (!DiskCannotBeReached(err)) return {};
    return QStringLiteral("The disk of the folder '") + folder + QStringLiteral("' cannot be reached (") +
           WriteFailureReason(err) + QStringLiteral(").");
}

// Whether an error's description tells such a failure (holds the sentence above): the failure is
// then the disk's, and no fault of the program's to be reported as one.
inline bool TellsDiskCannotBeReached(const QString& description) {
    const qsizetype at = description.indexOf(QStringLiteral("The disk of the folder '"));
    return at >= 0 && description.indexOf(QStringLiteral("' cannot be reached ("), at) > at;
}

// Why a file or folder cannot be looked up, as the system answers now: 0 when it can, else the
// errno of its stat (ENOTCONN for a disk gone away, ENOENT for a name that is not there). A message
// that found a path missing asks here before it guesses why.
inline int LookUpFailure(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? 0 : errno;
}

// Makes the folder and every folder missing on the way to it, as `mkdir -p` does: 0 when the
// folder is there (made now or before, or a link to a folder), else the errno of the mkdir that
// failed (EEXIST where something other than a folder has the folder's name, ENOTDIR where it has
// the name of a folder on the way).
inline int MakeFolders(const QString& path) {
    if (path.isEmpty()) return ENOENT;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    const auto isFolder = [](const QByteArray& native) {
        struct stat st {};
        return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    if (isFolder(QFile::encodeName(clean))) return 0;
    // Each folder from the top down: one that is there is passed, a missing one is made.
    qsizetype at = 0;
    for (;;) {
        at = clean.indexOf(QLatin1Char('/'), at + 1);
        const bool last = at < 0;
        const QByteArray native = QFile::encodeName(last ? clean : clean.left(at));
        if (::mkdir(native.constData(), 0777) != 0) {
            const int err = errno;
            // A name that is taken on the way: the next mkdir below it tells what it is.
            if (err != EEXIST || (last && !isFolder(native))) return err;
        }
        if (last) return 0;
    }
}

// "cannot make the folder '<path>' (<why>)": a folder for writing that MakeFolders could not make,
// in words that stand in the middle of a sentence; the folder in quotes, as every notice names one.
inline QString CannotMakeFolderText(const QString& path, int err) {
    return QStringLiteral("cannot make the folder '") + path + QStringLiteral("' (") +
           WriteFailureReason(err) + QLatin1Char(')');
}

// The folder, or where it is missing the nearest folder on its way that is there (a name on the
// way that is no folder answers for itself); empty for an empty path.
inline QString FolderThereOnTheWay(const QString& folder) {
    if (folder.isEmpty()) return {};
    QString there = QDir::cleanPath(QDir(folder).absolutePath());
    struct stat st {};
    while (::stat(QFile::encodeName(there).constData(), &st) != 0 && errno == ENOENT &&
           there != QLatin1String("/"))
        there = QFileInfo(there).path();
    return there;
}

// Why no new file can be made in the folder, as far as the system tells before anything is
// written: 0 when one can (a disk with no room is found by the write itself), EROFS for a folder
// on a disk mounted read-only, else the errno of the check (ENOTDIR where the path names a file,
// EACCES...). A read-only mount counts before the folder's permissions: a bind mount made
// read-only answers a user without permission EACCES though no one can write there. A missing
// folder is made with the file (MakeFolders): it is judged by the nearest folder on its way that
// is there, where it would be made.
inline int FolderRefusesNewFiles(const QString& folder) {
    const QString there = FolderThereOnTheWay(folder);
    if (there.isEmpty()) return ENOENT;
    const QByteArray native = QFile::encodeName(there);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    struct statvfs disk {};
    if (::statvfs(native.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY)) return EROFS;
    // The rights of the process as it writes (effective ids), not those it was started with.
    if (::faccessat(AT_FDCWD, native.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return WriteFailureIn(errno, there);
    return 0;
}

// Whether the disk of a folder does not take the file name `name`: the one writer's temporary
// file for that name cannot be made in the folder's nearest folder that is there (see
// FolderRefusesNewFiles; the folders made on the way lie on the same disk) for a reason that
// only a name gives (FAT refuses characters such as ':' with EINVAL, through FUSE with EPERM, as
// if permission were denied), while one for a plain name can. Each file made to find out goes
// again at once. Any other refusal is the write's to find and tell.
inline bool DiskRefusesName(const QString& folder, const QString& name) {
    const QString there = FolderThereOnTheWay(folder);
    if (there.isEmpty()) return false;
    const auto refusal = [&](const QString& finalName) {
        QString made;
        int err = 0;
        const int fd =
            MakeHeldTemporary(WholeFile::TemporaryName(there + QLatin1Char('/') + finalName), made, err);
        if (fd < 0) return err;
        const QByteArray path = QFile::encodeName(made);
        if (StillNamed(fd, AT_FDCWD, path.constData())) ::unlink(path.constData());
        ::close(fd);
        return 0;
    };
    const int err = refusal(name);
    return (err == EPERM || err == EINVAL || err == EILSEQ) && refusal(QStringLiteral("TYPage.jpg")) == 0;
}

}  // namespace common
