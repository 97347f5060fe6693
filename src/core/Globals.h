#pragma once
// Program-wide state of the start-up and common services that several modules read.
// Lives from program entry to the end of the process; single-threaded.

#include <QString>

namespace Globals {

inline bool FatalError = false;        // set once, by the error reporter, just before the shut-down
inline bool ShutDown = false;          // set by the first call of the shut-down
inline bool WindowsLoaded = false;     // the main windows have been loaded
inline bool DatabaseOpen = false;      // the album database is open with its table cursors
inline bool SettingsUpgraded = false;  // the settings table was upgraded in this run

inline QString ProgramVersion;                 // "Version 1.2c" once the start-up has set it
inline QString DatabaseVersion = "Not Found";  // the engine's version text once the database is open
inline QString DatabaseRedirectNote;           // "MDB Redirect Done: " and the path, or empty
inline QString OpenDatabasePath;               // the path of the open album database

// Puts every flag and text back to its value at program entry (tests).
inline void Reset() {
    FatalError = ShutDown = WindowsLoaded = DatabaseOpen = SettingsUpgraded = false;
    ProgramVersion.clear();
    DatabaseVersion = QStringLiteral("Not Found");
    DatabaseRedirectNote.clear();
    OpenDatabasePath.clear();
}

}  // namespace Globals
