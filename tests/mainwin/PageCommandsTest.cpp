// The main window's page commands on albums in the database: deleting the page shown and the
// blank pages, inserting pages, deleting the selection with and without the question, the
// captions brought to the top, and the locked-page overlay's offer to unlock.

#include "EditingFixture.h"
#include "src/core/modCommon.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using editing_fixture::ConfirmAnswerer;
using editing_fixture::StoredPages;

// Runs the page commands on albums made for the purpose and compares what the database holds
// afterwards with what the window shows. LoadAlbum makes an album, opens the window on it and
// remembers its ID in albumID, which PageIDs then reads, so it has to come first. The usual course
// is to note the page IDs, run one command, and read the stored album again for IDs, ordinals and
// elements. Tests that go through a table of cases unload the window at the end of each round, so
// that the next case opens its own album.
class PageCommandsTest : public EditingTest {
protected:
    // An album of n blank pages, loaded on the ordinal given; pages listed in blankless get a caption.
    mainwin::frmMain& LoadAlbum(int32_t pages, int32_t showOrdinal, std::vector<int32_t> withCaption = {}) {
        albumID = MakeAlbum(QStringLiteral("Commands"), pages);
        mainwin::frmMain& w = Load(albumID);
        for (const int32_t ordinal : withCaption) {
            // The caption goes onto the page being shown, so each listed page is brought up before
            // its caption is added.
            w.SetPagePlus(ordinal);
            w.AddCaption(QStringLiteral("on page ") + QString::number(ordinal), 20, 20);
        }
        // Comes last because adding captions has changed the page shown; the command under test
        // must start from the requested one.
        w.SetPagePlus(showOrdinal);
        return w;
    }
    // Loads the album anew from the database on every call, so the result is the stored state
    // rather than the window's. The page with ordinal n is at index n - 1.
    std::vector<int32_t> PageIDs() const {
        std::vector<int32_t> ids;
        for (const auto& p : StoredPages(albumID)) ids.push_back(p.ID);
        return ids;
    }
    static void ExpectOrdinalsInOrder(int32_t albumID) {
        const auto pages = StoredPages(albumID);
        // Ordinals must run 1, 2, 3 and so on without gaps or duplicates after every insertion or
        // deletion.
        for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].Ordinal, int32_t(i) + 1);
    }
    int32_t albumID = 0;
};

TEST_F(PageCommandsTest, DeletingThePageShownShowsTheOneThatFollowedItOrTheNewLastPage) {
    // Deleting page 3 of 5 moves old page 4 down to ordinal 3, which is then shown. Deleting page
    // 5 of 5 leaves nothing behind it, so the new last page, 4, is shown.
    const struct { int32_t pages, current, shownAfter; } cases[] = {{5, 3, 3}, {5, 5, 4}, {2, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " of " << c.pages);
        mainwin::frmMain& w = LoadAlbum(c.pages, c.current);
        std::vector<int32_t> before = PageIDs();
        int notices = 0;
        mainwin_fixture::ToolPanelsDouble panels;
        panels.onNotifyAlbumChange = [&] { ++notices; };
        // Has to exist before the command runs: the dialog is modal, and the answerer's timer
        // presses the button from within the dialog's own event loop.
        ConfirmAnswerer yes(true);
        w.DeleteCurrentPage();
        EXPECT_EQ(yes.Asked(), 1);
        before.erase(before.begin() + (c.current - 1));
        EXPECT_EQ(PageIDs(), before);
        ExpectOrdinalsInOrder(albumID);
        EXPECT_EQ(Album().PageCount(), c.pages - 1);
        EXPECT_EQ(w.CurrentPage()->Ordinal(), c.shownAfter);
        // The erased list gives the expected page directly. For page 3 of 5 it holds old pages 1,
        // 2, 4 and 5, and index 2 is old page 4.
        EXPECT_EQ(w.CurrentPage()->ID(), before[size_t(c.shownAfter - 1)]);
        EXPECT_EQ(notices, 1);
        EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
        EXPECT_TRUE(w.isVisible());
        mainwin::UnloadMainWindow();
    }
}

TEST_F(PageCommandsTest, TheOnlyPageIsNotDeletedAndADeclinedQuestionKeepsThePage) {
    mainwin::frmMain& w = LoadAlbum(1, 1);
    {
        // Confined to this block so that its timer is gone before the declining answerer below is
        // made; two alive together would compete for the same dialog.
        ConfirmAnswerer yes(true);
        w.DeleteCurrentPage();
        // The refusal comes before the question, so the user is not asked to confirm something
        // that cannot happen.
        EXPECT_EQ(yes.Asked(), 0);
    }
    EXPECT_EQ(Shown(), std::vector<QString>{QStringLiteral("You may not delete the only Page in an Album.")});
    EXPECT_EQ(messages.Shown().size(), 0u);

    // Ordinal 2 is one past the end of a one-page album, so this appends two pages. With three
    // pages the refusal no longer applies and the question is reached.
    w.AddNewPages(2, 2);
    const std::vector<int32_t> ids = PageIDs();
    ConfirmAnswerer no(false);
    w.DeleteCurrentPage();
    EXPECT_EQ(no.Asked(), 1);
    EXPECT_EQ(PageIDs(), ids);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(PageCommandsTest, BlankPagesAreDeletedHighestFirstAndPageOneAlwaysStays) {
    // An album with no captions keeps old page 1, since one page must remain. With a caption on
    // page 2 only, the blank page 1 goes as well and old page 2 is all that is left.
    const struct {
        int32_t pages;
        std::vector<int32_t> withCaption;
        std::vector<int32_t> remaining;  // old ordinals of the pages left
    } cases[] = {
        {5, {}, {1}}, {5, {1, 3, 5}, {1, 3, 5}}, {3, {2}, {2}}, {1, {}, {1}}, {3, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages");
        mainwin::frmMain& w = LoadAlbum(c.pages, c.pages, c.withCaption);
        const std::vector<int32_t> before = PageIDs();
        // No answerer is set up here: the command is expected to finish without a confirmation
        // dialog.
        w.DeleteBlankPages();
        std::vector<int32_t> expected;
        for (const int32_t old : c.remaining) expected.push_back(before[size_t(old - 1)]);
        EXPECT_EQ(PageIDs(), expected);
        ExpectOrdinalsInOrder(albumID);
        EXPECT_EQ(Album().PageCount(), int32_t(expected.size()));
        // Where nothing was deleted, as with one page or captions on all three, the page shown is
        // left unchecked; after a deletion the window must be on the first page.
        if (expected.size() != before.size()) {
            EXPECT_EQ(w.CurrentPage()->Ordinal(), 1);
        }
        EXPECT_TRUE(Shown().empty());
        EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
        mainwin::UnloadMainWindow();
    }
}

TEST_F(PageCommandsTest, InsertedPagesGoBeforeThePageAtTheStartOrdinal) {
    for (const bool goToNewPage : {true, false}) {
        SCOPED_TRACE(goToNewPage ? "going to the new page" : "staying");
        Settings::UniqueInfo->LetGoToNewPage(goToNewPage);
        mainwin::frmMain& w = LoadAlbum(6, 3);
        const std::vector<int32_t> before = PageIDs();
        const int32_t shownBefore = w.CurrentPage()->ID();
        int notices = 0;
        mainwin_fixture::ToolPanelsDouble panels;
        panels.onNotifyAlbumChange = [&] { ++notices; };
        // Five pages inserted at ordinal 4 of six: old pages 1 to 3 keep indexes 0 to 2, the new
        // ones take 3 to 7, and old pages 4 to 6 move to 8 to 10.
        w.AddNewPages(4, 5);
        const std::vector<int32_t> after = PageIDs();
        ASSERT_EQ(after.size(), 11u);
        ExpectOrdinalsInOrder(albumID);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(after[size_t(i)], before[size_t(i)]);
        for (int i = 3; i < 6; ++i) EXPECT_EQ(after[size_t(i + 5)], before[size_t(i)]);
        for (int i = 3; i < 8; ++i)
            EXPECT_TRUE(std::find(before.begin(), before.end(), after[size_t(i)]) == before.end());
        EXPECT_EQ(notices, 1);
        if (goToNewPage) {
            EXPECT_EQ(w.CurrentPage()->Ordinal(), 4);
            EXPECT_EQ(w.CurrentPage()->ID(), after[3]);
        } else {
            // The page shown, 3, lies before the insertion point, so both its ID and its ordinal
            // stay the same.
            EXPECT_EQ(w.CurrentPage()->ID(), shownBefore);
            EXPECT_EQ(w.CurrentPage()->Ordinal(), 3);
        }
        // The tab strip numbers the new album: its last page-number tab shows the last page
        // that fits, and the current page's tab is selected.
        const int32_t tabs = Control<mainwin::PageTabStrip>(w, "SSPage").Tabs();
        // Four tabs besides the numbered ones, two on either side, so numbers start at tab index
        // 2. If all eleven pages fit there are 15 tabs; the last number is at index 12 and reads 1
        // + 15 - 5 = 11.
        EXPECT_EQ(tabs, std::min<int32_t>(11, w.PageTabCount()) + 4);
        EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").Tab(),
                  w.CurrentPage()->Ordinal() - w.FirstTabPage() + 2);
        EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").TabCaption(tabs - 3),
                  QString::number(w.FirstTabPage() + tabs - 5));
        mainwin::UnloadMainWindow();
    }
}

TEST_F(PageCommandsTest, InsertingNoPagesStillShowsTheStartPageAndTellsTheAlbumPanel) {
    mainwin::frmMain& w = LoadAlbum(3, 1);
    int notices = 0;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onNotifyAlbumChange = [&] { ++notices; };
    const std::vector<int32_t> before = PageIDs();
    // A count of zero creates nothing, yet the window still moves from page 1 to the start
    // ordinal, with the go-to-new-page setting switched on by the fixture.
    w.AddNewPages(2, 0);
    EXPECT_EQ(PageIDs(), before);
    EXPECT_EQ(w.CurrentPage()->Ordinal(), 2);
    EXPECT_EQ(notices, 1);
}

TEST_F(PageCommandsTest, DeletingTheSelectionAsksOnlyForSeveralElementsWhenTheSettingSaysSo) {
    // The question needs both two or more selected elements and the setting. A single element goes
    // unasked even with the setting on, and an empty selection does nothing.
    const struct {
        int selected;
        bool confMultiDel;
        bool confirm;
        int asked;
        bool deleted;
    } cases[] = {
        {0, true, true, 0, false}, {1, true, false, 0, true},  {2, true, false, 1, false},
        {2, true, true, 1, true},  {2, false, false, 0, true}, {3, true, true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << " selected, question " << c.confMultiDel);
        Settings::UniqueInfo->LetConfMultiDel(c.confMultiDel);
        mainwin::frmMain& w = LoadAlbum(1, 1);
        for (int i = 0; i < 4; ++i) w.AddCaption(QStringLiteral("c") + QString::number(i), 10 + 5 * i, 10);
        clsPage& page = *w.CurrentPage();
        std::vector<int32_t> kept;
        for (int32_t z = 1; z <= 4; ++z) {
            clsPageElement* e = page.PageElementByZOrder(z);
            // Selects from the bottom of the stack upwards, so the survivors are the upper
            // elements and must be renumbered. With two deleted, old z-orders 3 and 4 become 1 and
            // 2.
            if (z <= c.selected)
                e->SelectIt();
            else
                kept.push_back(e->ID());
        }
        // Taken after adding and selecting the captions, so that only repaints caused by the
        // deletion count.
        int32_t passes = drawing.Passes();
        ConfirmAnswerer answer(c.confirm);
        w.DeleteAllSelected();
        EXPECT_EQ(answer.Asked(), c.asked);
        const auto stored = StoredPages(albumID);
        if (c.deleted) {
            EXPECT_EQ(stored[0].Elements, kept);
            for (size_t i = 0; i < stored[0].ZOrders.size(); ++i)
                EXPECT_EQ(stored[0].ZOrders[i], int32_t(i) + 1);
            EXPECT_GT(drawing.Passes(), passes);
        } else {
            EXPECT_EQ(stored[0].Elements.size(), 4u);
            // A declined question or an empty selection must not cost a repaint.
            EXPECT_EQ(drawing.Passes(), passes);
        }
        EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
        mainwin::UnloadMainWindow();
    }
}

TEST_F(PageCommandsTest, CaptionsToTopKeepsEachGroupsOrder) {
    mainwin::frmMain& w = LoadAlbum(1, 1);
    const QString picture = Picture(QStringLiteral("p.png"));
    // Bottom to top: caption A, picture 1, caption B, picture 2.
    w.AddCaption(QStringLiteral("A"), 10, 10);
    w.CurrentPage()->AddPageElement(1, 1000, 1000, picture, QString());
    w.AddCaption(QStringLiteral("B"), 30, 30);
    w.CurrentPage()->AddPageElement(1, 2000, 2000, picture, QString());
    const auto before = StoredPages(albumID)[0].Elements;
    const int32_t passes = drawing.Passes();
    w.CaptionsToTop();
    // The command restacks the elements in the database but leaves repainting to its caller.
    EXPECT_EQ(drawing.Passes(), passes);
    const auto after = StoredPages(albumID)[0];
    // The pictures, second and fourth before, come first and the captions, first and third before,
    // follow. Within each group the lower element stays lower.
    EXPECT_EQ(after.Elements, (std::vector<int32_t>{before[1], before[3], before[0], before[2]}));
    EXPECT_EQ(after.ZOrders, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(PageCommandsTest, ClickingTheLockedOverlayOffersToUnlockThePage) {
    mainwin::frmMain& w = LoadAlbum(2, 2);
    w.LockPage();
    ASSERT_TRUE(Control<QLabel>(w, "lblLocked").isVisible());
    const QPoint centre = Control<QLabel>(w, "lblLocked").geometry().center();
    // No has to come first: it leaves the page locked and the overlay in place for the second
    // click, whereas Yes removes it.
    for (const int answer : {int(ui::vbNo), int(ui::vbYes)}) {
        // Queued before the click, because the message box takes its answer while the click is
        // still being handled.
        messages.QueueAnswer(answer);
        ClickAt(w, centre);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Text,
                  QStringLiteral("This Page is Locked. Would you like to unlock it?"));
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbYesNo | ui::vbSystemModal);
        messages.Clear();
        const bool unlocked = answer == ui::vbYes;
        EXPECT_EQ(w.CurrentPage()->Locked(), !unlocked);
        EXPECT_EQ(Control<QLabel>(w, "lblLocked").isVisible(), !unlocked);
        // The lock is checked on a page loaded afresh too, since unlocking must reach the database
        // as well as the window.
        clsPage stored;
        stored.Load(w.CurrentPage()->ID());
        EXPECT_EQ(stored.Locked(), !unlocked);
    }
    // One beep for each of the two questions, whatever the answer.
    EXPECT_EQ(beeps, 2);
    // A right click on the overlay is no click.
    w.LockPage();
    ClickAt(w, centre, Qt::RightButton);
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
