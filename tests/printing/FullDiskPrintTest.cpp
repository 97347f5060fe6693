// Print runs whose files cannot be written whole: the PDF printer's folder, or the folder of the
// spool files, on a small disk of the test's own that fills part-way through a file, as the user's
// disk did. On the PDF printer the run stops at the first page whose file could not be written
// whole, with the warning; the notice names the whole files saved before it and says where and why
// the run stopped; the folder keeps nothing of the failed page (no cut file, no temporary file) and
// a file that had that page's name before is kept byte for byte. On a queue, a spool file that
// could not be written whole is not handed to the print system.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "NoRoom.h"
#include "printing/PrintingFixture.h"

namespace {

const QString kWarning = QStringLiteral(
    "A problem has been detected while printing.\r\n"
    "The current print job has been terminated.");

using testsupport::SmallDisk;
using testsupport::TmpfsRoomOfFile;

using printtest::Entries;
using printtest::PdfFileName;
using printtest::PdfText;

// A disk that holds the files of the pages before `page` (and `more` bytes of other files) but
// only half of page `page`'s file.
qint64 DiskCutting(const std::vector<qint64>& sizes, int32_t page, qint64 more = 0) {
    qint64 bytes = TmpfsRoomOfFile(more);
    for (int32_t p = 1; p < page; ++p) bytes += TmpfsRoomOfFile(sizes[size_t(p)]);
    return bytes + TmpfsRoomOfFile(sizes[size_t(page)] / 2);
}

class FullDiskPrintTest : public PrintingTest {
protected:
    void TearDown() override {
        typrint::SetPdfOutputFolder(session->PdfFolder());
        PrintingTest::TearDown();
    }
    // Prints pages 1 to 3 on the PDF printer into the folder: the sizes of their files, by ordinal.
    std::vector<qint64> WholeRun(const QString& folder) {
        typrint::SetPdfOutputFolder(folder);
        modPrinting::DoPrint(1, 3, 1);
        std::vector<qint64> sizes(4);
        for (int32_t page = 1; page <= 3; ++page)
            sizes[size_t(page)] = QFileInfo(folder + QLatin1Char('/') + PdfFileName(page)).size();
        EXPECT_EQ(Entries(folder).size(), 3) << Entries(folder).join(' ').toStdString();
        return sizes;
    }
    int Warnings() const {
        int n = 0;
        for (const auto& m : messages.Shown())
            n += m.Title == QStringLiteral("Tessaly Warning") && m.Text == kWarning;
        return n;
    }
};

TEST_F(FullDiskPrintTest, ThePdfPrinterStopsAtThePageItCannotSaveWholeAndSaysWhy) {
    TY_NEEDS_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"));
    struct Case {
        const char* what;
        bool offscreen;   // the setting VirtualPrintRender
        int32_t failsAt;  // the first page whose file is cut
        bool fileThere;   // a file of that page's name is in the folder before the run
    };
    const Case cases[] = {
        {"page 2 is cut", false, 2, false},
        {"page 2 is cut, a file of its name was there", false, 2, true},
        {"page 1 is cut: nothing is saved", false, 1, true},
        {"the last page is cut", false, 3, false},
        {"page 2 drawn off screen is cut, a file of its name was there", true, 2, true},
    };
    for (const bool offscreen : {false, true}) {
        session->SetVirtualPrint(offscreen);
        // The whole pages, and the sizes of their files, from a run with room enough.
        QTemporaryDir wholeRun;
        const std::vector<qint64> sizes = WholeRun(wholeRun.path());
        QStringList wholeText;
        for (int32_t page = 0; page <= 3; ++page)
            wholeText << PdfText(wholeRun.path() + QLatin1Char('/') + PdfFileName(page));
        for (int32_t page = 1; page <= 3 && !offscreen; ++page)
            ASSERT_TRUE(wholeText[page].contains(QStringLiteral("Page %1 of 3").arg(page)))
                << wholeText[page].toStdString();

        for (const Case& c : cases) {
            if (c.offscreen != offscreen) continue;
            SCOPED_TRACE(c.what);
            const QByteArray usersOwn = "%PDF-1.4 the user's own file, not to be replaced";
            const SmallDisk disk(DiskCutting(sizes, c.failsAt, c.fileThere ? usersOwn.size() : 0));
            if (!disk.Problem().isEmpty()) {
                testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
                return;
            }
            messages.Clear();
            const QString folder = disk.Path();
            typrint::SetPdfOutputFolder(folder);
            const QString kept = folder + QLatin1Char('/') + PdfFileName(c.failsAt);
            if (c.fileThere) {
                QFile f(kept);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(usersOwn);
            }
            const qsizetype writtenBefore = typrint::WrittenPdfFiles().size();
            modPrinting::DoPrint(1, 3, 1);
            EXPECT_TRUE(controls::OperationCancelled);
            EXPECT_FALSE(controls::ProgressWindow().isVisible());

            // Only the whole files of the pages before the cut one, and the user's file.
            QStringList saved, savedPaths;
            for (int32_t page = 1; page < c.failsAt; ++page) {
                saved << PdfFileName(page);
                savedPaths << folder + QLatin1Char('/') + PdfFileName(page);
            }
            QStringList expectedFiles = saved;
            if (c.fileThere) expectedFiles << PdfFileName(c.failsAt);
            expectedFiles.sort();
            EXPECT_EQ(Entries(folder).join(QStringLiteral(", ")).toStdString(),
                      expectedFiles.join(QStringLiteral(", ")).toStdString());
            EXPECT_EQ(typrint::WrittenPdfFiles().mid(writtenBefore), savedPaths);
            for (int32_t page = 1; page < c.failsAt; ++page) {
                printtest::ExpectWholePagePdf(folder + QLatin1Char('/') + PdfFileName(page), page,
                                              wholeText[page]);
            }
            if (c.fileThere) {
                QFile f(kept);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), usersOwn);
            }

            // The warning as the page failed, then one notice: the whole files, then where and
            // why the run stopped.
            QString expected = printtest::SavedFilesNotice(folder, saved);
            expected += QStringLiteral(
                            "Printing stopped at page %1 because its PDF file could not be written (the "
                            "disk is full): nothing of %2 was saved.")
                            .arg(c.failsAt)
                            .arg(c.failsAt < 3 ? QStringLiteral("pages %1 to 3").arg(c.failsAt)
                                               : QStringLiteral("that page"));
            ASSERT_EQ(messages.Shown().size(), 2u);
            EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Warning"));
            EXPECT_EQ(messages.Shown()[0].Text, kWarning);
            EXPECT_EQ(messages.Shown()[1].Title, QStringLiteral("Tessaly Explanation"));
            EXPECT_EQ(messages.Shown()[1].Text.toStdString(), expected.toStdString());
        }
    }
}

TEST_F(FullDiskPrintTest, AQueueIsNotHandedASpoolFileThatWasNotWrittenWhole) {
    TY_NEEDS_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"));
    session->SetVirtualPrint(false);
    // The smallest page first: its spool file fits on the disk, the next page's does not (a spool
    // file goes once the queue has it, so the disk has the same room for each).
    document::CurrentAlbum->RenumberPage(3, 1);
    if (!StartCups({QStringLiteral("Album")})) return;
    Settings::UniqueInfo->LetPrinterName(QStringLiteral("Album"));
    modPrinting::InitPrinter();
    modPrinting::SelectUsablePrinter();
    ASSERT_EQ(Printer::TYPrinter().DeviceName(), QStringLiteral("Album"));
    // The spool files go to a folder of the test's own, first on a disk with room enough.
    QTemporaryDir roomy;
    const QByteArray tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(roomy.path()));
    struct RestoreTmpdir {
        QByteArray value;
        ~RestoreTmpdir() {
            if (value.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", value);
        }
    } restore{tmpdir};

    // The spool files' sizes from a run with room enough: the queue keeps the files it is given.
    messages.Clear();
    modPrinting::DoPrint(1, 3, 1);
    ASSERT_TRUE(messages.Shown().empty());
    ASSERT_TRUE(cups->WaitUntilIdle());
    const QStringList whole = cups->OutputFiles();
    ASSERT_EQ(whole.size(), 3);
    std::vector<qint64> sizes(4);
    for (int32_t page = 1; page <= 3; ++page) sizes[size_t(page)] = QFileInfo(whole[page - 1]).size();
    ASSERT_GT(sizes[2] - sizes[1], 16384)
        << "the fixture's pages are " << sizes[1] << ", " << sizes[2] << " and " << sizes[3] << " bytes";
    EXPECT_TRUE(Entries(roomy.path()).isEmpty()) << Entries(roomy.path()).join(' ').toStdString();

    const SmallDisk spool(TmpfsRoomOfFile((sizes[1] + sizes[2]) / 2));
    if (!spool.Problem().isEmpty()) {
        testsupport::CannotRun(spool.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    qputenv("TMPDIR", QFile::encodeName(spool.Path()));
    modPrinting::DoPrint(1, 3, 1);
    // Page 1 went to the queue whole; page 2's cut spool file stopped the run with the warning and
    // went nowhere; nothing is left in the spool folder.
    EXPECT_EQ(Warnings(), 1);
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(controls::OperationCancelled);
    EXPECT_EQ(typrint::LastJobError(), QStringLiteral("the disk is full"));
    ASSERT_TRUE(cups->WaitUntilIdle());
    EXPECT_EQ(cups->CompletedJobs().size(), 4) << cups->CompletedJobs().join(QLatin1Char('\n')).toStdString();
    const QStringList files = cups->OutputFiles();
    ASSERT_EQ(files.size(), 4);
    QString title;
    EXPECT_EQ(pagerender::PdfPageCount(files[3], &title), 1);
    EXPECT_EQ(title, QStringLiteral("TYPage 1"));
    EXPECT_TRUE(PdfText(files[3]).contains(QStringLiteral("Page 1 of 3"))) << PdfText(files[3]).toStdString();
    EXPECT_EQ(QFileInfo(files[3]).size(), sizes[1]);
    EXPECT_TRUE(Entries(spool.Path()).isEmpty()) << Entries(spool.Path()).join(' ').toStdString();
}

}  // namespace
