// The points every shape hands to Polyline and PolyBezier, checked two ways: hand-worked tables
// for a few sizes (one shape or more of every row), and the catalogue's formulas written out
// shape by shape for every shape number at sizes with odd and even sides.

#include <cmath>
#include <vector>

#include "imaging/ShapesFixture.h"

namespace {

using Pts = std::vector<std::pair<int, int>>;

// How a shape's points are split into drawing calls.
enum class Plan { Line, Bezier, Rounded, Wave, Arch, Diamond };

// Builds the text a recording context logs for one drawing call, from points first to last,
// counted from 1 with both ends included. For the points (0,0),(9,0) and the range 1 to 2 it gives
// "Polyline((0,0),(9,0))". The range must lie inside p, as nothing here checks it.
QString Call(const char* name, const Pts& p, int first, int last) {
    QStringList parts;
    for (int i = first; i <= last; ++i)
        parts << QStringLiteral("(%1,%2)").arg(p[i - 1].first).arg(p[i - 1].second);
    return QStringLiteral("%1(%2)").arg(QLatin1String(name), parts.join(','));
}

// Cuts one closed run of points into the expected list of calls. Where a plan has several calls,
// neighbours share a point, so each call starts where the one before it stopped and the outline
// has no gaps. The fixed ranges need a set number of points: 5 for Diamond, 17 for Rounded, 15 for
// Wave and 10 for Arch.
QStringList Calls(const Pts& p, Plan plan) {
    const int n = int(p.size());
    switch (plan) {
        case Plan::Line:
            return {Call("Polyline", p, 1, n)};
        case Plan::Diamond:
            return {Call("Polyline", p, 1, 5)};
        case Plan::Bezier:
            return {Call("PolyBezier", p, 1, n)};
        case Plan::Rounded:
            // Four edges alternate with four corners. A corner takes four points, which is one
            // cubic curve: its start, two control points and its end.
            return {Call("Polyline", p, 1, 2),   Call("PolyBezier", p, 2, 5),  Call("Polyline", p, 5, 6),
                    Call("PolyBezier", p, 6, 9), Call("Polyline", p, 9, 10),   Call("PolyBezier", p, 10, 13),
                    Call("Polyline", p, 13, 14), Call("PolyBezier", p, 14, 17)};
        case Plan::Wave:
            // Points 1 to 7 are two cubic curves joined at point 4, and 8 to 14 are two more on
            // the opposite side. The two lines are the straight sides, and the last one returns to
            // the start because point 15 repeats point 1.
            return {Call("PolyBezier", p, 1, 7), Call("Polyline", p, 7, 8), Call("PolyBezier", p, 8, 14),
                    Call("Polyline", p, 14, 15)};
        case Plan::Arch:
            // One straight side, two cubic curves over the dome, then the other side and the base
            // in a single Polyline of three points.
            return {Call("Polyline", p, 1, 2), Call("PolyBezier", p, 2, 8), Call("Polyline", p, 8, 10)};
    }
    // Reached only by a value outside the enumeration. The empty list would then fail the
    // comparison with what was drawn.
    return {};
}

// The order of the tests matters. The first block takes 0 and everything from 13 up, so the lines
// after it deal with 1 to 12. Once 1 and 9 to 12 are gone, the last line has only to part 2 to 4
// (Rounded) from 5 to 8 (Wave).
Plan PlanOf(int shape) {
    if (shape == 0 || shape >= 13) {
        if (shape >= 17 && shape <= 20) return Plan::Arch;
        if (shape == 36) return Plan::Bezier;
        if (shape == 32) return Plan::Diamond;
        return Plan::Line;
    }
    if (shape == 1 || (shape >= 9 && shape <= 12)) return Plan::Bezier;
    return shape <= 4 ? Plan::Rounded : Plan::Wave;
}

// ---- Hand-worked cases ------------------------------------------------------------------------
struct HandCase {
    // The points are in drawing order and closed, with the first one repeated at the end, as the
    // ranges in Calls expect.
    int shape, left, top, width, height;
    Pts points;
};

// Right and Bottom are the last pixels inside the rectangle, so a 10 by 5 shape at 0,0 reaches x 9
// and y 4.
const HandCase kHand[] = {
    {0, 0, 0, 10, 5, {{0, 0}, {9, 0}, {9, 4}, {0, 4}, {0, 0}}},
    {1,
     0,
     0,
     100,
     50,
     {{49, 0},
      {77, 0},
      {99, 10},
      {99, 24},
      {99, 38},
      {77, 49},
      {49, 49},
      {21, 49},
      {0, 38},
      {0, 24},
      {0, 10},
      {21, 0},
      {49, 0}}},
    // Left 3, Top 5, Width 31, Height 37: Right 33, Bottom 41, CenterX 18, CenterY 23; kx 9, ky 10.
    {1,
     3,
     5,
     31,
     37,
     {{18, 5},
      {27, 5},
      {33, 13},
      {33, 23},
      {33, 33},
      {27, 41},
      {18, 41},
      {9, 41},
      {3, 33},
      {3, 23},
      {3, 13},
      {9, 5},
      {18, 5}}},
    {36, 0, 0, 100, 100, {{49, 17}, {96, -38}, {132, 55}, {50, 99}, {-33, 55}, {2, -38}, {49, 17}}},
    // b 6, e 15, g 26, h 14, m 20, d 0 (odd width).
    {36, 3, 5, 31, 37, {{18, 11}, {33, -9}, {44, 25}, {18, 41}, {-8, 25}, {3, -9}, {18, 11}}},
    {2,
     0,
     0,
     100,
     50,
     {{20, 0},
      {79, 0},
      {90, 0},
      {99, 4},
      {99, 10},
      {99, 39},
      {99, 45},
      {90, 49},
      {79, 49},
      {20, 49},
      {9, 49},
      {0, 45},
      {0, 39},
      {0, 10},
      {0, 4},
      {9, 0},
      {20, 0}}},
    // rx 5, ry 2 (2.5 to even), kx 3, ky 1.
    {4,
     0,
     0,
     100,
     50,
     {{5, 0},
      {94, 0},
      {97, 0},
      {99, 1},
      {99, 2},
      {99, 47},
      {99, 48},
      {97, 49},
      {94, 49},
      {5, 49},
      {2, 49},
      {0, 48},
      {0, 47},
      {0, 2},
      {0, 1},
      {2, 0},
      {5, 0}}},
    // rx 3, ry 4, kx 2, ky 2.
    {3,
     3,
     5,
     31,
     37,
     {{6, 5},
      {30, 5},
      {32, 5},
      {33, 7},
      {33, 9},
      {33, 37},
      {33, 39},
      {32, 41},
      {30, 41},
      {6, 41},
      {4, 41},
      {3, 39},
      {3, 37},
      {3, 9},
      {3, 7},
      {4, 5},
      {6, 5}}},
    {5,
     0,
     0,
     120,
     60,
     {{0, 4},
      {20, 0},
      {40, 0},
      {59, 2},
      {80, 4},
      {100, 4},
      {119, 0},
      {119, 55},
      {99, 59},
      {79, 59},
      {59, 57},
      {39, 55},
      {19, 55},
      {0, 59},
      {0, 4}}},
    // dy 3, dx 2, my 1, mx 1, sy 6, 12, 25, 31.
    {6,
     3,
     5,
     31,
     37,
     {{31, 5},
      {33, 11},
      {33, 17},
      {32, 23},
      {31, 30},
      {31, 36},
      {33, 41},
      {5, 41},
      {3, 35},
      {3, 29},
      {4, 23},
      {5, 16},
      {5, 10},
      {3, 5},
      {31, 5}}},
    {9, 0, 0, 100, 60, {{0, 6},   {17, 0},  {33, 0},  {49, 3},  {67, 6},  {83, 6},  {89, 0},
                        {99, 10}, {99, 20}, {94, 29}, {89, 40}, {89, 50}, {99, 53}, {82, 59},
                        {66, 59}, {49, 56}, {32, 53}, {16, 53}, {10, 59}, {0, 49},  {0, 39},
                        {5, 29},  {10, 19}, {10, 9},  {0, 6}}},
    // dy 4, dx 3, hy 2, hx 2, sx 5, 10, 21, 26, sy 6, 12, 25, 31.
    {10, 3, 5, 31, 37, {{6, 5},   {8, 9},   {13, 9},  {18, 7},  {24, 5},  {29, 5},  {33, 9},
                        {30, 11}, {30, 17}, {31, 23}, {33, 30}, {33, 36}, {30, 41}, {28, 37},
                        {23, 37}, {18, 39}, {12, 41}, {7, 41},  {3, 37},  {6, 35},  {6, 29},
                        {5, 23},  {3, 16},  {3, 10},  {6, 5}}},
    // dy 1, dx 1; twelve steps an edge.
    {11, 3, 5, 31, 37, {{3, 6},   {6, 5},   {8, 5},   {11, 6},  {13, 7},  {16, 7},  {19, 6},
                        {21, 5},  {24, 5},  {26, 6},  {29, 7},  {31, 7},  {32, 5},  {33, 8},
                        {33, 11}, {32, 14}, {31, 17}, {31, 20}, {32, 23}, {33, 27}, {33, 30},
                        {32, 33}, {31, 36}, {31, 39}, {33, 40}, {30, 41}, {28, 41}, {25, 40},
                        {23, 39}, {20, 39}, {17, 40}, {15, 41}, {12, 41}, {10, 40}, {7, 39},
                        {5, 39},  {4, 41},  {3, 38},  {3, 35},  {4, 32},  {5, 29},  {5, 26},
                        {4, 23},  {3, 19},  {3, 16},  {4, 13},  {5, 10},  {5, 7},   {3, 6}}},
    {13, 0, 0, 100, 60, {{49, 0}, {99, 15}, {89, 15}, {89, 59}, {10, 59}, {10, 15}, {0, 15}, {49, 0}}},
    {14, 0, 0, 100, 60, {{99, 29}, {74, 59}, {74, 53}, {0, 53}, {0, 6}, {74, 6}, {74, 0}, {99, 29}}},
    // head rnd(2.5) = 2.
    {13, 0, 0, 10, 10, {{4, 0}, {9, 2}, {8, 2}, {8, 9}, {1, 9}, {1, 2}, {0, 2}, {4, 0}}},
    // inset 4, head 8.
    {16, 3, 5, 31, 37, {{3, 23}, {11, 5}, {11, 9}, {33, 9}, {33, 37}, {11, 37}, {11, 41}, {3, 23}}},
    {17,
     0,
     0,
     100,
     60,
     {{0, 59}, {0, 21}, {0, 4}, {21, 0}, {49, 0}, {77, 0}, {99, 4}, {99, 21}, {99, 59}, {0, 59}}},
    {17,
     0,
     0,
     11,
     21,
     {{0, 20}, {0, 7}, {0, 1}, {2, 0}, {5, 0}, {8, 0}, {10, 1}, {10, 7}, {10, 20}, {0, 20}}},
    {18,
     0,
     0,
     100,
     60,
     {{0, 0}, {64, 0}, {92, 0}, {99, 12}, {99, 29}, {99, 46}, {92, 59}, {64, 59}, {0, 59}, {0, 0}}},
    // a 11, kx 9, ky 10.
    {20,
     3,
     5,
     31,
     37,
     {{33, 41}, {14, 41}, {5, 41}, {3, 33}, {3, 23}, {3, 13}, {5, 5}, {14, 5}, {33, 5}, {33, 41}}},
    {22, 0, 0, 100, 60, {{0, 0}, {99, 9}, {99, 50}, {0, 59}, {0, 0}}},
    {24, 3, 5, 31, 37, {{3, 11}, {33, 5}, {33, 41}, {3, 35}, {3, 11}}},  // cut 6
    {26, 0, 0, 100, 60, {{0, 12}, {79, 0}, {99, 47}, {20, 59}, {0, 12}}},
    {27, 0, 0, 100, 60, {{20, 0}, {99, 12}, {79, 59}, {0, 47}, {20, 0}}},
    {28, 3, 5, 31, 37, {{6, 5}, {33, 9}, {30, 41}, {3, 37}, {6, 5}}},                     // ox 3, oy 4
    {29, 3, 5, 31, 37, {{8, 5}, {28, 5}, {33, 23}, {28, 41}, {8, 41}, {3, 23}, {8, 5}}},  // cut 5
    {30, 0, 0, 10, 10, {{2, 0}, {7, 0}, {9, 4}, {7, 9}, {2, 9}, {0, 4}, {2, 0}}},         // cut rnd(2.5) = 2
    {31, 0, 0, 100, 60, {{40, 0}, {59, 0}, {99, 29}, {59, 59}, {40, 59}, {0, 29}, {40, 0}}},
    {32, 0, 0, 100, 60, {{49, 0}, {99, 29}, {49, 59}, {0, 29}, {49, 0}}},
    {33, 3, 5, 31, 37, {{18, 5}, {33, 11}, {33, 35}, {18, 41}, {3, 35}, {3, 11}, {18, 5}}},  // cut 6
    {33, 0, 0, 10, 10, {{4, 0}, {9, 2}, {9, 7}, {4, 9}, {0, 7}, {0, 2}, {4, 0}}},  // cut rnd(1.5) = 2
    {35, 0, 0, 100, 60, {{49, 0}, {99, 24}, {99, 35}, {49, 59}, {0, 35}, {0, 24}, {49, 0}}},
};

// ---- The formulas, shape by shape -------------------------------------------------------------
int rnd(double v) { return int(std::nearbyint(v)); }

// Works out the expected points without calling modShapes, so a mistake there is not copied into
// the expectation. It is meant for shapes 0 to 36: a number that no test below picks out falls
// through to the last two lines and is treated as one of 33 to 35.
Pts Formula(int shape, int Left, int Top, int Width, int Height) {
    // Doubles keep the fractions in products and quotients such as W / 6, so rounding happens
    // once, in rnd. It takes halves to the even neighbour under the default rounding mode: 2.5
    // becomes 2 and 3.5 becomes 4.
    const double W = Width, H = Height;
    const int Right = Left + Width - 1, Bottom = Top + Height - 1;
    // An even size has two middle pixels and the left or upper one is taken: width 100 at 0 gives
    // 49, width 31 at 3 gives 18. A negative odd size goes through the even branch too, since -3 %
    // 2 is -1 in C++: at Left 10 that gives 10 - 1 - 1 = 8.
    const int CX = Width % 2 == 1 ? Left + Width / 2 : Left + Width / 2 - 1;
    const int CY = Height % 2 == 1 ? Top + Height / 2 : Top + Height / 2 - 1;
    // This factor is applied to the full extent of a curve, not to its radius. That is why the
    // oval below uses W * k while the rounded corners use 2 * rx * k.
    const double k = 0.2761423749154;
    const int L = Left, T = Top, R = Right, B = Bottom;
    if (shape == 0) return {{L, T}, {R, T}, {R, B}, {L, B}, {L, T}};
    if (shape == 1) {
        const int kx = rnd(W * k), ky = rnd(H * k);
        // Four cubic curves, clockwise from the top centre, with their ends at the four side
        // centres and two control points between each pair. At 100 by 50, kx is rnd(27.6) = 28 and
        // ky is rnd(13.8) = 14, so the first control points are (77,0) and (99,10).
        return {{CX, T},      {CX + kx, T}, {R, CY - ky}, {R, CY},      {R, CY + ky}, {CX + kx, B}, {CX, B},
                {CX - kx, B}, {L, CY + ky}, {L, CY},      {L, CY - ky}, {CX - kx, T}, {CX, T}};
    }
    if (shape == 36) {
        // The notch lies b below Top, while the upper control points lie h above it and so outside
        // the rectangle. At 100 by 100, b is 17, e 47, g 83, m 55, and h is rnd(37.5) = 38, which
        // puts those control points at y -38.
        const int b = rnd(H * 0.17), e = rnd(W * 0.47), g = rnd(W * 0.83), h = rnd(H * 0.375),
                  m = rnd(H * 0.55);
        // Moves the tip one pixel right for even widths from 32 up, so width 32 gives 1 while 30,
        // 31 and 33 give 0.
        const int d = (Width > 31 && Width % 2 == 0) ? 1 : 0;
        // Two cubic curves: notch to tip down the right side, then tip to notch up the left. The
        // shift d applies to the tip and to the control point after it, but not to the one before
        // it: at 100 by 100 these have x 132, 50 and 50 - 83 = -33.
        return {{CX, T + b},         {CX + e, T - h}, {CX + g, T + m}, {CX + d, B},
                {CX + d - g, T + m}, {CX - e, T - h}, {CX, T + b}};
    }
    if (shape >= 2 && shape <= 4) {
        const double p = shape == 2 ? 20 : shape == 3 ? 10 : 5;
        // kx and ky come from the rounded radii, not from the percentage again. For shape 2 at 100
        // by 50, rx is 20 and ry 10, giving kx rnd(11.05) = 11 and ky rnd(5.52) = 6. The top right
        // corner then runs (79,0), (90,0), (99,4), (99,10).
        const int rx = rnd(W * p / 100), ry = rnd(H * p / 100), kx = rnd(2 * rx * k), ky = rnd(2 * ry * k);
        // Clockwise from the left end of the top edge. The order must match the ranges of
        // Plan::Rounded, where the corners begin at points 2, 6, 10 and 14.
        return {{L + rx, T},      {R - rx, T},      {R - rx + kx, T}, {R, T + ry - ky}, {R, T + ry},
                {R, B - ry},      {R, B - ry + ky}, {R - rx + kx, B}, {R - rx, B},      {L + rx, B},
                {L + rx - kx, B}, {L, B - ry + ky}, {L, B - ry},      {L, T + ry},      {L, T + ry - ky},
                {L + rx - kx, T}, {L + rx, T}};
    }
    // The third sixth is left out because the middle of a side is CX or CY. Every step is rounded
    // on its own, so the gaps can differ: width 31 gives 5, 10, 21 and 26, not multiples of 5.
    const int sx1 = rnd(W / 6), sx2 = rnd(2 * W / 6), sx4 = rnd(W * 4 / 6), sx5 = rnd(W * 5 / 6);
    const int sy1 = rnd(H / 6), sy2 = rnd(2 * H / 6), sy4 = rnd(H * 4 / 6), sy5 = rnd(H * 5 / 6);
    if (shape >= 5 && shape <= 8) {
        // my and mx are rounded from half the percentage, not halved from dy and dx. For height
        // 37, dy is rnd(2.59) = 3 and my is rnd(1.295) = 1.
        const int dy = rnd(H * 7 / 100), dx = rnd(W * 7 / 100), my = rnd(H * 7 / 200), mx = rnd(W * 7 / 200);
        switch (shape) {
            case 5:
                // The top wave runs left to right and the bottom one right to left, with its steps
                // counted from R. Apart from the middle points, the bottom is therefore the top
                // turned by 180 degrees. The left and right sides are the two straight lines.
                return {{L, T + dy},
                        {L + sx1, T},
                        {L + sx2, T},
                        {CX, T + my},
                        {L + sx4, T + dy},
                        {L + sx5, T + dy},
                        {R, T},
                        {R, B - dy},
                        {R - sx1, B},
                        {R - sx2, B},
                        {CX, B - my},
                        {R - sx4, B - dy},
                        {R - sx5, B - dy},
                        {L, B},
                        {L, T + dy}};
            case 6:
                // Here the waves run along the right and left sides, and the straight lines are
                // the bottom and the top. The path starts at the upper right, so that the first
                // seven points are again a wave.
                return {{R - dx, T},
                        {R, T + sy1},
                        {R, T + sy2},
                        {R - mx, CY},
                        {R - dx, T + sy4},
                        {R - dx, T + sy5},
                        {R, B},
                        {L + dx, B},
                        {L, B - sy1},
                        {L, B - sy2},
                        {L + mx, CY},
                        {L + dx, B - sy4},
                        {L + dx, B - sy5},
                        {L, T},
                        {R - dx, T}};
            case 7:
                // Shape 5 with high and low exchanged: where that one has T this has T + dy, and
                // likewise at the bottom. The middle points stay the same.
                return {{L, T},
                        {L + sx1, T + dy},
                        {L + sx2, T + dy},
                        {CX, T + my},
                        {L + sx4, T},
                        {L + sx5, T},
                        {R, T + dy},
                        {R, B},
                        {R - sx1, B - dy},
                        {R - sx2, B - dy},
                        {CX, B - my},
                        {R - sx4, B},
                        {R - sx5, B},
                        {L, B - dy},
                        {L, T}};
            default:
                // Shape 6 with its inner and outer positions exchanged, the middle points again
                // unchanged.
                return {{R, T},
                        {R - dx, T + sy1},
                        {R - dx, T + sy2},
                        {R - mx, CY},
                        {R, T + sy4},
                        {R, T + sy5},
                        {R - dx, B},
                        {L, B},
                        {L + dx, B - sy1},
                        {L + dx, B - sy2},
                        {L + mx, CY},
                        {L, B - sy4},
                        {L, B - sy5},
                        {L + dx, T},
                        {R, T}};
        }
    }
    if (shape == 9 || shape == 10) {
        const int dy = rnd(H * 10 / 100), dx = rnd(W * 10 / 100), hy = rnd(H * 10 / 200),
                  hx = rnd(W * 10 / 200);
        // With waves on all four sides there are no straight lines, so the 25 points form one
        // PolyBezier of eight cubic curves, two to a side. Points 7, 13 and 19 end one side and
        // begin the next, so a change to one of them moves two sides.
        if (shape == 9)
            return {
                {L, T + dy},       {L + sx1, T},      {L + sx2, T},      {CX, T + hy},      {L + sx4, T + dy},
                {L + sx5, T + dy}, {R - dx, T},       {R, T + sy1},      {R, T + sy2},      {R - hx, CY},
                {R - dx, T + sy4}, {R - dx, T + sy5}, {R, B - dy},       {R - sx1, B},      {R - sx2, B},
                {CX, B - hy},      {R - sx4, B - dy}, {R - sx5, B - dy}, {L + dx, B},       {L, B - sy1},
                {L, B - sy2},      {L + hx, CY},      {L + dx, B - sy4}, {L + dx, B - sy5}, {L, T + dy}};
        // The same path with each wave reversed, which also moves the corner points: the first is
        // (L + dx, T) here and (L, T + dy) in shape 9.
        return {{L + dx, T},       {L + sx1, T + dy}, {L + sx2, T + dy}, {CX, T + hy},      {L + sx4, T},
                {L + sx5, T},      {R, T + dy},       {R - dx, T + sy1}, {R - dx, T + sy2}, {R - hx, CY},
                {R, T + sy4},      {R, T + sy5},      {R - dx, B},       {R - sx1, B - dy}, {R - sx2, B - dy},
                {CX, B - hy},      {R - sx4, B},      {R - sx5, B},      {L, B - dy},       {L + dx, B - sy1},
                {L + dx, B - sy2}, {L + hx, CY},      {L, B - sy4},      {L, B - sy5},      {L + dx, T}};
    }
    if (shape == 11 || shape == 12) {
        const double pc = shape == 11 ? 4 : 2;
        // S is the number of steps along one edge. Small sizes round the wave away: at width 12
        // shape 11 has dx = rnd(0.48) = 0, and at height 25 shape 12 has dy = rnd(0.5) = 0, so
        // those edges come out straight.
        const int dy = rnd(H * pc / 100), dx = rnd(W * pc / 100), S = shape == 11 ? 12 : 24;
        Pts p;
        for (int i = 1; i <= 4 * S; ++i) {
            // Splits the running index into an edge and a step along it. With S = 12, i = 14 gives
            // n 13, edge 1 and j 1, the second point of the right edge.
            const int n = i - 1, edge = n / S, j = n - S * edge;
            // The sign runs 0, -1, -1, 0, 1, 1 and repeats. It is 0 at every third point, where
            // the cubic curves join, so the joins lie on the middle line and the control points to
            // either side of it. Both values of S are multiples of 6, so each edge starts the
            // cycle afresh.
            const int s = (n % 6 == 1 || n % 6 == 2) ? -1 : (n % 6 == 4 || n % 6 == 5) ? 1 : 0;
            switch (edge) {
                case 0:
                    // A sign of -1 reaches the outer side and 1 lies two depths inside, on all
                    // four edges, so the points stay within the rectangle at ordinary sizes. The
                    // product is taken as a double before dividing: j 6 at width 13 gives rnd(6.5)
                    // = 6, not an integer quotient.
                    p.push_back({L + rnd(double(j) * W / S), T + dy + dy * s});
                    break;
                case 1:
                    p.push_back({R - dx - dx * s, T + rnd(double(j) * H / S)});
                    break;
                case 2:
                    p.push_back({R - rnd(double(j) * W / S), B - dy - dy * s});
                    break;
                default:
                    p.push_back({L + dx + dx * s, B - rnd(double(j) * H / S)});
                    break;
            }
        }
        // Closing the path brings the count to 49 or 97 points. Both are one more than a multiple
        // of three, as PolyBezier needs.
        p.push_back(p.front());
        return p;
    }
    if (shape >= 13 && shape <= 16) {
        // The head is measured along the arrow and the inset across it, so the two swap dimensions
        // between vertical and horizontal arrows. Shape 13 at 100 by 60 has inset 10 from the
        // width and head 15 from the height.
        const bool upDown = shape == 13 || shape == 15;
        const int inset = upDown ? rnd(W * 10 / 100) : rnd(H * 10 / 100),
                  head = upDown ? rnd(H * 25 / 100) : rnd(W * 25 / 100);
        switch (shape) {
            case 13:
                // Like the three cases after it, this starts and ends at the tip and goes
                // clockwise on the screen.
                return {{CX, T},        {R, T + head},         {R - inset, T + head}, {R - inset, B},
                        {L + inset, B}, {L + inset, T + head}, {L, T + head},         {CX, T}};
            case 14:
                return {{R, CY},        {R - head, B},         {R - head, B - inset}, {L, B - inset},
                        {L, T + inset}, {R - head, T + inset}, {R - head, T},         {R, CY}};
            case 15:
                return {{CX, B},        {L, B - head},         {L + inset, B - head}, {L + inset, T},
                        {R - inset, T}, {R - inset, B - head}, {R, B - head},         {CX, B}};
            default:
                return {{L, CY},        {L + head, T},         {L + head, T + inset}, {R, T + inset},
                        {R, B - inset}, {L + head, B - inset}, {L + head, B},         {L, CY}};
        }
    }
    if (shape >= 17 && shape <= 20) {
        // The depth of the dome is taken along the direction it points in: the height for 17 and
        // 19, the width for 18 and 20.
        const int a = (shape == 17 || shape == 19) ? rnd(H * 35 / 100) : rnd(W * 35 / 100);
        // These use the whole rectangle, not the depth a. For shape 17 at 100 by 60, a is 21 and
        // ky is rnd(16.57) = 17, so the control point lies at y 21 - 17 = 4.
        const int kx = rnd(W * k), ky = rnd(H * k);
        switch (shape) {
            case 17:
                // The closing segment is the flat base, here the bottom edge. It is the left edge
                // for 18, the top for 19 and the right for 20.
                return {{L, B},       {L, T + a},      {L, T + a - ky}, {CX - kx, T}, {CX, T},
                        {CX + kx, T}, {R, T + a - ky}, {R, T + a},      {R, B},       {L, B}};
            case 18:
                return {{L, T},       {R - a, T},      {R - a + kx, T}, {R, CY - ky}, {R, CY},
                        {R, CY + ky}, {R - a + kx, B}, {R - a, B},      {L, B},       {L, T}};
            case 19:
                return {{R, T},       {R, B - a},      {R, B - a + ky}, {CX + kx, B}, {CX, B},
                        {CX - kx, B}, {L, B - a + ky}, {L, B - a},      {L, T},       {R, T}};
            default:
                return {{R, B},       {L + a, B},      {L + a - kx, B}, {L, CY + ky}, {L, CY},
                        {L, CY - ky}, {L + a - kx, T}, {L + a, T},      {R, T},       {R, B}};
        }
    }
    if (shape >= 21 && shape <= 24) {
        // The cut is taken along the side that gets shorter: the top for 21, the right for 22, the
        // bottom for 23 and the left for 24.
        const int cut = (shape == 21 || shape == 23) ? rnd(W * 15 / 100) : rnd(H * 15 / 100);
        switch (shape) {
            case 21:
                return {{L + cut, T}, {R - cut, T}, {R, B}, {L, B}, {L + cut, T}};
            case 22:
                return {{L, T}, {R, T + cut}, {R, B - cut}, {L, B}, {L, T}};
            case 23:
                return {{L, T}, {R, T}, {R - cut, B}, {L + cut, B}, {L, T}};
            default:
                return {{L, T + cut}, {R, T}, {R, B}, {L, B - cut}, {L, T + cut}};
        }
    }
    if (shape >= 25 && shape <= 28) {
        const double p = (shape == 25 || shape == 28) ? 10 : 20;
        const int ox = rnd(W * p / 100), oy = rnd(H * p / 100);
        // Shapes 25 and 26 share this slant, and 27 and 28 have its mirror image. The larger
        // offset belongs to 26 and 27: at 100 by 60 they have ox 20 and oy 12.
        if (shape <= 26) return {{L, T + oy}, {R - ox, T}, {R, B - oy}, {L + ox, B}, {L, T + oy}};
        return {{L + ox, T}, {R, T + oy}, {R - ox, B}, {L, B - oy}, {L + ox, T}};
    }
    // This has to come before the last two lines, which would otherwise take 32 for a shape with a
    // 40 percent cut.
    if (shape == 32) return {{CX, T}, {R, CY}, {CX, B}, {L, CY}, {CX, T}};
    if (shape >= 29 && shape <= 31) {
        // The points of this hexagon are at the left and right, so the cut comes off the width at
        // both ends. At width 100, shape 31 cuts 40 each side and its top edge runs from 40 to 59.
        const int cut = rnd(W * (shape == 29 ? 15 : shape == 30 ? 25 : 40) / 100);
        return {{L + cut, T}, {R - cut, T}, {R, CY}, {R - cut, B}, {L + cut, B}, {L, CY}, {L + cut, T}};
    }
    // What is left is 33 to 35, the same hexagon standing on a point, with the cut taken from the
    // height.
    const int cut = rnd(H * (shape == 33 ? 15 : shape == 34 ? 25 : 40) / 100);
    return {{CX, T}, {R, T + cut}, {R, B - cut}, {CX, B}, {L, B - cut}, {L, T + cut}, {CX, T}};
}

}  // namespace

TEST_F(ShapesTest, HandWorkedPointsOfEveryRow) {
    for (const HandCase& c : kHand) {
        SCOPED_TRACE(QStringLiteral("shape %1 at %2,%3 %4x%5")
                         .arg(c.shape)
                         .arg(c.left)
                         .arg(c.top)
                         .arg(c.width)
                         .arg(c.height)
                         .toStdString());
        // Whole lists of calls are compared, so a wrong split into calls fails as well as a wrong
        // point. The context is only 8 by 8, which does not matter because the logged coordinates
        // are checked, not the pixels.
        EXPECT_EQ(DrawUnfilled(c.shape, c.left, c.top, c.width, c.height), Calls(c.points, PlanOf(c.shape)));
    }
}

TEST_F(ShapesTest, EveryShapeFollowsItsFormulasAtOddAndEvenSizes) {
    struct Size {
        int left, top, width, height;
    };
    // Odd and even widths and heights, offsets on either side of 0, the thresholds of the heart
    // (31, 32) and of the flattening waves (12, 25), and a large rectangle.
    const Size sizes[] = {{0, 0, 64, 48}, {3, 5, 31, 37}, {-7, 2, 32, 33}, {10, -4, 33, 64},
                          {1, 1, 12, 25}, {0, 0, 2, 1},   {5, 9, 1, 2},    {100, 200, 1001, 777}};
    // At 2 by 1 and 1 by 2 many points fall together, yet the full list of calls is still
    // expected.
    for (int shape = 0; shape <= 36; ++shape)
        for (const Size& s : sizes) {
            SCOPED_TRACE(QStringLiteral("shape %1 at %2,%3 %4x%5")
                             .arg(shape)
                             .arg(s.left)
                             .arg(s.top)
                             .arg(s.width)
                             .arg(s.height)
                             .toStdString());
            EXPECT_EQ(DrawUnfilled(shape, s.left, s.top, s.width, s.height),
                      Calls(Formula(shape, s.left, s.top, s.width, s.height), PlanOf(shape)));
        }
}

TEST_F(ShapesTest, CentreColumnAndRowFollowTheParityOfTheSize) {
    struct Case {
        int width, centerX;
    };
    // The diamond's first point is (CenterX, Top) and its second (Right, CenterY).
    for (const Case c : {Case{1, 10}, Case{2, 10}, Case{4, 11}, Case{5, 12}, Case{0, 9}, Case{-3, 8}}) {
        // The width is passed as the height too. With Top 10 more than Left, CenterY is then
        // CenterX + 10, so one expected number checks both. Width 0 must give (9,20),(9,19) and
        // width -3 must give (8,20),(6,18).
        const QStringList calls = DrawUnfilled(32, 10, 20, c.width, c.width);
        ASSERT_EQ(calls.size(), 1);
        const QString right = QString::number(10 + c.width - 1);
        EXPECT_TRUE(calls[0].startsWith(
            QStringLiteral("Polyline((%1,20),(%2,%3),").arg(c.centerX).arg(right).arg(c.centerX + 10)))
            << "width " << c.width << ": " << calls[0].toStdString();
    }
}

TEST_F(ShapesTest, HexStepSignRepeatsEverySixPoints) {
    const int expected[] = {0, -1, -1, 0, 1, 1, 0, -1, -1, 0, 1, 1};
    for (int n = 0; n < 12; ++n) EXPECT_EQ(modShapes::HexStepSign(n), expected[n]) << n;
    // Negative indexes give 0, not a continued cycle. The expression in Formula would do the same,
    // since in C++ the remainder of a negative number is zero or negative and so equals none of 1,
    // 2, 4 and 5.
    for (int n : {-1, -2, -5, -6, -7}) EXPECT_EQ(modShapes::HexStepSign(n), 0) << n;
}

TEST_F(ShapesTest, HalvesGoToTheEvenNeighbour) {
    // The cases come in both directions because one alone would prove little: 3.5 to 4 would also
    // pass with halves rounded up, and 10.5 to 10 would also pass with truncation.
    struct Case {
        int shape, width, height, point, x, y;  // point counted from 1 in the shape's first call
    };
    const Case cases[] = {
        {5, 120, 100, 4, 59, 4},                            // my = rnd(3.5) = 4
        {5, 120, 300, 4, 59, 10},                           // my = rnd(10.5) = 10
        {9, 100, 25, 1, 0, 2},                              // dy = rnd(2.5) = 2
        {9, 100, 25, 4, 49, 1},                             // hy = rnd(1.25) = 1
        {10, 100, 35, 7, 99, 4},                            // dy = rnd(3.5) = 4
        {11, 13, 40, 7, 6, 2},                              // x = rnd(6.5) = 6
        {13, 10, 14, 2, 9, 4},                              // head = rnd(3.5) = 4
        {36, 64, 60, 2, 61, -22},                           // h = rnd(22.5) = 22
        {36, 64, 60, 4, 32, 59},                            // the tip one pixel right of CenterX 31
        {36, 31, 60, 4, 15, 59},                            // but not for odd widths
        {36, 33, 60, 4, 16, 59},  {36, 30, 60, 4, 14, 59},  // nor for even widths of 31 and less
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("shape %1 %2x%3").arg(c.shape).arg(c.width).arg(c.height).toStdString());
        const QStringList calls = DrawUnfilled(c.shape, 0, 0, c.width, c.height);
        ASSERT_FALSE(calls.isEmpty());
        // Drops the call's name and its opening bracket. "Polyline((0,0),(9,0))" becomes
        // "(0,0),(9,0))", which splits into "(0,0" and "9,0))", and the brackets left over are
        // then removed. A point number beyond the first call yields an empty string from value(),
        // so the case fails without reading outside the list.
        const QString points = calls[0].mid(calls[0].indexOf('(') + 1);
        EXPECT_EQ(points.split(QStringLiteral("),(")).value(c.point - 1).remove('(').remove(')'),
                  QStringLiteral("%1,%2").arg(c.x).arg(c.y));
    }
}
