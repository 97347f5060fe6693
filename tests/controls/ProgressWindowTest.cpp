// The progress box: shown centred and on top for long work, its Cancel only where the work can be
// cancelled, the cancel flag reaching the page renderers through a real press, and the main and
// tool windows held back while it shows and usable again afterwards, also after an error.

#include <QDialog>
#include <QLabel>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <QWindow>
#include <functional>

#include "SkinnedButtonFixture.h"
#include "WindowKeyWatch.h"
#include "pagerender/PageRenderSupport.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/frmProgress.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "support/DocumentStandIns.h"
#include "support/FindControl.h"
#include "support/ShortFolder.h"

using testsupport::Control;

using namespace buttons;
using controls::frmProgress;

namespace {

// A stand-in for the main or the tool window: counts the clicks and keys it gets, and what
// else a user can do to a window.
class CountingWindow : public QWidget {
public:
    CountingWindow() {
        resize(120, 80);
        setAcceptDrops(true);
    }
    int presses = 0, keys = 0, wheels = 0, menus = 0, drops = 0, closes = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void wheelEvent(QWheelEvent*) override { ++wheels; }
    void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent*) override { ++drops; }
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        e->ignore();
    }
};

// A skinned button's press as its host performs it: counted.
class CountingButton : public controls::DeferredButton {
public:
    int clicks = 0;
    void DoMouseDown() override {}
    void DoMouseUp() override {}
    void DoClick() override { ++clicks; }
};

class ProgressWindowTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        controls::RegisterSkinnedButtons();
        controls::UnloadProgressWindow();
        ui::ScreenMetrics m;
        m.WidthPixels = 1024;
        m.HeightPixels = 768;
        ui::SetScreenMetrics(m);
        controls::RegisterProgressWindow();
        controls::ProgressWindow().SetOperationWindows(&mainWindow, &toolWindow);
        ShowWindow(mainWindow);
        ShowWindow(toolWindow);
    }
    void TearDown() override {
        controls::UnloadProgressWindow();
        controls::UnloadImageWindow();
        ui::ResetScreenMetrics();
        ControlsTest::TearDown();
    }

    // A left click through the window's own input, as the window system delivers it.
    static void ClickThrough(QWidget& w, QPoint at = {20, 20}) {
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, at);
    }
    // Presses the box's Cancel and lets its deferred press run: its steps take a 10 ms tick
    // each, and on a busy machine the ticks come late.
    static void PressCancel() {
        frmProgress& box = controls::ProgressWindow();
        ClickThrough(box, Control<ui::ClickLabel>(box, "lblCancelClick").geometry().center());
        QTest::qWait(40);
        ASSERT_TRUE(QTest::qWaitFor([&box] { return !box.TimerPbu().Enabled(); }, 60000))
            << "the deferred press of Cancel did not run";
    }

    CountingWindow mainWindow, toolWindow;
    document::HostStandIns host;
};

TEST_F(ProgressWindowTest, AnOperationShowsTheBoxCentredOnTopWithCancelOnlyWhenAllowed) {
    frmProgress& box = controls::ProgressWindow();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.size(), QSize(300, 300));
    EXPECT_EQ(box.pos(), QPoint((1024 - 300) / 2, (768 - 300) / 2));
    EXPECT_EQ(Control<QLabel>(box, "lblMessage").geometry(), QRect(13, 36, 270, 196));
    EXPECT_EQ(Control<ui::ClickLabel>(box, "lblCancelClick").geometry(), QRect(106, 250, 88, 25));

    box.StartOperation();
    EXPECT_TRUE(box.isVisible());
    EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(box.GetMessage(), QString());
    EXPECT_FALSE(Control<ui::ClickLabel>(box, "lblCancelClick").isVisible());
    box.AllowCancel();
    EXPECT_TRUE(Control<ui::ClickLabel>(box, "lblCancelClick").isVisible());
    EXPECT_TRUE(Control<QLabel>(box, "lblCancelText").isVisible());
    box.EndOperation();
    EXPECT_FALSE(box.isVisible());

    // The next operation that does not allow it shows no Cancel.
    box.StartOperation();
    EXPECT_FALSE(Control<ui::ClickLabel>(box, "lblCancelClick").isVisible());
    box.EndOperation();
}

TEST_F(ProgressWindowTest, TheMessageIsShownAsTypedAndGivenBackUnchanged) {
    frmProgress& box = controls::ProgressWindow();
    box.StartOperation();
    const QString message = QStringLiteral("Loading <img src=/etc/passwd>\r\nDad's page");
    document::Progress().SetMessage(message);
    EXPECT_EQ(document::Progress().GetMessage(), message);
    EXPECT_EQ(Control<QLabel>(box, "lblMessage").textFormat(), Qt::PlainText);
    EXPECT_EQ(Control<QLabel>(box, "lblMessage").text(),
              QStringLiteral("Loading <img src=/etc/passwd>\nDad's page"));
    box.EndOperation();
}

TEST_F(ProgressWindowTest, TheWindowsTakeNoInputWhileTheBoxShowsAndStayUngreyed) {
    frmProgress& box = controls::ProgressWindow();
    box.StartOperation();
    ClickThrough(mainWindow);
    ClickThrough(toolWindow);
    QTest::keyClick(mainWindow.windowHandle(), Qt::Key_Delete);
    EXPECT_EQ(mainWindow.presses + toolWindow.presses + mainWindow.keys, 0);
    EXPECT_TRUE(mainWindow.isEnabled());
    EXPECT_TRUE(toolWindow.isEnabled());
    // The box itself still answers.
    box.AllowCancel();
    PressCancel();
    EXPECT_TRUE(controls::OperationCancelled);
    box.EndOperation();

    ClickThrough(mainWindow);
    ClickThrough(toolWindow);
    QTest::keyClick(mainWindow.windowHandle(), Qt::Key_Delete);
    EXPECT_EQ(mainWindow.presses, 1);
    EXPECT_EQ(toolWindow.presses, 1);
    EXPECT_EQ(mainWindow.keys, 1);
}

// Each way a user acts on a window, sent as the window system sends it: none reaches the windows
// while an operation runs (not even the shortcut watch on the window-system window), each
// reaches them again afterwards.
TEST_F(ProgressWindowTest, EveryKindOfInputIsHeldFromTheWindowsAndTheirWindowSystemWindows) {
    WindowKeyWatch shortcuts;
    mainWindow.windowHandle()->installEventFilter(&shortcuts);
    const auto drop = [](QWidget& w) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &enter);
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(&w, &dropped);
    };
    const auto wheel = [](QWidget& w) {
        QWheelEvent turn(QPointF(20, 20), w.mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, 120),
                         Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.windowHandle(), &turn);
    };
    const struct {
        const char* what;
        std::function<void()> send;
        std::function<int()> got;
    } cases[] = {
        {"Ctrl+A and Delete through the window",
         [&] {
             QTest::keyClick(mainWindow.windowHandle(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(mainWindow.windowHandle(), Qt::Key_Delete);
         },
         [&] { return shortcuts.keys + mainWindow.keys; }},
        {"a left click on each window",
         [&] {
             ClickThrough(mainWindow);
             ClickThrough(toolWindow);
         },
         [&] { return mainWindow.presses + toolWindow.presses; }},
        {"a double click",
         [&] {
             QTest::mouseDClick(toolWindow.windowHandle(), Qt::LeftButton, {}, {20, 20});
         },
         [&] { return toolWindow.presses; }},
        {"a right click and its context menu",
         [&] {
             QTest::mouseClick(mainWindow.windowHandle(), Qt::RightButton, {}, {20, 20});
         },
         [&] { return mainWindow.presses + mainWindow.menus; }},
        {"a wheel turn", [&] { wheel(mainWindow); }, [&] { return mainWindow.wheels; }},
        {"a file dropped", [&] { drop(toolWindow); }, [&] { return toolWindow.drops; }},
        // The window-system window's own close goes through the window system's close request.
        {"the window system's close request", [&] { mainWindow.windowHandle()->close(); },
         [&] { return mainWindow.closes; }},
    };
    frmProgress& box = controls::ProgressWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = c.got();
        box.StartOperation();
        c.send();
        QCoreApplication::processEvents();
        EXPECT_EQ(c.got(), before) << "reached a window during the operation";
        box.EndOperation();
        c.send();
        QCoreApplication::processEvents();
        EXPECT_GT(c.got(), before) << "held after the operation";
    }
    // The program's own close of another window goes through during a hold.
    CountingWindow other;
    ShowWindow(other);
    box.StartOperation();
    other.close();
    EXPECT_EQ(other.closes, 1);
    box.EndOperation();
}

// A question the operation asks (a modal window opened while the box shows) takes the user's
// answer; a window opened beside it does not, nor does one that was showing before.
TEST_F(ProgressWindowTest, AQuestionOpenedByTheOperationTakesInputWhileOtherWindowsStayHeld) {
    frmProgress& box = controls::ProgressWindow();
    CountingWindow shownBefore;
    shownBefore.setWindowModality(Qt::ApplicationModal);
    ShowWindow(shownBefore);
    box.StartOperation();
    CountingWindow question, beside;
    question.setWindowModality(Qt::ApplicationModal);
    ShowWindow(question);
    ClickThrough(question);
    QTest::keyClick(question.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(question.presses, 1);
    EXPECT_EQ(question.keys, 1);
    question.hide();
    shownBefore.hide();
    ShowWindow(beside);
    ClickThrough(beside);
    EXPECT_EQ(beside.presses, 0);
    box.EndOperation();
    EXPECT_EQ(shownBefore.presses, 0);
}

// A press recorded on a held window's host waits while the operation runs and is performed once
// it has ended; the box's own Cancel acts at once.
TEST_F(ProgressWindowTest, ADeferredPressOfAHeldWindowWaitsForTheEndOfTheOperation) {
    frmProgress& box = controls::ProgressWindow();
    controls::DeferredButtonHost host(&mainWindow, QStringLiteral("mainWindow"));
    auto button = std::make_shared<CountingButton>();
    box.StartOperation();
    box.AllowCancel();
    host.SetAction(controls::pbaClick);
    host.SetPushButton(button);
    host.TimerPbu().LetEnabled(true);
    QTest::qWait(60);
    EXPECT_EQ(button->clicks, 0);
    PressCancel();
    EXPECT_TRUE(controls::OperationCancelled);
    box.EndOperation();
    QTest::qWait(60);
    EXPECT_EQ(button->clicks, 1);
    EXPECT_FALSE(host.TimerPbu().Enabled());
}

TEST_F(ProgressWindowTest, CancelRaisesTheFlagThatTheNextOperationClears) {
    frmProgress& box = controls::ProgressWindow();
    box.StartOperation();
    box.AllowCancel();
    EXPECT_FALSE(document::Progress().Cancelled());
    PressCancel();
    EXPECT_TRUE(document::Progress().Cancelled());
    PressCancel();
    EXPECT_TRUE(document::Progress().Cancelled());
    box.EndOperation();
    box.StartOperation();
    EXPECT_FALSE(document::Progress().Cancelled());
    box.EndOperation();
}

TEST_F(ProgressWindowTest, AnErrorReportedDuringTheWorkLetsTheWindowsGo) {
    frmProgress& box = controls::ProgressWindow();
    for (bool hiddenEarly : {false, true}) {
        box.StartOperation();
        // Some work hides the box itself before a message; the windows are still held.
        if (hiddenEarly) document::Progress().Hide();
        ClickThrough(mainWindow);
        EXPECT_EQ(mainWindow.presses, 0);
        EXPECT_TRUE(Ends(
            [] { modError::ReportError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("x")); }));
        EXPECT_FALSE(box.isVisible());
        EXPECT_FALSE(box.HoldingWindows());
        ClickThrough(mainWindow);
        EXPECT_EQ(mainWindow.presses, 1);
        mainWindow.presses = 0;
        Globals::FatalError = false;
        Globals::ShutDown = false;
    }
}

// A page print cancelled from the box: the press reaches the page renderer between two elements
// and the page is not sent to the printer; the same page prints when nobody cancels.
TEST_F(ProgressWindowTest, CancelPressedDuringAPagePrintStopsThePage) {
    const testsupport::TemporaryFolder folder{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-progress"))};
    ASSERT_TRUE(folder.isValid()) << folder.Problem();
    pagerender::FixtureDatabase fixture;
    ASSERT_NO_THROW(fixture =
                        pagerender::MakeFixtureDatabase(pagerender::DefaultMasterPath(), folder.path()));
    pagerender::PageRenderSession session(fixture.DatabasePath);
    QString error;
    ASSERT_TRUE(session.LoadAlbum(fixture.AlbumID, error)) << error.toStdString();
    clsPage* page = session.Page(1, error);
    ASSERT_TRUE(page) << error.toStdString();
    session.SetVirtualPrint(true);
    // The session installs its own document services: the box goes back behind them.
    controls::RegisterProgressWindow();

    frmProgress& box = controls::ProgressWindow();
    QStringList statuses;
    bool pressed = false;
    document::WatchedPrintRun watched([&](const QString& status) {
        statuses << status;
        if (status == QStringLiteral("Rendering Page Element 2 of %1").arg(status.section(' ', -1)) &&
            !pressed) {
            pressed = true;
            ClickThrough(box, Control<ui::ClickLabel>(box, "lblCancelClick").geometry().center());
            // The deferred press is due by the renderer's next look at the messages.
            QThread::msleep(30);
        }
    });

    box.StartOperation();
    box.AllowCancel();
    QStringList made;
    EXPECT_TRUE(session.RenderPrinter(*page, made));
    box.EndOperation();
    EXPECT_TRUE(pressed) << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(controls::OperationCancelled);
    EXPECT_TRUE(made.isEmpty()) << "a cancelled page reaches no printer";
    EXPECT_FALSE(statuses.contains(QStringLiteral("Sending completed page to printer")));
    ClickThrough(mainWindow);
    EXPECT_EQ(mainWindow.presses, 1);

    pressed = true;  // no press this time
    statuses.clear();
    box.StartOperation();
    box.AllowCancel();
    EXPECT_TRUE(session.RenderPrinter(*page, made));
    box.EndOperation();
    EXPECT_FALSE(controls::OperationCancelled);
    EXPECT_EQ(made.size(), 1);
}

}  // namespace
