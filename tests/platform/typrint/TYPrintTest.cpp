// The printer library against its always-present PDF printer, and printer device contexts
// against a PDF writer with made-up unprintable margins.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <optional>
#include <string>

#include "CharacterSamples.h"
#include "FileModes.h"
#include "TakenEntries.h"
#include "platform/gdi/GdiPrinter.h"
#include "platform/typrint/PdfCheck.h"
#include "platform/typrint/TYPrint.h"

namespace {

const QString Pdf = QString::fromLatin1(typrint::PdfPrinterName);

int Dots(double points, int dpi) { return int(std::lrint(points / 72.0 * dpi)); }

QString ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class TYPrintTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(out.isValid());
        typrint::SetPdfOutputFolder(out.path());
    }
    void TearDown() override {
        typrint::TYReleasePrinter();
        typrint::SetPdfOutputFolder(QString());
    }
    int Caps(int index) { return gdi::GetDeviceCaps(typrint::TYPrinterDC(), index); }

    QTemporaryDir out;
};

TEST_F(TYPrintTest, ThePdfPrinterIsAlwaysThereAndADefaultExists) {
    const auto printers = typrint::Printers();
    ASSERT_FALSE(printers.empty());
    EXPECT_EQ(printers.back().DeviceName, Pdf);
    EXPECT_EQ(printers.back().DriverName, QString::fromLatin1(typrint::PdfDriverName));
    int defaults = 0;
    for (const auto& p : printers) defaults += p.IsDefault ? 1 : 0;
    EXPECT_EQ(defaults, 1);
    EXPECT_FALSE(typrint::DefaultPrinterName().isEmpty());
}

TEST_F(TYPrintTest, AMissingPrinterIsNotReadiedAndGivesNoDeviceContext) {
    for (const QString& name : {QStringLiteral("No Such Printer 42"), QString()}) {
        EXPECT_EQ(typrint::TYReadyPrinter(nullptr, name, QStringLiteral("x"), QString()), 0)
            << name.toStdString();
        EXPECT_EQ(typrint::TYPrinterDC(), nullptr);
    }
    EXPECT_EQ(typrint::TYSetupDialog(), 0);
    EXPECT_EQ(typrint::TYReleasePrinter(), 1);  // harmless without a printer
    typrint::TYSetLandscape();                  // and so are these
    typrint::TYDefaultSettings();
}

TEST_F(TYPrintTest, ThePdfPrinterAnswersItsGeometryInBothOrientations) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    ASSERT_NE(typrint::TYPrinterDC(), nullptr);
    EXPECT_TRUE(gdi::IsPrinterDC(typrint::TYPrinterDC()));
    const QPrinter* printer = typrint::ReadiedPrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(printer->fullPage());

    const int dpi = Caps(gdi::LOGPIXELSX);
    EXPECT_EQ(dpi, 300);  // the PDF printer's stated resolution, not Qt's 1200 of HighResolution
    EXPECT_EQ(typrint::ReadiedPrinter()->resolution(), dpi);
    EXPECT_EQ(Caps(gdi::LOGPIXELSY), dpi);
    EXPECT_EQ(typrint::TYPrinterDC()->dpiX, dpi);
    const QSizeF pt = printer->pageLayout().pageSize().size(QPageSize::Point);
    EXPECT_EQ(Caps(gdi::PHYSICALWIDTH), Dots(pt.width(), dpi));
    EXPECT_EQ(Caps(gdi::PHYSICALHEIGHT), Dots(pt.height(), dpi));
    EXPECT_LT(Caps(gdi::PHYSICALWIDTH), Caps(gdi::PHYSICALHEIGHT));
    // A PDF file can be printed to its edges.
    EXPECT_EQ(Caps(gdi::PHYSICALOFFSETX), 0);
    EXPECT_EQ(Caps(gdi::PHYSICALOFFSETY), 0);
    EXPECT_EQ(Caps(gdi::HORZRES), Caps(gdi::PHYSICALWIDTH));
    EXPECT_EQ(Caps(gdi::VERTRES), Caps(gdi::PHYSICALHEIGHT));

    const int w = Caps(gdi::PHYSICALWIDTH), h = Caps(gdi::PHYSICALHEIGHT);
    typrint::TYSetLandscape();
    EXPECT_EQ(Caps(gdi::PHYSICALWIDTH), h);
    EXPECT_EQ(Caps(gdi::PHYSICALHEIGHT), w);
    EXPECT_EQ(Caps(gdi::HORZRES), h);
    EXPECT_EQ(Caps(gdi::VERTRES), w);
    typrint::TYSetPortrait();
    EXPECT_EQ(Caps(gdi::PHYSICALWIDTH), w);
}

TEST_F(TYPrintTest, APdfFileNamedAfterALongJobNameKeepsWholeCharacters) {
    // The file's name keeps the job name's first 100 units; a character that the cut falls
    // inside is left out whole.
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    gdi::HDC dc = typrint::TYPrinterDC();
    for (const samples::Character& wide : samples::WideCharacters())
        for (qsizetype inside = 1; inside < wide.text.size(); ++inside) {
            const QString head = QString::number(inside) + QString(100 - inside - 1, QLatin1Char('a'));
            ASSERT_GT(
                gdi::StartDoc(dc, gdi::DOCINFO{12, head + wide.text + QStringLiteral("tail"), QString()}), 0);
            ASSERT_GT(gdi::StartPage(dc), 0);
            EXPECT_GT(gdi::EndPage(dc), 0);
            EXPECT_GT(gdi::EndDoc(dc), 0);
            EXPECT_EQ(QFileInfo(typrint::LastPdfFile()).completeBaseName().section(QLatin1Char(' '), 0, 0),
                      head)
                << wide.what << ", cut after unit " << inside;
        }
}

TEST_F(TYPrintTest, AJobOnThePdfPrinterWritesTheInkDrawnInANewFileEachTime) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    typrint::TYSetLandscape();
    gdi::HDC dc = typrint::TYPrinterDC();
    const int dpi = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX);
    for (int job = 0; job < 2; ++job) {
        ASSERT_GT(gdi::StartDoc(dc, gdi::DOCINFO{12, QStringLiteral("Album: Page/1"), QString()}), 0);
        ASSERT_GT(gdi::StartPage(dc), 0);
        // A black square one inch wide, one inch from the left and two from the top.
        auto brush = gdi::CreateSolidBrush(gdi::RGB(0, 0, 0));
        EXPECT_TRUE(gdi::FillRect(dc, gdi::RECT{dpi, 2 * dpi, 2 * dpi, 3 * dpi}, brush));
        EXPECT_GT(gdi::EndPage(dc), 0);
        EXPECT_GT(gdi::EndDoc(dc), 0);
    }
    const QString second = typrint::LastPdfFile();
    const QString first = out.path() + QStringLiteral("/Album_ Page_1.pdf");
    EXPECT_EQ(second, out.path() + QStringLiteral("/Album_ Page_1 (2).pdf"));
    ASSERT_TRUE(QFileInfo::exists(first));
    for (const QString& file : {first, second}) {
        const QImage page = RenderPdfPage(file);
        ASSERT_FALSE(page.isNull()) << file.toStdString();
        EXPECT_GT(page.width(), page.height());  // landscape
        // At 50 dots per inch the square covers x 50..100, y 100..150.
        EXPECT_GT(DarkPixels(page, QRect(55, 105, 40, 40)), 40 * 40 * 95 / 100);
        EXPECT_EQ(DarkPixels(page, QRect(0, 0, 45, page.height())), 0);
        EXPECT_EQ(DarkPixels(page, QRect(105, 0, page.width() - 105, page.height())), 0);
        EXPECT_EQ(DarkPixels(page, QRect(0, 0, page.width(), 95)), 0);
    }
}

// A job told to write over a file replaces it with the page, which keeps the replaced file's
// permissions whatever the umask: a user's private page stays private.
TEST_F(TYPrintTest, APageThatReplacesAFileKeepsItsPermissions) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    gdi::HDC dc = typrint::TYPrinterDC();
    const QString page = out.path() + QStringLiteral("/TYPage 1.pdf");
    for (const mode_t mask : testsupport::kUmasks) {
        const testsupport::ScopedUmask umask(mask);
        for (const mode_t mode : testsupport::kReplacedModes) {
            SCOPED_TRACE(testsupport::ModeCase(mask, mode));
            {
                QFile earlier(page);
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
                earlier.write("the page before");
            }
            ASSERT_EQ(::chmod(QFile::encodeName(page).constData(), mode), 0);
            ASSERT_GT(gdi::StartDoc(dc, gdi::DOCINFO{12, QStringLiteral("TYPage 1"), page}), 0);
            ASSERT_GT(gdi::StartPage(dc), 0);
            EXPECT_GT(gdi::EndPage(dc), 0);
            EXPECT_GT(gdi::EndDoc(dc), 0) << typrint::LastJobError().toStdString();
            EXPECT_TRUE(ReadAll(page).startsWith(QStringLiteral("%PDF")));
            EXPECT_EQ(testsupport::ModeOf(page), mode);
        }
    }
}

// A page's file takes the next free name past whatever has its name, before the job begins or at
// the moment the page goes to take it: a file, a folder, a link to a file or to nothing (a file on
// a disk no longer mounted). What had the name stays as it was, a link a link to the same file.
TEST_F(TYPrintTest, APagesFileTakesTheNextNamePastAnyEntry) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    gdi::HDC dc = typrint::TYPrinterDC();
    const QString first = out.path() + QStringLiteral("/TYPage 5.pdf");
    const QString second = out.path() + QStringLiteral("/TYPage 5 (2).pdf");
    for (const bool meanwhile : {false, true}) {
        for (const auto& entry : testsupport::kTakenEntries) {
            SCOPED_TRACE(std::string(entry.what) +
                         (meanwhile ? " made while the page is written" : " there"));
            if (!meanwhile) {
                ASSERT_EQ(testsupport::PlantEntry(entry.kind, first), "");
            }
            ASSERT_GT(gdi::StartDoc(dc, gdi::DOCINFO{12, QStringLiteral("TYPage 5"), QString()}), 0);
            ASSERT_GT(gdi::StartPage(dc), 0);
            {
                std::optional<testsupport::PlantAtTheName> other;
                if (meanwhile) other.emplace(entry.kind, QStringLiteral("TYPage 5"));
                EXPECT_GT(gdi::EndPage(dc), 0);
                EXPECT_GT(gdi::EndDoc(dc), 0) << typrint::LastJobError().toStdString();
                EXPECT_TRUE(!other || other->Planted());
            }
            EXPECT_EQ(typrint::LastPdfFile(), second);
            EXPECT_TRUE(ReadAll(second).startsWith(QStringLiteral("%PDF")));
            EXPECT_EQ(testsupport::EntryChange(entry.kind, first), "");
            testsupport::RemoveEntry(first);
            QFile::remove(second);
            EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }
}

// A page whose file another program removed while it was written is not saved, and the job's end
// says why in the words the print's notice shows.
TEST_F(TYPrintTest, APageWhoseFileAnotherProgramRemovedSaysSo) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    gdi::HDC dc = typrint::TYPrinterDC();
    ASSERT_GT(gdi::StartDoc(dc, gdi::DOCINFO{12, QStringLiteral("TYPage 5"), QString()}), 0);
    ASSERT_GT(gdi::StartPage(dc), 0);
    const QStringList writing =
        QDir(out.path()).entryList({QStringLiteral(".TYPage 5.pdf.~TYwrite-*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(writing.size(), 1);
    ASSERT_TRUE(QFile::remove(out.path() + QLatin1Char('/') + writing.front()));
    EXPECT_GT(gdi::EndPage(dc), 0);
    EXPECT_EQ(gdi::EndDoc(dc), gdi::SP_ERROR);
    EXPECT_EQ(typrint::LastJobError(),
              QStringLiteral("another program removed the file while it was being written"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

TEST_F(TYPrintTest, JobAndPageCallsOutOfOrderFail) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    gdi::HDC dc = typrint::TYPrinterDC();
    EXPECT_EQ(gdi::StartPage(dc), gdi::SP_ERROR);
    EXPECT_EQ(gdi::EndPage(dc), gdi::SP_ERROR);
    EXPECT_EQ(gdi::EndDoc(dc), gdi::SP_ERROR);
    ASSERT_GT(gdi::StartDoc(dc, gdi::DOCINFO{12, QStringLiteral("t"), QString()}), 0);
    EXPECT_EQ(gdi::StartDoc(dc, gdi::DOCINFO{12, QStringLiteral("t"), QString()}), gdi::SP_ERROR);
    ASSERT_GT(gdi::StartPage(dc), 0);
    EXPECT_EQ(gdi::StartPage(dc), gdi::SP_ERROR);
    EXPECT_GT(gdi::EndDoc(dc), 0);  // ends the open page too
    // Job calls on a DC that is not a printer's.
    QImage img(4, 4, QImage::Format_RGB32);
    auto imageDc = gdi::DeviceContext::ForImage(&img);
    EXPECT_EQ(gdi::StartDoc(imageDc.get(), gdi::DOCINFO{}), gdi::SP_ERROR);
    EXPECT_FALSE(gdi::IsPrinterDC(imageDc.get()));
}

// An output folder whose path is a file, or runs through one: the job does not start, and the
// library says which folder it could not make and why.
TEST_F(TYPrintTest, AJobThatCannotWriteItsFileDoesNotStartItsPage) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    QFile blocker(out.path() + QStringLiteral("/Documents"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        QString folder;
        QString why;
    } cases[] = {
        {blocker.fileName(), QStringLiteral("a file of that name is already there")},
        {blocker.fileName() + QStringLiteral("/sub"),
         QStringLiteral("a part of the folder's path is not a folder")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        typrint::SetPdfOutputFolder(c.folder);
        EXPECT_EQ(gdi::StartDoc(typrint::TYPrinterDC(), gdi::DOCINFO{12, QStringLiteral("t"), QString()}),
                  gdi::SP_ERROR);
        const QString told = QStringLiteral("cannot make the folder '") + c.folder + QStringLiteral("' (") +
                             c.why + QLatin1Char(')');
        EXPECT_EQ(typrint::LastJobError().toStdString(), told.toStdString());
    }
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Documents")});
}

TEST_F(TYPrintTest, TheSettingsFileKeepsThePaperFromOneReadyToTheNext) {
    const QString path = out.path() + QStringLiteral("/TYP_Print_to_PDF.dat");
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), path), 0);
    ASSERT_TRUE(QFileInfo::exists(path));  // a fresh file for a printer without one
    const QPageSize::PageSizeId original = typrint::ReadiedPrinter()->pageLayout().pageSize().id();
    const QPageSize::PageSizeId other = original == QPageSize::Letter ? QPageSize::A4 : QPageSize::Letter;

    {
        typrint::ScriptedSetupDialog dialog;
        dialog.QueueAnswer(2, [&](QPrinter& p) { (void)p; });
        const QString before = ReadAll(path);
        EXPECT_EQ(typrint::TYSetupDialog(), 2);
        EXPECT_EQ(ReadAll(path), before);
        dialog.QueueAnswer(1, [&](QPrinter& p) { p.setPageSize(QPageSize(other)); });
        EXPECT_EQ(typrint::TYSetupDialog(), 1);
        EXPECT_EQ(dialog.Shown(), 2);
    }
    typrint::TYReleasePrinter();
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), path), 0);
    EXPECT_EQ(typrint::ReadiedPrinter()->pageLayout().pageSize().id(), other);
    EXPECT_EQ(typrint::ReadiedPrinter()->pageLayout().orientation(), QPageLayout::Portrait);

    // Restoring the defaults brings the printer's own paper back, in the file too.
    typrint::TYDefaultSettings();
    EXPECT_EQ(typrint::ReadiedPrinter()->pageLayout().pageSize().id(), original);
    typrint::TYReleasePrinter();
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), path), 0);
    EXPECT_EQ(typrint::ReadiedPrinter()->pageLayout().pageSize().id(), original);
}

TEST_F(TYPrintTest, ASettingsFileItCannotReadRefusesTheReady) {
    const QString path = out.path() + QStringLiteral("/TYP_bad.dat");
    const QStringList bad = {
        QStringLiteral("garbage"),
        QStringLiteral("TYPrint settings 1\nPageSize=abc\n"),
        QStringLiteral("TYPrint settings 1\nPageSize=5\nUnknown=1\nColorMode=1\nDuplex=0\n"),
        QStringLiteral("TYPrint settings 1\nPageSize=9999\nColorMode=1\nDuplex=0\n"),
        QStringLiteral("TYPrint settings 1\nPageSize=%1\nPageWidthPt=0\nPageHeightPt=5\n"
                       "ColorMode=1\nDuplex=0\n")
            .arg(int(QPageSize::Custom)),
        QString()};
    for (const QString& content : bad) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content.toUtf8());
        f.close();
        EXPECT_EQ(typrint::TYReadyPrinter(nullptr, Pdf, QString(), path), 0) << content.toStdString();
        EXPECT_EQ(typrint::TYPrinterDC(), nullptr);
        EXPECT_TRUE(QFileInfo::exists(path));  // the library never deletes it: the caller does
    }
}

// A device with unprintable strips: a PDF writer at 600 dots per inch on A4, 0.5 inch at the
// left and 0.25 inch at the top, 0.75 inch at the right and 1 inch at the bottom.
class MarginDevice final : public gdi::PrintDevice {
public:
    explicit MarginDevice(QString file) : file_(std::move(file)) {}
    gdi::PrinterGeometry Geometry() const override {
        gdi::PrinterGeometry g;
        g.dpiX = g.dpiY = 600;
        g.paperWidth = Dots(595.0, 600);  // A4 in points: 595 x 842
        g.paperHeight = Dots(842.0, 600);
        g.offsetX = 300;
        g.offsetY = 150;
        g.printableWidth = g.paperWidth - 300 - 450;
        g.printableHeight = g.paperHeight - 150 - 600;
        return g;
    }
    QPagedPaintDevice* BeginJob(const QString& docName, const QString&) override {
        writer_ = std::make_unique<QPdfWriter>(file_);
        writer_->setResolution(600);
        writer_->setPageLayout(QPageLayout(QPageSize(QSizeF(595, 842), QPageSize::Point),
                                           QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
        writer_->setTitle(docName);
        return writer_.get();
    }
    bool EndJob(bool deliver) override {
        ++ended;
        return deliver;
    }
    int ended = 0;

private:
    QString file_;
    std::unique_ptr<QPdfWriter> writer_;
};

TEST_F(TYPrintTest, APrinterDCDrawsFromThePrintableAreasCornerAndAnswersTheDevicesGeometry) {
    const QString file = out.path() + QStringLiteral("/margins.pdf");
    MarginDevice device(file);
    auto dc = gdi::CreatePrinterDC(device);
    EXPECT_EQ(dc->dpiX, 600);
    EXPECT_EQ(gdi::GetDeviceCaps(dc.get(), gdi::PHYSICALOFFSETX), 300);
    EXPECT_EQ(gdi::GetDeviceCaps(dc.get(), gdi::PHYSICALOFFSETY), 150);
    EXPECT_EQ(gdi::GetDeviceCaps(dc.get(), gdi::HORZRES), device.Geometry().printableWidth);
    EXPECT_EQ(gdi::GetDeviceCaps(dc.get(), gdi::VERTRES), device.Geometry().printableHeight);
    EXPECT_EQ(gdi::GetDeviceCaps(dc.get(), gdi::PHYSICALWIDTH), device.Geometry().paperWidth);

    // Drawing before a page starts goes nowhere and does no harm.
    auto brush = gdi::CreateSolidBrush(gdi::RGB(0, 0, 0));
    EXPECT_TRUE(gdi::FillRect(dc.get(), gdi::RECT{0, 0, 600, 600}, brush));
    ASSERT_GT(gdi::StartDoc(dc.get(), gdi::DOCINFO{12, QStringLiteral("m"), QString()}), 0);
    ASSERT_GT(gdi::StartPage(dc.get()), 0);
    // One inch square at the printable area's corner: on the paper from (0.5, 0.25) inch.
    EXPECT_TRUE(gdi::FillRect(dc.get(), gdi::RECT{0, 0, 600, 600}, brush));
    EXPECT_GT(gdi::EndPage(dc.get()), 0);
    EXPECT_GT(gdi::EndDoc(dc.get()), 0);
    EXPECT_EQ(device.ended, 1);

    const QImage page = RenderPdfPage(file);  // 50 dots per inch
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(DarkPixels(page, QRect(28, 16, 44, 44)), 44 * 44 * 95 / 100);  // x 25..75, y 12.5..62.5
    EXPECT_EQ(DarkPixels(page, QRect(0, 0, 23, page.height())), 0);          // left of it
    EXPECT_EQ(DarkPixels(page, QRect(0, 0, page.width(), 10)), 0);           // above it
    EXPECT_EQ(DarkPixels(page, QRect(78, 0, page.width() - 78, page.height())), 0);
}

}  // namespace

namespace {

TEST_F(TYPrintTest, TheRealSetupDialogShowsOverTheParentAndClosingItCancels) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    QWidget* shown = nullptr;
    QTimer::singleShot(0, [&] {
        shown = QApplication::activeModalWidget();
        if (auto* d = qobject_cast<QDialog*>(shown)) d->reject();
    });
    EXPECT_EQ(typrint::TYSetupDialog(), 2);
    EXPECT_NE(shown, nullptr);
}

}  // namespace

namespace {

TEST_F(TYPrintTest, TextAndPicturesReachThePrintedPage) {
    ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
    gdi::HDC dc = typrint::TYPrinterDC();
    ASSERT_GT(gdi::StartDoc(dc, gdi::DOCINFO{12, QStringLiteral("ink"), QString()}), 0);
    ASSERT_GT(gdi::StartPage(dc), 0);
    const int dpi = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX);
    // A line of capitals 72 points high, one inch from the left and from the top.
    gdi::LogFont lf;
    lf.lfHeight = -dpi;
    lf.lfFaceName = QStringLiteral("Arial");
    gdi::HFONT font = gdi::CreateFontIndirect(lf);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, font);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    EXPECT_TRUE(gdi::TextOut(dc, dpi, dpi, QStringLiteral("HHHH")));
    gdi::SelectObject(dc, old);
    // A red picture from a memory bitmap, stretched to one inch square two inches further down.
    auto mem = gdi::CreateCompatibleDC(nullptr);
    gdi::HBITMAP bmp = gdi::CreateDIBSection(nullptr, 8, 8);
    bmp->image.fill(QColor(255, 0, 0));
    gdi::SelectObject(mem.get(), bmp);
    EXPECT_TRUE(gdi::StretchBlt(dc, dpi, 3 * dpi, dpi, dpi, mem.get(), 0, 0, 8, 8, gdi::SRCCOPY));
    gdi::EndPage(dc);
    gdi::EndDoc(dc);

    const QImage page = RenderPdfPage(typrint::LastPdfFile());
    ASSERT_FALSE(page.isNull());
    // Text: ink between x 50 and about 230, y 50 to 100; none above or left of it.
    EXPECT_GT(DarkPixels(page, QRect(50, 50, 200, 50)), 500);
    EXPECT_EQ(DarkPixels(page, QRect(0, 0, 48, 140)), 0);
    EXPECT_EQ(DarkPixels(page, QRect(0, 0, page.width(), 48)), 0);
    // Picture: red at x 50..100, y 150..200.
    const QRgb c = page.pixel(75, 175);
    EXPECT_GT(qRed(c), 200);
    EXPECT_LT(qGreen(c), 60);
    EXPECT_LT(qBlue(c), 60);
    EXPECT_EQ(page.pixel(75, 215), qRgb(255, 255, 255));
}

// The PDF's pictures as pdfimages lists them: width x height of each, in order.
QStringList PdfPictureSizes(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {QStringLiteral("pdfimages failed")};
    QStringList sizes;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() > 4 && f[2] == QLatin1String("image")) sizes << f[3] + QLatin1Char('x') + f[4];
    }
    return sizes;
}

TEST_F(TYPrintTest, APictureGoesIntoThePdfOnceAtItsOwnSizeAndOnlyThePartAskedFor) {
    // A 16 x 8 bitmap, red on the left half and blue on the right, stretched to an inch square.
    struct Case {
        const char* name;
        int sx, sw;
        QRgb ink;
        const char* pictureSize;
    };
    const Case cases[] = {
        {"the whole bitmap", 0, 16, 0, "16x8"},
        {"its left half", 0, 8, qRgb(255, 0, 0), "8x8"},
        {"its right half", 8, 8, qRgb(0, 0, 255), "8x8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(typrint::TYReadyPrinter(nullptr, Pdf, QString(), QString()), 0);
        gdi::HDC dc = typrint::TYPrinterDC();
        ASSERT_GT(gdi::StartDoc(dc, gdi::DOCINFO{12, QString::fromLatin1(c.name), QString()}), 0);
        ASSERT_GT(gdi::StartPage(dc), 0);
        const int dpi = gdi::GetDeviceCaps(dc, gdi::LOGPIXELSX);
        auto mem = gdi::CreateCompatibleDC(nullptr);
        gdi::HBITMAP bmp = gdi::CreateDIBSection(nullptr, 16, 8);
        bmp->image.fill(QColor(255, 0, 0));
        for (int y = 0; y < 8; ++y)
            for (int x = 8; x < 16; ++x) bmp->image.setPixel(x, y, qRgb(0, 0, 255));
        gdi::SelectObject(mem.get(), bmp);
        EXPECT_TRUE(gdi::StretchBlt(dc, dpi, dpi, dpi, dpi, mem.get(), c.sx, 0, c.sw, 8, gdi::SRCCOPY));
        gdi::EndPage(dc);
        ASSERT_GT(gdi::EndDoc(dc), 0);
        // The bitmap it came from is untouched.
        EXPECT_EQ(bmp->image.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(bmp->image.pixel(15, 7), qRgb(0, 0, 255));

        EXPECT_EQ(PdfPictureSizes(typrint::LastPdfFile()), QStringList{QString::fromLatin1(c.pictureSize)});
        const QImage page = RenderPdfPage(typrint::LastPdfFile());
        ASSERT_FALSE(page.isNull());
        // The inch square lies at 50..100 pixels: its middle rows, left and right quarter.
        const QRgb left = page.pixel(58, 75), right = page.pixel(92, 75);
        const QRgb wantLeft = c.ink ? c.ink : qRgb(255, 0, 0), wantRight = c.ink ? c.ink : qRgb(0, 0, 255);
        for (const auto& [got, want] : {std::pair{left, wantLeft}, std::pair{right, wantRight}}) {
            EXPECT_NEAR(qRed(got), qRed(want), 40);
            EXPECT_NEAR(qGreen(got), qGreen(want), 40);
            EXPECT_NEAR(qBlue(got), qBlue(want), 40);
        }
        EXPECT_EQ(page.pixel(75, 110), qRgb(255, 255, 255));
    }
}

}  // namespace
