// The utilities engine next to the plainest way of doing the same with SQLCipher alone, in one
// run:
// - copying an album of 200 pages and 1,600 elements (pictures with clips, frames and source
//   images; captions with their formats) from one database file into another, next to the same
//   rows copied by one INSERT ... SELECT per table over the attached source in one transaction;
// - compacting a 200 MB main database (close, compact, check, replace, reopen), next to
//   sqlcipher_export into a new file on a plain connection.
// Each side runs several times in turn; the medians are compared. A copy takes some 20 ms, and on a
// virtual machine one run in a few takes half as long again on either side: the copies run eleven
// times a side. Ends with "worst ratio R".

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include "platform/dao/Dao.h"
#include "platform/dao/Statement.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/modTYUtilities.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

class QuietWindow : public modTYUtilities::ToolWindow {
public:
    void BumpIt() override {}
    void GoodNote(const QString&) override {}
    void GoodNoteA(const QString&) override {}
    void PlainNoteA(const QString&) override {}
    void BadNote(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    void BadNoteA(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
};

QString Master() { return QStringLiteral(TY_BUILD_DIR "/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb"); }

void CopyMaster(const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(Master(), to)) {
        std::fprintf(stderr, "cannot copy the master database %s\n", qPrintable(Master()));
        std::exit(1);
    }
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

int64_t Insert(dao::Database& db, dao::Statement& q) {
    q.Run();
    return db.LastInsertID();
}

// An album of 200 pages, each with six pictures (clip, frame, source image; 400 pictures in all)
// and two captions (caption, format): 1,600 elements.
int32_t BuildSource(const QString& path) {
    CopyMaster(path);
    auto db = dao::Database::Open(path, true, false, dao::DatabaseKey());
    int64_t a = 0;
    {
        db->BeginTrans();
        dao::Statement album(*db,
                             "INSERT INTO tblAlbum (Name, Notes, DefBgRed, DefPageNumber, IsDeleted) VALUES "
                             "('Bench album', 'notes', 255, 1, 0)");
        a = Insert(*db, album);
        dao::Statement page(*db,
                            "INSERT INTO tblPage (AlbumID, Ordinal, BgRed, BgTransparent, IsPortrait) VALUES "
                            "(?1, ?2, 10, 0, -1)");
        dao::Statement element(*db,
                               "INSERT INTO tblPageElement (PageID, ZOrder, ElType) VALUES (?1, ?2, ?3)");
        dao::Statement image(*db,
                             "INSERT INTO tblSourceImage (Name, FileName, Path, Notes) VALUES (?1, ?1, "
                             "'/home/me/Pictures/2004', 'n')");
        dao::Statement clip(
            *db,
            "INSERT INTO tblImageClip (PageElementID, SourceImageID, CropTop, CropLeft, "
            "CropHeight, CropWidth, RenderTop, RenderLeft, RenderWidth, Rotate, FlipH, FlipV, "
            "MakeGray, BSEffect, BSMagnitude, Brightness, Contrast, ShapeNumber) VALUES (?1, ?2, 0, "
            "0, 1200, 1600, 100.5, 200.5, 2880, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
        dao::Statement frame(
            *db,
            "INSERT INTO tblImageFrame (ImageClipID, Red, Green, Blue, Thickness) VALUES (?1, 0, "
            "0, 0, 1.5)");
        dao::Statement caption(
            *db,
            "INSERT INTO tblCaption (PageElementID, CaptionStyleID, Top, Left, Text) VALUES "
            "(?1, 1, 300, 400, ?2)");
        dao::Statement extra(
            *db,
            "INSERT INTO tblCaptionExtra (CaptionID, FontName, FontSize, Alignment) VALUES (?1, "
            "'Arial', 12, 1)");
        std::vector<int64_t> images;
        for (int i = 0; i < 400; ++i) {
            image.Bind(1, QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
            images.push_back(Insert(*db, image));
        }
        for (int p = 1; p <= 200; ++p) {
            page.Bind(1, a).Bind(2, int64_t(p));
            const int64_t pg = Insert(*db, page);
            for (int z = 1; z <= 8; ++z) {
                const bool picture = z <= 6;
                element.Bind(1, pg).Bind(2, int64_t(z)).Bind(3, int64_t(picture ? 1 : 2));
                const int64_t el = Insert(*db, element);
                if (picture) {
                    clip.Bind(1, el).Bind(2, images[size_t((p * 6 + z) % 400)]);
                    frame.Bind(1, Insert(*db, clip));
                    Insert(*db, frame);
                } else {
                    caption.Bind(1, el).Bind(2, QStringLiteral("Caption %1 of page %2").arg(z).arg(p));
                    extra.Bind(1, Insert(*db, caption));
                    Insert(*db, extra);
                }
            }
        }
        db->CommitTrans();
    }  // the statements end before the file closes
    db->Close();
    return int32_t(a);
}

double OursCopy(const QString& source, const QString& dest, int32_t album) {
    CopyMaster(dest);
    auto s = dao::Database::Open(source, true, true, dao::DatabaseKey());
    auto d = dao::Database::Open(dest, true, false, dao::DatabaseKey());
    // The destination's write-ahead log starts at its first write: before the clock, as the
    // reference's ATTACH starts it before its clock.
    d->WillWrite();
    QuietWindow window;
    int32_t id = 0;
    const auto t0 = Clock::now();
    modTYUtilities::TYCopyAlbum(window, album, *s, *d, id, QString(), QString(), false);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (id <= 0) std::exit(2);
    return ms;
}

// The same rows by one INSERT ... SELECT per table, IDs moved past the destination's own.
double ReferenceCopy(const QString& source, const QString& dest, int32_t album) {
    CopyMaster(dest);
    auto d = dao::Database::Open(dest, true, false, dao::DatabaseKey());
    const QByteArray key = dao::DatabaseKey();
    struct Table {
        const char* Name;
        const char* Where;                                       // rows of the album, ?1 the album
        std::vector<std::pair<const char*, const char*>> Moved;  // column, table whose offset it takes
    };
    const char* pages = "SELECT ID FROM src.tblPage WHERE AlbumID = ?1";
    const QByteArray elements =
        QByteArray("SELECT ID FROM src.tblPageElement WHERE PageID IN (") + pages + ")";
    const QByteArray clips = "SELECT ID FROM src.tblImageClip WHERE PageElementID IN (" + elements + ")";
    const QByteArray captions = "SELECT ID FROM src.tblCaption WHERE PageElementID IN (" + elements + ")";
    const QByteArray imageWhere =
        "ID IN (SELECT SourceImageID FROM src.tblImageClip WHERE ID IN (" + clips + "))";
    const QByteArray pageWhere = "AlbumID = ?1";
    const QByteArray elementWhere = QByteArray("PageID IN (") + pages + ")";
    const QByteArray clipWhere = "PageElementID IN (" + elements + ")";
    const QByteArray frameWhere = "ImageClipID IN (" + clips + ")";
    const QByteArray extraWhere = "CaptionID IN (" + captions + ")";
    const std::vector<Table> tables = {
        {"tblAlbum", "ID = ?1", {{"ID", "tblAlbum"}}},
        {"tblSourceImage", imageWhere.constData(), {{"ID", "tblSourceImage"}}},
        {"tblPage", pageWhere.constData(), {{"ID", "tblPage"}, {"AlbumID", "tblAlbum"}}},
        {"tblPageElement", elementWhere.constData(), {{"ID", "tblPageElement"}, {"PageID", "tblPage"}}},
        {"tblImageClip",
         clipWhere.constData(),
         {{"ID", "tblImageClip"}, {"PageElementID", "tblPageElement"}, {"SourceImageID", "tblSourceImage"}}},
        {"tblImageFrame", frameWhere.constData(), {{"ID", "tblImageFrame"}, {"ImageClipID", "tblImageClip"}}},
        {"tblCaption", clipWhere.constData(), {{"ID", "tblCaption"}, {"PageElementID", "tblPageElement"}}},
        {"tblCaptionExtra", extraWhere.constData(), {{"ID", "tblCaptionExtra"}, {"CaptionID", "tblCaption"}}},
    };
    std::map<QString, int64_t> offset;
    for (const Table& t : tables) {
        dao::Statement q(*d, QByteArray("SELECT coalesce(max(ID), 0) FROM ") + t.Name);
        q.Next();
        offset[QString::fromLatin1(t.Name)] = q.Int(0);
    }
    {
        // Attached before the clock starts, as ours has both files open before.
        dao::Statement attach(*d, "ATTACH DATABASE ?1 AS src KEY ?2");
        attach.Bind(1, source);
        attach.BindBlob(2, key);
        attach.Run();
    }
    const auto t0 = Clock::now();
    d->BeginTrans();
    for (const Table& t : tables) {
        QByteArray names, values;
        int param = 2;
        std::vector<int64_t> binds;
        for (const dao::FieldDef& c : dao::TableColumns(*d, QString::fromLatin1(t.Name))) {
            const QByteArray q = dao::Quote(c.Name);
            names += (names.isEmpty() ? "" : ", ") + q;
            QByteArray v = q;
            for (const auto& [col, from] : t.Moved)
                if (c.Name == QLatin1String(col)) {
                    v = q + " + ?" + QByteArray::number(param++);
                    binds.push_back(offset[QString::fromLatin1(from)]);
                }
            values += (values.isEmpty() ? "" : ", ") + v;
        }
        dao::Statement ins(*d, QByteArray("INSERT INTO main.") + t.Name + " (" + names + ") SELECT " +
                                   values + " FROM src." + t.Name + " WHERE " + t.Where);
        ins.Bind(1, int64_t(album));
        for (size_t i = 0; i < binds.size(); ++i) ins.Bind(int(i) + 2, binds[i]);
        ins.Run();
    }
    d->CommitTrans();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    dao::Statement(*d, "DETACH DATABASE src").Run();
    return ms;
}

// A main database of about 200 MB: albums of captioned pages, a tenth of them deleted again.
void BuildBigMain(const QString& path) {
    CopyMaster(path);
    auto db = dao::Database::Open(path, true, false, dao::DatabaseKey());
    {
        db->BeginTrans();
        dao::Statement album(*db, "INSERT INTO tblAlbum (Name, IsDeleted) VALUES (?1, 0)");
        dao::Statement page(*db, "INSERT INTO tblPage (AlbumID, Ordinal) VALUES (?1, ?2)");
        dao::Statement element(*db, "INSERT INTO tblPageElement (PageID, ZOrder, ElType) VALUES (?1, 1, 2)");
        dao::Statement caption(*db, "INSERT INTO tblCaption (PageElementID, Text) VALUES (?1, ?2)");
        std::mt19937 rng(5);
        QString text;
        for (int i = 0; i < 900; ++i) text += QChar(char16_t(u'a' + rng() % 26));
        for (int a = 0; a < 200; ++a) {
            album.Bind(1, QStringLiteral("Album %1").arg(a));
            const int64_t al = Insert(*db, album);
            for (int p = 1; p <= 1000; ++p) {
                page.Bind(1, al).Bind(2, int64_t(p));
                element.Bind(1, Insert(*db, page));
                caption.Bind(1, Insert(*db, element)).Bind(2, text.mid(p % 50) + QString::number(p));
                Insert(*db, caption);
            }
        }
        db->CommitTrans();
    }
    dao::Statement(*db, "DELETE FROM tblCaption WHERE ID % 10 = 0").Run();
    db->Close();
}

double OursCompact(ui::ScriptedMessages& messages) {
    UtilDatabases::MainDatabase() =
        UtilDatabases::OpenAlbumDatabase(UtilDatabases::MainDatabasePath(), false);
    messages.Clear();
    messages.QueueAnswer(ui::vbOK);
    messages.QueueAnswer(ui::vbOK);
    messages.QueueAnswer(ui::vbCancel);  // no dated copy
    QuietWindow window;
    const auto t0 = Clock::now();
    modTYUtilities::MyCompactDatabase(window);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (!UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase())) std::exit(3);
    UtilDatabases::MainDatabase()->Close();
    UtilDatabases::MainDatabase().reset();
    return ms;
}

// sqlcipher_export of the whole file into a new one. The sqlcipher shell cannot do it: the album
// files' text columns use the data layer's own case-insensitive collation, which only a connection
// of that layer has; so the export runs on such a connection, opened and closed inside the time
// as the shell would.
double ReferenceCompact(const QString& main, const QString& out) {
    QFile::remove(out);
    const QByteArray key = dao::DatabaseKey();
    const auto t0 = Clock::now();
    {
        auto db = dao::Database::Open(main, true, false, key);
        // The connection creates no files: the new one starts empty, as the layer's own export does.
        QFile(out).open(QIODevice::WriteOnly);
        try {
            dao::Statement attach(*db, "ATTACH DATABASE ?1 AS compacted KEY ?2");
            attach.Bind(1, out);
            attach.BindBlob(2, key);
            attach.Run();
            dao::Statement(*db, "SELECT sqlcipher_export('compacted')").Run();
            dao::Statement(*db, "DETACH DATABASE compacted").Run();
        } catch (const ProgramError& e) {
            std::fprintf(stderr, "export failed: %d %s\n", e.Number, qPrintable(e.Description));
            std::exit(4);
        }
        db->Close();
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (QFileInfo(out).size() < QFileInfo(main).size() / 2) {
        std::fprintf(stderr, "the export wrote too little\n");
        std::exit(4);
    }
    QFile::remove(out);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    qputenv("TYPHOTOALBUM_FOLDER", folder.path().toUtf8());
    QCoreApplication app(argc, argv);
    ui::ResetProgramFolder();
    ui::ScriptedMessages messages;
    const int runs = 11;

    const QString source = folder.filePath(QStringLiteral("source.mdb"));
    const QString dest = folder.filePath(QStringLiteral("dest.mdb"));
    const int32_t album = BuildSource(source);
    OursCopy(source, dest, album);  // warm the caches
    std::vector<double> ours, reference;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(OursCopy(source, dest, album));
        reference.push_back(ReferenceCopy(source, dest, album));
    }
    const double copyOurs = Median(ours), copyRef = Median(reference);

    const QString main = UtilDatabases::MainDatabasePath();
    BuildBigMain(main);
    std::printf("main database: %.1f MB\n", double(QFileInfo(main).size()) / 1e6);
    OursCompact(messages);  // the first run removes the deleted rows' space
    std::printf("compacted: %.1f MB\n", double(QFileInfo(main).size()) / 1e6);
    ours.clear();
    reference.clear();
    const QString out = folder.filePath(QStringLiteral("exported.mdb"));
    for (int i = 0; i < 3; ++i) {
        reference.push_back(ReferenceCompact(main, out));
        ours.push_back(OursCompact(messages));
    }
    const double compactOurs = Median(ours), compactRef = Median(reference);

    std::printf("%-44s %12s %12s %7s\n", "operation", "ours", "reference", "ratio");
    std::printf("%-44s %9.1f ms %9.1f ms %7.2f\n", "album copy, 200 pages, 1,600 elements", copyOurs, copyRef,
                copyOurs / copyRef);
    std::printf("%-44s %9.1f ms %9.1f ms %7.2f\n", "compact 200 MB main database", compactOurs, compactRef,
                compactOurs / compactRef);
    std::printf("worst ratio %.2f\n", std::max(copyOurs / copyRef, compactOurs / compactRef));
    return 0;
}
