#include "src/document/DocumentHost.h"

#include <memory>

namespace document {
namespace {

// The stand-ins: a canvas image of a typical canvas size with its own device context, unit
// factors, the counter at 1, and a progress window that keeps its message and cancel flag.
struct StandIns {
    QImage canvas{800, 600, QImage::Format_RGB32};
    std::unique_ptr<gdi::DeviceContext> canvasDC;
    QImage preview{800, 600, QImage::Format_RGB32};
    std::unique_ptr<gdi::DeviceContext> previewDC;
    int32_t screenFontRecalc = 1;
    QString progressMessage;
    bool cancelled = false;

    StandIns() {
        canvas.fill(Qt::white);
        preview.fill(Qt::white);
        canvasDC = gdi::DeviceContext::ForImage(&canvas);
        previewDC = gdi::DeviceContext::ForImage(&preview);
    }
};

StandIns& Stand() {
    static StandIns s;
    return s;
}

Host MakeDefaults() {
    Host h;
    h.Main.CanvasDC = [] { return Stand().canvasDC.get(); };
    h.Main.CanvasRefresh = [] {};
    h.Main.CanvasFontName = [] { return QStringLiteral("Arial"); };
    h.Main.CanvasFontSize = [] { return 9.75; };
    h.Main.CanvasForeColor = [] { return uint32_t(0); };
    h.Main.CanvasSetCurrentXY = [](int32_t, int32_t) {};
    h.Main.CanvasPrintLine = [](const QString&) {};
    h.Main.PixPerPrnTwipX = [] { return 1.0 / 15.0; };
    h.Main.PixPerPrnTwipY = [] { return 1.0 / 15.0; };
    h.Main.ScreenFontRecalc = [] { return Stand().screenFontRecalc; };
    h.Main.ScreenFontRecalcRequest = [] { ++Stand().screenFontRecalc; };
    h.Progress.Hide = [] {};
    h.Progress.GetMessage = [] { return Stand().progressMessage; };
    h.Progress.SetMessage = [](const QString& m) { Stand().progressMessage = m; };
    h.Progress.Cancelled = [] { return Stand().cancelled; };
    h.Progress.SetCancelled = [](bool c) { Stand().cancelled = c; };
    h.Preview.CanvasDC = [] { return Stand().previewDC.get(); };
    h.Preview.CanvasRefresh = [] {};
    h.Preview.CanvasWidth = [] { return int32_t(Stand().preview.width()); };
    h.Preview.CanvasHeight = [] { return int32_t(Stand().preview.height()); };
    h.Preview.PixPerPrnTwipX = [] { return 1.0 / 15.0; };
    h.Preview.PixPerPrnTwipY = [] { return 1.0 / 15.0; };
    return h;
}

Host& Instance() {
    static Host h = MakeDefaults();
    return h;
}

}  // namespace

Host& DocumentHost() { return Instance(); }

void ResetDocumentHost() {
    Stand().screenFontRecalc = 1;
    Stand().progressMessage.clear();
    Stand().cancelled = false;
    Instance() = MakeDefaults();
}

}  // namespace document
