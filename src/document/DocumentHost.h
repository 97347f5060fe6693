#pragma once
// What the album's document objects (picture clips, captions, pages, albums) need of the windows
// above them: the main window's canvas and its scale, the screen-font counter, the progress
// window, and the preview's scale. Each window installs itself in its seat when it loads; until
// then (and after it unloads) every member raises error 91 ("Object variable or With block
// variable not set").
//
// Who implements them: the main window (MainCanvas), the progress window (ProgressReport) and the
// print preview (PreviewCanvas); tests install stand-ins through core::ScopedInstall.

#include <QString>
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "src/core/Seat.h"

namespace document {

class MainCanvas {
public:
    virtual ~MainCanvas() = default;
    // The canvas's device context (drawing on screen, measuring screen fonts, and the reference
    // context for off-screen bitmaps, memory contexts and a clip's mask and sprite).
    virtual gdi::HDC CanvasDC() = 0;
    // Copies the canvas image to the screen.
    virtual void CanvasRefresh() = 0;
    // The canvas font and colour the picture placeholder prints its lines with, and printing a
    // line of text at the canvas's current position (which moves to the next line).
    virtual QString CanvasFontName() = 0;
    virtual double CanvasFontSize() = 0;
    virtual uint32_t CanvasForeColor() = 0;
    virtual void CanvasSetCurrentXY(int32_t x, int32_t y) = 0;
    virtual void CanvasPrintLine(const QString& line) = 0;
    // Canvas pixels per printer twip of the current window size.
    virtual double PixPerPrnTwipX() = 0;
    virtual double PixPerPrnTwipY() = 0;
    // The screen-font recalculation counter (1 once the main window has loaded) and its request.
    virtual int32_t ScreenFontRecalc() = 0;
    virtual void ScreenFontRecalcRequest() = 0;
};

class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    virtual void Hide() = 0;
    virtual QString GetMessage() = 0;
    virtual void SetMessage(const QString& message) = 0;
    // The program-wide cancel flag of the progress window.
    virtual bool Cancelled() = 0;
    virtual void SetCancelled(bool cancelled) = 0;
};

class PreviewCanvas {
public:
    virtual ~PreviewCanvas() = default;
    virtual gdi::HDC CanvasDC() = 0;
    virtual void CanvasRefresh() = 0;
    virtual int32_t CanvasWidth() = 0;
    virtual int32_t CanvasHeight() = 0;
    virtual double PixPerPrnTwipX() = 0;
    virtual double PixPerPrnTwipY() = 0;
};

core::Seat<MainCanvas>& MainCanvasSeat();
core::Seat<ProgressReport>& ProgressSeat();
core::Seat<PreviewCanvas>& PreviewSeat();

// The installed services (raising error 91 while none is installed).
inline MainCanvas& Main() { return *MainCanvasSeat(); }
inline ProgressReport& Progress() { return *ProgressSeat(); }
inline PreviewCanvas& Preview() { return *PreviewSeat(); }

}  // namespace document
