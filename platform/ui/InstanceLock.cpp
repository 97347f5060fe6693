// The single-instance lock files over QLockFile.

#include "platform/ui/InstanceLock.h"

#include <QLockFile>
#include <map>
#include <memory>

#include "platform/ui/ProgramFolder.h"

namespace ui {

namespace {

std::map<QString, std::unique_ptr<QLockFile>>& Held() {
    static std::map<QString, std::unique_ptr<QLockFile>> locks;
    return locks;
}

}  // namespace

bool HoldInstanceLock(const QString& lockName) {
    auto& held = Held();
    // A lock this process holds already counts as another instance's, as it would for a second
    // process: each start takes the lock anew.
    auto lock = std::make_unique<QLockFile>(ProgramFolder() + QLatin1Char('/') + lockName);
    // A lock never goes stale by age, however long the program runs; a lock whose process is
    // gone is taken over (QLockFile checks the process it names).
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) return false;
    held[lockName] = std::move(lock);
    return true;
}

void ReleaseInstanceLock(const QString& lockName) { Held().erase(lockName); }

}  // namespace ui
