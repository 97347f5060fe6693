// The album program's start-up sequence, its environment checks and the help routines.

#include "src/startup/modMainStartup.h"

#include <QDir>
#include <memory>

#include "platform/common/WholeFile.h"
#include "platform/typrint/TYPrint.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/WindowBase.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmLoading.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"
#include "src/core/modCallStack.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/database/modCommonDB.h"
#include "src/database/modCommonStartup.h"
#include "src/database/modMainDatabase.h"
#include "src/document/PageHost.h"
#include "src/document/clsPage.h"
#include "src/document/clsUnit.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Support.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A failed check: its message, then the end of the process with status 1, however it comes;
// nothing is logged, no shut-down runs.
[[noreturn]] void Refuse(const QString& title, const QString& text) {
    ui::RefuseStart(text, ui::vbOKOnly | ui::vbSystemModal, title);
}

QString MissingLibraryText(const QString& searched, const QString& named) {
    return QStringLiteral("Can not locate a requred file: '") + searched + QStringLiteral("'.") + kCrLf +
           QStringLiteral("'") + named + QStringLiteral("' should be located in ") + kCrLf +
           QDir::toNativeSeparators(ui::ProgramFolder()) + kCrLf +
           QStringLiteral("If you can not find it, try re-installing.") + kCrLf +
           QStringLiteral("This program can not be started.");
}

}  // namespace

namespace modMain {

core::Seat<ProgramWindows>& ProgramWindowsSeat() { return core::SeatOf<ProgramWindows>(); }

int32_t Environment::PrinterCount() { return int32_t(typrint::Printers().size()); }

QString Environment::ImagingVersion() {
    ImgX image;
    return image.Support().ImgSourceVersion();
}

void Environment::CallPrinterLibrary() { (void)typrint::TYPrinterDC(); }

core::Seat<Environment>& EnvironmentSeat() { return core::SeatOf<Environment>(); }

namespace {
// The open album database and the common modules' picture measurement, for the pages.
class ProgramAlbumStore final : public document::AlbumStore {
public:
    dao::Database* Database() override {
        return modCommonDB::HasOpenDatabase() ? &modCommonDB::OpenDatabase() : nullptr;
    }
    double FirstRenderWidth(int32_t high, int32_t wide) override {
        return modUtilities::FirstRenderWidth(high, wide);
    }
    void TestWMFDimensions(const QString& path, int32_t& width, int32_t& height) override {
        modUtilities::TestWMFDimensions(path, width, height);
    }
};
}  // namespace

void RegisterServices() {
    modCommonDB::RegisterShutDownSteps();
    controls::RegisterWindowBase();
    controls::RegisterSkinnedButtons();
    controls::RegisterProgressWindow();
    Printer::InstallPrinterHooks();
    static ProgramAlbumStore store;
    document::StoreSeat().Install(&store);
}

void Main() {
    modCallStack::ResetCallStack();
    modCommon::SetProgramIdentity();
    Traced(QStringLiteral("modMain.Main"), [] {
        // Linux names no Windows family: the check never warns, and a warning would not stop us.
        modError::CheckWindowsBuild();
        // Before the checks: the imaging probe's image object reads the screen's resolution.
        InitPseudoConstants();
        CheckEnvironment();
        // The program folder is settled: room for the error log is kept before anything can
        // fill the disk.
        modError::ReserveErrorLogSpace();
        Initialize();
        controls::ImageWindow().SetInStartUp(false);
        frmLoading::Unload();
        ProgramWindows& windows = *ProgramWindowsSeat();
        windows.ShowMainWindow();
        windows.ShowToolWindow();
        windows.FocusToList();
        // From here the user works: a box that ends the program (a program file or a usable printer
        // found missing) ends it through the orderly close, and is no refused start.
        ui::MarkStartOver();
        if (Globals::SettingsUpgraded && controls::frmConfirm::ConfirmShowTutorial()) ShowTutorial();
    });
}

void EndOnSignal() {
    if (Globals::ShutDown) {
        // A close under way that waits on the user ends here: the fatal-error window of an error in
        // the close, or a box telling why a step of it failed, ends the program with 1 as its own
        // Exit or OK does, and the layers close what is still open. A close that only lets events
        // run ends the program itself.
        if (modError::ReportInProgress() || ui::WaitingOnUser()) ui::EndProcess(ui::kErrorExitCode);
        return;
    }
    // With the fatal-error window open, the end is the one its Exit gives.
    if (modError::ReportInProgress()) Globals::FatalError = true;
    EndProgram();
}

void InitPseudoConstants() {
    Traced(QStringLiteral("modMain.InitPseudoConstants"), [] {
        const ui::ScreenMetrics screen = ui::Screen();
        Globals::TwipsPerPixelY = modCommon::RoundToLong(double(screen.TwipsPerPixelY));
        Globals::TwipsPerPixelX = modCommon::RoundToLong(double(screen.TwipsPerPixelX));
        const double heightTwips = double(screen.HeightPixels) * screen.TwipsPerPixelY;
        const double widthTwips = double(screen.WidthPixels) * screen.TwipsPerPixelX;
        Globals::ScreenPixelsHigh = modCommon::RoundToLong(heightTwips / Globals::TwipsPerPixelY);
        Globals::ScreenPixelsWide = modCommon::RoundToLong(widthTwips / Globals::TwipsPerPixelX);
        Globals::ColorWhite = gdi::RGB(255, 255, 255);
        Globals::ColorBlack = gdi::RGB(0, 0, 0);
        Globals::ColorGrey = gdi::RGB(127, 127, 127);
        Globals::PictureFileFilter = modCommon::PictureFileFilterText();
    });
}

bool ImgSourceAvailable() {
    try {
        return !EnvironmentSeat()->ImagingVersion().trimmed().isEmpty();
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
        return false;
    }
}

bool PrintDllAvailable() {
    try {
        EnvironmentSeat()->CallPrinterLibrary();
        return true;
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
        return false;
    }
}

void CheckEnvironment() {
    const QString error = QStringLiteral("Tessaly Error Message");
    // Before the lock file: an album on a disk that cannot be written is told as such.
    modCommon::RefuseReadOnlyAlbum();
    modCommon::CheckPrevInstance();
    modCommon::ChangeToAppPath();
    if (!ImgSourceAvailable())
        Refuse(error, MissingLibraryText(QStringLiteral("_ISource2.dll"), QStringLiteral("_ISource.dll")));
    if (!PrintDllAvailable())
        Refuse(error, MissingLibraryText(QStringLiteral("TYPrint.dll"), QStringLiteral("TYPrint.dll")));
    // The printer library always offers its PDF printer, so a machine without printers passes.
    const int32_t printers = EnvironmentSeat()->PrinterCount();
    if (printers < 1)
        Refuse(error, QStringLiteral("There is no default Windows printer. ") +
                          QStringLiteral("Tessaly's Photo Albmum requires a default printer. ") +
                          QStringLiteral("The program can not be started."));
    if (Globals::ScreenPixelsWide < 800 || Globals::ScreenPixelsHigh < 600)
        Refuse(error, QStringLiteral("Your screen resolution is below 800x600, ") +
                          QStringLiteral("which is the minumum resolution supported by this application.") +
                          kCrLf + QStringLiteral("This application can not be started."));
    if (ui::Screen().BitsPerPixel < 16)
        Refuse(error, QStringLiteral("The number of available screen colors is less than 64K, ") +
                          QStringLiteral("which is the minumum color depth supported by this application.") +
                          kCrLf + QStringLiteral("This application can not be started."));
    Globals::ProgramVersion = QStringLiteral("Version 1.2c");
}

void Initialize() {
    Traced(QStringLiteral("modMain.Initialize"), [] {
        // The main file is judged, read-only, while the splash window builds up; the database
        // step below acts on the verdict.
        StartDatabaseProbe();
        frmLoading::Show();
        Globals::ShutDown = false;
        Globals::DatabaseOpen = false;
        Globals::WindowsLoaded = false;
        Globals::FatalError = false;
        modCommon::SetHelpFile();

        frmLoading::SetProgressMsg(QStringLiteral("Database"));
        InitializeDatabase();
        // A print to PDF killed before its file took its name left it under a marked temporary
        // name. The folder is the user's (the documents folder, or the home folder): only the
        // leftovers of the page files the PDF printer writes there go.
        common::RemoveLeftoversOf(typrint::PdfOutputFolder(), [](const QString& name) {
            return typrint::IsPdfFileNameOf(name, &clsPage::IsPrintJobTitle);
        });

        frmLoading::SetProgressMsg(QStringLiteral("System Data"));
        Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
        Settings::UniqueInfo->Load(1);
        document::CurrentUnit = std::make_unique<clsUnit>();
        document::CurrentUnit->Load(Settings::UniqueInfo->UnitID());

        modUtilities::LoadButtonFace();
        LoadForms();
        modUtilities::InitUtilities();

        ProgramWindows& windows = *ProgramWindowsSeat();
        windows.InitPrinter();
        windows.SelectUsablePrinter();
        Printer::NewImageSizer().SetImageDimensions();

        windows.LoadMainWindow();
        frmLoading::SetProgressMsg(QStringLiteral("Tools Window"));
        windows.LoadToolWindow();
        windows.FinishMainWindow();
        Globals::WindowsLoaded = true;
    });
}

void LoadForms() {
    Traced(QStringLiteral("modMain.LoadForms"), [] {
        frmLoading::SetProgressMsg(QStringLiteral("Dialog Windows"));
        controls::ImageWindow().SetInStartUp(true);
        controls::ProgressWindow();
    });
}

void ShowTutorial() {
    Traced(QStringLiteral("modMain.ShowTutorial"), [] {
        const QString path = modCommon::HelpFile();
        if (modCommon::FileExists(path))
            ui::ShowHelpContext(1004);
        else
            modCommon::HelpFileNotFound(path);
    });
}

}  // namespace modMain

namespace modCommon {

void CheckPrevInstance() {
    const ui::InstanceLockResult lock = ui::TakeInstanceLock(QString::fromLatin1(modMain::kInstanceLockName));
    if (lock.State == ui::InstanceLockState::HeldByRunning)
        Refuse(QStringLiteral("Tessaly Explanation"),
               QStringLiteral("A previous instance of this software is running.") +
                   QStringLiteral(" The program can not be started."));
    if (lock.State == ui::InstanceLockState::FolderRefused)
        Refuse(QStringLiteral("Tessaly Error Message"), ui::FolderRefusedText(lock));
}

void ChangeToAppPath() { QDir::setCurrent(ui::ProgramFolder()); }

}  // namespace modCommon
