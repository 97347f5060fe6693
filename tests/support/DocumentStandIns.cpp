#include "DocumentStandIns.h"

#include <QImage>
#include <memory>

#include "platform/gdi/Gdi.h"

namespace document {
namespace {

struct HostStandIns {
    QImage canvas{800, 600, QImage::Format_RGB32};
    std::unique_ptr<gdi::DeviceContext> canvasDC;
    QImage preview{800, 600, QImage::Format_RGB32};
    std::unique_ptr<gdi::DeviceContext> previewDC;
    int32_t screenFontRecalc = 1;
    QString progressMessage;
    bool cancelled = false;

    HostStandIns() {
        canvas.fill(Qt::white);
        preview.fill(Qt::white);
        canvasDC = gdi::DeviceContext::ForImage(&canvas);
        previewDC = gdi::DeviceContext::ForImage(&preview);
    }
};

HostStandIns& Stand() {
    static HostStandIns s;
    return s;
}

StandInState& Pool() {
    static StandInState s;
    return s;
}

StandInClicker& Clicker(int32_t index) { return Pool().Clickers[index]; }

void SetRect(float& top, float& left, float& height, float& width, float t, float l, float h, float w) {
    top = t;
    left = l;
    height = h;
    width = w;
}

}  // namespace

void ResetDocumentHost() {
    HostStandIns& s = Stand();
    s.screenFontRecalc = 1;
    s.progressMessage.clear();
    s.cancelled = false;
    document::Host& h = DocumentHost();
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
}

void ResetPageHost() {
    Pool() = StandInState{};
    PageHostServices& h = PageHost();
    ClickerServices& c = h.Clickers;
    c.AllocClicker = [] {
        int32_t i = 1;
        while (Pool().Clickers.count(i) && Pool().Clickers[i].InUse) ++i;
        StandInClicker& k = Clicker(i);
        k.InUse = true;
        k.LabelVisible = true;
        return i;
    };
    c.FreeClicker = [](int32_t i) {
        StandInClicker& k = Clicker(i);
        k.InUse = false;
        k.LabelVisible = false;
        k.OutlineVisible = false;
    };
    c.SetLabelCaption = [](int32_t i, const QString& s) { Clicker(i).Caption = s; };
    c.SetLabelToolTip = [](int32_t i, const QString& s) { Clicker(i).ToolTip = s; };
    c.SetLabelRect = [](int32_t i, float top, float left, float height, float width) {
        StandInClicker& k = Clicker(i);
        SetRect(k.Top, k.Left, k.Height, k.Width, top, left, height, width);
    };
    c.SetOutlineRect = [](int32_t i, float top, float left, float height, float width) {
        StandInClicker& k = Clicker(i);
        SetRect(k.OutlineTop, k.OutlineLeft, k.OutlineHeight, k.OutlineWidth, top, left, height, width);
    };
    c.SetOutlineVisible = [](int32_t i, bool v) { Clicker(i).OutlineVisible = v; };
    c.BringLabelToFront = [](int32_t i) { Clicker(i).FrontStamp = ++Pool().NextFrontStamp; };
    c.CurrentPage = [] { return Pool().CurrentPage; };

    PanelServices& p = h.Panels;
    p.SetImageClip = [](clsImageClip* clip, bool) { Pool().BoundClip = clip; };
    p.ClearImageClip = [] { Pool().BoundClip = nullptr; };
    p.SetCaption = [](clsCaption* caption) { Pool().BoundCaption = caption; };
    p.ClearCaption = [] { Pool().BoundCaption = nullptr; };

    h.Page = DefaultPageServices();
    h.Page.SetPrintStatus = [](const QString& t) { Pool().PrintStatus = t; };
}

StandInState& PageHostStandIns() { return Pool(); }

}  // namespace document
