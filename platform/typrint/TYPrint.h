#pragma once
// The printer library: one readied printer at a time, over QPrinter and QPrinterInfo (CUPS).
//
// Printers are the CUPS queues (device name = queue name, driver name = make and model) and one
// always-present printer that writes PDF files (PdfPrinterName), so the program runs on machines
// without a printer. The readied printer's device settings (paper, colour, duplex) are kept from
// one run to the next in the settings file the caller names; the library writes that file and
// refuses to ready a printer from a file it cannot read (the caller then deletes it and tries
// again).
//
// The PDF printer writes each print job to a new file in its output folder (by default the
// user's documents folder): the job's name, cleaned, with ".pdf"; an existing file is never
// replaced: " (2)", " (3)", ... are added instead, also when another program makes a file of the
// name a job took while the job is written (the job's file then takes the next free name). The
// file is written under a temporary name and appears only when the job ends well and every byte
// of it is proved on the disk; a file that could not be written whole (a full disk, a file-size
// limit) is removed, the job's end fails and LastJobError says why ("the disk is full"). It draws
// at PdfPrinterResolution.
//
// A CUPS queue draws at the resolution the queue states as its default (the user's own default
// for it first, then the print system's printer-resolution-default, which follows the PPD's
// Resolution default); its paper, colour and duplex defaults are the queue's own as well.
//
// A job on a CUPS queue is drawn into a PDF spool file and handed to the queue when it ends; the
// job's end fails, and nothing is handed over, when the file cannot be written whole, and it
// fails when the print system refuses the job (a queue removed, or one that does not accept
// jobs).
//
// Process-wide state, used from the user-interface thread only.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/gdi/GdiPrinter.h"

class QPrinter;
class QWidget;

namespace typrint {

// The device name of the printer that writes PDF files (no CUPS queue name has a blank).
inline constexpr const char* PdfPrinterName = "Print to PDF";
inline constexpr const char* PdfDriverName = "TY PDF Writer";
// The resolution the PDF printer states, in dots per inch: photo print quality.
inline constexpr int PdfPrinterResolution = 300;
// The resolution of a queue that states none.
inline constexpr int FallbackResolution = 300;

struct PrinterEntry {
    QString DeviceName;
    QString DriverName;
    bool IsDefault = false;
};

// The installed printers: the CUPS queues in the print system's order, then the PDF printer.
std::vector<PrinterEntry> Printers();
// The print system's default printer, or the PDF printer when there is none.
QString DefaultPrinterName();
// The default printer as the list names it (device and driver): the print system's default
// queue, or the PDF printer when there is none. A default queue that the list no longer holds
// keeps its name, without a driver.
PrinterEntry DefaultPrinter();

// Where the PDF printer puts its files. Empty restores the default (the user's documents
// folder, the home folder when there is none).
void SetPdfOutputFolder(const QString& folder);
QString PdfOutputFolder();
// Whether the PDF printer gives a file that name for a job whose cleaned name `isJobBase`
// accepts: "<base>.pdf", or "<base> (2).pdf", "<base> (3).pdf" ... where the name was taken.
bool IsPdfFileNameOf(const QString& fileName, const std::function<bool(const QString& base)>& isJobBase);
// The file the last PDF job wrote (or is writing); "" before any.
QString LastPdfFile();
// The files the PDF printer completed since the program started, oldest first.
QStringList WrittenPdfFiles();
// Why the last job could not start or end ("" when it went to the printer): the print system's
// or the file system's own words.
QString LastJobError();

// ---- The library's entries -----------------------------------------------------------------
// Readies the printer: non-zero when ready. A printer that is not installed, or a settings file
// (settingsPath not "") that exists but cannot be read, gives 0. A printer already readied is
// released first. parent is the window dialogs are shown over (may be null).
int32_t TYReadyPrinter(QWidget* parent, const QString& deviceName, const QString& driverName,
                       const QString& settingsPath);
// The readied printer's device context, valid until TYReleasePrinter; null when none is readied.
gdi::HDC TYPrinterDC();
// Releases the readied printer; harmless when none is readied. Returns 1.
int32_t TYReleasePrinter();
// Shows the readied printer's setup dialog: 2 when cancelled (nothing changed), 1 when the user
// accepted (the settings file is written again); 0 when no printer is readied.
int32_t TYSetupDialog();
void TYSetPortrait();
void TYSetLandscape();
// The readied printer's default settings (its default paper, colour and duplex; portrait).
void TYDefaultSettings();

// The readied printer's QPrinter (null when none): for the setup dialog service and tests.
QPrinter* ReadiedPrinter();

// ---- The setup dialog service ----------------------------------------------------------------
// Production shows Qt's page setup dialog over the parent window; the result is 1 (accepted) or
// 2 (cancelled).
using SetupDialogFunction = std::function<int32_t(QPrinter& printer, QWidget* parent)>;
void SetSetupDialogFunction(SetupDialogFunction fn);  // an empty function restores the real one

// The scripted stand-in: answers from a queue (2, cancel, when empty), applying the change
// queued with the answer to the printer first; counts the dialogs shown.
class ScriptedSetupDialog {
public:
    ScriptedSetupDialog();   // installs itself
    ~ScriptedSetupDialog();  // restores the real dialog
    ScriptedSetupDialog(const ScriptedSetupDialog&) = delete;
    ScriptedSetupDialog& operator=(const ScriptedSetupDialog&) = delete;

    void QueueAnswer(int32_t result, std::function<void(QPrinter&)> change = {}) {
        answers_.push_back({result, std::move(change)});
    }
    int Shown() const { return shown_; }

private:
    struct Answer {
        int32_t result;
        std::function<void(QPrinter&)> change;
    };
    std::deque<Answer> answers_;
    int shown_ = 0;
};

}  // namespace typrint
