// The program-wide printing objects.

#include "src/printer/Printer.h"

#include <string_view>

#include "platform/common/ProgramError.h"
#include "platform/typrint/TYPrint.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/settings/DefaultPrinter.h"

// The settings fall back on the PDF printer by this name when the print system has no printer.
static_assert(std::string_view(typrint::PdfPrinterName) == std::string_view(DefaultPrinter::PdfPrinterName));

namespace Printer {

namespace {

struct Objects {
    std::unique_ptr<clsTYPrinter> printer;
    std::unique_ptr<clsPrinterInfo> info;
    std::unique_ptr<clsImageSizer> sizer;
};

Objects& O() {
    static Objects objects;
    return objects;
}

}  // namespace

clsTYPrinter& TYPrinter() {
    if (!O().printer) RaiseObjectNotSet(QStringLiteral("clsTYPrinter"));
    return *O().printer;
}
clsTYPrinter* TYPrinterObject() { return O().printer.get(); }
void SetTYPrinter(std::unique_ptr<clsTYPrinter> printer) {
    // The old object ends after the new one is in place, as an object variable that is set anew.
    std::unique_ptr<clsTYPrinter> old = std::move(O().printer);
    O().printer = std::move(printer);
    old.reset();
}
void ReleaseTYPrinter() { SetTYPrinter(nullptr); }

clsPrinterInfo& PrinterInfo() {
    if (!O().info) RaiseObjectNotSet(QStringLiteral("clsPrinterInfo"));
    return *O().info;
}
clsPrinterInfo* PrinterInfoObject() { return O().info.get(); }
clsPrinterInfo& NewPrinterInfo() {
    O().info = std::make_unique<clsPrinterInfo>();
    return *O().info;
}
void SetPrinterInfo(std::unique_ptr<clsPrinterInfo> info) { O().info = std::move(info); }

clsImageSizer& ImageSizer() {
    if (!O().sizer) RaiseObjectNotSet(QStringLiteral("clsImageSizer"));
    return *O().sizer;
}
clsImageSizer* ImageSizerObject() { return O().sizer.get(); }
clsImageSizer& NewImageSizer() {
    O().sizer = std::make_unique<clsImageSizer>();
    return *O().sizer;
}
void SetImageSizer(std::unique_ptr<clsImageSizer> sizer) { O().sizer = std::move(sizer); }

namespace {
struct HeldMainWindow;
struct HeldToolWindow;
}  // namespace

core::Seat<HeldWindow>& MainWindowSeat() { return core::SeatOf<HeldWindow, HeldWindow, HeldMainWindow>(); }
core::Seat<HeldWindow>& ToolWindowSeat() { return core::SeatOf<HeldWindow, HeldWindow, HeldToolWindow>(); }

namespace {
// The error report names the current printer: "Not Found" without a printer object; names that
// cannot be read fail the report's printer line.
class ReportedPrinter final : public modError::PrinterSource {
public:
    std::optional<std::pair<QString, QString>> PrinterNames() override {
        const clsTYPrinter* p = TYPrinterObject();
        if (!p) return std::nullopt;
        return std::pair{p->DeviceName(), p->DriverName()};
    }
};
}  // namespace

void InstallPrinterHooks() {
    class PrinterLibraryDefault final : public DefaultPrinter::NameSource {
    public:
        QString DefaultPrinterName() override { return typrint::DefaultPrinterName(); }
    };
    static PrinterLibraryDefault printerLibrary;
    DefaultPrinter::NameSourceSeat().Install(&printerLibrary);
    modMain::InstallStep<ReleaseTYPrinter>(modMain::ReleasePrinterStep());
    static ReportedPrinter names;
    modError::PrinterSourceSeat().Install(&names);
}

}  // namespace Printer
