#pragma once
// What the tool window and its panels use of the main window: the page it shows, its repaint,
// page and album commands, the selection commands and the keyboard actions that act on the page.
// The main window installs its own link when it loads; until then (and wherever no main window
// exists) every command does nothing and there is no current page. Tests install a double that
// records the calls and works on the real document objects.

#include <QString>
#include <cstdint>

#include "src/core/Seat.h"

class QWidget;
class clsPage;
class clsWindowSize;
namespace controls {
class AppWindow;
}

namespace tools {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;

    // The page shown on the canvas; null when none is shown.
    virtual clsPage* CurrentPage() { return nullptr; }
    // Repaints the current page.
    virtual void RenderPage() {}
    // Shows the page at the ordinal (clamped to the album's pages) and tells the page panel.
    virtual void SetPagePlus(int32_t /*ordinal*/) {}
    // Rebuilds the window's size variants from the work area and the current printer's paper.
    virtual void CalcSizesFromPrinter() {}
    // Applies the selection settings: the colour-cycle timer and the selection colour.
    virtual void SetSelectOption() {}
    // Makes the album with the ID the open album and shows its default page.
    virtual void SwitchToAlbum(int32_t /*albumID*/) {}
    // Shows the open album's name in the main window's title.
    virtual void RefreshName() {}
    // Inserts count new pages at the ordinal, one after another.
    virtual void AddNewPages(int32_t /*ordinal*/, int32_t /*count*/) {}
    // Deletes the current page after the main window's own checks and confirmation.
    virtual void DeleteCurrentPage() {}
    virtual void LockPage() {}
    virtual void UnlockPage() {}
    // Moves the selected elements to the page at the ordinal (the page shown stays).
    virtual void MoveSelectedToPage(int32_t /*ordinal*/) {}
    // The selection commands.
    virtual void PageSelectAll() {}
    virtual void PageUnSelectAll() {}
    virtual void PageSelectPictures() {}
    virtual void PageSelectCaptions() {}
    // The main window's sizer: frames the picture of that clicker, or goes away.
    virtual void SetSizerToImage(int32_t /*clickerIndex*/) {}
    virtual void RemoveSizer() {}
    // The keyboard actions that act on the page: Delete and the full-screen preview (F12).
    virtual void DeleteSelected() {}
    virtual void ShowPreview() {}
    // Adds a caption with the text at the position (canvas pixels) on top of the current page's
    // elements, unselected.
    virtual void AddCaption(const QString& /*text*/, int32_t /*left*/, int32_t /*top*/) {}
    // Adds the five captions "New Caption 1" to "New Caption 5" downwards from the position.
    virtual void Add5Captions(int32_t /*left*/, int32_t /*top*/) {}
    // Restacks the current page with its foreground captions above every other element.
    virtual void CaptionsToTop() {}
    // The default caption position of the current window size, canvas pixels.
    virtual int32_t DefCaptionLeft() { return 0; }
    virtual int32_t DefCaptionTop() { return 0; }
    // Captions recompute their screen fonts at the next repaint.
    virtual void ScreenFontRecalcRequest() {}
    // The geometry of the window for the current page (null when none is shown).
    virtual const clsWindowSize* CurrentSize() { return nullptr; }
    // Asks for picture files and adds them to the current page, the first at the canvas point.
    virtual void CommonDialogAddPictures(int32_t /*lngXPix*/, int32_t /*lngYPix*/) {}
    // The default canvas position of new pictures in the window size in use.
    virtual int32_t DefImageLeft() { return 0; }
    virtual int32_t DefImageTop() { return 0; }
    // The main window itself and its view from the hidden application window (null when none).
    virtual QWidget* Window() { return nullptr; }
    virtual controls::AppWindow* AppWindow() { return nullptr; }
};

// Where the link is installed (a link that does nothing while none is).
core::Seat<MainWindowLink>& MainWindowSeat();
// The installed link.
inline MainWindowLink& frmMain() { return *MainWindowSeat(); }
// The link to the program's main window (mainwin::frmMain) once it is loaded: the page, repaint,
// page, lock, album, printer-geometry, page-command, adding, selection, sizer, Delete and
// preview commands go to it; the others do nothing through this link.
MainWindowLink& ProgramMainWindow();

}  // namespace tools
