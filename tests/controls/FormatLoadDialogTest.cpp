// The "Load Saved Format" dialog on a real album database: its list of saved formats, the sample
// of the selected one, the Delete key (never the last format), Esc and Enter from the list, the
// thirteen properties copied into the caption on OK, and the empty list.

#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include "DialogFixture.h"
#include "ScriptedDeleteConfirmation.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/frmFormatLoad.h"
#include "src/settings/clsCaptionStyle.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using controls::frmFormatLoad;

// The tests here drive the format-loading dialog against saved formats written to the album
// database before each test. A test queues its steps with OnEachShowing and then calls DoIt, which
// shows the dialog and runs those steps while it is open, so the queueing has to come first. What
// the dialog does to the caption is checked after DoIt returns, and the list and sample are
// checked inside the steps. The dialog object is shared between calls through Loaded() and
// outlives a cancelled showing, so each tear-down unloads it.
const QString kMarkupName = QStringLiteral("<b>Bold</b> & 'Red'");

class FormatLoadDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The host's counter is compared with this starting value instead of being assumed to be
        // zero, so recalculations made while the fixture was being built are not counted.
        recalcsBefore = host.Main.screenFontRecalc;
        using namespace tblCaptionStyle;
        // The Put calls take no ID and write to the record just created. Their order therefore
        // matters: every red-format value must be written before the next Create, or it would land
        // in "zebra".
        redID = tblCaptionStyleCreate(kMarkupName);
        tblCaptionStylePutBgTransparent(false);
        tblCaptionStylePutBgRed(200);
        tblCaptionStylePutBgGreen(30);
        tblCaptionStylePutBgBlue(30);
        // The near-white text is far from the background of 200, 30, 30, which lets the sample
        // test tell text pixels from background by thresholds alone.
        tblCaptionStylePutFgRed(255);
        tblCaptionStylePutFgGreen(255);
        tblCaptionStylePutFgBlue(250);
        tblCaptionStylePutFontName(QStringLiteral("Times New Roman"));
        tblCaptionStylePutFontSize(20.5);
        tblCaptionStylePutFontBold(true);
        tblCaptionStylePutFontItalic(true);
        tblCaptionStylePutMargin(288);
        tblCaptionStylePutAlignment(3);
        // Only the background is given here, because the tests use this format for its name, its
        // place in the list and its green sample.
        zebraID = tblCaptionStyleCreate(QStringLiteral("zebra"));
        tblCaptionStylePutBgTransparent(false);
        tblCaptionStylePutBgRed(20);
        tblCaptionStylePutBgGreen(160);
        tblCaptionStylePutBgBlue(40);
    }
    void TearDown() override {
        // A cancelled dialog stays loaded and hidden. Unloading it before the base tear-down keeps
        // it from reaching the next test with an old list.
        frmFormatLoad::Unload();
        DialogTest::TearDown();
    }

    // The caption is looked up afresh at each call, so after LoadAlbum the same expression reads
    // the newly loaded objects. A reference kept from before the reload would not show what was
    // stored.
    clsCaption& Caption() { return *Page(1).PageElementByZOrder(2)->Caption(); }
    static QStringList Entries(frmFormatLoad& d) {
        QStringList names;
        for (int i = 0; i < Control<QListWidget>(d, "lbxFormats").count(); ++i)
            names << Control<QListWidget>(d, "lbxFormats").item(i)->text();
        return names;
    }
    // The coordinates are those of the sample's own image, not of the dialog. The box is 255 by
    // 62, so x runs from 0 to 254 and y from 0 to 61.
    static QRgb SamplePixel(frmFormatLoad& d, int x, int y) {
        return Control<ui::PictureBox>(d, "picSample").Image().pixel(x, y);
    }

    int32_t redID = 0, zebraID = 0;
    // The screen-font recalculations asked for since the set-up.
    int Recalcs() const { return host.Main.screenFontRecalc - recalcsBefore; }
    int recalcsBefore = 0;
};

TEST_F(FormatLoadDialogTest, ListsTheFormatsSelectsTheFirstShowsItsSampleAndOKCopiesTheFormat) {
    PlaceToolWindow();
    OnEachShowing({[&](QDialog& w) {
        auto& d = dynamic_cast<frmFormatLoad&>(w);
        // The number entry tests measure from 100, 200 after the same PlaceToolWindow call. On
        // that base this dialog sits 51 to the right and 309 down.
        EXPECT_EQ(w.pos(), QPoint(151, 509));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Load Saved Format"));
        EXPECT_EQ(Control<QLabel>(d, "lblPrompt").text(),
                  QStringLiteral("Which format do you want to load?"));
        EXPECT_EQ(Control<QLabel>(d, "lblPrompt").pos(), QPoint(62, 19));
        EXPECT_EQ(Control<QListWidget>(d, "lbxFormats").geometry(), QRect(23, 41, 255, 89));
        EXPECT_EQ(Control<ui::PictureBox>(d, "picSample").geometry(), QRect(23, 136, 255, 62));
        EXPECT_EQ(Control<ui::ClickLabel>(d, "lblOKClick").geometry().topLeft(), QPoint(58, 204));
        EXPECT_EQ(Control<ui::ClickLabel>(d, "lblCancelClick").geometry().topLeft(), QPoint(155, 204));
        // Name order, letter case ignored; the markup shows as the characters typed.
        EXPECT_EQ(Entries(d), (QStringList{kMarkupName, QStringLiteral("Default"), QStringLiteral("zebra")}));
        EXPECT_EQ(Control<QListWidget>(d, "lbxFormats").currentRow(), 0);
        EXPECT_EQ(d.focusWidget(), &Control<QListWidget>(d, "lbxFormats"));
        // The opaque sample: its background colour inside the sunken edge, the edge kept.
        EXPECT_TRUE(fixture::Near(SamplePixel(d, 10, 3), QColor(200, 30, 30), 0));
        EXPECT_EQ(QColor(SamplePixel(d, 0, 0)), QColor(115, 115, 115));
        EXPECT_EQ(QColor(SamplePixel(d, 1, 1)), QColor(0, 0, 0));
        // This is the last pixel of the 255 by 62 box, so it reads the light bottom-right edge,
        // opposite the dark one at 0, 0.
        EXPECT_EQ(QColor(SamplePixel(d, 254, 61)), QColor(215, 215, 215));
        // Some of the near-white text lies in the middle band.
        int textPixels = 0;
        // The scan covers 135 columns and 22 rows. A background pixel has red 200 and green 30 and
        // fails both thresholds, so only text pixels are counted.
        for (int x = 60; x < 195; ++x)
            for (int y = 20; y < 42; ++y)
                if (qRed(SamplePixel(d, x, y)) > 230 && qGreen(SamplePixel(d, x, y)) > 200) ++textPixels;
        EXPECT_GT(textPixels, 20);
        Key(w, Qt::Key_Return);
    }});
    frmFormatLoad::DoIt(Caption());
    // If the dialog never appeared, its step would still be queued and none of the checks inside
    // it would have run. The zero rules that out.
    EXPECT_EQ(StepsLeft(), 0u);
    clsCaptionStyle style;
    style.Load(redID);
    EXPECT_EQ(Caption().Alignment(), 3);
    EXPECT_EQ(Caption().BgRed(), 200);
    EXPECT_EQ(Caption().BgGreen(), 30);
    EXPECT_EQ(Caption().BgBlue(), 30);
    EXPECT_FALSE(Caption().BgTransparent());
    EXPECT_EQ(Caption().FgRed(), 255);
    EXPECT_EQ(Caption().FgGreen(), 255);
    EXPECT_EQ(Caption().FgBlue(), 250);
    EXPECT_TRUE(Caption().FontBold());
    EXPECT_TRUE(Caption().FontItalic());
    EXPECT_EQ(Caption().FontName(), QStringLiteral("Times New Roman"));
    EXPECT_FLOAT_EQ(Caption().FontSize(), 20.5f);
    EXPECT_DOUBLE_EQ(Caption().Margin(), 288);
    // Copying the whole format asks for one recalculation, not one for each property.
    EXPECT_EQ(Recalcs(), 1);
    // OK unloads the dialog, whereas Cancel only hides it, as the next test shows.
    EXPECT_EQ(frmFormatLoad::Loaded(), nullptr);
    // Written through: a fresh load of the album reads the same format.
    const int32_t captionID = Caption().ID();
    LoadAlbum();
    EXPECT_EQ(Caption().ID(), captionID);
    EXPECT_EQ(Caption().FontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(Caption().Alignment(), 3);
}

TEST_F(FormatLoadDialogTest, TheSampleFollowsTheSelectionAndATransparentFormatShowsTheCheckerboard) {
    OnEachShowing({[&](QDialog& w) {
        auto& d = dynamic_cast<frmFormatLoad&>(w);
        // The first row is already selected on opening, so one Down reaches row 1.
        Key(w, Qt::Key_Down);  // "Default": transparent
        EXPECT_EQ(Control<QListWidget>(d, "lbxFormats").currentRow(), 1);
        EXPECT_EQ(QColor(SamplePixel(d, 5, 5)), QColor(255, 255, 255));
        // The points 5, 5 and 10, 10 fall on white squares and 10, 3 on a grey one, so the pattern
        // alternates. In an opaque format this same point shows the plain background colour.
        EXPECT_EQ(QColor(SamplePixel(d, 10, 3)), QColor(212, 212, 212));
        EXPECT_EQ(QColor(SamplePixel(d, 10, 10)), QColor(255, 255, 255));
        Key(w, Qt::Key_Down);  // "zebra": opaque green
        EXPECT_TRUE(fixture::Near(SamplePixel(d, 10, 3), QColor(20, 160, 40), 0));
        Key(w, Qt::Key_Escape);
    }});
    const int32_t before = Caption().BgRed();
    frmFormatLoad::DoIt(Caption());
    EXPECT_EQ(Caption().BgRed(), before);
    EXPECT_EQ(Recalcs(), 0);
    // Cancel leaves it loaded and hidden; the next opening selects the first entry again.
    ASSERT_NE(frmFormatLoad::Loaded(), nullptr);
    EXPECT_FALSE(frmFormatLoad::Loaded()->isVisible());
    OnEachShowing({[&](QDialog& w) {
        // The same object is shown again. It was cancelled with "zebra" on row 2 selected, so row
        // 0 shows that opening resets the selection.
        EXPECT_EQ(&w, frmFormatLoad::Loaded());
        EXPECT_EQ(Control<QListWidget>(w, "lbxFormats").currentRow(), 0);
        Click(w, &Control<ui::ClickLabel>(w, "lblCancelClick"));
    }});
    frmFormatLoad::DoIt(Caption());
    EXPECT_EQ(Caption().BgRed(), before);
}

TEST_F(FormatLoadDialogTest, DeleteAsksAndDeletesTheSelectedFormatButNeverTheLast) {
    ScriptedDeleteConfirmation confirmation(false);
    int& asked = confirmation.asked;
    bool& answer = confirmation.answer;
    OnEachShowing({[&](QDialog& w) {
        auto& d = dynamic_cast<frmFormatLoad&>(w);
        Key(w, Qt::Key_Down);
        Key(w, Qt::Key_Delete);  // refused
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Control<QListWidget>(d, "lbxFormats").count(), 3);
        answer = true;
        // The refusal left row 1 selected, so this second Delete is aimed at "Default" again.
        Key(w, Qt::Key_Delete);  // "Default" goes
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(Entries(d), (QStringList{kMarkupName, QStringLiteral("zebra")}));
        EXPECT_EQ(Control<QListWidget>(d, "lbxFormats").currentRow(), 0);
        EXPECT_TRUE(fixture::Near(SamplePixel(d, 10, 3), QColor(200, 30, 30), 0));
        Key(w, Qt::Key_Delete);  // the first, selected again
        EXPECT_EQ(Entries(d), (QStringList{QStringLiteral("zebra")}));
        Key(w, Qt::Key_Delete);  // the last one stays, nothing asked
        // Four Delete presses gave three questions: one refused, one for "Default" and one for the
        // markup name. The fourth was stopped before asking because a single format remained.
        EXPECT_EQ(asked, 3);
        EXPECT_EQ(Entries(d), (QStringList{QStringLiteral("zebra")}));
        Key(w, Qt::Key_Escape);
    }});
    frmFormatLoad::DoIt(Caption());
    // The dialog was closed with Esc, yet the deletions stand: they are made at once and Cancel
    // does not undo them.
    EXPECT_FALSE(tblCaptionStyle::tblCaptionStyleFindByName(QStringLiteral("Default")));
    EXPECT_FALSE(tblCaptionStyle::tblCaptionStyleFindByName(kMarkupName));
    EXPECT_TRUE(tblCaptionStyle::tblCaptionStyleFindByName(QStringLiteral("zebra")));
}

TEST_F(FormatLoadDialogTest, DeleteAsksThroughTheConfirmationDialog) {
    // No stand-in: the Delete key opens the real confirmation; its Cancel keeps the format.
    QString asked;
    OnEachShowing({[&](QDialog& w) {
        auto& d = dynamic_cast<frmFormatLoad&>(w);
        // The Delete key opens a modal dialog and does not return until that closes. The answer
        // must be queued beforehand so that it runs in the confirmation's own event loop.
        QTimer::singleShot(0, [&] {
            auto* confirm = dynamic_cast<controls::frmConfirm*>(QApplication::activeModalWidget());
            // The cast gives null both when no modal window is open and when the active one is of
            // another type, such as the load dialog itself.
            if (!confirm) {
                ADD_FAILURE() << "no confirmation dialog";
                return;
            }
            asked = Control<QLabel>(confirm, "lblPrompt1").text();
            QTest::keyClick(confirm, Qt::Key_Escape);
        });
        Key(w, Qt::Key_Delete);
        EXPECT_EQ(Control<QListWidget>(d, "lbxFormats").count(), 3);
        Key(w, Qt::Key_Escape);
    }});
    frmFormatLoad::DoIt(Caption());
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_TRUE(tblCaptionStyle::tblCaptionStyleFindByName(QStringLiteral("Default")));
}

TEST_F(FormatLoadDialogTest, WithNoSavedFormatOKChangesNothing) {
    // ID 1 is the "Default" format, which this fixture did not create. With it gone too, the list
    // opens empty.
    for (int32_t id : {redID, zebraID, int32_t(1)}) tblCaptionStyle::tblCaptionStyleDeleteByID(id);
    const QString font = Caption().FontName();
    OnEachShowing({[&](QDialog& w) {
        EXPECT_EQ(Control<QListWidget>(w, "lbxFormats").count(), 0);
        Key(w, Qt::Key_Delete);
        // With no row selected, Return still closes the dialog, but there is no format to copy, so
        // neither the caption nor the recalculation count changes.
        Key(w, Qt::Key_Return);
    }});
    frmFormatLoad::DoIt(Caption());
    EXPECT_EQ(Caption().FontName(), font);
    EXPECT_EQ(Recalcs(), 0);
}

}  // namespace
