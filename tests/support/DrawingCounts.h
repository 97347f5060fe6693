#pragma once
// A drawing observer that counts what the windows tell of their drawing, installed for as long as
// it lives (the one before is put back at its end).

#include <cstdint>
#include <vector>

#include "src/core/DrawingObserver.h"

class DrawingCounts : public instrumentation::DrawingObserver {
public:
    DrawingCounts() : guard_(this) {}

    // Repaint passes of the main window begun, whether or not they found a page to draw.
    int32_t Passes() const { return passes_; }
    // Passes that drew a page, and what the last of them told.
    int32_t PagesPainted() const { return pagesPainted_; }
    const instrumentation::PagePaintFacts& LastPainted() const { return lastPainted_; }
    // The pages whose canvas was shown after a pass, in order.
    const std::vector<int32_t>& CanvasesShown() const { return canvasesShown_; }
    // Renders of the effects panel, and the times it made its greyed-out cover.
    int32_t EffectsRenders() const { return effectsRenders_; }
    int32_t CoversMade() const { return coversMade_; }

    void RepaintPassStarted() override { ++passes_; }
    void PagePainted(const instrumentation::PagePaintFacts& facts) override {
        ++pagesPainted_;
        lastPainted_ = facts;
    }
    void CanvasShown(int32_t pageOrdinal) override { canvasesShown_.push_back(pageOrdinal); }
    void EffectsRendered() override { ++effectsRenders_; }
    void EffectsCoverMade() override { ++coversMade_; }

private:
    int32_t passes_ = 0;
    int32_t pagesPainted_ = 0;
    instrumentation::PagePaintFacts lastPainted_;
    std::vector<int32_t> canvasesShown_;
    int32_t effectsRenders_ = 0;
    int32_t coversMade_ = 0;
    instrumentation::ObserverGuard guard_;
};
