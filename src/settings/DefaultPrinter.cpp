/*
 * Settles a printer name in up to three steps: the seated source, then Qt's default printer, then
 * PdfPrinterName, each asked only when the one before gave an empty name.
 */
#include "src/settings/DefaultPrinter.h"

#include <QPrinterInfo>

namespace DefaultPrinter {

namespace {
class NoNameSource final : public NameSource {
public:
    // The empty name makes DefaultPrinterName go on to the print system.
    QString DefaultPrinterName() override { return {}; }
};
}  // namespace

core::Seat<NameSource>& NameSourceSeat() { return core::SeatOf<NameSource, NoNameSource>(); }

QString SystemDefaultPrinterName() {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) return name;
    return QString::fromLatin1(PdfPrinterName);
}

QString DefaultPrinterName() {
    const QString name = NameSourceSeat()->DefaultPrinterName();
    if (!name.isEmpty()) return name;
    return SystemDefaultPrinterName();
}

}  // namespace DefaultPrinter
