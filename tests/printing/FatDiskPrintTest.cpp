// The PDF printer's folder on a FAT disk mounted through FUSE, as a user's USB stick or memory
// card is: a rename that must not replace and a hard link are both refused there, and only a plain
// rename works. Every page of the range is still saved whole under a name of its own, the notice
// names them all, and nothing else is left in the folder; a file of the user's that had a page's
// name keeps its bytes, and the page takes the next free name. A full disk there answers a write
// with EPERM, and is still told as a full disk.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "NoRoom.h"
#include "printing/PrintingFixture.h"

namespace {

using printtest::Entries;
using printtest::PdfFileName;
using printtest::PdfText;

class FatDiskPrintTest : public PrintingTest {
protected:
    void TearDown() override {
        typrint::SetPdfOutputFolder(session->PdfFolder());
        PrintingTest::TearDown();
    }
};

TEST_F(FatDiskPrintTest, EveryPageOfTheRangeIsSavedWholeOnAFuseFatDisk) {
    TY_NEEDS_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"));
    // The words of each whole page, from a run on an ordinary folder.
    QTemporaryDir wholeRun;
    typrint::SetPdfOutputFolder(wholeRun.path());
    modPrinting::DoPrint(1, 3, 1);
    ASSERT_EQ(Entries(wholeRun.path()).size(), 3) << Entries(wholeRun.path()).join(' ').toStdString();
    QStringList wholeText{QString()};
    for (int32_t page = 1; page <= 3; ++page) {
        wholeText << PdfText(wholeRun.path() + QLatin1Char('/') + PdfFileName(page));
        ASSERT_TRUE(wholeText[page].contains(QStringLiteral("Page %1 of 3").arg(page)))
            << wholeText[page].toStdString();
    }

    const QByteArray usersOwn = "%PDF-1.4 the user's own file, not to be replaced";
    const struct {
        const char* what;
        bool fileThere;  // the user's "TYPage 2.pdf" is in the folder before the run
        QStringList saved;
    } cases[] = {
        {"an empty folder", false, {PdfFileName(1), PdfFileName(2), PdfFileName(3)}},
        {"the user's TYPage 2.pdf is there",
         true,
         {PdfFileName(1), QStringLiteral("TYPage 2 (2).pdf"), PdfFileName(3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::FatDisk disk;
        if (!disk.Problem().isEmpty()) {
            testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
            return;
        }
        const QString folder = disk.Path() + QStringLiteral("/Documents");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString kept = folder + QLatin1Char('/') + PdfFileName(2);
        if (c.fileThere) {
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(usersOwn), usersOwn.size());
        }
        messages.Clear();
        typrint::SetPdfOutputFolder(folder);
        const qsizetype writtenBefore = typrint::WrittenPdfFiles().size();
        modPrinting::DoPrint(1, 3, 1);
        EXPECT_FALSE(controls::OperationCancelled);
        EXPECT_FALSE(controls::ProgressWindow().isVisible());

        // The three pages, each whole under its own name, and the user's file: nothing else.
        QStringList savedPaths;
        for (const QString& name : c.saved) savedPaths << folder + QLatin1Char('/') + name;
        EXPECT_EQ(typrint::WrittenPdfFiles().mid(writtenBefore), savedPaths);
        QStringList expectedFiles = c.saved;
        if (c.fileThere) expectedFiles << PdfFileName(2);
        expectedFiles.sort();
        EXPECT_EQ(Entries(folder).join(QStringLiteral(", ")).toStdString(),
                  expectedFiles.join(QStringLiteral(", ")).toStdString());
        for (int32_t page = 1; page <= 3; ++page) {
            printtest::ExpectWholePagePdf(savedPaths[page - 1], page, wholeText[page]);
        }
        if (c.fileThere) {
            QFile f(kept);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), usersOwn);
        }

        // One notice, naming the three files.
        QString expected = printtest::SavedFilesNotice(folder, c.saved);
        expected.chop(4);  // nothing follows the names
        QStringList shown;
        for (const auto& m : messages.Shown()) shown << m.Title + QStringLiteral(": ") + m.Text;
        ASSERT_EQ(messages.Shown().size(), 1u) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
        EXPECT_EQ(messages.Shown()[0].Text.toStdString(), expected.toStdString());
    }
}

// A FAT disk through FUSE that a file of the user's filled answers the page file's write with EPERM;
// the run stops at the page and says that the disk is full, and nothing of the page is left.
TEST_F(FatDiskPrintTest, APageOnAFullFuseFatDiskIsToldAsAFullDisk) {
    const testsupport::FatDisk disk(qint64(4) << 20);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    const QString folder = disk.Path();
    const QString usersOwn = QStringLiteral("users-own.bin");
    // The disk's own answer to a write that finds no room.
    ASSERT_EQ(testsupport::FillDisk(folder + QLatin1Char('/') + usersOwn), EPERM);

    messages.Clear();
    typrint::SetPdfOutputFolder(folder);
    modPrinting::DoPrint(1, 1, 1);
    EXPECT_EQ(typrint::LastJobError(), QStringLiteral("the disk is full"));
    QStringList shown;
    for (const auto& m : messages.Shown()) shown << m.Title + QStringLiteral(": ") + m.Text;
    EXPECT_TRUE(
        shown.join(QLatin1Char('\n')).contains(QStringLiteral("could not be written (the disk is full)")))
        << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Entries(folder), QStringList{usersOwn});
}

}  // namespace
