#include "src/settings/DefaultPrinter.h"

#ifdef TY_HAVE_PRINTSUPPORT
#include <QPrinterInfo>
#endif

namespace DefaultPrinter {

namespace {
NameSource& Source() {
    static NameSource source;
    return source;
}
}  // namespace

void SetDefaultPrinterNameSource(NameSource source) { Source() = std::move(source); }

QString SystemDefaultPrinterName() {
#ifdef TY_HAVE_PRINTSUPPORT
    const QString name = QPrinterInfo::defaultPrinterName();
    if (!name.isEmpty()) return name;
#endif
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
