/*
 * Carries the state of one menu row to the screen. Setup has to run first, because it ties the row
 * to its label; the skinned layout then supplies the strip's place and pixels. Highlighting
 * recolours the label and sets the flag that ShowHighlight tests before it paints the strip.
 */
#include "src/controls/clsPopupItem.h"

#include "src/controls/clsPopupMenu.h"
#include "src/controls/clsPopupStyle.h"
#include "src/controls/frmPopupMenu.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"

namespace {
// Red sits in the low byte: 0x0000FF gives QColor(255, 0, 0) and 0xFF0000 gives QColor(0, 0, 255).
QColor FromColorValue(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
}  // namespace

void clsPopupItem::Setup(int32_t lngPassedIndex, const QString& strPassedText,
                         clsPopupMenu* objPassedParent) {
    m_Index = lngPassedIndex;
    m_Text = strPassedText;
    m_ParentMenu = objPassedParent;
    m_MyLabel = objPassedParent ? objPassedParent->MyForm().lblMenuItem(lngPassedIndex) : nullptr;
    m_Highlighted = false;
}

void clsPopupItem::ShowColors(int32_t back, int32_t fore) {
    if (!m_MyLabel) return;
    m_MyLabel->LetBackColor(FromColorValue(back));
    m_MyLabel->LetForeColor(FromColorValue(fore));
    m_ParentMenu->MyForm().Refresh();
}

void clsPopupItem::Highlight() {
    // Set even when there is no style to take colours from, since ShowHighlight goes by this flag.
    m_Highlighted = true;
    const clsPopupStyle* style = m_ParentMenu ? m_ParentMenu->MyStyle() : nullptr;
    if (style) ShowColors(style->ReversedBackColor(), style->ReversedTextColor());
}

void clsPopupItem::UnHighlight() {
    m_Highlighted = false;
    const clsPopupStyle* style = m_ParentMenu ? m_ParentMenu->MyStyle() : nullptr;
    if (style) ShowColors(style->NormalBackColor(), style->NormalTextColor());
}

void clsPopupItem::ChangeText(const QString& strNewText) {
    m_Text = strNewText;
    if (m_MyLabel) m_MyLabel->LetCaption(strNewText);
}

void clsPopupItem::SetHighlightImage(ImgX& objTempImgX) { objTempImgX.Export().ToByteArray(m_Strip); }

void clsPopupItem::ShowHighlight() {
    // A row that was given no strip shows its highlight through the label colours alone.
    if (!m_Highlighted || m_Strip.Data.empty() || !m_ParentMenu) return;
    // One image object per redraw, gone again right after.
    ImgX strip;
    strip.Import().FromByteArray(m_Strip);
    frmPopupMenu& form = m_ParentMenu->MyForm();
    strip.Render(form.hDC(), 0, 0, 0, 0, m_ImgLeft, m_ImgTop, 0, 0);
}
