// The tool window: its outline, the tab switching by icon, key and member with the help topic of
// each tab, the keys it passes to the page actions, the title buttons, the drag by a panel's
// title bar, and a panel hosted in a slot from outside.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <deque>

#include "ToolsFixture.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/ctlTYImage.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using tools::frmTools;

// The tool window's icon of the tab given, found by its name.
ctlTYImage& TabIcon(int tab) {
    // The number is the tab's value, so tab 5 gives "tyiIcons5". The string is held in a local so
    // that the pointer from c_str() stays valid for the whole lookup.
    const std::string name = "tyiIcons" + std::to_string(tab);
    return Control<ctlTYImage>(tools::ToolWindow(), name.c_str());
}

// A panel hosted in a slot through its factory: a plain surface that notes what the window asks of it.
class NotingPanel : public tools::ToolPanel {
public:
    // The log is held by reference, so several panels write into the same list and their entries
    // show the order of calls across panels. The list has to outlive the panels.
    NotingPanel(QWidget* parent, std::vector<QString>& log, const QString& name)
        : tools::ToolPanel(parent, name, Qt::white), log_(log) {}
    // An entry is the instance name, a dot and the method, such as "psfrmFXTool.PseudoFormLoad".
    // The override records the call and does not pass it on to the base class.
    void PseudoFormLoad() override { log_.push_back(InstanceName() + QStringLiteral(".PseudoFormLoad")); }
    void SetupUnits() override { log_.push_back(InstanceName() + QStringLiteral(".SetupUnits")); }
    void NotifySizeChange() override { log_.push_back(InstanceName() + QStringLiteral(".NotifySizeChange")); }
    void RenderImage() override { log_.push_back(InstanceName() + QStringLiteral(".RenderImage")); }
    void ToTop() override { log_.push_back(InstanceName() + QStringLiteral(".ToTop")); }

private:
    std::vector<QString>& log_;
};

// Puts noting panels into three slots of the tool window and takes them out again after the test.
// The factories, the installs and the log belong to the fixture, because the window calls on them
// long after ReloadWithPanels has returned.
class HostedPanelsTest : public ToolWindowTest {
protected:
    std::vector<QString> log;

    // Loads the tool window again with noting panels in the picture, caption and effects slots.
    void ReloadWithPanels() {
        // The window asks the factories for panels while it loads, so the old window goes first
        // and the new one is loaded once the factories are in their seats.
        tools::UnloadToolWindow();
        const std::pair<tools::ToolTab, const char*> hosted[] = {{tools::ttPicture, "psfrmPictureTool"},
                                                                 {tools::ttCaption, "psfrmCaptionTool"},
                                                                 {tools::ttFX, "psfrmFXTool"}};
        for (const auto& [tab, name] : hosted) {
            // A deque keeps its elements in place when more are appended, so the reference handed
            // to the install below stays good through the later rounds of the loop.
            NotingPanels& factory = factories_.emplace_back(log, QLatin1String(name));
            installed_.emplace_back(tools::PanelFactorySeat(tab), factory);
        }
        tools::LoadToolWindow();
        // A failed ASSERT_TRUE leaves the function with a plain return, so this helper has to
        // return void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Tools()));
    }
    // The base class tears down while the factories are still installed. The installs are then
    // popped from the back, undoing them in the reverse of the order they were made; a deque's own
    // clean-up promises no such order.
    void TearDown() override {
        ToolWindowTest::TearDown();
        while (!installed_.empty()) installed_.pop_back();
    }

private:
    struct NotingPanels final : tools::PanelFactory {
        NotingPanels(std::vector<QString>& log, QString name) : log(log), name(std::move(name)) {}
        tools::ToolPanel* MakePanel(QWidget* parent) override { return new NotingPanel(parent, log, name); }
        std::vector<QString>& log;
        QString name;
    };
    // Declared before installed_, so it is destroyed after it and no install outlives its factory.
    std::deque<NotingPanels> factories_;
    std::deque<core::ScopedInstall<tools::PanelFactory>> installed_;
};

// Checks the outline twice: as the points of the polygon, and as the mask the window really wears.
// Two points come first, then ten for each of the seven tabs, which leaves six of the 78 for the
// body.
TEST_F(ToolWindowTest, OutlineIsTheSeventyEightPointPolygonOfTabsOverAChamferedBody) {
    const QPolygon& points = Tools()->WindowPolygon();
    ASSERT_EQ(points.size(), 78);
    EXPECT_EQ(points.first(), QPoint(0, 42));
    EXPECT_EQ(points[2], QPoint(9, 39));
    // Index 67 is the sixth point of the seventh tab. Its x is 56, the same corner on the first
    // tab, plus six tab steps of 55, which makes 386.
    EXPECT_EQ(points[2 + 6 * 10 + 5], QPoint(56 + 330, 0));  // the last tab's top-right corner
    EXPECT_EQ(points.last(), QPoint(0, 566));

    const QRegion mask = Tools()->mask();
    struct Case {
        QPoint at;
        bool inside;
        const char* what;
    } cases[] = {
        {{30, 20}, true, "inside the first tab"},
        {{62, 20}, false, "the gap between the first two tabs"},
        {{5, 20}, false, "left of the first tab"},
        {{9, 1}, false, "the first tab's rounded corner"},
        {{398, 20}, false, "right of the last tab"},
        {{200, 300}, true, "the body"},
        {{0, 39}, false, "the top-left chamfer"},
        {{399, 569}, false, "the bottom-right chamfer"},
        {{1, 568}, false, "the bottom-left chamfer"},
        {{5, 560}, true, "the body near the bottom-left corner"},
    };
    // The text in what is printed with a failure, since the loop would otherwise not tell which
    // point was wrong.
    for (const Case& c : cases) EXPECT_EQ(mask.contains(c.at), c.inside) << c.what;
}

TEST_F(ToolWindowTest, LoadShowsTheAlbumTabWithItsHelpTopicAndPlacesTheControls) {
    EXPECT_TRUE(Tools()->isVisible());
    EXPECT_EQ(Tools()->size(), QSize(400, 570));
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Album"));
    EXPECT_EQ(Tools()->HelpContextID(), 201);
    EXPECT_TRUE(AlbumPanel()->isVisible());
    EXPECT_FALSE(PagePanel()->isVisible());
    // The icons start at x 9 and stand 55 apart, so the seven lie at 9, 64, 119 and so on up to
    // 339.
    for (int k = 0; k < tools::kToolTabs; ++k) EXPECT_EQ(TabIcon(k).pos(), QPoint(9 + 55 * k, 0));
    EXPECT_EQ(Control<ctlPushButton>(Tools(), "pbuHelp").pos(), QPoint(351, 41));
    EXPECT_EQ(Control<ctlPushButton>(Tools(), "pbuMinimize").pos(), QPoint(365, 41));
    EXPECT_EQ(Control<ctlPushButton>(Tools(), "pbuClose").pos(), QPoint(379, 41));
    EXPECT_EQ(TabIcon(5).lblClickCatcher()->toolTip(), QStringLiteral("Special Effects Tab"));
    // The dialogs place themselves from the window's corner, in twips.
    Tools()->move(20, 30);
    // One pixel is 15 twips here, so the corner at (20, 30) is reported as (300, 450).
    EXPECT_EQ(controls::ToolWindowCornerSeat()->TopLeftTwips(), QPoint(300, 450));
}

TEST_F(ToolWindowTest, LoadReportsEachTabOnTheSplashWindow) {
    tools::UnloadToolWindow();
    // The log is removed so that the steps found below come from this load and not from an earlier
    // one.
    QFile::remove(ui::ProgramFolder() + QStringLiteral("/TYDebug.Log"));
    {
        // Debugging is on for the length of this block, so the load is logged and the file is read
        // after the switch has gone.
        const modUtilities::DebugSwitchOn debugging;
        tools::LoadToolWindow();
    }
    QFile log(ui::ProgramFolder() + QStringLiteral("/TYDebug.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    qsizetype from = 0;
    for (const char* step :
         {"Album Tab", "Page Tab", "Picture Tab", "Caption Tab", "Align Tab", "FX Tab", "Printing Tab"}) {
        // The search starts behind the last hit, which proves the order as well as the presence. A
        // missing step gives -1: the check fails and the search begins again at 0 for the next
        // step.
        const qsizetype at = text.indexOf(QLatin1String(step), from);
        EXPECT_GE(at, from) << step;
        from = at + 1;
    }
}

TEST_F(ToolWindowTest, IconsAndFunctionKeysSwitchTabsAndTheHelpTopicFollows) {
    ClickOn(&TabIcon(tools::ttPage));
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Page"));
    EXPECT_EQ(Tools()->HelpContextID(), 702);
    EXPECT_TRUE(PagePanel()->isVisible());
    EXPECT_FALSE(AlbumPanel()->isVisible());

    Key(Qt::Key_F2);
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Album"));
    EXPECT_EQ(Tools()->HelpContextID(), 201);
    Key(Qt::Key_F3);
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Page"));

    Key(Qt::Key_F4);
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Picture"));
    EXPECT_EQ(Tools()->HelpContextID(), 401);
    // Back to the page tab, so that the checks below compare against a tab with a known panel and
    // help topic.
    Key(Qt::Key_F3);
    // The slots without a panel: their icons and keys change nothing.
    for (Qt::Key key : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8}) {
        Key(key);
        EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Page"));
    }
    ClickOn(&TabIcon(tools::ttPrinting));
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Page"));
    EXPECT_EQ(Tools()->HelpContextID(), 702);
    EXPECT_TRUE(PagePanel()->isVisible());

    // Help on the tab shown: F1 typed, and the Help button's posted F1.
    Key(Qt::Key_F1);
    // The tab is changed between the two calls for help, so the second page must show a different
    // topic from the first.
    ClickOn(&TabIcon(tools::ttAlbum));
    ClickOn(&Control<ctlPushButton>(Tools(), "pbuHelp"));
    // The Help button posts its F1 instead of handling it at once, so the page is not opened until
    // the events are processed.
    QCoreApplication::processEvents();
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(help.Pages().size(), 2u);
    EXPECT_TRUE(help.Pages()[0].endsWith(QStringLiteral("/topic702.html")));
    EXPECT_TRUE(help.Pages()[1].endsWith(QStringLiteral("/topic201.html")));
}

// Asking for the tab that is already current does not switch anything; the argument decides
// whether a hidden window is shown. False leaves it hidden, true brings it back with the same tab.
TEST_F(ToolWindowTest, TheTabShownAgainOnlyRaisesTheWindow) {
    Tools()->hide();
    Tools()->ToAlbumTab(false);
    EXPECT_FALSE(Tools()->isVisible());
    Tools()->ToAlbumTab(true);
    EXPECT_TRUE(Tools()->isVisible());
    EXPECT_TRUE(AlbumPanel()->isVisible());
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Album"));
}

TEST_F(ToolWindowTest, KeysTypedIntoATextBoxAreTheBoxsOwnButFunctionKeysStillSwitchTabs) {
    // In the notes box every key is the box's own; only the function keys switch tabs.
    Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").setFocus();
    Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").setPlainText(QStringLiteral("ab"));
    // With the cursor at the start, Delete takes the "a" and leaves "b". At the end of the text it
    // would remove nothing and the check would prove little.
    Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").moveCursor(QTextCursor::Start);
    // Calls noted during the set-up are dropped, so an empty list speaks for the three keys below
    // alone.
    main.calls.clear();
    Key(Qt::Key_Delete);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").toPlainText(), QStringLiteral("b"));
    Key(Qt::Key_F3);
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Page"));
}

// Minimising through the tool window's button hides that window too. Keys then neither switch tabs
// nor reach the page actions, and setting the state back to normal shows the window again.
TEST_F(ToolWindowTest, ShortcutsDoNothingWhileTheProgramIsMinimised) {
    ClickOn(&Control<ctlPushButton>(Tools(), "pbuMinimize"));
    EXPECT_TRUE(controls::ImageWindow().AppIsMinimized());
    EXPECT_FALSE(Tools()->isVisible());
    Key(Qt::Key_F3);
    Key(Qt::Key_Delete);
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Album"));
    EXPECT_TRUE(main.calls.empty());
    controls::ImageWindow().LetWindowState(controls::vbNormal);
    EXPECT_TRUE(Tools()->isVisible());
}

TEST_F(ToolWindowTest, CloseEndsTheProgramThroughTheShutDownWhichSavesTypedNotes) {
    // Stays false when no unload step is installed, so a missing hook fails the test instead of
    // being passed over.
    bool unloaded = false;
    Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").setPlainText(QStringLiteral("typed before closing"));
    // Read before the click, because the panel is gone once the window has been unloaded.
    const int32_t id = AlbumPanel()->SelectedAlbumID();
    EXPECT_TRUE(Ends([&] { ClickOn(&Control<ctlPushButton>(Tools(), "pbuClose")); }));
    // The shut-down unloads the tool window through its hook.
    if (modMain::UnloadToolWindowStep().Installed()) {
        modMain::UnloadToolWindowStep()->Run();
        unloaded = true;
    }
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(tools::ToolWindow(), nullptr);
    clsAlbum album;
    // A new album object is loaded by the ID, so the notes compared come from what was saved and
    // not from the text box.
    album.LoadLite(id);
    EXPECT_EQ(album.Notes(), QStringLiteral("typed before closing"));
}

TEST_F(ToolWindowTest, AnyMouseButtonOnATitleBarDragsTheWholeWindow) {
    Tools()->move(0, 0);
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        // Read anew for each button, as the window does not go back between rounds: it starts at
        // (0, 0), then (30, 20), then (60, 40).
        const QPoint start = Tools()->pos();
        ctlTYImage* bar = &Control<ctlTYImage>(AlbumPanel(), "tyiTitleBar");
        const QPoint at = bar->mapTo(Tools(), QPoint(100, 7));
        QTest::mousePress(Window(), button, {}, at);
        // A move during a drag names no button as its cause and gives the one held down in the
        // button state, so the event is built by hand.
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(30, 20)),
                         Window()->mapToGlobal(QPointF(at + QPoint(30, 20))), Qt::NoButton, button, {});
        QApplication::sendEvent(Window(), &move);
        // The pointer stays on the same point of the window that moved with it.
        QTest::mouseRelease(Window(), button, {}, at);
        EXPECT_EQ(Tools()->pos(), start + QPoint(30, 20)) << int(button);
        // The panel keeps its place inside the window; it is the window that has moved.
        EXPECT_EQ(AlbumPanel()->pos(), QPoint(0, 0));
    }
}

TEST_F(ToolWindowTest, TheColourButtonHandsTheFocusToTheTitleBar) {
    // The focus starts in the list, so finding it on the title bar afterwards shows that the click
    // moved it.
    AlbumPanel()->FocusToList();
    dialogs.QueueColor(std::nullopt);
    ClickOn(&Control<ctlPushButtonColor>(AlbumPanel(), "cpbucBackGround"));
    EXPECT_EQ(QApplication::focusWidget(),
              static_cast<QWidget*>(&Control<ctlTYImage>(AlbumPanel(), "tyiTitleBar")));
}

TEST_F(HostedPanelsTest, HostedPanelsAreBuiltInOrderAndThePictureTabPreselectsALonePicture) {
    ReloadWithPanels();
    // The panels are all loaded first, in tab order. Units are then set up for the caption and
    // effects panels, with the picture panel last, followed by its size notice.
    EXPECT_EQ(log,
              (std::vector<QString>{
                  QStringLiteral("psfrmPictureTool.PseudoFormLoad"),
                  QStringLiteral("psfrmCaptionTool.PseudoFormLoad"),
                  QStringLiteral("psfrmFXTool.PseudoFormLoad"), QStringLiteral("psfrmCaptionTool.SetupUnits"),
                  QStringLiteral("psfrmFXTool.SetupUnits"), QStringLiteral("psfrmPictureTool.SetupUnits"),
                  QStringLiteral("psfrmPictureTool.NotifySizeChange")}));
    log.clear();
    // Page 1 holds two pictures: nothing is selected for the picture tab.
    Key(Qt::Key_F4);
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Picture"));
    EXPECT_EQ(Tools()->HelpContextID(), 401);
    EXPECT_EQ(CurrentPage().CountSelected(), 0);
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("psfrmPictureTool.RenderImage")});

    // One picture left, a caption selected: the picture is selected too and handed to the panel.
    Key(Qt::Key_F2);
    clsPage& page = CurrentPage();
    // Once the element at z-order 3 is gone, z-order 1 is the remaining picture and 2 the caption.
    page.DeletePageElementByID(page.PageElementByZOrder(3)->ID());
    page.PageElementByZOrder(2)->SelectIt();
    // The picture panel's binding is logged; the others go on to the panels.
    struct LoggedPanels : document::SelectionPanels {
        // The current panels are fetched here, before the install below puts this object in their
        // seat, so the forwarded calls go to them and not back to this object.
        explicit LoggedPanels(std::vector<QString>& l) : log(l), inner(document::Panels()) {}
        void SetImageClip(clsImageClip* clip, bool) override {
            log.push_back(QStringLiteral("SetImageClip %1").arg(clip->PageElementID()));
        }
        void ClearImageClip() override { inner.ClearImageClip(); }
        void SetCaption(clsCaption* caption) override { inner.SetCaption(caption); }
        void ClearCaption() override { inner.ClearCaption(); }
        std::vector<QString>& log;
        document::SelectionPanels& inner;
    } panels(log);
    // Declared after panels, so it is destroyed first and the seat never refers to an object that
    // is gone.
    core::ScopedInstall<document::SelectionPanels> panelsInstalled(document::PanelSeat(), panels);
    log.clear();
    Key(Qt::Key_F7);
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("FX"));
    EXPECT_EQ(Tools()->HelpContextID(), 501);
    // The caption stays selected when the picture joins it, which makes the two selected elements
    // counted further down.
    EXPECT_EQ(page.CountPicturesSelected(), 1);
    EXPECT_EQ(page.CountCaptionsSelected(), 1);
    EXPECT_EQ(log,
              std::vector<QString>{
                  QStringLiteral("SetImageClip %1").arg(page.PageElementByZOrder(1)->ID())});  // no thumbnail

    // The caption tab with its one caption already selected changes nothing; Ctrl+T reaches it.
    log.clear();
    Key(Qt::Key_F5);
    EXPECT_EQ(Tools()->HelpContextID(), 301);
    EXPECT_EQ(page.CountSelected(), 2);
    Key(Qt::Key_T, Qt::ControlModifier);
    // The log was cleared before F5, so this single entry shows both that F5 asked nothing of the
    // panels and that Ctrl+T reached the caption panel.
    EXPECT_EQ(log, std::vector<QString>{QStringLiteral("psfrmCaptionTool.ToTop")});
}

}  // namespace
