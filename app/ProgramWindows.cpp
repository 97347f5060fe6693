/*
 * Forwards each start-up step to the printing, main window or tool window module and keeps no
 * state of its own.
 */
#include "app/ProgramWindows.h"

#include "src/mainwin/MainWindow.h"
#include "src/printing/modPrinting.h"
#include "src/tools/ctlAlbumTool.h"
#include "src/tools/frmTools.h"

namespace app {

void ProgramWindows::InitPrinter() { modPrinting::InitPrinter(); }
void ProgramWindows::SelectUsablePrinter() { modPrinting::SelectUsablePrinter(); }
// The first page's pictures decode while the tool window loads.
void ProgramWindows::LoadMainWindow() { mainwin::LoadMainWindow(mainwin::FirstPage::Later); }
void ProgramWindows::LoadToolWindow() { tools::LoadToolWindow(); }
// Completes the first page that LoadMainWindow put off with FirstPage::Later, so it belongs after
// that load.
void ProgramWindows::FinishMainWindow() { mainwin::FinishFirstPage(); }
void ProgramWindows::ShowMainWindow() { mainwin::ShowMainWindow(); }
void ProgramWindows::ShowToolWindow() {
    if (tools::frmTools* window = tools::ToolWindow()) {
        window->show();
        // show() alone leaves an already visible window behind others.
        window->raise();
    }
}
// Does nothing while the tool window or its album panel is null.
void ProgramWindows::FocusToList() {
    if (tools::frmTools* window = tools::ToolWindow())
        if (window->psfrmAlbumTool()) window->psfrmAlbumTool()->FocusToList();
}

}  // namespace app
