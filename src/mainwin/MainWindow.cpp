/*
 * Owns the single main window and provides its load, show and unload steps. The window lives in
 * one owning pointer that the load, finish and unload steps test first, so a repeated load or an
 * unload without a window does nothing. Loading also installs an adapter through which the printer
 * code enables or disables the window; unloading withdraws it before the window is destroyed.
 */
#include "src/mainwin/MainWindow.h"

#include <memory>

#include "platform/common/ProgramError.h"
#include "platform/ui/ProcessEnd.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/modMain.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/frmMain.h"
#include "src/printer/Printer.h"

namespace mainwin {

namespace {

std::unique_ptr<frmMain>& Window() {
    static std::unique_ptr<frmMain> window;
    return window;
}

// The main window as the printer's setup dialog holds it off.
class HeldMainWindow final : public Printer::HeldWindow {
public:
    void SetEnabled(bool enabled) override {
        // The adapter outlives the window, so a call that comes when none is loaded is ignored.
        if (Window()) Window()->LetEnabled(enabled);
    }
};

HeldMainWindow& HeldMain() {
    static HeldMainWindow held;
    return held;
}

// After the window is gone its services answer "object not set" (error 91); the window itself
// withdraws its canvas, its clicker pool and its page from the error report.
void WithdrawServices() {
    Printer::MainWindowSeat().Withdraw(&HeldMain());
    if (controls::ImageWindowLoaded()) controls::ImageWindow().SetWindows(nullptr, nullptr);
}

}  // namespace

core::Seat<ToolWindowPanels>& ToolWindowSeat() { return core::SeatOf<ToolWindowPanels>(); }

core::Seat<PrintingTool>& PrintingToolSeat() { return core::SeatOf<PrintingTool>(); }

core::Seat<ProgramDialogs>& ProgramDialogsSeat() { return core::SeatOf<ProgramDialogs>(); }

void LoadMainWindow(FirstPage page) {
    if (Window()) return;
    // The pointer is filled before Form_Load runs, so code called by the load can already reach
    // the window through MainWindow().
    Window() = std::make_unique<frmMain>();
    Printer::MainWindowSeat().Install(&HeldMain());
    Window()->Form_Load(page);
}

void FinishFirstPage() {
    if (Window()) Window()->FinishFirstPage();
}

void PlaceWindows(frmMain& window) {
    if (PrintingToolSeat().Installed()) {
        Printing().ResetWindowPositions();
    } else {
        modUtilities::GetWorkArea();
        const gdi::RECT area = modUtilities::WorkArea;
        // With a work area ending at x 1920 and a window 800 wide, the left edge goes to 1120.
        window.move(area.right - window.width(), area.top);
    }
}

void ShowMainWindow() {
    frmMain& window = MainWindow();
    PlaceWindows(window);
    window.show();
}

void UnloadMainWindow() {
    if (!Window()) return;
    try {
        Window()->Form_Unload();
    } catch (const ui::ProcessEnded&) {
        // This exception is passed on and leaves the window in place; other errors are dropped so
        // that the withdrawal and the destruction below still happen.
        throw;
    } catch (...) {
    }
    WithdrawServices();
    // reset() clears the pointer before it runs the destructor, so code called from there already
    // finds no window loaded.
    Window().reset();
}

bool MainWindowLoaded() { return Window() != nullptr; }

frmMain& MainWindow() {
    if (!Window()) RaiseObjectNotSet();
    return *Window();
}

void RegisterMainWindow() { modMain::InstallStep<UnloadMainWindow>(modMain::UnloadMainWindowStep()); }

}  // namespace mainwin
