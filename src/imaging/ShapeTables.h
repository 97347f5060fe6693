#pragma once
// The outlines of the shape catalogue, held as data: for every shape number the amounts it is
// measured with, its points as expressions of the drawing state (a side or the centre of the
// shape's rectangle plus or minus up to two amounts), and the drawing calls that hand ranges of
// those points to Polyline and PolyBezier with the message each reports when it fails. One small
// interpreter in modShapes.cpp works them out and draws them. The tables are constant and live
// for the whole program.

#include <cstdint>
#include <span>

namespace modShapes::tables {

// Where a coordinate is measured from: the rectangle's inclusive bounds or its centre.
enum class Base : uint8_t { Left, Right, CenterX, Top, Bottom, CenterY };

// The named amounts of the catalogue. A shape works out the ones it uses before its points; the
// last four are set per point while the wavy outlines are generated (step along the edge, and
// the depth times the wave's sign).
enum class Amt : uint8_t {
    a,
    b,
    d,
    e,
    g,
    h,
    m,
    kx,
    ky,
    rx,
    ry,
    dx,
    dy,
    mx,
    my,
    hx,
    hy,
    sx1,
    sx2,
    sx4,
    sx5,
    sy1,
    sy2,
    sy4,
    sy5,
    head,
    inset,
    cut,
    ox,
    oy,
    stepW,
    stepH,
    dxs,
    dys,
    Count
};
inline constexpr int kAmountCount = int(Amt::Count);

struct Term {
    int8_t sign = 0;  // 0: no term
    Amt amt = Amt::a;
};

// base + t1 + t2, worked out left to right in 32-bit arithmetic.
struct Coord {
    Base base = Base::Left;
    Term t1{}, t2{};
    constexpr Coord() = default;
    constexpr Coord(Base b) : base(b) {}  // NOLINT: a bare side reads as itself
};

constexpr Coord operator+(Coord c, Amt a) {
    (c.t1.sign ? c.t2 : c.t1) = Term{+1, a};
    return c;
}
constexpr Coord operator-(Coord c, Amt a) {
    (c.t1.sign ? c.t2 : c.t1) = Term{-1, a};
    return c;
}
constexpr Coord operator+(Base b, Amt a) { return Coord(b) + a; }
constexpr Coord operator-(Base b, Amt a) { return Coord(b) - a; }

struct PointDef {
    Coord x, y;
};

// What an amount is taken of: the width, the height, an amount worked out before it, or the
// heart's one-pixel tip shift (1 for even widths above 31, else 0).
enum class Of : uint8_t { W, H, Amount, HeartTip };

// amount = rnd(source · m1 · m2 / div), evaluated in 64-bit floating point in that order.
struct AmountDef {
    Amt amt;
    Of of;
    Amt source = Amt::a;  // with Of::Amount
    double m1 = 1;
    double m2 = 1;
    double div = 1;
};

enum class Call : uint8_t { Polyline, PolyBezier };

// One drawing call over Points(first) .. Points(last).
struct DrawCall {
    Call call;
    int16_t first;
    int16_t last;
    const char* message;
};

// One shape's outline.
struct Outline {
    std::span<const AmountDef> amounts;
    int16_t pointCount;                // Points is re-dimensioned to 1 .. pointCount
    std::span<const PointDef> points;  // Points(1), Points(2), ... in order
    // Wavy outlines: one expression per edge (top, right, bottom, left), each generated for the
    // steps j = 0 .. steps − 1 of its edge; the closing point copies point 1.
    std::span<const PointDef> edges;
    int16_t steps = 0;
    std::span<const DrawCall> calls;
};

// The outline of a shape number 0 to 36 (shape 0's is its unfilled outline).
const Outline& OutlineOf(int32_t shapeNumber);

}  // namespace modShapes::tables
