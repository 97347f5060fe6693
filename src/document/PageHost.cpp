#include "src/document/PageHost.h"

#include "platform/common/ProgramError.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/printer/Printer.h"

namespace document {
namespace {

// Until their owners install their own: the clicker pool raises error 91 and no page is shown;
// the panels and the print status line show nothing; no database is open.
ClickerServices NotSetClickers() {
    ClickerServices c;
    c.AllocClicker = []() -> int32_t { RaiseObjectNotSet(); };
    c.FreeClicker = [](int32_t) { RaiseObjectNotSet(); };
    c.SetLabelCaption = [](int32_t, const QString&) { RaiseObjectNotSet(); };
    c.SetLabelToolTip = [](int32_t, const QString&) { RaiseObjectNotSet(); };
    c.SetLabelRect = [](int32_t, float, float, float, float) { RaiseObjectNotSet(); };
    c.SetOutlineRect = [](int32_t, float, float, float, float) { RaiseObjectNotSet(); };
    c.SetOutlineVisible = [](int32_t, bool) { RaiseObjectNotSet(); };
    c.BringLabelToFront = [](int32_t) { RaiseObjectNotSet(); };
    c.CurrentPage = []() -> clsPage* { return nullptr; };
    return c;
}

PageHostServices MakeDefaults() {
    PageHostServices h;
    h.Clickers = NotSetClickers();
    PanelServices& p = h.Panels;
    p.SetImageClip = [](clsImageClip*, bool) {};
    p.ClearImageClip = [] {};
    p.SetCaption = [](clsCaption*) {};
    p.ClearCaption = [] {};

    h.Page = DefaultPageServices();
    return h;
}

}  // namespace

PageServices DefaultPageServices() {
    PageServices s;
    s.Database = []() -> dao::Database* { return nullptr; };
    s.SetPrintStatus = [](const QString&) {};
    s.FirstRenderWidth = [](int32_t, int32_t) -> double { RaiseObjectNotSet(); };
    s.TestWMFDimensions = [](const QString&, int32_t&, int32_t&) { RaiseObjectNotSet(); };
    s.SelectedPrinterName = [] {
        const clsTYPrinter* printer = Printer::TYPrinterObject();
        return printer ? printer->DeviceName() : QString();
    };
    s.Today = [] { return QDate::currentDate(); };
    return s;
}

PageHostServices& PageHost() {
    static PageHostServices h = MakeDefaults();
    return h;
}

void WithdrawClickerServices() { PageHost().Clickers = NotSetClickers(); }

}  // namespace document
