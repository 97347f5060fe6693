// The album summary, byte for byte, for an album on a real database in the temporary program
// folder (a missing picture, a blank page, a landscape page with its own background, elements in
// the background, markup and apostrophes in user text), its window and Done; and the about box.

#include <QLabel>
#include <QPlainTextEdit>

#include "DialogFixture.h"
#include "src/controls/frmAbout.h"
#include "src/controls/frmRecap.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using controls::frmRecap;

// The apostrophe has to survive being stored in the database, and the tags and ampersand have to
// appear as typed, not as formatting.
const QString kAlbumName = QStringLiteral("Summer <b>Trip</b> & O'Neil's");

// The album built here holds one case for each kind of line in the summary, and ExpectedSummary is
// its exact counterpart: a change to a row in SetUp needs the matching change there.
class SummaryTest : public DialogTest {
protected:
    // The rows are written through calls that act on the current record, so each Put must directly
    // follow the Create it belongs to. LoadAlbum comes last, once all the rows exist.
    void SetUp() override {
        DialogTest::SetUp();
        const QString folder = ui::ProgramFolder();
        QDir().mkpath(folder + QStringLiteral("/Pictures"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(folder + QStringLiteral("/Pictures/present.png"), "PNG"));
        // This picture lies in the program folder itself because its row below names a single
        // space as folder. The summary then prints it as /bk.png and does not mark it as missing.
        ASSERT_TRUE(image.save(folder + QStringLiteral("/bk.png"), "PNG"));

        using namespace tblAlbum;
        albumID = tblAlbumCreate(kAlbumName);
        // No album ID is passed: the notes and the colour go to the album just created. The line
        // break and the tags in the notes must reach the summary unchanged.
        tblAlbumPutNotes(QStringLiteral("First line\r\nSecond <i>line</i>"));
        tblAlbumPutDefBgRed(10);
        tblAlbumPutDefBgGreen(20);
        tblAlbumPutDefBgBlue(30);

        // The last argument chooses the orientation: pages made with true are listed as P, and
        // page 3, made with false, as L.
        const int32_t page1 = tblPage::tblPageCreate(albumID, 1, true);
        // The last argument is the element type. Types 101 and 102 are listed with BK- before the
        // name, for pictures and captions in the background; type 1 is a picture without it.
        PictureRow(page1, 1, QStringLiteral("Pictures"), QStringLiteral("present.png"), 1);
        AddCaptionRow(page1, 2, QStringLiteral("Back <i>text</i>"), 500, 500, 102);
        PictureRow(page1, 3, QStringLiteral("/nonexistent/folder"), QStringLiteral("gone.jpg"), 1);
        PictureRow(page1, 4, QStringLiteral(" "), QStringLiteral("bk.png"), 101);
        // No element is added to this page, which is what makes the summary call it a Blank Page.
        tblPage::tblPageCreate(albumID, 2, true);
        const int32_t page3 = tblPage::tblPageCreate(albumID, 3, false);
        // With transparency off, the page has a colour of its own, and only such a page gets an
        // RGB value at the end of its line.
        tblPage::tblPagePutBgTransparent(false);
        tblPage::tblPagePutBgRed(200);
        tblPage::tblPagePutBgGreen(100);
        tblPage::tblPagePutBgBlue(50);
        AddCaptionRow(page3, 1, QStringLiteral("Two\r\nlines"), 500, 500);
        LoadAlbum();
    }
    void TearDown() override {
        QDir(ui::ProgramFolder() + QStringLiteral("/Pictures")).removeRecursively();
        QFile::remove(ui::ProgramFolder() + QStringLiteral("/bk.png"));
        DialogTest::TearDown();
    }

    // Creates the element, then the source image, then the clip that ties them together by their
    // IDs. The Put calls act on the clip just created. The crop covers the whole 40 by 30 image
    // drawn in SetUp.
    void PictureRow(int32_t page, int32_t z, const QString& folder, const QString& file, int32_t type) {
        const int32_t element = tblPageElement::tblPageElementCreate(page, z, type);
        const int32_t source = tblSourceImage::tblSourceImageCreate(file, folder);
        using namespace tblImageClip;
        tblImageClipCreate(element);
        tblImageClipPutSourceImageID(source);
        tblImageClipPutRenderTop(1000);
        tblImageClipPutRenderLeft(1000);
        tblImageClipPutRenderWidth(2880);
        tblImageClipPutCropTop(0);
        tblImageClipPutCropLeft(0);
        tblImageClipPutCropWidth(40);
        tblImageClipPutCropHeight(30);
    }

    static QString ExpectedSummary() {
        // This is as wide as the three spaces and the words Blank Page on page 2's line, so the
        // colour column starts at the same place on each page line.
        const QString pad13(13, QLatin1Char(' '));
        const QString pad40(40, QLatin1Char(' '));
        const QStringList lines = {
            QString(),
            QStringLiteral(" Album Summary for - ") + kAlbumName + QStringLiteral("\t"),
            QStringLiteral(" Notes: First line\r\nSecond <i>line</i>"),
            QStringLiteral("  Pages =    3                            Album RGB BackColor (10,20,30)"),
            QString(),
            QString(),
            QStringLiteral("        P=Portrait             C-Caption"),
            QStringLiteral("  Page  L=Landscape            F-Photo          RGB BackColor Page Value"),
            QString(),
            QStringLiteral("    1   P") + pad13 + pad40,
            QStringLiteral("            F- Pictures/present.png"),
            QStringLiteral("            C- BK-Back <i>text</i>"),
            QStringLiteral("            F- /nonexistent/folder/gone.jpg\t**MISSING"),
            QStringLiteral("            F- BK- /bk.png"),
            QString(),
            QStringLiteral("    2   P   Blank Page") + pad40,
            QString(),
            QStringLiteral("    3   L") + pad13 + pad40 + QStringLiteral("(200,100,50)"),
            QStringLiteral("            C- Two\r\nlines"),
            QString(),
            QString(),
        };
        // Joining puts breaks only between entries. The empty first entry therefore makes the text
        // begin with a line break, and the two empty last entries make it end with two.
        return lines.join(QStringLiteral("\r\n"));
    }
};

TEST_F(SummaryTest, TheSummaryTextIsBuiltByteForByte) {
    frmRecap recap;
    recap.DoRecap();
    // Comparing UTF-8 bytes catches differences in padding, tabs and line breaks that are hard to
    // see.
    EXPECT_EQ(recap.RecapText().toUtf8(), ExpectedSummary().toUtf8());
    QString shown = ExpectedSummary();
    // QPlainTextEdit hands its text back with a bare line feed for each break, so the expected
    // text is converted before it is compared with the window's.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(Control<QPlainTextEdit>(recap, "txtConsole").toPlainText(), shown);
    // Built anew each time, not appended.
    recap.DoRecap();
    EXPECT_EQ(recap.RecapText(), ExpectedSummary());
}

TEST_F(SummaryTest, PadNumberRightAlignsInFiveCharactersUpTo999) {
    // Up to 999 the result is five characters wide. The pad never falls below two spaces, so 1000
    // comes out six wide and would shift the columns after it.
    const std::pair<int32_t, const char*> cases[] = {
        {1, "    1"},  {7, "    7"},   {9, "    9"},   {10, "   10"},  {42, "   42"},
        {99, "   99"}, {100, "  100"}, {128, "  128"}, {999, "  999"}, {1000, "  1000"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(frmRecap::PadNumber(n), QString::fromLatin1(text)) << n;
}

TEST_F(SummaryTest, TheWindowShowsTheConsoleAndOnlyDoneClosesIt) {
    // The step is queued before the window is opened, because it has to run while ShowAlbumSummary
    // is showing it.
    OnEachShowing({[&](QDialog& w) {
        // A cast to a reference throws if another dialog appears, so the checks cannot pass on the
        // wrong window.
        auto& r = dynamic_cast<frmRecap&>(w);
        EXPECT_EQ(w.size(), QSize(640, 432));
        EXPECT_EQ(w.pos(), QPoint(80, 184));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Album Recap"));
        EXPECT_EQ(Control<QPlainTextEdit>(r, "txtConsole").geometry(), QRect(7, 7, 626, 381));
        EXPECT_TRUE(Control<QPlainTextEdit>(r, "txtConsole").toPlainText().contains(kAlbumName));
        EXPECT_EQ(Control<ui::ClickLabel>(r, "lblOKClick").geometry().topLeft(), QPoint(276, 399));
        EXPECT_EQ(Control<QLabel>(r, "lblOKText").text(), QStringLiteral("Done"));
        // A plain QDialog closes on Escape. The window must ignore both keys, and the visibility
        // check comes before the click that really closes it.
        Key(w, Qt::Key_Escape);
        Key(w, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        Click(w, &Control<ui::ClickLabel>(r, "lblOKClick"));
    }});
    controls::ShowAlbumSummary();
    // Zero steps left proves that the window was shown and the checks ran; without this, a window
    // that never opened would pass.
    EXPECT_EQ(StepsLeft(), 0u);
}

TEST_F(SummaryTest, AboutBoxShowsTitleVersionAndInstallFolderAndClosesOnlyByOK) {
    // Set before the window opens, since its version label is expected to show this text.
    Globals::ProgramVersion = QStringLiteral("Version 1.2c");
    OnEachShowing({[&](QDialog& w) {
        auto& a = dynamic_cast<controls::frmAbout&>(w);
        EXPECT_EQ(w.size(), QSize(340, 280));
        EXPECT_EQ(w.pos(), QPoint(230, 260));
        EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(Control<QLabel>(a, "lblTitle").text(), QStringLiteral("Tessaly's\nRavar Ovido"));
        EXPECT_EQ(Control<QLabel>(a, "lblTitle").pos(), QPoint(169, 26));
        EXPECT_TRUE(Control<QLabel>(a, "lblTitle").font().bold());
        // The size has a fraction, which pointSizeF keeps and the integer pointSize would lose.
        EXPECT_DOUBLE_EQ(Control<QLabel>(a, "lblTitle").font().pointSizeF(), 12.75);
        EXPECT_EQ(Control<QLabel>(a, "lblVersion").text(), QStringLiteral("Version 1.2c"));
        EXPECT_EQ(Control<QLabel>(a, "lblVersion").pos(), QPoint(170, 67));
        EXPECT_EQ(Control<QLabel>(a, "lblInstallPath").text(),
                  QStringLiteral("Installed in\n") + ui::ProgramFolder());
        EXPECT_EQ(Control<QLabel>(a, "lblInstallPath").geometry(), QRect(20, 92, 313, 42));
        // Plain text makes a folder name with markup characters in it show as it is.
        EXPECT_EQ(Control<QLabel>(a, "lblInstallPath").textFormat(), Qt::PlainText);
        EXPECT_EQ(Control<ui::ClickLabel>(a, "lblOKClick").geometry().topLeft(), QPoint(126, 217));
        Key(w, Qt::Key_Escape);
        Key(w, Qt::Key_Return);
        // Even a direct close request must be refused, so one visibility check covers Escape,
        // Enter and close. Only the click on OK then lets ShowAboutBox return.
        w.close();
        EXPECT_TRUE(w.isVisible());
        Click(w, &Control<ui::ClickLabel>(a, "lblOKClick"));
    }});
    controls::ShowAboutBox();
    EXPECT_EQ(StepsLeft(), 0u);
}

}  // namespace
