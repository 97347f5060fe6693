// The printing panel's build, its options, the measuring unit, the main window's size, the window
// placement and the help buttons.

#include "src/printing/ctlPrintTool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "platform/ui/ClickLabel.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/clsPushButtonRadio.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/frmAbout.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/modCommon.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsPage.h"
#include "src/document/clsUnit.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/frmTools.h"

namespace printing {

namespace {

// The box carries no text of its own. PseudoFormLoad puts a separate prompt label beside it: for
// the option rows the box starts at 104 and the prompt at 120, which leaves 3 pixels after its
// width of 13.
QCheckBox* NewCheckBox(QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->resize(13, 13);
    return box;
}

// Does nothing while there is no tool window, so ChangeWindowSize can end with it unconditionally.
void ShowToolWindow() {
    if (tools::frmTools* window = tools::ToolWindow()) window->ShowMe();
}

constexpr const char* kPng = "png";

}  // namespace

// Callers use the reference without a test of their own, because a missing settings object raises
// here instead of being dereferenced. The object is looked up on each call and not kept in the
// panel.
clsUniqueInfo& ctlPrintTool::Settings() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet(QStringLiteral("psfrmPrintingTool"));
    return *Settings::UniqueInfo;
}

// Raises when the main window shows no page, so code placed after a call can count on one.
// Handlers that store an option before calling this have already changed the setting when the
// error is raised.
clsPage& ctlPrintTool::CurrentPage() {
    clsPage* page = tools::frmMain().CurrentPage();
    if (!page) RaiseObjectNotSet(QStringLiteral("psfrmPrintingTool"));
    return *page;
}

// Only makes the widgets and gives them names and tool tips. The places of most of them, the
// button objects and the click handlers come from PseudoFormLoad, and until then the shared button
// pointers are empty. The widgets made with this panel as parent are deleted by Qt along with it.
ctlPrintTool::ctlPrintTool(QWidget* parent)
    : ToolPanel(parent, QStringLiteral("psfrmPrintingTool"), QColor(255, 255, 255)) {
    ddnPrinters = new QComboBox(this);
    ddnPrinters->setObjectName(QStringLiteral("ddnPrinters"));
    ddnPrinters->setEditable(false);
    ddnPrinters->setFont(controls::DialogFont());
    ddnPrinters->setStyleSheet(QStringLiteral("QComboBox { background: white; color: black; }"));
    ddnPrinters->setToolTip(QStringLiteral("Choose the printer to use"));
    cpbuPrinterSettings = new ctlPushButton(this);
    cpbuPrinterSettings->setObjectName(QStringLiteral("cpbuPrinterSettings"));
    cpbuPrinterSettings->setToolTip(QStringLiteral("Change the settings for this printer"));
    cpbuRestoreSettings = new ctlPushButton(this);
    cpbuRestoreSettings->setObjectName(QStringLiteral("cpbuRestoreSettings"));
    cpbuRestoreSettings->setToolTip(QStringLiteral("Change the settings for this printer"));
    lblFromPageClick = NewCatcher(this, "Choose the page to start printing at");
    lblFromPageClick->setObjectName(QStringLiteral("lblFromPageClick"));
    lblFromPageText = new QLabel(this);
    lblFromPageText->setObjectName(QStringLiteral("lblFromPageText"));
    lblToPageClick = NewCatcher(this, "Choose the page to stop printing at");
    lblToPageClick->setObjectName(QStringLiteral("lblToPageClick"));
    lblToPageText = new QLabel(this);
    lblToPageText->setObjectName(QStringLiteral("lblToPageText"));
    lblFromPageUpClick = NewCatcher(this);
    lblFromPageUpClick->setObjectName(QStringLiteral("lblFromPageUpClick"));
    lblFromPageDownClick = NewCatcher(this);
    lblFromPageDownClick->setObjectName(QStringLiteral("lblFromPageDownClick"));
    lblToPageUpClick = NewCatcher(this);
    lblToPageUpClick->setObjectName(QStringLiteral("lblToPageUpClick"));
    lblToPageDownClick = NewCatcher(this);
    lblToPageDownClick->setObjectName(QStringLiteral("lblToPageDownClick"));
    lblDoItClick = NewCatcher(this);
    lblDoItClick->setObjectName(QStringLiteral("lblDoItClick"));
    lblPdfFolder = NewPrompt(this, QString(), 0, 0);
    lblPdfFolder->setObjectName(QStringLiteral("lblPdfFolder"));
    lblPdfFolder->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Starts hidden because it has no text yet.
    lblPdfFolder->hide();

    cpbucSelectColor = new ctlPushButtonColor(this);
    cpbucSelectColor->setObjectName(QStringLiteral("cpbucSelectColor"));
    chkAnimated = NewCheckBox(this);
    chkAnimated->setObjectName(QStringLiteral("chkAnimated"));
    chkAnimated->setToolTip(QStringLiteral("Color cycle animate the indicator that shows selected items"));
    lblInchesClick = NewCatcher(this, "Use American measurements");
    lblInchesClick->setObjectName(QStringLiteral("lblInchesClick"));
    lblCmClick = NewCatcher(this, "Use metric measurements");
    lblCmClick->setObjectName(QStringLiteral("lblCmClick"));
    lblBigClick = NewCatcher(this, "Make the viewing window as big as possible");
    lblBigClick->setObjectName(QStringLiteral("lblBigClick"));
    lblSmallClick =
        NewCatcher(this, "Make the viewing window as big as possible without blocking the tools window");
    lblSmallClick->setObjectName(QStringLiteral("lblSmallClick"));
    lblResetWinPosClick = NewCatcher(this, "Move the viewing and tool windows back to their original places");
    lblResetWinPosClick->setObjectName(QStringLiteral("lblResetWinPosClick"));
    chkShowNames = NewCheckBox(this);
    chkShowNames->setObjectName(QStringLiteral("chkShowNames"));
    chkBlueLine = NewCheckBox(this);
    chkBlueLine->setObjectName(QStringLiteral("chkBlueLine"));
    chkConfirmMove = NewCheckBox(this);
    chkConfirmMove->setObjectName(QStringLiteral("chkConfirmMove"));
    chkConfirmDelete = NewCheckBox(this);
    chkConfirmDelete->setObjectName(QStringLiteral("chkConfirmDelete"));
    chkAutoSwitch = NewCheckBox(this);
    chkAutoSwitch->setObjectName(QStringLiteral("chkAutoSwitch"));
    chkVirtualPrint = NewCheckBox(this);
    chkVirtualPrint->setObjectName(QStringLiteral("chkVirtualPrint"));
    chkSaveSettings = NewCheckBox(this);
    chkSaveSettings->setObjectName(QStringLiteral("chkSaveSettings"));
    lblHotKeysClick = NewCatcher(this, "Show a list of hotkeys used in Tessaly's Ravar Ovido");
    lblHotKeysClick->setObjectName(QStringLiteral("lblHotKeysClick"));
    lblHelpClick = NewCatcher(this, "View the Help File");
    lblHelpClick->setObjectName(QStringLiteral("lblHelpClick"));
    lblAboutClick = NewCatcher(this, "About Tessaly's Ravar Ovido");
    lblAboutClick->setObjectName(QStringLiteral("lblAboutClick"));
    lblAboutText = new QLabel(this);
    lblAboutText->setObjectName(QStringLiteral("lblAboutText"));
}

// The shared button objects are released as members of this class, before the QWidget base deletes
// the child labels. The buttons are handed those labels in SetControls, so this order lets them go
// first.
ctlPrintTool::~ctlPrintTool() = default;

// Turns the bare widgets of the constructor into a working panel: the background, then the buttons
// with their handlers, then the stored values. The values come last because they are written into
// buttons that do not exist before this runs.
void ctlPrintTool::PseudoFormLoad() {
    Traced(TraceName("PseudoFormLoad"), [&] {
        blnLoading = false;
        PaintBody(QStringLiteral("PrintingBody.jpg"));
        SetUpTitleBar(QStringLiteral("PrintingTitlebar.png"), QString());

        const QString png = QLatin1String(kPng);
        // Fills the member passed by reference and ties it to its catcher label. Places are given
        // top first, then left, so "76, 140" is 76 down and 140 across. The helpers may capture
        // png by reference because they are used only within this call.
        auto button = [this, &png](std::shared_ptr<clsPushButton>& b, ui::ClickLabel* catcher, int32_t top,
                                   int32_t left, const char* face, void (ctlPrintTool::*click)()) {
            b = std::make_shared<clsPushButton>();
            b->SetControls(catcher, this);
            b->ButtonSetup(top, left, QLatin1String(face), png);
            // The closure stays in the button after this function has returned, so it holds the
            // panel pointer and the member pointer by value. A reference to the click parameter
            // would dangle.
            b->Click = [this, click] { (this->*click)(); };
        };
        // Like the plain button, but with a second label that shows a caption. The two page
        // buttons start with an empty caption, and the about button gets its fixed one here.
        auto textButton = [this, &png](std::shared_ptr<clsPushButtonText>& b, ui::ClickLabel* catcher,
                                       QLabel* text, int32_t top, int32_t left, const char* face,
                                       const QString& caption, void (ctlPrintTool::*click)()) {
            b = std::make_shared<clsPushButtonText>();
            b->SetControls(catcher, text, this);
            b->ButtonSetup(top, left, QLatin1String(face), png, caption, 5);
            b->Click = [this, click] { (this->*click)(); };
        };
        // Nothing here links a radio button to its partner. The click handlers release the other
        // button of the pair themselves, so a new choice in a pair needs its own release there.
        auto radio = [this, &png](std::shared_ptr<clsPushButtonRadio>& b, ui::ClickLabel* catcher,
                                  int32_t top, int32_t left, const char* face,
                                  void (ctlPrintTool::*click)()) {
            b = std::make_shared<clsPushButtonRadio>();
            b->SetControls(catcher, this);
            b->ButtonSetup(top, left, QLatin1String(face), png);
            b->Click = [this, click] { (this->*click)(); };
        };
        // Sets the member through a reference to the pointer. The arguments are top then left like
        // those of the buttons, while QWidget::move takes left first, hence the swap in the last
        // line.
        auto prompt = [this](QLabel*& label, const char* name, const char* text, int top, int left) {
            label = NewPrompt(this, QLatin1String(text), 0, 0);
            label->setObjectName(QLatin1String(name));
            label->move(left, top);
        };

        // The printer, its settings and the range to print.
        prompt(lblFromPagePrompt, "lblFromPagePrompt", "Print from page", 81, 20);
        textButton(pbutFromPage_, lblFromPageClick, lblFromPageText, 76, 109, "PictureCroppingSetIncrement",
                   QString(), &ctlPrintTool::pbutFromPage_Click);
        // The up and down buttons share the left edge 140, and the down button sits 13 pixels
        // lower, at 89 against 76. The pair for the last page repeats this at left 238.
        button(pbuFromPageUp_, lblFromPageUpClick, 76, 140, "PictureCroppingIncrementUp",
               &ctlPrintTool::pbuFromPageUp_Click);
        button(pbuFromPageDown_, lblFromPageDownClick, 89, 140, "PictureCroppingIncrementDown",
               &ctlPrintTool::pbuFromPageDown_Click);
        prompt(lblToPagePrompt, "lblToPagePrompt", "to page", 81, 160);
        textButton(pbutToPage_, lblToPageClick, lblToPageText, 76, 207, "PictureCroppingSetIncrement",
                   QString(), &ctlPrintTool::pbutToPage_Click);
        button(pbuToPageUp_, lblToPageUpClick, 76, 238, "PictureCroppingIncrementUp",
               &ctlPrintTool::pbuToPageUp_Click);
        button(pbuToPageDown_, lblToPageDownClick, 89, 238, "PictureCroppingIncrementDown",
               &ctlPrintTool::pbuToPageDown_Click);
        button(pbuDoIt_, lblDoItClick, 62, 258, "PrintingStart", &ctlPrintTool::pbuDoIt_Click);
        // The height comes from the size hint, so it follows the font set in the constructor.
        ddnPrinters->setGeometry(75, 120, 251, ddnPrinters->sizeHint().height());
        // Connected before FillPrinterList runs below, so changes of the current entry made while
        // the list is filled also reach the handler. The blnLoading flag exists to tell those from
        // a choice by the user.
        QObject::connect(ddnPrinters, &QComboBox::currentIndexChanged, this, [this] { ddnPrinters_Click(); });
        cpbuPrinterSettings->ButtonSetup(148, 124, QStringLiteral("PrintingAdjust"), png);
        cpbuPrinterSettings->Click = [this] { cpbuPrinterSettings_Click(); };
        lblPdfFolder->setGeometry(10, 184, 380, lblPdfFolder->fontMetrics().height() + 2);

        // The selection indicator, the unit and the viewing window.
        prompt(lblSelectColorPrompt, "lblSelectColorPrompt", "Select Indicator:", 232, 40);
        // The red given here is only a starting colour. ShowPrinterInfo puts the stored one in its
        // place at the end of this build.
        cpbucSelectColor->ButtonSetup(222, 133, QStringLiteral("PrintingSelectColor"), png,
                                      int32_t(gdi::RGB(255, 0, 0)), 8, 8, 34, 19, true);
        HandFocusToTitleBar(cpbucSelectColor);
        cpbucSelectColor->Click = [this] { cpbucSelectColor_Click(); };
        chkAnimated->move(191, 234);
        prompt(lblAnimatedPrompt, "lblAnimatedPrompt", "Animated", 232, 210);
        radio(pburInches_, lblInchesClick, 215, 306, "PrintingInches", &ctlPrintTool::pburInches_Click);
        radio(pburCm_, lblCmClick, 240, 306, "PrintingCm", &ctlPrintTool::pburCm_Click);
        prompt(lblMainSizePrompt, "lblMainSizePrompt", "Viewing Window:", 299, 37);
        radio(pburBig_, lblBigClick, 282, 133, "PrintingWindowBig", &ctlPrintTool::pburBig_Click);
        radio(pburSmall_, lblSmallClick, 307, 133, "PrintingWindowSmall", &ctlPrintTool::pburSmall_Click);
        button(pbuResetWinPos_, lblResetWinPosClick, 294, 209, "PrintingWindowReset",
               &ctlPrintTool::pbuResetWinPos_Click);

        // The options.
        struct Option {
            QCheckBox* box;
            // A reference to the panel's own pointer, so the loop's assignment reaches the member.
            // A plain pointer here would be set in the row only and leave the member null.
            QLabel*& prompt;
            const char* promptName;
            const char* text;
            int32_t top;
            void (ctlPrintTool::*click)();
        };
        // The rows lie 14 pixels apart, from 356 to 440. A new option needs a row here, a box made
        // in the constructor, a handler, and a line in ShowPrinterInfo to show its stored value.
        const Option options[] = {
            {chkShowNames, lblShowNamesPrompt, "lblShowNamesPrompt", "Show photo names", 356,
             &ctlPrintTool::chkShowNames_Click},
            {chkBlueLine, lblBlueLinePrompt, "lblBlueLinePrompt", "Blue dotted line around printable area",
             370, &ctlPrintTool::chkBlueLine_Click},
            {chkConfirmMove, lblConfirmMovePrompt, "lblConfirmMovePrompt", "Confirm move to page", 384,
             &ctlPrintTool::chkConfirmMove_Click},
            {chkConfirmDelete, lblConfirmDeletePrompt, "lblConfirmDeletePrompt",
             "Confirm when deleting multiple objects", 398, &ctlPrintTool::chkConfirmDelete_Click},
            {chkAutoSwitch, lblAutoSwitchPrompt, "lblAutoSwitchPrompt", "Auto-tab switching", 412,
             &ctlPrintTool::chkAutoSwitch_Click},
            {chkVirtualPrint, lblVirtualPrintPrompt, "lblVirtualPrintPrompt", "Virtual Print Rendering", 426,
             &ctlPrintTool::chkVirtualPrint_Click},
            {chkSaveSettings, lblSaveSettingsPrompt, "lblSaveSettingsPrompt", "Remember Printer Settings",
             440, &ctlPrintTool::chkSaveSettings_Click},
        };
        for (const Option& o : options) {
            o.box->move(104, o.top);
            o.prompt = NewPrompt(this, QLatin1String(o.text), 0, 0);
            o.prompt->setObjectName(QLatin1String(o.promptName));
            // One pixel above the box, to line the text up with it: the first row has its box at
            // 356 and its prompt at 355.
            o.prompt->move(120, o.top - 1);
            // The handler is copied into the closure because the options array is gone once this
            // function returns. The toggled signal is also sent when code changes a box with
            // setChecked, which is why the handlers test blnLoading.
            QObject::connect(o.box, &QCheckBox::toggled, this, [this, click = o.click] { (this->*click)(); });
        }
        // Connected apart from the table because this box and its prompt stand beside the colour
        // button, outside the option column.
        QObject::connect(chkAnimated, &QCheckBox::toggled, this, [this] { chkAnimated_Click(); });
        cpbuRestoreSettings->ButtonSetup(458, 104, QStringLiteral("PrintingRestore"), png);
        // The same routine also runs when the user unticks chkSaveSettings.
        cpbuRestoreSettings->Click = [this] { cpbuRestoreSettings_Click(); };

        // Help, hot keys and about.
        button(pbuHotKeys_, lblHotKeysClick, 529, 109, "PrintingHotkeys", &ctlPrintTool::pbuHotKeys_Click);
        button(pbuHelp_, lblHelpClick, 529, 203, "PrintingHelp", &ctlPrintTool::pbuHelp_Click);
        textButton(pbutAbout_, lblAboutClick, lblAboutText, 529, 296, "FXSetMattingWidth",
                   QStringLiteral("About"), &ctlPrintTool::pbutAbout_Click);

        // These three calls need the finished controls: ShowPrinterInfo, for one, uses the radio
        // buttons without testing their pointers.
        FillPrinterList();
        CurrentPageOnly();
        ShowPrinterInfo();
    });
}

// Gives an empty string before PseudoFormLoad has made the button. The state getters below answer
// false in the same case, so they can be called at any time in the panel's life.
QString ctlPrintTool::FromPageText() const {
    return pbutFromPage_ ? pbutFromPage_->TextContent() : QString();
}
QString ctlPrintTool::ToPageText() const { return pbutToPage_ ? pbutToPage_->TextContent() : QString(); }
bool ctlPrintTool::DoItEnabled() const { return pbuDoIt_ && pbuDoIt_->Enabled(); }
bool ctlPrintTool::InchesPressed() const { return pburInches_ && pburInches_->Pressed(); }
bool ctlPrintTool::CmPressed() const { return pburCm_ && pburCm_->Pressed(); }
bool ctlPrintTool::BigPressed() const { return pburBig_ && pburBig_->Pressed(); }
bool ctlPrintTool::SmallPressed() const { return pburSmall_ && pburSmall_->Pressed(); }

// ---- The stored options ----

void ctlPrintTool::ShowPrinterInfo() {
    Traced(TraceName("ShowPrinterInfo"), [&] {
        // Fetched before the flag is raised, so a missing settings object leaves the handlers
        // working.
        clsUniqueInfo& info = Settings();
        // Holds off the handlers while the boxes are written. Without it, a box changed to
        // unticked for SavePrnSettings would restore the printer's default settings, and a changed
        // name or line option would redraw the page.
        blnLoading = true;
        chkAnimated->setChecked(info.SelectAnim());
        // The colour button is usable only while the indicator is not animated. chkAnimated_Click
        // keeps the same rule when the user changes the box.
        cpbucSelectColor->LetEnabled(!info.SelectAnim());
        cpbucSelectColor->LetSwatchVisible(true);
        cpbucSelectColor->LetSwatchColor(
            int32_t(gdi::RGB(info.SelectRed(), info.SelectGreen(), info.SelectBlue())));
        // Unit 1 is inches, and any other value shows as centimetres, so exactly one of the two
        // buttons is set as pressed.
        const bool inches = info.UnitID() == 1;
        pburInches_->LetPressed(inches);
        pburCm_->LetPressed(!inches);
        pburBig_->LetPressed(info.WindowBig());
        pburSmall_->LetPressed(!info.WindowBig());
        chkShowNames->setChecked(info.ShowNames());
        chkBlueLine->setChecked(info.BlueLine());
        chkConfirmMove->setChecked(info.ConfirmElMove());
        chkConfirmDelete->setChecked(info.ConfMultiDel());
        chkAutoSwitch->setChecked(info.AutoTab());
        chkVirtualPrint->setChecked(info.VirtualPrintRender());
        chkSaveSettings->setChecked(info.SavePrnSettings());
        blnLoading = false;
    });
}

void ctlPrintTool::chkAnimated_Click() {
    Traced(TraceName("chkAnimated_Click"), [&] {
        // The return leaves only the traced lambda, which here is the whole of the handler's work.
        if (blnLoading) return;
        const bool on = chkAnimated->isChecked();
        // Stored before the main window is told, so that whatever SetSelectOption reads from the
        // settings is already the new value.
        Settings().LetSelectAnim(on);
        cpbucSelectColor->LetEnabled(!on);
        tools::frmMain().SetSelectOption();
    });
}

void ctlPrintTool::chkShowNames_Click() {
    Traced(TraceName("chkShowNames_Click"), [&] {
        if (blnLoading) return;
        Settings().LetShowNames(chkShowNames->isChecked());
        // Applied to the page now shown. The option is stored by then, so it stays changed even if
        // there is no page and this raises.
        CurrentPage().ShowHidePictureNames();
    });
}

void ctlPrintTool::chkBlueLine_Click() {
    Traced(TraceName("chkBlueLine_Click"), [&] {
        if (blnLoading) return;
        Settings().LetBlueLine(chkBlueLine->isChecked());
        // The page is drawn again after the setting is stored, so the line appears or goes at
        // once.
        tools::frmMain().RenderPage();
    });
}

void ctlPrintTool::chkConfirmMove_Click() {
    Traced(TraceName("chkConfirmMove_Click"), [&] {
        // Storing is enough here: no drawing or window state is refreshed. The three handlers that
        // follow, up to the virtual print option, work the same way.
        if (!blnLoading) Settings().LetConfirmElMove(chkConfirmMove->isChecked());
    });
}

void ctlPrintTool::chkConfirmDelete_Click() {
    Traced(TraceName("chkConfirmDelete_Click"), [&] {
        if (!blnLoading) Settings().LetConfMultiDel(chkConfirmDelete->isChecked());
    });
}

void ctlPrintTool::chkAutoSwitch_Click() {
    Traced(TraceName("chkAutoSwitch_Click"), [&] {
        if (!blnLoading) Settings().LetAutoTab(chkAutoSwitch->isChecked());
    });
}

void ctlPrintTool::chkVirtualPrint_Click() {
    Traced(TraceName("chkVirtualPrint_Click"), [&] {
        if (!blnLoading) Settings().LetVirtualPrintRender(chkVirtualPrint->isChecked());
    });
}

void ctlPrintTool::chkSaveSettings_Click() {
    Traced(TraceName("chkSaveSettings_Click"), [&] {
        if (blnLoading) return;
        const bool keep = chkSaveSettings->isChecked();
        Settings().LetSavePrnSettings(keep);
        // Unticking acts at once, by putting the current printer back to its default settings.
        // Ticking only stores the choice.
        if (!keep) cpbuRestoreSettings_Click();
    });
}

void ctlPrintTool::cpbucSelectColor_Click() {
    Traced(TraceName("cpbucSelectColor_Click"), [&] {
        clsUniqueInfo& info = Settings();
        // Working copies that EditColor receives and may change. The settings stay untouched until
        // it has returned true.
        int16_t red = info.SelectRed(), green = info.SelectGreen(), blue = info.SelectBlue();
        // A false result ends the handler with the stored colour, the swatch and the main window
        // as they were.
        if (!EditColor(red, green, blue)) return;
        info.LetSelectRed(red);
        info.LetSelectGreen(green);
        info.LetSelectBlue(blue);
        // Reads the colour back from the settings instead of using the local copies, so the swatch
        // shows what is really stored.
        cpbucSelectColor->LetSwatchColor(
            int32_t(gdi::RGB(info.SelectRed(), info.SelectGreen(), info.SelectBlue())));
        tools::frmMain().SetSelectOption();
    });
}

// ---- Unit and window size ----

void ctlPrintTool::ChangeUnit(int32_t unitID) {
    // The order matters: the setting is stored first, the shared unit object is loaded from it,
    // and only then are the image sizes and the tool panels brought up to date with that unit.
    Settings().LetUnitID(unitID);
    // Comes after the setting is stored, so a missing unit object raises with the new unit already
    // in the settings.
    if (!document::CurrentUnit) RaiseObjectNotSet(QStringLiteral("clsUnit"));
    document::CurrentUnit->Load(Settings().UnitID());
    Printer::ImageSizer().SetImageDimensions();
    // Without a tool window there are no panels to update, and the change of unit is complete at
    // this point.
    if (tools::frmTools* window = tools::ToolWindow()) {
        // These four tabs are told to set up their units again. A tab that has no panel is
        // skipped.
        for (tools::ToolTab tab : {tools::ttAlign, tools::ttCaption, tools::ttFX, tools::ttPicture})
            if (tools::ToolPanel* panel = window->Panel(tab)) panel->SetupUnits();
        // Follows the loop so that the picture panel already has its new units when it is told of
        // the size change.
        if (tools::ToolPanel* picture = window->Panel(tools::ttPicture)) picture->NotifySizeChange();
    }
}

void ctlPrintTool::pburInches_Click() {
    Traced(TraceName("pburInches_Click"), [&] {
        // Releases only the partner button. The unit numbers passed on, 1 here and 2 for
        // centimetres, must agree with the test for 1 in ShowPrinterInfo.
        pburCm_->LetPressed(false);
        ChangeUnit(1);
    });
}

void ctlPrintTool::pburCm_Click() {
    Traced(TraceName("pburCm_Click"), [&] {
        pburInches_->LetPressed(false);
        ChangeUnit(2);
    });
}

void ctlPrintTool::ChangeWindowSize(bool big) {
    (big ? pburSmall_ : pburBig_)->LetPressed(false);
    // Stored before the page is shown again, so the new size is in the settings while SetPagePlus
    // runs.
    Settings().LetWindowBig(big);
    controls::frmProgress& progress = controls::ProgressWindow();
    // The progress box is started before the page is shown again and ended straight after, so it
    // does not cover the placing of the windows.
    progress.StartOperation();
    progress.SetMessage(big ? QStringLiteral("Changing Picture Window from Small to Big.")
                            : QStringLiteral("Changing Picture Window from Big to Small."));
    // Passes the current page's own number, so the same page is shown again and the user does not
    // lose their place.
    tools::frmMain().SetPagePlus(CurrentPage().Ordinal());
    progress.EndOperation();
    // Runs after the page has been shown again because the placement depends on the main window's
    // width at that moment.
    ResetWindowPositions();
    ShowToolWindow();
}

void ctlPrintTool::pburBig_Click() {
    Traced(TraceName("pburBig_Click"), [&] { ChangeWindowSize(true); });
}

void ctlPrintTool::pburSmall_Click() {
    Traced(TraceName("pburSmall_Click"), [&] { ChangeWindowSize(false); });
}

// ---- Window placement ----

void ctlPrintTool::ResetWindowPositions() {
    // Called first on each run so that WorkArea, read on the next line, reflects the screen as it
    // is now and not as it was at an earlier placement.
    modUtilities::GetWorkArea();
    const gdi::RECT area = modUtilities::WorkArea;
    const ui::ScreenMetrics screen = ui::Screen();
    const int32_t tx = screen.TwipsPerPixelX, ty = screen.TwipsPerPixelY;
    // The windows' places are worked out in twips, as the windows keep them.
    QWidget* tool = tools::ToolWindow();
    const int32_t toolLeft = area.left * tx, top = area.top * ty;
    // A missing tool window counts as width 0, and the tests on the pointer below then leave the
    // main window right-aligned.
    const int32_t toolWidth = tool ? tool->width() * tx : 0;
    if (tool) tool->move(toolLeft / tx, top / ty);
    QWidget* main = tools::frmMain().Window();
    // The tool window has already been placed by now, so it is moved even when there is no main
    // window.
    if (!main) return;
    // Right-aligned start. With 15 twips per pixel, a work area ending at 1920 and a window 1000
    // wide, this is 28800 - 15000 = 13800 twips, or pixel 920.
    int32_t mainLeft = area.right * tx - main->width() * tx;
    // Closes a gap but never removes an overlap. With a tool window 400 wide at the left edge 0,
    // 6000 is less than 13800, so the main window moves to pixel 400. A main window 1600 wide
    // starts at 4800 twips, which is not beyond 6000, so it stays at pixel 320 and overlaps by 80.
    if (tool && toolLeft + toolWidth < mainLeft) mainLeft = toolLeft + toolWidth;
    main->move(mainLeft / tx, top / ty);
}

void ctlPrintTool::pbuResetWinPos_Click() {
    Traced(TraceName("pbuResetWinPos_Click"), [&] { ResetWindowPositions(); });
}

// ---- Help and about ----

void ctlPrintTool::pbuHelp_Click() {
    Traced(TraceName("pbuHelp_Click"), [&] { modCommon::ShowHelpContents(); });
}

void ctlPrintTool::pbuHotKeys_Click() {
    Traced(TraceName("pbuHotKeys_Click"), [&] {
        // Kept in a local so that the path tested is the same one given to HelpFileNotFound.
        const QString path = modCommon::HelpFile();
        if (modCommon::FileExists(path))
            ui::ShowHelpContext(703);
        else
            modCommon::HelpFileNotFound(path);
    });
}

void ctlPrintTool::pbutAbout_Click() {
    Traced(TraceName("pbuAbout_Click"), [&] { controls::ShowAboutBox(); });
}

// ---- Installation ----

ctlPrintTool* PrintingPanel() {
    // Null also when the Printing slot is empty or holds a panel of another type, since the cast
    // is checked. Callers have to test the result.
    tools::frmTools* window = tools::ToolWindow();
    return window ? dynamic_cast<ctlPrintTool*>(window->Panel(tools::ttPrinting)) : nullptr;
}

// Puts five objects into the seats through which other parts reach this panel. They are static
// because the seats are handed their addresses, which must stay valid after this function returns.
// A second call would install the same objects again.
void InstallPrintingPanel() {
    static tools::PanelFactoryOf<ctlPrintTool> factory;
    tools::PanelFactorySeat(tools::ttPrinting).Install(&factory);
    class PlacerOfPanel final : public tools::WindowPlacer {
    public:
        // Uses the static member, so the windows can be placed even while no printing panel
        // exists.
        void PlaceWindows() override { ctlPrintTool::ResetWindowPositions(); }
    };
    static PlacerOfPanel placer;
    tools::WindowPlacerSeat().Install(&placer);
    // What the main window asks of the printing panel.
    class PrintingToolOfPanel final : public mainwin::PrintingTool {
    public:
        // The class name in front is needed: a bare ResetWindowPositions() would find this
        // override and call itself without end.
        void ResetWindowPositions() override { ctlPrintTool::ResetWindowPositions(); }
        void CurrentPageOnly() override {
            // Looks for the panel at each call and does nothing while there is none, so the main
            // window can show a page before the tool window is loaded.
            if (ctlPrintTool* panel = PrintingPanel()) panel->CurrentPageOnly();
        }
    };
    static PrintingToolOfPanel tool;
    mainwin::PrintingToolSeat().Install(&tool);
    // The printer's setup dialog holds the tool window off as well as the main window.
    class HeldToolWindow final : public Printer::HeldWindow {
    public:
        void SetEnabled(bool enabled) override {
            // The window is looked up at the time of the call, so this can be installed before the
            // tool window is made and never holds a stale pointer to it.
            if (tools::frmTools* window = tools::ToolWindow()) window->setEnabled(enabled);
        }
    };
    static HeldToolWindow held;
    Printer::ToolWindowSeat().Install(&held);
}

}  // namespace printing
