#pragma once
// What the main window calls of the windows above it that load after it: the tool window's page,
// printing, album, picture and caption panels, the print preview, and the start-up's page question. Each
// owner fills in its members when it loads; an empty member does nothing. One program-wide instance, reached
// through MainWindowHooks(); it lives for the whole run.

#include <QString>
#include <functional>

class clsImageClip;
class clsCaption;

namespace mainwin {

struct Hooks {
    // The page panel: shows the current page's lock state, orientation and background.
    std::function<void()> SetPage;
    // The page panel: shows its Unlock button for a locked page, else its Lock button.
    std::function<void()> ShowLockUnlock;
    // The printing panel: sets the range to print to the current page.
    std::function<void()> CurrentPageOnly;
    // The printing panel: places the tool window and the main window on the work area. Empty:
    // the main window places itself at the work area's top, right-aligned.
    std::function<void()> ResetWindowPositions;
    // The album panel: shows the current album's name, page count, background and annotations.
    std::function<void()> NotifyAlbumChange;
    // The picture panel (and through it the effects panel): unbinds it when the selection no
    // longer holds its picture.
    std::function<void()> ClearImageClip;
    // The caption panel: unbinds it when the selection no longer holds its caption.
    std::function<void()> ClearCaption;
    // The caption panel: brings every caption of the current page above the other elements,
    // repaints and rebinds the panels.
    std::function<void()> ToTop;
    // The print preview: shows the current page full screen as it will print.
    std::function<void()> ShowPreview;
    // The tool window's tab switches (blnBringToTop: also show the tool window and bring it forward).
    std::function<void(bool blnBringToTop)> ToAlbumTab;
    std::function<void(bool blnBringToTop)> ToPageTab;
    std::function<void(bool blnBringToTop)> ToPictureTab;
    std::function<void(bool blnBringToTop)> ToCaptionTab;
    std::function<void(bool blnBringToTop)> ToAlignTab;
    std::function<void(bool blnBringToTop)> ToFXTab;
    std::function<void(bool blnBringToTop)> ToPrintingTab;
    // The start-up: asks on which page the first album opens when the command line asks for it.
    std::function<void()> RedirectPage;

    // The picture panel (with the effects panel): binds the clip (again when forced); ClearImageClip
    // above shows the empty panel. The main window attaches or removes its sizer itself.
    std::function<void(clsImageClip* anImageClip, bool blnForceRender)> SetImageClip;
    // The picture panel: crops the picture it is bound to so that none of it lies outside the
    // printable area.
    std::function<void()> CropToPrintable;
    // The picture panel: gives the clip it is bound to that width (printer twips), rebuilds its
    // viewing image, repaints the page and shows the new size. Empty: the main window sets the
    // width of the picture its sizer frames and repaints.
    std::function<void(double dblTwips)> ExternalSetWidth;
    // The caption panel: binds the caption (ClearCaption above shows the empty panel).
    std::function<void(clsCaption* aCaption)> SetCaption;
    // The tool window: the name of the tab shown ("Album", "Page", "Picture", "Caption", "Align",
    // "FX" or "Printing").
    std::function<QString()> CurrentTab;
};

Hooks& MainWindowHooks();

}  // namespace mainwin
