/*
 * Turns key presses in a window into the program's commands. InstallKeyPreview puts a filter on
 * the window that sees a key before the focused control does, leaves typing in text boxes alone,
 * and hands the rest to two callbacks as a key code with modifiers and as a character. KeyDown and
 * KeyPress map such codes and characters to commands. The commands do nothing while the program is
 * minimised, and those that act on the page also need the main window to be loaded.
 */
#include "src/mainwin/modKeyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

#include "src/controls/frmImage.h"
#include "src/document/PageHost.h"
#include "src/document/clsPage.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/frmMain.h"

namespace modKeyboard {

namespace {

// The image window knows whether the program is minimised; while it isn't loaded, the program
// counts as not minimised.
bool AppIsMinimized() { return controls::ImageWindowLoaded() && controls::ImageWindow().AppIsMinimized(); }

// The main window when the program is not minimised and the window is loaded; else null.
mainwin::frmMain* MainWindowToActOn() {
    if (AppIsMinimized() || !mainwin::MainWindowLoaded()) return nullptr;
    return &mainwin::MainWindow();
}

// Takes the tab command as a pointer to member, so that one minimised test covers the tab keys. It
// does not ask for a loaded main window.
void ToTab(void (mainwin::ToolWindowPanels::*tab)(bool)) {
    if (AppIsMinimized()) return;
    (mainwin::ToolPanels().*tab)(true);
}

// The page's selection commands, with the picture and caption panels following the selection.
void PageUnSelectAll(clsPage& page) {
    // The page lets go of its elements first, then the panels drop their bindings.
    page.UnSelectAll();
    document::SelectionPanels& panels = document::Panels();
    panels.ClearCaption();
    panels.ClearImageClip();
}
void PageSelectPictures(clsPage& page) {
    // Clearing first keeps captions selected earlier out of the result, so the caption panel can
    // be emptied without asking the page.
    page.UnSelectAll();
    page.SelectPictures();
    document::Panels().ClearCaption();
    page.RefreshPictureTab();
}
void PageSelectCaptions(clsPage& page) {
    page.UnSelectAll();
    page.SelectCaptions();
    document::Panels().ClearImageClip();
    page.RefreshCaptionTab();
}
void PageSelectAll(clsPage& page) {
    page.SelectAll();
    page.RefreshCaptionTab();
    page.RefreshPictureTab();
}

template <class F>
void OnCurrentPage(F&& command) {
    // With no window to act on, or no current page, the command is silently skipped; a key press
    // at such a moment is no error.
    mainwin::frmMain* main = MainWindowToActOn();
    if (main && main->CurrentPage()) command(*main->CurrentPage());
}

// Shows a window's key presses to its two handlers first.
class KeyPreview : public QObject {
public:
    // The window is the Qt parent and deletes the filter. It is also kept as a plain pointer, to
    // tell whether the focus lies in this window.
    KeyPreview(QWidget* window, std::function<void(int32_t, int32_t)> keyDown,
               std::function<void(int32_t)> keyPress)
        : QObject(window), window_(window), keyDown_(std::move(keyDown)), keyPress_(std::move(keyPress)) {}

protected:
    // Returns false on every path, so the focused control still gets the key after the callbacks
    // have run. Ctrl+A outside a text box gives keyDown(65, 2), then keyPress(1).
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* e = static_cast<QKeyEvent*>(event);
        // F1 is passed on without reaching either callback.
        if (e->key() == Qt::Key_F1) return false;
        const bool functionKey = e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F35;
        // Keys typed into a text box are the box's; only the function keys act from there.
        if (TextBoxHasFocus(window_) && !functionKey) return false;
        keyDown_(KeyCodeOf(e), ShiftOf(e));
        if (!functionKey) {
            // Zero stands for a key that types nothing, such as Shift alone, and gives no keyPress
            // call. Function keys don't get this far.
            const int32_t character = CharacterOf(e);
            if (character != 0) keyPress_(character);
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void(int32_t, int32_t)> keyDown_;
    std::function<void(int32_t)> keyPress_;
};

}  // namespace

void DeleteSelected() {
    if (mainwin::frmMain* main = MainWindowToActOn()) main->DeleteAllSelected();
}
void ShowAlbumTab() { ToTab(&mainwin::ToolWindowPanels::ToAlbumTab); }
void ShowPageTab() { ToTab(&mainwin::ToolWindowPanels::ToPageTab); }
void ShowPictureTab() { ToTab(&mainwin::ToolWindowPanels::ToPictureTab); }
void ShowCaptionTab() { ToTab(&mainwin::ToolWindowPanels::ToCaptionTab); }
void ShowAlignTab() { ToTab(&mainwin::ToolWindowPanels::ToAlignTab); }
void ShowFXTab() { ToTab(&mainwin::ToolWindowPanels::ToFXTab); }
void ShowPrintingTab() { ToTab(&mainwin::ToolWindowPanels::ToPrintingTab); }
void ShowPreview() {
    if (AppIsMinimized()) return;
    mainwin::Dialogs().ShowPreview();
}
void UnSelectAll() { OnCurrentPage(PageUnSelectAll); }
void SelectAll() { OnCurrentPage(PageSelectAll); }
void SelectCaptions() { OnCurrentPage(PageSelectCaptions); }
void SelectPictures() { OnCurrentPage(PageSelectPictures); }
void CaptionsToTop() {
    if (AppIsMinimized()) return;
    // The caption panel's to-top command; without that panel, the same steps here: restack,
    // repaint, and both panels follow the page.
    if (mainwin::ToolWindowSeat().Installed()) {
        mainwin::ToolPanels().ToTop();
        return;
    }
    CaptionsToTopHere();
}

// Restacks before rendering, so the picture on screen has the new order, and refreshes the panels
// last. Without a window or a page it does nothing.
void CaptionsToTopHere() {
    mainwin::frmMain* main = MainWindowToActOn();
    if (!main || !main->CurrentPage()) return;
    main->CaptionsToTop();
    main->RenderPage();
    main->CurrentPage()->RefreshCaptionTab();
    main->CurrentPage()->RefreshPictureTab();
}

// Looks at the key code alone, so modifiers make no difference here. Codes not listed are ignored.
void KeyDown(int32_t keyCode) {
    switch (keyCode) {
        case vbKeyDelete:
            DeleteSelected();
            break;
        case vbKeyF2:
            ShowAlbumTab();
            break;
        case vbKeyF3:
            ShowPageTab();
            break;
        case vbKeyF4:
            ShowPictureTab();
            break;
        case vbKeyF5:
            ShowCaptionTab();
            break;
        case vbKeyF6:
            ShowAlignTab();
            break;
        case vbKeyF7:
            ShowFXTab();
            break;
        case vbKeyF8:
            ShowPrintingTab();
            break;
        case vbKeyF12:
            ShowPreview();
            break;
        default:
            break;
    }
}

// Control characters are the letter's place in the alphabet, as CharacterOf builds them: 1 is
// Ctrl+A, 4 Ctrl+D, 11 Ctrl+K, 16 Ctrl+P and 20 Ctrl+T. 27 is Escape, which clears the selection
// just as Ctrl+D does.
void KeyPress(int32_t character) {
    if (character == 27) UnSelectAll();
    if (character == 1) SelectAll();
    if (character == 4) UnSelectAll();
    if (character == 11) SelectCaptions();
    if (character == 16) SelectPictures();
    if (character == 20) CaptionsToTop();
}

// Maps Qt's keys to the codes KeyDown expects: F5 becomes 112 + 4 = 116, and letters and digits
// get their ASCII codes, the letters in upper case whatever Shift says. Any other key gives 0,
// which KeyDown ignores.
int32_t KeyCodeOf(const QKeyEvent* e) {
    const int key = e->key();
    if (key == Qt::Key_Delete) return vbKeyDelete;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + (key - Qt::Key_0);
    if (key == Qt::Key_Escape) return 27;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return 13;
    return 0;
}

// The modifiers are separate bits, so they add up: Shift with Ctrl gives 3.
int32_t ShiftOf(const QKeyEvent* e) {
    int32_t shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (e->modifiers() & Qt::ControlModifier) shift |= 2;
    if (e->modifiers() & Qt::AltModifier) shift |= 4;
    return shift;
}

// Escape and Ctrl with a letter are worked out from the key, without relying on the event's text:
// Ctrl+K gives 11. Otherwise it is the first UTF-16 unit of the text, or 0 if there is none.
int32_t CharacterOf(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) return 27;
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return e->key() - Qt::Key_A + 1;
    const QString text = e->text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

bool TextBoxHasFocus(const QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    // A focus in another window, or none at all, does not hold back this window's keys.
    if (!focus || focus->window() != window) return false;
    // Any control that takes typed text says so by taking input-method text (an editable combo
    // box, a spin box, a line or text edit); read-only text boxes count too, for their own
    // selection keys.
    return focus->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<QLineEdit*>(focus) ||
           qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
           qobject_cast<QAbstractSpinBox*>(focus);
}

void InstallKeyPreview(QWidget* window, std::function<void(int32_t keyCode, int32_t shift)> keyDown,
                       std::function<void(int32_t character)> keyPress) {
    // The window system window exists from now on, so that its keys can be watched.
    (void)window->winId();
    // The filter sits on the QWindow, which gets a key before Qt hands it to the focused widget.
    // Without the winId call above, windowHandle could be null here.
    window->windowHandle()->installEventFilter(
        new KeyPreview(window, std::move(keyDown), std::move(keyPress)));
}

}  // namespace modKeyboard
