// The single-instance lock files over QLockFile.

#include "platform/ui/InstanceLock.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <cerrno>
#include <map>
#include <memory>

#include "platform/common/WholeFile.h"
#include "platform/ui/ProgramFolder.h"

namespace ui {

namespace {

std::map<QString, std::unique_ptr<QLockFile>>& Held() {
    static std::map<QString, std::unique_ptr<QLockFile>> locks;
    return locks;
}

// True when the process the lock file names is running.
bool HolderRuns(const QLockFile& lock) {
    qint64 pid = 0;
    QString host, app;
    if (!lock.getLockInfo(&pid, &host, &app) || pid <= 0) return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Why the folder cannot take a new file.
QString FolderProblem(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (::access(path.constData(), W_OK | X_OK) != 0) return common::WriteFailureReason(errno);
    return QStringLiteral("the lock file can not be made there");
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
    result.Reason = FolderProblem(result.Folder);
    return result;
}

bool HoldInstanceLock(const QString& lockName) {
    return TakeInstanceLock(lockName).State == InstanceLockState::Held;
}

void ReleaseInstanceLock(const QString& lockName) { Held().erase(lockName); }

void ReleaseAllInstanceLocks() { Held().clear(); }

QString FolderRefusedText(const InstanceLockResult& result) {
    return QStringLiteral("The program folder ") + QDir::toNativeSeparators(result.Folder) +
           QStringLiteral(" can not hold the program's lock file: ") + result.Reason + QStringLiteral(".") +
           QStringLiteral("\r\n") + QStringLiteral("The program needs a folder it can write to.") +
           QStringLiteral(" The program can not be started.");
}

}  // namespace ui
