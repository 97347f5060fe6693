// The page window's popup menus: their style, their items, where they open, the texts that
// change before they show, and the commands their items run.

#include <QCoreApplication>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/clsPopupMenu.h"
#include "src/controls/clsPopupStyle.h"
#include "src/controls/frmLoading.h"
#include "src/controls/frmProgress.h"
#include "src/core/Traced.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/PageTabStrip.h"
#include "src/mainwin/frmMain.h"
#include "src/settings/clsUniqueInfo.h"

namespace mainwin {

namespace {

// Packs a colour with red in the lowest byte, then green, then blue: (200, 200, 255) gives 200 +
// 51200 + 16711680 = 16763080. Each part must be 0 to 255, or it spills into the next one.
int32_t ColorValue(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// These texts are both what the menu shows and what the click handlers compare with. The space at
// the end of the two Background texts is part of the match and must not be trimmed in one place
// only.
const QString kCaptionBackground = QStringLiteral("Put Caption In Background ");
const QString kCaptionForeground = QStringLiteral("Put Caption In Foreground");
const QString kPictureBackground = QStringLiteral("Put Picture In Background ");
const QString kPictureForeground = QStringLiteral("Put Picture In Foreground");

// This and the two functions below build the tab strip texts around a page number, for the first
// layout and for each later renaming, so the wording is kept in one place.
QString AddPageBeforeText(const QString& n) {
    return QStringLiteral("Add a Page before the Current Page (") + n + QStringLiteral(")");
}
QString AddPageAfterText(const QString& n) {
    return QStringLiteral("Add a Page after the Current Page (") + n + QStringLiteral(")");
}
QString DeletePageText(const QString& n) {
    return QStringLiteral("Delete the Current Page (") + n + QStringLiteral(")");
}

// Without loaded settings the answer is no, so the menu commands still run and merely leave the
// current tool tab alone.
bool AutoTab() { return Settings::UniqueInfo && Settings::UniqueInfo->AutoTab(); }

void ToPictureTab(bool bringToTop) { ToolPanels().ToPictureTab(bringToTop); }
void ToCaptionTab(bool bringToTop) { ToolPanels().ToCaptionTab(bringToTop); }

// Builds one menu of the page window: top level, the shared style, the items in order, laid out.
std::unique_ptr<clsPopupMenu> BuildMenu(clsPopupStyle& style, const QString& step, const QStringList& items) {
    frmLoading::SetProgressMsg(step);
    auto menu = std::make_unique<clsPopupMenu>();
    menu->SetParent(nullptr);
    // The menu is given the address of the style, which is why SetPopups keeps the style in a
    // member and not in a local variable.
    menu->SetStyle(&style);
    for (const QString& text : items) menu->AppendItem(text);
    // Runs after the last item is added, so the menu is sized for the texts it holds at this
    // moment. Texts changed later have to fit that size.
    menu->Layout();
    return menu;
}

}  // namespace

// Builds the shared style first, then the four menus, then connects their clicks. The right-click
// methods and the handlers use the menus and the remembered item texts without checking them, so
// this must have run before the first right click.
void frmMain::SetPopups() {
    Traced(QStringLiteral("frmMain.SetPopups"), [&] {
        frmLoading::SetProgressMsg(QStringLiteral("Popup Menus"));
        objPopupStyle = std::make_unique<clsPopupStyle>();
        clsPopupStyle& style = *objPopupStyle;
        style.ItemFont().LetName(QStringLiteral("Arial"));
        style.ItemFont().LetSize(9);
        style.ItemFont().LetBold(false);
        style.ItemFont().LetItalic(false);
        style.LetTopMargin(13);
        style.LetBottomMargin(17);
        style.LetLeftMargin(16);
        style.LetRightMargin(16);
        style.LetItemHeight(14);
        style.LetItemSpace(0);
        style.LetFlyoutSpace(0);
        style.LetNormalBackColor(ColorValue(200, 200, 255));
        style.LetNormalTextColor(ColorValue(0, 0, 0));
        style.LetReversedBackColor(ColorValue(0, 0, 128));
        style.LetReversedTextColor(ColorValue(255, 255, 255));
        // The style's graphics are set up once its font, margins and colours are known. They stay
        // in place while the four menus are laid out and are cleared at the end of this method.
        style.SetGraphics();

        const QString addPicture = QStringLiteral("Add Picture...");
        const QString addCaption = QStringLiteral("Add Caption");
        const QString add5 = QStringLiteral("Add 5 Captions");
        const QString selectAll = QStringLiteral("Select All Items");
        const QString toBottom = QStringLiteral("Send To Bottom of Layer");

        objCanvasPopup = BuildMenu(
            style, QStringLiteral("Background Menu"),
            {addPicture, addCaption, add5, QString(), selectAll, QStringLiteral("Bring Captions To Top"),
             QStringLiteral("Bring All Items To Foreground"), QStringLiteral("Page Properties...")});

        // The page items are laid out with a placeholder number as wide as any real one.
        const QString placeholder = QStringLiteral("3333");
        // These members hold the text each item has in the menu right now. TabStripRightClick
        // needs the old text to find the item it renames, and the click handler compares with the
        // same members.
        strAddPageBeforeItem = AddPageBeforeText(placeholder);
        strAddPageAfterItem = AddPageAfterText(placeholder);
        strDeletePageItem = DeletePageText(placeholder);
        objTabStripPopup = BuildMenu(style, QStringLiteral("Tab Strip Menu"),
                                     {strAddPageBeforeItem, strAddPageAfterItem, strDeletePageItem,
                                      QStringLiteral("Delete Blank Pages")});

        // Two more spaces than the shown text, so that either text fits the laid-out width.
        strCaptionBackgroundItem = kCaptionBackground + QStringLiteral("  ");
        objCaptionPopup = BuildMenu(
            style, QStringLiteral("Caption Menu"),
            {QStringLiteral("Edit Caption"), QStringLiteral("Duplicate Caption"),
             QStringLiteral("Delete Caption"), QString(), addPicture, addCaption, add5, QString(), selectAll,
             strCaptionBackgroundItem, toBottom, QStringLiteral("Caption Properties...")});

        // Works as for the caption menu: PictureRightClick replaces the padded text before the
        // menu is shown.
        strPictureBackgroundItem = kPictureBackground + QStringLiteral("  ");
        objPicturePopup = BuildMenu(
            style, QStringLiteral("Picture Menu"),
            {QStringLiteral("Edit Picture"), QStringLiteral("Duplicate Picture"),
             QStringLiteral("Delete Picture"), QStringLiteral("Snip Picture"),
             QStringLiteral("Change Picture Source..."), QString(), addPicture, addCaption, add5, QString(),
             selectAll, strPictureBackgroundItem, toBottom, QStringLiteral("Picture Properties...")});

        // Each menu passes the clicked item's text to its own handler. The handlers find the
        // command by that text, so an item reworded above must be reworded in its handler too.
        objCanvasPopup->ItemClick = [this](const QString& t) { objCanvasPopup_ItemClick(t); };
        objTabStripPopup->ItemClick = [this](const QString& t) { objTabStripPopup_ItemClick(t); };
        objCaptionPopup->ItemClick = [this](const QString& t) { objCaptionPopup_ItemClick(t); };
        objPicturePopup->ItemClick = [this](const QString& t) { objPicturePopup_ItemClick(t); };

        style.ClearGraphics();
    });
}

// ---- Opening ----

QPoint frmMain::CanvasMenuPoint(int32_t xPix, int32_t yPix) const {
    // The menu opens at the pointer: the canvas point on the screen.
    return picCanvas->mapToGlobal(QPoint(xPix, yPix));
}

// Finds the element by the clicker index of the last hit and raises an error if the page or the
// element is missing, so callers can use the result at once. It looks the element up anew on each
// call. A reference kept by a caller must not be used after the element is deleted.
clsPageElement& frmMain::RightClickedElement() const {
    if (!objCurrentPage) RaiseObjectNotSet();
    clsPageElement* element = objCurrentPage->PageElementByClickerIndex(lngHitClickerIndex);
    if (!element) RaiseObjectNotSet();
    return *element;
}

void frmMain::CanvasRightClick() {
    Traced(QStringLiteral("frmMain.CanvasRightClick"), [&] {
        // Uses the canvas point remembered from the click. The commands of this menu read the same
        // two members, so what they add goes where the menu was opened.
        const QPoint at = CanvasMenuPoint(lngCanvasXPix, lngCanvasYPix);
        objCanvasPopup->Popup(at.x(), at.y());
    });
}

// Puts the current page number into the three page items and opens the menu at the pointer. On
// page 7 the first opening turns "(3333)" into "(7)"; if page 8 is current at the next one, "(7)"
// is what gets replaced.
void frmMain::TabStripRightClick() {
    Traced(QStringLiteral("frmMain.TabStripRightClick"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        const QString n = QString::number(objCurrentPage->Ordinal());
        const auto rename = [&](QString& current, const QString& next) {
            // The menu finds the item by its present text, so the member is updated only after the
            // change. The other way round, the old text would be lost and the item could not be
            // found.
            objTabStripPopup->ChangeItemText(current, next);
            current = next;
        };
        rename(strAddPageBeforeItem, AddPageBeforeText(n));
        rename(strAddPageAfterItem, AddPageAfterText(n));
        rename(strDeletePageItem, DeletePageText(n));
        // The strip reports the mouse-down in twips.
        const ui::ScreenMetrics screen = ui::Screen();
        // Dividing by twips per pixel gives pixels: 3000 at 15 twips per pixel is 200. By default
        // nearbyint rounds halves to the even number, so 200.5 also becomes 200.
        const QPoint at =
            SSPage->mapToGlobal(QPoint(int(std::nearbyint(double(sngTabX) / screen.TwipsPerPixelX)),
                                       int(std::nearbyint(double(sngTabY) / screen.TwipsPerPixelY))));
        objTabStripPopup->Popup(at.x(), at.y());
    });
}

// Offers the opposite of the element's present state: an element in the background gets the
// Foreground text, any other the Background text. The click handler then sets the flag from the
// text alone, so the text must be right before the menu opens.
void frmMain::CaptionRightClick() {
    Traced(QStringLiteral("frmMain.CaptionRightClick"), [&] {
        const QString next = RightClickedElement().BackgroundFlag() ? kCaptionForeground : kCaptionBackground;
        objCaptionPopup->ChangeItemText(strCaptionBackgroundItem, next);
        strCaptionBackgroundItem = next;
        // Opens at the press point on the element, which is also where captions and pictures added
        // from this menu go.
        const QPoint at = CanvasMenuPoint(lngClickerXPix, lngClickerYPix);
        objCaptionPopup->Popup(at.x(), at.y());
    });
}

// Does for a picture what CaptionRightClick does for a caption, with its own pair of texts and its
// own remembered item text.
void frmMain::PictureRightClick() {
    Traced(QStringLiteral("frmMain.PictureRightClick"), [&] {
        const QString next = RightClickedElement().BackgroundFlag() ? kPictureForeground : kPictureBackground;
        objPicturePopup->ChangeItemText(strPictureBackgroundItem, next);
        strPictureBackgroundItem = next;
        const QPoint at = CanvasMenuPoint(lngClickerXPix, lngClickerYPix);
        objPicturePopup->Popup(at.x(), at.y());
    });
}

// ---- Choosing ----

namespace {

// Clears the selection and selects the element at the top of the stacking order.
void SelectNewest(clsPage& page) {
    page.UnSelectAll();
    // The stacking order counts from 1, so the element at the count is the top one. After five
    // captions are added only that one is selected, and on an empty page nothing is.
    if (page.PageElementCount() > 0) page.PageElementByZOrder(page.PageElementCount())->SelectIt();
}

}  // namespace

// Runs the command whose text was clicked. Branches that change what the page shows set repaint,
// so the page is drawn once at the end. Both tool tabs are refreshed after each click, even when
// the text matches no branch.
void frmMain::objCanvasPopup_ItemClick(const QString& ItemText) {
    Traced(QStringLiteral("frmMain.objCanvasPopup_ItemClick"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        // The commands that need dialogs or add and delete pages are reached through this pointer,
        // which must be set before a menu item can be chosen.
        PopupCommands& run = *PopupCommandSeat;
        bool repaint = false;
        if (ItemText == QStringLiteral("Add Picture...")) {
            run.CommonDialogAddPictures(lngCanvasXPix, lngCanvasYPix);
            if (AutoTab()) ToPictureTab(false);
        } else if (ItemText == QStringLiteral("Add Caption")) {
            run.AddCaption(QStringLiteral("New Caption"), lngCanvasXPix, lngCanvasYPix);
            // Selecting comes before the switch to the caption tab and the refresh at the end, so
            // the panel is refreshed with the new caption already selected.
            SelectNewest(*objCurrentPage);
            if (AutoTab()) ToCaptionTab(false);
            repaint = true;
        } else if (ItemText == QStringLiteral("Add 5 Captions")) {
            run.Add5Captions(lngCanvasXPix, lngCanvasYPix);
            SelectNewest(*objCurrentPage);
            if (AutoTab()) ToCaptionTab(false);
            repaint = true;
        } else if (ItemText == QStringLiteral("Select All Items")) {
            PageSelectAll();
        } else if (ItemText == QStringLiteral("Bring Captions To Top")) {
            run.CaptionsToTop();
            repaint = true;
        } else if (ItemText == QStringLiteral("Bring All Items To Foreground")) {
            objCurrentPage->ClearBackground();
            repaint = true;
        } else if (ItemText == QStringLiteral("Page Properties...")) {
            PageProperties(objCurrentPage->Ordinal());
        }
        if (repaint) RenderPage();
        objCurrentPage->RefreshCaptionTab();
        objCurrentPage->RefreshPictureTab();
    });
}

void frmMain::objTabStripPopup_ItemClick(const QString& ItemText) {
    Traced(QStringLiteral("frmMain.objTabStripPopup_ItemClick"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        PopupCommands& run = *PopupCommandSeat;
        const int32_t ordinal = objCurrentPage->Ordinal();
        // The page items are compared with the remembered texts and not with constants, because
        // their page number changes with each opening.
        if (ItemText == strAddPageBeforeItem) {
            // The number passed is the place for the new page. With page 7 current, "before"
            // passes 7 and "after" passes 8.
            run.AddNewPages(ordinal, 1);
        } else if (ItemText == strAddPageAfterItem) {
            run.AddNewPages(ordinal + 1, 1);
        } else if (ItemText == strDeletePageItem) {
            run.DeleteCurrentPage();
        } else if (ItemText == QStringLiteral("Delete Blank Pages")) {
            run.DeleteBlankPages();
        }
    });
}

// Handles the items that the caption and picture menus have in common, placing new elements at the
// press point on the clicked element. Returns true when it ran the item and false when the text is
// not one of its own. It sets repaint to true where needed but never resets it, so the caller must
// start it at false. The caller must also have checked that there is a current page.
bool frmMain::ElementItemClick(const QString& ItemText, bool& repaint) {
    PopupCommands& run = *PopupCommandSeat;
    if (ItemText == QStringLiteral("Add Picture...")) {
        run.CommonDialogAddPictures(lngClickerXPix, lngClickerYPix);
        if (AutoTab()) ToPictureTab(false);
    } else if (ItemText == QStringLiteral("Add Caption")) {
        run.AddCaption(QStringLiteral("New Caption"), lngClickerXPix, lngClickerYPix);
        SelectNewest(*objCurrentPage);
        if (AutoTab()) ToCaptionTab(false);
        repaint = true;
    } else if (ItemText == QStringLiteral("Add 5 Captions")) {
        run.Add5Captions(lngClickerXPix, lngClickerYPix);
        SelectNewest(*objCurrentPage);
        if (AutoTab()) ToCaptionTab(false);
        repaint = true;
    } else if (ItemText == QStringLiteral("Select All Items")) {
        PageSelectAll();
    } else if (ItemText == QStringLiteral("Send To Bottom of Layer")) {
        // The element is found by the clicker index of the right click, so the command acts on the
        // clicked element whatever else is selected.
        objCurrentPage->ElementToBotByClickerIndex(lngHitClickerIndex);
        repaint = true;
    } else {
        return false;
    }
    return true;
}

// Tries the caption's own items first and then ElementItemClick, which runs a shared command as
// part of the condition; that is why its branch is empty. Items tested after it are reached only
// when it returns false.
void frmMain::objCaptionPopup_ItemClick(const QString& ItemText) {
    Traced(QStringLiteral("frmMain.objCaptionPopup_ItemClick"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        bool repaint = false;
        if (ItemText == QStringLiteral("Edit Caption")) {
            // An explicit Edit goes to the tab whatever the AutoTab setting says and passes true
            // for bringToTop, while the automatic switches pass false.
            ToCaptionTab(true);
        } else if (ItemText == QStringLiteral("Duplicate Caption")) {
            DuplicatePageElement();
            repaint = true;
        } else if (ItemText == QStringLiteral("Delete Caption")) {
            DeleteRightClickedElement();
            repaint = true;
        } else if (ElementItemClick(ItemText, repaint)) {
        } else if (ItemText == kCaptionBackground) {
            RightClickedElement().LetBackgroundFlag(true);
            repaint = true;
        } else if (ItemText == kCaptionForeground) {
            RightClickedElement().LetBackgroundFlag(false);
            repaint = true;
        } else if (ItemText == QStringLiteral("Caption Properties...")) {
            CaptionProperties();
        }
        if (repaint) RenderPage();
        objCurrentPage->RefreshCaptionTab();
        objCurrentPage->RefreshPictureTab();
    });
}

// Follows the same pattern as the caption handler, with snipping and changing the source as items
// of its own.
void frmMain::objPicturePopup_ItemClick(const QString& ItemText) {
    Traced(QStringLiteral("frmMain.objPicturePopup_ItemClick"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        PopupCommands& run = *PopupCommandSeat;
        bool repaint = false;
        if (ItemText == QStringLiteral("Edit Picture")) {
            ToPictureTab(true);
        } else if (ItemText == QStringLiteral("Duplicate Picture")) {
            DuplicatePageElement();
            repaint = true;
        } else if (ItemText == QStringLiteral("Delete Picture")) {
            DeleteRightClickedElement();
            repaint = true;
        } else if (ItemText == QStringLiteral("Snip Picture")) {
            // The right click selected the picture alone: the panel binds to it, so the picture
            // cropped is the one the menu was opened for.
            objCurrentPage->RefreshPictureTab();
            // The crop takes no argument and works through the tool panels, so the refresh just
            // before it must stay ahead of it.
            ToolPanels().CropToPrintable();
            repaint = true;
        } else if (ItemText == QStringLiteral("Change Picture Source...")) {
            run.CommonDialogChangeImage();
            repaint = true;
        } else if (ElementItemClick(ItemText, repaint)) {
        } else if (ItemText == kPictureBackground) {
            RightClickedElement().LetBackgroundFlag(true);
            repaint = true;
        } else if (ItemText == kPictureForeground) {
            RightClickedElement().LetBackgroundFlag(false);
            repaint = true;
        } else if (ItemText == QStringLiteral("Picture Properties...")) {
            PictureProperties();
        }
        if (repaint) RenderPage();
        objCurrentPage->RefreshCaptionTab();
        objCurrentPage->RefreshPictureTab();
    });
}

// Copies the right-clicked element and leaves the copy as the only selected one. It does not
// repaint; the menu handlers do that afterwards.
void frmMain::DuplicatePageElement() {
    Traced(QStringLiteral("frmMain.DuplicatePageElement"), [&] {
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        progress.SetMessage(QStringLiteral("Duplicating Page Element"));
        clsPageElement& element = RightClickedElement();
        // The original is unselected before it is copied, and the whole page after it, so neither
        // the original nor any other element stays selected beside the copy.
        element.UnSelectIt();
        const int32_t copyID = objCurrentPage->DuplicatePageElementByID(element.ID());
        objCurrentPage->UnSelectAll();
        // If no element has the returned ID, nothing is selected and the operation still ends
        // normally.
        if (clsPageElement* copy = objCurrentPage->PageElementByID(copyID)) copy->SelectIt();
        progress.EndOperation();
        show();
    });
}

void frmMain::DeleteRightClickedElement() {
    Traced(QStringLiteral("frmMain.DeleteRightClickedElement"), [&] {
        controls::frmProgress& progress = controls::ProgressWindow();
        progress.StartOperation();
        progress.SetMessage(QStringLiteral("Deleting Page Element"));
        // The ID is taken as a plain number before the panels let go and the element is deleted,
        // so nothing here refers to the element once it is gone.
        const int32_t id = RightClickedElement().ID();
        // The panels may be bound to the element; they let it go before it is deleted.
        ClearPanels();
        objCurrentPage->DeletePageElementByID(id);
        // The progress window is closed before the main window is shown again; the repaint is left
        // to the menu handler.
        progress.EndOperation();
        show();
    });
}

}  // namespace mainwin
