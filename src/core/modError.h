#pragma once
// The central error reporter: every trapped error ends here. It writes the report to the
// error log, shows the fatal-error message, sets the fatal-error flag and shuts the program down.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace modError {

[[noreturn]] void ReportError(int32_t number, const QString& description, const QString& source);
[[noreturn]] void FatalError(const QString& text);
// Appends one entry to TYError.Log, whole; throws error 75 when it cannot. A full disk first
// gets back the room kept by ReserveErrorLogSpace.
void WriteErrorLog(const QString& text);
// Keeps room on the program folder's file system for the error log (an unnamed file holding
// some blocks), so that the entry telling why a full disk stopped the program can be written.
// The program's start-up calls it once the program folder is settled; false when no room could
// be kept. Calling it again keeps the room in the current program folder.
bool ReserveErrorLogSpace();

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
// True from the start of a fatal report until the program has ended.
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

// What the report reads of objects that the document layer and the windows own. Each hook is empty
// until its owner fills it in; an empty hook, or one that throws, gives the failure line.
struct PageFacts {
    int32_t Ordinal = 0;
    int32_t PageElementCount = 0;
    int32_t MissingImageCount = 0;
    int32_t CountCaptions = 0;
    int32_t CountPictures = 0;
    int32_t CountShapes = 0;
    bool IsPortrait = true;
};
struct ReportSources {
    std::function<std::optional<int32_t>()> CurrentAlbumID;  // nullopt: no album set
    std::function<bool()> HasCurrentPage;                    // the main window's current page is set
    std::function<int32_t()> CurrentPageOrdinal;
    std::function<PageFacts()> CurrentPageFacts;
    std::function<std::pair<QString, QString>()> PrinterNames;  // device, driver
    std::function<bool()> ProgressShowing;
    std::function<void()> HideProgress;
    // Shows the fatal-error window modally with the report's text; empty: a message box.
    std::function<void(const QString& text)> ShowFatalErrorWindow;
    // A program with a reporter of its own (the utilities) installs it here; every report then
    // goes to it, and it must end the program.
    std::function<void(int32_t number, const QString& description, const QString& source)> Reporter;
};
ReportSources& Sources();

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
