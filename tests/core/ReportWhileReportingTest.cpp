// Errors raised while the error report is being made: a fact of the report whose read fails (a
// read of the album on a disk that went away, reported at once by its traced wrapper) fails that
// fact alone. One report is written, one window shown, and the program ends once, with 1.

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "NoRoom.h"
#include "StartupFixture.h"
#include "ToolsNeeded.h"
#include "src/core/Traced.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

// A read of the album's database that fails on its disk, reported by its traced wrapper as every
// read of the table modules is.
void FailingTableRead() {
    Traced(QStringLiteral("tblImageClip.tblImageClipFindByPageElementID"), [] {
        throw ProgramError(ErrNo::DiskError, QStringLiteral("Disk or network error."),
                           QStringLiteral("DAO.Recordset"));
    });
}

class ReportWhileReporting : public StartupTest {
public:  // the table of failing facts below sets the sources
    std::optional<doubles::ScopedFatalErrorWindow> window;
    std::optional<doubles::ScopedPageSource> page;
    std::optional<doubles::ScopedPrinterSource> printer;
    std::optional<doubles::ScopedProgressSource> progress;
    int windows = 0;
    QString shown;  // the text handed to the window
    int ends = 0;
    int reentered = 0;  // a fact's read started again while it was running: the report recursed

    void SetUp() override {
        StartupTest::SetUp();
        windows = ends = reentered = 0;
        shown.clear();
        window.emplace([this](const QString& text) {
            ++windows;
            shown = text;
        });
        page.emplace();
        printer.emplace();
        progress.emplace();
        // An album with a page of two elements, its facts all readable.
        page->album = [] { return std::optional<int32_t>(17); };
        page->hasPage = [] { return true; };
        page->ordinal = [] { return 3; };
        page->facts = [] {
            modError::PageFacts f;
            f.Ordinal = 3;
            f.PageElementCount = 2;
            f.CountPictures = 2;
            return f;
        };
        ui::SetProcessEndFunction([this](int code) {
            ++ends;
            throw ui::ProcessEnded{code};
        });
    }

    // A source's answer that reads the album first, and that read fails. A read started again
    // while the first one runs (what a report that reports its own failure does) is counted and
    // answered, so a recursing report ends with two windows instead of a stack that runs out.
    template <class T>
    std::function<T()> FailingRead(std::function<T()> answer) {
        return [this, answer, running = std::make_shared<bool>(false)]() -> T {
            if (*running) {
                ++reentered;
                return answer();
            }
            *running = true;
            struct Done {
                bool& flag;
                ~Done() { flag = false; }
            } done{*running};
            FailingTableRead();
            return answer();
        };
    }

    std::optional<int> Report(int32_t number = ErrNo::NoCurrentRecord) {
        modCallStack::PushCallStack(QStringLiteral("frmMain.pbutNextPage_Click"));
        return EndCode([number] {
            modError::ReportError(number, QStringLiteral("No current record."),
                                  QStringLiteral("DAO.Recordset"));
        });
    }

    static int Count(const QString& text, const QString& what) { return int(text.count(what)); }
};

struct FailingFact {
    const char* Name;
    void (*Break)(ReportWhileReporting&);
    const char* Line;  // the report's line for the fact
};

const FailingFact kFailingFacts[] = {
    {"the page's elements",
     [](ReportWhileReporting& t) { t.page->facts = t.FailingRead<modError::PageFacts>(t.page->facts); },
     "\r\nPage=3\r\nGetPageElementsInfo=failed\r\n"},
    {"the page", [](ReportWhileReporting& t) { t.page->ordinal = t.FailingRead<int32_t>(t.page->ordinal); },
     "\r\nAlbum ID=17\r\nGetPageInfo=failed\r\nPageElementCount=2\r\n"},
    {"the album's presence",
     [](ReportWhileReporting& t) { t.page->hasPage = t.FailingRead<bool>(t.page->hasPage); },
     "\r\nAlbum ID=17\r\nGetPageInfo=failed\r\nGetPageElementsInfo=failed\r\n"},
    {"the album",
     [](ReportWhileReporting& t) { t.page->album = t.FailingRead<std::optional<int32_t>>(t.page->album); },
     "\r\nGetAlbumInfo=failed\r\nPage=3\r\nGetPageElementsInfo=failed\r\n"},
    // A printer whose names could not be read is not a printer that is not there.
    {"the printer",
     [](ReportWhileReporting& t) {
         t.printer->names = t.FailingRead<std::pair<QString, QString>>(
             [] { return std::make_pair(QStringLiteral("Office"), QStringLiteral("Laser")); });
     },
     "\r\nPrinter:\r\nGetPrinterInfo=failed\r\nDAO = "},
    // Not a fact, but asked while the report is made: a progress window that cannot be asked
    // counts as not showing.
    {"the progress window",
     [](ReportWhileReporting& t) { t.progress->showing = t.FailingRead<bool>([] { return true; }); },
     "\r\nPage=3\r\nPageElementCount=2\r\n"},
};

TEST_F(ReportWhileReporting, AFactWhoseReadFailsIsFailedAndTheReportIsMadeOnce) {
    for (const FailingFact& c : kFailingFacts) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        c.Break(*this);
        EXPECT_EQ(Report(), 1);
        EXPECT_EQ(reentered, 0);
        EXPECT_EQ(windows, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(shown.contains(QLatin1String(c.Line))) << shown.toStdString();
        // The report is the one error's: its call stack is the caller's, and the failed read is
        // neither reported nor on the stack.
        EXPECT_TRUE(
            shown.startsWith(QStringLiteral("Err.Number = 3021\r\nErr.Description = No current record.\r\n"
                                            "Err.Source = DAO.Recordset\r\nCall Stack (1 Items):\r\n"
                                            "frmMain.pbutNextPage_Click\r\n")))
            << shown.toStdString();
        const QString log = ReadLog();
        EXPECT_EQ(Count(log, QStringLiteral("Err.Number = ")), 1) << log.toStdString();
        EXPECT_EQ(Count(log, QStringLiteral("Disk or network error.")), 0) << log.toStdString();
        EXPECT_TRUE(log.contains(shown)) << log.toStdString();
        EXPECT_TRUE(Globals::FatalError);
        EXPECT_EQ(modCallStack::Depth(), 1);
    }
}

// The report of a disk that answered with an error does not read the album again to describe it:
// the page's elements, counted from the album's database, give their failure text unread. Other
// errors count them.
TEST_F(ReportWhileReporting, ADiskErrorIsReportedWithoutReadingThePagesElements) {
    struct Case {
        int32_t number;
        int reads;
        const char* line;
    };
    for (const Case& c : {Case{ErrNo::DiskError, 0, "\r\nGetPageElementsInfo=failed\r\n"},
                          Case{ErrNo::NoCurrentRecord, 1, "\r\nPageElementCount=2\r\n"}}) {
        SCOPED_TRACE(c.number);
        TearDown();
        SetUp();
        int reads = 0;
        page->facts = [&reads] {
            ++reads;
            modError::PageFacts f;
            f.PageElementCount = 2;
            return f;
        };
        EXPECT_EQ(Report(c.number), 1);
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(windows, 1);
        EXPECT_TRUE(shown.contains(QLatin1String(c.line))) << shown.toStdString();
    }
}

// The line an error reported after the report (the failing read of the album) is logged as.
const QString kLaterLine = QStringLiteral(
    "After the report: Error 3043: Disk or network error. (Err.Source = DAO.Recordset, in "
    "tblImageClip.tblImageClipFindByPageElementID)");

// A window that cannot be shown (the fatal-error window's pictures unreadable) and a shut-down
// whose step fails after the report (the close's write, on the disk that failed the report) are
// each told in one line of the log after the report, never in a second report; the program ends
// once, with 1.
TEST_F(ReportWhileReporting, AnErrorInTheWindowOrTheShutDownIsOneLineAfterTheReport) {
    for (const bool inWindow : {true, false}) {
        SCOPED_TRACE(inWindow ? "in the window" : "in the shut-down");
        TearDown();
        SetUp();
        page->facts = FailingRead<modError::PageFacts>(page->facts);
        window->show = [&](const QString&) {
            ++windows;
            if (inWindow) FailingTableRead();
        };
        const doubles::ScopedStep printerStep(modMain::ReleasePrinterStep(), [] { FailingTableRead(); });
        EXPECT_EQ(Report(), 1);
        EXPECT_EQ(windows, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(reentered, 0);
        const QString log = ReadLog();
        EXPECT_EQ(Count(log, QStringLiteral("Err.Number = ")), 1) << log.toStdString();
        EXPECT_EQ(Count(log, QStringLiteral("Err.Number = 3021\r\n")), 1) << log.toStdString();
        EXPECT_EQ(Count(log, CRLF + kLaterLine + CRLF), 1) << log.toStdString();
    }
}

// Where the log cannot be written, the whole report reaches the standard error output once, with
// the reason, each line ended by a line feed alone, and the program ends once, with 1: a folder
// where the log belongs, and the program folder's disk gone away (its driver ended, as a pulled
// stick's or a dropped share's does: every access fails with ENOTCONN, at once). The user's Exit
// then runs the close, whose own read fails on that disk too: it adds its one line, not a second
// report, and the log's failure is told once.
TEST_F(ReportWhileReporting, AReportTheLogCannotTakeGoesWholeToTheStandardErrorOutputAndTheCloseOneLine) {
    for (const bool diskGone : {false, true}) {
        SCOPED_TRACE(diskGone ? "the program folder's disk gone" : "a folder where the log belongs");
        TearDown();
        SetUp();
        std::optional<testsupport::FatDisk> disk;
        if (diskGone) {
            disk.emplace(ui::ProgramFolder(), qint64(8) << 20);
            if (!disk->Problem().isEmpty()) {
                testsupport::CannotRun(disk->Problem().toStdString(), __FILE__, __LINE__);
                return;
            }
            ASSERT_TRUE(disk->Pull()) << disk->Problem().toStdString();
        } else {
            ASSERT_TRUE(QDir().mkpath(LogPath()));
        }
        page->facts = FailingRead<modError::PageFacts>(page->facts);
        const doubles::ScopedStep closeStep(modMain::UnloadMainWindowStep(), [] { FailingTableRead(); });
        Globals::WindowsLoaded = true;
        testing::internal::CaptureStderr();
        const std::optional<int> status = Report();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_EQ(windows, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(reentered, 0);
        QString expected = shown;
        expected.replace(CRLF, QStringLiteral("\n"));
        const QString text = QString::fromLocal8Bit(said);
        EXPECT_EQ(Count(text, QStringLiteral("Err.Number = ")), 1) << said;
        EXPECT_TRUE(text.contains(expected)) << said;
        EXPECT_EQ(Count(text, QStringLiteral("TYError.Log could not be written (")), 1) << said;
        EXPECT_EQ(Count(text, QStringLiteral("\n") + kLaterLine + QStringLiteral("\n")), 1) << said;
        EXPECT_NE(said.find(std::strerror(diskGone ? ENOTCONN : EISDIR)), std::string::npos) << said;
        EXPECT_EQ(said.find('\r'), std::string::npos) << said;
    }
}

// The fatal-error message asks the user to attach the log only where the log holds the report;
// where it could not be written, the message says where the report went instead.
TEST_F(ReportWhileReporting, TheFatalMessageAsksForTheLogOnlyWhereItHoldsTheReport) {
    const QString attach = QStringLiteral("please attach the file 'TYError.Log'");
    const QString instead = QStringLiteral(
        "The file 'TYError.Log' could not be written: the report went to the standard error output instead.");
    for (const bool logged : {true, false}) {
        SCOPED_TRACE(logged ? "the log holds the report" : "a folder where the log belongs");
        TearDown();
        SetUp();
        if (!logged) {
            ASSERT_TRUE(QDir().mkpath(LogPath()));
        }
        QString prompt;
        // What the fatal-error window shows, asked as the window asks it when it is built.
        window->show = [&](const QString&) {
            ++windows;
            prompt = modError::FatalErrorPrompt(modError::FatalErrorReason());
        };
        testing::internal::CaptureStderr();
        EXPECT_EQ(Report(), 1);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(windows, 1);
        EXPECT_EQ(prompt.contains(attach), logged) << prompt.toStdString();
        EXPECT_EQ(prompt.contains(instead), !logged) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(QStringLiteral("Error 3021: No current record.")))
            << prompt.toStdString();
    }
    // Out of a report, the message asks for the log as ever.
    EXPECT_TRUE(modError::FatalErrorPrompt().contains(attach));
}

}  // namespace
