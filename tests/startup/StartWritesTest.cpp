// The album program's start-up with its real windows on an album with picture clips: once the
// album's rows hold what the program shows, a start writes into it only the opening time it keeps
// of the album, and showing another page writes nothing.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <optional>

#include "StartupDbFixture.h"
#include "app/ProgramWindows.h"
#include "pagerender/PageRenderSupport.h"
#include "platform/dao/Dao.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmLoading.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/document/clsUnit.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/frmMain.h"
#include "src/printer/Printer.h"
#include "src/printing/ctlPrintTool.h"
#include "src/printing/modPrinting.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/startup/modMainStartup.h"
#include "src/tools/ctlAlbumTool.h"
#include "src/tools/ctlAlignTool.h"
#include "src/tools/ctlCaptionTool.h"
#include "src/tools/ctlFXTool.h"
#include "src/tools/frmTools.h"

namespace {

class StartWrites : public StartupDbTest {
protected:
    static QString Graphics() { return Folder() + QStringLiteral("/ProgramGraphics"); }

    void SetUp() override {
        QFile::remove(Graphics());  // a link left by a broken run
        StartupDbTest::SetUp();
        ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
                                    QStringLiteral("/TYPhotoAlbum/ProgramGraphics"),
                                Graphics()));
        ui::ScreenMetrics m;
        m.TwipsPerPixelX = m.TwipsPerPixelY = 15;
        m.WidthPixels = 1280;
        m.HeightPixels = 1024;
        m.BitsPerPixel = 32;
        ui::SetScreenMetrics(m);
        modMain::RegisterServices();
        mainwin::RegisterMainWindow();
        modPrinting::InstallPrintingHooks();
        tools::RegisterAlignPanel();
        printing::InstallPrintingPanel();
        quietWindow.emplace([](const QString&) {});
        ui::ReleaseInstanceLock(QString::fromLatin1(modMain::kInstanceLockName));

        // The fixture album (its pictures in a short folder of their own) as the main database,
        // the album the program opens, on its first page.
        const pagerender::FixtureDatabase& fixture = pagerender::TestProgramFixture();
        album = fixture.AlbumID;
        ASSERT_TRUE(QFile::copy(fixture.DatabasePath, MainPath()));
        auto database = dao::Database::Open(MainPath(), true, false, dao::DatabaseKey());
        auto settings = database->OpenRecordset(QStringLiteral("tblUniqueInfo"));
        settings->MoveFirst();
        settings->Edit();
        settings->SetField(QStringLiteral("LastAlbumID"), album);
        settings->Update();
        settings->Close();
        database->Close();
    }

    void TearDown() override {
        quietWindow.reset();
        tools::UnloadToolWindow();
        mainwin::UnloadMainWindow();
        frmLoading::Unload();
        QFile::remove(Graphics());
        ui::ReleaseInstanceLock(QString::fromLatin1(modMain::kInstanceLockName));
        Printer::ReleaseTYPrinter();
        ui::ResetScreenMetrics();
        Settings::UniqueInfo.reset();
        document::CurrentUnit.reset();
        controls::UnloadProgressWindow();
        controls::UnloadImageWindow();
        modUtilities::FreeButtonFace();
        StartupDbTest::TearDown();
    }

    // One start of the program, shown as the entry shows it; the write transactions it made.
    int64_t Start() {
        const int64_t before = dao::WriteCommits();
        modMain::Main();
        EXPECT_TRUE(Globals::WindowsLoaded);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&mainwin::MainWindow()));
        return dao::WriteCommits() - before;
    }

    int32_t album = 0;
    app::ProgramWindows windows;
    core::ScopedInstall<modMain::ProgramWindows> windowsInstalled{modMain::ProgramWindowsSeat(), windows};
    tools::PanelFactoryOf<tools::ctlCaptionTool> captionPanel;
    core::ScopedInstall<tools::PanelFactory> captionInstalled{tools::PanelFactorySeat(tools::ttCaption),
                                                              captionPanel};
    tools::PanelFactoryOf<tools::ctlFXTool> effectsPanel;
    core::ScopedInstall<tools::PanelFactory> effectsInstalled{tools::PanelFactorySeat(tools::ttFX),
                                                              effectsPanel};
    std::optional<doubles::ScopedFatalErrorWindow> quietWindow;
};

TEST_F(StartWrites, AStartAndAPageChangeWriteNothingTheAlbumHolds) {
    // The first start and its end leave the rows as the program keeps them.
    Start();
    ASSERT_EQ(document::CurrentAlbum->ID(), album);
    ASSERT_TRUE(Ends([] { modMain::EndProgram(); }));
    ASSERT_FALSE(modCommonDB::HasOpenDatabase());
    ResetState();
    modMain::RegisterServices();
    ui::ReleaseInstanceLock(QString::fromLatin1(modMain::kInstanceLockName));

    // The start writes the album's opening time (WhenModified), which the main window records at
    // every opening, and nothing else: the first page's pictures, laid out, taken and drawn, and
    // the tool window's panels write nothing.
    EXPECT_EQ(Start(), 1);
    mainwin::frmMain& w = mainwin::MainWindow();
    ASSERT_EQ(document::CurrentAlbum->ID(), album);
    ASSERT_EQ(w.CurrentPage()->Ordinal(), 1);
    for (const int32_t page : {2, 3, 1}) {
        const int64_t before = dao::WriteCommits();
        w.SetPagePlus(page);
        ASSERT_EQ(w.CurrentPage()->Ordinal(), page);
        EXPECT_EQ(dao::WriteCommits(), before) << "page " << page;
    }
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
