#include "src/settings/DefaultPrinter.h"

#include <QPrinterInfo>

namespace DefaultPrinter {

namespace {
NameSource& Source() {
    static NameSource source;
    return source;
}
}  // namespace

void SetDefaultPrinterNameSource(NameSource source) { Source() = std::move(source); }

QString SystemDefaultPrinterName() {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) return name;
    return QString::fromLatin1(PdfPrinterName);
}

QString DefaultPrinterName() {
    if (Source()) {
        const QString name = Source()();
        if (!name.isEmpty()) return name;
    }
    return SystemDefaultPrinterName();
}

}  // namespace DefaultPrinter
