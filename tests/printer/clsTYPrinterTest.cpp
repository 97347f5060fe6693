// The printer object against the always-present PDF printer, with a real settings object.

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <cmath>

#include "platform/common/ErrorNumbers.h"
#include "platform/typrint/PdfCheck.h"
#include "platform/typrint/TYPrint.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "settings/SettingsFixture.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/printer/Printer.h"
#include "src/printer/modUtilitiesFont.h"
#include "src/settings/clsUniqueInfo.h"
#include "tests/support/ShutDownDoubles.h"

namespace {

// The default name in SettingsFile() is this device name after cleaning by MakeDevModeFileName, so
// the two have to agree.
const QString Pdf = QString::fromLatin1(typrint::PdfPrinterName);

// Gives each test a loaded settings record, a temporary folder for PDF output, an all-zero
// geometry and a printer object with no printer readied. Tests that need a printer call
// ReadyPrinter themselves. Nearly all of this is program-wide state, so whatever SetUp installs
// has to be withdrawn in TearDown.
class PrinterTest : public SettingsDbTest {
protected:
    void SetUp() override {
        SettingsDbTest::SetUp();
        Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
        Settings::UniqueInfo->Load(1);
        // A fatal failure in SetUp skips the test body, so no job runs without a folder to write
        // to. TearDown still runs.
        ASSERT_TRUE(out.isValid());
        typrint::SetPdfOutputFolder(out.path());
        Printer::NewPrinterInfo();
        Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
        // Empties the call stack so that a later check for depth 0 speaks for this test alone.
        modCallStack::ResetCallStack();
    }
    // The printer object goes first, while the geometry and the settings it works with still
    // exist. The settings file lies in the program folder, not in the temporary one, so it must be
    // deleted by hand or the next test would ready its printer from it.
    void TearDown() override {
        Printer::ReleaseTYPrinter();
        Printer::SetPrinterInfo(nullptr);
        typrint::SetPdfOutputFolder(QString());
        Settings::UniqueInfo.reset();
        QFile::remove(SettingsFile());
        SettingsDbTest::TearDown();
    }
    // Looks the object up on every call, so after SetTYPrinter it reaches the new one. With no
    // object installed, the lookup raises ObjectNotSet.
    static clsTYPrinter& P() { return Printer::TYPrinter(); }
    static QString SettingsFile(const QString& name = QStringLiteral("TYP_Print_to_PDF.dat")) {
        return ui::ProgramFolder() + QLatin1Char('/') + name;
    }
    // ASSERT_TRUE returns only from this helper, so a test carries on after a failed open, though
    // it is marked as failed. The file is closed when f goes out of scope, so the bytes are
    // written before the caller continues.
    static void Write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static clsTYFont Font(const QString& name, double size, bool bold = false, bool italic = false) {
        clsTYFont f;
        f.LetName(name);
        f.LetSize(size);
        f.LetBold(bold);
        f.LetItalic(italic);
        return f;
    }

    // Removed with its contents when the fixture is destroyed, which is after TearDown, so PDF
    // files stay readable for the whole test.
    QTemporaryDir out;
};

TEST_F(PrinterTest, SettingsFileNamesAreCleanedDeviceNames) {
    // Outer blanks are trimmed and inner ones become underscores. Dots, colons, slashes,
    // backslashes, semicolons and asterisks become z; parentheses and accented letters become v,
    // one for each character and not for each UTF-8 byte. The six characters of "../../" thus give
    // six z, so no separator from the device name reaches the path. A blank name gives an empty
    // result rather than a bare prefix and extension.
    const std::pair<const char*, const char*> cases[] = {
        {"HP LaserJet 4", "TYP_HP_LaserJet_4.dat"},
        {"Fax: Office/2", "TYP_Faxz_Officez2.dat"},
        {"Canon i560 (USB)", "TYP_Canon_i560_vUSBv.dat"},
        {"  Print to PDF  ", "TYP_Print_to_PDF.dat"},
        {"../../etc/passwd", "TYP_zzzzzzetczpasswd.dat"},
        {"a\\b;c*d", "TYP_azbzczd.dat"},
        {"Caf\u00e9 \u00c9tiquette", "TYP_Cafv_vtiquette.dat"},
        {"", ""},
        {"    ", ""},
    };
    for (const auto& [device, file] : cases)
        EXPECT_EQ(P().MakeDevModeFileName(QString::fromUtf8(device)), QString::fromUtf8(file)) << device;
    // Depth 0 shows that the calls took off the call stack whatever they had put on it, the early
    // return for a blank name included.
    EXPECT_EQ(modCallStack::Depth(), 0);
}

// Uses an object of its own rather than the program-wide one, so nothing the fixture did can
// influence the starting values. A resolution of 1 lets sizes be divided by it before any printer
// is readied.
TEST_F(PrinterTest, AFreshObjectHasUnitResolutionsAndNoPrinter) {
    clsTYPrinter fresh;
    EXPECT_FALSE(fresh.Readied());
    EXPECT_EQ(fresh.ResolutionX(), 1.0);
    EXPECT_EQ(fresh.ResolutionY(), 1.0);
    EXPECT_EQ(fresh.PaperWidth(), 0);
}

TEST_F(PrinterTest, WithoutAPrinterNoJobStartsAndNothingIsDividedByZero) {
    EXPECT_FALSE(P().AStartDoc(false, QStringLiteral("Nothing")));
    EXPECT_EQ(P().ResolutionX(), 1.0);  // a device answering 0 dots per inch counts as 1
    EXPECT_EQ(P().ResolutionY(), 1.0);
    // With the resolution counted as 1, a width of 0 dots gives 0 inches instead of 0 divided by
    // 0.
    EXPECT_EQ(P().PaperWidth(), 0);
    P().AEndDoc();  // does no harm
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(PrinterTest, ReadyingThePdfPrinterStoresItsPortraitGeometry) {
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString::fromLatin1(typrint::PdfDriverName)));
    EXPECT_TRUE(P().Readied());
    EXPECT_EQ(P().DeviceName(), Pdf);
    EXPECT_NE(P().DC(), nullptr);
    // The PDF printer draws at the resolution it states, not at Qt's 1200 dots per inch.
    EXPECT_EQ(P().ResolutionX(), 300);
    EXPECT_EQ(P().ResolutionY(), 300);
    // Qt gives the paper in whole points.
    const QSizeF in = typrint::ReadiedPrinter()->pageLayout().pageSize().size(QPageSize::Point) / 72.0;
    EXPECT_NEAR(P().PaperWidth(), in.width(), 1.0 / 300);
    EXPECT_NEAR(P().PaperHeight(), in.height(), 1.0 / 300);

    const clsPrinterInfo& info = Printer::PrinterInfo();
    // Whole dots: within one dot of the paper.
    EXPECT_NEAR(info.PaperWidth(true), in.width() * 1440, 1440.0 / 300);
    EXPECT_NEAR(info.PaperHeight(true), in.height() * 1440, 1440.0 / 300);
    EXPECT_DOUBLE_EQ(info.PaperWidth(false), info.PaperHeight(true));
    EXPECT_DOUBLE_EQ(info.PrintWidth(true), info.PaperWidth(true));  // a PDF page has no margins
    EXPECT_DOUBLE_EQ(info.LeftMargin(true), 0);
    EXPECT_DOUBLE_EQ(info.BottomMargin(false), 0);
    EXPECT_DOUBLE_EQ(info.PixPerInchX(true), 300);
    EXPECT_DOUBLE_EQ(info.PixPerTwipY(false), 300.0 / 1440.0);
    // The pixel size computed from twips must come back to exactly the dots the device reports, or
    // drawing laid out from the geometry would miss the edge by a dot.
    EXPECT_EQ(info.PrintWidthPix(true), gdi::GetDeviceCaps(P().DC(), gdi::HORZRES));
    EXPECT_EQ(info.PrintHeightPix(true), gdi::GetDeviceCaps(P().DC(), gdi::VERTRES));
    EXPECT_EQ(info.PrintWidthPix(false), info.PrintHeightPix(true));
    // The settings file is kept in the program folder.
    EXPECT_TRUE(QFileInfo::exists(SettingsFile()));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(PrinterTest, AMissingPrinterIsNotReadiedAndLosesItsSettingsFile) {
    const QString file = SettingsFile(QStringLiteral("TYP_Gone_Printer.dat"));
    // The file is planted under the cleaned form of the device name used below, so that its
    // deletion can be observed.
    Write(file, "TYPrint settings 1\n");
    // Readies a working printer first, so that there is a device context for the failing call to
    // release.
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    EXPECT_FALSE(P().ReadyPrinter(nullptr, QStringLiteral("Gone Printer"), QStringLiteral("Some Driver")));
    EXPECT_FALSE(P().Readied());
    // The name asked for is kept even though readying failed, so DeviceName() alone doesn't tell
    // whether a printer is available; Readied() does.
    EXPECT_EQ(P().DeviceName(), QStringLiteral("Gone Printer"));
    EXPECT_EQ(P().DC(), nullptr);  // the printer readied before was released
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(PrinterTest, ASettingsFileThePrinterRefusesIsReplacedByAFreshOne) {
    Write(SettingsFile(), "not a settings file");
    // An unreadable settings file costs only the saved settings: readying still succeeds, and a
    // new file is written over the old one.
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    QFile f(SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readLine().startsWith("TYPrint settings"));
}

TEST_F(PrinterTest, WithoutSavedSettingsTheFileIsDeletedAndNoneIsWritten) {
    Write(SettingsFile(), "not a settings file");
    // Must be switched off before ReadyPrinter, which does the deleting and the writing. The file
    // planted above separates a real deletion from a file that was never there.
    Settings::UniqueInfo->LetSavePrnSettings(false);
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    EXPECT_FALSE(QFileInfo::exists(SettingsFile()));
}

TEST_F(PrinterTest, ALandscapeJobUsesTheLandscapeDeviceButLeavesTheGeometryObjectPortrait) {
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    const double paperW = Printer::PrinterInfo().PaperWidth(true);
    // Taken before the job starts, because the printer object's own paper size follows the
    // orientation of the current job.
    const double portraitW = P().PaperWidth(), portraitH = P().PaperHeight();
    ASSERT_TRUE(P().AStartDoc(false, QStringLiteral("Landscape page")));
    EXPECT_DOUBLE_EQ(P().PaperWidth(), portraitH);
    EXPECT_DOUBLE_EQ(P().PaperHeight(), portraitW);
    // The geometry object still answers in portrait terms during a landscape job, so code drawing
    // on this page has to ask it with portrait set to false, as the lines below do.
    EXPECT_DOUBLE_EQ(Printer::PrinterInfo().PaperWidth(true), paperW);

    // Ink in the printable area's coordinates: a bar half an inch high, a quarter inch down,
    // across the left half of the landscape page.
    const bool portrait = false;
    const clsPrinterInfo& info = Printer::PrinterInfo();
    const int32_t w = info.PrintWidthPix(portrait);
    const int32_t dpi = int32_t(info.PixPerInchY(portrait));
    auto brush = gdi::CreateSolidBrush(gdi::RGB(0, 0, 0));
    // At 300 dots per inch the bar runs from dot 75 down to dot 225. Right and bottom are
    // exclusive, so it ends just before the middle of the page.
    gdi::FillRect(P().DC(), gdi::RECT{0, dpi / 4, w / 2, dpi * 3 / 4}, brush);
    P().AEndDoc();
    EXPECT_EQ(modCallStack::Depth(), 0);

    const QString file = typrint::LastPdfFile();
    // The job title becomes the file name, which is how other tests find their output as well.
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Landscape page.pdf"));
    const QImage page = RenderPdfPage(file);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());
    // At 50 dots per inch: y 12.5 .. 37.5, x 0 .. half the page.
    const int half = page.width() / 2;
    // The probe lies inside the bar, 2 pixels in from its sides and from y 15 to 35, and 95
    // percent is enough to allow for blurred edges. On letter paper half the page is 275 pixels,
    // so at least 5150 of the 271 * 20 = 5420 must be dark.
    EXPECT_GT(DarkPixels(page, QRect(2, 15, half - 4, 20)), (half - 4) * 20 * 95 / 100);
    // Nothing may be dark right of the bar or, in the next check, below it. A bar that was turned,
    // scaled or shifted would fail one of the two.
    EXPECT_EQ(DarkPixels(page, QRect(half + 2, 0, page.width() - half - 2, page.height())), 0);
    EXPECT_EQ(DarkPixels(page, QRect(0, 40, page.width(), page.height() - 40)), 0);

    // The next portrait job is portrait again.
    ASSERT_TRUE(P().AStartDoc(true, QStringLiteral("Portrait page")));
    EXPECT_DOUBLE_EQ(P().PaperWidth(), portraitW);
    P().AEndDoc();
    const QImage second = RenderPdfPage(typrint::LastPdfFile());
    EXPECT_LT(second.width(), second.height());
}

TEST_F(PrinterTest, AJobThatCannotStartReturnsFalseAndTheNextOneStillStarts) {
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    // A plain file stands where a folder is needed, so no folder can be made below it and the job
    // has nowhere to write.
    Write(out.path() + QStringLiteral("/blocker"), "x");
    typrint::SetPdfOutputFolder(out.path() + QStringLiteral("/blocker/below"));
    EXPECT_FALSE(P().AStartDoc(true, QStringLiteral("Nowhere")));
    typrint::SetPdfOutputFolder(out.path());
    // Starts without readying the printer again, so a failed start must leave the printer usable.
    EXPECT_TRUE(P().AStartDoc(true, QStringLiteral("Somewhere")));
    P().AEndDoc();
    EXPECT_TRUE(QFileInfo::exists(out.path() + QStringLiteral("/Somewhere.pdf")));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(PrinterTest, TextIsMeasuredAtThePrintersResolution) {
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    const clsTYFont arial = Font(QStringLiteral("Arial"), 12);
    // 12 points at 300 dots per inch: a 50-dot character height of Liberation Sans.
    QFont reference(QStringLiteral("Liberation Sans"));
    // Derived from 12 / 72 * 300 = 50. Setting pixels rather than points keeps the reference
    // independent of the screen's resolution.
    reference.setPixelSize(50);
    const QFontMetricsF fm(reference);
    const double height = P().TextHeightTwips(QStringLiteral("Hg"), arial);
    const double width = P().TextWidthTwips(QStringLiteral("Hello, World"), arial);
    // Turns dots into twips. The allowance of 5 is about one dot, 4.8 twips.
    EXPECT_NEAR(height, fm.height() / 300.0 * 1440.0, 5);
    // Hinting may move each of the 12 advances by a dot.
    EXPECT_NEAR(width, fm.horizontalAdvance(QStringLiteral("Hello, World")) / 300.0 * 1440.0,
                12 * 1440.0 / 300);
    // Arial's line is about 1.15 em: 12 points are 240 twips.
    EXPECT_GT(height, 260);
    EXPECT_LT(height, 285);
    // Bold is wider; in landscape the twips stay the same on a printer with square dots.
    EXPECT_GT(P().TextWidthTwips(QStringLiteral("Hello, World"), Font(QStringLiteral("Arial"), 12, true)),
              width);

    const clsPrinterInfo& info = Printer::PrinterInfo();
    // The pixel variants are the same measurement turned into dots and rounded to whole ones, so
    // layout done in twips agrees with what is drawn. The width below is asked for landscape,
    // which changes nothing while both resolutions are 300.
    EXPECT_EQ(info.TextHeightPixels(QStringLiteral("Hg"), arial, true), std::lrint(height * 300.0 / 1440.0));
    EXPECT_EQ(info.TextWidthPixels(QStringLiteral("Hello, World"), arial, false),
              std::lrint(width * 300.0 / 1440.0));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(PrinterTest, CheckFontGivesTheFaceAndSizeThePrinterUses) {
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    // 11 points at 300 dots per inch ask for a character height of 46 dots: 11.04 points.
    clsTYFont arial = Font(QStringLiteral("Arial"), 11);
    // CheckFont writes its answer into the font passed in. The size changes from 11 to 11.04
    // because 11 / 72 * 300 = 45.83 has to become a whole number of dots.
    P().CheckFont(arial);
    EXPECT_EQ(arial.Name(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(arial.Size(), 46.0 / 300.0 * 72.0);

    // A face drawn by its metric twin keeps its name: the text lies exactly as with the face
    // itself. A stand-in with other metrics, or a face not installed, gives the face drawn.
    struct Row {
        const char* asked;
        const char* answered;  // null: any face but the one asked for
    };
    const Row rows[] = {
        {"Times New Roman", "Times New Roman"},   {"Courier New", "Courier New"},  {"Helvetica", "Helvetica"},
        {"MS Sans Serif", "Liberation Sans"},     {"Fixedsys", "Liberation Mono"}, {"", "Liberation Sans"},
        {"Liberation Serif", "Liberation Serif"}, {"No Such Face Here", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.asked);
        // Bold and italic are set so that the checks below can show that replacing the face leaves
        // the style alone.
        clsTYFont font = Font(QString::fromLatin1(r.asked), 12, true, true);
        P().CheckFont(font);
        if (r.answered) {
            EXPECT_EQ(font.Name(), QLatin1String(r.answered));
        } else {
            // Which face steps in depends on the fonts installed, so only a non-empty, different
            // name is required.
            EXPECT_FALSE(font.Name().isEmpty());
            EXPECT_NE(font.Name(), QLatin1String(r.asked));
        }
        EXPECT_DOUBLE_EQ(font.Size(), 12.0);  // 50 dots
        EXPECT_TRUE(font.Bold());
        EXPECT_TRUE(font.Italic());
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(PrinterTest, CheckFontWithoutAPrinterReportsTheFailedCallAndEndsTheProgram) {
    ui::ScriptedMessages messages;
    clsTYFont arial = Font(QStringLiteral("Arial"), 11);
    bool ended = false;
    // Here the end of the program arrives as an exception, which lets the test go on and read what
    // was logged.
    try {
        P().CheckFont(arial);  // no printer readied: selecting the font into no device fails
    } catch (const ui::ProcessEnded&) {
        ended = true;
    }
    EXPECT_TRUE(ended);
    QFile log(ui::ProgramFolder() + QStringLiteral("/TYError.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log has to name the failing system call as well as the method it happened in. The method
    // is looked for in two spellings, one with a blank and one with a dot.
    EXPECT_TRUE(text.contains(QStringLiteral("API Error: SelectObject"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("clsTYPrinter CheckFont"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("clsTYPrinter.CheckFont"))) << text.toStdString();
    log.close();
    // The log lies in the program folder, outside the temporary one, so a later reader would
    // otherwise find this error in it.
    QFile::remove(log.fileName());
    EXPECT_EQ(arial.Name(), QStringLiteral("Arial"));  // unchanged
    // The exception left CheckFont before its normal end, so the program-wide state and the call
    // stack have to be put back by hand for the tests that follow.
    Globals::Reset();
    doubles::WithdrawShutDownSteps();
    doubles::WithdrawReportSources();
    modCallStack::ResetCallStack();
}

TEST_F(PrinterTest, TheSetupDialogRefreshesTheGeometryUnlessCancelled) {
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    QStringList calls;
    // Notes each call in a list shared by both windows, so the order between the two windows can
    // be checked, not just the calls to each.
    struct Held : Printer::HeldWindow {
        Held(QStringList& log, const char* name) : calls(log), window(name) {}
        void SetEnabled(bool on) override { calls << QStringLiteral("%1 %2").arg(window).arg(on); }
        QStringList& calls;
        QString window;
    } main(calls, "main"), tools(calls, "tools");
    // The installs are declared after the windows they point to, so they are undone first and no
    // seat is left holding a destroyed object.
    core::ScopedInstall<Printer::HeldWindow> mainHeld(Printer::MainWindowSeat(), main);
    core::ScopedInstall<Printer::HeldWindow> toolsHeld(Printer::ToolWindowSeat(), tools);
    typrint::ScriptedSetupDialog dialog;

    Printer::NewPrinterInfo();  // all zero: a cancelled dialog must leave it so
    // The answer changes the paper and then cancels, so the zero width checked below shows that
    // the change didn't reach the geometry.
    dialog.QueueAnswer(2, [](QPrinter& p) { p.setPageSize(QPageSize(QPageSize::Legal)); });
    EXPECT_EQ(P().ShowPrinterDialog(), 2);
    EXPECT_EQ(Printer::PrinterInfo().PaperWidth(true), 0);
    // Both windows are disabled before the dialog and enabled again after it, even when it is
    // cancelled. Otherwise the program would stay locked.
    EXPECT_EQ(calls, QStringList({"main 0", "tools 0", "main 1", "tools 1"}));

    // Accepted with letter paper: 8.5 by 11 inches.
    dialog.QueueAnswer(1, [](QPrinter& p) {
        p.setPageSize(QPageSize(QPageSize::Letter));
        // Landscape is chosen on purpose: the geometry must still be stored in portrait terms,
        // 12240 wide and not 15840.
        p.setPageOrientation(QPageLayout::Landscape);
    });
    EXPECT_EQ(P().ShowPrinterDialog(), 1);
    const clsPrinterInfo& info = Printer::PrinterInfo();
    EXPECT_DOUBLE_EQ(info.PaperWidth(true), 12240);
    EXPECT_DOUBLE_EQ(info.PaperHeight(true), 15840);
    EXPECT_EQ(info.PrintWidthPix(true), 2550);  // at 300 dots per inch
    // The landscape height is the portrait width, 8.5 * 300 = 2550 dots.
    EXPECT_EQ(info.PrintHeightPix(false), 2550);
    EXPECT_DOUBLE_EQ(P().PaperWidth(), 8.5);  // back in portrait
    EXPECT_EQ(modCallStack::Depth(), 0);

    // The default settings bring the PDF printer's own paper back.
    const QPageSize::PageSizeId own =
        QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
    P().DefaultSettings();
    EXPECT_EQ(typrint::ReadiedPrinter()->pageLayout().pageSize().id(), own);
    // A point is 20 twips, so A4 at 595 points gives 11900. The value is read through the
    // reference taken earlier, so it relies on DefaultSettings filling the same geometry object
    // again instead of installing another.
    EXPECT_NEAR(info.PaperWidth(true), QPageSize(own).size(QPageSize::Point).width() * 20, 1440.0 / 300);
}

TEST_F(PrinterTest, TheProgramWideObjectsAndTheirHooks) {
    Printer::ReleaseTYPrinter();
    // The two lookups differ when nothing is installed: TYPrinterObject() answers null, while
    // TYPrinter() raises an error. Code that may run without a printer needs the first.
    EXPECT_EQ(Printer::TYPrinterObject(), nullptr);
    try {
        Printer::TYPrinter();
        ADD_FAILURE() << "no error without a printer object";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::ObjectNotSet);
    }
    // The shut-down's first step releases the printer object and with it the printer.
    Printer::InstallPrinterHooks();
    Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QStringLiteral("Writer")));
    // The driver is reported just as it was passed to ReadyPrinter, so an arbitrary word shows
    // where the text comes from.
    EXPECT_EQ(modError::GetPrinterInfo(), QStringLiteral("Name = 'Print to PDF'\r\nDriver = 'Writer'"));
    ASSERT_TRUE(modMain::ReleasePrinterStep().Installed());
    modMain::ReleasePrinterStep()->Run();
    EXPECT_EQ(Printer::TYPrinterObject(), nullptr);
    EXPECT_EQ(typrint::TYPrinterDC(), nullptr);
    // The error report may be asked for after the printer is gone, so its source has to answer
    // without a printer object.
    EXPECT_EQ(modError::GetPrinterInfo(), QStringLiteral("Not Found"));
    modError::PrinterSourceSeat().Install(nullptr);
    // The settings take the default printer from the printer library.
    EXPECT_EQ(DefaultPrinter::DefaultPrinterName(), typrint::DefaultPrinterName());
    // The seats are program-wide, so the installed hooks are withdrawn before the next test runs.
    modMain::ReleasePrinterStep().Install(nullptr);
    DefaultPrinter::NameSourceSeat().Install(nullptr);

    // Dropping an older printer object does not take the printer from the newer one.
    auto older = std::make_unique<clsTYPrinter>();
    ASSERT_TRUE(older->ReadyPrinter(nullptr, Pdf, QString()));
    Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
    ASSERT_TRUE(P().ReadyPrinter(nullptr, Pdf, QString()));
    older.reset();
    EXPECT_NE(P().DC(), nullptr);
}

TEST(PrinterFontRecordTest, TheRecordOnlyStoresAndTheLogFontFollowsIt) {
    clsTYFont f;
    EXPECT_EQ(f.Name(), QString());
    EXPECT_EQ(f.Size(), 0);
    EXPECT_FALSE(f.Bold());
    EXPECT_FALSE(f.Italic());
    f.LetName(QStringLiteral("A face name longer than thirty-one characters"));
    f.LetSize(12.5);
    f.LetBold(true);
    f.LetItalic(true);
    gdi::LogFont lf;
    // A width set beforehand shows that the conversion fills in the height, weight, italic flag
    // and face but leaves this field alone.
    lf.lfWidth = 7;
    modUtilities::TYFontToLogFont(lf, f, 96);
    // 12.5 * 96 / 72 is 16.67. The minus sign follows the GDI rule that a negative height means
    // the character height without the internal leading.
    EXPECT_EQ(lf.lfHeight, -17);  // 16.67 rounded
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfWidth, 7);
    // Cut to 31 characters, since a GDI face name holds 32 including the closing zero.
    EXPECT_EQ(lf.lfFaceName, QStringLiteral("A face name longer than thirty-"));
    // The same record is used again, so the weight must be written back to 400 and not left at
    // 700. The height is 9 * 1200 / 72 = 150.
    modUtilities::TYFontToLogFont(lf, QStringLiteral("Arial"), 9, false, false, 1200);
    EXPECT_EQ(lf.lfHeight, -150);
    EXPECT_EQ(lf.lfWeight, 400);
}

}  // namespace
