// clsPage as a record: loading with its repairs and fatal Nulls, and the write-through setters.

#include "document/CaptionDocFixture.h"

namespace {

// Checks how one clsPage and its tblPage row stay in step. Each test loads a page by ID and then
// looks at three things: the values in memory, the fields the recorder saw written, and errors
// reported for rows that cannot be used. The recorder gathers writes from the whole test, so it
// has to be cleared after preparing a row and before the step under test.
class PageRecordTest : public DocumentDbTest {
protected:
    static db::Cursor& Pages() { return db::CursorOf(QStringLiteral("tblPage")); }
    // Makes a landscape page with ordinal 3 in a new album, so repeated calls never put two such
    // pages in one album. The new row stays current, which SetNull relies on, and the writes of
    // the creation are dropped from the record.
    int32_t PageRow() {
        const int32_t albumID = NewAlbum();
        albumID_ = albumID;
        const int32_t id = tblPage::tblPageCreate(albumID, 3, false);
        recorder.Clear();
        return id;
    }
    // The album of the latest PageRow call.
    int32_t albumID_ = 0;
};

TEST_F(PageRecordTest, NullFieldsLoadAsAlbumBackgroundBlackUnlockedPortraitAndAreStored) {
    const int32_t id = PageRow();
    for (const char* f : {"BgTransparent", "BgRed", "BgGreen", "BgBlue", "Locked", "IsPortrait"})
        SetNull(Pages(), f);
    // Leaves only what Load itself writes in the record.
    recorder.Clear();
    clsPage page;
    page.Load(id);
    EXPECT_EQ(page.ID(), id);
    EXPECT_EQ(page.AlbumID(), albumID_);
    EXPECT_EQ(page.Ordinal(), 3);
    EXPECT_TRUE(page.UseAlbumBackground());
    EXPECT_EQ(page.BgRed(), 0);
    EXPECT_EQ(page.BgGreen(), 0);
    EXPECT_EQ(page.BgBlue(), 0);
    EXPECT_FALSE(page.Locked());
    EXPECT_TRUE(page.IsPortrait());
    // The lists are compared in order, so this also fixes the sequence of the repairs. The album
    // background flag is stored in BgTransparent.
    EXPECT_EQ(
        recorder.Fields(QStringLiteral("tblPage")),
        (QStringList{QStringLiteral("BgTransparent"), QStringLiteral("BgRed"), QStringLiteral("BgGreen"),
                     QStringLiteral("BgBlue"), QStringLiteral("Locked"), QStringLiteral("IsPortrait")}));
    recorder.Clear();
    clsPage again;
    again.Load(id);
    // A second load that writes nothing shows that the first one stored its replacements.
    EXPECT_TRUE(recorder.All().isEmpty());
    EXPECT_TRUE(again.IsPortrait());
}

TEST_F(PageRecordTest, AStoredRowLoadsAsItIs) {
    const int32_t id = PageRow();
    clsPage page;
    page.Load(id);
    // tblPageCreate's own values: 127, 127, 255 on the album background, landscape as asked.
    EXPECT_TRUE(page.UseAlbumBackground());
    EXPECT_EQ(page.BgRed(), 127);
    EXPECT_EQ(page.BgGreen(), 127);
    EXPECT_EQ(page.BgBlue(), 255);
    EXPECT_FALSE(page.IsPortrait());
}

TEST_F(PageRecordTest, ANullAlbumOrOrdinalEndsTheProgram) {
    struct Case {
        const char* field;
    } cases[] = {{"AlbumID"}, {"Ordinal"}};
    for (const Case& c : cases) {
        // A fresh row for each case, so that only the field under test is Null.
        const int32_t id = PageRow();
        SetNull(Pages(), c.field);
        clsPage page;
        ExpectReported([&] { page.Load(id); }, -1,
                       QStringLiteral("Null value for Field '%1', for Record with ID = %2.")
                           .arg(QLatin1String(c.field))
                           .arg(id),
                       QStringLiteral("Load"), QStringLiteral("clsPage.Load"));
    }
}

TEST_F(PageRecordTest, SettersWriteTheirColumnOnlyWhenTheValueChanges) {
    const int32_t id = PageRow();
    clsPage page;
    page.Load(id);
    recorder.Clear();
    // These are the values the row was created with, so none of the four calls may reach the
    // table.
    page.LetIsPortrait(false);
    page.LetOrdinal(3);
    page.LetUseAlbumBackground(true);
    page.LetBgBlue(255);
    EXPECT_TRUE(recorder.All().isEmpty());

    page.LetIsPortrait(true);
    page.LetUseAlbumBackground(false);
    page.LetBgRed(10);
    page.LetBgGreen(20);
    page.LetBgBlue(30);
    page.LetLocked(true);
    page.LetOrdinal(4);
    // One write for each changed value, in the order of the calls.
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblPage")),
              (QStringList{QStringLiteral("IsPortrait"), QStringLiteral("BgTransparent"),
                           QStringLiteral("BgRed"), QStringLiteral("BgGreen"), QStringLiteral("BgBlue"),
                           QStringLiteral("Locked"), QStringLiteral("Ordinal")}));
    // The setter positions the cursor itself: move it away first.
    const int32_t other = tblPage::tblPageCreate(albumID_, 9, true);
    ASSERT_NE(other, id);
    page.LetAlbumID(albumID_ + 1);
    // A second object has nothing but the row to go by, so these checks show what was stored and
    // not what the first page remembers.
    clsPage reread;
    reread.Load(id);
    EXPECT_TRUE(reread.IsPortrait());
    EXPECT_FALSE(reread.UseAlbumBackground());
    EXPECT_EQ(reread.BgRed(), 10);
    EXPECT_EQ(reread.BgGreen(), 20);
    EXPECT_EQ(reread.BgBlue(), 30);
    EXPECT_TRUE(reread.Locked());
    EXPECT_EQ(reread.Ordinal(), 4);
    EXPECT_EQ(reread.AlbumID(), albumID_ + 1);
}

TEST_F(PageRecordTest, AMissingRowIsReported) {
    clsPage page;
    // No row has this ID. The error is reported under the name of the table function that looks
    // for the row, not under clsPage.Load.
    ExpectNotFound([&] { page.Load(4242); }, 4242, QStringLiteral("tblPage"),
                   QStringLiteral("tblPageGoToID"));
}

}  // namespace
