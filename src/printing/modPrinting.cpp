// Printer selection and the print loop.

#include "src/printing/modPrinting.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "platform/common/ProgramError.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/EventPump.h"
#include "src/core/Traced.h"
#include "src/core/modMain.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/printer/Printer.h"
#include "src/printer/modUtilitiesFont.h"
#include "src/settings/clsUniqueInfo.h"

namespace modPrinting {

namespace {

struct State {
    std::vector<PrinterListEntry> list;
    bool haveCurrent = false;  // false until something chose: the system's default then
    QString deviceName;
    QString driverName;
    QString pageLine;
    QString statusLine;
    bool pageFailed = false;  // a page of the running print run could not be printed
    QString pageFailure;      // why, as the printer library said it
};

State& S() {
    static State state;
    return state;
}

clsUniqueInfo& UniqueInfo() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet(QStringLiteral("clsUniqueInfo"));
    return *Settings::UniqueInfo;
}

void MakeCurrent(const typrint::PrinterEntry& printer) {
    S().haveCurrent = true;
    S().deviceName = printer.DeviceName;
    S().driverName = printer.DriverName;
}

// The platform's printer selection starts as the print system's default printer.
void EnsureCurrent() {
    if (S().haveCurrent) return;
    MakeCurrent(typrint::DefaultPrinter());
}

bool Cancelled() { return controls::OperationCancelled; }

// A run of more files is named by its first and last file, where those two name it exactly.
constexpr qsizetype MaxPdfFilesNamed = 10;

// A file name made of a stem and a page number: "TYPage 12.pdf" is "TYPage " and 12. False for a
// name with anything after the number ("TYPage 5 (2).pdf") or with a leading zero.
bool StemAndNumber(const QString& name, QString& stem, qint64& number) {
    static const QRegularExpression plain(QStringLiteral("^(.*\\D)([1-9][0-9]{0,17})\\.pdf$"));
    const QRegularExpressionMatch m = plain.match(name);
    if (!m.hasMatch()) return false;
    stem = m.captured(1);
    number = m.captured(2).toLongLong();
    return true;
}

// Whether "from <first> to <last>" names exactly the files saved: each the plain name of the next
// page's file ("TYPage 4.pdf", "TYPage 5.pdf", ...), and no other file of the folder that goes by
// a page of the range, as "TYPage 5.pdf" of the user's or "TYPage 5 (2).pdf" of an earlier run
// would: the reader of the range would take that file for one saved, or miss one that was.
bool RangeNamesExactly(const QStringList& files) {
    const QString folder = QFileInfo(files.front()).absolutePath();
    QString stem;
    qint64 first = 0;
    qint64 last = 0;
    QSet<QString> saved;
    for (const QString& file : files) {
        const QFileInfo info(file);
        QString s;
        qint64 n = 0;
        if (info.absolutePath() != folder || !StemAndNumber(info.fileName(), s, n)) return false;
        if (saved.isEmpty()) {
            stem = s;
            first = n;
        } else if (s != stem || n != last + 1) {
            return false;
        }
        last = n;
        saved.insert(info.fileName());
    }
    for (const QString& other : QDir(folder).entryList(QDir::Files | QDir::System)) {
        if (saved.contains(other) || !other.startsWith(stem)) continue;
        qsizetype end = stem.size();
        while (end < other.size() && other[end].isDigit() && end - stem.size() < 18) ++end;
        bool ok = false;
        const qint64 n = other.mid(stem.size(), end - stem.size()).toLongLong(&ok);
        if (ok && n >= first && n <= last) return false;
    }
    return true;
}

}  // namespace

QString SavedPdfFilesText(const QStringList& files) {
    const QString crlf = QStringLiteral("\r\n");
    const QString folder = QFileInfo(files.front()).absolutePath();
    QString text;
    // The folder in quotes, as every notice names one.
    const QString quoted = QLatin1Char('\'') + folder + QLatin1Char('\'');
    if (files.size() == 1)
        text = QStringLiteral("The page was saved as a PDF file in the folder") + crlf + quoted + crlf + crlf;
    else
        text = QStringLiteral("The ") + QString::number(files.size()) +
               QStringLiteral(" pages were saved as PDF files in the folder") + crlf + quoted + crlf + crlf;
    // Each file by its name; a long run by its first and last file when those name it exactly.
    const auto name = [](const QString& file) { return QFileInfo(file).fileName(); };
    if (files.size() <= MaxPdfFilesNamed || !RangeNamesExactly(files)) {
        QStringList names;
        for (const QString& file : files) names << name(file);
        text += names.join(crlf);
    } else {
        text +=
            QStringLiteral("from ") + name(files.front()) + crlf + QStringLiteral("to ") + name(files.back());
    }
    return text;
}

namespace {

// Where the user's Cancel, or a page whose file could not be saved, stopped a run on the PDF
// printer: the first page of the range it did not save, and the range's last page.
struct CancelledAt {
    int32_t page = 0;  // 0: the run was not stopped there
    int32_t lastPage = 0;
};

// "pages 2 to 4", or "that page" when the run stopped at the range's last page.
QString LostPages(const CancelledAt& at) {
    const QString page = QString::number(at.page);
    return at.page < at.lastPage
               ? QStringLiteral("pages ") + page + QStringLiteral(" to ") + QString::number(at.lastPage)
               : QStringLiteral("that page");
}

QString CancelledText(const CancelledAt& at) {
    return QStringLiteral("Printing was cancelled at page ") + QString::number(at.page) +
           QStringLiteral(": nothing of ") + LostPages(at) + QStringLiteral(" was saved.");
}

// A page whose file the PDF printer could not write whole stops the run as Cancel does; the
// user learns which page and why, since a full disk is theirs to remedy.
QString FailedText(const CancelledAt& at, const QString& reason) {
    QString text = QStringLiteral("Printing stopped at page ") + QString::number(at.page) +
                   QStringLiteral(" because its PDF file could not be written");
    if (!reason.isEmpty()) text += QStringLiteral(" (") + reason + QLatin1Char(')');
    return text + QStringLiteral(": nothing of ") + LostPages(at) + QStringLiteral(" was saved.");
}

// One notice after a run on the PDF printer that saved pages as files, that the user cancelled or
// that a page's file stopped: the whole files saved, and where and why the run stopped. Nothing
// when none of these happened.
void TellWherePdfFilesWent(const QStringList& files, const CancelledAt& cancelled, const CancelledAt& failed,
                           const QString& failure) {
    QStringList parts;
    if (!files.isEmpty()) parts << SavedPdfFilesText(files);
    if (cancelled.page > 0) parts << CancelledText(cancelled);
    if (failed.page > 0) parts << FailedText(failed, failure);
    if (parts.isEmpty()) return;
    ui::MsgBox(parts.join(QStringLiteral("\r\n\r\n")), ui::vbOKOnly | ui::vbSystemModal,
               QStringLiteral("Tessaly Explanation"));
}

}  // namespace

void InitLogFont(gdi::LogFont& logFont) { modUtilities::InitLogFontFields(logFont); }

std::vector<typrint::PrinterEntry> InstalledPrinters() { return typrint::Printers(); }
int32_t PrinterCount() { return int32_t(S().list.size()); }
const std::vector<PrinterListEntry>& PrinterList() { return S().list; }

QString CurrentDeviceName() {
    EnsureCurrent();
    return S().deviceName;
}

QString CurrentDriverName() {
    EnsureCurrent();
    return S().driverName;
}

bool SetCurrentPrinter(int32_t installedIndex) {
    const std::vector<typrint::PrinterEntry> installed = InstalledPrinters();
    if (installedIndex < 0 || installedIndex >= int32_t(installed.size())) return false;
    MakeCurrent(installed[size_t(installedIndex)]);
    return true;
}

void ChooseCurrentPrinter(const QString& deviceName) {
    for (const typrint::PrinterEntry& p : InstalledPrinters())
        if (p.DeviceName == deviceName) {
            MakeCurrent(p);
            return;
        }
    MakeCurrent({deviceName, QString(), false});
}

QString PdfFolderFitting(const QFontMetrics& metrics, int width) {
    return metrics.elidedText(typrint::PdfOutputFolder(), Qt::ElideMiddle, std::max(1, width));
}

QString PageLine() { return S().pageLine; }
QString StatusLine() { return S().statusLine; }

void InitPrinter() {
    Traced(QStringLiteral("modPrinting.InitPrinter"), [&] {
        EnsureCurrent();
        const std::vector<typrint::PrinterEntry> installed = InstalledPrinters();
        S().list.clear();
        for (const typrint::PrinterEntry& p : installed) S().list.push_back({p.DeviceName, PrinterUsable});

        clsUniqueInfo& info = UniqueInfo();
        const QString stored = info.PrinterName();
        const typrint::PrinterEntry* chosen = nullptr;
        for (const typrint::PrinterEntry& p : installed)
            if (p.DeviceName == stored) {
                chosen = &p;
                break;
            }
        if (!chosen)
            for (const typrint::PrinterEntry& p : installed)
                if (p.DeviceName == S().deviceName) {
                    chosen = &p;
                    break;
                }
        if (!chosen && !installed.empty()) chosen = &installed.front();
        if (chosen) MakeCurrent(*chosen);
        info.LetPrinterName(S().deviceName);
    });
}

void SelectUsablePrinter() {
    EnsureCurrent();
    for (;;) {
        Printer::NewPrinterInfo();
        Printer::SetTYPrinter(std::make_unique<clsTYPrinter>());
        // The hidden application window has no window of its own here: the printer's dialogs
        // take no parent.
        if (Printer::TYPrinter().ReadyPrinter(nullptr, S().deviceName, S().driverName)) return;
        MarkPrinterUnusable();
        if (!SelectNextPrinter()) break;
    }
    const QString text =
        QStringLiteral("None of the ") + QString::number(PrinterCount()) +
        QStringLiteral(" Windows printers ") +
        QStringLiteral("installed on your system have the capabilities required by this program. ") +
        QStringLiteral("The program must terminate now.");
    const QString title = QStringLiteral("Tessaly Error Message");
    // The program cannot run without a printer: at the start it ends as a refused start does, with
    // status 1 however the end comes; later (the print tool's printer list) through its orderly
    // close, with status 1.
    ui::MarkStartRefused(title + QLatin1Char('\n') + text);
    ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal, title);
    modMain::EndProgram();
}

void MarkPrinterUnusable() {
    const QString current = CurrentDeviceName();
    for (PrinterListEntry& entry : S().list)
        if (entry.DeviceName == current) entry.Status = PrinterFailed;
}

bool SelectNextPrinter() {
    for (PrinterListEntry& entry : S().list) {
        if (entry.Status == PrinterFailed) continue;
        if (entry.DeviceName.isEmpty()) return false;
        for (const typrint::PrinterEntry& p : InstalledPrinters())
            if (p.DeviceName == entry.DeviceName) {
                MakeCurrent(p);
                return true;
            }
        // Removed from the system since start-up: it can never be readied again.
        entry.Status = PrinterFailed;
    }
    return false;
}

void DoPrint(int32_t firstPage, int32_t lastPage, int32_t copies) {
    Traced(QStringLiteral("modPrinting.DoPrint"), [&] {
        const qsizetype pdfFilesBefore = typrint::WrittenPdfFiles().size();
        S().pageFailed = false;
        S().pageFailure.clear();
        // The first page of the range that the run did not save when a cancel stopped it.
        int32_t stoppedAt = 0;
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        progress.AllowCancel();
        for (int32_t copy = 1; copy <= copies && !stoppedAt; ++copy) {
            S().pageLine.clear();
            S().statusLine.clear();
            ShowPrintProgress();
            LetEventsRun();
            if (Cancelled()) {
                stoppedAt = firstPage;
                break;
            }
            for (int32_t ordinal = firstPage; ordinal <= lastPage; ++ordinal) {
                if (Cancelled()) {
                    stoppedAt = ordinal;
                    break;
                }
                const qsizetype filesBefore = typrint::WrittenPdfFiles().size();
                PrintPage(ordinal);
                // A page the cancel caught part-way has been dropped (or, on paper, sent as far as
                // it was drawn).
                if (Cancelled() && typrint::WrittenPdfFiles().size() == filesBefore) {
                    stoppedAt = ordinal;
                    break;
                }
            }
        }
        progress.EndOperation();
        CancelledAt cancelled, failed;
        // A page that failed has had its warning; on the PDF printer the notice with the files also
        // says where and why the run stopped, and so does a cancel.
        const clsTYPrinter* printer = Printer::TYPrinterObject();
        if (stoppedAt && printer && printer->DeviceName() == QLatin1String(typrint::PdfPrinterName)) {
            if (S().pageFailed)
                failed = {stoppedAt, lastPage};
            else
                cancelled = {stoppedAt, lastPage};
        }
        TellWherePdfFilesWent(typrint::WrittenPdfFiles().mid(pdfFilesBefore), cancelled, failed,
                              S().pageFailure);
    });
}

void PrintPage(int32_t ordinal) {
    Traced(QStringLiteral("modPrinting.PrintPage"), [&] {
        S().pageLine = QStringLiteral("Printing Page ") + QString::number(ordinal);
        ShowPrintProgress();
        LetEventsRun();
        if (Cancelled()) return;
        clsPage* page = document::CurrentAlbumOrRaise().PageByOrdinal(ordinal);
        if (!page) RaiseObjectNotSet(QStringLiteral("clsPage"));
        if (!page->RenderToPrinter()) {
            S().pageFailure = typrint::LastJobError();
            ui::MsgBox(QStringLiteral("A problem has been detected while printing.\r\n"
                                      "The current print job has been terminated."),
                       ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Warning"));
            S().pageFailed = true;
            controls::OperationCancelled = true;
        }
    });
}

void ShowPrintProgress() {
    controls::ProgressWindow().SetMessage(S().pageLine + QStringLiteral("\r\n") + S().statusLine +
                                          QStringLiteral("\r\n"));
}

void SetPrintStatus(const QString& status) {
    S().statusLine = status;
    ShowPrintProgress();
}

namespace {
// The print status line and the printer this module has made the current one; the date is the
// system clock's.
class PrintModuleRun final : public document::PrintRun {
public:
    void SetPrintStatus(const QString& status) override { modPrinting::SetPrintStatus(status); }
    QString SelectedPrinterName() override { return CurrentDeviceName(); }
};
}  // namespace

void InstallPrintingHooks() {
    static PrintModuleRun run;
    document::PrintSeat().Install(&run);
    // The picture size limits and the printer's font check, for the common routines.
    class PrintingObjects final : public modUtilities::PrintingObjects {
    public:
        double InitialMajorTwips() override { return Printer::ImageSizer().InitialMajorTwips(); }
        double MinWidthTwips() override { return Printer::ImageSizer().MinWidthTwips(); }
        void CheckFont(ui::FontChoice& font) override {
            clsTYFont record;
            record.LetName(font.Name);
            record.LetSize(font.Size);
            record.LetBold(font.Bold);
            record.LetItalic(font.Italic);
            Printer::TYPrinter().CheckFont(record);
            font.Name = record.Name();
            font.Size = record.Size();
        }
    };
    static PrintingObjects objects;
    modUtilities::PrintingSeat().Install(&objects);
}

void ResetPrinting() { S() = State{}; }

}  // namespace modPrinting
