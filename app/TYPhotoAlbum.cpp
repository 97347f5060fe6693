// The album program's entry: the start-up sequence brings the program up, then the window
// messages take over until a close button or an error ends it through the shut-down.

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <future>
#include <thread>

#include "app/ProgramWindows.h"
#include "platform/dao/Dao.h"
#include "platform/tuning/OwnCode.h"
#include "platform/tuning/StartUpPrefault.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/controls/ProgramPicturesAhead.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/DrawingObserver.h"
#include "src/core/modMain.h"
#include "src/database/modMainDatabase.h"
#include "src/database/modRedirect.h"
#include "src/document/clsAlbum.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/printing/ctlPrintTool.h"
#include "src/printing/frmPreview.h"
#include "src/printing/modPrinting.h"
#include "src/startup/modMainStartup.h"
#include "src/tools/ctlAlbumTool.h"
#include "src/tools/ctlAlignTool.h"
#include "src/tools/ctlCaptionTool.h"
#include "src/tools/ctlFXTool.h"
#include "src/tools/frmTools.h"

namespace {

// The page question's view of the album the main window has open.
class OpenAlbum : public modError::RedirectAlbum {
public:
    int32_t PageCount() override { return document::CurrentAlbumOrRaise().PageCount(); }
    int32_t DefPageNumber() override { return document::CurrentAlbumOrRaise().DefPageNumber(); }
    void LetDefPageNumber(int32_t page) override { document::CurrentAlbumOrRaise().LetDefPageNumber(page); }
};

// The album the main window has open, for the page question; its question is the program's own.
class OpenAlbumSource final : public modError::RedirectSources {
public:
    modError::RedirectAlbum* CurrentAlbum() override {
        static OpenAlbum open;
        return document::CurrentAlbum ? &open : nullptr;
    }
};

// The first album's page question and the print preview, for the main window.
class ProgramDialogs final : public mainwin::ProgramDialogs {
public:
    void RedirectPage() override { modError::RedirectPage(); }
    void ShowPreview() override { printing::frmPreview::DoIt(); }
};

}  // namespace

int main(int argc, char** argv) {
    // Run from a stick or a share, the program's own code stays readable after the disk goes.
    tuning::KeepOwnCode();
    // A write past the file-size limit fails as a full disk does, also the font thread's before
    // the application object exists (CatchEndSignals below ignores the signal for every program).
    ui::IgnoreFileSizeSignal();
    // The pages the start-up touches (the libraries' code, the growing heap) are mapped in ahead
    // of it, in bulk, until the windows are up.
    tuning::StartUpPrefault prefault(size_t(32) << 20);
    // The album database's page key takes tens of milliseconds to derive: it is derived while
    // Qt starts and the splash window comes up, ready for the database's first open.
    dao::DeriveKeyAhead(modMain::MainDatabasePath(), dao::DatabaseKey());
    // A worker thread gets ready what the splash window's labels are the first to need, while
    // Qt starts and the start-up checks run (the labels wait for it there if it is not ready):
    // - the font database: fontconfig reads its configuration and caches at once, Qt makes its
    //   own font list once there is an application;
    // - the session bus connection, which Qt's accessibility bridge opens at the first label
    //   shown; where no session bus runs, the attempt to start one takes tens of milliseconds.
    std::promise<void> appMade;
    std::thread fonts([made = appMade.get_future()] {
        FcInit();
        made.wait();
        (void)QFontDatabase::families();
        (void)QDBusConnection::sessionBus();
    });
    QApplication app(argc, argv);
    appMade.set_value();
    // A logout (SIGTERM), a hang-up or an interrupt from here on ends the program in order.
    ui::CatchEndSignals();
    app.setQuitOnLastWindowClosed(false);
    // TYPHOTOALBUM_REPORT_PAINT=1: the repaint passes, the canvas's shows and the tab presses go to
    // stderr, for the start-up benchmark and the tests that drive the program under a real X server.
    static instrumentation::PaintReport paintReport;
    if (qEnvironmentVariableIntValue("TYPHOTOALBUM_REPORT_PAINT") == 1)
        instrumentation::SetObserver(&paintReport);
    // Window lists and the taskbar name every window "<its purpose> — <the program>".
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessaly's Ravar Ovido"));
    // The program's pictures (some four hundred, most of them the tool window's) are decoded on a
    // thread of their own while the start-up runs; the windows take them as they load.
    modUtilities::pictures_ahead::Start(modUtilities::ProgramPicturePath(QString()));
    const QString icon = modUtilities::ProgramPicturePath(QStringLiteral("TYPhotoAlbum.png"));
    {
        // Read as the PNG it is: a reader left to find the format itself loads every image
        // format plugin of Qt (and the SVG module) first, which costs the start tens of
        // milliseconds.
        QImageReader reader(icon, "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) app.setWindowIcon(QIcon(QPixmap::fromImage(image)));
    }

    modMain::RegisterServices();
    mainwin::RegisterMainWindow();
    // The printer choice, the print status line and the picture size limits of the printing.
    modPrinting::InstallPrintingHooks();
    tools::RegisterAlignPanel();
    static tools::PanelFactoryOf<tools::ctlCaptionTool> captionPanel;
    tools::PanelFactorySeat(tools::ttCaption).Install(&captionPanel);
    static tools::PanelFactoryOf<tools::ctlFXTool> effectsPanel;
    tools::PanelFactorySeat(tools::ttFX).Install(&effectsPanel);
    // The tool window's printing panel, which also places both windows.
    printing::InstallPrintingPanel();
    static app::ProgramWindows windows;
    modMain::ProgramWindowsSeat().Install(&windows);
    // The first album asks for its opening page when the command line says so.
    static ProgramDialogs dialogs;
    mainwin::ProgramDialogsSeat().Install(&dialogs);
    static OpenAlbumSource openAlbum;
    modError::RedirectSeat().Install(&openAlbum);

    // An end signal ends the program as its close does, also while it starts (the shut-down skips
    // what is not loaded or open yet) or waits on a message.
    ui::SetOrderlyEnd(modMain::EndOnSignal);
    modMain::Main();
    fonts.join();
    modUtilities::pictures_ahead::Stop();
    prefault.Stop();

    // A smoke run of an installation: the program came up, now it ends in order.
    if (qEnvironmentVariableIntValue("TYPHOTOALBUM_END_AFTER_START") == 1) modMain::EndProgram();

    return app.exec();
}
