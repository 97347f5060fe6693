// The database side of the test that edits a page of the real program under Xvfb: where an
// element's clicker lies on the canvas, a dump of the rows a page edit must not touch, and the
// checks of the page after each session against what the gestures must have made of it.
//
// SCALE is "X Y" (canvas pixels per printer twip), MARGINS "LEFT TOP" (printer twips), both as the
// program reports them with its painted page; points are canvas pixels.
//
//   ty_mainwin_edit_db dump DB ALBUM PAGE
//       every row of the albums, their pages and elements, the caption styles, the units and the
//       settings, except the elements of that page of that album and the albums' modification
//       times
//   ty_mainwin_edit_db count DB ALBUM PAGE
//       the number of elements on that page of that album
//   ty_mainwin_edit_db clicker DB ALBUM PAGE Z SCALE MARGINS [DX DY]
//       "LEFT TOP WIDTH HEIGHT" of the clicker of the element at that z-order, after the element
//       has been dragged by DX, DY pixels when given
//   ty_mainwin_edit_db check-drop BEFORE AFTER ALBUM PAGE SCALE MARGINS X Y FILE...
//       the files were dropped at X, Y: the page holds its elements as before and above them one
//       picture per file, each 10 pixels right and down of the one before, showing the whole
//       picture; one new source picture row per file and no other change
//   ty_mainwin_edit_db check-edit BEFORE AFTER ALBUM PAGE SCALE MARGINS ZA ZB DRAG SIZE CAPTION
//       DRAG is "DX DY" (the picture at ZA dragged by that travel), SIZE "X Y" (its bottom-right
//       handle, grabbed at its corner, released there), CAPTION "X Y" (where "Add Caption" was
//       chosen on the bare canvas); the picture at ZB was deleted. The page must hold its other
//       elements as before, then the picture moved and sized, then the new caption with the
//       album's default format, z-orders 1..n, and no source picture row changed.
// Exit 0 when the check holds, 1 when it does not (each difference printed), 2 on bad use.

#include <sqlite3.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/dao/DaoInternal.h"

namespace {

int Usage(const char* what) {
    std::fprintf(stderr, "ty_mainwin_edit_db: %s\n", what);
    return 2;
}

// One row: its columns by name, in the order the table has them.
struct Row {
    std::vector<std::pair<QString, QVariant>> Columns;
    QVariant Get(const QString& name) const {
        for (const auto& [n, v] : Columns)
            if (n == name) return v;
        return {};
    }
    int Int(const char* name) const { return Get(QLatin1String(name)).toInt(); }
    double Dbl(const char* name) const { return Get(QLatin1String(name)).toDouble(); }
    QString Text(const char* name) const { return Get(QLatin1String(name)).toString(); }
    // The row as one line; doubles with every digit, the columns named in skip left out.
    QString Show(const QStringList& skip = {}) const {
        QStringList parts;
        for (const auto& [n, v] : Columns) {
            if (skip.contains(n)) continue;
            QString value;
            if (v.isNull())
                value = QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                value = QString::number(v.toDouble(), 'g', 17);
            else
                value = v.toString();
            parts.append(n + QLatin1Char('=') + value);
        }
        return parts.join(QLatin1Char(' '));
    }
};

class Db {
public:
    explicit Db(const QString& path) {
        db_ = dao::Database::Open(path, false, true, dao::DatabaseKey());
        if (!db_) std::fprintf(stderr, "ty_mainwin_edit_db: cannot open %s\n", qPrintable(path));
    }
    ~Db() {
        if (db_) db_->Close();
    }
    bool Ok() const { return db_ != nullptr; }

    std::vector<Row> Select(const QString& sql, const QVariantList& params = {}) const {
        std::vector<Row> rows;
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(dao::detail::RawHandle(*db_), text.constData(), -1, &st, nullptr) !=
            SQLITE_OK) {
            std::fprintf(stderr, "ty_mainwin_edit_db: %s: %s\n", text.constData(),
                         sqlite3_errmsg(dao::detail::RawHandle(*db_)));
            return rows;
        }
        for (int i = 0; i < params.size(); ++i) {
            if (params[i].typeId() == QMetaType::QString) {
                const QByteArray v = params[i].toString().toUtf8();
                sqlite3_bind_text(st, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, i + 1, params[i].toLongLong());
            }
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            Row row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const QString name = QString::fromUtf8(sqlite3_column_name(st, c));
                QVariant value;
                switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        value = QVariant(qlonglong(sqlite3_column_int64(st, c)));
                        break;
                    case SQLITE_FLOAT:
                        value = QVariant(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_NULL:
                        break;
                    default:
                        value = QVariant(
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
                        break;
                }
                row.Columns.emplace_back(name, value);
            }
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return rows;
    }

private:
    std::unique_ptr<dao::Database> db_;
};

// One page element with the rows of its content.
struct Element {
    Row PageElement;
    std::vector<Row> Clips, Frames, Captions, Extras;
    int ID() const { return PageElement.Int("ID"); }
    int Z() const { return PageElement.Int("ZOrder"); }
    int Type() const { return PageElement.Int("ElType"); }
    const Row* Clip() const { return Clips.size() == 1 ? &Clips[0] : nullptr; }
    const Row* Caption() const { return Captions.size() == 1 ? &Captions[0] : nullptr; }
    // Every row of the element; its z-order left out when asked.
    QStringList Show(bool withZ = true) const {
        QStringList lines{QStringLiteral("element ") +
                          PageElement.Show(withZ ? QStringList() : QStringList{QStringLiteral("ZOrder")})};
        for (const Row& r : Clips) lines << QStringLiteral("  clip ") + r.Show();
        for (const Row& r : Frames) lines << QStringLiteral("  frame ") + r.Show();
        for (const Row& r : Captions) lines << QStringLiteral("  caption ") + r.Show();
        for (const Row& r : Extras) lines << QStringLiteral("  format ") + r.Show();
        return lines;
    }
};

Element LoadElement(const Db& db, const Row& pageElement) {
    Element e;
    e.PageElement = pageElement;
    const QVariantList id{pageElement.Int("ID")};
    e.Clips = db.Select(QStringLiteral("SELECT * FROM tblImageClip WHERE PageElementID = ? ORDER BY ID"), id);
    for (const Row& clip : e.Clips) {
        const auto frames =
            db.Select(QStringLiteral("SELECT * FROM tblImageFrame WHERE ImageClipID = ? ORDER BY ID"),
                      {clip.Int("ID")});
        e.Frames.insert(e.Frames.end(), frames.begin(), frames.end());
    }
    e.Captions =
        db.Select(QStringLiteral("SELECT * FROM tblCaption WHERE PageElementID = ? ORDER BY ID"), id);
    for (const Row& caption : e.Captions) {
        const auto extras =
            db.Select(QStringLiteral("SELECT * FROM tblCaptionExtra WHERE CaptionID = ? ORDER BY ID"),
                      {caption.Int("ID")});
        e.Extras.insert(e.Extras.end(), extras.begin(), extras.end());
    }
    return e;
}

std::optional<int> PageID(const Db& db, int album, int ordinal) {
    const auto rows = db.Select(QStringLiteral("SELECT ID FROM tblPage WHERE AlbumID = ? AND Ordinal = ?"),
                                {album, ordinal});
    if (rows.size() != 1) return std::nullopt;
    return rows[0].Int("ID");
}

std::vector<Element> PageElements(const Db& db, int pageID) {
    std::vector<Element> elements;
    for (const Row& r : db.Select(
             QStringLiteral("SELECT * FROM tblPageElement WHERE PageID = ? ORDER BY ZOrder, ID"), {pageID}))
        elements.push_back(LoadElement(db, r));
    return elements;
}

// Everything outside the page that an edit of the page leaves as it was.
QStringList Dump(const Db& db, int album, int ordinal) {
    QStringList out;
    const int edited = PageID(db, album, ordinal).value_or(-1);
    for (const Row& r : db.Select(QStringLiteral("SELECT * FROM tblAlbum ORDER BY ID")))
        out << QStringLiteral("album ") + r.Show({QStringLiteral("WhenModified")});
    for (const Row& page : db.Select(QStringLiteral("SELECT * FROM tblPage ORDER BY ID"))) {
        out << QStringLiteral("page ") + page.Show();
        if (page.Int("ID") == edited) continue;
        for (const Element& e : PageElements(db, page.Int("ID"))) out << e.Show();
    }
    // Rows whose owner is gone (a deleted element must take its content rows with it).
    const char* const strays[][2] = {
        {"element", "SELECT * FROM tblPageElement WHERE PageID NOT IN (SELECT ID FROM tblPage) ORDER BY ID"},
        {"clip",
         "SELECT * FROM tblImageClip WHERE PageElementID NOT IN (SELECT ID FROM tblPageElement) ORDER BY ID"},
        {"frame",
         "SELECT * FROM tblImageFrame WHERE ImageClipID NOT IN (SELECT ID FROM tblImageClip) ORDER BY ID"},
        {"caption",
         "SELECT * FROM tblCaption WHERE PageElementID NOT IN (SELECT ID FROM tblPageElement) ORDER BY ID"},
        {"format",
         "SELECT * FROM tblCaptionExtra WHERE CaptionID NOT IN (SELECT ID FROM tblCaption) ORDER BY ID"}};
    for (const auto& [kind, sql] : strays)
        for (const Row& r : db.Select(QLatin1String(sql)))
            out << QStringLiteral("stray ") + QLatin1String(kind) + QLatin1Char(' ') + r.Show();
    for (const Row& r : db.Select(QStringLiteral("SELECT * FROM tblCaptionStyle ORDER BY ID")))
        out << QStringLiteral("style ") + r.Show();
    for (const Row& r : db.Select(QStringLiteral("SELECT * FROM tblCaptionStyleFixed ORDER BY ID")))
        out << QStringLiteral("fixed style ") + r.Show();
    for (const Row& r : db.Select(QStringLiteral("SELECT * FROM tblUnit ORDER BY ID")))
        out << QStringLiteral("unit ") + r.Show();
    for (const Row& r : db.Select(QStringLiteral("SELECT * FROM tblUniqueInfo ORDER BY ID")))
        out << QStringLiteral("settings ") + r.Show();
    return out;
}

bool ToInt(const QString& text, int& out) {
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}
bool ToDouble(const QString& text, double& out) {
    bool ok = false;
    out = text.toDouble(&ok);
    return ok;
}

// The conversions between canvas and page as the program makes them.
struct Canvas {
    double ScaleX = 0, ScaleY = 0, LeftMargin = 0, TopMargin = 0;
    // Halves to even, as every rounding of the program.
    static int32_t R(double v) { return int32_t(std::nearbyint(v)); }
    // A new element's corner at a canvas point: single-precision twips.
    float NewLeft(int32_t x) const { return float(float(x) / ScaleX + LeftMargin); }
    float NewTop(int32_t y) const { return float(float(y) / ScaleY + TopMargin); }
    // The clicker of an element at (left, top) twips, width by height twips.
    QRect Clicker(double left, double top, double width, double height) const {
        return QRect(R((left - LeftMargin) * ScaleX), R((top - TopMargin) * ScaleY), R(ScaleX * width),
                     R(ScaleY * height));
    }
};

bool ReadCanvas(const QStringList& a, int at, Canvas& c) {
    return a.size() >= at + 4 && ToDouble(a[at], c.ScaleX) && ToDouble(a[at + 1], c.ScaleY) &&
           ToDouble(a[at + 2], c.LeftMargin) && ToDouble(a[at + 3], c.TopMargin) && c.ScaleX > 0 &&
           c.ScaleY > 0;
}

double RenderHeight(const Row& clip) {
    return double(clip.Int("CropHeight")) / double(clip.Int("CropWidth")) * clip.Dbl("RenderWidth");
}

QRect PictureClicker(const Canvas& c, const Row& clip, double left, double top) {
    return c.Clicker(left, top, clip.Dbl("RenderWidth"), RenderHeight(clip));
}

// A drop of an element's clicker moves the element by the travel in whole twips.
double Dragged(double at, int travel, double scale) { return Canvas::R(at + double(travel) / scale); }

// Collects the differences of one check.
struct Check {
    int Failures = 0;
    void Fail(const QString& what) {
        std::printf("FAIL: %s\n", qPrintable(what));
        ++Failures;
    }
    void Same(const QStringList& want, const QStringList& got, const QString& what) {
        if (want == got) return;
        Fail(what + QStringLiteral(" changed"));
        for (const QString& line : want)
            if (!got.contains(line)) std::printf("  was: %s\n", qPrintable(line));
        for (const QString& line : got)
            if (!want.contains(line)) std::printf("  now: %s\n", qPrintable(line));
    }
    // A stored single-precision value: the float the program computes, give or take the last bit
    // of a scale that came through the paint report's decimal digits.
    void Single(double got, float want, const QString& what) {
        if (got == double(want) || got == double(std::nextafter(want, 1e30f)) ||
            got == double(std::nextafter(want, -1e30f)))
            return;
        Fail(what + QStringLiteral(" is %1, not %2").arg(got, 0, 'g', 17).arg(double(want), 0, 'g', 17));
    }
    void Equal(double got, double want, const QString& what) {
        if (std::abs(got - want) <= 1e-9 * std::max(1.0, std::abs(want))) return;
        Fail(what + QStringLiteral(" is %1, not %2").arg(got, 0, 'g', 17).arg(want, 0, 'g', 17));
    }
    int Result() const {
        std::printf("%s\n",
                    Failures ? "the page is not what the gestures make of it" : "the page is as expected");
        return Failures ? 1 : 0;
    }
};

int DumpCommand(const QStringList& a) {
    int album = 0, page = 0;
    if (a.size() != 3 || !ToInt(a[1], album) || !ToInt(a[2], page)) return Usage("dump DB ALBUM PAGE");
    const Db db(a[0]);
    if (!db.Ok()) return 2;
    for (const QString& line : Dump(db, album, page)) std::printf("%s\n", qPrintable(line));
    return 0;
}

int CountCommand(const QStringList& a) {
    int album = 0, page = 0;
    if (a.size() != 3 || !ToInt(a[1], album) || !ToInt(a[2], page)) return Usage("count DB ALBUM PAGE");
    const Db db(a[0]);
    if (!db.Ok()) return 2;
    const auto pageID = PageID(db, album, page);
    if (!pageID) return Usage("no such page");
    std::printf("%zu\n", PageElements(db, *pageID).size());
    return 0;
}

int ClickerCommand(const QStringList& a) {
    int album = 0, page = 0, z = 0, dx = 0, dy = 0;
    Canvas c;
    if ((a.size() != 8 && a.size() != 10) || !ToInt(a[1], album) || !ToInt(a[2], page) || !ToInt(a[3], z) ||
        !ReadCanvas(a, 4, c) || (a.size() == 10 && (!ToInt(a[8], dx) || !ToInt(a[9], dy))))
        return Usage("clicker DB ALBUM PAGE Z SCALE MARGINS [DX DY]");
    const Db db(a[0]);
    if (!db.Ok()) return 2;
    const auto pageID = PageID(db, album, page);
    if (!pageID) return Usage("no such page");
    for (const Element& e : PageElements(db, *pageID)) {
        if (e.Z() != z) continue;
        const Row* clip = e.Clip();
        if (!clip) return Usage("the element is no picture");
        const QRect r = PictureClicker(c, *clip, Dragged(clip->Dbl("RenderLeft"), dx, c.ScaleX),
                                       Dragged(clip->Dbl("RenderTop"), dy, c.ScaleY));
        std::printf("%d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
        return 0;
    }
    return Usage("no element at that z-order");
}

// The source picture rows, one line each.
QStringList SourceImages(const Db& db) {
    QStringList out;
    for (const Row& r : db.Select(QStringLiteral("SELECT * FROM tblSourceImage ORDER BY ID")))
        out << r.Show();
    return out;
}

int CheckDropCommand(const QStringList& a) {
    int album = 0, page = 0, x = 0, y = 0;
    Canvas c;
    if (a.size() < 11 || !ToInt(a[2], album) || !ToInt(a[3], page) || !ReadCanvas(a, 4, c) ||
        !ToInt(a[8], x) || !ToInt(a[9], y))
        return Usage("check-drop BEFORE AFTER ALBUM PAGE SCALE MARGINS X Y FILE...");
    const QStringList files = a.mid(10);
    const Db before(a[0]), after(a[1]);
    if (!before.Ok() || !after.Ok()) return 2;
    Check check;
    check.Same(Dump(before, album, page), Dump(after, album, page),
               QStringLiteral("the rest of the database"));
    const auto pageBefore = PageID(before, album, page), pageAfter = PageID(after, album, page);
    if (!pageBefore || pageBefore != pageAfter) return Usage("no such page");
    const auto was = PageElements(before, *pageBefore), now = PageElements(after, *pageAfter);
    const size_t n = was.size();
    if (now.size() != n + size_t(files.size())) {
        check.Fail(
            QStringLiteral("the page holds %1 elements, not %2").arg(now.size()).arg(n + files.size()));
        return check.Result();
    }
    for (size_t i = 0; i < n; ++i)
        check.Same(was[i].Show(), now[i].Show(), QStringLiteral("element %1").arg(was[i].ID()));

    // The new source picture rows: one per file, in the files' order, after the old ones.
    const QStringList imagesBefore = SourceImages(before), imagesAfter = SourceImages(after);
    check.Same(imagesBefore, imagesAfter.mid(0, int(imagesBefore.size())),
               QStringLiteral("the source pictures"));
    const auto newImages = after.Select(QStringLiteral("SELECT * FROM tblSourceImage ORDER BY ID"));
    if (newImages.size() != size_t(imagesBefore.size() + files.size()))
        check.Fail(QStringLiteral("%1 source pictures were added, not %2")
                       .arg(qsizetype(newImages.size()) - imagesBefore.size())
                       .arg(files.size()));

    for (int k = 0; k < files.size(); ++k) {
        const Element& e = now[n + size_t(k)];
        const QString what = QStringLiteral("picture %1 (%2)").arg(k + 1).arg(files[k]);
        if (e.Z() != int(n) + k + 1) check.Fail(what + QStringLiteral(" has z-order %1").arg(e.Z()));
        const Row* clip = e.Clip();
        if (e.Type() != 1 || !clip || !e.Captions.empty()) {
            check.Fail(what + QStringLiteral(" is no picture element"));
            continue;
        }
        check.Single(clip->Dbl("RenderLeft"), c.NewLeft(x + 10 * k), what + QStringLiteral(" left"));
        check.Single(clip->Dbl("RenderTop"), c.NewTop(y + 10 * k), what + QStringLiteral(" top"));
        // The whole picture shows, upright as the file's orientation says.
        QImageReader reader(files[k]);
        QSize size = reader.size();
        if (reader.transformation() & QImageIOHandler::TransformationRotate90) size.transpose();
        if (clip->Int("CropLeft") != 0 || clip->Int("CropTop") != 0 ||
            clip->Int("CropWidth") != size.width() || clip->Int("CropHeight") != size.height())
            check.Fail(what + QStringLiteral(" shows %1 %2 %3 %4 of a picture of %5 x %6")
                                  .arg(clip->Int("CropLeft"))
                                  .arg(clip->Int("CropTop"))
                                  .arg(clip->Int("CropWidth"))
                                  .arg(clip->Int("CropHeight"))
                                  .arg(size.width())
                                  .arg(size.height()));
        const auto image = after.Select(QStringLiteral("SELECT * FROM tblSourceImage WHERE ID = ?"),
                                        {clip->Int("SourceImageID")});
        const QFileInfo file(files[k]);
        if (image.size() != 1 || image[0].Text("FileName") != file.fileName() ||
            image[0].Text("Path") != file.absolutePath())
            check.Fail(what + QStringLiteral(" does not show its file"));
        std::printf("picture %d: z %d at %.4f, %.4f twips, %.4f twips wide\n", k + 1, e.Z(),
                    clip->Dbl("RenderLeft"), clip->Dbl("RenderTop"), clip->Dbl("RenderWidth"));
    }
    return check.Result();
}

// The bottom-right handle of the canvas sizer (proportions kept, minimum side 32) released at a
// point, its corner grabbed exactly: the frame's new width.
int32_t SizedWidth(const QRect& frame, QPoint release) {
    const int32_t m = 32;
    const int32_t L = frame.x(), T = frame.y(), W = frame.width(), H = frame.height();
    if (release.x() == L + W && release.y() == T + H) return W;
    int32_t nw = W, nh = H;
    if (release.y() != T + H) nh = std::max(release.y() - T, m);
    if (release.x() != L + W) nw = std::max(release.x() - L, m);
    const double a = double(W) / double(H), r = double(nw) / double(nh);
    if (r < a) nw = Canvas::R(nh * a);
    return nw;
}

int CheckEditCommand(const QStringList& a) {
    int album = 0, page = 0, za = 0, zb = 0, dx = 0, dy = 0, sx = 0, sy = 0, cx = 0, cy = 0;
    Canvas c;
    if (a.size() != 16 || !ToInt(a[2], album) || !ToInt(a[3], page) || !ReadCanvas(a, 4, c) ||
        !ToInt(a[8], za) || !ToInt(a[9], zb) || !ToInt(a[10], dx) || !ToInt(a[11], dy) || !ToInt(a[12], sx) ||
        !ToInt(a[13], sy) || !ToInt(a[14], cx) || !ToInt(a[15], cy))
        return Usage("check-edit BEFORE AFTER ALBUM PAGE SCALE MARGINS ZA ZB DX DY SX SY CX CY");
    const Db before(a[0]), after(a[1]);
    if (!before.Ok() || !after.Ok()) return 2;
    Check check;
    check.Same(Dump(before, album, page), Dump(after, album, page),
               QStringLiteral("the rest of the database"));
    check.Same(SourceImages(before), SourceImages(after), QStringLiteral("the source pictures"));
    const auto pageBefore = PageID(before, album, page), pageAfter = PageID(after, album, page);
    if (!pageBefore || pageBefore != pageAfter) return Usage("no such page");
    const auto was = PageElements(before, *pageBefore), now = PageElements(after, *pageAfter);

    // The elements the gestures did not touch keep their rows and their order; above them lie the
    // dragged picture and then the caption.
    const Element* moved = nullptr;
    std::vector<const Element*> kept;
    for (const Element& e : was) {
        if (e.Z() == za)
            moved = &e;
        else if (e.Z() != zb)
            kept.push_back(&e);
    }
    if (!moved || !moved->Clip()) return Usage("no picture at ZA");
    const size_t n = kept.size();
    if (now.size() != n + 2) {
        check.Fail(QStringLiteral("the page holds %1 elements, not %2").arg(now.size()).arg(n + 2));
        for (const Element& e : now) std::printf("  %s\n", qPrintable(e.Show().join(QStringLiteral("\n  "))));
        return check.Result();
    }
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].Z() != int(i) + 1)
            check.Fail(QStringLiteral("z-order %1 at place %2").arg(now[i].Z()).arg(i + 1));
    for (size_t i = 0; i < n; ++i)
        check.Same(kept[i]->Show(false), now[i].Show(false), QStringLiteral("element %1").arg(kept[i]->ID()));
    // The deleted picture's rows are gone (rows of it left without their element would show
    // among the strays of the dump above).
    const Element& deleted = was[size_t(zb) - 1];
    if (!after.Select(QStringLiteral("SELECT ID FROM tblPageElement WHERE ID = ?"), {deleted.ID()}).empty())
        check.Fail(QStringLiteral("the deleted picture's element %1 is still there").arg(deleted.ID()));
    for (const Row& clip : deleted.Clips)
        if (!after.Select(QStringLiteral("SELECT ID FROM tblImageClip WHERE ID = ?"), {clip.Int("ID")})
                 .empty())
            check.Fail(QStringLiteral("the deleted picture's clip %1 is still there").arg(clip.Int("ID")));

    // The dragged picture: moved by the travel in whole twips, then sized at its bottom-right
    // handle, which keeps its corner and sets the width that the frame took, in hundredths of
    // the unit.
    const Element& picture = now[n];
    const Row* clip = picture.Clip();
    const Row& old = *moved->Clip();
    if (picture.ID() != moved->ID() || !clip) {
        check.Fail(QStringLiteral("the dragged picture is not above the other elements"));
    } else {
        const double left = Dragged(old.Dbl("RenderLeft"), dx, c.ScaleX);
        const double top = Dragged(old.Dbl("RenderTop"), dy, c.ScaleY);
        check.Equal(clip->Dbl("RenderLeft"), left, QStringLiteral("the dragged picture's left"));
        check.Equal(clip->Dbl("RenderTop"), top, QStringLiteral("the dragged picture's top"));
        const QRect frame = PictureClicker(c, old, left, top);
        const int32_t width = SizedWidth(frame, QPoint(sx, sy));
        const auto unit = after.Select(QStringLiteral(
            "SELECT u.TwipsPerThis FROM tblUnit u JOIN tblUniqueInfo s ON s.UnitID = u.ID WHERE s.ID = 1"));
        const double twipsPerUnit = unit.empty() ? 1440.0 : unit[0].Dbl("TwipsPerThis");
        // The panel takes the width in units and the picture keeps it in hundredths of the unit.
        const double twips = double(width) / c.ScaleX / twipsPerUnit * twipsPerUnit;
        const double wantWidth = std::nearbyint(twips / twipsPerUnit * 100.0) * twipsPerUnit / 100.0;
        check.Equal(clip->Dbl("RenderWidth"), wantWidth, QStringLiteral("the sized picture's width"));
        std::printf(
            "dragged picture: frame %d %d %d %d sized to %d pixels; now at %.0f, %.0f twips, %.4f twips "
            "wide\n",
            frame.x(), frame.y(), frame.width(), frame.height(), width, clip->Dbl("RenderLeft"),
            clip->Dbl("RenderTop"), clip->Dbl("RenderWidth"));
        // Nothing else of the picture changed, but that the effects panel stores a clip it shows
        // without blur or sharpening as blur of strength 0.
        QStringList placed{QStringLiteral("RenderLeft"), QStringLiteral("RenderTop"),
                           QStringLiteral("RenderWidth")};
        if (old.Int("BSEffect") == 0 && clip->Int("BSEffect") == 1 && clip->Dbl("BSMagnitude") == 0.0)
            placed << QStringLiteral("BSEffect");
        if (clip->Show(placed) != old.Show(placed))
            check.Same({old.Show(placed)}, {clip->Show(placed)}, QStringLiteral("the picture"));
        check.Same(moved->Show(false).mid(2), picture.Show(false).mid(2),
                   QStringLiteral("the picture's frame"));
    }

    // The caption: its corner at the right-clicked point, "New Caption", the album's default
    // format as its own.
    const Element& added = now[n + 1];
    const Row* caption = added.Caption();
    if (added.Type() != 2 || !caption || added.Extras.size() != 1 || !added.Clips.empty()) {
        check.Fail(QStringLiteral("the top element is no caption with its format"));
    } else {
        check.Single(caption->Dbl("Left"), c.NewLeft(cx), QStringLiteral("the caption's left"));
        check.Single(caption->Dbl("Top"), c.NewTop(cy), QStringLiteral("the caption's top"));
        if (caption->Text("Text") != QLatin1String("New Caption"))
            check.Fail(QStringLiteral("the caption reads \"%1\"").arg(caption->Text("Text")));
        const auto format =
            after.Select(QStringLiteral("SELECT * FROM tblCaptionStyleFixed WHERE Name = ?"),
                         {QStringLiteral("Album%1DefaultFormat").arg(album, 6, 10, QLatin1Char('0'))});
        if (format.size() != 1) {
            check.Fail(QStringLiteral("the album has no default format"));
        } else {
            const QStringList own{QStringLiteral("ID"), QStringLiteral("CaptionID"),
                                  QStringLiteral("UseStyle")};
            const QStringList fixed{QStringLiteral("ID"), QStringLiteral("Name")};
            if (added.Extras[0].Show(own) != format[0].Show(fixed))
                check.Same({format[0].Show(fixed)}, {added.Extras[0].Show(own)},
                           QStringLiteral("the caption's format"));
            if (added.Extras[0].Int("UseStyle") != 0) check.Fail(QStringLiteral("the caption uses a style"));
        }
        std::printf("caption: at %.4f, %.4f twips: %s\n", caption->Dbl("Left"), caption->Dbl("Top"),
                    qPrintable(caption->Text("Text")));
    }
    return check.Result();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return Usage("dump|count|clicker|check-drop|check-edit ...");
    const QString command = args.takeFirst();
    if (command == QLatin1String("dump")) return DumpCommand(args);
    if (command == QLatin1String("count")) return CountCommand(args);
    if (command == QLatin1String("clicker")) return ClickerCommand(args);
    if (command == QLatin1String("check-drop")) return CheckDropCommand(args);
    if (command == QLatin1String("check-edit")) return CheckEditCommand(args);
    return Usage("unknown command");
}
