#pragma once
// The central error reporter: every trapped error ends here. It writes the report to the
// error log, shows the fatal-error message, sets the fatal-error flag and shuts the program down.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

#include "src/core/Seat.h"

namespace modError {

[[noreturn]] void ReportError(int32_t number, const QString& description, const QString& source);
[[noreturn]] void FatalError(const QString& text);
// Appends one entry to TYError.Log, whole; a full disk first gets back the room kept by
// ReserveErrorLogSpace. Never raises: when the log cannot take the entry (a folder in its place,
// a file the user may not write, a disk that refuses it) the entry goes to the standard error
// output and the answer is false, so every caller goes on as if it had been written.
bool WriteErrorLog(const QString& text);
// Appends the report being made to the log as WriteErrorLog does, and keeps whether the log took
// it: the fatal-error message asks for the log only then (AttachLogSentence).
bool WriteReportToLog(const QString& report);
// Keeps the report as both programs keep it before they end: in the log (WriteReportToLog). An end
// that a signal began (a logout) waits on nobody and shows no window: its standard error output
// gets the report's first lines (the error's number, description and source) and the signal's
// line, unless the whole report went there already because the log could not take it; the report
// is so told there once. True when a window may tell the user (no signal began the end).
bool KeepReport(const QString& report);
// Logs a failure met once a report has been made (the close's own failures after the report, on
// the disk that failed it): one line, "After the report: " and the failure's words on one line,
// never a second report. Where the log could not take the report either, the standard error
// output, told so with the report, gets the entry alone. False when the log did not take it.
bool LogAfterReport(const QString& what);
// The fatal-error message's sentence about the log, ending in a blank: where the log holds the
// report, the request to attach it (found in the same folder as `program`); where the report could
// not be written to it, where the report went instead.
QString AttachLogSentence(const QString& program);
// Keeps room on the program folder's file system for the error log (a file of the programs' own,
// ".TYError.Log.reserve.~TYwrite-XXXXXX", holding some blocks under its lock), so that the entry
// telling why a full disk stopped the program can be written. The file keeps its name while it is
// held, and goes at every end of the process; a file that a killed run left is removed here. The
// program's start-up calls it once the program folder is settled; false when no room could be
// kept. Calling it again keeps the room in the current program folder.
bool ReserveErrorLogSpace();

// Thrown by ReportError while a report step runs: the error fails the step, and starts no report
// of its own.
struct ReportStepFailed {};
// A step of a report that may raise errors of its own (gathering a fact of the report, building
// the window that shows it), for the length of a scope. An error reported inside it (a traced
// procedure whose read fails, on a disk that went away perhaps) does not start a second report,
// which would gather the same fact and fail again until the stack ran out: ReportError throws
// ReportStepFailed instead, which the step's own handler takes for "this could not be had". The
// call-stack names that the failed procedures left go when the scope ends.
class ReportStepScope {
public:
    ReportStepScope();
    ~ReportStepScope();
    ReportStepScope(const ReportStepScope&) = delete;
    ReportStepScope& operator=(const ReportStepScope&) = delete;

private:
    int32_t depth_;
};

// True while a report step runs: a step that meets a failure it would otherwise tell in a box of
// its own and end the program for throws ReportStepFailed instead.
bool ReportStepRunning();

// The report's facts, each gathered as a report step: a fact that cannot be had gives its
// failure text.
QString GetPrinterInfo();
QString GetAlbumInfo();
QString GetPageInfo();
QString GetPageElementsInfo();
// The text of the fatal-error message: what the program tells the user before it shuts down,
// with the reason of the error (ErrorReason) as its second paragraph when one is given.
QString FatalErrorPrompt(const QString& reason = QString());
// The reason of an error as the user is told it: "Error", the number, ": " and the description
// on one line.
QString ErrorReason(int32_t number, const QString& description);
// The reason of the report being shown (empty when none is, or the text came without one).
QString FatalErrorReason();
// True from the start of a fatal report (before its facts are gathered) until the program has ended.
bool ReportInProgress();
// The system identity lines of the report, the system's name on the last line. The family letter
// ("X" or "Y") is given back only by a system that names one; Linux names none, so the letter is
// left as it was.
QString GetWindowsInfo(QString& familyLetter);
// The lines an error report of either program opens with: the error, the call stack, the
// program's version, the system, the printer, the data layer's version and the program's place.
QString ReportHead(int32_t number, const QString& description, const QString& source, const QString& version,
                   const QString& databaseVersion);
// The family name of a family letter: "X" and "Y" have one, anything else gives the empty text.
QString WindowsFamilyName(const QString& familyLetter);
// The version record a Windows system gives of itself.
struct WindowsVersion {
    int32_t MajorVersion = 0;
    int32_t MinorVersion = 0;
    int32_t BuildNumber = 0;
    int32_t PlatformId = 0;
};
// The version table: the name and family letter of the first row that matches the platform and
// version ("Win95" ... "WinXP"); anything else is "WinXP+" of family "Y".
struct WindowsVersionName {
    QString Name;
    QString FamilyLetter;
};
WindowsVersionName LookUpWindowsVersion(int32_t platformId, int32_t majorVersion, int32_t minorVersion);
// The description GetWindowsInfo gives of a Windows version record: the version numbers on two
// lines and the table's name on the third; familyLetter gets the table's letter.
QString DescribeWindowsVersion(const WindowsVersion& version, QString& familyLetter);
// True when the program file's last letter matches the running system's family letter. A file
// whose name does not end in "X" or "Y" is not compared. Linux names no family, so the check is
// never made and never warns.
bool CheckWindowsBuild();
// The check with its inputs given: the program file's name without extension and the running
// family letter. A mismatch shows the warning (OK only, titled with the program's title).
bool CheckWindowsBuild(const QString& exeName, const QString& runningLetter);

// What the report reads of objects that the document layer and the windows own, each through an
// interface its owner installs in a seat. A default answers as if the owner were absent; a source
// that throws gives its line's failure text.
struct PageFacts {
    int32_t Ordinal = 0;
    int32_t PageElementCount = 0;
    int32_t MissingImageCount = 0;
    int32_t CountCaptions = 0;
    int32_t CountPictures = 0;
    int32_t CountShapes = 0;
    bool IsPortrait = true;
};
// The album and the page the main window shows (the main window installs it while it is loaded,
// and leaves the album behind when it goes). The default knows no album and no page.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual std::optional<int32_t> CurrentAlbumID() { return std::nullopt; }  // nullopt: no album set
    virtual bool HasCurrentPage() { return false; }
    // Asked only while HasCurrentPage answers true.
    virtual int32_t CurrentPageOrdinal() { return 0; }
    virtual PageFacts CurrentPageFacts() { return {}; }
};
core::Seat<PageSource>& PageSourceSeat();

// The printer object's printer: device and driver (the printer module). The default, nullopt (no
// printer), is reported as "Not Found"; names that cannot be read (the source throws) as
// "GetPrinterInfo=failed".
class PrinterSource {
public:
    virtual ~PrinterSource() = default;
    virtual std::optional<std::pair<QString, QString>> PrinterNames() { return std::nullopt; }
};
core::Seat<PrinterSource>& PrinterSourceSeat();

// The progress window, hidden before the report is shown. The default shows none.
class ProgressSource {
public:
    virtual ~ProgressSource() = default;
    virtual bool ProgressShowing() { return false; }
    virtual void HideProgress() {}
};
core::Seat<ProgressSource>& ProgressSourceSeat();

// Shows the report to the user, modally, before the program ends: the fatal-error window where
// the windows installed it; the default is the fatal-error message box. An end that a signal began
// (ui::EndBegunBySignal) shows none: the report is in the log, and the program ends with 1.
class FatalErrorWindow {
public:
    virtual ~FatalErrorWindow() = default;
    virtual void ShowFatalErrorWindow(const QString& text);
};
core::Seat<FatalErrorWindow>& FatalErrorWindowSeat();

// The reporter of a program that has one of its own (the utilities): while one is installed,
// every report is built and shown by it instead. ReportError still keeps the order: the report is
// marked in progress before it is built, a report that arrives meanwhile is only logged, and the
// program ends. None is installed by default.
class Reporter {
public:
    virtual ~Reporter() = default;
    // The report's text; its facts are gathered as report steps.
    virtual QString BuildReport(int32_t number, const QString& description, const QString& source) = 0;
    // Logs the first report, shows it and ends the program.
    virtual void ShowAndEnd(const QString& report) = 0;
};
core::Seat<Reporter>& ReporterSeat();

}  // namespace modError

namespace modCommon {

// True when the object is set (ObjectIsSet on a reference).
template <class P>
bool ObjectIsSet(const P& p) {
    return static_cast<bool>(p);
}

QString FormatDateStamp(const QDateTime& when);
QString TwoDigits(int16_t n);
QString FourDigits(int16_t n);
QString MonthAbbrev(int16_t m);

}  // namespace modCommon
