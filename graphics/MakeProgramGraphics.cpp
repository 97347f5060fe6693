// MakeProgramGraphics: draws the program's skin pictures (window backgrounds, title bars, tab
// icons, menu borders and the three faces of every skinned button) from the table
// graphics/pictures.tsv into the ProgramGraphics folder of the program folder.
//
//   MakeProgramGraphics <table.tsv> <output folder> [--sheet <contact-sheet.png>]
//
// Every picture is opaque (the program converts skin pictures to 24 bits per pixel), ".jpg"
// names are written as JPEG and ".png" names as PNG. A face set is written as root + "Ready.png",
// root + "Depressed.png" and root + "Grey.png". Pictures of the folder that the table no longer
// names are removed, so the folder always matches the table.
//
// One look for the whole program: dark navy dialogs (the dialogs' own colour is RGB(0,0,128)),
// navy title bars and tabs, light panel bodies under the black Arial prompts of the panels, and
// light bevelled buttons whose captions and glyphs are dark. Pressed faces are darker with the
// bevel turned inwards and the content shifted one pixel; disabled faces are flat, desaturated
// and low in contrast.

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One row of the table.
struct Row {
    QString name;
    int width = 0;
    int height = 0;
    bool faces = false;
    QString look;
    QString content;
};

enum class Face { Ready, Depressed, Grey };

// ---------------------------------------------------------------------------------------------
// Palette
// ---------------------------------------------------------------------------------------------

const QColor kNavyTop(0x1b, 0x33, 0x78);
const QColor kNavyBottom(0x08, 0x14, 0x4a);
const QColor kTitleTop(0x34, 0x52, 0x7c);
const QColor kTitleBottom(0x1c, 0x31, 0x52);
const QColor kBodyTop(0xee, 0xf1, 0xf5);
const QColor kBodyBottom(0xdb, 0xe1, 0xe9);

QColor Mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Colour of the panel body at a height y of the body picture (0 = its top).
QColor BodyColorAt(int y) { return Mix(kBodyTop, kBodyBottom, std::clamp(y / 515.0, 0.0, 1.0)); }

// Colours of one face state of a bevelled button.
struct FaceStyle {
    QColor fillTop, fillBottom;
    QColor border;
    QColor light, shadow;  // inner bevel lines (top-left, bottom-right)
    QColor ink;            // caption text and glyphs
    QColor wellBorder;     // sunken wells (swatch, shape area)
    QColor well;
    int shift = 0;  // content offset in pixels (pressed faces)
    bool bevel = true;
};

FaceStyle StyleOf(Face f) {
    FaceStyle s;
    switch (f) {
        case Face::Ready:
            s.fillTop = QColor(0xf7, 0xf9, 0xfc);
            s.fillBottom = QColor(0xcf, 0xd8, 0xe4);
            s.border = QColor(0x5e, 0x6f, 0x88);
            s.light = QColor(0xff, 0xff, 0xff);
            s.shadow = QColor(0xa3, 0xb0, 0xc2);
            s.ink = QColor(0x1b, 0x2a, 0x40);
            s.wellBorder = QColor(0x6b, 0x7a, 0x90);
            s.well = QColor(0xff, 0xff, 0xff);
            break;
        case Face::Depressed:
            s.fillTop = QColor(0xa9, 0xb8, 0xcc);
            s.fillBottom = QColor(0xc2, 0xcd, 0xdc);
            s.border = QColor(0x3c, 0x4b, 0x62);
            s.light = QColor(0xd6, 0xdd, 0xe7);
            s.shadow = QColor(0x80, 0x8f, 0xa5);
            s.ink = QColor(0x0c, 0x18, 0x2b);
            s.wellBorder = QColor(0x4a, 0x58, 0x6c);
            s.well = QColor(0xe8, 0xed, 0xf3);
            s.shift = 1;
            break;
        case Face::Grey:
            s.fillTop = QColor(0xe3, 0xe4, 0xe6);
            s.fillBottom = QColor(0xdc, 0xdd, 0xdf);
            s.border = QColor(0xb3, 0xb6, 0xba);
            s.light = s.fillTop;
            s.shadow = s.fillBottom;
            s.ink = QColor(0xa9, 0xad, 0xb2);
            s.wellBorder = QColor(0xbd, 0xc0, 0xc4);
            s.well = QColor(0xea, 0xeb, 0xec);
            s.bevel = false;
            break;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------
// Fonts and text
// ---------------------------------------------------------------------------------------------

QString g_sansFamily = QStringLiteral("Liberation Sans");

void LoadFonts() {
    // Register the installed files directly so that the result does not hang on the font
    // configuration of the machine that builds.
    const char* files[] = {
        // Liberation Sans first: it has the metrics of the Arial that the program's labels use.
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    };
    QStringList families;
    for (const char* f : files) {
        if (!QFile::exists(QString::fromLatin1(f))) continue;
        int id = QFontDatabase::addApplicationFont(QString::fromLatin1(f));
        if (id >= 0) families += QFontDatabase::applicationFontFamilies(id);
    }
    if (!families.isEmpty()) g_sansFamily = families.first();
}

QFont SansFont(qreal pixelSize, bool bold = false) {
    QFont font(g_sansFamily);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The largest font (from start down to 7 pixels) in which every line of text fits the box.
QFont FittingFont(const QString& text, const QRectF& box, qreal start, bool bold = false) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qreal size = start; size >= 7; size -= 0.5) {
        QFont font = SansFont(size, bold);
        QFontMetricsF fm(font);
        qreal widest = 0;
        for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
        if (widest <= box.width() && fm.height() * lines.size() <= box.height() + 2) return font;
    }
    return SansFont(7, bold);
}

void DrawText(QPainter& p, const QRectF& box, const QString& text, const QColor& ink, qreal start,
              int align = Qt::AlignCenter, bool bold = false) {
    p.save();
    p.setFont(FittingFont(text, box, start, bold));
    p.setPen(ink);
    p.drawText(box, align, text);
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Glyphs: small line drawings in a box, in one ink colour
// ---------------------------------------------------------------------------------------------

QPolygonF Triangle(QPointF tip, qreal dx, qreal dy, qreal halfBase) {
    // A filled arrow head pointing from its base towards tip; (dx, dy) is the unit direction.
    QPointF base(tip.x() - dx * halfBase * 1.6, tip.y() - dy * halfBase * 1.6);
    QPointF n(-dy, dx);
    return QPolygonF({tip, base + n * halfBase, base - n * halfBase});
}

void FillTriangle(QPainter& p, QPointF tip, qreal dx, qreal dy, qreal halfBase, const QColor& c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(Triangle(tip, dx, dy, halfBase));
    p.restore();
}

// An arrow with a shaft from a to b and its head at b.
void Arrow(QPainter& p, QPointF a, QPointF b, const QColor& c, qreal width, qreal head) {
    QPointF d = b - a;
    qreal len = std::hypot(d.x(), d.y());
    if (len <= 0) return;
    qreal ux = d.x() / len, uy = d.y() / len;
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(a, b - QPointF(ux, uy) * head * 1.2);
    p.restore();
    FillTriangle(p, b, ux, uy, head, c);
}

// A small picture: a frame with a sun and a hill, the look of "a photo" in the glyphs.
void PhotoGlyph(QPainter& p, const QRectF& r, const QColor& ink) {
    p.save();
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    qreal s = std::min(r.width(), r.height());
    p.drawEllipse(QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.32), s * 0.1, s * 0.1);
    QPainterPath hill;
    hill.moveTo(r.left() + 1, r.bottom());
    hill.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.5);
    hill.lineTo(r.left() + r.width() * 0.62, r.top() + r.height() * 0.72);
    hill.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.58);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.drawPath(hill);
    p.restore();
}

// A sheet of paper with a folded corner.
void SheetGlyph(QPainter& p, const QRectF& r, const QColor& ink, const QColor& paper) {
    qreal fold = std::min(r.width(), r.height()) * 0.28;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.save();
    p.setPen(QPen(ink, 1.2));
    p.setBrush(paper);
    p.drawPath(sheet);
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
    p.restore();
}

void Bars(QPainter& p, const QColor& ink, const std::vector<QRectF>& bars) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    for (const QRectF& b : bars) p.drawRect(b);
    p.restore();
}

// Draws the glyph `name` into box (any size; the drawings scale with the box).
void DrawGlyph(QPainter& p, const QString& name, const QRectF& box, const QColor& ink, const QColor& paper) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const qreal cx = r.center().x(), cy = r.center().y();
    auto X = [&](qreal f) { return r.left() + r.width() * f; };
    auto Y = [&](qreal f) { return r.top() + r.height() * f; };

    if (name == "help") {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setFont(SansFont(box.height() + 1, true));
        p.setPen(ink);
        p.drawText(box.adjusted(0, -1, 0, 1), Qt::AlignCenter, QStringLiteral("?"));
    } else if (name == "minimize") {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRectF(box.center().x() - 3, box.bottom() - 3, 6, 2), ink);
    } else if (name == "close") {
        QPen pen(ink, 1.6, Qt::SolidLine, Qt::SquareCap);
        p.setPen(pen);
        qreal h = std::min(box.width(), box.height()) / 2 - 1.5;
        QPointF c = box.center();
        p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
        p.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
    } else if (name == "up" || name == "down" || name == "left" || name == "right" || name == "up2" ||
               name == "down2") {
        // Arrow heads sized to the short side of the whole box, so flat and tall buttons keep
        // their proportions.
        const bool dbl = name.endsWith(QLatin1Char('2'));
        const QString dir = dbl ? name.left(name.size() - 1) : name;
        const qreal bw = box.width(), bh = box.height();
        const qreal half = std::max(2.5, std::min(bw, bh) * 0.32);
        const QPointF c = box.center();
        auto head = [&](QPointF centre) {
            QPointF tip;
            qreal dx = 0, dy = 0;
            if (dir == "up") {
                dy = -1;
            } else if (dir == "down") {
                dy = 1;
            } else if (dir == "left") {
                dx = -1;
            } else {
                dx = 1;
            }
            tip = centre + QPointF(dx, dy) * half * 0.8;
            FillTriangle(p, tip, dx, dy, half, ink);
        };
        if (dbl) {
            qreal gap = half * 0.65;
            QPointF step = (dir == "up" || dir == "down") ? QPointF(0, gap) : QPointF(gap, 0);
            head(c - step);
            head(c + step);
        } else {
            head(c);
        }
    } else if (name == "alignleft" || name == "alignright" || name == "aligntop" || name == "alignbottom") {
        // A guide line and two bars of different lengths against it.
        const bool horizontal = name == "alignleft" || name == "alignright";
        std::vector<QRectF> bars;
        if (horizontal) {
            bool left = name == "alignleft";
            qreal gx = left ? X(0.12) : X(0.88);
            p.fillRect(QRectF(gx - 0.75, Y(0.05), 1.5, r.height() * 0.9), ink);
            qreal l1 = r.width() * 0.7, l2 = r.width() * 0.45;
            bars.push_back(QRectF(left ? gx + 1.5 : gx - 1.5 - l1, Y(0.2), l1, r.height() * 0.22));
            bars.push_back(QRectF(left ? gx + 1.5 : gx - 1.5 - l2, Y(0.58), l2, r.height() * 0.22));
        } else {
            bool top = name == "aligntop";
            qreal gy = top ? Y(0.12) : Y(0.88);
            p.fillRect(QRectF(X(0.05), gy - 0.75, r.width() * 0.9, 1.5), ink);
            qreal l1 = r.height() * 0.7, l2 = r.height() * 0.45;
            bars.push_back(QRectF(X(0.2), top ? gy + 1.5 : gy - 1.5 - l1, r.width() * 0.22, l1));
            bars.push_back(QRectF(X(0.58), top ? gy + 1.5 : gy - 1.5 - l2, r.width() * 0.22, l2));
        }
        Bars(p, ink, bars);
    } else if (name == "centerh" || name == "centerv") {
        // A page with a block in its middle and a dashed centre line.
        p.setPen(QPen(ink, 1.1));
        p.setBrush(Qt::NoBrush);
        QRectF page(X(0.08), Y(0.08), r.width() * 0.84, r.height() * 0.84);
        p.drawRect(page);
        p.setPen(QPen(ink, 1, Qt::DashLine));
        if (name == "centerh") {
            p.drawLine(QPointF(cx, page.top()), QPointF(cx, page.bottom()));
            Bars(p, ink, {QRectF(cx - r.width() * 0.17, Y(0.38), r.width() * 0.34, r.height() * 0.24)});
        } else {
            p.drawLine(QPointF(page.left(), cy), QPointF(page.right(), cy));
            Bars(p, ink, {QRectF(X(0.38), cy - r.height() * 0.17, r.width() * 0.24, r.height() * 0.34)});
        }
    } else if (name == "spaceh" || name == "spacev") {
        std::vector<QRectF> bars;
        for (int i = 0; i < 3; ++i) {
            if (name == "spaceh")
                bars.push_back(QRectF(X(0.06 + 0.33 * i), Y(0.25), r.width() * 0.2, r.height() * 0.5));
            else
                bars.push_back(QRectF(X(0.25), Y(0.06 + 0.33 * i), r.width() * 0.5, r.height() * 0.2));
        }
        Bars(p, ink, bars);
    } else if (name == "cascade") {
        for (int i = 0; i < 3; ++i) {
            QRectF w(X(0.06 + 0.2 * i), Y(0.06 + 0.2 * i), r.width() * 0.52, r.height() * 0.52);
            p.setPen(QPen(ink, 1.1));
            p.setBrush(paper);
            p.drawRect(w);
            p.fillRect(QRectF(w.left(), w.top(), w.width(), std::max(2.0, w.height() * 0.18)), ink);
        }
    } else if (name == "tile") {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                p.fillRect(
                    QRectF(X(0.08 + 0.46 * i), Y(0.08 + 0.46 * j), r.width() * 0.38, r.height() * 0.38), ink);
    } else if (name.startsWith("rot")) {
        // The photo glyph turned by the angle, so the button shows the result.
        int angle = name.mid(3).toInt();
        p.translate(cx, cy);
        p.rotate(angle);
        QRectF ph(-s * 0.42, -s * 0.3, s * 0.84, s * 0.6);
        PhotoGlyph(p, ph, ink);
    } else if (name == "fliph" || name == "flipv") {
        // A mirror line with the same triangle on both sides, one of them hollow.
        bool h = name == "fliph";
        p.setPen(QPen(ink, 1, Qt::DashLine));
        if (h)
            p.drawLine(QPointF(cx, Y(0.02)), QPointF(cx, Y(0.98)));
        else
            p.drawLine(QPointF(X(0.02), cy), QPointF(X(0.98), cy));
        QPolygonF a, b;
        if (h) {
            a << QPointF(cx - 2, Y(0.15)) << QPointF(cx - 2, Y(0.85)) << QPointF(X(0.08), Y(0.85));
            b << QPointF(cx + 2, Y(0.15)) << QPointF(cx + 2, Y(0.85)) << QPointF(X(0.92), Y(0.85));
        } else {
            a << QPointF(X(0.15), cy - 2) << QPointF(X(0.85), cy - 2) << QPointF(X(0.15), Y(0.08));
            b << QPointF(X(0.15), cy + 2) << QPointF(X(0.85), cy + 2) << QPointF(X(0.15), Y(0.92));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(a);
        p.setPen(QPen(ink, 1.1));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(b);
    } else if (name == "zoomin" || name == "zoomout") {
        // A frame with four arrows pointing into it (inward) or out of it (outward).
        bool in = name == "zoomin";
        p.setPen(QPen(ink, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(X(0.3), Y(0.3), r.width() * 0.4, r.height() * 0.4));
        qreal head = s * 0.09, w = std::max(1.2, s * 0.06);
        const QPointF centre(cx, cy);
        const QPointF dirs[4] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        for (const QPointF& d : dirs) {
            QPointF outer = centre + d * (s * 0.44);
            QPointF inner = centre + d * (s * 0.2);
            if (in)
                Arrow(p, outer, inner, ink, w, head);
            else
                Arrow(p, inner, outer, ink, w, head);
        }
    } else if (name == "insert1" || name == "insert5") {
        SheetGlyph(p, QRectF(X(0.12), Y(0.05), r.width() * 0.6, r.height() * 0.85), ink, paper);
        QPointF c(X(0.74), Y(0.7));
        qreal h = s * 0.22;
        p.setPen(QPen(ink, std::max(1.5, s / 8), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c - QPointF(h, 0), c + QPointF(h, 0));
        p.drawLine(c - QPointF(0, h), c + QPointF(0, h));
        p.setFont(SansFont(s * 0.42, true));
        p.setPen(ink);
        p.drawText(QRectF(X(0.12), Y(0.12), r.width() * 0.5, r.height() * 0.55), Qt::AlignCenter,
                   name == "insert1" ? QStringLiteral("1") : QStringLiteral("5"));
    } else if (name == "delete") {
        SheetGlyph(p, QRectF(X(0.1), Y(0.05), r.width() * 0.6, r.height() * 0.85), ink, paper);
        QPointF c(X(0.72), Y(0.68));
        qreal h = s * 0.2;
        p.setPen(QPen(QColor(ink.red() / 2 + 100, ink.green() / 3, ink.blue() / 3), std::max(1.6, s / 7),
                      Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
        p.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
    } else if (name == "lock" || name == "unlock") {
        QRectF bodyR(X(0.2), Y(0.45), r.width() * 0.6, r.height() * 0.48);
        p.setPen(QPen(ink, std::max(1.5, s / 8)));
        p.setBrush(Qt::NoBrush);
        QRectF shackle(X(0.3), Y(0.08), r.width() * 0.4, r.height() * 0.64);
        if (name == "unlock") shackle.translate(r.width() * 0.22, -r.height() * 0.04);
        p.drawArc(shackle, 0, 180 * 16);
        p.drawLine(QPointF(shackle.left(), shackle.center().y()),
                   QPointF(shackle.left(), name == "lock" ? bodyR.top() : shackle.center().y() + 2));
        p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), bodyR.top()));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(bodyR, 1.5, 1.5);
        p.setBrush(paper);
        p.drawEllipse(QPointF(cx, bodyR.center().y()), s * 0.06, s * 0.06);
    } else if (name == "portrait" || name == "landscape") {
        QRectF sheet = name == "portrait" ? QRectF(X(0.2), Y(0.04), r.width() * 0.6, r.height() * 0.92)
                                          : QRectF(X(0.04), Y(0.2), r.width() * 0.92, r.height() * 0.6);
        p.setPen(QPen(ink, 1.2));
        p.setBrush(paper);
        p.drawRect(sheet);
        PhotoGlyph(p,
                   sheet.adjusted(sheet.width() * 0.15, sheet.height() * 0.12, -sheet.width() * 0.15,
                                  -sheet.height() * 0.4),
                   ink);
        for (int i = 0; i < 2; ++i) {
            qreal y = sheet.bottom() - sheet.height() * (0.26 - 0.1 * i);
            p.drawLine(QPointF(sheet.left() + sheet.width() * 0.15, y),
                       QPointF(sheet.right() - sheet.width() * 0.15, y));
        }
    } else if (name == "preview") {
        SheetGlyph(p, QRectF(X(0.08), Y(0.04), r.width() * 0.6, r.height() * 0.8), ink, paper);
        p.setPen(QPen(ink, std::max(1.5, s / 9)));
        p.setBrush(paper);
        QPointF c(X(0.58), Y(0.56));
        p.drawEllipse(c, s * 0.2, s * 0.2);
        p.setPen(QPen(ink, std::max(2.0, s / 6), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(s * 0.15, s * 0.15), c + QPointF(s * 0.36, s * 0.36));
    } else if (name == "save") {
        // A sheet with an arrow down into a tray.
        SheetGlyph(p, QRectF(X(0.2), Y(0.02), r.width() * 0.5, r.height() * 0.6), ink, paper);
        Arrow(p, QPointF(cx + s * 0.05, Y(0.25)), QPointF(cx + s * 0.05, Y(0.8)), ink, std::max(1.5, s / 9),
              s * 0.13);
        p.setPen(QPen(ink, std::max(1.5, s / 9)));
        p.drawLine(QPointF(X(0.1), Y(0.7)), QPointF(X(0.1), Y(0.94)));
        p.drawLine(QPointF(X(0.1), Y(0.94)), QPointF(X(0.9), Y(0.94)));
        p.drawLine(QPointF(X(0.9), Y(0.94)), QPointF(X(0.9), Y(0.7)));
    } else if (name == "print") {
        // Printer: a body, a sheet coming out on top, a tray of printed lines below.
        p.setPen(QPen(ink, 1.2));
        p.setBrush(paper);
        p.drawRect(QRectF(X(0.25), Y(0.04), r.width() * 0.5, r.height() * 0.34));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(X(0.04), Y(0.34), r.width() * 0.92, r.height() * 0.36), 2, 2);
        p.setPen(QPen(ink, 1.2));
        p.setBrush(paper);
        QRectF out(X(0.22), Y(0.58), r.width() * 0.56, r.height() * 0.38);
        p.drawRect(out);
        p.drawLine(QPointF(out.left() + 3, out.top() + out.height() * 0.5),
                   QPointF(out.right() - 3, out.top() + out.height() * 0.5));
        p.setPen(Qt::NoPen);
        p.setBrush(paper);
        p.drawEllipse(QPointF(X(0.8), Y(0.45)), s * 0.04, s * 0.04);
    } else if (name == "addpicture") {
        PhotoGlyph(p, QRectF(X(0.02), Y(0.15), r.width() * 0.7, r.height() * 0.6), ink);
        QPointF c(X(0.78), Y(0.72));
        qreal h = s * 0.2;
        p.setPen(QPen(ink, std::max(1.6, s / 7), Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c - QPointF(h, 0), c + QPointF(h, 0));
        p.drawLine(c - QPointF(0, h), c + QPointF(0, h));
    } else if (name == "goto") {
        SheetGlyph(p, QRectF(X(0.45), Y(0.05), r.width() * 0.5, r.height() * 0.9), ink, paper);
        Arrow(p, QPointF(X(0.0), cy), QPointF(X(0.62), cy), ink, std::max(1.5, s / 8), s * 0.14);
    } else if (name == "moveto") {
        Bars(p, ink, {QRectF(X(0.02), Y(0.3), r.width() * 0.28, r.height() * 0.28)});
        SheetGlyph(p, QRectF(X(0.5), Y(0.05), r.width() * 0.46, r.height() * 0.9), ink, paper);
        Arrow(p, QPointF(X(0.2), Y(0.72)), QPointF(X(0.62), Y(0.72)), ink, std::max(1.4, s / 9), s * 0.13);
    } else if (name == "totop" || name == "tobottom") {
        // Two stacked layers; the selected one (solid) goes above or below the other.
        bool top = name == "totop";
        QRectF back(X(0.3), Y(0.06), r.width() * 0.62, r.height() * 0.56);
        QRectF front(X(0.06), Y(0.38), r.width() * 0.62, r.height() * 0.56);
        auto hollow = [&](const QRectF& rr) {
            p.setPen(QPen(ink, 1.2));
            p.setBrush(paper);
            p.drawRect(rr);
        };
        auto solid = [&](const QRectF& rr) {
            p.setPen(QPen(ink, 1.2));
            p.setBrush(ink);
            p.drawRect(rr);
        };
        if (top) {
            hollow(back);
            solid(front);
        } else {
            solid(back);
            hollow(front);
        }
    } else if (name == "album") {
        // A closed book with a photo on its cover.
        QRectF book(X(0.14), Y(0.06), r.width() * 0.72, r.height() * 0.88);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRoundedRect(book, 1.5, 1.5);
        p.setBrush(paper);
        p.drawRect(QRectF(book.left() + book.width() * 0.16, book.top(), 1.2, book.height()));
        QRectF cover = QRectF(book.left() + book.width() * 0.32, book.top() + book.height() * 0.2,
                              book.width() * 0.52, book.height() * 0.4);
        p.fillRect(cover, paper);
        PhotoGlyph(p, cover.adjusted(1, 1, -1, -1), ink);
    } else if (name == "page") {
        SheetGlyph(p, QRectF(X(0.17), Y(0.04), r.width() * 0.66, r.height() * 0.92), paper, ink);
        for (int i = 0; i < 3; ++i) {
            qreal y = Y(0.42 + 0.16 * i);
            p.fillRect(QRectF(X(0.3), y, r.width() * 0.4, 1.3), paper);
        }
    } else if (name == "picture") {
        PhotoGlyph(p, QRectF(X(0.04), Y(0.16), r.width() * 0.92, r.height() * 0.68), ink);
    } else if (name == "caption") {
        p.setFont(SansFont(s * 0.8, true));
        p.setPen(ink);
        p.drawText(QRectF(X(0.0), Y(-0.06), r.width() * 0.6, r.height() * 0.9), Qt::AlignCenter,
                   QStringLiteral("A"));
        for (int i = 0; i < 3; ++i)
            p.fillRect(
                QRectF(X(i == 2 ? 0.06 : 0.6), Y(0.2 + 0.24 * i), r.width() * (i == 2 ? 0.88 : 0.34), 1.6),
                ink);
        p.fillRect(QRectF(X(0.06), Y(0.9), r.width() * 0.62, 1.6), ink);
    } else if (name == "align") {
        p.fillRect(QRectF(X(0.08), Y(0.04), 1.6, r.height() * 0.92), ink);
        Bars(p, ink,
             {QRectF(X(0.18), Y(0.14), r.width() * 0.72, r.height() * 0.2),
              QRectF(X(0.18), Y(0.42), r.width() * 0.44, r.height() * 0.2),
              QRectF(X(0.18), Y(0.7), r.width() * 0.6, r.height() * 0.2)});
    } else if (name == "fx") {
        // A magic wand with a spark.
        p.setPen(QPen(ink, std::max(1.8, s / 7), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(X(0.12), Y(0.88)), QPointF(X(0.58), Y(0.42)));
        QPointF c(X(0.72), Y(0.28));
        p.setPen(QPen(ink, std::max(1.2, s / 12), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 8; ++i) {
            qreal a = i * M_PI / 4;
            qreal r1 = (i % 2) ? s * 0.1 : s * 0.22;
            p.drawLine(c, c + QPointF(std::cos(a) * r1, std::sin(a) * r1));
        }
    } else {
        std::fprintf(stderr, "unknown glyph '%s'\n", qPrintable(name));
        std::exit(2);
    }
    p.restore();
}

// ---------------------------------------------------------------------------------------------
// Faces
// ---------------------------------------------------------------------------------------------

// The bevelled base of every face: a 1-pixel border, an inner bevel and a vertical gradient.
void DrawBevel(QPainter& p, const QRect& r, const FaceStyle& st, Face f) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, st.fillTop);
    g.setColorAt(1, st.fillBottom);
    p.fillRect(r, g);
    p.setPen(st.border);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    if (!st.bevel || r.width() < 5 || r.height() < 5) return;
    const QRect in = r.adjusted(1, 1, -2, -2);
    // Raised faces: light top-left, shadow bottom-right. Pressed faces: the shadow is on the
    // top-left, a visible inset.
    const QColor tl = f == Face::Depressed ? st.shadow : st.light;
    const QColor br = f == Face::Depressed ? st.fillBottom : st.shadow;
    p.setPen(tl);
    p.drawLine(in.topLeft(), in.topRight());
    p.drawLine(in.topLeft(), in.bottomLeft());
    p.setPen(br);
    p.drawLine(in.bottomLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomRight());
    if (f == Face::Depressed && r.width() > 8 && r.height() > 8) {
        p.setPen(st.shadow.lighter(115));
        p.drawLine(in.topLeft() + QPoint(1, 1), in.topRight() + QPoint(-1, 1));
    }
}

QColor PaperOf(const FaceStyle& st) { return st.well; }

QImage DrawFace(const Row& row, Face f) {
    QImage img(row.width, row.height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    const FaceStyle st = StyleOf(f);
    const QRect r(0, 0, row.width, row.height);
    DrawBevel(p, r, st, f);
    const QPoint shift(st.shift, st.shift);
    const QRectF inner = QRectF(r.adjusted(3, 2, -3, -2)).translated(shift);

    if (row.look == "button-plain") {
        // The caption is a label laid over the face (a value, "OK", a font name): the bevel
        // alone, so that any text reads on it.
    } else if (row.look == "button-text") {
        DrawText(p, inner, QString(row.content).replace("\\n", "\n"), st.ink,
                 std::min(12.0, row.height * 0.5), Qt::AlignCenter, row.height <= 17);
    } else if (row.look == "button-icon") {
        const QRectF box = QRectF(r).adjusted(2, 2, -2, -2).translated(shift);
        DrawGlyph(p, row.content, box, st.ink, PaperOf(st));
    } else if (row.look == "button-icon-text") {
        const QStringList parts = row.content.split(QLatin1Char('|'));
        const qreal g = std::min(row.height - 8.0, 18.0);
        QRectF glyph(inner.left() + 3, inner.center().y() - g / 2, g, g);
        DrawGlyph(p, parts.value(0), glyph, st.ink, PaperOf(st));
        QRectF text(glyph.right() + 5, inner.top(), inner.right() - glyph.right() - 6, inner.height());
        DrawText(p, text, parts.value(1), st.ink, 12, Qt::AlignLeft | Qt::AlignVCenter);
    } else if (row.look == "button-icon-over-text") {
        const QStringList parts = row.content.split(QLatin1Char('|'));
        const qreal textH = std::max(11.0, row.height * 0.3);
        QRectF text(inner.left(), inner.bottom() - textH, inner.width(), textH);
        QRectF glyph(inner.left(), inner.top() + 1, inner.width(), inner.height() - textH - 1);
        DrawGlyph(p, parts.value(0), glyph, st.ink, PaperOf(st));
        DrawText(p, text, parts.value(1), st.ink, std::min(11.0, textH), Qt::AlignCenter);
    } else if (row.look == "button-swatch") {
        // The colour swatch label covers (8, 8, 34, 19); a sunken well frames it, and a small
        // palette mark on the right says "choose a colour".
        QRect well = QRect(7, 7, 36, 21).translated(shift);
        p.setPen(st.wellBorder);
        p.setBrush(st.well);
        p.drawRect(well.adjusted(0, 0, -1, -1));
        p.setPen(Qt::NoPen);
        const QColor dots[3] = {QColor(0xc8, 0x3c, 0x3c), QColor(0x3c, 0xa0, 0x4c), QColor(0x3c, 0x5c, 0xc8)};
        for (int i = 0; i < 3; ++i) {
            QColor c = dots[i];
            if (f == Face::Grey) c = QColor(0xc4, 0xc6, 0xc9);
            p.fillRect(QRect(45, 9 + 6 * i, 2, 4).translated(shift), c);
        }
    } else if (row.look == "button-radio") {
        // Released: an empty round button; pressed: the same with a dark dot in it.
        // The corners outside the circle show the page panel's body where these buttons stand.
        p.fillRect(r, BodyColorAt(315));
        p.setRenderHint(QPainter::Antialiasing, true);
        QRectF c = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(c.topLeft(), c.bottomLeft());
        g.setColorAt(0, st.fillTop);
        g.setColorAt(1, st.fillBottom);
        p.setPen(QPen(st.border, 1));
        p.setBrush(g);
        p.drawEllipse(c);
        if (f == Face::Depressed) {
            p.setPen(Qt::NoPen);
            p.setBrush(st.ink);
            p.drawEllipse(c.center(), 2.6, 2.6);
        }
    } else if (row.look == "button-shape-well") {
        // The shape is drawn in black over the face, inset by 5 (small) or 10 (large) pixels:
        // a white well gives it a clean ground.
        int inset = row.width >= 60 ? 6 : 3;
        QRect well = r.adjusted(inset, inset, -inset, -inset).translated(shift);
        p.setPen(st.wellBorder);
        p.setBrush(st.well);
        p.drawRect(well.adjusted(0, 0, -1, -1));
    } else {
        std::fprintf(stderr, "unknown face look '%s' (%s)\n", qPrintable(row.look), qPrintable(row.name));
        std::exit(2);
    }
    p.end();
    return img;
}

// ---------------------------------------------------------------------------------------------
// Single pictures
// ---------------------------------------------------------------------------------------------

void DrawDialog(QPainter& p, const QRect& r, bool shapes) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, kNavyTop);
    g.setColorAt(1, kNavyBottom);
    p.fillRect(r, g);
    // A soft light from the top: a wide, faint band.
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.35));
    sheen.setColorAt(0, QColor(255, 255, 255, 28));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, sheen);
    // Frame: a light outer line, a dark groove and an inner highlight.
    p.setPen(QColor(0x7d, 0x93, 0xc8));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(QColor(0x04, 0x0b, 0x2c));
    p.drawRect(r.adjusted(1, 1, -2, -2));
    p.setPen(QColor(0x34, 0x4f, 0x98));
    p.drawRect(r.adjusted(2, 2, -3, -3));
    if (shapes) {
        // A darker well behind the 4 by 4 grid of shape buttons (10 .. 354 on both axes).
        QRect well(6, 6, 352, 352);
        p.fillRect(well, QColor(0x06, 0x10, 0x3a));
        p.setPen(QColor(0x02, 0x06, 0x20));
        p.drawLine(well.topLeft(), well.topRight());
        p.drawLine(well.topLeft(), well.bottomLeft());
        p.setPen(QColor(0x3c, 0x58, 0xa4));
        p.drawLine(well.bottomLeft(), well.bottomRight());
        p.drawLine(well.topRight(), well.bottomRight());
    }
}

// A stack of three photographs, turned a little, centred on c: the program's emblem.
void DrawPhotoStack(QPainter& p, QPointF c, qreal scale) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const struct {
        qreal angle;
        QColor sky, land;
    } prints[] = {{-14, QColor(96, 140, 196), QColor(70, 120, 70)},
                  {9, QColor(230, 170, 90), QColor(150, 90, 50)},
                  {-3, QColor(120, 180, 230), QColor(80, 150, 80)}};
    for (const auto& print : prints) {
        p.save();
        p.translate(c);
        p.rotate(print.angle);
        p.scale(scale, scale);
        p.setPen(QPen(QColor(60, 60, 60), 1.0 / scale));
        p.setBrush(QColor(250, 248, 240));
        p.drawRect(QRectF(-50, -38, 100, 76));
        QLinearGradient sky(0, -30, 0, 30);
        sky.setColorAt(0, print.sky.lighter(130));
        sky.setColorAt(1, print.sky);
        p.setPen(Qt::NoPen);
        p.setBrush(sky);
        p.drawRect(QRectF(-44, -32, 88, 56));
        p.setBrush(print.land);
        p.drawPolygon(QPolygonF({QPointF(-44, 24), QPointF(-44, 6), QPointF(-18, -10), QPointF(6, 8),
                                 QPointF(24, -4), QPointF(44, 12), QPointF(44, 24)}));
        p.setBrush(QColor(255, 236, 150));
        p.drawEllipse(QPointF(26, -18), 7, 7);
        p.restore();
    }
    p.restore();
}

QImage DrawPicture(const Row& row) {
    QImage img(row.width, row.height, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    const QRect r(0, 0, row.width, row.height);
    const QString& look = row.look;

    if (look == "dialog" || look == "dialog-shapes") {
        DrawDialog(p, r, look == "dialog-shapes");
    } else if (look == "backdrop-tile") {
        // Seamless tile: dark slate with a faint diagonal weave (period 16 divides 64).
        p.fillRect(r, QColor(0x38, 0x3d, 0x45));
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x)
                if (((x + y) % 16) == 0 || ((x - y + 64) % 16) == 0)
                    img.setPixelColor(x, y, QColor(0x40, 0x46, 0x4f));
    } else if (look == "window-title-tile" || look == "tool-title") {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, kTitleTop);
        g.setColorAt(1, kTitleBottom);
        p.fillRect(r, g);
        p.setPen(QColor(0x52, 0x72, 0x9e));
        p.drawLine(r.topLeft(), r.topRight());
        p.setPen(QColor(0x10, 0x1e, 0x36));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        if (look == "tool-title") {
            // Grip dots on the left say "drag here"; the panel name follows. The right end
            // (from x 348) stays clear for the help, minimise and close buttons.
            for (int i = 0; i < 3; ++i) {
                p.fillRect(QRect(6 + 4 * i, 5, 2, 2), QColor(0x8c, 0xa6, 0xc8));
                p.fillRect(QRect(6 + 4 * i, 9, 2, 2), QColor(0x8c, 0xa6, 0xc8));
            }
            DrawText(p, QRectF(22, 0, 320, row.height - 1), row.content, QColor(0xf4, 0xf7, 0xfb), 11,
                     Qt::AlignLeft | Qt::AlignVCenter, true);
        }
    } else if (look == "tab") {
        // The window's outline rounds the tab's top corners; the picture fills the whole tab.
        const QStringList parts = row.content.split(QLatin1Char('|'));
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0x4a, 0x6a, 0x96));
        g.setColorAt(1, kTitleTop);
        p.fillRect(r, g);
        p.setPen(QColor(0x7e, 0x9b, 0xc4));
        p.drawLine(QPoint(1, 1), QPoint(row.width - 2, 1));
        p.drawLine(QPoint(1, 1), QPoint(1, row.height - 1));
        p.setPen(QColor(0x22, 0x39, 0x5c));
        p.drawLine(QPoint(row.width - 2, 2), QPoint(row.width - 2, row.height - 1));
        DrawGlyph(p, parts.value(0), QRectF(15, 4, 21, 19), QColor(0xf2, 0xf5, 0xfa), kTitleTop);
        DrawText(p, QRectF(1, 24, row.width - 2, 13), parts.value(1), QColor(0xe6, 0xec, 0xf5), 10);
    } else if (look == "panel-body") {
        for (int y = 0; y < row.height; ++y) p.fillRect(QRect(0, y, row.width, 1), BodyColorAt(y));
        // A soft shadow under the title bar, which lies just above the body.
        for (int y = 0; y < 4; ++y)
            p.fillRect(QRect(0, y, row.width, 1), QColor(0x1c, 0x31, 0x52, 46 - 11 * y));
        // Side and bottom edges of the tool window; the bottom corners are cut by its outline.
        p.setPen(QColor(0x8e, 0x9c, 0xb0));
        p.drawLine(0, 0, 0, row.height - 1);
        p.drawLine(row.width - 1, 0, row.width - 1, row.height - 1);
        p.drawLine(0, row.height - 1, row.width - 1, row.height - 1);
        p.setPen(QColor(0xfb, 0xfc, 0xfd));
        p.drawLine(1, 0, 1, row.height - 2);
        p.setPen(QColor(0xc0, 0xc9, 0xd6));
        p.drawLine(row.width - 2, 0, row.width - 2, row.height - 2);
        p.drawLine(1, row.height - 2, row.width - 2, row.height - 2);
    } else if (look == "menu-background") {
        p.fillRect(r, QColor(200, 200, 255));
    } else if (look == "menu-highlight") {
        p.fillRect(r, QColor(0, 0, 128));
    } else if (look == "menu-edge" || look == "menu-corner") {
        // A 4-pixel frame, from the outside in: navy, mid blue, light, the menu colour. Edges
        // are stretched along their length, so each line is uniform along it.
        const QColor ring[4] = {QColor(0, 0, 128), QColor(0x6e, 0x6e, 0xc8), QColor(0xee, 0xee, 0xff),
                                QColor(200, 200, 255)};
        const QString& side = row.content;
        for (int y = 0; y < row.height; ++y)
            for (int x = 0; x < row.width; ++x) {
                int d = 3;  // distance from the outer edge, in rings
                if (side == "top")
                    d = y;
                else if (side == "bottom")
                    d = row.height - 1 - y;
                else if (side == "left")
                    d = x;
                else if (side == "right")
                    d = row.width - 1 - x;
                else {
                    int dx = side.endsWith("left") ? x : row.width - 1 - x;
                    int dy = side.startsWith("top") ? y : row.height - 1 - y;
                    d = std::min(dx, dy);
                }
                img.setPixelColor(x, y, ring[std::clamp(d, 0, 3)]);
            }
    } else if (look == "splash") {
        // Light paper, so the window's black texts (step line at the top, version at the foot)
        // read on it; the emblem and the program's name in the middle.
        QLinearGradient paper(r.topLeft(), r.bottomRight());
        paper.setColorAt(0, QColor(0xfb, 0xf7, 0xec));
        paper.setColorAt(1, QColor(0xe9, 0xe2, 0xd0));
        p.fillRect(r, paper);
        p.setPen(QColor(0x9a, 0x86, 0x5c));
        p.drawRect(r.adjusted(4, 4, -5, -5));
        p.drawLine(14, 56, row.width - 15, 56);
        p.drawLine(14, 292, row.width - 15, 292);
        DrawPhotoStack(p, QPointF(row.width * 0.27, 170), 1.05);
        const QStringList lines = row.content.split(QLatin1Char('|'));
        DrawText(p, QRectF(row.width * 0.50, 110, row.width * 0.46, 40), lines.value(0),
                 QColor(0x4a, 0x3a, 0x20), 20, Qt::AlignLeft | Qt::AlignVCenter, true);
        DrawText(p, QRectF(row.width * 0.50, 150, row.width * 0.46, 44), lines.value(1),
                 QColor(0x1b, 0x33, 0x78), 28, Qt::AlignLeft | Qt::AlignVCenter, true);
        DrawText(p, QRectF(row.width * 0.50, 200, row.width * 0.46, 24), lines.value(2),
                 QColor(0x5a, 0x4a, 0x30), 11, Qt::AlignLeft | Qt::AlignVCenter);
    } else if (look == "app-icon") {
        // The window and desktop icon: the emblem on an album cover.
        QLinearGradient cover(r.topLeft(), r.bottomRight());
        cover.setColorAt(0, kNavyTop.lighter(130));
        cover.setColorAt(1, kNavyBottom);
        p.fillRect(r, cover);
        p.fillRect(QRect(0, 0, row.width / 8, row.height), QColor(0x0c, 0x18, 0x40));
        DrawPhotoStack(p, QPointF(row.width * 0.56, row.height * 0.5), row.width / 150.0);
    } else if (look == "crop-edge-marker") {
        // Drawn on the panel between the two buttons that move one crop edge: a small frame
        // whose moving edge is marked in the crop outline's yellow.
        const int panelY = row.content == "left" ? 503 : row.content == "right" ? 530 : 516;
        for (int y = 0; y < row.height; ++y)
            p.fillRect(QRect(0, y, row.width, 1), BodyColorAt(panelY - 54 + y));
        p.setRenderHint(QPainter::Antialiasing, false);
        QRect frame = r.adjusted(4, 4, -5, -5);
        p.fillRect(frame, QColor(0xff, 0xff, 0xff));
        p.setPen(QColor(0x8a, 0x96, 0xa8));
        p.drawRect(frame);
        QRect mark;
        const QString& e = row.content;
        if (e == "left")
            mark = QRect(frame.left() - 1, frame.top() - 1, 3, frame.height() + 3);
        else if (e == "right")
            mark = QRect(frame.right() - 1, frame.top() - 1, 3, frame.height() + 3);
        else if (e == "top")
            mark = QRect(frame.left() - 1, frame.top() - 1, frame.width() + 3, 3);
        else
            mark = QRect(frame.left() - 1, frame.bottom() - 1, frame.width() + 3, 3);
        p.fillRect(mark, QColor(0xe8, 0xb4, 0x00));
        p.setPen(QColor(0x7a, 0x5c, 0x00));
        p.setBrush(Qt::NoBrush);
        p.drawRect(mark.adjusted(0, 0, -1, -1));
    } else {
        std::fprintf(stderr, "unknown picture look '%s' (%s)\n", qPrintable(look), qPrintable(row.name));
        std::exit(2);
    }
    p.end();
    return img;
}

// ---------------------------------------------------------------------------------------------
// Table, output and contact sheet
// ---------------------------------------------------------------------------------------------

std::vector<Row> ReadTable(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    std::vector<Row> rows;
    bool header = true;
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (header) {
            header = false;
            continue;
        }
        const QStringList f = line.split(QLatin1Char('\t'));
        bool okW = false, okH = false;
        Row row;
        if (f.size() == 8) {
            row.name = f[0];
            row.width = f[1].toInt(&okW);
            row.height = f[2].toInt(&okH);
            row.faces = f[3] == "faces";
            row.look = f[4];
            row.content = f[5] == "-" ? QString() : f[5];
        }
        if (f.size() != 8 || !okW || !okH || row.width <= 0 || row.height <= 0 ||
            (f[3] != "faces" && f[3] != "picture")) {
            std::fprintf(stderr, "%s:%d: malformed row\n", qPrintable(path), lineNo);
            std::exit(2);
        }
        rows.push_back(row);
    }
    return rows;
}

bool Save(const QImage& img, const QString& path) {
    const bool jpeg = path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    if (!img.convertToFormat(QImage::Format_RGB888).save(path, jpeg ? "JPEG" : "PNG", jpeg ? 95 : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

struct Made {
    QString label;
    std::vector<QImage> images;
};

QImage ContactSheet(const std::vector<Made>& made) {
    const int columns = 4, cellW = 460, pad = 8, labelH = 14;
    std::vector<int> rowHeights;
    int y = 0;
    std::vector<QPoint> at;
    int rowMax = 0;
    for (size_t i = 0; i < made.size(); ++i) {
        if (i % columns == 0 && i) {
            y += rowMax + pad;
            rowMax = 0;
        }
        int h = labelH;
        int w = 0;
        for (const QImage& im : made[i].images) {
            h = std::max(h, labelH + im.height());
            w += im.width() + 4;
        }
        // Big pictures are shown at half size.
        if (w > cellW) h = labelH + (h - labelH) / 2;
        at.push_back(QPoint(int(i % columns) * (cellW + pad) + pad, y + pad));
        rowMax = std::max(rowMax, h);
    }
    y += rowMax + 2 * pad;
    QImage sheet(columns * (cellW + pad) + pad, y, QImage::Format_RGB32);
    sheet.fill(QColor(0x9a, 0xa0, 0xa8));
    QPainter p(&sheet);
    p.setFont(SansFont(10));
    for (size_t i = 0; i < made.size(); ++i) {
        int x = at[i].x();
        int w = 0;
        for (const QImage& im : made[i].images) w += im.width() + 4;
        const qreal scale = w > cellW ? 0.5 : 1.0;
        p.setPen(Qt::black);
        p.drawText(QRect(x, at[i].y(), cellW, labelH), Qt::AlignLeft | Qt::AlignVCenter, made[i].label);
        for (const QImage& im : made[i].images) {
            QRect target(x, at[i].y() + labelH, int(im.width() * scale), int(im.height() * scale));
            p.drawImage(target, im);
            x += target.width() + 4;
        }
    }
    p.end();
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: MakeProgramGraphics <table.tsv> <output folder> [--sheet <file.png>]\n");
        return 2;
    }
    QString sheetPath;
    const int sheetAt = args.indexOf(QStringLiteral("--sheet"));
    if (sheetAt > 0 && sheetAt + 1 < args.size()) sheetPath = args[sheetAt + 1];

    LoadFonts();
    const std::vector<Row> rows = ReadTable(args[1]);
    QDir out(args[2]);
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(out.path()));
        return 1;
    }

    QSet<QString> written;
    std::vector<Made> made;
    bool ok = true;
    for (const Row& row : rows) {
        Made m;
        m.label = QStringLiteral("%1  %2x%3").arg(row.name).arg(row.width).arg(row.height);
        if (row.faces) {
            const std::pair<Face, const char*> faces[3] = {
                {Face::Ready, "Ready.png"}, {Face::Depressed, "Depressed.png"}, {Face::Grey, "Grey.png"}};
            for (const auto& [face, suffix] : faces) {
                const QString file = row.name + QLatin1String(suffix);
                QImage img = DrawFace(row, face);
                ok = Save(img, out.filePath(file)) && ok;
                written.insert(file);
                m.images.push_back(img);
            }
        } else {
            QImage img = DrawPicture(row);
            ok = Save(img, out.filePath(row.name)) && ok;
            written.insert(row.name);
            m.images.push_back(img);
        }
        made.push_back(std::move(m));
    }
    // The folder is generated: pictures that the table no longer names would hide a dropped row.
    for (const QFileInfo& fi : out.entryInfoList({"*.png", "*.jpg"}, QDir::Files))
        if (!written.contains(fi.fileName())) QFile::remove(fi.filePath());

    if (!sheetPath.isEmpty() && !ContactSheet(made).save(sheetPath)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(sheetPath));
        ok = false;
    }
    return ok ? 0 : 1;
}
