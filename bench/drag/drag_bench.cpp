// Dragging a picture over a page of eight 24-megapixel photos in the main window.
//
// drag_bench DATABASE ALBUM [MOVES]: opens a private copy of the album database (page_bench makes
// one: eight 6000 x 4000 photos on page 1) in the main window, headless, on a 1920 x 1080 screen,
// presses the top-left photo's clicker and moves the pointer MOVES times (600 by default) along a
// curve over the page with the button held. Each move is timed from the pointer event to the end
// of the repaint it causes. For comparison in the same run: a whole repaint pass of the page (the
// canvas drawn again from the photos' screen images), and the drop at the end, which moves the
// photo and repaints the page.
//
// Prints the median and the 99th percentile of the move-to-repaint times ("drag frame ms") and
// ends with "worst ratio R", the 99th percentile over one 60 Hz frame (16 ms).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pagerender/PageRenderSupport.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ProgramFolder.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/frmProgress.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/frmMain.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - 1);
    return v[i];
}

// Counts the paint events of the window's widgets.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) ++paints;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: drag_bench DATABASE ALBUM [MOVES]\n");
        return 2;
    }
    const QString database = QString::fromLocal8Bit(argv[1]);
    const int32_t albumID = std::atoi(argv[2]);
    const int moves = argc > 3 ? std::max(100, std::atoi(argv[3])) : 600;

    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    QFile::link(QStringLiteral(TY_PROGRAM_FOLDER_DEFAULT "/ProgramGraphics"),
                folder.path() + QStringLiteral("/ProgramGraphics"));
    qputenv("TYPHOTOALBUM_FOLDER", folder.path().toUtf8());
    ui::ResetProgramFolder();
    QApplication app(argc, argv);
    ui::ScriptedMessages messages;
    ui::ScreenMetrics screen;
    screen.WidthPixels = 1920;
    screen.HeightPixels = 1080;
    screen.WorkArea = QRect(0, 0, 1920, 1040);
    ui::SetScreenMetrics(screen);

    try {
        pagerender::PageRenderSession session(database);
        Printer::PrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
        controls::RegisterSkinnedButtons();
        controls::RegisterProgressWindow();
        Settings::UniqueInfo->LetLastAlbumID(albumID);
        Settings::UniqueInfo->LetWindowBig(false);
        auto t0 = Clock::now();
        mainwin::LoadMainWindow();
        mainwin::frmMain& w = mainwin::MainWindow();
        w.SetPagePlus(1);
        mainwin::ShowMainWindow();
        if (!QTest::qWaitForWindowExposed(&w)) {
            std::fprintf(stderr, "the main window did not show\n");
            return 1;
        }
        // The canvas, found by the name the window gives it.
        const QWidget* picCanvas = w.findChild<QWidget*>(QStringLiteral("picCanvas"));
        if (!picCanvas) {
            std::fprintf(stderr, "the main window has no canvas\n");
            return 1;
        }
        std::printf("page of %d photos shown in %.0f ms; canvas %d x %d\n",
                    int(w.CurrentPage()->PageElementCount()), Ms(t0), picCanvas->width(),
                    picCanvas->height());

        // The anchor: whole repaint passes of the page.
        std::vector<double> passes;
        for (int i = 0; i < 20; ++i) {
            t0 = Clock::now();
            w.RenderPage();
            QCoreApplication::processEvents();
            passes.push_back(Ms(t0));
        }

        PaintCounter counter;
        app.installEventFilter(&counter);
        QWindow* window = w.windowHandle();
        const clsPageElement& photo = *w.CurrentPage()->PageElementByZOrder(1);
        const mainwin::ClickerLabel* label = w.lblClicker(photo.ClickerIndex());
        const QPoint start = label->mapTo(&w, label->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        QCoreApplication::processEvents();

        std::vector<double> frames;
        int missed = 0;
        QPoint at = start;
        const QRect canvas = picCanvas->geometry();
        for (int i = 1; i <= moves; ++i) {
            // A curve over the page, within the canvas; every move goes somewhere new.
            QPoint next =
                canvas.center() + QPoint(int(std::lround(0.35 * canvas.width() * std::sin(i * 0.031))),
                                         int(std::lround(0.4 * canvas.height() * std::sin(i * 0.017))));
            if (next == at) next.rx() += 1;
            at = next;
            const int before = counter.paints;
            QMouseEvent move(QEvent::MouseMove, QPointF(at), window->mapToGlobal(QPointF(at)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            t0 = Clock::now();
            QApplication::sendEvent(window, &move);
            const auto deadline = Clock::now() + std::chrono::milliseconds(500);
            do {
                QCoreApplication::processEvents();
            } while (counter.paints == before && Clock::now() < deadline);
            frames.push_back(Ms(t0));
            if (counter.paints == before) ++missed;
        }
        t0 = Clock::now();
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        const double drop = Ms(t0);
        app.removeEventFilter(&counter);

        const double median = Percentile(frames, 0.5), p99 = Percentile(frames, 0.99);
        std::printf("moves %d (without a repaint: %d)\n", moves, missed);
        std::printf("page repaint pass ms %.2f (median of %d)\n", Percentile(passes, 0.5),
                    int(passes.size()));
        std::printf("drop and repaint ms %.2f\n", drop);
        std::printf("drag frame ms %.3f median\n", median);
        std::printf("drag frame ms %.3f p99\n", p99);
        std::printf("worst ratio %.3f\n", p99 / 16.0);
        mainwin::UnloadMainWindow();
        return missed == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (...) {
        std::fprintf(stderr, "the program ended with an error\n");
        return 1;
    }
}
