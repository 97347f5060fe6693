#pragma once
// What the pages and their elements need of the windows and modules above them: the main
// window's pool of clickers (a transparent label and a selection outline per index on the page
// canvas) and its current page, the picture and caption panels that show the selected element,
// the print status line, two picture-measuring routines of the common modules, and the open
// album database whose transactions group a page's multi-row changes.
//
// The main window, the tool window, the print module and the start-up install their own members
// when they load. Until then (and in tests) stand-ins serve: an in-memory clicker pool that keeps
// every label and outline property it is given, panels that remember what is bound to them, and
// a status line that keeps its text. The database and the two routines have no stand-in: using
// them before they are installed is error 91.
//
// One program-wide instance, reached through PageHost(); it lives for the whole run.

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>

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
// Puts the stand-ins back and empties them (tests call it between cases).
void ResetPageHost();

// The stand-in clicker pool, as the stand-ins leave it: what a test reads back.
struct StandInClicker {
    bool InUse = false;
    bool LabelVisible = false;
    QString Caption;
    QString ToolTip;
    float Top = 0, Left = 0, Height = 0, Width = 0;
    float OutlineTop = 0, OutlineLeft = 0, OutlineHeight = 0, OutlineWidth = 0;
    bool OutlineVisible = false;
    int32_t FrontStamp = 0;  // larger: brought to the front later
};
struct StandInState {
    std::map<int32_t, StandInClicker> Clickers;  // by index, 1 and up
    clsPage* CurrentPage = nullptr;
    clsImageClip* BoundClip = nullptr;
    clsCaption* BoundCaption = nullptr;
    QString PrintStatus;
    int32_t NextFrontStamp = 0;
};
StandInState& PageHostStandIns();

// Lets the picture clips reach their page: its orientation and the clicker index of one of its
// elements. The start-up calls it once; tests call it after resetting the clip services.
void InstallPageClipServices();

}  // namespace document
