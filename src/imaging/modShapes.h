#pragma once
// The shape catalogue: 37 numbered outline shapes (0 the plain rectangle, 1 the oval, 2 to 35 the
// rows of four, 36 the heart) drawn into a rectangle of a device context with a solid pen of a
// given colour and thickness, and filled in that colour on request. The module keeps one drawing
// state for the call in progress (calls must not overlap; user-interface thread only). Every
// failure goes to the error reporter, which ends the program.

#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace modShapes {

// Draws shape ShapeNumber into the rectangle Left, Top, Width, Height of hDC. On return hDC has
// its previous pen and brush selected again. A filled shape whose outline already covers its
// centre pixel has nothing left to fill and is left as its outline.
void TYDrawShape(int32_t ShapeNumber, gdi::HDC hDC, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                 int32_t Color, int32_t LineThick, bool Filled);

// The sign of a wavy outline's point n (point number − 1): by n Mod 6, 0 for 0 and 3, −1 for 1
// and 2, +1 for 4 and 5, 0 for negative n.
int32_t HexStepSign(int32_t n);

}  // namespace modShapes
