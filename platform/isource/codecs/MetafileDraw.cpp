// Pens, hatch brushes, arcs and clipping areas of metafiles as QPainter draws them.

#include "platform/isource/codecs/MetafileDraw.h"

#include <QImage>
#include <algorithm>
#include <cmath>

namespace isource::codecs {

namespace {

// Dash patterns of the built-in styles (dash, dot, dash-dot, dash-dot-dot): thin pens count in
// device pixels, wide pens in multiples of their width.
const std::vector<qreal>& BuiltInDashes(int style, bool thin) {
    static const std::vector<qreal> kThin[4] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    static const std::vector<qreal> kWide[4] = {{3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
    return (thin ? kThin : kWide)[style - kPenDash];
}

constexpr uint8_t kHatchCells[6][8] = {
    {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal, top left to bottom right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal, bottom left to top right
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};
constexpr uint8_t kEmptyCell[8] = {};

double Degrees(double radians) { return radians * 180.0 / M_PI; }

}  // namespace

QPen MakePen(const MetafilePen& pen, double miterLimit) {
    const int style = pen.style & kPenStyleMask;
    if (style == kPenNull) return QPen(Qt::NoPen);
    QPen out(pen.color);
    const bool thin = pen.width <= 1;
    // Qt refuses pens of 65536 units and wider (and draws them one pixel wide).
    out.setWidthF(thin ? 0 : std::min(pen.width, 32767.0));
    switch (pen.style & kPenCapMask) {
        case kPenCapSquare:
            out.setCapStyle(Qt::SquareCap);
            break;
        case kPenCapFlat:
            out.setCapStyle(Qt::FlatCap);
            break;
        default:
            out.setCapStyle(Qt::RoundCap);
            break;
    }
    switch (pen.style & kPenJoinMask) {
        case kPenJoinBevel:
            out.setJoinStyle(Qt::BevelJoin);
            break;
        case kPenJoinMiter:
            out.setJoinStyle(Qt::MiterJoin);
            // Qt measures the miter from the join point, in pen widths: half the metafile's ratio.
            out.setMiterLimit(std::clamp(miterLimit, 1.0, 1000.0) / 2);
            break;
        default:
            out.setJoinStyle(Qt::RoundJoin);
            break;
    }
    std::vector<qreal> dashes;
    if (style >= kPenDash && style <= kPenDashDotDot) {
        dashes = BuiltInDashes(style, thin);
    } else if (style == kPenAlternate) {
        dashes = {1, 1};
    } else if (style == kPenUserStyle && !pen.userDashes.empty()) {
        const double unit = thin ? 1.0 : pen.width;
        double total = 0;
        for (double d : pen.userDashes) {
            const double v = std::clamp(d / unit, 0.0, 1e6);
            dashes.push_back(v);
            total += v;
        }
        if (total <= 0) dashes.clear();
        // An odd list repeats with dashes and gaps swapped.
        if (dashes.size() % 2) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
    }
    if (!dashes.empty()) {
        // Qt adds the caps to every dash; the flat cap keeps the dashes as long as they are set.
        if (!thin && out.capStyle() != Qt::FlatCap) {
            for (size_t i = 0; i < dashes.size(); i += 2) {
                dashes[i] = std::max(0.0, dashes[i] - 1);
                dashes[i + 1] += 1;
            }
        }
        out.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
    }
    return out;
}

const uint8_t* HatchCell(int hatch) {
    if (hatch < 0 || hatch > kHatchDiagonalCross) return kEmptyCell;
    return kHatchCells[hatch];
}

QBrush HatchBrush(int hatch, const QColor& color, std::optional<QColor> background,
                  const QTransform& toDevice) {
    QImage cell(8, 8, QImage::Format_ARGB32);
    cell.fill(background ? background->rgb() : qRgba(0, 0, 0, 0));
    const uint8_t* rows = HatchCell(hatch);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (rows[y] & (0x80 >> x)) cell.setPixel(x, y, color.rgb());
    QBrush brush(cell);
    bool invertible = false;
    const QTransform back = toDevice.inverted(&invertible);
    if (invertible) brush.setTransform(back);
    return brush;
}

ArcAngles GdiArcAngles(const QRectF& box, const QPointF& from, const QPointF& to, bool clockwise) {
    const QRectF r = box.normalized();
    const QPointF c = r.center();
    const double rx = std::max(r.width() / 2, 1e-9), ry = std::max(r.height() / 2, 1e-9);
    // The point of the ellipse on each ray, as the parametric angle arcTo measures.
    auto angle = [&](const QPointF& p) {
        const double dx = (p.x() - c.x()) / rx, dy = -(p.y() - c.y()) / ry;
        if (dx == 0 && dy == 0) return 0.0;
        return Degrees(std::atan2(dy, dx));
    };
    ArcAngles a;
    a.start = angle(from);
    double ccw = std::fmod(angle(to) - a.start + 720.0, 360.0);
    if (ccw < 1e-9) ccw = 360;
    a.sweep = clockwise ? ccw - 360 : ccw;
    if (a.sweep == 0) a.sweep = -360;
    return a;
}

std::optional<QPainterPath> CombineClip(const std::optional<QPainterPath>& current, const QPainterPath& area,
                                        int mode, const QRectF& everything) {
    QPainterPath all;
    all.addRect(everything);
    const QPainterPath now = current ? *current : all;
    switch (mode) {
        case kRgnAnd:
            return current ? current->intersected(area) : area;
        case kRgnOr:
            if (!current) return std::nullopt;
            return current->united(area);
        case kRgnXor:
            return now.united(area).subtracted(now.intersected(area));
        case kRgnDiff:
            return now.subtracted(area);
        case kRgnCopy:
            return area;
        default:
            return current;
    }
}

QPainterPath RectsToPath(const std::vector<QRectF>& rects) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const QRectF& r : rects)
        if (!r.isEmpty()) path.addRect(r);
    return path;
}

}  // namespace isource::codecs
