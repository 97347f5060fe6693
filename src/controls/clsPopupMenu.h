#pragma once
// A skinned popup menu: one column of text items in a borderless window over a frame composed
// once from the style's skin pictures. It opens at a screen point inside the work area,
// highlights the item under the mouse, reports the chosen item by its text through ItemClick and
// hides itself when another window comes to the foreground, without telling anyone. No keys, no
// submenus, no disabled items. Its owner (the page window) makes it, builds it once and keeps it
// for its own life; the menu owns its window and its items, never its style.

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QFont;
class QWindow;
class clsPopupItem;
class clsPopupStyle;
class frmPopupMenu;

class clsPopupMenu {
public:
    clsPopupMenu();
    ~clsPopupMenu();
    clsPopupMenu(const clsPopupMenu&) = delete;
    clsPopupMenu& operator=(const clsPopupMenu&) = delete;

    // Binds the style: the window takes its item font and its normal back colour.
    void SetStyle(clsPopupStyle* objPassedStyle);
    // Sizes the menu to its items and composes its frame (skinned when the style uses pictures).
    void Layout();
    // Empties the menu and records its parent menu (null: a top-level menu).
    void SetParent(clsPopupMenu* objPassedParent);
    // Appends an item; an empty text makes a separator.
    void AppendItem(const QString& strPassedText);
    // Shows the menu at the screen point, moved inside the work area's right and bottom edges.
    void Popup(int32_t XPix, int32_t YPix);
    // Highlights item lngSelectIndex (nothing when it is highlighted already).
    void SelectItem(int32_t lngSelectIndex);
    // Removes the highlight; with blnDoDisplay the drawing is cleared of the strip too.
    void ClearSelect(bool blnDoDisplay);
    clsPopupStyle* MyStyle() const { return style_; }
    // Hides the menu and raises ItemClick with the item's text.
    void DoItemClick(int32_t lngClickIndex);
    // The focus check of every tick while shown: hides the menu once another window is in front.
    void CheckFocus();
    // The first item whose text is exactly strOldText takes strNewText; the menu keeps its size.
    void ChangeItemText(const QString& strOldText, const QString& strNewText);
    bool UseGraphics() const;
    frmPopupMenu& MyForm() const { return *form_; }

    // The choice of an item, raised after the menu is hidden.
    std::function<void(const QString& ItemText)> ItemClick;

    int32_t ItemCount() const { return itemCount_; }
    // Item i, 1 to ItemCount.
    clsPopupItem& Item(int32_t index) const;
    // The highlighted item, or null.
    clsPopupItem* SelectedItem() const { return selected_; }
    int32_t MenuWidth() const { return menuWidth_; }
    int32_t MenuHeight() const { return menuHeight_; }
    clsPopupMenu* ParentMenu() const { return parent_; }

private:
    void NoGraphicsLayout();
    // Steps shared by both layouts: the widest text, the menu's size and the item labels.
    int32_t SizeAndPlaceLabels(bool opaqueLabels);
    void RedrawHighlight();
    void HideMenu();

    clsPopupStyle* style_ = nullptr;
    clsPopupMenu* parent_ = nullptr;
    std::unique_ptr<frmPopupMenu> form_;
    QWindow* foreground_ = nullptr;    // the window in front when the menu was shown
    QWindow* activeBefore_ = nullptr;  // the window that was active before the menu showed
    bool foregroundSettled_ = false;   // the menu's own activation has arrived (or was given up)
    int32_t ticksUnsettled_ = 0;
    int32_t menuWidth_ = 0;
    int32_t menuHeight_ = 0;
    int32_t itemCount_ = 0;
    std::vector<std::unique_ptr<clsPopupItem>> items_;  // 1-based; slot 0 empty
    clsPopupItem* selected_ = nullptr;
};
