#include "src/document/DocumentHost.h"

#include "platform/common/ProgramError.h"

namespace document {
namespace {

// Until a window installs its own, every service raises error 91: nothing may draw on a canvas
// or report progress before the window that owns it is loaded.
class NoMainCanvas final : public MainCanvas {
public:
    // The bodies that owe a value have no return statement; they rely on RaiseObjectNotSet never
    // coming back.
    gdi::HDC CanvasDC() override { RaiseObjectNotSet(); }
    void CanvasRefresh() override { RaiseObjectNotSet(); }
    QString CanvasFontName() override { RaiseObjectNotSet(); }
    double CanvasFontSize() override { RaiseObjectNotSet(); }
    uint32_t CanvasForeColor() override { RaiseObjectNotSet(); }
    void CanvasSetCurrentXY(int32_t, int32_t) override { RaiseObjectNotSet(); }
    void CanvasPrintLine(const QString&) override { RaiseObjectNotSet(); }
    double PixPerPrnTwipX() override { RaiseObjectNotSet(); }
    double PixPerPrnTwipY() override { RaiseObjectNotSet(); }
    int32_t ScreenFontRecalc() override { RaiseObjectNotSet(); }
    void ScreenFontRecalcRequest() override { RaiseObjectNotSet(); }
};

// Even the cancel flag raises here and does not answer false, so a loop that polls it needs an
// installed progress window.
class NoProgressReport final : public ProgressReport {
public:
    void Hide() override { RaiseObjectNotSet(); }
    QString GetMessage() override { RaiseObjectNotSet(); }
    void SetMessage(const QString&) override { RaiseObjectNotSet(); }
    bool Cancelled() override { RaiseObjectNotSet(); }
    void SetCancelled(bool) override { RaiseObjectNotSet(); }
};

class NoPreviewCanvas final : public PreviewCanvas {
public:
    gdi::HDC CanvasDC() override { RaiseObjectNotSet(); }
    void CanvasRefresh() override { RaiseObjectNotSet(); }
    int32_t CanvasWidth() override { RaiseObjectNotSet(); }
    int32_t CanvasHeight() override { RaiseObjectNotSet(); }
    double PixPerPrnTwipX() override { RaiseObjectNotSet(); }
    double PixPerPrnTwipY() override { RaiseObjectNotSet(); }
};

}  // namespace

core::Seat<MainCanvas>& MainCanvasSeat() { return core::SeatOf<MainCanvas, NoMainCanvas>(); }

core::Seat<ProgressReport>& ProgressSeat() { return core::SeatOf<ProgressReport, NoProgressReport>(); }

core::Seat<PreviewCanvas>& PreviewSeat() { return core::SeatOf<PreviewCanvas, NoPreviewCanvas>(); }

}  // namespace document
