// The print loop: ranges and copies on the PDF printer and on a private print system's queues,
// the progress text, blank pages, cancel through the progress box, and jobs that fail.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "GoldenImage.h"
#include "platform/ui/ClickLabel.h"
#include "printing/PrintingFixture.h"
#include "src/controls/modUtilitiesText.h"
#include "support/DocumentStandIns.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

// pdfinfo's "Page size" line ("595.276 x 841.89 pts (A4)"), or "" when it cannot be read.
QString PdfPageSize(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QString();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Page size:"))) return line.mid(10).trimmed();
    return QString();
}

using printtest::PdfsIn;
using printtest::PdfText;

const QString kWarning = QStringLiteral(
    "A problem has been detected while printing.\r\n"
    "The current print job has been terminated.");

class PrintLoopTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        session->SetVirtualPrint(false);
    }
    int Warnings() const {
        int n = 0;
        for (const auto& m : messages.Shown())
            n += m.Title == QStringLiteral("Tessaly Warning") && m.Text == kWarning;
        return n;
    }
    void ExpectBoxClosed() {
        EXPECT_FALSE(controls::ProgressWindow().isVisible());
        EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
    }
};

TEST_F(PrintLoopTest, NoCopiesOrARangeThatEndsBeforeItStartsPrintsNothing) {
    struct Row {
        int32_t first, last, copies;
    };
    for (const Row& r : {Row{1, 3, 0}, Row{3, 1, 1}, Row{2, 2, -1}}) {
        modPrinting::DoPrint(r.first, r.last, r.copies);
        EXPECT_TRUE(PdfsIn(session->PdfFolder()).isEmpty()) << r.first << " " << r.last << " " << r.copies;
        ExpectBoxClosed();
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PrintLoopTest, TheProgressTextHoldsThePageLineAndTheRenderersStatus) {
    QStringList shown;
    modPrinting::DoPrint(2, 2, 1);
    EXPECT_EQ(modPrinting::PageLine(), QStringLiteral("Printing Page 2"));
    EXPECT_FALSE(modPrinting::StatusLine().isEmpty());
    EXPECT_EQ(controls::ProgressWindow().GetMessage(),
              QStringLiteral("Printing Page 2\r\n") + modPrinting::StatusLine() + QStringLiteral("\r\n"));
    modPrinting::SetPrintStatus(QStringLiteral("Rendering page background"));
    EXPECT_EQ(controls::ProgressWindow().GetMessage(),
              QStringLiteral("Printing Page 2\r\nRendering page background\r\n"));
    // The renderers reach the status line through the page services.
    document::Print().SetPrintStatus(QStringLiteral("Sending completed page to printer"));
    EXPECT_EQ(modPrinting::StatusLine(), QStringLiteral("Sending completed page to printer"));
    EXPECT_EQ(PdfsIn(session->PdfFolder()).size(), 1);
    ExpectBoxClosed();
}

TEST_F(PrintLoopTest, ABlankPageIsExplainedAndTheRunGoesOn) {
    document::CurrentAlbum->AddPageAtOrdinal(2);  // a new empty page 2: the old 2 and 3 move up
    modPrinting::DoPrint(1, 3, 1);
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(messages.Shown()[0].Text, QStringLiteral("Page 2 is blank. It will not be printed."));
    // The run's end names the two files the PDF printer saved.
    EXPECT_EQ(messages.Shown()[1].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(messages.Shown()[1].Text,
              QStringLiteral("The 2 pages were saved as PDF files in the folder\r\n'") +
                  session->PdfFolder() + QStringLiteral("'\r\n\r\nTYPage 1.pdf\r\nTYPage 3.pdf"));
    QStringList titles;
    for (const QString& pdf : PdfsIn(session->PdfFolder())) {
        QString title;
        EXPECT_EQ(pagerender::PdfPageCount(pdf, &title), 1);
        titles << title;
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("TYPage 1"), QStringLiteral("TYPage 3")}));
    EXPECT_FALSE(controls::OperationCancelled);
}

TEST_F(PrintLoopTest, ALongRunOfCopiesOnThePdfPrinterNamesEachFile) {
    // Copies 2 to 4 are saved as "TYPage 1 (2).pdf" and so on: no range of names holds just the
    // files saved.
    modPrinting::DoPrint(1, 3, 4);
    ASSERT_EQ(PdfsIn(session->PdfFolder()).size(), 12);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    QStringList names;  // in the order saved: the copies collated
    for (int copy = 1; copy <= 4; ++copy)
        for (int page = 1; page <= 3; ++page)
            names << (copy == 1 ? QStringLiteral("TYPage %1.pdf").arg(page)
                                : QStringLiteral("TYPage %1 (%2).pdf").arg(page).arg(copy));
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("The 12 pages were saved as PDF files in the folder\r\n'") +
                  session->PdfFolder() + QStringLiteral("'\r\n\r\n") + names.join(QStringLiteral("\r\n")));
    ExpectBoxClosed();
}

// The files a long run saved, among other files of the folder: the notice names them by their
// first and last file only when that range holds just the files saved.
TEST(SavedPdfFilesText, ALongRunIsARangeOnlyWhenTheRangeNamesExactlyTheFilesSaved) {
    const auto page = [](int n) { return QStringLiteral("TYPage %1.pdf").arg(n); };
    const auto pages = [&](int first, int last) {
        QStringList names;
        for (int n = first; n <= last; ++n) names << page(n);
        return names;
    };
    const auto with = [](QStringList names, int at, const char* name) {
        names[at] = QLatin1String(name);
        return names;
    };
    const struct {
        const char* why;
        QStringList others;  // the folder's files before the run
        QStringList saved;   // the run's, in the order saved
        QString range;       // "from ... to ..." as the notice says it; empty: each file named
    } cases[] = {
        {"all plain", {}, pages(1, 12), QStringLiteral("from TYPage 1.pdf\r\nto TYPage 12.pdf")},
        {"all plain, from page 4", {}, pages(4, 15), QStringLiteral("from TYPage 4.pdf\r\nto TYPage 15.pdf")},
        {"files outside a long range, and others",
         {page(3), page(16), QStringLiteral("TYPage 150.pdf"), QStringLiteral("TYPage.pdf"),
          QStringLiteral("Notes.pdf")},
         pages(4, 15),
         QStringLiteral("from TYPage 4.pdf\r\nto TYPage 15.pdf")},
        {"the user's file in the middle", {page(5)}, with(pages(1, 12), 4, "TYPage 5 (2).pdf"), QString()},
        {"the user's file first", {page(1)}, with(pages(1, 12), 0, "TYPage 1 (2).pdf"), QString()},
        {"the user's file last", {page(12)}, with(pages(1, 12), 11, "TYPage 12 (2).pdf"), QString()},
        {"an earlier run's copy inside the range",
         {QStringLiteral("TYPage 5 (2).pdf")},
         pages(1, 12),
         QString()},
        {"a page left out", {}, pages(1, 6) + pages(8, 13), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QStringList saved;
        for (const QString& name : c.others + c.saved) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4\n");
        }
        for (const QString& name : c.saved) saved << dir.filePath(name);
        const QString head =
            QStringLiteral("The %1 pages were saved as PDF files in the folder\r\n'").arg(saved.size()) +
            dir.path() + QStringLiteral("'\r\n\r\n");
        EXPECT_EQ(modPrinting::SavedPdfFilesText(saved),
                  head + (c.range.isEmpty() ? c.saved.join(QStringLiteral("\r\n")) : c.range));
    }
}

TEST_F(PrintLoopTest, AJobThatCannotBeWrittenStopsTheWholeRunWithOneWarning) {
    // The PDF printer's folder lies under a file: no job can be written.
    QTemporaryDir dir;
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    typrint::SetPdfOutputFolder(blocker.fileName() + QStringLiteral("/out"));
    modPrinting::DoPrint(1, 3, 2);
    EXPECT_EQ(Warnings(), 1);
    // The notice after the run says where it stopped and why.
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[1].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(messages.Shown()[1].Text,
              QStringLiteral("Printing stopped at page 1 because its PDF file could not be written (cannot "
                             "make the folder '") +
                  blocker.fileName() +
                  QStringLiteral("/out' (a part of the folder's path is not a folder)): nothing of pages 1 "
                                 "to 3 was saved."));
    EXPECT_TRUE(controls::OperationCancelled);
    ExpectBoxClosed();
    typrint::SetPdfOutputFolder(session->PdfFolder());
}

TEST_F(PrintLoopTest, TheCommonRoutinesReadThePictureSizeLimitsAndThePrintersFontCheck) {
    // A landscape picture starts at the initial size; a very narrow one at the smallest width.
    EXPECT_DOUBLE_EQ(modUtilities::FirstRenderWidth(100, 200), Printer::ImageSizer().InitialMajorTwips());
    EXPECT_DOUBLE_EQ(modUtilities::FirstRenderWidth(1000, 1), Printer::ImageSizer().MinWidthTwips());
    // The font dialog's choice comes back as the printer selects it: a face it has, a size on
    // its pixel grid.
    ui::FontChoice font{QStringLiteral("No Such Face 42"), 11, true, false};
    ASSERT_TRUE(modUtilities::PrintingSeat().Installed());
    modUtilities::PrintingSeat()->CheckFont(font);
    EXPECT_NE(font.Name, QStringLiteral("No Such Face 42"));
    EXPECT_FALSE(font.Name.isEmpty());
    EXPECT_NEAR(font.Size, 11, 0.5);
    EXPECT_TRUE(font.Bold);
}

// ---- On a private print system ----

class QueuePrintTest : public PrintLoopTest {
protected:
    void SetUp() override {
        PrintLoopTest::SetUp();
        if (!StartCups({QStringLiteral("Album"), QStringLiteral("Refusing")})) return;
        ASSERT_TRUE(cups->RejectJobs(QStringLiteral("Refusing")));
    }
    void Use(const QString& queue) {
        Settings::UniqueInfo->LetPrinterName(queue);
        modPrinting::InitPrinter();
        modPrinting::SelectUsablePrinter();
        ASSERT_EQ(Printer::TYPrinter().DeviceName(), queue);
    }
    QStringList JobTitles() {
        QStringList titles;
        for (const QString& pdf : cups->OutputFiles()) {
            QString title;
            EXPECT_EQ(pagerender::PdfPageCount(pdf, &title), 1) << pdf.toStdString();
            titles << title;
        }
        return titles;
    }
};

TEST_F(QueuePrintTest, ARangeInTwoCopiesGoesToTheQueueOneJobPerPageCollated) {
    Use(QStringLiteral("Album"));
    modPrinting::DoPrint(2, 3, 2);
    EXPECT_TRUE(messages.Shown().empty());
    ExpectBoxClosed();
    ASSERT_TRUE(cups->WaitUntilIdle());
    EXPECT_EQ(cups->CompletedJobs().size(), 4) << cups->CompletedJobs().join(QLatin1Char('\n')).toStdString();
    const QStringList files = cups->OutputFiles();
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(JobTitles(), (QStringList{QStringLiteral("TYPage 2"), QStringLiteral("TYPage 3"),
                                        QStringLiteral("TYPage 2"), QStringLiteral("TYPage 3")}));
    for (int i = 0; i < files.size(); ++i) {
        const int32_t ordinal = 2 + i % 2;
        SCOPED_TRACE(files[i].toStdString());
        // Page 2 is portrait, page 3 landscape, on the queue's A4 paper.
        const QString size = PdfPageSize(files[i]);
        EXPECT_TRUE(size.endsWith(QStringLiteral("(A4)"))) << size.toStdString();
        const QStringList wh = size.split(QLatin1Char(' '));
        ASSERT_GE(wh.size(), 3);
        EXPECT_EQ(wh[0].toDouble() < wh[2].toDouble(), Page(ordinal).IsPortrait()) << size.toStdString();
        // The page's text and its annotation block, which names the queue the page went to.
        const QString text = PdfText(files[i]);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 3").arg(ordinal))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Printer Name: Album"))) << text.toStdString();
        // The ink matches the page renderer's reference picture of the PDF printer, loosely: the
        // queue prints at its own resolution.
        const QImage printed = pagerender::PdfToImage(files[i], 40);
        const QImage reference(golden::ReferencePath(QStringLiteral("pages"),
                                                     QStringLiteral("page%1-printer-normal").arg(ordinal)));
        ASSERT_FALSE(reference.isNull());
        const golden::ImageDifference d = golden::CompareImages(printed, reference, 24);
        EXPECT_TRUE(d.SameSize) << printed.width() << "x" << printed.height();
        EXPECT_LT(d.OverFraction(), 0.02) << d.Over << " of " << d.Pixels;
    }
}

TEST_F(QueuePrintTest, AJobTheQueueRefusesIsReportedAsAFailure) {
    Use(QStringLiteral("Refusing"));
    modPrinting::DoPrint(1, 3, 2);
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(controls::OperationCancelled);
    EXPECT_FALSE(typrint::LastJobError().isEmpty());
    ExpectBoxClosed();
    ASSERT_TRUE(cups->WaitUntilIdle());
    EXPECT_TRUE(cups->CompletedJobs().isEmpty());
    EXPECT_TRUE(cups->OutputFiles().isEmpty());
}

TEST_F(QueuePrintTest, AQueueRemovedAfterItWasReadiedFailsItsJob) {
    Use(QStringLiteral("Album"));
    ASSERT_TRUE(cups->RemoveQueue(QStringLiteral("Album")));
    modPrinting::DoPrint(1, 1, 1);
    EXPECT_EQ(Warnings(), 1);
    EXPECT_TRUE(cups->OutputFiles().isEmpty());
}

TEST_F(QueuePrintTest, CancelInTheProgressBoxStopsTheRunAfterThePageBeingPrinted) {
    Use(QStringLiteral("Album"));
    controls::frmProgress& box = controls::ProgressWindow();
    bool pressed = false;
    QStringList pages;
    document::WatchedPrintRun watched([&](const QString& status) {
        modPrinting::SetPrintStatus(status);
        if (!pages.contains(modPrinting::PageLine())) pages << modPrinting::PageLine();
        if (!pressed && modPrinting::PageLine() == QStringLiteral("Printing Page 2") &&
            status != QStringLiteral("Rendering page background")) {
            pressed = true;
            QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {},
                              Control<ui::ClickLabel>(box, "lblCancelClick").geometry().center());
            // The deferred press is due by the renderer's next look at the messages.
            QThread::msleep(30);
        }
    });
    modPrinting::DoPrint(1, 3, 2);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(controls::OperationCancelled);
    EXPECT_TRUE(messages.Shown().empty());
    ExpectBoxClosed();
    EXPECT_EQ(pages, (QStringList{QStringLiteral("Printing Page 1"), QStringLiteral("Printing Page 2")}));
    ASSERT_TRUE(cups->WaitUntilIdle());
    // Page 2 ends as its renderer leaves it, without its annotation block, and goes to paper as
    // drawn; no page 3 and no second copy.
    EXPECT_EQ(JobTitles(), (QStringList{QStringLiteral("TYPage 1"), QStringLiteral("TYPage 2")}));
    const QStringList files = cups->OutputFiles();
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(PdfText(files[0]).contains(QStringLiteral("Page 1 of 3"))) << PdfText(files[0]).toStdString();
    EXPECT_FALSE(PdfText(files[1]).contains(QStringLiteral("Page 2 of 3")))
        << PdfText(files[1]).toStdString();
}

}  // namespace
