#pragma once
// Stand-ins for the windows that the document layer draws on and reports to, for tests and
// benchmarks that run the document layer without them: a canvas and a preview image of a
// typical size with their own device contexts, unit scale factors, a screen-font counter at 1, a
// progress window that keeps its message and cancel flag, an in-memory clicker pool that keeps
// every label and outline property it is given, panels that remember what is bound to them, and
// a print status line that keeps its text.
//
// HostStandIns and PageStandIns install them for their own lifetime (a fixture's
// member, a benchmark's local) with everything they kept emptied, and put back what was installed
// before. A test that needs other answers changes the stand-in's values, or installs a subclass
// of its own through core::ScopedInstall.

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "src/core/Seat.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"

namespace document {

class StandInMainCanvas : public MainCanvas {
public:
    StandInMainCanvas();
    gdi::HDC CanvasDC() override { return dc ? dc : canvasDC.get(); }
    void CanvasRefresh() override { ++refreshes; }
    QString CanvasFontName() override { return QStringLiteral("Arial"); }
    double CanvasFontSize() override { return 9.75; }
    uint32_t CanvasForeColor() override { return 0; }
    void CanvasSetCurrentXY(int32_t, int32_t) override {}
    void CanvasPrintLine(const QString&) override {}
    double PixPerPrnTwipX() override { return pixPerTwipX; }
    double PixPerPrnTwipY() override { return pixPerTwipY; }
    int32_t ScreenFontRecalc() override { return screenFontRecalc; }
    void ScreenFontRecalcRequest() override { ++screenFontRecalc; }

    QImage canvas{800, 600, QImage::Format_RGB32};
    std::unique_ptr<gdi::DeviceContext> canvasDC;
    gdi::HDC dc = nullptr;  // when set, drawn on in place of the canvas
    double pixPerTwipX = 1.0 / 15.0;
    double pixPerTwipY = 1.0 / 15.0;
    int32_t screenFontRecalc = 1;
    int32_t refreshes = 0;
};

// Answers as the main canvas that was installed when it was made (a window's), except where a
// subclass answers otherwise.
class ForwardingMainCanvas : public MainCanvas {
public:
    ForwardingMainCanvas() : inner(Main()) {}
    gdi::HDC CanvasDC() override { return inner.CanvasDC(); }
    void CanvasRefresh() override { inner.CanvasRefresh(); }
    QString CanvasFontName() override { return inner.CanvasFontName(); }
    double CanvasFontSize() override { return inner.CanvasFontSize(); }
    uint32_t CanvasForeColor() override { return inner.CanvasForeColor(); }
    void CanvasSetCurrentXY(int32_t x, int32_t y) override { inner.CanvasSetCurrentXY(x, y); }
    void CanvasPrintLine(const QString& line) override { inner.CanvasPrintLine(line); }
    double PixPerPrnTwipX() override { return inner.PixPerPrnTwipX(); }
    double PixPerPrnTwipY() override { return inner.PixPerPrnTwipY(); }
    int32_t ScreenFontRecalc() override { return inner.ScreenFontRecalc(); }
    void ScreenFontRecalcRequest() override { inner.ScreenFontRecalcRequest(); }

protected:
    MainCanvas& inner;
};

class StandInProgress : public ProgressReport {
public:
    void Hide() override { ++hides; }
    QString GetMessage() override { return message; }
    void SetMessage(const QString& m) override { message = m; }
    bool Cancelled() override { return cancelled; }
    void SetCancelled(bool c) override { cancelled = c; }

    QString message;
    bool cancelled = false;
    int32_t hides = 0;
};

class StandInPreview : public PreviewCanvas {
public:
    StandInPreview();
    gdi::HDC CanvasDC() override { return dc ? dc : previewDC.get(); }
    void CanvasRefresh() override {}
    int32_t CanvasWidth() override { return int32_t(preview.width()); }
    int32_t CanvasHeight() override { return int32_t(preview.height()); }
    double PixPerPrnTwipX() override { return pixPerTwipX; }
    double PixPerPrnTwipY() override { return pixPerTwipY; }

    QImage preview{800, 600, QImage::Format_RGB32};
    std::unique_ptr<gdi::DeviceContext> previewDC;
    gdi::HDC dc = nullptr;  // when set, drawn on in place of the preview image
    double pixPerTwipX = 1.0 / 15.0;
    double pixPerTwipY = 1.0 / 15.0;
};

// The main window, the progress window and the preview, installed for the object's lifetime.
class HostStandIns {
public:
    HostStandIns();
    HostStandIns(const HostStandIns&) = delete;
    HostStandIns& operator=(const HostStandIns&) = delete;

    StandInMainCanvas Main;
    StandInProgress Progress;
    StandInPreview Preview;

private:
    core::ScopedInstall<MainCanvas> m_Main{MainCanvasSeat(), Main};
    core::ScopedInstall<ProgressReport> m_Progress{ProgressSeat(), Progress};
    core::ScopedInstall<PreviewCanvas> m_Preview{PreviewSeat(), Preview};
};

// The stand-in clicker pool, as the stand-ins leave it: what a test reads back.
struct StandInClicker {
    bool InUse = false;
    bool LabelVisible = false;
    QString Caption;
    QString ToolTip;
    float Top = 0, Left = 0, Height = 0, Width = 0;
    float OutlineTop = 0, OutlineLeft = 0, OutlineHeight = 0, OutlineWidth = 0;
    bool OutlineVisible = false;
    int32_t FrontStamp = 0;  // larger: brought to the front later
};
struct StandInState {
    std::map<int32_t, StandInClicker> Clickers;  // by index, 1 and up
    clsPage* CurrentPage = nullptr;
    clsImageClip* BoundClip = nullptr;
    clsCaption* BoundCaption = nullptr;
    QString PrintStatus;
    int32_t NextFrontStamp = 0;
};

class StandInClickers : public ClickerPool {
public:
    explicit StandInClickers(StandInState& state) : s(state) {}
    int32_t AllocClicker() override;
    void FreeClicker(int32_t i) override;
    void SetLabelCaption(int32_t i, const QString& caption) override { s.Clickers[i].Caption = caption; }
    void SetLabelToolTip(int32_t i, const QString& toolTip) override { s.Clickers[i].ToolTip = toolTip; }
    void SetLabelRect(int32_t i, float top, float left, float height, float width) override;
    void SetOutlineRect(int32_t i, float top, float left, float height, float width) override;
    void SetOutlineVisible(int32_t i, bool v) override { s.Clickers[i].OutlineVisible = v; }
    void BringLabelToFront(int32_t i) override { s.Clickers[i].FrontStamp = ++s.NextFrontStamp; }
    clsPage* CurrentPage() override { return s.CurrentPage; }

private:
    StandInState& s;
};

class StandInPanels : public SelectionPanels {
public:
    explicit StandInPanels(StandInState& state) : s(state) {}
    void SetImageClip(clsImageClip* clip, bool) override { s.BoundClip = clip; }
    void ClearImageClip() override { s.BoundClip = nullptr; }
    void SetCaption(clsCaption* caption) override { s.BoundCaption = caption; }
    void ClearCaption() override { s.BoundCaption = nullptr; }

private:
    StandInState& s;
};

// The print status line keeps its text; the printer name and date are the plain run's.
class StandInPrintRun : public PrintRun {
public:
    explicit StandInPrintRun(StandInState& state) : s(state) {}
    void SetPrintStatus(const QString& status) override { s.PrintStatus = status; }

private:
    StandInState& s;
};

// For its lifetime, each status line of a print run goes to the test's watcher in place of the
// print run installed before, which still names the printer and the date.
class WatchedPrintRun : public PrintRun {
public:
    explicit WatchedPrintRun(std::function<void(const QString&)> watcher)
        : inner(Print()), watch(std::move(watcher)) {}
    void SetPrintStatus(const QString& status) override { watch(status); }
    QString SelectedPrinterName() override { return inner.SelectedPrinterName(); }
    QDate Today() override { return inner.Today(); }

private:
    PrintRun& inner;
    std::function<void(const QString&)> watch;
    core::ScopedInstall<PrintRun> installed{PrintSeat(), *this};
};

// The clicker pool, the panels and the print status line, installed for the object's lifetime;
// PageHostStandIns() reads back what they kept.
class PageStandIns {
public:
    PageStandIns();
    ~PageStandIns();
    PageStandIns(const PageStandIns&) = delete;
    PageStandIns& operator=(const PageStandIns&) = delete;

    StandInState State;
    StandInClickers Clickers{State};
    StandInPanels Panels{State};
    StandInPrintRun Print{State};

private:
    PageStandIns* m_Outer;
    core::ScopedInstall<ClickerPool> m_Clickers{ClickerSeat(), Clickers};
    core::ScopedInstall<SelectionPanels> m_Panels{PanelSeat(), Panels};
    core::ScopedInstall<PrintRun> m_Print{PrintSeat(), Print};
};
// What the innermost installed page stand-ins kept (a test's own, when none is installed).
StandInState& PageHostStandIns();

// An album database (none by default); the picture measurements raise error 91 as before the
// start-up installs the program's, unless a subclass gives its own. Install it with
// core::ScopedInstall.
class StandInStore : public AlbumStore {
public:
    explicit StandInStore(dao::Database* db = nullptr) : database(db) {}
    dao::Database* Database() override { return database; }
    double FirstRenderWidth(int32_t, int32_t) override;
    void TestWMFDimensions(const QString&, int32_t&, int32_t&) override;

    dao::Database* database;
};

}  // namespace document
