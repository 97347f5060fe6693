// The window frame: its region, the painted title bar and its buttons, the album switch with
// everything it writes through, and the unload.

#include <QFile>
#include <QLabel>
#include <optional>

#include "MainWindowFixture.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/HelpService.h"
#include "src/controls/ctlPushButton.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "support/FindControl.h"
#include "tests/support/ShutDownDoubles.h"

using testsupport::Control;

namespace {

TEST_F(MainWindowTest, TheRegionCutsTheTopCornersAndTheButtonsSitAtTheRightEdge) {
    // A work area 817 pixels high makes a window 600 pixels wide.
    SetWorkArea(QRect(0, 0, 1024, 817));
    mainwin::frmMain& w = Load();
    ASSERT_EQ(w.width(), 600);
    const int h = w.height();
    EXPECT_EQ(w.WindowRegion(), QPolygon({QPoint(0, 2), QPoint(1, 1), QPoint(2, 0), QPoint(598, 0),
                                          QPoint(599, 1), QPoint(600, 2), QPoint(600, h), QPoint(0, h)}));
    const QRegion shape = ui::WindowShape(&w);
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_FALSE(shape.contains(QPoint(599, 0)));
    EXPECT_TRUE(shape.contains(QPoint(300, 0)));
    EXPECT_TRUE(shape.contains(QPoint(0, h - 1)));
    EXPECT_TRUE(shape.contains(QPoint(599, h - 1)));

    EXPECT_EQ(Control<ctlPushButton>(w, "pbuHelp").pos(), QPoint(551, 2));
    EXPECT_EQ(Control<ctlPushButton>(w, "pbuMinimize").pos(), QPoint(565, 2));
    EXPECT_EQ(Control<ctlPushButton>(w, "pbuClose").pos(), QPoint(579, 2));
    EXPECT_EQ(Control<ui::ClickLabel>(w, "lblTitleBarDrag").geometry(), QRect(0, 0, 600, 15));
    EXPECT_EQ(Control<ui::ClickLabel>(w, "lblTitleBarDrag").toolTip(),
              QStringLiteral("Drag to move this window"));

    // The 100-pixel title bar picture is repeated along the top; the last copy is cut at the edge.
    const QImage& form = w.FormImage();
    const QImage tile = mainwin_fixture::TitleBarPicture();
    for (int x : {0, 99, 100, 250, 599}) EXPECT_EQ(form.pixel(x, 7), tile.pixel(x % 100, 7)) << "x = " << x;
    // The one-pixel black border around the window, white below the tab strip.
    EXPECT_EQ(form.pixel(0, h - 1), qRgb(0, 0, 0));
    EXPECT_EQ(form.pixel(599, h / 2), qRgb(0, 0, 0));
    EXPECT_EQ(form.pixel(3, h - 3), qRgb(255, 255, 255));
}

TEST_F(MainWindowTest, TheTitleShowsTheAlbumNameAsPlainText) {
    const QString name = QStringLiteral("<b>Coast</b> & <img src=x>");
    const int32_t album = MakeAlbum(name, 2);
    mainwin::frmMain& w = Load(album);
    EXPECT_EQ(Control<QLabel>(w, "lblTitleBarText").text(), name);
    EXPECT_EQ(Control<QLabel>(w, "lblTitleBarText").textFormat(), Qt::PlainText);
    EXPECT_EQ(Control<QLabel>(w, "lblTitleBarText").pos(), QPoint(8, -1));
    EXPECT_EQ(w.windowTitle(), name);
}

TEST_F(MainWindowTest, TheTitleBarButtonsGiveHelpMinimiseAndEndTheProgram) {
    mainwin::frmMain& w = Load();
    EXPECT_EQ(Control<ctlPushButton>(w, "pbuHelp").toolTip(), QStringLiteral("Help"));
    EXPECT_EQ(Control<ctlPushButton>(w, "pbuMinimize").toolTip(), QStringLiteral("Minimize"));
    EXPECT_EQ(Control<ctlPushButton>(w, "pbuClose").toolTip(), QStringLiteral("Exit"));

    // Help: the window's own help page (context 1).
    QDir().mkpath(ui::HelpFolder());
    QFile map(ui::HelpFile());
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    map.write("1\tmainwindow.html\n");
    map.close();
    QFile page(ui::HelpFolder() + QStringLiteral("/mainwindow.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<p>The page window</p>");
    page.close();
    QStringList shown;
    ui::SetHelpViewerFunction([&](const QString& path) { shown << path; });
    ClickAt(w, Control<ctlPushButton>(w, "pbuHelp").geometry().center());
    QCoreApplication::processEvents();
    ui::SetHelpViewerFunction({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("/mainwindow.html")));

    // Minimise: the hidden application window goes down and takes this window with it.
    ClickAt(w, Control<ctlPushButton>(w, "pbuMinimize").geometry().center());
    EXPECT_TRUE(controls::ImageWindow().AppIsMinimized());
    controls::ImageWindow().LetWindowState(controls::vbNormal);
    EXPECT_FALSE(w.isMinimized());

    // Close: the orderly end, which unloads this window on its way.
    int unloads = 0;
    Globals::WindowsLoaded = true;
    const doubles::ScopedStep unload(modMain::UnloadMainWindowStep(), [&] { ++unloads; });
    EXPECT_TRUE(Ends([&] { ClickAt(w, Control<ctlPushButton>(w, "pbuClose").geometry().center()); }));
    EXPECT_EQ(unloads, 1);
}

TEST_F(MainWindowTest, TheTitleBarDragMovesTheWindow) {
    mainwin::frmMain& w = Load();
    const QPoint start = w.pos();
    QWindow* window = w.windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(100, 7));
    QTest::mouseMove(window, QPoint(130, 27));
    EXPECT_EQ(w.pos(), start + QPoint(30, 20));
    // The pointer stays where it took hold of the moved window.
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(100, 7));
    EXPECT_EQ(w.pos(), start + QPoint(30, 20));
}

TEST_F(MainWindowTest, SwitchingAlbumsKeepsEachAlbumsPageAndWritesTheSettingsThrough) {
    const int32_t first = mainwin_fixture::Fixture().AlbumID;
    const int32_t second = MakeAlbum(QStringLiteral("Second Album"), 4);
    mainwin::frmMain& w = Load(first);
    int notices = 0;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onSetPage = [&] { ++notices; };
    w.SetPagePlus(2);
    EXPECT_EQ(notices, 1);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    w.SwitchToAlbum(second);
    EXPECT_EQ(Album().ID(), second);
    EXPECT_EQ(Control<QLabel>(w, "lblTitleBarText").text(), QStringLiteral("Second Album"));
    ASSERT_NE(w.CurrentPage(), nullptr);
    EXPECT_EQ(w.CurrentPage()->Ordinal(), 1);
    EXPECT_EQ(w.CurrentPage()->AlbumID(), second);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(controls::ProgressWindow().isVisible());
    w.SetPagePlus(3);

    // Written to the database: the page the first album was left on, the album last opened.
    {
        clsAlbum stored;
        stored.LoadLite(first);
        EXPECT_EQ(stored.DefPageNumber(), 2);
        EXPECT_GE(stored.WhenModified(), before);
        clsUniqueInfo settings;
        settings.Load(1);
        EXPECT_EQ(settings.LastAlbumID(), second);
    }

    w.SwitchToAlbum(first);
    EXPECT_EQ(w.CurrentPage()->Ordinal(), 2);
    EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").Tab(), 1 + 2);
    w.SwitchToAlbum(second);
    EXPECT_EQ(w.CurrentPage()->Ordinal(), 3);
    // Only the clickers of the page shown are lent.
    int32_t lent = 0;
    for (int32_t i = 1; i <= w.ClickerCount(); ++i) lent += w.ClickerInUse(i) ? 1 : 0;
    EXPECT_EQ(lent, w.CurrentPage()->PageElementCount());
}

// The picture and caption panels read the element they are bound to when they are emptied:
// switching albums must let them go while the album that holds it is still loaded.
TEST_F(MainWindowTest, SwitchingAlbumsEmptiesThePanelsBeforeTheOldAlbumGoes) {
    const int32_t second = MakeAlbum(QStringLiteral("Second Album"), 2);
    const int32_t first = mainwin_fixture::Fixture().AlbumID;
    mainwin::frmMain& w = Load(first);
    const auto oldAlbumLoaded = [first] {
        return document::CurrentAlbum && document::CurrentAlbum->ID() == first;
    };
    bool pictureLetGo = false, captionLetGo = false;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onClearImageClip = [&] { pictureLetGo = pictureLetGo || oldAlbumLoaded(); };
    panels.onClearCaption = [&] { captionLetGo = captionLetGo || oldAlbumLoaded(); };
    w.SwitchToAlbum(second);
    EXPECT_EQ(Album().ID(), second);
    EXPECT_TRUE(pictureLetGo);
    EXPECT_TRUE(captionLetGo);
}

TEST_F(MainWindowTest, AnAlbumOpensOnItsDefaultPageClampedToItsPages) {
    const int32_t album = MakeAlbum(QStringLiteral("Twelve"), 12);
    for (const auto& [stored, shown] : {std::pair{0, 1}, std::pair{5, 5}, std::pair{99, 12}}) {
        {
            clsAlbum a;
            a.LoadLite(album);
            a.LetDefPageNumber(stored);
        }
        mainwin::frmMain& w = Load(album);
        EXPECT_EQ(w.CurrentPage()->Ordinal(), shown) << "stored " << stored;
        mainwin::UnloadMainWindow();
    }
}

TEST_F(MainWindowTest, UnloadingStoresThePageShownAndWithdrawsTheCanvas) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(3);
    mainwin::UnloadMainWindow();
    EXPECT_FALSE(mainwin::MainWindowLoaded());
    EXPECT_EQ(document::CurrentAlbum, nullptr);
    clsAlbum stored;
    stored.LoadLite(mainwin_fixture::Fixture().AlbumID);
    EXPECT_EQ(stored.DefPageNumber(), 3);
    EXPECT_EQ(document::Clickers().CurrentPage(), nullptr);
    EXPECT_THROW(document::Main().CanvasDC(), ProgramError);
    EXPECT_THROW(document::Clickers().AllocClicker(), ProgramError);
}

TEST_F(MainWindowTest, TheErrorReportNamesTheAlbumAndThePageShown) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(2);
    EXPECT_EQ(modError::GetAlbumInfo(), QStringLiteral("Album ID=") + QString::number(Album().ID()));
    EXPECT_EQ(modError::GetPageInfo(), QStringLiteral("Page=2"));
    EXPECT_TRUE(modError::GetPageElementsInfo().startsWith(
        QStringLiteral("PageElementCount=") + QString::number(w.CurrentPage()->PageElementCount())));

    // Once the window is gone (and has let go of its album) the report names neither.
    mainwin::UnloadMainWindow();
    EXPECT_EQ(modError::GetAlbumInfo(), QStringLiteral("GetAlbumInfo=failed"));
    EXPECT_EQ(modError::GetPageInfo(), QStringLiteral("GetPageInfo=failed"));
    EXPECT_EQ(modError::GetPageElementsInfo(), QStringLiteral("GetPageElementsInfo=failed"));
}

}  // namespace

namespace {

TEST_F(MainWindowTest, TheLoadReportsItsStepsOnTheSplashWindowAndLeavesTheProgressWindowAlone) {
    // The splash window's step line reaches the debug log while the debug switch is on.
    const QString log = ui::ProgramFolder() + QStringLiteral("/TYDebug.Log");
    QFile::remove(log);
    std::optional<modUtilities::DebugSwitchOn> debugging(std::in_place);
    struct PageQuestion : mainwin::ProgramDialogs {
        int asked = 0;
        void RedirectPage() override { ++asked; }
    } question;
    core::ScopedInstall<mainwin::ProgramDialogs> installed(mainwin::ProgramDialogsSeat(), question);
    const int& questions = question.asked;
    Load();
    debugging.reset();
    // The page question is asked for the album opened at start only.
    EXPECT_EQ(questions, 1);
    mainwin::MainWindow().SwitchToAlbum(MakeAlbum(QStringLiteral("Later"), 2));
    EXPECT_EQ(questions, 1);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QFile::remove(log);
    qsizetype at = 0;
    for (const char* step :
         {"Picture Window", "Current Album", "Current Page", "Current Pictures", "Current Layout"}) {
        const qsizetype found = text.indexOf(QLatin1String(step), at);
        EXPECT_GE(found, at) << step;
        if (found >= 0) at = found;
    }
    EXPECT_FALSE(controls::ProgressWindow().isVisible());
}

}  // namespace
