// The album copy engine on real database files: whole albums between files and within one,
// names that collide, files of the older schema, missing content rows, page ranges, and an
// error part-way that must leave nothing behind.

#include "CharacterSamples.h"
#include "UtilFixture.h"
#include "platform/dao/Statement.h"
#include "src/utilities/modTYUtilitiesShell.h"

using namespace modTYUtilities;

namespace {

class CopyEngineTest : public UtilTest {};

// Album content with the fields the older file lacks left out, for comparing across schemas.
QStringList Without(QStringList lines, const QStringList& fields) {
    for (QString& line : lines) {
        QStringList parts = line.split(QLatin1Char('|'));
        parts.erase(std::remove_if(parts.begin(), parts.end(),
                                   [&](const QString& p) {
                                       for (const QString& f : fields)
                                           if (p.section(QLatin1Char('='), 0, 0).endsWith(f)) return true;
                                       return false;
                                   }),
                    parts.end());
        line = parts.join(QLatin1Char('|'));
    }
    return lines;
}

TEST_F(CopyEngineTest, WholeAlbumWithSharedPicturesCopiesEveryRowIntoAnotherFile) {
    auto source = NewDatabase(QStringLiteral("source.mdb"));
    int32_t trip = 0;
    {
        Filler f(*source);
        f.Album(QStringLiteral("Other"), 2, 2, QStringLiteral("shared"));
        trip = f.Album(QStringLiteral("  Mom's Trip  "), 3, 3, QStringLiteral("shared"));
    }
    auto dest = Open(CopyOfMaster(QStringLiteral("dest.mdb")));
    // The destination already knows one of the pictures, under other letter case in its name.
    Filler(*dest).Add(QStringLiteral("tblSourceImage"), {{"Name", QStringLiteral("known")},
                                                         {"FileName", QStringLiteral("p1.jpg")},
                                                         {"Path", QStringLiteral("/pics/shared")}});
    const int64_t imagesBefore = Count(*dest, QStringLiteral("tblSourceImage"));

    RecordingWindow window;
    int32_t newID = 0;
    const QString name = TYCopyAlbum(window, trip, *source, *dest, newID, QString(), QString(), false);

    EXPECT_EQ(name, QStringLiteral("Mom's Trip"));
    ASSERT_GT(newID, 0);
    EXPECT_EQ(AlbumContent(*dest, newID), AlbumContent(*source, trip));
    // Three pictures per page, the same three on every page and in the other album: two new
    // rows, the third found under its folder and file name.
    EXPECT_EQ(Count(*dest, QStringLiteral("tblSourceImage")), imagesBefore + 2);
    EXPECT_TRUE(window.Notes.isEmpty()) << window.Notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window.Bumps, 1 + 3 + 1);
    // The source is only read.
    EXPECT_EQ(Count(*source, QStringLiteral("tblAlbum")), 2);
}

TEST_F(CopyEngineTest, TakenNamesGiveNumberedCandidatesCutTo128Characters) {
    const QString long125(125, QLatin1Char('n'));
    const QString family = samples::Ucs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    const QString emoji = samples::Ucs4(U"\U0001F389");
    struct Case {
        const char* Label;
        QString SourceName;
        QString Prefix;
        QStringList Taken;
        QString Expected;
    } cases[] = {
        {"free name", QStringLiteral("Trip"), QString(), {}, QStringLiteral("Trip")},
        {"taken in another case",
         QStringLiteral("Trip"),
         QString(),
         {QStringLiteral("TRIP")},
         QStringLiteral("X-000001-Trip")},
        {"first two taken",
         QStringLiteral("Trip"),
         QString(),
         {QStringLiteral("trip"), QStringLiteral("X-000001-Trip")},
         QStringLiteral("X-000002-Trip")},
        {"prefix",
         QStringLiteral("Trip"),
         QStringLiteral("Import "),
         {QStringLiteral("Import Trip")},
         QStringLiteral("X-000001-Import Trip")},
        {"apostrophe",
         QStringLiteral("Bob's"),
         QString(),
         {QStringLiteral("Bob's")},
         QStringLiteral("X-000001-Bob's")},
        {"long name", long125, QString(), {long125}, (QStringLiteral("X-000001-") + long125).left(128)},
        {"long prefix",
         long125,
         QStringLiteral("Import "),
         {},
         (QStringLiteral("Import ") + long125).left(128)},
        // A cut never falls inside a character: one that the 128th unit falls inside goes whole.
        {"a joined family at the cut",
         QString(117, QLatin1Char('n')) + family,
         QString(),
         {QString(117, QLatin1Char('n')) + family},
         QStringLiteral("X-000001-") + QString(117, QLatin1Char('n'))},
        {"an emoji at the cut",
         QString(120, QLatin1Char('n')) + emoji,
         QStringLiteral("Import "),
         {},
         QStringLiteral("Import ") + QString(120, QLatin1Char('n'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        auto source = NewDatabase(QStringLiteral("names-src.mdb"));
        const int32_t album = Filler(*source).Album(c.SourceName, 1, 1);
        auto dest = NewDatabase(QStringLiteral("names-dst.mdb"));
        {
            Filler f(*dest);
            for (const QString& t : c.Taken)
                f.Add(QStringLiteral("tblAlbum"), {{"Name", t}, {"IsDeleted", true}});
        }
        QString name = QStringLiteral("unchanged");
        const int32_t id = TYCopyAlbumRecord(album, *source, *dest, name, c.Prefix, false);
        EXPECT_GT(id, 0);
        EXPECT_EQ(name, c.Expected);
        EXPECT_EQ(Rows(*dest, QStringLiteral("SELECT Name FROM tblAlbum WHERE ID = ?1"), {id}),
                  QStringList{QStringLiteral("Name=") + c.Expected});
    }
}

TEST_F(CopyEngineTest, NoFreeNameWritesNothingAndSaysSo) {
    auto source = NewDatabase(QStringLiteral("source.mdb"));
    const int32_t album = Filler(*source).Album(QStringLiteral("Full"), 1, 1);
    auto dest = NewDatabase(QStringLiteral("dest.mdb"));
    {
        dao::Statement q(*dest, "INSERT INTO tblAlbum (Name) VALUES (?1)");
        dest->BeginTrans();
        q.Bind(1, QStringLiteral("Full")).Run();
        for (int i = 1; i < 100000; ++i)
            q.Bind(1, QStringLiteral("X-%1-Full").arg(i, 6, 10, QLatin1Char('0'))).Run();
        dest->CommitTrans();
    }
    const int64_t albums = Count(*dest, QStringLiteral("tblAlbum"));
    RecordingWindow window;
    int32_t newID = 5;
    EXPECT_EQ(TYCopyAlbum(window, album, *source, *dest, newID, QString(), QString(), false), QString());
    EXPECT_EQ(newID, 0);
    EXPECT_EQ(Count(*dest, QStringLiteral("tblAlbum")), albums);
    EXPECT_EQ(Count(*dest, QStringLiteral("tblPage")), 0);
    ASSERT_EQ(window.Notes.size(), 1);
    EXPECT_TRUE(window.Notes[0].startsWith(QStringLiteral("badA:"))) << window.Notes[0].toStdString();
}

TEST_F(CopyEngineTest, MissingSourceAlbumIsTold) {
    auto source = NewDatabase(QStringLiteral("source.mdb"));
    auto dest = NewDatabase(QStringLiteral("dest.mdb"));
    RecordingWindow window;
    int32_t newID = 5;
    EXPECT_EQ(TYCopyAlbum(window, 42, *source, *dest, newID, QString(), QString(), false), QString());
    EXPECT_EQ(newID, 0);
    EXPECT_EQ(window.Notes, QStringList{QStringLiteral("badA:Cant find Album record in source MDB")});
}

TEST_F(CopyEngineTest, OlderFileCopiesIntoCurrentOneAndBack) {
    auto older = NewDatabase(QStringLiteral("older.mdb"), OlderFile());
    const int32_t album = Filler(*older).Album(QStringLiteral("Old"), 2, 2);
    auto current = Open(CopyOfMaster(QStringLiteral("current.mdb")));

    RecordingWindow window;
    int32_t newID = 0;
    ASSERT_EQ(TYCopyAlbum(window, album, *older, *current, newID, QString(), QString(), true),
              QStringLiteral("Old"));
    // The newer fields take their defaults; the older file has no frames, so each is recreated
    // black and thin, and counted.
    EXPECT_EQ(Rows(*current, QStringLiteral("SELECT DefPageNumber, IsDeleted FROM tblAlbum WHERE ID = ?1"),
                   {newID}),
              QStringList{QStringLiteral("DefPageNumber=1|IsDeleted=0")});
    EXPECT_EQ(
        Rows(*current, QStringLiteral("SELECT DISTINCT IsPortrait FROM tblPage WHERE AlbumID = ?1"), {newID}),
        QStringList{QStringLiteral("IsPortrait=-1")});
    EXPECT_EQ(Rows(*current,
                   QStringLiteral(
                       "SELECT DISTINCT f.Red, f.Thickness FROM tblImageFrame f JOIN tblImageClip c ON "
                       "f.ImageClipID = c.ID JOIN tblPageElement e ON c.PageElementID = e.ID JOIN tblPage "
                       "p ON e.PageID = p.ID WHERE p.AlbumID = ?1"),
                   {newID}),
              QStringList{QStringLiteral("Red=0|Thickness=0.0")});
    EXPECT_EQ(window.Notes, QStringList{QStringLiteral("badA:TYCopyAlbum detected 4 errors")});
    const QStringList older_ = {QStringLiteral("IsDeleted"), QStringLiteral("IsPortrait"),
                                QStringLiteral("ShapeNumber"), QStringLiteral("Alignment"),
                                QStringLiteral("DefPageNumber")};
    QStringList copied = AlbumContent(*current, newID);
    copied.erase(std::remove_if(copied.begin(), copied.end(),
                                [](const QString& l) { return l.startsWith("  frame"); }),
                 copied.end());
    EXPECT_EQ(Without(copied, older_), Without(AlbumContent(*older, album), older_));

    // And back: the fields the older file lacks are dropped.
    RecordingWindow back;
    int32_t backID = 0;
    ASSERT_EQ(TYCopyAlbum(back, newID, *current, *older, backID, QString(), QString(), false),
              QStringLiteral("X-000001-Old"));
    EXPECT_TRUE(back.Notes.isEmpty());
    const QStringList reset = {QStringLiteral("DefPageNumber")};
    EXPECT_EQ(Without(AlbumContent(*older, backID), reset), Without(AlbumContent(*older, album), reset));
}

TEST_F(CopyEngineTest, MissingContentRowsAreRecreatedAndCounted) {
    auto source = NewDatabase(QStringLiteral("source.mdb"));
    int32_t album = 0;
    {
        Filler f(*source);
        album = f.Album(QStringLiteral("Holes"), 1, 0);
        const int32_t page = 1;
        // z 2: a picture without its clip; z 3: a clip without its frame and with a missing
        // source image; z 4: a caption without its caption row; z 5: an unknown element type.
        f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 2}, {"ElType", 1}});
        const int32_t el3 =
            f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 3}, {"ElType", 1}});
        f.Add(QStringLiteral("tblImageClip"),
              {{"PageElementID", el3}, {"SourceImageID", 999}, {"ShapeNumber", 4}});
        f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 4}, {"ElType", 102}});
        f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 5}, {"ElType", 5}});
    }
    auto dest = Open(CopyOfMaster(QStringLiteral("dest.mdb")));
    RecordingWindow window;
    int32_t newID = 0;
    TYCopyAlbum(window, album, *source, *dest, newID, QString(), QString(), false);
    // 3 for the clip-less picture, 2 for the frame-less clip with its missing image, 2 for the
    // caption, 1 for the unknown type.
    EXPECT_EQ(window.Notes, QStringList{QStringLiteral("badA:TYCopyAlbum detected 8 errors")});
    const QStringList content = AlbumContent(*dest, newID);
    const QString placeholder = QStringLiteral("  image Path= |FileName=Record_2004_03_Mar_15_Repair.jpg");
    EXPECT_EQ(content.count(placeholder), 2) << content.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(content.contains(QStringLiteral("  frame Red=0|Green=0|Blue=0|Thickness=0.0")));
    EXPECT_EQ(
        Rows(*dest, QStringLiteral("SELECT Name, Notes FROM tblSourceImage WHERE FileName LIKE 'Record%'")),
        QStringList{QStringLiteral("Name=Record Repair|Notes=Record Repair 3/15/2004 10:22:05 AM")});
    EXPECT_EQ(
        Rows(*dest, QStringLiteral(
                        "SELECT c.Text, x.Alignment FROM tblCaption c JOIN tblCaptionExtra x ON x.CaptionID "
                        "= c.ID WHERE c.Text LIKE 'Dummy%'")),
        QStringList{QStringLiteral("Text=Dummy Record_2004_03_Mar_15_|Alignment=1")});
    EXPECT_TRUE(content.contains(QStringLiteral(" element ZOrder=5|ElType=5")));
}

// Frames and caption formats are written several to a statement. Across more rows than one
// statement takes, with a repaired frame among them and values of every storage class, each row
// keeps its value exactly and the rows get the IDs one insert each would give, in element order.
TEST_F(CopyEngineTest, FramesAndCaptionFormatsKeepValuesAndIdsInElementOrder) {
    auto source = NewDatabase(QStringLiteral("source.mdb"));
    int32_t album = 0;
    {
        Filler f(*source);
        album = f.Album(QStringLiteral("Many"), 4, 5);
    }
    // Page 2 loses the frame of its third picture; other frames hold text, an empty blob, a blob
    // and Null, and a caption format an empty font name.
    dao::Statement(*source,
                   "DELETE FROM tblImageFrame WHERE ImageClipID = (SELECT c.ID FROM tblImageClip c JOIN "
                   "tblPageElement e ON e.ID = c.PageElementID JOIN tblPage p ON p.ID = e.PageID WHERE "
                   "p.Ordinal = 2 AND e.ZOrder = 3)")
        .Run();
    dao::Statement(*source,
                   "UPDATE tblImageFrame SET Green = 'green', Blue = X'', Thickness = NULL WHERE ID % 3 = 0")
        .Run();
    dao::Statement(*source, "UPDATE tblImageFrame SET Blue = X'00FF' WHERE ID % 3 = 1").Run();
    dao::Statement(*source, "UPDATE tblCaptionExtra SET FontName = '' WHERE ID % 2 = 0").Run();

    auto dest = Open(CopyOfMaster(QStringLiteral("dest.mdb")));
    const auto maxID = [&](const char* table) {
        return Rows(*dest, QStringLiteral("SELECT coalesce(max(ID), 0) FROM %1").arg(QLatin1String(table)))
            .value(0)
            .section(QLatin1Char('='), 1)
            .toLongLong();
    };
    const int64_t framesBefore = maxID("tblImageFrame"), formatsBefore = maxID("tblCaptionExtra");

    RecordingWindow window;
    int32_t newID = 0;
    TYCopyAlbum(window, album, *source, *dest, newID, QString(), QString(), false);
    ASSERT_GT(newID, 0);
    EXPECT_EQ(window.Notes, QStringList{QStringLiteral("badA:TYCopyAlbum detected 1 errors")});

    // Each frame and format with its stored class, in page and z-order.
    const auto listed = [](dao::Database& db, int32_t albumID) {
        QStringList rows =
            Rows(db,
                 QStringLiteral(
                     "SELECT quote(f.Red), quote(f.Green), quote(f.Blue), quote(f.Thickness) FROM tblPage p "
                     "JOIN tblPageElement e ON e.PageID = p.ID JOIN tblImageClip c ON c.PageElementID = e.ID "
                     "LEFT JOIN tblImageFrame f ON f.ImageClipID = c.ID WHERE p.AlbumID = ?1 ORDER BY "
                     "p.Ordinal, e.ZOrder"),
                 {albumID});
        rows += Rows(db,
                     QStringLiteral("SELECT quote(x.FontName), quote(x.FontSize), quote(x.Alignment) FROM "
                                    "tblPage p JOIN tblPageElement e ON e.PageID = p.ID JOIN tblCaption c ON "
                                    "c.PageElementID = e.ID JOIN tblCaptionExtra x ON x.CaptionID = c.ID "
                                    "WHERE p.AlbumID = ?1 ORDER BY p.Ordinal, e.ZOrder"),
                     {albumID});
        return rows;
    };
    QStringList expected = listed(*source, album);
    const QString lost =
        QStringLiteral("quote(f.Red)=NULL|quote(f.Green)=NULL|quote(f.Blue)=NULL|quote(f.Thickness)=NULL");
    const QString repaired =
        QStringLiteral("quote(f.Red)=0|quote(f.Green)=0|quote(f.Blue)=0|quote(f.Thickness)=0.0");
    ASSERT_EQ(expected.count(lost), 1);
    expected.replace(expected.indexOf(lost), repaired);
    ASSERT_TRUE(expected.contains(
        QStringLiteral("quote(f.Red)=200|quote(f.Green)='green'|quote(f.Blue)=X''|quote(f.Thickness)=NULL")));
    EXPECT_EQ(listed(*dest, newID).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());

    // The new rows' IDs follow on from the file's and rise with the element order.
    const auto ids = [&](const char* table, const char* link, const char* linked, int64_t after) {
        QStringList order;
        int64_t next = after;
        for (const QString& row :
             Rows(*dest,
                  QStringLiteral("SELECT x.ID, (SELECT count(*) FROM %1 y WHERE y.%2 < x.%2 AND y.ID > ?1) "
                                 "FROM %1 x JOIN %3 c ON c.ID = x.%2 WHERE x.ID > ?1 ORDER BY x.ID")
                      .arg(QLatin1String(table), QLatin1String(link), QLatin1String(linked)),
                  {qlonglong(after)})) {
            const QStringList parts = row.split(QLatin1Char('|'));
            order << QString::number(parts[0].section(QLatin1Char('='), 1).toLongLong() - ++next) +
                         QLatin1Char('/') + parts[1].section(QLatin1Char('='), 1);
        }
        return order.join(QLatin1Char(' ')).toStdString();
    };
    QStringList inOrder;
    for (int i = 0; i < 20; ++i) inOrder << QStringLiteral("0/%1").arg(i);
    // Each row as "gap/position": the gap to the ID one insert each would give, and the number of
    // new rows of lower links.
    EXPECT_EQ(ids("tblImageFrame", "ImageClipID", "tblImageClip", framesBefore),
              inOrder.join(QLatin1Char(' ')).toStdString());
    EXPECT_EQ(ids("tblCaptionExtra", "CaptionID", "tblCaption", formatsBefore),
              inOrder.mid(0, 4).join(QLatin1Char(' ')).toStdString());
}

// The copy gives its new rows their IDs itself. They must be the ones the file would give: past
// IDs it gave once and lost with their rows, within one file as into another. An element with two
// clips copies the first (lowest ID) with that clip's own frame, and a caption with two formats
// its first, as a look-up of each would.
TEST_F(CopyEngineTest, NewRowsTakeTheIDsTheFileWouldGiveAndTheFirstOfTwoClips) {
    const QStringList tables{QStringLiteral("tblAlbum"),       QStringLiteral("tblPage"),
                             QStringLiteral("tblPageElement"), QStringLiteral("tblImageClip"),
                             QStringLiteral("tblImageFrame"),  QStringLiteral("tblSourceImage"),
                             QStringLiteral("tblCaption"),     QStringLiteral("tblCaptionExtra")};
    const auto value = [](dao::Database& db, const QString& sql) {
        return Rows(db, sql).value(0).section(QLatin1Char('='), 1).toLongLong();
    };
    for (const bool oneFile : {false, true}) {
        SCOPED_TRACE(oneFile ? "within one file" : "into another file");
        auto source = NewDatabase(oneFile ? QStringLiteral("one.mdb") : QStringLiteral("source.mdb"));
        int32_t album = 0, laterClip = 0, firstClip = 0;
        {
            Filler f(*source);
            album = f.Album(QStringLiteral("Twice"), 2, 1);
            // The first page's picture gets a second clip of higher ID, with a frame of its own.
            const QString first =
                Rows(*source, QStringLiteral("SELECT c.ID, c.PageElementID FROM tblImageClip c "
                                             "JOIN tblPageElement e ON e.ID = c.PageElementID "
                                             "JOIN tblPage p ON p.ID = e.PageID WHERE "
                                             "p.Ordinal = 1"))
                    .value(0);
            firstClip = first.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('='), 1).toInt();
            const int32_t element = first.section(QLatin1Char('|'), 1).section(QLatin1Char('='), 1).toInt();
            laterClip = f.Add(QStringLiteral("tblImageClip"),
                              {{"PageElementID", element}, {"SourceImageID", 1}, {"ShapeNumber", 9}});
            f.Add(QStringLiteral("tblImageFrame"), {{"ImageClipID", laterClip}, {"Red", 99}});
            // The first page's caption gets a second format of higher ID.
            const int32_t caption =
                int32_t(value(*source, QStringLiteral("SELECT min(c.ID) FROM tblCaption c JOIN "
                                                      "tblPageElement e ON e.ID = "
                                                      "c.PageElementID JOIN tblPage p ON p.ID "
                                                      "= e.PageID WHERE p.Ordinal = 1")));
            f.Add(QStringLiteral("tblCaptionExtra"), {{"CaptionID", caption}, {"Alignment", 7}});
        }
        std::unique_ptr<dao::Database> other;
        if (!oneFile) other = Open(CopyOfMaster(QStringLiteral("dest.mdb")));
        dao::Database& dest = oneFile ? *source : *other;
        // Every table of the destination has given IDs past its last row: rows added and deleted.
        std::map<QString, int64_t> given;
        for (const QString& t : tables) {
            for (int i = 0; i < 3; ++i)
                dao::Statement(dest, "INSERT INTO " + dao::Quote(t) + " DEFAULT VALUES").Run();
            dao::Statement(dest, "DELETE FROM " + dao::Quote(t) + " WHERE ID > (SELECT max(ID) - 3 FROM " +
                                     dao::Quote(t) + ")")
                .Run();
            given[t] =
                value(dest, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(t));
            ASSERT_GT(given[t], value(dest, QStringLiteral("SELECT coalesce(max(ID), 0) FROM %1").arg(t)));
        }
        std::map<QString, int64_t> before;
        for (const QString& t : tables) before[t] = Count(dest, t);

        RecordingWindow window;
        int32_t newID = 0;
        TYCopyAlbum(window, album, *source, dest, newID, QString(), QString(), false);
        ASSERT_GT(newID, 0);
        EXPECT_TRUE(window.Notes.isEmpty()) << window.Notes.join(QLatin1Char('\n')).toStdString();
        for (const QString& t : tables) {
            const int64_t added = Count(dest, t) - before[t];
            if (added == 0) continue;  // the pictures were found under their names
            // The new rows hold the IDs right after the last one the file gave, without gaps.
            EXPECT_EQ(
                value(dest, QStringLiteral("SELECT min(ID) FROM %1 WHERE ID > %2").arg(t).arg(given[t])),
                given[t] + 1)
                << t.toStdString();
            EXPECT_EQ(
                value(dest, QStringLiteral("SELECT count(*) FROM %1 WHERE ID > %2").arg(t).arg(given[t])),
                added)
                << t.toStdString();
            EXPECT_EQ(value(dest, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'").arg(t)),
                      given[t] + added)
                << t.toStdString();
        }
        // The first page's picture is the source's first clip, with that clip's frame.
        EXPECT_EQ(
            Rows(dest,
                 QStringLiteral("SELECT c.ShapeNumber, f.Red FROM tblPage p JOIN tblPageElement e ON "
                                "e.PageID = p.ID JOIN tblImageClip c ON c.PageElementID = e.ID JOIN "
                                "tblImageFrame f ON f.ImageClipID = c.ID WHERE p.AlbumID = ?1 AND "
                                "p.Ordinal = 1"),
                 {newID}),
            Rows(*source,
                 QStringLiteral("SELECT c.ShapeNumber, f.Red FROM tblImageClip c JOIN tblImageFrame f ON "
                                "f.ImageClipID = c.ID WHERE c.ID = ?1"),
                 {firstClip}));
        // Its caption keeps its first format.
        EXPECT_EQ(
            Rows(dest,
                 QStringLiteral("SELECT x.Alignment FROM tblPage p JOIN tblPageElement e ON e.PageID = p.ID "
                                "JOIN tblCaption c ON c.PageElementID = e.ID JOIN tblCaptionExtra x ON "
                                "x.CaptionID = c.ID WHERE p.AlbumID = ?1 AND p.Ordinal = 1"),
                 {newID}),
            QStringList{QStringLiteral("Alignment=2")});
        EXPECT_EQ(value(dest, QStringLiteral(
                                  "SELECT count(*) FROM tblPage p JOIN tblPageElement e ON e.PageID = "
                                  "p.ID JOIN tblImageClip c ON c.PageElementID = e.ID WHERE p.AlbumID = %1")
                                  .arg(newID)),
                  2);
    }
}

TEST_F(CopyEngineTest, AlbumWithoutPagesCountsOneError) {
    auto source = NewDatabase(QStringLiteral("source.mdb"));
    const int32_t album = Filler(*source).Album(QStringLiteral("Empty"), 0, 0);
    auto dest = NewDatabase(QStringLiteral("dest.mdb"));
    RecordingWindow window;
    int32_t newID = 0;
    EXPECT_EQ(TYCopyAlbum(window, album, *source, *dest, newID, QString(), QString(), false),
              QStringLiteral("Empty"));
    EXPECT_GT(newID, 0);
    EXPECT_EQ(window.Notes, QStringList{QStringLiteral("badA:TYCopyAlbum detected 1 errors")});
}

TEST_F(CopyEngineTest, WithinOneDatabasePagesShowingTheAlbumBackgroundTakeItsColour) {
    auto db = NewDatabase(QStringLiteral("one.mdb"));
    const int32_t album = Filler(*db).Album(QStringLiteral("Same"), 4, 1);
    RecordingWindow window;
    int32_t newID = 0;
    EXPECT_EQ(TYCopyAlbum(window, album, *db, *db, newID, QString(), QString(), false),
              QStringLiteral("X-000001-Same"));
    // Even pages show the album background: they get 11, 22, 33 as their own colour.
    EXPECT_EQ(Rows(*db,
                   QStringLiteral(
                       "SELECT Ordinal, BgRed, BgGreen, BgBlue, BgTransparent FROM tblPage WHERE AlbumID = "
                       "?1 ORDER BY Ordinal"),
                   {newID}),
              (QStringList{QStringLiteral("Ordinal=1|BgRed=1|BgGreen=2|BgBlue=3|BgTransparent=0"),
                           QStringLiteral("Ordinal=2|BgRed=11|BgGreen=22|BgBlue=33|BgTransparent=0"),
                           QStringLiteral("Ordinal=3|BgRed=3|BgGreen=2|BgBlue=3|BgTransparent=0"),
                           QStringLiteral("Ordinal=4|BgRed=11|BgGreen=22|BgBlue=33|BgTransparent=0")}));
    // The pictures are the same files: no source image is added.
    EXPECT_EQ(Count(*db, QStringLiteral("tblSourceImage")), 4);
}

TEST_F(CopyEngineTest, PageRangesAreNumberedOnFromTheBase) {
    auto db = NewDatabase(QStringLiteral("one.mdb"));
    int32_t from = 0, onto = 0;
    {
        Filler f(*db);
        from = f.Album(QStringLiteral("From"), 5, 1);
        onto = f.Album(QStringLiteral("Onto"), 10, 0);
    }
    struct Case {
        int32_t First, Last, Base, Copied;
        QStringList Ordinals;
    } cases[] = {
        {2, 4, 10, 3, {QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13")}},
        {3, 2, 10, 0, {}},
    };
    for (const Case& c : cases) {
        const int64_t before = Count(*db, QStringLiteral("tblPage"));
        RecordingWindow window;
        ErrorCounter errors = 0;
        EXPECT_EQ(TYCopyPages(window, from, onto, *db, *db, c.First, c.Last, c.Base, errors, QString()),
                  c.Copied);
        EXPECT_EQ(errors, 0);
        QStringList ordinals;
        for (const QString& r :
             Rows(*db, QStringLiteral("SELECT Ordinal FROM tblPage WHERE ID > ?1 ORDER BY ID"),
                  {qlonglong(before)}))
            ordinals << r.section(QLatin1Char('='), 1);
        EXPECT_EQ(ordinals, c.Ordinals);
    }
}

TEST_F(CopyEngineTest, AnErrorPartWayLeavesNothingOfTheAlbum) {
    auto source = NewDatabase(QStringLiteral("source.mdb"));
    const int32_t album = Filler(*source).Album(QStringLiteral("Broken"), 3, 2);
    // The destination refuses the caption of the last page, after the rows before it were written.
    auto dest = NewDatabase(QStringLiteral("dest.mdb"));
    dao::Statement(*dest,
                   "CREATE TRIGGER refuse BEFORE INSERT ON tblCaption WHEN NEW.Text = 'It''s page 3' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")
        .Run();
    std::map<QString, int64_t> before;
    for (const auto& t : AlbumSchema::Tables()) before[t.Name] = Count(*dest, t.Name);
    RecordingWindow window;
    int32_t newID = 0;
    EXPECT_TRUE(
        Ends([&] { TYCopyAlbum(window, album, *source, *dest, newID, QString(), QString(), false); }));
    for (const auto& t : AlbumSchema::Tables())
        EXPECT_EQ(Count(*dest, t.Name), before[t.Name]) << t.Name.toStdString();
    // The destination is still usable.
    dest->BeginTrans();
    dest->CommitTrans();
}

TEST_F(CopyEngineTest, ImageSourceCopyRobotMatchesByFolderAndFileName) {
    auto source = NewDatabase(QStringLiteral("source.mdb"));
    int32_t image = 0;
    {
        Filler f(*source);
        image = f.Image(QStringLiteral("/pics"), QStringLiteral("a.jpg"));
    }
    auto dest = NewDatabase(QStringLiteral("dest.mdb"));
    const int32_t known =
        Filler(*dest).Add(QStringLiteral("tblSourceImage"), {{"Name", QStringLiteral("other name")},
                                                             {"FileName", QStringLiteral("a.jpg")},
                                                             {"Path", QStringLiteral("/pics")}});
    EXPECT_EQ(ImageSourceCopyRobot(*source, *dest, image, QString()), known);
    // Another folder given: a new row in that folder with the source's name.
    const int32_t moved = ImageSourceCopyRobot(*source, *dest, image, QStringLiteral("/bundle"));
    EXPECT_NE(moved, known);
    EXPECT_EQ(Rows(*dest, QStringLiteral("SELECT Name, Path FROM tblSourceImage WHERE ID = ?1"), {moved}),
              QStringList{QStringLiteral("Name=a.jpg|Path=/bundle")});
    // The placeholder of the day is added once.
    const int32_t p1 = ImageSourceCopyRobot(*source, *dest, -1, QString());
    EXPECT_EQ(ImageSourceCopyRobot(*source, *dest, -1, QString()), p1);
    EXPECT_EQ(Count(*dest, QStringLiteral("tblSourceImage")), 3);
}

TEST_F(CopyEngineTest, OpenRegistryGivesTheOpenObjectAndRefusesFilesHeldElsewhere) {
    const QString path = CopyOfMaster(QStringLiteral("other.mdb"));
    bool reused = true;
    auto first = UtilDatabases::OpenAlbumDatabase(path, false, &reused);
    EXPECT_FALSE(reused);
    auto second = UtilDatabases::OpenAlbumDatabase(path, true, &reused);
    EXPECT_TRUE(reused);
    EXPECT_EQ(first.get(), second.get());
    first.reset();
    second.reset();  // the last holder closes the file

    auto readOnly = UtilDatabases::OpenAlbumDatabase(path, true);
    try {
        UtilDatabases::OpenAlbumDatabase(path, false);
        ADD_FAILURE() << "opened for writing beside a read-only holder";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::FileInUse);
    }
    readOnly.reset();

    // A file that the album program holds is in use.
    auto held = dao::Database::Open(path, true, false, dao::DatabaseKey());
    try {
        UtilDatabases::OpenAlbumDatabase(path, false);
        ADD_FAILURE() << "opened a file held by another opener";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::FileInUse);
    }
}

}  // namespace

namespace {
// The number of the error f raised: thrown to the caller, or reported by the error report that
// ended the run (the last number its log holds).
int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramError& e) {
        return e.Number;
    } catch (const ui::ProcessEnded&) {
        QFile log(ui::ProgramFolder() + QStringLiteral("/TYError.Log"));
        if (!log.open(QIODevice::ReadOnly)) return -1;
        const QString text = QString::fromUtf8(log.readAll());
        log.close();
        log.remove();
        const QString key = QStringLiteral("Err.Number = ");
        const qsizetype at = text.lastIndexOf(key);
        return at < 0 ? -1 : text.mid(at + key.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
    }
    return 0;
}
}  // namespace

// A file of which two pages a failing disk gave back as zeros opens, but every read of the
// utilities that reaches the damage reports a damaged file (3343), as the data layer's cursors
// do, and the destination keeps nothing of a copy from it.
TEST_F(CopyEngineTest, ADamagedSourceIsReportedAsNotADatabaseOnEveryReadingPath) {
    const QString path = Folder() + QStringLiteral("/damaged.mdb");
    int32_t trip = 0;
    {
        auto source = NewDatabase(QStringLiteral("damaged.mdb"));
        trip = Filler(*source).Album(QStringLiteral("Trip"), 40, 3);
        source->Close();
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        ASSERT_GT(size, 64 * 1024);
        ASSERT_TRUE(f.seek(size / 4 * 3 / 4096 * 4096));
        f.write(QByteArray(2 * 4096, '\0'));
    }
    modTYUtilities::DatabaseRef source;
    const modTYUtilities::OpenResult opened = modTYUtilities::OpenTYDatabase(source, path, true);
    ASSERT_TRUE(opened.Ok) << opened.ErrNumber << " " << opened.ErrDescription.toStdString();
    auto dest = Open(CopyOfMaster(QStringLiteral("dest.mdb")));
    const int64_t albumsBefore = Count(*dest, QStringLiteral("tblAlbum"));
    const int64_t pagesBefore = Count(*dest, QStringLiteral("tblPage"));
    const int32_t destAlbum =
        Filler(*dest).Add(QStringLiteral("tblAlbum"), {{"Name", QStringLiteral("Here")}});

    RecordingWindow window;
    const struct {
        const char* Label;
        std::function<void()> Read;
    } cases[] = {
        {"walk of every table",
         [&] {
             for (const QString& table : source->TableNames()) {
                 dao::Statement q(*source, "SELECT * FROM " + dao::Quote(table));
                 while (q.Next()) {
                 }
             }
         }},
        {"album copy",
         [&] {
             int32_t id = 0;
             TYCopyAlbum(window, trip, *source, *dest, id, QString(), QString(), false);
         }},
        {"page copy",
         [&] {
             ErrorCounter errors = 0;
             TYCopyPages(window, trip, destAlbum, *source, *dest, 0, 0, 0, errors, QString());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        EXPECT_EQ(ErrorOf(c.Read), ErrNo::NotADatabase);
    }
    EXPECT_EQ(Count(*dest, QStringLiteral("tblAlbum")), albumsBefore + 1);
    EXPECT_EQ(Count(*dest, QStringLiteral("tblPage")), pagesBefore);
}
