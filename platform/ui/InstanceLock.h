#pragma once
// One running instance per program and program folder: a lock file in the program folder, held
// for the life of the process. The lock names the holding process, so a lock left behind by a
// process that died (killed, crashed) is taken over by the next start instead of blocking it.

#include <QString>

namespace ui {

// Takes the lock file of that name in the program folder and keeps it until the process ends or
// ReleaseInstanceLock is called with the name. False when a running process (this one included)
// holds it.
bool HoldInstanceLock(const QString& lockName);
// Lets the lock go (tests; the process end lets it go anyway).
void ReleaseInstanceLock(const QString& lockName);

}  // namespace ui
