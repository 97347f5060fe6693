#pragma once
// Screen metrics behind one service that tests can set.

#include <QRect>

namespace ui {

struct ScreenMetrics {
    int TwipsPerPixelX = 15;
    int TwipsPerPixelY = 15;
    int WidthPixels = 1024;
    int HeightPixels = 768;
    int BitsPerPixel = 32;
    // The desktop area not covered by panels and task bars, screen pixels.
    QRect WorkArea{0, 0, 1024, 768};
};

// Reads the primary screen (twips per pixel = 1440 / logical DPI, rounded half to even) unless
// tests have set the metrics.
ScreenMetrics Screen();
// 1440 / dpi rounded half to even (15 at 96 DPI).
int TwipsPerPixelForDpi(double dpi);
void SetScreenMetrics(const ScreenMetrics& m);
void ResetScreenMetrics();

}  // namespace ui
