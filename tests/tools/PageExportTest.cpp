// Saving the current page as a picture file from the page panel: the save dialog's request, the
// extension rule, the JPEG quality and image size dialogs, the remembered choices, the refusals
// and the file written.

#include <unistd.h>

#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <cstring>
#include <optional>
#include <string>

#include "FileModes.h"
#include "TakenEntries.h"
#include "ToolsFixture.h"
#include "src/controls/ctlPushButton.h"
#include "src/tools/frmPageExport.h"
#include "support/FindControl.h"
#include "support/ForkedChild.h"
#include "support/NoRoom.h"
#include "support/ToolsNeeded.h"

using testsupport::Control;

namespace {

using tools::ctlPageTool;
using tools::frmJpeg;
using tools::frmResolution;

// The cases pin which dot counts. It is the last one in the file name itself, so "a.b.c" becomes
// "a.b.emf", while the dot in the folder "my.pictures" is left alone and a name without a dot
// gains one. A trailing dot is taken as an empty extension, so "page." becomes "page.jpg" and not
// "page..jpg". The case of the extension is replaced too, but the rest of the name keeps its own.
TEST(PageExportRules, TheExtensionOfTheFileNameBecomesTheTypes) {
    const struct {
        const char* chosen;
        const char* ext;
        const char* saved;
    } cases[] = {
        {"/home/u/Photo.JPG", "jpg", "/home/u/Photo.jpg"},
        {"/home/u/page.png", "bmp", "/home/u/page.bmp"},
        {"/home/u/Page", "png", "/home/u/Page.png"},
        {"/home/my.pictures/Page", "png", "/home/my.pictures/Page.png"},
        {"/home/my.pictures/Page.tif", "tif", "/home/my.pictures/Page.tif"},
        {"/home/u/page.", "jpg", "/home/u/page.jpg"},
        {"/home/u/a.b.c", "emf", "/home/u/a.b.emf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ctlPageTool::WithExtension(QLatin1String(c.chosen), QLatin1String(c.ext)),
                  QLatin1String(c.saved))
            << c.chosen;
}

// The filter string and the two lookups have to agree on order, because the save dialog hands back
// only the position of the chosen entry, counted from 1. Moving an entry in the string without
// moving its code and extension would write one type under another's name.
TEST(PageExportRules, FilterIndexesGiveTheTypeCodesAndExtensions) {
    EXPECT_EQ(ctlPageTool::ExportFilter(),
              QStringLiteral("Joint Photographic Experts Group (.jpg) |*.jpg|Windows Bitmap (.bmp) |*.bmp|"
                             "Portable Network Graphics (.png) |*.png|Photoshop (.psd) |*.psd|"
                             "Tagged Image File (.tif) |*.tif|ZSoft PaintBrush (.pcx) |*.pcx|"
                             "Truevision Targa (.tga) |*.tga|Windows Meta File (.wmf) |*.wmf|"
                             "Windows Enhanced Meta File (.emf) |*.emf|"));
    // The type codes do not follow the list's order: the second entry, bmp, has code 6 and the
    // third, png, has code 2. Positions just outside the list, 0 and 10, give code 0 and an empty
    // extension.
    const struct {
        int index;
        int code;
        const char* ext;
    } cases[] = {{1, 1, "jpg"}, {2, 6, "bmp"}, {3, 2, "png"}, {4, 9, "psd"}, {5, 3, "tif"}, {6, 4, "pcx"},
                 {7, 5, "tga"}, {8, 7, "wmf"}, {9, 8, "emf"}, {0, 0, ""},    {10, 0, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(ctlPageTool::ExportTypeCode(c.index), c.code) << c.index;
        EXPECT_EQ(ctlPageTool::ExportExtension(c.index), QLatin1String(c.ext)) << c.index;
    }
}

// The size and quality boxes hold text a user can leave empty or fill with more digits than an int
// can take. Empty text reads as 0, and too large a number stops at 2147483647 instead of wrapping
// round to a small or negative one.
TEST(PageExportRules, TypedNumbersReadWholeAndStayInRange) {
    EXPECT_EQ(tools::WholeNumber(QString()), 0);
    EXPECT_EQ(tools::WholeNumber(QStringLiteral("58")), 58);
    EXPECT_EQ(tools::WholeNumber(QStringLiteral("99999999999999")), 2147483647);
    // A tie goes to the even neighbour, so 9.5 and 10.5 both give 10. The page heights expected
    // further down depend on this: 262.5 has to come out as 262, not 263.
    EXPECT_EQ(tools::RoundInRange(9.5), 10);
    EXPECT_EQ(tools::RoundInRange(10.5), 10);
    EXPECT_EQ(tools::RoundInRange(1e300), 2147483647);
}

// A test here first queues the answer of the save dialog, then hands OnEachShowing one step for
// each dialog it expects, and only then calls Save(). The steps run while Save() is under way, so
// the files, messages and remembered values are checked after it returns.
class PageExportTest : public ToolWindowTest {
protected:
    // The temporary folder is made anew for each test and deleted with the fixture, so tests can
    // use the same file names without meeting each other's files.
    QTemporaryDir out;

    // The base class builds the tool window and has to go first, since the calls below use it. The
    // printable area stored here fixes the shape of every picture: height is width times 10.5
    // divided by 8.
    void SetUp() override {
        ToolWindowTest::SetUp();
        Tools()->ToPageTab(true);
        // A printable area of 8 by 10.5 inches.
        Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
        // The page keeps its caption: the fixture's pictures are too small to be loaded.
        clsPage& page = CurrentPage();
        // The element is looked up by its place in the stacking order, and the higher place is
        // deleted first. Deleting place 1 first could shift the others down, and place 3 would
        // then name a different element.
        page.DeletePageElementByID(page.PageElementByZOrder(3)->ID());
        page.DeletePageElementByID(page.PageElementByZOrder(1)->ID());
    }
    QString Out(const char* name) const { return out.path() + QLatin1Char('/') + QLatin1String(name); }
    void Save() { ClickOn(&Control<ctlPushButton>(PagePanel(), "cpbuSaveToFile")); }
    static void Press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Keys go to the window and reach the box through the focus, so the focus is set first. The
    // old text is removed with Backspace rather than typed over, because typing an empty text
    // would otherwise leave the old one in place. The linked boxes are therefore updated once for
    // the emptied box and again for each digit.
    static void TypeInto(QDialog& w, QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        Key(w, Qt::Key_Backspace);
        Type(w, text);
    }
};

TEST_F(PageExportTest, FirstSaveOffersTheDefaultsAndWritesTheJpegAtTheChosenSize) {
    // The name is chosen with a capital extension, so the file checked below, Page.jpg, shows that
    // the extension rule was applied to the dialog's answer.
    dialogs.QueueSave(ui::SaveChoice{Out("Page.JPG"), 1});
    // Steps are used up in the order the dialogs appear: quality first, then size. Casting to a
    // reference throws if a different dialog is up, so the casts check that order as well.
    OnEachShowing({[](QDialog& w) {
                       auto& jpeg = dynamic_cast<frmJpeg&>(w);
                       EXPECT_EQ(w.windowTitle(), QStringLiteral("JPEG Quality Level"));
                       EXPECT_EQ(Control<QLineEdit>(jpeg, "txtQuality").text(), QStringLiteral("75"));
                       EXPECT_EQ(Control<QComboBox>(jpeg, "ddnQuality").currentText(),
                                 QStringLiteral("Medium"));
                       EXPECT_EQ(Control<QScrollBar>(jpeg, "HScrollQuality").value(), 75);
                       // The third entry of the list is High, whose preset is 90. Setting it has
                       // to reach the text box at once, before the dialog is confirmed.
                       Control<QComboBox>(jpeg, "ddnQuality").setCurrentIndex(2);
                       EXPECT_EQ(Control<QLineEdit>(jpeg, "txtQuality").text(), QStringLiteral("90"));
                       Key(w, Qt::Key_Return);
                   },
                   [](QDialog& w) {
                       auto& size = dynamic_cast<frmResolution&>(w);
                       EXPECT_EQ(w.windowTitle(), QStringLiteral("Image Resolution"));
                       // A printable area of 8 by 10.5 inches at 1024 pixels wide.
                       EXPECT_EQ(Control<QLineEdit>(size, "txtWidth").text(), QStringLiteral("1024"));
                       // The resolution is the width over the printable width, 1024 / 8 = 128, and
                       // the height follows from it, 128 * 10.5 = 1344.
                       EXPECT_EQ(Control<QLineEdit>(size, "txtRes").text(), QStringLiteral("128"));
                       EXPECT_EQ(Control<QLineEdit>(size, "txtHeight").text(), QStringLiteral("1344"));
                       // The other two boxes follow while the width is typed: 160 / 8 = 20 to the
                       // inch and 20 * 10.5 = 210 pixels high. The picture read back below must
                       // have exactly this size.
                       TypeInto(w, &Control<QLineEdit>(size, "txtWidth"), QStringLiteral("160"));
                       EXPECT_EQ(Control<QLineEdit>(size, "txtRes").text(), QStringLiteral("20"));
                       EXPECT_EQ(Control<QLineEdit>(size, "txtHeight").text(), QStringLiteral("210"));
                       Key(w, Qt::Key_Return);
                   }});
    Save();
    // A dialog that never appeared would leave its step unused and the expectations inside it
    // unchecked, without a failure. The count of steps left catches that.
    EXPECT_EQ(StepsLeft(), 0u);
    ASSERT_EQ(dialogs.SaveRequests().size(), 1u);
    const ui::SaveRequest& request = dialogs.SaveRequests()[0];
    EXPECT_EQ(request.Title, QStringLiteral("Save this page to an Image File"));
    EXPECT_EQ(request.FileName, QStringLiteral("TYPage001.jpg"));
    EXPECT_EQ(request.FilterIndex, 1);
    EXPECT_EQ(request.Flags, 2621446);
    EXPECT_EQ(request.Filter, ctlPageTool::ExportFilter());

    QImageReader reader(Out("Page.jpg"));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(160, 210));
    // This needs a file system that tells capitals from small letters. On one that does not,
    // Page.JPG would be found as soon as Page.jpg was written.
    EXPECT_FALSE(QFileInfo::exists(Out("Page.JPG")));
    EXPECT_EQ(PagePanel()->lngLastJpegQuality, 90);
    EXPECT_EQ(PagePanel()->lngLastImageWidth, 160);
    // Adding a failure for each message puts its title and text in the test's output, which a bare
    // check of the count would not show.
    for (const auto& m : messages.Shown())
        ADD_FAILURE() << m.Title.toStdString() << ": " << m.Text.toStdString();
}

TEST_F(PageExportTest, ASecondSaveOffersTheRememberedWidthAndHeightDrivesTheOthers) {
    // This stands for an earlier save. The size dialog has to open with 640 instead of its first
    // default of 1024.
    PagePanel()->lngLastImageWidth = 640;
    // The third filter entry is PNG, which has no quality dialog, so a single step is enough.
    dialogs.QueueSave(ui::SaveChoice{Out("Page"), 3});
    OnEachShowing({[](QDialog& w) {
        auto& size = dynamic_cast<frmResolution&>(w);
        EXPECT_EQ(Control<QLineEdit>(size, "txtWidth").text(), QStringLiteral("640"));
        // The button sets both sides to 300 pixels to the inch: 8 * 300 = 2400 and 10.5 * 300 =
        // 3150.
        Press(&Control<QPushButton>(size, "pbuPrintRes"));
        EXPECT_EQ(Control<QLineEdit>(size, "txtWidth").text(), QStringLiteral("2400"));
        EXPECT_EQ(Control<QLineEdit>(size, "txtHeight").text(), QStringLiteral("3150"));
        // The width comes from the typed height and not from the rounded resolution. 100 / 10.5 is
        // 9.52, shown as 10, while 100 * 8 / 10.5 is 76.19, shown as 76. Going through the rounded
        // 10 would give 80.
        TypeInto(w, &Control<QLineEdit>(size, "txtHeight"), QStringLiteral("100"));
        EXPECT_EQ(Control<QLineEdit>(size, "txtRes").text(), QStringLiteral("10"));
        EXPECT_EQ(Control<QLineEdit>(size, "txtWidth").text(), QStringLiteral("76"));
        Key(w, Qt::Key_Escape);  // bound to nothing here
        EXPECT_TRUE(w.isVisible());
        Key(w, Qt::Key_Return);
    }});
    Save();
    EXPECT_EQ(StepsLeft(), 0u);
    QImageReader reader(Out("Page.png"));
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.size().width(), 76);
    EXPECT_EQ(PagePanel()->lngLastImageWidth, 76);
    // The quality starts at -1, meaning none has been confirmed yet. A PNG save must not touch it,
    // or the next JPEG save would no longer open with the default.
    EXPECT_EQ(PagePanel()->lngLastJpegQuality, -1);
}

TEST_F(PageExportTest, TheQualityBoxScrollBarAndListKeepInStep) {
    dialogs.QueueSave(ui::SaveChoice{Out("q.jpg"), 1});
    OnEachShowing({[](QDialog& w) {
        auto& jpeg = dynamic_cast<frmJpeg&>(w);
        // Each row gives the text typed, then what the box, the list and GetQuality() must show.
        // Typing 150 passes through 1 and 15, and the last digit brings it down to 100. An emptied
        // box stays empty, so the user can go on typing, but counts as the lowest quality, 1.
        const struct {
            const char* typed;
            const char* box;
            const char* entry;
            int quality;
        } cases[] = {
            {"58", "58", "Medium", 58}, {"96", "96", "Maximum", 96}, {"150", "100", "Maximum", 100},
            {"", "", "Low", 1},         {"83", "83", "High", 83},
        };
        for (const auto& c : cases) {
            TypeInto(w, &Control<QLineEdit>(jpeg, "txtQuality"), QLatin1String(c.typed));
            EXPECT_EQ(Control<QLineEdit>(jpeg, "txtQuality").text(), QLatin1String(c.box)) << c.typed;
            EXPECT_EQ(Control<QComboBox>(jpeg, "ddnQuality").currentText(), QLatin1String(c.entry))
                << c.typed;
            EXPECT_EQ(jpeg.GetQuality(), c.quality) << c.typed;
            EXPECT_EQ(Control<QScrollBar>(jpeg, "HScrollQuality").value(), c.quality) << c.typed;
        }
        // The focus is still in the quality box, which holds 83 from the last row above. Another
        // row added at the end of the table would change the text expected here.
        Type(w, QStringLiteral("x-"));  // only digits get in
        EXPECT_EQ(Control<QLineEdit>(jpeg, "txtQuality").text(), QStringLiteral("83"));
        // The scroll bar drives the other two as well: 40 shows in the box and moves the list from
        // High to Low.
        Control<QScrollBar>(jpeg, "HScrollQuality").setValue(40);
        EXPECT_EQ(Control<QLineEdit>(jpeg, "txtQuality").text(), QStringLiteral("40"));
        EXPECT_EQ(Control<QComboBox>(jpeg, "ddnQuality").currentText(), QStringLiteral("Low"));
        // Escape cancels this dialog, unlike the size dialog, where it does nothing. No step is
        // queued for a size dialog because the save has to end here.
        Key(w, Qt::Key_Escape);
    }});
    Save();
    EXPECT_EQ(StepsLeft(), 0u);
    // The values tried in the dialog are dropped when it is cancelled, so the remembered quality
    // is still unset.
    EXPECT_EQ(PagePanel()->lngLastJpegQuality, -1);
    EXPECT_FALSE(QFileInfo::exists(Out("q.jpg")));
}

TEST_F(PageExportTest, EachQualityBandEndsWhereTheNextBegins) {
    // Both sides of every band boundary, typed into the box and moved to on the scroll bar; and
    // each entry chosen in the list sets its preset. The quality confirmed is the one written.
    dialogs.QueueSave(ui::SaveChoice{Out("b.jpg"), 1});
    OnEachShowing(
        {[](QDialog& w) {
             auto& jpeg = dynamic_cast<frmJpeg&>(w);
             // The bands are 1 to 57, 58 to 82, 83 to 95 and 96 to 100. The table holds the first
             // and last quality of each, so a boundary moved by one fails on one side or the
             // other.
             const struct {
                 int quality;
                 const char* entry;
             } cases[] = {{1, "Low"},   {57, "Low"},  {58, "Medium"},  {82, "Medium"},
                          {83, "High"}, {95, "High"}, {96, "Maximum"}, {100, "Maximum"}};
             for (const auto& c : cases) {
                 TypeInto(w, &Control<QLineEdit>(jpeg, "txtQuality"), QString::number(c.quality));
                 EXPECT_EQ(Control<QComboBox>(jpeg, "ddnQuality").currentText(), QLatin1String(c.entry))
                     << c.quality;
                 EXPECT_EQ(jpeg.GetQuality(), c.quality);
                 // A scroll bar sends no change signal when it is set to the value it already has,
                 // and typing has just moved it there. It is first sent to the far end, 1 or, when
                 // the quality is itself 1, 100, so that the next line is a real move.
                 Control<QScrollBar>(jpeg, "HScrollQuality").setValue(c.quality == 1 ? 100 : 1);
                 Control<QScrollBar>(jpeg, "HScrollQuality").setValue(c.quality);
                 EXPECT_EQ(Control<QComboBox>(jpeg, "ddnQuality").currentText(), QLatin1String(c.entry))
                     << c.quality;
                 EXPECT_EQ(Control<QLineEdit>(jpeg, "txtQuality").text(), QString::number(c.quality));
             }
             const struct {
                 const char* entry;
                 int preset;
             } presets[] = {{"Low", 40}, {"Medium", 75}, {"High", 90}, {"Maximum", 100}};
             // The loop above ends on Maximum, so choosing Low first and the next entry each time
             // is a real change of the list in every round. Each preset lies inside the band of
             // its own entry, so the box and the list do not pull each other away.
             for (const auto& p : presets) {
                 Control<QComboBox>(jpeg, "ddnQuality")
                     .setCurrentIndex(
                         Control<QComboBox>(jpeg, "ddnQuality").findText(QLatin1String(p.entry)));
                 EXPECT_EQ(jpeg.GetQuality(), p.preset) << p.entry;
                 EXPECT_EQ(Control<QLineEdit>(jpeg, "txtQuality").text(), QString::number(p.preset));
             }
             // 57 is neither a preset nor the default, so finding it on the panel afterwards shows
             // that the typed number was kept and not the preset of its band, 40.
             TypeInto(w, &Control<QLineEdit>(jpeg, "txtQuality"), QStringLiteral("57"));
             Key(w, Qt::Key_Return);
         },
         [](QDialog& w) { Press(&Control<QPushButton>(w, "pbuCancel")); }});
    Save();
    EXPECT_EQ(StepsLeft(), 0u);
    // The size dialog was cancelled, yet the quality is there: it is stored when its own dialog is
    // confirmed, not when the file is written.
    EXPECT_EQ(PagePanel()->lngLastJpegQuality, 57);
}

TEST_F(PageExportTest, CancellingAnyStepSavesNothingAndTheQualityStaysRemembered) {
    // An empty choice is a cancelled save dialog. No steps are queued, since no further dialog is
    // expected.
    dialogs.QueueSave(std::nullopt);
    Save();
    dialogs.QueueSave(ui::SaveChoice{Out("c.jpg"), 1});
    OnEachShowing({[](QDialog& w) { Key(w, Qt::Key_Return); },
                   [](QDialog& w) { Press(&Control<QPushButton>(w, "pbuCancel")); }});
    Save();
    EXPECT_EQ(StepsLeft(), 0u);
    // Return confirmed the default of 75 before the size dialog was cancelled. The width belongs
    // to the cancelled dialog and stays at -1.
    EXPECT_EQ(PagePanel()->lngLastJpegQuality, 75);
    EXPECT_EQ(PagePanel()->lngLastImageWidth, -1);
    EXPECT_FALSE(QFileInfo::exists(Out("c.jpg")));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PageExportTest, AnEmptyOrTinyWidthGivesThirtyTwoAndAHugeOneIsRefusedUntilItFits) {
    dialogs.QueueSave(ui::SaveChoice{Out("w.bmp"), 2});
    OnEachShowing({[](QDialog& w) {
        auto& size = dynamic_cast<frmResolution&>(w);
        // A refusal must leave the dialog open, so that the user can correct the number without
        // starting the save again.
        TypeInto(w, &Control<QLineEdit>(size, "txtWidth"), QStringLiteral("30000"));
        Key(w, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        // This has more digits than an int holds. It has to be refused like any other width that
        // is too large, and not wrap round to one that seems to fit.
        TypeInto(w, &Control<QLineEdit>(size, "txtRes"), QStringLiteral("99999999999"));
        Key(w, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        // Clearing the width clears the boxes that depend on it instead of showing 0 in them.
        // Confirming in that state is accepted, and the width becomes 32.
        TypeInto(w, &Control<QLineEdit>(size, "txtWidth"), QString());
        EXPECT_EQ(Control<QLineEdit>(size, "txtHeight").text(), QString());
        EXPECT_EQ(Control<QLineEdit>(size, "txtRes").text(), QString());
        Key(w, Qt::Key_Return);
    }});
    Save();
    EXPECT_EQ(StepsLeft(), 0u);
    // There is one message for each refused width. The empty box is corrected without one.
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_TRUE(messages.Shown()[0].Text.contains(QStringLiteral("20000")));
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    // The width remembered is the corrected 32 and not the empty text, so it matches the picture
    // that was written.
    EXPECT_EQ(PagePanel()->lngLastImageWidth, 32);
    EXPECT_EQ(QImageReader(Out("w.bmp")).size().width(), 32);
}

TEST_F(PageExportTest, ANameChangedByTheExtensionRuleIsAskedAboutAgain) {
    // The earlier file is plain text and not a picture, so its bytes show that it was kept, and a
    // readable PNG later shows that it was replaced.
    QFile earlier(Out("Old.png"));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier file");
    earlier.close();
    // The name chosen is "Old", which does not exist, so the save dialog has no reason to ask
    // about it. Only the extension rule turns it into the name of the earlier file, and the
    // question has to come after that rule.
    dialogs.QueueSave(ui::SaveChoice{Out("Old"), 3});
    // With No the save ends before the size dialog, which is why no step is queued for it.
    messages.QueueAnswer(ui::vbNo);
    Save();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("Old.png already exists.\nDo you want to replace it?"));
    QFile kept(Out("Old.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier file"));

    dialogs.QueueSave(ui::SaveChoice{Out("Old"), 3});
    messages.QueueAnswer(ui::vbYes);
    OnEachShowing({[](QDialog& w) {
        TypeInto(w, &Control<QLineEdit>(w, "txtWidth"), QStringLiteral("50"));
        Key(w, Qt::Key_Return);
    }});
    Save();
    EXPECT_EQ(QImageReader(Out("Old.png")).size().width(), 50);
}

// A picture saved over a user's file after the user agreed to replace it keeps that file's
// permissions, whatever the umask: a private file stays private. A new file has the mode the
// umask leaves.
TEST_F(PageExportTest, AReplacedFileKeepsItsPermissions) {
    // Saves the page as a PNG file 40 pixels wide under the name typed without its extension.
    const auto saveAs = [&](const char* typed) {
        // The name has no extension, so the rule adds .png. For "q" that leads to the question
        // about the earlier file, and for "new" to none.
        dialogs.QueueSave(ui::SaveChoice{Out(typed), 3});
        OnEachShowing({[](QDialog& w) {
            TypeInto(w, &Control<QLineEdit>(w, "txtWidth"), QStringLiteral("40"));
            Key(w, Qt::Key_Return);
        }});
        Save();
        EXPECT_EQ(StepsLeft(), 0u);
    };
    for (const mode_t mask : testsupport::kUmasks) {
        const testsupport::ScopedUmask umask(mask);
        for (const mode_t mode : testsupport::kReplacedModes) {
            SCOPED_TRACE(testsupport::ModeCase(mask, mode));
            {
                QFile earlier(Out("q.png"));
                // Truncating matters from the second round on, when the picture of the round
                // before is still there.
                ASSERT_TRUE(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
                earlier.write("earlier file");
            }
            // The mode is set with chmod after the file is made, because the umask cuts down the
            // mode a file is created with but has no effect on chmod. Otherwise some pairs of
            // umask and mode could not be set up.
            ASSERT_EQ(::chmod(QFile::encodeName(Out("q.png")).constData(), mode), 0);
            messages.Clear();
            messages.QueueAnswer(ui::vbYes);
            saveAs("q");
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Text,
                      QStringLiteral("q.png already exists.\nDo you want to replace it?"));
            EXPECT_EQ(QImageReader(Out("q.png")).size().width(), 40);
            EXPECT_EQ(testsupport::ModeOf(Out("q.png")), mode);
        }
        // A new.png left from the previous umask would bring up the question and count as a
        // replaced file, so it goes first.
        QFile::remove(Out("new.png"));
        messages.Clear();
        saveAs("new");
        EXPECT_TRUE(messages.Shown().empty());
        // A new file asks for read and write for everyone and loses what the umask masks: under a
        // umask of 022, 0666 becomes 0644.
        EXPECT_EQ(testsupport::ModeOf(Out("new.png")), 0666 & ~mask);
    }
}

// Each folder the page cannot be saved in is refused before any dialog: a disk mounted read-only
// as the CD-ROM drive it was on the first system, every other folder by name with the reason, in
// the file writer's words, and a name the folder's disk does not take as such. A missing folder
// is made with the picture; only one that cannot be made is refused.
TEST_F(PageExportTest, AFolderThatTakesNoFileIsRefusedWithItsReasonBeforeAnyDialog) {
    // What is laid over the first folder of the target before the save is tried.
    enum class Place {
        AsItIs,
        ReadOnlyDisk,  // a read-only disk mounted on the folder
        ReadOnlyBind,  // the folder bound read-only on itself: its mount, not its disk, is read-only
        FatDisk,       // a FAT disk through FUSE mounted on the folder
    };
    // The answer expected from the panel. Each value has its own message text in the switch below,
    // and Saved stands for no message.
    enum class Told {
        Folder,  // the folder named with the reason
        Made,    // the missing folder named as one that cannot be made, with the reason
        Name,    // the name that the disk does not take
        CdRom,   // the refusal of a read-only drive
        Saved,   // nothing: the picture is saved
    };
    // The targets ending in .png are those that are saved, and the .jpg ones are those that are
    // refused. The answer function below relies on this when it queues steps, so a new row has to
    // keep to it.
    const struct {
        const char* name;
        const char* target;  // under the test's folder
        Place place;
        bool unprivileged;  // tried where file modes hold (as nobody when this process is root)
        Told told;
        // The words are set into the middle of the message, so they carry no full stop. Rows whose
        // message gives no reason leave this null.
        const char* reason;
    } cases[] = {
        {"a file where the folder is", "notes.txt/p.jpg", Place::AsItIs, false, Told::Folder,
         "a part of the folder's path is not a folder"},
        {"a file on the way to the folder", "notes.txt/sub/p.jpg", Place::AsItIs, false, Told::Made,
         "a part of the folder's path is not a folder"},
        {"a missing folder", "missing/folder/p.png", Place::AsItIs, false, Told::Saved, nullptr},
        {"a missing folder in one without permission", "locked/new/p.jpg", Place::AsItIs, true, Told::Made,
         "permission was denied"},
        {"missing folders in one without permission", "locked/new/deeper/p.jpg", Place::AsItIs, true,
         Told::Made, "permission was denied"},
        {"a folder without permission", "locked/p.jpg", Place::AsItIs, true, Told::Folder,
         "permission was denied"},
        {"a read-only disk", "ro/p.jpg", Place::ReadOnlyDisk, false, Told::CdRom, nullptr},
        {"a missing folder on a read-only disk", "ro/new/p.jpg", Place::ReadOnlyDisk, false, Told::CdRom,
         nullptr},
        {"a folder without permission bound read-only", "bound/p.jpg", Place::ReadOnlyBind, true, Told::CdRom,
         nullptr},
        {"a name with a colon on a FAT disk", "fat/a:b.jpg", Place::FatDisk, false, Told::Name, nullptr},
        {"a name with a colon in a missing folder on a FAT disk", "fat/new/a:b.jpg", Place::FatDisk, false,
         Told::Name, nullptr},
        {"a plain name on a FAT disk", "fat/a-b.png", Place::FatDisk, false, Told::Saved, nullptr},
    };
    {
        // An ordinary file, used in the table where a path needs a folder.
        QFile notes(Out("notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    }
    // The child that has become nobody reaches the folders through this one.
    ASSERT_TRUE(QFile::setPermissions(out.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                      QFile::ExeGroup | QFile::ExeOther));
    // Anyone may list and enter these folders, but no one may write in them, the owner included.
    // Root is not bound by this, so the cases that depend on it run unprivileged.
    const QFile::Permissions closed = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // "bound" is closed as well as mounted read-only, so two refusals could apply to it. The table
    // expects the one for a read-only drive, which therefore has to be checked before the
    // permission.
    for (const char* folder : {"locked", "bound"}) {
        ASSERT_TRUE(QDir().mkpath(Out(folder)));
        ASSERT_TRUE(QFile::setPermissions(Out(folder), closed));
    }
    // The page panel's answer to a save into the target: the texts of its boxes, and whether it
    // went on to its own dialogs. A PNG file that is saved is 40 pixels wide.
    const auto answer = [&](const QString& target) {
        // The result is a single text, empty when the picture was saved without a word. In the
        // unprivileged cases this runs in a child process, where a failed expectation would not
        // reach the parent's test, so whatever went wrong is put into the text instead.
        messages.Clear();
        const bool png = target.endsWith(QLatin1String(".png"));
        dialogs.QueueSave(ui::SaveChoice{target, png ? 3 : 1});
        std::deque<Step> steps;
        if (png)
            steps.push_back([](QDialog& w) {
                TypeInto(w, &Control<QLineEdit>(w, "txtWidth"), QStringLiteral("40"));
                Key(w, Qt::Key_Return);
            });
        OnEachShowing(std::move(steps));
        Save();
        QStringList said;
        for (const auto& box : messages.Shown()) said << box.Title + QLatin1Char('|') + box.Text;
        // No JPEG in the table is meant to get past the folder check, so a quality that is no
        // longer -1 shows that the refusal did not come before the dialogs.
        if (PagePanel()->lngLastJpegQuality != -1) said << QStringLiteral("the JPEG dialog was shown");
        // A step is queued only for a PNG. If it is still there, the save stopped before the size
        // dialog.
        if (StepsLeft() != 0) said << QStringLiteral("the size dialog was not shown");
        return said.join(QLatin1Char('\n'));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = Out(c.target);
        // This is the folder the file itself goes in, which may lie deeper than the mounted one:
        // for "ro/new/p.jpg" it is "ro/new", while the disk is mounted on "ro".
        const QString folder = QFileInfo(target).absolutePath();
        // Where a disk or a bind goes: the first folder of the target.
        const QString mounted =
            out.path() + QLatin1Char('/') + QString::fromUtf8(c.target).section(QLatin1Char('/'), 0, 0);
        // These live inside the loop so that a mount lasts for one case only. It still stands
        // while the results are checked at the end of the round.
        std::optional<testsupport::SmallDisk> disk;
        std::optional<testsupport::ReadOnlyBind> bind;
        std::optional<testsupport::FatDisk> fat;
        QString cannot;
        if (c.place == Place::ReadOnlyDisk) {
            disk.emplace(mounted, 64 * 1024, testsupport::SmallDisk::Access::ReadOnly);
            cannot = disk->Problem();
        } else if (c.place == Place::ReadOnlyBind) {
            bind.emplace(mounted);
            cannot = bind->Problem();
        } else if (c.place == Place::FatDisk) {
            fat.emplace(mounted, qint64(4) << 20);
            cannot = fat->Problem();
        }
        // Mounting needs rights that not every machine gives. Such a case is reported as one that
        // cannot run, and the others still go on.
        if (!cannot.isEmpty()) {
            testsupport::CannotRun(std::string(c.name) + ": " + cannot.toStdString(), __FILE__, __LINE__);
            continue;
        }
        QString said;
        if (c.unprivileged) {
            const testsupport::UnprivilegedRun run = testsupport::RunUnprivileged(
                [&] { return answer(target).toUtf8(); }, std::string("the save of ") + c.name);
            if (!run.CannotRun.isEmpty()) {
                testsupport::CannotRun(std::string(c.name) + ": " + run.CannotRun.toStdString(), __FILE__,
                                       __LINE__);
                continue;
            }
            if (!run.Said) continue;
            said = QString::fromUtf8(*run.Said);
        } else {
            said = answer(target);
        }
        // This stays empty for a picture that is saved, which matches an answer without messages.
        // The others repeat the form built above: title, a bar, then the text.
        QString expected;
        switch (c.told) {
            case Told::Folder:
                expected = QStringLiteral("Tessaly Error|The page image can not be saved in the folder '") +
                           folder + QStringLiteral("': ") + QLatin1String(c.reason) +
                           QStringLiteral(".\r\nTry saving to a different folder.");
                break;
            case Told::Made:
                expected = QStringLiteral("Tessaly Error|The page image can not be saved: the folder '") +
                           folder + QStringLiteral("' cannot be made (") + QLatin1String(c.reason) +
                           QStringLiteral(").\r\nTry saving to a different folder.");
                break;
            case Told::Name:
                expected = QStringLiteral("Tessaly Error|The page image can not be saved as '") +
                           QFileInfo(target).fileName() + QStringLiteral("' in the folder '") + folder +
                           QStringLiteral("': the disk does not take this name.\r\nTry a different name.");
                break;
            case Told::CdRom:
                // This refusal names neither the folder nor a reason, so the rows that expect it
                // need no reason.
                expected = QStringLiteral(
                    "Tessaly Explanation|You are attempting to save this page to a CD-ROM "
                    "drive,\r\nwhich is not writable. Try a different Drive letter.");
                break;
            case Told::Saved:
                break;
        }
        EXPECT_EQ(said.toStdString(), expected.toStdString());
        if (c.told == Told::Saved) {
            EXPECT_EQ(QImageReader(target).size().width(), 40);
        } else {
            EXPECT_FALSE(QFileInfo::exists(target));
            // Nothing is made for a save that is refused: no folder on the way, no file.
            if (mounted != folder) {
                // The target lies below the first folder, so its own folder did not exist before
                // and must not have been made on the way to the refusal.
                EXPECT_FALSE(QFileInfo::exists(folder));
            } else if (QFileInfo(folder).isDir()) {
                // Hidden files are listed too, so that a half-written temporary file would be
                // seen. When the target's folder is really notes.txt there is nothing to list,
                // hence the check that it is a folder.
                EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
            }
        }
    }
}

// What ImageMagick's identify reads in a file: "format width height" and, for a JPEG, its quality.
QString Identify(const QString& path) {
    // An empty result stands for a failure of any kind: the program did not start, took longer
    // than 30 seconds or ended with an error. The comparison in the caller then fails with that
    // empty text.
    QProcess identify;
    identify.start(QStringLiteral("identify"),
                   {QStringLiteral("-format"), QStringLiteral("%m %w %h %Q\\n"), path});
    if (!identify.waitForFinished(30000) || identify.exitCode() != 0) return QString();
    // The format is printed once for each image in a file, so only the first line is taken.
    return QString::fromUtf8(identify.readAllStandardOutput()).split(QLatin1Char('\n')).first().trimmed();
}

TEST_F(PageExportTest, EveryTypeIsWrittenAtTheChosenWidthAndTheJpegAtTheChosenQuality) {
    TY_NEEDS_TOOLS(QStringLiteral("identify"));
    // 200 pixels wide for a printable area of 8 by 10.5 inches: 262.5 rounds to 262.
    const struct {
        // The chosen name is "p" in every round, and the extension comes from this position alone.
        // That also keeps the nine files apart, so no save meets the file of an earlier one and
        // asks about it.
        int32_t filterIndex;
        const char* file;
        const char* identified;  // null: a metafile, which identify does not read here
    } cases[] = {
        {1, "p.jpg", "JPEG 200 262 90"}, {2, "p.bmp", "BMP3 200 262"}, {3, "p.png", "PNG 200 262"},
        {4, "p.psd", "PSD 200 262"},     {5, "p.tif", "TIFF 200 262"}, {6, "p.pcx", "PCX 200 262"},
        {7, "p.tga", "TGA 200 262"},     {8, "p.wmf", nullptr},        {9, "p.emf", nullptr},
    };
    for (const auto& c : cases) {
        dialogs.QueueSave(ui::SaveChoice{Out("p"), c.filterIndex});
        std::deque<Step> steps;
        // Only the JPEG type brings up the quality dialog. Its step has to come before the size
        // step, as the dialogs appear in that order.
        if (c.filterIndex == 1)
            steps.push_back([](QDialog& w) {
                TypeInto(w, &Control<QLineEdit>(w, "txtQuality"), QStringLiteral("90"));
                Key(w, Qt::Key_Return);
            });
        steps.push_back([](QDialog& w) {
            TypeInto(w, &Control<QLineEdit>(w, "txtWidth"), QStringLiteral("200"));
            Key(w, Qt::Key_Return);
        });
        OnEachShowing(std::move(steps));
        Save();
        EXPECT_EQ(StepsLeft(), 0u) << c.file;
        ASSERT_TRUE(QFileInfo::exists(Out(c.file))) << c.file;
        if (c.identified) {
            QString seen = Identify(Out(c.file));
            // identify prints a quality for other types as well, where it says nothing about the
            // choice made. Only the type, width and height are kept for those.
            if (c.filterIndex != 1) seen = seen.section(QLatin1Char(' '), 0, 2);
            EXPECT_EQ(seen, QLatin1String(c.identified)) << c.file;
        } else {
            // The metafile holds the page as one device-independent bitmap of the size chosen: its
            // header is 40 bytes long and gives the width, then the height (negative top-down).
            QFile file(Out(c.file));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The eight bytes are two little-endian 32-bit numbers: 0x28 is the header length of
            // 40 and 0xC8 the width of 200. The length is passed along because the text would
            // otherwise end at its first zero byte.
            const qsizetype at = bytes.indexOf(QByteArray("\x28\0\0\0\xC8\0\0\0", 8));
            ASSERT_GE(at, 0) << c.file << ": no bitmap 200 pixels wide";
            int32_t height = 0;
            // The height is the next 32-bit number after those eight bytes. It is copied out
            // because it need not lie on an aligned address.
            std::memcpy(&height, bytes.constData() + at + 8, 4);
            EXPECT_EQ(std::abs(height), 262) << c.file;
        }
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PageExportTest, AFullDiskKeepsTheEarlierFileAndTheMessageSaysTheDiskIsFull) {
    // A disk of 64 kilobytes: the page as a bitmap 200 pixels wide takes about 157.
    const testsupport::SmallDisk small(Out("small"), 64 * 1024);
    // Without the mount the folder would sit on the machine's own disk, which is not full, and the
    // save would succeed.
    if (!small.Problem().isEmpty()) {
        testsupport::CannotRun("no small disk can be mounted here (it needs root)", __FILE__, __LINE__);
        return;
    }
    const QString target = Out("small") + QStringLiteral("/p.bmp");
    {
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier file");
    }
    // Saves the page as a bitmap at the width typed in the size dialog.
    const auto saveAtWidth = [&](const QString& width) {
        // The name already has the extension of its type, so the rule does not change it and the
        // panel does not ask about the earlier file. The error is therefore the only message
        // expected.
        dialogs.QueueSave(ui::SaveChoice{target, 2});
        OnEachShowing({[width](QDialog& w) {
            TypeInto(w, &Control<QLineEdit>(w, "txtWidth"), width);
            Key(w, Qt::Key_Return);
        }});
        Save();
        EXPECT_EQ(StepsLeft(), 0u);
    };
    // At 200 by 262 pixels and three bytes a pixel the bitmap takes 157200 bytes, more than twice
    // the whole disk.
    saveAtWidth(QStringLiteral("200"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Error"));
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("There was an error in attempting to write the page image.\r\n"
                             "It could be because of a full disk, a write-protected disk,\r\n"
                             "or a damaged or malfunctioning disk. Try saving to a different disk.\r\n"
                             "The reason given was: the disk is full."));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("earlier file"));
    // The part that was written before the disk filled up must be gone. Left behind, it would keep
    // the small disk full and the second save below would fail too.
    EXPECT_EQ(QDir(Out("small")).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{QStringLiteral("p.bmp")});
    // The width is remembered although the write failed, so the user who tries another disk does
    // not have to type it again.
    EXPECT_EQ(PagePanel()->lngLastImageWidth, 200);

    // A page that fits replaces the earlier file, and nothing is said.
    messages.Clear();
    // At 40 by 52 pixels the bitmap takes a little over 6 kilobytes, so it fits even beside the
    // earlier file.
    saveAtWidth(QStringLiteral("40"));
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(QImageReader(target).size().width(), 40);
}

// A file another program saves under the name chosen after the user chose it (while the quality
// or the size dialog is up, or while the page is written) is never replaced unasked: the user is
// asked about it, and it stays byte for byte unless the answer is Yes; nothing else of the save is
// left in the folder.
TEST_F(PageExportTest, AFileMadeUnderTheNameMeanwhileIsAskedAboutAndKeptUntilYes) {
    // The point in the save at which the other program's file appears. In all three the name was
    // still free when the user chose it.
    enum class Moment { QualityDialog, SizeDialog, Write };
    const struct {
        const char* what;
        Moment moment;
    } moments[] = {
        {"while the quality dialog is up", Moment::QualityDialog},
        {"while the size dialog is up", Moment::SizeDialog},
        {"while the page is written", Moment::Write},
    };
    const QString target = Out("taken.jpg");
    for (const auto& m : moments) {
        for (const int answer : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(std::string(m.what) + (answer == ui::vbYes ? ", answered Yes" : ", answered No"));
            messages.Clear();
            messages.QueueAnswer(answer);
            // This is called from both dialogs but acts only in the one this round is about, so
            // the file is made once.
            const auto makeItIn = [&](Moment at) {
                if (m.moment == at) {
                    EXPECT_EQ(testsupport::PlantEntry(testsupport::EntryKind::File, target), "");
                }
            };
            dialogs.QueueSave(ui::SaveChoice{target, 1});
            OnEachShowing({[&](QDialog& w) {
                               makeItIn(Moment::QualityDialog);
                               Key(w, Qt::Key_Return);
                           },
                           [&](QDialog& w) {
                               makeItIn(Moment::SizeDialog);
                               TypeInto(w, &Control<QLineEdit>(w, "txtWidth"), QStringLiteral("48"));
                               Key(w, Qt::Key_Return);
                           }});
            {
                std::optional<testsupport::PlantAtTheName> other;
                // The write happens inside Save(), after the last dialog, where no step can run.
                // The helper is therefore set up beforehand and told the name to watch for.
                if (m.moment == Moment::Write)
                    other.emplace(testsupport::EntryKind::File, QStringLiteral("taken"));
                Save();
                // If the file was never planted, the round would not have tested the moment it
                // names, so that counts as a failure.
                EXPECT_TRUE(!other || other->Planted());
            }
            EXPECT_EQ(StepsLeft(), 0u);
            // The question comes exactly once, whichever moment the file appeared at. Its title is
            // that of the save dialog, so it reads as part of the same save.
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Save this page to an Image File"));
            EXPECT_EQ(messages.Shown()[0].Text,
                      QStringLiteral("taken.jpg already exists.\nDo you want to replace it?"));
            if (answer == ui::vbYes) {
                EXPECT_EQ(QImageReader(target).size().width(), 48);
            } else {
                EXPECT_EQ(testsupport::EntryChange(testsupport::EntryKind::File, target), "");
            }
            // The folder holds nothing but the file itself, whether the answer was Yes or No.
            // Hidden entries are listed so that a leftover temporary file would show.
            EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{QStringLiteral("taken.jpg")});
            // The next round needs the name to be free again when it is chosen. A file left here
            // would be there from the start and not appear in the meantime.
            ASSERT_TRUE(QFile::remove(target));
        }
    }
}

}  // namespace
