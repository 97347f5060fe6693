// The album database and screen checks of the tests that run the real program under Xvfb.
//
//   ty_startup_album_db prepare DB ALBUM_ID PAGE [WINDOW_BIG]
//       makes the album the one the program opens (on that default page), and sets the window
//       size setting when given (0 small, 1 big)
//   ty_startup_album_db page DB ALBUM_ID
//       prints the album's default page
//   ty_startup_album_db album DB NAME
//       prints the ID of the album of that name that is not deleted and its number of pages
//   ty_startup_album_db lefts DB ALBUM_ID PAGE
//       prints the left edge of each picture's matting on that page of the album (twips, one line
//       each, bottom first)
//   ty_startup_album_db pictures DB ALBUM_ID PAGE
//       prints the file name of each picture's source on that page of the album (one line each,
//       bottom first); nothing for a page without pictures
//   ty_startup_album_db setting DB FIELD
//       prints a setting of the settings row (PrinterName, SavePrnSettings, UnitID, WindowBig,
//       VirtualPrintRender, or the two most recently used shapes MRUShape01 and MRUShape02)
//   ty_startup_album_db compare SCREEN.png X Y EXPECTED.png [LEFT TOP WIDTH HEIGHT]
//       compares the part of the screen picture at X,Y of the expected picture's size with it (or
//       only that rectangle of the expected picture with its place on the screen), by the tests'
//       tolerance rule; exit 0 when it matches
//   ty_startup_album_db changed BEFORE.png AFTER.png X Y WIDTH HEIGHT
//       compares that rectangle of two pictures of one size; exit 0 when they differ there by
//       more than the tests' tolerance rule allows
//   ty_startup_album_db element DB ALBUM_ID PAGE ZORDER
//       prints the ID of the page element at that place of the page's z-order
//   ty_startup_album_db clip DB ELEMENT_ID
//       prints the crop, place, effects, shape and matting of the picture of that page element,
//       one NAME=VALUE line each
//   ty_startup_album_db caption DB ELEMENT_ID
//       prints the caption's own format (one NAME=VALUE line for each of its thirteen fields),
//       then its text as the last line, Text=...
//   ty_startup_album_db caption-text DB ELEMENT_ID TEXT
//       replaces the text of the caption of that page element
//   ty_startup_album_db clip-picture DB ELEMENT_ID FILE_NAME
//       gives the picture of that page element a source of its own: the file of that name in the
//       folder of the picture it shows now
//   ty_startup_album_db notes DB
//       makes DB, a database file keyed with the album key that is not an album file (one table
//       of notes, none of the album's tables)
//   ty_startup_album_db format DB NAME
//       prints the number of saved caption formats of that name (Rows=N) and the thirteen fields
//       of the first of them, one NAME=VALUE line each
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "GoldenImage.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DaoInternal.h"

namespace {

int Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "ty_startup_album_db: %s %s\n", what, qPrintable(detail));
    return 2;
}

bool ToInt(const QString& text, int& out) {
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

// Runs one statement with whole-number parameters; false when it fails or changes no row.
bool Update(sqlite3* db, const char* sql, std::initializer_list<int> values) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    int i = 1;
    for (int v : values) sqlite3_bind_int(st, i++, v);
    const bool ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) > 0;
    sqlite3_finalize(st);
    return ok;
}

int Prepare(const QStringList& a) {
    int album = 0, page = 0, big = -1;
    if (a.size() < 3 || !ToInt(a[1], album) || !ToInt(a[2], page) || (a.size() > 3 && !ToInt(a[3], big)))
        return Fail("prepare DB ALBUM_ID PAGE [WINDOW_BIG]");
    auto d = dao::Database::Open(a[0], true, false, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    sqlite3* db = dao::detail::RawHandle(*d);
    bool ok = Update(db, "UPDATE tblUniqueInfo SET LastAlbumID = ?", {album}) &&
              Update(db, "UPDATE tblAlbum SET DefPageNumber = ? WHERE ID = ?", {page, album});
    if (ok && big >= 0) ok = Update(db, "UPDATE tblUniqueInfo SET WindowBig = ?", {big});
    d->Close();
    return ok ? 0 : Fail("cannot write the settings of", a[0]);
}

int Page(const QStringList& a) {
    int album = 0;
    if (a.size() != 2 || !ToInt(a[1], album)) return Fail("page DB ALBUM_ID");
    auto d = dao::Database::Open(a[0], false, true, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    sqlite3_stmt* st = nullptr;
    int page = -1;
    if (sqlite3_prepare_v2(dao::detail::RawHandle(*d), "SELECT DefPageNumber FROM tblAlbum WHERE ID = ?", -1,
                           &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int(st, 1, album);
        if (sqlite3_step(st) == SQLITE_ROW) page = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    d->Close();
    if (page < 0) return Fail("no such album in", a[0]);
    std::printf("%d\n", page);
    return 0;
}

int Album(const QStringList& a) {
    if (a.size() != 2) return Fail("album DB NAME");
    auto d = dao::Database::Open(a[0], false, true, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    sqlite3_stmt* st = nullptr;
    int album = -1, pages = 0;
    if (sqlite3_prepare_v2(
            dao::detail::RawHandle(*d),
            "SELECT a.ID, (SELECT COUNT(*) FROM tblPage p WHERE p.AlbumID = a.ID) FROM tblAlbum a "
            "WHERE a.Name = ? AND a.IsDeleted = 0",
            -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray name = a[1].toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            album = sqlite3_column_int(st, 0);
            pages = sqlite3_column_int(st, 1);
        }
        sqlite3_finalize(st);
    }
    d->Close();
    if (album < 0) return Fail("no such album in", a[0]);
    std::printf("%d %d\n", album, pages);
    return 0;
}

// Prints one value of each picture on a page of an album, bottom first: the query selects it from
// the picture clips c joined to their page elements e and pages p. The number of pictures, or -1
// (after a message) when the arguments or the database are not right.
int EachPagePicture(const QStringList& a, const char* usage, const QByteArray& select,
                    const QByteArray& joins, const std::function<void(sqlite3_stmt*)>& print) {
    int album = 0, page = 0;
    if (a.size() != 3 || !ToInt(a[1], album) || !ToInt(a[2], page)) return Fail(usage), -1;
    auto d = dao::Database::Open(a[0], false, true, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]), -1;
    const QByteArray sql = "SELECT " + select +
                           " FROM tblImageClip c JOIN tblPageElement e ON e.ID = c.PageElementID "
                           "JOIN tblPage p ON p.ID = e.PageID " +
                           joins +
                           " WHERE p.AlbumID = ? AND p.Ordinal = ? AND e.ElType = 1 ORDER BY e.ZOrder";
    sqlite3_stmt* st = nullptr;
    int count = -1;
    if (sqlite3_prepare_v2(dao::detail::RawHandle(*d), sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        count = 0;
        sqlite3_bind_int(st, 1, album);
        sqlite3_bind_int(st, 2, page);
        for (; sqlite3_step(st) == SQLITE_ROW; ++count) print(st);
        sqlite3_finalize(st);
    }
    d->Close();
    if (count < 0) Fail("cannot read the pictures of", a[0]);
    return count;
}

int Lefts(const QStringList& a) {
    const int count =
        EachPagePicture(a, "lefts DB ALBUM_ID PAGE", "c.RenderLeft - COALESCE(f.Thickness, 0)",
                        "LEFT JOIN tblImageFrame f ON f.ImageClipID = c.ID",
                        [](sqlite3_stmt* st) { std::printf("%.2f\n", sqlite3_column_double(st, 0)); });
    if (count < 0) return 2;
    return count > 0 ? 0 : Fail("no pictures on that page in", a[0]);
}

int Pictures(const QStringList& a) {
    const int count =
        EachPagePicture(a, "pictures DB ALBUM_ID PAGE", "s.FileName",
                        "JOIN tblSourceImage s ON s.ID = c.SourceImageID", [](sqlite3_stmt* st) {
                            std::printf("%s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
                        });
    return count < 0 ? 2 : 0;
}

int Setting(const QStringList& a) {
    static const QStringList kFields = {
        QStringLiteral("PrinterName"), QStringLiteral("SavePrnSettings"),    QStringLiteral("UnitID"),
        QStringLiteral("WindowBig"),   QStringLiteral("VirtualPrintRender"), QStringLiteral("MRUShape01"),
        QStringLiteral("MRUShape02")};
    // Only the names of the list reach the statement.
    if (a.size() != 2 || !kFields.contains(a[1]))
        return Fail("setting DB FIELD, FIELD one of", kFields.join(' '));
    auto d = dao::Database::Open(a[0], false, true, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "SELECT " + a[1].toLatin1() + " FROM tblUniqueInfo WHERE ID = 1";
    QString value;
    bool found = false;
    if (sqlite3_prepare_v2(dao::detail::RawHandle(*d), sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW) {
            found = true;
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    d->Close();
    if (!found) return Fail("no settings row in", a[0]);
    std::printf("%s\n", qPrintable(value));
    return 0;
}

// The thirteen fields of a caption format, as the three format tables name them.
constexpr const char* kFormatColumns =
    "Alignment, BgTransparent, BgRed, BgGreen, BgBlue, FgRed, FgGreen, FgBlue, FontName, FontSize, "
    "FontBold, FontItalic, Margin";

struct Bound {
    Bound(int number) : Number(number) {}
    Bound(const QString& text) : Text(text), IsText(true) {}
    int Number = 0;
    QString Text;
    bool IsText = false;
};

// Runs a query of one row and prints each of its columns as NAME=VALUE (an empty value for
// Null); false when it fails or finds no row.
bool PrintRow(sqlite3* db, const QByteArray& sql, const std::vector<Bound>& values) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "ty_startup_album_db: %s\n", sqlite3_errmsg(db));
        return false;
    }
    int i = 1;
    for (const Bound& v : values) {
        if (v.IsText) {
            const QByteArray text = v.Text.toUtf8();
            sqlite3_bind_text(st, i++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int(st, i++, v.Number);
        }
    }
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    if (found) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            std::printf("%s=%s\n", sqlite3_column_name(st, c), text ? text : "");
        }
    }
    sqlite3_finalize(st);
    return found;
}

int Element(const QStringList& a) {
    int album = 0, page = 0, zorder = 0;
    if (a.size() != 4 || !ToInt(a[1], album) || !ToInt(a[2], page) || !ToInt(a[3], zorder))
        return Fail("element DB ALBUM_ID PAGE ZORDER");
    auto d = dao::Database::Open(a[0], false, true, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    const bool found = PrintRow(dao::detail::RawHandle(*d),
                                "SELECT e.ID FROM tblPageElement e JOIN tblPage p ON p.ID = e.PageID "
                                "WHERE p.AlbumID = ? AND p.Ordinal = ? AND e.ZOrder = ?",
                                {Bound(album), Bound(page), Bound(zorder)});
    d->Close();
    return found ? 0 : Fail("no element at that place in", a[0]);
}

// Prints the row a query of the page element given finds.
int ElementRow(const QStringList& a, const char* usage, const QByteArray& sql) {
    int element = 0;
    if (a.size() != 2 || !ToInt(a[1], element)) return Fail(usage);
    auto d = dao::Database::Open(a[0], false, true, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    const bool found = PrintRow(dao::detail::RawHandle(*d), sql, {Bound(element)});
    d->Close();
    return found ? 0 : Fail("no such element in", a[0]);
}

int Clip(const QStringList& a) {
    return ElementRow(a, "clip DB ELEMENT_ID",
                      "SELECT c.CropLeft, c.CropTop, c.CropWidth, c.CropHeight, c.RenderLeft, c.RenderTop, "
                      "c.RenderWidth, c.Rotate, c.FlipH, c.FlipV, c.MakeGray, c.BSEffect, c.BSMagnitude, "
                      "c.Brightness, c.Contrast, c.ShapeNumber, f.Thickness AS FrameThickness, f.Red AS "
                      "FrameRed, f.Green AS FrameGreen, f.Blue AS FrameBlue FROM tblImageClip c "
                      "LEFT JOIN tblImageFrame f ON f.ImageClipID = c.ID WHERE c.PageElementID = ?");
}

int Caption(const QStringList& a) {
    QByteArray columns;
    for (const QByteArray& name : QByteArray(kFormatColumns).split(','))
        columns += "x." + name.trimmed() + ", ";
    return ElementRow(a, "caption DB ELEMENT_ID",
                      "SELECT " + columns +
                          "c.Text FROM tblCaption c LEFT JOIN tblCaptionExtra x ON x.CaptionID = c.ID "
                          "WHERE c.PageElementID = ?");
}

int CaptionText(const QStringList& a) {
    int element = 0;
    if (a.size() != 3 || !ToInt(a[1], element)) return Fail("caption-text DB ELEMENT_ID TEXT");
    auto d = dao::Database::Open(a[0], true, false, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    sqlite3* db = dao::detail::RawHandle(*d);
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "UPDATE tblCaption SET Text = ? WHERE PageElementID = ?", -1, &st,
                                 nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray text = a[2].toUtf8();
        sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, element);
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) > 0;
    }
    sqlite3_finalize(st);
    d->Close();
    return ok ? 0 : Fail("cannot write the caption's text in", a[0]);
}

int ClipPicture(const QStringList& a) {
    int element = 0;
    if (a.size() != 3 || !ToInt(a[1], element) || a[2].isEmpty())
        return Fail("clip-picture DB ELEMENT_ID FILE_NAME");
    auto d = dao::Database::Open(a[0], true, false, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    sqlite3* db = dao::detail::RawHandle(*d);
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "INSERT INTO tblSourceImage (FileName, Path) SELECT ?, s.Path FROM "
                                 "tblImageClip c JOIN tblSourceImage s ON s.ID = c.SourceImageID "
                                 "WHERE c.PageElementID = ?",
                                 -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        const QByteArray name = a[2].toUtf8();
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, element);
        ok = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(db) > 0;
    }
    sqlite3_finalize(st);
    if (ok)
        ok = Update(db, "UPDATE tblImageClip SET SourceImageID = ? WHERE PageElementID = ?",
                    {int(sqlite3_last_insert_rowid(db)), element});
    d->Close();
    return ok ? 0 : Fail("cannot give the picture a source of its own in", a[0]);
}

int Format(const QStringList& a) {
    if (a.size() != 2) return Fail("format DB NAME");
    auto d = dao::Database::Open(a[0], false, true, dao::DatabaseKey());
    if (!d) return Fail("cannot open", a[0]);
    const QByteArray sql =
        QByteArray("SELECT (SELECT COUNT(*) FROM tblCaptionStyle WHERE Name = ?1) AS Rows, ") +
        kFormatColumns + " FROM tblCaptionStyle WHERE Name = ?1 ORDER BY ID";
    const bool found = PrintRow(dao::detail::RawHandle(*d), sql, {Bound(a[1])});
    d->Close();
    return found ? 0 : Fail("no saved format of that name in", a[0]);
}

int Changed(const QStringList& a) {
    int x = 0, y = 0, w = 0, h = 0;
    if (a.size() != 6 || !ToInt(a[2], x) || !ToInt(a[3], y) || !ToInt(a[4], w) || !ToInt(a[5], h) || w < 1 ||
        h < 1)
        return Fail("changed BEFORE.png AFTER.png X Y WIDTH HEIGHT");
    const QImage before(a[0]), after(a[1]);
    if (before.isNull() || after.isNull()) return Fail("cannot read the pictures");
    if (before.size() != after.size()) return Fail("the two pictures differ in size");
    const QRect part = QRect(x, y, w, h).intersected(before.rect());
    if (part.isEmpty()) return Fail("the rectangle lies outside the pictures");
    const golden::ImageDifference diff = golden::CompareImages(after.copy(part), before.copy(part));
    std::printf("worst channel %d, %.4f%% of the pixels over the tolerance\n", diff.WorstChannel,
                diff.OverFraction() * 100.0);
    return diff.OverFraction() > golden::kAllowedFraction ? 0 : 1;
}

int Notes(const QStringList& a) {
    if (a.size() != 1) return Fail("notes DB");
    dao::Database::Create(a[0], dao::DatabaseKey())->Close();
    sqlite3* db = nullptr;
    const QByteArray key = dao::DatabaseKey();
    const bool ok = sqlite3_open(QFile::encodeName(a[0]).constData(), &db) == SQLITE_OK &&
                    sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK &&
                    sqlite3_exec(db,
                                 "DROP TABLE _dao_fields; DROP TABLE _dao_indexes; "
                                 "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('kept');",
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok ? 0 : Fail("cannot make", a[0]);
}

int Compare(const QStringList& a) {
    int x = 0, y = 0, rx = 0, ry = 0, rw = 0, rh = 0;
    const bool within = a.size() == 8;
    if ((a.size() != 4 && !within) || !ToInt(a[1], x) || !ToInt(a[2], y) ||
        (within &&
         (!ToInt(a[4], rx) || !ToInt(a[5], ry) || !ToInt(a[6], rw) || !ToInt(a[7], rh) || rw < 1 || rh < 1)))
        return Fail("compare SCREEN.png X Y EXPECTED.png [LEFT TOP WIDTH HEIGHT]");
    const QImage screen(a[0]);
    QImage expected(a[3]);
    if (screen.isNull() || expected.isNull()) return Fail("cannot read the pictures");
    if (within) {
        const QRect inside = QRect(rx, ry, rw, rh).intersected(expected.rect());
        if (inside.isEmpty()) return Fail("the rectangle lies outside the expected picture");
        expected = expected.copy(inside);
        x += inside.x();
        y += inside.y();
    }
    const QImage part = screen.copy(x, y, expected.width(), expected.height());
    const golden::ImageDifference diff = golden::CompareImages(part, expected);
    std::printf("size %s, worst channel %d, %.4f%% of the pixels over the tolerance\n",
                diff.SameSize ? "same" : "differs", diff.WorstChannel, diff.OverFraction() * 100.0);
    return diff.SameSize && diff.OverFraction() <= golden::kAllowedFraction ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Fail(
            "prepare|page|album|lefts|pictures|setting|compare|changed|element|clip|caption|caption-text|"
            "clip-picture|format|notes ...");
    const QString command = args.takeFirst();
    if (command == QLatin1String("prepare")) return Prepare(args);
    if (command == QLatin1String("page")) return Page(args);
    if (command == QLatin1String("album")) return Album(args);
    if (command == QLatin1String("lefts")) return Lefts(args);
    if (command == QLatin1String("pictures")) return Pictures(args);
    if (command == QLatin1String("setting")) return Setting(args);
    if (command == QLatin1String("compare")) return Compare(args);
    if (command == QLatin1String("changed")) return Changed(args);
    if (command == QLatin1String("element")) return Element(args);
    if (command == QLatin1String("clip")) return Clip(args);
    if (command == QLatin1String("caption")) return Caption(args);
    if (command == QLatin1String("caption-text")) return CaptionText(args);
    if (command == QLatin1String("clip-picture")) return ClipPicture(args);
    if (command == QLatin1String("format")) return Format(args);
    if (command == QLatin1String("notes")) return Notes(args);
    return Fail("unknown command", command);
}
