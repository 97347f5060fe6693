#pragma once
// What the main window calls of the windows above it that load after it: the tool window's page,
// printing and album panels, the print preview, and the start-up's page question. Each owner fills in its
// members when it loads; an empty member does nothing. One program-wide instance, reached through
// MainWindowHooks(); it lives for the whole run.

#include <functional>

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
    // The caption panel: brings the page's captions to the top, repaints and rebinds the panels.
    std::function<void()> ToTop;
    // The start-up: asks on which page the first album opens when the command line asks for it.
    std::function<void()> RedirectPage;
};

Hooks& MainWindowHooks();

}  // namespace mainwin
