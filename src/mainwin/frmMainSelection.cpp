// The main window's clickers under the mouse and the selection: a press on a clicker selects its
// element (alone, or added to or taken from the selection with Shift or Ctrl) and puts it on top;
// a press on the bare canvas clears the selection; the four selection commands; the selection
// colour and its pulse; the binding of the picture and caption panels to the selection.

#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Timer.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/document/PageHost.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/DragMarks.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/clsTYSizer.h"
#include "src/mainwin/frmMain.h"
#include "src/settings/clsUniqueInfo.h"

namespace mainwin {

namespace {

using modCommon::RoundToLong;

// The dynamic property that holds a clicker's index. One filter object serves the canvas and the
// clickers alike, so it reads the index of the clicker dropped on from here; WireClicker writes
// it.
const char* const kClickerIndexProperty = "ClickerIndex";

// Raises the object-not-set error when there are no settings, so a caller gets a usable reference
// or doesn't continue.
clsUniqueInfo& Settings_() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet();
    return *Settings::UniqueInfo;
}

// The local files of a drop, in the list's order; anything else it carries is ignored.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    // A drop with no data or no URLs gives an empty list, which the event filter takes as a drop
    // to refuse.
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) files.append(url.toLocalFile());
    return files;
}

// The canvas's mouse and the file drops on the canvas and on the clickers.
class CanvasMouse : public QObject {
public:
    // The canvas is the Qt parent, so the filter is deleted with it. The window is held by
    // reference and must be there as long as events arrive.
    CanvasMouse(frmMain& window, QWidget* canvas) : QObject(canvas), window_(window), canvas_(canvas) {}

protected:
    // Works in two stages: drags and drops are handled for whichever widget the filter sits on,
    // then mouse events for the canvas alone. Returning true keeps the event from the widget's own
    // handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                // Qt derives the drag-enter and drag-move events from QDropEvent, so one cast
                // serves both. Each must be accepted while it carries local files, or the drop
                // itself would not be delivered.
                auto* e = static_cast<QDropEvent*>(event);
                if (LocalFiles(e->mimeData()).isEmpty())
                    e->ignore();
                else
                    e->acceptProposedAction();
                return true;
            }
            case QEvent::Drop: {
                auto* e = static_cast<QDropEvent*>(event);
                const QStringList files = LocalFiles(e->mimeData());
                if (files.isEmpty()) {
                    e->ignore();
                    return true;
                }
                e->acceptProposedAction();
                const QPointF at = e->position();
                if (watched == canvas_) {
                    window_.picCanvas_OLEDragDrop(files, float(at.x()), float(at.y()));
                } else {
                    // The position passed on is relative to the clicker, not to the canvas, as Qt
                    // reports it in the coordinates of the watched widget.
                    const int32_t index = watched->property(kClickerIndexProperty).toInt();
                    window_.lblClicker_OLEDragDrop(index, files, float(at.x()), float(at.y()));
                }
                return true;
            }
            default:
                break;
        }
        // A clicker's mouse events go on to its own label, whose callbacks WireClicker sets.
        if (watched != canvas_) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            // Qt sends the second press of a double click as this event and not as a press.
            // Handling both alike makes a fast second click count as a click too.
            case QEvent::MouseButtonDblClick: {
                auto* e = static_cast<QMouseEvent*>(event);
                pressed_ = e->button();
                window_.picCanvas_MouseDown(ui::ButtonValue(e->button()), ui::ShiftState(e->modifiers()),
                                            float(e->position().x()), float(e->position().y()));
                return true;
            }
            case QEvent::MouseButtonRelease: {
                auto* e = static_cast<QMouseEvent*>(event);
                // A click needs the release of the button pressed last, with the pointer still on
                // the canvas. Left down, right down, left up gives none, because pressed_ then
                // holds the right button.
                const bool click =
                    e->button() == pressed_ && canvas_->rect().contains(e->position().toPoint());
                pressed_ = Qt::NoButton;
                if (click) window_.picCanvas_Click();
                return true;
            }
            case QEvent::MouseMove:
                window_.picCanvas_MouseMove();
                return true;
            default:
                return false;
        }
    }

private:
    frmMain& window_;
    QWidget* canvas_;
    Qt::MouseButton pressed_ = Qt::NoButton;
};

}  // namespace

// Needs picCanvas to exist, and must run before WireClicker, which installs canvasMouse_, and
// before BuildSizer, which lends out the labels and TimerSizer made here.
void frmMain::BuildMouseControls() {
    TimerColorCycle = new ui::Timer(this, 50, false);
    TimerColorCycle->setObjectName(QStringLiteral("TimerColorCycle"));
    TimerColorCycle->OnTimer = [this] { TimerColorCycle_Timer(); };
    TimerSizer = new ui::Timer(this);
    TimerSizer->setObjectName(QStringLiteral("TimerSizer"));

    // The sizer's shape template, its drop surface and its eight grab labels, on the canvas.
    shpUtility.push_back(new SelectorShape(picCanvas));
    // Element 0 is the template whose border colour and width NextShape copies, so it has to be
    // the first shape in the list. It is never shown as part of a frame itself.
    shpUtility[0]->hide();
    const auto label = [this](const char* name) {
        auto* l = new ui::ClickLabel(picCanvas);
        l->setObjectName(QLatin1String(name));
        l->hide();
        return l;
    };
    lblDragSurface = label("lblDragSurface");
    lblGrabTop = label("lblGrabTop");
    lblGrabBottom = label("lblGrabBottom");
    lblGrabLeft = label("lblGrabLeft");
    lblGrabRight = label("lblGrabRight");
    lblGrabTopLeft = label("lblGrabTopLeft");
    lblGrabTopRight = label("lblGrabTopRight");
    lblGrabBottomLeft = label("lblGrabBottomLeft");
    lblGrabBottomRight = label("lblGrabBottomRight");

    LineDrop = new DropLine(picCanvas);
    LineDrop->setObjectName(QStringLiteral("LineDrop"));
    dragOutline_ = new DragOutline(this);
    dragOutline_->setObjectName(QStringLiteral("DragOutline"));

    canvasMouse_ = new CanvasMouse(*this, picCanvas);
    picCanvas->installEventFilter(canvasMouse_);
    // The canvas hears of the pointer moving over it also with no button held.
    picCanvas->setMouseTracking(true);
}

// Joins one clicker to the window's handlers. The callbacks capture the index by value, so it must
// stay the clicker's number for as long as the label uses them.
void frmMain::WireClicker(int32_t index, ClickerLabel* label) {
    label->setProperty(kClickerIndexProperty, index);
    label->setAcceptDrops(true);
    label->installEventFilter(canvasMouse_);
    label->MouseDown = [this, index](int button, int shift, float x, float y) {
        lblClicker_MouseDown(index, button, shift, x, y);
    };
    // Moves count only while this clicker's drag is armed and the left button is down. The point
    // is turned into screen coordinates because the press was stored in them.
    label->MouseMove = [this, index, label](int buttons, int, float x, float y) {
        if (dragIndex_ == index && (buttons & ui::vbLeftButton))
            ClickerDragMove(label->mapToGlobal(QPointF(x, y)));
    };
    // A left release ends the drag, inside the label or out, and never becomes a click. Another
    // button's release is a click only inside the label.
    label->MouseUp = [this, index, label](int button, int, float x, float y) {
        if (button == ui::vbLeftButton) {
            if (dragIndex_ == index) ClickerDragEnd(label->mapToGlobal(QPointF(x, y)));
        } else if (QRectF(label->rect()).contains(x, y)) {
            lblClicker_Click(index);
        }
    };
}

namespace {

// The page binds the topmost selected picture and caption to their panels; the picture's binding
// also frames it with the sizer, and unbinding takes the sizer away. It outlives the window: after
// the unload the bindings still reach the panels, without a sizer.
class MainWindowPanels final : public document::SelectionPanels {
public:
    void SetImageClip(clsImageClip* clip, bool force) override {
        ToolPanels().SetImageClip(clip, force);
        // The panels are told first, then the frame is drawn round the picture's clicker. A null
        // clip reaches the panels but leaves the sizer as it is.
        if (clip && MainWindowLoaded()) MainWindow().SetSizerToImage(clip->ClickerIndex());
    }
    void ClearImageClip() override {
        ToolPanels().ClearImageClip();
        if (MainWindowLoaded()) MainWindow().RemoveSizer();
    }
    void SetCaption(clsCaption* caption) override { ToolPanels().SetCaption(caption); }
    void ClearCaption() override { ToolPanels().ClearCaption(); }
};

}  // namespace

void frmMain::InstallPanelServices() {
    // Static because the seat is given the object's address, which must stay valid after this call
    // and after the window has gone. A repeated call installs the same object.
    static MainWindowPanels panels;
    document::PanelSeat().Install(&panels);
}

// Both tests read the modifier state stored at the last clicker press, not the keyboard as it is
// now.
bool frmMain::IsShiftDown() const { return (intClickerShift & ui::vbShiftMask) != 0; }
bool frmMain::IsCtrlDown() const { return (intClickerShift & ui::vbCtrlMask) != 0; }

// Records the press, takes the sizer away, changes the selection by button and modifiers, raises
// the element and, for the left button, arms a drag. The returns leave only the traced lambda.
void frmMain::lblClicker_MouseDown(int32_t index, int button, int shift, float x, float y) {
    Traced(QStringLiteral("frmMain.lblClicker_MouseDown"), [&] {
        // While a page is being rendered the press is dropped whole, before any stored state
        // changes.
        if (blnRenderInProgress) return;
        // A drag whose release never came (another window took the pointer) ends here.
        dragIndex_ = 0;
        dragOutline_->hide();
        lngClickerButton = button;
        intClickerShift = shift;
        const ClickerLabel* label = lblClicker(index);
        if (!label) RaiseObjectNotSet();
        // The mouse position is relative to the label, so the label's own place is added to get
        // canvas pixels: a label at x = 120 pressed at 7.4 gives 127.
        lngClickerXPix = RoundToLong(double(label->x()) + x);
        lngClickerYPix = RoundToLong(double(label->y()) + y);
        lngHitClickerIndex = index;
        if (!objCurrentPage) RaiseObjectNotSet();
        clsPageElement* element = objCurrentPage->PageElementByClickerIndex(index);
        // Comes before the selection changes: when the page binds a picture again, SetImageClip
        // puts the frame back, and a later removal would take it off again.
        RemoveSizer();
        // A right press selects the element alone, whatever the modifiers, and arms no drag. The
        // menu handler waits for the release, in lblClicker_Click.
        if (button == ui::vbRightButton) {
            objCurrentPage->UnSelectAll();
            element->SelectIt();
            objCurrentPage->ElementToTopByClickerIndex(index);
            return;
        }
        if (button != ui::vbLeftButton) return;
        if (IsShiftDown() || IsCtrlDown()) {
            // With Shift or Ctrl a press toggles. If A and B are selected, Ctrl on B leaves A
            // alone, and B is neither raised nor made ready to drag.
            if (element->IsSelected()) {
                element->UnSelectIt();
                return;
            }
            element->SelectIt();
        } else {
            objCurrentPage->UnSelectAll();
            element->SelectIt();
        }
        objCurrentPage->ElementToTopByClickerIndex(index);
        // The drag of this clicker: it ends with a drop wherever the button is released.
        dragIndex_ = index;
        // Screen coordinates stay comparable with the points given to ClickerDragMove and
        // ClickerDragEnd, whatever happens to the label's place on the canvas meanwhile.
        dragPressGlobal_ = label->mapToGlobal(QPointF(x, y));
    });
}

// Called at the release, so it goes by the button stored at the press. Only the right button gets
// further, to the handler for a caption or for a picture.
void frmMain::lblClicker_Click(int32_t index) {
    Traced(QStringLiteral("frmMain.lblClicker_Click"), [&] {
        if (blnRenderInProgress || lngClickerButton != ui::vbRightButton) return;
        if (!objCurrentPage) RaiseObjectNotSet();
        if (objCurrentPage->PageElementByClickerIndex(index)->IsCaption())
            CaptionRightClick();
        else
            PictureRightClick();
    });
}

// Stores the button and position even without a page, since picCanvas_Click needs the button. The
// panels are cleared only if something was selected, and after the page has let go of it.
void frmMain::picCanvas_MouseDown(int button, int, float x, float y) {
    Traced(QStringLiteral("frmMain.picCanvas_MouseDown"), [&] {
        lngCanvasButton = button;
        lngCanvasXPix = RoundToLong(x);
        lngCanvasYPix = RoundToLong(y);
        if (!objCurrentPage) return;
        if (objCurrentPage->CountSelected() > 0) {
            objCurrentPage->UnSelectAll();
            document::Panels().ClearCaption();
            document::Panels().ClearImageClip();
        }
    });
}

// The click carries no button of its own; it relies on picCanvas_MouseDown having stored one just
// before.
void frmMain::picCanvas_Click() {
    if (lngCanvasButton == ui::vbLeftButton)
        CanvasLeftClick();
    else if (lngCanvasButton == ui::vbRightButton)
        CanvasRightClick();
}

void frmMain::CanvasLeftClick() {}

// Lifts a cursor clip that is still in force once the pointer is back over the bare canvas.
void frmMain::picCanvas_MouseMove() {
    if (modUtilities::CursorClipping) modUtilities::ReleaseCursorClip();
}

// With nothing selected neither panel has an element to show, so both bindings are cleared after
// the page's own selection.
void frmMain::PageUnSelectAll() {
    Traced(QStringLiteral("frmMain.PageUnSelectAll"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        objCurrentPage->UnSelectAll();
        document::Panels().ClearCaption();
        document::Panels().ClearImageClip();
    });
}

// Starts from an empty selection, so that captions selected earlier drop out. The caption panel is
// therefore cleared, while the picture panel is refreshed from the new selection.
void frmMain::PageSelectPictures() {
    Traced(QStringLiteral("frmMain.PageSelectPictures"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        objCurrentPage->UnSelectAll();
        objCurrentPage->SelectPictures();
        document::Panels().ClearCaption();
        objCurrentPage->RefreshPictureTab();
    });
}

// The mirror of PageSelectPictures: the picture panel is cleared, which also removes the sizer,
// and the caption panel is refreshed.
void frmMain::PageSelectCaptions() {
    Traced(QStringLiteral("frmMain.PageSelectCaptions"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        objCurrentPage->UnSelectAll();
        objCurrentPage->SelectCaptions();
        document::Panels().ClearImageClip();
        objCurrentPage->RefreshCaptionTab();
    });
}

// Needs no clearing first, as the old selection is part of the new one. Both panels are refreshed
// because either kind may now be selected.
void frmMain::PageSelectAll() {
    Traced(QStringLiteral("frmMain.PageSelectAll"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        objCurrentPage->SelectAll();
        objCurrentPage->RefreshCaptionTab();
        objCurrentPage->RefreshPictureTab();
    });
}

// Applies the settings to what is already on the canvas. The sizer takes the chosen colour in both
// modes; the selector shapes take it only without the pulse, since the timer would soon paint over
// it.
void frmMain::SetSelectOption() {
    Traced(QStringLiteral("frmMain.SetSelectOption"), [&] {
        const clsUniqueInfo& settings = Settings_();
        const bool pulse = settings.SelectAnim();
        TimerColorCycle->LetEnabled(pulse);
        const int r = settings.SelectRed(), g = settings.SelectGreen(), b = settings.SelectBlue();
        if (imageSizer_) imageSizer_->LetColor(int32_t(gdi::RGB(r, g, b)));
        if (!pulse)
            for (int32_t i = 1; i <= lngClickerCount; ++i) shpSelector(i)->LetBorderColor(QColor(r, g, b));
    });
}

// Moves the grey level up and down between 0 and 255 in steps of 32. Rising from 0 it goes 32, 64
// and so on to 224, then 256 is cut to 255; falling it goes 223 down to 31, then -1 becomes 0. A
// full cycle takes 16 ticks.
void frmMain::TimerColorCycle_Timer() {
    Traced(QStringLiteral("frmMain.TimerColorCycle_Timer"), [&] {
        if (pulseFalling_) {
            pulseLevel_ -= 32;
            if (pulseLevel_ <= 0) {
                pulseLevel_ = 0;
                pulseFalling_ = false;
            }
        } else {
            pulseLevel_ += 32;
            if (pulseLevel_ >= 255) {
                pulseLevel_ = 255;
                pulseFalling_ = true;
            }
        }
        const QColor grey(pulseLevel_, pulseLevel_, pulseLevel_);
        // Clicker numbers start at 1. Those not in use are skipped, so a tick touches only the
        // shapes of clickers on the page.
        for (int32_t i = 1; i <= lngClickerCount; ++i)
            if (blnClickerInUse[size_t(i)]) shpSelector(i)->LetBorderColor(grey);
    });
}

}  // namespace mainwin
