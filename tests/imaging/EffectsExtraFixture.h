#pragma once
// Helpers of the tests of the geometry, colour, filter and channel effects: whole-picture reads,
// the undo ring switched on, and a recorder of progress events that can cancel at a chosen one.

#include <functional>
#include <vector>

#include "src/imaging/ImgX_Effects.h"
#include "tests/imaging/ImagingFixture.h"

constexpr int32_t kBadColour = int32_t(0x12000000);  // no OLE colour

class EffectsExtraTest : public ImagingTest {
protected:
    static int Depth(ImgX& img) { return img.Attrib(ixaBitsPerPixel).toInt(); }
    // A picture whose pixel (x, y) tells where it came from.
    static Rgb Coord(int x, int y) { return Rgb{uint8_t(x), uint8_t(y), uint8_t((x * 7 + y * 3) & 0xFF)}; }
    static void MakeCoord(ImgX& img, int w, int h) { Make(img, w, h, Coord); }
    static void MakeFlat(ImgX& img, int w, int h, Rgb c) {
        Make(img, w, h, [c](int, int) { return c; });
    }
    // An image whose undo ring keeps five levels.
    static void WithUndo(ImgX& img) { img.LetUndoCount(5); }

    // Records the percents reported; sets Cancel at the report of `cancelAt` (-1 never).
    struct ProgressLog {
        std::vector<int32_t> percents;
        int32_t cancelAt = -1;
        void Attach(ImgX& img) {
            img.LetAttrib(ixaProgressEvents, true);
            img.Progress = [this](int32_t& percent, bool& cancel) {
                percents.push_back(percent);
                if (percent == cancelAt) cancel = true;
            };
        }
    };
    static std::vector<int32_t> EvenPercents() {
        std::vector<int32_t> v;
        for (int p = 0; p <= 98; p += 2) v.push_back(p);
        v.push_back(100);
        return v;
    }
};
