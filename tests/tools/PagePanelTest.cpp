// The page panel on the real album database: every command through its button, the check boxes
// and the colour button, the selection group, and what the panel shows of the current page.

#include "ToolsFixture.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/frmSmallNumIn.h"
#include "src/tools/ctlMarkUnMark.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using tools::ctlMarkUnMark;

class PagePanelTest : public ToolWindowTest {
protected:
    void SetUp() override {
        ToolWindowTest::SetUp();
        // F3 brings the page panel to the front; the tests click its painted buttons, so it has to
        // be showing.
        Key(Qt::Key_F3);
        // Several tests compare the whole list of calls, so anything recorded while the window was
        // set up has to go first.
        main.calls.clear();
    }
    // The stored page row of the current page.
    static std::unique_ptr<clsPage> StoredPage(int32_t id) {
        // Loading into a new object reads the row itself. Looking at CurrentPage() instead would
        // pass even if a change never left memory.
        auto page = std::make_unique<clsPage>();
        page->Load(id);
        return page;
    }
    // Answers the page number dialog by typing the text (cancelled when null).
    std::function<void(QDialog&)> AnswerPage(const char* typed) {
        // The lambda keeps only the pointer, so the text must outlive the dialog; the string
        // literals used here do. Null and "" differ: null presses Escape, while "" types nothing
        // and accepts the dialog with Return.
        return [typed](QDialog& w) {
            if (!typed) {
                Key(w, Qt::Key_Escape);
                return;
            }
            Type(w, QLatin1String(typed));
            Key(w, Qt::Key_Return);
        };
    }
    // Reads the album afresh and returns the ordinal in each page's row, in page order. Rows
    // numbered without gaps or repeats give 1, 2, 3 and so on up to the page count.
    std::vector<int32_t> StoredOrdinals() {
        std::vector<int32_t> ordinals;
        auto album = std::make_unique<clsAlbum>();
        album->Load(albumID);
        for (int p = 1; p <= album->PageCount(); ++p)
            ordinals.push_back(StoredPage(album->PageByOrdinal(p)->ID())->Ordinal());
        return ordinals;
    }
};

TEST_F(PagePanelTest, ShowsTheCurrentPageAndTheSettingsWithoutWritingThem) {
    EXPECT_TRUE(PagePanel()->isVisible());
    EXPECT_TRUE(PagePanel()->LockShown());
    EXPECT_FALSE(PagePanel()->UnlockShown());
    EXPECT_TRUE(PagePanel()->PortraitPressed());
    EXPECT_FALSE(PagePanel()->LandscapePressed());
    EXPECT_EQ(PagePanel()->DefPortraitPressed(), Settings::UniqueInfo->DefPortrait());
    EXPECT_EQ(Control<QCheckBox>(PagePanel(), "chkGoToNewPage").isChecked(),
              Settings::UniqueInfo->GoToNewPage());
    EXPECT_EQ(Control<QCheckBox>(PagePanel(), "chkUseAlbumBg").isChecked(),
              CurrentPage().UseAlbumBackground());
    // The colour button is enabled exactly when the page does not take the album's background, so
    // it is compared with the negated flag.
    EXPECT_EQ(Control<ctlPushButtonColor>(PagePanel(), "cpbucBackGround").Enabled(),
              !CurrentPage().UseAlbumBackground());
    EXPECT_EQ(Control<tools::ctlMarkUnMark>(PagePanel(), "cMuM").geometry(), QRect(318, 76, 68, 64));
    EXPECT_EQ(Control<QLabel>(PagePanel(), "lblSelectPrompt").pos(), QPoint(332, 61));
    EXPECT_EQ(PagePanel()->lngLastJpegQuality, -1);
    EXPECT_EQ(PagePanel()->lngLastImageWidth, -1);

    // A locked landscape page on its own colour, shown by the main window: the panel follows
    // and the page row stays as it was.
    CurrentPage().LetLocked(true);
    CurrentPage().LetIsPortrait(false);
    // Toggled rather than set to a fixed value, so the panel has something to follow whichever way
    // the page started.
    CurrentPage().LetUseAlbumBackground(!CurrentPage().UseAlbumBackground());
    const bool useAlbum = CurrentPage().UseAlbumBackground();
    PagePanel()->SetPage();
    EXPECT_TRUE(PagePanel()->UnlockShown());
    EXPECT_FALSE(PagePanel()->LockShown());
    EXPECT_TRUE(PagePanel()->LandscapePressed());
    EXPECT_EQ(Control<QCheckBox>(PagePanel(), "chkUseAlbumBg").isChecked(), useAlbum);
    // The row must hold the toggled value. If SetPage filling in the check box counted as a click,
    // the flag would be flipped back and this would fail.
    EXPECT_EQ(StoredPage(CurrentPage().ID())->UseAlbumBackground(), useAlbum);
    EXPECT_TRUE(main.calls.empty());
}

// The cases build on each other and must stay in this order: the album starts with 3 pages and
// grows to 4, then 9, then 10. The recorded call names the first new ordinal and the number of
// pages, so five pages after page 4 read "AddNewPages 5 5".
TEST_F(PagePanelTest, InsertsOneOrFivePagesAfterTheCurrentOne) {
    const struct {
        int32_t from;
        ui::ClickLabel* (*button)();
        bool goToNew;
        const char* call;
        // With goToNew off the page shown stays at from; with it on, the first inserted page, from
        // + 1, is shown.
        int32_t shownAfter;
        int32_t pagesAfter;
    } cases[] = {
        {1, [] { return &Control<ui::ClickLabel>(PagePanel(), "lblInsert1Click"); }, false, "AddNewPages 2 1",
         1, 4},
        {4, [] { return &Control<ui::ClickLabel>(PagePanel(), "lblInsert5Click"); }, true, "AddNewPages 5 5",
         5, 9},
        {2, [] { return &Control<ui::ClickLabel>(PagePanel(), "lblInsert1Click"); }, true, "AddNewPages 3 1",
         3, 10},
    };
    const int32_t firstPageID = Album().PageByOrdinal(1)->ID();
    for (const auto& c : cases) {
        main.currentOrdinal = c.from;
        Settings::UniqueInfo->LetGoToNewPage(c.goToNew);
        main.calls.clear();
        ClickPainted(c.button());
        // Stops the test here when nothing was recorded, since the next line reads element 0. Only
        // that first call is compared; later ones may follow it.
        ASSERT_FALSE(main.calls.empty());
        EXPECT_EQ(main.calls[0], QLatin1String(c.call));
        EXPECT_EQ(main.currentOrdinal, c.shownAfter) << c.call;
        EXPECT_EQ(Album().PageCount(), c.pagesAfter);
        EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblPageCount").text(),
                  QStringLiteral("(%1 pages)").arg(c.pagesAfter));
    }
    // Pages go in after the current one, so even the insertion at page 1 must leave the first page
    // in place.
    EXPECT_EQ(Album().PageByOrdinal(1)->ID(), firstPageID);
    // Pages behind an insertion have to be renumbered in their rows as well; ten pages must read 1
    // to 10.
    std::vector<int32_t> expected(10);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(StoredOrdinals(), expected);
}

// The album has 3 pages, so 99 becomes 3 and 0 becomes 1. The order of the cases matters: the
// empty entry also means page 1 but does nothing because page 1 is showing, whereas the typed "0"
// comes after the jump to page 3 and therefore does move.
TEST_F(PagePanelTest, GoToPageClampsTheNumberAndSkipsThePageShown) {
    const struct {
        const char* typed;
        const char* call;  // null: nothing happens
    } cases[] = {
        {nullptr, nullptr},  // cancelled
        {"", nullptr},       // empty reads 0, that is page 1, the page shown
        {"2", "SetPagePlus 2"}, {"99", "SetPagePlus 3"}, {"0", "SetPagePlus 1"},
    };
    for (const auto& c : cases) {
        main.calls.clear();
        // The answer is queued before the click because the dialog has to be answered while the
        // click is still being handled.
        OnEachShowing({AnswerPage(c.typed)});
        ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblGoToPageClick"));
        // Proves the dialog really opened and used its answer. Without this, the cases that expect
        // no call would also pass if the button were dead.
        EXPECT_EQ(StepsLeft(), 0u);
        if (c.call)
            EXPECT_EQ(main.calls, std::vector<QString>{QLatin1String(c.call)}) << c.call;
        else
            EXPECT_TRUE(main.calls.empty());
    }
    EXPECT_FALSE(controls::ProgressWindow().isVisible());
}

TEST_F(PagePanelTest, MoveToPageMovesTheSelectionAndShowsTheTargetPage) {
    CurrentPage().PageElementByZOrder(2)->SelectIt();
    PagePanel()->CheckSelected();  // as the main window's selection does
    // One answer for each of the two clicks below, used in this order.
    OnEachShowing({AnswerPage("1"), AnswerPage("3")});
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblMoveToPageClick"));  // the page shown: nothing
    EXPECT_TRUE(main.calls.empty());
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblMoveToPageClick"));
    // The selection is moved first and the target page shown afterwards; the comparison fails if
    // the two are swapped.
    EXPECT_EQ(main.calls, (std::vector<QString>{QStringLiteral("MoveSelectedToPage 3"),
                                                QStringLiteral("SetPagePlus 3")}));
    EXPECT_EQ(main.currentOrdinal, 3);
}

TEST_F(PagePanelTest, DeleteAndPreviewAreTheMainWindows) {
    // Hidden beforehand, so that finding the window visible after the delete shows it was brought
    // back and had not merely stayed open.
    Tools()->hide();
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblDeleteClick"));
    EXPECT_TRUE(Tools()->isVisible());  // shown again after the main window's answer
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblPreviewClick"));
    EXPECT_EQ(main.calls,
              (std::vector<QString>{QStringLiteral("DeleteCurrentPage"), QStringLiteral("ShowPreview")}));
}

TEST_F(PagePanelTest, LockAndUnlockSwapTheirButtonsAndAreStored) {
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblLockClick"));
    EXPECT_TRUE(StoredPage(CurrentPage().ID())->Locked());
    EXPECT_TRUE(PagePanel()->UnlockShown());
    EXPECT_FALSE(PagePanel()->LockShown());
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblUnlockClick"));
    EXPECT_FALSE(StoredPage(CurrentPage().ID())->Locked());
    EXPECT_TRUE(PagePanel()->LockShown());
    EXPECT_EQ(main.calls, (std::vector<QString>{QStringLiteral("LockPage"), QStringLiteral("UnlockPage")}));
}

TEST_F(PagePanelTest, TurningThePageAndChoosingNewPagesOrientationAreApart) {
    // The default orientation is read instead of assumed, and later expectations are written
    // against it, so the test holds for either stored setting.
    const bool defPortrait = Settings::UniqueInfo->DefPortrait();
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblLandscapeClick"));
    EXPECT_FALSE(StoredPage(CurrentPage().ID())->IsPortrait());
    // Turning the page shows the same page again, hence the call with its own number, 1.
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("SetPagePlus 1")});
    EXPECT_TRUE(PagePanel()->LandscapePressed());
    EXPECT_FALSE(PagePanel()->PortraitPressed());
    EXPECT_EQ(Settings::UniqueInfo->DefPortrait(), defPortrait);

    main.calls.clear();
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblLandscapeClick"));  // already pressed: no click
    EXPECT_TRUE(main.calls.empty());

    // Picks the button for the orientation that is not the default now, because a button already
    // pressed gives no click.
    ClickPainted(defPortrait ? &Control<ui::ClickLabel>(PagePanel(), "lblDefLandscapeClick")
                             : &Control<ui::ClickLabel>(PagePanel(), "lblDefPortraitClick"));
    // A separate object loaded from the settings row, so the check does not rest on the shared
    // Settings::UniqueInfo in memory.
    clsUniqueInfo stored;
    stored.Load(1);
    EXPECT_EQ(stored.DefPortrait(), !defPortrait);
    EXPECT_EQ(PagePanel()->DefPortraitPressed(), !defPortrait);
    EXPECT_EQ(PagePanel()->DefLandscapePressed(), defPortrait);
    // The other half of the separation: changing the default for new pages leaves the current page
    // landscape.
    EXPECT_FALSE(StoredPage(CurrentPage().ID())->IsPortrait());

    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblPortraitClick"));
    EXPECT_TRUE(StoredPage(CurrentPage().ID())->IsPortrait());
    EXPECT_TRUE(PagePanel()->PortraitPressed());
}

TEST_F(PagePanelTest, GoToNewPagesCheckBoxIsStored) {
    const bool before = Settings::UniqueInfo->GoToNewPage();
    ClickOn(&Control<QCheckBox>(PagePanel(), "chkGoToNewPage"));
    clsUniqueInfo stored;
    stored.Load(1);
    EXPECT_EQ(stored.GoToNewPage(), !before);
}

TEST_F(PagePanelTest, SelectedElementsGoIntoTheBackgroundAndComeBackOnTop) {
    clsPage& page = CurrentPage();
    clsPageElement* top = page.PageElementByZOrder(3);
    // The ID is kept because the z-order changes with each move; after the first, position 3
    // belongs to another element.
    const int32_t topID = top->ID();
    top->SelectIt();
    PagePanel()->CheckSelected();
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblToBackgroundClick"));
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("RenderPage")});
    EXPECT_TRUE(page.PageElementByID(topID)->BackgroundFlag());
    // Background elements lie beneath the rest, so the only one takes position 1 and the other two
    // move up.
    EXPECT_EQ(page.PageElementByID(topID)->ZOrder(), 1);
    // The selection survives the move, which lets the foreground button below act on the same
    // element without selecting it again.
    EXPECT_TRUE(page.PageElementByID(topID)->IsSelected());
    {
        clsPageElement stored;
        stored.Load(topID, &page);
        EXPECT_TRUE(stored.BackgroundFlag());
        EXPECT_EQ(stored.ZOrder(), 1);
    }
    ClickPainted(&Control<ui::ClickLabel>(PagePanel(), "lblToForegroundClick"));
    EXPECT_FALSE(page.PageElementByID(topID)->BackgroundFlag());
    // Back in the foreground it lands above the other two elements, at 3, which here is also where
    // it began.
    EXPECT_EQ(page.PageElementByID(topID)->ZOrder(), 3);
    clsPageElement stored;
    stored.Load(topID, &page);
    EXPECT_FALSE(stored.BackgroundFlag());
    EXPECT_EQ(stored.ZOrder(), 3);
}

TEST_F(PagePanelTest, SelectionGroupSelectsAndTheMoveButtonsFollow) {
    clsPage& page = CurrentPage();
    ctlMarkUnMark* group = &Control<tools::ctlMarkUnMark>(PagePanel(), "cMuM");
    ClickPainted(&Control<ui::ClickLabel>(group, "lblNoneClick"));
    EXPECT_FALSE(PagePanel()->SelectionButtonsEnabled());
    ClickPainted(&Control<ui::ClickLabel>(group, "lblAllClick"));
    EXPECT_EQ(page.CountSelected(), 3);
    EXPECT_TRUE(PagePanel()->SelectionButtonsEnabled());
    // Called on the page directly, so it adds nothing to main.calls, and the list at the end holds
    // just the four button clicks.
    page.UnSelectAll();
    // Starting from a selected caption shows that the pictures button replaces the selection: the
    // caption must drop out as the two pictures come in.
    page.PageElementByZOrder(2)->SelectIt();  // the caption
    ClickPainted(&Control<ui::ClickLabel>(group, "lblPicturesClick"));
    EXPECT_EQ(page.CountPicturesSelected(), 2);
    EXPECT_EQ(page.CountCaptionsSelected(), 0);
    ClickPainted(&Control<ui::ClickLabel>(group, "lblCaptionsClick"));
    EXPECT_EQ(page.CountPicturesSelected(), 0);
    EXPECT_EQ(page.CountCaptionsSelected(), 1);
    EXPECT_EQ(main.calls, (std::vector<QString>{
                              QStringLiteral("PageUnSelectAll"), QStringLiteral("PageSelectAll"),
                              QStringLiteral("PageSelectPictures"), QStringLiteral("PageSelectCaptions")}));
    // The group hands the focus to the title bar.
    EXPECT_EQ(QApplication::focusWidget(),
              static_cast<QWidget*>(&Control<ctlTYImage>(PagePanel(), "tyiTitleBar")));
}

TEST_F(PagePanelTest, TheGroupsHeightIsItsFourFacesAndEnabledSetsThemAll) {
    ctlMarkUnMark* group = &Control<tools::ctlMarkUnMark>(PagePanel(), "cMuM");
    int height = 0;
    // Adds up the real heights of the four labels, so the expected size follows the faces and not
    // a fixed number.
    for (ui::ClickLabel* c :
         {&Control<ui::ClickLabel>(group, "lblAllClick"), &Control<ui::ClickLabel>(group, "lblNoneClick"),
          &Control<ui::ClickLabel>(group, "lblPicturesClick"),
          &Control<ui::ClickLabel>(group, "lblCaptionsClick")})
        height += c->height();
    EXPECT_EQ(group->size(), QSize(Control<ui::ClickLabel>(group, "lblAllClick").width(), height));
    EXPECT_EQ(Control<ui::ClickLabel>(group, "lblNoneClick").y(),
              Control<ui::ClickLabel>(group, "lblAllClick").height());
    group->LetEnabled(false);
    EXPECT_FALSE(Control<ui::ClickLabel>(group, "lblAllClick").isEnabled());
    EXPECT_FALSE(Control<ui::ClickLabel>(group, "lblCaptionsClick").isEnabled());
    group->LetEnabled(true);
    EXPECT_TRUE(Control<ui::ClickLabel>(group, "lblPicturesClick").isEnabled());
}

TEST_F(PagePanelTest, AlbumBackgroundOrThePagesOwnColour) {
    clsPage& page = CurrentPage();
    // Clicked only when the flag is set, so the page is on its own colour from here on, whatever
    // it started with.
    if (page.UseAlbumBackground()) ClickOn(&Control<QCheckBox>(PagePanel(), "chkUseAlbumBg"));
    EXPECT_FALSE(StoredPage(page.ID())->UseAlbumBackground());
    EXPECT_TRUE(Control<ctlPushButtonColor>(PagePanel(), "cpbucBackGround").Enabled());

    // Queues the answer for the colour dialog. The three parts differ, so channels stored in the
    // wrong order would be noticed.
    dialogs.QueueColor(gdi::RGB(1, 2, 3));
    // The conditional click above may have recorded calls; clearing them leaves only what choosing
    // the colour causes.
    main.calls.clear();
    ClickOn(&Control<ctlPushButtonColor>(PagePanel(), "cpbucBackGround"));
    auto stored = StoredPage(page.ID());
    EXPECT_EQ(stored->BgRed(), 1);
    EXPECT_EQ(stored->BgGreen(), 2);
    EXPECT_EQ(stored->BgBlue(), 3);
    EXPECT_EQ(Control<ctlPushButtonColor>(PagePanel(), "cpbucBackGround").SwatchColor(), gdi::RGB(1, 2, 3));
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("RenderPage")});

    ClickOn(&Control<QCheckBox>(PagePanel(), "chkUseAlbumBg"));
    EXPECT_TRUE(StoredPage(page.ID())->UseAlbumBackground());
    EXPECT_FALSE(Control<ctlPushButtonColor>(PagePanel(), "cpbucBackGround").Enabled());
    ClickOn(&Control<ctlPushButtonColor>(PagePanel(), "cpbucBackGround"));  // disabled: no dialog
    // Still the one request from the earlier click, so the click on the disabled button opened no
    // second dialog.
    EXPECT_EQ(dialogs.ColorRequests().size(), 1u);
}

}  // namespace
