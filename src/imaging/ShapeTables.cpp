// The shape catalogue's outlines. Every outline runs clockwise on the screen and closes on its
// first point; percentages are of the width for x and of the height for y.

#include "src/imaging/ShapeTables.h"

#include <array>

namespace modShapes::tables {

namespace {

using enum Base;
using enum Amt;

// Half the cubic-Bezier circle constant 0.5522847498: control distance per whole width or height.
constexpr double kBezierHalf = 0.2761423749154;

// The share of the width is m1 / div: OfW(cut, 15, 100) is 15 % and OfW(sx1, 1, 6) one sixth.
// Amt::a is written in full because the parameter a hides the enumerator of the same name.
constexpr AmountDef OfW(Amt a, double m1, double div = 1) { return {a, Of::W, Amt::a, m1, 1, div}; }
// The same share taken of the height, so a pair of amounts with equal percentages differs in
// length as soon as the box is not square.
constexpr AmountDef OfH(Amt a, double m1, double div = 1) { return {a, Of::H, Amt::a, m1, 1, div}; }
// Derives an amount from another one as source × 2 × k. With k = kBezierHalf the factor is 0.5523,
// the control distance for a quarter circle measured from its radius instead of from the whole
// width.
constexpr AmountDef Twice(Amt a, Amt source, double k) { return {a, Of::Amount, source, 2, k, 1}; }
constexpr PointDef P(Coord x, Coord y) { return {x, y}; }
// Point numbers count from 1 and include both ends, so Line(1, 5) joins five points by four lines.
// The message tells which part of an outline could not be drawn.
constexpr DrawCall Line(int first, int last, const char* message) {
    return {Call::Polyline, int16_t(first), int16_t(last), message};
}
// PolyBezier needs one start point and then three points for each segment (two controls and an
// end), so last - first must be a multiple of 3. Bezier(1, 13) is four segments, Bezier(2, 5) is
// one.
constexpr DrawCall Bezier(int first, int last, const char* message) {
    return {Call::PolyBezier, int16_t(first), int16_t(last), message};
}

// ---- Shape 0: the rectangle (unfilled; a filled one is drawn by Rectangle) -------------------
constexpr PointDef kRectPoints[] = {P(Left, Top), P(Right, Top), P(Right, Bottom), P(Left, Bottom),
                                    P(Left, Top)};
// Polyline does not close a figure by itself, which is why the corner list repeats its first point
// as the fifth.
constexpr DrawCall kRectCalls[] = {Line(1, 5, "Polyline failed")};

// ---- Shape 1: the oval, four Bezier quarters clockwise from the top -------------------------
constexpr AmountDef kOvalAmounts[] = {OfW(kx, kBezierHalf), OfH(ky, kBezierHalf)};
// Points 1, 4, 7, 10 and 13 lie on the oval; the others are controls. With a width of 100, kx is
// 27.6, so the first control is at x = 77.6 on the top edge, level with the start point. That
// keeps the curve horizontal at the top and vertical at the sides, and the quarters join without a
// corner.
constexpr PointDef kOvalPoints[] = {P(CenterX, Top),    P(CenterX + kx, Top),    P(Right, CenterY - ky),
                                    P(Right, CenterY),  P(Right, CenterY + ky),  P(CenterX + kx, Bottom),
                                    P(CenterX, Bottom), P(CenterX - kx, Bottom), P(Left, CenterY + ky),
                                    P(Left, CenterY),   P(Left, CenterY - ky),   P(CenterX - kx, Top),
                                    P(CenterX, Top)};
// Thirteen points are one start plus 4 × 3 for the quarters.
constexpr DrawCall kOvalCalls[] = {Bezier(1, 13, "PolyBezier failed")};

// ---- Shape 36: the heart, the right lobe down to the tip and the left lobe back up ----------
constexpr AmountDef kHeartAmounts[] = {OfH(b, 0.17),  OfW(e, 0.47), OfW(g, 0.83),
                                       OfH(h, 0.375), OfH(m, 0.55), {d, Of::HeartTip}};
// Point 1 is the notch between the lobes, point 4 the tip. The lobes' outer controls lie above the
// box on purpose: a curve does not reach its controls. With a height of 100 the notch is at y = 17
// and the control at -37.5, yet the lobe peaks at about y = 0.3, just inside the top edge.
// Changing b, h or m alone would push the lobes out of the box or flatten them.
constexpr PointDef kHeartPoints[] = {
    P(CenterX, Top + b),         P(CenterX + e, Top - h), P(CenterX + g, Top + m), P(CenterX + d, Bottom),
    P(CenterX + d - g, Top + m), P(CenterX - e, Top - h), P(CenterX, Top + b)};
// Two segments, one per lobe, meeting at point 4; nothing smooths the join, so the tip stays
// sharp.
constexpr DrawCall kHeartCalls[] = {Bezier(1, 7, "PolyBezier failed")};

// ---- Row 1, shapes 2 to 4: rounded rectangles, corner radii 20, 10 and 5 % -------------------
constexpr std::array<AmountDef, 4> RoundedAmounts(double p) {
    // With p = 20 and a width of 200, rx is 40 and kx is 40 × 0.5523 = 22.1. The Twice rows stand
    // after the rx and ry they read.
    return {OfW(rx, p, 100), OfH(ry, p, 100), Twice(kx, rx, kBezierHalf), Twice(ky, ry, kBezierHalf)};
}
// Radii follow width and height separately, so on a box of 200 by 100 a corner is a quarter
// ellipse of 40 by 20, not a quarter circle.
constexpr auto kRounded20 = RoundedAmounts(20);
constexpr auto kRounded10 = RoundedAmounts(10);
constexpr auto kRounded5 = RoundedAmounts(5);
// One list serves all three radii; only the amounts differ. Each corner is four points: the end of
// one straight edge, two controls, the start of the next edge. With a width of 100 and rx = 20,
// the top right corner leaves the top edge at x = 80, has its first control at x = 91 and meets
// the right edge at y = ry. Point 17 repeats point 1.
constexpr PointDef kRoundedPoints[] = {
    P(Left + rx, Top),     P(Right - rx, Top),    P(Right - rx + kx, Top),    P(Right, Top + ry - ky),
    P(Right, Top + ry),    P(Right, Bottom - ry), P(Right, Bottom - ry + ky), P(Right - rx + kx, Bottom),
    P(Right - rx, Bottom), P(Left + rx, Bottom),  P(Left + rx - kx, Bottom),  P(Left, Bottom - ry + ky),
    P(Left, Bottom - ry),  P(Left, Top + ry),     P(Left, Top + ry - ky),     P(Left + rx - kx, Top),
    P(Left + rx, Top)};
// Neighbouring calls share a point (2, 5, 6, 9 and so on), so straight edges and corners meet
// without gaps. Changing one range means changing its neighbours as well.
constexpr DrawCall kRoundedCalls[] = {
    Line(1, 2, "Polyline Top failed a"),    Bezier(2, 5, "PolyBezier Top Right failed a"),
    Line(5, 6, "Polyline Right failed b"),  Bezier(6, 9, "PolyBezier Bot Right failed b"),
    Line(9, 10, "Polyline Bot failed c"),   Bezier(10, 13, "PolyBezier Bot Left failed c"),
    Line(13, 14, "Polyline Left failed d"), Bezier(14, 17, "PolyBezier Top Left failed d")};

// ---- Row 2, shapes 5 to 8: two opposite edges S-waves, two straight --------------------------
// The sixths of the size serve as control positions along the edges here and in row 3.
#define TY_SIXTHS                                                                                   \
    OfW(sx1, 1, 6), OfW(sx2, 2, 6), OfW(sx4, 4, 6), OfW(sx5, 5, 6), OfH(sy1, 1, 6), OfH(sy2, 2, 6), \
        OfH(sy4, 4, 6), OfH(sy5, 5, 6)
// my and mx are half of dy and dx, because the middle of a wave lies halfway between its two ends:
// 3.5 between 0 and 7 on a side of 100.
constexpr AmountDef kWaveAmounts[] = {OfH(dy, 7, 100), OfW(dx, 7, 100), OfH(my, 7, 200), OfW(mx, 7, 200),
                                      TY_SIXTHS};
// On a 100 by 100 box the top wave starts at (0, 7), passes (50, 3.5) and ends at (100, 0). The
// controls around the middle, (33.3, 0) and (66.7, 7), lie on one line with it at equal distances,
// so the two segments join smoothly. The bottom wave runs back from (100, 93) to (0, 100),
// parallel to the top one.
constexpr PointDef kFlagDown[] = {  // shape 5: the waves' left ends 7 % lower
    P(Left, Top + dy),
    P(Left + sx1, Top),
    P(Left + sx2, Top),
    P(CenterX, Top + my),
    P(Left + sx4, Top + dy),
    P(Left + sx5, Top + dy),
    P(Right, Top),
    P(Right, Bottom - dy),
    P(Right - sx1, Bottom),
    P(Right - sx2, Bottom),
    P(CenterX, Bottom - my),
    P(Right - sx4, Bottom - dy),
    P(Right - sx5, Bottom - dy),
    P(Left, Bottom),
    P(Left, Top + dy)};
// Here the right and left edges wave, while points 7 to 8 are the straight bottom and 14 to 15 the
// straight top. On a width of 100 the right edge goes from x = 90 + 3 at the top to x = 100 at the
// bottom, and the left one from x = 7 at the bottom back to x = 0.
constexpr PointDef kFlagLeft[] = {  // shape 6: the waves' upper ends 7 % further left
    P(Right - dx, Top),         P(Right, Top + sy1),
    P(Right, Top + sy2),        P(Right - mx, CenterY),
    P(Right - dx, Top + sy4),   P(Right - dx, Top + sy5),
    P(Right, Bottom),           P(Left + dx, Bottom),
    P(Left, Bottom - sy1),      P(Left, Bottom - sy2),
    P(Left + mx, CenterY),      P(Left + dx, Bottom - sy4),
    P(Left + dx, Bottom - sy5), P(Left, Top),
    P(Right - dx, Top)};
// Shape 5 with the dy offsets exchanged between the ends: the top wave falls from y = 0 on the
// left to y = 7 on the right of a box 100 high, and the bottom one returns from y = 100 to y = 93.
constexpr PointDef kFlagUp[] = {  // shape 7: the waves' left ends 7 % higher
    P(Left, Top),
    P(Left + sx1, Top + dy),
    P(Left + sx2, Top + dy),
    P(CenterX, Top + my),
    P(Left + sx4, Top),
    P(Left + sx5, Top),
    P(Right, Top + dy),
    P(Right, Bottom),
    P(Right - sx1, Bottom - dy),
    P(Right - sx2, Bottom - dy),
    P(CenterX, Bottom - my),
    P(Right - sx4, Bottom),
    P(Right - sx5, Bottom),
    P(Left, Bottom - dy),
    P(Left, Top)};
// The list has to start at the top right corner, not the top left, so that points 1 to 7 and 8 to
// 14 are the waves, as the shared call pattern expects.
constexpr PointDef kFlagRight[] = {  // shape 8: the waves' upper ends 7 % further right
    P(Right, Top),
    P(Right - dx, Top + sy1),
    P(Right - dx, Top + sy2),
    P(Right - mx, CenterY),
    P(Right, Top + sy4),
    P(Right, Top + sy5),
    P(Right - dx, Bottom),
    P(Left, Bottom),
    P(Left + dx, Bottom - sy1),
    P(Left + dx, Bottom - sy2),
    P(Left + mx, CenterY),
    P(Left, Bottom - sy4),
    P(Left, Bottom - sy5),
    P(Left + dx, Top),
    P(Right, Top)};
constexpr DrawCall WaveCalls0[] = {
    Bezier(1, 7, "PolyBezier Top Right failed a"), Line(7, 8, "Polyline failed a"),
    Bezier(8, 14, "PolyBezier Top Right failed b"), Line(14, 15, "Polyline failed b")};
constexpr DrawCall WaveCalls1[] = {
    Bezier(1, 7, "PolyBezier Top Right failed c"), Line(7, 8, "Polyline failed c"),
    Bezier(8, 14, "PolyBezier Top Right failed d"), Line(14, 15, "Polyline failed d")};
constexpr DrawCall WaveCalls2[] = {
    Bezier(1, 7, "PolyBezier Top Right failed e"), Line(7, 8, "Polyline failed e"),
    Bezier(8, 14, "PolyBezier Top Right failed f"), Line(14, 15, "Polyline failed f")};
// The letters run on through the row: a and b belong to shape 5, c and d to 6, e and f to 7, g and
// h to 8.
constexpr DrawCall WaveCalls3[] = {
    Bezier(1, 7, "PolyBezier Top Right failed g"), Line(7, 8, "Polyline failed g"),
    Bezier(8, 14, "PolyBezier Top Right failed h"), Line(14, 15, "Polyline failed h")};

// ---- Row 3, shapes 9 to 12: outlines wholly of Bezier waves ---------------------------------
constexpr AmountDef kPinwheelAmounts[] = {OfH(dy, 10, 100), OfW(dx, 10, 100), OfH(hy, 10, 200),
                                          OfW(hx, 10, 200), TY_SIXTHS};
#undef TY_SIXTHS
// Points 1, 7, 13 and 19 are the corners, on a 100 by 100 box (0, 10), (90, 0), (100, 90) and (10,
// 100). Between them each edge has two segments that meet at its middle, inset by half the depth
// (5). The last point of one edge is the first of the next, which gives 4 × 6 + 1 = 25 points.
constexpr PointDef kPinwheelRight[] = {  // shape 9
    P(Left, Top + dy),       P(Left + sx1, Top),          P(Left + sx2, Top),
    P(CenterX, Top + hy),    P(Left + sx4, Top + dy),     P(Left + sx5, Top + dy),
    P(Right - dx, Top),      P(Right, Top + sy1),         P(Right, Top + sy2),
    P(Right - hx, CenterY),  P(Right - dx, Top + sy4),    P(Right - dx, Top + sy5),
    P(Right, Bottom - dy),   P(Right - sx1, Bottom),      P(Right - sx2, Bottom),
    P(CenterX, Bottom - hy), P(Right - sx4, Bottom - dy), P(Right - sx5, Bottom - dy),
    P(Left + dx, Bottom),    P(Left, Bottom - sy1),       P(Left, Bottom - sy2),
    P(Left + hx, CenterY),   P(Left + dx, Bottom - sy4),  P(Left + dx, Bottom - sy5),
    P(Left, Top + dy)};
// The mirrored counterpart, with corners at (10, 0), (100, 10), (90, 100) and (0, 90) on a 100 by
// 100 box. Each offset that shape 9 puts on one end of a wave sits on the other end here, while
// the middle points are the same.
constexpr PointDef kPinwheelLeft[] = {  // shape 10
    P(Left + dx, Top),       P(Left + sx1, Top + dy),     P(Left + sx2, Top + dy),
    P(CenterX, Top + hy),    P(Left + sx4, Top),          P(Left + sx5, Top),
    P(Right, Top + dy),      P(Right - dx, Top + sy1),    P(Right - dx, Top + sy2),
    P(Right - hx, CenterY),  P(Right, Top + sy4),         P(Right, Top + sy5),
    P(Right - dx, Bottom),   P(Right - sx1, Bottom - dy), P(Right - sx2, Bottom - dy),
    P(CenterX, Bottom - hy), P(Right - sx4, Bottom),      P(Right - sx5, Bottom),
    P(Left, Bottom - dy),    P(Left + dx, Bottom - sy1),  P(Left + dx, Bottom - sy2),
    P(Left + hx, CenterY),   P(Left, Bottom - sy4),       P(Left, Bottom - sy5),
    P(Left + dx, Top)};
// Depth of the ripples in shape 11, with width and height taken separately: on a 200 by 100 box
// the side edges have dx = 8 and the top and bottom edges dy = 4.
constexpr AmountDef kWavy4Amounts[] = {OfH(dy, 4, 100), OfW(dx, 4, 100)};
// Shape 12 halves the depth and doubles the number of segments per edge, so its ripples are finer
// in both directions.
constexpr AmountDef kWavy2Amounts[] = {OfH(dy, 2, 100), OfW(dx, 2, 100)};
// Each edge's middle line is inset by its depth; dys and dxs put control points out to the side
// (sign −1) or in to twice the depth (+1).
constexpr PointDef kWavyEdges[] = {P(Left + stepW, Top + dy + dys),      // top, left to right
                                   P(Right - dx - dxs, Top + stepH),     // right, downward
                                   P(Right - stepW, Bottom - dy - dys),  // bottom, right to left
                                   P(Left + dx + dxs, Bottom - stepH)};  // left, upward
// 25 points are the start plus eight segments of three points.
constexpr DrawCall kRow3Calls9[] = {Bezier(1, 25, "PolyBezier failed a")};
constexpr DrawCall kRow3Calls10[] = {Bezier(1, 25, "PolyBezier failed b")};
// Four segments of three points make 12 points an edge, and 4 × 12 + 1 = 49. The range has to
// agree with the counts in the shape's kCatalogue row.
constexpr DrawCall kRow3Calls11[] = {Bezier(1, 49, "PolyBezier failed c")};
// Eight segments an edge: 4 × 24 + 1 = 97 points.
constexpr DrawCall kRow3Calls12[] = {Bezier(1, 97, "PolyBezier failed d")};

// ---- Row 4, shapes 13 to 16: arrows (head 25 % of the length, shaft inset 10 % a side) ------
constexpr AmountDef kArrowUpDown[] = {OfW(inset, 10, 100), OfH(head, 25, 100)};
// For the horizontal arrows the axes change roles: the inset is measured across the shaft, on the
// height, and the head along it, on the width. A box of 200 by 100 gets a head 50 long and a shaft
// inset 10 from top and bottom.
constexpr AmountDef kArrowLeftRight[] = {OfH(inset, 10, 100), OfW(head, 25, 100)};
// Starts at the tip and goes clockwise. On a 100 by 100 box the head runs from (50, 0) to (100,
// 25), steps in to x = 90 for the shaft, goes round the foot and comes back up at x = 10.
constexpr PointDef kArrowUp[] = {
    P(CenterX, Top),          P(Right, Top + head),    P(Right - inset, Top + head),
    P(Right - inset, Bottom), P(Left + inset, Bottom), P(Left + inset, Top + head),
    P(Left, Top + head),      P(CenterX, Top)};
// The up arrow turned by a quarter, again from the tip and with the corners in the same order, so
// one call table fits all four directions.
constexpr PointDef kArrowRight[] = {
    P(Right, CenterY),       P(Right - head, Bottom), P(Right - head, Bottom - inset),
    P(Left, Bottom - inset), P(Left, Top + inset),    P(Right - head, Top + inset),
    P(Right - head, Top),    P(Right, CenterY)};
// From the tip at the bottom, clockwise on the screen means going to the left first.
constexpr PointDef kArrowDown[] = {
    P(CenterX, Bottom),      P(Left, Bottom - head), P(Left + inset, Bottom - head),
    P(Left + inset, Top),    P(Right - inset, Top),  P(Right - inset, Bottom - head),
    P(Right, Bottom - head), P(CenterX, Bottom)};
// From the tip at the left, clockwise means going up to the head's upper corner first.
constexpr PointDef kArrowLeft[] = {
    P(Left, CenterY),       P(Left + head, Top),      P(Left + head, Top + inset),
    P(Right, Top + inset),  P(Right, Bottom - inset), P(Left + head, Bottom - inset),
    P(Left + head, Bottom), P(Left, CenterY)};
// Eight points give seven lines, the last one returning to the tip.
constexpr DrawCall kArrowCalls[] = {Line(1, 8, "Polyline failed")};

// ---- Row 5, shapes 17 to 20: arches (one side capped by two Bezier segments) ----------------
// The cap's control distances are the oval's, of the whole width and height.
constexpr AmountDef kArchTopBottom[] = {OfH(a, 35, 100), OfW(kx, kBezierHalf), OfH(ky, kBezierHalf)};
// For caps on the left or right, a is taken of the width. kx and ky stay at the full oval
// distances, so a cap only 35 % deep is fuller than a half ellipse, whose control distance would
// be 0.5523 × 35 = 19.3 rather than 27.6.
constexpr AmountDef kArchLeftRight[] = {OfW(a, 35, 100), OfW(kx, kBezierHalf), OfH(ky, kBezierHalf)};
// On a 100 by 100 box the left side rises to y = 35, the cap's first control is at y = 35 - 27.6 =
// 7.4, and the cap peaks at (50, 0). Because a is larger than ky, the controls stay inside the
// box.
constexpr PointDef kArchTop[] = {P(Left, Bottom),        P(Left, Top + a),  P(Left, Top + a - ky),
                                 P(CenterX - kx, Top),   P(CenterX, Top),   P(CenterX + kx, Top),
                                 P(Right, Top + a - ky), P(Right, Top + a), P(Right, Bottom),
                                 P(Left, Bottom)};
// Starts at the top left so that, as in the other arches, the first line leads into the cap and
// points 2 to 8 form it.
constexpr PointDef kArchRight[] = {P(Left, Top),
                                   P(Right - a, Top),
                                   P(Right - a + kx, Top),
                                   P(Right, CenterY - ky),
                                   P(Right, CenterY),
                                   P(Right, CenterY + ky),
                                   P(Right - a + kx, Bottom),
                                   P(Right - a, Bottom),
                                   P(Left, Bottom),
                                   P(Left, Top)};
// Begins at the top right and runs down the right side, the edge that comes before the bottom cap
// in clockwise order.
constexpr PointDef kArchBottom[] = {P(Right, Top),
                                    P(Right, Bottom - a),
                                    P(Right, Bottom - a + ky),
                                    P(CenterX + kx, Bottom),
                                    P(CenterX, Bottom),
                                    P(CenterX - kx, Bottom),
                                    P(Left, Bottom - a + ky),
                                    P(Left, Bottom - a),
                                    P(Left, Top),
                                    P(Right, Top)};
// Begins at the bottom right, since the bottom edge leads into the left cap.
constexpr PointDef kArchLeft[] = {P(Right, Bottom),      P(Left + a, Bottom), P(Left + a - kx, Bottom),
                                  P(Left, CenterY + ky), P(Left, CenterY),    P(Left, CenterY - ky),
                                  P(Left + a - kx, Top), P(Left + a, Top),    P(Right, Top),
                                  P(Right, Bottom)};
// Points 2 to 8 are the two cap segments, meeting at the peak, point 5. The closing call draws two
// lines, the second side and the flat base, through points 8, 9 and 10.
constexpr DrawCall kArchCalls17[] = {Line(1, 2, "Polyline failed, line before arc a"),
                                     Bezier(2, 8, "PolyBezier failed a"), Line(8, 10, "Polyline failed")};
constexpr DrawCall kArchCalls18[] = {Line(1, 2, "Polyline failed, line before arc b"),
                                     Bezier(2, 8, "PolyBezier failed b"), Line(8, 10, "Polyline failed")};
constexpr DrawCall kArchCalls19[] = {Line(1, 2, "Polyline failed, line before arc c"),
                                     Bezier(2, 8, "PolyBezier failed c"), Line(8, 10, "Polyline failed")};
// As for shape 17, with the letter d marking the left arch in the messages.
constexpr DrawCall kArchCalls20[] = {Line(1, 2, "Polyline failed, line before arc d"),
                                     Bezier(2, 8, "PolyBezier failed d"), Line(8, 10, "Polyline failed")};

// ---- Row 6, shapes 21 to 24: trapezoids, one side 15 % shorter at each end -------------------
constexpr AmountDef kCutW15[] = {OfW(cut, 15, 100)};
// For the shapes whose shorter side is the left or right one; hexagon 33 uses it too.
constexpr AmountDef kCutH15[] = {OfH(cut, 15, 100)};
// With a width of 100 the top edge runs from x = 15 to x = 85 above a full-width base.
constexpr PointDef kShortTop[] = {P(Left + cut, Top), P(Right - cut, Top), P(Right, Bottom), P(Left, Bottom),
                                  P(Left + cut, Top)};
// The right side is the short one: on a height of 100 it runs from y = 15 to y = 85.
constexpr PointDef kShortRight[] = {P(Left, Top), P(Right, Top + cut), P(Right, Bottom - cut),
                                    P(Left, Bottom), P(Left, Top)};
// The cut applies to the lower corners, so the sides slope inwards on the way down.
constexpr PointDef kShortBottom[] = {P(Left, Top), P(Right, Top), P(Right - cut, Bottom),
                                     P(Left + cut, Bottom), P(Left, Top)};
// The start point is itself a cut corner here, so the closing point has to carry the same cut.
constexpr PointDef kShortLeft[] = {P(Left, Top + cut), P(Right, Top), P(Right, Bottom), P(Left, Bottom - cut),
                                   P(Left, Top + cut)};
// Fits any outline of four corners plus the closing point; rows 6 and 7 share it.
constexpr DrawCall kFiveCalls[] = {Line(1, 5, "Polyline failed")};

// ---- Row 7, shapes 25 to 28: tilted four-cornered outlines -----------------------------------
constexpr AmountDef kTilt10[] = {OfW(ox, 10, 100), OfH(oy, 10, 100)};
// A steeper tilt with the same corner lists: shapes 26 and 27 use it, 25 and 28 the 10 % one.
constexpr AmountDef kTilt20[] = {OfW(ox, 20, 100), OfH(oy, 20, 100)};
// Each corner slides along its own side of the box. At 10 % of a 100 by 100 box they are (0, 10),
// (90, 0), (100, 90) and (10, 100), the corners of shape 9 joined by straight lines.
constexpr PointDef kTiltOneWay[] = {P(Left, Top + oy), P(Right - ox, Top), P(Right, Bottom - oy),
                                    P(Left + ox, Bottom), P(Left, Top + oy)};
// The mirror image: (10, 0), (100, 10), (90, 100) and (0, 90) at 10 %, the corners of shape 10.
constexpr PointDef kTiltOtherWay[] = {P(Left + ox, Top), P(Right, Top + oy), P(Right - ox, Bottom),
                                      P(Left, Bottom - oy), P(Left + ox, Top)};

// ---- Row 8, shapes 29 to 32: hexagons pointed left and right, and the diamond ---------------
constexpr AmountDef kCutW25[] = {OfW(cut, 25, 100)};
// A larger cut gives longer points and shorter flat edges: at 40 % only 100 - 2 × 40 = 20 % of the
// width stays flat. From 50 % on the flat edges would vanish or cross.
constexpr AmountDef kCutW40[] = {OfW(cut, 40, 100)};
// Six corners plus the closing point. With cut = 25 on a width of 100, the top edge runs from x =
// 25 to x = 75 and the points sit at half the height.
constexpr PointDef kHexLeftRight[] = {P(Left + cut, Top),     P(Right - cut, Top),   P(Right, CenterY),
                                      P(Right - cut, Bottom), P(Left + cut, Bottom), P(Left, CenterY),
                                      P(Left + cut, Top)};
// Uses only the box's edges and centre lines, so its catalogue row has no amounts.
constexpr PointDef kDiamond[] = {P(CenterX, Top), P(Right, CenterY), P(CenterX, Bottom), P(Left, CenterY),
                                 P(CenterX, Top)};
// Shared by the hexagons of rows 8 and 9, since both lists have seven points.
constexpr DrawCall kHexCalls[] = {Line(1, 7, "Polyline failed, hexagon")};
// Draws points 1 to 5 only, whatever point count the catalogue row gives.
constexpr DrawCall kDiamondCalls[] = {Line(1, 5, "Polyline failed, diamond")};

// ---- Row 9, shapes 33 to 35: hexagons pointed up and down ------------------------------------
constexpr AmountDef kCutH25[] = {OfH(cut, 25, 100)};
// The cuts of row 9 are taken of the height, since the flat sides are now the left and right ones.
constexpr AmountDef kCutH40[] = {OfH(cut, 40, 100)};
// Starts at the upper point. With cut = 25 on a height of 100, the sides run from y = 25 to y =
// 75.
constexpr PointDef kHexUpDown[] = {P(CenterX, Top),    P(Right, Top + cut),   P(Right, Bottom - cut),
                                   P(CenterX, Bottom), P(Left, Bottom - cut), P(Left, Top + cut),
                                   P(CenterX, Top)};

// Shapes 11 and 12 give no finished list; their rows name the four formulas in kWavyEdges and the
// number of points per edge instead.
constexpr std::span<const PointDef> kNoPoints{};

// The row's position is the shape number, so rows must not be moved or inserted in between. A row
// joins amounts, point count, point list, edge formulas, points per edge and calls. Each amount
// used in a ready point list has to be in the same row's amounts, and no call may go past the
// point count. Variants of a shape differ just in their amounts: shapes 29 to 31 share points and
// calls and change only the cut.
const Outline kCatalogue[37] = {
    {{}, 5, kRectPoints, {}, 0, kRectCalls},                       // 0 rectangle
    {kOvalAmounts, 13, kOvalPoints, {}, 0, kOvalCalls},            // 1 oval
    {kRounded20, 17, kRoundedPoints, {}, 0, kRoundedCalls},        // 2 rounded 20 %
    {kRounded10, 17, kRoundedPoints, {}, 0, kRoundedCalls},        // 3 rounded 10 %
    {kRounded5, 17, kRoundedPoints, {}, 0, kRoundedCalls},         // 4 rounded 5 %
    {kWaveAmounts, 15, kFlagDown, {}, 0, WaveCalls0},              // 5
    {kWaveAmounts, 15, kFlagLeft, {}, 0, WaveCalls1},              // 6
    {kWaveAmounts, 15, kFlagUp, {}, 0, WaveCalls2},                // 7
    {kWaveAmounts, 15, kFlagRight, {}, 0, WaveCalls3},             // 8
    {kPinwheelAmounts, 25, kPinwheelRight, {}, 0, kRow3Calls9},    // 9
    {kPinwheelAmounts, 25, kPinwheelLeft, {}, 0, kRow3Calls10},    // 10
    {kWavy4Amounts, 49, kNoPoints, kWavyEdges, 12, kRow3Calls11},  // 11 four segments an edge
    {kWavy2Amounts, 97, kNoPoints, kWavyEdges, 24, kRow3Calls12},  // 12 eight segments an edge
    {kArrowUpDown, 8, kArrowUp, {}, 0, kArrowCalls},               // 13
    {kArrowLeftRight, 8, kArrowRight, {}, 0, kArrowCalls},         // 14
    {kArrowUpDown, 8, kArrowDown, {}, 0, kArrowCalls},             // 15
    {kArrowLeftRight, 8, kArrowLeft, {}, 0, kArrowCalls},          // 16
    {kArchTopBottom, 10, kArchTop, {}, 0, kArchCalls17},           // 17
    {kArchLeftRight, 10, kArchRight, {}, 0, kArchCalls18},         // 18
    {kArchTopBottom, 10, kArchBottom, {}, 0, kArchCalls19},        // 19
    {kArchLeftRight, 10, kArchLeft, {}, 0, kArchCalls20},          // 20
    {kCutW15, 5, kShortTop, {}, 0, kFiveCalls},                    // 21
    {kCutH15, 5, kShortRight, {}, 0, kFiveCalls},                  // 22
    {kCutW15, 5, kShortBottom, {}, 0, kFiveCalls},                 // 23
    {kCutH15, 5, kShortLeft, {}, 0, kFiveCalls},                   // 24
    {kTilt10, 5, kTiltOneWay, {}, 0, kFiveCalls},                  // 25
    {kTilt20, 5, kTiltOneWay, {}, 0, kFiveCalls},                  // 26
    {kTilt20, 5, kTiltOtherWay, {}, 0, kFiveCalls},                // 27
    {kTilt10, 5, kTiltOtherWay, {}, 0, kFiveCalls},                // 28
    {kCutW15, 7, kHexLeftRight, {}, 0, kHexCalls},                 // 29
    {kCutW25, 7, kHexLeftRight, {}, 0, kHexCalls},                 // 30
    {kCutW40, 7, kHexLeftRight, {}, 0, kHexCalls},                 // 31
    {{}, 7, kDiamond, {}, 0, kDiamondCalls},                       // 32 (points 6 and 7 unused)
    {kCutH15, 7, kHexUpDown, {}, 0, kHexCalls},                    // 33
    {kCutH25, 7, kHexUpDown, {}, 0, kHexCalls},                    // 34
    {kCutH40, 7, kHexUpDown, {}, 0, kHexCalls},                    // 35
    {kHeartAmounts, 7, kHeartPoints, {}, 0, kHeartCalls},          // 36 heart
};

}  // namespace

// shapeNumber is used directly as the index and must be 0 to 36; the caller has to make sure of
// that. The reference stays valid for the whole run, because the table is static.
const Outline& OutlineOf(int32_t shapeNumber) { return kCatalogue[shapeNumber]; }

}  // namespace modShapes::tables
