// Windows metafiles and enhanced metafiles: records checked with libUEMF's safe readers, every
// field read through a bounds-checked reader, and played with QPainter.

#include "platform/isource/codecs/Metafile.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <variant>

#include "platform/gdi/Gdi.h"
#include "platform/isource/codecs/MetafileDraw.h"

extern "C" {
#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>
}

namespace isource::codecs {

namespace {

// Any read outside the input, or a field no sound metafile holds, ends the playing.
struct Corrupt {};

// A read-only view of bytes that belong to the caller, with little-endian reads at explicit
// offsets and no cursor. Reads go through need, which throws Corrupt instead of returning a
// default, so the playing code can read fields without testing each one. PlayMetafile, IsMetafile
// and ReadMetafile catch the exception. A Reader made over one record also keeps offsets found in
// that record from reaching into its neighbours.
class Reader {
public:
    Reader(std::span<const uint8_t> bytes) : b_(bytes) {}
    size_t size() const { return b_.size(); }
    std::span<const uint8_t> bytes() const { return b_; }
    // The check subtracts instead of adding off and len, so that a huge offset or length cannot
    // wrap round and pass. With 10 bytes, off 8 and len 4, the test is 4 > 10 - 8, which throws. A
    // zero len at off == size passes.
    void need(uint64_t off, uint64_t len) const {
        if (off > b_.size() || len > b_.size() - off) throw Corrupt{};
    }
    uint8_t u8(uint64_t off) const {
        need(off, 1);
        return b_[off];
    }
    uint16_t u16(uint64_t off) const {
        need(off, 2);
        return uint16_t(b_[off] | b_[off + 1] << 8);
    }
    int16_t i16(uint64_t off) const { return int16_t(u16(off)); }
    uint32_t u32(uint64_t off) const {
        need(off, 4);
        return uint32_t(b_[off]) | uint32_t(b_[off + 1]) << 8 | uint32_t(b_[off + 2]) << 16 |
               uint32_t(b_[off + 3]) << 24;
    }
    int32_t i32(uint64_t off) const { return int32_t(u32(off)); }
    // The bits are copied with memcpy because reinterpreting the integer in place would break the
    // aliasing rules. Infinities and NaN are refused here, since one of them in a world transform
    // or an arc angle would spread into every coordinate computed from it.
    float f32(uint64_t off) const {
        uint32_t v = u32(off);
        float f;
        std::memcpy(&f, &v, 4);
        if (!std::isfinite(f)) throw Corrupt{};
        return f;
    }
    std::span<const uint8_t> sub(uint64_t off, uint64_t len) const {
        need(off, len);
        return b_.subspan(size_t(off), size_t(len));
    }

private:
    std::span<const uint8_t> b_;
};

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kBrushHatched = 2;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr int kScreenDpi = 96;
// Sizes of metafile pictures and of the bitmaps inside them.
constexpr int64_t kMaxSide = 32767 * 4;

bool IsEmf(std::span<const uint8_t> b) {
    // The 88 bytes are what ReadEmfFrame needs, as its last field starts at offset 84. PlayEmf and
    // ReadMetafile take their 88-byte header slice on the strength of this test.
    if (b.size() < 88) return false;
    Reader r(b);
    return r.u32(0) == U_EMR_HEADER && r.u32(40) == kEmfSignature;
}
// The 22 bytes are the placeable header, which comes before the ordinary WMF header. The size is
// tested first, so the read of the key cannot throw.
bool IsPlaceable(std::span<const uint8_t> b) { return b.size() >= 22 && Reader(b).u32(0) == kPlaceableKey; }
bool IsPlainWmf(std::span<const uint8_t> b) {
    if (b.size() < 18) return false;
    Reader r(b);
    const uint16_t type = r.u16(0), headerWords = r.u16(2), version = r.u16(4);
    // A WMF without the placeable header has no unique signature, so three fields have to agree:
    // the type, a header length of 9 words (18 bytes) and one of the two known versions.
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

// ---- Bitmaps inside records ------------------------------------------------------------------------

// A DIB (BITMAPINFOHEADER or BITMAPCOREHEADER, its colour table, its bits) as an image. Only
// uncompressed DIBs (and bitfields at 16 and 32 bits) are drawn; anything else is refused.
std::optional<QImage> DibToImage(std::span<const uint8_t> info, std::span<const uint8_t> bits) {
    // There are two ways to fail. A broken header throws Corrupt and ends the whole metafile,
    // while a sound header with an unsupported compression returns nullopt, so that the caller
    // leaves out just this picture and plays on.
    Reader r(info);
    const uint32_t headerSize = r.u32(0);
    int64_t width, height;
    int bitCount;
    uint32_t compression = 0, clrUsed = 0;
    bool core = false;
    // The 12-byte core header stores its sizes in 16 bits and has neither a compression nor a
    // colour count field, so both keep their zero defaults. Headers of 40 bytes or more share the
    // layout read in the next branch.
    if (headerSize == 12) {
        core = true;
        width = r.u16(4);
        height = r.i16(6);
        bitCount = r.u16(10);
    } else if (headerSize >= 40) {
        width = r.i32(4);
        height = r.i32(8);
        bitCount = r.u16(14);
        compression = r.u32(16);
        clrUsed = r.u32(32);
    } else {
        throw Corrupt{};
    }
    // A negative height marks rows stored from the top down. The value is held in 64 bits, so even
    // the smallest 32-bit height can be negated without overflow.
    const bool topDown = height < 0;
    height = std::abs(height);
    // Each side is limited before the product is formed, so width * height fits easily in 64 bits.
    // These limits also bound the stride and the size of the image allocated further down.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        throw Corrupt{};
    if (compression != 0 && !(compression == 3 && (bitCount == 16 || bitCount == 32))) return std::nullopt;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        throw Corrupt{};
    // Colour table.
    uint64_t tableOff = headerSize;
    // Default channel masks in the order red, green, blue: five bits each at 16 bits per pixel,
    // replaced by eight bits each at 32. Masks stored in the file replace them when compression is
    // 3.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bitCount == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    if (compression == 3) {
        for (int i = 0; i < 3; ++i) masks[i] = r.u32(tableOff + 4 * i);
        tableOff += 12;
    }
    std::vector<QRgb> colors;
    uint64_t tableBytes = 0;
    if (bitCount <= 8) {
        // A colour count of 0 means a full table, 2 to the power of bitCount, and a larger count
        // is cut to 256 so that the loop stays inside colors. The vector has 256 entries whatever
        // the count: with 16 colours declared at 8 bits, pixel value 200 gives black instead of
        // reading past the end.
        uint64_t n = clrUsed ? std::min<uint64_t>(clrUsed, 256) : (uint64_t(1) << bitCount);
        // Core bitmaps store three bytes per colour, the others four. Both begin with blue, green,
        // red, so the same offsets serve in the loop.
        const int entry = core ? 3 : 4;
        colors.resize(256, qRgb(0, 0, 0));
        for (uint64_t i = 0; i < n; ++i)
            colors[i] = qRgb(r.u8(tableOff + i * entry + 2), r.u8(tableOff + i * entry + 1),
                             r.u8(tableOff + i * entry));
        tableBytes = n * entry;
    }
    // Rows are padded to a multiple of four bytes. For example, 5 pixels at 24 bits are 120 bits,
    // and (120 + 31) / 32 = 4 words, so the stride is 16 bytes.
    const uint64_t stride = ((uint64_t(width) * bitCount + 31) / 32) * 4;
    // An empty bits span means that the pixels follow the colour table inside info. The WMF
    // records call it this way, and an EMF record whose bit count is zero ends up here too.
    if (bits.empty()) bits = r.sub(tableOff + tableBytes, stride * uint64_t(height));  // packed form
    Reader px(bits);
    // This one check covers the whole pixel loop, which reads through raw pointers for speed. It
    // has to stay ahead of the loop and use the same stride and height.
    px.need(0, stride * uint64_t(height));
    QImage img(int(width), int(height), QImage::Format_RGB32);
    if (img.isNull()) throw Corrupt{};
    // Counts the zero bits below a mask's lowest set bit: 0x7C00 gives 10. Testing m first ends
    // the loop for an empty mask, which would otherwise shift for ever.
    auto shiftOf = [](uint32_t m) {
        int s = 0;
        while (m && !(m & 1)) {
            m >>= 1;
            ++s;
        }
        return s;
    };
    // Stretches a channel of any width to 0..255 by its own maximum. A 5-bit value of 31 gives 31
    // * 255 / 31 = 255, and 16 gives 131. An empty mask has the maximum 0 and yields 0, which
    // avoids a division by zero.
    auto scale = [](uint32_t v, uint32_t m, int s) -> int {
        const uint32_t max = m >> s;
        return max ? int((v & m) >> s) * 255 / int(max) : 0;
    };
    for (int64_t y = 0; y < height; ++y) {
        // Output rows run from the top. For a bottom-up bitmap of height 10, output row 0
        // therefore comes from stored row 9.
        const uint64_t row = (topDown ? y : height - 1 - y) * stride;
        QRgb* out = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        const uint8_t* in = bits.data() + row;
        for (int64_t x = 0; x < width; ++x) {
            switch (bitCount) {
                case 1:
                    // The leftmost pixel sits in the highest bit of its byte: x = 0 shifts by 7
                    // and x = 7 by 0. The 4-bit case follows the same order, with the high nibble
                    // first.
                    out[x] = colors[(in[x / 8] >> (7 - x % 8)) & 1];
                    break;
                case 4:
                    out[x] = colors[(in[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                    break;
                case 8:
                    out[x] = colors[in[x]];
                    break;
                case 16: {
                    const uint32_t v = uint32_t(in[2 * x] | in[2 * x + 1] << 8);
                    out[x] =
                        qRgb(scale(v, masks[0], shiftOf(masks[0])), scale(v, masks[1], shiftOf(masks[1])),
                             scale(v, masks[2], shiftOf(masks[2])));
                    break;
                }
                case 24:
                    out[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                    break;
                case 32: {
                    const uint32_t v = uint32_t(in[4 * x]) | uint32_t(in[4 * x + 1]) << 8 |
                                       uint32_t(in[4 * x + 2]) << 16 | uint32_t(in[4 * x + 3]) << 24;
                    out[x] =
                        qRgb(scale(v, masks[0], shiftOf(masks[0])), scale(v, masks[1], shiftOf(masks[1])),
                             scale(v, masks[2], shiftOf(masks[2])));
                    break;
                }
            }
        }
    }
    return img;
}

// ---- The playing state -----------------------------------------------------------------------------

using PenDef = MetafilePen;
// A null brush leaves shapes unfilled. The member order matters, because the brushes are built by
// aggregate initialisation such as {false, Qt::white}, which leaves hatch at -1 and so gives a
// solid brush.
struct BrushDef {
    bool null = false;
    QColor color = Qt::white;
    int hatch = -1;  // a hatch style, or -1 for a solid brush
};
struct FontDef {
    QFont font;
    double height = 12;  // logical units, the em height
    double escapement = 0;
};
// A region object of a WMF, in logical units.
struct RegionDef {
    QPainterPath area;
};
// Holds the table slot of an object that is created but not drawn with, such as a palette.
// Selecting it changes nothing, yet its index stays occupied.
struct OtherDef {};
using Object = std::variant<PenDef, BrushDef, FontDef, RegionDef, OtherDef>;

// The part of the device context that saving and restoring covers. Player::Save copies it whole
// and Restore puts it back. The path under construction and the object table are kept in Player
// instead, so a restore leaves them as they are.
struct DcState {
    PenDef pen;
    BrushDef brush;
    FontDef font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    bool opaque = true;
    Qt::FillRule fill = Qt::OddEvenFill;
    uint32_t textAlign = 0;
    int mapMode = 1;
    // Window origin and extent are in logical units, viewport origin and extent in device units.
    // Transform combines them according to the map mode, and a WMF uses just the window pair.
    QPointF winOrg{0, 0}, winExt{1, 1}, vpOrg{0, 0}, vpExt{1, 1};
    // Tells whether a window extent is known. For a WMF it decides if Transform divides by the
    // extent, and it must agree with the base that PlayWmf has set up: with an extent the base
    // maps a unit square, without one it merely shifts to the target.
    bool extSet = false;
    QTransform world;
    QPointF pos;
    double miterLimit = 10;
    bool clockwise = false;            // arc direction
    std::optional<QPainterPath> clip;  // in target coordinates; none: no clipping
    uint64_t clipGeneration = 0;       // changes with every change of the clip
};

// A colour value holds red in its lowest byte, then green, then blue, so 0x0000FF is pure red.
QColor ColorRef(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

FontDef MakeFont(int32_t height, int32_t weight, bool italic, bool underline, bool strike, int32_t escapement,
                 const QString& face) {
    // Shared by the EMF and WMF font records. The size is kept in f.height instead of in the
    // QFont, because Text draws at a fixed pixel size and scales from there.
    FontDef f;
    f.font = QFont(gdi::MapFaceName(face.left(31)));
    f.font.setStyleStrategy(QFont::NoAntialias);
    // A weight of zero or less means no preference and becomes 400, the normal weight. The clamp
    // keeps the rest within the range QFont accepts.
    f.font.setWeight(QFont::Weight(std::clamp(weight <= 0 ? 400 : weight, 1, 1000)));
    f.font.setItalic(italic);
    f.font.setUnderline(underline);
    f.font.setStrikeOut(strike);
    // The sign of the height selects its meaning: -20 is an em height of 20 units, while 20 is a
    // cell height and becomes 20 * 0.87 = 17.4. Zero asks for a default, here 12.
    double h = std::abs(double(height));
    if (h == 0) h = 12;
    if (height > 0) h *= 0.87;  // a cell height holds the em height and the internal leading
    f.height = std::clamp(h, 0.5, 30000.0);
    // The record gives the angle in tenths of a degree, so 900 becomes 90 degrees.
    f.escapement = escapement / 10.0;
    return f;
}

// Plays the records of one metafile onto a painter: the device context state, the object table
// and the path being built. Lives for one playing.
class Player {
public:
    // The target rectangle is in the painter's device coordinates, because Apply replaces the
    // painter's transform instead of adding to it. The caller's clip is mapped to device
    // coordinates here for the same reason, while the transform it was set under is still in
    // place.
    Player(QPainter& p, const QRectF& target) : p_(p), target_(target) {
        // A clip the caller set on the painter stays in force under the metafile's own.
        if (p.hasClipping()) outerClip_ = p.transform().map(p.clipPath());
    }

    QPainter& p_;
    QRectF target_;
    QTransform base;  // reference device (EMF) or window (WMF) to target
    bool wmf = false;
    DcState s;
    // The stack of saved states. Entry 0 is the oldest, and Restore addresses it from either end.
    std::vector<DcState> saved;
    // The object table, indexed by the numbers that the records use. An empty optional is a free
    // slot.
    std::vector<std::optional<Object>> objects;

    // The path bracket: figures collected in target coordinates between BEGINPATH and ENDPATH;
    // the path stays defined after ENDPATH until it is filled, stroked or made the clip.
    bool inPath = false;
    QPainterPath path;
    bool figureOpen = false;

    // The logical-to-target transform of the current state.
    QTransform Transform() const {
        // Qt multiplies row vectors, so the leftmost matrix acts first: logical units go through
        // the world transform, then the page mapping, then base. Reversing the factors would apply
        // the offsets in the wrong units.
        QTransform page;
        if (wmf || s.mapMode == 1) {
            page = QTransform::fromTranslate(-s.winOrg.x(), -s.winOrg.y());
            if (wmf && s.extSet && s.winExt.x() != 0 && s.winExt.y() != 0)
                page *= QTransform::fromScale(1.0 / s.winExt.x(), 1.0 / s.winExt.y());
            if (!wmf) page *= QTransform::fromTranslate(s.vpOrg.x(), s.vpOrg.y());
        } else if (s.mapMode == 7 || s.mapMode == 8) {  // anisotropic, isotropic
            // A zero window extent would divide by zero, so that axis falls back to a scale of 1.
            double sx = s.winExt.x() != 0 ? s.vpExt.x() / s.winExt.x() : 1;
            double sy = s.winExt.y() != 0 ? s.vpExt.y() / s.winExt.y() : 1;
            // The isotropic mode needs the same scale on both axes, so the smaller magnitude is
            // used twice while each axis keeps its own direction. With window 100 x 100 and
            // viewport 200 x -50, the scales 2 and -0.5 become 0.5 and -0.5.
            if (s.mapMode == 8) {
                const double m = std::min(std::abs(sx), std::abs(sy));
                sx = std::copysign(m, sx);
                sy = std::copysign(m, sy);
            }
            page = QTransform::fromTranslate(-s.winOrg.x(), -s.winOrg.y()) * QTransform::fromScale(sx, sy) *
                   QTransform::fromTranslate(s.vpOrg.x(), s.vpOrg.y());
        } else {
            // Metric and English modes: units per reference-device pixel, y upwards.
            double unitMm = 0.1;
            switch (s.mapMode) {
                case 2:
                    unitMm = 0.1;
                    break;  // MM_LOMETRIC
                case 3:
                    unitMm = 0.01;
                    break;  // MM_HIMETRIC
                case 4:
                    unitMm = 0.254;
                    break;  // MM_LOENGLISH
                case 5:
                    unitMm = 0.0254;
                    break;  // MM_HIENGLISH
                case 6:
                    unitMm = 25.4 / 1440.0;
                    break;  // MM_TWIPS
            }
            // Converts one logical unit to reference-device pixels. At 96 dots per inch a twip is
            // 25.4 / 1440 * 96 / 25.4 = 1/15 pixel, so 1440 units make 96 pixels. The negated
            // second factor turns the upward y axis of these modes into the painter's downward
            // one.
            const double k = unitMm * pxPerMm;
            page = QTransform::fromTranslate(-s.winOrg.x(), -s.winOrg.y()) * QTransform::fromScale(k, -k) *
                   QTransform::fromTranslate(s.vpOrg.x(), s.vpOrg.y());
        }
        return s.world * page * base;
    }
    // Pixels per millimetre of the reference device, used by the metric and English map modes.
    // PlayEmf replaces this default with the value from the file's header.
    double pxPerMm = kScreenDpi / 25.4;

    // Sets the painter's transform and, when it changed, its clip.
    void Apply() {
        // The clip is set again only when its generation differs from the one last applied, as
        // clip paths are costly. Both counters start at 0, so a metafile that sets no clip leaves
        // the caller's clipping untouched.
        if (appliedClip_ != s.clipGeneration) {
            // Both clip paths are in device coordinates, so they must be set under the identity
            // transform. The call at the end of the method then installs the drawing transform.
            p_.resetTransform();
            if (outerClip_) {
                p_.setClipPath(*outerClip_);
                if (s.clip) p_.setClipPath(*s.clip, Qt::IntersectClip);
            } else if (s.clip) {
                p_.setClipPath(*s.clip);
            } else {
                p_.setClipping(false);
            }
            appliedClip_ = s.clipGeneration;
        }
        p_.setTransform(Transform());
    }

    QPen Pen() const { return MakePen(s.pen, s.miterLimit); }
    // A hatch brush is built for the painter's current transform, so Apply has to run before this
    // is called. In opaque mode the gaps of the hatch get the background colour, otherwise they
    // stay transparent.
    QBrush Brush() const {
        if (s.brush.null) return QBrush(Qt::NoBrush);
        if (s.brush.hatch >= 0)
            return HatchBrush(s.brush.hatch, s.brush.color,
                              s.opaque ? std::optional<QColor>(s.bkColor) : std::nullopt, p_.transform());
        return QBrush(s.brush.color);
    }

    // Draws a shape given in logical units, or adds it to the path while a path is being built.
    void Draw(const QPainterPath& shape, bool filled) {
        // Inside a path bracket the shape is collected, not painted. It is mapped to target
        // coordinates at once, so that later changes of the mapping do not move figures already
        // added. A complete shape also ends the open figure, so the next line starts a new one.
        if (inPath) {
            path.addPath(Transform().map(shape));
            figureOpen = false;
            return;
        }
        Apply();
        p_.setPen(Pen());
        p_.setBrush(filled ? Brush() : QBrush(Qt::NoBrush));
        // In Qt the fill rule belongs to the path, not to the painter, so it is set on a copy of
        // the caller's shape.
        QPainterPath withRule = shape;
        withRule.setFillRule(s.fill);
        p_.drawPath(withRule);
    }
    // A run of lines or curves from the current position (`segment` starts there): drawn with the
    // pen, or continuing the open figure of the path.
    void DrawFromCurrent(const QPainterPath& segment) {
        // The current position moves to the segment's end in both cases, drawn or collected, and
        // is kept in logical units.
        s.pos = segment.currentPosition();
        if (inPath) {
            const QPainterPath mapped = Transform().map(segment);
            // Continuing an open figure uses connectPath, which joins the segment to the previous
            // one, so that joins and a later closing see a single outline. addPath would begin a
            // separate subpath.
            if (figureOpen)
                path.connectPath(mapped);
            else
                path.addPath(mapped);
            figureOpen = true;
            return;
        }
        Apply();
        p_.setPen(Pen());
        p_.setBrush(Qt::NoBrush);
        p_.drawPath(segment);
    }
    void MoveTo(const QPointF& to) {
        // Moving the position draws nothing but ends the open figure. Without that, the next line
        // in a path bracket would be connected to the old end point.
        s.pos = to;
        figureOpen = false;
    }

    void Polyline(const QPolygonF& poly) {
        QPainterPath shape;
        shape.addPolygon(poly);
        Draw(shape, false);
    }
    void Polygon(const QPolygonF& poly) {
        QPainterPath shape;
        shape.addPolygon(poly);
        shape.closeSubpath();
        Draw(shape, true);
    }
    void PolyPolygon(const std::vector<QPolygonF>& polys) {
        // The polygons go into one path so that the fill rule sees them together. An inner polygon
        // can then cut a hole, which separate drawing would fill over.
        QPainterPath shape;
        for (const auto& poly : polys) {
            shape.addPolygon(poly);
            shape.closeSubpath();
        }
        Draw(shape, true);
    }
    void PolylineTo(const QPolygonF& pts) {
        // With no points there is nothing to draw, and returning here keeps an empty segment from
        // opening a figure in the path.
        if (pts.isEmpty()) return;
        QPainterPath segment(s.pos);
        for (const QPointF& p : pts) segment.lineTo(p);
        DrawFromCurrent(segment);
    }
    void Bezier(const QPolygonF& pts, bool fromCurrent) {
        QPainterPath segment;
        size_t i = 0;
        if (fromCurrent) {
            segment.moveTo(s.pos);
        } else {
            if (pts.isEmpty()) return;
            segment.moveTo(pts[0]);
            i = 1;
        }
        // Each curve takes two control points and an end point, and a trailing group of fewer than
        // three points is ignored. With 7 points and an explicit start, the curves use points 1 to
        // 3 and 4 to 6, and the loop stops at 7.
        for (; i + 2 < size_t(pts.size()); i += 3)
            segment.cubicTo(pts[int(i)], pts[int(i + 1)], pts[int(i + 2)]);
        if (fromCurrent)
            DrawFromCurrent(segment);
        else
            Draw(segment, false);
    }
    // A pen drawn inside the frame keeps a wide outline within the shape's box.
    QRectF Frame(const QRectF& box) const {
        // The outline is centred on the path, so the box is moved inwards by half the pen's width:
        // a pen of 10 on a 100 x 50 box gives 90 x 40. The half is limited to half of each side,
        // which stops a wide pen from turning a small box inside out.
        const QRectF r = box.normalized();
        if ((s.pen.style & kPenStyleMask) != kPenInsideFrame || s.pen.width <= 1) return r;
        const double half = std::min({s.pen.width / 2, r.width() / 2, r.height() / 2});
        return r.adjusted(half, half, -half, -half);
    }
    void Rect(const QRectF& r) {
        QPainterPath shape;
        shape.addRect(Frame(r));
        Draw(shape, true);
    }
    void RoundRect(const QRectF& r, double rx, double ry) {
        QPainterPath shape;
        // The records give the full width and height of the corner ellipse, while Qt takes radii,
        // hence the halves.
        shape.addRoundedRect(Frame(r), std::abs(rx) / 2, std::abs(ry) / 2);
        Draw(shape, true);
    }
    void Ellipse(const QRectF& r) {
        QPainterPath shape;
        shape.addEllipse(Frame(r));
        Draw(shape, true);
    }
    // A single line is a run of one point, so it shares the handling of the current position and
    // of the open figure with PolylineTo.
    void LineTo(const QPointF& to) { PolylineTo(QPolygonF{to}); }

    // Arcs, chords and pies of the ellipse in box, from the ray through `from` to the ray through
    // `to` in the current arc direction.
    enum class ArcKind { Arc, Chord, Pie, ArcTo };
    void ArcShape(ArcKind kind, const QRectF& box, const QPointF& from, const QPointF& to) {
        // Pies and chords are closed shapes and honour a pen that stays inside the frame. An open
        // arc runs on the box itself.
        const QRectF r = kind == ArcKind::Pie || kind == ArcKind::Chord ? Frame(box) : box.normalized();
        const ArcAngles a = GdiArcAngles(r, from, to, s.clockwise);
        QPainterPath shape;
        switch (kind) {
            case ArcKind::Arc:
            case ArcKind::Chord:
                // Moving to the arc's start first prevents arcTo from drawing a line there from
                // the origin. The pie below relies on just that line, as it starts at the centre.
                shape.arcMoveTo(r, a.start);
                shape.arcTo(r, a.start, a.sweep);
                if (kind == ArcKind::Chord) shape.closeSubpath();
                Draw(shape, kind == ArcKind::Chord);
                break;
            case ArcKind::Pie:
                shape.moveTo(r.center());
                shape.arcTo(r, a.start, a.sweep);
                shape.closeSubpath();
                Draw(shape, true);
                break;
            case ArcKind::ArcTo:
                shape.moveTo(s.pos);
                shape.arcTo(r, a.start, a.sweep);  // with a line from the current position
                DrawFromCurrent(shape);
                break;
        }
    }
    // The path starts at the current position, so arcTo adds a straight line from there to the
    // start of the arc. DrawFromCurrent then moves the position to the arc's end.
    void AngleArc(const QPointF& center, double radius, double start, double sweep) {
        const QRectF r(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
        QPainterPath shape(s.pos);
        shape.arcTo(r, start, sweep);
        DrawFromCurrent(shape);
    }

    // ---- Paths ----
    void BeginPath() {
        path = QPainterPath();
        inPath = true;
        figureOpen = false;
    }
    void EndPath() { inPath = false; }
    // Throws away the collected figures as well as leaving the bracket, whereas EndPath keeps them
    // for the painting and clipping records.
    void AbortPath() {
        path = QPainterPath();
        inPath = false;
    }
    void CloseFigure() {
        if (inPath && figureOpen) {
            path.closeSubpath();
            figureOpen = false;
        }
    }
    // Fills and/or strokes the finished path, which is used up.
    void PaintPath(bool fill, bool stroke) {
        if (inPath) return;  // a path still being built cannot be drawn
        // The path is taken and cleared before the tests below, so it is used up even when nothing
        // can be drawn from it.
        QPainterPath devicePath = path;
        path = QPainterPath();
        if (devicePath.isEmpty()) return;
        bool invertible = false;
        // The figures were mapped to target coordinates when collected, so drawing them in logical
        // units needs the inverse of the present transform. If the mapping squashes everything
        // onto a line or a point there is no inverse, and the path is dropped.
        const QTransform back = Transform().inverted(&invertible);
        if (!invertible) return;
        // Drawn in logical units, so that the pen's width and dashes scale as the mapping says.
        QPainterPath logical = back.map(devicePath);
        logical.setFillRule(s.fill);
        Apply();
        p_.setPen(stroke ? Pen() : QPen(Qt::NoPen));
        p_.setBrush(fill ? Brush() : QBrush(Qt::NoBrush));
        p_.drawPath(logical);
    }

    // ---- Clipping ----
    void Clip(const QPainterPath& targetArea, int mode) {
        const QRectF everything = target_.adjusted(-1, -1, 1, 1);
        s.clip = CombineClip(s.clip, targetArea, mode, everything);
        // The number comes from a counter that Restore does not rewind. Suppose clip 1 is saved,
        // clip 2 is applied, the state returns to 1 and a new clip is set: it gets 3, not 2, and
        // so Apply notices that it differs from what the painter has.
        s.clipGeneration = ++clipCounter_;
    }
    void ClipRect(const QRectF& logical, int mode) {
        QPainterPath area;
        area.addRect(logical.normalized());
        // The rectangle is mapped as a path because a rotated or sheared world transform does not
        // leave it a rectangle.
        Clip(Transform().map(area), mode);
    }
    void ClipToPath(int mode) {
        // The collected path is already in target coordinates and so goes to Clip without mapping.
        // An unfinished path is left alone, and a finished one is used up.
        if (inPath) return;
        path.setFillRule(s.fill);
        Clip(path, mode);
        path = QPainterPath();
    }
    void ResetClip() {
        s.clip.reset();
        s.clipGeneration = ++clipCounter_;
    }
    void OffsetClip(const QPointF& logical) {
        // Without a clip of its own the metafile has nothing to move. The offset is the difference
        // of two mapped points, which cancels the translation in the transform and leaves its
        // scale and rotation.
        if (!s.clip) return;
        const QTransform t = Transform();
        const QPointF d = t.map(logical) - t.map(QPointF(0, 0));
        s.clip->translate(d);
        s.clipGeneration = ++clipCounter_;
    }

private:
    // The caller's clip in device coordinates. Apply intersects the metafile's clip with it, and
    // goes back to it alone when the metafile drops its own.
    std::optional<QPainterPath> outerClip_;
    uint64_t appliedClip_ = 0;
    uint64_t clipCounter_ = 0;

public:
    void Text(QPointF at, const QString& text, const QRectF* clip, bool opaqueRect) {
        QFont f = s.font.font;
        // Fonts are sized in logical units: draw at a fixed pixel size scaled by the transform.
        const double scale = s.font.height / 100.0;
        f.setPixelSize(100);
        QTransform local;
        local.translate(at.x(), at.y());
        // Escapement turns anticlockwise while a positive Qt rotation turns clockwise on a
        // downward y axis, so the sign is changed.
        if (s.font.escapement != 0) local.rotate(-s.font.escapement);
        local.scale(scale, scale);
        const QFontMetricsF fm(f);
        const double w = fm.horizontalAdvance(text);
        double x = 0, y = 0;
        // The alignment flags are bit groups: the first tells left, right and centre apart, the
        // second top, bottom and baseline. Both bits of a group have to be compared together,
        // because the value for centre (6) contains the one for right (2) and baseline (24)
        // contains bottom (8).
        const uint32_t h = s.textAlign & 6, v = s.textAlign & 24;
        if (h == 6)
            x = -w / 2;
        else if (h == 2)
            x = -w;
        // drawText takes the position of the baseline, so y is the distance from the reference
        // point to it: the ascent for top alignment, minus the descent for bottom alignment and 0
        // for the baseline itself.
        if (v == 24)
            y = 0;  // baseline
        else if (v == 8)
            y = -fm.descent();  // bottom
        else
            y = fm.ascent();  // top
        if (s.textAlign & 1) s.pos = at + QPointF(w * scale, 0);
        if (inPath) {
            // Text inside a path adds the outlines of its glyphs.
            QPainterPath outline;
            outline.addText(QPointF(x, y), f, text);
            path.addPath((local * Transform()).map(outline));
            figureOpen = false;
            return;
        }
        Apply();
        // The save and restore pair confines the text's clip and local transform to this call.
        // That keeps appliedClip_ true to the painter, and Apply depends on it.
        p_.save();
        if (clip) p_.setClipRect(*clip, Qt::IntersectClip);
        if (opaqueRect && clip) p_.fillRect(*clip, s.bkColor);
        p_.setTransform(local, true);
        p_.setFont(f);
        if (s.opaque) p_.fillRect(QRectF(x, y - fm.ascent(), w, fm.ascent() + fm.descent()), s.bkColor);
        p_.setPen(s.textColor);
        // Qt renders glyph bitmaps for the transformed size and crashes on absurd ones (an
        // extreme or lopsided window-to-viewport mapping): such text is filled as outlines.
        const QTransform& t = p_.worldTransform();
        // The length of each axis of the transform times 100 is the glyph size in device pixels.
        // For example, a total scale of 12 gives 1200, which is above the limit and sends the text
        // to the outline branch.
        const double sx = std::hypot(t.m11(), t.m12()) * 100, sy = std::hypot(t.m21(), t.m22()) * 100;
        if (sx <= 1024 && sy <= 1024) {
            p_.drawText(QPointF(x, y), text);
        } else {
            QPainterPath outline;
            outline.addText(QPointF(x, y), f, text);
            p_.fillPath(outline, s.textColor);
        }
        p_.restore();
    }

    void Image(const QImage& img, const QRectF& dest, QRectF src, uint32_t rop, bool dibBottomUp) {
        if (dibBottomUp)  // the source rectangle of a DIB is measured from its bottom row
            src.moveTop(img.height() - src.top() - src.height());
        Apply();
        p_.save();
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        // The bitwise composition modes are requested just for the raster engine, and any other
        // engine draws the picture with plain source-over. An operation not listed in the switch
        // is treated as a copy as well.
        const bool raster = p_.paintEngine() && p_.paintEngine()->type() == QPaintEngine::Raster;
        if (raster) {
            switch (rop) {
                case gdi::SRCAND:
                    mode = QPainter::RasterOp_SourceAndDestination;
                    break;
                case gdi::SRCPAINT:
                    mode = QPainter::RasterOp_SourceOrDestination;
                    break;
                case gdi::SRCINVERT:
                    mode = QPainter::RasterOp_SourceXorDestination;
                    break;
                case gdi::NOTSRCCOPY:
                    mode = QPainter::RasterOp_NotSource;
                    break;
                default:
                    break;
            }
        }
        p_.setCompositionMode(mode);
        p_.drawImage(dest.normalized(), img, src);
        p_.restore();
    }

    void SelectObject(uint32_t index) {
        // The high bit marks a stock object, which needs no table entry. WMF records pass 16-bit
        // indices, so this branch serves EMF alone.
        if (index & 0x80000000u) {  // stock objects
            switch (index & 0x7FFFFFFF) {
                case 0:
                    s.brush = {false, Qt::white};
                    break;
                case 1:
                    s.brush = {false, QColor(192, 192, 192)};
                    break;
                case 2:
                    s.brush = {false, QColor(128, 128, 128)};
                    break;
                case 3:
                    s.brush = {false, QColor(64, 64, 64)};
                    break;
                case 4:
                    s.brush = {false, Qt::black};
                    break;
                case 5:
                    s.brush = {true, Qt::black};
                    break;
                case 6:
                    // A width of 0 is a cosmetic pen in GDI, one device pixel wide whatever the
                    // mapping.
                    s.pen = {gdi::PS_SOLID, 0, Qt::white, {}};
                    break;
                case 7:
                    s.pen = {gdi::PS_SOLID, 0, Qt::black, {}};
                    break;
                case 8:
                    s.pen = {gdi::PS_NULL, 0, Qt::black, {}};
                    break;
                default:
                    break;
            }
            return;
        }
        if (index >= objects.size() || !objects[index]) return;  // as GDI: the call fails
        // The selected object is copied into the state, so deleting or replacing its slot
        // afterwards does not affect drawing. Regions and placeholder objects match none of the
        // types below and leave the state unchanged.
        const Object& o = *objects[index];
        if (auto* pen = std::get_if<PenDef>(&o))
            s.pen = *pen;
        else if (auto* brush = std::get_if<BrushDef>(&o))
            s.brush = *brush;
        else if (auto* font = std::get_if<FontDef>(&o))
            s.font = *font;
    }
    void Store(uint32_t index, Object o) {
        // EMF records choose their own index. The limit keeps a corrupt index from growing the
        // table to billions of slots; gaps created by the resize are empty and count as free.
        if (index > 65535) throw Corrupt{};
        if (index >= objects.size()) objects.resize(index + 1);
        objects[index] = std::move(o);
    }
    // WMF objects take the lowest free slot of the table.
    void StoreNext(Object o) {
        while (firstFree < objects.size() && objects[firstFree]) ++firstFree;
        // A freed slot is used again before the table grows. WMF records do not state an index but
        // count on this rule, so any other choice would make later selections pick the wrong
        // objects.
        if (firstFree < objects.size()) {
            objects[firstFree] = std::move(o);
            return;
        }
        if (objects.size() > 65535) throw Corrupt{};
        objects.push_back(std::move(o));
    }
    void Delete(uint32_t index) {
        if (index < objects.size()) {
            // The slot is emptied but not removed, as that would shift the indices above it.
            // firstFree moves down when needed, so that StoreNext finds the gap again.
            objects[index].reset();
            firstFree = std::min<size_t>(firstFree, index);
        }
    }
    size_t firstFree = 0;  // no free slot of the table lies below it
    void Save() {
        // Limits the memory that a file made of nothing but save records can claim, since each
        // entry is a full copy of the state.
        if (saved.size() > 4096) throw Corrupt{};
        saved.push_back(s);
    }
    void Restore(int32_t which) {
        // Negative: relative to the top; positive: an absolute level counted from 1.
        int64_t level = which < 0 ? int64_t(saved.size()) + which : int64_t(which) - 1;
        if (level < 0 || level >= int64_t(saved.size())) return;
        s = saved[size_t(level)];
        // Drops the restored level together with those saved after it, so each saved state can be
        // restored once.
        saved.resize(size_t(level));
    }
};

// ---- EMF -------------------------------------------------------------------------------------------

struct EmfFrame {
    // The source rectangle that PlayEmf stretches over the target. It is meaningful only when ok
    // is set.
    QRectF framePx;  // the picture's frame in reference-device pixels
    double pxPerMmX = kScreenDpi / 25.4, pxPerMmY = kScreenDpi / 25.4;
    bool ok = false;
};

EmfFrame ReadEmfFrame(const Reader& r) {
    EmfFrame f;
    // The header holds two rectangles: the bounds in device pixels and the frame in hundredths of
    // a millimetre. The device's size in pixels and in millimetres, read below them, links the two
    // units.
    const int32_t bl = r.i32(8), bt = r.i32(12), br = r.i32(16), bb = r.i32(20);
    const int32_t fl = r.i32(24), ft = r.i32(28), fr = r.i32(32), fb = r.i32(36);
    const int32_t devX = r.i32(72), devY = r.i32(76), mmX = r.i32(80), mmY = r.i32(84);
    // The default of 96 dots per inch stays in place if one of the four sizes is zero or negative,
    // which also avoids dividing by zero.
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
        f.pxPerMmX = double(devX) / mmX;
        f.pxPerMmY = double(devY) / mmY;
    }
    if (fr > fl && fb > ft) {
        // Converts hundredths of a millimetre to pixels. At 96 dots per inch a right edge of 2540
        // gives 2540 * 3.7795 / 100 = 96 pixels.
        f.framePx = QRectF(QPointF(fl * f.pxPerMmX / 100.0, ft * f.pxPerMmY / 100.0),
                           QPointF(fr * f.pxPerMmX / 100.0, fb * f.pxPerMmY / 100.0));
        f.ok = true;
    } else if (br >= bl && bb >= bt) {
        // Without a usable frame the bounds take its place. Their right and bottom edges are
        // inclusive, hence the 1 added, and the sums are done in double because the difference of
        // two 32-bit edges may overflow an int.
        f.framePx = QRectF(bl, bt, double(br) - bl + 1, double(bb) - bt + 1);
        f.ok = true;
    }
    return f;
}

QPolygonF Points32(const Reader& r, uint64_t off, uint64_t count) {
    // The whole array is checked before memory is reserved, so a false count cannot ask for more
    // points than the record holds. The count comes from a field of at most 32 bits, so the
    // product does not wrap in 64 bits.
    r.need(off, count * 8);
    QPolygonF poly;
    poly.reserve(int(count));
    for (uint64_t i = 0; i < count; ++i) poly << QPointF(r.i32(off + 8 * i), r.i32(off + 8 * i + 4));
    return poly;
}
// The compact form of Points32: two signed 16-bit values per point, four bytes. WMF polygons use
// it as well.
QPolygonF Points16(const Reader& r, uint64_t off, uint64_t count) {
    r.need(off, count * 4);
    QPolygonF poly;
    poly.reserve(int(count));
    for (uint64_t i = 0; i < count; ++i) poly << QPointF(r.i16(off + 4 * i), r.i16(off + 4 * i + 2));
    return poly;
}

QString Utf16(const Reader& r, uint64_t off, uint64_t chars) {
    // The length is in characters, two bytes each, and sub checks it before the string reserves
    // memory.
    auto b = r.sub(off, chars * 2);
    QString s;
    s.reserve(int(chars));
    for (uint64_t i = 0; i < chars; ++i) s.append(QChar(uint16_t(b[2 * i] | b[2 * i + 1] << 8)));
    return s;
}
QString Ansi(std::span<const uint8_t> b) {
    QString s;
    s.reserve(int(b.size()));
    for (uint8_t c : b) s.append(QChar(c));  // Latin-1 stands for the ANSI code page here
    return s;
}

// Applies one record to the player. r covers this record alone and offsets count from its start:
// type at 0, size at 4, parameters from 8. A field that reaches past the record's size throws
// Corrupt, even if the file goes on after it.
void PlayEmfRecord(Player& pl, const Reader& r, uint32_t type) {
    switch (type) {
        case U_EMR_SETWINDOWEXTEX:
            pl.s.winExt = QPointF(r.i32(8), r.i32(12));
            pl.s.extSet = true;
            break;
        case U_EMR_SETWINDOWORGEX:
            pl.s.winOrg = QPointF(r.i32(8), r.i32(12));
            break;
        case U_EMR_SETVIEWPORTEXTEX:
            pl.s.vpExt = QPointF(r.i32(8), r.i32(12));
            break;
        case U_EMR_SETVIEWPORTORGEX:
            pl.s.vpOrg = QPointF(r.i32(8), r.i32(12));
            break;
        case U_EMR_SETMAPMODE: {
            const uint32_t m = r.u32(8);
            // An unknown map mode is ignored and the old one stays in force, so Transform only
            // meets modes 1 to 8.
            if (m >= 1 && m <= 8) pl.s.mapMode = int(m);
            break;
        }
        case U_EMR_SETBKMODE:
            pl.s.opaque = r.u32(8) == 2;
            break;
        case U_EMR_SETPOLYFILLMODE:
            pl.s.fill = r.u32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case U_EMR_SETTEXTALIGN:
            pl.s.textAlign = r.u32(8);
            break;
        case U_EMR_SETTEXTCOLOR:
            pl.s.textColor = ColorRef(r.u32(8));
            break;
        case U_EMR_SETBKCOLOR:
            pl.s.bkColor = ColorRef(r.u32(8));
            break;
        case U_EMR_MOVETOEX:
            pl.MoveTo(QPointF(r.i32(8), r.i32(12)));
            break;
        case U_EMR_BEGINPATH:
            pl.BeginPath();
            break;
        case U_EMR_ENDPATH:
            pl.EndPath();
            break;
        case U_EMR_ABORTPATH:
            pl.AbortPath();
            break;
        case U_EMR_CLOSEFIGURE:
            pl.CloseFigure();
            break;
        case U_EMR_FILLPATH:
            pl.PaintPath(true, false);
            break;
        case U_EMR_STROKEPATH:
            pl.PaintPath(false, true);
            break;
        case U_EMR_STROKEANDFILLPATH:
            pl.PaintPath(true, true);
            break;
        case U_EMR_SELECTCLIPPATH:
            pl.ClipToPath(int(r.u32(8)));
            break;
        case U_EMR_INTERSECTCLIPRECT:
        case U_EMR_EXCLUDECLIPRECT:
            pl.ClipRect(QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20))),
                        type == U_EMR_INTERSECTCLIPRECT ? kRgnAnd : kRgnDiff);
            break;
        case U_EMR_OFFSETCLIPRGN:
            pl.OffsetClip(QPointF(r.i32(8), r.i32(12)));
            break;
        case U_EMR_EXTSELECTCLIPRGN: {
            const uint64_t cb = r.u32(8);
            const int mode = int(r.u32(12));
            // A record without region data can only remove the clip, and that just in copy mode.
            // Other modes have nothing to combine with and are skipped.
            if (cb == 0) {
                if (mode == kRgnCopy) pl.ResetClip();  // no region: no clipping
                break;
            }
            // A region header and its rectangles, in reference-device pixels.
            const uint64_t count = r.u32(24);
            r.need(16, cb);
            // The rectangles follow a 32-byte region header that starts at 16, hence 48. Checking
            // the whole array here bounds the loop by the size of the record.
            r.need(48, count * 16);
            std::vector<QRectF> rects;
            rects.reserve(size_t(std::min<uint64_t>(count, 65536)));
            for (uint64_t i = 0; i < count; ++i) {
                const uint64_t at = 48 + 16 * i;
                rects.emplace_back(QPointF(r.i32(at), r.i32(at + 4)), QPointF(r.i32(at + 8), r.i32(at + 12)));
            }
            // Region coordinates are device pixels, so they pass through base alone. Using
            // Transform would wrongly apply the window and world mapping too.
            pl.Clip(pl.base.map(RectsToPath(rects)), mode);
            break;
        }
        case U_EMR_SETARCDIRECTION:
            pl.s.clockwise = r.u32(8) == 2;
            break;
        case U_EMR_SETMITERLIMIT:
            pl.s.miterLimit = std::clamp<double>(r.u32(8), 1, 1000);
            break;
        case U_EMR_ARC:
        case U_EMR_CHORD:
        case U_EMR_PIE:
        case U_EMR_ARCTO: {
            const Player::ArcKind kind = type == U_EMR_ARC     ? Player::ArcKind::Arc
                                         : type == U_EMR_CHORD ? Player::ArcKind::Chord
                                         : type == U_EMR_PIE   ? Player::ArcKind::Pie
                                                               : Player::ArcKind::ArcTo;
            pl.ArcShape(kind, QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20))),
                        QPointF(r.i32(24), r.i32(28)), QPointF(r.i32(32), r.i32(36)));
            break;
        }
        case U_EMR_ANGLEARC:
            pl.AngleArc(QPointF(r.i32(8), r.i32(12)), r.u32(16), r.f32(20), r.f32(24));
            break;
        case U_EMR_LINETO:
            pl.LineTo(QPointF(r.i32(8), r.i32(12)));
            break;
        case U_EMR_SAVEDC:
            pl.Save();
            break;
        case U_EMR_RESTOREDC:
            pl.Restore(r.i32(8));
            break;
        case U_EMR_SETWORLDTRANSFORM:
        case U_EMR_MODIFYWORLDTRANSFORM: {
            // The six matrix values come in the order Qt's constructor takes them: the 2 x 2 part
            // by rows, then the offsets.
            const QTransform x(r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28));
            const uint32_t mode = type == U_EMR_SETWORLDTRANSFORM ? 4 : r.u32(32);
            // Mode 1 resets the transform, 2 lets the new matrix act before the current one, 3
            // after it, and 4 replaces it. With row vectors the factor on the left acts first,
            // which is why modes 2 and 3 differ. Other modes are ignored.
            if (mode == 1)
                pl.s.world = QTransform();
            else if (mode == 2)
                pl.s.world = x * pl.s.world;
            else if (mode == 3)
                pl.s.world = pl.s.world * x;
            else if (mode == 4)
                pl.s.world = x;
            break;
        }
        case U_EMR_CREATEPEN:
            // The width is stored as a point, of which just x is used, so the colour follows at 24
            // and not at 20.
            pl.Store(r.u32(8), PenDef{int(r.u32(12) & 0xFFFFF), double(r.i32(16)), ColorRef(r.u32(24)), {}});
            break;
        case U_EMR_EXTCREATEPEN: {
            PenDef pen{int(r.u32(28) & 0xFFFFF), double(r.u32(32)), ColorRef(r.u32(40)), {}};
            if (r.u32(36) == uint32_t(gdi::BS_NULL)) pen.style = kPenNull;  // a hollow brush draws nothing
            if ((pen.style & kPenStyleMask) == kPenUserStyle) {
                const uint64_t entries = r.u32(48);
                // Custom dash lengths follow the fixed part. The whole array must lie in the
                // record, though no more than 16 lengths are kept.
                r.need(52, entries * 4);
                for (uint64_t i = 0; i < entries && i < 16; ++i) pen.userDashes.push_back(r.u32(52 + 4 * i));
            }
            pl.Store(r.u32(8), pen);
            break;
        }
        case U_EMR_CREATEBRUSHINDIRECT: {
            const uint32_t style = r.u32(12);
            pl.Store(r.u32(8),
                     BrushDef{style == uint32_t(gdi::BS_NULL), ColorRef(r.u32(16)),
                              style == kBrushHatched ? int(std::min<uint32_t>(r.u32(20), 99)) : -1});
            break;
        }
        case U_EMR_CREATEDIBPATTERNBRUSHPT:
        case U_EMR_CREATEMONOBRUSH:
            // Pattern brushes are not rendered: a solid grey brush takes the slot, so that shapes
            // filled with one still show.
            pl.Store(r.u32(8), BrushDef{false, Qt::gray});
            break;
        case U_EMR_CREATEPALETTE:
            pl.Store(r.u32(8), OtherDef{});
            break;
        case U_EMR_EXTCREATEFONTINDIRECTW: {
            // The face name is a fixed field of 32 characters. It is cut at the first zero, and a
            // name that fills the field without one is kept whole.
            QString face = Utf16(r, 40, 32);
            face.truncate(face.indexOf(QChar(0)) < 0 ? 32 : face.indexOf(QChar(0)));
            pl.Store(r.u32(8), MakeFont(r.i32(12), r.i32(28), r.u8(32), r.u8(33), r.u8(34), r.i32(20), face));
            break;
        }
        case U_EMR_SELECTOBJECT:
            pl.SelectObject(r.u32(8));
            break;
        case U_EMR_DELETEOBJECT:
            pl.Delete(r.u32(8));
            break;
        case U_EMR_RECTANGLE:
            pl.Rect(QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20))));
            break;
        case U_EMR_ELLIPSE:
            pl.Ellipse(QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20))));
            break;
        case U_EMR_ROUNDRECT:
            pl.RoundRect(QRectF(QPointF(r.i32(8), r.i32(12)), QPointF(r.i32(16), r.i32(20))), r.i32(24),
                         r.i32(28));
            break;
        case U_EMR_POLYGON:
            // Polygon records share one layout: a bounding box at 8, which is not needed here,
            // then the count at 24 and the points from 28.
            pl.Polygon(Points32(r, 28, r.u32(24)));
            break;
        case U_EMR_POLYLINE:
            pl.Polyline(Points32(r, 28, r.u32(24)));
            break;
        case U_EMR_POLYBEZIER:
            pl.Bezier(Points32(r, 28, r.u32(24)), false);
            break;
        case U_EMR_POLYBEZIERTO:
            pl.Bezier(Points32(r, 28, r.u32(24)), true);
            break;
        case U_EMR_POLYGON16:
            pl.Polygon(Points16(r, 28, r.u32(24)));
            break;
        case U_EMR_POLYLINE16:
            pl.Polyline(Points16(r, 28, r.u32(24)));
            break;
        case U_EMR_POLYBEZIER16:
            pl.Bezier(Points16(r, 28, r.u32(24)), false);
            break;
        case U_EMR_POLYBEZIERTO16:
            pl.Bezier(Points16(r, 28, r.u32(24)), true);
            break;
        case U_EMR_POLYLINETO:
        case U_EMR_POLYLINETO16:
            pl.PolylineTo(type == U_EMR_POLYLINETO ? Points32(r, 28, r.u32(24)) : Points16(r, 28, r.u32(24)));
            break;
        case U_EMR_POLYPOLYGON:
        case U_EMR_POLYPOLYGON16:
        case U_EMR_POLYPOLYLINE:
        case U_EMR_POLYPOLYLINE16: {
            const bool p16 = type == U_EMR_POLYPOLYGON16 || type == U_EMR_POLYPOLYLINE16;
            const uint64_t n = r.u32(24), total = r.u32(28);
            r.need(32, n * 4);
            // The array of counts comes first and the points of all figures follow without gaps,
            // so off starts after the counts and advances by the size of each figure. The sum of
            // the counts must not exceed the stated total.
            uint64_t off = 32 + n * 4, used = 0;
            std::vector<QPolygonF> polys;
            for (uint64_t i = 0; i < n; ++i) {
                const uint64_t c = r.u32(32 + 4 * i);
                used += c;
                if (used > total) throw Corrupt{};
                polys.push_back(p16 ? Points16(r, off, c) : Points32(r, off, c));
                off += c * (p16 ? 4 : 8);
            }
            if (type == U_EMR_POLYPOLYGON || type == U_EMR_POLYPOLYGON16)
                pl.PolyPolygon(polys);
            else
                for (const auto& poly : polys) pl.Polyline(poly);
            break;
        }
        case U_EMR_EXTTEXTOUTA:
        case U_EMR_EXTTEXTOUTW: {
            // The text's reference point is at 36, with its length, string offset and options
            // after it. The string offset counts from the start of the record, which is the start
            // of r.
            const QPointF at(r.i32(36), r.i32(40));
            const uint64_t chars = r.u32(44), offString = r.u32(48);
            const uint32_t options = r.u32(52);
            std::optional<QRectF> rect;
            // The rectangle is read only if an option makes use of it and bit 0x100 is clear, as
            // that bit says the record has none.
            if (!(options & 0x100) && (options & (gdi::ETO_OPAQUE | gdi::ETO_CLIPPED)))
                rect = QRectF(QPointF(r.i32(56), r.i32(60)), QPointF(r.i32(64), r.i32(68)));
            const QString text =
                type == U_EMR_EXTTEXTOUTW ? Utf16(r, offString, chars) : Ansi(r.sub(offString, chars));
            pl.Text(at, text, (options & gdi::ETO_CLIPPED) && rect ? &*rect : nullptr,
                    (options & gdi::ETO_OPAQUE) && rect);
            break;
        }
        case U_EMR_STRETCHDIBITS: {
            // The two halves of the destination lie apart: its position at 24 and its size at 72,
            // after the source rectangle and the bitmap offsets.
            const QRectF dest(r.i32(24), r.i32(28), r.i32(72), r.i32(76));
            const QRectF src(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
            const uint32_t offBmi = r.u32(48), cbBmi = r.u32(52), offBits = r.u32(56), cbBits = r.u32(60);
            if (cbBmi == 0) break;
            auto img = DibToImage(r.sub(offBmi, cbBmi), r.sub(offBits, cbBits));
            if (img) pl.Image(*img, dest, src, r.u32(68), true);
            break;
        }
        case U_EMR_BITBLT:
        case U_EMR_STRETCHBLT: {
            const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
            const uint32_t rop = r.u32(40);
            const uint32_t offBmi = r.u32(84), cbBmi = r.u32(88), offBits = r.u32(92), cbBits = r.u32(96);
            // A blit without a bitmap paints with the brush or with plain black or white. Other
            // operations without a source draw nothing.
            if (cbBmi == 0) {
                // No source: a pattern fill with the brush.
                if (rop == gdi::PATCOPY && !pl.s.brush.null) {
                    // Apply must come first: it sets the mapping that dest is drawn in and the
                    // transform that Brush reads for a hatch.
                    pl.Apply();
                    pl.p_.fillRect(dest.normalized(), pl.Brush());
                } else if (rop == gdi::BLACKNESS || rop == gdi::WHITENESS) {
                    pl.Apply();
                    pl.p_.fillRect(dest.normalized(), rop == gdi::BLACKNESS ? Qt::black : Qt::white);
                }
                break;
            }
            auto img = DibToImage(r.sub(offBmi, cbBmi), r.sub(offBits, cbBits));
            QRectF src(r.i32(44), r.i32(48), dest.width(), dest.height());
            // A plain blit copies at equal size, so the source takes the size of the destination.
            // The stretching form adds its own source size at 100 and 104, fields that a plain
            // blit need not have.
            if (type == U_EMR_STRETCHBLT) src.setSize(QSizeF(r.i32(100), r.i32(104)));
            if (img) pl.Image(*img, dest, src, rop, false);
            break;
        }
        default:
            break;  // records that change nothing we draw
    }
}

// Selects the records that libUEMF checks before they are used. It has to keep step with the cases
// of PlayEmfRecord: a type added there but not here would be played without that check. The header
// and end records are listed because PlayEmf reads them itself.
bool Played(uint32_t type) {
    switch (type) {
        case U_EMR_HEADER:
        case U_EMR_EOF:
        case U_EMR_SETWINDOWEXTEX:
        case U_EMR_SETWINDOWORGEX:
        case U_EMR_SETVIEWPORTEXTEX:
        case U_EMR_SETVIEWPORTORGEX:
        case U_EMR_SETMAPMODE:
        case U_EMR_SETBKMODE:
        case U_EMR_SETPOLYFILLMODE:
        case U_EMR_SETTEXTALIGN:
        case U_EMR_SETTEXTCOLOR:
        case U_EMR_SETBKCOLOR:
        case U_EMR_MOVETOEX:
        case U_EMR_LINETO:
        case U_EMR_SAVEDC:
        case U_EMR_RESTOREDC:
        case U_EMR_SETWORLDTRANSFORM:
        case U_EMR_MODIFYWORLDTRANSFORM:
        case U_EMR_CREATEPEN:
        case U_EMR_EXTCREATEPEN:
        case U_EMR_CREATEBRUSHINDIRECT:
        case U_EMR_CREATEDIBPATTERNBRUSHPT:
        case U_EMR_CREATEMONOBRUSH:
        case U_EMR_CREATEPALETTE:
        case U_EMR_EXTCREATEFONTINDIRECTW:
        case U_EMR_SELECTOBJECT:
        case U_EMR_DELETEOBJECT:
        case U_EMR_RECTANGLE:
        case U_EMR_ELLIPSE:
        case U_EMR_ROUNDRECT:
        case U_EMR_POLYGON:
        case U_EMR_POLYLINE:
        case U_EMR_POLYBEZIER:
        case U_EMR_POLYBEZIERTO:
        case U_EMR_POLYGON16:
        case U_EMR_POLYLINE16:
        case U_EMR_POLYBEZIER16:
        case U_EMR_POLYBEZIERTO16:
        case U_EMR_POLYLINETO:
        case U_EMR_POLYLINETO16:
        case U_EMR_POLYPOLYGON:
        case U_EMR_POLYPOLYGON16:
        case U_EMR_POLYPOLYLINE:
        case U_EMR_POLYPOLYLINE16:
        case U_EMR_EXTTEXTOUTA:
        case U_EMR_EXTTEXTOUTW:
        case U_EMR_STRETCHDIBITS:
        case U_EMR_BITBLT:
        case U_EMR_STRETCHBLT:
        case U_EMR_BEGINPATH:
        case U_EMR_ENDPATH:
        case U_EMR_ABORTPATH:
        case U_EMR_CLOSEFIGURE:
        case U_EMR_FILLPATH:
        case U_EMR_STROKEPATH:
        case U_EMR_STROKEANDFILLPATH:
        case U_EMR_SELECTCLIPPATH:
        case U_EMR_INTERSECTCLIPRECT:
        case U_EMR_EXCLUDECLIPRECT:
        case U_EMR_OFFSETCLIPRGN:
        case U_EMR_EXTSELECTCLIPRGN:
        case U_EMR_SETARCDIRECTION:
        case U_EMR_SETMITERLIMIT:
        case U_EMR_ARC:
        case U_EMR_CHORD:
        case U_EMR_PIE:
        case U_EMR_ARCTO:
        case U_EMR_ANGLEARC:
            return true;
        default:
            return false;
    }
}

// Plays a complete EMF. Drawing goes straight to the painter, so a file that turns out corrupt
// halfway leaves its earlier records drawn; ReadMetafile avoids this by discarding its canvas on
// failure.
int PlayEmf(std::span<const uint8_t> bytes, QPainter& painter, const QRectF& target) {
    Reader all(bytes);
    Player pl(painter, target);
    const EmfFrame frame = ReadEmfFrame(Reader(all.sub(0, 88)));
    pl.pxPerMm = frame.pxPerMmX;
    if (frame.ok && frame.framePx.width() > 0 && frame.framePx.height() > 0) {
        // Moves the frame's corner to the origin, scales the frame to the target's size and shifts
        // it into place. A frame 96 pixels wide on a target 480 wide gives a scale of 5. The axes
        // are scaled separately, so the picture is stretched to fit.
        pl.base = QTransform::fromTranslate(-frame.framePx.left(), -frame.framePx.top()) *
                  QTransform::fromScale(target.width() / frame.framePx.width(),
                                        target.height() / frame.framePx.height()) *
                  QTransform::fromTranslate(target.left(), target.top());
    } else {
        // Without a frame, logical units are pixels of the target.
        pl.base = QTransform::fromTranslate(target.left(), target.top());
    }
    uint64_t off = 0;
    bool ended = false;
    int64_t records = 0;
    while (off < bytes.size()) {
        all.need(off, 8);
        const uint32_t type = all.u32(off), size = all.u32(off + 4);
        // The size includes the 8-byte record head, so a smaller value would make the loop stand
        // still or read its own head again. This test must come before the library check below,
        // which gets no length beside the pointer.
        if (size < 8 || size % 4 != 0 || size > bytes.size() - off) throw Corrupt{};
        // libUEMF checks the records we read (other types are skipped unread; it would only
        // complain about the ones it does not know).
        const char* rec = reinterpret_cast<const char*>(bytes.data() + off);
        if (Played(type) && !U_emf_record_safe(rec)) throw Corrupt{};
        if (off == 0 && type != U_EMR_HEADER) throw Corrupt{};
        if (++records > 10'000'000) throw Corrupt{};
        const Reader r(all.sub(off, size));
        if (type == U_EMR_EOF) {
            ended = true;
            break;
        }
        // The header has already been read by ReadEmfFrame and is only stepped over here.
        if (off != 0) PlayEmfRecord(pl, r, type);
        off += size;
    }
    // Running out of bytes without an end record means the file was cut off, and it is reported as
    // corrupt even though its records were played.
    if (!ended) throw Corrupt{};
    return 0;
}

// ---- WMF -------------------------------------------------------------------------------------------

// A region object: a list of scans, each a band of rows with its left and right edges.
RegionDef WmfRegion(const Reader& r) {
    // The region starts after the 6-byte record head, with its number of scans 10 bytes in and the
    // first scan 22 bytes in.
    const uint64_t scans = r.u16(6 + 10);
    std::vector<QRectF> rects;
    uint64_t at = 6 + 22;
    for (uint64_t i = 0; i < scans; ++i) {
        const uint64_t xs = r.u16(at);
        // Edges come in left and right pairs, so an odd number cannot be a valid scan.
        if (xs % 2) throw Corrupt{};
        const int top = r.i16(at + 2), bottom = r.i16(at + 4);
        for (uint64_t k = 0; k < xs; k += 2) {
            const int left = r.i16(at + 6 + 2 * k), right = r.i16(at + 8 + 2 * k);
            rects.emplace_back(QPointF(left, top), QPointF(right, bottom));
        }
        // A scan is three words (count, top, bottom), then its edges, then the count once more.
        // One pair of edges thus takes 6 + 4 + 2 = 12 bytes.
        at += 6 + 2 * xs + 2;
    }
    return RegionDef{RectsToPath(rects)};
}

// Applies one WMF record to the player. P(i) is the signed parameter word i and PU32(i) the 32
// bits starting at that word. As the order is reversed, a point is QPointF(P(1), P(0)) and a
// rectangle starts with its bottom edge. The uint16_t casts undo the sign where a field is a flag
// or an index.
void PlayWmfRecord(Player& pl, const Reader& r, uint16_t fn) {
    // Parameters start after the 6-byte record header; WMF keeps most of them in reverse order.
    auto P = [&](int i) { return r.i16(6 + 2 * uint64_t(i)); };
    auto PU32 = [&](int i) { return r.u32(6 + 2 * uint64_t(i)); };
    switch (fn) {
        case 0x020B:
            pl.s.winOrg = QPointF(P(1), P(0));
            break;  // SETWINDOWORG
        case 0x020C:
            pl.s.winExt = QPointF(P(1), P(0));
            pl.s.extSet = true;
            break;  // SETWINDOWEXT
        case 0x020F:
            pl.s.winOrg += QPointF(P(1), P(0));
            break;  // OFFSETWINDOWORG
        case 0x0103:
            break;  // SETMAPMODE: the window rules
        case 0x0201:
            pl.s.bkColor = ColorRef(PU32(0));
            break;  // SETBKCOLOR
        case 0x0209:
            pl.s.textColor = ColorRef(PU32(0));
            break;  // SETTEXTCOLOR
        case 0x0102:
            pl.s.opaque = uint16_t(P(0)) == 2;
            break;  // SETBKMODE
        case 0x0106:
            pl.s.fill = uint16_t(P(0)) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case 0x012E:
            pl.s.textAlign = uint16_t(P(0));
            break;  // SETTEXTALIGN
        case 0x001E:
            pl.Save();
            break;  // SAVEDC
        case 0x0127:
            pl.Restore(P(0));
            break;    // RESTOREDC
        case 0x02FA:  // CREATEPENINDIRECT
            // The pen's width is a point of two words, of which the first is used, so the colour
            // starts at word 3.
            pl.StoreNext(PenDef{uint16_t(P(0)), double(P(1)), ColorRef(PU32(3)), {}});
            break;
        case 0x02FC:  // CREATEBRUSHINDIRECT
            pl.StoreNext(BrushDef{uint16_t(P(0)) == gdi::BS_NULL, ColorRef(PU32(1)),
                                  uint16_t(P(0)) == kBrushHatched ? int(uint16_t(P(3))) : -1});
            break;
        case 0x02FB: {  // CREATEFONTINDIRECT
            const uint64_t faceOff = 6 + 18;
            QString face;
            // The name ends at a zero byte, after 32 characters or at the end of the record,
            // whichever comes first. Testing the record's size lets a shortened name field pass
            // without throwing.
            for (uint64_t i = 0; i < 32 && faceOff + i < r.size(); ++i) {
                const uint8_t c = r.u8(faceOff + i);
                if (!c) break;
                face.append(QChar(c));
            }
            pl.StoreNext(MakeFont(P(0), P(4), r.u8(16), r.u8(17), r.u8(18), P(2), face));
            break;
        }
        case 0x06FF:  // CREATEREGION
            pl.StoreNext(WmfRegion(r));
            break;
        case 0x012C: {  // SELECTCLIPREGION
            const uint16_t index = uint16_t(P(0));
            // A region is chosen with its own record, not through SelectObject. An index that is
            // out of range, free or not a region removes the clip.
            const RegionDef* region = index < pl.objects.size() && pl.objects[index]
                                          ? std::get_if<RegionDef>(&*pl.objects[index])
                                          : nullptr;
            if (region)
                pl.Clip(pl.Transform().map(region->area), kRgnCopy);
            else
                pl.ResetClip();
            break;
        }
        case 0x0416:  // INTERSECTCLIPRECT
        case 0x0415:  // EXCLUDECLIPRECT
            pl.ClipRect(QRectF(QPointF(P(3), P(2)), QPointF(P(1), P(0))), fn == 0x0416 ? kRgnAnd : kRgnDiff);
            break;
        case 0x0220:  // OFFSETCLIPRGN
            pl.OffsetClip(QPointF(P(1), P(0)));
            break;
        case 0x0817:  // ARC
        case 0x081A:  // PIE
        case 0x0830:  // CHORD
            pl.ArcShape(fn == 0x0817   ? Player::ArcKind::Arc
                        : fn == 0x081A ? Player::ArcKind::Pie
                                       : Player::ArcKind::Chord,
                        QRectF(QPointF(P(7), P(6)), QPointF(P(5), P(4))), QPointF(P(3), P(2)),
                        QPointF(P(1), P(0)));
            break;
        case 0x00F7:
        case 0x01F9:
        case 0x0142:  // palette, patterns
            // These objects are not drawn as such, but each must take a slot, because WMF numbers
            // its objects by order of creation. Leaving one out would shift the indices of the
            // objects after it.
            pl.StoreNext(fn == 0x0142 || fn == 0x01F9 ? Object(BrushDef{false, Qt::gray})
                                                      : Object(OtherDef{}));
            break;
        case 0x012D:
            pl.SelectObject(uint16_t(P(0)));
            break;  // SELECTOBJECT
        case 0x01F0:
            pl.Delete(uint16_t(P(0)));
            break;  // DELETEOBJECT
        case 0x0214:
            pl.MoveTo(QPointF(P(1), P(0)));
            break;  // MOVETO
        case 0x0213:
            pl.LineTo(QPointF(P(1), P(0)));
            break;  // LINETO
        case 0x041B:
            pl.Rect(QRectF(QPointF(P(3), P(2)), QPointF(P(1), P(0))));
            break;
        case 0x0418:
            pl.Ellipse(QRectF(QPointF(P(3), P(2)), QPointF(P(1), P(0))));
            break;
        case 0x061C:
            pl.RoundRect(QRectF(QPointF(P(5), P(4)), QPointF(P(3), P(2))), P(1), P(0));
            break;
        case 0x0324:    // POLYGON
        case 0x0325: {  // POLYLINE
            const int n = P(0);
            if (n < 0) throw Corrupt{};
            // Polygon points are not reversed: after the count word at 6 they follow from 8 as x,
            // y pairs.
            const QPolygonF poly = Points16(r, 8, uint64_t(n));
            if (fn == 0x0324)
                pl.Polygon(poly);
            else
                pl.Polyline(poly);
            break;
        }
        case 0x0538: {  // POLYPOLYGON
            const uint64_t n = uint16_t(P(0));
            r.need(8, n * 2);
            uint64_t off = 8 + n * 2;
            std::vector<QPolygonF> polys;
            for (uint64_t i = 0; i < n; ++i) {
                const uint64_t c = r.u16(8 + 2 * i);
                polys.push_back(Points16(r, off, c));
                off += c * 4;
            }
            pl.PolyPolygon(polys);
            break;
        }
        case 0x0521: {  // TEXTOUT
            const int n = P(0);
            if (n < 0) throw Corrupt{};
            // The string is padded to an even length and the position follows it, y before x. With
            // 5 characters after is 8 + 6 = 14, so y is at 14 and x at 16.
            const uint64_t strOff = 8, after = strOff + ((uint64_t(n) + 1) & ~uint64_t(1));
            const QString text = Ansi(r.sub(strOff, uint64_t(n)));
            pl.Text(QPointF(r.i16(after + 2), r.i16(after)), text, nullptr, false);
            break;
        }
        case 0x0A32: {  // EXTTEXTOUT
            const QPointF at(P(1), P(0));
            const int n = P(2);
            const uint16_t options = uint16_t(P(3));
            if (n < 0) throw Corrupt{};
            // The string starts after four parameter words, at 6 + 8 = 14, or 8 bytes later if the
            // options announce a rectangle. Unlike the other parameters, that rectangle is stored
            // left, top, right, bottom.
            uint64_t off = 14;
            std::optional<QRectF> rect;
            if (options & (gdi::ETO_OPAQUE | gdi::ETO_CLIPPED)) {
                rect = QRectF(QPointF(r.i16(off), r.i16(off + 2)), QPointF(r.i16(off + 4), r.i16(off + 6)));
                off += 8;
            }
            const QString text = Ansi(r.sub(off, uint64_t(n)));
            pl.Text(at, text, (options & gdi::ETO_CLIPPED) && rect ? &*rect : nullptr,
                    (options & gdi::ETO_OPAQUE) && rect);
            break;
        }
        case 0x0F43: {  // STRETCHDIB
            const uint32_t rop = PU32(0);
            const QRectF src(P(6), P(5), P(4), P(3));
            const QRectF dest(P(10), P(9), P(8), P(7));
            // The bitmap is in packed form and fills the record from 28 on, after eleven parameter
            // words. Limiting the subtrahend keeps the length from wrapping in a shorter record,
            // where sub then throws because of the offset.
            auto img = DibToImage(r.sub(28, r.size() - std::min<uint64_t>(r.size(), 28)), {});
            if (img) pl.Image(*img, dest, src, rop, true);
            break;
        }
        case 0x0B41:    // DIBSTRETCHBLT
        case 0x0940: {  // DIBBITBLT
            const bool stretch = fn == 0x0B41;
            const uint32_t words = r.u32(0);
            const uint64_t fixedWords = stretch ? 13 : 11;
            if (words <= fixedWords) break;  // no bitmap: pattern blit
            const uint32_t rop = PU32(0);
            QRectF src, dest;
            uint64_t dib;
            if (stretch) {
                src = QRectF(P(5), P(4), P(3), P(2));
                dest = QRectF(P(9), P(8), P(7), P(6));
                dib = 6 + 20;
            } else {
                dest = QRectF(P(7), P(6), P(5), P(4));
                src = QRectF(P(3), P(2), dest.width(), dest.height());
                dib = 6 + 16;
            }
            auto img = DibToImage(r.sub(dib, r.size() - std::min<uint64_t>(r.size(), dib)), {});
            if (img) pl.Image(*img, dest, src, rop, true);
            break;
        }
        default:
            break;
    }
}

struct WmfLayout {
    uint64_t headerOffset = 0;
    std::optional<QRect> bbox;  // placeable bounding box in logical units
    int inch = 0;
};

// Finds where the ordinary WMF header starts and which box the file states. It throws Corrupt
// unless that header is recognised at 0 or at 22, so callers can rely on the offset afterwards.
WmfLayout ReadWmfLayout(std::span<const uint8_t> bytes) {
    WmfLayout l;
    Reader r(bytes);
    if (IsPlaceable(bytes)) {
        l.headerOffset = 22;
        const int16_t left = r.i16(6), top = r.i16(8), right = r.i16(10), bottom = r.i16(12);
        l.inch = r.u16(14);
        // A box without width or height is treated as missing. QRect counts its right and bottom
        // edges as inside, hence the 1 subtracted: edges 0 and 100 give a width of 100.
        if (right != left && bottom != top)
            l.bbox = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).normalized();
    }
    if (!IsPlainWmf(bytes.subspan(std::min<size_t>(l.headerOffset, bytes.size())))) throw Corrupt{};
    U_WMRPLACEABLE placeable;
    U_WMRHEADER header;
    const char* start = reinterpret_cast<const char*>(bytes.data());
    if (wmfheader_get(start, start + bytes.size(), &placeable, &header) <= 0) throw Corrupt{};
    return l;
}

// Plays a complete WMF. A WMF has no viewport of its own here: Transform maps the window to a unit
// square and base stretches that square over the target, so the picture fills the target whatever
// extent it chooses.
int PlayWmf(std::span<const uint8_t> bytes, QPainter& painter, const QRectF& target) {
    const WmfLayout layout = ReadWmfLayout(bytes);
    Reader all(bytes);
    Player pl(painter, target);
    pl.wmf = true;
    // Logical units map to the target through the window; the placeable box stands for the window
    // until the metafile sets its own.
    QRectF window = layout.bbox ? QRectF(*layout.bbox) : QRectF(target.topLeft(), target.size());
    if (layout.bbox) window.setSize(QSizeF(layout.bbox->width(), layout.bbox->height()));
    pl.s.winOrg = window.topLeft();
    pl.s.winExt = QPointF(window.width(), window.height());
    pl.s.extSet = layout.bbox.has_value();
    // With a box, base scales the unit window to the target. Without one, logical units count as
    // target pixels from the target's corner, until the file sets a window extent.
    pl.base = QTransform::fromScale(pl.s.extSet ? target.width() : 1, pl.s.extSet ? target.height() : 1) *
              QTransform::fromTranslate(target.left(), target.top());
    if (!pl.s.extSet) pl.s.winOrg = QPointF(0, 0);
    // The first record follows the header, whose length is stored in words. As 9 words were
    // required earlier, this is 18 bytes after the header's start: offset 18 in a plain file and
    // 40 in a placeable one.
    const uint64_t first = layout.headerOffset + uint64_t(all.u16(layout.headerOffset + 2)) * 2;
    uint64_t off = first;
    bool ended = false;
    int64_t records = 0;
    const char* base = reinterpret_cast<const char*>(bytes.data());
    const char* limit = base + bytes.size();
    while (off < bytes.size()) {
        all.need(off, 6);
        const uint64_t words = all.u32(off);
        const uint16_t fn = all.u16(off + 4);
        // A record's size counts 16-bit words and includes its own three-word head, so 3 is the
        // least that keeps the loop moving. The value has 32 bits and is doubled in 64, which
        // cannot wrap.
        if (words < 3 || words * 2 > bytes.size() - off) throw Corrupt{};
        if (U_WMRRECSAFE_get(base + off, limit) == 0) throw Corrupt{};
        if (++records > 10'000'000) throw Corrupt{};
        if (fn == 0x0000) {
            ended = true;
            break;
        }
        // SETWINDOWEXT before any drawing replaces the placeable box's window: the base then maps
        // the unit window onto the target.
        if (fn == 0x020C && !pl.s.extSet) {
            pl.base = QTransform::fromScale(target.width(), target.height()) *
                      QTransform::fromTranslate(target.left(), target.top());
        }
        PlayWmfRecord(pl, Reader(all.sub(off, words * 2)), fn);
        off += words * 2;
    }
    if (!ended) throw Corrupt{};
    return 0;
}

// ---- Writing ---------------------------------------------------------------------------------------

void Append(std::vector<uint8_t>& out, const char* rec, size_t size) {
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(rec),
               reinterpret_cast<const uint8_t*>(rec) + size);
}
void Put16(std::vector<uint8_t>& out, size_t off, uint16_t v) {
    // Overwrites bytes that must already exist and does not grow the vector, as is the case for
    // Put32 too. The writers resize or append first and then fill in the fields.
    out[off] = uint8_t(v);
    out[off + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& out, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[off + i] = uint8_t(v >> (8 * i));
}

// The picture as a bottom-up 24-bit DIB's bits.
std::vector<char> DibBits(const DecodedImage& image) {
    // Rows are padded to four bytes, so a width of 5 gives (15 + 3) & ~3 = 16. The padding stays
    // zero from the vector's construction.
    const size_t stride = (size_t(image.width) * 3 + 3) & ~size_t(3);
    std::vector<char> bits(stride * size_t(image.height), 0);
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* src = image.pixels.data() + size_t(y) * image.width * 3;
        // The source runs from the top and the bitmap from the bottom, so source row 0 lands in
        // the last row. The inner loop also swaps red and blue, because the bitmap stores blue
        // first.
        char* dst = bits.data() + stride * size_t(image.height - 1 - y);
        for (int32_t x = 0; x < image.width; ++x) {
            dst[3 * x] = char(src[3 * x + 2]);
            dst[3 * x + 1] = char(src[3 * x + 1]);
            dst[3 * x + 2] = char(src[3 * x]);
        }
    }
    return bits;
}

bool Writable(const DecodedImage& image) {
    // Both writers test this before calling DibBits, which indexes the pixels without further
    // checks. The size comparison comes last, when both sides are known to be positive.
    return image.bitsPerPixel == 24 && image.width > 0 && image.height > 0 &&
           int64_t(image.width) * image.height <= kMaxPixels &&
           image.pixels.size() >= size_t(image.width) * size_t(image.height) * 3;
}

}  // namespace

bool IsMetafile(std::span<const uint8_t> bytes) {
    // The formats are tested in the same order as in PlayMetafile, so a file accepted here is
    // handed to a player there. Passing says nothing about the records that follow the header.
    try {
        return IsEmf(bytes) || IsPlaceable(bytes) || IsPlainWmf(bytes);
    } catch (const Corrupt&) {
        return false;
    }
}

int PlayMetafile(std::span<const uint8_t> bytes, QPainter& painter, const QRectF& target) {
    // Restores the caller's painter state on success and failure alike. Corrupt is caught before
    // the restore, and no read takes place between the save and restore pairs inside the player,
    // so the calls stay balanced.
    painter.save();
    int result = kMetafileError;
    try {
        if (IsEmf(bytes))
            result = PlayEmf(bytes, painter, target);
        else if (IsPlaceable(bytes) || IsPlainWmf(bytes))
            result = PlayWmf(bytes, painter, target);
    } catch (const Corrupt&) {
        result = kMetafileError;
    }
    painter.restore();
    return result;
}

// Renders a metafile to a 24-bit picture. The size is settled and the header checked before the
// canvas is allocated, then PlayMetafile draws on the canvas and the pixels are copied out. out is
// assigned only on success, so a failed call leaves the caller's picture as it was.
int ReadMetafile(std::span<const uint8_t> bytes, int32_t defWidth, int32_t defHeight, uint32_t backColor,
                 DecodedImage& out) {
    // The engine asks for metafiles at its default size whatever size the file states: the
    // picture is always defWidth x defHeight, with the metafile's own box stretched over it.
    int64_t width = defWidth, height = defHeight;
    try {
        if (IsEmf(bytes)) {
            const EmfFrame f = ReadEmfFrame(Reader(bytes.subspan(0, 88)));
            // The file's frame does not set the size of the result, but one with absurd dimensions
            // is still refused.
            if (f.ok && !(f.framePx.width() <= kMaxSide && f.framePx.height() <= kMaxSide))
                return kMetafileError;
        } else if (IsPlaceable(bytes)) {
            (void)ReadWmfLayout(bytes);  // a header that does not hold together is refused here
        } else if (!IsPlainWmf(bytes)) {
            return kMetafileError;
        }
    } catch (const Corrupt&) {
        return kMetafileError;
    }
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (width > kMaxSide || height > kMaxSide) return kMetafileError;  // no sound metafile is that large
    // Code 1 is out of memory: the header was accepted, but the requested size exceeds the pixel
    // limit. Both sides are limited by the test before, so the product cannot overflow.
    if (width * height > kMaxPixels) return 1;
    QImage canvas(int(width), int(height), QImage::Format_RGB32);
    if (canvas.isNull()) return 1;
    // The background has the layout of a metafile colour, with red in the lowest byte. The canvas
    // needs filling because a new QImage has undefined contents, and a metafile may leave parts of
    // it unpainted.
    canvas.fill(QColor(int(backColor & 0xFF), int((backColor >> 8) & 0xFF), int((backColor >> 16) & 0xFF)));
    int result;
    {
        // The inner block destroys the painter before the canvas is read, which ends the painting.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        result = PlayMetafile(bytes, painter, QRectF(0, 0, double(width), double(height)));
    }
    if (result != 0) return result;
    DecodedImage img;
    img.width = int32_t(width);
    img.height = int32_t(height);
    img.bitsPerPixel = 24;
    img.pixels.resize(size_t(width) * size_t(height) * 3);
    uint8_t* d = img.pixels.data();
    for (int y = 0; y < canvas.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < canvas.width(); ++x) {
            *d++ = uint8_t(qRed(s[x]));
            *d++ = uint8_t(qGreen(s[x]));
            *d++ = uint8_t(qBlue(s[x]));
        }
    }
    out = std::move(img);
    return 0;
}

// Writes the picture as a WMF that holds a single bitmap record, preceded by the window settings
// and followed by an end record. option adds the placeable header. The file is built in a local
// vector, so out changes only on success.
int WriteWMF(const DecodedImage& image, bool option, std::vector<uint8_t>& out) {
    if (!Writable(image)) return 5;
    if (image.width > 32767 || image.height > 32767) return 5;  // WMF coordinates are 16-bit
    std::vector<char> bits = DibBits(image);
    // The resolution of 3780 pixels per metre is 96 dots per inch (96 / 0.0254 = 3779.5), which
    // matches the placeable header below.
    const U_BITMAPINFOHEADER bih = bitmapinfoheader_set(image.width, image.height, 1, 24, U_BI_RGB,
                                                        uint32_t(bits.size()), 3780, 3780, 0, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bih, nullptr);
    if (!bmi) return 1;
    const U_POINT16 dest{0, 0}, size{int16_t(image.width), int16_t(image.height)};
    char* stretch = U_WMRSTRETCHDIB_set(dest, size, dest, size, U_DIB_RGB_COLORS, U_SRCCOPY, bmi,
                                        uint32_t(bits.size()), bits.data());
    std::free(bmi);
    char* eof = U_WMREOF_set();
    // The records come from the library as malloc'ed blocks that this function has to free on each
    // way out. free accepts a null pointer, so the failure paths need not tell which call failed.
    if (!stretch || !eof) {
        std::free(stretch);
        std::free(eof);
        return 1;
    }
    // A WMF record begins with its size in 16-bit words, so callers double the result to get
    // bytes.
    auto words = [](const char* rec) {
        uint32_t w;
        std::memcpy(&w, rec, 4);
        return w;
    };
    const uint32_t stretchWords = words(stretch), eofWords = words(eof);
    std::vector<uint8_t> file;
    if (option) {
        // Placeable header: the picture's box in pixels at 96 logical units per inch.
        file.resize(22, 0);
        // These offsets are the ones ReadWmfLayout reads back: the key at 0, right and bottom at
        // 10 and 12, units per inch at 14. Left and top stay zero.
        Put32(file, 0, kPlaceableKey);
        Put16(file, 10, uint16_t(image.width));
        Put16(file, 12, uint16_t(image.height));
        Put16(file, 14, kScreenDpi);
        uint16_t sum = 0;
        // The checksum is the exclusive or of the first ten words, so it has to be computed after
        // the other fields are filled in.
        for (int i = 0; i < 10; ++i) sum ^= uint16_t(file[2 * i] | file[2 * i + 1] << 8);
        Put16(file, 20, sum);
    }
    const size_t header = file.size();
    file.resize(header + 18, 0);
    Put16(file, header, 1);           // in memory
    Put16(file, header + 2, 9);       // header words
    Put16(file, header + 4, 0x0300);  // version
    const uint32_t totalWords = 9 + 5 + 5 + 5 + stretchWords + eofWords;
    Put16(file, header + 6, uint16_t(totalWords & 0xFFFF));
    Put16(file, header + 8, uint16_t(totalWords >> 16));
    Put16(file, header + 10, 0);  // objects
    // The largest record in words, which a player may use to size its buffer. Normally it is the
    // bitmap record; 5 words is the size of the window records and serves as the lower bound.
    Put32(file, header + 12, std::max(stretchWords, 5u));
    // Window origin and extent, so that players scale the picture to where they draw it.
    char* org = U_WMRSETWINDOWORG_set(U_POINT16{0, 0});
    char* ext = U_WMRSETWINDOWEXT_set(U_POINT16{int16_t(image.width), int16_t(image.height)});
    char* mode = U_WMRSETSTRETCHBLTMODE_set(3);
    if (!org || !ext || !mode) {
        std::free(org);
        std::free(ext);
        std::free(mode);
        std::free(stretch);
        std::free(eof);
        return 1;
    }
    Append(file, org, size_t(words(org)) * 2);
    Append(file, ext, size_t(words(ext)) * 2);
    Append(file, mode, size_t(words(mode)) * 2);
    Append(file, stretch, size_t(stretchWords) * 2);
    Append(file, eof, size_t(eofWords) * 2);
    std::free(org);
    std::free(ext);
    std::free(mode);
    std::free(stretch);
    std::free(eof);
    // Replaces the size entered earlier with the one measured from the finished file. It is in
    // words, split into two halves, and leaves out the placeable header, which is not part of the
    // metafile proper.
    Put16(file, header + 6, uint16_t(((file.size() - header) / 2) & 0xFFFF));
    Put16(file, header + 8, uint16_t(((file.size() - header) / 2) >> 16));
    out = std::move(file);
    return 0;
}

// Writes the picture as an EMF of three records: header, bitmap and end. The header is created
// first but completed last, since its totals depend on the finished file.
int WriteEMF(const DecodedImage& image, std::vector<uint8_t>& out) {
    if (!Writable(image)) return 5;
    std::vector<char> bits = DibBits(image);
    // A reference device of 960 x 960 pixels on 254 x 254 mm is exactly 96 pixels per inch.
    const U_SIZEL device{960, 960}, millimeters{254, 254};
    // The bounds are inclusive pixel edges, so a width of 100 ends at 99. ReadEmfFrame adds the 1
    // back when it uses them.
    const U_RECTL bounds{0, 0, image.width - 1, image.height - 1};
    // The frame is in hundredths of a millimetre: 96 pixels are 96 * 2540 / 96 = 2540 units, and
    // the inclusive right edge is 2539.
    const U_RECTL frame{0, 0, int32_t(std::lrint(image.width * 2540.0 / kScreenDpi)) - 1,
                        int32_t(std::lrint(image.height * 2540.0 / kScreenDpi)) - 1};
    char* header = U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, device, millimeters, 0);
    const U_BITMAPINFOHEADER bih = bitmapinfoheader_set(image.width, image.height, 1, 24, U_BI_RGB,
                                                        uint32_t(bits.size()), 3780, 3780, 0, 0);
    PU_BITMAPINFO bmi = bitmapinfo_set(bih, nullptr);
    char* stretch =
        bmi ? U_EMRSTRETCHDIBITS_set(bounds, U_POINTL{0, 0}, U_POINTL{image.width, image.height},
                                     U_POINTL{0, 0}, U_POINTL{image.width, image.height}, U_DIB_RGB_COLORS,
                                     U_SRCCOPY, bmi, uint32_t(bits.size()), bits.data())
            : nullptr;
    std::free(bmi);
    EMFTRACK track{};
    char* eof = U_EMREOF_set(0, nullptr, &track);
    // An EMF record holds its type first and its size at offset 4, in bytes, unlike the word
    // counts of a WMF.
    auto size = [](const char* rec) {
        uint32_t s;
        std::memcpy(&s, rec + 4, 4);
        return s;
    };
    // The bitmap record is null as well if the bitmap info could not be built, so this one test
    // covers each failed allocation above.
    if (!header || !stretch || !eof) {
        std::free(header);
        std::free(stretch);
        std::free(eof);
        return 1;
    }
    std::vector<uint8_t> file;
    Append(file, header, size(header));
    Append(file, stretch, size(stretch));
    Append(file, eof, size(eof));
    std::free(header);
    std::free(stretch);
    std::free(eof);
    // The header was created before the other records, so its totals are written straight into the
    // finished bytes. The record count of 3 has to change with the number of Append calls above.
    Put32(file, 48, uint32_t(file.size()));  // nBytes
    Put32(file, 52, 3);                      // nRecords
    Put16(file, 56, 1);                      // nHandles (the reserved handle 0)
    out = std::move(file);
    return 0;
}

}  // namespace isource::codecs
