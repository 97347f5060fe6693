// The full-screen preview: the sheet's size and place for the page's paper and orientation, the
// page drawn on it (compared with a reviewed picture), what closes it and what does not, and
// the blank page.

#include <QKeyEvent>
#include <QLabel>
#include <optional>

#include "GoldenImage.h"
#include "platform/ui/PictureBox.h"
#include "printing/PrintingFixture.h"
#include "src/printing/frmPreview.h"
#include "support/DocumentStandIns.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using printing::frmPreview;
using printing::PreviewWindow;

class PreviewTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        SetScreen(1024, 768);
        shownPageInstalled.emplace(document::ClickerSeat(), shownPage);
    }
    void TearDown() override {
        delete PreviewWindow();
        shownPageInstalled.reset();
        PrintingTest::TearDown();
    }
    // The main window's page is the test's current one.
    struct ShownPage : document::StandInClickers {
        explicit ShownPage(PreviewTest& t) : StandInClickers(t.clickerState), test(t) {}
        clsPage* CurrentPage() override { return test.current; }
        PreviewTest& test;
    };
    document::StandInState clickerState;
    ShownPage shownPage{*this};
    std::optional<core::ScopedInstall<document::ClickerPool>> shownPageInstalled;
    static void SetScreen(int w, int h) {
        ui::ScreenMetrics m;
        m.WidthPixels = w;
        m.HeightPixels = h;
        ui::SetScreenMetrics(m);
    }
    // Letter paper with a quarter inch all round, at 600 dots per inch.
    static void LetterPaper(double w = 8.5, double h = 11) {
        Printer::PrinterInfo().StorePrinterInfo(w, h, w - 0.5, h - 0.5, 0.25, 0.25, 600, 600);
    }
    frmPreview& Open(int32_t ordinal) {
        current = &Page(ordinal);
        frmPreview::DoIt();
        EXPECT_NE(PreviewWindow(), nullptr);
        return *PreviewWindow();
    }
    // Lets the window's deferred deletion run; true when it is gone.
    static bool Closed() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return PreviewWindow() == nullptr || !PreviewWindow()->isVisible();
    }

    clsPage* current = nullptr;
};

TEST_F(PreviewTest, TheSheetKeepsThePapersProportionsAndTouchesTwoScreenEdges) {
    struct Row {
        double paperW, paperH;  // inches, portrait
        int32_t ordinal;        // page 3 is landscape
        double left, top, width, height;
    };
    const Row rows[] = {
        {8.5, 11, 1, 215.5, 0, 593, 768},  // letter portrait: 768 x 12240 / 15840
        {8.5, 11, 3, 15, 0, 994, 768},     // letter landscape: 768 x 15840 / 12240
        {30, 8, 1, 0, 247.5, 1024, 273},   // too wide to fill the height: fills the width
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.paperW << "x" << r.paperH << " page " << r.ordinal);
        LetterPaper(r.paperW, r.paperH);
        frmPreview& w = Open(r.ordinal);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.geometry(), QRect(0, 0, 1024, 768));
        EXPECT_DOUBLE_EQ(w.PaperLeft(), r.left);
        EXPECT_DOUBLE_EQ(w.PaperTop(), r.top);
        EXPECT_DOUBLE_EQ(w.PaperWidth(), r.width);
        EXPECT_DOUBLE_EQ(w.PaperHeight(), r.height);
        const bool p = Page(r.ordinal).IsPortrait();
        const clsPrinterInfo& info = Printer::PrinterInfo();
        EXPECT_DOUBLE_EQ(w.PixPerPrnTwipX(), r.width / info.PaperWidth(p));
        EXPECT_DOUBLE_EQ(w.PixPerPrnTwipY(), r.height / info.PaperHeight(p));
        // The renderers draw at the window's factors.
        EXPECT_DOUBLE_EQ(document::Preview().PixPerPrnTwipX(), w.PixPerPrnTwipX());
        // The canvas covers the printable area: a quarter inch in from every edge of the sheet.
        const double inset = std::nearbyint(360 * w.PixPerPrnTwipX());
        EXPECT_EQ(Control<ui::PictureBox>(w, "picCanvas").x(), int(std::nearbyint(r.left + inset)));
        EXPECT_EQ(Control<ui::PictureBox>(w, "picCanvas").width(),
                  int(std::nearbyint(info.PrintWidth(p) * w.PixPerPrnTwipX())));
        EXPECT_EQ(Control<ui::PictureBox>(w, "picCanvas").height(),
                  int(std::nearbyint(info.PrintHeight(p) * w.PixPerPrnTwipY())));
        EXPECT_EQ(Control<QLabel>(w, "lblPaper").width(), int(r.width));
        EXPECT_EQ(Control<QLabel>(w, "lblPaper").height(), int(r.height));
        delete PreviewWindow();
    }
}

TEST_F(PreviewTest, ThePageIsDrawnOnItsSheetOverTheTiledBackground) {
    SetScreen(480, 360);
    LetterPaper();
    // The page names the PDF printer: the preview names its folder (one that reads the same on
    // every run).
    typrint::SetPdfOutputFolder(QStringLiteral("/home/someone/Documents"));
    for (int32_t ordinal : {2, 3}) {
        frmPreview& w = Open(ordinal);
        EXPECT_TRUE(
            golden::MatchesReference(w.grab().toImage().convertToFormat(QImage::Format_RGB32),
                                     golden::ReferencePath(QStringLiteral("printing"),
                                                           QStringLiteral("preview-page%1").arg(ordinal))));
        // Left of the portrait sheet: the background picture, tiled from the top-left corner.
        const QImage shot = w.grab().toImage();
        if (ordinal == 2) {
            EXPECT_TRUE(fixture::Near(shot.pixel(2, 2), printtest::kTileCorner, 16));
            EXPECT_TRUE(fixture::Near(shot.pixel(12, 12), printtest::kTileColor, 16));
            EXPECT_TRUE(fixture::Near(shot.pixel(16 + 2, 16 * 3 + 2), printtest::kTileCorner, 16));
        }
        delete PreviewWindow();
    }
}

TEST_F(PreviewTest, AnyClickOrKeyButF12ClosesIt) {
    LetterPaper();
    struct Input {
        const char* name;
        std::function<void(frmPreview&)> send;
    };
    const auto key = [](Qt::Key k) { return [k](frmPreview& w) { QTest::keyClick(w.windowHandle(), k); }; };
    const auto click = [](Qt::MouseButton b, bool onCanvas, bool twice = false) {
        return [=](frmPreview& w) {
            const QPoint at =
                onCanvas ? Control<ui::PictureBox>(w, "picCanvas").geometry().center() : QPoint(5, 5);
            if (twice)
                QTest::mouseDClick(w.windowHandle(), b, {}, at);
            else
                QTest::mouseClick(w.windowHandle(), b, {}, at);
        };
    };
    const Input inputs[] = {
        {"Esc", key(Qt::Key_Escape)},
        {"Enter", key(Qt::Key_Return)},
        {"a letter", key(Qt::Key_A)},
        {"F11", key(Qt::Key_F11)},
        {"left click outside the canvas", click(Qt::LeftButton, false)},
        {"right click on the canvas", click(Qt::RightButton, true)},
        {"middle click on the canvas", click(Qt::MiddleButton, true)},
        {"double click on the canvas", click(Qt::LeftButton, true, true)},
    };
    for (const Input& in : inputs) {
        SCOPED_TRACE(in.name);
        frmPreview& w = Open(1);
        ASSERT_TRUE(w.isVisible());
        in.send(w);
        EXPECT_TRUE(Closed());
        delete PreviewWindow();
    }

    // F12 opens the preview and leaves it open.
    frmPreview& w = Open(1);
    QTest::keyClick(w.windowHandle(), Qt::Key_F12);
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(PreviewWindow()->isVisible());
    // Opened again over itself, it draws the page again and stays one window.
    frmPreview::DoIt();
    EXPECT_EQ(PreviewWindow(), &w);
    QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(Closed());
    EXPECT_EQ(PreviewWindow(), nullptr);
    // Closed, it is no longer the preview canvas of the renderers.
    EXPECT_DOUBLE_EQ(document::Preview().PixPerPrnTwipX(), 0.025);
}

TEST_F(PreviewTest, APageThatNamesThePdfPrinterSaysWhereItsFilesGo) {
    struct Row {
        const char* name;
        bool printerDetails;  // the album's annotations name the printer
        const char* printer;  // null: the PDF printer
        int32_t ordinal;      // page 3 is landscape
        double paperW, paperH;
        int screenW, screenH;
        bool shown;
    };
    const Row rows[] = {
        {"portrait: in the left strip", true, nullptr, 1, 8.5, 11, 1024, 768, true},
        {"a narrow strip: the prompt wraps", true, nullptr, 2, 8.5, 11, 480, 360, true},
        {"very wide paper: below the sheet", true, nullptr, 1, 30, 8, 1024, 768, true},
        {"no room beside a landscape sheet", true, nullptr, 3, 8.5, 11, 480, 360, false},
        {"the printer not named", false, nullptr, 1, 8.5, 11, 1024, 768, false},
        {"a queue", true, "Office", 1, 8.5, 11, 1024, 768, false},
    };
    const QString pdf = QString::fromLatin1(typrint::PdfPrinterName);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        document::CurrentAlbum->LetPrinterDetails(r.printerDetails);
        modPrinting::ChooseCurrentPrinter(r.printer ? QString::fromLatin1(r.printer) : pdf);
        SetScreen(r.screenW, r.screenH);
        LetterPaper(r.paperW, r.paperH);
        frmPreview& w = Open(r.ordinal);
        QLabel* line = &Control<QLabel>(w, "lblPdfFolder");
        EXPECT_EQ(line->isVisible(), r.shown);
        if (r.shown) {
            const QStringList lines = line->text().split(QLatin1Char('\n'));
            ASSERT_EQ(lines.size(), 2);
            EXPECT_EQ(lines[0], QStringLiteral("PDF files are saved in"));  // wrapped when narrow
            // The folder, shortened in the middle when the strip is narrow.
            const QString folder = typrint::PdfOutputFolder();
            const QStringList ends = lines[1].split(QChar(0x2026));
            EXPECT_TRUE(folder.startsWith(ends.front()) && folder.endsWith(ends.back()))
                << lines[1].toStdString();
            EXPECT_LE(line->fontMetrics().horizontalAdvance(lines[1]), line->width());
            // Whole on the screen, on the background beside the sheet, under the click catcher.
            EXPECT_TRUE(w.rect().contains(line->geometry()));
            EXPECT_FALSE(line->geometry().intersects(Control<QLabel>(w, "lblPaper").geometry()));
            EXPECT_GE(line->height(), line->heightForWidth(line->width()));
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, line->geometry().center());
            EXPECT_TRUE(Closed());
        }
        delete PreviewWindow();
    }
}

TEST_F(PreviewTest, ABlankPageIsExplainedAndNotShown) {
    LetterPaper();
    document::CurrentAlbum->AddPageAtOrdinal(4);
    current = &Page(4);
    ASSERT_EQ(current->PageElementCount(), 0);
    frmPreview::DoIt();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(messages.Shown()[0].Text, QStringLiteral("This page is blank, there is nothing to preview."));
    ASSERT_NE(PreviewWindow(), nullptr);
    EXPECT_FALSE(PreviewWindow()->isVisible());
    // The next page with elements shows in the window that was made.
    current = &Page(1);
    frmPreview::DoIt();
    EXPECT_TRUE(PreviewWindow()->isVisible());
}

}  // namespace
