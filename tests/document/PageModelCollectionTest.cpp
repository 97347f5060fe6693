// The page's element collection and editing against a real database: loading by z-order with the
// gaps closed, adding, duplicating, deleting and restacking elements, with the z-orders 1 to n
// checked in memory and in the rows after every operation; and a process killed in the middle of
// a multi-row change, which must leave the page as it was.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include "ForkedChild.h"
#include "PageModelTestSupport.h"
#include "platform/common/ErrorNumbers.h"
#include "platform/dao/DaoInternal.h"
#include "support/DocumentStandIns.h"

namespace {

// Blanks the z-order of one row. The seek and SetNull work through the same table cursor, so the
// seek decides which row is changed.
void SetNullZOrder(int32_t elementID) {
    tblPageElement::tblPageElementGoToID(elementID);
    SetNull(db::CursorOf(QStringLiteral("tblPageElement")), "ZOrder");
}

}  // namespace

TEST_F(PageModelTest, AlbumLoadsEveryPageStackedPictureCaptionPicture) {
    ASSERT_EQ(Album().PageCount(), 3);
    for (int32_t p = 1; p <= 3; ++p) {
        clsPage& page = Page(p);
        EXPECT_EQ(page.PageElementCount(), 3);
        EXPECT_TRUE(page.PageElementByZOrder(1)->IsPicture());
        EXPECT_TRUE(page.PageElementByZOrder(2)->IsCaption());
        EXPECT_TRUE(page.PageElementByZOrder(3)->IsPicture());
        EXPECT_EQ(page.PageElementByZOrder(2)->Caption()->Text(),
                  QStringLiteral("Caption of page %1").arg(p));
        ExpectStacked(page);
    }
}

// Stored z-orders as older data may hold them, and what a load makes of them (bottom first).
struct LoadCase {
    const char* name;
    std::vector<int32_t> stored;     // INT32_MIN: Null
    // For stored {0, 1, 3} the order is {1, 2, 0}: the row holding 1 stays at the bottom, the one
    // holding 3 moves down to 2, and the one parked at 0 comes on top as 3.
    std::vector<int> expectedOrder;  // indexes into stored, bottom first
};

TEST_F(PageModelTest, LoadClosesGapsAndTakesBackParkedAndUnstackedElementsOnTop) {
    // A Null is treated like a 0: in {2, Null, 1} the rows holding 1 and 2 keep their places and
    // the Null one becomes 3.
    const std::vector<LoadCase> cases = {
        {"gap", {1, 2, 5}, {0, 1, 2}},
        {"parked at 0", {1, 2, 0}, {0, 1, 2}},
        {"parked below a gap", {0, 1, 3}, {1, 2, 0}},
        {"null z-order", {2, INT32_MIN, 1}, {2, 0, 1}},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t page = tblPage::tblPageCreate(albumID, 4, true);
        std::vector<int32_t> ids;
        for (int32_t z : c.stored) {
            // A row is first made with a number, so 99 only fills the column until SetNullZOrder
            // blanks it.
            const int32_t id = AddCaptionRow(page, z == INT32_MIN ? 99 : z, QStringLiteral("c"), 800, 800);
            if (z == INT32_MIN) SetNullZOrder(id);
            ids.push_back(id);
        }
        clsPage loaded;
        loaded.Load(page);
        std::vector<int32_t> expected;
        // Turns the case's indexes into the IDs the rows got in this run, since Order() returns
        // IDs.
        for (int i : c.expectedOrder) expected.push_back(ids[size_t(i)]);
        EXPECT_EQ(Order(loaded), expected);
        // Looks at the rows too, so the load must have written the closed orders back and not just
        // numbered its own list.
        ExpectStacked(loaded);
        loaded.Delete();
    }
}

TEST_F(PageModelTest, PageWithoutZOrderOneLoadsEmptyAndKeepsItsRows) {
    const int32_t page = tblPage::tblPageCreate(albumID, 4, true);
    AddCaptionRow(page, 2, QStringLiteral("a"), 800, 800);
    AddCaptionRow(page, 3, QStringLiteral("b"), 800, 800);
    clsPage loaded;
    loaded.Load(page);
    // The load needs an element at 1 to start from: {1, 2, 5} above comes in whole, while {2, 3}
    // gives an empty page.
    EXPECT_EQ(loaded.PageElementCount(), 0);
    // Both rows are still there, so an empty page in memory does not mean that the page has no
    // stored elements.
    EXPECT_EQ(StoredZOrders(page).size(), 2u);
}

TEST_F(PageModelTest, AddPictureGoesOnTopWithWholePictureCropAndSharedSourceRow) {
    clsPage& page = Page(1);
    page.AddPageElement(1, 1500.f, 2500.f, wide_, QString());
    ASSERT_EQ(page.PageElementCount(), 4);
    clsPageElement* added = page.PageElementByZOrder(4);
    EXPECT_TRUE(added->IsPicture());
    EXPECT_GE(added->ClickerIndex(), 1);
    EXPECT_FALSE(added->IsSelected());
    clsImageClip* clip = added->ImageClip();
    EXPECT_EQ(clip->CropTop(), 0);
    EXPECT_EQ(clip->CropLeft(), 0);
    // 40 by 30 is the full size of the picture file, so the crop starts out as the whole picture.
    EXPECT_EQ(clip->CropWidth(), 40);
    EXPECT_EQ(clip->CropHeight(), 30);
    EXPECT_DOUBLE_EQ(clip->RenderLeft(), 1500);
    EXPECT_DOUBLE_EQ(clip->RenderTop(), 2500);
    // AddPageElement is given no width; a new picture gets 2880 twips, which is two inches.
    EXPECT_DOUBLE_EQ(clip->RenderWidth(), 2880);
    // The same file as the first picture of the page: one source image row for both.
    EXPECT_EQ(clip->SourceImageID(), page.PageElementByZOrder(1)->ImageClip()->SourceImageID());
    ExpectStacked(page);
}

TEST_F(PageModelTest, DuplicatePictureCopiesRowsAndFrame300TwipsOnAndLoadsThePicture) {
    clsPage& page = Page(2);
    clsPageElement* source = page.PageElementByZOrder(1);
    source->ImageClip()->LetFrameThickness(120);
    source->ImageClip()->LetFrameRed(10);
    source->ImageClip()->LetShapeNumber(5);
    source->LetBackgroundFlag(true);
    const int32_t newID = page.DuplicatePageElementByID(source->ID());
    ASSERT_EQ(page.PageElementCount(), 4);
    clsPageElement* copy = page.PageElementByZOrder(4);
    EXPECT_EQ(copy->ID(), newID);
    EXPECT_TRUE(copy->BackgroundFlag());
    tblPageElement::tblPageElementGoToID(newID);
    bool n = false;
    // The copy's row carries the mark as well, 1 + 100 = 101, so it would load as a background
    // element again.
    EXPECT_EQ(tblPageElement::tblPageElementGetElType(n), 101);
    // The shift of 300 twips in both directions keeps the copy from lying exactly over its source.
    EXPECT_DOUBLE_EQ(copy->PETop(), source->PETop() + 300);
    EXPECT_DOUBLE_EQ(copy->PELeft(), source->PELeft() + 300);
    EXPECT_DOUBLE_EQ(copy->ImageClip()->FrameThickness(), 120);
    EXPECT_EQ(copy->ImageClip()->FrameRed(), 10);
    EXPECT_EQ(copy->ImageClip()->ShapeNumber(), ErrNo::InvalidCall);
    EXPECT_EQ(copy->ImageClip()->CropWidth(), source->ImageClip()->CropWidth());
    // The picture is loaded as part of duplicating, so the copy can be shown without the page
    // being loaded again.
    EXPECT_TRUE(copy->ImageClip()->SourceImageIsLoaded());
    EXPECT_TRUE(copy->ImageClip()->SourceImageUsable());
    EXPECT_GT(copy->ImageClip()->ViewingPixWide(), 0);
    EXPECT_GE(copy->ClickerIndex(), 1);
    ExpectStacked(page);
}

TEST_F(PageModelTest, DeleteByIDRemovesContentRowsAndClosesTheGap) {
    clsPage& page = Page(1);
    // Gives the elements clickers, so that the deletion has one to free.
    page.InstallClickers();
    clsPageElement* middle = page.PageElementByZOrder(2);
    // The IDs and the clicker index are read before the deletion, because afterwards the page no
    // longer leads to the element.
    const int32_t id = middle->ID();
    const int32_t captionID = middle->Caption()->ID();
    const int32_t clicker = middle->ClickerIndex();
    const int32_t bottom = page.PageElementByZOrder(1)->ID();
    const int32_t top = page.PageElementByZOrder(3)->ID();
    page.DeletePageElementByID(id);
    EXPECT_EQ(Order(page), (std::vector<int32_t>{bottom, top}));
    EXPECT_FALSE(RowExists("tblPageElement", id));
    EXPECT_FALSE(RowExists("tblCaption", captionID));
    // Rows of tblCaptionExtra are found by the caption they belong to, so they are counted by
    // CaptionID and not looked up by an ID of their own.
    EXPECT_EQ(CountRows(QStringLiteral("tblCaptionExtra"), "CaptionID", captionID), 0);
    EXPECT_FALSE(document::PageHostStandIns().Clickers[clicker].InUse);
    ExpectStacked(page);

    // The picture keeps its source image row; its clip and frame go.
    clsPageElement* picture = page.PageElementByZOrder(1);
    const int32_t clipID = picture->ImageClip()->ID();
    const int32_t sourceID = picture->ImageClip()->SourceImageID();
    page.DeletePageElementByID(picture->ID());
    EXPECT_FALSE(RowExists("tblImageClip", clipID));
    EXPECT_EQ(CountRows(QStringLiteral("tblImageFrame"), "ImageClipID", clipID), 0);
    // Clips of the same file share one source image row, so deleting one clip must leave that row
    // for the others.
    EXPECT_TRUE(RowExists("tblSourceImage", sourceID));
    ExpectStacked(page);
}

TEST_F(PageModelTest, DeleteSelectionDeletesExactlyTheSelectedElements) {
    clsPage& page = Page(3);
    // With a fourth element the selection can be 1, 3 and 4, which has a gap and leaves one
    // element over to prove that nothing else was deleted.
    page.AddPageElement(1, 900.f, 900.f, tall_, QString());
    page.InstallClickers();
    const std::vector<int32_t> before = Order(page);
    page.PageElementByZOrder(1)->SelectIt();
    page.PageElementByZOrder(3)->SelectIt();
    page.PageElementByZOrder(4)->SelectIt();
    std::vector<int32_t> ids;
    EXPECT_EQ(page.SelectedIDArray(ids), 3);
    // Entry 0 is a filler and the IDs start at index 1, so the returned count of 3 goes with a
    // vector of four entries.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, before[0], before[2], before[3]}));
    // Each deletion closes the gap, so the selection has to be worked off by ID: once the bottom
    // element is gone, those at 3 and 4 stand at 2 and 3.
    page.DeleteSelectedElements();
    EXPECT_EQ(Order(page), (std::vector<int32_t>{before[1]}));
    ExpectStacked(page);
}

TEST_F(PageModelTest, ToTopAndToBottomRestackAndLeaveTheEndsAlone) {
    clsPage& page = Page(1);
    page.AddPageElement(1, 900.f, 900.f, tall_, QString());
    page.InstallClickers();
    const std::vector<int32_t> o = Order(page);  // a b c d
    // Looks the index up at the time of each call, by element ID, as the z-orders change with each
    // move.
    auto clicker = [&](int32_t id) { return page.PageElementByID(id)->ClickerIndex(); };

    // Elements above the moved one go down by one: a b c d becomes a c d b.
    page.ElementToTopByClickerIndex(clicker(o[1]));
    EXPECT_EQ(Order(page), (std::vector<int32_t>{o[0], o[2], o[3], o[1]}));
    ExpectStacked(page);
    // Elements below the moved one go up by one: a c d b becomes d a c b.
    page.ElementToBotByClickerIndex(clicker(o[3]));
    EXPECT_EQ(Order(page), (std::vector<int32_t>{o[3], o[0], o[2], o[1]}));
    ExpectStacked(page);

    // The top to the top and the bottom to the bottom write nothing.
    const auto rows = StoredZOrders(page.ID());
    page.ElementToTopByClickerIndex(clicker(o[1]));
    page.ElementToBotByClickerIndex(clicker(o[3]));
    EXPECT_EQ(StoredZOrders(page.ID()), rows);
    EXPECT_EQ(Order(page), (std::vector<int32_t>{o[3], o[0], o[2], o[1]}));
}

TEST_F(PageModelTest, MoveToXYWritesThePositionOfEitherKind) {
    clsPage& page = Page(1);
    page.InstallClickers();
    clsPageElement* picture = page.PageElementByZOrder(1);
    clsPageElement* caption = page.PageElementByZOrder(2);
    page.ElementToXYByClickerIndex(picture->ClickerIndex(), 2222, 3333);
    page.ElementToXYByClickerIndex(caption->ClickerIndex(), 1444, 1555);
    EXPECT_DOUBLE_EQ(picture->PELeft(), 2222);
    EXPECT_DOUBLE_EQ(picture->PETop(), 3333);
    EXPECT_DOUBLE_EQ(caption->PELeft(), 1444);
    EXPECT_DOUBLE_EQ(caption->PETop(), 1555);
    // A picture's position is stored in its clip's row and not in the element's, so the check
    // reads tblImageClip.
    tblImageClip::tblImageClipGoToID(picture->ImageClip()->ID());
    bool n = false;
    EXPECT_DOUBLE_EQ(tblImageClip::tblImageClipGetRenderLeft(n), 2222);
    ExpectStacked(page);
}

TEST_F(PageModelTest, DetachAndAppendMovesAnElementToAnotherPageKeepingItsRows) {
    clsPage& from = Page(1);
    clsPage& to = Page(2);
    from.InstallClickers();
    clsPageElement* e = from.PageElementByZOrder(1);
    const int32_t id = e->ID();
    const int32_t clipID = e->ImageClip()->ID();
    const int32_t clicker = e->ClickerIndex();
    from.DetachPageElement(id);
    EXPECT_EQ(from.PageElementCount(), 2);
    EXPECT_FALSE(document::PageHostStandIns().Clickers[clicker].InUse);
    tblPageElement::tblPageElementGoToID(id);
    bool n = false;
    // A detached row is parked, not deleted: page -1 and z-order 0 take it off the page, while its
    // content rows stay for AppendPageElement to pick up by ID.
    EXPECT_EQ(tblPageElement::tblPageElementGetPageID(n), -1);
    EXPECT_EQ(tblPageElement::tblPageElementGetZOrder(n), 0);
    ExpectStacked(from);

    to.AppendPageElement(id);
    ASSERT_EQ(to.PageElementCount(), 4);
    clsPageElement* moved = to.PageElementByZOrder(4);
    EXPECT_EQ(moved->ID(), id);
    EXPECT_EQ(moved->PageID(), to.ID());
    EXPECT_EQ(moved->ImageClip()->ID(), clipID);
    // Appending gives no clicker, unlike AddPageElement, so one has to be installed before the
    // element can be reached by clicker index.
    EXPECT_EQ(moved->ClickerIndex(), 0);
    ExpectStacked(to);
}

TEST_F(PageModelTest, LookupsOfElementsNotOnThePageAreFatal) {
    clsPage& page = Page(1);
    // 0 and 4 lie just outside the valid range of 1 to 3 for a page of three elements.
    ExpectReported([&] { page.PageElementByZOrder(0); }, ErrNo::SubscriptOutOfRange, QString(), QString(),
                   QStringLiteral("clsPage.PageElement"));
    ExpectReported([&] { page.PageElementByZOrder(4); }, ErrNo::SubscriptOutOfRange, QString(), QString(),
                   QStringLiteral("clsPage.PageElement"));
    // Lookup by ID fails with -1 and a message of its own, but reports the same source name as
    // lookup by z-order; only the number and the text tell them apart.
    ExpectReported([&] { page.PageElementByID(17000); }, -1, QStringLiteral("ID 17000 not found"),
                   QStringLiteral("clsPage.PageElement"), QStringLiteral("clsPage.PageElement"));
    ExpectReported([&] { page.DeletePageElementByID(17000); }, -1, QStringLiteral("ID 17000 not found"),
                   QStringLiteral("clsPage.DeletePageElementByID"),
                   QStringLiteral("clsPage.DeletePageElementByID"));
    ExpectReported([&] { page.ElementToTopByClickerIndex(55); }, -1,
                   QStringLiteral("Clicker Index 55 not found"),
                   QStringLiteral("clsPage.ElementToTopByClickerIndex"),
                   QStringLiteral("clsPage.ElementToTopByClickerIndex"));
    // DetachPageElement reports under the name clsPage.CutPageElement, which is the one to search
    // for when such a report turns up.
    ExpectReported([&] { page.DetachPageElement(17000); }, -1, QStringLiteral("ID 17000 not found"),
                   QStringLiteral("clsPage.CutPageElement"), QStringLiteral("clsPage.CutPageElement"));
}

TEST_F(PageModelTest, DeletingThePageRemovesElementsContentAndRow) {
    clsPage& page = Page(2);
    // The clip IDs are collected first, since the page has no elements left to ask once it is
    // deleted.
    std::vector<int32_t> clips;
    for (int32_t i = 1; i <= 3; ++i)
        if (page.PageElementByZOrder(i)->IsPicture())
            clips.push_back(page.PageElementByZOrder(i)->ImageClip()->ID());
    const int32_t id = page.ID();
    page.Delete();
    EXPECT_EQ(page.PageElementCount(), 0);
    EXPECT_TRUE(StoredZOrders(id).empty());
    EXPECT_FALSE(RowExists("tblPage", id));
    for (int32_t clip : clips) EXPECT_FALSE(RowExists("tblImageClip", clip));
}

// An error in the middle of a multi-row change leaves every row as it was.
TEST_F(PageModelTest, AnErrorPartWayRollsTheWholeChangeBack) {
    clsPage& page = Page(1);
    page.InstallClickers();
    // The top element's row disappears behind the page's back: the move of the bottom element to
    // the top parks it and shifts the middle one, then fails on the missing row.
    const int32_t top = page.PageElementByZOrder(3)->ID();
    tblPageElement::tblPageElementDeleteByID(top);
    // Taken after the top row is gone, so the state to come back to is two rows.
    const auto rows = StoredZOrders(page.ID());
    ASSERT_EQ(rows.size(), 2u);
    const int32_t clicker = page.PageElementByZOrder(1)->ClickerIndex();
    ExpectReport([&] { page.ElementToTopByClickerIndex(clicker); });
    ClearReport();
    // Without the rollback the bottom row would be left parked at 0 and the middle one shifted
    // from 2 to 1.
    EXPECT_EQ(StoredZOrders(page.ID()), rows);
}

// A process killed in the middle of a multi-row change of a page: the page loads afterwards with
// its elements at 1 to n, all of them there.
struct KillCase {
    const char* name;
    // Counts inserted, updated and deleted rows alike. It must not exceed the number of writes the
    // change makes, or the child gets to its end and the case fails.
    int writesBeforeKill;
    // Takes the page as an argument because the child loads its own after the fork.
    std::function<void(clsPage&)> change;
};

TEST_F(PageModelTest, AKillPartWayLeavesThePageAsItWas) {
    // Each number falls inside its change. CaptionsToTop, for one, writes every z-order twice, six
    // writes for three elements, so the third comes halfway.
    const std::vector<KillCase> cases = {
        {"to top", 2,
         [](clsPage& p) { p.ElementToTopByClickerIndex(p.PageElementByZOrder(1)->ClickerIndex()); }},
        {"to bottom", 2,
         [](clsPage& p) { p.ElementToBotByClickerIndex(p.PageElementByZOrder(3)->ClickerIndex()); }},
        {"delete", 4, [](clsPage& p) { p.DeletePageElementByID(p.PageElementByZOrder(1)->ID()); }},
        {"captions to top", 3, [](clsPage& p) { p.CaptionsToTop(); }},
        {"duplicate", 3, [](clsPage& p) { p.DuplicatePageElementByID(p.PageElementByZOrder(1)->ID()); }},
        {"delete page", 3, [](clsPage& p) { p.Delete(); }},
    };
    const QString path = database->Path();
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The same page serves every case, which works because each kill has to leave its three
        // rows as they were.
        const int32_t pageID = pageIDs[0];
        const auto before = StoredZOrders(pageID);
        ASSERT_EQ(before.size(), 3u);
        // The child works on its own connection: this one closes first.
        document::CurrentAlbum.reset();
        Globals::FatalError = true;
        // The cursors are ended before the close, since they work on the connection that is about
        // to go.
        for (const QString& t : database->TableNames()) db::Finit(db::CursorOf(t), QString());
        Globals::Reset();
        // SQLite does not allow a connection opened before a fork to be used in the child, so none
        // may be open at that point.
        database->Close();
        database.reset();

        const pid_t child = testsupport::ForkChild();
        ASSERT_GE(child, 0);
        // This branch ends in the kill or in _exit and never returns, so the child cannot run on
        // into the remaining cases.
        if (child == 0) {
            auto own = dao::Database::Open(path, true, false, dao::DatabaseKey());
            OpenCursors(*own);
            dao::Database* raw = own.get();
            store.database = raw;
            clsPage page;
            page.Load(pageID);
            // The two restacking cases find their element by clicker index, so the clickers must
            // be there before the change runs.
            page.InstallClickers();
            // Killed at the n-th row written inside the change.
            static int writes = 0;
            // The hook is a C function pointer, which a lambda can become only without captures,
            // so the counter and its limit are static.
            static int limit = 0;
            writes = 0;
            limit = c.writesBeforeKill;
            // Installed after the page is loaded and has its clickers, so that only writes of the
            // change itself are counted.
            sqlite3_update_hook(
                dao::detail::RawHandle(*own),
                [](void*, int, const char*, const char*, sqlite3_int64) {
                    // SIGKILL cannot be caught: no destructor and no rollback code runs, and the
                    // database file is left as an interrupted program would leave it. With a limit
                    // of 2, one row has been written and the second is in progress.
                    if (++writes >= limit) raise(SIGKILL);
                },
                nullptr);
            c.change(page);
            // _exit skips exit handlers and static destructors, which belong to the parent's test
            // run.
            _exit(3);  // the change finished before the kill: not what the case wants
        }
        const std::optional<int> status = testsupport::WaitForChild(
            child, "the page change killed at its write", testsupport::ChildDeadline());
        ASSERT_TRUE(status);
        // A child that finished its change exits with 3 instead of dying by the signal, and fails
        // here.
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << "status " << *status;

        // SQLite undoes the unfinished transaction when the file is next used, so this connection
        // should see the state from before the change.
        database = dao::Database::Open(path, true, false, dao::DatabaseKey());
        OpenCursors(*database);
        // Compared before the page is loaded, because a load closes gaps and takes parked elements
        // back, which would hide a half-done change.
        EXPECT_EQ(StoredZOrders(pageID), before);
        EXPECT_TRUE(RowExists("tblPage", pageID));
        clsPage page;
        page.Load(pageID);
        EXPECT_EQ(page.PageElementCount(), 3);
        ExpectStacked(page);
        // The album was let go before the fork; it is loaded again so that the next case starts
        // like the first.
        LoadAlbum();
    }
}
