// A page's file on the PDF printer whose name another program takes while the page is written (a
// second copy of the album program printing into the same documents folder, any program saving a
// file of that name): the page takes the next free name and the run goes on, the other program's
// file keeps its bytes, and the notice names the name the page took. Names taken one after the
// other at that moment are passed over as long as they keep being taken, within a bound: past it
// the run stops as for any page whose file could not be written.

#include <fcntl.h>
#include <stdio.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/common/WholeFile.h"
#include "printing/PrintingFixture.h"
#include "support/ShortFolder.h"

namespace {

using printtest::Entries;
using printtest::PdfFileName;
using printtest::PdfText;

// The other program: at the moment page 2's file takes its name, it makes a file under that name
// first, as many times as `times` says (each name the page goes on to take, in turn).
struct OtherProgram {
    int times = 0;
    QStringList made;  // the names it made, in order
};
OtherProgram* other = nullptr;

QByteArray OtherBytes(const QString& name) { return "%PDF-1.4 another program's " + name.toUtf8(); }

int MakeTheNameThenTakeIt(const char* from, const char* to) {
    const QString name = QFileInfo(QFile::decodeName(to)).fileName();
    if (other && other->times > 0 && name.startsWith(QStringLiteral("TYPage 2"))) {
        --other->times;
        QFile f(QFile::decodeName(to));
        if (f.open(QIODevice::NewOnly)) {
            f.write(OtherBytes(name));
            f.close();
            other->made << name;
        }
    }
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

class NameTakenWhilePrintingTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        saved_ = common::nameCalls;
        common::nameCalls.renameNoReplace = MakeTheNameThenTakeIt;
    }
    void TearDown() override {
        common::nameCalls = saved_;
        other = nullptr;
        typrint::SetPdfOutputFolder(session->PdfFolder());
        PrintingTest::TearDown();
    }

private:
    common::NameCalls saved_;
};

TEST_F(NameTakenWhilePrintingTest, APageWhoseNameIsTakenWhileItIsWrittenTakesTheNextFreeName) {
    TY_NEEDS_TOOLS(QStringLiteral("pdfinfo"), QStringLiteral("pdftotext"));
    // The words of each whole page, from a run that meets no other program.
    const testsupport::TemporaryFolder wholeRun{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-whole-run"))};
    ASSERT_EQ(wholeRun.Problem(), "");
    typrint::SetPdfOutputFolder(wholeRun.path());
    modPrinting::DoPrint(1, 3, 1);
    ASSERT_EQ(Entries(wholeRun.path()).size(), 3) << Entries(wholeRun.path()).join(' ').toStdString();
    QStringList wholeText{QString()};
    for (int32_t page = 1; page <= 3; ++page)
        wholeText << PdfText(wholeRun.path() + QLatin1Char('/') + PdfFileName(page));

    const struct {
        const char* what;
        int times;        // how many names of page 2 the other program takes at that moment
        QString pageTwo;  // the name page 2's file takes
    } cases[] = {
        {"its name taken once", 1, QStringLiteral("TYPage 2 (2).pdf")},
        {"the next name taken too", 2, QStringLiteral("TYPage 2 (3).pdf")},
        {"five names taken in turn", 5, QStringLiteral("TYPage 2 (6).pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TemporaryFolder folder{
            testsupport::PictureFolderTemplate(QStringLiteral("ty-name-taken"))};
        ASSERT_EQ(folder.Problem(), "");
        OtherProgram program{c.times, {}};
        other = &program;
        messages.Clear();
        typrint::SetPdfOutputFolder(folder.path());
        const qsizetype writtenBefore = typrint::WrittenPdfFiles().size();
        modPrinting::DoPrint(1, 3, 1);
        other = nullptr;
        EXPECT_FALSE(controls::OperationCancelled);
        ASSERT_EQ(program.made.size(), c.times);

        const QStringList saved{PdfFileName(1), c.pageTwo, PdfFileName(3)};
        QStringList savedPaths;
        for (const QString& name : saved) savedPaths << folder.path() + QLatin1Char('/') + name;
        EXPECT_EQ(typrint::WrittenPdfFiles().mid(writtenBefore), savedPaths);
        EXPECT_EQ(typrint::LastPdfFile(), savedPaths.back());
        // The pages whole under their names, the other program's files as it made them: nothing
        // else (no temporary file of a page stays).
        QStringList expected = saved + program.made;
        expected.sort();
        EXPECT_EQ(Entries(folder.path()).join(QStringLiteral(", ")).toStdString(),
                  expected.join(QStringLiteral(", ")).toStdString());
        for (int32_t page = 1; page <= 3; ++page)
            printtest::ExpectWholePagePdf(savedPaths[page - 1], page, wholeText[page]);
        for (const QString& name : program.made) {
            QFile f(folder.path() + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(f.readAll(), OtherBytes(name)) << name.toStdString();
        }

        // One notice, naming the name page 2 took; no warning.
        QString notice = printtest::SavedFilesNotice(folder.path(), saved);
        notice.chop(4);  // nothing follows the names
        QStringList shown;
        for (const auto& m : messages.Shown()) shown << m.Title + QStringLiteral(": ") + m.Text;
        ASSERT_EQ(messages.Shown().size(), 1u) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
        EXPECT_EQ(messages.Shown()[0].Text.toStdString(), notice.toStdString());
    }
}

// A name taken again each time the page goes to take it: the page gives up after a bounded number
// of names, and the run stops there as for a file that could not be written, keeping every file
// the other program made. The other program stops a few names past the bound, so that a search
// without it ends soon and fails by its count.
TEST_F(NameTakenWhilePrintingTest, NamesTakenWithoutEndStopTheRunAtThatPage) {
    const testsupport::TemporaryFolder folder{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-name-taken"))};
    ASSERT_EQ(folder.Problem(), "");
    OtherProgram program{common::WholeFile::kMaxNextNames + 10, {}};
    other = &program;
    messages.Clear();
    typrint::SetPdfOutputFolder(folder.path());
    modPrinting::DoPrint(1, 3, 1);
    other = nullptr;
    EXPECT_EQ(program.made.size(), common::WholeFile::kMaxNextNames + 1);
    EXPECT_EQ(typrint::LastJobError(), QStringLiteral("a file of that name is already there"));
    QStringList expected = program.made;
    expected << PdfFileName(1);
    expected.sort();
    EXPECT_EQ(Entries(folder.path()), expected);
    for (const QString& name : program.made) {
        QFile f(folder.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), OtherBytes(name)) << name.toStdString();
    }
    QStringList shown;
    for (const auto& m : messages.Shown()) shown << m.Title + QStringLiteral(": ") + m.Text;
    ASSERT_FALSE(messages.Shown().empty());
    EXPECT_EQ(messages.Shown().back().Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(
        messages.Shown().back().Text.toStdString(),
        (printtest::SavedFilesNotice(folder.path(), {PdfFileName(1)}) +
         QStringLiteral("Printing stopped at page 2 because its PDF file could not be written (a file of "
                        "that name is already there): nothing of pages 2 to 3 was saved."))
            .toStdString())
        << shown.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
