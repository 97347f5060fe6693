#include "src/document/DocumentHost.h"

#include "platform/common/ProgramError.h"

namespace document {
namespace {

MainWindowServices NotSetMain() {
    MainWindowServices m;
    m.CanvasDC = []() -> gdi::HDC { RaiseObjectNotSet(); };
    m.CanvasRefresh = [] { RaiseObjectNotSet(); };
    m.CanvasFontName = []() -> QString { RaiseObjectNotSet(); };
    m.CanvasFontSize = []() -> double { RaiseObjectNotSet(); };
    m.CanvasForeColor = []() -> uint32_t { RaiseObjectNotSet(); };
    m.CanvasSetCurrentXY = [](int32_t, int32_t) { RaiseObjectNotSet(); };
    m.CanvasPrintLine = [](const QString&) { RaiseObjectNotSet(); };
    m.PixPerPrnTwipX = []() -> double { RaiseObjectNotSet(); };
    m.PixPerPrnTwipY = []() -> double { RaiseObjectNotSet(); };
    m.ScreenFontRecalc = []() -> int32_t { RaiseObjectNotSet(); };
    m.ScreenFontRecalcRequest = [] { RaiseObjectNotSet(); };
    return m;
}

// Until a window installs its own, every service raises error 91: nothing may draw on a canvas
// or report progress before the window that owns it is loaded.
Host MakeDefaults() {
    Host h;
    h.Main = NotSetMain();
    h.Progress.Hide = [] { RaiseObjectNotSet(); };
    h.Progress.GetMessage = []() -> QString { RaiseObjectNotSet(); };
    h.Progress.SetMessage = [](const QString&) { RaiseObjectNotSet(); };
    h.Progress.Cancelled = []() -> bool { RaiseObjectNotSet(); };
    h.Progress.SetCancelled = [](bool) { RaiseObjectNotSet(); };
    h.Preview.CanvasDC = []() -> gdi::HDC { RaiseObjectNotSet(); };
    h.Preview.CanvasRefresh = [] { RaiseObjectNotSet(); };
    h.Preview.CanvasWidth = []() -> int32_t { RaiseObjectNotSet(); };
    h.Preview.CanvasHeight = []() -> int32_t { RaiseObjectNotSet(); };
    h.Preview.PixPerPrnTwipX = []() -> double { RaiseObjectNotSet(); };
    h.Preview.PixPerPrnTwipY = []() -> double { RaiseObjectNotSet(); };
    return h;
}

}  // namespace

Host& DocumentHost() {
    static Host h = MakeDefaults();
    return h;
}

void WithdrawMainWindowServices() { DocumentHost().Main = NotSetMain(); }

}  // namespace document
