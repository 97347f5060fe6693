#pragma once
// Instrumentation of the drawing: what the windows tell whoever watches them draw. Nobody watches
// in an ordinary run. The album program installs the paint report when TYPHOTOALBUM_REPORT_PAINT=1
// (for the start-up benchmark and the tests that drive it under a real X server); tests and
// benchmarks install counters of their own. The windows ask Observer() at each event and do
// nothing more when it is null.

#include <QRect>
#include <cstdint>

namespace instrumentation {

// What the paint report tells of a finished repaint pass: the page, where the canvas and the tab
// strip lie in the window, the canvas's scale and the printer margins of the page's orientation,
// so that a test can turn canvas pixels into page twips as the program does.
struct PagePaintFacts {
    int32_t PageOrdinal = 0;
    QRect Canvas;
    double ScalePixPerTwipX = 0;
    double ScalePixPerTwipY = 0;
    QRect Tabs;
    int32_t TabWidthPix = 0;
    double LeftMargin = 0;
    double TopMargin = 0;
};

// Told of the drawing as it happens, on the thread of the windows. Every member does nothing
// unless overridden.
class DrawingObserver {
public:
    virtual ~DrawingObserver() = default;
    // The main window starts a repaint pass (also one that finds no page to draw).
    virtual void RepaintPassStarted() {}
    // A repaint pass drew the page shown and put it on screen.
    virtual void PagePainted(const PagePaintFacts& /*facts*/) {}
    // The canvas was painted on screen for the first time after a pass that drew a page.
    virtual void CanvasShown(int32_t /*pageOrdinal*/) {}
    // A mouse button went down on the page tabs.
    virtual void PageTabPressed() {}
    // The effects panel rendered the clip it is bound to.
    virtual void EffectsRendered() {}
    // The effects panel made its greyed-out cover picture.
    virtual void EffectsCoverMade() {}
};

// The observer installed, or null.
DrawingObserver* Observer();
// Installs `observer` (null for none) for the rest of the run; it must live as long.
void SetObserver(DrawingObserver* observer);

// Installs an observer for as long as the guard lives and puts back the one before (tests).
class ObserverGuard {
public:
    explicit ObserverGuard(DrawingObserver* observer) : before_(Observer()) { SetObserver(observer); }
    ~ObserverGuard() { SetObserver(before_); }
    ObserverGuard(const ObserverGuard&) = delete;
    ObserverGuard& operator=(const ObserverGuard&) = delete;

private:
    DrawingObserver* before_;
};

// The paint report: one line on stderr for each repaint pass that draws a page, for the canvas's
// first paint on screen after it, and for each press on the page tabs, with the time since the
// process started and the wall clock. Benchmarks and tests read these lines as they stand.
class PaintReport final : public DrawingObserver {
public:
    void RepaintPassStarted() override { ++passes_; }
    void PagePainted(const PagePaintFacts& facts) override;
    void CanvasShown(int32_t pageOrdinal) override;
    void PageTabPressed() override;

private:
    int32_t passes_ = 0;
};

}  // namespace instrumentation
