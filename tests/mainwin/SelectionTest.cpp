// The clickers under the mouse and the selection: the rules of a press on a clicker by button and
// key, a press on the bare canvas, the four selection commands with the panels they bind, and the
// selection colour with its pulse. Page 1 of the fixture album holds three pictures (z-orders
// 1 to 3) and two captions (4 and 5); their clickers are 1 to 5.

#include <QTimer>
#include <optional>
#include <ostream>
#include <set>

#include "PageMouseFixture.h"
#include "platform/ui/Timer.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

// The window's selection pulse timer, found by its name (a timer is no widget).
ui::Timer& ColorCycleTimer(mainwin::frmMain& w) {
    for (QObject* o : w.findChildren<QObject*>(QStringLiteral("TimerColorCycle")))
        if (auto* timer = dynamic_cast<ui::Timer*>(o)) return *timer;
    ADD_FAILURE() << "the main window has no timer TimerColorCycle";
    throw std::runtime_error("no TimerColorCycle");
}

// What the window asked of the picture and caption panels.
struct PanelLog final : mainwin::ToolWindowPanels {
    std::vector<QString> calls;
    std::optional<core::ScopedInstall<mainwin::ToolWindowPanels>> installed;
    void Install() { installed.emplace(mainwin::ToolWindowSeat(), *this); }
    void SetImageClip(clsImageClip* c, bool) override {
        calls.push_back(QStringLiteral("SetImageClip ") + QString::number(c->PageElementID()));
    }
    void ClearImageClip() override { calls.push_back(QStringLiteral("ClearImageClip")); }
    void SetCaption(clsCaption*) override { calls.push_back(QStringLiteral("SetCaption")); }
    void ClearCaption() override { calls.push_back(QStringLiteral("ClearCaption")); }
};

std::set<int32_t> Selected(mainwin::frmMain& w) {
    std::set<int32_t> zs;
    clsPage& page = *w.CurrentPage();
    for (int32_t z = 1; z <= page.PageElementCount(); ++z)
        if (page.PageElementByZOrder(z)->IsSelected()) zs.insert(z);
    return zs;
}

using SelectionTest = PageMouseTest;

// One press on a clicker. Elements are named by their z-order before the press.
struct PressCase {
    const char* name;
    std::set<int32_t> before;  // selected before
    int32_t pressed;           // z-order of the element pressed
    Qt::MouseButton button;
    Qt::KeyboardModifiers keys;
    std::set<int32_t> after;  // selected after, by the z-orders before the press
    bool toTop;               // the pressed element is on top afterwards
    bool drags;               // a left drag began
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class PressTest : public SelectionTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressTest, APressOnAClickerSelectsByButtonAndKeys) {
    const PressCase& c = GetParam();
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    ASSERT_EQ(Page(w).PageElementCount(), 5);
    std::vector<clsPageElement*> byZ(6);
    for (int32_t z = 1; z <= 5; ++z) byZ[size_t(z)] = &ByZ(w, z);
    for (int32_t z : c.before) byZ[size_t(z)]->SelectIt();
    w.SetSizerToImage(byZ[1]->ClickerIndex());
    const int32_t clicker = byZ[size_t(c.pressed)]->ClickerIndex();

    Press(w, OnClicker(w, clicker), c.button, c.keys);
    EXPECT_EQ(w.ClickerButton(), c.button == Qt::RightButton ? 2 : c.button == Qt::MiddleButton ? 4 : 1);
    EXPECT_EQ(w.HitClickerIndex(), clicker);
    EXPECT_EQ(w.SizerIndex(), -1);  // every press takes the sizer away
    EXPECT_EQ(w.DraggedClicker(), c.drags ? clicker : 0);
    std::set<int32_t> selected;
    for (int32_t z = 1; z <= 5; ++z)
        if (byZ[size_t(z)]->IsSelected()) selected.insert(z);
    EXPECT_EQ(selected, c.after);
    EXPECT_EQ(byZ[size_t(c.pressed)]->ZOrder() == 5, c.toTop || c.pressed == 5);
    // The z-orders stay 1..5, written through.
    const std::vector<int32_t> stored = StoredElementIDs(Page(w).ID());
    for (int32_t z = 1; z <= 5; ++z) EXPECT_EQ(stored[size_t(z - 1)], ByZ(w, z).ID());
    Release(w, OnClicker(w, clicker), c.button, c.keys);
    EXPECT_EQ(w.DraggedClicker(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PressTest,
    ::testing::Values(
        PressCase{"LeftAlone", {2, 3}, 1, Qt::LeftButton, {}, {1}, true, true},
        PressCase{"CtrlAddsAndDrags", {2}, 1, Qt::LeftButton, Qt::ControlModifier, {1, 2}, true, true},
        PressCase{"ShiftAdds", {4}, 3, Qt::LeftButton, Qt::ShiftModifier, {3, 4}, true, true},
        PressCase{
            "CtrlOnSelectedTakesItOut", {1, 2}, 2, Qt::LeftButton, Qt::ControlModifier, {1}, false, false},
        PressCase{"ShiftOnSelectedTakesItOut",
                  {1, 2, 4},
                  4,
                  Qt::LeftButton,
                  Qt::ShiftModifier,
                  {1, 2},
                  false,
                  false},
        PressCase{"RightLeavesItAlone", {1, 2, 3}, 2, Qt::RightButton, {}, {2}, true, false},
        PressCase{"MiddleChangesNothing", {2}, 1, Qt::MiddleButton, {}, {2}, false, false},
        PressCase{"AltPlaysNoPart", {2}, 1, Qt::LeftButton, Qt::AltModifier, {1}, true, true}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST_F(SelectionTest, AClickOnAPictureFramesItAndRebindsThePanelsWithoutMovingIt) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    PanelLog panels;
    panels.Install();
    clsPageElement& picture = ByZ(w, 2);
    // A position that is not a whole twip stays as it is.
    picture.ImageClip()->LetRenderLeft(6300.4);
    w.RenderPage();
    const double top = picture.PETop();
    const int32_t passes = drawing.Passes();

    Click(w, OnClicker(w, picture.ClickerIndex()));
    EXPECT_DOUBLE_EQ(picture.PELeft(), 6300.4);
    EXPECT_DOUBLE_EQ(picture.PETop(), top);
    EXPECT_EQ(picture.ZOrder(), 5);
    EXPECT_GT(drawing.Passes(), passes);
    EXPECT_EQ(Selected(w), std::set<int32_t>{5});
    EXPECT_EQ(panels.calls,
              (std::vector<QString>{QStringLiteral("ClearCaption"),
                                    QStringLiteral("SetImageClip ") + QString::number(picture.ID())}));
    // The sizer frames the picture's clicker, in the selection colour.
    EXPECT_EQ(w.SizerIndex(), picture.ClickerIndex());
    const QRect clicker = w.lblClicker(picture.ClickerIndex())->geometry();
    const mainwin::clsTYSizer& sizer = *w.objImageSizer();
    EXPECT_EQ(QRect(sizer.Left(), sizer.Top(), sizer.Width(), sizer.Height()), clicker);
    EXPECT_TRUE(Control<ui::ClickLabel>(w, "lblGrabBottomRight").isVisible());
    EXPECT_EQ(sizer.Shape(0)->BorderColor(), QColor(255, 0, 0));
}

TEST_F(SelectionTest, APressOnTheBareCanvasClearsASelectionOnly) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    PanelLog panels;
    panels.Install();
    // An empty corner of the page.
    const QPoint corner = OnCanvas(w, QPoint(3, Control<ui::PictureBox>(w, "picCanvas").height() - 4));
    ASSERT_EQ(w.childAt(corner), &Control<ui::PictureBox>(w, "picCanvas"));

    Click(w, corner, Qt::RightButton);
    EXPECT_EQ(w.CanvasButton(), 2);
    EXPECT_EQ(w.CanvasPix(), QPoint(3, Control<ui::PictureBox>(w, "picCanvas").height() - 4));
    EXPECT_TRUE(panels.calls.empty());  // nothing was selected: the panels are not touched

    w.PageSelectPictures();
    ASSERT_EQ(Selected(w).size(), 3u);
    ASSERT_GE(w.SizerIndex(), 1);
    panels.calls.clear();
    Click(w, corner);
    EXPECT_EQ(w.CanvasButton(), 1);
    EXPECT_TRUE(Selected(w).empty());
    EXPECT_EQ(panels.calls,
              (std::vector<QString>{QStringLiteral("ClearCaption"), QStringLiteral("ClearImageClip")}));
    EXPECT_EQ(w.SizerIndex(), -1);
    EXPECT_FALSE(Control<ui::ClickLabel>(w, "lblGrabTop").isVisible());
}

TEST_F(SelectionTest, TheSelectionCommandsSelectAndBindThePanels) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    PanelLog panels;
    panels.Install();
    const QString topPicture = QStringLiteral("SetImageClip ") + QString::number(ByZ(w, 3).ID());
    struct Row {
        void (mainwin::frmMain::*command)();
        std::set<int32_t> selected;
        std::vector<QString> calls;
        bool sizer;
    };
    const Row rows[] = {
        {&mainwin::frmMain::PageSelectPictures,
         {1, 2, 3},
         {QStringLiteral("ClearCaption"), topPicture},
         true},
        {&mainwin::frmMain::PageSelectCaptions,
         {4, 5},
         {QStringLiteral("ClearImageClip"), QStringLiteral("SetCaption")},
         false},
        {&mainwin::frmMain::PageSelectAll, {1, 2, 3, 4, 5}, {QStringLiteral("SetCaption"), topPicture}, true},
        {&mainwin::frmMain::PageUnSelectAll,
         {},
         {QStringLiteral("ClearCaption"), QStringLiteral("ClearImageClip")},
         false},
    };
    for (const Row& r : rows) {
        panels.calls.clear();
        const int32_t passes = drawing.Passes();
        (w.*r.command)();
        EXPECT_EQ(Selected(w), r.selected);
        EXPECT_EQ(panels.calls, r.calls);
        EXPECT_EQ(w.SizerIndex(), r.sizer ? ByZ(w, 3).ClickerIndex() : -1);
        EXPECT_EQ(drawing.Passes(), passes);  // none of them repaints
        for (int32_t z = 1; z <= 5; ++z)
            EXPECT_EQ(w.shpSelector(ByZ(w, z).ClickerIndex())->isVisible(), r.selected.count(z) == 1) << z;
    }
}

TEST_F(SelectionTest, ThePulseGreysTheOutlinesInOrderAndTheSettingRestoresTheColour) {
    Settings::UniqueInfo->LetSelectRed(0);
    Settings::UniqueInfo->LetSelectGreen(128);
    Settings::UniqueInfo->LetSelectBlue(255);
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    EXPECT_FALSE(ColorCycleTimer(w).Enabled());
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(w.shpSelector(i)->BorderColor(), QColor(0, 128, 255)) << i;
    EXPECT_EQ(w.objImageSizer()->Color(), 0xFF8000);

    // Page 3 has four elements: clicker 5 is free and keeps its colour.
    w.SetPagePlus(3);
    ASSERT_FALSE(w.ClickerInUse(5));
    Settings::UniqueInfo->LetSelectAnim(true);
    w.SetSelectOption();
    EXPECT_TRUE(ColorCycleTimer(w).Enabled());
    EXPECT_EQ(ColorCycleTimer(w).Interval(), 50);
    // The ticks are run here one by one; the timer stays quiet meanwhile.
    ColorCycleTimer(w).LetEnabled(false);
    const std::vector<int32_t> expected = {32,  64,  96,  128, 160, 192, 224, 255, 223,
                                           191, 159, 127, 95,  63,  31,  0,   32};
    for (int32_t level : expected) {
        w.TimerColorCycle_Timer();
        EXPECT_EQ(w.PulseLevel(), level);
        EXPECT_EQ(w.shpSelector(1)->BorderColor(), QColor(level, level, level));
    }
    EXPECT_EQ(w.shpSelector(5)->BorderColor(), QColor(0, 128, 255));
    // A clicker just taken shows the selection colour until the next tick.
    w.SetPagePlus(1);
    EXPECT_EQ(w.shpSelector(5)->BorderColor(), QColor(0, 128, 255));
    w.TimerColorCycle_Timer();
    EXPECT_EQ(w.shpSelector(5)->BorderColor(), QColor(64, 64, 64));

    // Off again: every outline, free or lent, takes the selection colour; the pulse keeps its level.
    Settings::UniqueInfo->LetSelectAnim(false);
    w.SetPagePlus(3);
    w.SetSelectOption();
    EXPECT_FALSE(ColorCycleTimer(w).Enabled());
    for (int32_t i = 1; i <= w.ClickerCount(); ++i)
        EXPECT_EQ(w.shpSelector(i)->BorderColor(), QColor(0, 128, 255));
    Settings::UniqueInfo->LetSelectAnim(true);
    w.SetSelectOption();
    ColorCycleTimer(w).LetEnabled(false);
    w.TimerColorCycle_Timer();
    EXPECT_EQ(w.PulseLevel(), 96);
    // The outline border is 2 pixels wide.
    EXPECT_EQ(w.shpSelector(1)->BorderWidth(), 2);
}

TEST_F(SelectionTest, PressesAreIgnoredWhileThePageIsBeingDrawn) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    const int32_t clicker = ByZ(w, 1).ClickerIndex();
    bool pressed = false;
    // A press that arrives while a repaint lets messages through.
    QTimer::singleShot(0, &w, [&] {
        ASSERT_TRUE(w.RenderInProgress());
        w.lblClicker_MouseDown(clicker, 1, 0, 2, 2);
        pressed = true;
    });
    w.RenderPage();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(w.HitClickerIndex(), 0);
    EXPECT_FALSE(ByZ(w, 1).IsSelected());
    EXPECT_EQ(w.DraggedClicker(), 0);
}

}  // namespace
