// Adding and duplicating caption elements (laid out on the always-present PDF printer), and the
// folder a new picture's source row stores for a file inside the program folder.

#include <QDir>

#include "PageModelTestSupport.h"
#include "platform/ui/ProgramFolder.h"
#include "src/document/clsCaptionExtra.h"

// Adds and duplicates elements on pages of the loaded album and reads the results back through the
// page's z-order lookup. A page starts with three elements, so the first new one is found at 4 and
// the next at 5. Type 2 takes its content from the text argument and type 1 from the file path,
// the other one being left empty. Each case ends by checking that the stacking is still whole.
class PageCaptionTest : public PageModelPrinterTest {};

TEST_F(PageCaptionTest, AddCaptionGoesOnTopWithTheAlbumDefaultFormat) {
    clsPage& page = Page(2);
    page.AddPageElement(2, 2000.f, 1500.f, QString(), QStringLiteral("Hello"));
    ASSERT_EQ(page.PageElementCount(), 4);
    clsPageElement* e = page.PageElementByZOrder(4);
    ASSERT_TRUE(e->IsCaption());
    EXPECT_EQ(e->Caption()->Text(), QStringLiteral("Hello"));
    EXPECT_DOUBLE_EQ(e->PELeft(), 2000);
    EXPECT_DOUBLE_EQ(e->PETop(), 1500);
    EXPECT_EQ(e->Caption()->FontName(), Album().DefaultFormat()->FontName());
    EXPECT_FALSE(e->Caption()->UseStyle());
    EXPECT_GE(e->ClickerIndex(), 1);
    ExpectStacked(page);
}

TEST_F(PageCaptionTest, DuplicateBackgroundCaptionMovesOn300TwipsWithItsFormat) {
    clsPage& page = Page(1);
    clsPageElement* source = page.PageElementByZOrder(2);
    source->LetPETop(1000);
    source->LetPELeft(2000);
    source->LetBackgroundFlag(true);
    source->Caption()->LetFgRed(12);
    source->Caption()->LetFontBold(true);
    const int32_t id = page.DuplicatePageElementByID(source->ID());
    clsPageElement* copy = page.PageElementByZOrder(4);
    ASSERT_EQ(copy->ID(), id);
    EXPECT_TRUE(copy->IsCaption());
    EXPECT_TRUE(copy->BackgroundFlag());
    EXPECT_DOUBLE_EQ(copy->PETop(), 1300);
    EXPECT_DOUBLE_EQ(copy->PELeft(), 2300);
    EXPECT_EQ(copy->Caption()->Text(), source->Caption()->Text());
    EXPECT_EQ(copy->Caption()->FgRed(), 12);
    EXPECT_TRUE(copy->Caption()->FontBold());
    EXPECT_FALSE(copy->Caption()->UseStyle());
    // The copy has the same format values but a format row of its own, so changing the look of one
    // caption later leaves the other alone.
    EXPECT_NE(copy->Caption()->Format()->ID(), source->Caption()->Format()->ID());
    EXPECT_GE(copy->ClickerIndex(), 1);
    // The source is unchanged.
    EXPECT_DOUBLE_EQ(source->PETop(), 1000);
    // Compares pointers: the source is still the same object in the same place, and only the copy
    // went on top.
    EXPECT_EQ(page.PageElementByZOrder(2), source);
    ExpectStacked(page);
}

TEST_F(PageCaptionTest, PictureFoldersInsideTheProgramFolderAreStoredRelative) {
    const QString folder = ui::ProgramFolder();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Pictures")));
    const QString inside = folder + QStringLiteral("/Pictures/in.png");
    const QString top = folder + QStringLiteral("/top.png");
    // The size of 10 by 8 comes back below as the crop, which shows that the file was found again
    // through its relative folder.
    QImage image(10, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(inside, "PNG"));
    ASSERT_TRUE(image.save(top, "PNG"));
    clsPage& page = Page(3);
    page.AddPageElement(1, 800.f, 800.f, inside, QString());
    page.AddPageElement(1, 900.f, 900.f, top, QString());
    EXPECT_EQ(page.PageElementByZOrder(4)->ImageClip()->SourceImage()->Path(), QStringLiteral("Pictures"));
    // A file directly in the program folder has no relative part left, and the row then stores a
    // single space, not an empty string.
    EXPECT_EQ(page.PageElementByZOrder(5)->ImageClip()->SourceImage()->Path(), QStringLiteral(" "));
    EXPECT_EQ(page.PageElementByZOrder(4)->ImageClip()->CropWidth(), 10);
    EXPECT_EQ(page.PageElementByZOrder(4)->ImageClip()->CropHeight(), 8);
    ExpectStacked(page);
    // These files lie in the program folder and not in a temporary one, so the test has to remove
    // them itself.
    QFile::remove(inside);
    QFile::remove(top);
}
