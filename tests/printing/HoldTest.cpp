// Keys typed while a long operation runs: the real main window, its shortcuts watched on its own
// window-system window, gets Ctrl+A and Delete through that window at every point where the
// operation lets messages run (adding pictures, deleting the last page, switching albums,
// printing on the PDF printer, saving the page as a picture file). None of them may select or
// delete anything: the page shown afterwards holds the elements the operation alone leaves, the
// database agrees, the operation ends in order and no error is reported.

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>
#include <functional>

#include "mainwin/EditingFixture.h"
#include "platform/typrint/TYPrint.h"
#include "src/printer/clsPrinterInfo.h"
#include "src/printing/modPrinting.h"

namespace {

using editing_fixture::ConfirmAnswerer;
using editing_fixture::StoredPages;

// While it lives, sends Ctrl+A and Delete to the main window's window-system window whenever a
// timer tick comes while the progress box holds the windows, as a user hammering the keys would.
class KeysDuringHold {
public:
    explicit KeysDuringHold(mainwin::frmMain& w) : window_(w.windowHandle()) {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (!controls::ProgressWindow().HoldingWindows() || sending_) return;
            sending_ = true;
            // Any error these keys cause is reported inside them; it must not unwind through the
            // event loop.
            try {
                QTest::keyClick(window_, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(window_, Qt::Key_Delete);
            } catch (...) {
                errors_ = true;
            }
            sending_ = false;
            ++sent_;
        });
        timer_.start();
    }
    int Sent() const { return sent_; }
    bool Errors() const { return errors_; }

private:
    QWindow* window_;
    QTimer timer_;
    bool sending_ = false;
    bool errors_ = false;
    int sent_ = 0;
};

std::vector<int32_t> ElementIDs(int32_t albumID, int32_t ordinal) {
    const auto pages = StoredPages(albumID);
    if (ordinal < 1 || ordinal > int32_t(pages.size())) return {};
    return pages[size_t(ordinal - 1)].Elements;
}

std::vector<int32_t> ShownIDs(mainwin::frmMain& w) {
    std::vector<int32_t> ids;
    for (int32_t z = 1; z <= w.CurrentPage()->PageElementCount(); ++z)
        ids.push_back(w.CurrentPage()->PageElementByZOrder(z)->ID());
    return ids;
}

class HoldTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        // Delete acts without a question, so that a key that gets through deletes at once.
        Settings::UniqueInfo->LetConfMultiDel(false);
        modPrinting::ResetPrinting();
        modPrinting::InstallPrintingHooks();
        session->SetVirtualPrint(false);
    }
    void TearDown() override {
        modPrinting::ResetPrinting();
        EditingTest::TearDown();
    }
    int32_t FixtureAlbum() const { return mainwin_fixture::Fixture().AlbumID; }
};

TEST_F(HoldTest, KeysTypedDuringAnOperationChangeNothingAndEndNothing) {
    struct Case {
        const char* what;
        // Loads the window as the operation starts from; gives the album and page the operation
        // shows at its end.
        std::function<std::pair<int32_t, int32_t>()> prepare;
        std::function<void(mainwin::frmMain&)> run;
        // The elements of that page after the operation, from those before it.
        std::function<void(const std::vector<int32_t>& before, const std::vector<int32_t>& after)> check;
    };
    const auto sameElements = [](const std::vector<int32_t>& before, const std::vector<int32_t>& after) {
        EXPECT_EQ(after, before);
    };
    // The fixture album on the page given (its default page, as an album switch shows it).
    const auto onPage = [&](int32_t ordinal) {
        {
            clsAlbum fixture;
            fixture.Load(FixtureAlbum());
            fixture.LetDefPageNumber(ordinal);
        }
        Load(FixtureAlbum());
        return std::pair{FixtureAlbum(), ordinal};
    };
    // In this order on one album database; the page delete comes last, while the album still has
    // its three pages.
    const Case cases[] = {
        {"adding pictures", [&] { return onPage(1); },
         [&](mainwin::frmMain& w) {
             w.DragDropAddPictures(QStringList{Picture(QStringLiteral("one.png"), 900, 600),
                                               Picture(QStringLiteral("two.png"), 600, 900),
                                               Picture(QStringLiteral("three.png"), 800, 800)},
                                   40, 50);
         },
         [](const std::vector<int32_t>& before, const std::vector<int32_t>& after) {
             ASSERT_EQ(after.size(), before.size() + 3);
             EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
         }},
        {"switching albums",
         [&] {
             const std::pair<int32_t, int32_t> shown = onPage(2);
             mainwin::UnloadMainWindow();
             Load(MakeAlbum(QStringLiteral("Blank"), 2));
             return shown;
         },
         [&](mainwin::frmMain& w) { w.SwitchToAlbum(FixtureAlbum()); }, sameElements},
        {"printing on the PDF printer", [&] { return onPage(1); },
         [&](mainwin::frmMain&) {
             const QDir pdfs(session->PdfFolder());
             const qsizetype printed = pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files).size();
             modPrinting::DoPrint(1, 2, 1);
             EXPECT_EQ(pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), printed + 2);
         },
         sameElements},
        {"saving the page as a picture file", [&] { return onPage(1); },
         [&](mainwin::frmMain& w) {
             // As the page panel saves it once the file and the width are chosen.
             clsPage& page = *w.CurrentPage();
             const clsPrinterInfo& printer = Printer::PrinterInfo();
             const QString path = pictures.path() + QStringLiteral("/page.png");
             controls::frmProgress& progress = controls::ProgressWindow();
             progress.StartOperation();
             progress.SetMessage(QStringLiteral("Saving page to file."));
             page.RenderToFile(path, 320, 2, 0, printer.PrintWidth(page.IsPortrait()),
                               printer.PrintHeight(page.IsPortrait()));
             progress.EndOperation();
             EXPECT_EQ(QImageReader(path).size().width(), 320);
         },
         sameElements},
        {"deleting page 3 of 3",
         [&] {
             onPage(3);
             // The page that follows the deleted one is shown: the one before it, page 2.
             return std::pair{FixtureAlbum(), 2};
         },
         [](mainwin::frmMain& w) {
             ConfirmAnswerer yes(true);
             w.DeleteCurrentPage();
             EXPECT_EQ(yes.Asked(), 1);
         },
         sameElements},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [album, ordinal] = c.prepare();
        mainwin::frmMain& w = mainwin::MainWindow();
        ASSERT_TRUE(w.CurrentPage());
        w.activateWindow();
        const std::vector<int32_t> before = ElementIDs(album, ordinal);
        ASSERT_FALSE(before.empty());
        int sent = 0;
        {
            KeysDuringHold keys(w);
            c.run(w);
            sent = keys.Sent();
            EXPECT_FALSE(keys.Errors()) << ReadLog().toStdString();
        }
        EXPECT_GT(sent, 0) << "no key went out while the operation ran";
        EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
        EXPECT_FALSE(Globals::FatalError);
        // No question or error came up; a print run ends with the PDF printer's notice of its files.
        for (const QString& text : Shown())
            EXPECT_TRUE(text.contains(QStringLiteral("saved as a PDF file")) ||
                        text.contains(QStringLiteral("saved as PDF files")))
                << text.toStdString();
        ASSERT_EQ(document::CurrentAlbum->ID(), album);
        ASSERT_EQ(w.CurrentPage()->Ordinal(), ordinal);
        const std::vector<int32_t> after = ElementIDs(album, ordinal);
        c.check(before, after);
        EXPECT_EQ(ShownIDs(w), after) << "the page shown and the database differ";
        // The keys still act once the operation is over.
        QTest::keyClick(w.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(w.CurrentPage()->CountSelected(), int32_t(after.size()));
        EXPECT_TRUE(Shown().empty());
        mainwin::UnloadMainWindow();
    }
}

}  // namespace
