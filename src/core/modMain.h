#pragma once
// The album program's single exit.

#include <QString>
#include <functional>

namespace modMain {

// Releases the printer, unloads the windows, closes the database, rotates the backups after an
// orderly run on the main database, and ends the process. A second call ends it at once.
[[noreturn]] void EndProgram();

// Unloads the main, hidden, progress and tool windows, in that order, then clears the
// windows-loaded flag.
void UnloadForms();
// Rotates the two backups of the main database file (runs the BackupDatabase step).
void BackupDatabase();
// The rotation itself: after an orderly run on the main database (not one named on the command
// line), the previous backup is dropped, the latest becomes the previous, and a copy of the closed
// main file becomes the latest. A database file's journal companions travel with it.
void RotateBackups();

// The shut-down steps that belong to the printer, the windows and the database, each filled in by its owner.
// An empty step does nothing.
struct ShutDownSteps {
    std::function<void()> ReleasePrinter;        // the program-wide printer object
    std::function<void()> UnloadMainWindow;      // frmMain
    std::function<void()> UnloadImageWindow;     // frmImage, the hidden application window
    std::function<void()> UnloadProgressWindow;  // frmProgress
    std::function<void()> UnloadToolWindow;      // frmTools
    std::function<void()> FreeButtonFace;
    std::function<void()> CloseAlbumDatabase;              // the table cursors and the database
    std::function<void()> BackupDatabase = RotateBackups;  // the backup rotation of the database file set
    std::function<void()> ReportImgXCount;                 // notes image objects still alive in the error log
};
ShutDownSteps& Hooks();

// The value with one or two decimals ("####0.0#": 3 gives 3.0, 1234.567 gives 1234.57), no digit
// grouping, the locale's decimal separator: the sizes the main window shows.
QString FormatDecimal(double value);

}  // namespace modMain
