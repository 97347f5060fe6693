#pragma once
// The program-wide printing objects (the printer object, the printer geometry, the picture size
// limits) and what they need of the windows above them.
//
// Each object is made by its owner (the printer selection makes the printer object and a fresh
// geometry object for each printer it tries; the start-up makes the picture size limits) and
// kept here until the shut-down. The getters that return a reference raise error 91 ("Object
// variable or With block variable not set") when the object does not exist yet.

#include <functional>
#include <memory>

#include "src/core/Seat.h"
#include "src/printer/clsImageSizer.h"
#include "src/printer/clsPrinterInfo.h"
#include "src/printer/clsTYFont.h"
#include "src/printer/clsTYPrinter.h"

class QWidget;

namespace Printer {

clsTYPrinter& TYPrinter();
clsTYPrinter* TYPrinterObject();  // null when none
// Replaces the printer object; the one replaced is destroyed (which releases its printer).
void SetTYPrinter(std::unique_ptr<clsTYPrinter> printer);
// Destroys the printer object (the shut-down's first step).
void ReleaseTYPrinter();

clsPrinterInfo& PrinterInfo();
clsPrinterInfo* PrinterInfoObject();  // null when none
// Replaces the geometry object by a new, all-zero one and returns it.
clsPrinterInfo& NewPrinterInfo();
void SetPrinterInfo(std::unique_ptr<clsPrinterInfo> info);

clsImageSizer& ImageSizer();
clsImageSizer* ImageSizerObject();  // null when none
// Replaces the picture size limits by a new, all-zero one and returns it.
clsImageSizer& NewImageSizer();
void SetImageSizer(std::unique_ptr<clsImageSizer> sizer);

// A window that the printer's setup dialog holds off while it is open: the main window (frmMain
// installs itself while it is loaded) and the tool window (the printing panel's installation).
// The default, while no window is installed, does nothing.
class HeldWindow {
public:
    virtual ~HeldWindow() = default;
    virtual void SetEnabled(bool /*enabled*/) {}
};
core::Seat<HeldWindow>& MainWindowSeat();
core::Seat<HeldWindow>& ToolWindowSeat();

// Hooks the printing objects into the layers below: the settings take the default printer's
// name from the printer library, the error report names the printer object's printer, and the
// shut-down releases the printer object first. The
// start-up calls it once; calling it again does no harm.
void InstallPrinterHooks();

}  // namespace Printer
