// The album program's single exit.

#include "src/core/modMain.h"

#include "platform/ui/ProcessEnd.h"
#include "src/core/Globals.h"

namespace modMain {

namespace {

// The seat of one step, told apart from the others by its tag.
template <class Tag>
core::Seat<ShutDownStep>& StepSeat() {
    return core::SeatOf<ShutDownStep, ShutDownStep, Tag>();
}

}  // namespace

core::Seat<ShutDownStep>& ReleasePrinterStep() { return StepSeat<struct ReleasePrinterTag>(); }
core::Seat<ShutDownStep>& UnloadMainWindowStep() { return StepSeat<struct UnloadMainWindowTag>(); }
core::Seat<ShutDownStep>& UnloadImageWindowStep() { return StepSeat<struct UnloadImageWindowTag>(); }
core::Seat<ShutDownStep>& UnloadProgressWindowStep() { return StepSeat<struct UnloadProgressWindowTag>(); }
core::Seat<ShutDownStep>& UnloadToolWindowStep() { return StepSeat<struct UnloadToolWindowTag>(); }
core::Seat<ShutDownStep>& FreeButtonFaceStep() { return StepSeat<struct FreeButtonFaceTag>(); }
core::Seat<ShutDownStep>& CloseAlbumDatabaseStep() { return StepSeat<struct CloseAlbumDatabaseTag>(); }
core::Seat<ShutDownStep>& BackupDatabaseStep() { return StepSeat<struct BackupDatabaseTag>(); }
core::Seat<ShutDownStep>& ReportImgXCountStep() { return StepSeat<struct ReportImgXCountTag>(); }

void EndProgram() {
    // A step that failed (the database's close, the backup) ends the run with 1, so that a script
    // or the desktop can tell; the step has told the user why.
    int status = 0;
    try {
        // A second call (an error reported while shutting down) ends the process at once.
        if (!Globals::ShutDown) {
            Globals::ShutDown = true;
            ReleasePrinterStep()->Run();
            if (Globals::WindowsLoaded) UnloadForms();
            FreeButtonFaceStep()->Run();
            if (Globals::DatabaseOpen) CloseAlbumDatabaseStep()->Run();
            if (!Globals::FatalError) BackupDatabase();
            ReportImgXCountStep()->Run();
        }
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
        // A failing step ends the process without the remaining steps.
        status = ui::kErrorExitCode;
    }
    // An end after an error report, or one whose step failed, tells the one who started the program.
    ui::EndProcess(Globals::FatalError ? ui::kErrorExitCode : status);
}

void UnloadForms() {
    UnloadMainWindowStep()->Run();
    UnloadImageWindowStep()->Run();
    UnloadProgressWindowStep()->Run();
    UnloadToolWindowStep()->Run();
    Globals::WindowsLoaded = false;
}

void BackupDatabase() { BackupDatabaseStep()->Run(); }

}  // namespace modMain
