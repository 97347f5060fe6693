#pragma once
// What the main window calls of the windows above it that load after it, one interface per owner:
//   ToolWindowPanels  the tool window and its page, album, picture, effects and caption panels
//                     (frmTools installs it while it is loaded),
//   PrintingTool      the printing panel: the window placement and the range to print
//                     (installed by the printing panel's installation),
//   ProgramDialogs    the start-up's page question and the print preview (the program's entry).
// Each seat answers with a default that does nothing while its owner is not installed; where the
// main window does something else without an owner, it asks the seat whether one is installed.

#include <QString>

#include "src/core/Seat.h"

class clsImageClip;
class clsCaption;

namespace mainwin {

class ToolWindowPanels {
public:
    virtual ~ToolWindowPanels() = default;
    // The page panel: shows the current page's lock state, orientation and background.
    virtual void SetPage() {}
    // The page panel: shows its Unlock button for a locked page, else its Lock button.
    virtual void ShowLockUnlock() {}
    // The album panel: shows the current album's name, page count, background and annotations.
    virtual void NotifyAlbumChange() {}
    // The picture panel (with the effects panel): binds the clip (again when forced); the main
    // window attaches or removes its sizer itself.
    virtual void SetImageClip(clsImageClip* /*anImageClip*/, bool /*blnForceRender*/) {}
    // The picture panel (and through it the effects panel): unbinds it when the selection no
    // longer holds its picture.
    virtual void ClearImageClip() {}
    // The caption panel: binds the caption.
    virtual void SetCaption(clsCaption* /*aCaption*/) {}
    // The caption panel: unbinds it when the selection no longer holds its caption.
    virtual void ClearCaption() {}
    // The caption panel: brings every caption of the current page above the other elements,
    // repaints and rebinds the panels. Without a tool window the keyboard does these steps itself.
    virtual void ToTop() {}
    // The picture panel: crops the picture it is bound to so that none of it lies outside the
    // printable area.
    virtual void CropToPrintable() {}
    // The picture panel: gives the clip it is bound to that width (printer twips), rebuilds its
    // viewing image, repaints the page and shows the new size. Without a tool window the main
    // window sets the width of the picture its sizer frames and repaints.
    virtual void ExternalSetWidth(double /*dblTwips*/) {}
    // The tool window's tab switches (blnBringToTop: also show the tool window and bring it forward).
    virtual void ToAlbumTab(bool /*blnBringToTop*/) {}
    virtual void ToPageTab(bool /*blnBringToTop*/) {}
    virtual void ToPictureTab(bool /*blnBringToTop*/) {}
    virtual void ToCaptionTab(bool /*blnBringToTop*/) {}
    virtual void ToAlignTab(bool /*blnBringToTop*/) {}
    virtual void ToFXTab(bool /*blnBringToTop*/) {}
    virtual void ToPrintingTab(bool /*blnBringToTop*/) {}
    // The name of the tab shown ("Album", "Page", "Picture", "Caption", "Align", "FX" or
    // "Printing"); empty without a tool window.
    virtual QString CurrentTab() { return {}; }
};
core::Seat<ToolWindowPanels>& ToolWindowSeat();
inline ToolWindowPanels& ToolPanels() { return *ToolWindowSeat(); }

class PrintingTool {
public:
    virtual ~PrintingTool() = default;
    // Places the tool window and the main window on the work area. Without a printing panel the
    // main window places itself at the work area's top, right-aligned.
    virtual void ResetWindowPositions() {}
    // Sets the range to print to the current page.
    virtual void CurrentPageOnly() {}
};
core::Seat<PrintingTool>& PrintingToolSeat();
inline PrintingTool& Printing() { return *PrintingToolSeat(); }

class ProgramDialogs {
public:
    virtual ~ProgramDialogs() = default;
    // Asks on which page the first album opens when the command line asks for it.
    virtual void RedirectPage() {}
    // Shows the current page full screen as it will print.
    virtual void ShowPreview() {}
};
core::Seat<ProgramDialogs>& ProgramDialogsSeat();
inline ProgramDialogs& Dialogs() { return *ProgramDialogsSeat(); }

}  // namespace mainwin
