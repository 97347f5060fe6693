/*
 * Lays out the page panel and turns its clicks into calls on the main window, the current page or
 * the settings. The constructor makes the child controls, and PseudoFormLoad then places them,
 * builds the button objects and ends with SetPage, which fills the panel from the current page.
 * Handlers fetch the page anew through Page() and raise an error without one, while the display
 * methods accept that there is none. While the panel is being filled, blnSettingPage keeps the
 * check box handlers from writing the shown values back. Changes to the page's content end in
 * RenderPage; page changes and turns go through OpenPageWithProgress.
 */
#include "src/tools/ctlPageTool.h"

#include <QCheckBox>
#include <QLabel>
#include <algorithm>
#include <vector>

#include "platform/ui/ClickLabel.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/clsPushButtonRadio.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/frmProgress.h"
#include "src/controls/frmSmallNumIn.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlMarkUnMark.h"

namespace tools {

namespace {
// Shares its name with the scope that holds UniqueInfo: a name before :: is looked up without
// regard to functions, so Settings::UniqueInfo still finds that scope. The error has to leave the
// function, because the pointer is dereferenced right after the test.
clsUniqueInfo& Settings() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet(QStringLiteral("psfrmPageTool"));
    return *Settings::UniqueInfo;
}
}  // namespace

// Makes the children without placing them. The button objects stay null until PseudoFormLoad, so
// methods that use them unchecked, such as SetPage and CheckSelected, must not be called before
// it.
ctlPageTool::ctlPageTool(QWidget* parent)
    : ToolPanel(parent, QStringLiteral("psfrmPageTool"), QColor(255, 192, 192)) {
    cMuM = new ctlMarkUnMark(this);
    cMuM->setObjectName(QStringLiteral("cMuM"));
    lblGoToPageClick = NewCatcher(this, "Go to a different page");
    lblGoToPageClick->setObjectName(QStringLiteral("lblGoToPageClick"));
    lblMoveToPageClick = NewCatcher(this, "Move all selected items to a different page");
    lblMoveToPageClick->setObjectName(QStringLiteral("lblMoveToPageClick"));
    lblToBackgroundClick = NewCatcher(this, "Put all selected items into the background layer");
    lblToBackgroundClick->setObjectName(QStringLiteral("lblToBackgroundClick"));
    lblToForegroundClick = NewCatcher(this, "Put all selected items into the foreground layer");
    lblToForegroundClick->setObjectName(QStringLiteral("lblToForegroundClick"));
    lblInsert1Click = NewCatcher(this, "Add a fresh page after this one");
    lblInsert1Click->setObjectName(QStringLiteral("lblInsert1Click"));
    lblInsert5Click = NewCatcher(this, "Add five fresh pages after this one");
    lblInsert5Click->setObjectName(QStringLiteral("lblInsert5Click"));
    lblDeleteClick = NewCatcher(this, "Delete this page from the album");
    lblDeleteClick->setObjectName(QStringLiteral("lblDeleteClick"));
    lblLockClick = NewCatcher(this, "Lock this page so it can't be modified");
    lblLockClick->setObjectName(QStringLiteral("lblLockClick"));
    lblUnlockClick = NewCatcher(this, "Unlock this page so it can be modified again");
    lblUnlockClick->setObjectName(QStringLiteral("lblUnlockClick"));
    lblPortraitClick = NewCatcher(this, "Switch this page to Portrait format");
    lblPortraitClick->setObjectName(QStringLiteral("lblPortraitClick"));
    lblLandscapeClick = NewCatcher(this, "Switch this page to Landscape format");
    lblLandscapeClick->setObjectName(QStringLiteral("lblLandscapeClick"));
    lblDefPortraitClick = NewCatcher(this, nullptr);
    lblDefPortraitClick->setObjectName(QStringLiteral("lblDefPortraitClick"));
    lblDefLandscapeClick = NewCatcher(this, nullptr);
    lblDefLandscapeClick->setObjectName(QStringLiteral("lblDefLandscapeClick"));
    lblPreviewClick = NewCatcher(this, "See what this page will look like when printed");
    lblPreviewClick->setObjectName(QStringLiteral("lblPreviewClick"));
    chkGoToNewPage = new QCheckBox(this);
    chkGoToNewPage->setObjectName(QStringLiteral("chkGoToNewPage"));
    chkUseAlbumBg = new QCheckBox(this);
    chkUseAlbumBg->setObjectName(QStringLiteral("chkUseAlbumBg"));
    cpbucBackGround = new ctlPushButtonColor(this);
    cpbucBackGround->setObjectName(QStringLiteral("cpbucBackGround"));
    cpbuSaveToFile = new ctlPushButton(this);
    cpbuSaveToFile->setObjectName(QStringLiteral("cpbuSaveToFile"));
    cpbuSaveToFile->setToolTip(QStringLiteral("Save this page to disk as a graphic file"));
}

ctlPageTool::~ctlPageTool() = default;

void ctlPageTool::PseudoFormLoad() {
    Traced(TraceName("PseudoFormLoad"), [&] {
        // The body comes first because the buttons capture the surface beneath them when they are
        // set up.
        PaintBody(QStringLiteral("PageBody.jpg"));
        SetUpTitleBar(QStringLiteral("PageTitlebar.png"), QStringLiteral("Page Tab"));

        cMuM->move(318, 76);
        cMuM->PseudoFormLoad();
        HandFocusToTitleBar(cMuM);
        // The offsets tie the prompt to the selection group: 14 to the right of its left edge and
        // 15 above its top, which gives (332, 61). Move both together.
        lblSelectPrompt = NewPrompt(this, QStringLiteral("Select..."), 318 + 14, 76 - 15);
        lblSelectPrompt->setObjectName(QStringLiteral("lblSelectPrompt"));

        struct Button {
            std::shared_ptr<clsPushButton>& button;
            ui::ClickLabel* catcher;
            // Top comes before left here, as ButtonSetup takes them, while move, setGeometry and
            // NewPrompt take the left position first. Swapping them compiles without a warning.
            int32_t top, left;
            const char* face;
            void (ctlPageTool::*click)();
        };
        auto makeButton = [this](const Button& b) {
            b.button = std::make_shared<clsPushButton>();
            b.button->SetControls(b.catcher, this);
            b.button->ButtonSetup(b.top, b.left, QLatin1String(b.face), QStringLiteral("png"));
            // Copies the member pointer instead of capturing b: b is a row of a local table or,
            // for the preview button, a temporary, and neither outlives the set-up.
            b.button->Click = [this, click = b.click] { (this->*click)(); };
        };
        // Lock and Unlock are given the same place, 188 by 279, on purpose; ShowLockUnlock leaves
        // just one of them visible.
        const Button buttons[] = {
            {pbuGoToPage_, lblGoToPageClick, 65, 112, "PageGoTo", &ctlPageTool::pbuGoToPage_Click},
            {pbuMoveToPage_, lblMoveToPageClick, 93, 112, "PageMoveTo", &ctlPageTool::pbuMoveToPage_Click},
            {pbuToBackground_, lblToBackgroundClick, 121, 112, "PageBottom",
             &ctlPageTool::pbuToBackground_Click},
            {pbuToForeground_, lblToForegroundClick, 149, 112, "PageTop",
             &ctlPageTool::pbuToForeground_Click},
            {pbuInsert1_, lblInsert1Click, 188, 51, "PageInsert1", &ctlPageTool::pbuInsert1_Click},
            {pbuInsert5_, lblInsert5Click, 188, 127, "PageInsert5", &ctlPageTool::pbuInsert5_Click},
            {pbuDelete_, lblDeleteClick, 188, 203, "PageDelete", &ctlPageTool::pbuDelete_Click},
            {pbuLock_, lblLockClick, 188, 279, "PageLock", &ctlPageTool::pbuLock_Click},
            {pbuUnlock_, lblUnlockClick, 188, 279, "PageUnLock", &ctlPageTool::pbuUnlock_Click},
        };
        for (const Button& b : buttons) makeButton(b);

        chkGoToNewPage->setGeometry(115, 238, 13, 13);
        lblGoToNewPagePrompt = NewPrompt(this, QStringLiteral("Go to newly inserted pages"), 134, 237);
        lblGoToNewPagePrompt->setObjectName(QStringLiteral("lblGoToNewPagePrompt"));
        blnSettingPage = true;
        chkGoToNewPage->setChecked(Settings().GoToNewPage());
        blnSettingPage = false;
        // Connected only after the stored setting has been shown, so that showing it cannot
        // trigger a write.
        QObject::connect(chkGoToNewPage, &QCheckBox::toggled, this, [this] { chkGoToNewPage_Click(); });

        struct Radio {
            std::shared_ptr<clsPushButtonRadio>& button;
            ui::ClickLabel* catcher;
            int32_t top, left;
            const char* face;
            void (ctlPageTool::*click)();
        };
        const Radio radios[] = {
            {pburPortrait_, lblPortraitClick, 262, 124, "PagePortrait", &ctlPageTool::pburPortrait_Click},
            {pburLandscape_, lblLandscapeClick, 262, 200, "PageLandscape", &ctlPageTool::pburLandscape_Click},
            {pburDefPortrait_, lblDefPortraitClick, 363, 115, "PageRadioTop",
             &ctlPageTool::pburDefPortrait_Click},
            {pburDefLandscape_, lblDefLandscapeClick, 381, 115, "PageRadioBottom",
             &ctlPageTool::pburDefLandscape_Click},
        };
        for (const Radio& r : radios) {
            r.button = std::make_shared<clsPushButtonRadio>();
            r.button->SetControls(r.catcher, this);
            r.button->ButtonSetup(r.top, r.left, QLatin1String(r.face), QStringLiteral("png"));
            r.button->Click = [this, click = r.click] { (this->*click)(); };
        }
        // One setting drives both radio buttons, the second with the opposite value, so exactly
        // one of them starts pressed.
        const bool defPortrait = Settings().DefPortrait();
        pburDefPortrait_->LetPressed(defPortrait);
        pburDefLandscape_->LetPressed(!defPortrait);

        lblDefPortraitPrompt = NewPrompt(this, QStringLiteral("New pages in Portrait format"), 130, 361);
        lblDefPortraitPrompt->setObjectName(QStringLiteral("lblDefPortraitPrompt"));
        lblDefLandscapePrompt = NewPrompt(this, QStringLiteral("New pages in Landscape format"), 130, 379);
        lblDefLandscapePrompt->setObjectName(QStringLiteral("lblDefLandscapePrompt"));
        lblBgPrompt = NewPrompt(this, QStringLiteral("Page Background Color:"), 63, 414);
        lblBgPrompt->setObjectName(QStringLiteral("lblBgPrompt"));
        cpbucBackGround->ButtonSetup(404, 202, QStringLiteral("AlbumBGColor"), QStringLiteral("png"),
                                     int32_t(gdi::RGB(255, 255, 255)), 8, 8, 34, 19, true);
        HandFocusToTitleBar(cpbucBackGround);
        cpbucBackGround->Click = [this] { cpbucBackGround_Click(); };
        chkUseAlbumBg->setGeometry(260, 416, 13, 13);
        lblUseAlbumPrompt = NewPrompt(this, QStringLiteral("Use Album Default"), 278, 414);
        lblUseAlbumPrompt->setObjectName(QStringLiteral("lblUseAlbumPrompt"));
        // This box is connected before SetPage fills it, so SetPage depends on blnSettingPage to
        // keep the handler quiet.
        QObject::connect(chkUseAlbumBg, &QCheckBox::toggled, this, [this] { chkUseAlbumBg_Click(); });

        makeButton({pbuPreview_, lblPreviewClick, 460, 127, "PagePreview", &ctlPageTool::pbuPreview_Click});
        cpbuSaveToFile->ButtonSetup(460, 203, QStringLiteral("PageSaveAs"), QStringLiteral("png"));
        cpbuSaveToFile->Click = [this] { cpbuSaveToFile_Click(); };

        lngLastJpegQuality = -1;
        lngLastImageWidth = -1;
        // Has to come last: it uses the lock, orientation and colour buttons set up above.
        SetPage();
    });
}

// For handlers that cannot work without a page. The reference is fetched at each call and not
// kept, because the main window may show another page by the next click.
clsPage& ctlPageTool::Page() const {
    clsPage* page = frmMain().CurrentPage();
    if (!page) RaiseObjectNotSet(QStringLiteral("psfrmPageTool"));
    return *page;
}

// Acts on the top-level window that holds the panel, not on the panel itself. Called after work in
// the main window, so that the tool window is shown and in front again.
void ctlPageTool::ReShowToolWindow() {
    window()->show();
    window()->raise();
}

// Without a page it returns before touching anything, so the panel keeps what it showed last.
void ctlPageTool::SetPage() {
    Traced(TraceName("SetPage"), [&] {
        clsPage* page = frmMain().CurrentPage();
        if (!page) return;
        // setChecked emits toggled when the state changes. Without this flag chkUseAlbumBg_Click
        // would take that for a user's click, write to the page and render it in the middle of the
        // refresh.
        blnSettingPage = true;
        ShowLockUnlock();
        pburPortrait_->LetPressed(page->IsPortrait());
        pburLandscape_->LetPressed(!page->IsPortrait());
        cpbucBackGround->LetSwatchColor(int32_t(gdi::RGB(page->BgRed(), page->BgGreen(), page->BgBlue())));
        chkUseAlbumBg->setChecked(page->UseAlbumBackground());
        // The page's own colour can be edited only while the page does not use the album's
        // background; chkUseAlbumBg_Click keeps the same rule.
        cpbucBackGround->LetEnabled(!page->UseAlbumBackground());
        blnSettingPage = false;
    });
}

// Hides both buttons before showing one, since they lie on the same spot and must not be visible
// together. With no page it shows Lock.
void ctlPageTool::ShowLockUnlock() {
    clsPage* page = frmMain().CurrentPage();
    pbuUnlock_->LetVisible(false);
    pbuLock_->LetVisible(false);
    if (page && page->Locked())
        pbuUnlock_->LetVisible(true);
    else
        pbuLock_->LetVisible(true);
}

// No page counts as nothing selected, so the three buttons are then disabled. The panel does not
// watch the selection here; a caller has to ask again after it changes.
void ctlPageTool::CheckSelected() {
    clsPage* page = frmMain().CurrentPage();
    if (page && page->CountSelected() > 0)
        EnableSelectionButtons();
    else
        DisableSelectionButtons();
}

void ctlPageTool::EnableSelectionButtons() {
    pbuMoveToPage_->LetEnabled(true);
    pbuToBackground_->LetEnabled(true);
    pbuToForeground_->LetEnabled(true);
}

void ctlPageTool::DisableSelectionButtons() {
    pbuMoveToPage_->LetEnabled(false);
    pbuToBackground_->LetEnabled(false);
    pbuToForeground_->LetEnabled(false);
}

// This query and the next accept being asked before PseudoFormLoad and answer false; the ones
// after them need the buttons to exist.
bool ctlPageTool::LockShown() const { return pbuLock_ && pbuLock_->Visible(); }
bool ctlPageTool::UnlockShown() const { return pbuUnlock_ && pbuUnlock_->Visible(); }
// True only when all three are enabled; a single disabled one makes it false.
bool ctlPageTool::SelectionButtonsEnabled() const {
    return pbuMoveToPage_->Enabled() && pbuToBackground_->Enabled() && pbuToForeground_->Enabled();
}
bool ctlPageTool::PortraitPressed() const { return pburPortrait_->Pressed(); }
bool ctlPageTool::LandscapePressed() const { return pburLandscape_->Pressed(); }
bool ctlPageTool::DefPortraitPressed() const { return pburDefPortrait_->Pressed(); }
bool ctlPageTool::DefLandscapePressed() const { return pburDefLandscape_->Pressed(); }

// The position passed is the one after the current page: from page 3 the call asks for one page at
// 4. The five-page button uses the same position with a count of 5.
void ctlPageTool::pbuInsert1_Click() {
    Traced(TraceName("pbuInsert1_Click"), [&] { frmMain().AddNewPages(Page().Ordinal() + 1, 1); });
}

void ctlPageTool::pbuInsert5_Click() {
    Traced(TraceName("pbuInsert5_Click"), [&] { frmMain().AddNewPages(Page().Ordinal() + 1, 5); });
}

void ctlPageTool::pbuDelete_Click() {
    frmMain().DeleteCurrentPage();
    ReShowToolWindow();
}

// The progress box is ended before the tool window is raised, so the raise is the last change to
// the windows. Also used with the current page's own ordinal, by TurnPage, to show that page
// again.
void ctlPageTool::OpenPageWithProgress(int32_t ordinal, const QString& message) {
    controls::frmProgress& progress = controls::ProgressWindow();
    progress.StartOperation();
    progress.SetMessage(message);
    frmMain().SetPagePlus(ordinal);
    progress.EndOperation();
    ReShowToolWindow();
}

namespace {
// Asks for a page number with the entry given; 0 when the user cancelled, else the number
// brought into 1 to the album's page count.
template <class Entry>
int32_t AskPage(Entry entry) {
    int32_t page = 0;
    {
        // The inner block destroys the dialog before the album is asked for its page count and
        // before the caller starts its work.
        controls::frmSmallNumIn dialog;
        // entry is a pointer to a member function, so the go-to and move-to prompts share this
        // code. A false result means cancelled and becomes 0.
        if (!(dialog.*entry)()) return 0;
        page = dialog.LongEntered();
    }
    // In an album of 12 pages, 40 becomes 12 and 0 becomes 1, so a typed 0 is not mistaken for the
    // cancel result. The inner max keeps the upper bound at 1 or more for an album without pages,
    // because std::clamp is undefined when the upper bound is below the lower.
    return std::clamp(page, 1, std::max(1, document::CurrentAlbumOrRaise().PageCount()));
}
}  // namespace

void ctlPageTool::pbuGoToPage_Click() {
    Traced(TraceName("pbuGoToPage_Click"), [&] {
        const int32_t p = AskPage(&controls::frmSmallNumIn::EnterGoToPage);
        // Cancelling and naming the page already shown both end here, without a progress box or a
        // reload.
        if (p == 0 || p == Page().Ordinal()) return;
        OpenPageWithProgress(p, QStringLiteral("Opening Page %1").arg(p));
    });
}

void ctlPageTool::pbuMoveToPage_Click() {
    Traced(TraceName("pbuMoveToPage_Click"), [&] {
        const int32_t p = AskPage(&controls::frmSmallNumIn::EnterMoveToPage);
        // The current page as target means there is nothing to move, so the selection stays as it
        // is.
        if (p == 0 || p == Page().Ordinal()) return;
        // Must come before the page change: the selection belongs to the page being left, and
        // opening the target first would make that the current page.
        frmMain().MoveSelectedToPage(p);
        OpenPageWithProgress(p, QStringLiteral("Opening Page %1").arg(p));
    });
}

// Only the main window's lock is set here; which of the two buttons is visible is decided in
// ShowLockUnlock.
void ctlPageTool::pbuLock_Click() {
    Traced(TraceName("pbuLock_Click"), [&] {
        frmMain().LockPage();
        ReShowToolWindow();
    });
}

void ctlPageTool::pbuUnlock_Click() {
    Traced(TraceName("pbuUnlock_Click"), [&] {
        frmMain().UnlockPage();
        ReShowToolWindow();
    });
}

// Releases the other orientation button by hand, as the two buttons are separate objects. The new
// orientation is written to the page first, then the page is opened again at its own ordinal so
// that it is shown in the new shape.
void ctlPageTool::TurnPage(bool portrait) {
    (portrait ? pburLandscape_ : pburPortrait_)->LetPressed(false);
    clsPage& page = Page();
    page.LetIsPortrait(portrait);
    OpenPageWithProgress(page.Ordinal(), portrait
                                             ? QStringLiteral("Changing Page from Landscape to Portrait.")
                                             : QStringLiteral("Changing Page from Portrait to Landscape."));
}

void ctlPageTool::pburPortrait_Click() {
    Traced(TraceName("pburPortrait_Click"), [&] { TurnPage(true); });
}

void ctlPageTool::pburLandscape_Click() {
    Traced(TraceName("pburLandscape_Click"), [&] { TurnPage(false); });
}

// Changes only the setting for new pages; the current page is neither touched nor rendered. The
// partner button is released here, which keeps the pair exclusive.
void ctlPageTool::pburDefPortrait_Click() {
    Traced(TraceName("pburDefPortrait_Click"), [&] {
        pburDefLandscape_->LetPressed(false);
        Settings().LetDefPortrait(true);
    });
}

void ctlPageTool::pburDefLandscape_Click() {
    Traced(TraceName("pburDefLandscape_Click"), [&] {
        pburDefPortrait_->LetPressed(false);
        Settings().LetDefPortrait(false);
    });
}

void ctlPageTool::chkGoToNewPage_Click() {
    Traced(TraceName("chkGoToNewPage_Click"), [&] {
        // The box is also set by code while the panel loads; only a change made outside that time
        // is stored.
        if (!blnSettingPage) Settings().LetGoToNewPage(chkGoToNewPage->isChecked());
    });
}

void ctlPageTool::pbuToBackground_Click() {
    Traced(TraceName("pbuToBackground_Click"), [&] {
        clsPage& page = Page();
        std::vector<int32_t> ids;
        const int32_t count = page.SelectedIDArray(ids);
        // The IDs are read from index 1, not 0: for three selected elements these are ids[1],
        // ids[2] and ids[3]. Starting at 0 would use a slot that holds no selected element and
        // miss the last one. Each ID must name an element of this page, as the result is used
        // without a test. The page is rendered once, after the loop.
        for (int32_t i = 1; i <= count; ++i) page.PageElementByID(ids[size_t(i)])->LetBackgroundFlag(true);
        frmMain().RenderPage();
    });
}

void ctlPageTool::pbuToForeground_Click() {
    Traced(TraceName("pbuToForeground_Click"), [&] {
        clsPage& page = Page();
        std::vector<int32_t> ids;
        const int32_t count = page.SelectedIDArray(ids);
        // Counts from 1 as in pbuToBackground_Click.
        for (int32_t i = 1; i <= count; ++i) {
            clsPageElement* element = page.PageElementByID(ids[size_t(i)]);
            element->LetBackgroundFlag(false);
            // Clearing the flag is followed by a move to the top, which the background handler has
            // no counterpart for. The index is read just before each move, while the list holds
            // IDs, so the loop does not rely on indexes collected before earlier moves.
            page.ElementToTopByClickerIndex(element->ClickerIndex());
        }
        frmMain().RenderPage();
    });
}

void ctlPageTool::chkUseAlbumBg_Click() {
    Traced(TraceName("chkUseAlbumBg_Click"), [&] {
        // Set while SetPage is filling the box; going on would write the shown value back and
        // render the page.
        if (blnSettingPage) return;
        clsPage& page = Page();
        page.LetUseAlbumBackground(chkUseAlbumBg->isChecked());
        // Reads the value back from the page, so the colour button follows what the page holds and
        // not the state of the box.
        cpbucBackGround->LetEnabled(!page.UseAlbumBackground());
        frmMain().RenderPage();
    });
}

void ctlPageTool::cpbucBackGround_Click() {
    Traced(TraceName("cpbucBackGround_Click"), [&] {
        clsPage& page = Page();
        // Working copies: the dialog edits these, and the page gets them only after it was
        // accepted. A cancel returns with page, swatch and picture unchanged.
        int16_t red = page.BgRed(), green = page.BgGreen(), blue = page.BgBlue();
        if (!EditColor(red, green, blue)) return;
        page.LetBgRed(red);
        page.LetBgGreen(green);
        page.LetBgBlue(blue);
        // The swatch is built from the page's values, as in SetPage, so both show the colour the
        // page now holds.
        cpbucBackGround->LetSwatchColor(int32_t(gdi::RGB(page.BgRed(), page.BgGreen(), page.BgBlue())));
        frmMain().RenderPage();
    });
}

// Passes straight on without calling Page(), so a missing page raises no error in this panel.
void ctlPageTool::pbuPreview_Click() { frmMain().ShowPreview(); }

}  // namespace tools
