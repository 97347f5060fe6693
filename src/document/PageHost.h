#pragma once
// What the pages and their elements need of the windows and modules above them: the main
// window's pool of clickers (a transparent label and a selection outline per index on the page
// canvas) and its current page, the picture and caption panels that show the selected element,
// the open album database whose transactions group a page's multi-row changes with two
// picture-measuring routines of the common modules, and the print run's status line, printer
// name and date.
//
// Who implements them: the main window (ClickerPool), the main window or the tool window
// (SelectionPanels), the start-up (AlbumStore) and the print module (PrintRun); tests install
// stand-ins through core::ScopedInstall. Until their owners install theirs, the clicker pool and
// the two routines raise error 91, no page is shown, the panels and the print status line show
// nothing, no database is open, and the printer and date are the readied printer's and the
// system clock's.

#include <QDate>
#include <QString>
#include <cstdint>

#include "src/core/Seat.h"

class clsPage;
class clsImageClip;
class clsCaption;
namespace dao {
class Database;
}

namespace document {

class ClickerPool {
public:
    virtual ~ClickerPool() = default;
    // Lends the lowest free clicker index from 1 up (the label shown, the outline as it was).
    virtual int32_t AllocClicker() = 0;
    // Takes the index back and hides its label and outline.
    virtual void FreeClicker(int32_t index) = 0;
    virtual void SetLabelCaption(int32_t index, const QString& caption) = 0;
    virtual void SetLabelToolTip(int32_t index, const QString& toolTip) = 0;
    // Label position and size in canvas pixels.
    virtual void SetLabelRect(int32_t index, float top, float left, float height, float width) = 0;
    virtual void SetOutlineRect(int32_t index, float top, float left, float height, float width) = 0;
    virtual void SetOutlineVisible(int32_t index, bool visible) = 0;
    // Brings the label to the front of the canvas's stacking order.
    virtual void BringLabelToFront(int32_t index) = 0;
    // The page shown on the canvas (null when none).
    virtual clsPage* CurrentPage() = 0;
};

class SelectionPanels {
public:
    virtual ~SelectionPanels() = default;
    // The picture panel (and through it the effects panel).
    virtual void SetImageClip(clsImageClip* clip, bool force) = 0;
    virtual void ClearImageClip() = 0;
    // The caption panel.
    virtual void SetCaption(clsCaption* caption) = 0;
    virtual void ClearCaption() = 0;
};

class AlbumStore {
public:
    virtual ~AlbumStore() = default;
    // The open album database (null when none is open).
    virtual dao::Database* Database() = 0;
    // The first render width in twips of a new picture of that pixel height and width.
    virtual double FirstRenderWidth(int32_t pixelsHigh, int32_t pixelsWide) = 0;
    // The pixel size at which a metafile renders; a missing file ends the program.
    virtual void TestWMFDimensions(const QString& fullPath, int32_t& width, int32_t& height) = 0;
};

// What a print run shows and prints besides the page. Its members answer as described; the print
// module and tests override what they own.
class PrintRun {
public:
    virtual ~PrintRun() = default;
    // The middle line of the print progress message (by default shown nowhere).
    virtual void SetPrintStatus(const QString& status);
    // The device name of the printer the print module has made the current one, for the printer
    // line of the annotation block (by default: the readied printer's, "" when none).
    virtual QString SelectedPrinterName();
    // Today's date, for the date line of the annotation block (the system clock by default).
    virtual QDate Today();
};

core::Seat<ClickerPool>& ClickerSeat();
core::Seat<SelectionPanels>& PanelSeat();
core::Seat<AlbumStore>& StoreSeat();
core::Seat<PrintRun>& PrintSeat();

// The installed services (their defaults while none is installed).
inline ClickerPool& Clickers() { return *ClickerSeat(); }
inline SelectionPanels& Panels() { return *PanelSeat(); }
inline AlbumStore& Store() { return *StoreSeat(); }
inline PrintRun& Print() { return *PrintSeat(); }

}  // namespace document
