// The shape catalogue's drawing state, its shape routines and the interpreter of the outline
// tables (ShapeTables.cpp). Each shape routine keeps its own trace name and failure source so
// that an error report leads to the row that failed, though all of them read their outlines
// from the tables.

#include "src/imaging/modShapes.h"

#include <array>
#include <limits>
#include <new>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/modCallStack.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"
#include "src/imaging/ShapeTables.h"

namespace modShapes {

namespace {

using namespace modShapes::tables;

// Custom error numbers start at 0x80040000; the brush failure takes the first after the base.
constexpr int32_t kErrCreateSolidBrush = -2147221503;

// The drawing state of the call in progress. Filled anew by each TYDrawShape; what a call
// leaves behind (the seed, the last outline) stays until the next call overwrites it.
struct ShapeState {
    QString ErrorSuffix;
    gdi::HDC hDC = nullptr;
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    double W = 0, H = 0;
    gdi::COLORREF Color = 0;
    int32_t LineThick = 0;
    bool Filled = false;
    int32_t Right = 0, Bottom = 0, CenterX = 0;
    bool WidthEven = false;
    int32_t CenterY = 0;
    gdi::HGDIOBJ pen, oldPen, brush, oldBrush;
    int32_t SeedX = 0, SeedY = 0;
    std::vector<gdi::POINT> Points;  // Points(k) is Points[k - 1]
};
ShapeState S;

using Amounts = std::array<int32_t, kAmountCount>;

// 32-bit integer arithmetic of the outlines: a result outside the range is the overflow error.
int32_t Checked(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"));
    return int32_t(v);
}
int32_t Add(int32_t a, int32_t b) { return Checked(int64_t(a) + b); }
int32_t Sub(int32_t a, int32_t b) { return Checked(int64_t(a) - b); }

[[noreturn]] void Fail(const char* message, const char* routine) {
    modError::ReportError(-1, QString::fromLatin1(message) + S.ErrorSuffix, QString::fromLatin1(routine));
}

// Runs a shape routine under its trace name. An error raised in it is reported with the call's
// suffix; the report ends the program, so the name is popped on a normal exit only.
template <class Body>
void Routine(const char* name, Body&& body) {
    const QString bare = QString::fromLatin1(name);
    const QString trace = QStringLiteral("modShapes.") + bare;
    modCallStack::PushCallStack(trace);
    try {
        body();
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (const ProgramError& e) {
        modError::ReportError(e.Number, e.Description + S.ErrorSuffix, e.Source.isEmpty() ? bare : e.Source);
    } catch (const std::bad_alloc&) {
        modError::ReportError(ErrNo::OutOfMemory, QStringLiteral("Out of memory") + S.ErrorSuffix, bare);
    } catch (const std::exception& e) {
        modError::ReportError(-1, QString::fromLocal8Bit(e.what()) + S.ErrorSuffix, bare);
    }
    modCallStack::PopCallStack(trace);
}

int32_t BaseValue(Base b) {
    switch (b) {
        case Base::Left:
            return S.Left;
        case Base::Right:
            return S.Right;
        case Base::CenterX:
            return S.CenterX;
        case Base::Top:
            return S.Top;
        case Base::Bottom:
            return S.Bottom;
        case Base::CenterY:
            return S.CenterY;
    }
    return 0;
}

int32_t Evaluate(const Coord& c, const Amounts& a) {
    int32_t v = BaseValue(c.base);
    for (const Term& t : {c.t1, c.t2})
        if (t.sign) v = Checked(int64_t(v) + int64_t(t.sign) * a[size_t(t.amt)]);
    return v;
}

void WorkOutAmounts(const Outline& o, Amounts& a) {
    for (const AmountDef& d : o.amounts) {
        int32_t v = 0;
        switch (d.of) {
            case Of::W:
                v = modCommon::RoundToLong(S.W * d.m1 * d.m2 / d.div);
                break;
            case Of::H:
                v = modCommon::RoundToLong(S.H * d.m1 * d.m2 / d.div);
                break;
            case Of::Amount:
                v = modCommon::RoundToLong(double(a[size_t(d.source)]) * d.m1 * d.m2 / d.div);
                break;
            case Of::HeartTip:
                v = (S.Width > 31 && S.WidthEven) ? 1 : 0;
                break;
        }
        a[size_t(d.amt)] = v;
    }
}

// Point i (from 1) of the outline. Wavy outlines generate theirs edge by edge; their closing
// point copies point 1.
gdi::POINT PointAt(const Outline& o, int i, Amounts& a) {
    if (o.steps == 0) {
        const PointDef& p = o.points[size_t(i - 1)];
        return {Evaluate(p.x, a), Evaluate(p.y, a)};
    }
    if (i == 4 * o.steps + 1) return S.Points[0];
    const int32_t n = i - 1;
    const int32_t edge = n / o.steps;
    const int32_t j = n - o.steps * edge;
    const int32_t s = HexStepSign(n);
    a[size_t(Amt::stepW)] = modCommon::RoundToLong(double(j) * S.W / o.steps);
    a[size_t(Amt::stepH)] = modCommon::RoundToLong(double(j) * S.H / o.steps);
    a[size_t(Amt::dxs)] = a[size_t(Amt::dx)] * s;
    a[size_t(Amt::dys)] = a[size_t(Amt::dy)] * s;
    const PointDef& p = o.edges[size_t(edge)];
    return {Evaluate(p.x, a), Evaluate(p.y, a)};
}

// Works out the outline's amounts, fills Points in order just ahead of the call that first
// uses them, makes its drawing calls, and seeds the fill.
void DrawOutline(const Outline& o, const char* routine) {
    Amounts a{};
    WorkOutAmounts(o, a);
    S.Points.assign(size_t(o.pointCount), gdi::POINT{});
    int filled = 0;
    for (const DrawCall& c : o.calls) {
        for (; filled < c.last; ++filled) S.Points[size_t(filled)] = PointAt(o, filled + 1, a);
        const gdi::POINT* first = &S.Points[size_t(c.first - 1)];
        const int count = c.last - c.first + 1;
        const bool ok = c.call == Call::Polyline ? gdi::Polyline(S.hDC, first, count)
                                                 : gdi::PolyBezier(S.hDC, first, count);
        if (!ok) Fail(c.message, routine);
    }
    if (S.Filled) {
        S.SeedX = S.CenterX;
        S.SeedY = S.CenterY;
    }
}

void DrawRectangle() {
    Routine("DrawRectangle", [] {
        if (S.Filled) {
            if (!gdi::Rectangle(S.hDC, S.Left, S.Top, Add(S.Right, 1), Add(S.Bottom, 1)))
                Fail("Rectangle failed", "DrawRectangle");
            // Rectangle has filled it already.
            S.Filled = false;
        } else {
            DrawOutline(OutlineOf(0), "DrawRectangle");
        }
    });
}

void DrawOval() {
    Routine("DrawOval", [] { DrawOutline(OutlineOf(1), "DrawOval"); });
}

void DrawHeart() {
    Routine("DrawHeart", [] { DrawOutline(OutlineOf(36), "DrawHeart"); });
}

// Row N holds shapes 4N − 3 to 4N (the oval takes row 1's first place, the heart row 9's last).
template <int N>
void DrawRow(int32_t Index) {
    static const QByteArray name = "DrawRow" + QByteArray::number(N);
    Routine(name.constData(), [&] { DrawOutline(OutlineOf(4 * N - 3 + Index), name.constData()); });
}
void DrawRow1(int32_t Index) { DrawRow<1>(Index); }
void DrawRow2(int32_t Index) { DrawRow<2>(Index); }
void DrawRow3(int32_t Index) { DrawRow<3>(Index); }
void DrawRow4(int32_t Index) { DrawRow<4>(Index); }
void DrawRow5(int32_t Index) { DrawRow<5>(Index); }
void DrawRow6(int32_t Index) { DrawRow<6>(Index); }
void DrawRow7(int32_t Index) { DrawRow<7>(Index); }
void DrawRow8(int32_t Index) { DrawRow<8>(Index); }
void DrawRow9(int32_t Index) { DrawRow<9>(Index); }

using RowRoutine = void (*)(int32_t);
constexpr RowRoutine kRows[] = {nullptr,  DrawRow1, DrawRow2, DrawRow3, DrawRow4,
                                DrawRow5, DrawRow6, DrawRow7, DrawRow8, DrawRow9};

// Centre pixel of an inclusive run: the middle one for an odd size, the first of the two middle
// ones for an even size.
int32_t Center(int32_t start, int32_t size, bool& even) {
    even = size % 2 != 1;
    return even ? Sub(Add(start, size / 2), 1) : Add(start, size / 2);
}

}  // namespace

int32_t HexStepSign(int32_t n) {
    switch (n % 6) {
        case 1:
        case 2:
            return -1;
        case 4:
        case 5:
            return 1;
        default:
            return 0;  // 0, 3 and negative n
    }
}

void TYDrawShape(int32_t ShapeNumber, gdi::HDC hDC, int32_t Left, int32_t Top, int32_t Width, int32_t Height,
                 int32_t Color, int32_t LineThick, bool Filled) {
    Routine("TYDrawShape", [&] {
        S.ErrorSuffix = QStringLiteral(" Shape=%1 T,L,H,W=%2,%3,%4,%5 Color=%6 LineThick=%7")
                            .arg(ShapeNumber)
                            .arg(Top)
                            .arg(Left)
                            .arg(Height)
                            .arg(Width)
                            .arg(Color)
                            .arg(LineThick);
        if (Filled) S.ErrorSuffix += QStringLiteral(" Filled");

        S.hDC = hDC;
        S.Left = Left;
        S.Top = Top;
        S.Width = Width;
        S.Height = Height;
        S.W = Width;
        S.H = Height;
        S.Color = gdi::COLORREF(uint32_t(Color));
        S.LineThick = LineThick;
        S.Filled = Filled;
        S.Right = Sub(Add(Left, Width), 1);
        S.Bottom = Sub(Add(Top, Height), 1);
        S.CenterX = Center(Left, Width, S.WidthEven);
        bool heightEven = false;
        S.CenterY = Center(Top, Height, heightEven);

        S.pen = gdi::CreatePen(gdi::PS_SOLID, LineThick, S.Color);
        if (!S.pen) Fail("CreatePen failed", "TYDrawShape");
        S.brush = gdi::CreateSolidBrush(S.Color);
        if (!S.brush)
            throw ProgramError(kErrCreateSolidBrush, QStringLiteral("CreateSolidBrush failed"),
                               QStringLiteral("TYDrawShape"));
        S.oldPen = gdi::SelectObject(hDC, S.pen);
        S.oldBrush = gdi::SelectObject(hDC, S.brush);

        if (ShapeNumber == 0)
            DrawRectangle();
        else if (ShapeNumber == 1)
            DrawOval();
        else if (ShapeNumber == 36)
            DrawHeart();
        else if (ShapeNumber >= 2 && ShapeNumber <= 35)
            kRows[(ShapeNumber + 3) / 4]((ShapeNumber + 3) % 4);
        else
            Fail("Bad Shape Number", "TYDrawShape");

        if (S.Filled) {
            // A shape so small that its outline covers the seed has nothing left to fill: it
            // stays as drawn rather than ending the program.
            const bool nothingToFill = gdi::GetPixel(hDC, S.SeedX, S.SeedY) == (S.Color & 0xFFFFFF);
            if (!nothingToFill && !gdi::ExtFloodFill(hDC, S.SeedX, S.SeedY, S.Color, gdi::FLOODFILLBORDER))
                Fail("ExtFloodFill failed", "TYDrawShape");
        }

        const gdi::HGDIOBJ pen = gdi::SelectObject(hDC, S.oldPen);
        const gdi::HGDIOBJ brush = gdi::SelectObject(hDC, S.oldBrush);
        gdi::DeleteObject(pen);
        gdi::DeleteObject(brush);
        // The handles are dead once deleted; the state keeps no hold on them or on the caller's.
        S.pen = S.oldPen = S.brush = S.oldBrush = nullptr;
    });
}

}  // namespace modShapes
