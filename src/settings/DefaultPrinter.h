#pragma once
// Where the settings learn the system's default printer: the device name the settings load
// stores when no printer name is kept yet. The printing layer may install its own source; until
// then the name comes from the print system (CUPS through QPrinterInfo), and on a machine
// without printers it is the always-present printer that writes PDF files.

#include <QString>

#include "src/core/Seat.h"

namespace DefaultPrinter {

// The device name of the printer that writes PDF files, present on every machine.
inline constexpr const char* PdfPrinterName = "Print to PDF";

// A source of the default printer's device name; an empty name leaves the choice to the print
// system.
class NameSource {
public:
    virtual ~NameSource() = default;
    virtual QString DefaultPrinterName() = 0;
};
// The installed source; without one the print system's own default is taken.
core::Seat<NameSource>& NameSourceSeat();

// The device name of the system's default printer (never empty).
QString DefaultPrinterName();

// The print system's default printer, or PdfPrinterName when it has none.
QString SystemDefaultPrinterName();

}  // namespace DefaultPrinter
