#pragma once
// What the pages and their elements need of the windows and modules above them: the main
// window's pool of clickers (a transparent label and a selection outline per index on the page
// canvas) and its current page, the picture and caption panels that show the selected element,
// the print status line, two picture-measuring routines of the common modules, and the open
// album database whose transactions group a page's multi-row changes.
//
// The main window, the tool window, the print module and the start-up install their own members
// when they load. Until then the clicker pool and the two routines raise error 91, no page is
// shown, the panels and the print status line show nothing, and no database is open.
//
// One program-wide instance, reached through PageHost(); it lives for the whole run.

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

class clsPage;
class clsImageClip;
class clsCaption;
namespace dao {
class Database;
}

namespace document {

struct ClickerServices {
    // Lends the lowest free clicker index from 1 up (the label shown, the outline as it was).
    std::function<int32_t()> AllocClicker;
    // Takes the index back and hides its label and outline.
    std::function<void(int32_t index)> FreeClicker;
    std::function<void(int32_t index, const QString& caption)> SetLabelCaption;
    std::function<void(int32_t index, const QString& toolTip)> SetLabelToolTip;
    // Label position and size in canvas pixels.
    std::function<void(int32_t index, float top, float left, float height, float width)> SetLabelRect;
    std::function<void(int32_t index, float top, float left, float height, float width)> SetOutlineRect;
    std::function<void(int32_t index, bool visible)> SetOutlineVisible;
    // Brings the label to the front of the canvas's stacking order.
    std::function<void(int32_t index)> BringLabelToFront;
    // The page shown on the canvas (null when none).
    std::function<clsPage*()> CurrentPage;
};

struct PanelServices {
    // The picture panel (and through it the effects panel).
    std::function<void(clsImageClip* clip, bool force)> SetImageClip;
    std::function<void()> ClearImageClip;
    // The caption panel.
    std::function<void(clsCaption* caption)> SetCaption;
    std::function<void()> ClearCaption;
};

struct PageServices {
    // The open album database (null when none is open).
    std::function<dao::Database*()> Database;
    // The middle line of the print progress message.
    std::function<void(const QString& status)> SetPrintStatus;
    // The first render width in twips of a new picture of that pixel height and width.
    std::function<double(int32_t pixelsHigh, int32_t pixelsWide)> FirstRenderWidth;
    // The pixel size at which a metafile renders; a missing file ends the program.
    std::function<void(const QString& fullPath, int32_t& width, int32_t& height)> TestWMFDimensions;
    // The device name of the printer the print module has made the current one, for the printer
    // line of the annotation block (by default: the readied printer's, "" when none).
    std::function<QString()> SelectedPrinterName;
    // Today's date, for the date line of the annotation block (the system clock by default).
    std::function<QDate()> Today;
};

struct PageHostServices {
    ClickerServices Clickers;
    PanelServices Panels;
    PageServices Page;
};

PageHostServices& PageHost();
// The page services before their owners install theirs: no database, no print status line, the
// two routines raising error 91, the readied printer's name and the system clock's date.
PageServices DefaultPageServices();
// Puts the clicker pool back to raising error 91 and shows no page (the main window's unload).
void WithdrawClickerServices();

}  // namespace document
