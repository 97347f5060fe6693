#pragma once
// Printer device contexts: a DeviceContext whose target is a printer page, with the job and
// page calls the program makes on it (StartDoc, StartPage, EndPage, EndDoc).
//
// The printer itself (a QPrinter over CUPS, or the printer that writes PDF files) lives in the
// printer library; it hands this layer a PrintDevice that answers the geometry and opens the
// paint device for a job. Coordinates on a printer DC are printer dots from the top-left corner
// of the printable area, as on a Windows printer DC; the painter is moved by the unprintable
// offsets so that the paper's corner lies at (-PHYSICALOFFSETX, -PHYSICALOFFSETY).
//
// Outside a page nothing is drawn (drawing calls land on a scratch image and are dropped), but
// text can be measured at the printer's resolution at any time. The printer has no pixels to
// read: raster operations and flood fill are unavailable on it, as PLATFORM.md says.

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/gdi/Gdi.h"

class QPagedPaintDevice;

namespace gdi {

// The printer's geometry in its current orientation, in printer dots.
struct PrinterGeometry {
    int dpiX = 0;             // LOGPIXELSX
    int dpiY = 0;             // LOGPIXELSY
    int paperWidth = 0;       // PHYSICALWIDTH
    int paperHeight = 0;      // PHYSICALHEIGHT
    int offsetX = 0;          // PHYSICALOFFSETX: unprintable strip at the left
    int offsetY = 0;          // PHYSICALOFFSETY: unprintable strip at the top
    int printableWidth = 0;   // HORZRES
    int printableHeight = 0;  // VERTRES
};

// What a printer DC needs of the printer behind it. Implemented by the printer library; tests
// may give their own (a PDF writer with made-up unprintable margins).
class PrintDevice {
public:
    virtual ~PrintDevice() = default;
    // The geometry now (it changes with orientation and settings).
    virtual PrinterGeometry Geometry() const = 0;
    // Readies a job named docName (output: a file name the job should go to, "" for the
    // printer's own choice) and returns the device to paint on, or nullptr when no job can start.
    virtual QPagedPaintDevice* BeginJob(const QString& docName, const QString& output) = 0;
    // Called after the job's painter has ended (the job is complete on the device). deliver is
    // false when the job is dropped. Returns true when the job reached its destination.
    virtual bool EndJob(bool deliver) { return deliver; }
};

// The record handed to StartDoc: size (always 12), the document's name, an output file name
// ("" when none is named).
struct DOCINFO {
    int32_t cbSize = 12;
    QString lpszDocName;
    QString lpszOutput;
};

// A device context on the printer. The PrintDevice must outlive it.
std::unique_ptr<DeviceContext> CreatePrinterDC(PrintDevice& device);
// True when hdc is a printer DC made by CreatePrinterDC.
bool IsPrinterDC(HDC hdc);
// Brings the DC's resolution (dpiX, dpiY) up to date with the device; the printer library calls
// it after a change of orientation or settings.
void RefreshPrinterDC(HDC hdc);

inline constexpr int SP_ERROR = -1;
// Starts a print job: a positive job identifier, SP_ERROR when the job cannot start (not a
// printer DC, a job already running, the device refused).
int StartDoc(HDC hdc, const DOCINFO& info);
// Starts a page of the running job: positive on success, SP_ERROR without a job or inside a page.
int StartPage(HDC hdc);
// Ends the page: positive on success, SP_ERROR when no page is open.
int EndPage(HDC hdc);
// Ends the job (and a page still open): positive on success, SP_ERROR without a job or when
// the device could not take the job (the spooler refused it, its file could not be written).
int EndDoc(HDC hdc);
// Drops the running job: nothing of it reaches the device.
int AbortDoc(HDC hdc);

}  // namespace gdi
