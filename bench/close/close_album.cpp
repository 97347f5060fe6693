// The album database of the close benchmark and its anchor (scripts/bench close).
//
//   bench_close_album make DB MASTER MB
//       makes DB from the master: albums of captioned pages (and a picture source row for each
//       page), grown until the file holds about MB megabytes
//   bench_close_album export DB OUT
//       one sqlcipher_export of DB into the new file OUT on a connection of the data layer, opened
//       and closed inside the time; prints "export MS ms"
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DaoInternal.h"

namespace {

int Fail(const char* what, const QString& detail = QString()) {
    std::fprintf(stderr, "bench_close_album: %s %s\n", what, qPrintable(detail));
    return 2;
}

// A prepared statement of the connection, finalized when it goes.
struct Statement {
    sqlite3_stmt* S = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &S, nullptr) != SQLITE_OK)
            throw ProgramError(3001, QString::fromUtf8(sqlite3_errmsg(db)), QStringLiteral("bench"));
    }
    ~Statement() { sqlite3_finalize(S); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // Runs it with its bound values (a query to its first row); returns the last new row's ID.
    int64_t Insert() {
        const int rc = sqlite3_step(S);
        sqlite3_reset(S);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw ProgramError(3001, QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(S))),
                               QStringLiteral("bench"));
        return sqlite3_last_insert_rowid(sqlite3_db_handle(S));
    }
};

void Exec(sqlite3* db, const char* sql) {
    Statement s(db, sql);
    s.Insert();
}

void BindText(sqlite3_stmt* s, int i, const QByteArray& text) {
    sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

int Make(const QString& path, const QString& master, int megabytes) {
    QFile::remove(path);
    if (!QFile::copy(master, path)) return Fail("cannot copy the master to", path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    auto d = dao::Database::Open(path, true, false, dao::DatabaseKey());
    sqlite3* db = dao::detail::RawHandle(*d);
    // The statements go before the connection closes, which would finalize them itself.
    {
        Statement album(db,
                        "INSERT INTO tblAlbum (Name, Notes, IsDeleted, DefCaptionStyleID) VALUES (?1, ?2, 0, "
                        "(SELECT MIN(ID) "
                        "FROM tblCaptionStyle))");
        Statement page(db, "INSERT INTO tblPage (AlbumID, Ordinal, IsPortrait) VALUES (?1, ?2, -1)");
        Statement element(db, "INSERT INTO tblPageElement (PageID, ZOrder, ElType) VALUES (?1, 1, 2)");
        Statement caption(
            db, "INSERT INTO tblCaption (PageElementID, Top, Left, Text) VALUES (?1, 300, 300, ?2)");
        Statement source(db,
                         "INSERT INTO tblSourceImage (Name, FileName, Path, Notes) VALUES (?1, ?2, ?3, ?4)");
        // Each caption has its own format, a copy of the first saved one, as the program stores
        // captions: the program then opens any page of the album as it stands.
        const auto columnsOf = [db](const char* pragma) {
            QList<QByteArray> names;
            Statement columns(db, pragma);
            while (sqlite3_step(columns.S) == SQLITE_ROW)
                names << reinterpret_cast<const char*>(sqlite3_column_text(columns.S, 1));
            return names;
        };
        const QList<QByteArray> extraColumns = columnsOf("PRAGMA table_info(tblCaptionExtra)");
        QByteArray format;
        for (const QByteArray& name : columnsOf("PRAGMA table_info(tblCaptionStyle)"))
            if (name != "ID" && extraColumns.contains(name)) format += ", " + name;
        const QByteArray fromStyle = QByteArray(format).replace(", ", ", s.");
        const QByteArray extraSql =
            "INSERT INTO tblCaptionExtra (CaptionID" + format + ", UseStyle, Alignment) SELECT c.ID" +
            fromStyle +
            ", 0, 0 FROM tblCaption c, tblCaptionStyle s WHERE s.ID = (SELECT MIN(ID) FROM "
            "tblCaptionStyle) AND c.ID > ?1";
        Statement extras(db, extraSql.constData());
        std::mt19937 rng(7);
        QByteArray words;
        while (words.size() < 1200) {
            for (int n = 3 + int(rng() % 7); n > 0; --n) words += char('a' + rng() % 26);
            words += ' ';
        }
        const int64_t target = int64_t(megabytes) * 1000 * 1000;
        for (int a = 1; QFileInfo(path).size() < target; ++a) {
            d->BeginTrans();
            int64_t firstCaption = 0;
            BindText(album.S, 1, "Holidays " + QByteArray::number(a));
            BindText(album.S, 2, words.left(200));
            sqlite3_bind_int64(page.S, 1, album.Insert());
            for (int p = 1; p <= 200; ++p) {
                sqlite3_bind_int(page.S, 2, p);
                sqlite3_bind_int64(element.S, 1, page.Insert());
                sqlite3_bind_int64(caption.S, 1, element.Insert());
                BindText(caption.S, 2, words.mid((a * 31 + p) % 300, 800) + QByteArray::number(p));
                const int64_t captionId = caption.Insert();
                if (firstCaption == 0) firstCaption = captionId;
                const QByteArray name = "IMG_" + QByteArray::number(a * 1000 + p) + ".jpg";
                BindText(source.S, 1, name);
                BindText(source.S, 2, name);
                BindText(source.S, 3, "/home/me/Pictures/" + QByteArray::number(2000 + a % 25) + "/trip");
                BindText(source.S, 4, words.mid(p % 100, 120));
                source.Insert();
            }
            sqlite3_bind_int64(extras.S, 1, firstCaption - 1);
            extras.Insert();
            d->CommitTrans(true);
        }
    }
    // The program opens the first album on its first page.
    Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = 1");
    Exec(db, "UPDATE tblAlbum SET DefPageNumber = 1");
    d->Close();
    std::printf("album database %.1f MB\n", double(QFileInfo(path).size()) / 1e6);
    return 0;
}

int Export(const QString& path, const QString& out) {
    QFile::remove(out);
    const QByteArray key = dao::DatabaseKey();
    const auto t0 = std::chrono::steady_clock::now();
    {
        auto d = dao::Database::Open(path, true, false, key);
        sqlite3* db = dao::detail::RawHandle(*d);
        // The connection creates no files: the new one starts empty, as the layer's own export does.
        QFile(out).open(QIODevice::WriteOnly);
        {
            Statement attach(db, "ATTACH DATABASE ?1 AS exported KEY ?2");
            BindText(attach.S, 1, QFile::encodeName(out));
            sqlite3_bind_blob(attach.S, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            attach.Insert();
        }
        Exec(db, "SELECT sqlcipher_export('exported')");
        Exec(db, "DETACH DATABASE exported");
        d->Close();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (QFileInfo(out).size() < QFileInfo(path).size() / 2)
        return Fail("the export wrote too little into", out);
    QFile::remove(out);
    std::printf("export %.1f ms\n", ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    try {
        if (a.size() == 4 && a[0] == QLatin1String("make")) return Make(a[1], a[2], a[3].toInt());
        if (a.size() == 3 && a[0] == QLatin1String("export")) return Export(a[1], a[2]);
    } catch (const ProgramError& e) {
        return Fail("failed:", QString::number(e.Number) + QLatin1Char(' ') + e.Description);
    }
    return Fail("usage: make DB MASTER MB | export DB OUT");
}
