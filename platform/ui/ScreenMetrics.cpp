// Screen metrics from the primary screen, or as tests have set them.

#include "platform/ui/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <optional>

namespace ui {

namespace {

// Keeps one optional override of the screen metrics: SetScreenMetrics fills it, ResetScreenMetrics
// empties it, and Screen returns it before looking at any display. Without an override Screen
// reads Qt's primary screen, or returns the struct's defaults when there is none.
std::optional<ScreenMetrics>& SetMetrics() {
    static std::optional<ScreenMetrics> m;
    return m;
}

}  // namespace

int TwipsPerPixelForDpi(double dpi) {
    // Written as a negated test so that NaN lands here along with zero and negative values.
    if (!(dpi > 0)) return 15;
    return int(std::nearbyint(1440.0 / dpi));
}

ScreenMetrics Screen() {
    if (const auto& m = SetMetrics()) return *m;
    ScreenMetrics m;
    // The cast gives null without an application object or with a plain QCoreApplication, so no
    // screen is asked for then.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen) return m;
    m.TwipsPerPixelX = TwipsPerPixelForDpi(screen->logicalDotsPerInchX());
    m.TwipsPerPixelY = TwipsPerPixelForDpi(screen->logicalDotsPerInchY());
    m.WidthPixels = screen->geometry().width();
    m.HeightPixels = screen->geometry().height();
    m.BitsPerPixel = screen->depth();
    m.WorkArea = screen->availableGeometry();
    return m;
}

void SetScreenMetrics(const ScreenMetrics& m) { SetMetrics() = m; }

void ResetScreenMetrics() { SetMetrics().reset(); }

}  // namespace ui
