/*
 * Holds the seats through which pages and their elements reach the clickers, the selection panels,
 * the album database and the print run. What happens before an owner installs itself differs by
 * seat: members that must deliver a result or change a clicker raise an error, queries for a
 * current page or database answer null, and the panels do nothing. PrintRun works as it stands,
 * and its owner overrides only the members it needs.
 */
#include "src/document/PageHost.h"

#include "platform/common/ProgramError.h"
#include "src/printer/Printer.h"

namespace document {
namespace {

// Until the main window installs its own, the clicker pool raises error 91 and no page is shown.
class NoClickerPool final : public ClickerPool {
public:
    int32_t AllocClicker() override { RaiseObjectNotSet(); }
    void FreeClicker(int32_t) override { RaiseObjectNotSet(); }
    void SetLabelCaption(int32_t, const QString&) override { RaiseObjectNotSet(); }
    void SetLabelToolTip(int32_t, const QString&) override { RaiseObjectNotSet(); }
    void SetLabelRect(int32_t, float, float, float, float) override { RaiseObjectNotSet(); }
    void SetOutlineRect(int32_t, float, float, float, float) override { RaiseObjectNotSet(); }
    void SetOutlineVisible(int32_t, bool) override { RaiseObjectNotSet(); }
    void BringLabelToFront(int32_t) override { RaiseObjectNotSet(); }
    // Null is a valid answer meaning that no page is shown, so callers can ask before a window
    // exists but must test the result.
    clsPage* CurrentPage() override { return nullptr; }
};

// Without panels, nothing shows the selection.
class NoSelectionPanels final : public SelectionPanels {
public:
    // Empty bodies let a selection change run through without any panel present.
    void SetImageClip(clsImageClip*, bool) override {}
    void ClearImageClip() override {}
    void SetCaption(clsCaption*) override {}
    void ClearCaption() override {}
};

// Before the start-up installs its own: no database is open and the routines raise error 91.
class NoAlbumStore final : public AlbumStore {
public:
    // Answers null and does not raise, which leaves the choice to the caller: PageTransaction
    // turns the null into error 91 itself.
    dao::Database* Database() override { return nullptr; }
    double FirstRenderWidth(int32_t, int32_t) override { RaiseObjectNotSet(); }
    void TestWMFDimensions(const QString&, int32_t&, int32_t&) override { RaiseObjectNotSet(); }
};

}  // namespace

void PrintRun::SetPrintStatus(const QString&) {}

QString PrintRun::SelectedPrinterName() {
    // The printer object may be missing, and the name is then an empty string.
    const clsTYPrinter* printer = Printer::TYPrinterObject();
    return printer ? printer->DeviceName() : QString();
}

QDate PrintRun::Today() { return QDate::currentDate(); }

core::Seat<ClickerPool>& ClickerSeat() { return core::SeatOf<ClickerPool, NoClickerPool>(); }

core::Seat<SelectionPanels>& PanelSeat() { return core::SeatOf<SelectionPanels, NoSelectionPanels>(); }

core::Seat<AlbumStore>& StoreSeat() { return core::SeatOf<AlbumStore, NoAlbumStore>(); }

core::Seat<PrintRun>& PrintSeat() { return core::SeatOf<PrintRun>(); }

}  // namespace document
