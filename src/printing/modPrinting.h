#pragma once
// Which installed printer the album program uses, and the print loop.
//
// The module keeps the list of installed printers as start-up found them, each marked usable or
// failed, and the program's current printer (device and driver name), which starts as the print
// system's default printer. InitPrinter chooses the current printer from the stored setting;
// SelectUsablePrinter readies it through a fresh printer object, falling back from printer to
// printer, and ends the program when none at all can be readied. DoPrint prints a range of album
// pages in collated copies under the progress window with its Cancel button, and keeps the
// two-line progress text whose second line the page renderers set through SetPrintStatus.
//
// Module state lives for the whole run, on the user-interface thread only.

#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/typrint/TYPrint.h"

namespace modPrinting {

inline constexpr int32_t PrinterUsable = 1;
inline constexpr int32_t PrinterFailed = 2;

struct PrinterListEntry {
    QString DeviceName;
    int32_t Status = PrinterUsable;
};

// The fixed fields of every logical font the program builds: default character set, plain
// precision, quality, pitch and family, no escapement, underline or strike-out.
void InitLogFont(gdi::LogFont& logFont);

// Start-up: lists the installed printers and makes current the one the setting PrinterName
// names (else the system's default printer, else the first), storing its name in the setting.
void InitPrinter();
// Readies the current printer through a new printer object with a new geometry object; a
// printer that cannot be readied is marked failed and the next usable one tried. When none is
// left the program ends with a message. Called at start-up and after the user chooses a printer.
void SelectUsablePrinter();
// Marks every list entry with the current printer's device name failed.
void MarkPrinterUnusable();
// Makes the first list entry not marked failed the current printer. An entry whose printer is
// no longer installed is marked failed and passed over. False when no entry is left.
bool SelectNextPrinter();

// Prints pages first to last of the current album, copies times, collated, under the progress
// window. A page that cannot be printed stops the run with a warning. When the run has ended, one
// notice names the folder and the files the PDF printer saved, each a whole page (see
// SavedPdfFilesText), and, when Cancel stopped a run on the PDF printer,
// the page it stopped at, of which nothing was saved; when a page's file could not be written
// whole (a full disk), the page the run stopped at and why.
void DoPrint(int32_t firstPage, int32_t lastPage, int32_t copies);
// The part of that notice that names the files saved (their full paths, in the order saved): the
// folder, then each file by its name; a run of more than ten files by its first and last file
// when that range names exactly the files saved, the plain names of consecutive pages with no
// other file of the folder going by a page of the range.
QString SavedPdfFilesText(const QStringList& files);
// Prints one page of the current album as a print job of its own (DoPrint's step).
void PrintPage(int32_t ordinal);
// The page line and the status line, each followed by CR LF, into the progress window.
void ShowPrintProgress();
// The renderers' status line while a page prints.
void SetPrintStatus(const QString& status);

// The installed printers now, in the print system's order (the CUPS queues, then the PDF printer).
std::vector<typrint::PrinterEntry> InstalledPrinters();
// The list made by InitPrinter and its count.
int32_t PrinterCount();
const std::vector<PrinterListEntry>& PrinterList();
// The current printer: device name and driver name.
QString CurrentDeviceName();
QString CurrentDriverName();
// Makes the installed printer at that index of InstalledPrinters() current; false when there is
// no printer at that index.
bool SetCurrentPrinter(int32_t installedIndex);
// Makes the installed printer with that device name current (the printing panel's choice). A
// printer removed from the system since the list was shown stays current by its name alone, so
// that readying it fails and the fall-back passes it over.
void ChooseCurrentPrinter(const QString& deviceName);
// What the printing panel and the preview say of the PDF printer: the prompt, and its output
// folder shortened in the middle to fit that many pixels in that font.
inline constexpr const char* PdfFolderPrompt = "PDF files are saved in";
QString PdfFolderFitting(const QFontMetrics& metrics, int width);
// The progress text's two lines.
QString PageLine();
QString StatusLine();

// Plugs the module into the layers below: the renderers' status line and printer name, and the
// picture size limits and the font check the common routines read. The start-up calls it once,
// before InitPrinter.
void InstallPrintingHooks();
// Forgets the list, the current printer and the progress lines (tests between cases).
void ResetPrinting();

}  // namespace modPrinting
