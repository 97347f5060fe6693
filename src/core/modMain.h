#pragma once
// The album program's single exit.

#include <QString>

#include "src/core/Seat.h"

namespace modMain {

// Releases the printer, unloads the windows, closes the database, rotates the backups after an
// orderly run on the main database, and ends the process. A second call ends it at once.
[[noreturn]] void EndProgram();

// Unloads the main, hidden, progress and tool windows, in that order, then clears the
// windows-loaded flag.
void UnloadForms();
// Rotates the two backups of the main database file (runs the BackupDatabase step).
void BackupDatabase();

// One step of the shut-down that belongs to a layer above. Each step has a seat of its own,
// which its owner fills when it registers (and keeps for the rest of the run); the default does
// nothing.
class ShutDownStep {
public:
    virtual ~ShutDownStep() = default;
    virtual void Run() {}
};
core::Seat<ShutDownStep>& ReleasePrinterStep();        // the program-wide printer object
core::Seat<ShutDownStep>& UnloadMainWindowStep();      // frmMain
core::Seat<ShutDownStep>& UnloadImageWindowStep();     // frmImage, the hidden application window
core::Seat<ShutDownStep>& UnloadProgressWindowStep();  // frmProgress
core::Seat<ShutDownStep>& UnloadToolWindowStep();      // frmTools
core::Seat<ShutDownStep>& FreeButtonFaceStep();
core::Seat<ShutDownStep>& CloseAlbumDatabaseStep();  // the table cursors and the database
core::Seat<ShutDownStep>& BackupDatabaseStep();      // the backup rotation of the database file set
core::Seat<ShutDownStep>& ReportImgXCountStep();     // notes image objects still alive in the error log

// Installs the owner's function as the step of that seat, for the rest of the run.
template <void (*Function)()>
void InstallStep(core::Seat<ShutDownStep>& seat) {
    class Step final : public ShutDownStep {
    public:
        void Run() override { Function(); }
    };
    static Step step;
    seat.Install(&step);
}

// The value with one or two decimals ("####0.0#": 3 gives 3.0, 1234.567 gives 1234.57), no digit
// grouping, the locale's decimal separator: the sizes the main window shows.
QString FormatDecimal(double value);

}  // namespace modMain
