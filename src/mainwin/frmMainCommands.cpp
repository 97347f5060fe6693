// The main window's page commands: deleting the page shown or the blank pages, inserting pages,
// deleting the selected elements, restacking the captions, the locked-page overlay's offer to
// unlock, and the two key handlers that route the keyboard shortcuts.

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/InputBox.h"
#include "platform/ui/MessageService.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/frmMain.h"
#include "src/mainwin/modKeyboard.h"
#include "src/settings/clsUniqueInfo.h"

namespace mainwin {

namespace {

const QString kExplanation = QStringLiteral("Tessaly Explanation");

clsAlbum& Album() { return document::CurrentAlbumOrRaise(); }

// Raises the object-not-set error when the settings object is absent, so callers can use the
// reference without a check of their own.
clsUniqueInfo& UniqueInfo() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet();
    return *Settings::UniqueInfo;
}

// The three commands that change the number of pages call this once the page shown or the tab
// strip is up to date again. Deleting elements leaves the page count alone and does not call it.
void NotifyAlbumChange() { ToolPanels().NotifyAlbumChange(); }

// A left click on the locked-page overlay (press and release over it) is the overlay's click.
class OverlayClick : public QObject {
public:
    // The overlay is the QObject parent, so the filter is destroyed together with the label. The
    // window is only borrowed and must outlive the filter.
    OverlayClick(QLabel* overlay, frmMain* window) : QObject(overlay), window_(window) {}

protected:
    // Returning true keeps an event from the label. Presses of other buttons, and releases that
    // follow no left press, pass through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* overlay = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress) {
            // Each press overwrites the state: a right press while the left button is held clears
            // it, and the left release that follows is then no click.
            pressed_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
            return pressed_;
        }
        if (event->type() == QEvent::MouseButtonRelease && pressed_) {
            // Reset before the handler runs, so no press is pending while its question is on
            // screen. A release outside the overlay resets it too, without a click.
            pressed_ = false;
            const auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton && overlay->rect().contains(e->position().toPoint()))
                window_->lblLocked_Click();
            return true;
        }
        return false;
    }

private:
    frmMain* window_;
    bool pressed_ = false;
};

}  // namespace

// Called before a page or its elements are deleted, so that the panels do not go on showing a clip
// or caption that is about to go.
void frmMain::ClearPanels() {
    document::SelectionPanels& panels = document::Panels();
    panels.ClearImageClip();
    panels.ClearCaption();
}

void frmMain::InstallPageCommands() {
    lblLocked->installEventFilter(new OverlayClick(lblLocked, this));
    modKeyboard::InstallKeyPreview(
        this, [this](int32_t code, int32_t shift) { Form_KeyDown(code, shift); },
        [this](int32_t character) { Form_KeyPress(character); });
}

void frmMain::ActivateAfterOperation() {
    show();
    raise();
    activateWindow();
}

void frmMain::DeleteCurrentPage() {
    Traced(QStringLiteral("frmMain.DeleteCurrentPage"), [&] {
        clsAlbum& album = Album();
        // With at least two pages here, one always remains to be shown after the deletion.
        if (album.PageCount() <= 1) {
            ui::MsgBox(QStringLiteral("You may not delete the only Page in an Album."),
                       ui::vbOKOnly | ui::vbSystemModal, kExplanation);
            return;
        }
        // The ways out come before StartOperation, so a refusal or a cancel leaves no progress
        // operation open.
        if (!controls::frmConfirm::ConfirmDeletePage()) return;
        if (!objCurrentPage) RaiseObjectNotSet();
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        // Read while the page still exists and still counts in PageCount. Of 5 pages, deleting
        // page 3 shows page 3 again, formerly page 4; deleting page 5 shows page 4.
        const int32_t current = objCurrentPage->Ordinal();
        progress.SetMessage(QStringLiteral("Deleting Page ") + QString::number(current));
        // The page that follows the deleted one takes its ordinal; the last page has none after it.
        const int32_t next = current == album.PageCount() ? current - 1 : current;
        // The page leaves the canvas and the panels before its object goes with its rows.
        ClearPanels();
        LeaveCurrentPage();
        album.DeletePageAtOrdinal(current);
        progress.SetMessage(QStringLiteral("Loading Page ") + QString::number(next));
        SetPagePlus(next);
        NotifyAlbumChange();
        progress.EndOperation();
        ActivateAfterOperation();
    });
}

// Blank means without any page element. There is no confirmation, and an album of one page is left
// alone even if that page is blank.
void frmMain::DeleteBlankPages() {
    Traced(QStringLiteral("frmMain.DeleteBlankPages"), [&] {
        clsAlbum& album = Album();
        if (album.PageCount() < 2) return;
        std::vector<int32_t> blank;
        // Counting down lists the highest ordinal first, which both later steps rely on. With
        // pages 2 and 4 blank the list is 4, 2; deleting 2 first would turn page 4 into page 3,
        // and the wrong page would go. With all 3 pages blank the list is 3, 2, 1, and pop_back
        // drops page 1.
        for (int32_t i = album.PageCount(); i >= 1; --i)
            if (album.PageByOrdinal(i)->PageElementCount() == 0) blank.push_back(i);
        if (blank.empty()) return;
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        progress.SetMessage(QStringLiteral("Deleting Blank Pages"));
        // The page shown may be among them: it leaves the canvas and the panels first.
        ClearPanels();
        LeaveCurrentPage();
        // Every page blank: page 1 stays, so that the album keeps a page.
        if (int32_t(blank.size()) == album.PageCount()) blank.pop_back();
        // Highest ordinal first, so that the lower ones stay where they were listed.
        for (const int32_t ordinal : blank) album.DeletePageAtOrdinal(ordinal);
        progress.SetMessage(QStringLiteral("Loading Page 1"));
        // Page 1 exists whichever pages went. It is loaded even when the page shown before was not
        // blank.
        SetPagePlus(1);
        NotifyAlbumChange();
        progress.EndOperation();
        ActivateAfterOperation();
    });
}

void frmMain::AddNewPages(int32_t lngStartOrdinal, int32_t lngHowMany) {
    Traced(QStringLiteral("frmMain.AddNewPages"), [&] {
        clsAlbum& album = Album();
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        for (int32_t i = 1; i <= lngHowMany; ++i) {
            progress.SetMessage(QStringLiteral("Adding New Page ") + QString::number(lngStartOrdinal));
            // The ordinal stays the same on each pass: a start of 3 and a count of 2 insert at 3
            // twice.
            album.AddPageAtOrdinal(lngStartOrdinal);
        }
        // Going to the new page loads the first ordinal inserted. Otherwise the current page
        // stays, and only the tab strip is sized and filled again for the new page count.
        if (UniqueInfo().GoToNewPage()) {
            SetPagePlus(lngStartOrdinal);
        } else {
            SizeTabStrip();
            FillTabStrip();
        }
        NotifyAlbumChange();
        progress.EndOperation();
        ActivateAfterOperation();
    });
}

void frmMain::DeleteAllSelected() {
    Traced(QStringLiteral("frmMain.DeleteAllSelected"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        const int32_t selected = objCurrentPage->CountSelected();
        if (selected == 0) return;
        // The question appears only when the setting asks for it and two or more elements are
        // selected; a single element goes at once.
        if (UniqueInfo().ConfMultiDel() && selected >= 2 && !controls::frmConfirm::ConfirmMultiDelete())
            return;
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        progress.SetMessage(QStringLiteral("Deleting Marked Page Elements."));
        ClearPanels();
        objCurrentPage->DeleteSelectedElements();
        // The page itself stays current, so it is drawn again rather than loaded anew.
        RenderPage();
        progress.EndOperation();
        ActivateAfterOperation();
    });
}

void frmMain::CaptionsToTop() {
    Traced(QStringLiteral("frmMain.CaptionsToTop"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        objCurrentPage->CaptionsToTop();
    });
}

void frmMain::lblLocked_Click() {
    Traced(QStringLiteral("frmMain.lblLocked_Click"), [&] {
        ui::Beep();
        const int answer = ui::MsgBox(QStringLiteral("This Page is Locked. Would you like to unlock it?"),
                                      ui::vbYesNo | ui::vbSystemModal, kExplanation);
        if (answer == ui::vbYes) UnlockPage();
    });
}

// The cursor clip is released first on every key, even one that turns out to be no shortcut. The
// shift state passed in is not used.
void frmMain::Form_KeyDown(int32_t KeyCode, int32_t) {
    Traced(QStringLiteral("frmMain.Form_KeyDown"), [&] {
        modUtilities::ReleaseCursorClip();
        modKeyboard::KeyDown(KeyCode);
    });
}

void frmMain::Form_KeyPress(int32_t KeyAscii) {
    Traced(QStringLiteral("frmMain.Form_KeyPress"), [&] {
        modUtilities::ReleaseCursorClip();
        modKeyboard::KeyPress(KeyAscii);
    });
}

}  // namespace mainwin
