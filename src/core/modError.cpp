// The central error reporter, the error log and the identity lines of the report.

#include "src/core/modError.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/common/ErrorNumbers.h"
#include "platform/common/ProcessEndSteps.h"
#include "platform/common/WholeFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/core/modMain.h"

namespace modError {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// True from the moment a fatal report starts (before its facts are gathered) until the process
// ends. A report that arrives in the meantime (a timer or event running while the fatal-error
// message is open, or an error raised by the shut-down) is only added to the log; the first report
// ends the program.
bool g_reportInProgress = false;
// The report steps running (ReportStepScope): an error reported inside one fails that step instead.
int g_stepsRunning = 0;
// The error number and description of the report in progress, as the user is told them.
QString g_reason;
// False while the report in progress could not be written to the log (it went to the standard
// error output instead).
bool g_reportLogged = true;

// Room kept on the program folder's file system for the error log: a file of the programs' own
// holding blocks that are given back when a log entry finds the disk full, so that the entry
// telling why (often the full disk itself) can still be written. It keeps its name for as long as
// it is held: a file removed while held stays on a FUSE disk as ".fuse_hidden..." until it is
// closed, and for good on a stick whose driver ends first. It bears the one writer's mark and is
// held under its lock, so that the next start of either program removes the file of a run that
// was killed and leaves the file of one that runs.
constexpr off_t kLogReserveBytes = 64 * 1024;
const QString kLogReserveStem = QStringLiteral("TYError.Log.reserve");
int g_logReserve = -1;
QByteArray g_logReservePath;

// Gives the kept room back: the file is closed first and only then removed, so that no removed
// file is ever held open; it is removed only while its name still leads to it.
void DropLogReserve() {
    if (g_logReserve < 0) return;
    const bool ours = common::StillNamed(g_logReserve, AT_FDCWD, g_logReservePath.constData());
    ::close(g_logReserve);
    if (ours) ::unlink(g_logReservePath.constData());
    g_logReserve = -1;
    g_logReservePath.clear();
}

// Whether a failure in the program folder found no room: some disks answer a full disk with EPERM
// or EIO (FAT through FUSE answers EPERM), which counts where the disk has no room left.
bool NoSpace(int error) {
    const int err = common::WriteFailureIn(error, ui::ProgramFolder());
    return err == ENOSPC || err == EDQUOT;
}

QString Bool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Runs a step whose failure must not stop the report or the shut-down; the tests' process end
// still passes.
template <class F>
void Quietly(F&& f) {
    try {
        f();
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
    }
}

// The leading decimal number of a kernel release such as "6.1.0-18-amd64", part by part.
QString ReleasePart(const QByteArray& release, int index) {
    const QList<QByteArray> parts = release.split('.');
    if (index >= parts.size()) return QStringLiteral("0");
    QByteArray digits;
    for (char c : parts[index]) {
        if (c < '0' || c > '9') break;
        digits += c;
    }
    return digits.isEmpty() ? QStringLiteral("0") : QString::fromLatin1(digits);
}

}  // namespace

namespace {
// No reporter of its own: the album program's report.
class NoReporter final : public Reporter {
public:
    QString BuildReport(int32_t, const QString&, const QString&) override { return {}; }
    void ShowAndEnd(const QString&) override {}
};
}  // namespace

bool ReportStepRunning() { return g_stepsRunning > 0; }

ReportStepScope::ReportStepScope() : depth_(modCallStack::Depth()) { ++g_stepsRunning; }

ReportStepScope::~ReportStepScope() {
    --g_stepsRunning;
    // The names that a failed step's traced procedures left on the stack go with it.
    while (modCallStack::Depth() > depth_)
        modCallStack::PopCallStack(modCallStack::At(modCallStack::Depth()));
}

core::Seat<PageSource>& PageSourceSeat() { return core::SeatOf<PageSource>(); }
core::Seat<PrinterSource>& PrinterSourceSeat() { return core::SeatOf<PrinterSource>(); }
core::Seat<ProgressSource>& ProgressSourceSeat() { return core::SeatOf<ProgressSource>(); }
core::Seat<FatalErrorWindow>& FatalErrorWindowSeat() { return core::SeatOf<FatalErrorWindow>(); }
core::Seat<Reporter>& ReporterSeat() { return core::SeatOf<Reporter, NoReporter>(); }

void FatalErrorWindow::ShowFatalErrorWindow(const QString&) {
    ui::MsgBox(FatalErrorPrompt(FatalErrorReason()), ui::vbOKOnly | ui::vbSystemModal,
               QStringLiteral("Fatal Error"));
}

QString FatalErrorPrompt(const QString& reason) {
    return QStringLiteral(
               "Sorry about this, but a programming error has been detected which requires that ") +
           QStringLiteral("Tessaly's Ravar Ovido be shut down.") + CRLF + CRLF +
           (reason.isEmpty() ? QString() : reason + CRLF + CRLF) +
           AttachLogSentence(QStringLiteral("the program")) + CRLF + CRLF +
           QStringLiteral("We thank you for your help, and apologize for the inconvenience.");
}

QString AttachLogSentence(const QString& program) {
    if (g_reportLogged)
        return QStringLiteral(
                   "If you can, please attach the file 'TYError.Log', which can be found the same ") +
               QStringLiteral("folder as ") + program + QStringLiteral(". ");
    // Asking for a file that does not hold the report would send the user looking in vain.
    return QStringLiteral("The file 'TYError.Log' could not be written: the report went to the standard ") +
           QStringLiteral("error output instead. ");
}

QString GetWindowsInfo(QString& familyLetter) {
    // The system's identity in the shape of the report's version lines: the kernel's version
    // numbers, its full release and name, then the distribution's name. Linux has no family
    // letter, so familyLetter is left untouched.
    Q_UNUSED(familyLetter);
    QString description = QStringLiteral("Not Found");
    try {
        struct utsname u {};
        if (::uname(&u) == 0) {
            const QByteArray release(u.release);
            description = QStringLiteral("MajorVersion = ") + ReleasePart(release, 0) +
                          QStringLiteral("  MinorVersion = ") + ReleasePart(release, 1) + CRLF +
                          QStringLiteral("BuildNumber = ") + QString::fromLocal8Bit(u.release) +
                          QStringLiteral("  PlatformId = ") + QString::fromLocal8Bit(u.sysname) + CRLF +
                          QSysInfo::prettyProductName();
        }
    } catch (...) {
    }
    return description;
}

QString WindowsFamilyName(const QString& familyLetter) {
    if (familyLetter == QLatin1String("X")) return QStringLiteral("Windows 95 or 98 or NT");
    if (familyLetter == QLatin1String("Y")) return QStringLiteral("Windows ME or 2000 or XP");
    return {};
}

bool CheckWindowsBuild() {
    QString letter;
    GetWindowsInfo(letter);
    // No family letter here (Linux never gives one): nothing to compare a program file's letter with.
    if (letter.isEmpty()) return false;
    return CheckWindowsBuild(ui::ExeName(), letter);
}

bool CheckWindowsBuild(const QString& exeName, const QString& runningLetter) {
    if (exeName.isEmpty()) return false;
    const QString last = exeName.right(1).toUpper();
    if (last != QLatin1String("X") && last != QLatin1String("Y")) return false;
    if (last == runningLetter) return true;
    ui::MsgBox(QStringLiteral("This progam   ") + exeName + QStringLiteral("   is designed to run on ") +
                   WindowsFamilyName(last) + CRLF + CRLF +
                   QStringLiteral("It has detected that this PC has ") + WindowsFamilyName(runningLetter) +
                   QStringLiteral(" installed on it.") + CRLF + CRLF +
                   QStringLiteral("This application may not run properly after this point."),
               ui::vbOKOnly, ui::ExeName());
    return false;
}

QString GetPrinterInfo() {
    const ReportStepScope step;
    try {
        const std::optional<std::pair<QString, QString>> names = PrinterSourceSeat()->PrinterNames();
        if (!names) return QStringLiteral("Not Found");
        const auto& [device, driver] = *names;
        return QStringLiteral("Name = '") + device + QStringLiteral("'") + CRLF +
               QStringLiteral("Driver = '") + driver + QStringLiteral("'");
    } catch (...) {
        // A printer whose names could not be read is not a printer that is not there: the line
        // says "failed", as the report's other facts that could not be had do.
        return QStringLiteral("GetPrinterInfo=failed");
    }
}

QString GetAlbumInfo() {
    const ReportStepScope step;
    try {
        if (const std::optional<int32_t> id = PageSourceSeat()->CurrentAlbumID())
            return QStringLiteral("Album ID=") + QString::number(*id);
    } catch (...) {
    }
    return QStringLiteral("GetAlbumInfo=failed");
}

QString GetPageInfo() {
    const ReportStepScope step;
    try {
        PageSource& s = *PageSourceSeat();
        if (s.HasCurrentPage()) return QStringLiteral("Page=") + QString::number(s.CurrentPageOrdinal());
    } catch (...) {
    }
    return QStringLiteral("GetPageInfo=failed");
}

QString GetPageElementsInfo() {
    const ReportStepScope step;
    try {
        PageSource& s = *PageSourceSeat();
        if (s.CurrentAlbumID() && s.HasCurrentPage()) {
            const PageFacts f = s.CurrentPageFacts();
            return QStringLiteral("PageElementCount=") + QString::number(f.PageElementCount) + CRLF +
                   QStringLiteral("MissingImageCount=") + QString::number(f.MissingImageCount) + CRLF +
                   QStringLiteral("CountCaptions=") + QString::number(f.CountCaptions) + CRLF +
                   QStringLiteral("CountPictures=") + QString::number(f.CountPictures) + CRLF +
                   QStringLiteral("CountShapes=") + QString::number(f.CountShapes) + CRLF +
                   QStringLiteral("IsPortrait=") + Bool(f.IsPortrait);
        }
    } catch (...) {
    }
    return QStringLiteral("GetPageElementsInfo=failed");
}

namespace {

// The text without its leading and trailing blanks; other white space (tabs, line breaks) stays.
QString TrimBlanks(const QString& text) {
    qsizetype first = 0, end = text.size();
    while (first < end && text[first] == QLatin1Char(' ')) ++first;
    while (end > first && text[end - 1] == QLatin1Char(' ')) --end;
    return text.mid(first, end - first);
}

QString BuildReport(int32_t number, const QString& description, const QString& source) {
    QString r = ReportHead(number, description, source, Globals::ProgramVersion, Globals::DatabaseVersion);
    r += GetAlbumInfo() + CRLF;
    r += GetPageInfo() + CRLF;
    // A disk that answered a read or write with an error (as one does once it has gone away) is
    // not asked again to describe the error: the page's elements are counted from the album's
    // database, so their line gives its failure text without reading it.
    r += (number == ErrNo::DiskError ? QStringLiteral("GetPageElementsInfo=failed") : GetPageElementsInfo()) +
         CRLF;
    const QString command = ui::CommandLine();
    if (!TrimBlanks(command).isEmpty()) r += QStringLiteral("Command$=") + command + CRLF;
    if (!TrimBlanks(Globals::DatabaseRedirectNote).isEmpty()) r += Globals::DatabaseRedirectNote + CRLF;
    return r;
}

}  // namespace

QString ReportHead(int32_t number, const QString& description, const QString& source, const QString& version,
                   const QString& databaseVersion) {
    QString r;
    r += QStringLiteral("Err.Number = ") + QString::number(number) + CRLF;
    r += QStringLiteral("Err.Description = ") + description + CRLF;
    r += QStringLiteral("Err.Source = ") + source + CRLF;
    r += modCallStack::CallStackText();
    r += QStringLiteral("TYVersion = ") + version + CRLF;
    r += QStringLiteral("Windows:") + CRLF;
    QString familyLetter;
    r += GetWindowsInfo(familyLetter);
    r += QStringLiteral("-") + familyLetter + CRLF;
    r += QStringLiteral("Printer:") + CRLF;
    r += GetPrinterInfo() + CRLF;
    r += QStringLiteral("DAO = ") + databaseVersion + CRLF;
    r += QStringLiteral("App.Path = ") + ui::ProgramFolder() + CRLF;
    r += QStringLiteral("App.EXEName = ") + ui::ExeName() + CRLF;
    return r;
}

QString ErrorReason(int32_t number, const QString& description) {
    const QString said = description.simplified();
    return QStringLiteral("Error ") + QString::number(number) +
           (said.isEmpty() ? QString() : QStringLiteral(": ") + said);
}

QString FatalErrorReason() { return g_reason; }

bool ReportInProgress() { return g_reportInProgress; }

namespace {

// The line a report and a log entry written in an end that a signal began close with.
QString SignalLine() {
    const int sig = ui::EndSignalNumber();
    const char* abbrev = sig > 0 ? ::sigabbrev_np(sig) : nullptr;
    return abbrev
               ? QStringLiteral("The close was begun by a signal (SIG%1).").arg(QString::fromLatin1(abbrev))
               : QStringLiteral("The close was begun by a signal.");
}

// Marks a report in progress before its text is built, and clears the mark again where only the
// tests' process end unwinds through here, so that the next case reports afresh.
class ReportInProgressScope {
public:
    ReportInProgressScope() {
        g_reportInProgress = true;
        g_reportLogged = true;
    }
    ~ReportInProgressScope() {
        g_reportInProgress = false;
        g_reportLogged = true;
        g_reason.clear();
    }
    ReportInProgressScope(const ReportInProgressScope&) = delete;
    ReportInProgressScope& operator=(const ReportInProgressScope&) = delete;
};

// The first report: kept (KeepReport), shown, and the program ended. An end that a signal began
// (a logout) ends without the window, with 1 as after the window's Exit.
[[noreturn]] void ShowAndEnd(const QString& text, const QString& reason) {
    g_reason = reason;
    if (KeepReport(text)) Quietly([&] { FatalErrorWindowSeat()->ShowFatalErrorWindow(text); });
    Globals::FatalError = true;
    modMain::EndProgram();
}

// A report that arrives while one is under way (a timer or event running while the fatal-error
// message is open, a write of the shut-down that fails on the same disk) is only added to the
// log, in one line (LogAfterReport), and ends the program.
template <class Line>
void LogWhileReporting(Line&& line) {
    if (!g_reportInProgress) return;
    LogAfterReport(line());
    ui::EndProcess(ui::kErrorExitCode);
}

// The line of an error reported after the report: its reason, its source and the procedure that
// reported it.
QString LaterErrorLine(int32_t number, const QString& description, const QString& source) {
    const int32_t depth = modCallStack::Depth();
    return ErrorReason(number, description) + QStringLiteral(" (Err.Source = ") + source +
           (depth > 0 ? QStringLiteral(", in ") + modCallStack::At(depth) : QString()) + QLatin1Char(')');
}

}  // namespace

void ReportError(int32_t number, const QString& description, const QString& source) {
    // An error raised while a report gathers one of its facts fails that fact; it starts no report.
    if (g_stepsRunning > 0) throw ReportStepFailed{};
    Reporter* own = ReporterSeat().Installed() ? &*ReporterSeat() : nullptr;
    LogWhileReporting([&] { return LaterErrorLine(number, description, source); });
    // Marked before the report is built: whatever its facts raise is part of this report.
    const ReportInProgressScope inProgress;
    if (own) {
        own->ShowAndEnd(own->BuildReport(number, description, source));
        ui::EndProcess(ui::kErrorExitCode);
    }
    const QString report = BuildReport(number, description, source);
    // A progress window that cannot be asked counts as not showing.
    Quietly([] {
        const ReportStepScope step;
        ProgressSource& progress = *ProgressSourceSeat();
        if (progress.ProgressShowing()) progress.HideProgress();
    });
    ShowAndEnd(report, ErrorReason(number, description));
}

void FatalError(const QString& text) {
    LogWhileReporting([&] { return text; });
    const ReportInProgressScope inProgress;
    ShowAndEnd(text, QString());
}

bool ReserveErrorLogSpace() {
    DropLogReserve();
    static const bool endStepAdded = [] {
        // Given back at every end: the orderly one, one that ends at once, a return from main.
        common::AddProcessEndStep(&DropLogReserve);
        std::atexit(&DropLogReserve);
        return true;
    }();
    Q_UNUSED(endStepAdded);
    const QString folder = ui::ProgramFolder();
    // The room a run that was killed kept is no one's now; that of a run still under way (the other
    // program, on the same folder) stays, held under its lock.
    common::RemoveLeftoversOf(folder, [](const QString& stem) { return stem == kLogReserveStem; });
    QString made;
    int err = 0;
    const int fd = common::MakeHeldTemporary(
        common::WholeFile::TemporaryName(folder + QLatin1Char('/') + kLogReserveStem), made, err);
    if (fd < 0) return false;
    g_logReserve = fd;
    g_logReservePath = QFile::encodeName(made);
    // A disk without the room gives the file back as any end does.
    if (::posix_fallocate(fd, 0, kLogReserveBytes) != 0) {
        DropLogReserve();
        return false;
    }
    return true;
}

namespace {

// Appends the entry (see WriteErrorLog). failureTold: the standard error output has been told
// already that the log cannot be written, and an entry the log cannot take goes there alone.
bool WriteLogEntry(const QString& text, bool failureTold) {
    const QByteArray path = QFile::encodeName(ui::ProgramFolder() + QStringLiteral("/TYError.Log"));
    // In an end that a signal began, each entry says so: the close was nobody's click.
    const QString entry = CRLF + CRLF + modCommon::FormatDateStamp(QDateTime::currentDateTime()) + CRLF +
                          text + CRLF + (ui::EndBegunBySignal() ? SignalLine() + CRLF : QString());
    const QByteArray bytes = entry.toUtf8();
    // On a full disk the kept room is given back once, and the entry goes on where it stopped; the
    // file system is synced first, since some give freed blocks out again only after that.
    bool reserveUsed = false;
    auto useReserve = [&](int fd) {
        if (reserveUsed || g_logReserve < 0) return false;
        reserveUsed = true;
        DropLogReserve();
        // The file system of the log: through the log itself, or its folder when the log did not open.
        const int on = fd >= 0 ? fd
                               : ::open(QFile::encodeName(ui::ProgramFolder()).constData(),
                                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (on >= 0) ::syncfs(on);
        if (on >= 0 && on != fd) ::close(on);
        return true;
    };
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0 && NoSpace(errno) && useReserve(-1))
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    int failure = fd < 0 ? errno : 0;
    const char* next = bytes.constData();
    size_t left = size_t(bytes.size());
    while (failure == 0 && left > 0) {
        const ssize_t n = ::write(fd, next, left);
        if (n > 0) {
            next += n;
            left -= size_t(n);
        } else if (!(n < 0 && (errno == EINTR || (NoSpace(errno) && useReserve(fd))))) {
            failure = n < 0 ? errno : EIO;
        }
    }
    if (fd >= 0 && ::close(fd) != 0 && failure == 0) failure = errno;
    // The room given back is taken again where the disk still has it.
    if (reserveUsed) ReserveErrorLogSpace();
    if (failure == 0) return true;
    // The log is a help for support, never a step the program waits on: an entry it cannot take
    // (a folder in its place, a file of another user, a disk that refuses it) goes to the standard
    // error output instead, and whatever wrote it goes on.
    // A program folder that cannot be reached (its disk gone: ENOTCONN, EIO) fails here at once.
    ui::WriteStandardError(failureTold ? entry.mid(CRLF.size())
                                       : QStringLiteral("TYError.Log could not be written (") +
                                             QFile::decodeName(path) + QStringLiteral(": ") +
                                             QString::fromLocal8Bit(std::strerror(failure)) +
                                             QStringLiteral("); its entry follows.") + entry);
    return false;
}

}  // namespace

bool WriteErrorLog(const QString& text) { return WriteLogEntry(text, false); }

bool WriteReportToLog(const QString& report) {
    g_reportLogged = WriteLogEntry(report, false);
    return g_reportLogged;
}

bool KeepReport(const QString& report) {
    const bool bySignal = ui::EndBegunBySignal();
    const bool logged = WriteReportToLog(report);
    if (bySignal && logged)
        ui::WriteStandardError(report.split(CRLF).mid(0, 3).join(CRLF) + CRLF + SignalLine());
    return !bySignal;
}

bool LogAfterReport(const QString& what) {
    // Where the log could not take the report, the standard error output has said so with it.
    return WriteLogEntry(QStringLiteral("After the report: ") + what.simplified(), !g_reportLogged);
}

}  // namespace modError
