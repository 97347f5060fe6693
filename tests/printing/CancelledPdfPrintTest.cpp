// A print run on the PDF printer that Cancel stops part-way, at several moments and by both
// printing methods: the notice lists only whole files, each holding every element of its page,
// and says at which page the run was cancelled; nothing of the cancelled page stays in the
// folder, and a file that was there before under that page's name is kept as it was. A page
// whose drawing fails leaves no file either.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "platform/common/ProgramError.h"
#include "platform/ui/ClickLabel.h"
#include "printing/PrintingFixture.h"
#include "support/DocumentStandIns.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

QString Output(const QString& tool, const QStringList& arguments) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What a PDF shows of its page's elements: its pictures (pdfimages lists one a line after two
// lines of heading), its text (the captions and the annotation block; none when the page was
// drawn off screen and sent as one picture) and the page as drawn.
struct PdfContent {
    int pictures = -1;
    QString text;
    QImage drawn;
    bool operator==(const PdfContent&) const = default;
};

PdfContent ContentOf(const QString& pdf) {
    PdfContent c;
    const QString list = Output(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!list.isEmpty()) c.pictures = int(list.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
    c.text = Output(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    c.drawn = pagerender::PdfToImage(pdf, 20);
    return c;
}

std::ostream& operator<<(std::ostream& os, const PdfContent& c) {
    return os << c.pictures << " pictures, text \"" << c.text.toStdString() << "\", drawn " << c.drawn.width()
              << "x" << c.drawn.height();
}

QString FileName(int32_t page) { return QStringLiteral("TYPage %1.pdf").arg(page); }

class CancelledPdfPrintTest : public PrintingTest {
protected:
    void TearDown() override {
        typrint::SetPdfOutputFolder(session->PdfFolder());
        PrintingTest::TearDown();
    }

    // Prints pages 1 to 3 into the folder; whenever a renderer sets a status line, `watch` hears
    // the page being printed and how many status lines that page has had so far.
    void PrintRange(const QString& folder, const std::function<void(int32_t page, int count)>& watch) {
        typrint::SetPdfOutputFolder(folder);
        QMap<QString, int> counts;
        document::WatchedPrintRun watched([&](const QString& status) {
            modPrinting::SetPrintStatus(status);
            const QString line = modPrinting::PageLine();
            watch(line.mid(line.lastIndexOf(QLatin1Char(' ')) + 1).toInt(), ++counts[line]);
        });
        modPrinting::DoPrint(1, 3, 1);
    }
    void PressCancel() {
        controls::frmProgress& box = controls::ProgressWindow();
        QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {},
                          Control<ui::ClickLabel>(box, "lblCancelClick").geometry().center());
        // The deferred press is due by the renderer's next look at the messages.
        QThread::msleep(30);
    }
};

TEST_F(CancelledPdfPrintTest, TheNoticeListsOnlyWholePagesAndNothingOfTheCancelledPageStays) {
    TY_NEEDS_TOOLS(QStringLiteral("pdfimages"), QStringLiteral("pdftotext"), QStringLiteral("pdftoppm"));
    struct Moment {
        const char* what;
        bool offscreen;  // the setting VirtualPrintRender
        int32_t page;    // the page being printed when Cancel is pressed
        int status;      // after its how-manyth status line; 0 for its last
        bool fileThere;  // a file of that page's name is in the folder before the run
    };
    const Moment moments[] = {
        {"page 1 as its background is drawn", false, 1, 1, false},
        {"page 2 after its first picture", false, 2, 2, true},
        {"page 2 at its caption, its last element", false, 2, 0, false},
        {"page 3 after its first caption", false, 3, 4, false},
        {"page 3 at its last element", false, 3, 0, true},
        {"page 1 off screen after its first element", true, 1, 2, false},
        {"page 2 off screen as it goes to the printer", true, 2, 0, true},
    };
    for (const bool offscreen : {false, true}) {
        session->SetVirtualPrint(offscreen);
        // The whole pages, and how many status lines each has, from a run nobody cancels.
        QTemporaryDir wholeRun;
        QMap<int32_t, int> statusLines;
        PrintRange(wholeRun.path(), [&](int32_t page, int count) { statusLines[page] = count; });
        ASSERT_FALSE(controls::OperationCancelled);
        QMap<int32_t, PdfContent> whole;
        for (int32_t page = 1; page <= 3; ++page) {
            whole[page] = ContentOf(wholeRun.path() + QLatin1Char('/') + FileName(page));
            ASSERT_GT(whole[page].pictures, 0) << page;
            ASSERT_FALSE(whole[page].drawn.isNull()) << page;
            if (!offscreen) {
                ASSERT_TRUE(whole[page].text.contains(QStringLiteral("Page %1 of 3").arg(page)))
                    << whole[page].text.toStdString();
            }
        }

        for (const Moment& m : moments) {
            if (m.offscreen != offscreen) continue;
            SCOPED_TRACE(m.what);
            messages.Clear();
            QTemporaryDir dir;
            const QString kept = dir.path() + QLatin1Char('/') + FileName(m.page);
            if (m.fileThere) {
                QFile f(kept);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("the user's own file");
            }
            const int at = m.status > 0 ? m.status : statusLines[m.page];
            bool pressed = false;
            PrintRange(dir.path(), [&](int32_t page, int count) {
                if (pressed || page != m.page || count != at) return;
                pressed = true;
                PressCancel();
            });
            ASSERT_TRUE(pressed);
            EXPECT_TRUE(controls::OperationCancelled);
            EXPECT_FALSE(controls::ProgressWindow().isVisible());

            // The pages before the cancelled one, whole; nothing else of the run in the folder.
            QStringList saved;
            for (int32_t page = 1; page < m.page; ++page) saved << FileName(page);
            QStringList expectedFiles = saved;
            if (m.fileThere) expectedFiles << FileName(m.page);
            expectedFiles.sort();
            EXPECT_EQ(QDir(dir.path())
                          .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
                          .join(QStringLiteral(", "))
                          .toStdString(),
                      expectedFiles.join(QStringLiteral(", ")).toStdString());
            for (int32_t page = 1; page < m.page; ++page)
                EXPECT_EQ(ContentOf(dir.path() + QLatin1Char('/') + FileName(page)), whole[page]) << page;
            if (m.fileThere) {
                QFile f(kept);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_EQ(f.readAll(), QByteArray("the user's own file"));
            }

            // One notice: the whole files, then where the run was cancelled.
            QString expected = printtest::SavedFilesNotice(dir.path(), saved);
            expected +=
                QStringLiteral("Printing was cancelled at page %1: nothing of ").arg(m.page) +
                (m.page < 3 ? QStringLiteral("pages %1 to 3").arg(m.page) : QStringLiteral("that page")) +
                QStringLiteral(" was saved.");
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
            EXPECT_EQ(messages.Shown()[0].Text.toStdString(), expected.toStdString());
        }
    }
}

TEST_F(CancelledPdfPrintTest, APageWhoseDrawingFailsLeavesNoFile) {
    session->SetVirtualPrint(false);
    controls::OperationCancelled = false;
    clsPage& page = Page(1);
    bool thrown = false;
    document::WatchedPrintRun watched([&](const QString& status) {
        if (thrown || status == QStringLiteral("Rendering page background")) return;
        thrown = true;
        throw ProgramError(-1, QStringLiteral("a drawing that fails"));
    });
    QStringList made;
    EXPECT_TRUE(Ends([&] { session->RenderPrinter(page, made); }));
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("a drawing that fails"))) << ReadLog().toStdString();
    EXPECT_TRUE(QDir(session->PdfFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

}  // namespace
