#pragma once
// What the album's document objects (picture clips, captions, pages, albums) need of the windows
// above them: the main window's canvas and its scale, the screen-font counter, the progress
// window, and the preview's scale. The windows install themselves here when they load; until
// then every service raises error 91 ("Object variable or With block variable not set").
//
// One program-wide instance, reached through DocumentHost(); it lives for the whole run.

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/gdi/Gdi.h"

namespace document {

struct MainWindowServices {
    // The canvas's device context (drawing on screen, measuring screen fonts, and the reference
    // context for off-screen bitmaps, memory contexts and a clip's mask and sprite).
    std::function<gdi::HDC()> CanvasDC;
    // Copies the canvas image to the screen.
    std::function<void()> CanvasRefresh;
    // The canvas font and colour the picture placeholder prints its lines with, and printing a
    // line of text at the canvas's current position (which moves to the next line).
    std::function<QString()> CanvasFontName;
    std::function<double()> CanvasFontSize;
    std::function<uint32_t()> CanvasForeColor;
    std::function<void(int32_t x, int32_t y)> CanvasSetCurrentXY;
    std::function<void(const QString& line)> CanvasPrintLine;
    // Canvas pixels per printer twip of the current window size.
    std::function<double()> PixPerPrnTwipX;
    std::function<double()> PixPerPrnTwipY;
    // The screen-font recalculation counter (1 once the main window has loaded) and its request.
    std::function<int32_t()> ScreenFontRecalc;
    std::function<void()> ScreenFontRecalcRequest;
};

struct ProgressServices {
    std::function<void()> Hide;
    std::function<QString()> GetMessage;
    std::function<void(const QString&)> SetMessage;
    // The program-wide cancel flag of the progress window.
    std::function<bool()> Cancelled;
    std::function<void(bool)> SetCancelled;
};

struct PreviewServices {
    std::function<gdi::HDC()> CanvasDC;
    std::function<void()> CanvasRefresh;
    std::function<int32_t()> CanvasWidth;
    std::function<int32_t()> CanvasHeight;
    std::function<double()> PixPerPrnTwipX;
    std::function<double()> PixPerPrnTwipY;
};

struct Host {
    MainWindowServices Main;
    ProgressServices Progress;
    PreviewServices Preview;
};

// The installed services; every member is always callable.
Host& DocumentHost();
// Puts the main window's services back to raising error 91 (the window's unload).
void WithdrawMainWindowServices();

}  // namespace document
