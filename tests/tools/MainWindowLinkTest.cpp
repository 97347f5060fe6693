// The tool window beside the program's real main window: the panels reach the main window's page,
// lock and album switching, and the main window tells the panels of the page it shows.

#include <QListWidget>

#include "mainwin/MainWindowFixture.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlAlbumTool.h"
#include "src/tools/ctlPageTool.h"
#include "src/tools/frmTools.h"
#include "support/FindControl.h"
#include "tools/ProgramPictures.h"

using testsupport::Control;

namespace {

// Runs the real tool window beside the real main window, with ticks held so that painted buttons
// move on only when a test runs them. Tests load both windows themselves, since some of them check
// the time before and after the load.
class ToolsOnMainWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        tools_fixture::CopyProgramPictures(false);
        modUtilities::InitUtilities();
        controls::UnloadImageWindow();
        buttons::HoldTicks(controls::ImageWindow());
    }
    void TearDown() override {
        // Unloaded before the base fixture takes down the main window it is linked to.
        tools::UnloadToolWindow();
        buttons::ReleaseAllTicks();
        MainWindowTest::TearDown();
    }
    // Dereferences without a check, so call it only between LoadToolWindow and UnloadToolWindow.
    static tools::frmTools& Tools() { return *tools::ToolWindow(); }
    // Clicks the centre of the label through the tool window's native handle, so Qt itself finds
    // the widget under that point. The ticks are held, so they are run by hand after the press and
    // again after the release.
    static void ClickPainted(ui::ClickLabel* catcher) {
        const QPoint at = catcher->mapTo(&Tools(), catcher->rect().center());
        QTest::mousePress(Tools().windowHandle(), Qt::LeftButton, {}, at);
        buttons::RunTicks();
        QTest::mouseRelease(Tools().windowHandle(), Qt::LeftButton, {}, at);
        buttons::RunTicks();
    }
};

TEST_F(ToolsOnMainWindowTest, TheToolWindowLinksTheMainWindowWhileItIsLoadedAndKeepsALinkGivenBefore) {
    mainwin::frmMain& main = Load();
    core::Seat<tools::MainWindowLink>& seat = tools::MainWindowSeat();
    tools::LoadToolWindow();
    EXPECT_EQ(tools::frmMain().Window(), &main);
    tools::UnloadToolWindow();
    EXPECT_FALSE(seat.Installed());
    // The link can be asked without a main window: it then gives null for the window and for the
    // page.
    EXPECT_EQ(tools::frmMain().Window(), nullptr);
    EXPECT_EQ(tools::frmMain().CurrentPage(), nullptr);

    // A link given before the load (another main window's) stays through the load and the unload.
    tools::MainWindowLink other;
    {
        // The inner scope ends the guard before the last check, which expects the seat to be empty
        // again.
        core::ScopedInstall<tools::MainWindowLink> installed(seat, other);
        tools::LoadToolWindow();
        // The load must not replace a link already in the seat, and the unload must not remove one
        // it did not put there.
        EXPECT_TRUE(seat.Holds(&other));
        tools::UnloadToolWindow();
        EXPECT_TRUE(seat.Holds(&other));
    }
    EXPECT_FALSE(seat.Installed());
}

TEST_F(ToolsOnMainWindowTest, PanelsWorkOnTheMainWindowsPageAndFollowIt) {
    mainwin::frmMain& main = Load();
    tools::LoadToolWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Tools()));
    EXPECT_EQ(tools::frmMain().CurrentPage(), main.CurrentPage());
    EXPECT_EQ(tools::frmMain().Window(), &main);
    // The lock and orientation checks below read the page panel, so its tab is shown first.
    Tools().ToPageTab(true);
    tools::ctlPageTool& page = *Tools().psfrmPageTool();

    // Locking through the panel: the main window locks the page and the panel shows Unlock.
    ClickPainted(&Control<ui::ClickLabel>(page, "lblLockClick"));
    EXPECT_TRUE(main.CurrentPage()->Locked());
    EXPECT_TRUE(page.UnlockShown());
    ClickPainted(&Control<ui::ClickLabel>(page, "lblUnlockClick"));
    EXPECT_FALSE(main.CurrentPage()->Locked());
    EXPECT_TRUE(page.LockShown());

    // The main window shows the landscape page 3: the panel follows.
    main.SetPagePlus(3);
    EXPECT_FALSE(main.CurrentPage()->IsPortrait());
    EXPECT_TRUE(page.LandscapePressed());
    // Page 1 is portrait, so going back shows that the panel follows in both directions.
    main.SetPagePlus(1);
    EXPECT_TRUE(page.PortraitPressed());
}

TEST_F(ToolsOnMainWindowTest, OpeningAnotherAlbumSwitchesTheMainWindowAndIsStored) {
    const int32_t other = MakeAlbum(QStringLiteral("Another album"), 2);
    Load();
    tools::LoadToolWindow();
    tools::ctlAlbumTool& album = *Tools().psfrmAlbumTool();
    QListWidget* list = &Control<QListWidget>(album, "lbxAlbums");
    // Finds the row by the album ID kept in the item's user data, so neither list order nor title
    // matters. If the album is not listed, the assertion below stops the test before the click.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toInt() == other) list->setCurrentRow(i);
    ASSERT_EQ(album.SelectedAlbumID(), other);
    ClickPainted(&Control<ui::ClickLabel>(album, "lblOpenClick"));
    // One click must reach the open document, the stored last album, the panel's labels and the
    // main window's page. The "(2 pages)" comes from the count given to MakeAlbum above.
    EXPECT_EQ(document::CurrentAlbum->ID(), other);
    EXPECT_EQ(Settings::UniqueInfo->LastAlbumID(), other);
    EXPECT_EQ(Control<QLabel>(album, "lblName").text(), QStringLiteral("Another album"));
    EXPECT_EQ(Control<QLabel>(album, "lblPageCount").text(), QStringLiteral("(2 pages)"));
    EXPECT_EQ(mainwin::MainWindow().CurrentPage()->AlbumID(), other);
}

}  // namespace
