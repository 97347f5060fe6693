#pragma once
// The program's keyboard shortcuts: one key table and one character table that the main window
// and the tool window share, and the fourteen actions they run on the current page, the tool
// window's tabs and the print preview. Each action does nothing while the program is minimised.
// The module keeps no state.

#include <QString>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QWidget;

namespace modKeyboard {

// Windows key codes and characters of the shortcuts.
inline constexpr int32_t vbKeyDelete = 46, vbKeyF2 = 113, vbKeyF3 = 114, vbKeyF4 = 115, vbKeyF5 = 116,
                         vbKeyF6 = 117, vbKeyF7 = 118, vbKeyF8 = 119, vbKeyF12 = 123;

// The actions.
void DeleteSelected();
void ShowAlbumTab();
void ShowPageTab();
void ShowPictureTab();
void ShowCaptionTab();
void ShowAlignTab();
void ShowFXTab();
void ShowPrintingTab();
void ShowPreview();
void UnSelectAll();
void SelectAll();
void SelectCaptions();
void SelectPictures();
void CaptionsToTop();
// The caption panel's to-top steps, for a window without that panel.
void CaptionsToTopHere();

// The key table: the action of the first key code that matches (Delete, F2 to F8, F12).
void KeyDown(int32_t keyCode);
// The character table: Esc 27, Ctrl+A 1, Ctrl+D 4, Ctrl+K 11, Ctrl+P 16, Ctrl+T 20.
void KeyPress(int32_t character);

// The Windows key code of a key (0 for a key the program has no code for), the shift state
// (1 Shift, 2 Ctrl, 4 Alt) and the character it types (control characters for Ctrl with a
// letter, 27 for Esc, 0 for none).
int32_t KeyCodeOf(const QKeyEvent* e);
int32_t ShiftOf(const QKeyEvent* e);
int32_t CharacterOf(const QKeyEvent* e);
// True when a text box of the window has the keyboard focus.
bool TextBoxHasFocus(const QWidget* window);

// Lets the window's two key handlers see every key pressed in it before its controls do,
// without taking the key from them. While a text box has the focus only the function keys
// reach the handlers; F1 (help) reaches none. The filter lives as long as the window.
void InstallKeyPreview(QWidget* window, std::function<void(int32_t keyCode, int32_t shift)> keyDown,
                       std::function<void(int32_t character)> keyPress);

}  // namespace modKeyboard
