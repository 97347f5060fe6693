/*
 * Builds a popup window from a list of texts, composes its frame once and runs it while it is
 * open. The style and the items must be in place before Layout, which works out the size, the
 * label places and the highlight strips; Popup then positions the window by that size. While the
 * menu is open, at most one item is selected, and the timer-driven focus check watches for another
 * window coming to the front. A click and a lost focus both end in HideMenu, but only the click
 * raises ItemClick.
 */
#include "src/controls/clsPopupMenu.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QWindow>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Timer.h"
#include "src/controls/clsPopupItem.h"
#include "src/controls/clsPopupStyle.h"
#include "src/controls/frmPopupMenu.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/Traced.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Import.h"

namespace {

QColor FromColorValue(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Covers the whole W x H surface with copies of the picture at its own size, row after row from
// the top, each row from the left; the last column and row are cut to what remains.
void TileImage(gdi::HDC hdc, ImgX& picture, int32_t W, int32_t H) {
    const int32_t w = picture.Width(), h = picture.Height();
    // A zero width or height would leave a loop step at zero, and the loop would never end.
    if (w <= 0 || h <= 0) return;
    for (int32_t y = 0; y < H; y += h) {
        // With H = 250 and h = 100 the rows start at 0, 100 and 200, and the last one is cut to
        // 50.
        const int32_t ch = std::min(h, H - y);
        for (int32_t x = 0; x < W; x += w) {
            const int32_t cw = std::min(w, W - x);
            picture.Render(hdc, 0, 0, cw, ch, x, y, cw, ch);
        }
    }
}

// Layout passes all ten pictures through here before it sizes or draws anything, so a style whose
// pictures have been let go raises the error with the window still untouched.
ImgX& Need(ImgX* picture) {
    if (!picture) RaiseObjectNotSet();
    return *picture;
}

// How long the focus check waits for the menu's own activation to arrive before it takes the
// window in front as the one to watch (a window system may refuse to activate it).
constexpr int32_t kTicksToSettle = 20;

}  // namespace

clsPopupMenu::clsPopupMenu() : form_(std::make_unique<frmPopupMenu>()) {
    form_->SetMenuObject(this);
    items_.emplace_back();
}

// The window was given a pointer to this menu, so the timer is stopped and that pointer cleared
// before the members are destroyed.
clsPopupMenu::~clsPopupMenu() {
    if (form_) {
        form_->TimerChkFocus().LetEnabled(false);
        form_->SetMenuObject(nullptr);
    }
    selected_ = nullptr;
}

void clsPopupMenu::SetStyle(clsPopupStyle* objPassedStyle) {
    style_ = objPassedStyle;
    if (!style_) RaiseObjectNotSet();
    const clsTYFont& f = style_->ItemFont();
    QFont font(gdi::MapFaceName(f.Name()));
    // Without a positive size the font keeps Qt's default point size.
    if (f.Size() > 0) font.setPointSizeF(f.Size());
    font.setBold(f.Bold());
    font.setItalic(f.Italic());
    // Measuring and the labels both take the font from the form, so a later change to the style's
    // font shows only after another SetStyle and Layout.
    form_->setFont(font);
    form_->SetBackColor(FromColorValue(style_->NormalBackColor()));
}

void clsPopupMenu::SetParent(clsPopupMenu* objPassedParent) {
    itemCount_ = 0;
    parent_ = objPassedParent;
}

void clsPopupMenu::AppendItem(const QString& strPassedText) {
    ++itemCount_;
    items_.resize(size_t(itemCount_) + 1);
    items_[size_t(itemCount_)] = std::make_unique<clsPopupItem>();
    // Comes before Setup, which asks the form for the label with this number.
    form_->CreateItem(itemCount_);
    items_[size_t(itemCount_)]->Setup(itemCount_, strPassedText, this);
}

clsPopupItem& clsPopupMenu::Item(int32_t index) const {
    // Index 0 is refused as well, since that slot holds no item.
    if (index < 1 || index > itemCount_) throw ProgramError(9, QStringLiteral("Subscript out of range"));
    return *items_[size_t(index)];
}

bool clsPopupMenu::UseGraphics() const { return style_ && style_->UseGraphics(); }

int32_t clsPopupMenu::SizeAndPlaceLabels(bool opaqueLabels) {
    if (!style_) RaiseObjectNotSet();
    const clsPopupStyle& s = *style_;
    const QFontMetricsF metrics(form_->font(), form_.get());
    int32_t widest = 0;
    for (int32_t i = 1; i <= itemCount_; ++i) {
        const QString& text = items_[size_t(i)]->Text();
        // A separator adds nothing to the width, but it still takes up a full row of the height.
        const int32_t w = text.isEmpty() ? 0 : int32_t(std::nearbyint(metrics.horizontalAdvance(text)));
        widest = std::max(widest, w);
    }
    menuWidth_ = widest + s.LeftMargin() + s.RightMargin();
    // Three items of height 20 with space 2 and margins of 10 give 10 + 60 + 4 + 10 = 84, with
    // rows at 10, 32 and 54. The max keeps an empty menu from subtracting a space.
    menuHeight_ = s.TopMargin() + itemCount_ * s.ItemHeight() + std::max(0, itemCount_ - 1) * s.ItemSpace() +
                  s.BottomMargin();
    form_->setFixedSize(std::max(1, menuWidth_), std::max(1, menuHeight_));
    form_->Cls();

    int32_t rowTop = s.TopMargin();
    for (int32_t i = 1; i <= itemCount_; ++i) {
        clsPopupItem& item = *items_[size_t(i)];
        controls::PopupItemLabel* label = item.MyLabel();
        if (label) {
            label->setFont(form_->font());
            label->setGeometry(s.LeftMargin(), rowTop, widest, s.ItemHeight());
            label->LetOpaque(opaqueLabels);
            label->LetBackColor(FromColorValue(s.NormalBackColor()));
            label->LetForeColor(FromColorValue(s.NormalTextColor()));
            if (item.Text().isEmpty()) {
                label->hide();
            } else {
                label->LetCaption(item.Text());
                label->show();
            }
        }
        // Both layouts set the strip's top here; its left, width and height are set only by the
        // skinned one.
        item.LetImgTop(rowTop);
        rowTop += s.ItemHeight() + s.ItemSpace();
    }
    return widest;
}

void clsPopupMenu::Layout() {
    Traced(QStringLiteral("clsPopupMenu.Layout"), [&] {
        if (!style_) RaiseObjectNotSet();
        if (!style_->UseGraphics()) {
            NoGraphicsLayout();
            return;
        }
        const clsPopupStyle& s = *style_;
        ImgX& left = Need(s.LeftImage());
        ImgX& right = Need(s.RightImage());
        ImgX& top = Need(s.TopImage());
        ImgX& bottom = Need(s.BottomImage());
        ImgX& hilight = Need(s.HilightImage());
        ImgX& background = Need(s.BackgroundImage());
        ImgX& topLeft = Need(s.TopLeftImage());
        ImgX& topRight = Need(s.TopRightImage());
        ImgX& bottomLeft = Need(s.BottomLeftImage());
        ImgX& bottomRight = Need(s.BottomRightImage());

        SizeAndPlaceLabels(false);
        const int32_t W = menuWidth_, H = menuHeight_;
        gdi::HDC hdc = form_->hDC();
        TileImage(hdc, hilight, W, H);
        // Each strip spans the inner width between the side edges and is cut from the highlight
        // tiles before the background covers them.
        for (int32_t i = 1; i <= itemCount_; ++i) {
            clsPopupItem& item = *items_[size_t(i)];
            item.LetImgLeft(left.Width());
            // With W = 120 and side edges 5 wide, the strip starts at 5 and is 110 wide.
            item.LetImgWidth(W - left.Width() - right.Width());
            item.LetImgHeight(s.ItemHeight());
            ImgX strip;
            strip.Import().FromDeviceContext(hdc, item.ImgLeft(), item.ImgTop(), item.ImgWidth(),
                                             item.ImgHeight());
            item.SetHighlightImage(strip);
        }
        TileImage(hdc, background, W, H);
        top.Render(hdc, 0, 0, 0, 0, 0, 0, W, top.Height());
        bottom.Render(hdc, 0, 0, 0, 0, 0, H - bottom.Height(), W, bottom.Height());
        left.Render(hdc, 0, 0, 0, 0, 0, 0, left.Width(), H);
        right.Render(hdc, 0, 0, 0, 0, W - right.Width(), 0, right.Width(), H);
        // The corners go on after the edges, because the edges run the full width and height and
        // would otherwise cover them.
        topLeft.Render(hdc, 0, 0, 0, 0, 0, 0, 0, 0);
        topRight.Render(hdc, 0, 0, 0, 0, W - topRight.Width(), 0, 0, 0);
        bottomLeft.Render(hdc, 0, 0, 0, 0, 0, H - bottomLeft.Height(), 0, 0);
        bottomRight.Render(hdc, 0, 0, 0, 0, W - bottomRight.Width(), H - bottomRight.Height(), 0, 0);
        // The copy keeps the finished frame apart from the form's image, onto which highlight
        // strips are drawn later.
        form_->SetFormPicture(form_->Image().copy());
        form_->Refresh();
    });
}

void clsPopupMenu::NoGraphicsLayout() {
    Traced(QStringLiteral("clsPopupMenu.NoGraphicsLayout"), [&] {
        SizeAndPlaceLabels(true);
        form_->SetFormPicture(QImage());
        form_->Cls();
        form_->Refresh();
    });
}

void clsPopupMenu::Popup(int32_t XPix, int32_t YPix) {
    const gdi::RECT area = modUtilities::WorkArea;
    int32_t left = XPix, top = YPix;
    // The two edges are handled differently: near the bottom the menu slides up, near the right it
    // flips to the left of the point. With the bottom at 1000, a height of 200 and YPix 900, top
    // is 800; with the right at 1900, a width of 150 and XPix 1850, left is 1700.
    if (area.bottom - YPix < menuHeight_) top = area.bottom - menuHeight_;
    if (area.right - XPix < menuWidth_) left = XPix - menuWidth_;
    form_->move(left, top);
    // HideMenu leaves the selection alone, so a highlight from the last opening is removed here.
    ClearSelect(true);
    // Read before the window is shown, as activation may move the focus; CheckFocus needs the
    // earlier window to tell a late activation from a real change.
    activeBefore_ = QGuiApplication::focusWindow();
    form_->show();
    form_->raise();
    form_->activateWindow();
    foreground_ = QGuiApplication::focusWindow();
    foregroundSettled_ = foreground_ && foreground_ == form_->windowHandle();
    ticksUnsettled_ = 0;
    form_->TimerChkFocus().LetEnabled(true);
}

void clsPopupMenu::SelectItem(int32_t lngSelectIndex) {
    if (selected_ && selected_->Index() == lngSelectIndex) return;
    ClearSelect(false);
    // An index out of range throws here, after the old highlight has been dropped, so the menu is
    // left with no selection.
    selected_ = &Item(lngSelectIndex);
    selected_->Highlight();
    RedrawHighlight();
}

void clsPopupMenu::RedrawHighlight() {
    // The old strip has to go before the new one is painted, which is why SelectItem can call
    // ClearSelect without display.
    form_->ClearDrawing();
    if (selected_) {
        selected_->ShowHighlight();
        form_->Refresh();
    }
}

void clsPopupMenu::ClearSelect(bool blnDoDisplay) {
    if (!selected_) return;
    selected_->UnHighlight();
    selected_ = nullptr;
    if (blnDoDisplay) form_->ClearDrawing();
}

void clsPopupMenu::HideMenu() {
    form_->TimerChkFocus().LetEnabled(false);
    form_->hide();
}

void clsPopupMenu::DoItemClick(int32_t lngClickIndex) {
    // Taken as a copy, so a handler that renames the item through ChangeItemText does not alter
    // the text it was handed.
    const QString text = Item(lngClickIndex).Text();
    HideMenu();
    if (ItemClick) ItemClick(text);
}

// Until the focus settles, the menu coming to the front settles it, the earlier window is
// tolerated, and any other window hides the menu. Afterwards any change from the settled window
// hides it, including a change to null, which Qt reports when no window of the program has the
// focus.
void clsPopupMenu::CheckFocus() {
    QWindow* now = QGuiApplication::focusWindow();
    if (!foregroundSettled_) {
        // Activation reaches a new window after it is shown; until the menu is in front, the
        // window that was active before still counts as the menu's own.
        if (now && now == form_->windowHandle()) {
            foreground_ = now;
            foregroundSettled_ = true;
            return;
        }
        // The first 19 ticks with the earlier window in front just wait; the 20th falls through
        // and takes that window as the one to watch.
        if (now == activeBefore_ && ++ticksUnsettled_ < kTicksToSettle) return;
        if (now == activeBefore_) {
            foreground_ = now;
            foregroundSettled_ = true;
            return;
        }
    } else if (now == foreground_) {
        return;
    }
    HideMenu();
}

void clsPopupMenu::ChangeItemText(const QString& strOldText, const QString& strNewText) {
    for (int32_t i = 1; i <= itemCount_; ++i) {
        clsPopupItem& item = *items_[size_t(i)];
        if (item.Text() == strOldText) {
            item.ChangeText(strNewText);
            return;
        }
    }
}
