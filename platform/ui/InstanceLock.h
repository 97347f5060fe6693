#pragma once
// One running instance per program and program folder: a lock file in the program folder, held
// for the life of the process. The lock names the holding process, so a lock left behind by a
// process that died (killed, crashed) is taken over by the next start instead of blocking it.
// A folder that cannot hold the lock file at all (read-only, not there, not the user's to write)
// is told apart from a lock that a running process holds, and so is a folder on a disk with no
// room left, and a lock file that a run of another user left behind.

#include <QString>

namespace ui {

enum class InstanceLockState {
    Held,           // this start holds the lock now
    HeldByRunning,  // a running process (this one included) holds it
    FolderRefused,  // the folder cannot hold the lock file
};

struct InstanceLockResult {
    InstanceLockState State = InstanceLockState::Held;
    QString Folder;       // the folder of the lock file
    QString Reason;       // why the folder refused it, in the system's words; empty otherwise
    bool NoRoom = false;  // the folder's disk has no room left for it (full, or over a limit)
    // The lock file that stands in the way: left by a run of another user whose process is gone,
    // and this user may not write it, so it cannot be taken over; empty otherwise.
    QString LeftByAnotherUser;
};

// Takes the lock file of that name in the program folder and keeps it until the process ends or
// ReleaseInstanceLock is called with the name.
InstanceLockResult TakeInstanceLock(const QString& lockName);
// True when TakeInstanceLock holds it.
bool HoldInstanceLock(const QString& lockName);
// Lets the lock go (tests; the real end of the process lets every lock go).
void ReleaseInstanceLock(const QString& lockName);
// Lets every lock this process holds go, removing their files. False when a lock file's disk
// cannot be reached (it went away while the program ran): the file stays, and the disk's words
// are on the standard error output.
bool ReleaseAllInstanceLocks();

// The message for a folder that refused the lock file: the folder and the reason, or the lock file
// another user's run left there, named, with what to do.
QString FolderRefusedText(const InstanceLockResult& result);

}  // namespace ui
