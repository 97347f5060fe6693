#pragma once
// The database engine's system calls (those of its "unix" file layer) replaced for a test: a test
// plants a call's failure, or watches its arguments, and hands the rest to the call it replaced.

#include <sqlite3.h>

#include <initializer_list>

namespace daotest {

// Replaces the engine's call of that name by `replacement`; the call it replaced, null where the
// engine has no such call or refused the change.
inline sqlite3_syscall_ptr ReplaceEngineCall(const char* name, sqlite3_syscall_ptr replacement) {
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    if (!unix) return nullptr;
    sqlite3_syscall_ptr real = unix->xGetSystemCall(unix, name);
    if (!real || unix->xSetSystemCall(unix, name, replacement) != SQLITE_OK) return nullptr;
    return real;
}

// Puts the engine's own calls of those names back.
inline void RestoreEngineCalls(std::initializer_list<const char*> names) {
    sqlite3_vfs* unix = sqlite3_vfs_find("unix");
    if (!unix) return;
    for (const char* name : names) unix->xSetSystemCall(unix, name, nullptr);
}

}  // namespace daotest
