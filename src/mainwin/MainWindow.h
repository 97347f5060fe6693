#pragma once
// The start-up's entry to the main window: load (make the window, install it as the document
// layer's canvas and clicker pool, open the album used last on its default page), show, and
// unload (the shut-down's step). One window per run.

namespace mainwin {

class frmMain;

// When the page the main window opens with takes its pictures and is drawn: within the window's
// load, or after it (FinishFirstPage), so that its pictures decode while the start-up goes on.
enum class FirstPage { AtLoad, Later };

// Makes and loads the main window (it stays hidden); the splash window shows the load's steps.
// Does nothing when it is loaded already.
void LoadMainWindow(FirstPage page = FirstPage::AtLoad);
// Completes and draws a first page that the load left for later; nothing otherwise.
void FinishFirstPage();
// Places the main window: through the printing panel's placement of both windows where it is
// installed, else at the work area's top, its right edge on the work area's right edge.
void PlaceWindows(frmMain& window);
// Places and shows the loaded main window.
void ShowMainWindow();
// Writes the page shown into its album, lets go of the album and destroys the window; errors
// are ignored. Does nothing when the window is not loaded.
void UnloadMainWindow();

bool MainWindowLoaded();
// The loaded main window; error 91 when it is not loaded.
frmMain& MainWindow();

// Makes UnloadMainWindow the shut-down's main-window step. The album program calls it once at
// entry.
void RegisterMainWindow();

}  // namespace mainwin
