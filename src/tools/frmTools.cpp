/*
 * Hosts seven tool panels in one borderless window and links that window to the main window, the
 * page selection and the dialogs. LoadToolWindow records the new window in Instance(), lets
 * Form_Load build and load the panels, and then installs small adapter objects in the seats other
 * modules call through. Tab icons and the main window's requests both end in the private ToTab,
 * which swaps the visible panel and records its name in strCurrentTab. Keys are caught on the
 * native window before the focused control sees them. UnloadToolWindow undoes the links before
 * deleting the window, so the order of steps matters in both functions.
 */
#include "src/tools/frmTools.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>

#include "platform/tuning/BackingStoreMemory.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/ctlTYImage.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmLoading.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/Traced.h"
#include "src/core/modMain.h"
#include "src/document/PageHost.h"
#include "src/document/clsPage.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/modKeyboard.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ToolPanel.h"
#include "src/tools/ctlAlbumTool.h"
#include "src/tools/ctlCaptionTool.h"
#include "src/tools/ctlFXTool.h"
#include "src/tools/ctlPageTool.h"
#include "src/tools/ctlPictureTool.h"
#include "src/tools/frmFormatSave.h"

namespace tools {

namespace {
// The name does double duty: besides naming the tab it is the value kept in strCurrentTab and
// compared to find the shown panel, so no two rows may share one and none may be empty. The splash
// text is shown while the tab's panel loads.
struct TabInfo {
    const char* name;
    const char* icon;
    const char* iconTip;
    const char* splash;
    int32_t helpContext;
};
// Rows are found by ToolTab value, so their order must follow the enum: ttCaption is 3 and picks
// the row with help topic 301. A row left out would compile and leave null texts at the end of the
// table.
constexpr TabInfo kTabs[kToolTabs] = {
    {"Album", "AlbumIcon.png", "Album Tab", "Album Tab", 201},
    {"Page", "PageIcon.png", "Page Tab", "Page Tab", 702},
    {"Picture", "PictureIcon.png", "Picture Tab", "Picture Tab", 401},
    {"Caption", "CaptionIcon.png", "Caption Tab", "Caption Tab", 301},
    {"Align", "AlignIcon.png", "Align Tab", "Align Tab", 951},
    {"FX", "FXIcon.png", "Special Effects Tab", "FX Tab", 501},
    {"Printing", "PrintingIcon.png", "Printing and Options Tab", "Printing Tab", 601},
};

// Stands in where no factory is installed, so Form_Load can call MakePanel on a slot's seat
// without testing it first; the null it returns marks the slot as empty.
class NoPanel final : public PanelFactory {
public:
    ToolPanel* MakePanel(QWidget*) override { return nullptr; }
};
class NoWindowPlacer final : public WindowPlacer {
public:
    void PlaceWindows() override {}
};

// Returns a reference to the pointer, so loading and unloading can assign through it. The pointer
// is null before the first load and again once unloading has begun, and callers here test it
// before use.
frmTools*& Instance() {
    static frmTools* window = nullptr;
    return window;
}

// What ToTab selects on the page before it shows a tab that works on a picture or a caption.
enum class Preselect { None, Pictures, Captions };
}  // namespace

// The seats are static, so a factory can be installed before any tool window exists. Form_Load
// asks the seats from ttPicture onwards; a factory put in the album or page seat is not consulted.
core::Seat<PanelFactory>& PanelFactorySeat(ToolTab tab) {
    static NoPanel none;
    // The seats below are written out one by one, so a new tab needs another entry there; this
    // stops the build until the list is extended.
    static_assert(kToolTabs == 7);
    static std::array<core::Seat<PanelFactory>, kToolTabs> seats{
        core::Seat<PanelFactory>(none), core::Seat<PanelFactory>(none), core::Seat<PanelFactory>(none),
        core::Seat<PanelFactory>(none), core::Seat<PanelFactory>(none), core::Seat<PanelFactory>(none),
        core::Seat<PanelFactory>(none)};
    // The index is not checked: kToolTabs is a count, not a tab, and must not be passed.
    return seats[size_t(tab)];
}

core::Seat<WindowPlacer>& WindowPlacerSeat() { return core::SeatOf<WindowPlacer, NoWindowPlacer>(); }

QString frmTools::TabName(ToolTab tab) { return QLatin1String(kTabs[tab].name); }
int32_t frmTools::TabHelpContext(ToolTab tab) { return kTabs[tab].helpContext; }

// Makes only the icons and title buttons. Placing them, wiring their clicks and building the
// panels waits for Form_Load, which must run before the window is used.
frmTools::frmTools() : QWidget(nullptr) {
    setWindowTitle(QStringLiteral("Tools"));
    ui::MakeBorderless(this, false);
    for (int k = 0; k < kToolTabs; ++k) {
        tyiIcons[size_t(k)] = new ctlTYImage(this);
        tyiIcons[size_t(k)]->setObjectName(QStringLiteral("tyiIcons%1").arg(k));
        tyiIcons[size_t(k)]->setToolTip(QLatin1String(kTabs[k].iconTip));
    }
    pbuHelp = new ctlPushButton(this);
    pbuHelp->setObjectName(QStringLiteral("pbuHelp"));
    pbuHelp->setToolTip(QStringLiteral("Help"));
    pbuMinimize = new ctlPushButton(this);
    pbuMinimize->setObjectName(QStringLiteral("pbuMinimize"));
    pbuMinimize->setToolTip(QStringLiteral("Minimize"));
    pbuClose = new ctlPushButton(this);
    pbuClose->setObjectName(QStringLiteral("pbuClose"));
    pbuClose->setToolTip(QStringLiteral("Exit"));
}

// The picture panel gets its unload call here, while it and the other child widgets still exist;
// Qt deletes the children only after this body, in the base class destructors.
frmTools::~frmTools() {
    if (auto* picture = panels_[ttPicture]) picture->PseudoFormUnLoad();
}

// Works in stages that build on each other: the native window and its key filter, the icons and
// buttons, all panels, then each panel's load, the units, and last the first tab. The panels all
// exist before the first PseudoFormLoad runs.
void frmTools::Form_Load() {
    Traced(QStringLiteral("frmTools.Form_Load"), [&] {
        setFixedSize(kWidth, kHeight);
        ResetWindowPositions();
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0, 255, 255));
        setPalette(pal);
        SetWindowPolygon();

        // Every key reaches the window's handlers before the focused control.
        create();
        // windowHandle() is null until the native window has been made, which is why create()
        // comes first.
        windowHandle()->installEventFilter(this);

        for (int k = 0; k < kToolTabs; ++k) {
            ctlTYImage* icon = tyiIcons[size_t(k)];
            // The offset matches the left edge of the tab cut in SetWindowPolygon: icon 2 sits at
            // 9 + 55 * 2 = 119. Change the two together.
            icon->CtlSetup(0, 9 + 55 * k, QLatin1String(kTabs[k].icon));
            icon->raise();
            // k is captured by value so that each icon keeps its own tab; a reference would
            // outlive the loop variable. Clicking the icon of the shown tab still raises the
            // window.
            icon->Click = [this, k] { ToTab(ToolTab(k), true); };
        }
        pbuHelp->ButtonSetup(41, 351, QStringLiteral("OtherHelp"), QStringLiteral("png"));
        pbuHelp->raise();
        pbuMinimize->ButtonSetup(41, 365, QStringLiteral("OtherMinimize"), QStringLiteral("png"));
        pbuMinimize->raise();
        pbuClose->ButtonSetup(41, 379, QStringLiteral("OtherClose"), QStringLiteral("png"));
        pbuClose->raise();
        // 0x70 is the Windows virtual-key code of F1, so the button takes the same route as a key
        // and opens the topic held in helpContextID_.
        pbuHelp->Click = [this] { modUtilities::PostKeyDown(this, 0x70); };
        pbuMinimize->Click = [] { controls::ImageWindow().LetWindowState(controls::vbMinimized); };
        pbuClose->Click = [] { modMain::EndProgram(); };

        album_ = new ctlAlbumTool(this);
        page_ = new ctlPageTool(this);
        panels_[ttAlbum] = album_;
        panels_[ttPage] = page_;
        // Starts at ttPicture because the two slots before it have just been filled with the
        // window's own panels.
        for (int k = ttPicture; k < kToolTabs; ++k)
            panels_[size_t(k)] = PanelFactorySeat(ToolTab(k))->MakePanel(this);
        // A factory's panel takes precedence. In that case picture_ stays null although the slot
        // is filled, so code that needs ctlPictureTool members must test psfrmPictureTool() and
        // not Panel(ttPicture).
        if (!panels_[ttPicture]) panels_[ttPicture] = picture_ = new ctlPictureTool(this);
        // The panels all cover the full 400 x 570 window and lie on top of one another; which one
        // is seen depends on visibility alone.
        for (ToolPanel* panel : panels_)
            if (panel) panel->setGeometry(0, 0, kWidth, kHeight);

        for (int k = 0; k < kToolTabs; ++k) {
            frmLoading::SetProgressMsg(QLatin1String(kTabs[k].splash));
            if (panels_[size_t(k)]) panels_[size_t(k)]->PseudoFormLoad();
        }
        // Hides them all after loading, because ToTab hides just the panel named in strCurrentTab
        // and would leave others showing.
        for (ToolPanel* panel : panels_)
            if (panel) panel->setVisible(false);
        for (ToolTab tab : {ttAlign, ttCaption, ttFX, ttPicture})
            if (panels_[tab]) panels_[tab]->SetupUnits();
        if (panels_[ttPicture]) panels_[ttPicture]->NotifySizeChange();

        // With no current name, the call below cannot take ToTab's shortcut for a tab already
        // shown, and HideCurrentTab finds nothing to hide.
        strCurrentTab.clear();
        ToAlbumTab(true);
        // Places the window a second time, now that the panels are loaded; a placer installed
        // during their loading takes effect here.
        ResetWindowPositions();
    });
}

// Walks the outline clockwise from the left edge of the body, over the seven tabs and round the
// bottom. Points are in window pixels, and the result serves both as the window's mask and as the
// answer of WindowPolygon().
void frmTools::SetWindowPolygon() {
    Traced(QStringLiteral("frmTools.SetWindowPolygon"), [&] {
        QPolygon points;
        points << QPoint(0, 42) << QPoint(3, 39);
        // Each pass adds ten points for one tab, 51 pixels wide and repeated every 55. The first
        // runs from x = 9 to 60, the last (a = 330) from 339 to 390, inside the width of 400.
        for (int k = 0; k < 7; ++k) {
            const int a = 55 * k;
            points << QPoint(9 + a, 39) << QPoint(9 + a, 4) << QPoint(10 + a, 2) << QPoint(11 + a, 1)
                   << QPoint(13 + a, 0) << QPoint(56 + a, 0) << QPoint(58 + a, 1) << QPoint(59 + a, 2)
                   << QPoint(60 + a, 4) << QPoint(60 + a, 39);
        }
        points << QPoint(396, 39) << QPoint(400, 42) << QPoint(400, 566) << QPoint(396, 570) << QPoint(3, 570)
               << QPoint(0, 566);
        // Two starting points, 7 * 10 for the tabs and six for the body make 78; a changed point
        // list must change this number too.
        if (points.size() != 78)
            throw ProgramError(-1, QStringLiteral("Wrong Count of Polygon Vertices"),
                               QStringLiteral("frmTools.SetWindowPolygon"));
        polygon_ = points;
        setMask(QRegion(polygon_, Qt::OddEvenFill));
    });
}

void frmTools::ResetWindowPositions() {
    if (WindowPlacerSeat().Installed()) {
        WindowPlacerSeat()->PlaceWindows();
        return;
    }
    // Fills modUtilities::WorkArea, which the next line reads, so the call has to come first.
    modUtilities::GetWorkArea();
    move(modUtilities::WorkArea.left, modUtilities::WorkArea.top);
}

void frmTools::ShowMe() {
    show();
    raise();
}

// The slot may hold a panel of another class from a factory, so the type is checked at run time;
// an empty slot and a different class both give null.
ctlCaptionTool* frmTools::psfrmCaptionTool() const {
    return dynamic_cast<ctlCaptionTool*>(panels_[ttCaption]);
}
ctlFXTool* frmTools::psfrmFXTool() const { return dynamic_cast<ctlFXTool*>(panels_[ttFX]); }

void frmTools::ToAlbumTab(bool blnBringToTop) { ToTab(ttAlbum, blnBringToTop); }
void frmTools::ToPageTab(bool blnBringToTop) { ToTab(ttPage, blnBringToTop); }
void frmTools::ToPictureTab(bool blnBringToTop) { ToTab(ttPicture, blnBringToTop); }
void frmTools::ToCaptionTab(bool blnBringToTop) { ToTab(ttCaption, blnBringToTop); }
void frmTools::ToAlignTab(bool blnBringToTop) { ToTab(ttAlign, blnBringToTop); }
void frmTools::ToFXTab(bool blnBringToTop) { ToTab(ttFX, blnBringToTop); }
void frmTools::ToPrintingTab(bool blnBringToTop) { ToTab(ttPrinting, blnBringToTop); }

// Switches the panel in a fixed order: select on the page, show the new panel, hide the old one,
// and record the new name last.
void frmTools::ToTab(ToolTab tab, bool blnBringToTop) {
    ToolPanel* panel = panels_[size_t(tab)];
    // An empty slot's tab is not there to be shown.
    if (!panel) return;
    const QString name = TabName(tab);
    // Asking for the tab already shown returns before the selection step, so it never changes what
    // is selected on the page.
    if (name == strCurrentTab) {
        if (blnBringToTop) ShowMe();
        return;
    }
    const Preselect preselect = (tab == ttPicture || tab == ttFX)
                                    ? Preselect::Pictures
                                    : (tab == ttCaption ? Preselect::Captions : Preselect::None);
    if (preselect != Preselect::None) {
        if (clsPage* page = frmMain().CurrentPage()) {
            // Selects only when there is no doubt which picture is meant: exactly one on the page
            // and none selected. With two pictures, or one already selected, the selection stays
            // as it is. Captions below follow the same rule.
            if (preselect == Preselect::Pictures && page->CountPictures() == 1 &&
                page->CountPicturesSelected() < 1) {
                page->SelectPictures();
                page->RefreshPictureTab();
            } else if (preselect == Preselect::Captions && page->CountCaptions() == 1 &&
                       page->CountCaptionsSelected() < 1) {
                page->SelectCaptions();
                page->RefreshCaptionTab();
            }
        }
    }
    // The panels were created after the icons and title buttons and so start above them; lowering
    // the panel keeps those controls visible and clickable over it.
    panel->lower();
    if (tab == ttPicture) panel->RenderImage();
    panel->setVisible(true);
    // During the first load the window is not yet visible, so the album list is not given the
    // focus then.
    if (tab == ttAlbum && isVisible()) album_->FocusToList();
    // Finds the old panel through strCurrentTab, so it must run before the new name is stored;
    // otherwise it would hide the panel just shown. Hiding after showing also avoids a moment with
    // no panel.
    HideCurrentTab();
    helpContextID_ = kTabs[tab].helpContext;
    if (blnBringToTop) ShowMe();
    strCurrentTab = name;
}

// Looks the panel up by its tab name. An empty name, as before the first tab, matches no row and
// hides nothing.
void frmTools::HideCurrentTab() {
    for (int k = 0; k < kToolTabs; ++k)
        if (strCurrentTab == TabName(ToolTab(k)) && panels_[size_t(k)]) panels_[size_t(k)]->setVisible(false);
}

// The shift state is accepted but not used. The cursor clip is released before the shortcut acts,
// here and in Form_KeyPress.
void frmTools::Form_KeyDown(int32_t KeyCode, int32_t) {
    Traced(QStringLiteral("frmTools.Form_KeyDown"), [&] {
        modUtilities::ReleaseCursorClip();
        modKeyboard::KeyDown(KeyCode);
    });
}

void frmTools::Form_KeyPress(int32_t KeyAscii) {
    Traced(QStringLiteral("frmTools.Form_KeyPress"), [&] {
        modUtilities::ReleaseCursorClip();
        modKeyboard::KeyPress(KeyAscii);
    });
}

// Watches the native window, which receives a key before Qt hands it to the focused widget. Typing
// "a" in a text box skips the shortcuts, F5 there runs Form_KeyDown only, and "a" elsewhere runs
// Form_KeyDown and then Form_KeyPress. Apart from F1, the key then travels on as usual.
bool frmTools::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        const bool functionKey = e->key() >= Qt::Key_F1 && e->key() <= Qt::Key_F35;
        // Keys typed into a text box are the box's; only the function keys act from there.
        if (!modKeyboard::TextBoxHasFocus(this) || functionKey) {
            if (e->key() == Qt::Key_F1) {
                // Help is the window's answer to F1; no control takes the key as well.
                ui::ShowHelpContext(helpContextID_);
                // Returning true ends the key's journey, so keyPressEvent does not open the help a
                // second time.
                return true;
            } else {
                Form_KeyDown(modKeyboard::KeyCodeOf(e), modKeyboard::ShiftOf(e));
                // A function key carries no character, so it has no key-press step.
                if (!functionKey) Form_KeyPress(modKeyboard::CharacterOf(e));
            }
        }
    }
    // The key still reaches the focused control.
    return QWidget::eventFilter(watched, event);
}

// The window itself draws nothing (its panels do): its paint only gets the memory they are
// composed in ready, before they write it.
void frmTools::paintEvent(QPaintEvent*) { tuning::PopulateBackingStore(this); }

void frmTools::keyPressEvent(QKeyEvent* e) {
    // The Help button posts F1 to the window itself; a typed F1 was answered on its way in.
    if (e->key() == Qt::Key_F1) {
        ui::ShowHelpContext(helpContextID_);
        return;
    }
    QWidget::keyPressEvent(e);
}

// Null while no window is loaded. It can also return a window whose Form_Load is still running,
// whose panels may not be there yet.
frmTools* ToolWindow() { return Instance(); }

namespace {
// The panel binding that was installed before the tool window loaded (null: none); put back at
// its unload.
document::SelectionPanels*& PanelsBeforeToolWindow() {
    static document::SelectionPanels* before = nullptr;
    return before;
}

// What the main window calls of the tool window: the panels of the window loaded, nothing while
// none is loaded.
class ToolWindowPanelsOfTools final : public mainwin::ToolWindowPanels {
public:
    // The picture panel follows the selected picture and tells the effects and page panels; while
    // no picture panel is hosted, the effects panel follows the page's picture itself.
    void SetImageClip(clsImageClip* clip, bool force) override {
        if (ToolPanel* picture = Instance() ? Instance()->Panel(ttPicture) : nullptr) {
            picture->SetImageClip(clip, force);
            return;
        }
        if (ctlFXTool* fx = Effects()) fx->SetImageClip(clip);
        CheckSelected();
    }
    void ClearImageClip() override {
        if (ToolPanel* picture = Instance() ? Instance()->Panel(ttPicture) : nullptr) {
            picture->ClearImageClip();
            return;
        }
        if (ctlFXTool* fx = Effects()) fx->ClearImageClip();
        CheckSelected();
    }
    // The caption panel tells the page panel itself when its binding changes.
    void SetCaption(clsCaption* caption) override {
        if (ctlCaptionTool* panel = Instance() ? Instance()->psfrmCaptionTool() : nullptr)
            panel->SetCaption(caption);
        else
            CheckSelected();
    }
    void ClearCaption() override {
        if (ctlCaptionTool* panel = Instance() ? Instance()->psfrmCaptionTool() : nullptr)
            panel->ClearCaption();
        else
            CheckSelected();
    }
    void SetPage() override {
        // The page panel needs no test of its own: LoadToolWindow installs this object only after
        // Form_Load has built that panel.
        if (Instance()) Instance()->psfrmPageTool()->SetPage();
    }
    void ShowLockUnlock() override {
        if (Instance()) Instance()->psfrmPageTool()->ShowLockUnlock();
    }
    void NotifyAlbumChange() override {
        if (Instance()) Instance()->psfrmAlbumTool()->NotifyAlbumChange();
    }
    QString CurrentTab() override { return Instance() ? Instance()->CurrentTab() : QString(); }
    void ExternalSetWidth(double dblNewWidthInTwips) override {
        // When a factory's panel fills the picture slot, psfrmPictureTool() is null and the
        // request is dropped.
        if (Instance() && Instance()->psfrmPictureTool())
            Instance()->psfrmPictureTool()->ExternalSetWidth(dblNewWidthInTwips);
    }
    void CropToPrintable() override {
        if (Instance() && Instance()->psfrmPictureTool()) Instance()->psfrmPictureTool()->CropToPrintable();
    }
    void ToAlbumTab(bool top) override { ToTab(&frmTools::ToAlbumTab, top); }
    void ToPageTab(bool top) override { ToTab(&frmTools::ToPageTab, top); }
    void ToPictureTab(bool top) override { ToTab(&frmTools::ToPictureTab, top); }
    void ToCaptionTab(bool top) override { ToTab(&frmTools::ToCaptionTab, top); }
    void ToAlignTab(bool top) override { ToTab(&frmTools::ToAlignTab, top); }
    void ToFXTab(bool top) override { ToTab(&frmTools::ToFXTab, top); }
    void ToPrintingTab(bool top) override { ToTab(&frmTools::ToPrintingTab, top); }
    // Ctrl+T goes to the caption panel where the window hosts one.
    void ToTop() override {
        if (Instance() && Instance()->Panel(ttCaption))
            Instance()->Panel(ttCaption)->ToTop();
        else
            modKeyboard::CaptionsToTopHere();
    }

private:
    static void CheckSelected() {
        if (Instance() && Instance()->psfrmPageTool()) Instance()->psfrmPageTool()->CheckSelected();
    }
    // Gives null when a picture panel is present, so the effects panel is not told twice about the
    // same picture.
    static ctlFXTool* Effects() {
        return Instance() && !Instance()->Panel(ttPicture) ? Instance()->psfrmFXTool() : nullptr;
    }
    // Takes the frmTools member to call, so the seven tab requests share one test for a loaded
    // window.
    static void ToTab(void (frmTools::*to)(bool), bool blnBringToTop) {
        if (Instance()) (Instance()->*to)(blnBringToTop);
    }
};

// One lasting object, because Install and Withdraw must be given the same address.
ToolWindowPanelsOfTools& TheToolWindowPanels() {
    static ToolWindowPanelsOfTools panels;
    return panels;
}

// The loaded window's corner, in twips, for the entry dialogs.
class CornerOfTools final : public controls::ToolWindowCorner {
public:
    // Reads the position at each call, so it follows a window that has been moved. At 15 twips per
    // pixel, a window at x = 100 gives 1500.
    QPoint TopLeftTwips() const override {
        const ui::ScreenMetrics screen = ui::Screen();
        frmTools* tools = Instance();
        if (!tools) return {0, 0};
        return {tools->x() * screen.TwipsPerPixelX, tools->y() * screen.TwipsPerPixelY};
    }
};

CornerOfTools& TheToolWindowCorner() {
    static CornerOfTools corner;
    return corner;
}

// Without a main window the page's bindings reach the tool window's panels directly.
class PanelsWithoutMainWindow final : public document::SelectionPanels {
public:
    void SetImageClip(clsImageClip* clip, bool force) override {
        mainwin::ToolPanels().SetImageClip(clip, force);
    }
    void ClearImageClip() override { mainwin::ToolPanels().ClearImageClip(); }
    void SetCaption(clsCaption* caption) override { mainwin::ToolPanels().SetCaption(caption); }
    void ClearCaption() override { mainwin::ToolPanels().ClearCaption(); }
};
}  // namespace

frmTools& LoadToolWindow() {
    // A second call returns the window already loaded and repeats none of the steps below.
    if (Instance()) return *Instance();
    // The program's main window, unless another link (a test's) is installed.
    if (!MainWindowSeat().Installed() && mainwin::MainWindowLoaded())
        MainWindowSeat().Install(&ProgramMainWindow());
    auto* window = new frmTools;
    // Recorded before Form_Load so that code reached while the panels load can already find the
    // window through ToolWindow().
    Instance() = window;
    controls::ToolWindowCornerSeat().Install(&TheToolWindowCorner());
    window->Form_Load();
    controls::ProgressWindow().SetOperationWindows(frmMain().Window(), window);
    auto* appWindow = new controls::WidgetAppWindow(window, false);
    controls::ImageWindow().SetWindows(frmMain().AppWindow(), appWindow);
    // The pages bind the picture and caption panels to the selection, and the page panel follows
    // the selection through them. The main window passes the page's bindings on through its hooks
    // (framing the picture with its sizer); without a main window they reach the hooks directly.
    core::Seat<document::SelectionPanels>& panels = document::PanelSeat();
    // Takes the earlier binding out of the seat and remembers it for UnloadToolWindow. With a main
    // window loaded, the same binding goes straight back in below; without one, the forwarding
    // object takes its place.
    PanelsBeforeToolWindow() = panels.Exchange(nullptr);
    static PanelsWithoutMainWindow withoutMainWindow;
    panels.Install(mainwin::MainWindowLoaded() ? PanelsBeforeToolWindow() : &withoutMainWindow);
    // Comes after Form_Load, since the calls made through this seat expect finished panels.
    mainwin::ToolWindowSeat().Install(&TheToolWindowPanels());
    modMain::InstallStep<UnloadToolWindow>(modMain::UnloadToolWindowStep());
    return *window;
}

// Does nothing when no window is loaded, so a repeated call is harmless. The other modules are
// detached first and the window is deleted afterwards, because they hold pointers into it.
void UnloadToolWindow() {
    frmTools* window = Instance();
    if (!window) return;
    // Notes typed and not yet saved go to their album before the window goes.
    if (window->psfrmAlbumTool()) window->psfrmAlbumTool()->MaybeSaveNotes();
    // Cleared ahead of the teardown, so calls that arrive through the adapters during it find no
    // window and do not reach a half-destroyed one.
    Instance() = nullptr;
    frmFormatSave::Unload();
    mainwin::ToolWindowSeat().Withdraw(&TheToolWindowPanels());
    // Puts back what the seat held before loading; if that was nothing, null is installed.
    document::PanelSeat().Install(PanelsBeforeToolWindow());
    controls::ToolWindowCornerSeat().Withdraw(&TheToolWindowCorner());
    // The main window stays with the application window.
    if (controls::ImageWindowLoaded()) controls::ImageWindow().SetWindows(frmMain().AppWindow(), nullptr);
    delete window;
    // The link to the program's main window goes with the window that installed it.
    MainWindowSeat().Withdraw(&ProgramMainWindow());
}

}  // namespace tools
