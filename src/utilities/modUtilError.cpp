/*
 * Turns a trapped error into a report, has it logged, shows it to the user and ends the program;
 * it also reads back the end of that log. Install seats one reporter and one printer source in
 * modError, and errors then reach this code through their virtual methods. Building a report also
 * records whether the error tells of a disk gone, and showing it uses that record to choose the
 * message, so the report must be built before it is shown.
 */
#include "src/utilities/modUtilError.h"

#include <QFile>
#include <QStringList>

#include "platform/common/WriteFailures.h"
#include "platform/typrint/TYPrint.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/modCallStack.h"
#include "src/core/modError.h"
#include "src/utilities/modTYUtilitiesShell.h"

namespace modUtilError {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kWebAddress = QStringLiteral("www.tessaly.example");
const QString kSupportAddress = QStringLiteral("support@tessaly.example");

// The utilities' reporter in the place of the album program's.
class UtilitiesReporter final : public modError::Reporter {
public:
    // Sets diskGone_ on every report, clearing it for an ordinary error, so that an earlier disk
    // failure cannot choose the message of a later one.
    QString BuildReport(int32_t number, const QString& description, const QString& source) override {
        diskGone_ = common::TellsDiskCannotBeReached(description) ? description : QString();
        return modUtilError::BuildReport(number, description, source);
    }
    void ShowAndEnd(const QString& report) override { FatalError(report, diskGone_); }

private:
    QString diskGone_;  // the description of the error reported, where it tells a disk gone
};

// The utilities ready no printer: the report names the default printer, the one the album
// program's printer starts as.
class DefaultPrinterNames final : public modError::PrinterSource {
public:
    std::optional<std::pair<QString, QString>> PrinterNames() override {
        const typrint::PrinterEntry printer = typrint::DefaultPrinter();
        return std::pair{printer.DeviceName, printer.DriverName};
    }
};

}  // namespace

// The two objects are function statics because the seats are handed their addresses: they must
// live on after this call. Calling it again seats the same objects.
void Install() {
    static UtilitiesReporter reporter;
    modError::ReporterSeat().Install(&reporter);
    static DefaultPrinterNames printer;
    modError::PrinterSourceSeat().Install(&printer);
}

// A blank command line adds no line; any other goes in untrimmed, since trimming serves only the
// test.
QString BuildReport(int32_t number, const QString& description, const QString& source) {
    QString r = modError::ReportHead(number, description, source, modTYUtilities::VersionText(), QString());
    const QString command = ui::CommandLine();
    if (!command.trimmed().isEmpty()) r += QStringLiteral("Command$=") + command + CRLF;
    return r;
}

QString FatalTitle() { return modTYUtilities::VersionText() + QStringLiteral("  ") + kWebAddress; }

QString FatalMessage(const QString& report) {
    return QStringLiteral(
               "Sorry about this, but a programming error has been detected which requires that ") +
           QStringLiteral("Utilities be shut down. The program may work again after restarting it.") + CRLF +
           CRLF + QStringLiteral("Please send e-mail to ") + kSupportAddress +
           QStringLiteral(
               " with as much detail as you can remember about what you were doing when the "
               "error happened. ") +
           QStringLiteral("Recent Utilities postings can be found on our web site, ") + kWebAddress +
           QStringLiteral(". ") + modError::AttachLogSentence(QStringLiteral("this program")) + CRLF + CRLF +
           QStringLiteral("We thank you for your help, and apologize for the inconvenience.") + CRLF + CRLF +
           report;
}

QString DiskGoneMessage(const QString& description) {
    return description + CRLF + CRLF +
           QStringLiteral("Utilities must be shut down. The program may work again after restarting it.");
}

// The fatal error is noted first, so that an end coming while the message is open already carries
// the error status. The box needs a version text starting with the nine letters "Utilities";
// before the entry has set it, the program ends without one.
void FatalError(const QString& report, const QString& diskGone) {
    modTYUtilities::NoteFatalError();
    // An end that a signal began shows no message: its standard error output has the report once.
    const bool shown = modError::KeepReport(report);
    // The message must not keep the program from ending.
    if (shown && modTYUtilities::VersionText().left(9) == QLatin1String("Utilities")) {
        // ProcessEnded must pass through, as it is the program's end under way. Any other
        // exception from the box is dropped so that ShutDown is still reached.
        try {
            ui::MsgBox(diskGone.isEmpty() ? FatalMessage(report) : DiskGoneMessage(diskGone), ui::vbOKOnly,
                       FatalTitle());
        } catch (const ui::ProcessEnded&) {
            throw;
        } catch (...) {
        }
    }
    modTYUtilities::ShutDown();
    ui::EndProcess(ui::kErrorExitCode);
}

QString ReadErrorLogTail(int32_t linesWanted, int32_t& length) {
    length = 0;
    QString result;
    try {
        QFile log(ui::ProgramFolder() + QStringLiteral("/TYError.Log"));
        if (!log.exists() || !log.open(QIODevice::ReadOnly)) return result;
        QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
        // A final line end leaves one empty piece behind that is not a line of the file.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        // Lines ended by LF and by CR LF both come out with exactly one CR LF.
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        // With "a", "b", "c" in the log and two lines wanted, first is 3 - 2 = 1, the result is
        // "b" and "c", and length is 6, since the line ends count too.
        const qsizetype first = lines.size() > linesWanted ? lines.size() - linesWanted : 0;
        for (qsizetype i = first; i < lines.size(); ++i) result += lines[i] + CRLF;
        length = static_cast<int32_t>(result.size());
    } catch (...) {
        length = 0;
    }
    return result;
}

}  // namespace modUtilError
