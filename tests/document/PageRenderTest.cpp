// Whole-page drawing: the main canvas (elements and clickers), the preview with its background
// and annotation block, the printer by both methods on the PDF printer, and the picture file.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <memory>
#include <optional>

#include "PageModelTestSupport.h"
#include "platform/ui/MessageService.h"
#include "src/core/modCommon.h"
#include "support/DocumentStandIns.h"

namespace {

using modCommon::RoundToLong;

QRgb Px(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

// The text poppler finds in a PDF file.
QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// "pdfimages -list": the pixel sizes of the pictures in a PDF file.
QStringList PdfImageSizes(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path});
    p.waitForFinished(60000);
    QStringList sizes;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList cols = lines[i].simplified().split(QLatin1Char(' '));
        if (cols.size() > 4) sizes << cols[3] + QLatin1Char('x') + cols[4];
    }
    return sizes;
}

int PdfPageCount(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

}  // namespace

class PageRenderTest : public PageModelPrinterTest {
protected:
    void SetUp() override {
        PageModelPrinterTest::SetUp();
        ASSERT_TRUE(out.isValid());
        typrint::SetPdfOutputFolder(out.path());
        // The program refuses pictures under 24 pixels: the tall one is made larger (and blue).
        QImage tall(40, 80, QImage::Format_RGB32);
        tall.fill(QColor(40, 40, 200));
        ASSERT_TRUE(tall.save(tall_, "PNG"));
    }

    void Annotate(bool pageOfPage, bool title, bool date, bool printer) {
        Album().LetPageOfPage(pageOfPage);
        Album().LetAnnoteWithAlbumTitle(title);
        Album().LetAnnoteWithDate(date);
        Album().LetPrinterDetails(printer);
    }

    // A page of this album without elements (ordinal 4).
    clsPage& BlankPage() {
        Album().AddPageAtOrdinal(4);
        return Page(4);
    }

    // A recording preview canvas at f pixels per printer twip over the printable area.
    struct RecordingPreview : document::PreviewCanvas {
        RecordingPreview(gdi::RecordingDC& r, double pixPerTwip, int& refreshCount)
            : rec(r), f(pixPerTwip), refreshes(refreshCount) {}
        gdi::HDC CanvasDC() override { return &rec; }
        void CanvasRefresh() override { ++refreshes; }
        int32_t CanvasWidth() override { return int32_t(rec.image.width()); }
        int32_t CanvasHeight() override { return int32_t(rec.image.height()); }
        double PixPerPrnTwipX() override { return f; }
        double PixPerPrnTwipY() override { return f; }
        gdi::RecordingDC& rec;
        double f;
        int& refreshes;
    };
    // Installs a recording preview canvas for the rest of the test.
    void PreviewOn(gdi::RecordingDC& rec, double f) {
        previewInstalled.reset();
        preview = std::make_unique<RecordingPreview>(rec, f, refreshes);
        previewInstalled.emplace(document::PreviewSeat(), *preview);
    }

    // The pictures follow the readied printer's geometry, as in the program.
    struct PrinterClips : Clips {
        double PrintWidth(bool p) override { return ImageClipServices::PrintWidth(p); }
        double LeftMargin(bool p) override { return ImageClipServices::LeftMargin(p); }
        double TopMargin(bool p) override { return ImageClipServices::TopMargin(p); }
        double PrinterPixPerTwipX(bool p) override { return ImageClipServices::PrinterPixPerTwipX(p); }
        double PrinterPixPerTwipY(bool p) override { return ImageClipServices::PrinterPixPerTwipY(p); }
    };
    // The annotation block's date and printer line.
    struct FixedRun : document::StandInPrintRun {
        using StandInPrintRun::StandInPrintRun;
        QString SelectedPrinterName() override { return QStringLiteral("Print to PDF"); }
        QDate Today() override { return QDate(2026, 3, 7); }
    };
    PrinterClips printerClips;
    core::ScopedInstall<ImageClipServices> printerClipsInstalled{ClipServicesSeat(), printerClips};
    FixedRun run{pageStandIns.State};
    core::ScopedInstall<document::PrintRun> runInstalled{document::PrintSeat(), run};
    std::unique_ptr<RecordingPreview> preview;
    std::optional<core::ScopedInstall<document::PreviewCanvas>> previewInstalled;

    QStringList PdfFiles() const {
        return QDir(out.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }

    ui::ScriptedMessages messages;
    QTemporaryDir out;
    int refreshes = 0;
};

// ---- The annotation block ----

TEST_F(PageRenderTest, TheAnnotationLinesStackFromTheFirstLinePositionInTheirOrder) {
    struct Case {
        bool pageOfPage, title, date, printer;
        QStringList lines;
    };
    const Case cases[] = {
        {false, false, true, false, {QStringLiteral("Mar 7, 2026")}},
        {true,
         false,
         false,
         true,
         {QStringLiteral("Page 2 of 3"), QStringLiteral("Printer Name: Print to PDF")}},
        {true,
         true,
         true,
         true,
         {QStringLiteral("Page 2 of 3"), QStringLiteral("Test Album"), QStringLiteral("Mar 7, 2026"),
          QStringLiteral("Printer Name: Print to PDF")}},
    };
    const double f = 0.05;
    const clsPrinterInfo& info = Printer::PrinterInfo();
    for (const Case& c : cases) {
        Annotate(c.pageOfPage, c.title, c.date, c.printer);
        gdi::RecordingDC rec(RoundToLong(info.PrintWidth(true) * f), RoundToLong(info.PrintHeight(true) * f));
        PreviewOn(rec, f);
        Page(2).RenderToPreview();
        // Arial 8 points at 0.05 x 1440 = 72 pixels per inch: 8 pixels high.
        EXPECT_TRUE(rec.calls.contains(QStringLiteral("SelectObject(Font Arial,-8,400)")))
            << rec.calls.join(QLatin1Char('\n')).toStdString();
        // The block is drawn last, after its own font is selected.
        const int fontAt = rec.calls.lastIndexOf(QStringLiteral("SelectObject(Font Arial,-8,400)"));
        const QStringList drawn = rec.calls.mid(fontAt).filter(QStringLiteral("DrawTextEx("));
        ASSERT_EQ(drawn.size(), c.lines.size()) << rec.calls.join(QLatin1Char('\n')).toStdString();
        int32_t y = RoundToLong((info.PrintHeight(true) - 1100) * f);
        const int32_t x = RoundToLong(144 * f);
        for (int i = 0; i < drawn.size(); ++i) {
            // DrawTextEx("text",left,top,right,bottom,format): exactly the measured box.
            const QString head = QStringLiteral("DrawTextEx(\"%1\",%2,%3,").arg(c.lines[i]).arg(x).arg(y);
            EXPECT_TRUE(drawn[i].startsWith(head))
                << drawn[i].toStdString() << " wanted " << head.toStdString();
            const QStringList parts = drawn[i].mid(head.size()).split(QLatin1Char(','));
            ASSERT_GE(parts.size(), 2);
            y = parts[1].toInt();  // the next line starts where this one ends
        }
    }
}

TEST_F(PageRenderTest, WithoutAnnotationOptionsNoFontIsMadeAndNothingIsDrawnAtTheFoot) {
    Annotate(false, false, false, false);
    gdi::RecordingDC rec(400, 500);
    PreviewOn(rec, 0.03);
    Page(1).RenderToPreview();
    // Arial 8 points at 0.03 x 1440 pixels per inch would be 5 pixels high.
    EXPECT_TRUE(rec.calls.filter(QStringLiteral("SelectObject(Font Arial,-5,400)")).isEmpty());
    ASSERT_FALSE(rec.calls.filter(QStringLiteral("DrawTextEx(")).isEmpty()) << "the caption is drawn";
    const int32_t foot = RoundToLong((Printer::PrinterInfo().PrintHeight(true) - 1100) * 0.03);
    for (const QString& call : rec.calls.filter(QStringLiteral("DrawTextEx("))) {
        EXPECT_LT(call.section(QLatin1Char(','), -4, -4).toInt(), foot) << call.toStdString();
    }
}

// ---- The preview ----

TEST_F(PageRenderTest, ThePreviewFillsAColouredBackgroundAndLeavesAWhiteOneToTheCanvas) {
    struct Case {
        bool albumBackground;
        int16_t r, g, b;
        QRgb corner;
    };
    // The album's default background is white; page 1 gets a colour of its own.
    const Case cases[] = {{true, 0, 0, 0, 0xC0C0C0u}, {false, 10, 120, 200, 0x0A78C8u}};
    for (const Case& c : cases) {
        Page(1).LetUseAlbumBackground(c.albumBackground);
        Page(1).LetBgRed(c.r);
        Page(1).LetBgGreen(c.g);
        Page(1).LetBgBlue(c.b);
        gdi::RecordingDC rec(300, 400);
        rec.image.fill(QColor(0xC0, 0xC0, 0xC0));  // shows what the preview left alone
        PreviewOn(rec, 0.025);
        Page(1).RenderToPreview();
        EXPECT_EQ(Px(rec.image, 0, 0), c.corner);
        EXPECT_EQ(Px(rec.image, 299, 399), c.corner);
    }
}

TEST_F(PageRenderTest, ThePreviewOfABlankPageDrawsOnlyBackgroundAndAnnotations) {
    Annotate(true, false, false, false);
    clsPage& blank = BlankPage();
    gdi::RecordingDC rec(300, 400);
    PreviewOn(rec, 0.025);
    blank.RenderToPreview();
    const QStringList drawn = rec.calls.filter(QStringLiteral("DrawTextEx("));
    ASSERT_EQ(drawn.size(), 1);
    EXPECT_TRUE(drawn[0].startsWith(QStringLiteral("DrawTextEx(\"Page 4 of 4\",")));
    EXPECT_TRUE(rec.calls.filter(QStringLiteral("Bitmap")).isEmpty()) << "no picture drawn";
    EXPECT_EQ(refreshes, 2);  // after the (missing) elements and after the block
}

// ---- The main canvas ----

TEST_F(PageRenderTest, TheCanvasLoadsPicturesNotInMemoryAndStacksTheClickersLikeTheElements) {
    clsPage& page = Page(2);
    page.InstallClickers();
    QImage canvas(900, 1200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    host.Main.dc = dc.get();
    host.Main.refreshes = 0;
    ASSERT_FALSE(page.PageElementByZOrder(1)->ImageClip()->SourceImageIsLoaded());
    page.RenderToViewingWindow();
    EXPECT_EQ(host.Main.refreshes, 3);
    EXPECT_TRUE(page.PageElementByZOrder(1)->ImageClip()->SourceImageIsLoaded());
    EXPECT_TRUE(page.PageElementByZOrder(3)->ImageClip()->SourceImageIsLoaded());
    // The generated pictures are red: the bottom one shows at its place on the canvas
    // (2000 twips from the paper's corner, less the margin, at 1/15 pixel per twip).
    const clsPrinterInfo& info = Printer::PrinterInfo();
    const int x = RoundToLong((1000 + 200 - info.LeftMargin(true)) / 15.0);
    const int y = RoundToLong((2000 + 200 - info.TopMargin(true)) / 15.0);
    EXPECT_EQ(Px(canvas, x, y), 0xC82828u);
    // Each clicker was placed over its element and brought to the front in z-order.
    const auto& clickers = document::PageHostStandIns().Clickers;
    int32_t lastStamp = 0;
    for (int32_t z = 1; z <= 3; ++z) {
        const clsPageElement* e = page.PageElementByZOrder(z);
        const auto& k = clickers.at(e->ClickerIndex());
        EXPECT_GT(k.FrontStamp, lastStamp) << "z-order " << z;
        EXPECT_GT(k.Width, 0) << "z-order " << z;
        lastStamp = k.FrontStamp;
    }

    // Drawn again from memory: the pictures are not read again.
    QFile::remove(wide_);
    canvas.fill(Qt::white);
    page.RenderToViewingWindow();
    EXPECT_EQ(Px(canvas, x, y), 0xC82828u);
    for (const auto& m : messages.Shown())
        ADD_FAILURE() << m.Title.toStdString() << ": " << m.Text.toStdString();
}

TEST_F(PageRenderTest, TheCanvasOfABlankPageStaysEmpty) {
    clsPage& blank = BlankPage();
    blank.InstallClickers();
    gdi::RecordingDC rec(200, 200);
    host.Main.dc = &rec;
    blank.RenderToViewingWindow();
    EXPECT_TRUE(rec.calls.isEmpty());
    for (const auto& [index, k] : document::PageHostStandIns().Clickers) {
        EXPECT_FALSE(k.InUse) << "a clicker in use for a blank page: " << index;
    }
}

// ---- The printer ----

TEST_F(PageRenderTest, EachPageIsOnePrintJobByEitherMethod) {
    Annotate(true, false, false, false);
    for (bool virtualMethod : {false, true}) {
        Settings::UniqueInfo->LetVirtualPrintRender(virtualMethod);
        for (const QString& f : PdfFiles()) QFile::remove(out.path() + QLatin1Char('/') + f);
        for (int32_t p = 1; p <= 3; ++p) EXPECT_TRUE(Page(p).RenderToPrinter());
        EXPECT_EQ(PdfFiles(), (QStringList{QStringLiteral("TYPage 1.pdf"), QStringLiteral("TYPage 2.pdf"),
                                           QStringLiteral("TYPage 3.pdf")}))
            << "virtual " << virtualMethod;
        for (int32_t p = 1; p <= 3; ++p) {
            const QString file = out.path() + QStringLiteral("/TYPage %1.pdf").arg(p);
            EXPECT_EQ(PdfPageCount(file), 1);
            if (!virtualMethod) {  // the virtual method sends a picture: no text to find
                EXPECT_TRUE(PdfText(file).contains(QStringLiteral("Page %1 of 3").arg(p)))
                    << PdfText(file).toStdString();
            }
        }
    }
    for (const auto& m : messages.Shown())
        ADD_FAILURE() << m.Title.toStdString() << ": " << m.Text.toStdString();
}

TEST_F(PageRenderTest, ABlankPageIsExplainedAndNotPrinted) {
    clsPage& blank = BlankPage();
    for (bool virtualMethod : {false, true}) {
        messages.Clear();
        Settings::UniqueInfo->LetVirtualPrintRender(virtualMethod);
        EXPECT_TRUE(blank.RenderToPrinter());
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Text, QStringLiteral("Page 4 is blank. It will not be printed."));
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
        EXPECT_TRUE(PdfFiles().isEmpty());
    }
}

TEST_F(PageRenderTest, CancelDuringTheLastElement) {
    Annotate(true, true, false, false);
    // The flag turns on at the k-th look: the background check is the first, then one after each
    // element inside the element renderer and one after it in the page.
    int looks = 0, turnOnAt = 0;
    struct CancelAt : document::StandInProgress {
        CancelAt(int& l, int& at) : looks(l), turnOnAt(at) {}
        bool Cancelled() override { return ++looks >= turnOnAt; }
        int& looks;
        int& turnOnAt;
    } progress(looks, turnOnAt);
    core::ScopedInstall<document::ProgressReport> installed(document::ProgressSeat(), progress);

    // Normal method: the element renderer of the last element (the 6th look) sees the flag and
    // draws nothing; the page ends unfinished, without the annotation block, and the PDF printer
    // keeps no file of it (a paper printer gets it as drawn: the print loop's queue tests).
    Settings::UniqueInfo->LetVirtualPrintRender(false);
    looks = 0;
    turnOnAt = 6;
    EXPECT_TRUE(Page(1).RenderToPrinter());
    EXPECT_TRUE(PdfFiles().isEmpty()) << PdfFiles().join(QLatin1Char(' ')).toStdString();

    // Virtual method: nothing reaches the printer.
    Settings::UniqueInfo->LetVirtualPrintRender(true);
    looks = 0;
    turnOnAt = 4;  // after the third element
    EXPECT_TRUE(Page(2).RenderToPrinter());
    EXPECT_TRUE(PdfFiles().isEmpty());
    EXPECT_EQ(document::PageHostStandIns().PrintStatus, QStringLiteral("Rendering Page Element 3 of 3"));

    // Cancelled before anything: no job at all.
    for (bool virtualMethod : {false, true}) {
        Settings::UniqueInfo->LetVirtualPrintRender(virtualMethod);
        looks = 0;
        turnOnAt = 1;
        EXPECT_TRUE(Page(3).RenderToPrinter());
        EXPECT_EQ(document::PageHostStandIns().PrintStatus, QStringLiteral("Rendering page background"));
    }
    EXPECT_TRUE(PdfFiles().isEmpty());
}

TEST_F(PageRenderTest, AJobThatCannotStartGivesFalse) {
    QFile blocker(out.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    typrint::SetPdfOutputFolder(out.path() + QStringLiteral("/blocker/below"));
    for (bool virtualMethod : {false, true}) {
        Settings::UniqueInfo->LetVirtualPrintRender(virtualMethod);
        EXPECT_FALSE(Page(1).RenderToPrinter()) << "virtual " << virtualMethod;
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(PageRenderTest, TheVirtualPageIsNeverFinerThanThePrinter) {
    // The page is made for the geometry the printer module stored (a printable area of 8 by 10.5
    // inches) and stretched onto the PDF printer's page: the PDF holds the page at its own size.
    struct Case {
        int32_t setting;
        double printerX, printerY;
        const char* expected;
    };
    const Case cases[] = {
        {150, 600, 600, "1200x1575"},  // 11520 x 15120 twips at 150 dots per inch
        {300, 600, 600, "2400x3150"},
        {300, 200, 100, "800x1050"},   // 100 in both directions
        {300, 99.6, 600, "800x1050"},  // the printer's resolution rounded
    };
    Settings::UniqueInfo->LetVirtualPrintRender(true);
    for (const Case& c : cases) {
        Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, c.printerX, c.printerY);
        Settings::UniqueInfo->LetVirtualPrintDPI(c.setting);
        for (const QString& f : PdfFiles()) QFile::remove(out.path() + QLatin1Char('/') + f);
        ASSERT_TRUE(Page(1).RenderToPrinter());
        EXPECT_EQ(PdfImageSizes(out.path() + QStringLiteral("/TYPage 1.pdf")),
                  QStringList{QString::fromLatin1(c.expected)})
            << c.setting << " " << c.printerX << " x " << c.printerY;
    }
}

// ---- The picture file ----

TEST_F(PageRenderTest, APictureFileHasTheAskedWidthAndTheHeightOfTheArea) {
    QStringList said;
    // The message shown keeps its first line; each one set is heard.
    struct Said : document::StandInProgress {
        explicit Said(QStringList& l) : lines(l) {}
        void SetMessage(const QString& m) override { lines << m; }
        QStringList& lines;
    } progress(said);
    progress.message = QStringLiteral("Saving page to file.");
    core::ScopedInstall<document::ProgressReport> installed(document::ProgressSeat(), progress);
    const QString file = out.path() + QStringLiteral("/page.png");
    // 1000 x 15120 / 11520 is 1312.5: halves go to the even neighbour.
    Page(1).RenderToFile(file, 1000, 2, 0, 11520, 15120);
    EXPECT_EQ(QImage(file).size(), QSize(1000, 1312));
    const QString p = QStringLiteral("Saving page to file.\r\n");
    EXPECT_EQ(said, (QStringList{p + QStringLiteral("Creating Page Background"),
                                 p + QStringLiteral("Rendering Page Element 1 of 3"),
                                 p + QStringLiteral("Rendering Page Element 2 of 3"),
                                 p + QStringLiteral("Rendering Page Element 3 of 3"),
                                 p + QStringLiteral("Writing Page to disk")}));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PageRenderTest, APictureFileShowsThePrintableAreaWithItsAnnotations) {
    Annotate(false, true, false, false);
    const clsPrinterInfo& info = Printer::PrinterInfo();
    const double w = info.PrintWidth(true), h = info.PrintHeight(true);
    const QString file = out.path() + QStringLiteral("/page.png");
    Page(1).RenderToFile(file, 800, 2, 0, w, h);
    const QImage image(file);
    ASSERT_EQ(image.size(), QSize(800, RoundToLong(800 * h / w)));
    const double fx = 800 / w, fy = image.height() / h;
    // A white page is filled white (the bitmap starts black); the first picture is red at its
    // place, 200 twips inside its corner (1000, 1000) on the paper.
    EXPECT_EQ(Px(image, 799, 0), 0xFFFFFFu);
    EXPECT_EQ(Px(image, RoundToLong((1200 - info.LeftMargin(true)) * fx),
                 RoundToLong((1200 - info.TopMargin(true)) * fy)),
              0xC82828u);
    // The album's title stands at the foot, 1100 twips above the printable bottom.
    const int top = RoundToLong((h - 1100) * fy);
    bool ink = false, inkAbove = false;
    for (int y = top; y < top + 12; ++y)
        for (int x = RoundToLong(144 * fx); x < 80; ++x) ink = ink || qGray(image.pixel(x, y)) < 128;
    for (int y = top - 12; y < top; ++y)
        for (int x = 0; x < 80; ++x) inkAbove = inkAbove || qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
    EXPECT_FALSE(inkAbove);
    // The page was not on the canvas: its pictures were read for the save only.
    EXPECT_FALSE(Page(1).PageElementByZOrder(1)->ImageClip()->SourceImageIsLoaded());
    for (const auto& m : messages.Shown())
        ADD_FAILURE() << m.Title.toStdString() << ": " << m.Text.toStdString();
}

TEST_F(PageRenderTest, ABlankPageSavesItsBackground) {
    clsPage& blank = BlankPage();
    blank.LetUseAlbumBackground(false);
    blank.LetBgRed(0);
    blank.LetBgGreen(128);
    blank.LetBgBlue(0);
    const QString file = out.path() + QStringLiteral("/blank.bmp");
    blank.RenderToFile(file, 200, 6, 0, 11520, 15120);
    QImage image(file);
    ASSERT_EQ(image.size(), QSize(200, 262));
    for (QPoint p : {QPoint(0, 0), QPoint(199, 261), QPoint(100, 130)})
        EXPECT_EQ(Px(image, p.x(), p.y()), 0x008000u);
}

TEST_F(PageRenderTest, AJpegIsWrittenAtTheChosenQuality) {
    const QString low = out.path() + QStringLiteral("/low.jpg");
    const QString high = out.path() + QStringLiteral("/high.jpg");
    const QString again = out.path() + QStringLiteral("/again.jpg");
    Page(1).RenderToFile(low, 600, 1, 10, 11520, 15120);
    Page(1).RenderToFile(high, 600, 1, 95, 11520, 15120);
    Page(1).RenderToFile(again, 600, 1, 10, 11520, 15120);
    EXPECT_EQ(QImage(low).size(), QSize(600, 788));
    // Mostly white paper: the coarser file is still clearly smaller.
    EXPECT_LT(QFileInfo(low).size() * 5 / 4, QFileInfo(high).size());
    EXPECT_EQ(QFileInfo(low).size(), QFileInfo(again).size());
}

TEST_F(PageRenderTest, AFileThatCannotBeWrittenIsExplainedOnceAndAnEarlierFileStays) {
    const QString file = out.path() + QStringLiteral("/kept.png");
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier work");
    earlier.close();
    const QString blocked = out.path() + QStringLiteral("/kept.png/below.png");
    struct Case {
        QString path;
        int32_t type;
        QString reason;  // the line the system's reason adds, if it gave one
    };
    // A folder that is a file, and a type the engine does not write.
    for (const Case& c :
         {Case{blocked, 2,
               QStringLiteral("\r\nThe reason given was: a part of the folder's path is not a folder.")},
          Case{file, 0, QString()}}) {
        messages.Clear();
        Page(1).RenderToFile(c.path, 300, c.type, 0, 11520, 15120);
        ASSERT_EQ(messages.Shown().size(), 1u) << c.path.toStdString();
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Error"));
        EXPECT_EQ(messages.Shown()[0].Text,
                  QStringLiteral("There was an error in attempting to write the page image.\r\n"
                                 "It could be because of a full disk, a write-protected disk,\r\n"
                                 "or a damaged or malfunctioning disk. Try saving to a different disk.") +
                      c.reason);
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
    }
    QFile check(file);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("earlier work"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";
    EXPECT_EQ(modCallStack::Depth(), 0);
}
