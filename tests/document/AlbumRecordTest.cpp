// clsAlbum as a record: loading with its repairs, the default background conversion, the album's
// default caption format row (found by name or made from the program-wide default), the light
// load and the write-through setters.

#include "document/CaptionDocFixture.h"
#include "platform/common/ErrorNumbers.h"

namespace {

using namespace tblCaptionStyleFixed;

// Checks how clsAlbum turns an album row into an object and writes changes back to it. LoadLite
// repairs Null fields and stores the repairs but leaves out the pages and the default caption
// format, while Load also finds or makes the format row. The tests prepare rows through the shared
// table cursors, clear the recorder, act on the album, and then compare the object, the row and
// the recorded writes. Clearing comes after the preparation because the recorder also sees the
// test's own single-field writes. The columns listed here are those blanked before a repair and
// expected to be filled after it.
const char* const AlbumColumns[] = {
    "Name",           "WhenCreated", "WhenModified", "Notes",         "DefBgTransparent",
    "DefBgRed",       "DefBgGreen",  "DefBgBlue",    "DefPageNumber", "PageOfPage",
    "PrinterDetails", "AlbumTitle",  "PrintDate",    "IsDeleted"};

class AlbumRecordTest : public DocumentDbTest {
protected:
    static db::Cursor& Albums() { return db::CursorOf(QStringLiteral("tblAlbum")); }
    // An album row with the ID asked for (the IDs are given out in turn: rows are added until
    // that one exists) and every other field Null.
    void NullAlbumRow(int32_t id) {
        int32_t last = 0;
        // A second call in the same test carries on from the last ID: after 7, asking for 42 adds
        // the rows 8 to 42.
        while (last < id) {
            Albums().rs().AddNew();
            Albums().rs().Update();
            Albums().rs().SetBookmark(Albums().rs().LastModified());
            last = Albums().rs().Field(QStringLiteral("ID")).toInt();
        }
        // If the ID asked for had already been given out, the first added row would overshoot it
        // and be caught here.
        ASSERT_EQ(last, id);
        tblAlbum::tblAlbumGoToID(id);
        // Column defaults may have filled the new row, so each column is set to Null explicitly.
        for (const char* column : AlbumColumns) SetNull(Albums(), column);
        recorder.Clear();
    }
    // Reads the row itself, not the album object, and moves the shared album cursor to that row.
    static dao::Value Stored(int32_t id, const char* column) {
        tblAlbum::tblAlbumGoToID(id);
        return Albums().rs().Field(QString::fromLatin1(column));
    }
};

TEST_F(AlbumRecordTest, ARowOfNullsLoadsTheRepairsAndStoresThem) {
    NullAlbumRow(7);
    // The second of slack on either side allows for a stored time that is rounded.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    clsAlbum album;
    album.LoadLite(7);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_EQ(album.ID(), 7);
    // The missing name is built from the ID and the missing notes from the repaired name, so the
    // name has to be repaired first.
    EXPECT_EQ(album.Name(), QStringLiteral("Album 7 Name Missing"));
    EXPECT_EQ(album.Notes(), QStringLiteral("Notes for Album 7 Name Missing"));
    EXPECT_GE(album.WhenCreated(), before);
    EXPECT_LE(album.WhenCreated(), after);
    EXPECT_GE(album.WhenModified(), before);
    EXPECT_EQ(album.DefBgRed(), 255);
    EXPECT_EQ(album.DefBgGreen(), 255);
    EXPECT_EQ(album.DefBgBlue(), 255);
    EXPECT_EQ(album.DefPageNumber(), 1);
    EXPECT_FALSE(album.PageOfPage());
    EXPECT_FALSE(album.AnnoteWithDate());
    EXPECT_FALSE(album.AnnoteWithAlbumTitle());
    EXPECT_FALSE(album.PrinterDetails());
    EXPECT_FALSE(album.IsDeleted());
    EXPECT_FALSE(album.PagesLoaded());
    // The repairs must reach the row too, not just the object. The message names the column that
    // stayed Null.
    for (const char* column : AlbumColumns) EXPECT_FALSE(Stored(7, column).isNull()) << column;
    EXPECT_EQ(Stored(7, "Name").toString(), QStringLiteral("Album 7 Name Missing"));
    EXPECT_FALSE(Stored(7, "DefBgTransparent").toBool());
    EXPECT_EQ(Stored(7, "WhenCreated").toDateTime(), album.WhenCreated());
}

TEST_F(AlbumRecordTest, ADefaultBackgroundTurnsWhiteWritingOnlyWhatChanges) {
    struct Case {
        int r, g, b;
        // The columns expected to be written, in order. With 10, 20, 30 all four change; with 255
        // three times the colour is already white and only the transparent flag is written.
        QStringList writes;
    } cases[] = {
        {10,
         20,
         30,
         {QStringLiteral("DefBgTransparent"), QStringLiteral("DefBgRed"), QStringLiteral("DefBgGreen"),
          QStringLiteral("DefBgBlue")}},
        {255, 255, 255, {QStringLiteral("DefBgTransparent")}},
    };
    for (const Case& c : cases) {
        // The new album's row is left current, so the PutValue calls below go to it.
        const int32_t id = NewAlbum(QStringLiteral("A%1").arg(c.r));
        db::PutValue(Albums(), "DefBgTransparent", dao::Value(true));
        db::PutValue(Albums(), "DefBgRed", dao::Value(c.r));
        db::PutValue(Albums(), "DefBgGreen", dao::Value(c.g));
        db::PutValue(Albums(), "DefBgBlue", dao::Value(c.b));
        recorder.Clear();
        clsAlbum album;
        album.LoadLite(id);
        QStringList background;
        // Only the background columns are compared, so a write to another field during the load
        // does not disturb the check.
        for (const QString& f : recorder.Fields(QStringLiteral("tblAlbum")))
            if (f.startsWith(QLatin1String("DefBg"))) background << f;
        EXPECT_EQ(background, c.writes);
        EXPECT_EQ(album.DefBgRed(), 255);
        EXPECT_EQ(album.DefBgBlue(), 255);
        EXPECT_FALSE(Stored(id, "DefBgTransparent").toBool());
        EXPECT_EQ(Stored(id, "DefBgGreen").toInt(), 255);
    }
}

TEST_F(AlbumRecordTest, AnEmptyNameIsNotNull) {
    // The name is stored as empty text, not Null, so the repair that makes up an "Album ... Name
    // Missing" text must not apply.
    const int32_t id = NewAlbum(QString());
    clsAlbum album;
    album.LoadLite(id);
    EXPECT_EQ(album.Name(), QString());
}

TEST_F(AlbumRecordTest, TheFormatRowIsNamedAfterTheIDInAtLeastSixDigits) {
    struct Case {
        int32_t id;
        // The ID is padded with zeros to six digits: 7 becomes 000007 and 42 becomes 000042.
        const char* name;
    } cases[] = {{7, "Album000007DefaultFormat"}, {42, "Album000042DefaultFormat"}};
    for (const Case& c : cases) {
        NullAlbumRow(c.id);
        clsAlbum album;
        album.LoadLite(c.id);
        // The name is already known after the light load, although that load makes no format row.
        EXPECT_EQ(album.FormatName(), QString::fromLatin1(c.name));
    }
}

TEST_F(AlbumRecordTest, TheFirstLoadMakesTheDefaultFormatFromTheGlobalOneAndTheNextFindsIt) {
    NullAlbumRow(42);
    // The program-wide default differs from a new row's defaults in every property.
    clsCaptionStyleFixed& global = *Settings::UniqueInfo->DefaultFormat();
    // The six colour parts get the different values 1 to 6, so a part copied into the wrong
    // property would show.
    global.LetAlignment(3);
    global.LetBgTransparent(false);
    global.LetBgRed(1);
    global.LetBgGreen(2);
    global.LetBgBlue(3);
    global.LetFgRed(4);
    global.LetFgGreen(5);
    global.LetFgBlue(6);
    global.LetFontName(QStringLiteral("Times New Roman"));
    global.LetFontSize(20.5);
    global.LetFontBold(true);
    global.LetFontItalic(true);
    global.LetMargin(77.0);

    clsAlbum lite;
    lite.LoadLite(42);
    // The light load neither holds a format nor adds its row, so the full load below really starts
    // without one.
    EXPECT_EQ(lite.DefaultFormat(), nullptr);
    EXPECT_FALSE(tblCaptionStyleFixedFindByName(QStringLiteral("Album000042DefaultFormat")));

    {
        // This album is destroyed at the end of the block, so the later one must get its format
        // from the stored row.
        clsAlbum album;
        album.Load(42);
        const clsCaptionStyleFixed* f = album.DefaultFormat();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Name(), QStringLiteral("Album000042DefaultFormat"));
        EXPECT_EQ(f->Alignment(), 3);
        EXPECT_FALSE(f->BgTransparent());
        EXPECT_EQ(f->BgRed(), 1);
        EXPECT_EQ(f->BgGreen(), 2);
        EXPECT_EQ(f->BgBlue(), 3);
        EXPECT_EQ(f->FgRed(), 4);
        EXPECT_EQ(f->FgGreen(), 5);
        EXPECT_EQ(f->FgBlue(), 6);
        EXPECT_EQ(f->FontName(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(f->FontSize(), 20.5);
        EXPECT_TRUE(f->FontBold());
        EXPECT_TRUE(f->FontItalic());
        EXPECT_EQ(f->Margin(), 77.0);
    }
    // Later changes of the global default do not reach the album's, and a second load copies
    // nothing.
    global.LetFgRed(99);
    // Cleared after the change to the global default, whose own write would otherwise be counted
    // as a copy.
    recorder.Clear();
    clsAlbum again;
    again.Load(42);
    EXPECT_TRUE(recorder.Fields(QStringLiteral("tblCaptionStyleFixed")).isEmpty());
    // Still the 4 copied at the first load, not the 99 set since.
    EXPECT_EQ(again.DefaultFormat()->FgRed(), 4);
}

TEST_F(AlbumRecordTest, SettersWriteOnlyAChangeAndCompareTextsByCase) {
    const int32_t id = NewAlbum(QStringLiteral("Summer"));
    clsAlbum album;
    album.LoadLite(id);
    recorder.Clear();
    // Three setters are given the values the album already holds, and none of them may write.
    album.LetPageOfPage(album.PageOfPage());
    album.LetName(QStringLiteral("Summer"));
    album.LetDefPageNumber(album.DefPageNumber());
    EXPECT_TRUE(recorder.All().isEmpty());
    // Differs from the stored name in letter case alone, which counts as a change and is written.
    album.LetName(QStringLiteral("SUMMER"));
    album.LetPageOfPage(true);
    album.LetAnnoteWithDate(true);
    album.LetAnnoteWithAlbumTitle(true);
    album.LetPrinterDetails(true);
    album.LetDefBgGreen(12);
    album.LetDefPageNumber(5);
    album.LetNotes(QStringLiteral("n"));
    album.LetIsDeleted(true);
    // A time in whole seconds, so that it can be compared exactly after being stored and read
    // back.
    const QDateTime when(QDate(2020, 2, 29), QTime(13, 14, 15));
    album.LetWhenModified(when);
    // One write for each changed value, in the order of the calls. The two annotation setters
    // store into PrintDate and AlbumTitle, whose names differ from theirs.
    EXPECT_EQ(
        recorder.Fields(QStringLiteral("tblAlbum")),
        (QStringList{QStringLiteral("Name"), QStringLiteral("PageOfPage"), QStringLiteral("PrintDate"),
                     QStringLiteral("AlbumTitle"), QStringLiteral("PrinterDetails"),
                     QStringLiteral("DefBgGreen"), QStringLiteral("DefPageNumber"), QStringLiteral("Notes"),
                     QStringLiteral("IsDeleted"), QStringLiteral("WhenModified")}));
    // A second object loaded from the row shows that the values were stored and not merely kept in
    // the first album.
    clsAlbum reread;
    reread.LoadLite(id);
    EXPECT_EQ(reread.Name(), QStringLiteral("SUMMER"));
    EXPECT_TRUE(reread.AnnoteWithDate());
    EXPECT_TRUE(reread.AnnoteWithAlbumTitle());
    EXPECT_EQ(reread.DefPageNumber(), ErrNo::InvalidCall);
    EXPECT_TRUE(reread.IsDeleted());
    EXPECT_EQ(reread.WhenModified(), when);
}

TEST_F(AlbumRecordTest, AMissingRowIsReported) {
    clsAlbum album;
    // The error comes from the step that positions the cursor by ID, so the report names
    // tblAlbumGoToID and not the album's Load.
    ExpectNotFound([&] { album.Load(777); }, 777, QStringLiteral("tblAlbum"),
                   QStringLiteral("tblAlbumGoToID"));
}

}  // namespace
