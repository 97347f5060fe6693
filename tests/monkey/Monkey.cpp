// The monkey: the album program, started by its own entry on a copy of the fixture album in a
// private program folder under the offscreen platform, gets a seeded stream of random mouse
// clicks, drags, wheel turns and keys in its main window, its tool window and whatever modal
// dialog or popup is open. Message boxes, file, font and colour dialogs and input boxes answer at
// random through their services. At the end the album database must pass its integrity check,
// every page must hold the z-orders 1..n and every album the page ordinals 1..n, and no error
// report may have been written; then the program ends in order.
//
// It acts as a user could: one act at a time, never while a button's deferred press is still
// waiting on its timer; input goes to the window in front (the chosen window is activated first)
// and never to a hidden one; a dialog that opens, even inside a repaint, is answered; a shown
// popup menu is answered before anything else. While a long operation runs (the progress box
// holds the windows), it goes on typing and clicking into the held windows, which must change
// nothing, and now and then presses the box's Cancel. A watchdog fails the run when no input could be
// sent for two minutes, and the run prints its count every thousand events.
//
//   ty_monkey SECONDS [SEED] [MAX_EVENTS]
//
// Prints "monkey: events E seconds S seed X" and "monkey: clean" and exits 0, or prints what went
// wrong and exits 1.

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <random>
#include <thread>

#include "pagerender/PageRenderSupport.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DaoInternal.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "platform/ui/Timer.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmPopupMenu.h"
#include "src/controls/frmProgress.h"
#include "src/core/Globals.h"
#include "src/core/modMain.h"
#include "src/database/modCommonDB.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/frmMain.h"
#include "src/tools/frmTools.h"
#include "support/ShortFolder.h"

// The album program's own entry, built into this program under this name.
int TYPhotoAlbumMain(int argc, char** argv);

namespace {

struct Run {
    double seconds = 5;
    uint32_t seed = 1;
    int64_t maxEvents = -1;  // none
    QString folder;          // the private program folder
    QStringList pictures;    // picture files the open dialog offers
    std::mt19937 rng;
    std::atomic<int64_t> events = 0;  // read by the watchdog too
    QElapsedTimer clock;
    int depth = 0;                  // acts running inside one another (a modal dialog's loop)
    std::vector<QWidget*> targets;  // the dialog or popup each running act aims at (null: a window)
    bool finishing = false;
    QElapsedTimer busySince;   // since when a press has been pending (invalid: none)
    QPointer<QWidget> chosen;  // the window the next act goes to, once it is in front
    QElapsedTimer activating;  // since when the chosen window has been asked to come to the front
};

Run& R() {
    static Run run;
    return run;
}

int Random(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(R().rng); }
bool Chance(int percent) { return Random(1, 100) <= percent; }

void Say(const QString& text) {
    std::fprintf(stdout, "monkey: %s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

[[noreturn]] void Fail(const QString& what) {
    Say(QStringLiteral("FAILED: ") + what);
    QFile log(R().folder + QStringLiteral("/TYError.Log"));
    if (log.open(QIODevice::ReadOnly)) Say(QStringLiteral("error log:\n") + QString::fromUtf8(log.readAll()));
    std::fflush(stdout);
    std::_Exit(1);
}

// ---- The services answer at random ----

int AnswerMessage(const QString&, int style, const QString&) {
    switch (style & 7) {
        case ui::vbOKCancel:
            return Chance(50) ? ui::vbOK : ui::vbCancel;
        case ui::vbAbortRetryIgnore:
            return Chance(50) ? ui::vbAbort : ui::vbIgnore;
        case ui::vbYesNoCancel:
            return std::array<int, 3>{ui::vbYes, ui::vbNo, ui::vbCancel}[size_t(Random(0, 2))];
        case ui::vbYesNo:
            return Chance(50) ? ui::vbYes : ui::vbNo;
        case ui::vbRetryCancel:
            return ui::vbCancel;
        default:
            return ui::vbOK;
    }
}

void InstallServices() {
    ui::SetMessageBoxFunction(AnswerMessage);
    ui::SetOpenDialogFunction([](const ui::OpenRequest& request) -> std::optional<ui::OpenChoice> {
        if (Chance(20) || R().pictures.isEmpty()) return std::nullopt;
        QStringList files;
        const int n = (request.Flags & ui::cdlOFNAllowMultiselect) ? Random(1, 3) : 1;
        for (int i = 0; i < n; ++i) files << R().pictures[Random(0, int(R().pictures.size()) - 1)];
        files.removeDuplicates();
        return ui::OpenChoice{files, 1};
    });
    ui::SetSaveDialogFunction([](const ui::SaveRequest& request) -> std::optional<ui::SaveChoice> {
        if (Chance(50)) return std::nullopt;
        return ui::SaveChoice{R().folder + QStringLiteral("/exported-page"), request.FilterIndex};
    });
    ui::SetFontDialogFunction([](const ui::FontChoice& initial, int32_t) -> std::optional<ui::FontChoice> {
        if (Chance(50)) return std::nullopt;
        return ui::FontChoice{QStringLiteral("Arial"), double(Random(6, 40)), Chance(50), Chance(50)};
    });
    ui::SetColorDialogFunction([](gdi::COLORREF, int32_t) -> std::optional<gdi::COLORREF> {
        if (Chance(50)) return std::nullopt;
        return gdi::COLORREF(Random(0, 0xFFFFFF));
    });
    ui::SetInputBoxFunction([](const QString&, const QString&, const QString& answer) {
        return Chance(50) ? QString() : answer;
    });
    ui::SetHelpViewerFunction([](const QString&) {});
    ui::SetBeepFunction([] {});
}

// ---- The checks at the end ----

// Runs a query and hands each row's integer columns to the callback.
void Rows(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("cannot run: ") + QLatin1String(sql));
    while (sqlite3_step(s) == SQLITE_ROW) row(s);
    sqlite3_finalize(s);
}

// 1..n in order, each once.
bool OneToN(std::vector<int64_t> values) {
    std::sort(values.begin(), values.end());
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != int64_t(i) + 1) return false;
    return true;
}

void CheckDatabase() {
    if (!modCommonDB::HasOpenDatabase()) Fail(QStringLiteral("the album database is not open"));
    sqlite3* db = dao::detail::RawHandle(modCommonDB::OpenDatabase());
    QString integrity;
    Rows(db, "PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        integrity += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    });
    if (integrity != QStringLiteral("ok")) Fail(QStringLiteral("integrity_check: ") + integrity);
    std::map<int64_t, std::vector<int64_t>> zOrders, ordinals;
    int64_t pages = 0, elements = 0;
    Rows(db, "SELECT PageID, ZOrder FROM tblPageElement", [&](sqlite3_stmt* s) {
        ++elements;
        if (sqlite3_column_type(s, 0) == SQLITE_NULL || sqlite3_column_type(s, 1) == SQLITE_NULL)
            Fail(QStringLiteral("a page element without a page or a z-order"));
        zOrders[sqlite3_column_int64(s, 0)].push_back(sqlite3_column_int64(s, 1));
    });
    Rows(db, "SELECT AlbumID, Ordinal FROM tblPage", [&](sqlite3_stmt* s) {
        ++pages;
        ordinals[sqlite3_column_int64(s, 0)].push_back(sqlite3_column_int64(s, 1));
    });
    for (const auto& [page, z] : zOrders)
        if (!OneToN(z)) Fail(QStringLiteral("the z-orders of page %1 are not 1..n").arg(page));
    for (const auto& [album, o] : ordinals)
        if (!OneToN(o)) Fail(QStringLiteral("the page ordinals of album %1 are not 1..n").arg(album));
    Say(QStringLiteral("database: integrity ok, %1 albums, %2 pages, %3 elements")
            .arg(ordinals.size())
            .arg(pages)
            .arg(elements));
}

void Finish() {
    Run& r = R();
    r.finishing = true;
    if (Globals::FatalError || QFile::exists(r.folder + QStringLiteral("/TYError.Log")))
        Fail(QStringLiteral("an error was reported"));
    CheckDatabase();
    Say(QStringLiteral("events %1 seconds %2 seed %3")
            .arg(r.events.load())
            .arg(double(r.clock.elapsed()) / 1000.0, 0, 'f', 1)
            .arg(r.seed));
    // The orderly end: windows unloaded, the database closed, the backups rotated.
    modMain::EndProgram();
}

// ---- The random input ----

// The widgets a click must not reach: the ones that end the program.
bool Forbidden(QWidget* target) {
    if (!target) return false;
    // A window's Exit button, found by the name the window gives it.
    const auto within = [target](QWidget* window) {
        const QWidget* button =
            window->findChild<QWidget*>(QStringLiteral("pbuClose"), Qt::FindDirectChildrenOnly);
        return button && (button == target || button->isAncestorOf(target));
    };
    if (mainwin::MainWindowLoaded() && within(&mainwin::MainWindow())) return true;
    if (tools::ToolWindow() && within(tools::ToolWindow())) return true;
    return false;
}

QPoint RandomPointIn(const QWidget* w) {
    return QPoint(Random(0, std::max(0, w->width() - 1)), Random(0, std::max(0, w->height() - 1)));
}

// A point over a child the window has, most of the time, so that buttons and elements get hit.
QPoint AimedPoint(QWidget* window) {
    if (Chance(70)) {
        const QList<QWidget*> children = window->findChildren<QWidget*>();
        std::vector<QWidget*> visible;
        for (QWidget* c : children)
            if (c->isVisible() && c->width() > 0 && c->height() > 0) visible.push_back(c);
        if (!visible.empty()) {
            QWidget* c = visible[size_t(Random(0, int(visible.size()) - 1))];
            return c->mapTo(window, RandomPointIn(c));
        }
    }
    return RandomPointIn(window);
}

Qt::MouseButton RandomButton() {
    const int b = Random(1, 10);
    return b <= 7 ? Qt::LeftButton : b <= 9 ? Qt::RightButton : Qt::MiddleButton;
}

Qt::KeyboardModifiers RandomModifiers() {
    Qt::KeyboardModifiers m;
    if (Chance(15)) m |= Qt::ShiftModifier;
    if (Chance(15)) m |= Qt::ControlModifier;
    return m;
}

void SendKey(QWindow* w) {
    static const Qt::Key keys[] = {Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Return, Qt::Key_Tab,
                                   Qt::Key_F2,     Qt::Key_F3,     Qt::Key_F4,     Qt::Key_F5,
                                   Qt::Key_F6,     Qt::Key_F7,     Qt::Key_F8,     Qt::Key_F12,
                                   Qt::Key_Left,   Qt::Key_Up,     Qt::Key_Space,  Qt::Key_Backspace};
    static const Qt::Key letters[] = {Qt::Key_A, Qt::Key_D, Qt::Key_K, Qt::Key_P,
                                      Qt::Key_T, Qt::Key_X, Qt::Key_1};
    if (Chance(50))
        QTest::keyClick(w, keys[Random(0, int(std::size(keys)) - 1)], RandomModifiers());
    else
        QTest::keyClick(w, letters[Random(0, int(std::size(letters)) - 1)],
                        Chance(60) ? Qt::ControlModifier : Qt::KeyboardModifiers());
}

// Counts one event; a long run tells how far it has come every thousand.
void Counted() {
    const int64_t n = ++R().events;
    if (n % 1000 == 0)
        Say(QStringLiteral("%1 events after %2 seconds")
                .arg(n)
                .arg(double(R().clock.elapsed()) / 1000.0, 0, 'f', 1));
}

// One random act on the window: a click, a double click, a drag, a wheel turn or a key.
void Act(QWidget* window) {
    QWindow* w = window->windowHandle();
    if (!w) return;
    const int kind = Random(1, 100);
    if (kind <= 55) {
        const QPoint at = AimedPoint(window);
        if (Forbidden(window->childAt(at))) return;
        if (Chance(10))
            QTest::mouseDClick(w, RandomButton(), RandomModifiers(), at);
        else
            QTest::mouseClick(w, RandomButton(), RandomModifiers(), at);
    } else if (kind <= 75) {
        // A drag with the left button: press, a few moves with the button held, release.
        const QPoint from = AimedPoint(window);
        if (Forbidden(window->childAt(from))) return;
        QTest::mousePress(w, Qt::LeftButton, RandomModifiers(), from);
        QPoint at = from;
        for (int i = Random(1, 5); i > 0; --i) {
            at += QPoint(Random(-60, 60), Random(-60, 60));
            QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    } else if (kind <= 80) {
        QTest::mouseMove(w, AimedPoint(window));
    } else {
        SendKey(w);
    }
    Counted();
}

// A modal dialog gets a few random acts, and sooner or later Esc or Enter.
void ActOnModal(QWidget* modal) {
    if (R().depth > 3 || Chance(25)) {
        QTest::keyClick(modal->windowHandle(), Chance(50) ? Qt::Key_Escape : Qt::Key_Return);
        Counted();
        return;
    }
    Act(modal);
}

bool TimeIsUp() {
    const Run& r = R();
    return double(r.clock.elapsed()) / 1000.0 >= r.seconds || (r.maxEvents >= 0 && r.events >= r.maxEvents);
}

// Runs one act with the window it aims at recorded as the innermost target: ticks that come
// while the act runs (QTest lets events through) act only on a dialog or popup it opened.
template <class F>
void Nested(QWidget* target, F&& act) {
    Run& r = R();
    r.targets.push_back(target);
    ++r.depth;
    act();
    --r.depth;
    r.targets.pop_back();
}

// A skinned button's press waits 10 ms on its host's timer before it acts. A user cannot click
// again within that time, so the monkey does not either: it waits for every pending press (any
// enabled timer that short, on a window or on the hidden application window) to have run.
bool PressPending() {
    std::vector<QObject*> roots;
    for (QWidget* w : QApplication::topLevelWidgets()) roots.push_back(w);
    if (controls::ImageWindowLoaded()) roots.push_back(&controls::ImageWindow());
    for (QObject* root : roots)
        for (QObject* o : root->findChildren<QObject*>()) {
            const auto* timer = dynamic_cast<const ui::Timer*>(o);
            if (timer && timer->Enabled() && timer->Interval() <= 10) return true;
        }
    return false;
}

// The program's own skinned popup menu when one is shown: a borderless window of its own, not a
// modal one, that takes the clicks a user gives it.
QWidget* ShownPopupMenu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && dynamic_cast<frmPopupMenu*>(w)) return w;
    return nullptr;
}

// True while the program is still busy with the last act: a press waits on its timer. The wait
// ends after a while all the same, so that a timer that keeps running cannot stop the run.
bool StillBusy() {
    Run& r = R();
    if (!PressPending()) {
        r.busySince.invalidate();
        return false;
    }
    if (!r.busySince.isValid()) r.busySince.start();
    return r.busySince.elapsed() < 2000;
}

bool OperationRunning() {
    return controls::ProgressWindowLoaded() && controls::ProgressWindow().HoldingWindows();
}

// One act while an operation holds the windows: mostly keys (Ctrl+A and Delete among them) and
// clicks into the main or the tool window, sometimes a press of the progress box's Cancel.
void ActDuringOperation() {
    controls::frmProgress& box = controls::ProgressWindow();
    const QWidget* cancel = box.findChild<QWidget*>(QStringLiteral("lblCancelClick"));
    if (Chance(10) && box.isVisible() && cancel && cancel->isVisible()) {
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {}, cancel->geometry().center());
        Counted();
        return;
    }
    std::vector<QWidget*> windows;
    if (mainwin::MainWindowLoaded()) windows.push_back(&mainwin::MainWindow());
    if (tools::ToolWindow()) windows.push_back(tools::ToolWindow());
    if (windows.empty()) return;
    QWidget* window = windows[size_t(Random(0, int(windows.size()) - 1))];
    if (!window->windowHandle()) return;
    if (Chance(40)) {
        QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->windowHandle(), Qt::Key_Delete);
        Counted();
        return;
    }
    Act(window);
}

void Tick() {
    Run& r = R();
    if (r.finishing) return;
    // The next tick is asked for first: a timer does not fire again while its own slot runs, so
    // only a fresh one reaches a dialog that this tick's act opens.
    QTimer::singleShot(0, qApp, Tick);
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* modal = QApplication::activeModalWidget();
    QWidget* open = popup ? popup : modal;
    // A dialog or popup that opened since the innermost act began is answered, even in the middle
    // of a repaint: a press whose tick comes while a repaint lets messages through opens its
    // dialog inside that repaint, and the repaint goes on only once the dialog is closed.
    if (open && (r.depth == 0 || open != r.targets.back())) {
        if (StillBusy()) return;
        Nested(open, [&] {
            if (open == popup)
                Act(popup);
            else
                ActOnModal(modal);
        });
        return;
    }
    // Inside an operation's own message loop: the user's input goes on, and is held.
    if (OperationRunning()) {
        if (Chance(30) && r.depth < 3) Nested(nullptr, ActDuringOperation);
        return;
    }
    if (r.depth > 0) return;
    // The repaint lets no user input through while it draws; the monkey waits alike.
    if (mainwin::MainWindowLoaded() && mainwin::MainWindow().RenderInProgress()) return;
    if (StillBusy()) return;
    if (TimeIsUp()) {
        Finish();
        return;
    }
    // A shown popup menu takes every act until a click on an item closes it: a user answers the
    // menu he opened. (Going to another window would hide it on its next focus check, which the
    // offscreen platform, giving the menu no activation of its own, does not make.)
    if (QWidget* menu = ShownPopupMenu()) {
        r.chosen = nullptr;
        Nested(nullptr, [&] { Act(menu); });
        return;
    }
    if (!r.chosen || !r.chosen->isVisible()) {
        // The minimised program comes back now and then.
        if (Chance(2)) {
            if (controls::ImageWindowLoaded() && controls::ImageWindow().AppIsMinimized())
                controls::ImageWindow().LetWindowState(controls::vbNormal);
        }
        std::vector<QWidget*> windows;
        if (mainwin::MainWindowLoaded() && mainwin::MainWindow().isVisible())
            windows.push_back(&mainwin::MainWindow());
        if (tools::ToolWindow() && tools::ToolWindow()->isVisible()) windows.push_back(tools::ToolWindow());
        if (windows.empty()) return;
        r.chosen = windows[size_t(Random(0, int(windows.size()) - 1))];
        r.activating.invalidate();
    }
    // Input goes to the window in front, as on a desktop where a click brings its window to the
    // front first: the chosen window is activated, and the act waits until it is.
    QWidget* window = r.chosen;
    if (window->windowHandle() != QGuiApplication::focusWindow()) {
        if (!r.activating.isValid()) {
            r.activating.start();
            window->activateWindow();
        }
        if (r.activating.elapsed() < 2000) return;
    }
    r.chosen = nullptr;
    Nested(nullptr, [&] { Act(window); });
}

// The watchdog: when no input has gone out for two minutes, the run has stuck (a window that
// waits for something the monkey does not give); it fails then with what it knows, rather than
// hang until the test's time-out. It runs on a thread of its own, since a stuck main thread
// runs no timers.
void StartWatchdog() {
    std::thread([] {
        int64_t seen = -1;
        auto since = std::chrono::steady_clock::now();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const int64_t now = R().events.load();
            if (now != seen || R().finishing) {
                seen = now;
                since = std::chrono::steady_clock::now();
                continue;
            }
            if (std::chrono::steady_clock::now() - since > std::chrono::seconds(120)) {
                std::fprintf(stdout,
                             "monkey: FAILED: no input could be sent for 120 seconds after %lld events\n",
                             static_cast<long long>(now));
                std::fflush(stdout);
                std::_Exit(1);
            }
        }
    }).detach();
}

void StartDriver() {
    Run& r = R();
    r.clock.start();
    StartWatchdog();
    Tick();
}

// A window system delivers no input to a window that is not shown. The monkey's clicks and keys
// go to a window in parts (a double click is press, release, press, release), and a part that
// hides the window (a menu item's click) must not be followed by the rest reaching it hidden.
class HiddenWindowInput : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel: {
                const auto* window = qobject_cast<QWindow*>(watched);
                return window && !window->isVisible();
            }
            default:
                return false;
        }
    }
};

void InstallMonkey() {
    if (R().folder.isEmpty()) return;
    InstallServices();
    qApp->installEventFilter(new HiddenWindowInput(qApp));
    // The end of the process: a fatal error is a failure; the orderly end after Finish passes.
    ui::SetProcessEndFunction([](int code) {
        if (!R().finishing) Fail(QStringLiteral("the program ended during the run (exit code %1)").arg(code));
        if (Globals::FatalError) Fail(QStringLiteral("a fatal error during the shut-down"));
        Say(QStringLiteral("clean"));
        std::fflush(stdout);
        QDir(QFileInfo(R().folder).path()).removeRecursively();
        std::_Exit(0);
    });
    QTimer::singleShot(0, qApp, StartDriver);
}

void CopyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallMonkey)

int main(int argc, char** argv) {
    // The fixture album is drawn in a process of its own, which needs an application of its own.
    if (argc == 4 && qstrcmp(argv[1], "--make-fixture") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        try {
            const pagerender::FixtureDatabase fixture = pagerender::MakeFixtureDatabase(
                QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
            return QFileInfo::exists(fixture.DatabasePath) ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "monkey: %s\n", e.what());
            return 1;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: ty_monkey SECONDS [SEED] [MAX_EVENTS]\n");
        return 2;
    }
    Run& r = R();
    r.seconds = std::atof(argv[1]);
    r.seed = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 1;
    r.maxEvents = argc > 3 ? std::atoll(argv[3]) : -1;
    r.rng.seed(r.seed);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    // A short path however long TMPDIR is: the fixture album keeps its pictures' folder in 128
    // characters.
    static const testsupport::TemporaryFolder folder{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-monkey"))};
    if (!folder.isValid()) {
        std::fprintf(stderr, "monkey: %s\n", folder.Problem().c_str());
        return 2;
    }
    r.folder = folder.path() + QStringLiteral("/program");
    // What the build lays out in its program folder besides the programs (the skin pictures, the
    // master database and the help), and the fixture album as the album database. Nothing else
    // is taken from it: a run of the built program leaves its database, log and backups there.
    for (const char* part : {"ProgramGraphics", "MasterDB", "help"})
        CopyFolder(QStringLiteral(TY_PROGRAM_FOLDER "/") + QLatin1String(part),
                   r.folder + QLatin1Char('/') + QLatin1String(part));
    const QString fixture = folder.path() + QStringLiteral("/fixture");
    if (QProcess::execute(QString::fromLocal8Bit(argv[0]),
                          {QStringLiteral("--make-fixture"),
                           r.folder + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb"), fixture}) != 0) {
        std::fprintf(stderr, "monkey: the fixture album could not be made\n");
        return 2;
    }
    if (!QFile::copy(fixture + QStringLiteral("/PageRenderFixture.mdb"),
                     r.folder + QStringLiteral("/TYPhotoAlbum.mdb")))
        return 2;
    QDirIterator pictures(fixture + QStringLiteral("/pictures"), QDir::Files);
    while (pictures.hasNext()) r.pictures << pictures.next();
    qputenv("TYPHOTOALBUM_FOLDER", r.folder.toLocal8Bit());
    // A home folder of the program's own, inside the run's folder and gone with it: the random
    // input may print or save a page, which makes the home's Documents.
    const QString home = folder.path() + QStringLiteral("/home");
    if (!QDir().mkpath(home)) return 2;
    testsupport::UseHomeFolder(home);
    Say(QStringLiteral("seed %1, %2 seconds, program folder %3").arg(r.seed).arg(r.seconds).arg(r.folder));

    char* args[] = {argv[0], nullptr};
    return TYPhotoAlbumMain(1, args);
}
