#pragma once
// Stand-ins for the windows that the document layer draws on and reports to, for tests and
// benchmarks that run the document layer without them: a canvas and a preview image of a
// typical size with their own device contexts, unit scale factors, a screen-font counter at 1, a
// progress window that keeps its message and cancel flag, an in-memory clicker pool that keeps
// every label and outline property it is given, panels that remember what is bound to them, and
// a print status line that keeps its text. Installing them puts each service back to its
// stand-in and empties what the stand-ins kept.

#include <QString>
#include <cstdint>
#include <map>

#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"

namespace document {

// Installs the stand-ins of the main window, the progress window and the preview.
void ResetDocumentHost();
// Installs the stand-ins of the clicker pool, the panels and the page services, and empties them.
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

}  // namespace document
