// The album program's start-up: the environment checks and their messages, the pseudo constants,
// the splash window and its steps in order, the whole sequence on a real program folder with the
// windows of the layers above played by doubles that report their own steps, the database
// failure, and the tutorial offered after a settings upgrade.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "ForkedChild.h"
#include "KilledWriter.h"
#include "LeftoverNames.h"
#include "StartupDbFixture.h"
#include "ToolsNeeded.h"
#include "platform/typrint/TYPrint.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmLoading.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"
#include "src/document/clsUnit.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/startup/modMainStartup.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

const QString kError = QStringLiteral("Tessaly Error Message");
const QString kCrLf = QStringLiteral("\r\n");

ui::ScreenMetrics GoodScreen() {
    ui::ScreenMetrics m;
    m.TwipsPerPixelX = 15;
    m.TwipsPerPixelY = 15;
    m.WidthPixels = 1024;
    m.HeightPixels = 768;
    m.BitsPerPixel = 32;
    return m;
}

// Records every text the splash window's step label paints, in order.
class StepRecorder : public QObject {
public:
    QStringList Steps;
    StepRecorder() { qApp->installEventFilter(this); }
    ~StepRecorder() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            frmLoading::SplashWindow* splash = frmLoading::Current();
            if (splash && watched == &Control<QLabel>(splash, "lblProgress")) {
                const QString text = Control<QLabel>(splash, "lblProgress").text();
                if (!text.isEmpty() && (Steps.isEmpty() || Steps.last() != text)) Steps << text;
            }
        }
        return false;
    }
};

// Answers the next modal confirmation with its confirming button (true) or Cancel.
void AnswerConfirmation(bool confirm) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, confirm] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        auto* confirmation = dynamic_cast<controls::frmConfirm*>(dialog);
        if (!confirmation) return;
        timer->stop();
        timer->deleteLater();
        if (confirm)
            confirmation->pbutOK_Click();
        else
            confirmation->pbutCancel_Click();
    });
    timer->start(5);
}

}  // namespace

class StartSequence : public StartupDbTest {
protected:
    std::vector<QString> calls;
    bool inStartUpWhileMainLoads = false;

    static QString Graphics() { return Folder() + QStringLiteral("/ProgramGraphics"); }

    void SetUp() override {
        QFile::remove(Graphics());  // a link left by a broken run
        StartupDbTest::SetUp();
        // The generated pictures, linked rather than copied; the link goes before the folder is
        // cleared, so clearing never walks into the build's own folder.
        ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
                                    QStringLiteral("/TYPhotoAlbum/ProgramGraphics"),
                                Graphics()));
        ui::SetScreenMetrics(GoodScreen());
        machine = {};
        modMain::RegisterServices();
        // The fatal-error window would wait for a click: the report's text is in the log.
        quietWindow.emplace([](const QString&) {});
        ui::ReleaseInstanceLock(QString::fromLatin1(modMain::kInstanceLockName));
    }

    void TearDown() override {
        quietWindow.reset();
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

    // The windows of the layers above: each loading reports its steps on the splash window as the
    // real windows do; the printer steps ready the always-present PDF printer.
    class RecordedWindows final : public modMain::ProgramWindows {
    public:
        explicit RecordedWindows(StartSequence& test) : t(test) {}
        void InitPrinter() override { t.calls.push_back(QStringLiteral("InitPrinter")); }
        void SelectUsablePrinter() override {
            t.calls.push_back(QStringLiteral("SelectUsablePrinter"));
            Printer::NewPrinterInfo();
            auto printer = std::make_unique<clsTYPrinter>();
            if (!printer->ReadyPrinter(nullptr, QString::fromLatin1(typrint::PdfPrinterName),
                                       QString::fromLatin1(typrint::PdfDriverName)))
                throw std::runtime_error("the PDF printer cannot be readied");
            Printer::SetTYPrinter(std::move(printer));
        }
        void LoadMainWindow() override {
            t.calls.push_back(QStringLiteral("LoadMainWindow"));
            t.inStartUpWhileMainLoads = controls::ImageWindow().InStartUp();
            for (const char* step : {"Picture Window", "Popup Menus", "Current Album", "Current Page",
                                     "Current Pictures", "Current Layout"})
                frmLoading::SetProgressMsg(QString::fromLatin1(step));
        }
        void LoadToolWindow() override {
            t.calls.push_back(QStringLiteral("LoadToolWindow"));
            for (const char* step : {"Album Tab", "Page Tab", "Picture Tab", "Caption Tab", "Align Tab",
                                     "FX Tab", "Printing Tab"})
                frmLoading::SetProgressMsg(QString::fromLatin1(step));
        }
        void FinishMainWindow() override { t.calls.push_back(QStringLiteral("FinishMainWindow")); }
        void ShowMainWindow() override {
            t.calls.push_back(QStringLiteral("ShowMainWindow"));
            EXPECT_EQ(frmLoading::Current(), nullptr) << "the splash window is still there";
        }
        void ShowToolWindow() override { t.calls.push_back(QStringLiteral("ShowToolWindow")); }
        void FocusToList() override { t.calls.push_back(QStringLiteral("FocusToList")); }

    private:
        StartSequence& t;
    };
    RecordedWindows windows{*this};
    core::ScopedInstall<modMain::ProgramWindows> windowsInstalled{modMain::ProgramWindowsSeat(), windows};

    // The machine as the environment checks see it: what a case sets, else the real machine.
    struct Machine final : modMain::Environment {
        std::function<int32_t()> printerCount;
        std::function<QString()> imagingVersion;
        std::function<void()> callPrinterLibrary;
        int32_t PrinterCount() override {
            return printerCount ? printerCount() : Environment::PrinterCount();
        }
        QString ImagingVersion() override {
            return imagingVersion ? imagingVersion() : Environment::ImagingVersion();
        }
        void CallPrinterLibrary() override {
            if (callPrinterLibrary)
                callPrinterLibrary();
            else
                Environment::CallPrinterLibrary();
        }
    };
    Machine machine;
    core::ScopedInstall<modMain::Environment> machineInstalled{modMain::EnvironmentSeat(), machine};
    std::optional<doubles::ScopedFatalErrorWindow> quietWindow;

    void CopyHelp() {
        ASSERT_TRUE(QDir().mkpath(ui::HelpFolder()));
        for (const char* name : {"index.html", "tutorial.html", "TYHelpV1.chm"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(TY_SOURCE_DIR "/help/") + QString::fromLatin1(name),
                                    ui::HelpFolder() + QLatin1Char('/') + QString::fromLatin1(name)));
    }
};

// ---- Environment checks --------------------------------------------------------------------

TEST_F(StartSequence, EnvironmentChecksRefuseWithTheirMessagesInTheirOrder) {
    const QString folder = ui::ProgramFolder();
    const QString imaging = QStringLiteral("Can not locate a requred file: '_ISource2.dll'.\r\n") +
                            QStringLiteral("'_ISource.dll' should be located in \r\n") + folder + kCrLf +
                            QStringLiteral("If you can not find it, try re-installing.\r\n") +
                            QStringLiteral("This program can not be started.");
    const QString printerLibrary = QStringLiteral("Can not locate a requred file: 'TYPrint.dll'.\r\n") +
                                   QStringLiteral("'TYPrint.dll' should be located in \r\n") + folder +
                                   kCrLf + QStringLiteral("If you can not find it, try re-installing.\r\n") +
                                   QStringLiteral("This program can not be started.");
    const QString noPrinter = QStringLiteral(
        "There is no default Windows printer. Tessaly's Photo Albmum requires a default printer. "
        "The program can not be started.");
    const QString screen = QStringLiteral(
        "Your screen resolution is below 800x600, which is the minumum resolution supported by this "
        "application.\r\nThis application can not be started.");
    const QString colours = QStringLiteral(
        "The number of available screen colors is less than 64K, which is the minumum color depth "
        "supported by this application.\r\nThis application can not be started.");
    const auto screenOf = [](int w, int h, int bits) {
        ui::ScreenMetrics m = GoodScreen();
        m.WidthPixels = w;
        m.HeightPixels = h;
        m.BitsPerPixel = bits;
        return m;
    };
    const auto noVersion = [](const QString& text) { return [text] { return text; }; };
    const auto throws = [] { throw ProgramError(53, QStringLiteral("File not found"), QStringLiteral("x")); };

    struct Case {
        const char* name;
        ui::ScreenMetrics screen;
        std::function<void(Machine&)> probes;
        QString expected;  // empty: the checks pass
    };
    const std::vector<Case> cases = {
        {"smallest screen passes", screenOf(800, 600, 16), {}, {}},
        {"one pixel narrow", screenOf(799, 600, 16), {}, screen},
        {"one pixel short", screenOf(800, 599, 16), {}, screen},
        {"15 bits per pixel", screenOf(800, 600, 15), {}, colours},
        {"no printer", screenOf(1024, 768, 32), [](auto& p) { p.printerCount = [] { return 0; }; },
         noPrinter},
        {"blank imaging version", screenOf(1024, 768, 32),
         [&](auto& p) { p.imagingVersion = noVersion(QStringLiteral("   ")); }, imaging},
        {"empty imaging version", screenOf(1024, 768, 32),
         [&](auto& p) { p.imagingVersion = noVersion(QString()); }, imaging},
        {"imaging library fails", screenOf(1024, 768, 32),
         [&](auto& p) {
             p.imagingVersion = [&]() -> QString {
                 throws();
                 return {};
             };
         },
         imaging},
        {"printer library fails", screenOf(1024, 768, 32), [&](auto& p) { p.callPrinterLibrary = throws; },
         printerLibrary},
        // Several faults at once: the first check in the order speaks.
        {"imaging before printers", screenOf(640, 480, 8),
         [&](auto& p) {
             p.imagingVersion = noVersion(QString());
             p.printerCount = [] { return 0; };
         },
         imaging},
        {"printers before the screen", screenOf(640, 480, 8),
         [](auto& p) { p.printerCount = [] { return 0; }; }, noPrinter},
        {"screen size before colours", screenOf(640, 480, 8), {}, screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.Clear();
        Globals::ProgramVersion.clear();
        machine = {};
        if (c.probes) c.probes(machine);
        ui::SetScreenMetrics(c.screen);
        modMain::InitPseudoConstants();
        const bool ended = Ends([] { modMain::CheckEnvironment(); });
        ui::ReleaseInstanceLock(QString::fromLatin1(modMain::kInstanceLockName));
        if (c.expected.isEmpty()) {
            EXPECT_FALSE(ended);
            EXPECT_TRUE(messages.Shown().empty());
            EXPECT_EQ(Globals::ProgramVersion, QStringLiteral("Version 1.2c"));
            continue;
        }
        EXPECT_TRUE(ended);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Title, kError);
        EXPECT_EQ(messages.Shown()[0].Text, c.expected);
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
        // Nothing is logged and no version is set after a refused start.
        EXPECT_TRUE(Globals::ProgramVersion.isEmpty());
        EXPECT_FALSE(QFile::exists(LogPath()));
    }
    // The checks made the program folder current.
    EXPECT_EQ(QDir::currentPath(), ui::ProgramFolder());
}

TEST_F(StartSequence, TheRealMachinePassesWithThePdfPrinterAndTheRealLibraries) {
    modMain::InitPseudoConstants();
    EXPECT_TRUE(modMain::ImgSourceAvailable());
    EXPECT_TRUE(modMain::PrintDllAvailable());
    EXPECT_FALSE(Ends([] { modMain::CheckEnvironment(); }));
    EXPECT_TRUE(messages.Shown().empty());
}

// ---- Pseudo constants ----------------------------------------------------------------------

TEST_F(StartSequence, PseudoConstantsFollowTheScreen) {
    ui::ScreenMetrics m = GoodScreen();
    m.TwipsPerPixelX = 12;
    m.TwipsPerPixelY = 15;
    m.WidthPixels = 1280;
    m.HeightPixels = 1024;
    ui::SetScreenMetrics(m);
    modMain::InitPseudoConstants();
    EXPECT_EQ(Globals::TwipsPerPixelX, 12);
    EXPECT_EQ(Globals::TwipsPerPixelY, 15);
    EXPECT_EQ(Globals::ScreenPixelsWide, 1280);
    EXPECT_EQ(Globals::ScreenPixelsHigh, 1024);
    EXPECT_EQ(Globals::ColorWhite, 0xFFFFFFu);
    EXPECT_EQ(Globals::ColorBlack, 0u);
    EXPECT_EQ(Globals::ColorGrey, 0x7F7F7Fu);
    EXPECT_EQ(Globals::PictureFileFilter,
              QStringLiteral("All Pictures (.jpg .bmp .png .psd .tif .pcx .tga .wmf .emf)"
                             "|*.jpg;*.bmp;*.png;*.psd;*.tif;*.pcx;*.tga;*.wmf;*.emf|"
                             "Joint Photographic Experts Group (.jpg) |*.jpg|"
                             "Windows Bitmap (.bmp) |*.bmp|"
                             "Portable Network Graphics (.png) |*.png|"
                             "Photoshop (.psd) |*.psd|"
                             "Tagged Image File (.tif) |*.tif|"
                             "ZSoft PaintBrush (.pcx) |*.pcx|"
                             "Truevision Targa (.tga) |*.tga|"
                             "Windows Meta File (.wmf) |*.wmf|"
                             "Windows Enhanced Meta File (.emf) |*.emf|"
                             "All Files |*.*"));
    // Description and pattern alternate: eleven choices, the first all nine picture types.
    EXPECT_EQ(Globals::PictureFileFilter.split(QLatin1Char('|')).size(), 22);
    EXPECT_EQ(modCallStack::Depth(), 0);
}

// ---- Splash window -------------------------------------------------------------------------

TEST_F(StartSequence, SplashWindowTakesItsPictureSizeAndPlacesItsLabels) {
    Globals::ProgramVersion = QStringLiteral("Version 1.2c");
    frmLoading::Show();
    frmLoading::SplashWindow* splash = frmLoading::Current();
    ASSERT_NE(splash, nullptr);
    const QImage picture(Graphics() + QStringLiteral("/Splash.jpg"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(splash->size(), picture.size());
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash->windowType(), Qt::Tool);  // no taskbar entry
    const QRect screen = splash->screen()->availableGeometry();
    EXPECT_LE(std::abs(splash->geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(splash->geometry().center().y() - screen.center().y()), 1);

    EXPECT_EQ(Control<QLabel>(splash, "lblLoading").text(), QStringLiteral("Now Loading..."));
    EXPECT_EQ(Control<QLabel>(splash, "lblLoading").pos(), QPoint(24, 19));
    EXPECT_TRUE(Control<QLabel>(splash, "lblLoading").font().bold());
    EXPECT_DOUBLE_EQ(Control<QLabel>(splash, "lblLoading").font().pointSizeF(), 14.25);
    const int left = 24 + Control<QLabel>(splash, "lblLoading").width();
    EXPECT_EQ(Control<QLabel>(splash, "lblProgress").geometry(),
              QRect(left, 19, picture.width() - left - 22, Control<QLabel>(splash, "lblLoading").height()));
    EXPECT_TRUE(Control<QLabel>(splash, "lblProgress").alignment() & Qt::AlignRight);
    EXPECT_EQ(Control<QLabel>(splash, "lblVersion").text(), QStringLiteral("Version 1.2c"));
    EXPECT_EQ(Control<QLabel>(splash, "lblVersion").pos(), QPoint(62, 305));
    EXPECT_DOUBLE_EQ(Control<QLabel>(splash, "lblVersion").font().pointSizeF(), 9.75);

    frmLoading::SetProgressMsg(QStringLiteral("System Data"));
    EXPECT_EQ(Control<QLabel>(splash, "lblProgress").text(), QStringLiteral("System Data"));
    // The step is drawn in black over the light artwork, at the right of its label.
    const QImage shown = splash->grab().toImage();
    const QRect stepArea = Control<QLabel>(splash, "lblProgress").geometry();
    int dark = 0;
    for (int y = stepArea.top(); y <= stepArea.bottom(); ++y)
        for (int x = stepArea.center().x(); x <= stepArea.right(); ++x) dark += qGray(shown.pixel(x, y)) < 60;
    EXPECT_GT(dark, 20);

    frmLoading::Unload();
    EXPECT_EQ(frmLoading::Current(), nullptr);
}

TEST_F(StartSequence, StepsWithoutASplashWindowGoToTheDebugLogOnly) {
    frmLoading::SetProgressMsg(QStringLiteral("Album Tab"));  // debug switch off: nothing at all
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/TYDebug.Log")));
    const modUtilities::DebugSwitchOn debugging;
    frmLoading::SetProgressMsg(QStringLiteral("Page Tab"));
    EXPECT_TRUE(Bytes(Folder() + QStringLiteral("/TYDebug.Log")).contains("\r\nPage Tab\r\n"));
    EXPECT_EQ(frmLoading::Current(), nullptr);
}

// ---- The whole sequence --------------------------------------------------------------------

TEST_F(StartSequence, MainBringsTheProgramUpWithItsStepsInOrder) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    StepRecorder recorder;
    modMain::Main();

    EXPECT_EQ(recorder.Steps,
              (QStringList{"Database", "System Data", "Dialog Windows", "Picture Window", "Popup Menus",
                           "Current Album", "Current Page", "Current Pictures", "Current Layout",
                           "Tools Window", "Album Tab", "Page Tab", "Picture Tab", "Caption Tab", "Align Tab",
                           "FX Tab", "Printing Tab"}));
    EXPECT_EQ(calls,
              (std::vector<QString>{"InitPrinter", "SelectUsablePrinter", "LoadMainWindow", "LoadToolWindow",
                                    "FinishMainWindow", "ShowMainWindow", "ShowToolWindow", "FocusToList"}));
    // The hidden application window is in start-up while the windows load, and only then.
    EXPECT_TRUE(inStartUpWhileMainLoads);
    EXPECT_FALSE(controls::ImageWindow().InStartUp());
    EXPECT_EQ(frmLoading::Current(), nullptr);

    // Program-wide state after the start-up.
    EXPECT_TRUE(Globals::DatabaseOpen);
    EXPECT_TRUE(Globals::WindowsLoaded);
    EXPECT_FALSE(Globals::ShutDown);
    EXPECT_FALSE(Globals::SettingsUpgraded);
    EXPECT_EQ(Globals::ProgramVersion, QStringLiteral("Version 1.2c"));
    EXPECT_EQ(Globals::ScreenPixelsWide, 1024);
    ASSERT_TRUE(Settings::UniqueInfo);
    EXPECT_EQ(Settings::UniqueInfo->ID(), 1);
    ASSERT_TRUE(document::CurrentUnit);
    EXPECT_EQ(document::CurrentUnit->Name(), QStringLiteral("Inches"));
    ASSERT_NE(Printer::ImageSizerObject(), nullptr);
    EXPECT_GT(Printer::ImageSizer().MaxDimensionTwips(), 0.0);
    EXPECT_EQ(modCommon::HelpFile(), ui::ProgramFolder() + QStringLiteral("/help/TYHelpV1.chm"));
    // The identity comes from the program file: this test program's name holds no "PhotoAlbum".
    EXPECT_EQ(modCommon::ProgramDisplayName(), QStringLiteral("Utilities"));
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_FALSE(QFile::exists(LogPath()));
}

// A print to PDF killed before its file took its name left it under a marked temporary name in the
// PDF printer's folder; the next start removes it. The folder is the user's: every other name of
// tests/support/leftover-names stays, the marked leftovers of names other than the printer's pages
// too.
TEST_F(StartSequence, TheStartRemovesWhatAKilledPrintToPdfLeft) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    QTemporaryDir pdfs;
    typrint::SetPdfOutputFolder(pdfs.path());
    struct Back {
        ~Back() { typrint::SetPdfOutputFolder(QString()); }
    } back;
    const testsupport::PlantedLeftoverNames planted(pdfs.path());
    ASSERT_EQ(planted.Problems(), QStringList());
    modMain::Main();
    EXPECT_EQ(planted.Faults({QStringLiteral("start")}).join(QLatin1Char('\n')).toStdString(), "");
}

// The program folder and its backup folder hold files and folders of names the start does not
// know for its own: a user's and another program's, and the names the programs wrote without their
// mark before (a folder named as the backup's old temporary copy among them). The start goes on
// past all of them and leaves every one as it was.
TEST_F(StartSequence, NamesThatAreNotTheProgramsOwnStopNoStartAndStay) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    const testsupport::PlantedLeftoverNames inProgramFolder(Folder());
    const testsupport::PlantedLeftoverNames inBackups(Folder() + QStringLiteral("/BackupDB"));
    ASSERT_EQ(inProgramFolder.Problems() + inBackups.Problems(), QStringList());
    modMain::Main();
    EXPECT_TRUE(Globals::DatabaseOpen);
    EXPECT_TRUE(Globals::WindowsLoaded);
    EXPECT_FALSE(Globals::FatalError);
    EXPECT_EQ(inProgramFolder.Faults({}).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(inBackups.Faults({}).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(StartSequence, NothingToOpenEndsTheStartUpAfterTheDatabaseStep) {
    QFile::remove(MasterPath());
    StepRecorder recorder;
    EXPECT_TRUE(Ends([] { modMain::Main(); }));
    EXPECT_EQ(recorder.Steps, QStringList{QStringLiteral("Database")});
    EXPECT_TRUE(calls.empty());
    const QString log = ReadLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Err.Source = modMain.Initialize\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("modMain.Main"))) << log.toStdString();
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_FALSE(Globals::WindowsLoaded);
}

TEST_F(StartSequence, TheTutorialIsOfferedOnlyAfterASettingsUpgrade) {
    struct Case {
        const char* name;
        bool upgraded;
        bool agree;
        bool helpPresent;
    };
    for (const Case c :
         {Case{"agreed, help present", true, true, true}, Case{"agreed, help missing", true, true, false},
          Case{"declined", true, false, true}, Case{"no upgrade", false, true, true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        messages.Clear();
        Omit omit;
        if (c.upgraded)
            omit.Fields[QStringLiteral("tblUniqueInfo")] = {
                QStringLiteral("SelectAnim"), QStringLiteral("SelectRed"), QStringLiteral("SelectGreen"),
                QStringLiteral("SelectBlue")};
        BuildDatabase(MainPath(), QStringLiteral("Main"), true, omit);
        if (c.helpPresent) CopyHelp();
        ui::ScriptedHelp help;
        if (c.upgraded) AnswerConfirmation(c.agree);
        modMain::Main();

        EXPECT_EQ(Globals::SettingsUpgraded, c.upgraded);
        const bool tutorial = c.upgraded && c.agree;
        if (tutorial && c.helpPresent) {
            EXPECT_EQ(help.Pages(),
                      std::vector<QString>{ui::HelpFolder() + QStringLiteral("/tutorial.html")});
        } else {
            EXPECT_TRUE(help.Pages().empty());
        }
        if (tutorial && !c.helpPresent) {
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
            EXPECT_EQ(messages.Shown()[0].Text, QStringLiteral("Help File '") + ui::ProgramFolder() +
                                                    QStringLiteral("/help/TYHelpV1.chm' not found."));
        } else {
            EXPECT_TRUE(messages.Shown().empty());
        }
        // The program runs on normally.
        EXPECT_TRUE(Globals::WindowsLoaded);
        EXPECT_FALSE(Globals::FatalError);
        EXPECT_EQ(modCallStack::Depth(), 0);
    }
}

TEST_F(StartSequence, HelpContentsOpensTheTableOfContentsOrTellsTheFileIsMissing) {
    ui::ScriptedHelp help;
    modCommon::ShowHelpContents();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("Help File '") + ui::HelpFolder() + QStringLiteral("/TYHelpV1.chm' not found."));
    EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
    CopyHelp();
    modCommon::ShowHelpContents();
    EXPECT_EQ(help.Pages(), std::vector<QString>{ui::HelpContentsPage()});
    EXPECT_EQ(messages.Shown().size(), 1u);
}

// ---- A log that cannot be written ----------------------------------------------------------

namespace {

// The events the start writes into the error log, each met with a log the start cannot write: a
// folder in its place, or a file of another user (as one start with sudo leaves it), which the
// start meets as an ordinary user in a child process. The start goes on past each, with no fatal
// error: the album opens as it does with a log, and the log stays as it was. The album program
// tells these events in the log alone: no box comes.
enum class LoggedEvent { ForeignJournal, EmptyMainFile, DamagedMainFile };
enum class LogTrouble { FolderInItsPlace, AnotherUsersFile };

struct LoggedStartCase {
    const char* Name;
    LoggedEvent Event;
    LogTrouble Trouble;
    const char* Opens;  // album 1's name once the start is through
    const char* Aside;  // the name pattern of what the start keeps aside beside the main file
};

void PrintTo(const LoggedStartCase& c, std::ostream* os) { *os << c.Name; }

// What a start did, as a child can send it back: whether it went through, how many fatal-error
// windows and message boxes came, and the name of album 1 then.
struct StartOutcome {
    bool Through = false;
    int FatalWindows = 0;
    QStringList Boxes;
    QString Opened;

    QByteArray Encoded() const {
        return (QString::number(int(Through)) + QChar(0) + QString::number(FatalWindows) + QChar(0) + Opened +
                QChar(0) + Boxes.join(QChar(1)))
            .toUtf8();
    }
    static StartOutcome Decoded(const QByteArray& bytes) {
        const QStringList parts = QString::fromUtf8(bytes).split(QChar(0));
        StartOutcome o;
        if (parts.size() != 4) return o;
        o.Through = parts[0] == QLatin1String("1");
        o.FatalWindows = parts[1].toInt();
        o.Opened = parts[2];
        if (!parts[3].isEmpty()) o.Boxes = parts[3].split(QChar(1));
        return o;
    }
};

class LoggedStart : public StartSequence, public ::testing::WithParamInterface<LoggedStartCase> {
protected:
    static constexpr int kCannotDropPrivileges = 77;

    void MakeEvent(LoggedEvent event) {
        switch (event) {
            case LoggedEvent::ForeignJournal: {
                // The log of another album file, left by a writer killed with it open.
                BuildDatabase(MainPath(), QStringLiteral("Main"), true);
                const QString other = Folder() + QStringLiteral("/Exported.mdb");
                BuildDatabase(other, QStringLiteral("Other"), true);
                WriteBytes(MainPath() + QStringLiteral("-wal"),
                           testsupport::KilledRenamersLog(other, QStringLiteral("Foreign work")));
                break;
            }
            case LoggedEvent::EmptyMainFile:
            case LoggedEvent::DamagedMainFile: {
                BuildDatabase(MainPath(), QStringLiteral("Main"), event == LoggedEvent::DamagedMainFile);
                if (event == LoggedEvent::DamagedMainFile) {
                    QByteArray bytes = Bytes(MainPath());
                    for (qsizetype i = bytes.size() - 600; i < bytes.size() - 536; ++i)
                        bytes[i] = char(bytes[i] ^ 0x5a);
                    WriteBytes(MainPath(), bytes);
                }
                ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
                BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);
                break;
            }
        }
    }

    // The whole start-up, in this process.
    StartOutcome Start() {
        StartOutcome outcome;
        const doubles::ScopedFatalErrorWindow window([&](const QString&) { ++outcome.FatalWindows; });
        outcome.Through = !Ends([] { modMain::Main(); });
        for (const ui::MessageRecord& m : messages.Shown())
            outcome.Boxes << m.Title + QStringLiteral(": ") + m.Text;
        if (Globals::DatabaseOpen) {
            tblAlbum::tblAlbumGoToID(1);
            bool isNull = false;
            outcome.Opened = tblAlbum::tblAlbumGetName(isNull);
        }
        return outcome;
    }

    // The whole start-up in a child process of an ordinary user: the superuser's child becomes
    // "nobody", to whom the program folder is given (the log excepted) and whom it reaches through
    // a descriptor opened here, since the folders above it may be closed to other users. Empty
    // when the start could not be made so.
    std::optional<StartOutcome> StartAsAnotherUser() {
        const bool root = ::geteuid() == 0;
        if (root) GiveFolderTo(65534);
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return std::nullopt;
        const testsupport::Deadline deadline = testsupport::ChildDeadline();
        const pid_t child = testsupport::ForkChild();
        if (child == 0) {
            ::close(pipeFds[0]);
            const int folder = ::open(QFile::encodeName(Folder()).constData(), O_RDONLY | O_DIRECTORY);
            if (folder < 0) ::_exit(1);
            if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0))
                ::_exit(kCannotDropPrivileges);
            qputenv("TYPHOTOALBUM_FOLDER", QStringLiteral("/proc/self/fd/%1").arg(folder).toUtf8());
            ui::ResetProgramFolder();
            const QByteArray said = Start().Encoded();
            ::_exit(::write(pipeFds[1], said.constData(), size_t(said.size())) == said.size() ? 0 : 1);
        }
        ::close(pipeFds[1]);
        QByteArray said;
        const bool read = child > 0 && testsupport::ReadToEndBy(pipeFds[0], said, deadline);
        ::close(pipeFds[0]);
        if (child <= 0) {
            ADD_FAILURE() << "no child for the start as another user";
            return std::nullopt;
        }
        if (!read) {
            testsupport::ChildTimedOut(child, "the start as another user");
            return std::nullopt;
        }
        const std::optional<int> status =
            testsupport::WaitForChild(child, "the start as another user", deadline);
        if (!status || !WIFEXITED(*status)) {
            ADD_FAILURE() << "the start as another user ended with status " << status.value_or(-1);
            return std::nullopt;
        }
        if (WEXITSTATUS(*status) == kCannotDropPrivileges) {
            testsupport::CannotRun("the superuser cannot become another user here", __FILE__, __LINE__);
            return std::nullopt;
        }
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        return StartOutcome::Decoded(said);
    }

    // Gives the program folder and everything in it, the log excepted, to the user; links are not
    // followed.
    static void GiveFolderTo(uid_t user) {
        const auto give = [user](const QString& path) {
            if (::lchown(QFile::encodeName(path).constData(), user, gid_t(user)) != 0)
                ADD_FAILURE() << "cannot give " << path.toStdString() << " away";
        };
        give(Folder());
        QDirIterator it(Folder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path != LogPath()) give(path);
        }
    }
    void TearDown() override {
        if (::geteuid() == 0) GiveFolderTo(0);
        StartSequence::TearDown();
    }
};

TEST_P(LoggedStart, GoesOnPastALogItCannotWrite) {
    const LoggedStartCase& c = GetParam();
    MakeEvent(c.Event);
    QByteArray logBefore;
    if (c.Trouble == LogTrouble::FolderInItsPlace) {
        ASSERT_TRUE(QDir().mkpath(LogPath()));
    } else {
        // An earlier run's log, which this user may read but not write.
        logBefore = "\r\n\r\n01-Dec-2025 10:00:00\r\nAn earlier entry\r\n";
        WriteBytes(LogPath(), logBefore);
        ASSERT_TRUE(QFile::setPermissions(LogPath(),
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                                              (::geteuid() == 0 ? QFile::WriteOwner : QFile::Permissions())));
    }

    std::optional<StartOutcome> outcome;
    if (c.Trouble == LogTrouble::FolderInItsPlace) {
        outcome = Start();
    } else {
        outcome = StartAsAnotherUser();
        if (!outcome) return;
    }

    EXPECT_TRUE(outcome->Through) << ReadLog().toStdString();
    EXPECT_EQ(outcome->FatalWindows, 0);
    EXPECT_EQ(outcome->Boxes.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(outcome->Opened.toStdString(), c.Opens);
    const QStringList aside = QDir(Folder()).entryList(
        {QStringLiteral("TYPhotoAlbum.mdb.*.") + QLatin1String(c.Aside)}, QDir::Files);
    EXPECT_EQ(aside.size(), 1) << QDir(Folder()).entryList(QDir::Files).join(' ').toStdString();
    if (c.Trouble == LogTrouble::FolderInItsPlace) {
        EXPECT_TRUE(QFileInfo(LogPath()).isDir());
        EXPECT_TRUE(QDir(LogPath()).isEmpty());
    } else {
        EXPECT_EQ(Bytes(LogPath()), logBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Events, LoggedStart,
    ::testing::Values(LoggedStartCase{"AForeignJournal_FolderInItsPlace", LoggedEvent::ForeignJournal,
                                      LogTrouble::FolderInItsPlace, "Main", "bad-wal"},
                      LoggedStartCase{"AnEmptyMainFile_FolderInItsPlace", LoggedEvent::EmptyMainFile,
                                      LogTrouble::FolderInItsPlace, "Latest", "bad"},
                      LoggedStartCase{"ADamagedMainFile_FolderInItsPlace", LoggedEvent::DamagedMainFile,
                                      LogTrouble::FolderInItsPlace, "Latest", "bad"},
                      LoggedStartCase{"AForeignJournal_AnotherUsersFile", LoggedEvent::ForeignJournal,
                                      LogTrouble::AnotherUsersFile, "Main", "bad-wal"},
                      LoggedStartCase{"AnEmptyMainFile_AnotherUsersFile", LoggedEvent::EmptyMainFile,
                                      LogTrouble::AnotherUsersFile, "Latest", "bad"}),
    [](const ::testing::TestParamInfo<LoggedStartCase>& info) { return std::string(info.param.Name); });

}  // namespace
