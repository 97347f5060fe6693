// The single-instance lock files over QLockFile.

#include "platform/ui/InstanceLock.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <cerrno>
#include <map>
#include <memory>
#include <vector>

#include "platform/common/WholeFile.h"
#include "platform/common/WriteFailures.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"

namespace ui {

namespace {

std::map<QString, std::unique_ptr<QLockFile>>& Held() {
    static std::map<QString, std::unique_ptr<QLockFile>> locks;
    return locks;
}

// Lets a lock go, its file removed. A lock file whose disk cannot be reached (gone away, as a
// pulled stick's or a dropped share's) cannot be removed, and QLockFile would guess at changed
// permissions: the disk's own words are written instead, and the lock is kept (never destroyed, so
// nothing tries the removal again) until the process ends, which lets its descriptor go. False
// then: the program's disk went away under it.
bool LetGo(std::unique_ptr<QLockFile> lock) {
    const QString path = lock->fileName();
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 && common::DiskCannotBeReached(errno)) {
        const int err = errno;
        static auto* kept = new std::vector<std::unique_ptr<QLockFile>>;
        kept->push_back(std::move(lock));
        WriteStandardError(QStringLiteral("The lock file '") + path +
                           QStringLiteral("' could not be removed. ") +
                           common::DiskCannotBeReachedText(QFileInfo(path).absolutePath(), err));
        return false;
    }
    lock.reset();
    return true;
}

// True when the process the lock file names is running.
bool HolderRuns(const QLockFile& lock) {
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Why the folder cannot take a new file: the system's words, or, for a disk with no room left,
// the file writer's ("the disk is full"). QLockFile keeps the error of its own attempt to itself,
// so a file like the lock file is made and written here to learn it.
void FindFolderProblem(InstanceLockResult& result) {
    const QByteArray path = QFile::encodeName(result.Folder);
    if (::access(path.constData(), W_OK | X_OK) != 0) {
        result.Reason = common::WriteFailureReason(errno);
        return;
    }
    // A file without a name where the disk has them, so that nothing is left behind however the
    // process ends; otherwise a hidden one, removed at once.
    QByteArray probe;
    int fd = ::open(path.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        probe = path + "/.lock-probe.XXXXXX";
        fd = ::mkostemp(probe.data(), O_CLOEXEC);
    }
    int err = fd < 0 ? errno : 0;
    if (fd >= 0) {
        // As much as a lock file holds: the process id, the program's name and the host's.
        const QByteArray bytes(256, 'x');
        if (const int e = common::WriteAll(fd, bytes.constData(), size_t(bytes.size())))
            err = e;
        else if (::fsync(fd) != 0)
            err = errno;
        ::close(fd);
        if (!probe.isEmpty()) ::unlink(probe.constData());
    }
    result.NoRoom = common::IsNoRoom(err);
    result.Reason =
        err != 0 ? common::WriteFailureReason(err) : QStringLiteral("the lock file can not be made there");
}

}  // namespace

InstanceLockResult TakeInstanceLock(const QString& lockName) {
    InstanceLockResult result;
    result.Folder = ProgramFolder();
    // A lock this process holds already counts as another instance's, as it would for a second
    // process: each start takes the lock anew.
    auto lock = std::make_unique<QLockFile>(result.Folder + QLatin1Char('/') + lockName);
    // A lock never goes stale by age, however long the program runs; a lock whose process is
    // gone is taken over (QLockFile checks the process it names).
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        Held()[lockName] = std::move(lock);
        return result;
    }
    // Only a lock file that names a running process is another instance. Anything else (no
    // right to make the file, a read-only folder, a stale lock that cannot be removed) is the
    // folder's failure.
    if (lock->error() == QLockFile::LockFailedError && HolderRuns(*lock)) {
        result.State = InstanceLockState::HeldByRunning;
        return result;
    }
    result.State = InstanceLockState::FolderRefused;
    // A lock file whose process is gone, left by a run of another user (the superuser's, killed):
    // it cannot be taken over, since this user may not write it (a disk that cannot be written is
    // the folder's failure).
    const QByteArray path = QFile::encodeName(lock->fileName());
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != ::geteuid() &&
        ::access(path.constData(), W_OK) != 0 && errno == EACCES) {
        result.LeftByAnotherUser = lock->fileName();
        return result;
    }
    FindFolderProblem(result);
    return result;
}

bool HoldInstanceLock(const QString& lockName) {
    return TakeInstanceLock(lockName).State == InstanceLockState::Held;
}

void ReleaseInstanceLock(const QString& lockName) {
    const auto it = Held().find(lockName);
    if (it == Held().end()) return;
    std::unique_ptr<QLockFile> lock = std::move(it->second);
    Held().erase(it);
    LetGo(std::move(lock));
}

bool ReleaseAllInstanceLocks() {
    std::map<QString, std::unique_ptr<QLockFile>> held = std::move(Held());
    Held().clear();
    bool all = true;
    for (auto& [name, lock] : held) all = LetGo(std::move(lock)) && all;
    return all;
}

QString FolderRefusedText(const InstanceLockResult& result) {
    if (!result.LeftByAnotherUser.isEmpty())
        return QStringLiteral("The program folder ") + QDir::toNativeSeparators(result.Folder) +
               QStringLiteral(" can not hold the program's lock file: the lock file '") +
               QDir::toNativeSeparators(result.LeftByAnotherUser) +
               QStringLiteral("' there was left by a run of another user, and can not be replaced.") +
               QStringLiteral("\r\n") +
               QStringLiteral(
                   "No copy of the program runs with it: ask the administrator of the computer to remove "
                   "that file. The program can not be started.");
    // A folder on a full disk can be written to: asking for one that can would send the user the
    // wrong way.
    return QStringLiteral("The program folder ") + QDir::toNativeSeparators(result.Folder) +
           QStringLiteral(" can not hold the program's lock file: ") + result.Reason + QStringLiteral(".") +
           QStringLiteral("\r\n") +
           (result.NoRoom ? QString() : QStringLiteral("The program needs a folder it can write to. ")) +
           QStringLiteral("The program can not be started.");
}

}  // namespace ui
