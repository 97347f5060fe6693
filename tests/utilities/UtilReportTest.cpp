// The utilities' error report made while an error is raised inside it: a fact whose read fails
// fails alone, an error while the report's message is up or in the close after it is one line of
// the log, and the program ends once, with 1.

#include <QCloseEvent>
#include <QDir>
#include <QWidget>
#include <memory>

#include "src/core/Traced.h"
#include "src/utilities/modUtilError.h"
#include "support/ShutDownDoubles.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;

namespace {

void FailingRead(const char* name) {
    Traced(QString::fromLatin1(name), [] {
        throw ProgramError(ErrNo::DiskError, QStringLiteral("Disk or network error."),
                           QStringLiteral("DAO.Recordset"));
    });
}

class UtilReport : public UtilShellTest {
protected:
    int reentered = 0;
    int ends = 0;

    void StartUtilities() {
        PutMaster();
        ASSERT_FALSE(Ends([] { U_Main(); }));
        modUtilError::Install();
        messages.Clear();
        ui::SetProcessEndFunction([this](int code) {
            ++ends;
            throw ui::ProcessEnded{code};
        });
    }

    std::optional<int> Report() {
        return EndCode([] {
            Traced(QStringLiteral("frmCompact.pbuOK_Click"), [] {
                throw ProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Compact"));
            });
        });
    }

    int Count(const QString& what) const { return int(Log().count(what)); }
};

// The printer the report names is read and the read fails: the line gives its failure text, and
// the report is made, logged and shown once.
TEST_F(UtilReport, APrinterReadThatFailsWhileTheReportIsMadeFailsItsLineAlone) {
    StartUtilities();
    auto running = std::make_shared<bool>(false);
    const doubles::ScopedPrinterSource printer([this, running]() -> std::pair<QString, QString> {
        if (*running) {
            ++reentered;  // the report started again inside itself
            return {QStringLiteral("Office"), QStringLiteral("Laser")};
        }
        *running = true;
        FailingRead("modPrinter.DefaultPrinterName");
        return {};
    });
    EXPECT_EQ(Report(), 1);
    EXPECT_EQ(reentered, 0);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(
        messages.Shown()[0].Text.contains(QStringLiteral("\r\nPrinter:\r\nGetPrinterInfo=failed\r\nDAO = ")))
        << messages.Shown()[0].Text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("Err.Number = ")), 1) << Log().toStdString();
    EXPECT_EQ(Count(QStringLiteral("Err.Description = Invalid procedure call\r\n")), 1);
    EXPECT_EQ(Count(QStringLiteral("Disk or network error.")), 0);
}

// An error raised while the report's message is up (a timer's read) is one line of the log after
// the report: no second message, no second report, one end.
TEST_F(UtilReport, AnErrorWhileTheMessageIsUpIsOneLineAfterTheReport) {
    StartUtilities();
    int boxes = 0;
    const ui::MessageBoxFunction previous =
        ui::SetMessageBoxFunction([&](const QString&, int, const QString&) -> int {
            // Only the first: a second message would be the fault itself.
            if (++boxes == 1) FailingRead("frmButtonBar.Timer1_Timer");
            return ui::vbOK;
        });
    const std::optional<int> code = Report();
    ui::SetMessageBoxFunction(previous);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Count(QStringLiteral("Err.Description = Invalid procedure call\r\n")), 1)
        << Log().toStdString();
    EXPECT_EQ(Count(QStringLiteral("Err.Number = ")), 1) << Log().toStdString();
    EXPECT_EQ(Count(QStringLiteral("\r\nAfter the report: Error 3043: Disk or network error. (Err.Source = "
                                   "DAO.Recordset, in frmButtonBar.Timer1_Timer)\r\n")),
              1)
        << Log().toStdString();
}

// A window whose close reads the album, on the disk that failed the report.
class FailingCloseWindow final : public QWidget {
protected:
    void closeEvent(QCloseEvent* e) override {
        e->accept();
        FailingRead("frmTools.Form_Unload");
    }
};

// The report's shut-down closes the windows, and a close that fails on the same disk adds one line
// to the log after the report: one report, one message, and the program ends once, with 1.
TEST_F(UtilReport, AFailingCloseAfterTheReportIsOneLineOfTheLog) {
    StartUtilities();
    auto* window = new FailingCloseWindow;
    window->show();
    EXPECT_EQ(Report(), 1);
    delete window;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(Count(QStringLiteral("Err.Number = ")), 1) << Log().toStdString();
    EXPECT_EQ(Count(QStringLiteral("\r\nAfter the report: Error 3043: Disk or network error. (Err.Source = "
                                   "DAO.Recordset, in frmTools.Form_Unload)\r\n")),
              1)
        << Log().toStdString();
}

// The message asks the user to attach the log only where the log holds the report; where it
// could not be written (a folder in its place), it says where the report went instead.
TEST_F(UtilReport, TheMessageAsksForTheLogOnlyWhereItHoldsTheReport) {
    for (const bool logged : {true, false}) {
        SCOPED_TRACE(logged ? "the log holds the report" : "a folder where the log belongs");
        StartUtilities();
        QDir(Folder() + QStringLiteral("/TYError.Log")).removeRecursively();
        QFile::remove(Folder() + QStringLiteral("/TYError.Log"));
        if (!logged) {
            ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/TYError.Log")));
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(Report(), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(messages.Shown().size(), 1u);
        const QString text = messages.Shown()[0].Text;
        EXPECT_EQ(
            text.contains(QStringLiteral("If you can, please attach the file 'TYError.Log', which can be "
                                         "found the same folder as this program. ")),
            logged)
            << text.toStdString();
        EXPECT_EQ(
            text.contains(QStringLiteral("The file 'TYError.Log' could not be written: the report went to "
                                         "the standard error output instead. ")),
            !logged)
            << text.toStdString();
        EXPECT_EQ(said.find("Err.Number = 5\n") != std::string::npos, !logged) << said;
        Reset();
        ClearFolder();
    }
}

// An error that tells a disk that cannot be reached (a write on a stick pulled meanwhile) is no
// programming error: the message tells the disk's words and that the utilities end, and asks for
// nothing to be sent; the report is made, logged and the program ends once, with 1. Any other
// error keeps the programming-error message.
TEST_F(UtilReport, AnErrorOfAGoneDiskIsToldInTheDisksWordsNotAsAProgrammingError) {
    const QString gone = QStringLiteral(
        "The disk of the folder '/media/stick/TY' cannot be reached (transport "
        "endpoint is not connected).");
    for (const bool diskGone : {true, false}) {
        SCOPED_TRACE(diskGone ? "the disk went away" : "another disk error");
        ends = 0;
        StartUtilities();
        const QString description = diskGone ? gone : QStringLiteral("Disk or network error.");
        const std::optional<int> code = EndCode([&] {
            Traced(QStringLiteral("frmSettings.txtVirtualPrintDPI_Change"), [&] {
                throw ProgramError(ErrNo::DiskError, description, QStringLiteral("DAO.Recordset"));
            });
        });
        EXPECT_EQ(code, 1);
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(messages.Shown().size(), 1u);
        const QString text = messages.Shown()[0].Text;
        EXPECT_EQ(text.contains(QStringLiteral("a programming error has been detected")), !diskGone)
            << text.toStdString();
        if (diskGone) {
            EXPECT_EQ(text, modUtilError::DiskGoneMessage(gone));
            EXPECT_TRUE(text.startsWith(gone + QStringLiteral("\r\n\r\n"))) << text.toStdString();
        }
        EXPECT_EQ(Count(QStringLiteral("Err.Description = ") + description + QStringLiteral("\r\n")), 1)
            << Log().toStdString();
        Reset();
        ClearFolder();
    }
}

// An end that a signal began (a logout) shows no message and tells the report on the standard
// error output once: whole where the log cannot take it, else its first lines and the signal's.
TEST_F(UtilReport, AnEndASignalBeganTellsTheReportOnceOnTheStandardErrorOutput) {
    for (const bool logged : {true, false}) {
        SCOPED_TRACE(logged ? "the log takes the report" : "a folder where the log belongs");
        StartUtilities();
        QFile::remove(Folder() + QStringLiteral("/TYError.Log"));
        if (!logged) {
            ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/TYError.Log")));
        }
        std::optional<int> code;
        std::string said;
        {
            const doubles::ScopedEndBegunBySignal signal;
            testing::internal::CaptureStderr();
            code = Report();
            said = testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(messages.Shown().empty());
        const auto count = [&](const std::string& what) {
            size_t n = 0;
            for (size_t at = said.find(what); at != std::string::npos; at = said.find(what, at + 1)) ++n;
            return n;
        };
        EXPECT_EQ(count("Err.Number = 5\n"), 1u) << said;
        EXPECT_EQ(count("a programming error has been detected"), 0u) << said;
        EXPECT_EQ(count("The close was begun by a signal (SIGTERM)."), 1u) << said;
        EXPECT_EQ(said.find("App.EXEName = ") != std::string::npos, !logged) << said;
        Reset();
        QDir(Folder() + QStringLiteral("/TYError.Log")).removeRecursively();
        ClearFolder();
    }
}

}  // namespace
