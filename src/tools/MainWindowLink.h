#pragma once
// What the tool window and its panels use of the main window: the page it shows, its repaint,
// page and album commands, the selection commands and the keyboard actions that act on the page.
// The main window installs its own link when it loads; until then (and wherever no main window
// exists) every command does nothing and there is no current page. Tests install a double that
// records the calls and works on the real document objects.

#include <QString>
#include <cstdint>

class QWidget;
class clsPage;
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
    // The keyboard actions that act on the page: Delete and the full-screen preview (F12).
    virtual void DeleteSelected() {}
    virtual void ShowPreview() {}
    // Adding pictures through the open-file dialog and new captions, at canvas pixels.
    virtual void CommonDialogAddPictures(int32_t /*lngXPix*/, int32_t /*lngYPix*/) {}
    virtual void AddCaption(const QString& /*strText*/, int32_t /*lngLeft*/, int32_t /*lngTop*/) {}
    virtual void Add5Captions(int32_t /*lngStartX*/, int32_t /*lngStartY*/) {}
    // Restacks the current page's captions above its other elements (no repaint).
    virtual void CaptionsToTop() {}
    // The default canvas positions of new pictures and captions in the window size in use.
    virtual int32_t DefImageLeft() { return 0; }
    virtual int32_t DefImageTop() { return 0; }
    virtual int32_t DefCaptionLeft() { return 0; }
    virtual int32_t DefCaptionTop() { return 0; }
    // The main window itself and its view from the hidden application window (null when none).
    virtual QWidget* Window() { return nullptr; }
    virtual controls::AppWindow* AppWindow() { return nullptr; }
};

// The installed link (a link that does nothing while none is installed).
MainWindowLink& frmMain();
// Installs a link; null puts back the one that does nothing. The caller keeps it alive.
void SetMainWindowLink(MainWindowLink* link);
// True while a link is installed.
bool MainWindowLinked();
// The link to the program's main window (mainwin::frmMain) once it is loaded: the page, repaint,
// page, lock, album, page-command, adding, Delete and preview commands go to it; the others do
// nothing through this link.
MainWindowLink& ProgramMainWindow();

}  // namespace tools
