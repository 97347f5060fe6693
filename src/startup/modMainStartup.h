#pragma once
// The album program's start-up: the entry Main, the pseudo constants, the environment checks,
// the initialisation from the splash window to the loaded tool window, and the help routines.
// The windows of the layers above (the main window, the tool window) and the printer selection
// are reached through ProgramWindows, which the program's entry installs; the environment's
// answers (printers, imaging library, printer library) through Environment, whose default asks
// the real machine and which tests replace.

#include <QString>
#include <cstdint>

#include "src/core/Seat.h"
#include "src/core/modCommon.h"

namespace modMain {

// What the start-up calls of the windows and modules above it. The default does nothing.
class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    virtual void InitPrinter() {}          // modPrinting.InitPrinter
    virtual void SelectUsablePrinter() {}  // modPrinting.SelectUsablePrinter; may end the program
    virtual void LoadMainWindow() {}       // frmMain: builds it and opens the album used last
    virtual void LoadToolWindow() {}       // frmTools and its panels
    virtual void FinishMainWindow() {}     // the first page's pictures taken and the page drawn
    virtual void ShowMainWindow() {}
    virtual void ShowToolWindow() {}
    virtual void FocusToList() {}  // the album list of the tool window's album panel
};
core::Seat<ProgramWindows>& ProgramWindowsSeat();

// What the environment checks ask of the machine. The default asks the real machine.
class Environment {
public:
    virtual ~Environment() = default;
    virtual int32_t PrinterCount();     // the installed printers
    virtual QString ImagingVersion();   // the imaging library's version text
    virtual void CallPrinterLibrary();  // one call of the printer library; throws when it fails
};
core::Seat<Environment>& EnvironmentSeat();

// The process entry: identity, trace, checks, initialisation, the windows shown, the tutorial
// offered when the settings were upgraded. Returns when the program is up; the window messages
// take over from there.
void Main();

// Registers, before anything can end the program, what the layers below call through their hooks:
// the shut-down's database, window, button-face and printer steps, the progress window and the
// page services. The program's entry calls it before Main; calling it again does no harm.
void RegisterServices();

// The end a desktop's end signal (SIGTERM, SIGHUP, SIGINT) gives the program: the same orderly end
// as the windows' close, or the fatal end while the fatal-error window is open. While the program
// is ending already, the end with status 1 when that end waits on the user (the fatal-error window,
// a message box), else nothing.
void EndOnSignal();

// Computes the pseudo constants of Globals. Traced as "modMain.InitPseudoConstants".
void InitPseudoConstants();

// The environment checks in their order; a failing check shows its message (system-modal, OK
// only) and ends the process at once. Sets the program version text after the last check.
void CheckEnvironment();

// The imaging library answers with a version text that is not blank.
bool ImgSourceAvailable();
// The printer library can be called.
bool PrintDllAvailable();

// Everything from the splash window to the loaded tool window. Traced as "modMain.Initialize".
void Initialize();
// The splash step "Dialog Windows": the hidden application window (in start-up) and the progress
// window. Traced as "modMain.LoadForms".
void LoadForms();
// Opens the help file at the tutorial topic 1004, or tells that the help file is missing. Traced
// as "modMain.ShowTutorial".
void ShowTutorial();

// The start-up's lock file in the program folder.
inline constexpr const char* kInstanceLockName = "TYPhotoAlbum.lock";

}  // namespace modMain

namespace modCommon {

// Ends the process with the previous-instance message when another instance of the album
// program holds the program folder; otherwise holds it until the process ends.
void CheckPrevInstance();
// Makes the program folder the current folder.
void ChangeToAppPath();

}  // namespace modCommon
