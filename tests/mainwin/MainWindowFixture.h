#pragma once
// Main-window tests start from a program folder with the window's own pictures (title bar and
// title-bar buttons drawn in known colours), a private copy of the fixture album database opened
// as the program opens it, an injected work area, 15 twips per pixel and letter paper with
// quarter-inch margins. The window is loaded by each test (the album it opens is chosen first)
// and unloaded afterwards.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>

#include "DrawingCounts.h"
#include "ToolPanelsDouble.h"
#include "controls/PopupMenuFixture.h"
#include "controls/SkinnedButtonFixture.h"
#include "pagerender/PageRenderSupport.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/controls/modUtilitiesText.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblPage.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/PageTabStrip.h"
#include "src/mainwin/frmMain.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"
#include "support/FindControl.h"
#include "support/ShortFolder.h"

using testsupport::Control;

namespace mainwin_fixture {

inline const QColor kTitleBarBase(0, 0, 90);

// The title bar picture: 100 x 15 pixels whose red channel counts the columns, so that a pixel
// tells which column of the picture it came from.
inline QImage TitleBarPicture() {
    QImage image(100, 15, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) image.setPixel(x, y, qRgb(x * 2, 0, 90));
    return image;
}

inline void WriteWindowPictures() {
    QDir().mkpath(buttons::GraphicsFolder());
    TitleBarPicture().save(buttons::GraphicsFolder() + QStringLiteral("/PictureWindowTitleBar.png"), "PNG");
    for (const char* root : {"OtherHelp", "OtherMinimize", "OtherClose"})
        buttons::WriteFaces(QLatin1String(root), 12, 11);
    popup_fixture::WriteMenuPictures();
}

// The fixture database, made once per test program from the master database.
inline const pagerender::FixtureDatabase& Fixture() { return pagerender::TestProgramFixture(); }

// How new pictures are measured: two inches wide (the start-up installs the program's rule,
// which reads the printer's picture size limits), or by the program's own rules; the database
// as the store installed before. Installed for the object's lifetime.
class NewPictureMeasures : public document::AlbumStore {
public:
    enum class Rule { TwoInches, Program };
    explicit NewPictureMeasures(Rule rule) : rule_(rule), before_(document::Store()) {}
    dao::Database* Database() override { return before_.Database(); }
    double FirstRenderWidth(int32_t high, int32_t wide) override {
        return rule_ == Rule::TwoInches ? 2880.0 : modUtilities::FirstRenderWidth(high, wide);
    }
    void TestWMFDimensions(const QString& path, int32_t& width, int32_t& height) override {
        if (rule_ == Rule::Program)
            modUtilities::TestWMFDimensions(path, width, height);
        else
            before_.TestWMFDimensions(path, width, height);
    }

private:
    Rule rule_;
    document::AlbumStore& before_;
    core::ScopedInstall<document::AlbumStore> installed_{document::StoreSeat(), *this};
};

}  // namespace mainwin_fixture

class MainWindowTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        mainwin_fixture::WriteWindowPictures();
        controls::RegisterSkinnedButtons();
        controls::RegisterProgressWindow();
        SetWorkArea(QRect(0, 0, 1024, 738));
        session = std::make_unique<pagerender::PageRenderSession>(mainwin_fixture::Fixture().DatabasePath);
        // Letter paper with quarter-inch margins on every side.
        Printer::PrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
        Settings::UniqueInfo->LetLastAlbumID(mainwin_fixture::Fixture().AlbumID);
        Settings::UniqueInfo->LetWindowBig(false);
    }
    void TearDown() override {
        mainwin::UnloadMainWindow();
        controls::UnloadProgressWindow();
        controls::UnloadImageWindow();
        measures.reset();
        session.reset();
        ui::ResetScreenMetrics();
        ControlsTest::TearDown();
    }

    static void SetWorkArea(const QRect& area) {
        ui::ScreenMetrics m;
        m.WidthPixels = 1024;
        m.HeightPixels = 768;
        m.WorkArea = area;
        ui::SetScreenMetrics(m);
    }

    // An album of that many portrait pages, made in the database.
    static int32_t MakeAlbum(const QString& name, int32_t pages) {
        const int32_t album = tblAlbum::tblAlbumCreate(name);
        for (int32_t i = 1; i <= pages; ++i) tblPage::tblPageCreate(album, i, true);
        return album;
    }

    // Loads the window on the album and shows it.
    mainwin::frmMain& Load(int32_t albumID = mainwin_fixture::Fixture().AlbumID) {
        Settings::UniqueInfo->LetLastAlbumID(albumID);
        mainwin::LoadMainWindow();
        mainwin::ShowMainWindow();
        mainwin::frmMain& w = mainwin::MainWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }

    static clsAlbum& Album() { return *document::CurrentAlbum; }

    // The centre of tab i of the strip, in window pixels.
    static QPoint TabCentre(mainwin::frmMain& w, int32_t i) {
        const mainwin::PageTabStrip& strip = Control<mainwin::PageTabStrip>(w, "SSPage");
        return strip.pos() +
               QPoint(i * strip.TabWidthPix() + strip.TabWidthPix() / 2, strip.TabHeightPix() / 2);
    }
    static void ClickAt(mainwin::frmMain& w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(w.windowHandle(), button, {}, at);
    }

    // New pictures start two inches wide, or as the program measures them, until the test ends.
    void UseFixedFirstPictureWidth() {
        measures.emplace(mainwin_fixture::NewPictureMeasures::Rule::TwoInches);
    }
    void UseProgramPictureMeasures() { measures.emplace(mainwin_fixture::NewPictureMeasures::Rule::Program); }

    std::unique_ptr<pagerender::PageRenderSession> session;
    std::optional<mainwin_fixture::NewPictureMeasures> measures;
    DrawingCounts drawing;  // the main window's repaint passes
};
