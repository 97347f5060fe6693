// Selection, clickers and the questions a page answers across its elements, against a real
// database: counts and the selected IDs, the panels bound to the topmost selected picture and
// caption, picture names on the labels, shapes from the rows, the size bounds, the tab tooltip,
// the background colour and clearing the background marks.

#include "CharacterSamples.h"
#include "PageModelTestSupport.h"
#include "src/printer/clsImageSizer.h"
#include "support/DocumentStandIns.h"

class PageSelectionTest : public PageModelTest {};

TEST_F(PageSelectionTest, EmptyPageAnswersItsStartingValues) {
    Printer::NewImageSizer();
    clsPage page;
    page.Load(tblPage::tblPageCreate(albumID, 4, true));
    EXPECT_EQ(page.PageTabToolTip(), QStringLiteral("Blank Page"));
    EXPECT_EQ(page.CountSelected(), 0);
    EXPECT_EQ(page.CountPictures() + page.CountCaptions() + page.CountShapes() + page.MissingImageCount(), 0);
    // The vector starts with leftovers to show that they are replaced. Slot 0 is a filler and the
    // IDs begin at slot 1, so an empty selection gives {0} and not an empty vector.
    std::vector<int32_t> ids{7, 8};
    EXPECT_EQ(page.SelectedIDArray(ids), 0);
    EXPECT_EQ(ids, std::vector<int32_t>{0});
    EXPECT_EQ(page.MaxHeight(), 0.0);
    EXPECT_EQ(page.MaxWidth(), Printer::ImageSizer().MinWidthTwips());
    EXPECT_EQ(page.MinHeight(), Printer::ImageSizer().MaxDimensionTwips());
    EXPECT_EQ(page.MinWidth(), Printer::ImageSizer().MaxDimensionTwips());
    EXPECT_EQ(page.MissingImageList(), QString());
}

TEST_F(PageSelectionTest, SelectingCountingAndTheSelectedIDs) {
    clsPage& page = Page(1);  // picture, caption, picture
    page.SelectAll();         // no clickers yet: nothing is selected
    EXPECT_EQ(page.CountSelected(), 0);
    page.InstallClickers();
    // The caption is marked by itself first. SelectPictures then adds slots 1 and 3 without
    // clearing anything, which makes 3 selected: 2 pictures and 1 caption.
    page.PageElementByZOrder(2)->SelectIt();
    page.SelectPictures();  // the caption keeps its mark
    EXPECT_EQ(page.CountSelected(), 3);
    EXPECT_EQ(page.CountPicturesSelected(), 2);
    EXPECT_EQ(page.CountCaptionsSelected(), 1);
    page.UnSelectAll();
    page.SelectCaptions();
    EXPECT_EQ(page.CountSelected(), 1);
    std::vector<int32_t> ids;
    EXPECT_EQ(page.SelectedIDArray(ids), 1);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, page.PageElementByZOrder(2)->ID()}));
    EXPECT_EQ(page.CountPictures(), 2);
    EXPECT_EQ(page.CountCaptions(), 1);
    page.PageElementByZOrder(1)->LetBackgroundFlag(true);
    EXPECT_EQ(page.CountPictures(), 2);  // with its plain type
}

TEST_F(PageSelectionTest, PanelsBindTheTopmostSelectedPictureAndCaption) {
    clsPage& page = Page(1);
    page.InstallClickers();
    auto& stand = document::PageHostStandIns();
    page.RefreshPictureTab();
    page.RefreshCaptionTab();
    EXPECT_EQ(stand.BoundClip, nullptr);
    EXPECT_EQ(stand.BoundCaption, nullptr);
    page.SelectAll();
    page.RefreshPictureTab();
    page.RefreshCaptionTab();
    // Slots 1 and 3 are both selected pictures and the higher one is bound. The caption comes from
    // slot 2, below that picture, so each panel looks for the top element of its own kind.
    EXPECT_EQ(stand.BoundClip, page.PageElementByZOrder(3)->ImageClip());
    EXPECT_EQ(stand.BoundCaption, page.PageElementByZOrder(2)->Caption());
    page.UnSelectAll();
    page.RefreshPictureTab();
    EXPECT_EQ(stand.BoundClip, nullptr);
}

TEST_F(PageSelectionTest, ClickerLookupAndPictureNamesOnTheCurrentPageOnly) {
    clsPage& page = Page(1);
    page.InstallClickers();
    clsPageElement* caption = page.PageElementByZOrder(2);
    EXPECT_EQ(page.PageElementByClickerIndex(caption->ClickerIndex()), caption);
    ExpectReported([&] { page.PageElementByClickerIndex(99); }, -1,
                   QStringLiteral("Clicker Index 99 not found"),
                   QStringLiteral("clsPage.PageElementByClickerIndex"),
                   QStringLiteral("clsPage.PageElementByClickerIndex"));

    auto& stand = document::PageHostStandIns();
    // Kept in a variable because RemoveClickers sets the element's index back to 0, while the last
    // check still needs the old slot to see that it was released.
    const int32_t label = page.PageElementByZOrder(1)->ClickerIndex();
    Settings::UniqueInfo->LetShowNames(true);
    page.ShowHidePictureNames();  // not the current page: no label changes
    EXPECT_EQ(stand.Clickers[label].Caption, QString());
    stand.CurrentPage = &page;
    page.ShowHidePictureNames();
    EXPECT_EQ(stand.Clickers[label].Caption, QStringLiteral("wide.png"));
    // Only pictures get a name on their label; the caption's stays empty even with names switched
    // on.
    EXPECT_EQ(stand.Clickers[caption->ClickerIndex()].Caption, QString());

    page.RemoveClickers();
    EXPECT_EQ(page.PageElementByZOrder(1)->ClickerIndex(), 0);
    EXPECT_FALSE(stand.Clickers[label].InUse);
}

TEST_F(PageSelectionTest, ShapesAreCountedFromTheRows) {
    clsPage& page = Page(1);
    page.PageElementByZOrder(1)->ImageClip()->LetShapeNumber(3);
    EXPECT_EQ(page.CountShapes(), 1);
    // SetNull is given just a cursor and a field, so the cursor has to stand on the clip's row
    // first. The clip in memory is not told of the change; the count of 0 therefore comes from the
    // table.
    tblImageClip::tblImageClipGoToID(page.PageElementByZOrder(1)->ImageClip()->ID());
    SetNull(db::CursorOf(QStringLiteral("tblImageClip")), "ShapeNumber");
    EXPECT_EQ(page.CountShapes(), 0);
}

TEST_F(PageSelectionTest, SizeBoundsOfTheSelectedPictures) {
    Printer::NewImageSizer();
    clsPage& page = Page(1);  // widths 2880 and 1440
    page.InstallClickers();
    page.SelectAll();
    EXPECT_DOUBLE_EQ(page.MaxWidth(), 2880);
    // The search for a minimum starts at the sizer's largest dimension. From 0, neither 2880 nor
    // 1440 can lower it.
    EXPECT_DOUBLE_EQ(page.MinWidth(), 0);  // the limits of a fresh sizer are 0
    EXPECT_DOUBLE_EQ(page.MaxHeight(), page.PageElementByZOrder(1)->PEHeight());
}

TEST_F(PageSelectionTest, TabTooltipTakesTheHighestCaptionElseTheBottomPicture) {
    const int32_t pageID = tblPage::tblPageCreate(albumID, 4, true);
    // Highest means nearest the top of the paper, not of the stack. Slots 2 and 3 tie at 900 and
    // the lower slot keeps its place; slot 4 at 16000 lies past the 15840 twips of an 11 inch
    // sheet and is passed over.
    AddPictureRow(pageID, 1, tall_, 500, 500, 1440);
    AddCaptionRow(pageID, 2, QStringLiteral("lower in the stack"), 900, 500);
    AddCaptionRow(pageID, 3, QStringLiteral("upper"), 900, 500);
    AddCaptionRow(pageID, 4, QStringLiteral("below the paper"), 16000, 500);
    clsPage page;
    page.Load(pageID);
    EXPECT_EQ(page.PageTabToolTip(), QStringLiteral("lower in the stack"));

    const int32_t pictures = tblPage::tblPageCreate(albumID, 5, true);
    AddPictureRow(pictures, 1, tall_, 500, 500, 1440);
    AddPictureRow(pictures, 2, wide_, 500, 500, 1440);
    // A top of exactly 15840 already counts as off the paper. With no caption left to use, the
    // file name of the picture in slot 1 is taken.
    AddCaptionRow(pictures, 3, QStringLiteral("off the paper"), 15840, 500);
    clsPage other;
    other.Load(pictures);
    EXPECT_EQ(other.PageTabToolTip(), QStringLiteral("tall.png"));

    const int32_t longText = tblPage::tblPageCreate(albumID, 6, true);
    AddCaptionRow(longText, 1, QStringLiteral("A caption far longer than twenty"), 500, 500);
    clsPage third;
    third.Load(longText);
    EXPECT_EQ(third.PageTabToolTip(), QStringLiteral("A caption far longer"));

    // A character that the twentieth unit falls inside is left out whole.
    int32_t ordinal = 7;
    for (const samples::Character& wide : samples::WideCharacters())
        for (qsizetype inside = 1; inside < wide.text.size(); ++inside) {
            // For a character of two units, inside is 1 and the head has 19 letters. A cut at 20
            // would keep half of the character, so the expected text ends at 19.
            const QString head(20 - inside, QLatin1Char('a'));
            // Ordinals 1 to 3 belong to the fixture's pages and 4 to 6 are used above.
            const int32_t id = tblPage::tblPageCreate(albumID, ordinal++, true);
            AddCaptionRow(id, 1, head + wide.text + QStringLiteral("tail"), 500, 500);
            clsPage cut;
            cut.Load(id);
            EXPECT_EQ(cut.PageTabToolTip(), head) << wide.what << ", cut after unit " << inside;
        }
}

// The colour is kept packed as red + 256 x green + 65536 x blue and stays 0 until SetBgColor runs.
// Changing the parts leaves the packed value alone until the next SetBgColor: 10, 20 and 30 then
// give 1971210.
TEST_F(PageSelectionTest, BackgroundColourIsWorkedOutOnlyWhenAsked) {
    clsPage& page = Page(1);
    EXPECT_EQ(page.BgColor(), 0);
    page.SetBgColor();  // the album's white
    EXPECT_EQ(page.BgColor(), 255 + 256 * 255 + 65536 * 255);
    page.LetUseAlbumBackground(false);
    page.LetBgRed(10);
    page.LetBgGreen(20);
    page.LetBgBlue(30);
    EXPECT_EQ(page.BgColor(), 255 + 256 * 255 + 65536 * 255);
    page.SetBgColor();
    EXPECT_EQ(page.BgColor(), 10 + 256 * 20 + 65536 * 30);
}

TEST_F(PageSelectionTest, ClearBackgroundWritesOnlyTheMarkedElements) {
    clsPage& page = Page(2);
    page.PageElementByZOrder(2)->LetBackgroundFlag(true);
    page.ClearBackground();
    for (int32_t i = 1; i <= 3; ++i) EXPECT_FALSE(page.PageElementByZOrder(i)->BackgroundFlag());
    // The flags above are what the page holds in memory, so the row is read as well. 2 is the type
    // AddCaptionRow gives a caption by default.
    tblPageElement::tblPageElementGoToID(page.PageElementByZOrder(2)->ID());
    bool n = false;
    EXPECT_EQ(tblPageElement::tblPageElementGetElType(n), 2);
}
