// The page on the canvas: the repaint loop's coalescing, the locked-page overlay, the print-area
// box, and the canvas drawn for fixture pages against the page renderer's own canvas output.

#include <QLabel>
#include <QPaintEvent>
#include <QThread>
#include <QTimer>

#include "MainWindowFixture.h"
#include "platform/gdi/Gdi.h"
#include "src/controls/CaptionLabel.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPageElement.h"
#include "src/imaging/modShapes.h"
#include "src/settings/clsUniqueInfo.h"
#include "support/DocumentStandIns.h"
#include "support/FindControl.h"
#include "support/GoldenImage.h"

using testsupport::Control;

namespace {

// A pass that draws a page tells where the canvas and the tabs lie and at what scale, as the paint
// report prints them; the canvas's next paint on screen is told once, and a paint with no pass
// before it is not.
TEST_F(MainWindowTest, APassTellsTheObserverThePageItDrewAndItsFirstShowing) {
    mainwin::frmMain& w = Load();
    QCoreApplication::processEvents();
    const int32_t painted = drawing.PagesPainted();
    const size_t shown = drawing.CanvasesShown().size();
    w.RenderPage();
    ASSERT_EQ(drawing.PagesPainted(), painted + 1);
    const instrumentation::PagePaintFacts& facts = drawing.LastPainted();
    EXPECT_EQ(facts.PageOrdinal, w.CurrentPage()->Ordinal());
    EXPECT_EQ(facts.Canvas, Control<ui::PictureBox>(w, "picCanvas").geometry());
    EXPECT_EQ(facts.Tabs, Control<mainwin::PageTabStrip>(w, "SSPage").geometry());
    EXPECT_EQ(facts.TabWidthPix, Control<mainwin::PageTabStrip>(w, "SSPage").TabWidthPix());
    EXPECT_GT(facts.ScalePixPerTwipX, 0);
    EXPECT_GT(facts.ScalePixPerTwipY, 0);
    const bool portrait = w.CurrentPage()->IsPortrait();
    EXPECT_EQ(facts.LeftMargin, Printer::PrinterInfo().LeftMargin(portrait));
    EXPECT_EQ(facts.TopMargin, Printer::PrinterInfo().TopMargin(portrait));

    Control<ui::PictureBox>(w, "picCanvas").repaint();
    Control<ui::PictureBox>(w, "picCanvas").repaint();
    ASSERT_EQ(drawing.CanvasesShown().size(), shown + 1);
    EXPECT_EQ(drawing.CanvasesShown().back(), w.CurrentPage()->Ordinal());
}

TEST_F(MainWindowTest, RequestsDuringAPassGiveExactlyOneMorePass) {
    mainwin::frmMain& w = Load();
    ASSERT_GT(w.CurrentPage()->PageElementCount(), 0);

    // Idle: the repaint runs before RenderPage returns.
    int32_t passes = drawing.Passes();
    w.RenderPage();
    EXPECT_EQ(drawing.Passes(), passes + 1);
    EXPECT_FALSE(w.RenderInProgress());

    // Three requests from a timer that runs while the pass lets messages through.
    bool sawPassRunning = false;
    QTimer::singleShot(0, &w, [&] {
        sawPassRunning = w.RenderInProgress();
        w.RenderPage();
        w.RenderPage();
        w.RenderPage();
    });
    passes = drawing.Passes();
    w.RenderPage();
    EXPECT_TRUE(sawPassRunning);
    EXPECT_EQ(drawing.Passes(), passes + 2);
    EXPECT_FALSE(w.RenderInProgress());
}

// Every element a pass draws asks for the canvas to be shown. With the page's pictures in memory
// they are drawn in quick succession and go on screen together, with the page at the pass's end;
// drawn slowly, with no frame to gather them in, or while the pass reads pictures, each shows in
// its turn. (The clickers the elements move repaint small parts of the
// canvas whatever the pace: what counts is how often the whole canvas is put on screen.)
TEST_F(MainWindowTest, APassShowsElementsDrawnQuicklyTogetherAndSlowOnesInTurn) {
    mainwin::frmMain& w = Load();
    const int32_t elements = w.CurrentPage()->PageElementCount();
    ASSERT_GT(elements, 2);
    struct WholePaints : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* e) override {
            if (e->type() == QEvent::Paint &&
                static_cast<QPaintEvent*>(e)->rect() == static_cast<QWidget*>(watched)->rect())
                ++count;
            return false;
        }
    } whole;
    Control<ui::PictureBox>(w, "picCanvas").installEventFilter(&whole);
    // The window's canvas, each copy to the screen taking slowMs longer.
    struct SlowCanvas : document::ForwardingMainCanvas {
        void CanvasRefresh() override {
            if (slowMs > 0) QThread::msleep(slowMs);
            inner.CanvasRefresh();
        }
        int slowMs = 0;
    } slow;
    core::ScopedInstall<document::MainCanvas> slowInstalled(document::MainCanvasSeat(), slow);
    const auto wholePaintsOfAPass = [&](int64_t frameMs, int slowMs) {
        w.SetCanvasFrameMs(frameMs);
        slow.slowMs = slowMs;
        QCoreApplication::processEvents();
        whole.count = 0;
        w.RenderPage();
        QCoreApplication::processEvents();
        return whole.count;
    };
    EXPECT_EQ(wholePaintsOfAPass(1000, 0), 1);
    EXPECT_GE(wholePaintsOfAPass(16, 40), elements);
    EXPECT_GE(wholePaintsOfAPass(0, 0), elements);
    // A pass that reads its pictures shows each element as it comes, before the next read.
    int32_t pictures = 0;
    for (int32_t i = 1; i <= elements; ++i) pictures += w.CurrentPage()->PageElementByZOrder(i)->IsPicture();
    ASSERT_GT(pictures, 0);
    w.CurrentPage()->UnLoadImages();
    EXPECT_GE(wholePaintsOfAPass(1000, 0), elements);
    EXPECT_EQ(wholePaintsOfAPass(1000, 0), 1);
    // Whatever the pace, the page on screen is the page drawn.
    const QImage shown =
        Control<ui::PictureBox>(w, "picCanvas").grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(golden::CompareImages(shown, Control<ui::PictureBox>(w, "picCanvas").Image()).Over, 0);
    slow.slowMs = 0;
    w.SetCanvasFrameMs(16);
    Control<ui::PictureBox>(w, "picCanvas").removeEventFilter(&whole);
}

TEST_F(MainWindowTest, ALockedPageShowsTheOverlayAfterEveryRepaint) {
    mainwin::frmMain& w = Load();
    int notices = 0;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onShowLockUnlock = [&] { ++notices; };
    w.SetPagePlus(2);
    EXPECT_FALSE(Control<QLabel>(w, "lblLocked").isVisible());
    const int32_t pageID = w.CurrentPage()->ID();

    w.LockPage();
    EXPECT_EQ(notices, 2);  // the page shown, then the lock
    EXPECT_TRUE(Control<QLabel>(w, "lblLocked").isVisible());
    EXPECT_EQ(Control<QLabel>(w, "lblLocked").text(), QStringLiteral("\r\n\r\n\r\nThis Page is Locked"));
    EXPECT_EQ(Control<QLabel>(w, "lblLocked").geometry(), Control<ui::PictureBox>(w, "picCanvas").geometry());
    {
        clsPage stored;
        stored.Load(pageID);
        EXPECT_TRUE(stored.Locked());
    }

    // Away and back: the overlay follows the page's lock and lies above the drawn page.
    w.SetPagePlus(1);
    EXPECT_FALSE(Control<QLabel>(w, "lblLocked").isVisible());
    w.SetPagePlus(2);
    EXPECT_TRUE(Control<QLabel>(w, "lblLocked").isVisible());
    const QObjectList& children = w.children();
    EXPECT_GT(children.indexOf(&Control<QLabel>(w, "lblLocked")),
              children.indexOf(&Control<ui::PictureBox>(w, "picCanvas")));
    const QImage shot = w.grab().toImage();
    int magenta = 0;
    const QRect canvas = Control<ui::PictureBox>(w, "picCanvas").geometry();
    for (int y = canvas.top(); y <= canvas.bottom(); ++y)
        for (int x = canvas.left(); x <= canvas.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - 192) < 30 && c.green() < 40 && std::abs(c.blue() - 192) < 30) ++magenta;
        }
    EXPECT_GT(magenta, 200);

    w.UnlockPage();
    EXPECT_FALSE(Control<QLabel>(w, "lblLocked").isVisible());
    {
        clsPage stored;
        stored.Load(pageID);
        EXPECT_FALSE(stored.Locked());
    }
}

TEST_F(MainWindowTest, TheLockedTextFitsTheCanvasOfEveryWindowSize) {
    // On a 1024 by 768 screen: the small portrait canvas is narrower than the text at 48 points.
    // At every size the whole line is drawn inside the canvas, at 48 points where it fits.
    mainwin::frmMain& w = Load();
    const struct {
        bool big;
        int32_t page;
    } cases[] = {{false, 1}, {false, 3}, {true, 1}, {true, 3}};
    for (const auto& c : cases) {
        Settings::UniqueInfo->LetWindowBig(c.big);
        w.SetPagePlus(c.page);
        w.LockPage();
        const QRect canvas = Control<ui::PictureBox>(w, "picCanvas").geometry();
        SCOPED_TRACE(testing::Message()
                     << "big " << c.big << ", page " << c.page << ", canvas width " << canvas.width());
        const QImage shot = w.grab().toImage();
        int left = canvas.right() + 1, right = canvas.left() - 1;
        for (int y = canvas.top(); y <= canvas.bottom(); ++y)
            for (int x = canvas.left(); x <= canvas.right(); ++x) {
                const QColor p = shot.pixelColor(x, y);
                if (std::abs(p.red() - 192) < 30 && p.green() < 40 && std::abs(p.blue() - 192) < 30) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_LE(left, right) << "no locked text drawn";
        // Cut text runs into both edges; a whole line leaves room on each side.
        EXPECT_GE(left - canvas.left(), 2);
        EXPECT_GE(canvas.right() - right, 2);
        const QFontMetrics metrics(Control<QLabel>(w, "lblLocked").font());
        EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("This Page is Locked")), canvas.width());
        const bool fitsLarge =
            QFontMetrics(controls::ArialFont(48)).horizontalAdvance(QStringLiteral("This Page is Locked")) <=
            canvas.width() - 8;
        EXPECT_EQ(Control<QLabel>(w, "lblLocked").font().pointSize() == 48, fitsLarge);
        w.UnlockPage();
    }
}

TEST_F(MainWindowTest, ThePrintAreaBoxIsBlueWhenAskedForAndErasedWhiteOtherwise) {
    Settings::UniqueInfo->LetBlueLine(true);
    mainwin::frmMain& w = Load();
    const QRect canvas = Control<ui::PictureBox>(w, "picCanvas").geometry();
    const int y = canvas.top() - 1;
    auto blueOnTopEdge = [&] {
        int blue = 0;
        for (int x = canvas.left() - 1; x <= canvas.right() + 1; ++x)
            if (w.FormImage().pixel(x, y) == qRgb(0, 0, 255)) ++blue;
        return blue;
    };
    // Dashes, dots and gaps along the edge one pixel outside the canvas.
    EXPECT_GT(blueOnTopEdge(), canvas.width() / 3);
    EXPECT_LT(blueOnTopEdge(), canvas.width());
    EXPECT_EQ(w.FormImage().pixel(canvas.left() - 1, canvas.bottom() + 1), qRgb(0, 0, 255));

    Settings::UniqueInfo->LetBlueLine(false);
    w.RenderPage();
    EXPECT_EQ(blueOnTopEdge(), 0);
    EXPECT_EQ(w.FormImage().pixel(canvas.left() + 5, y), qRgb(255, 255, 255));
}

// The canvas of each fixture page against the page drawn by the page renderer alone, at the same
// scale onto an image of the canvas's size.
TEST_F(MainWindowTest, TheCanvasShowsThePageAsThePageRendererDrawsIt) {
    mainwin::frmMain& w = Load();
    for (int32_t ordinal = 1; ordinal <= Album().PageCount(); ++ordinal) {
        SCOPED_TRACE(testing::Message() << "page " << ordinal);
        w.SetPagePlus(ordinal);
        const QImage actual = Control<ui::PictureBox>(w, "picCanvas").Image().copy();

        clsPage& page = *w.CurrentPage();
        QImage expected(actual.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        auto dc = gdi::DeviceContext::ForImage(&expected);
        {
            // The page drawn again on the expected image in place of the window's canvas.
            struct ExpectedCanvas : document::ForwardingMainCanvas {
                explicit ExpectedCanvas(gdi::HDC d) : dc(d) {}
                gdi::HDC CanvasDC() override { return dc; }
                gdi::HDC dc;
            } onExpected(dc.get());
            core::ScopedInstall<document::MainCanvas> installed(document::MainCanvasSeat(), onExpected);
            page.SetBgColor();
            modShapes::TYDrawShape(0, dc.get(), 0, 0, expected.width(), expected.height(), page.BgColor(), 1,
                                   true);
            page.RenderToViewingWindow();
        }

        ASSERT_EQ(actual.size(),
                  QSize(w.CurrentSize()->CanvasWidthPix(), w.CurrentSize()->CanvasHeightPix()));
        const golden::ImageDifference d = golden::CompareImages(actual, expected);
        EXPECT_TRUE(d.SameSize);
        EXPECT_LE(d.OverFraction(), golden::kAllowedFraction) << "worst channel " << d.WorstChannel;
        // Something was drawn besides the background.
        const golden::ImageDifference fromBlank = golden::CompareImages(actual, [&] {
            QImage blank(actual.size(), QImage::Format_RGB32);
            blank.fill(actual.pixel(0, 0));
            return blank;
        }());
        EXPECT_GT(fromBlank.Over, 100);
    }
}

}  // namespace

namespace {

// The start-up draws the first page while the window is still hidden and shows it afterwards.
TEST_F(MainWindowTest, ThePageDrawnBeforeTheWindowIsShownIsThereWhenItShows) {
    Settings::UniqueInfo->LetLastAlbumID(mainwin_fixture::Fixture().AlbumID);
    mainwin::LoadMainWindow();
    mainwin::frmMain& w = mainwin::MainWindow();
    ASSERT_FALSE(w.isVisible());
    const QSize canvas(w.CurrentSize()->CanvasWidthPix(), w.CurrentSize()->CanvasHeightPix());
    EXPECT_EQ(Control<ui::PictureBox>(w, "picCanvas").Image().size(), canvas);
    const QImage drawn = Control<ui::PictureBox>(w, "picCanvas").Image().copy();
    mainwin::ShowMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(Control<ui::PictureBox>(w, "picCanvas").size(), canvas);
    EXPECT_EQ(golden::CompareImages(Control<ui::PictureBox>(w, "picCanvas").Image(), drawn).Over, 0);
    // The bottom-right corner of the canvas shows the page, not the bare canvas.
    EXPECT_EQ(Control<ui::PictureBox>(w, "picCanvas").Image().pixel(canvas.width() - 2, canvas.height() - 2),
              QColor(w.CurrentPage()->BgColor() & 0xFF, (w.CurrentPage()->BgColor() >> 8) & 0xFF,
                     (w.CurrentPage()->BgColor() >> 16) & 0xFF)
                  .rgb());
}

// The start-up lets the first page's pictures decode while it loads the tool window: the page is
// laid out at the load, and taken, given its clickers and drawn when the start-up finishes it, the
// same as a page drawn within the load. Whatever shows a page or draws it before then completes
// it first.
TEST_F(MainWindowTest, AFirstPageLeftForLaterIsDrawnAsWithinTheLoadOnceFinished) {
    const auto pictures = [](const clsPage& page, bool loaded) {
        int32_t n = 0;
        for (int32_t i = 1; i <= page.PageElementCount(); ++i) {
            const clsPageElement* e = page.PageElementByZOrder(i);
            if (e->IsPicture() && e->ImageClip()->SourceImageIsLoaded() == loaded) ++n;
        }
        return n;
    };
    const auto clickers = [](const clsPage& page) {
        int32_t n = 0;
        for (int32_t i = 1; i <= page.PageElementCount(); ++i)
            if (page.PageElementByZOrder(i)->ClickerIndex() >= 1) ++n;
        return n;
    };
    const auto canvas = [](mainwin::frmMain& w) {
        return Control<ui::PictureBox>(w, "picCanvas").Image().copy();
    };
    Settings::UniqueInfo->LetLastAlbumID(mainwin_fixture::Fixture().AlbumID);

    mainwin::LoadMainWindow();
    const QImage withinLoad = canvas(mainwin::MainWindow());
    const int32_t elements = mainwin::MainWindow().CurrentPage()->PageElementCount();
    const int32_t pictureCount = pictures(*mainwin::MainWindow().CurrentPage(), true);
    ASSERT_GT(pictureCount, 0) << "the fixture's first page has pictures";
    mainwin::UnloadMainWindow();

    enum class Then { Finish, Repaint, OtherPage };
    for (const Then then : {Then::Finish, Then::Repaint, Then::OtherPage}) {
        SCOPED_TRACE(testing::Message() << "then " << int(then));
        mainwin::LoadMainWindow(mainwin::FirstPage::Later);
        mainwin::frmMain& w = mainwin::MainWindow();
        clsPage& first = *w.CurrentPage();
        EXPECT_EQ(pictures(first, false), pictureCount) << "no picture is taken within the load";
        EXPECT_EQ(clickers(first), 0);
        EXPECT_GT(golden::CompareImages(canvas(w), withinLoad).Over, 100) << "the page is not drawn yet";

        switch (then) {
            case Then::Finish:
                mainwin::FinishFirstPage();
                break;
            case Then::Repaint:
                w.RenderPage();
                break;
            case Then::OtherPage:
                w.SetPagePlus(2);
                break;
        }
        if (then == Then::OtherPage) {
            EXPECT_EQ(pictures(first, true), 0) << "the page left is not completed";
            EXPECT_EQ(clickers(first), 0);
            const QImage second = canvas(w);
            mainwin::FinishFirstPage();
            EXPECT_EQ(w.CurrentPage()->Ordinal(), 2);
            EXPECT_EQ(golden::CompareImages(canvas(w), second).Over, 0) << "nothing is left to finish";
        } else {
            EXPECT_EQ(pictures(first, true), pictureCount);
            EXPECT_EQ(clickers(first), elements);
            EXPECT_EQ(golden::CompareImages(canvas(w), withinLoad).Over, 0);
            // Finishing again changes nothing.
            mainwin::FinishFirstPage();
            EXPECT_EQ(clickers(first), elements);
            EXPECT_EQ(golden::CompareImages(canvas(w), withinLoad).Over, 0);
        }
        mainwin::UnloadMainWindow();
    }
}

}  // namespace
