// The Delete Pages and UnDelete Albums tools on a main database of small albums.

#include <QCheckBox>
#include <QListWidget>

#include "src/utilities/frmRepairs.h"
#include "src/utilities/frmUnAlbums.h"
#include "tests/utilities/ToolFixture.h"

using namespace modTYUtilities;

namespace {

// Drives the Delete Pages and UnDelete Albums windows through their controls and compares what the
// lists and notes show with what the database then holds. The page tests check that deleting
// closes the gap in the numbering, keeps the start page valid and takes the rows of elements and
// captions along. The album tests check that a deleted album comes back by its flag alone, under
// the name it has. For both tools a trigger refuses a late write, and the database must then be as
// it was before.
QStringList ListTexts(const QListWidget& l) {
    QStringList t;
    for (int i = 0; i < l.count(); ++i) t << l.item(i)->text();
    return t;
}

}  // namespace

class DeletePagesToolTest : public UtilToolTest {
protected:
    frmRepairs* Tool() { return OpenTool<frmRepairs>("pbuRepairs"); }
    // Counts through the page table, so an element is counted only while its page row exists. An
    // album of five pages with one caption each gives 5, and 4 after one page is deleted.
    static int64_t ElementsOf(dao::Database& db, int32_t album) {
        dao::Statement q(
            db,
            "SELECT count(*) FROM tblPageElement e JOIN tblPage p ON p.ID = e.PageID WHERE p.AlbumID = ?1");
        q.Bind(1, int64_t(album));
        // A count without grouping gives exactly one row, even when it is 0, so the result of Next
        // needs no check.
        q.Next();
        return q.Int(0);
    }
};

// Another comes first by name, yet Mine opens, because LastAlbumID points to it. The star in the
// page list marks start page 3, which is also the page chosen at the start.
TEST_F(DeletePagesToolTest, ListsTheStartAlbumsPagesWithTheStartPageMarkedAndItsElements) {
    int32_t album = 0;
    Start([&](dao::Database& db, Filler& f) {
        PlainAlbum(f, QStringLiteral("Another"), 2, 1);
        album = PlainAlbum(f, QStringLiteral("Mine"), 5, 3);
        Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(album));
    });
    frmRepairs* w = Tool();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tessaly Delete Pages"));
    EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").currentText(), QStringLiteral("Mine"));
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboSelectPage")), (QStringList{"1", "2", "*3", "4", "5"}));
    EXPECT_EQ(Control<QComboBox>(w, "cboSelectPage").currentText(), QStringLiteral("*3"));
    EXPECT_EQ(Control<QLabel>(w, "lblOfPages").text(), QStringLiteral(" of 5 Pages"));
    EXPECT_EQ(ListTexts(Control<QListWidget>(w, "lstPageElements")), QStringList{QStringLiteral("Caption")});
    EXPECT_EQ(Control<QLabel>(w, "lblPageElements").text(), QStringLiteral("Page Elements = 1"));
    EXPECT_TRUE(Control<QPushButton>(w, "cmdDeletePage").isEnabled());
    EXPECT_EQ(CurrentAlbumID(), album);

    // Details show the caption's text; switching back gives the same entries.
    Click(Control<QCheckBox>(w, "chkDetails"));
    // Each page has a single caption, so the list keeps one entry and only its text changes
    // between the kind of element and its content.
    EXPECT_EQ(ListTexts(Control<QListWidget>(w, "lstPageElements")),
              QStringList{QStringLiteral("Mine page 3")});
    Click(Control<QCheckBox>(w, "chkDetails"));
    EXPECT_EQ(ListTexts(Control<QListWidget>(w, "lstPageElements")), QStringList{QStringLiteral("Caption")});
}

// A start page behind the deleted one moves down by one: 5 becomes 4 when page 2 goes, and 3
// becomes 2 when page 1 goes. One before it stays, as 2 does when page 4 goes. If the start page
// itself is deleted, its number stays and the next page moves into it, except at the end, where 5
// falls back to 4.
TEST_F(DeletePagesToolTest, DeletingAPageRenumbersTheRestAndKeepsTheStartPageOnItsPage) {
    struct Case {
        int page, startBefore;
        QList<int> order;
        int startAfter;
    };
    const std::vector<Case> cases{{3, 3, {1, 2, 4, 5}, 3}, {5, 5, {1, 2, 3, 4}, 4}, {1, 1, {2, 3, 4, 5}, 1},
                                  {4, 2, {1, 2, 3, 5}, 2}, {2, 5, {1, 3, 4, 5}, 4}, {1, 3, {2, 3, 4, 5}, 2}};
    std::vector<int32_t> albums;
    // Each case gets an album of its own, so one window can run them all without a reset in
    // between.
    Start([&](dao::Database&, Filler& f) {
        for (size_t i = 0; i < cases.size(); ++i)
            albums.push_back(PlainAlbum(f, QStringLiteral("Album %1").arg(i), 5, cases[i].startBefore));
    });
    frmRepairs* w = Tool();
    ASSERT_NE(w, nullptr);
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        // The album has to come first, because choosing it refills the page list and selects its
        // start page.
        Choose(Control<QComboBox>(w, "cboSourceAlbum"), albums[i]);
        // The page is chosen by its number, although the start page is listed with a star, as *3
        // in the first case.
        Choose(Control<QComboBox>(w, "cboSelectPage"), c.page);
        Click(Control<QPushButton>(w, "cmdDeletePage"));
        EXPECT_EQ(PageOrder(*Main(), albums[i]), c.order);
        EXPECT_EQ(StartPage(*Main(), albums[i]), c.startAfter);
        // The deleted page's element and content rows went with it.
        EXPECT_EQ(ElementsOf(*Main(), albums[i]), 4);
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
                  QStringLiteral("Deleted page %1 with 1 Page Elements").arg(c.page));
        // The lists show the album again, on its start page.
        EXPECT_EQ(Control<QLabel>(w, "lblOfPages").text(), QStringLiteral(" of 4 Pages"));
        // The star has to follow the new number, so the list must be read again after the start
        // page was changed.
        EXPECT_EQ(Control<QComboBox>(w, "cboSelectPage").currentText(),
                  QStringLiteral("*%1").arg(c.startAfter));
        EXPECT_TRUE(Control<QPushButton>(w, "cmdDeletePEs").isEnabled());
    }
    // These totals run over whole tables. A caption left behind by a deleted element, or an extra
    // row left behind by its caption, would make the two sides differ.
    EXPECT_EQ(Count(*Main(), QStringLiteral("tblCaption")), Count(*Main(), QStringLiteral("tblPageElement")));
    EXPECT_EQ(Count(*Main(), QStringLiteral("tblCaptionExtra")),
              Count(*Main(), QStringLiteral("tblCaption")));
}

TEST_F(DeletePagesToolTest, TheLastPageStaysAndGapsAreNotFilledByAnotherPage) {
    int32_t single = 0, gap = 0;
    Start([&](dao::Database& db, Filler& f) {
        single = PlainAlbum(f, QStringLiteral("Single"), 1, 1);
        gap = PlainAlbum(f, QStringLiteral("Gap"), 4, 0);
        // The page row is taken out directly, without the tool, so nothing is renumbered: Gap is
        // left with pages 1, 2 and 4.
        Exec(db, "DELETE FROM tblPage WHERE Ordinal = 3 AND AlbumID = " + QByteArray::number(gap));
        // A start album that is marked deleted: the first album by name opens.
        const int32_t gone = PlainAlbum(f, QStringLiteral("Aaa gone"), 2, 1, true);
        Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(gone));
    });
    frmRepairs* w = Tool();
    ASSERT_NE(w, nullptr);
    // Aaa gone would come first by name, but it is marked deleted and therefore not offered, so
    // Gap is next.
    EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").currentText(), QStringLiteral("Gap"));
    // No start page: the pages are listed with no star and none is chosen.
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboSelectPage")), (QStringList{"1", "2", "3"}));
    // Gap has start page 0, which matches no page. With no page chosen there are no elements to
    // list and nothing to delete.
    EXPECT_EQ(Control<QComboBox>(w, "cboSelectPage").currentIndex(), -1);
    EXPECT_EQ(Control<QListWidget>(w, "lstPageElements").count(), 0);
    EXPECT_FALSE(Control<QPushButton>(w, "cmdDeletePage").isEnabled());
    // Number 3 names no page: nothing of another page is offered and the page cannot be deleted.
    Choose(Control<QComboBox>(w, "cboSelectPage"), 3);
    EXPECT_EQ(Control<QListWidget>(w, "lstPageElements").count(), 0);
    EXPECT_FALSE(Control<QPushButton>(w, "cmdDeletePage").isEnabled());
    Choose(Control<QComboBox>(w, "cboSelectPage"), 1);
    // Page 2 moves into number 1. The page at 4 lies beyond the three listed numbers and keeps its
    // own, so the gap in front of it remains.
    Click(Control<QPushButton>(w, "cmdDeletePage"));
    EXPECT_EQ(Rows(*Main(),
                   QStringLiteral("SELECT Ordinal, BgRed FROM tblPage WHERE AlbumID = ?1 ORDER BY Ordinal"),
                   {qlonglong(gap)}),
              (QStringList{"Ordinal=1|BgRed=2", "Ordinal=4|BgRed=4"}));

    Choose(Control<QComboBox>(w, "cboSourceAlbum"), single);
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboSelectPage")), QStringList{"*1"});
    // An album must keep at least one page, so the button is off when only one is left.
    EXPECT_FALSE(Control<QPushButton>(w, "cmdDeletePage").isEnabled());
    // Its elements can still be deleted.
    Control<QListWidget>(w, "lstPageElements").item(0)->setSelected(true);
    Click(Control<QPushButton>(w, "cmdDeletePEs"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("1 Page Element(s) Deleted"));
    // Only the element goes; the page itself stays, as the page order below shows.
    EXPECT_EQ(ElementsOf(*Main(), single), 0);
    EXPECT_EQ(Control<QListWidget>(w, "lstPageElements").count(), 0);
    EXPECT_EQ(PageOrder(*Main(), single), QList<int>{1});
}

// The album is built row by row because the test needs several elements on one page, with gaps in
// their ZOrder values 1, 2, 5 and 9.
TEST_F(DeletePagesToolTest, DeletingChosenElementsKeepsTheOthersInOrder) {
    int32_t album = 0;
    Start([&](dao::Database& db, Filler& f) {
        album = f.Add(QStringLiteral("tblAlbum"),
                      {{"Name", QStringLiteral("Els")}, {"DefPageNumber", 1}, {"IsDeleted", false}});
        const int32_t page = f.Add(QStringLiteral("tblPage"), {{"AlbumID", album}, {"Ordinal", 1}});
        for (int z : {1, 2, 5, 9}) {
            const int32_t el =
                f.Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", z}, {"ElType", 2}});
            const int32_t cap = f.Add(QStringLiteral("tblCaption"),
                                      {{"PageElementID", el}, {"Text", QStringLiteral("z%1").arg(z)}});
            f.Add(QStringLiteral("tblCaptionExtra"), {{"CaptionID", cap}});
        }
        Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(album));
    });
    frmRepairs* w = Tool();
    ASSERT_NE(w, nullptr);
    // Without details every entry would read Caption; the texts make it possible to tell the four
    // apart.
    Click(Control<QCheckBox>(w, "chkDetails"));
    EXPECT_EQ(ListTexts(Control<QListWidget>(w, "lstPageElements")), (QStringList{"z1", "z2", "z5", "z9"}));
    // Nothing chosen: nothing deleted and nothing noted.
    Click(Control<QPushButton>(w, "cmdDeletePEs"));
    EXPECT_FALSE(Control<QPlainTextEdit>(w, "txtOut").isVisible());
    // Rows 1 and 3 count from 0, so these are z2 and z9, one from the middle and one from the end.
    // What remains is z1 and z5, whose ZOrder closes up from 1 and 5 to 1 and 2.
    Control<QListWidget>(w, "lstPageElements").item(1)->setSelected(true);
    Control<QListWidget>(w, "lstPageElements").item(3)->setSelected(true);
    Click(Control<QPushButton>(w, "cmdDeletePEs"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("2 Page Element(s) Deleted"));
    EXPECT_EQ(ListTexts(Control<QListWidget>(w, "lstPageElements")), (QStringList{"z1", "z5"}));
    EXPECT_EQ(
        Rows(*Main(), QStringLiteral("SELECT c.Text, e.ZOrder FROM tblPageElement e JOIN tblCaption c ON "
                                     "c.PageElementID = e.ID ORDER BY e.ZOrder")),
        (QStringList{"Text=z1|ZOrder=1", "Text=z5|ZOrder=2"}));
    // This counts the whole table, which works because no other caption exists in this database.
    // The two deleted captions must have taken their extra rows with them.
    EXPECT_EQ(Count(*Main(), QStringLiteral("tblCaptionExtra")), 2);
}

// Deleting page 2 of five moves 3 to 2, 4 to 3 and 5 to 4. The trigger refuses that last step,
// when most of the work is done, so all of it has to be undone.
TEST_F(DeletePagesToolTest, APageDeletionThatFailsPartWayLeavesTheAlbumAsItWas) {
    int32_t album = 0;
    Start([&](dao::Database& db, Filler& f) {
        album = PlainAlbum(f, QStringLiteral("Mine"), 5, 5);
        Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(album));
    });
    // The renumbering of the last page is refused, after the elements and the page went.
    Exec(*Main(),
         "CREATE TRIGGER refuse BEFORE UPDATE OF Ordinal ON tblPage WHEN NEW.Ordinal = 4 BEGIN SELECT "
         "RAISE(ABORT, 'refused'); END");
    // The counts are taken with the trigger already in place and before the tool opens, so any
    // difference later comes from the deletion.
    const auto before = Counts(*Main());
    frmRepairs* w = Tool();
    ASSERT_NE(w, nullptr);
    Choose(Control<QComboBox>(w, "cboSelectPage"), 2);
    EXPECT_TRUE(Ends([&] { w->cmdDeletePage_Click(); }));
    EXPECT_TRUE(Log().contains(QStringLiteral("refused")));
    EXPECT_EQ(Counts(*Main()), before);
    EXPECT_EQ(PageOrder(*Main(), album), (QList<int>{1, 2, 3, 4, 5}));
    // The start page was the page whose move was refused, so its number must still be 5.
    EXPECT_EQ(StartPage(*Main(), album), 5);
}

class UnDeleteToolTest : public UtilToolTest {
protected:
    frmUnAlbums* Tool() { return OpenTool<frmUnAlbums>("cmdUnDeleteAlbums"); }
    // Reads the deleted flag from the table itself, so the tests do not depend on what the tool's
    // own list shows.
    static QStringList Deleted(dao::Database& db) {
        QStringList names;
        dao::Statement q(db, "SELECT Name FROM tblAlbum WHERE IsDeleted <> 0 ORDER BY Name");
        while (q.Next()) names << q.Text(0);
        return names;
    }
};

TEST_F(UnDeleteToolTest, RestoresTheChosenAlbumsUnderTheNamesTheyHave) {
    Start([&](dao::Database&, Filler& f) {
        // The albums are added out of order on purpose of the check below, which expects the list
        // sorted by name. Live is not deleted and must not appear in it.
        for (const char* name : {"Zed (deleted 1)", "Alps (deleted 2)", "Moor (deleted 3)"})
            PlainAlbum(f, QString::fromLatin1(name), 1, 1, true);
        PlainAlbum(f, QStringLiteral("Live"), 1, 1);
    });
    frmUnAlbums* w = Tool();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tessaly UnDelete Albums"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtSourceMDB").text(), Folder() + QStringLiteral("/TYPhotoAlbum.mdb"));
    EXPECT_EQ(ListTexts(Control<QListWidget>(w, "lstAlbums")),
              (QStringList{"Alps (deleted 2)", "Moor (deleted 3)", "Zed (deleted 1)"}));
    EXPECT_FALSE(Control<QPlainTextEdit>(w, "txtOut").isVisible());

    // With nothing chosen the tool still writes a note, and all three albums stay deleted.
    Click(Control<QPushButton>(w, "cmdUnDelete"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("No Undeletetion(s) made"));
    EXPECT_EQ(Deleted(*Main()).size(), 3);

    // Chosen by clicks through the window.
    auto& albums = Control<QListWidget>(w, "lstAlbums");
    // The first row has to be in view, because the clicks below are aimed at the places where the
    // rows are drawn.
    albums.scrollToItem(albums.item(0));
    // The clicks go to the window at mapped positions and use no modifier key, so a plain click on
    // a second row must add it to the choice and not replace the first.
    for (int row : {0, 2})
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          albums.viewport()->mapTo(w, albums.visualItemRect(albums.item(row)).center()));
    ASSERT_EQ(albums.selectedItems().size(), 2);
    Click(Control<QPushButton>(w, "cmdUnDelete"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("2 Undeletetion(s) made"));
    // Rows 0 and 2 were Alps and Zed, so Moor is the one left. The restored albums keep the ending
    // in their names; only the flag changes.
    EXPECT_EQ(Deleted(*Main()), QStringList{QStringLiteral("Moor (deleted 3)")});
    EXPECT_EQ(ListTexts(Control<QListWidget>(w, "lstAlbums")),
              QStringList{QStringLiteral("Moor (deleted 3)")});
    EXPECT_TRUE(Control<QListWidget>(w, "lstAlbums").selectedItems().isEmpty());
    EXPECT_EQ(AlbumNames(*Main()),
              (QStringList{"Alps (deleted 2)", "Live", "Moor (deleted 3)", "My Album", "Zed (deleted 1)"}));
}

// Both albums are chosen, and the trigger refuses only Two. One comes before it by name and could
// be restored alone, so finding both still deleted shows that the restore is all or nothing.
TEST_F(UnDeleteToolTest, AFailurePartWayRestoresNone) {
    Start([&](dao::Database&, Filler& f) {
        PlainAlbum(f, QStringLiteral("One"), 1, 1, true);
        PlainAlbum(f, QStringLiteral("Two"), 1, 1, true);
    });
    Exec(*Main(),
         "CREATE TRIGGER refuse BEFORE UPDATE OF IsDeleted ON tblAlbum WHEN OLD.Name = 'Two' BEGIN SELECT "
         "RAISE(ABORT, 'refused'); END");
    frmUnAlbums* w = Tool();
    ASSERT_NE(w, nullptr);
    Control<QListWidget>(w, "lstAlbums").selectAll();
    EXPECT_TRUE(Ends([&] { w->cmdUnDelete_Click(); }));
    EXPECT_EQ(Deleted(*Main()), (QStringList{"One", "Two"}));
}

TEST_F(UnDeleteToolTest, WithoutTheMainDatabaseNothingCanBeRestored) {
    PutMaster();
    QFile bad(Folder() + QStringLiteral("/TYPhotoAlbum.mdb"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 4096 bytes of the letter x are not a database, so the main file exists but cannot be opened
    // as one.
    bad.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes out before the program tries to open the file.
    bad.close();
    // This test does not go through Start, so it registers the tools and runs U_Main itself.
    RegisterCopyTools();
    // A main file that cannot be opened must not end the program, since the tool still has to open
    // after it.
    ASSERT_FALSE(Ends([] { U_Main(); }));
    frmUnAlbums* w = Tool();
    ASSERT_NE(w, nullptr);
    // With no main database there is no path to show and no album to list, and the click must cope
    // with that and report that nothing was restored.
    EXPECT_TRUE(Control<QLineEdit>(w, "txtSourceMDB").text().isEmpty());
    EXPECT_EQ(Control<QListWidget>(w, "lstAlbums").count(), 0);
    Click(Control<QPushButton>(w, "cmdUnDelete"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("No Undeletetion(s) made"));
}
