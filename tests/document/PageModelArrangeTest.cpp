// Restacking a page (captions to the top, backgrounds to the bottom, the cascade and tile
// orders) against a real database: the new orders of the examples, z-orders 1 to n in memory and
// in the rows afterwards, two writes per element, and no write where nothing is to move.
// Captions are laid out on the always-present PDF printer.

#include <sqlite3.h>

#include "PageModelTestSupport.h"
#include "platform/dao/DaoInternal.h"

class PageArrangeTest : public PageModelPrinterTest {
protected:
    void TearDown() override {
        // Watch off before the database goes.
        if (database) sqlite3_update_hook(dao::detail::RawHandle(*database), nullptr, nullptr);
        PageModelPrinterTest::TearDown();
    }

    // A page of the given elements, bottom first: 'p' a picture of that render width, 'c' a
    // caption of that many characters, 'P' and 'C' the same as background elements.
    struct El {
        char kind;
        double size;
    };
    std::unique_ptr<clsPage> MakePage(const std::vector<El>& els, std::vector<int32_t>& ids) {
        const int32_t page = tblPage::tblPageCreate(albumID, 4, true);
        int32_t z = 0;
        for (const El& e : els) {
            ++z;
            if (e.kind == 'p' || e.kind == 'P')
                ids.push_back(AddPictureRow(page, z, wide_, 1000, 1000, e.size, e.kind == 'P' ? 101 : 1));
            else
                ids.push_back(AddCaptionRow(page, z, QString(int(e.size), QLatin1Char('W')), 1000, 1000,
                                            e.kind == 'C' ? 102 : 2));
        }
        auto loaded = std::make_unique<clsPage>();
        loaded->Load(page);
        for (int32_t i = 1; i <= loaded->PageElementCount(); ++i)
            if (loaded->PageElementByZOrder(i)->IsCaption())
                loaded->PageElementByZOrder(i)->Caption()->CalcViewingFontPixHeight();
        return loaded;
    }

    // Records every update of an element row while watching.
    void Watch() {
        sqlite3_update_hook(
            dao::detail::RawHandle(*database),
            [](void* self, int op, const char*, const char* table, sqlite3_int64 rowid) {
                if (op == SQLITE_UPDATE && QLatin1String(table) == QLatin1String("tblPageElement"))
                    static_cast<PageArrangeTest*>(self)->rowsWritten.push_back(int32_t(rowid));
            },
            this);
    }
    std::vector<int32_t> rowsWritten;
};

TEST_F(PageArrangeTest, CaptionsToTopKeepsEachGroupsOrder) {
    std::vector<int32_t> ids;
    auto page = MakePage({{'p', 1440}, {'c', 3}, {'p', 2000}, {'c', 5}}, ids);
    page->CaptionsToTop();
    EXPECT_EQ(Order(*page), (std::vector<int32_t>{ids[0], ids[2], ids[1], ids[3]}));
    ExpectStacked(*page);
}

TEST_F(PageArrangeTest, CaptionsToTopWithoutCaptionsStillWritesEveryZOrderTwice) {
    std::vector<int32_t> ids;
    auto page = MakePage({{'p', 1440}, {'p', 2000}, {'p', 3000}}, ids);
    rowsWritten.clear();
    Watch();
    page->CaptionsToTop();
    EXPECT_EQ(Order(*page), ids);
    EXPECT_EQ(rowsWritten.size(), 6u);
    ExpectStacked(*page);
}

TEST_F(PageArrangeTest, BackgroundsGoToTheBottomAndAreCounted) {
    std::vector<int32_t> ids;
    auto page = MakePage({{'p', 1440}, {'c', 3}, {'P', 2000}, {'c', 5}, {'C', 4}}, ids);
    EXPECT_EQ(page->BackGroundsToBot(), 2);
    EXPECT_EQ(Order(*page), (std::vector<int32_t>{ids[2], ids[4], ids[0], ids[1], ids[3]}));
    ExpectStacked(*page);

    // Asked again (as every repaint asks), with the backgrounds at the bottom already: counted,
    // and nothing written.
    rowsWritten.clear();
    Watch();
    const int64_t commits = dao::WriteCommits();
    EXPECT_EQ(page->BackGroundsToBot(), 2);
    EXPECT_TRUE(rowsWritten.empty());
    EXPECT_EQ(dao::WriteCommits(), commits);
    EXPECT_EQ(Order(*page), (std::vector<int32_t>{ids[2], ids[4], ids[0], ids[1], ids[3]}));
    // A page loaded with its background at the bottom: the same.
    std::vector<int32_t> bottom;
    auto loaded = MakePage({{'P', 2000}, {'c', 3}, {'p', 1440}}, bottom);
    rowsWritten.clear();
    const int64_t loadedCommits = dao::WriteCommits();
    EXPECT_EQ(loaded->BackGroundsToBot(), 1);
    EXPECT_TRUE(rowsWritten.empty());
    EXPECT_EQ(dao::WriteCommits(), loadedCommits);
    EXPECT_EQ(Order(*loaded), bottom);

    // Without background elements: 0, and nothing written.
    std::vector<int32_t> plain;
    auto other = MakePage({{'p', 1440}, {'c', 3}}, plain);
    rowsWritten.clear();
    Watch();
    EXPECT_EQ(other->BackGroundsToBot(), 0);
    EXPECT_TRUE(rowsWritten.empty());
    EXPECT_EQ(Order(*other), plain);
}

TEST_F(PageArrangeTest, CascadePutsCaptionsWidestFirstThenPicturesWidestFirst) {
    std::vector<int32_t> ids;
    // Captions of 6 and 12 characters, pictures 2000, 4000 and 1000 twips wide.
    auto page = MakePage({{'c', 6}, {'p', 2000}, {'c', 12}, {'p', 4000}, {'p', 1000}}, ids);
    ASSERT_GT(page->PageElementByID(ids[2])->PEWidth(), page->PageElementByID(ids[0])->PEWidth());
    int32_t captions = -1, images = -1;
    page->SortElementsForCascade(captions, images);
    EXPECT_EQ(captions, 2);
    EXPECT_EQ(images, 3);
    EXPECT_EQ(Order(*page), (std::vector<int32_t>{ids[2], ids[0], ids[3], ids[1], ids[4]}));
    ExpectStacked(*page);
}

TEST_F(PageArrangeTest, TilePutsEachGroupSmallestHeightFirst) {
    std::vector<int32_t> ids;
    // Picture heights follow their widths (the same crop); a two-line caption is taller.
    const int32_t pageID = tblPage::tblPageCreate(albumID, 4, true);
    ids.push_back(AddCaptionRow(pageID, 1, QStringLiteral("one\rtwo"), 1000, 1000));
    ids.push_back(AddPictureRow(pageID, 2, wide_, 1000, 1000, 2000));
    ids.push_back(AddCaptionRow(pageID, 3, QStringLiteral("single"), 1000, 1000));
    ids.push_back(AddPictureRow(pageID, 4, wide_, 1000, 1000, 4000));
    ids.push_back(AddPictureRow(pageID, 5, wide_, 1000, 1000, 1000));
    clsPage page;
    page.Load(pageID);
    page.PageElementByID(ids[0])->Caption()->CalcViewingFontPixHeight();
    page.PageElementByID(ids[2])->Caption()->CalcViewingFontPixHeight();
    ASSERT_GT(page.PageElementByID(ids[0])->PEHeight(), page.PageElementByID(ids[2])->PEHeight());
    int32_t captions = -1, images = -1;
    page.SortElementsForTile(captions, images);
    EXPECT_EQ(captions, 2);
    EXPECT_EQ(images, 3);
    EXPECT_EQ(Order(page), (std::vector<int32_t>{ids[2], ids[0], ids[4], ids[1], ids[3]}));
    ExpectStacked(page);
}

TEST_F(PageArrangeTest, EmptyPageSortsToNothing) {
    clsPage page;
    page.Load(tblPage::tblPageCreate(albumID, 4, true));
    int32_t captions = -1, images = -1;
    page.SortElementsForCascade(captions, images);
    EXPECT_EQ(captions, 0);
    EXPECT_EQ(images, 0);
    page.SortElementsForTile(captions, images);
    EXPECT_EQ(captions + images, 0);
    EXPECT_EQ(page.BackGroundsToBot(), 0);
    page.CaptionsToTop();
    EXPECT_EQ(page.PageElementCount(), 0);
}
