#pragma once
// The members of the common routines that belong to the start-up: the probe of a database file
// and the two program display names that the database-in-use explanation names.

#include <QString>
#include <cstdint>

namespace modCommon {

// The outcome of probing one database file. State: -1 missing, unopenable or any other error;
// 0 opens and has no page elements (empty); 1 opens and has page elements. ErrNumber: the
// engine's error when State is -1 (3024 missing, 3045 held by another process, 3051 not
// writable, 3343 wrong key or damaged), 0 otherwise.
struct DatabaseProbe {
    int32_t State = -1;
    int32_t ErrNumber = 0;
};

// Opens the file exclusively and read-only with the database key, checks that its pages are
// intact and looks at tblPageElement; closes it again. Never raises an error.
DatabaseProbe ProbeDatabase(const QString& path);
// The state alone: -1, 0 or 1 as above.
int32_t DatabaseState(const QString& path);

// Sets the two display names from the program file's name: a name containing "PhotoAlbum"
// (case-sensitive) makes this program "Ravar Ovido" and the other "Utilities"; any other name
// swaps them.
void SetProgramIdentity();
void SetProgramIdentity(const QString& exeName);
QString ProgramDisplayName();
QString OtherProgramDisplayName();

}  // namespace modCommon
