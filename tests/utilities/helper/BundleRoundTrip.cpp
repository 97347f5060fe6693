// The album database side of the bundle round trip run under Xvfb:
//   make FOLDER MASTER PICTURES  the program folder FOLDER (the master and a main database made from
//                                it) whose album "Trip" has two pages of two pictures each, the
//                                pictures written as small JPEG files into PICTURES;
//   current FOLDER               prints the name of the main database's current album;
//   check FOLDER ALBUM PAGES     the album is there with PAGES pages, and each of its pictures
//                                resolves to a readable picture file outside FOLDER's own pictures.
// Exits 0 when all went as asked, 1 with a line saying what was wrong otherwise.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <cstdio>

#include "platform/dao/Dao.h"
#include "platform/dao/Statement.h"
#include "src/core/modUtilities.h"
#include "src/utilities/modTYUtilities.h"

namespace {

// Hands back the exit status, so a step can end with "return Fail(...)" and main passes the 1 on.
// The text goes to the standard error output, which keeps the standard output to album names and
// picture paths.
int Fail(const QString& why) {
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(why));
    return 1;
}

// Adds one row through a recordset and returns its ID, which the rows below it in the album need
// as their link.
int32_t Add(dao::Database& db, const QString& table,
            const std::vector<std::pair<QString, dao::Value>>& values) {
    auto rs = db.OpenRecordset(table);
    rs->AddNew();
    for (const auto& [field, value] : values) rs->SetField(field, value);
    rs->Update();
    // After Update a DAO recordset does not stand on the row just added; without this move the ID
    // read next could be another row's.
    rs->SetBookmark(rs->LastModified());
    const int32_t id = rs->Field(QStringLiteral("ID")).toInt();
    rs->Close();
    return id;
}

std::unique_ptr<dao::Database> Main(const QString& folder) {
    return dao::Database::Open(folder + QStringLiteral("/TYPhotoAlbum.mdb"), true, false, dao::DatabaseKey());
}

// Rows are added parent first, since each child row stores the ID that Add returned for its
// parent: album, page, element, then the clip that ties an element to its source image.
int Make(const QString& folder, const QString& master, const QString& pictures) {
    if (!QDir().mkpath(folder + QStringLiteral("/MasterDB")) || !QDir().mkpath(pictures))
        return Fail(QStringLiteral("no folders"));
    for (const QString& to : {folder + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb"),
                              folder + QStringLiteral("/TYPhotoAlbum.mdb")}) {
        // QFile::copy does not overwrite, so a second "make" on the same folder fails here.
        if (!QFile::copy(master, to)) return Fail(QStringLiteral("cannot copy the master to ") + to);
        // The copy takes over the master's permissions; from a read-only master the main database
        // could not be written below.
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    auto db = Main(folder);
    const int32_t album = Add(*db, QStringLiteral("tblAlbum"),
                              {{"Name", QStringLiteral("Trip")}, {"DefPageNumber", 1}, {"IsDeleted", false}});
    // Counts on across the pages, so no file name repeats: page 1 gets photo1 and photo2, page 2
    // gets photo3 and photo4.
    int picture = 0;
    for (int ordinal = 1; ordinal <= 2; ++ordinal) {
        const int32_t page = Add(*db, QStringLiteral("tblPage"), {{"AlbumID", album}, {"Ordinal", ordinal}});
        for (int z = 1; z <= 2; ++z) {
            const QString file = QStringLiteral("photo%1.jpg").arg(++picture);
            QImage image(64, 48, QImage::Format_RGB32);
            // Hues 70, 140, 210 and 280 tell the pictures apart. A hue must stay below 360, so a
            // sixth picture (420) would need a smaller step.
            image.fill(QColor::fromHsv(picture * 70, 200, 220));
            if (!image.save(pictures + QLatin1Char('/') + file, "JPG"))
                return Fail(QStringLiteral("cannot write ") + file);
            const int32_t source = Add(*db, QStringLiteral("tblSourceImage"),
                                       {{"Name", file}, {"FileName", file}, {"Path", pictures}});
            const int32_t element =
                Add(*db, QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", z}, {"ElType", 1}});
            Add(*db, QStringLiteral("tblImageClip"), {{"PageElementID", element}, {"SourceImageID", source}});
        }
    }
    if (!modTYUtilities::ChangeLastAlbumID(*db, album))
        return Fail(QStringLiteral("cannot make Trip current"));
    return 0;
}

// Gives an empty string when no album has the stored ID; "current" then prints an empty line and
// still exits 0.
QString CurrentAlbum(dao::Database& db) {
    dao::Statement q(db, "SELECT Name FROM tblAlbum WHERE ID = ?1");
    q.Bind(1, int64_t(modTYUtilities::GetLastAlbumID(db)));
    return q.Next() ? q.Text(0) : QString();
}

// Stops at the first thing wrong. The database is declared before the statements that use it, so
// it is destroyed after them on every return.
int Check(const QString& folder, const QString& name, int pages) {
    auto db = Main(folder);
    dao::Statement album(*db, "SELECT ID FROM tblAlbum WHERE Name = ?1");
    album.Bind(1, name);
    if (!album.Next()) return Fail(QStringLiteral("no album ") + name);
    const int64_t id = album.Int(0);
    dao::Statement count(*db, "SELECT COUNT(*) FROM tblPage WHERE AlbumID = ?1");
    count.Bind(1, id);
    if (!count.Next() || count.Int(0) != pages)
        return Fail(QStringLiteral("the album has %1 pages").arg(count.Int(0)));
    // Inner joins give one row per clip: a picture with a broken link anywhere between page and
    // source image yields no row, and shows only in the count after the loop.
    dao::Statement q(
        *db,
        "SELECT s.Path, s.FileName FROM tblSourceImage s JOIN tblImageClip c ON c.SourceImageID = "
        "s.ID JOIN tblPageElement e ON c.PageElementID = e.ID JOIN tblPage p ON e.PageID = p.ID "
        "WHERE p.AlbumID = ?1");
    q.Bind(1, id);
    int seen = 0;
    while (q.Next()) {
        ++seen;
        const QString path = modUtilities::PictureFullPath(q.Text(0).trimmed(), q.Text(1).trimmed());
        // A QImage is null both for a missing file and for one that cannot be decoded, so one test
        // covers both.
        if (QImage(path).isNull()) return Fail(QStringLiteral("no picture at ") + path);
        std::printf("%s\n", qPrintable(path));
    }
    // Make puts two pictures on each page, so 2 pages must give 4 rows.
    if (seen != pages * 2) return Fail(QStringLiteral("the album has %1 pictures").arg(seen));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 5 && args[1] == QLatin1String("make")) return Make(args[2], args[3], args[4]);
        if (args.size() == 3 && args[1] == QLatin1String("current")) {
            // The temporary database lives until the end of this statement, so it is still open
            // while CurrentAlbum reads it.
            std::printf("%s\n", qPrintable(CurrentAlbum(*Main(args[2]))));
            return 0;
        }
        // A PAGES that is not a number becomes 0, and the check then expects an album without
        // pages.
        if (args.size() == 5 && args[1] == QLatin1String("check"))
            return Check(args[2], args[3], args[4].toInt());
    } catch (const std::exception& e) {
        return Fail(QString::fromUtf8(e.what()));
    } catch (...) {
        // Catches what does not derive from std::exception, so that such an error also ends with a
        // line and status 1.
        return Fail(QStringLiteral("the database could not be read"));
    }
    return Fail(
        QStringLiteral("usage: make FOLDER MASTER PICTURES | current FOLDER | check FOLDER ALBUM PAGES"));
}
