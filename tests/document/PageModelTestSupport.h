/*
 * Gives a test a complete small album and the tools to add to it and check it. SetUp opens the
 * tables, puts settings, printer geometry and substitute services in place, writes the rows and
 * loads the album last, because the objects are filled from those rows. The Add helpers write to
 * the tables alone, so a page that is already loaded does not show new rows until it is loaded
 * again. The checking helpers read the tables directly, which lets a test compare stored values
 * with the objects. PageModelPrinterTest puts a ready printer on top.
 */
#pragma once
// A small album for the page model's tests, made in a fresh database from the master: one album
// of three pages, each holding two picture clips (small generated PNG files) and one caption
// with its own format, stacked picture, caption, picture. The album is loaded as the current
// album with its pages; the clickers, panels and print status go to the page host's stand-ins,
// the printer geometry is a Letter page with quarter-inch margins at 600 dots per inch.

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <vector>

#include "db/DbFixture.h"
#include "platform/typrint/TYPrint.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/db/tblUnit.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/printer/Printer.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/settings/tblUniqueInfo.h"
#include "support/DocumentStandIns.h"
#include "support/ShortFolder.h"

class PageModelTest : public AlbumDbTest {
protected:
    static constexpr double kMargin = 360;  // a quarter inch, twips

    // New pictures two inches along their longer side, never under 500 twips.
    struct Store : document::StandInStore {
        // A picture 40 wide and 30 high gets 2880; one 20 wide and 40 high gets 20 / 40 x 2880 =
        // 1440. A square takes the second branch and also gets 2880, while a strip 10 wide and 100
        // high comes to 288 and is raised to 500. Without the casts the integer division would
        // turn 20 / 40 into 0.
        double FirstRenderWidth(int32_t h, int32_t w) override {
            const double width = h < w ? 2880.0 : double(w) / double(h) * 2880.0;
            return std::max(width, 500.0);
        }
    };
    // Letter paper with quarter-inch margins at 600 dpi, inches as the unit.
    struct Clips : ImageClipServices {
        double MinWidthTwips() override { return 500.0; }
        double MaxDimensionTwips() override { return 16560.0; }
        // The paper less both margins: 8.5 x 1440 - 2 x 360 = 11520 upright and 11 x 1440 - 2 x
        // 360 = 15120 sideways. This matches the 8 by 10.5 inches stored in SetUp.
        double PrintWidth(bool portrait) override { return portrait ? 11520.0 : 15120.0; }
        double LeftMargin(bool) override { return kMargin; }
        double TopMargin(bool) override { return kMargin; }
        // An inch has 1440 twips, so 600 dots per inch make 5/12 pixel per twip: 2880 twips are
        // 1200 pixels.
        double PrinterPixPerTwipX(bool) override { return 600.0 / 1440.0; }
        double PrinterPixPerTwipY(bool) override { return 600.0 / 1440.0; }
        double TwipsPerThis() override { return 1440.0; }
    };
    document::HostStandIns host;
    document::PageStandIns pageStandIns;
    // store and clips are declared before the ScopedInstall members that refer to them, so they
    // are built earlier and destroyed later than those.
    Store store;
    Clips clips;
    core::ScopedInstall<document::AlbumStore> storeInstalled{document::StoreSeat(), store};
    core::ScopedInstall<ImageClipServices> clipsInstalled{ClipServicesSeat(), clips};

    void SetUp() override {
        AlbumDbTest::SetUp();
        ASSERT_TRUE(pictures_.isValid()) << pictures_.Problem();
        // The table functions used below work through these cursors, so they must be open before
        // the first row is created.
        OpenCursors(*database);
        // The store gets a plain pointer; the fixture keeps ownership of the database.
        store.database = database.get();
        Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
        Settings::UniqueInfo->Load(1);
        Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);

        wide_ = Picture(QStringLiteral("wide.png"), 40, 30);
        tall_ = Picture(QStringLiteral("tall.png"), 20, 40);
        albumID = tblAlbum::tblAlbumCreate(QStringLiteral("Test Album"));
        for (int p = 1; p <= 3; ++p) {
            const int32_t page = tblPage::tblPageCreate(albumID, p, true);
            pageIDs.push_back(page);
            // The top grows with the page, 1000, 2000 and 3000 twips, so pages differ in position
            // as well as in caption text.
            AddPictureRow(page, 1, wide_, 1000 * p, 1000, 2880);
            AddCaptionRow(page, 2, QStringLiteral("Caption of page %1").arg(p), 500, 2000);
            AddPictureRow(page, 3, tall_, 3000, 4000, 1440);
        }
        LoadAlbum();
    }

    // Lets go of the album before the settings, and both before the base class's own TearDown. It
    // also runs after SetUp stopped at a failed assertion; resetting an empty pointer then does
    // nothing.
    void TearDown() override {
        document::CurrentAlbum.reset();
        Settings::UniqueInfo.reset();
        AlbumDbTest::TearDown();
    }

    static void OpenCursors(dao::Database& d) { AlbumTables::InitAll(d); }

    // The old album is destroyed before the new one is built, and the new one is already current
    // while it loads. References taken earlier from Album() or Page() are dangling afterwards.
    void LoadAlbum() {
        document::CurrentAlbum.reset();
        document::CurrentAlbum = std::make_unique<clsAlbum>();
        document::CurrentAlbum->Load(albumID);
    }
    clsAlbum& Album() { return *document::CurrentAlbum; }
    // The result is dereferenced unchecked, so the ordinal must exist; after SetUp these are 1 to
    // 3.
    clsPage& Page(int32_t ordinal) { return *Album().PageByOrdinal(ordinal); }

    QString Picture(const QString& name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(200, 40, 40));
        const QString path = pictures_.path() + QStringLiteral("/") + name;
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed save is
        // recorded and the path is returned all the same.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // Writes the element row, finds or creates the source image, then fills the clip row. Returns
    // the element's ID, not the clip's.
    int32_t AddPictureRow(int32_t page, int32_t zOrder, const QString& path, double top, double left,
                          double width, int32_t elType = 1) {
        const int32_t element = tblPageElement::tblPageElementCreate(page, zOrder, elType);
        const QFileInfo info(path);
        int32_t source = 0;
        // Pages showing the same file share one source row. A successful find leaves the cursor on
        // that row, which is where GetID reads. Mind the arguments: the find takes the folder
        // first, the create takes the file name first.
        if (tblSourceImage::tblSourceImageFindByPathName(info.path(), info.fileName())) {
            bool n = false;
            source = tblSourceImage::tblSourceImageGetID(n);
        } else {
            source = tblSourceImage::tblSourceImageCreate(info.fileName(), info.path());
        }
        using namespace tblImageClip;
        // The Put calls carry no ID and write to the current row, so they have to follow the
        // create directly.
        tblImageClipCreate(element);
        tblImageClipPutSourceImageID(source);
        tblImageClipPutRenderTop(top);
        tblImageClipPutRenderLeft(left);
        tblImageClipPutRenderWidth(width);
        tblImageClipPutCropTop(0);
        tblImageClipPutCropLeft(0);
        tblImageClipPutCropWidth(40);
        tblImageClipPutCropHeight(30);
        return element;
    }

    int32_t AddCaptionRow(int32_t page, int32_t zOrder, const QString& text, double top, double left,
                          int32_t elType = 2) {
        const int32_t element = tblPageElement::tblPageElementCreate(page, zOrder, elType);
        // The caption's ID is kept because the extra row with the font belongs to the caption, not
        // to the element.
        const int32_t caption = tblCaption::tblCaptionCreate(element);
        tblCaption::tblCaptionPutTop(top);
        tblCaption::tblCaptionPutLeft(left);
        tblCaption::tblCaptionPutText(text);
        tblCaption::tblCaptionPutCaptionStyleID(1);
        tblCaptionExtra::tblCaptionExtraCreate(caption);
        tblCaptionExtra::tblCaptionExtraPutFontName(QStringLiteral("Arial"));
        tblCaptionExtra::tblCaptionExtraPutFontSize(12.0);
        return element;
    }

    // Every element row of the page: ID to stored z-order (Null as INT32_MIN).
    static std::map<int32_t, int32_t> StoredZOrders(int32_t pageID) {
        std::map<int32_t, int32_t> rows;
        dao::Recordset& rs = db::CursorOf(QStringLiteral("tblPageElement")).rs();
        // The cursor is the one the table functions use and may stand anywhere, so the scan starts
        // by rewinding it. It ends past the last row; a caller must position it again before using
        // the current row.
        rs.MoveFirst();
        while (!rs.Eof()) {
            const dao::Value page = rs.Field(QStringLiteral("PageID"));
            if (!page.isNull() && page.toInt() == pageID) {
                const dao::Value z = rs.Field(QStringLiteral("ZOrder"));
                rows[rs.Field(QStringLiteral("ID")).toInt()] = z.isNull() ? INT32_MIN : z.toInt();
            }
            rs.MoveNext();
        }
        return rows;
    }

    // The page's list and its rows agree: slot i holds z-order i in memory and in its row, and
    // the page has no other element rows.
    static void ExpectStacked(const clsPage& page) {
        const std::map<int32_t, int32_t> rows = StoredZOrders(page.ID());
        const int32_t n = page.PageElementCount();
        // Comparing the counts catches rows left behind by removed elements, which the loop below
        // would never look up.
        EXPECT_EQ(int32_t(rows.size()), n) << "element rows of page " << page.ID();
        for (int32_t i = 1; i <= n; ++i) {
            const clsPageElement* e = page.PageElementByZOrder(i);
            EXPECT_EQ(e->ZOrder(), i);
            auto it = rows.find(e->ID());
            // A fatal check, since the next line reads through the iterator.
            ASSERT_NE(it, rows.end()) << "no row for element " << e->ID();
            EXPECT_EQ(it->second, i) << "stored z-order of element " << e->ID();
        }
    }

    // The element IDs bottom first.
    static std::vector<int32_t> Order(const clsPage& page) {
        std::vector<int32_t> ids;
        // Z-orders count from 1 but the vector from 0, so the bottom element's ID is at index 0.
        for (int32_t i = 1; i <= page.PageElementCount(); ++i)
            ids.push_back(page.PageElementByZOrder(i)->ID());
        return ids;
    }

    // Walks the whole table and skips rows whose key is Null. Like StoredZOrders, it leaves the
    // table's cursor at the end.
    static int32_t CountRows(const QString& table, const char* keyField, int32_t key) {
        dao::Recordset& rs = db::CursorOf(table).rs();
        int32_t k = 0;
        rs.MoveFirst();
        while (!rs.Eof()) {
            const dao::Value v = rs.Field(QString::fromLatin1(keyField));
            if (!v.isNull() && v.toInt() == key) ++k;
            rs.MoveNext();
        }
        return k;
    }

    static bool RowExists(const char* table, int32_t id) {
        // Exactly one row is wanted, so a duplicated ID gives false just as a missing one does.
        return CountRows(QString::fromLatin1(table), "ID", id) == 1;
    }

    int32_t albumID = 0;
    // In the order of creation: pageIDs[0] is the page with ordinal 1.
    std::vector<int32_t> pageIDs;
    QString wide_, tall_;

private:
    // The program stores a picture's folder in at most 128 characters.
    testsupport::TemporaryFolder pictures_{testsupport::PictureFolderTemplate(QStringLiteral("ty-pictures"))};
};

// The same album with the always-present PDF printer readied, for the tests that lay captions out.
class PageModelPrinterTest : public PageModelTest {
protected:
    void SetUp() override {
        PageModelTest::SetUp();
        ASSERT_TRUE(pdf_.isValid());
        // The output folder is set before the printer is made and readied.
        typrint::SetPdfOutputFolder(pdf_.path());
        Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
        ASSERT_TRUE(Printer::TYPrinter().ReadyPrinter(nullptr, QString::fromLatin1(typrint::PdfPrinterName),
                                                      QString::fromLatin1(typrint::PdfDriverName)));
    }
    void TearDown() override {
        // The album goes while the printer still exists. The base class resets it once more, which
        // has no effect on an empty pointer.
        document::CurrentAlbum.reset();
        Printer::ReleaseTYPrinter();
        typrint::SetPdfOutputFolder(QString());
        PageModelTest::TearDown();
    }

private:
    // Removed with its files when the fixture is destroyed, which is after TearDown has taken the
    // printer off it.
    QTemporaryDir pdf_{testsupport::PictureFolderTemplate(QStringLiteral("ty-pdf"))};
};
