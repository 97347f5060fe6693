// The page window's four popup menus: built at load with their items, opened at the point that
// was right-clicked (inside the work area), the texts that change before they show, and what
// their items do to the page, through the real document objects of a fixture album.

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "MainWindowFixture.h"
#include "src/controls/clsPopupItem.h"
#include "src/controls/clsPopupMenu.h"
#include "src/controls/clsPopupStyle.h"
#include "src/controls/frmPopupMenu.h"
#include "src/controls/modUtilitiesText.h"
#include "src/document/PageHost.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/Clickers.h"
#include "support/FindControl.h"
#include "support/ShortFolder.h"

using testsupport::Control;

namespace {

// Item numbers run from 1 to ItemCount(), and the texts come back in menu order. The blank entry
// between two groups of commands is an item too, so it takes a place in the list and counts in
// numbers such as Item(10).
QStringList Items(const clsPopupMenu& menu) {
    QStringList texts;
    for (int32_t i = 1; i <= menu.ItemCount(); ++i) texts << menu.Item(i).Text();
    return texts;
}

// The commands the menus reach, recorded; adding a caption also puts one on the page shown, as
// the menus select the newest element afterwards.
class RecordedCommands final : public mainwin::PopupCommands {
public:
    // Binds to the caller's list instead of keeping one of its own, so the list has to be
    // constructed before this object and outlive it.
    explicit RecordedCommands(QStringList& calls_) : calls(calls_) {}
    void CaptionsToTop() override { calls << QStringLiteral("CaptionsToTop"); }
    void AddNewPages(int32_t o, int32_t n) override {
        calls << QStringLiteral("AddNewPages %1 %2").arg(o).arg(n);
    }
    void DeleteCurrentPage() override { calls << QStringLiteral("DeleteCurrentPage"); }
    void DeleteBlankPages() override { calls << QStringLiteral("DeleteBlankPages"); }
    void CommonDialogAddPictures(int32_t x, int32_t y) override {
        calls << QStringLiteral("CommonDialogAddPictures %1 %2").arg(x).arg(y);
    }
    void AddCaption(const QString& text, int32_t x, int32_t y) override {
        calls << QStringLiteral("AddCaption %1 %2 %3").arg(text).arg(x).arg(y);
        // A real element of kind 2, a caption, goes on the page. The x and y from the menu are
        // kept in the record alone; the element itself lies at 2000, 2000 whatever point was
        // clicked.
        window->CurrentPage()->AddPageElement(2, 2000, 2000, QString(), text);
    }
    void Add5Captions(int32_t x, int32_t y) override {
        calls << QStringLiteral("Add5Captions %1 %2").arg(x).arg(y);
    }
    void CommonDialogChangeImage() override { calls << QStringLiteral("CommonDialogChangeImage"); }

    // AddCaption dereferences this, so it has to be set before a menu can reach the double;
    // LoadAlbum does that before it installs the object.
    mainwin::frmMain* window = nullptr;

private:
    // The same list that the tool panel hooks write to, so a test can check the order of commands
    // and tab changes against each other.
    QStringList& calls;
};

// Tests either drive a menu through real mouse clicks or call the window's ItemClick handlers
// directly with an item's text. LoadAlbum gives them a window whose commands are recorded in
// calls; a test that needs the window's own commands calls Load itself.
class PopupsTest : public MainWindowTest {
protected:
    // In a test that never called LoadAlbum the optional is empty, and the reset does nothing.
    void TearDown() override {
        // The window's own commands are back before the window goes.
        commandsInstalled.reset();
        MainWindowTest::TearDown();
    }

    void SetUp() override {
        MainWindowTest::SetUp();
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor(30, 160, 60));
        // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
        // without a folder for its picture.
        ASSERT_TRUE(pictures.isValid()) << pictures.Problem();
        picturePath = pictures.path() + QStringLiteral("/green.png");
        picture.save(picturePath, "PNG");
        UseFixedFirstPictureWidth();
    }

    // Loads the window on a new album of that many pages and records the menus' commands.
    mainwin::frmMain& LoadAlbum(int32_t pages = 3) {
        // The window's load has run by the time Load returns, so the double replaces commands on a
        // window that already has its menus.
        mainwin::frmMain& w = Load(MakeAlbum(QStringLiteral("Popups"), pages));
        commands.window = &w;
        // The double sits in the window's seat for as long as the optional holds this install. The
        // window pointer is set a line earlier because AddCaption needs it from the first call on.
        commandsInstalled.emplace(w.PopupCommandSeat, commands);
        // The flag is written as 0 or 1 behind the tab's name: tab "Caption" with top false is
        // recorded as "ToCaptionTab 0".
        toolPanels.onToTab = [this](const QString& tab, bool top) {
            calls << QStringLiteral("To%1Tab %2").arg(tab).arg(top);
        };
        toolPanels.onCropToPrintable = [this] { calls << QStringLiteral("CropToPrintable"); };
        return w;
    }

    // Kind 1 is a picture and takes the path, with the text left empty. The new element is found
    // as the one with the highest z-order, which equals the element count because z-orders start
    // at 1.
    clsPageElement& AddPicture(mainwin::frmMain& w, float x = 1000, float y = 1000) {
        clsPage& page = *w.CurrentPage();
        page.AddPageElement(1, x, y, picturePath, QString());
        return *page.PageElementByZOrder(page.PageElementCount());
    }
    // Kind 2 is a caption and takes the text, with the path left empty. As with AddPicture, the
    // reference is to the element that has just come out on top.
    clsPageElement& AddCaption(mainwin::frmMain& w, const QString& text, float x = 1440, float y = 1440) {
        clsPage& page = *w.CurrentPage();
        page.AddPageElement(2, x, y, QString(), text);
        return *page.PageElementByZOrder(page.PageElementCount());
    }

    // The right click on an element as the clicker's mouse-down records it.
    static void RightClicked(mainwin::frmMain& w, const clsPageElement& element, QPoint at = {30, 40}) {
        // These fields alone are set: no menu opens and the selection stays as it is. A test then
        // calls the right-click method or an ItemClick handler, which reads them.
        w.lngHitClickerIndex = element.ClickerIndex();
        w.lngClickerXPix = at.x();
        w.lngClickerYPix = at.y();
    }

    // Finds the item by its exact text, trailing spaces included, and clicks the middle of its
    // label. A text that is not in the menu is a non-fatal failure, so the test carries on with
    // its later checks.
    static void Choose(clsPopupMenu& menu, const QString& text) {
        for (int32_t i = 1; i <= menu.ItemCount(); ++i) {
            if (menu.Item(i).Text() != text) continue;
            // The menu has to be open by now: a widget has no window handle until its native
            // window exists. The label's geometry is relative to its parent, and its centre is
            // used as the point in the form's window.
            QTest::mouseClick(menu.MyForm().windowHandle(), Qt::LeftButton, {},
                              menu.Item(i).MyLabel()->geometry().center());
            // Leaves at once, as the click has run the item's command and the loop must not go on
            // to click a second item.
            return;
        }
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    // The album keeps a picture's folder in 128 characters.
    testsupport::TemporaryFolder pictures{testsupport::PictureFolderTemplate(QStringLiteral("ty-popups"))};
    QString picturePath;
    // Declared ahead of commands, which binds a reference to it in its initializer, and so also
    // destroyed after it.
    QStringList calls;
    RecordedCommands commands{calls};
    // Declared after commands, so that the install ends before the double it points to is
    // destroyed.
    std::optional<core::ScopedInstall<mainwin::PopupCommands>> commandsInstalled;
    mainwin_fixture::ToolPanelsDouble toolPanels;
};

// The texts checked here are the ones set at load, before a right click has changed them: the tab
// menu still carries 3333 in place of a page number, and the background items end in three spaces.
TEST_F(PopupsTest, LoadBuildsTheFourMenusWithTheirItemsAndLetsTheSkinGo) {
    mainwin::frmMain& w = LoadAlbum();
    const QString sel = QStringLiteral("Select All Items"),
                  bottom = QStringLiteral("Send To Bottom of Layer");
    // The same three items stand in the canvas, caption and picture menus.
    const QStringList adds = {QStringLiteral("Add Picture..."), QStringLiteral("Add Caption"),
                              QStringLiteral("Add 5 Captions")};
    EXPECT_EQ(Items(*w.objCanvasPopup), QStringList() << adds << QString() << sel
                                                      << QStringLiteral("Bring Captions To Top")
                                                      << QStringLiteral("Bring All Items To Foreground")
                                                      << QStringLiteral("Page Properties..."));
    // 3333 stands in the texts until the tab strip is right-clicked; the next test sees it
    // replaced by the current page's number.
    EXPECT_EQ(Items(*w.objTabStripPopup),
              (QStringList{QStringLiteral("Add a Page before the Current Page (3333)"),
                           QStringLiteral("Add a Page after the Current Page (3333)"),
                           QStringLiteral("Delete the Current Page (3333)"),
                           QStringLiteral("Delete Blank Pages")}));
    EXPECT_EQ(Items(*w.objCaptionPopup),
              QStringList() << QStringLiteral("Edit Caption") << QStringLiteral("Duplicate Caption")
                            << QStringLiteral("Delete Caption") << QString() << adds << QString() << sel
                            << QStringLiteral("Put Caption In Background   ") << bottom
                            << QStringLiteral("Caption Properties..."));
    EXPECT_EQ(Items(*w.objPicturePopup),
              QStringList() << QStringLiteral("Edit Picture") << QStringLiteral("Duplicate Picture")
                            << QStringLiteral("Delete Picture") << QStringLiteral("Snip Picture")
                            << QStringLiteral("Change Picture Source...") << QString() << adds << QString()
                            << sel << QStringLiteral("Put Picture In Background   ") << bottom
                            << QStringLiteral("Picture Properties..."));
    // 13 + 8 x 14 + 17: the page window's style.
    EXPECT_EQ(w.objCanvasPopup->MenuHeight(), 142);
    // The picture menu has 14 items, the two blank ones included, at 14 pixels each: 13 + 196 + 17
    // = 226.
    EXPECT_EQ(w.objPicturePopup->MenuHeight(), 13 + 14 * 14 + 17);
    // Every menu is laid out, skinned, before the style lets its pictures go.
    EXPECT_TRUE(w.objPopupStyle->UseGraphics());
    // The style still says that it uses graphics although its picture is gone, so a null
    // background image does not mean a plain style. The loop below checks that the items have kept
    // their highlight strips all the same.
    EXPECT_EQ(w.objPopupStyle->BackgroundImage(), nullptr);
    for (clsPopupMenu* menu : {w.objCanvasPopup.get(), w.objTabStripPopup.get(), w.objCaptionPopup.get(),
                               w.objPicturePopup.get()}) {
        EXPECT_EQ(menu->MyStyle(), w.objPopupStyle.get());
        EXPECT_TRUE(menu->Item(1).HasHighlightStrip());
        EXPECT_FALSE(menu->MyForm().isVisible());
    }
}

// The current page and the clicked tab are chosen apart from each other, so the number in the
// items can be seen to come from the page shown.
TEST_F(PopupsTest, TabRightClickShowsThePageNumberAndInsertsAfterTheCurrentPage) {
    mainwin::frmMain& w = LoadAlbum(14);
    w.SetPagePlus(12);
    const QPoint tab = TabCentre(w, 4);
    ClickAt(w, tab, Qt::RightButton);
    clsPopupMenu& menu = *w.objTabStripPopup;
    ASSERT_TRUE(menu.MyForm().isVisible());
    // The three items that name a page have 3333 replaced by 12; the last one names no page and
    // stays as it was built.
    EXPECT_EQ(Items(menu), (QStringList{QStringLiteral("Add a Page before the Current Page (12)"),
                                        QStringLiteral("Add a Page after the Current Page (12)"),
                                        QStringLiteral("Delete the Current Page (12)"),
                                        QStringLiteral("Delete Blank Pages")}));
    // At the pointer: the mouse-down point of the strip on the screen.
    EXPECT_EQ(menu.MyForm().pos(), w.mapToGlobal(tab));
    EXPECT_EQ(w.CurrentPage()->Ordinal(), 12) << "a right click goes to no page";

    // Inserting after page 12 asks for one new page at place 13, while inserting before it asks
    // for place 12. The first entry of the expected list below comes from this click.
    Choose(menu, QStringLiteral("Add a Page after the Current Page (12)"));
    EXPECT_FALSE(menu.MyForm().isVisible());
    struct Case {
        const char* item;
        const char* call;
    } cases[] = {
        {"Add a Page before the Current Page (12)", "AddNewPages 12 1"},
        {"Delete the Current Page (12)", "DeleteCurrentPage"},
        {"Delete Blank Pages", "DeleteBlankPages"},
        {"Add a Page before the Current Page (3333)", nullptr},
        {"delete blank pages", nullptr},
    };
    // The handler compares whole texts, with case and the present page number. The load-time text
    // with 3333 and the lower-case text match nothing, so five calls add three entries to the one
    // from the click.
    for (const Case& c : cases) w.objTabStripPopup_ItemClick(QLatin1String(c.item));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("AddNewPages 13 1"), QStringLiteral("AddNewPages 12 1"),
                                  QStringLiteral("DeleteCurrentPage"), QStringLiteral("DeleteBlankPages")}));

    // On another page the same items carry its number.
    w.SetPagePlus(2);
    ClickAt(w, TabCentre(w, 3), Qt::RightButton);
    // The texts are written afresh at each opening, so the 12 from the earlier right click has
    // given way to 2.
    EXPECT_EQ(menu.Item(3).Text(), QStringLiteral("Delete the Current Page (2)"));
}

// Without a double in the seat the menus run the window's own commands.
TEST_F(PopupsTest, WithoutADoubleTheMenusRunTheWindowsOwnCommands) {
    // Load is called directly, not LoadAlbum, so no double is installed and the command reaches
    // the album.
    mainwin::frmMain& w = Load(MakeAlbum(QStringLiteral("Own commands"), 3));
    w.SetPagePlus(2);
    ClickAt(w, TabCentre(w, 2), Qt::RightButton);
    Choose(*w.objTabStripPopup, QStringLiteral("Add a Page after the Current Page (2)"));
    // Three pages and the inserted one. The empty list shows that the double took no part.
    EXPECT_EQ(Album().PageCount(), 4);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PopupsTest, MenusOpenAtTheRightClickedCanvasPointInsideTheWorkArea) {
    mainwin::frmMain& w = LoadAlbum();
    clsPopupMenu& menu = *w.objCanvasPopup;
    // CanvasRightClick takes its point from these two fields, in canvas pixels, so the test needs
    // no mouse event.
    w.lngCanvasXPix = 25;
    w.lngCanvasYPix = 60;
    w.CanvasRightClick();
    EXPECT_TRUE(menu.MyForm().isVisible());
    EXPECT_EQ(menu.MyForm().pos(), Control<ui::PictureBox>(w, "picCanvas").mapToGlobal(QPoint(25, 60)));
    menu.MyForm().hide();

    // Near the work area's bottom-right corner it moves up onto the edge and opens to the left.
    const QPoint corner = Control<ui::PictureBox>(w, "picCanvas").mapToGlobal(QPoint(25, 60));
    // The work area ends 10 pixels right of and below the clicked point, which leaves too little
    // room for the menu on either side.
    SetWorkArea(QRect(0, 0, corner.x() + 10, corner.y() + 10));
    // Has to run between the change and the next opening, so that the menu is placed by the new
    // rectangle.
    modUtilities::GetWorkArea();
    w.CanvasRightClick();
    // Sideways the menu flips, its right edge at the clicked x. Downwards it is pushed up just far
    // enough to end at the work area's edge: with a height of 142 its top is at corner.y() - 132.
    EXPECT_EQ(menu.MyForm().pos(),
              QPoint(corner.x() - menu.MenuWidth(), corner.y() + 10 - menu.MenuHeight()));
}

// Item 10 of the caption menu and item 12 of the picture menu offer the layer that the element is
// not in. The text is decided when the menu opens, and the handler then goes by that text.
TEST_F(PopupsTest, BackgroundItemTellsWhereTheElementLiesAndMovesIt) {
    mainwin::frmMain& w = LoadAlbum();
    clsPageElement& caption = AddCaption(w, QStringLiteral("Hello"));
    clsPopupMenu& menu = *w.objCaptionPopup;
    caption.LetBackgroundFlag(true);
    RightClicked(w, caption);
    w.CaptionRightClick();
    EXPECT_EQ(menu.Item(10).Text(), QStringLiteral("Put Caption In Foreground"));
    EXPECT_EQ(menu.MyForm().pos(), Control<ui::PictureBox>(w, "picCanvas").mapToGlobal(QPoint(30, 40)));
    // Taken after the menu has opened, so the greater count below comes from choosing the item.
    const int32_t passes = drawing.Passes();
    Choose(menu, QStringLiteral("Put Caption In Foreground"));
    EXPECT_FALSE(caption.BackgroundFlag());
    EXPECT_GT(drawing.Passes(), passes);

    w.CaptionRightClick();
    // The caption is in the foreground since the last choice, so the same item now offers the
    // background. This text ends in one space, unlike the three it was built with, and Choose
    // needs it exactly so.
    EXPECT_EQ(menu.Item(10).Text(), QStringLiteral("Put Caption In Background "));
    Choose(menu, QStringLiteral("Put Caption In Background "));
    EXPECT_TRUE(caption.BackgroundFlag());

    clsPageElement& picture = AddPicture(w);
    RightClicked(w, picture);
    w.PictureRightClick();
    EXPECT_EQ(w.objPicturePopup->Item(12).Text(), QStringLiteral("Put Picture In Background "));
    // The handler is called with the text the menu shows now. The picture starts in the
    // foreground, so the command sets its flag.
    w.objPicturePopup_ItemClick(QStringLiteral("Put Picture In Background "));
    EXPECT_TRUE(picture.BackgroundFlag());
}

TEST_F(PopupsTest, DuplicateLeavesTheCopyAloneSelectedOnTopAndDeleteAsksNothing) {
    mainwin::frmMain& w = LoadAlbum();
    clsPage& page = *w.CurrentPage();
    clsPageElement& picture = AddPicture(w, 1500, 2500);
    AddCaption(w, QStringLiteral("Over it"));
    const int32_t pictureID = picture.ID();
    RightClicked(w, picture);
    // Both elements are selected beforehand, so the checks can tell that the command works on the
    // right-clicked picture and then leaves a single element selected.
    page.SelectAll();
    w.objPicturePopup_ItemClick(QStringLiteral("Duplicate Picture"));
    ASSERT_EQ(page.PageElementCount(), 3);
    // The original lies beneath the caption, yet its copy is placed above both: original 1,
    // caption 2, copy 3.
    clsPageElement& copy = *page.PageElementByZOrder(3);
    EXPECT_NE(copy.ID(), pictureID);
    EXPECT_TRUE(copy.IsPicture());
    EXPECT_EQ(page.CountSelected(), 1);
    EXPECT_TRUE(copy.IsSelected());

    clsPageElement& caption = *page.PageElementByZOrder(2);
    RightClicked(w, caption);
    // At this point the copy is the selected element and the caption is the right-clicked one. The
    // caption is what goes, as both elements left are pictures.
    w.objCaptionPopup_ItemClick(QStringLiteral("Delete Caption"));
    EXPECT_EQ(page.PageElementCount(), 2);
    EXPECT_TRUE(messages.Shown().empty());
    for (int32_t z = 1; z <= 2; ++z) EXPECT_TRUE(page.PageElementByZOrder(z)->IsPicture());

    // Send To Bottom of Layer puts the right-clicked element under the others.
    RightClicked(w, *page.PageElementByZOrder(2));
    // The ID is read before the move because z-orders change with it: the element at place 2 has
    // to turn up at place 1.
    const int32_t topID = page.PageElementByZOrder(2)->ID();
    w.objPicturePopup_ItemClick(QStringLiteral("Send To Bottom of Layer"));
    EXPECT_EQ(page.PageElementByZOrder(1)->ID(), topID);
}

// The picture and caption panels read the element they are bound to when they are emptied: a
// delete from the menu must let them go while the element still exists.
TEST_F(PopupsTest, DeleteFromTheMenuEmptiesThePanelsBeforeTheElementGoes) {
    mainwin::frmMain& w = LoadAlbum();
    clsPage& page = *w.CurrentPage();
    // Looks the element up by ID among those still on the page, so it can be asked after the
    // delete without touching a destroyed object.
    const auto holds = [&page](int32_t id) {
        for (int32_t z = 1; z <= page.PageElementCount(); ++z)
            if (page.PageElementByZOrder(z)->ID() == id) return true;
        return false;
    };
    // IDs are kept, not references, since each pass of the loop deletes one of the two elements.
    const int32_t pictureID = AddPicture(w).ID();
    const int32_t captionID = AddCaption(w, QStringLiteral("Bound")).ID();
    for (const bool isPicture : {true, false}) {
        SCOPED_TRACE(isPicture ? "picture" : "caption");
        const int32_t id = isPicture ? pictureID : captionID;
        clsPageElement& element = *page.PageElementByID(id);
        bool clearedWhileBound = false;
        // Runs at the moment a panel is emptied and notes whether the element was still on the
        // page then. A clear that came after the delete would leave the flag false.
        const auto cleared = [&] {
            if (holds(id)) clearedWhileBound = true;
        };
        // One hook is set in each pass, the one for the kind being deleted, so clearing the other
        // panel cannot satisfy the check.
        toolPanels.onClearImageClip = isPicture ? std::function<void()>(cleared) : nullptr;
        toolPanels.onClearCaption = isPicture ? nullptr : std::function<void()>(cleared);
        page.UnSelectAll();
        element.SelectIt();
        RightClicked(w, element);
        if (isPicture)
            w.objPicturePopup_ItemClick(QStringLiteral("Delete Picture"));
        else
            w.objCaptionPopup_ItemClick(QStringLiteral("Delete Caption"));
        EXPECT_FALSE(holds(id));
        EXPECT_TRUE(clearedWhileBound);
        // The hooks capture this pass's locals by reference, so they must be gone before the pass
        // ends.
        toolPanels.onClearImageClip = toolPanels.onClearCaption = nullptr;
    }
    EXPECT_EQ(page.PageElementCount(), 0);
}

TEST_F(PopupsTest, AddingItemsUseTheRightClickedPointAndSelectTheNewest) {
    mainwin::frmMain& w = LoadAlbum();
    clsPage& page = *w.CurrentPage();
    // With this setting on, the add items also ask for the matching tab, and the expected list has
    // a ToCaptionTab 0 or ToPictureTab 0 after each canvas command that adds something.
    Settings::UniqueInfo->LetAutoTab(true);
    w.lngCanvasXPix = 11;
    w.lngCanvasYPix = 22;
    w.objCanvasPopup_ItemClick(QStringLiteral("Add Caption"));
    // The double really adds a caption for this item, whereas for Add Picture... and Add 5
    // Captions it just records the call.
    ASSERT_EQ(page.PageElementCount(), 1);
    EXPECT_TRUE(page.PageElementByZOrder(1)->IsSelected());
    w.objCanvasPopup_ItemClick(QStringLiteral("Add Picture..."));
    w.objCanvasPopup_ItemClick(QStringLiteral("Add 5 Captions"));
    // From here on the add items leave the tab alone: the two entries with 70 80 have no tab entry
    // of their own. The later ToPictureTab 1 and ToCaptionTab 1 come from the Edit items, which
    // ask for the tab with the setting off.
    Settings::UniqueInfo->LetAutoTab(false);

    clsPageElement& picture = AddPicture(w);
    // The element menus take their point from the clicker fields, not the canvas ones, so these
    // adds are recorded with 70 80 and not 11 22.
    RightClicked(w, picture, {70, 80});
    w.objPicturePopup_ItemClick(QStringLiteral("Add Caption"));
    // The caption just added has taken over the selection; elements added earlier are not selected
    // beside it.
    EXPECT_EQ(page.CountSelected(), 1);
    EXPECT_TRUE(page.PageElementByZOrder(page.PageElementCount())->IsSelected());
    w.objPicturePopup_ItemClick(QStringLiteral("Add Picture..."));
    w.objPicturePopup_ItemClick(QStringLiteral("Edit Picture"));
    w.objPicturePopup_ItemClick(QStringLiteral("Snip Picture"));
    w.objPicturePopup_ItemClick(QStringLiteral("Change Picture Source..."));
    w.objCaptionPopup_ItemClick(QStringLiteral("Edit Caption"));
    w.objCanvasPopup_ItemClick(QStringLiteral("Bring Captions To Top"));
    EXPECT_EQ(calls,
              (QStringList{QStringLiteral("AddCaption New Caption 11 22"), QStringLiteral("ToCaptionTab 0"),
                           QStringLiteral("CommonDialogAddPictures 11 22"), QStringLiteral("ToPictureTab 0"),
                           QStringLiteral("Add5Captions 11 22"), QStringLiteral("ToCaptionTab 0"),
                           QStringLiteral("AddCaption New Caption 70 80"),
                           QStringLiteral("CommonDialogAddPictures 70 80"), QStringLiteral("ToPictureTab 1"),
                           QStringLiteral("CropToPrintable"), QStringLiteral("CommonDialogChangeImage"),
                           QStringLiteral("ToCaptionTab 1"), QStringLiteral("CaptionsToTop")}));
}

TEST_F(PopupsTest, SelectAllAndReportsDoNotRepaintAndUnknownTextsDoNothing) {
    mainwin::frmMain& w = LoadAlbum();
    clsPage& page = *w.CurrentPage();
    clsPageElement& picture = AddPicture(w);
    picture.LetBackgroundFlag(true);
    RightClicked(w, picture);
    // Read after the page is set up, so a difference later on can come from the handlers alone.
    const int32_t passes = drawing.Passes();
    w.objCanvasPopup_ItemClick(QStringLiteral("Select All Items"));
    w.objCanvasPopup_ItemClick(QStringLiteral("Page Properties..."));
    w.objCanvasPopup_ItemClick(QStringLiteral("add caption"));
    // This is the text from load, with three trailing spaces. An opened menu shows one, and the
    // handler does not know the longer form, so the background flag stays set.
    w.objPicturePopup_ItemClick(QStringLiteral("Put Picture In Background   "));
    w.objPicturePopup_ItemClick(QString());
    EXPECT_EQ(drawing.Passes(), passes);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(page.CountSelected(), 1) << "Select All Items selected the page's one element";
    EXPECT_EQ(messages.Shown().size(), 1u) << "the page report";
    EXPECT_EQ(page.PageElementCount(), 1);
    EXPECT_TRUE(picture.BackgroundFlag());

    // The counterpart to the calls above: this item changes what is drawn, so it has to repaint.
    w.objCanvasPopup_ItemClick(QStringLiteral("Bring All Items To Foreground"));
    EXPECT_FALSE(picture.BackgroundFlag());
    EXPECT_GT(drawing.Passes(), passes);
}

TEST_F(PopupsTest, RightClicksOnAnElementAndOnTheBareCanvasOpenTheirMenusAtThePointer) {
    mainwin::frmMain& w = LoadAlbum();
    clsPageElement& caption = AddCaption(w, QStringLiteral("Right me"), 2000, 2000);
    // The page is drawn before the clicker's geometry is read, because the click below is aimed at
    // that label.
    w.RenderPage();
    const QRect r = w.lblClicker(caption.ClickerIndex())->geometry();
    // The canvas position, the label's corner within the canvas and a small offset add up to a
    // point in window coordinates, the form that ClickAt and mapToGlobal take here.
    const QPoint at = Control<ui::PictureBox>(w, "picCanvas").pos() + r.topLeft() + QPoint(5, 4);
    ClickAt(w, at, Qt::RightButton);
    clsPopupMenu& element = *w.objCaptionPopup;
    ASSERT_TRUE(element.MyForm().isVisible());
    EXPECT_EQ(element.MyForm().pos(), w.mapToGlobal(at));
    // Here the mouse-down itself has recorded the element, the step that RightClicked stands in
    // for in other tests.
    EXPECT_EQ(w.HitClickerIndex(), caption.ClickerIndex());
    EXPECT_EQ(element.Item(10).Text(), QStringLiteral("Put Caption In Background "));
    // Closed by hand so that the last check can tell that the click on the bare canvas opens the
    // canvas menu and not this one again.
    element.MyForm().hide();

    // Close to the canvas corner and clear of the caption, which lies at 2000, 2000 twips.
    const QPoint bare = Control<ui::PictureBox>(w, "picCanvas").pos() + QPoint(6, 5);
    ClickAt(w, bare, Qt::RightButton);
    ASSERT_TRUE(w.objCanvasPopup->MyForm().isVisible());
    EXPECT_EQ(w.objCanvasPopup->MyForm().pos(), w.mapToGlobal(bare));
    EXPECT_FALSE(element.MyForm().isVisible());
}

TEST_F(PopupsTest, SnipPictureCropsThePictureTheMenuWasOpenedFor) {
    mainwin::frmMain& w = LoadAlbum();
    clsPage& page = *w.CurrentPage();
    clsPageElement& first = AddPicture(w, 1000, 1000);
    clsPageElement& second = AddPicture(w, 3000, 3000);
    // The picture panel is bound to the first picture; the right click selects the second alone.
    const clsImageClip* bound = first.ImageClip();
    // Follows the picture side of the selection and ignores captions. It writes through a
    // reference, so the crop hook below reads the same binding.
    struct Panels : document::SelectionPanels {
        explicit Panels(const clsImageClip*& b) : bound(b) {}
        void SetImageClip(clsImageClip* clip, bool) override { bound = clip; }
        void ClearImageClip() override { bound = nullptr; }
        void SetCaption(clsCaption*) override {}
        void ClearCaption() override {}
        const clsImageClip*& bound;
    } panels(bound);
    // Declared after panels, so it is destroyed first and the seat never refers to a dead object.
    // It has to be in place before SelectIt, whose binding it is there to catch.
    core::ScopedInstall<document::SelectionPanels> installed(document::PanelSeat(), panels);
    const clsImageClip* cropped = nullptr;
    // Reads the binding at the moment the crop is asked for. A crop that came before the panel had
    // moved would record the first picture's clip.
    toolPanels.onCropToPrintable = [&] { cropped = bound; };
    page.UnSelectAll();
    second.SelectIt();
    RightClicked(w, second);
    w.objPicturePopup_ItemClick(QStringLiteral("Snip Picture"));
    EXPECT_EQ(cropped, second.ImageClip());
}

}  // namespace
