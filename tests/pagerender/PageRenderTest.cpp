// Whole pages drawn on the main canvas, the preview, a picture file and the PDF printer, compared
// with reviewed reference pictures in tests/fixtures/pages, plus the export size rule, one print
// job per page, blank pages, cancelling, and the page_render tool run as a process.
//
// The references are made from the fixture album (PageRenderSupport.h): the canvas and preview
// at 0.03 and 0.025 pixels per twip, the picture file 400 pixels wide, the printer's PDF turned
// into a picture by pdftoppm at 40 dots per inch. To make them again after a deliberate change
// of the drawing, run the tests with TY_UPDATE_REFERENCES=1 and review every picture:
//   TY_UPDATE_REFERENCES=1 tests/pagerender/ty_pagerender_tests --gtest_filter='Pages/*'
// (in the build folder, after `source scripts/env.sh && pin_test_environment`: the tests' locale and
// zone, and the offscreen platform).
// The same pictures come from the tool, e.g.
//   page_render --make-fixture /tmp/f && page_render /tmp/f/PageRenderFixture.mdb 2 1 preview p.png

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "CharacterSamples.h"
#include "GoldenImage.h"
#include "ShortFolder.h"
#include "pagerender/PageRenderSupport.h"
#include "platform/common/ProgramError.h"
#include "platform/common/WholeFile.h"
#include "platform/dao/Dao.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/core/modCommon.h"
#include "src/db/tblPage.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/printer/Printer.h"
#include "src/printer/modUtilitiesFont.h"
#include "support/DocumentStandIns.h"

namespace {

constexpr int kPdfDpi = 40;
constexpr int kFileWidth = 400;

// The fixture album, made once for the whole test program.
const pagerender::FixtureDatabase& Fixture() { return pagerender::TestProgramFixture(); }

QString ReferencePath(const QString& name) { return golden::ReferencePath(QStringLiteral("pages"), name); }

// Compares the drawing with its reference (or writes the reference when asked to).
void ExpectMatchesReference(const QImage& actual, const QString& name) {
    EXPECT_TRUE(golden::MatchesReference(actual, ReferencePath(name))) << name.toStdString();
}

// True when some pixel of the rows from top to bottom (exclusive) is dark (text).
bool HasDarkPixels(const QImage& img, int top, int bottom) {
    for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100) return true;
        }
    return false;
}

// The number of pixels of the image that are not the colour (within 3 levels).
int64_t PixelsOtherThan(const QImage& img, QRgb color, int top = 0, int bottom = INT32_MAX) {
    int64_t n = 0;
    for (int y = std::max(0, top); y < std::min(img.height(), bottom); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (std::abs(qRed(p) - qRed(color)) > 3 || std::abs(qGreen(p) - qGreen(color)) > 3 ||
                std::abs(qBlue(p) - qBlue(color)) > 3)
                ++n;
        }
    return n;
}

constexpr QRgb kAlbumCream = qRgb(250, 240, 215);

QByteArray FileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class PageRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_THROW(Fixture());
        session = std::make_unique<pagerender::PageRenderSession>(Fixture().DatabasePath);
        QString error;
        ASSERT_TRUE(session->LoadAlbum(Fixture().AlbumID, error)) << error.toStdString();
        ASSERT_TRUE(outFolder.isValid()) << outFolder.Problem();
    }
    void TearDown() override { session.reset(); }

    clsPage& Page(int32_t ordinal) {
        QString error;
        clsPage* page = session->Page(ordinal, error);
        if (!page) throw std::runtime_error(error.toStdString());
        return *page;
    }

    QImage FileImage(clsPage& page, int32_t width, double twipsWide = 0, double twipsHigh = 0) {
        const QString path = outFolder.path() + QStringLiteral("/page.png");
        QFile::remove(path);
        session->RenderFile(page, path, width, 2, twipsWide, twipsHigh);
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }

    // Prints the page; the one PDF it made as a picture (null image when it made none).
    QImage PrintedImage(clsPage& page, bool virtualPrint, QStringList* pdfs = nullptr) {
        session->SetVirtualPrint(virtualPrint);
        QStringList made;
        EXPECT_TRUE(session->RenderPrinter(page, made));
        if (pdfs) *pdfs = made;
        if (made.size() != 1) return {};
        return pagerender::PdfToImage(made.front(), kPdfDpi);
    }

    ui::ScriptedMessages messages;
    std::unique_ptr<pagerender::PageRenderSession> session;
    const testsupport::TemporaryFolder outFolder{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-render"))};
};

// ---- Each renderer on each fixture page against its reference ----

constexpr const char* kTargets[] = {"canvas", "preview", "file", "printer-normal", "printer-virtual"};

class PageReferenceTest : public PageRenderTest, public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    QImage Draw(clsPage& page, int target) {
        switch (target) {
            case 0:
                return session->RenderCanvas(page);
            case 1:
                return session->RenderPreview(page);
            case 2:
                return FileImage(page, kFileWidth);
            default:
                return PrintedImage(page, target == 4);
        }
    }
};

TEST_P(PageReferenceTest, MatchesItsReference) {
    const auto [ordinal, target] = GetParam();
    const QImage img = Draw(Page(ordinal), target);
    ExpectMatchesReference(
        img, QStringLiteral("page%1-%2").arg(ordinal).arg(QString::fromLatin1(kTargets[target])));
}

INSTANTIATE_TEST_SUITE_P(Pages, PageReferenceTest,
                         ::testing::Combine(::testing::Values(1, 2, 3), ::testing::Range(0, 5)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             std::string name = kTargets[std::get<1>(info.param)];
                             std::replace(name.begin(), name.end(), '-', '_');
                             return "Page" + std::to_string(std::get<0>(info.param)) + "_" + name;
                         });

// ---- The annotation block: at the foot of the preview, the file and the printer, never on the
// canvas ----

TEST_F(PageRenderTest, TheAnnotationBlockStandsAtTheFootOfEveryTargetButTheCanvas) {
    clsPage& page = Page(1);
    const double printHeight = session->PrintHeight(true);
    // The block starts 1100 twips above the bottom of the printable area; nothing else of page 1
    // lies below 12000 twips.
    const auto footTop = [&](const QImage& img) {
        return int((printHeight - 1100) * img.height() / printHeight) - 1;
    };
    const auto aboveFoot = [&](const QImage& img) { return int(12000 * img.height() / printHeight); };

    const QImage canvas = session->RenderCanvas(page);
    EXPECT_EQ(PixelsOtherThan(canvas, kAlbumCream, aboveFoot(canvas)), 0)
        << "nothing at the foot of the canvas";

    for (const QImage& img : {session->RenderPreview(page), FileImage(page, kFileWidth),
                              PrintedImage(page, false), PrintedImage(page, true)}) {
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(PixelsOtherThan(img, kAlbumCream, aboveFoot(img), footTop(img)), 0)
            << "nothing between the elements and the block";
        EXPECT_GT(PixelsOtherThan(img, kAlbumCream, footTop(img), img.height()), 20) << "the block's lines";
    }
}

TEST_F(PageRenderTest, TheCanvasRenderPlacesEveryElementsClickerOverIt) {
    clsPage& page = Page(3);
    session->RenderCanvas(page, true);
    const auto& clickers = document::PageHostStandIns().Clickers;
    const double f = 0.03;  // the canvas scale
    int32_t lastStamp = 0;
    for (int32_t z = 1; z <= page.PageElementCount(); ++z) {
        const clsPageElement* e = page.PageElementByZOrder(z);
        ASSERT_GE(e->ClickerIndex(), 1);
        const document::StandInClicker& k = clickers.at(e->ClickerIndex());
        const clsPageElement& el = *e;
        EXPECT_EQ(k.Left, float(std::nearbyint((el.PELeft() - Printer::PrinterInfo().LeftMargin(false)) * f)))
            << z;
        EXPECT_EQ(k.Top, float(std::nearbyint((el.PETop() - Printer::PrinterInfo().TopMargin(false)) * f)))
            << z;
        EXPECT_EQ(k.Width, float(std::nearbyint(el.PEWidth() * f))) << z;
        EXPECT_GT(k.FrontStamp, lastStamp) << "clickers stacked like their elements";
        lastStamp = k.FrontStamp;
    }
    page.RemoveClickers();
}

TEST_F(PageRenderTest, ThePreviewFillsEveryBackgroundButWhite) {
    constexpr QRgb kMarker = qRgb(1, 2, 3);
    // Page 2's own light blue covers the canvas; page 3's white leaves the canvas as it was.
    const QImage blue = session->RenderPreview(Page(2), kMarker);
    EXPECT_EQ(blue.pixel(0, 0), qRgb(205, 225, 245));
    EXPECT_EQ(blue.pixel(blue.width() - 1, blue.height() - 1), qRgb(205, 225, 245));
    const QImage white = session->RenderPreview(Page(3), kMarker);
    EXPECT_EQ(white.pixel(0, 0), kMarker);
    EXPECT_EQ(white.pixel(white.width() - 1, white.height() - 1), kMarker);
}

TEST_F(PageRenderTest, TheRenderersReportEachStep) {
    clsPage& page = Page(3);
    QStringList said;
    struct Progress : document::StandInProgress {
        explicit Progress(QStringList& l) : lines(l) {}
        QString GetMessage() override { return QStringLiteral("Saving page to file."); }
        void SetMessage(const QString& m) override { lines << m; }
        QStringList& lines;
    } progress(said);
    core::ScopedInstall<document::ProgressReport> progressInstalled(document::ProgressSeat(), progress);
    FileImage(page, 200);
    const QString p = QStringLiteral("Saving page to file.\r\n");
    EXPECT_EQ(said, QStringList({p + QStringLiteral("Creating Page Background"),
                                 p + QStringLiteral("Rendering Page Element 1 of 4"),
                                 p + QStringLiteral("Rendering Page Element 2 of 4"),
                                 p + QStringLiteral("Rendering Page Element 3 of 4"),
                                 p + QStringLiteral("Rendering Page Element 4 of 4"),
                                 p + QStringLiteral("Writing Page to disk")}))
        << said.join(QLatin1Char('|')).toStdString();

    QStringList status;
    struct Run : document::PrintRun {
        explicit Run(QStringList& l) : lines(l) {}
        void SetPrintStatus(const QString& s) override { lines << s; }
        QStringList& lines;
    } run(status);
    core::ScopedInstall<document::PrintRun> runInstalled(document::PrintSeat(), run);
    PrintedImage(page, true);
    EXPECT_EQ(status.front().toStdString(), "Rendering page background");
    EXPECT_EQ(status.back().toStdString(), "Sending completed page to printer");
    EXPECT_TRUE(status.contains(QStringLiteral("Rendering Page Element 4 of 4")));
    status.clear();
    PrintedImage(page, false);
    EXPECT_EQ(status.front().toStdString(), "Rendering page background");
    EXPECT_TRUE(status.contains(QStringLiteral("Rendering Caption\r\nLandscape page")))
        << status.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Rendering Photo 'tower.png'")))
        << status.join(QLatin1Char('|')).toStdString();
}

// ---- The picture file ----

TEST_F(PageRenderTest, TheExportHeightIsTheWidthTimesTheAspectRoundedHalfToEven) {
    // 1000 x 15120 / 11520 = 1312.5: the even 1312.
    const QImage img = FileImage(Page(1), 1000, 11520, 15120);
    EXPECT_EQ(img.width(), 1000);
    EXPECT_EQ(img.height(), 1312);
    // 1001 x 15120 / 11520 = 1313.8125.
    EXPECT_EQ(FileImage(Page(1), 1001, 11520, 15120).height(), 1314);
}

TEST_F(PageRenderTest, AJpegExportIsAJpegFile) {
    const QString path = outFolder.path() + QStringLiteral("/page.jpg");
    session->RenderFile(Page(2), path, 300, 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(3) == QByteArray("\xFF\xD8\xFF", 3));
    EXPECT_EQ(QImage(path).width(), 300);
}

// ---- The printer: one job per page ----

TEST_F(PageRenderTest, PrintingTheThreePagesMakesThreeOnePagePdfsTitledByOrdinal) {
    for (bool virtualPrint : {false, true}) {
        SCOPED_TRACE(virtualPrint ? "virtual" : "normal");
        session->SetVirtualPrint(virtualPrint);
        QStringList all;
        for (int32_t ordinal = 1; ordinal <= 3; ++ordinal) {
            QStringList made;
            EXPECT_TRUE(session->RenderPrinter(Page(ordinal), made));
            ASSERT_EQ(made.size(), 1) << "page " << ordinal;
            QString title;
            EXPECT_EQ(pagerender::PdfPageCount(made.front(), &title), 1);
            EXPECT_EQ(title.toStdString(), QStringLiteral("TYPage %1").arg(ordinal).toStdString());
            EXPECT_TRUE(
                QFileInfo(made.front()).fileName().startsWith(QStringLiteral("TYPage %1").arg(ordinal)))
                << made.front().toStdString();
            all << made;
        }
        EXPECT_EQ(all.size(), 3);
        EXPECT_TRUE(messages.Shown().empty());
    }
}

// ---- Drawing writes nothing ----

// Every page of the fixture album drawn on the canvas, the preview, a picture file and the PDF
// printer (normal and virtual printing) writes nothing into the album: its rows hold what is drawn.
TEST_F(PageRenderTest, DrawingEveryPageOnEveryTargetWritesNothing) {
    // The printing method is a setting the session writes; chosen before the count starts.
    session->SetVirtualPrint(false);
    for (const bool virtualPrint : {false, true}) {
        SCOPED_TRACE(virtualPrint ? "virtual" : "normal");
        if (virtualPrint) session->SetVirtualPrint(true);
        const int64_t commits = dao::WriteCommits();
        for (int32_t ordinal = 1; ordinal <= 3; ++ordinal) {
            clsPage& page = Page(ordinal);
            session->RenderCanvas(page);
            session->RenderPreview(page);
            FileImage(page, kFileWidth);
            QStringList made;
            EXPECT_TRUE(session->RenderPrinter(page, made));
        }
        EXPECT_EQ(dao::WriteCommits(), commits);
    }
    EXPECT_TRUE(messages.Shown().empty());
}

// ---- A page without elements ----

TEST_F(PageRenderTest, ABlankPageIsNotPrintedButExportsItsBackgroundAndBlock) {
    session->Album().AddPageAtOrdinal(4);
    clsPage& blank = Page(4);
    ASSERT_EQ(blank.PageElementCount(), 0);
    for (bool virtualPrint : {false, true}) {
        SCOPED_TRACE(virtualPrint ? "virtual" : "normal");
        messages.Clear();
        session->SetVirtualPrint(virtualPrint);
        QStringList made;
        EXPECT_TRUE(session->RenderPrinter(blank, made));
        EXPECT_TRUE(made.isEmpty()) << "no print job";
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Text.toStdString(), "Page 4 is blank. It will not be printed.");
        EXPECT_EQ(messages.Shown()[0].Title.toStdString(), "Tessaly Explanation");
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
    }
    // The file: the album's background everywhere but the block at the foot.
    const QImage img = FileImage(blank, kFileWidth);
    const double printHeight = session->PrintHeight(true);
    const int footTop = int((printHeight - 1100) * img.height() / printHeight) - 1;
    EXPECT_EQ(PixelsOtherThan(img, kAlbumCream, 0, footTop), 0);
    EXPECT_TRUE(HasDarkPixels(img, footTop, img.height()));
    // The canvas: the background fill only.
    EXPECT_EQ(PixelsOtherThan(session->RenderCanvas(blank), kAlbumCream), 0);
}

// ---- Captions of characters that take more than one UTF-16 unit ----

// A caption whose lines hold emoji, a flag, a skin tone, a joined family, a letter with a
// combining accent and a CJK character outside the basic plane, saved as a picture at the
// printer's own scale: drawn character by character at the printer's positions, it shows
// exactly what Qt draws of each whole line in one call in the same font at the same place, so
// no half character turns into a replacement glyph and no letter after one moves. (A character
// that no installed font has is a missing-glyph box in both.)
TEST_F(PageRenderTest, ACaptionOfWideCharactersInAPictureFileIsDrawnAsItsWholeLinesAre) {
    QStringList lines{samples::PartyNight().join(QString())};
    for (const samples::Character& c : samples::WideCharacters())
        lines << QStringLiteral("ab") + c.text + c.text + QStringLiteral("z");
    session->Album().AddPageAtOrdinal(4);
    clsPage& page = Page(4);
    const clsPrinterInfo& info = Printer::PrinterInfo();
    const double fx = info.PixPerTwipX(true), fy = info.PixPerTwipY(true);
    ASSERT_EQ(fx, fy);
    // Five inches by two of the printable area's top-left, at the printer's scale.
    const double twipsWide = 5 * 1440, twipsHigh = 2 * 1440;
    const int32_t pixWide = modCommon::RoundToLong(twipsWide * fx);
    const QImage background = FileImage(page, pixWide, twipsWide, twipsHigh);

    const double inset = 360;  // the frame's place inside the printable area, in twips
    page.AddPageElement(2, float(info.LeftMargin(true) + inset), float(info.TopMargin(true) + inset),
                        QString(), lines.join(QLatin1Char('\r')));
    ASSERT_EQ(page.PageElementCount(), 1);
    clsCaption& caption = *page.PageElementByZOrder(1)->Caption();
    // A monospaced face at a size whose advances are whole pixels both on the printer, which
    // measures without hinting, and on the picture: the whole line's letters then stand exactly
    // where the caption places them.
    caption.LetFontName(QStringLiteral("Courier New"));
    caption.LetFontSize(7.2f * float(600.0 / info.PixPerInchY(true)));
    caption.LetFontBold(false);
    caption.LetFontItalic(false);
    caption.LetBgTransparent(true);
    caption.LetMargin(0);
    caption.LetAlignment(1);
    caption.LetFgRed(0);
    caption.LetFgGreen(0);
    caption.LetFgBlue(0);
    const QImage drawn = FileImage(page, pixWide, twipsWide, twipsHigh);
    ASSERT_EQ(caption.LineCount(), lines.size());

    // The same lines drawn whole by Qt, in the font the caption fits for the picture.
    QImage expected = background;
    auto dc = gdi::DeviceContext::ForImage(&expected);
    gdi::LogFont lf;
    modUtilities::TYFontToLogFont(lf, caption.FontRecord(), fy * 1440);
    modUtilities::FitFontToWidth(dc.get(), caption.WidestLineText(),
                                 modCommon::RoundToLong(fx * caption.WidestLineTwips()), lf);
    gdi::HFONT font = gdi::CreateFontIndirect(lf);
    {
        const gdi::SelectedObject selected(dc.get(), font);
        gdi::SetBkMode(dc.get(), gdi::TRANSPARENT);
        gdi::SetTextColor(dc.get(), gdi::RGB(0, 0, 0));
        for (qsizetype i = 0; i < lines.size(); ++i)
            gdi::TextOut(dc.get(), modCommon::RoundToLong(fx * inset),
                         modCommon::RoundToLong(fy * (inset + double(i) * caption.LineHeight())), lines[i]);
    }
    gdi::DeleteObject(font);
    dc.reset();

    ASSERT_GT(PixelsOtherThan(drawn, kAlbumCream), 1000) << "the caption is drawn";
    const golden::ImageDifference d = golden::CompareImages(drawn, expected);
    EXPECT_TRUE(d.SameSize);
    EXPECT_EQ(d.Over, 0) << "pixels unlike the whole lines; worst channel " << d.WorstChannel;
    if (d.Over > 0) {
        drawn.save(QDir::temp().filePath(QStringLiteral("wide-caption-drawn.png")));
        expected.save(QDir::temp().filePath(QStringLiteral("wide-caption-whole.png")));
    }
}

// ---- Cancel through the progress window ----

TEST_F(PageRenderTest, CancelAfterTheLastElementPrintsNoBlockOrNothing) {
    clsPage& page = Page(1);
    // Counts the reads of the flag, which turns on at the read turnOnAt (never while 0); the
    // window's own flag once no longer counting.
    struct CountingProgress : document::StandInProgress {
        bool Cancelled() override {
            if (!counting) return StandInProgress::Cancelled();
            ++checks;
            return turnOnAt > 0 && checks >= turnOnAt;
        }
        bool counting = true;
        int checks = 0;
        int turnOnAt = 0;
    } progress;
    core::ScopedInstall<document::ProgressReport> progressInstalled(document::ProgressSeat(), progress);
    // How often each method reads the flag while printing the whole page.
    const auto countChecks = [&](bool virtualPrint) {
        progress.checks = 0;
        progress.turnOnAt = 0;
        QStringList made;
        session->SetVirtualPrint(virtualPrint);
        EXPECT_TRUE(session->RenderPrinter(page, made));
        EXPECT_EQ(made.size(), 1);
        return progress.checks;
    };
    const int normalChecks = countChecks(false);
    const int virtualChecks = countChecks(true);
    ASSERT_GE(normalChecks, page.PageElementCount() + 1);
    ASSERT_GE(virtualChecks, page.PageElementCount() + 2);

    // Normal: the flag turns on at the last read, right after the last element was drawn. The page
    // lacks its block, so the PDF printer keeps no file of it (a paper printer gets the page as
    // far as it was drawn: the queue's printing tests show that).
    const auto pdfs = [&] {
        return QDir(session->PdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    };
    const QStringList before = pdfs();
    progress.checks = 0;
    progress.turnOnAt = normalChecks;
    QStringList made;
    EXPECT_TRUE(PrintedImage(page, false, &made).isNull());
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(pdfs(), before);

    // Virtual: the same late cancel sends nothing to the printer.
    progress.checks = 0;
    progress.turnOnAt = virtualChecks;
    PrintedImage(page, true, &made);
    EXPECT_TRUE(made.isEmpty());

    // Either method with the progress window's flag already set at the start: no job.
    progress.counting = false;
    document::Progress().SetCancelled(true);
    for (bool virtualPrint : {false, true}) {
        PrintedImage(page, virtualPrint, &made);
        EXPECT_TRUE(made.isEmpty());
    }
    EXPECT_TRUE(messages.Shown().empty());
}

// ---- The tool as a process ----

class PageRenderToolTest : public ::testing::Test {
protected:
    struct Run {
        int exitCode = -1;
        QString out, err;
    };
    static Run Tool(const QStringList& args) {
        QProcess p;
        p.setProgram(QStringLiteral(TY_PAGE_RENDER_TOOL));
        p.setArguments(args);
        p.start();
        Run r;
        if (!p.waitForFinished(300000)) return r;
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    const testsupport::TemporaryFolder out{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-render-tool"))};
};

TEST_F(PageRenderToolTest, RendersAFixturePageAndLeavesTheDatabaseFileAsItWas) {
    ASSERT_TRUE(out.isValid()) << out.Problem();
    const QString db = Fixture().DatabasePath;
    const QByteArray before = FileHash(db);
    const QDateTime modified = QFileInfo(db).lastModified();
    ASSERT_FALSE(before.isEmpty());

    const QString png = out.path() + QStringLiteral("/page3.png");
    const Run r = Tool({db, QString::number(Fixture().AlbumID), QStringLiteral("3"), QStringLiteral("file"),
                        png, QStringLiteral("--width"), QStringLiteral("640")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage img(png);
    // Page 3 is landscape: the printable area of the PDF printer's paper turned.
    double wide = 0, high = 0;
    {
        pagerender::PageRenderSession geometry(db);
        wide = geometry.PrintWidth(false);
        high = geometry.PrintHeight(false);
    }
    ASSERT_GT(wide, high);
    EXPECT_EQ(img.width(), 640);
    EXPECT_EQ(img.height(), int(std::nearbyint(640 * high / wide)));

    const QString pdf = out.path() + QStringLiteral("/page2.pdf");
    const Run p =
        Tool({db, QString::number(Fixture().AlbumID), QStringLiteral("2"), QStringLiteral("printer"), pdf});
    ASSERT_EQ(p.exitCode, 0) << p.err.toStdString();
    QString title;
    EXPECT_EQ(pagerender::PdfPageCount(pdf, &title), 1);
    EXPECT_EQ(title.toStdString(), "TYPage 2");

    EXPECT_EQ(FileHash(db), before) << "the database file changed";
    EXPECT_EQ(QFileInfo(db).lastModified(), modified);
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-wal")));
}

TEST_F(PageRenderToolTest, RefusesBadArgumentsWithAMessage) {
    const QString db = Fixture().DatabasePath;
    const QString album = QString::number(Fixture().AlbumID);
    const QString png = out.path() + QStringLiteral("/x.png");
    struct Case {
        QStringList args;
        const char* says;
    };
    const std::vector<Case> cases{
        {{}, "usage"},
        {{db, album, QStringLiteral("1"), QStringLiteral("poster"), png}, "unknown target"},
        {{db, album, QStringLiteral("1"), QStringLiteral("canvas")}, "expected 5 arguments"},
        {{db, QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("canvas"), png},
         "ALBUM_ID is not a number"},
        {{db, QStringLiteral("999"), QStringLiteral("1"), QStringLiteral("canvas"), png},
         "album 999 is not in the database"},
        {{db, album, QStringLiteral("4"), QStringLiteral("canvas"), png}, "has no page 4"},
        {{db, album, QStringLiteral("0"), QStringLiteral("canvas"), png}, "has no page 0"},
        {{out.path() + QStringLiteral("/none.mdb"), album, QStringLiteral("1"), QStringLiteral("canvas"),
          png},
         "database file not found"},
        {{db, album, QStringLiteral("1"), QStringLiteral("file"), png, QStringLiteral("--width"),
          QStringLiteral("0")},
         "--width needs"},
        {{db, album, QStringLiteral("1"), QStringLiteral("canvas"), png, QStringLiteral("--scale"),
          QStringLiteral("nan")},
         "--scale needs"},
        {{db, album, QStringLiteral("1"), QStringLiteral("preview"), png, QStringLiteral("--scale"),
          QStringLiteral("inf")},
         "--scale needs"},
        {{db, album, QStringLiteral("1"), QStringLiteral("file"), png, QStringLiteral("--width"),
          QStringLiteral("100000")},
         "Choose a smaller width"},
    };
    for (const Case& c : cases) {
        const Run r = Tool(c.args);
        EXPECT_NE(r.exitCode, 0) << c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(png));
    }
}

// ---- Scales and sizes the renderers must survive ----

namespace {

// One picture clip drawn alone on a white image at fx, fy pixels per twip.
QImage ClipAlone(clsImageClip& clip, double fx, double fy) {
    QImage img(int(std::ceil(13000 * fx)), int(std::ceil(17500 * fy)), QImage::Format_RGB32);
    img.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&img);
    clip.RenderToFile(dc.get(), fx, fy);
    dc.reset();
    return img;
}

}  // namespace

TEST_F(PageRenderTest, AClipAtUnequalScalesFillsItsBoxWithTheWholePicture) {
    // Page 1: a framed rectangle (z 1) and a grey oval (z 2). Each is drawn at equal scales and
    // again with the vertical scale changed; every row of the second must show the row of the
    // first at the same place of the picture box, never black or a cut-off picture.
    struct Case {
        int z;
        double sx, sy;  // the scales in crop widths per render width
    };
    const Case cases[] = {{1, 1, 2}, {1, 1.5, 3}, {1, 1, 0.5}, {1, 0.5, 1.5}, {2, 1, 2}, {2, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << c.z << " at " << c.sx << " x " << c.sy);
        clsImageClip* clip = Page(1).PageElementByZOrder(c.z)->ImageClip();
        ASSERT_NE(clip, nullptr);
        const double unit = clip->CropWidth() / clip->RenderWidth();
        const double fx = unit * c.sx, fy = unit * c.sy;
        // Compared a quarter of the even size, smoothed, so that thin lines of the picture that
        // fall between rows at one of the scales do not count.
        const QImage even = ClipAlone(*clip, fx, fx);
        const QSize small = even.size() / 4;
        const QImage a =
            ClipAlone(*clip, fx, fy).scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage b = even.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        int64_t drawn = 0, off = 0;
        for (int y = 0; y < small.height(); ++y)
            for (int x = 0; x < small.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (p == 0xFFFFFFFF && q == 0xFFFFFFFF) continue;
                ++drawn;
                const int worst = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                            std::abs(qBlue(p) - qBlue(q))});
                if (worst > 48) ++off;
            }
        ASSERT_GT(drawn, 500);
        EXPECT_LT(double(off) / double(drawn), 0.05) << off << " of " << drawn << " pixels differ";
    }
}

TEST_F(PageRenderTest, APageTooLargeForAPictureIsRefusedWithAMessageAndTheSaveGoesOn) {
    const QString path = outFolder.path() + QStringLiteral("/earlier.png");
    QImage earlier(7, 5, QImage::Format_RGB32);
    earlier.fill(Qt::red);
    ASSERT_TRUE(earlier.save(path, "PNG"));
    const QByteArray before = FileHash(path);
    // 20,000 pixels wide and more, on a portrait or a landscape page, is above the largest picture.
    const struct {
        int32_t ordinal, width;
    } cases[] = {{1, 100000}, {1, 20000}, {3, 100000}, {3, 30000}, {1, 2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.ordinal << " at " << c.width);
        messages.Clear();
        ASSERT_NO_THROW(session->RenderFile(Page(c.ordinal), path, c.width));
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Title.toStdString(), "Tessaly Error");
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
        EXPECT_TRUE(messages.Shown()[0].Text.contains(QStringLiteral("Choose a smaller width")))
            << messages.Shown()[0].Text.toStdString();
        EXPECT_EQ(FileHash(path), before) << "the earlier file was touched";
    }
    // The program goes on: the next save of a sensible size is written.
    messages.Clear();
    session->RenderFile(Page(1), path, 300);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(QImage(path).width(), 300);
}

TEST_F(PageRenderToolTest, SaysWhatIsWrongWithAFileThatIsNoAlbumDatabase) {
    ASSERT_TRUE(out.isValid()) << out.Problem();
    QFile whole(Fixture().DatabasePath);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString album = QString::number(Fixture().AlbumID);
    const QString png = out.path() + QStringLiteral("/x.png");
    const struct {
        const char* name;
        QByteArray content;
        const char* says;
    } cases[] = {
        {"empty.mdb", QByteArray(), "The file is empty"},
        {"text.mdb", QByteArray("Dear diary,\nno album here.\n"), "not a database or is damaged"},
        {"head.mdb", bytes.left(bytes.size() / 2), "damaged"},
        {"tail-cut.mdb", bytes.left(bytes.size() - 1000), "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = out.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        const Run r = Tool({path, album, QStringLiteral("1"), QStringLiteral("canvas"), png});
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(path)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.says))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("page_render: ProgramError"))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(png));
    }
}

TEST_F(PageRenderToolTest, RefusesToWriteOverItsOwnDatabase) {
    ASSERT_TRUE(out.isValid()) << out.Problem();
    const QString db = out.path() + QStringLiteral("/album.mdb");
    ASSERT_TRUE(QFile::copy(Fixture().DatabasePath, db));
    const QByteArray before = FileHash(db);
    const QString link = out.path() + QStringLiteral("/link.png");
    ASSERT_TRUE(QFile::link(db, link));
    const QString hard = out.path() + QStringLiteral("/hard.png");
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(hard).constData()), 0);
    const QString album = QString::number(Fixture().AlbumID);
    for (const QString& target :
         {QStringLiteral("canvas"), QStringLiteral("file"), QStringLiteral("printer")})
        for (const QString& output : {db, link, hard, out.path() + QStringLiteral("/./album.mdb")}) {
            SCOPED_TRACE((target + QLatin1Char(' ') + output).toStdString());
            const Run r = Tool({db, album, QStringLiteral("1"), target, output});
            EXPECT_NE(r.exitCode, 0);
            EXPECT_TRUE(r.err.contains(QStringLiteral("is the database itself"))) << r.err.toStdString();
            EXPECT_EQ(FileHash(db), before) << "the database was overwritten";
        }
}

TEST_F(PageRenderToolTest, DrawsTheStateADatabaseHeldOpenElsewhereHasInItsLog) {
    // A session holds its copy of the fixture open, as the program holds its database, and
    // changes page 2's own background to red: the change is in the copy's log, not yet in the
    // file. The tool, given that copy, must draw the red page.
    QString error;
    pagerender::PageRenderSession held(Fixture().DatabasePath);
    ASSERT_TRUE(held.LoadAlbum(Fixture().AlbumID, error)) << error.toStdString();
    clsPage* page = held.Page(2, error);
    ASSERT_NE(page, nullptr);
    tblPage::tblPageGoToID(page->ID());
    tblPage::tblPagePutBgRed(255);
    tblPage::tblPagePutBgGreen(0);
    tblPage::tblPagePutBgBlue(0);
    ASSERT_TRUE(QFileInfo(held.CopyPath() + QStringLiteral("-wal")).size() > 0);

    const QString png = out.path() + QStringLiteral("/page2.png");
    const Run r = Tool({held.CopyPath(), QString::number(Fixture().AlbumID), QStringLiteral("2"),
                        QStringLiteral("file"), png, QStringLiteral("--width"), QStringLiteral("200")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(QColor(img.pixel(img.width() - 1, img.height() - 1)).name().toStdString(), "#ff0000");
}

// ---- The printer: margins by orientation, jobs that cannot start or fail part-way ----

namespace {

// The smallest rectangle holding every pixel that is not white.
QRect Drawn(const QImage& img) {
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != 0xFFFFFFFF) r |= QRect(x, y, 1, 1);
    return r;
}

}  // namespace

TEST_F(PageRenderTest, ALandscapePageMeasuresFromTheTurnedPapersMarginsOnAPrinterWithUnequalOnes) {
    // A4 in inches, as a printer with unequal unprintable strips reports it in portrait: 0.1 inch
    // at the left, 0.4 at the top. Turned to landscape, the top strip becomes the left one and the
    // left strip the top one. The same clip drawn with and without the strips moves by them.
    const double paperW = 8.27, paperH = 11.69, left = 0.1, top = 0.4;
    const auto geometry = [&](double l, double t) {
        Printer::PrinterInfo().StorePrinterInfo(paperW, paperH, paperW - 2 * l, paperH - 2 * t, l, t, 600,
                                                600);
    };
    const struct {
        int32_t ordinal;  // page 1 portrait, page 3 landscape
        double leftTwips, topTwips;
    } cases[] = {{1, left * 1440, top * 1440}, {3, top * 1440, left * 1440}};
    const double f = 0.05;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ordinal);
        clsImageClip* clip = Page(c.ordinal).PageElementByZOrder(2)->ImageClip();
        ASSERT_NE(clip, nullptr);
        geometry(0, 0);
        const QRect without = Drawn(ClipAlone(*clip, f, f));
        geometry(left, top);
        const QRect with = Drawn(ClipAlone(*clip, f, f));
        ASSERT_FALSE(without.isEmpty());
        EXPECT_NEAR(without.left() - with.left(), c.leftTwips * f, 1.0);
        EXPECT_NEAR(without.top() - with.top(), c.topTwips * f, 1.0);
        EXPECT_EQ(with.size(), without.size());
        EXPECT_DOUBLE_EQ(Printer::PrinterInfo().LeftMargin(c.ordinal == 1), c.leftTwips);
        EXPECT_DOUBLE_EQ(Printer::PrinterInfo().TopMargin(c.ordinal == 1), c.topTwips);
    }
}

// A disk on which every name of the PDF printer's files is taken at the moment a page's file goes
// to take it (other programs keep making files of those names).
int EveryNameTaken(const char*, const char*) {
    errno = EEXIST;
    return -1;
}

TEST_F(PageRenderTest, AJobWhosePageCannotStartIsAbandonedAndTheNextJobPrints) {
    // The PDF printer names its file after the job; where no name can be taken, the job starts but
    // its page cannot be saved.
    for (bool virtualPrint : {false, true}) {
        SCOPED_TRACE(virtualPrint ? "virtual" : "normal");
        const common::NameCalls saved = common::nameCalls;
        common::nameCalls.renameNoReplace = EveryNameTaken;
        session->SetVirtualPrint(virtualPrint);
        QStringList made;
        EXPECT_FALSE(session->RenderPrinter(Page(1), made));
        common::nameCalls = saved;
        EXPECT_TRUE(messages.Shown().empty()) << "the print loop gives the message";
        // The abandoned job holds nothing: the next one starts and prints its one page.
        EXPECT_TRUE(session->RenderPrinter(Page(1), made));
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(pagerender::PdfPageCount(made.front()), 1);
        ASSERT_TRUE(QFile::remove(made.front()));
    }
}

TEST_F(PageRenderTest, AnErrorWhileAnElementIsPrintedEndsTheJobBeforeTheReport) {
    session->SetVirtualPrint(false);
    // The second element's progress text fails.
    struct FailingRun : document::PrintRun {
        void SetPrintStatus(const QString& text) override {
            if (text.startsWith(QStringLiteral("Rendering ")) &&
                text != QStringLiteral("Rendering page background") && ++statuses == 2)
                throw ProgramError(5, QStringLiteral("Invalid procedure call or argument"),
                                   QStringLiteral("Status"));
        }
        int statuses = 0;
    } failing;
    std::optional<core::ScopedInstall<document::PrintRun>> failingInstalled;
    failingInstalled.emplace(document::PrintSeat(), failing);
    QStringList made;
    EXPECT_THROW(session->RenderPrinter(Page(1), made), ui::ProcessEnded);
    const QStringList pdfs = QDir(session->PdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    EXPECT_TRUE(pdfs.isEmpty()) << "the job was ended and the unfinished page kept no file: "
                                << pdfs.join(QLatin1Char(' ')).toStdString();
    QFile log(ui::ProgramFolder() + QStringLiteral("/TYError.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(log.readAll()).contains(QStringLiteral("Invalid procedure call or argument")));
    log.close();
    QFile::remove(log.fileName());

    // The printer is free again for the next page.
    Globals::Reset();
    modCallStack::ResetCallStack();
    failingInstalled.reset();
    EXPECT_TRUE(session->RenderPrinter(Page(2), made));
    EXPECT_EQ(made.size(), 1);
}

TEST_F(PageRenderTest, APageSavedAFewPixelsWideIsWrittenThoughItsPicturesShrinkToNothing) {
    // At 1 pixel wide every picture of the fixture is narrower than a pixel.
    for (int32_t ordinal : {1, 2, 3})
        for (int32_t width : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << "page " << ordinal << " at " << width);
            QImage img;
            ASSERT_NO_THROW(img = FileImage(Page(ordinal), width));
            EXPECT_EQ(img.width(), width);
            EXPECT_GE(img.height(), 1);
        }
    EXPECT_TRUE(messages.Shown().empty());
}
