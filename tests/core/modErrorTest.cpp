// The error reporter: the report's lines, the error log, the fatal-error message and the decisions
// on a second report and on a log that cannot be written.

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "StartupFixture.h"
#include "src/core/Traced.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

class ErrorReport : public StartupTest {
protected:
    QString report;  // the text handed to the fatal-error window
    int windowShown = 0;
    std::vector<QString> events;
    // The report's sources, answering as their defaults until a test gives them a function.
    std::optional<doubles::ScopedFatalErrorWindow> window;
    std::optional<doubles::ScopedPageSource> page;
    std::optional<doubles::ScopedPrinterSource> printer;
    std::optional<doubles::ScopedProgressSource> progress;

    void SetUp() override {
        StartupTest::SetUp();
        window.emplace();
        page.emplace();
        printer.emplace();
        progress.emplace();
    }

    void CaptureWindow() {
        window->show = [this](const QString& text) {
            ++windowShown;
            report = text;
            events.push_back(QStringLiteral("window"));
        };
    }

    // The report's lines down to "App.EXEName", for an error raised by one traced procedure.
    static QString Head(const QString& printerLines = QStringLiteral("Not Found")) {
        QString noLetter;
        return QStringLiteral(
                   "Err.Number = 3021\r\nErr.Description = No current record.\r\nErr.Source = "
                   "DAO.Recordset\r\n"
                   "Call Stack (1 Items):\r\nfrmMain.Form_Load\r\nTYVersion = Version 1.2c\r\nWindows:\r\n") +
               modError::GetWindowsInfo(noLetter) + QStringLiteral("-\r\nPrinter:\r\n") + printerLines +
               CRLF + QStringLiteral("DAO = Not Found\r\nApp.Path = ") + ui::ProgramFolder() + CRLF +
               QStringLiteral("App.EXEName = ty_core_tests\r\n");
    }

    // Reports an error; the program ends with the status of an end after an error, also where the
    // shut-down after the report fails.
    void Report() {
        Globals::ProgramVersion = QStringLiteral("Version 1.2c");
        modCallStack::PushCallStack(QStringLiteral("frmMain.Form_Load"));
        EXPECT_EQ(EndCode([] {
                      modError::ReportError(ErrNo::NoCurrentRecord, QStringLiteral("No current record."),
                                            QStringLiteral("DAO.Recordset"));
                  }),
                  1);
    }
};

const QString NoAlbumLines =
    QStringLiteral("GetAlbumInfo=failed\r\nGetPageInfo=failed\r\nGetPageElementsInfo=failed\r\n");

TEST_F(ErrorReport, WithNoAlbumTheInformationLinesGiveTheirFailureTexts) {
    CaptureWindow();
    Report();
    EXPECT_EQ(report, Head() + NoAlbumLines);
}

struct TailCase {
    const char* CommandLine;
    const char* RedirectNote;
    const char* Tail;  // what follows the element lines
};

// Each case by what it sets, a tab shown as <tab>: the test's name stays the same from run to run
// (and holds no square bracket, which would join the names around it in CMake's lists of tests).
std::string Shown(const char* text) {
    std::string shown;
    for (const char* c = text; *c; ++c) shown += *c == '\t' ? std::string("<tab>") : std::string(1, *c);
    return shown;
}
void PrintTo(const TailCase& c, std::ostream* os) {
    *os << "command line '" << Shown(c.CommandLine) << "', redirect note '" << Shown(c.RedirectNote) << "'";
}

class ReportTail : public ErrorReport, public ::testing::WithParamInterface<TailCase> {};

TEST_P(ReportTail, CommandLineAndRedirectNoteOnlyWhenNotBlank) {
    const TailCase& c = GetParam();
    ui::SetCommandLine(QString::fromUtf8(c.CommandLine));
    Globals::DatabaseRedirectNote = QString::fromUtf8(c.RedirectNote);
    CaptureWindow();
    Report();
    EXPECT_EQ(report, Head() + NoAlbumLines + QString::fromUtf8(c.Tail));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportTail,
    ::testing::Values(TailCase{"", "", ""},     // no command line: no line
                      TailCase{"   ", "", ""},  // blanks alone: no line
                      TailCase{" /home/ann/Family.mdb PageRedirect ", "",
                               "Command$= /home/ann/Family.mdb PageRedirect \r\n"},  // written untrimmed
                      TailCase{"", "MDB Redirect Done: /HOME/ANN/FAMILY.MDB",
                               "MDB Redirect Done: /HOME/ANN/FAMILY.MDB\r\n"},
                      TailCase{"/home/ann/Family.mdb", "  ", "Command$=/home/ann/Family.mdb\r\n"},
                      // only blanks are trimmed for the test: a tab is text, and the line is written
                      TailCase{"\t", " \t ", "Command$=\t\r\n \t \r\n"},
                      TailCase{
                          "/home/ann/Family.mdb", "MDB Redirect Done: /HOME/ANN/FAMILY.MDB",
                          "Command$=/home/ann/Family.mdb\r\nMDB Redirect Done: /HOME/ANN/FAMILY.MDB\r\n"}));

TEST_F(ErrorReport, WithAlbumPageAndPrinterTheirFactsAreWritten) {
    page->album = [] { return std::optional<int32_t>(17); };
    page->hasPage = [] { return true; };
    page->ordinal = [] { return 3; };
    page->facts = [] {
        modError::PageFacts f;
        f.Ordinal = 3;
        f.PageElementCount = 5;
        f.MissingImageCount = 1;
        f.CountCaptions = 2;
        f.CountPictures = 3;
        f.CountShapes = -4;
        f.IsPortrait = false;
        return f;
    };
    printer->names = [] {
        return std::make_pair(QStringLiteral("Office_Laser"), QStringLiteral("HP LaserJet 4"));
    };
    CaptureWindow();
    Report();
    EXPECT_EQ(
        report,
        Head(QStringLiteral("Name = 'Office_Laser'\r\nDriver = 'HP LaserJet 4'")) +
            QStringLiteral("Album ID=17\r\nPage=3\r\nPageElementCount=5\r\nMissingImageCount=1\r\n"
                           "CountCaptions=2\r\nCountPictures=3\r\nCountShapes=-4\r\nIsPortrait=False\r\n"));
}

TEST_F(ErrorReport, InformationLinesFailAloneWhenTheirSourceFails) {
    const auto thrower = [] {
        throw ProgramError(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"), {});
    };

    // Album set, no current page: the page and element lines fail.
    page->album = [] { return std::optional<int32_t>(4); };
    page->hasPage = [] { return false; };
    page->ordinal = [] { return 1; };
    page->facts = [] { return modError::PageFacts{}; };
    EXPECT_EQ(modError::GetAlbumInfo(), QStringLiteral("Album ID=4"));
    EXPECT_EQ(modError::GetPageInfo(), QStringLiteral("GetPageInfo=failed"));
    EXPECT_EQ(modError::GetPageElementsInfo(), QStringLiteral("GetPageElementsInfo=failed"));

    // A page but no album: the elements need both.
    page->album = [] { return std::optional<int32_t>(); };
    page->hasPage = [] { return true; };
    EXPECT_EQ(modError::GetAlbumInfo(), QStringLiteral("GetAlbumInfo=failed"));
    EXPECT_EQ(modError::GetPageInfo(), QStringLiteral("Page=1"));
    EXPECT_EQ(modError::GetPageElementsInfo(), QStringLiteral("GetPageElementsInfo=failed"));

    // Reading fails part-way.
    page->album = [] { return std::optional<int32_t>(4); };
    page->facts = [&]() -> modError::PageFacts {
        thrower();
        return {};
    };
    EXPECT_EQ(modError::GetPageElementsInfo(), QStringLiteral("GetPageElementsInfo=failed"));
    page->ordinal = [&]() -> int32_t { throw std::runtime_error("gone"); };
    EXPECT_EQ(modError::GetPageInfo(), QStringLiteral("GetPageInfo=failed"));
    page->album = [&]() -> std::optional<int32_t> {
        thrower();
        return 1;
    };
    EXPECT_EQ(modError::GetAlbumInfo(), QStringLiteral("GetAlbumInfo=failed"));
    // Names that cannot be read fail the line; no printer at all is not found.
    printer->names = [&]() -> std::pair<QString, QString> {
        thrower();
        return {};
    };
    EXPECT_EQ(modError::GetPrinterInfo(), QStringLiteral("GetPrinterInfo=failed"));
    printer->names = nullptr;
    EXPECT_EQ(modError::GetPrinterInfo(), QStringLiteral("Not Found"));
}

// Every source failing at once still gives a whole report, each line with its failure text.
TEST_F(ErrorReport, FailingSourcesNeverStopTheReport) {
    const auto fail = [] {
        throw ProgramError(ErrNo::ObjectNotSet, QStringLiteral("Object variable not set"), {});
    };
    page->album = [&]() -> std::optional<int32_t> {
        fail();
        return 1;
    };
    page->hasPage = [&]() -> bool {
        fail();
        return true;
    };
    page->ordinal = [&]() -> int32_t {
        fail();
        return 1;
    };
    page->facts = [&]() -> modError::PageFacts {
        fail();
        return {};
    };
    printer->names = []() -> std::pair<QString, QString> { throw std::runtime_error("no printer"); };
    CaptureWindow();
    Report();
    EXPECT_EQ(report, Head(QStringLiteral("GetPrinterInfo=failed")) + NoAlbumLines);
}

TEST_F(ErrorReport, SystemIdentityLinesGiveNoFamilyLetter) {
    QString letter = QStringLiteral("unchanged");
    const QStringList lines = modError::GetWindowsInfo(letter).split(CRLF);
    EXPECT_EQ(letter, QStringLiteral("unchanged"));
    ASSERT_EQ(lines.size(), 3);
    const QStringList release = QSysInfo::kernelVersion().split(QLatin1Char('.'));
    EXPECT_EQ(lines[0], QStringLiteral("MajorVersion = ") + QString::number(release.value(0).toInt()) +
                            QStringLiteral("  MinorVersion = ") + QString::number(release.value(1).toInt()));
    EXPECT_EQ(lines[1], QStringLiteral("BuildNumber = ") + QSysInfo::kernelVersion() +
                            QStringLiteral("  PlatformId = Linux"));
    EXPECT_EQ(lines[2], QSysInfo::prettyProductName());
    // In the report the name is followed by "-" and no letter.
    CaptureWindow();
    Report();
    EXPECT_TRUE(report.contains(QStringLiteral("\r\nWindows:\r\n") + lines.join(CRLF) +
                                QStringLiteral("-\r\nPrinter:\r\n")))
        << report.toStdString();
}

TEST(WindowsFamily, NamesByLetter) {
    EXPECT_EQ(modError::WindowsFamilyName(QStringLiteral("X")), QStringLiteral("Windows 95 or 98 or NT"));
    EXPECT_EQ(modError::WindowsFamilyName(QStringLiteral("Y")), QStringLiteral("Windows ME or 2000 or XP"));
    for (const char* other : {"", "x", "y", "Z", "XY"})
        EXPECT_EQ(modError::WindowsFamilyName(QString::fromLatin1(other)), QString()) << other;
}

struct BuildCase {
    const char* ExeName;
    const char* Running;  // the running system's family letter
    bool Matches;
    const char* Warning;  // empty: no message
};

void PrintTo(const BuildCase& c, std::ostream* os) {
    *os << "program '" << c.ExeName << "' on family '" << c.Running << "'";
}

class WindowsBuildCheck : public StartupTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(WindowsBuildCheck, ComparesTheProgramFilesLastLetterWithTheRunningFamily) {
    const BuildCase& c = GetParam();
    EXPECT_EQ(modError::CheckWindowsBuild(QString::fromLatin1(c.ExeName), QString::fromLatin1(c.Running)),
              c.Matches);
    if (*c.Warning == '\0') {
        EXPECT_TRUE(messages.Shown().empty());
        return;
    }
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text, QString::fromLatin1(c.Warning));
    EXPECT_EQ(messages.Shown()[0].Style, int(ui::vbOKOnly));  // OK only, not system-modal
    EXPECT_EQ(messages.Shown()[0].Title, ui::ExeName());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsBuildCheck,
    ::testing::Values(
        // a name that does not end in X or Y is never compared
        BuildCase{"TYPhotoAlbum", "X", false, ""}, BuildCase{"TYPhotoAlbum", "", false, ""},
        BuildCase{"", "Y", false, ""},
        // either case of the letter counts
        BuildCase{"TYPhotoAlbumy", "Y", true, ""}, BuildCase{"TYPhotoAlbumX", "X", true, ""},
        BuildCase{"TYPhotoAlbumy", "X", false,
                  "This progam   TYPhotoAlbumy   is designed to run on Windows ME or 2000 or XP\r\n\r\n"
                  "It has detected that this PC has Windows 95 or 98 or NT installed on it.\r\n\r\n"
                  "This application may not run properly after this point."},
        // no running letter: the running family's name is empty
        BuildCase{"TYPhotoAlbumX", "", false,
                  "This progam   TYPhotoAlbumX   is designed to run on Windows 95 or 98 or NT\r\n\r\n"
                  "It has detected that this PC has  installed on it.\r\n\r\n"
                  "This application may not run properly after this point."}));

// Linux names no Windows family: the check is never made and shows nothing.
TEST_F(ErrorReport, TheBuildCheckNeverWarnsHere) {
    EXPECT_FALSE(modError::CheckWindowsBuild());
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ErrorReport, LogIsWrittenBeforeTheWindowAndTheFlagSetAfterIt) {
    bool flagDuringWindow = true;
    bool flagAtShutDown = false;
    QString logAtWindow;
    window->show = [&](const QString& text) {
        ++windowShown;
        report = text;
        flagDuringWindow = Globals::FatalError;
        logAtWindow = ReadLog();
    };
    bool backedUp = false, imgXReported = false;
    const doubles::ScopedStep printerStep(modMain::ReleasePrinterStep(),
                                          [&] { flagAtShutDown = Globals::FatalError; });
    const doubles::ScopedStep backup(modMain::BackupDatabaseStep(), [&] { backedUp = true; });
    const doubles::ScopedStep imgXCount(modMain::ReportImgXCountStep(), [&] { imgXReported = true; });
    Report();
    EXPECT_EQ(windowShown, 1);
    EXPECT_TRUE(logAtWindow.endsWith(report + CRLF));
    EXPECT_FALSE(flagDuringWindow);
    EXPECT_TRUE(flagAtShutDown);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_TRUE(Globals::ShutDown);
    EXPECT_FALSE(backedUp);  // no rotation after a fatal error
    EXPECT_TRUE(imgXReported);
}

// Installs a message box function for one test and puts back the one it replaced.
class MessageBoxGuard {
public:
    explicit MessageBoxGuard(ui::MessageBoxFunction fn)
        : previous_(ui::SetMessageBoxFunction(std::move(fn))) {}
    ~MessageBoxGuard() { ui::SetMessageBoxFunction(std::move(previous_)); }
    MessageBoxGuard(const MessageBoxGuard&) = delete;
    MessageBoxGuard& operator=(const MessageBoxGuard&) = delete;

private:
    ui::MessageBoxFunction previous_;
};

TEST_F(ErrorReport, WithoutTheWindowTheFatalErrorTextIsShownInAMessageBox) {
    // The log is written before the box; the flag is set, and the shut-down begins, only once the
    // box is closed.
    std::vector<ui::MessageRecord> shown;
    bool flagWhileOpen = true, shutDownWhileOpen = true;
    QString logWhileOpen;
    const MessageBoxGuard guard([&](const QString& text, int style, const QString& title) {
        shown.push_back({title, text, style});
        flagWhileOpen = Globals::FatalError;
        shutDownWhileOpen = Globals::ShutDown;
        logWhileOpen = ReadLog();
        return int(ui::vbOK);
    });
    Report();
    EXPECT_FALSE(flagWhileOpen);
    EXPECT_FALSE(shutDownWhileOpen);
    EXPECT_TRUE(logWhileOpen.contains(QStringLiteral("Err.Description = No current record.\r\n")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Title, QStringLiteral("Fatal Error"));
    EXPECT_EQ(
        shown[0].Text,
        QStringLiteral("Sorry about this, but a programming error has been detected which requires that "
                       "Tessaly's Ravar Ovido be shut down.\r\n\r\n"
                       "Error 3021: No current record.\r\n\r\n"
                       "If you can, please attach the file 'TYError.Log', which can be found the same "
                       "folder as the program. \r\n\r\n"
                       "We thank you for your help, and apologize for the inconvenience."));
    EXPECT_EQ(shown[0].Style & 7, ui::vbOKOnly);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_TRUE(Globals::ShutDown);
}

// The reason the user is told: the number and the description on one line, whatever line breaks
// and blanks the description came with; while the report is shown, and not after.
TEST_F(ErrorReport, TheReasonIsTheNumberAndTheDescriptionOnOneLine) {
    struct Case {
        int32_t Number;
        const char* Description;
        const char* Reason;
    };
    for (const Case& c :
         {Case{3024, "Could not find file '/a b/c.mdb'.", "Error 3024: Could not find file '/a b/c.mdb'."},
          Case{-1, "  disk I/O error\r\nwhile writing ", "Error -1: disk I/O error while writing"},
          Case{5, "", "Error 5"}}) {
        QString whileShown;
        window->show = [&](const QString&) { whileShown = modError::FatalErrorReason(); };
        Globals::Reset();
        EXPECT_TRUE(Ends([&] {
            modError::ReportError(c.Number, QString::fromLatin1(c.Description), QStringLiteral("X"));
        }));
        EXPECT_EQ(whileShown, QString::fromLatin1(c.Reason));
        EXPECT_EQ(modError::FatalErrorReason(), QString());
    }
}

TEST_F(ErrorReport, ProgressWindowIsHiddenBeforeTheReportIsShown) {
    bool showing = true;
    progress->showing = [&] { return showing; };
    progress->hide = [&] { events.push_back(QStringLiteral("hide")); };
    CaptureWindow();
    Report();
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("hide"), QStringLiteral("window")}));

    events.clear();
    Globals::Reset();
    showing = false;
    Report();
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("window")}));

    // A progress window that cannot be asked counts as not showing; the report goes on.
    events.clear();
    Globals::Reset();
    progress->showing = []() -> bool {
        throw ProgramError(ErrNo::ObjectUnloaded, QStringLiteral("Object was unloaded"));
    };
    Report();
    EXPECT_EQ(events, (std::vector<QString>{QStringLiteral("window")}));
}

// A second report while the first one's message is open (a timer, another event) is only logged,
// in one line after the report, and ends the program: the user sees one message, the log holds one
// report.
TEST_F(ErrorReport, SecondReportDuringTheWindowIsOnlyLoggedAndEndsTheProcess) {
    bool shutDownSteps = false;
    const doubles::ScopedStep imgXCount(modMain::ReportImgXCountStep(), [&] { shutDownSteps = true; });
    window->show = [&](const QString&) {
        ++windowShown;
        Traced(QStringLiteral("frmMain.TimerPulse_Timer"), [] {
            throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"), QStringLiteral("TYPhotoAlbum"));
        });
    };
    Report();
    EXPECT_EQ(windowShown, 1);
    EXPECT_FALSE(shutDownSteps);
    const QString log = ReadLog();
    const qsizetype first = log.indexOf(QStringLiteral("Err.Description = No current record."));
    const qsizetype second =
        log.indexOf(QStringLiteral("\r\nAfter the report: Error 6: Overflow (Err.Source = TYPhotoAlbum, in "
                                   "frmMain.TimerPulse_Timer)\r\n"));
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Err.Number = ")), 1) << log.toStdString();

    // The next report (a new case) shows its message again.
    Globals::Reset();
    modCallStack::ResetCallStack();
    CaptureWindow();
    windowShown = 0;
    Report();
    EXPECT_EQ(windowShown, 1);
}

TEST_F(ErrorReport, SecondReportDuringTheMessageBoxShowsNoSecondBox) {
    int boxes = 0;
    const MessageBoxGuard guard([&](const QString&, int, const QString&) {
        ++boxes;
        Traced(QStringLiteral("frmImage.TimerDelay_Timer"),
               [] { throw ProgramError(-1, QStringLiteral("second"), QStringLiteral("x")); });
        return int(ui::vbOK);
    });
    Report();
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(ReadLog().contains(QStringLiteral(
        "\r\nAfter the report: Error -1: second (Err.Source = x, in frmImage.TimerDelay_Timer)\r\n")))
        << ReadLog().toStdString();
}

TEST_F(ErrorReport, ErrorDuringTheFatalShutDownIsLoggedAndEndsAtOnce) {
    Globals::DatabaseOpen = true;
    bool imgXReported = false;
    const doubles::ScopedStep close(modMain::CloseAlbumDatabaseStep(), [] {
        Traced(QStringLiteral("tblAlbum.tblAlbumFinit"), [] {
            throw ProgramError(ErrNo::ObjectInvalid, QStringLiteral("Object invalid or no longer set."),
                               QStringLiteral("DAO.Recordset"));
        });
    });
    const doubles::ScopedStep imgXCount(modMain::ReportImgXCountStep(), [&] { imgXReported = true; });
    CaptureWindow();
    Report();
    EXPECT_EQ(windowShown, 1);
    EXPECT_FALSE(imgXReported);
    EXPECT_TRUE(ReadLog().contains(
        QStringLiteral("\r\nAfter the report: Error 3420: Object invalid or no longer set. (Err.Source = "
                       "DAO.Recordset, in tblAlbum.tblAlbumFinit)\r\n")))
        << ReadLog().toStdString();
}

// A log that cannot be written (here a folder stands where the file belongs, which even a
// privileged user cannot open as a file) still lets the message reach the user and the program end.
TEST_F(ErrorReport, UnwritableLogStillShowsTheMessageAndShutsDown) {
    ASSERT_TRUE(QDir().mkpath(LogPath()));
    bool imgXReported = false;
    const doubles::ScopedStep imgXCount(modMain::ReportImgXCountStep(), [&] { imgXReported = true; });
    Report();
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_TRUE(imgXReported);
}

// An entry the log cannot take raises nothing, so that no caller stops for it: the answer says it
// was not written, and the entry goes to the standard error output with the reason.
TEST_F(ErrorReport, AnEntryTheLogCannotTakeGoesToTheStandardErrorOutput) {
    ASSERT_TRUE(QDir().mkpath(LogPath()));
    testing::internal::CaptureStderr();
    bool written = true;
    EXPECT_NO_THROW(written = modError::WriteErrorLog(QStringLiteral("The entry's own words")));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(written);
    EXPECT_NE(said.find("TYError.Log could not be written ("), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(EISDIR)), std::string::npos) << said;
    EXPECT_NE(said.find("The entry's own words\n"), std::string::npos) << said;
    EXPECT_EQ(said.find('\r'), std::string::npos) << said;
    EXPECT_TRUE(QFileInfo(LogPath()).isDir());
}

class ErrorLog : public StartupTest {
protected:
    // Writes one entry and returns the bytes the entry must have, with the stamp of the second
    // in which it was written.
    QByteArray WriteAndExpect(const QString& text) {
        const QDateTime before = QDateTime::currentDateTime();
        modError::WriteErrorLog(text);
        const QDateTime after = QDateTime::currentDateTime();
        const QByteArray bytes = ReadLogBytes();
        for (const QDateTime& when : {before, after}) {
            const QByteArray entry =
                "\r\n\r\n" + modCommon::FormatDateStamp(when).toUtf8() + "\r\n" + text.toUtf8() + "\r\n";
            if (bytes.endsWith(entry)) return entry;
        }
        ADD_FAILURE() << "no entry at the end of " << bytes.toStdString();
        return {};
    }
};

TEST_F(ErrorLog, FirstEntryOfANewLogIsTwoEmptyLinesTheStampAndTheText) {
    const QByteArray entry = WriteAndExpect(QStringLiteral("There are 2 ImgX objects loaded."));
    EXPECT_EQ(ReadLogBytes(), entry);
    EXPECT_TRUE(entry.startsWith("\r\n\r\n"));
}

TEST_F(ErrorLog, EntriesAreAppendedToAnExistingLogInUtf8) {
    {
        QFile f(LogPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\r\n\r\n01-Jan-2004 00:00:00\r\nold entry\r\n");
    }
    const QByteArray entry = WriteAndExpect(QStringLiteral("Album \u201CZo\u00EB\u201D\r\nsecond line"));
    EXPECT_EQ(ReadLogBytes(), QByteArray("\r\n\r\n01-Jan-2004 00:00:00\r\nold entry\r\n") + entry);
    EXPECT_TRUE(entry.contains("Zo\xC3\xAB"));
}

TEST_F(ErrorLog, AReportEntryEndsWithAnEmptyLine) {
    const doubles::ScopedFatalErrorWindow window([](const QString&) {});
    EXPECT_TRUE(Ends([] {
        modError::ReportError(ErrNo::InvalidCall, QStringLiteral("Invalid procedure call or argument"),
                              QStringLiteral("x"));
    }));
    const QByteArray log = ReadLogBytes();
    EXPECT_TRUE(log.startsWith("\r\n\r\n"));
    EXPECT_TRUE(log.endsWith("GetPageElementsInfo=failed\r\n\r\n"));
}

}  // namespace
