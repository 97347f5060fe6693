#pragma once
// Program-wide state of the start-up and common services that several modules read.
// Lives from program entry to the end of the process; single-threaded.

#include <QString>
#include <cstdint>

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

// The pseudo constants, computed once at start-up before the environment checks and read by the
// windows: the screen's twips per pixel and size in pixels, three colour values (red in the
// lowest byte) and the file-type filter of the picture open dialogs.
inline int32_t TwipsPerPixelY = 0;
inline int32_t TwipsPerPixelX = 0;
inline int32_t ScreenPixelsHigh = 0;
inline int32_t ScreenPixelsWide = 0;
inline uint32_t ColorWhite = 0;
inline uint32_t ColorBlack = 0;
inline uint32_t ColorGrey = 0;
inline QString PictureFileFilter;

// Puts every flag and text back to its value at program entry (tests).
inline void Reset() {
    FatalError = ShutDown = WindowsLoaded = DatabaseOpen = SettingsUpgraded = false;
    ProgramVersion.clear();
    DatabaseVersion = QStringLiteral("Not Found");
    DatabaseRedirectNote.clear();
    OpenDatabasePath.clear();
    TwipsPerPixelY = TwipsPerPixelX = ScreenPixelsHigh = ScreenPixelsWide = 0;
    ColorWhite = ColorBlack = ColorGrey = 0;
    PictureFileFilter.clear();
}

}  // namespace Globals
