// The album program's single exit.

#include "src/core/modMain.h"

#include "platform/ui/ProcessEnd.h"
#include "src/core/Globals.h"

namespace modMain {

namespace {

void Run(const std::function<void()>& step) {
    if (step) step();
}

}  // namespace

ShutDownSteps& Hooks() {
    static ShutDownSteps steps;
    return steps;
}

void EndProgram() {
    try {
        // A second call (an error reported while shutting down) ends the process at once.
        if (!Globals::ShutDown) {
            Globals::ShutDown = true;
            const ShutDownSteps& h = Hooks();
            Run(h.ReleasePrinter);
            if (Globals::WindowsLoaded) UnloadForms();
            Run(h.FreeButtonFace);
            if (Globals::DatabaseOpen) Run(h.CloseAlbumDatabase);
            if (!Globals::FatalError) BackupDatabase();
            Run(h.ReportImgXCount);
        }
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
        // A failing step ends the process silently, without the remaining steps.
    }
    ui::EndProcess(0);
}

void UnloadForms() {
    const ShutDownSteps& h = Hooks();
    Run(h.UnloadMainWindow);
    Run(h.UnloadImageWindow);
    Run(h.UnloadProgressWindow);
    Run(h.UnloadToolWindow);
    Globals::WindowsLoaded = false;
}

void BackupDatabase() { Run(Hooks().BackupDatabase); }

}  // namespace modMain
