// The page element against a real database: the type and background mark in one stored column,
// the repairs and fatal Nulls of its load, its clicker (allocation, selection, placement over the
// element, label and tooltip) and the printer progress line.

#include <sqlite3.h>

#include "PageModelTestSupport.h"
#include "platform/dao/DaoInternal.h"
#include "support/DocumentStandIns.h"

namespace {

// Seeks the row on the table's shared cursor and reads the column as stored, so a test sees 101 or
// 102 where ElType() gives the type with the background mark taken off.
int32_t StoredElType(int32_t id) {
    tblPageElement::tblPageElementGoToID(id);
    bool n = false;
    return tblPageElement::tblPageElementGetElType(n);
}

}  // namespace

class PageElementTest : public PageModelTest {
protected:
    // Counts the rows inserted, updated or deleted over the whole connection. SQLite counts an
    // update even when it stores the value already there, so two equal readings mean that no write
    // was issued between them.
    int64_t Changes() { return sqlite3_total_changes(dao::detail::RawHandle(*database)); }
    int32_t NewPage() { return tblPage::tblPageCreate(albumID, 4, true); }
};

TEST_F(PageElementTest, TypeAndBackgroundMarkShareOneColumn) {
    const int32_t page = NewPage();
    // The stored 102 is type 2 plus 100 for the background mark; the load splits it into ElType()
    // 2 and a set flag.
    const int32_t bgCaption = AddCaptionRow(page, 1, QStringLiteral("bk"), 800, 800, 102);
    const int32_t picture = AddPictureRow(page, 2, wide_, 800, 800, 1440, 1);
    const int32_t hundred = AddCaptionRow(page, 3, QStringLiteral("odd"), 800, 800, 100);
    clsPage loaded;
    loaded.Load(page);

    clsPageElement* caption = loaded.PageElementByID(bgCaption);
    EXPECT_EQ(caption->ElType(), 2);
    EXPECT_TRUE(caption->BackgroundFlag());
    EXPECT_TRUE(caption->IsCaption());
    // Clearing the flag writes the column at once: 102 goes back to 2.
    caption->LetBackgroundFlag(false);
    EXPECT_EQ(StoredElType(bgCaption), 2);

    clsPageElement* pic = loaded.PageElementByID(picture);
    // The mark is added to the type on the way to the row: 1 + 100 = 101.
    pic->LetBackgroundFlag(true);
    EXPECT_EQ(StoredElType(picture), 101);

    // 100 is not a background mark: type 100 with a caption as content.
    clsPageElement* odd = loaded.PageElementByID(hundred);
    // Splitting 100 would leave type 0, so the load keeps the number whole, and neither
    // IsCaption() nor IsPicture() holds although a caption object is there.
    EXPECT_EQ(odd->ElType(), 100);
    EXPECT_FALSE(odd->BackgroundFlag());
    EXPECT_NE(odd->Caption(), nullptr);
    EXPECT_FALSE(odd->IsCaption());
    EXPECT_FALSE(odd->IsPicture());
    // ... and draws nothing.
    QImage target(200, 200, QImage::Format_RGB32);
    target.fill(Qt::white);
    // QImage::copy() makes a deep copy, so drawing into target afterwards cannot change the image
    // it is compared with.
    const QImage blank = target.copy();
    {
        auto dc = gdi::DeviceContext::ForImage(&target);
        odd->RenderToFile(dc.get(), 1.0 / 15, 1.0 / 15);
    }
    EXPECT_EQ(target, blank);

    // Setting what is held writes nothing.
    const int64_t before = Changes();
    // Each setter gets the value left by the steps above. The picture's row holds 101 here, so
    // LetElType(1) has to compare with the type without its mark; comparing with the column would
    // cause a write.
    pic->LetBackgroundFlag(true);
    pic->LetElType(1);
    caption->LetElType(2);
    pic->LetZOrder(pic->ZOrder());
    EXPECT_EQ(Changes(), before);
}

TEST_F(PageElementTest, NullZOrderIsRepairedToZeroAndNullOwnerOrTypeIsFatal) {
    const int32_t page = NewPage();
    const int32_t id = AddCaptionRow(page, 1, QStringLiteral("c"), 800, 800);
    db::Cursor& c = db::CursorOf(QStringLiteral("tblPageElement"));
    // SetNull works on the row the cursor stands on, so the seek has to come first.
    tblPageElement::tblPageElementGoToID(id);
    SetNull(c, "ZOrder");
    clsPageElement e;
    e.Load(id, nullptr);
    EXPECT_EQ(e.ZOrder(), 0);
    tblPageElement::tblPageElementGoToID(id);
    // Starts as true so that the check below proves the getter cleared it: the row now holds a
    // real 0, not a Null that reads as 0.
    bool n = true;
    EXPECT_EQ(tblPageElement::tblPageElementGetZOrder(n), 0);
    EXPECT_FALSE(n);

    SetNull(c, "ElType");
    ExpectReported(
        [&] {
            clsPageElement x;
            x.Load(id, nullptr);
        },
        -1, QStringLiteral("Null value for Field 'ElType', for Record with ID = %1.").arg(id),
        QStringLiteral("Load"), QStringLiteral("clsPageElement.Load"));
    tblPageElement::tblPageElementGoToID(id);
    // ElType is still Null from the step before, yet the report names PageID, so the load checks
    // the page before the type.
    SetNull(c, "PageID");
    ExpectReported(
        [&] {
            clsPageElement x;
            x.Load(id, nullptr);
        },
        -1, QStringLiteral("Null value for Field 'PageID', for Record with ID = %1.").arg(id),
        QStringLiteral("Load"), QStringLiteral("clsPageElement.Load"));
}

TEST_F(PageElementTest, ClickerAllocationSelectionAndFreeing) {
    // The album's pages load without clickers, and index 0 stands for having none.
    clsPageElement* e = Page(1).PageElementByZOrder(2);
    e->SelectIt();  // no clicker: nothing
    EXPECT_FALSE(e->IsSelected());
    e->FreeClicker();  // nothing to free
    EXPECT_EQ(e->ClickerIndex(), 0);

    e->AllocClicker();
    // Kept in a local because FreeClicker sets the element's index back to 0, and the pool entry
    // is still to be looked at after that.
    const int32_t index = e->ClickerIndex();
    EXPECT_GE(index, 1);
    // A second allocation keeps the clicker already held; taking another would leave the first in
    // use with no element knowing its index.
    e->AllocClicker();
    EXPECT_EQ(e->ClickerIndex(), index);
    e->SelectIt();
    EXPECT_TRUE(e->IsSelected());
    EXPECT_TRUE(document::PageHostStandIns().Clickers[index].OutlineVisible);
    // Freeing also ends the selection and hides the outline, so the pool entry goes back without
    // traces of this element.
    e->FreeClicker();
    EXPECT_EQ(e->ClickerIndex(), 0);
    EXPECT_FALSE(e->IsSelected());
    EXPECT_FALSE(document::PageHostStandIns().Clickers[index].InUse);
    EXPECT_FALSE(document::PageHostStandIns().Clickers[index].OutlineVisible);
}

TEST_F(PageElementTest, LabelsShowPictureNamesOnlyWhenAsked) {
    for (bool show : {true, false}) {
        SCOPED_TRACE(show);
        Settings::UniqueInfo->LetShowNames(show);
        clsPage& page = Page(1);
        // On the second pass the clickers of the first still exist; they are removed so that the
        // labels are made again under the changed setting.
        page.RemoveClickers();
        page.InstallClickers();
        auto& pool = document::PageHostStandIns().Clickers;
        EXPECT_EQ(pool[page.PageElementByZOrder(1)->ClickerIndex()].Caption,
                  show ? QStringLiteral("wide.png") : QString());
        EXPECT_EQ(pool[page.PageElementByZOrder(2)->ClickerIndex()].Caption, QString());
    }
}

TEST_F(PageElementTest, SynchronizePlacesLabelAndOutlineAndSetsTheTooltip) {
    host.Main.pixPerTwipX = 0.0667;
    host.Main.pixPerTwipY = 0.0667;
    clsPage& page = Page(1);
    page.InstallClickers();
    clsPageElement* picture = page.PageElementByZOrder(1);
    // 360 twips come off both coordinates before scaling, so 1440 and 1800 become 1080 and 1440.
    // The two differ so that a swap of top and left would show.
    picture->LetPETop(1440);
    picture->LetPELeft(1800);
    picture->SynchronizeClicker();
    const document::StandInClicker& k = document::PageHostStandIns().Clickers[picture->ClickerIndex()];
    EXPECT_EQ(k.Top, 72.f);   // (1440 - 360) * 0.0667 = 72.036
    EXPECT_EQ(k.Left, 96.f);  // 1440 * 0.0667 = 96.048
    // The outline starts one pixel further in and is one pixel smaller, so its right and bottom
    // edges fall on the label's: 97 + (width - 1) = 96 + width.
    EXPECT_EQ(k.OutlineTop, 73.f);
    EXPECT_EQ(k.OutlineLeft, 97.f);
    EXPECT_EQ(k.Width, float(std::nearbyint(0.0667 * picture->PEWidth())));
    EXPECT_EQ(k.OutlineWidth, k.Width - 1);
    EXPECT_EQ(k.OutlineHeight, k.Height - 1);
    EXPECT_EQ(k.ToolTip, QStringLiteral("wide.png"));

    clsPageElement* caption = page.PageElementByZOrder(2);
    caption->SynchronizeClicker();
    EXPECT_EQ(document::PageHostStandIns().Clickers[caption->ClickerIndex()].ToolTip,
              QStringLiteral("Arial 12pt"));
    // Brought to the front in the order of synchronizing.
    EXPECT_GT(document::PageHostStandIns().Clickers[caption->ClickerIndex()].FrontStamp, k.FrontStamp);

    // A background caption at 10.5 points.
    const int32_t other = NewPage();
    const int32_t id = AddCaptionRow(other, 1, QStringLiteral("c"), 800, 800, 102);
    // Writes to the current row of tblCaptionExtra, so it relies on AddCaptionRow having left that
    // cursor on the new caption, and it must come before the page is loaded.
    tblCaptionExtra::tblCaptionExtraPutFontSize(10.5);
    clsPage loaded;
    loaded.Load(other);
    loaded.InstallClickers();
    clsPageElement* bk = loaded.PageElementByID(id);
    bk->SynchronizeClicker();
    // The fraction is kept here, while a whole size such as 12 is shown without decimals; the
    // background mark adds the BK- in front.
    EXPECT_EQ(document::PageHostStandIns().Clickers[bk->ClickerIndex()].ToolTip,
              QStringLiteral("BK-Arial 10.5pt"));
}

TEST_F(PageElementTest, PrinterProgressIsShownEvenWhenCancelled) {
    // Set before either element is rendered, so both lines below appear in spite of the cancel.
    // PrintStatus holds one text, and the picture's replaces the caption's.
    document::Progress().SetCancelled(true);
    clsPage& page = Page(1);
    page.PageElementByZOrder(2)->RenderToPrinter();
    EXPECT_EQ(document::PageHostStandIns().PrintStatus,
              QStringLiteral("Rendering Caption\r\nCaption of page 1"));
    page.PageElementByZOrder(1)->RenderToPrinter();
    EXPECT_EQ(document::PageHostStandIns().PrintStatus, QStringLiteral("Rendering Photo 'wide.png'"));
}

TEST_F(PageElementTest, SetParentPageWritesOnlyAChangedPage) {
    clsPageElement* e = Page(1).PageElementByZOrder(1);
    const int64_t before = Changes();
    e->SetParentPage(e->PageID(), &Page(1));
    EXPECT_EQ(Changes(), before);
    // pageIDs counts from 0 and Page() from 1, so both arguments mean the second page.
    e->SetParentPage(pageIDs[1], &Page(2));
    EXPECT_EQ(e->PageID(), pageIDs[1]);
    // The clip keeps its own pointer to the page, which has to follow the element or the clip
    // would go on working with the old page.
    EXPECT_EQ(e->ImageClip()->ParentPage(), &Page(2));
    tblPageElement::tblPageElementGoToID(e->ID());
    bool n = false;
    EXPECT_EQ(tblPageElement::tblPageElementGetPageID(n), pageIDs[1]);
}
