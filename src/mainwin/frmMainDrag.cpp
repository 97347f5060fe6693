// The main window's element drag and drop: a clicker held with the left button follows the
// pointer as an outline and is dropped where the button is released. Dropped on the canvas or on
// a clicker, the pressed element moves by the pointer's travel in whole printer twips; dropped on
// a page-number tab, the selected elements move to that page. Picture files dropped from a file
// manager onto the canvas or an element go to the picture adding at the pointer.

#include <QCoreApplication>
#include <vector>

#include "platform/ui/MessageService.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/frmConfirm.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/PageTransaction.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/DragMarks.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/PageTabStrip.h"
#include "src/mainwin/frmMain.h"
#include "src/settings/clsUniqueInfo.h"

namespace mainwin {

namespace {

using modCommon::RoundToLong;

// A dragged clicker must carry this Tag for the canvas, clicker and tab drop handlers to act on
// it; a drop from a clicker with another Tag is ignored without a message.
const QString kTargetLabel = QStringLiteral("TargetLabel");

// Gives the settings as a reference, raising the object-not-set error when none are loaded, so
// callers need no null check of their own.
clsUniqueInfo& Settings_() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet();
    return *Settings::UniqueInfo;
}

void Explain(const QString& text) {
    ui::MsgBox(text, ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
}

}  // namespace

// Places the outline for the current pointer position. The travel is measured from the press
// point, not from the previous move, so rounding to whole pixels does not add up over a long drag.
// The clicker itself stays where it is until the drop is handled.
void frmMain::ClickerDragMove(QPointF globalPos) {
    const ClickerLabel* label = lblClicker(dragIndex_);
    if (!label) return;
    const QPoint travel = (globalPos - dragPressGlobal_).toPoint();
    // The outline is positioned in window coordinates, so the clicker's corner is mapped up to the
    // window first. With a corner at (200, 150) and a travel of (30, -10), the outline goes to
    // (230, 140).
    const QPoint origin = label->mapTo(this, QPoint(0, 0));
    dragOutline_->setGeometry(QRect(origin + travel, label->size()));
    if (!dragOutline_->isVisible()) dragOutline_->show();
    dragOutline_->raise();
}

void frmMain::ClickerDragEnd(QPointF globalPos) {
    const int32_t source = dragIndex_;
    // The index is copied and cleared before the drop is handled, because a handler may show a
    // message or confirmation box, and the drag must already be over by then.
    dragIndex_ = 0;
    // Hidden before the lookup below: childAt passes over hidden widgets, so it finds the control
    // under the outline and not the outline.
    dragOutline_->hide();
    // The drop goes to the control under the pointer; outside the window nothing takes it.
    const QPointF at = mapFromGlobal(globalPos);
    if (!rect().contains(at.toPoint())) return;
    QWidget* target = childAt(at.toPoint());
    if (!target) return;
    const QPointF local = target->mapFromGlobal(globalPos);
    if (target == picCanvas) {
        picCanvas_DragDrop(source, float(local.x()), float(local.y()));
    } else if (target == SSPage) {
        // The tab strip handler takes twips, while the canvas and clicker handlers take pixels. At
        // 15 twips per pixel, a drop 200 pixels into the strip is passed on as 3000.
        const double twipsX = ui::Screen().TwipsPerPixelX, twipsY = ui::Screen().TwipsPerPixelY;
        SSPage_DragDrop(source, float(local.x() * twipsX), float(local.y() * twipsY));
    } else if (auto* clicker = dynamic_cast<ClickerLabel*>(target)) {
        // The handler wants the clicker's index, which counts from 1, so the widget found is
        // searched for among the clickers in use. After a short drag this can be the dragged
        // clicker itself, since it has not moved.
        for (int32_t i = 1; i <= lngClickerCount; ++i)
            if (lblClicker(i) == clicker) {
                lblClicker_DragDrop(i, source, float(local.x()), float(local.y()));
                break;
            }
    }
    // Any other control takes the drop and does nothing with it.
}

void frmMain::picCanvas_DragDrop(int32_t sourceIndex, float x, float y) {
    Traced(QStringLiteral("frmMain.picCanvas_DragDrop"), [&] {
        const ClickerLabel* source = lblClicker(sourceIndex);
        if (!source || source->Tag != kTargetLabel) return;
        // The drop point is left in these two members, which DropPageElement reads; it takes no
        // arguments, so both must be set before the call.
        lngDropXPix = RoundToLong(x);
        lngDropYPix = RoundToLong(y);
        DropPageElement();
    });
}

void frmMain::lblClicker_DragDrop(int32_t index, int32_t sourceIndex, float x, float y) {
    Traced(QStringLiteral("frmMain.lblClicker_DragDrop"), [&] {
        const ClickerLabel* source = lblClicker(sourceIndex);
        if (!source || source->Tag != kTargetLabel) return;
        const ClickerLabel* target = lblClicker(index);
        if (!target) RaiseObjectNotSet();
        // The pointer position is relative to the target clicker, so the clicker's own position is
        // added to get the same coordinates a canvas drop gives. A pointer 15 pixels into a
        // clicker at x 120 is a drop at 135.
        lngDropXPix = RoundToLong(double(target->x()) + x);
        lngDropYPix = RoundToLong(double(target->y()) + y);
        DropPageElement();
    });
}

// Moves the pressed element by the distance between the press point and the drop point, both in
// pixels, then repaints and brings the tool panels up to date. The element is the one at
// lngHitClickerIndex, so that index and the press point must still be those of the press.
void frmMain::DropPageElement() {
    Traced(QStringLiteral("frmMain.DropPageElement"), [&] {
        if (!objCurrentPage || !objCurrentSize) RaiseObjectNotSet();
        const double px = objCurrentSize->ScrPixPerPrnTwipX();
        const double py = objCurrentSize->ScrPixPerPrnTwipY();
        // Dividing pixels by pixels per twip gives twips. At 0.05 pixels per twip, a travel of 30
        // pixels is 600 twips, so an element whose left edge is at 1440 goes to 2040. The travel
        // stays a double until it is added to the position, and only the sum is rounded.
        const double dx = double(lngDropXPix - lngClickerXPix) / px;
        const double dy = double(lngDropYPix - lngClickerYPix) / py;
        const clsPageElement* element = objCurrentPage->PageElementByClickerIndex(lngHitClickerIndex);
        const bool isCaption = element->IsCaption(), isPicture = element->IsPicture();
        // A drop at the press point leaves the position alone, but the page is still repainted and
        // the tabs are still refreshed.
        if (dx != 0 || dy != 0) {
            objCurrentPage->ElementToXYByClickerIndex(lngHitClickerIndex, RoundToLong(element->PELeft() + dx),
                                                      RoundToLong(element->PETop() + dy));
        }
        RenderPage();
        if (Settings_().AutoTab()) {
            ToolWindowPanels& panels = ToolPanels();
            const QString tab = panels.CurrentTab();
            if (isCaption) {
                // An open Align tab is kept, so that the user can go on aligning after a drag; for
                // a picture the FX tab is kept as well.
                if (tab != QStringLiteral("Align")) panels.ToCaptionTab(false);
            } else if (isPicture) {
                if (tab != QStringLiteral("Align") && tab != QStringLiteral("FX")) panels.ToPictureTab(false);
            }
        }
        objCurrentPage->RefreshCaptionTab();
        objCurrentPage->RefreshPictureTab();
    });
}

void frmMain::SSPage_DragDrop(int32_t sourceIndex, float x, float) {
    Traced(QStringLiteral("frmMain.SSPage_DragDrop"), [&] {
        const ClickerLabel* source = lblClicker(sourceIndex);
        if (!source || source->Tag != kTargetLabel) return;
        if (!objCurrentPage) RaiseObjectNotSet();
        const int32_t t = TabIndexAt(x);
        const int32_t n = SSPage->Tabs();
        // Only indexes 2 to n - 3 stand for pages; a drop on the tabs at either end is ignored.
        // With 14 tabs, indexes 2 to 11 are accepted.
        if (t < 2 || t > n - 3) return;
        // Index 2 is the first page shown in the strip. If that is page 11, a drop on index 4
        // means page 13.
        const int32_t target = lngFirstTabPage + t - 2;
        if (target == objCurrentPage->Ordinal()) {
            ShowSamePageMessage();
            return;
        }
        if (Settings_().ConfirmElMove() && !controls::frmConfirm::ConfirmMoveItems(target)) return;
        const double T = ui::Screen().TwipsPerPixelX;
        // Draws a line from the press point to the strip while the elements move. The drop
        // position arrives in twips and is turned back into pixels here.
        LineDrop->SetLine(QPointF(lngClickerXPix, lngClickerYPix), QPointF(x / T, 0));
        LineDrop->raise();
        LineDrop->show();
        MoveSelectedToPage(target);
        LineDrop->hide();
        RenderPage();
        document::Panels().ClearCaption();
        document::Panels().ClearImageClip();
    });
}

void frmMain::MoveSelectedToPage(int32_t lngTargetPageOrdinal) {
    Traced(QStringLiteral("frmMain.MoveSelectedToPage"), [&] {
        clsAlbum& album = document::CurrentAlbumOrRaise();
        if (!objCurrentPage) RaiseObjectNotSet();
        int32_t ordinal = lngTargetPageOrdinal;
        // An ordinal outside the album is brought to the nearest end, before the comparison with
        // the current page, so a clamped ordinal is also caught if it is the current page.
        if (ordinal < 1) ordinal = 1;
        if (ordinal > album.PageCount()) ordinal = album.PageCount();
        if (ordinal == objCurrentPage->Ordinal()) {
            ShowSamePageMessage();
            return;
        }
        // The selected IDs are collected before anything moves, because detaching elements changes
        // the page being read. The entries used run from 1 to count, not from 0.
        std::vector<int32_t> ids;
        const int32_t count = objCurrentPage->SelectedIDArray(ids);
        if (count == 0) {
            Explain(QStringLiteral("There were no Selected Page Elements to move."));
            return;
        }
        clsPage* target = album.PageByOrdinal(ordinal);
        // The elements that leave this page are let go of by the panels bound to them first.
        ClearPanels();
        int32_t pictures = target->CountPictures();
        int32_t refused = 0;
        for (int32_t i = 1; i <= count; ++i) {
            const clsPageElement* element = objCurrentPage->PageElementByID(ids[size_t(i)]);
            if (!element) RaiseObjectNotSet();
            if (element->IsPicture()) {
                ++pictures;
                // Captions do not count towards the limit. With a limit of 10 and 9 pictures on
                // the target, moving three pictures brings the counter to 10, 11 and 12: the first
                // moves, the other two are refused and stay on this page, still counted for the
                // message below.
                if (pictures > lngMaxPicturesPerPage) {
                    ++refused;
                    continue;
                }
            }
            // The element leaves this page and joins the target together or not at all.
            document::PageTransaction transaction;
            objCurrentPage->DetachPageElement(ids[size_t(i)]);
            target->AppendPageElement(ids[size_t(i)]);
            // Each element has its own transaction, so a failure part way through the list does
            // not undo the elements already committed.
            transaction.Commit();
        }
        if (refused > 0)
            Explain(QStringLiteral("There is a limit of ") + QString::number(lngMaxPicturesPerPage) +
                    QStringLiteral(" Pictures per page. Page ") + QString::number(ordinal) +
                    QStringLiteral(" has reached that limit. As a result, ") + QString::number(refused) +
                    QStringLiteral(" Pictures were not moved to that page."));
    });
}

void frmMain::picCanvas_OLEDragDrop(const QStringList& files, float x, float y) {
    Traced(QStringLiteral("frmMain.picCanvas_OLEDragDrop"), [&] {
        DragDropAddPictures(files, RoundToLong(x), RoundToLong(y));
        if (Settings_().AutoTab()) ToolPanels().ToPictureTab(false);
    });
}

void frmMain::lblClicker_OLEDragDrop(int32_t index, const QStringList& files, float x, float y) {
    Traced(QStringLiteral("frmMain.lblClicker_OLEDragDrop"), [&] {
        const ClickerLabel* label = lblClicker(index);
        if (!label) RaiseObjectNotSet();
        // The clicker's position is added to the pointer's, so files dropped on an element arrive
        // with the same kind of coordinates as files dropped on the bare canvas.
        DragDropAddPictures(files, RoundToLong(double(label->x()) + x), RoundToLong(double(label->y()) + y));
        if (Settings_().AutoTab()) ToolPanels().ToPictureTab(false);
    });
}

}  // namespace mainwin
