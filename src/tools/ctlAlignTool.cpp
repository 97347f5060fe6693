/*
 * Builds a panel of painted buttons and carries out their clicks on the elements of the page on
 * show. A click handler calls one operation, which fetches the page through Page(), reads
 * positions through the Outer or Inner helpers, writes the new ones inside a PageTransaction,
 * commits, and asks the main window to repaint; the size buttons go to the picture panel instead.
 * The constructor makes the catchers, PseudoFormLoad then gives them faces and handlers, and
 * SetupUnits comes after that because it writes to a button made there. The nudge step lives in
 * the settings in twips; the panel holds only its bounds.
 */
#include "src/tools/ctlAlignTool.h"

#include <QLabel>
#include <algorithm>

#include "platform/ui/ClickLabel.h"
#include "platform/ui/MessageService.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/frmBigNumIn.h"
#include "src/core/modCommon.h"
#include "src/document/PageTransaction.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsUnit.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlMarkUnMark.h"
#include "src/tools/frmTools.h"

namespace tools {

namespace {

// The dereference after the test relies on RaiseObjectNotSet not returning; the same holds for the
// four accessors that follow.
clsUniqueInfo& Settings() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet(QStringLiteral("psfrmAlignTool"));
    return *Settings::UniqueInfo;
}

clsUnit& Unit() {
    if (!document::CurrentUnit) RaiseObjectNotSet(QStringLiteral("psfrmAlignTool"));
    return *document::CurrentUnit;
}

// The current page; error 91 when the main window shows none.
clsPage& Page() {
    clsPage* page = frmMain().CurrentPage();
    if (!page) RaiseObjectNotSet(QStringLiteral("psfrmAlignTool"));
    return *page;
}

// Every element that is not a picture is taken as a caption.
clsImageClip& Clip(const clsPageElement& e) {
    if (!e.ImageClip()) RaiseObjectNotSet(QStringLiteral("psfrmAlignTool"));
    return *e.ImageClip();
}
// An element that is neither a picture nor holds a caption also ends here, because the box helpers
// test only IsPicture(), and it raises the error.
clsCaption& Text(const clsPageElement& e) {
    if (!e.Caption()) RaiseObjectNotSet(QStringLiteral("psfrmAlignTool"));
    return *e.Caption();
}

// The box that lining up and spacing use: a picture's matting box, a caption's frame. `across`
// chooses left and width, else top and height.
double OuterStart(const clsPageElement& e, bool across) {
    if (e.IsPicture()) return across ? Clip(e).MattingLeft() : Clip(e).MattingTop();
    return across ? Text(e).FrameLeft() : Text(e).FrameTop();
}
// Pairs with OuterStart: start plus extent is the right or bottom edge of the same box. Combining
// it with InnerStart would mix a picture's matting box with its own box.
double OuterExtent(const clsPageElement& e, bool across) {
    if (e.IsPicture()) return across ? Clip(e).MattingWidth() : Clip(e).MattingHeight();
    return across ? Text(e).FrameWidth() : Text(e).FrameHeight();
}
// Writes the same box that OuterStart reads. A position read from one box and written to the other
// would shift a picture by the distance between its two boxes.
void LetOuterStart(const clsPageElement& e, bool across, double value) {
    if (e.IsPicture()) {
        if (across)
            Clip(e).LetMattingLeft(value);
        else
            Clip(e).LetMattingTop(value);
    } else if (across) {
        Text(e).LetFrameLeft(value);
    } else {
        Text(e).LetFrameTop(value);
    }
}

// The box that centring, nudging, cascading and tiling use: a picture's own box, a caption's
// frame.
double InnerStart(const clsPageElement& e, bool across) {
    if (e.IsPicture()) return across ? Clip(e).RenderLeft() : Clip(e).RenderTop();
    return across ? Text(e).FrameLeft() : Text(e).FrameTop();
}
// For captions this equals OuterExtent, as both use the frame; only pictures differ between the
// Inner and Outer helpers.
double InnerExtent(const clsPageElement& e, bool across) {
    if (e.IsPicture()) return across ? Clip(e).RenderWidth() : Clip(e).RenderHeight();
    return across ? Text(e).FrameWidth() : Text(e).FrameHeight();
}
// The writing side of InnerStart. Nudge depends on the two using the same box, since it writes
// back what it read plus the step.
void LetInnerStart(const clsPageElement& e, bool across, double value) {
    if (e.IsPicture()) {
        if (across)
            Clip(e).LetRenderLeft(value);
        else
            Clip(e).LetRenderTop(value);
    } else if (across) {
        Text(e).LetFrameLeft(value);
    } else {
        Text(e).LetFrameTop(value);
    }
}
// Takes top before left, the reverse of the usual x, y order; swapped arguments would compile
// without complaint.
void PlaceInner(const clsPageElement& e, double top, double left) {
    LetInnerStart(e, false, top);
    LetInnerStart(e, true, left);
}

// The step in the unit with two decimals, a blank and the unit's abbreviation.
QString NudgeSizeText() {
    // Converts the stored twips to the current unit: 360 twips at 1440 to the unit show as 0.25.
    // PseudoFormLoad already calls this, so both the settings and the current unit must be set
    // before the panel is built.
    const clsUnit& unit = Unit();
    return controls::frmBigNumIn::Format00(Settings().NudgeTwips() / unit.TwipsPerThis()) + QLatin1Char(' ') +
           unit.Abbreviation();
}

// Rounds to a whole twip but stays a double, so that the arithmetic after it is not done in
// integers. Cascade and Tile round only their starting points; their steps keep the fraction.
double Whole(double twips) { return double(modCommon::RoundToLong(twips)); }

// The selected elements of the page, bottom first.
std::vector<clsPageElement*> Selected(const clsPage& page) {
    // Z-orders count from 1 up to and including PageElementCount. The result is a list of the
    // page's own element pointers, good for one operation only and not to be kept between clicks.
    std::vector<clsPageElement*> selected;
    for (int32_t z = 1; z <= page.PageElementCount(); ++z)
        if (clsPageElement* e = page.PageElementByZOrder(z); e->IsSelected()) selected.push_back(e);
    return selected;
}

}  // namespace

void RegisterAlignPanel() {
    // Install is given the factory's address, so the object is static and stays alive after this
    // function returns.
    static PanelFactoryOf<ctlAlignTool> factory;
    PanelFactorySeat(ttAlign).Install(&factory);
}

// Makes the controls only as children of the panel, which Qt deletes with it. Positions, faces and
// handlers come in PseudoFormLoad, so nothing here reads the settings, the unit or the page.
ctlAlignTool::ctlAlignTool(QWidget* parent)
    : ToolPanel(parent, QStringLiteral("psfrmAlignTool"), QColor(192, 192, 255)) {
    cMuM = new ctlMarkUnMark(this);
    cMuM->setObjectName(QStringLiteral("cMuM"));
    lblAlignLeftClick = NewCatcher(this, "Move all selected items to line up along the left edge");
    lblAlignLeftClick->setObjectName(QStringLiteral("lblAlignLeftClick"));
    lblAlignRightClick = NewCatcher(this, "Move all selected items to line up along the right edge");
    lblAlignRightClick->setObjectName(QStringLiteral("lblAlignRightClick"));
    lblAlignTopClick = NewCatcher(this, "Move all selected items to line up along the top edge");
    lblAlignTopClick->setObjectName(QStringLiteral("lblAlignTopClick"));
    lblAlignBottomClick = NewCatcher(this, "Move all selected items to line up along the bottom edge");
    lblAlignBottomClick->setObjectName(QStringLiteral("lblAlignBottomClick"));
    lblSynTallestClick = NewCatcher(this, nullptr);
    lblSynTallestClick->setObjectName(QStringLiteral("lblSynTallestClick"));
    lblSynWidestClick = NewCatcher(this, nullptr);
    lblSynWidestClick->setObjectName(QStringLiteral("lblSynWidestClick"));
    lblSynShortestClick = NewCatcher(this, nullptr);
    lblSynShortestClick->setObjectName(QStringLiteral("lblSynShortestClick"));
    lblSynThinnestClick = NewCatcher(this, nullptr);
    lblSynThinnestClick->setObjectName(QStringLiteral("lblSynThinnestClick"));
    lblNudgeSizeClick = NewCatcher(this, "Type in how far to move items when nudged");
    lblNudgeSizeClick->setObjectName(QStringLiteral("lblNudgeSizeClick"));
    lblNudgeSizeText = new QLabel(this);
    lblNudgeSizeText->setObjectName(QStringLiteral("lblNudgeSizeText"));
    lblNudgeSizeText->setTextFormat(Qt::PlainText);
    lblNudgeSizeText->setFont(controls::DialogFont());
    lblNudgeSizeText->setStyleSheet(QStringLiteral("QLabel { color: black; }"));
    lblNudgeSizeUpClick = NewCatcher(this, nullptr);
    lblNudgeSizeUpClick->setObjectName(QStringLiteral("lblNudgeSizeUpClick"));
    lblNudgeSizeDownClick = NewCatcher(this, nullptr);
    lblNudgeSizeDownClick->setObjectName(QStringLiteral("lblNudgeSizeDownClick"));
    lblNudgeLeftClick = NewCatcher(this, "Nudge all selected items leftwards");
    lblNudgeLeftClick->setObjectName(QStringLiteral("lblNudgeLeftClick"));
    lblNudgeRightClick = NewCatcher(this, "Nudge all selected items rightwards");
    lblNudgeRightClick->setObjectName(QStringLiteral("lblNudgeRightClick"));
    lblNudgeUpClick = NewCatcher(this, "Nudge all selected items upwards");
    lblNudgeUpClick->setObjectName(QStringLiteral("lblNudgeUpClick"));
    lblNudgeDownClick = NewCatcher(this, "Nudge all selected items downwards");
    lblNudgeDownClick->setObjectName(QStringLiteral("lblNudgeDownClick"));
    lblCenterHorzClick = NewCatcher(this, "Move all selected items to the horizontal center of this page");
    lblCenterHorzClick->setObjectName(QStringLiteral("lblCenterHorzClick"));
    lblCenterVertClick = NewCatcher(this, "Move all selected items to the vertical center of this page");
    lblCenterVertClick->setObjectName(QStringLiteral("lblCenterVertClick"));
    lblSpaceHorzClick = NewCatcher(this, "Arrange all selected items evenly across the page");
    lblSpaceHorzClick->setObjectName(QStringLiteral("lblSpaceHorzClick"));
    lblSpaceVertClick = NewCatcher(this, "Arrange all selected items evenly up and down the page");
    lblSpaceVertClick->setObjectName(QStringLiteral("lblSpaceVertClick"));
    lblCascadeClick = NewCatcher(this, "Arrange everything on the page in an overlapping diagonal line");
    lblCascadeClick->setObjectName(QStringLiteral("lblCascadeClick"));
    lblTileClick = NewCatcher(this, "Arrange everything on the page in a non-overlapping tiled pattern");
    lblTileClick->setObjectName(QStringLiteral("lblTileClick"));
}

// The members go before the base class does, so the button objects are released while the child
// labels they were set up with still exist.
ctlAlignTool::~ctlAlignTool() = default;

// Meant to run once: each run creates new prompt labels and appends to buttons_, so a second one
// would double them.
void ctlAlignTool::PseudoFormLoad() {
    Traced(TraceName("PseudoFormLoad"), [&] {
        blnNoRefresh = false;
        PaintBody(QStringLiteral("AlignBody.jpg"));
        SetUpTitleBar(QStringLiteral("AlignTitlebar.png"), QStringLiteral("Align Tab"));

        cMuM->move(318, 76);
        cMuM->PseudoFormLoad();
        HandFocusToTitleBar(cMuM);
        // The prompt's place is written as an offset from the corner of cMuM (318, 76), which
        // gives 332, 61. If one is moved, the other has to follow.
        lblSelectPrompt = NewPrompt(this, QStringLiteral("Select..."), 318 + 14, 76 - 15);
        lblSelectPrompt->setObjectName(QStringLiteral("lblSelectPrompt"));

        // One row of the tables below. The handler is a member pointer, so a row can name a
        // private click method without a lambda of its own.
        struct Button {
            ui::ClickLabel* catcher;
            int32_t left, top;
            const char* face;
            void (ctlAlignTool::*click)();
        };
        // The handler is copied into the lambda, because the Button rows are temporaries that are
        // gone after their loop, long before a click. NewPaintedButton takes top before left,
        // while a row lists left first. buttons_ keeps the button objects alive as long as the
        // panel.
        const auto add = [this](const Button& b) {
            buttons_.push_back(NewPaintedButton(b.catcher, b.top, b.left, QLatin1String(b.face),
                                                [this, click = b.click] { (this->*click)(); }));
        };
        lblAlignPrompt = NewPrompt(this, QStringLiteral("Line up selected items on..."), 115, 59);
        lblAlignPrompt->setObjectName(QStringLiteral("lblAlignPrompt"));
        for (const Button& b : {
                 Button{lblAlignLeftClick, 112, 75, "AlignLeftOfLeftmost", &ctlAlignTool::pbuAlignLeft_Click},
                 Button{lblAlignRightClick, 112, 103, "AlignRightOfRightmost",
                        &ctlAlignTool::pbuAlignRight_Click},
                 Button{lblAlignTopClick, 112, 131, "AlignTopOfHighest", &ctlAlignTool::pbuAlignTop_Click},
                 Button{lblAlignBottomClick, 112, 159, "AlignBottomOfLowest",
                        &ctlAlignTool::pbuAlignBottom_Click},
             })
            add(b);
        lblSynchronizePrompt = NewPrompt(this, QStringLiteral("make all selected pictures:"), 12, 213);
        lblSynchronizePrompt->setObjectName(QStringLiteral("lblSynchronizePrompt"));
        // The left column (157) makes pictures larger and the right one (272) smaller. Their
        // handlers only pass the click on to the picture panel.
        for (const Button& b : {
                 Button{lblSynTallestClick, 157, 202, "PictureTallAsTallest",
                        &ctlAlignTool::pbuSynTallest_Click},
                 Button{lblSynWidestClick, 157, 224, "PictureWideAsWidest",
                        &ctlAlignTool::pbuSynWidest_Click},
                 Button{lblSynShortestClick, 272, 202, "PictureShortAsShortest",
                        &ctlAlignTool::pbuSynShortest_Click},
                 Button{lblSynThinnestClick, 272, 224, "PictureNarrowAsNarrowest",
                        &ctlAlignTool::pbuSynThinnest_Click},
             })
            add(b);

        lblNudgePrompt = NewPrompt(this, QStringLiteral("Nudge selected items..."), 111, 266);
        lblNudgePrompt->setObjectName(QStringLiteral("lblNudgePrompt"));
        // Kept in its own member and not in buttons_, because its text changes with the step and
        // the unit: ShowNudgeSize writes to it, so it must exist before SetupUnits or SetNudge
        // runs.
        pbutNudgeSize_ = std::make_shared<clsPushButtonText>();
        pbutNudgeSize_->SetControls(lblNudgeSizeClick, lblNudgeSizeText, this);
        // Top comes before left here too: 282 down and 108 across, which puts the button to the
        // left of the up and down buttons at 197.
        pbutNudgeSize_->ButtonSetup(282, 108, QStringLiteral("AlignSetNudgeIncrement"), QStringLiteral("png"),
                                    NudgeSizeText(), 5);
        pbutNudgeSize_->Click = [this] { pbutNudgeSize_Click(); };
        for (const Button& b : {
                 Button{lblNudgeSizeUpClick, 197, 282, "AlignNudgeIncrementUp",
                        &ctlAlignTool::pbuNudgeSizeUp_Click},
                 Button{lblNudgeSizeDownClick, 197, 295, "AlignNudgeIncrementDown",
                        &ctlAlignTool::pbuNudgeSizeDown_Click},
                 Button{lblNudgeLeftClick, 219, 280, "AlignNudgeLeft", &ctlAlignTool::pbuNudgeLeft_Click},
                 Button{lblNudgeRightClick, 269, 280, "AlignNudgeRight", &ctlAlignTool::pbuNudgeRight_Click},
                 Button{lblNudgeUpClick, 243, 266, "AlignNudgeUp", &ctlAlignTool::pbuNudgeUp_Click},
                 Button{lblNudgeDownClick, 243, 295, "AlignNudgeDown", &ctlAlignTool::pbuNudgeDown_Click},
             })
            add(b);

        lblCenterPrompt = NewPrompt(this, QStringLiteral("Center selected items..."), 110, 327);
        lblCenterPrompt->setObjectName(QStringLiteral("lblCenterPrompt"));
        for (const Button& b : {
                 Button{lblCenterHorzClick, 108, 343, "AlignCenterHorizontal",
                        &ctlAlignTool::pbuCenterHorz_Click},
                 Button{lblCenterVertClick, 204, 343, "AlignCenterVertical",
                        &ctlAlignTool::pbuCenterVert_Click},
             })
            add(b);
        lblSpacePrompt = NewPrompt(this, QStringLiteral("Evenly space out selected items..."), 110, 383);
        lblSpacePrompt->setObjectName(QStringLiteral("lblSpacePrompt"));
        // The first two rows act on the selected elements. Cascade and Tile, although they stand
        // under the same prompt, rearrange the whole page whatever is selected.
        for (const Button& b : {
                 Button{lblSpaceHorzClick, 108, 399, "AlignSpaceOutHorizontal",
                        &ctlAlignTool::pbuSpaceHorz_Click},
                 Button{lblSpaceVertClick, 204, 399, "AlignSpaceOutVertical",
                        &ctlAlignTool::pbuSpaceVert_Click},
                 Button{lblCascadeClick, 108, 455, "AlignCascade", &ctlAlignTool::pbuCascade_Click},
                 Button{lblTileClick, 204, 455, "AlignTile", &ctlAlignTool::pbuTile_Click},
             })
            add(b);
    });
}

// ---- The nudge step ----------------------------------------------------------------------------

void ctlAlignTool::SetupUnits() {
    // The factor comes from the current unit but the choice of bounds from the unit ID in the
    // settings, so both must already have changed to the new unit when this is called.
    const double twipsPerThis = Unit().TwipsPerThis();
    if (Settings().UnitID() == 1) {
        // The minimum is also the amount that the up and down buttons add or take away. At 1440
        // twips to the unit this branch gives 72 to 4320 twips.
        NudgeMinTwips_ = 0.05 * twipsPerThis;
        NudgeMaxTwips_ = 3 * twipsPerThis;
    } else {
        NudgeMinTwips_ = 0.1 * twipsPerThis;
        NudgeMaxTwips_ = 8 * twipsPerThis;
    }
    // The stored step keeps its value until it is changed; only then do the new bounds apply.
    ShowNudgeSize();
}

void ctlAlignTool::ShowNudgeSize() {
    // Takes its text from the settings, so a new step has to be stored before this is called.
    Traced(TraceName("ShowNudgeSize"), [&] { pbutNudgeSize_->LetTextContent(NudgeSizeText()); });
}

// Stores the value unchecked; the three callers keep it within the bounds first.
void ctlAlignTool::SetNudge(double value) {
    Settings().LetNudgeTwips(value);
    ShowNudgeSize();
}

void ctlAlignTool::pbuNudgeSizeUp_Click() {
    Traced(TraceName("pbuNudgeSizeUp_Click"), [&] {
        // Tests whether the bounds are set at all, not whether they are zero. Before the first
        // SetupUnits the click does nothing.
        if (!NudgeMinTwips_ || !NudgeMaxTwips_) return;
        // Stops at the maximum without needing a whole increment: with bounds of 72 and 4320, a
        // step of 4300 becomes 4320 and not 4372.
        SetNudge(std::min(Settings().NudgeTwips() + *NudgeMinTwips_, *NudgeMaxTwips_));
    });
}

void ctlAlignTool::pbuNudgeSizeDown_Click() {
    Traced(TraceName("pbuNudgeSizeDown_Click"), [&] {
        if (!NudgeMinTwips_ || !NudgeMaxTwips_) return;
        // The minimum serves as both decrement and floor, so the step can't reach zero or turn
        // negative: with a minimum of 72, a step of 100 becomes 72 and not 28.
        SetNudge(std::max(Settings().NudgeTwips() - *NudgeMinTwips_, *NudgeMinTwips_));
    });
}

void ctlAlignTool::pbutNudgeSize_Click() {
    Traced(TraceName("pbutNudgeSize_Click"), [&] {
        if (!NudgeMinTwips_ || !NudgeMaxTwips_) return;
        const double twipsPerThis = Unit().TwipsPerThis();
        double entered = 0;
        {
            // The dialog works in the current unit, so the step and both bounds are divided by the
            // factor going in. The inner block ends the dialog's life before the new step is
            // stored and shown.
            controls::frmBigNumIn dialog;
            if (!dialog.EnterNudge(Settings().NudgeTwips() / twipsPerThis, *NudgeMinTwips_ / twipsPerThis,
                                   *NudgeMaxTwips_ / twipsPerThis))
                return;
            entered = dialog.DoubleEntered();
        }
        // Back to twips: 0.25 entered at 1440 to the unit gives 360. The bounds are applied again
        // in twips, as dividing and multiplying back may leave a value a fraction outside them.
        double value = entered * twipsPerThis;
        if (value < *NudgeMinTwips_) value = *NudgeMinTwips_;
        if (value > *NudgeMaxTwips_) value = *NudgeMaxTwips_;
        // An unchanged step is not written to the settings again.
        if (value != Settings().NudgeTwips()) SetNudge(value);
    });
}

// ---- Align, centre and nudge -------------------------------------------------------------------

void ctlAlignTool::AlignTo(Edge edge) {
    // Works in two passes: the reference edge is found from all the selected elements before the
    // first of them moves. A single element has nothing to line up with, so at least two are
    // needed.
    clsPage& page = Page();
    if (page.CountSelected() <= 1) return;
    const bool across = edge == Edge::Left || edge == Edge::Right;
    const bool far = edge == Edge::Right || edge == Edge::Bottom;
    const std::vector<clsPageElement*> selected = Selected(page);
    // The edge compared is the start of the outer box, or its start plus extent for right and
    // bottom.
    const auto edgeOf = [&](const clsPageElement& e) {
        return OuterStart(e, across) + (far ? OuterExtent(e, across) : 0.0);
    };
    // The list can't be empty here, as more than one element is selected. For right and bottom the
    // largest edge wins, for left and top the smallest.
    double reference = edgeOf(*selected.front());
    for (const clsPageElement* e : selected) {
        const double v = edgeOf(*e);
        if (far ? v > reference : v < reference) reference = v;
    }
    // For a far edge each element's own extent is taken off the reference. With right edges at
    // 5000 and 7000 and widths of 2000 and 3000, the reference is 7000 and the new left edges are
    // 5000 and 4000. The outermost element is written too, but to where it already was.
    document::PageTransaction transaction;
    for (const clsPageElement* e : selected)
        LetOuterStart(*e, across, far ? reference - OuterExtent(*e, across) : reference);
    transaction.Commit();
    frmMain().RenderPage();
}

void ctlAlignTool::pbuAlignLeft_Click() {
    Traced(TraceName("pbuAlignLeft_Click"), [&] { AlignTo(Edge::Left); });
}
void ctlAlignTool::pbuAlignRight_Click() {
    Traced(TraceName("pbuAlignRight_Click"), [&] { AlignTo(Edge::Right); });
}
void ctlAlignTool::pbuAlignTop_Click() {
    Traced(TraceName("pbuAlignTop_Click"), [&] { AlignTo(Edge::Top); });
}
void ctlAlignTool::pbuAlignBottom_Click() {
    Traced(TraceName("pbuAlignBottom_Click"), [&] { AlignTo(Edge::Bottom); });
}

void ctlAlignTool::CenterSelected(bool across) {
    // One selected element is enough here, unlike in AlignTo. With none, it leaves before a
    // transaction is opened or a repaint asked for.
    clsPage& page = Page();
    if (page.CountSelected() == 0) return;
    // The whole sheet, not the printable area.
    const clsPrinterInfo& paper = Printer::PrinterInfo();
    // The paper's size depends on the page's orientation. On paper 12240 twips wide, a picture
    // 4000 wide goes to (12240 - 4000) / 2 = 4120. Elements are centred one by one, so several may
    // end up on top of each other.
    const double length = across ? paper.PaperWidth(page.IsPortrait()) : paper.PaperHeight(page.IsPortrait());
    document::PageTransaction transaction;
    for (const clsPageElement* e : Selected(page))
        LetInnerStart(*e, across, (length - InnerExtent(*e, across)) / 2);
    transaction.Commit();
    frmMain().RenderPage();
}

void ctlAlignTool::pbuCenterHorz_Click() {
    Traced(TraceName("pbuCenterHorz_Click"), [&] { CenterSelected(true); });
}
void ctlAlignTool::pbuCenterVert_Click() {
    Traced(TraceName("pbuCenterVert_Click"), [&] { CenterSelected(false); });
}

void ctlAlignTool::Nudge(int dx, int dy) {
    // The step is in twips like the positions, so the unit on show plays no part here.
    const double step = Settings().NudgeTwips();
    clsPage& page = Page();
    if (page.CountSelected() == 0) return;
    // No limit: a picture may go past the paper's edges; a caption's layout pulls it back.
    document::PageTransaction transaction;
    for (const clsPageElement* e : Selected(page)) {
        // An axis with no movement is not written at all. With a step of 72, a left nudge takes an
        // element from 1440 to 1368.
        if (dx != 0) LetInnerStart(*e, true, InnerStart(*e, true) + dx * step);
        if (dy != 0) LetInnerStart(*e, false, InnerStart(*e, false) + dy * step);
    }
    transaction.Commit();
    frmMain().RenderPage();
}

void ctlAlignTool::pbuNudgeLeft_Click() {
    Traced(TraceName("pbuNudgeLeft_Click"), [&] { Nudge(-1, 0); });
}
void ctlAlignTool::pbuNudgeRight_Click() {
    Traced(TraceName("pbuNudgeRight_Click"), [&] { Nudge(1, 0); });
}
void ctlAlignTool::pbuNudgeUp_Click() {
    Traced(TraceName("pbuNudgeUp_Click"), [&] { Nudge(0, -1); });
}
void ctlAlignTool::pbuNudgeDown_Click() {
    Traced(TraceName("pbuNudgeDown_Click"), [&] { Nudge(0, 1); });
}

// ---- Size syncs: the picture panel's ---------------------------------------------------------

void ctlAlignTool::ToPicturePanel(void (ToolPanel::*member)()) {
    // Without a tool window, or without a picture panel in it, the click does nothing and raises
    // no error.
    if (frmTools* window = ToolWindow())
        if (ToolPanel* picture = window->Panel(ttPicture)) (picture->*member)();
}

// These four open no transaction and ask for no repaint themselves; that is left to the picture
// panel's members.
void ctlAlignTool::pbuSynTallest_Click() { ToPicturePanel(&ToolPanel::SynTallest); }
void ctlAlignTool::pbuSynWidest_Click() { ToPicturePanel(&ToolPanel::SynWidest); }
void ctlAlignTool::pbuSynShortest_Click() { ToPicturePanel(&ToolPanel::SynShortest); }
void ctlAlignTool::pbuSynThinnest_Click() { ToPicturePanel(&ToolPanel::SynThinnest); }

// ---- Spacing, cascade and tile -----------------------------------------------------------------

void ctlAlignTool::SpaceOut(bool across) {
    // Collects the selected elements, sorts them by their present near edge and lays them down one
    // after another with equal gaps, so they keep their order across or down the page whatever
    // their z-order.
    clsPage& page = Page();
    const int32_t count = page.PageElementCount();
    const int32_t n = page.CountSelected();
    if (n == 0) return;
    // One element has no neighbour to be spaced from, so it is centred. That also keeps n - 1
    // further down from being zero.
    if (n == 1) {
        if (across)
            pbuCenterHorz_Click();
        else
            pbuCenterVert_Click();
        return;
    }
    // Records are used from 1 to n, the range passed to the sort; slot 0 stays empty, hence the
    // extra one.
    spacing_.assign(size_t(n) + 1, modQSort::SortItem{});
    double sum = 0;
    int32_t taken = 0;
    // Ends as soon as all n selected elements are found. The record keeps the z-order, through
    // which the element is fetched again after sorting.
    for (int32_t z = 1; z <= count && taken < n; ++z) {
        const clsPageElement& e = *page.PageElementByZOrder(z);
        if (!e.IsSelected()) continue;
        ++taken;
        spacing_[size_t(taken)] = {OuterStart(e, across), z};
        sum += OuterExtent(e, across);
    }
    modQSort::QSort(spacing_, 1, n);

    const bool portrait = page.IsPortrait();
    const clsPrinterInfo& paper = Printer::PrinterInfo();
    const double nearMargin = across ? paper.LeftMargin(portrait) : paper.TopMargin(portrait);
    const double farMargin = across ? paper.RightMargin(portrait) : paper.BottomMargin(portrait);
    const double length = across ? paper.PaperWidth(portrait) : paper.PaperHeight(portrait);
    const double printLength = across ? paper.PrintWidth(portrait) : paper.PrintHeight(portrait);
    // There are n + 1 gaps, as both paper edges count. Three elements 2000 wide on paper 12240
    // wide leave (12240 - 6000) / 4 = 1560, so they start at 1560, 5120 and 8680.
    const double gap = (length - sum) / (n + 1);

    document::PageTransaction transaction;
    double previousEnd = 0;
    // The even gap must cover both margins, or the outer elements would reach into the unprintable
    // border. It is also the test that sends a negative gap to the other branch when the margins
    // are not negative.
    if (gap >= nearMargin && gap >= farMargin) {
        // Equal gaps between the elements and to both edges of the paper.
        for (int32_t k = 1; k <= n; ++k) {
            const clsPageElement& e = *page.PageElementByZOrder(spacing_[size_t(k)].Value);
            LetOuterStart(e, across, gap + previousEnd);
            // The end is read back from the element and not calculated, so the next one follows
            // the position really taken, even if the element adjusted the one it was given.
            previousEnd = OuterStart(e, across) + OuterExtent(e, across);
        }
    } else {
        // From the printable area's one edge to its other; elements overlap where they are
        // together longer than it.
        const double gap2 = (printLength - sum) / (n - 1);
        // Only the n - 1 inner gaps count here. Three elements 4000 wide, with a printable width
        // of 11520 and a left margin of 360, give gap2 = (11520 - 12000) / 2 = -240: they start at
        // 360, 4120 and 7880, and the last ends at 11880, the right end of the printable area.
        for (int32_t k = 1; k <= n; ++k) {
            const clsPageElement& e = *page.PageElementByZOrder(spacing_[size_t(k)].Value);
            LetOuterStart(e, across, k == 1 ? nearMargin : gap2 + previousEnd);
            previousEnd = OuterStart(e, across) + OuterExtent(e, across);
        }
    }
    transaction.Commit();
    frmMain().RenderPage();
}

void ctlAlignTool::pbuSpaceHorz_Click() {
    Traced(TraceName("pbuSpaceHorz_Click"), [&] { SpaceOut(true); });
}
void ctlAlignTool::pbuSpaceVert_Click() {
    Traced(TraceName("pbuSpaceVert_Click"), [&] { SpaceOut(false); });
}

// Uses two diagonal runs, captions first and then pictures, which share the step and the wrapping
// rule. It ignores the selection.
void ctlAlignTool::Cascade() {
    Traced(TraceName("Cascade"), [&] {
        clsPage& page = Page();
        document::PageTransaction transaction;
        int32_t numCaptions = 0, numPictures = 0;
        // The loops below depend on the order this leaves: captions at z-orders 1 to numCaptions
        // and pictures directly after them.
        page.SortElementsForCascade(numCaptions, numPictures);

        const bool portrait = page.IsPortrait();
        const clsPrinterInfo& paper = Printer::PrinterInfo();
        const double height = paper.PaperHeight(portrait);
        const double width = paper.PaperWidth(portrait);
        // Not constant: each wrap lowers it, so that a new run doesn't cover the start of the one
        // before.
        double startTop = Whole(height / 20 + paper.TopMargin(portrait));
        const double stepDown = height / 64;
        const double startLeft = Whole(width / 15 + paper.LeftMargin(portrait));
        const double stepRight = width / 16;
        const double newRun = 5 * stepDown;
        // Three quarters of the width is 12 steps of a sixteenth. With a width of 12240 and
        // startLeft at 1176, the limit is 10356: the 13th element sits exactly on it, and the step
        // after that wraps back to the left.
        const double wrapRight = 0.75 * width + startLeft;
        double top = startTop;
        double left = startLeft;
        const auto step = [&] {
            top += stepDown;
            left += stepRight;
            if (left > wrapRight) {
                // A new run starts five steps down from where the last one started, not from where
                // it ended.
                startTop = Whole(startTop + newRun);
                top = startTop;
                left = startLeft;
            }
        };

        for (int32_t z = 1; z <= numCaptions; ++z) {
            const clsPageElement& e = *page.PageElementByZOrder(z);
            // A background element keeps its place and uses up no step.
            if (e.BackgroundFlag()) continue;
            PlaceInner(e, top, left);
            // The last caption takes no step.
            if (z == numCaptions) break;
            step();
        }
        // The pictures begin two run heights, or ten steps down, below the start of the last
        // caption run, which leaves the upper ends of the captions in view. With no captions the
        // pictures are lowered just the same.
        startTop = Whole(startTop + 2 * newRun);
        top = startTop;
        left = startLeft;
        for (int32_t z = numCaptions + 1; z <= numCaptions + numPictures; ++z) {
            const clsPageElement& e = *page.PageElementByZOrder(z);
            if (e.BackgroundFlag()) continue;
            PlaceInner(e, top, left);
            step();
        }
        transaction.Commit();
        frmMain().RenderPage();
    });
}

// Fills rows from left to right and top to bottom, captions first and then pictures, each row as
// high as its tallest element. Elements keep their size; only their positions change.
void ctlAlignTool::Tile() {
    Traced(TraceName("Tile"), [&] {
        clsPage& page = Page();
        const bool portrait = page.IsPortrait();
        const clsPrinterInfo& paper = Printer::PrinterInfo();
        // Compared with the top of a new row and not its foot, so a row that starts just above the
        // limit stays on this layer even if its tiles reach below it.
        const double bottomLimit = 0.9 * (paper.PrintHeight(portrait) + paper.TopMargin(portrait));
        const double layerShift = 0.05 * paper.PaperWidth(portrait);
        // Rows are measured against the full paper width, not the printable width.
        const double rowLimit = paper.PaperWidth(portrait);
        const double topStart = Whole(paper.TopMargin(portrait));
        const double leftStart = Whole(paper.LeftMargin(portrait));

        document::PageTransaction transaction;
        int32_t numCaptions = 0, numPictures = 0;
        // As in Cascade, the two tileGroup calls rely on captions being at 1 to numCaptions and
        // pictures following them.
        page.SortElementsForTile(numCaptions, numPictures);

        // Layers count from 1, so the shift (layer - 1) * layerShift is zero for the first.
        int32_t layer = 1;
        double top = topStart;
        double left = leftStart;
        double rowHeight = 0;
        // Places the elements first to last in rows; only a row break can start a new layer.
        const auto tileGroup = [&](int32_t first, int32_t last) {
            // With no captions, or no pictures, last is below first and the loop places nothing.
            for (int32_t z = first; z <= last; ++z) {
                const clsPageElement& e = *page.PageElementByZOrder(z);
                // A background element takes no room and breaks no row.
                if (e.BackgroundFlag()) continue;
                PlaceInner(e, top, left);
                rowHeight = std::max(rowHeight, InnerExtent(e, false));
                // Must come before the look-ahead to z + 1, which would otherwise reach past the
                // group or the end of the page.
                if (z == last) break;
                left += InnerExtent(e, true);
                // Breaks the row before the next tile would cross the limit. With left at 360, a
                // limit of 12240 and tiles 4000 wide, two fit (360 and 4360); a third at 8360
                // would end at 12360. A tile wider than the limit is still placed, at the start of
                // a row.
                if (InnerExtent(*page.PageElementByZOrder(z + 1), true) + left > rowLimit) {
                    top += rowHeight;
                    // A new row keeps the shift of its layer. On paper 12240 wide the shift is
                    // 612, so with a left margin of 360 the rows of layer 2 start at 972.
                    left = (layer - 1) * layerShift + leftStart;
                    rowHeight = 0;
                    if (top > bottomLimit) {
                        ++layer;
                        top = (layer - 1) * layerShift + topStart;
                        left = (layer - 1) * layerShift + leftStart;
                    }
                }
            }
        };
        tileGroup(1, numCaptions);
        // The pictures start on a new row at the unshifted left; the foot is not tested here.
        top += rowHeight;
        // Cleared so that the height of the last caption row doesn't count again in the first
        // picture row.
        rowHeight = 0;
        left = leftStart;
        tileGroup(numCaptions + 1, numCaptions + numPictures);
        transaction.Commit();
        frmMain().RenderPage();

        // Comes after the commit, so the new positions are already stored while the message waits
        // for the user. The layer count covers captions and pictures together.
        if (layer > 1)
            ui::MsgBox(QStringLiteral("There were too many Photos and Captions to fit on a single page. ") +
                           QStringLiteral("Therefore, they have been put into ") + QString::number(layer) +
                           QStringLiteral(" layers. It is likely that Photos and/or Captions are hidden. ") +
                           QStringLiteral("You should probably Cascade them, and move some to other pages."),
                       ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Warning"));
    });
}

}  // namespace tools
