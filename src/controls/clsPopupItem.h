#pragma once
// One item of a skinned popup menu: its place, its text (empty: a separator row), its label on
// the menu's window and, when the menu is skinned, the pixels of its highlight strip cut from the
// highlight picture at layout. Made and owned by its clsPopupMenu.

#include <QString>
#include <cstdint>

#include "src/imaging/ImgXByteArray.h"

class ImgX;
class clsPopupMenu;
namespace controls {
class PopupItemLabel;
}

class clsPopupItem {
public:
    int32_t ImgLeft() const { return m_ImgLeft; }
    void LetImgLeft(int32_t v) { m_ImgLeft = v; }
    int32_t ImgHeight() const { return m_ImgHeight; }
    void LetImgHeight(int32_t v) { m_ImgHeight = v; }
    int32_t ImgWidth() const { return m_ImgWidth; }
    void LetImgWidth(int32_t v) { m_ImgWidth = v; }
    const QString& Text() const { return m_Text; }
    int32_t Index() const { return m_Index; }
    // Stores the place, the text and the menu, finds its label on the menu's window and clears
    // the highlighted flag.
    void Setup(int32_t lngPassedIndex, const QString& strPassedText, clsPopupMenu* objPassedParent);
    controls::PopupItemLabel* MyLabel() const { return m_MyLabel; }
    // Shows the label in the style's reversed colours.
    void Highlight();
    // Shows the label in the style's normal colours.
    void UnHighlight();
    clsPopupMenu* ParentMenu() const { return m_ParentMenu; }
    void SetParentMenu(clsPopupMenu* menu) { m_ParentMenu = menu; }
    // Sets the text and the label's caption.
    void ChangeText(const QString& strNewText);
    int32_t ImgTop() const { return m_ImgTop; }
    void LetImgTop(int32_t v) { m_ImgTop = v; }
    // Draws the stored strip onto the menu's window at the strip rectangle, when highlighted.
    void ShowHighlight();
    // Keeps the image's pixels as the highlight strip.
    void SetHighlightImage(ImgX& objTempImgX);

    bool Highlighted() const { return m_Highlighted; }
    bool HasHighlightStrip() const { return !m_Strip.Data.empty(); }

private:
    void ShowColors(int32_t back, int32_t fore);

    clsPopupMenu* m_ParentMenu = nullptr;
    int32_t m_Index = 0;
    QString m_Text;
    controls::PopupItemLabel* m_MyLabel = nullptr;
    ImgXByteArray m_Strip;
    int32_t m_ImgLeft = 0;
    int32_t m_ImgTop = 0;
    int32_t m_ImgWidth = 0;
    int32_t m_ImgHeight = 0;
    bool m_Highlighted = false;
};
