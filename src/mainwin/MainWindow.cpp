#include "src/mainwin/MainWindow.h"

#include <memory>

#include "platform/common/ProgramError.h"
#include "platform/ui/ProcessEnd.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/modError.h"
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

// After the window is gone its services answer "object not set" (error 91).
void WithdrawServices() {
    document::MainWindowServices& main = document::DocumentHost().Main;
    main.CanvasDC = []() -> gdi::HDC { RaiseObjectNotSet(); };
    main.CanvasRefresh = [] { RaiseObjectNotSet(); };
    main.CanvasFontName = []() -> QString { RaiseObjectNotSet(); };
    main.CanvasFontSize = []() -> double { RaiseObjectNotSet(); };
    main.CanvasForeColor = []() -> uint32_t { RaiseObjectNotSet(); };
    main.CanvasSetCurrentXY = [](int32_t, int32_t) { RaiseObjectNotSet(); };
    main.CanvasPrintLine = [](const QString&) { RaiseObjectNotSet(); };
    main.PixPerPrnTwipX = []() -> double { RaiseObjectNotSet(); };
    main.PixPerPrnTwipY = []() -> double { RaiseObjectNotSet(); };
    main.ScreenFontRecalc = []() -> int32_t { RaiseObjectNotSet(); };
    main.ScreenFontRecalcRequest = [] { RaiseObjectNotSet(); };

    document::ClickerServices& c = document::PageHost().Clickers;
    c.AllocClicker = []() -> int32_t { RaiseObjectNotSet(); };
    c.FreeClicker = [](int32_t) { RaiseObjectNotSet(); };
    c.SetLabelCaption = [](int32_t, const QString&) { RaiseObjectNotSet(); };
    c.SetLabelToolTip = [](int32_t, const QString&) { RaiseObjectNotSet(); };
    c.SetLabelRect = [](int32_t, float, float, float, float) { RaiseObjectNotSet(); };
    c.SetOutlineRect = [](int32_t, float, float, float, float) { RaiseObjectNotSet(); };
    c.SetOutlineVisible = [](int32_t, bool) { RaiseObjectNotSet(); };
    c.BringLabelToFront = [](int32_t) { RaiseObjectNotSet(); };
    c.CurrentPage = []() -> clsPage* { return nullptr; };

    modError::ReportSources& report = modError::Sources();
    report.HasCurrentPage = [] { return false; };
    report.CurrentPageOrdinal = {};
    report.CurrentPageFacts = {};
    Printer::Windows().SetMainWindowEnabled = {};
    if (controls::ImageWindowLoaded()) controls::ImageWindow().SetWindows(nullptr, nullptr);
}

}  // namespace

Hooks& MainWindowHooks() {
    static Hooks hooks;
    return hooks;
}

void LoadMainWindow() {
    if (Window()) return;
    Window() = std::make_unique<frmMain>();
    Window()->Form_Load();
}

void ShowMainWindow() {
    frmMain& window = MainWindow();
    if (MainWindowHooks().ResetWindowPositions) {
        MainWindowHooks().ResetWindowPositions();
    } else {
        modUtilities::GetWorkArea();
        const gdi::RECT area = modUtilities::WorkArea;
        window.move(area.right - window.width(), area.top);
    }
    window.show();
}

void UnloadMainWindow() {
    if (!Window()) return;
    try {
        Window()->Form_Unload();
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
    }
    WithdrawServices();
    Window().reset();
}

bool MainWindowLoaded() { return Window() != nullptr; }

frmMain& MainWindow() {
    if (!Window()) RaiseObjectNotSet();
    return *Window();
}

void RegisterMainWindow() {
    modMain::Hooks().UnloadMainWindow = [] { UnloadMainWindow(); };
}

}  // namespace mainwin
