// The align panel on the real album database: every operation through its button on pages made
// for the case (square pictures whose height is their width, matting, captions laid out on the
// PDF printer), with the positions written through, the repaint asked for, the step with its
// bounds in inches and centimetres, and the z-orders that cascade and tile leave.

#include <cctype>

#include "ToolsFixture.h"
#include "src/controls/clsPushButtonText.h"
#include "src/document/clsUnit.h"
#include "src/printer/Printer.h"
#include "src/tools/ctlAlignTool.h"
#include "src/tools/ctlMarkUnMark.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using tools::ctlAlignTool;

// Letter paper with quarter-inch margins, as the fixture's printer: the arranging constants.
constexpr double kPaperWidth = 12240, kPaperHeight = 15840;

// Each test starts with the tool window open on the Align panel. The fixture's members are built
// before SetUp runs, so the panel's factory is already in its seat by then. Tests make a page with
// ShowPage, click a button and check the places with ExpectAt and the repaints with Repaints.
class AlignPanelTest : public ToolWindowTest {
protected:
    // The base fixture has to be set up first, as the tool window and the album come from it. The
    // F6 key then brings the Align tab forward, and the assertion ends the test early if another
    // tab came up, because every later click looks for its button on this panel.
    void SetUp() override {
        ToolWindowTest::SetUp();
        // The arguments are paper width and height, printable width and height, then left and top
        // margin, all in inches. At 1440 twips to the inch, 8.5 by 11 gives the 12240 by 15840
        // that the tests calculate with, and 0.25 gives a margin of 360.
        Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
        square_ = Picture(QStringLiteral("square.png"), 40, 40);
        Key(Qt::Key_F6);
        ASSERT_EQ(Tools()->CurrentTab(), QStringLiteral("Align"));
        main.calls.clear();
    }
    // Must be declared before alignInstalled_, which refers to it. Members are destroyed in
    // reverse order, so the installation ends while the factory still exists.
    tools::PanelFactoryOf<ctlAlignTool> alignPanel_;
    core::ScopedInstall<tools::PanelFactory> alignInstalled_{tools::PanelFactorySeat(tools::ttAlign),
                                                             alignPanel_};

    // The cast is unchecked and relies on the align seat having been filled with the factory for
    // this class. The panel is looked up on each call and not kept, so the result stays right
    // after the tool window has been unloaded and loaded again.
    static ctlAlignTool* Panel() { return static_cast<ctlAlignTool*>(Tools()->Panel(tools::ttAlign)); }

    // One element of a page made for a case: 'p' a square picture, 'w' a picture three quarters
    // as high as wide, 'c' a caption; upper case marks a background element. Pictures are placed
    // by their own box and sized by width; a caption's text is `text` at `points`.
    struct El {
        char kind;
        double left, top;
        // In twips, like left and top. Width and matting are read for pictures only; the caption
        // entries that give 0 for them do so just to reach the fields behind them in the
        // initialiser.
        double width = 1440;
        double matting = 0;
        bool selected = true;
        const char* text = "Caption";
        double points = 12;
    };
    // Adds a page after the album's last with the elements, bottom first, shows it with the
    // elements marked selected, and returns the elements' IDs in the same order.
    std::vector<int32_t> ShowPage(const std::vector<El>& els, bool portrait = true) {
        // Every call adds a further page, so a loop that calls this for each case starts from
        // untouched places. IDs returned by an earlier call belong to a page that is no longer
        // shown.
        const int32_t ordinal = Album().PageCount() + 1;
        pageID = tblPage::tblPageCreate(albumID, ordinal, portrait);
        std::vector<int32_t> ids;
        int32_t z = 0;
        for (const El& e : els) {
            // The cast to unsigned char is needed because isupper and tolower are undefined for
            // negative values other than EOF.
            const bool background = std::isupper(static_cast<unsigned char>(e.kind));
            const char kind = char(std::tolower(static_cast<unsigned char>(e.kind)));
            if (kind == 'c') {
                // The counter is raised before use, so the first element gets z-order 1 and the
                // list order is the stacking order from the bottom. Note that the row helpers take
                // top before left, the reverse of the order in El.
                ids.push_back(AddCaptionRow(pageID, ++z, QString::fromLatin1(e.text), e.top, e.left,
                                            background ? 102 : 2));
            } else {
                ids.push_back(AddPictureRow(pageID, ++z, kind == 'p' ? square_ : wide_, e.top, e.left,
                                            e.width, background ? 101 : 1));
                // This call takes no ID and writes to the table's current row, so it has to follow
                // the insert directly. The crop height sets the shape: 40 makes the picture as
                // high as wide, while 30 makes a picture 2880 wide 2160 high.
                tblImageClip::tblImageClipPutCropHeight(kind == 'p' ? 40 : 30);
            }
        }
        // The rows are written before the album is switched to and the page shown, so that the
        // elements exist in memory when the loop below looks them up by ID.
        main.SwitchToAlbum(albumID);
        main.SetPagePlus(ordinal);
        for (size_t i = 0; i < els.size(); ++i) {
            clsPageElement& e = Element(ids[i]);
            if (e.IsPicture()) {
                e.ImageClip()->LetFrameThickness(els[i].matting);
            } else {
                // The size has to be set before the viewing height is recalculated from it.
                // Caption frames are measured from the text, which is why the tests ask for
                // FrameWidth and FrameHeight and do not state them as numbers.
                e.Caption()->LetFontSize(float(els[i].points));
                e.Caption()->CalcViewingFontPixHeight();
            }
            if (els[i].selected) e.SelectIt();
        }
        // Showing the page leaves calls of its own in the log. Clearing them here makes Repaints
        // count only what the test does afterwards.
        main.calls.clear();
        return ids;
    }

    // The ID must belong to the page shown now, because the pointer is dereferenced without a
    // check.
    clsPageElement& Element(int32_t id) { return *CurrentPage().PageElementByID(id); }
    clsImageClip& Pic(int32_t id) { return *Element(id).ImageClip(); }
    clsCaption& Cap(int32_t id) { return *Element(id).Caption(); }
    // Left and top of the element's own box (a picture's picture box, a caption's frame).
    QPointF At(int32_t id) {
        clsPageElement& e = Element(id);
        if (e.IsPicture()) return {e.ImageClip()->RenderLeft(), e.ImageClip()->RenderTop()};
        return {e.Caption()->FrameLeft(), e.Caption()->FrameTop()};
    }
    // The same, read back from the element's stored row.
    QPointF StoredAt(int32_t id) {
        clsPageElement& e = Element(id);
        bool isNull = false;
        if (e.IsPicture()) {
            // Going to the ID makes that row the table's current one, and the getters after it
            // read from there. The order therefore matters, here as well as for captions below.
            tblImageClip::tblImageClipGoToID(e.ImageClip()->ID());
            return {tblImageClip::tblImageClipGetRenderLeft(isNull),
                    tblImageClip::tblImageClipGetRenderTop(isNull)};
        }
        tblCaption::tblCaptionGoToID(e.Caption()->ID());
        return {tblCaption::tblCaptionGetLeft(isNull), tblCaption::tblCaptionGetTop(isNull)};
    }
    void ExpectAt(int32_t id, double left, double top, const char* what) {
        // The place in memory is compared with the expected numbers, and the stored place with the
        // one in memory. A wrong move and a move that was not written through thus fail on
        // different lines.
        const QPointF at = At(id);
        EXPECT_DOUBLE_EQ(at.x(), left) << what << ": left of element " << id;
        EXPECT_DOUBLE_EQ(at.y(), top) << what << ": top of element " << id;
        EXPECT_EQ(StoredAt(id), at) << what << ": stored place of element " << id;
    }
    // Counts since the log was last cleared, which in most tests is the end of the latest
    // ShowPage.
    int Repaints() const {
        return int(std::count(main.calls.begin(), main.calls.end(), QStringLiteral("RenderPage")));
    }

    // Answers the number dialog by typing the text over its value (cancelled when null).
    std::function<void(QDialog&)> Answer(const char* typed) {
        return [typed](QDialog& w) {
            if (!typed) {
                Key(w, Qt::Key_Escape);
                return;
            }
            // Selecting the whole value first makes the typed text replace it; otherwise the
            // characters would be added to the number already shown.
            FocusBox(w)->selectAll();
            Type(w, QLatin1String(typed));
            Key(w, Qt::Key_Return);
        };
    }
    // Switches the unit as the printing panel does.
    static void UseUnit(int32_t unitID) {
        // The panel is refreshed last, so that it works out its bounds and the step's text from
        // the unit just loaded. Unit 1 is inches and unit 2 is centimetres.
        Settings::UniqueInfo->LetUnitID(unitID);
        document::CurrentUnit->Load(unitID);
        Panel()->SetupUnits();
    }

    // The 40 by 40 picture behind kind 'p'. Its height on the page equals its width, so a width of
    // 720 at top 5000 puts the bottom edge at 5720.
    QString square_;
    int32_t pageID = 0;
};

// ---- Layout --------------------------------------------------------------------------------

TEST_F(AlignPanelTest, ButtonsPromptsAndTheStepStandWhereThePanelPutsThem) {
    // A selection of the click catchers, with their places in pixels inside their parent. An empty
    // tool tip in the table means that the catcher must have none.
    const struct {
        const char* catcher;  // the click catcher, by name
        QRect geometry;
        const char* toolTip;
    } buttons[] = {
        {"lblAlignLeftClick", {112, 75, 190, 25}, "Move all selected items to line up along the left edge"},
        {"lblAlignBottomClick",
         {112, 159, 190, 25},
         "Move all selected items to line up along the bottom edge"},
        {"lblSynThinnestClick", {272, 224, 113, 20}, ""},
        {"lblNudgeSizeClick", {108, 282, 88, 26}, "Type in how far to move items when nudged"},
        {"lblNudgeSizeDownClick", {197, 295, 13, 13}, ""},
        {"lblNudgeUpClick", {243, 266, 26, 14}, "Nudge all selected items upwards"},
        {"lblNudgeRightClick", {269, 280, 24, 15}, "Nudge all selected items rightwards"},
        {"lblCenterVertClick",
         {204, 343, 90, 32},
         "Move all selected items to the vertical center of this page"},
        {"lblTileClick",
         {204, 455, 90, 32},
         "Arrange everything on the page in a non-overlapping tiled pattern"},
    };
    for (const auto& b : buttons) {
        const ui::ClickLabel& catcher = Control<ui::ClickLabel>(Panel(), b.catcher);
        EXPECT_EQ(catcher.geometry(), b.geometry) << b.toolTip;
        EXPECT_EQ(catcher.toolTip(), QLatin1String(b.toolTip));
    }
    EXPECT_EQ(Control<tools::ctlMarkUnMark>(Panel(), "cMuM").geometry(), QRect(318, 76, 68, 64));
    EXPECT_EQ(Control<QLabel>(Panel(), "lblSelectPrompt").pos(), QPoint(332, 61));
    EXPECT_EQ(Control<QLabel>(Panel(), "lblSpacePrompt").text(),
              QStringLiteral("Evenly space out selected items..."));
    EXPECT_EQ(Control<QLabel>(Panel(), "lblSpacePrompt").pos(), QPoint(110, 383));
    // The step's caption starts 5 pixels below the face's top.
    EXPECT_EQ(Control<QLabel>(Panel(), "lblNudgeSizeText").geometry(), QRect(108, 287, 88, 21));
    EXPECT_EQ(Control<ctlTYImage>(Panel(), "tyiTitleBar").lblClickCatcher()->toolTip(),
              QStringLiteral("Align Tab"));
    EXPECT_EQ(Tools()->HelpContextID(), 951);
}

// ---- The nudge step ------------------------------------------------------------------------

TEST_F(AlignPanelTest, StepBoundsAndTextFollowTheUnit) {
    // Steps are kept in twips: 1440 to the inch and 567 to the centimetre. The bounds are 0.05 to
    // 3 inches, or 72 to 4320, and 0.1 to 8 centimetres, or 56.7 to 4536. In the last case 283.5 /
    // 1440 is 0.197, shown as 0.20 in.
    const struct {
        int32_t unit;
        double step, min, max;
        const char* shown;
    } cases[] = {
        {1, 144, 72, 4320, "0.10 in"},
        {2, 283.5, 56.7, 4536, "0.50 cm"},
        {1, 283.5, 72, 4320, "0.20 in"},  // the stored step is kept, whatever the bounds
    };
    for (const auto& c : cases) {
        // The step is set before the unit, because the refresh at the end of UseUnit is what
        // brings the text up to date here; no button is clicked in this test.
        Settings::UniqueInfo->LetNudgeTwips(c.step);
        UseUnit(c.unit);
        // Both bounds may be unset, so they are checked before the lines below dereference them.
        ASSERT_TRUE(Panel()->NudgeMinTwips() && Panel()->NudgeMaxTwips());
        EXPECT_DOUBLE_EQ(*Panel()->NudgeMinTwips(), c.min) << c.shown;
        EXPECT_DOUBLE_EQ(*Panel()->NudgeMaxTwips(), c.max) << c.shown;
        EXPECT_EQ(Control<QLabel>(Panel(), "lblNudgeSizeText").text(), QLatin1String(c.shown));
    }
}

// One click adds or takes away the unit's lower bound, and the result is then clamped. In inches
// 144 + 72 is 216, 100 - 72 is 28 and becomes 72, and 4300 + 72 is 4372 and becomes 4320. In
// centimetres 567 + 56.7 is 623.7, while a step already on a bound stays there.
TEST_F(AlignPanelTest, StepButtonsMoveTheStepByTheMinimumWithinTheBounds) {
    const struct {
        int32_t unit;
        double from;
        bool up;
        double to;
        const char* shown;
    } cases[] = {
        {1, 144, true, 216, "0.15 in"},    {1, 144, false, 72, "0.05 in"},   {1, 100, false, 72, "0.05 in"},
        {1, 4300, true, 4320, "3.00 in"},  {2, 567, true, 623.7, "1.10 cm"}, {2, 4536, true, 4536, "8.00 cm"},
        {2, 56.7, false, 56.7, "0.10 cm"},
    };
    for (const auto& c : cases) {
        UseUnit(c.unit);
        Settings::UniqueInfo->LetNudgeTwips(c.from);
        ClickPainted(c.up ? &Control<ui::ClickLabel>(Panel(), "lblNudgeSizeUpClick")
                          : &Control<ui::ClickLabel>(Panel(), "lblNudgeSizeDownClick"));
        EXPECT_DOUBLE_EQ(Settings::UniqueInfo->NudgeTwips(), c.to) << c.shown;
        EXPECT_EQ(Control<QLabel>(Panel(), "lblNudgeSizeText").text(), QLatin1String(c.shown));
        // Read back from the settings row, to show that the click stored the new step and did not
        // only change it in memory.
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        bool isNull = false;
        EXPECT_DOUBLE_EQ(tblUniqueInfo::tblUniqueInfoGetNudgeTwips(isNull), c.to) << "stored " << c.shown;
    }
    // Changing the step moves no element, so the main window must not have been called at all, not
    // even for a repaint.
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(AlignPanelTest, AfterTheUnitChangesTheOldStepStaysUntilAStepButtonApliesTheNewBounds) {
    UseUnit(2);
    Settings::UniqueInfo->LetNudgeTwips(56.7);  // 0.1 cm
    // Back in inches the step of 56.7 lies below the lower bound of 72, yet it is kept and shown
    // as 56.7 / 1440, rounded to 0.04. Only the next click on a step button applies the bound.
    UseUnit(1);
    EXPECT_DOUBLE_EQ(Settings::UniqueInfo->NudgeTwips(), 56.7);
    EXPECT_EQ(Control<QLabel>(Panel(), "lblNudgeSizeText").text(), QStringLiteral("0.04 in"));
    // The increment is added to the old step as it stands, giving 128.7. If the step were first
    // raised to the bound, the result would be 144.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblNudgeSizeUpClick"));
    EXPECT_DOUBLE_EQ(Settings::UniqueInfo->NudgeTwips(), 56.7 + 72);  // 0.1 cm + 0.05 inch
    Settings::UniqueInfo->LetNudgeTwips(56.7);
    // Going down from 56.7 by 72 would be negative, so the clamp gives 72. In this one situation
    // the down button makes the step larger.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblNudgeSizeDownClick"));
    EXPECT_DOUBLE_EQ(Settings::UniqueInfo->NudgeTwips(), 72);  // 0.05 inch
}

TEST_F(AlignPanelTest, TypedStepIsClampedToTheBoundsOfTheUnit) {
    // The cases build on each other and must stay in this order: the cancelled one expects the
    // 4320 left by the case before it, and the last one types the value that is already set. Typed
    // values are in the current unit, so 0.25 inch is 360 twips and 1.5 centimetres is 850.5,
    // while 9 centimetres would be 5103 and is cut to 4536.
    const struct {
        int32_t unit;
        const char* typed;  // null: cancelled
        double step;
        const char* shown;
    } cases[] = {
        {1, "0.25", 360, "0.25 in"},  {1, "0", 72, "0.05 in"},      {1, "", 72, "0.05 in"},
        {1, "0.01", 72, "0.05 in"},   {1, "12", 4320, "3.00 in"},   {1, nullptr, 4320, "3.00 in"},
        {2, "1.5", 850.5, "1.50 cm"}, {2, "0.05", 56.7, "0.10 cm"}, {2, "9", 4536, "8.00 cm"},
        {2, "8", 4536, "8.00 cm"},  // the current value again
    };
    for (const auto& c : cases) {
        UseUnit(c.unit);
        // The answer is lined up before the click, because the dialog opens and is answered while
        // the click is being handled. That no steps are left afterwards shows that the dialog
        // really appeared.
        OnEachShowing({Answer(c.typed)});
        ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblNudgeSizeClick"));
        EXPECT_EQ(StepsLeft(), 0u);
        EXPECT_DOUBLE_EQ(Settings::UniqueInfo->NudgeTwips(), c.step) << (c.typed ? c.typed : "cancel");
        EXPECT_EQ(Control<QLabel>(Panel(), "lblNudgeSizeText").text(), QLatin1String(c.shown));
    }
    EXPECT_TRUE(main.calls.empty());
}

// ---- Align ---------------------------------------------------------------------------------

TEST_F(AlignPanelTest, AlignPutsEverySelectedEdgeOnTheOneFurthestOut) {
    // A matted picture, a caption and a plain picture; the second picture is the lowest.
    const std::vector<El> page = {{'p', 1000, 1000, 1440, 100}, {'c', 2000, 3000}, {'p', 4000, 5000, 720}};
    // Edges are those of the matting, not of the picture inside it. The matted picture's outer
    // left and top are 1000 - 100 = 900, so the others go to 900 while it stays put. For the
    // bottom edge it needs 5720 - 100 - 1440 = 4180 as its own top.
    const struct {
        // A function and not a pointer, so that the button is looked up only when its case is
        // clicked.
        ui::ClickLabel* (*button)();
        const char* what;
        QPointF picture, caption, plain;  // expected places; -1 stands for "as before"
    } cases[] = {
        {[] { return &Control<ui::ClickLabel>(Panel(), "lblAlignLeftClick"); },
         "left",
         {1000, 1000},
         {900, 3000},
         {900, 5000}},
        {[] { return &Control<ui::ClickLabel>(Panel(), "lblAlignTopClick"); },
         "top",
         {1000, 1000},
         {2000, 900},
         {4000, 900}},
        // The bottom edges: the plain picture's 5720 is the lowest.
        {[] { return &Control<ui::ClickLabel>(Panel(), "lblAlignBottomClick"); },
         "bottom",
         {1000, 4180},
         {2000, -1},
         {4000, 5000}},
    };
    for (const auto& c : cases) {
        // The page is made anew for each button; otherwise the second case would start from the
        // places that the first one left.
        const std::vector<int32_t> ids = ShowPage(page);
        ClickPainted(c.button());
        ExpectAt(ids[0], c.picture.x(), c.picture.y(), c.what);
        ExpectAt(ids[2], c.plain.x(), c.plain.y(), c.what);
        // The caption's height is known only after layout, so its top for the bottom case is
        // worked out here from the common edge of 5720.
        if (c.caption.y() < 0)
            ExpectAt(ids[1], c.caption.x(), 5720 - Cap(ids[1]).FrameHeight(), c.what);
        else
            ExpectAt(ids[1], c.caption.x(), c.caption.y(), c.what);
        EXPECT_EQ(Repaints(), 1) << c.what;
    }
}

TEST_F(AlignPanelTest, AlignRightOnACaptionPutsThePicturesMattingOnItsRightEdge) {
    // Nothing is selected at first, so the test also shows that the panel's own selection group
    // acts on the page that the align buttons work on.
    const std::vector<int32_t> ids = ShowPage({{'p', 1000, 1000, 1440, 100, false},
                                               {'c', 6000, 3000, 0, 0, false},
                                               {'p', 4000, 5000, 720, 0, false}});
    // Everything selected through the panel's selection group.
    ClickPainted(&Control<ui::ClickLabel>(Control<tools::ctlMarkUnMark>(Panel(), "cMuM"), "lblAllClick"));
    ASSERT_EQ(CurrentPage().CountSelected(), 3);
    // The caption reaches furthest right: the matted picture ends at 1000 + 1440 + 100 = 2540 and
    // the plain one at 4720. The caption is therefore the one that must not move.
    const double right = 6000 + Cap(ids[1]).FrameWidth();
    ASSERT_GT(right, 4720);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblAlignRightClick"));
    EXPECT_DOUBLE_EQ(Pic(ids[0]).MattingLeft() + Pic(ids[0]).MattingWidth(), right);
    // The matting counts on the right side too, so the picture's own box ends 100 short of the
    // common edge.
    EXPECT_DOUBLE_EQ(Pic(ids[0]).RenderLeft(), right - 1440 - 100);
    EXPECT_DOUBLE_EQ(Pic(ids[2]).RenderLeft(), right - 720);
    ExpectAt(ids[1], 6000, 3000, "the caption stays");
    EXPECT_DOUBLE_EQ(Pic(ids[0]).RenderTop(), 1000);
}

TEST_F(AlignPanelTest, FewerThanTwoSelectedAlignNothingAndNothingSelectedMovesNothing) {
    const std::vector<int32_t> ids =
        ShowPage({{'p', 1000, 1000, 1440, 0, false}, {'c', 2000, 3000}, {'p', 4000, 5000, 720, 0, false}});
    // One selected: the align buttons do nothing; centre and nudge do.
    for (ui::ClickLabel* button : {&Control<ui::ClickLabel>(Panel(), "lblAlignLeftClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblAlignRightClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblAlignTopClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblAlignBottomClick")})
        ClickPainted(button);
    // A click that has nothing to align must not ask for a repaint either, so the count stays at
    // zero and not just the places.
    EXPECT_EQ(Repaints(), 0);
    ExpectAt(ids[1], 2000, 3000, "one selected");

    // From here on no element is selected, and the centre, nudge and spacing buttons join the
    // list, since those would still act on a single selected element.
    CurrentPage().UnSelectAll();
    for (ui::ClickLabel* button : {&Control<ui::ClickLabel>(Panel(), "lblAlignLeftClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblAlignRightClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblAlignTopClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblAlignBottomClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblCenterHorzClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblCenterVertClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblNudgeLeftClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblNudgeRightClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblNudgeUpClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblNudgeDownClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblSpaceHorzClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblSpaceVertClick")})
        ClickPainted(button);
    EXPECT_EQ(Repaints(), 0);
    ExpectAt(ids[0], 1000, 1000, "nothing selected");
    ExpectAt(ids[1], 2000, 3000, "nothing selected");
    ExpectAt(ids[2], 4000, 5000, "nothing selected");
}

// ---- Centre --------------------------------------------------------------------------------

TEST_F(AlignPanelTest, CentreUsesTheWholePaperForEachElementByItself) {
    // Margins of one inch on the left and half an inch on the right: the paper's middle counts.
    Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 7, 10.5, 1, 0.25, 600, 600);
    // With these margins the middle of the printable area would be 1440 + 10080 / 2 = 6480, but
    // the paper's middle is 6120. A picture 1440 wide thus belongs at 5400. Its matting is equal
    // on both sides and does not shift the result.
    const std::vector<int32_t> ids = ShowPage({{'p', 1000, 1000, 1440, 100},
                                               {'c', 2000, 3000},
                                               {'p', 4000, 5000, 2880},
                                               {'p', 300, 300, 720, 0, false}});
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCenterHorzClick"));
    ExpectAt(ids[0], (kPaperWidth - 1440) / 2, 1000, "matted picture");
    ExpectAt(ids[1], (kPaperWidth - Cap(ids[1]).FrameWidth()) / 2, 3000, "caption");
    ExpectAt(ids[2], (kPaperWidth - 2880) / 2, 5000, "wide picture");
    ExpectAt(ids[3], 300, 300, "not selected");
    // The second click works on the places left by the first, so the horizontal centring must
    // still hold afterwards. The tops become (15840 - 1440) / 2 = 7200 and (15840 - 2880) / 2 =
    // 6480.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCenterVertClick"));
    ExpectAt(ids[0], (kPaperWidth - 1440) / 2, (kPaperHeight - 1440) / 2, "matted picture");
    ExpectAt(ids[2], (kPaperWidth - 2880) / 2, (kPaperHeight - 2880) / 2, "wide picture");
    EXPECT_EQ(Repaints(), 2);

    // On a landscape page the paper's height is its short side.
    const std::vector<int32_t> turned = ShowPage({{'w', 1000, 1000, 2880}}, false);
    // The picture is 2160 high, three quarters of its width, so its top becomes (12240 - 2160) / 2
    // = 5040. The left stays at 1000 because only the vertical button is clicked.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCenterVertClick"));
    ExpectAt(turned[0], 1000, (kPaperWidth - 2160) / 2, "landscape");
}

// ---- Nudge ---------------------------------------------------------------------------------

TEST_F(AlignPanelTest, NudgeMovesEverySelectedElementByTheStepWithoutLimit) {
    // Each button is clicked twice, so the moves must add up. Two steps left from 100 give 100 -
    // 288 = -188, which is off the paper; that is allowed, as nudging has no limit at the edge.
    const struct {
        int32_t unit;
        double step;
        ui::ClickLabel* (*button)();
        double dx, dy;
    } cases[] = {
        {1, 144, [] { return &Control<ui::ClickLabel>(Panel(), "lblNudgeLeftClick"); }, -144, 0},
        {1, 144, [] { return &Control<ui::ClickLabel>(Panel(), "lblNudgeUpClick"); }, 0, -144},
        {2, 283.5, [] { return &Control<ui::ClickLabel>(Panel(), "lblNudgeRightClick"); }, 283.5, 0},
        {2, 283.5, [] { return &Control<ui::ClickLabel>(Panel(), "lblNudgeDownClick"); }, 0, 283.5},
    };
    for (const auto& c : cases) {
        UseUnit(c.unit);
        Settings::UniqueInfo->LetNudgeTwips(c.step);
        const std::vector<int32_t> ids =
            ShowPage({{'p', 100, 100, 1440, 100}, {'c', 2000, 3000}, {'p', 4000, 5000, 720, 0, false}});
        ClickPainted(c.button());
        ClickPainted(c.button());
        ExpectAt(ids[0], 100 + 2 * c.dx, 100 + 2 * c.dy, "matted picture");
        ExpectAt(ids[1], 2000 + 2 * c.dx, 3000 + 2 * c.dy, "caption");
        ExpectAt(ids[2], 4000, 5000, "not selected");
        EXPECT_EQ(Repaints(), 2);
    }
}

// ---- Spacing -------------------------------------------------------------------------------

TEST_F(AlignPanelTest, SpacingPutsEqualGapsOrFallsBackToThePrintableArea) {
    // Matting boxes 3000, 2000 and 1000 long, in the order 2000, 3000, 1000 along the axis.
    const struct {
        // The boxes add up to 6000. On 12000 of paper the remaining 6000 makes four gaps of 1500,
        // so the starts are 1500, 1500 + 2000 + 1500 = 5000 and 5000 + 3000 + 1500 = 9500. On 6600
        // the gaps would be 150, less than the margin of 300. The boxes then start at the margin
        // and share the printable 6000 without gaps: 300, 2300 and 5300.
        bool across;
        double paper, print;
        double starts[3];  // the matting boxes' new starts, in page order
    } cases[] = {
        {true, 12000, 11400, {5000, 1500, 9500}},
        {true, 6600, 6000, {2300, 300, 5300}},
        {false, 12000, 11400, {5000, 1500, 9500}},
        {false, 6600, 6000, {2300, 300, 5300}},
    };
    const double margin = 300;
    for (const auto& c : cases) {
        if (c.across)
            Printer::NewPrinterInfo().StorePrinterInfo(c.paper / 1440, 11, c.print / 1440, 10, margin / 1440,
                                                       0.5, 600, 600);
        else
            Printer::NewPrinterInfo().StorePrinterInfo(8.5, c.paper / 1440, 8, c.print / 1440, 0.25,
                                                       margin / 1440, 600, 600);
        const double starts[] = {5000, 100, 9000};
        // Matting lies on both sides, so the boxes are 2880 + 120, 1440 + 560 and 720 + 280 long.
        // The starts above are those of the pictures; the second element comes first along the
        // axis, which makes the page order differ from the spacing order.
        const double widths[] = {2880, 1440, 720}, mattings[] = {60, 280, 140};
        std::vector<El> els;
        // The other coordinate is 700, 800 and 900, different for each element, so that a change
        // across the axis or a mix-up between elements would show.
        for (int i = 0; i < 3; ++i)
            els.push_back(c.across ? El{'p', starts[i], 700 + 100.0 * i, widths[i], mattings[i]}
                                   : El{'p', 700 + 100.0 * i, starts[i], widths[i], mattings[i]});
        const std::vector<int32_t> ids = ShowPage(els);
        ClickPainted(c.across ? &Control<ui::ClickLabel>(Panel(), "lblSpaceHorzClick")
                              : &Control<ui::ClickLabel>(Panel(), "lblSpaceVertClick"));
        for (int i = 0; i < 3; ++i) {
            const clsImageClip& clip = Pic(ids[size_t(i)]);
            // A tolerance is needed here because the paper and margin sizes were divided by 1440
            // and are multiplied back. The coordinate checked next is left alone by the spacing
            // and can be compared more strictly.
            EXPECT_NEAR(c.across ? clip.MattingLeft() : clip.MattingTop(), c.starts[i], 1e-6)
                << (c.across ? "across " : "down ") << c.paper << " element " << i;
            EXPECT_DOUBLE_EQ(c.across ? clip.RenderTop() : clip.RenderLeft(), 700 + 100.0 * i);
        }
        EXPECT_EQ(Repaints(), 1);
    }
}

TEST_F(AlignPanelTest, SpacingOneElementCentresItAndKeepsTheZOrder) {
    const std::vector<int32_t> ids = ShowPage({{'p', 1000, 1000, 1440, 0, false}, {'c', 2000, 3000}});
    // With one element there are two gaps, one on either side, and equal gaps mean the middle of
    // the paper. Spacing needs only one selected element, unlike aligning.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblSpaceHorzClick"));
    ExpectAt(ids[1], (kPaperWidth - Cap(ids[1]).FrameWidth()) / 2, 3000, "across");
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblSpaceVertClick"));
    ExpectAt(ids[1], (kPaperWidth - Cap(ids[1]).FrameWidth()) / 2,
             (kPaperHeight - Cap(ids[1]).FrameHeight()) / 2, "down");
    ExpectAt(ids[0], 1000, 1000, "not selected");
    EXPECT_EQ(Order(CurrentPage()), ids);
}

// ---- Cascade -------------------------------------------------------------------------------

TEST_F(AlignPanelTest, CascadeRunsCaptionsThenPicturesDiagonallyAndWraps) {
    // Two captions, fourteen pictures of growing widths and a background picture; only one
    // element is selected: cascade takes them all.
    std::vector<El> els = {{'c', 500, 500, 0, 0, false, "Short"},
                           {'c', 500, 900, 0, 0, false, "A much longer caption"}};
    // Widths run from 720 to 720 + 144 * 13 = 2592, narrowest first, which is the reverse of the
    // order that cascade wants. Picture k has the index 2 + k in the list of IDs, after the two
    // captions.
    for (int k = 0; k < 14; ++k) els.push_back({'p', 400, 400, 720 + 144.0 * k, 0, k == 3});
    // At 4320 this is the widest picture on the page, so it would take the first place if
    // background elements took part in the cascade.
    els.push_back({'P', 2000, 2000, 4320, 0, false});
    const std::vector<int32_t> ids = ShowPage(els);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCascadeClick"));

    // Start top 792 + 360 = 1152, start left 816 + 360 = 1176; steps 247.5 down and 765 right;
    // pictures start two runs (2475) lower.
    ExpectAt(ids[1], 1176, 1152, "widest caption");
    // Each element goes one sixteenth of the paper's width, 765, to the right and one sixty-fourth
    // of its height, 247.5, down from the one before. A run is five of these downward steps,
    // 1237.5.
    ExpectAt(ids[0], 1176 + 765, 1152 + 247.5, "second caption");
    // Widest picture first; the fourteenth passes 0.75 of the paper beyond the start left and
    // starts a new run 1237.5 lower, rounded half to even: 4864.5 gives 4864.
    for (int k = 0; k < 13; ++k)
        ExpectAt(ids[size_t(2 + 13 - k)], 1176 + 765.0 * k, 3627 + 247.5 * k, "picture");
    // The thirteenth picture is 12 * 765 = 9180 right of the start, exactly 0.75 of the paper's
    // width, and still belongs to the first run. The fourteenth would be at 9945 and so begins the
    // next run at the left.
    ExpectAt(ids[2], 1176, 4864, "picture of the new run");
    ExpectAt(ids[16], 2000, 2000, "background picture");

    // The widest caption lowest, pictures above the captions widest first; the repaint has put
    // the background element at the bottom. Memory and rows agree.
    std::vector<int32_t> expected = {ids[16], ids[1], ids[0]};
    for (int k = 13; k >= 0; --k) expected.push_back(ids[size_t(2 + k)]);
    EXPECT_EQ(Order(CurrentPage()), expected);
    ExpectStacked(CurrentPage());
    // Seventeen elements were on the page, but the cascade asks for one repaint at its end and not
    // one for each element.
    EXPECT_EQ(Repaints(), 1);
}

TEST_F(AlignPanelTest, CascadeOfPicturesOnlyStartsTwoRunsLowerAndAnEmptyPageStillRepaints) {
    const std::vector<int32_t> ids =
        ShowPage({{'p', 400, 400, 720, 0, false}, {'w', 400, 400, 1440, 0, false}});
    // The two runs of room for captions are kept even when there are none, so the first picture
    // again stands at 1152 + 2475 = 3627 and not at 1152.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCascadeClick"));
    ExpectAt(ids[1], 1176, 3627, "widest");
    ExpectAt(ids[0], 1176 + 765, 3627 + 247.5, "second");

    // Landscape: the paper turns, and so do the margins.
    const std::vector<int32_t> turned = ShowPage({{'p', 400, 400, 720}}, false);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCascadeClick"));
    // Start top 12240/20 + 360 = 972, plus two runs of 5 x 12240/64: 972 + 1912.5 = 2884.5 -> 2884.
    ExpectAt(turned[0], 1056 + 360, 2884, "landscape");

    // ShowPage has cleared the log, so the two repaints counted below are one from cascade and one
    // from tile, although neither had anything to move.
    ShowPage({});
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCascadeClick"));
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblTileClick"));
    EXPECT_EQ(Repaints(), 2);
}

// ---- Tile ----------------------------------------------------------------------------------

TEST_F(AlignPanelTest, TileFillsRowsAndWarnsWhenASecondLayerStarts) {
    // Squares of two inches: four to a row from the quarter-inch corner, five rows above nine
    // tenths of the printable foot (13932); the twenty-first starts a layer 5 % of the paper's
    // width right and down.
    for (int count : {20, 21}) {
        // Needed because the messages outlast a pass of the loop, and each pass checks them.
        messages.Clear();
        std::vector<El> els(size_t(count), El{'p', 100, 100, 2880});
        const std::vector<int32_t> ids = ShowPage(els);
        ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblTileClick"));
        for (int k = 0; k < std::min(count, 20); ++k) {
            // The squares are all the same height, so the test does not assume which one goes
            // where. It follows the z-order, which after tiling is the order of laying out. Four
            // squares take 11520, exactly the printable width, and the fifth row starts at 360 + 4
            // * 2880 = 11880, above the limit; a sixth would start at 14760.
            const int32_t id = CurrentPage().PageElementByZOrder(k + 1)->ID();
            ExpectAt(id, 360 + 2880.0 * (k % 4), 360 + 2880.0 * (k / 4), "layer 1");
        }
        // Twenty squares fill one layer exactly, so there must be no warning; one square more is
        // enough to cause it.
        if (count == 20) {
            EXPECT_TRUE(messages.Shown().empty());
            continue;
        }
        ExpectAt(CurrentPage().PageElementByZOrder(21)->ID(), 360 + 612, 360 + 612, "layer 2");
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Warning"));
        EXPECT_EQ(messages.Shown()[0].Text,
                  QStringLiteral(
                      "There were too many Photos and Captions to fit on a single page. Therefore, they "
                      "have been put into 2 layers. It is likely that Photos and/or Captions are hidden. "
                      "You should probably Cascade them, and move some to other pages."));
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
        // The message comes after the repaint.
        EXPECT_EQ(Repaints(), 1);
    }
}

TEST_F(AlignPanelTest, TileAfterCaptionsSpilledStartsPicturesAtTheUnshiftedLeft) {
    // Five captions of five lines at 36 points, each too wide to share a row; five pictures.
    std::vector<El> els;
    // The carriage returns break the text into five lines. The long first line makes the frame
    // wide and the others add height.
    for (int k = 0; k < 5; ++k)
        els.push_back({'c', 500, 500, 0, 0, false, "WWWWWWWWWWWWWWWWWWWW\rW\rW\rW\rW", 36});
    for (int k = 0; k < 5; ++k) els.push_back({'p', 100, 100, 2880, 0, false});
    const std::vector<int32_t> ids = ShowPage(els);
    const double height = Cap(ids[0]).FrameHeight();
    // These assertions check the conditions of the case, which depend on how the font is measured.
    // If they fail, the caption text or size no longer suits the case, and the places below would
    // mean nothing.
    ASSERT_GT(Cap(ids[0]).FrameWidth(), kPaperWidth / 2);
    ASSERT_LE(360 + 3 * height, 13932) << "the fourth caption still fits the first layer";
    ASSERT_GT(360 + 4 * height, 13932) << "the fifth caption starts a second layer";
    messages.Clear();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblTileClick"));

    // Finds elements by their place in the stack, since equal captions and equal pictures cannot
    // be told apart by size.
    const auto idAt = [&](int32_t z) { return CurrentPage().PageElementByZOrder(z)->ID(); };
    for (int k = 0; k < 4; ++k) ExpectAt(idAt(k + 1), 360, 360 + height * k, "caption in layer 1");
    ExpectAt(idAt(5), 972, 972, "caption in layer 2");
    // Pictures go on below the last caption, which stands at 360 + 612 = 972 in the second layer.
    // Their first row nevertheless begins at the plain left start of 360; only the row after it
    // begins at the shifted 972.
    const double picturesTop = 972 + height;
    for (int k = 0; k < 4; ++k) ExpectAt(idAt(6 + k), 360 + 2880.0 * k, picturesTop, "first row of pictures");
    ExpectAt(idAt(10), 972, picturesTop + 2880, "next row, shifted by the layer");
    // The captions had already started the second layer, and the pictures after them must not lead
    // to a second message.
    ASSERT_EQ(messages.Shown().size(), 1u);
}

TEST_F(AlignPanelTest, TileSortsByHeightAndABackgroundElementTakesNoRoomButBreaksTheRow) {
    // Heights 1440, 2160, (background 6480), 7200: after the first two the background's width
    // of 8640 does not fit the row, so the last picture starts a new row although it would fit.
    const std::vector<int32_t> ids = ShowPage({{'p', 100, 100, 7200, 0, false},
                                               {'W', 2000, 2000, 8640, 0, false},
                                               {'p', 100, 100, 1440, 0, false},
                                               {'p', 100, 100, 2160, 0, false},
                                               {'c', 500, 500, 0, 0, false, "one\rtwo"},
                                               {'c', 500, 500, 0, 0, false, "single"}});
    // The first two pictures take 3600 of the printable 11520. The background's 8640 would make
    // 12240 and ends the row, although the last picture's 7200 would have fitted with 10800.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblTileClick"));
    const double single = Cap(ids[5]).FrameHeight(), twoLines = Cap(ids[4]).FrameHeight();
    ASSERT_GT(twoLines, single);
    // Captions shortest first in one row; pictures from the next row at the left start.
    ExpectAt(ids[5], 360, 360, "short caption");
    ExpectAt(ids[4], 360 + Cap(ids[5]).FrameWidth(), 360, "tall caption");
    // A row is as high as its tallest element, so the pictures start below the caption with two
    // lines.
    const double row = 360 + twoLines;
    ExpectAt(ids[2], 360, row, "lowest picture");
    ExpectAt(ids[3], 360 + 1440, row, "second picture");
    // The new row lies 2160 lower, the height of the taller picture in the row above. The
    // background's 6480 is not counted, even though it was the element that ended the row.
    ExpectAt(ids[0], 360, row + 2160, "tallest picture, on a new row");
    ExpectAt(ids[1], 2000, 2000, "background picture");
    // After tile the shortest caption is lowest; the repaint put the background at the bottom.
    EXPECT_EQ(Order(CurrentPage()), (std::vector<int32_t>{ids[1], ids[5], ids[4], ids[2], ids[3], ids[0]}));
    ExpectStacked(CurrentPage());
    EXPECT_TRUE(messages.Shown().empty());
}

// ---- Size syncs ----------------------------------------------------------------------------

// A picture slot that notes the size syncs it is asked for.
class NotingPicturePanel : public tools::ToolPanel {
public:
    // Only a reference to the log is kept, so the log must exist for as long as the panel can be
    // asked for a size sync.
    NotingPicturePanel(QWidget* parent, std::vector<QString>& log)
        : tools::ToolPanel(parent, QStringLiteral("psfrmPictureTool"), Qt::white), log_(log) {}
    void PseudoFormLoad() override {}
    void SynTallest() override { log_.push_back(QStringLiteral("SynTallest")); }
    void SynWidest() override { log_.push_back(QStringLiteral("SynWidest")); }
    void SynShortest() override { log_.push_back(QStringLiteral("SynShortest")); }
    void SynThinnest() override { log_.push_back(QStringLiteral("SynThinnest")); }

private:
    std::vector<QString>& log_;
};

TEST_F(AlignPanelTest, SizeButtonsPassOnToThePicturePanel) {
    // Without a picture panel they do nothing.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblSynTallestClick"));
    // Created after the first click, so it holds only what the new panel is asked for.
    std::vector<QString> log;
    // The window is taken down and loaded again because the picture slot has to be filled while
    // the panels are being made. The test then has a new align panel, which is why every lookup
    // below goes through Panel() again.
    tools::UnloadToolWindow();
    struct NotingPictures final : tools::PanelFactory {
        explicit NotingPictures(std::vector<QString>& log) : log(log) {}
        // The panel gets the slot's widget as its Qt parent, which deletes it along with itself.
        tools::ToolPanel* MakePanel(QWidget* parent) override { return new NotingPicturePanel(parent, log); }
        std::vector<QString>& log;
    } notingPictures(log);
    {
        // The factory is needed in its seat only while LoadToolWindow makes the panels. The panel
        // it made stays in the window after this block ends.
        const core::ScopedInstall<tools::PanelFactory> hosted(tools::PanelFactorySeat(tools::ttPicture),
                                                              notingPictures);
        tools::LoadToolWindow();
    }
    // The new window must be on screen before it can take keys and clicks, and it has to be
    // switched to the Align tab again, as in SetUp.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Tools()));
    Key(Qt::Key_F6);
    for (ui::ClickLabel* button : {&Control<ui::ClickLabel>(Panel(), "lblSynTallestClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblSynWidestClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblSynShortestClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblSynThinnestClick")})
        ClickPainted(button);
    // Comparing the whole log shows that each button led to exactly one call, to the right method
    // and in the order of the clicks.
    EXPECT_EQ(log, (std::vector<QString>{QStringLiteral("SynTallest"), QStringLiteral("SynWidest"),
                                         QStringLiteral("SynShortest"), QStringLiteral("SynThinnest")}));
}

}  // namespace
