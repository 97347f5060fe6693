#pragma once
// How the pens, hatch brushes, arcs and clipping regions of Windows and enhanced metafiles look
// when drawn with QPainter: small pure functions the record player of Metafile.cpp calls for every
// shape it draws.

#include <QBrush>
#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTransform>
#include <optional>
#include <vector>

namespace isource::codecs {

// Pen style word bits: the dash style in the low nibble, the end cap, the join and the pen type.
inline constexpr int kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4,
                     kPenNull = 5, kPenInsideFrame = 6, kPenUserStyle = 7, kPenAlternate = 8;
inline constexpr int kPenStyleMask = 0xF, kPenCapMask = 0xF00, kPenJoinMask = 0xF000, kPenTypeMask = 0xF0000;
inline constexpr int kPenCapSquare = 0x100, kPenCapFlat = 0x200, kPenJoinBevel = 0x1000,
                     kPenJoinMiter = 0x2000, kPenGeometric = 0x10000;

// Hatch styles of a hatched brush.
inline constexpr int kHatchHorizontal = 0, kHatchVertical = 1, kHatchForwardDiagonal = 2,
                     kHatchBackwardDiagonal = 3, kHatchCross = 4, kHatchDiagonalCross = 5;

// Region combination modes.
inline constexpr int kRgnAnd = 1, kRgnOr = 2, kRgnXor = 3, kRgnDiff = 4, kRgnCopy = 5;

// A pen as a metafile defines it. width is in logical units; userDashes are the style entries of
// a user-styled pen (logical units for a wide pen, device pixels for a thin one).
struct MetafilePen {
    int style = kPenSolid;
    double width = 0;
    QColor color = Qt::black;
    std::vector<double> userDashes;
};

// The QPen that draws a metafile pen. A pen one logical unit wide or thinner is a one-pixel pen
// whatever the scaling, with its dashes counted in pixels; a wider pen scales with the drawing and
// its dashes are multiples of its width. miterLimit is the metafile's ratio of miter length to
// pen width.
QPen MakePen(const MetafilePen& pen, double miterLimit);

// The 8 x 8 pixel cell of a hatch style: bit (0x80 >> x) of row y is set where the hatch draws.
// Unknown styles give an empty cell.
const uint8_t* HatchCell(int hatch);

// A hatched brush in the hatch colour over the background (none: the background shows through).
// The cell is laid on device pixels from the device origin whatever the logical mapping;
// toDevice is the painter's transform the brush is drawn with.
QBrush HatchBrush(int hatch, const QColor& color, std::optional<QColor> background,
                  const QTransform& toDevice);

// Start and sweep (degrees, counter-clockwise positive as QPainterPath::arcTo takes them) of the
// part of the ellipse in box that runs from the ray through `from` to the ray through `to`,
// counter-clockwise or clockwise. Equal rays give the whole ellipse.
struct ArcAngles {
    double start = 0;
    double sweep = 360;
};
ArcAngles GdiArcAngles(const QRectF& box, const QPointF& from, const QPointF& to, bool clockwise);

// The clipping area after combining the current one (none: everything, standing for `everything`)
// with `area` by a region mode. nullopt means no clipping.
std::optional<QPainterPath> CombineClip(const std::optional<QPainterPath>& current, const QPainterPath& area,
                                        int mode, const QRectF& everything);

// Rectangles as one area (a region's rectangle list), filled by the winding rule so that
// overlapping rectangles stay inside.
QPainterPath RectsToPath(const std::vector<QRectF>& rects);

}  // namespace isource::codecs
