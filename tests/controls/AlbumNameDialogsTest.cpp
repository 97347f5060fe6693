// The album name dialogs on a real album database: the opening names, the uniqueness of names
// against every album (deleted ones too, letter case ignored), the 128-character limit with its
// beep, the page count box and its clamping, Esc, Enter, OK and Cancel, and names with markup
// and apostrophes kept exactly as typed.

#include <QLabel>

#include "DialogFixture.h"
#include "src/controls/frmAddAlbum.h"
#include "src/controls/frmAlbumName.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using controls::frmAddAlbum;
using controls::frmAlbumName;

// The title expected on the box that refuses a taken name.
const QString kTaken = QStringLiteral("Tessaly Explanation");

// The message quotes the name as the user typed it, not as the existing album spells it, so
// callers pass the typed text.
QString TakenMessage(const QString& name) {
    return QStringLiteral("There is already an Album named '") + name +
           QStringLiteral("'. Album names must be unique. Please try again.");
}

// Gives each test a deleted album and one whose name holds an apostrophe and markup. A test hands
// OnEachShowing its steps before calling EnterInfo: each step drives one showing of the dialog and
// must end it by OK, Cancel, Return or Esc.
class AlbumNameDialogsTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // A deleted album keeps its name.
        tblAlbum::tblAlbumCreate(QStringLiteral("Old Trip"));
        // No album is named here, so the mark falls on the one just created; it has to come before
        // the next create.
        tblAlbum::tblAlbumPutIsDeleted(true);
        tblAlbum::tblAlbumCreate(QStringLiteral("O'Neil's <i>Trip</i>"));
    }
    // Replaces the name box's content as a user selecting all and typing would.
    static void Retype(QDialog& w, const QString& name) {
        // The keys go to whichever box has the focus, so the name box must hold it. The new name
        // is inserted in one piece, and an empty name simply leaves the box empty.
        QTest::keyClick(w.windowHandle(), Qt::Key_A, Qt::ControlModifier);
        Key(w, Qt::Key_Backspace);
        FocusBox(w)->insert(name);
    }
};

// Checks the layout and the defaults, then confirms without typing, so the values read back are
// the defaults themselves.
TEST_F(AlbumNameDialogsTest, AddAlbumOpensCentredWithItsDefaultsAndOKTakesThem) {
    frmAddAlbum dialog;
    OnEachShowing({[&](QDialog& w) {
        EXPECT_EQ(w.size(), QSize(300, 240));
        EXPECT_EQ(w.pos(), QPoint(250, 280));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Add a New Album"));
        EXPECT_EQ(Control<QLabel>(dialog, "lblAlbumNamePrompt").text(),
                  QStringLiteral("Type in a name for your new album."));
        EXPECT_EQ(Control<QLabel>(dialog, "lblAlbumNamePrompt").pos(), QPoint(53, 31));
        EXPECT_EQ(Control<QLabel>(dialog, "lblPagesPrompt").text(),
                  QStringLiteral("How many pages in your new album?\nYou can add or delete pages later."));
        EXPECT_EQ(Control<QLabel>(dialog, "lblPagesPrompt").pos(), QPoint(48, 101));
        // The frame stands 3 pixels outside its box on every side: 15 - 3 = 12, 61 - 3 = 58, 270 +
        // 6 = 276 and 17 + 6 = 23. Moving one means moving the other.
        EXPECT_EQ(Control<QLabel>(dialog, "imgAlbumName").geometry(), QRect(12, 58, 276, 23));
        EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").geometry(), QRect(15, 61, 270, 17));
        EXPECT_EQ(Control<QLabel>(dialog, "imgNumPages").geometry(), QRect(125, 140, 50, 23));
        EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").text(), QStringLiteral("New Album Name"));
        EXPECT_EQ(Control<QLineEdit>(dialog, "txtNumPages").text(), QStringLiteral("8"));
        EXPECT_EQ(FocusBox(w), &Control<QLineEdit>(dialog, "TxtAlbumName"));
        // The cursor stands behind the last character: "New Album Name" has 14. The page count box
        // below follows the same rule with its single digit.
        EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").cursorPosition(), 14);
        EXPECT_EQ(Control<QLineEdit>(dialog, "txtNumPages").cursorPosition(), 1);
        EXPECT_EQ(Control<ui::ClickLabel>(dialog, "lblOKClick").geometry().topLeft(), QPoint(58, 184));
        EXPECT_EQ(Control<ui::ClickLabel>(dialog, "lblCancelClick").geometry().topLeft(), QPoint(155, 184));
        Click(w, &Control<ui::ClickLabel>(dialog, "lblOKClick"));
    }});
    EXPECT_TRUE(dialog.EnterInfo());
    EXPECT_EQ(dialog.GetName(), QStringLiteral("New Album Name"));
    EXPECT_EQ(dialog.GetNumPages(), 8);
    EXPECT_TRUE(messages.Shown().empty());
}

// One EnterInfo call covers both showings: the refused name brings the message, then the dialog
// again, and the result comes from how the second showing ends.
TEST_F(AlbumNameDialogsTest, ATakenNameIsAnsweredAndAskedAgainWithTheNameAsTyped) {
    // Each row: the name typed first (taken), then what the second showing does.
    struct Case {
        const char* typed;
        bool secondConfirms;
    };
    // The first and third rows clash with "Test Album", in another letter case and exactly; the
    // second clashes with the deleted album, and the last with the name holding an apostrophe and
    // markup. Both endings, confirming and cancelling, are covered.
    const Case cases[] = {
        {"test album", false}, {"OLD TRIP", true}, {"Test Album", false}, {"o'neil's <I>TRIP</I>", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Cleared for each row, since the count of one message below is per row.
        messages.Clear();
        frmAddAlbum dialog;
        const QString typed = QString::fromLatin1(c.typed);
        const QString free = QStringLiteral("Grandma's <b>Album</b>");
        OnEachShowing({[&](QDialog& w) {
                           Retype(w, typed);
                           Key(w, Qt::Key_Return);
                       },
                       [&](QDialog& w) {
                           // The second showing keeps the refused text instead of going back to
                           // the default name, so the user can correct it.
                           EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").text(), typed);
                           if (c.secondConfirms) {
                               Retype(w, free);
                               Click(w, &Control<ui::ClickLabel>(dialog, "lblOKClick"));
                           } else {
                               Key(w, Qt::Key_Escape);
                           }
                       }});
        EXPECT_EQ(dialog.EnterInfo(), c.secondConfirms);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Title, kTaken);
        EXPECT_EQ(messages.Shown()[0].Text, TakenMessage(typed));
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
        if (c.secondConfirms) {
            EXPECT_EQ(dialog.GetName(), free);
        }
        // No step left over proves that the dialog really was shown a second time.
        EXPECT_EQ(StepsLeft(), 0u);
    }
}

// The uniqueness test makes no exception for the album being renamed: confirming its unchanged
// name brings the taken-name message and a second showing. Cancelling there makes EnterInfo return
// false.
TEST_F(AlbumNameDialogsTest, RenamingToTheOwnUnchangedNameIsTakenAndCancelThenReturnsFalse) {
    frmAlbumName dialog;
    OnEachShowing(
        {[&](QDialog& w) {
             EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit Album Name"));
             EXPECT_EQ(Control<QLabel>(dialog, "lblAlbumNamePrompt").text(),
                       QStringLiteral("Type in a new name for your album."));
             EXPECT_EQ(Control<QLabel>(dialog, "lblAlbumNamePrompt").pos(), QPoint(53, 63));
             EXPECT_EQ(Control<QLabel>(dialog, "imgAlbumName").geometry(), QRect(12, 93, 276, 23));
             EXPECT_EQ(Control<ui::ClickLabel>(dialog, "lblOKClick").geometry().topLeft(), QPoint(58, 148));
             EXPECT_EQ(Control<ui::ClickLabel>(dialog, "lblCancelClick").geometry().topLeft(),
                       QPoint(155, 148));
             EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").text(), QStringLiteral("Test Album"));
             Click(w, &Control<ui::ClickLabel>(dialog, "lblOKClick"));
         },
         [&](QDialog& w) { Click(w, &Control<ui::ClickLabel>(dialog, "lblCancelClick")); }});
    EXPECT_FALSE(dialog.EnterInfo(QStringLiteral("Test Album")));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text, TakenMessage(QStringLiteral("Test Album")));
}

// An empty name ends the dialog as a cancel would, on its first showing and with no message. Three
// blanks are accepted and come back as three blanks, so the name is neither trimmed nor tested for
// being blank.
TEST_F(AlbumNameDialogsTest, EmptyNamesEndWithoutAMessageAndBlanksAndMarkupAreNames) {
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"", false}, {"   ", true}, {"<img src=/etc/passwd>", true}, {"O'Brien's \"Best\"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmAlbumName dialog;
        OnEachShowing({[&](QDialog& w) {
            Retype(w, QString::fromLatin1(c.name));
            Key(w, Qt::Key_Return);
        }});
        EXPECT_EQ(dialog.EnterInfo(QStringLiteral("Test Album")), c.accepted);
        EXPECT_TRUE(messages.Shown().empty());
        if (c.accepted) {
            EXPECT_EQ(dialog.GetName(), QString::fromLatin1(c.name));
        }
    }
}

TEST_F(AlbumNameDialogsTest, The129thCharacterIsUndoneWithABeepAndSoIsAnOverlongPaste) {
    // 127 letters and an apostrophe make exactly 128 characters, which must pass without a beep;
    // the apostrophe counts as one character.
    const QString name128 = QString(127, QLatin1Char('n')) + QLatin1Char('\'');
    frmAlbumName dialog;
    OnEachShowing({[&](QDialog& w) {
        Retype(w, name128);
        EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").text(), name128);
        EXPECT_EQ(beeps, 0);
        Type(w, QStringLiteral("x"));
        EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").text(), name128);
        EXPECT_EQ(beeps, 1);
        Key(w, Qt::Key_Backspace);
        Key(w, Qt::Key_Backspace);
        // Two backspaces left 126 characters, so the 40 pasted would make 166. The whole paste is
        // undone, not cut to the two that would fit, and it beeps once.
        Control<QLineEdit>(dialog, "TxtAlbumName").insert(QString(40, QLatin1Char('p')));  // a paste
        EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").text(), name128.left(126));
        EXPECT_EQ(beeps, 2);
        // 126 + 2 = 128: after a refused paste the box still takes typing up to the limit, and
        // Return accepts the name.
        Type(w, QStringLiteral("ab"));
        Key(w, Qt::Key_Return);
    }});
    EXPECT_TRUE(dialog.EnterInfo(QStringLiteral("Test Album")));
    EXPECT_EQ(dialog.GetName(), name128.left(126) + QStringLiteral("ab"));
}

TEST_F(AlbumNameDialogsTest, PageCountBoxTakesDigitsOnlyAndTheCountIsClampedTo1To128) {
    frmAddAlbum dialog;
    OnEachShowing({[&](QDialog& w) {
        // Tab leads from the name box to the page count box, where the cursor stands behind the
        // "8"; one backspace therefore empties it.
        Key(w, Qt::Key_Tab);
        EXPECT_EQ(FocusBox(w), &Control<QLineEdit>(dialog, "txtNumPages"));
        Key(w, Qt::Key_Backspace);
        // Of these seven characters only the digits 1 and 2 stay, giving "12"; the sign, the
        // blank, the point and the comma are all refused.
        Type(w, QStringLiteral("a-1 .2,"));
        EXPECT_EQ(Control<QLineEdit>(dialog, "txtNumPages").text(), QStringLiteral("12"));
        Key(w, Qt::Key_Return);
    }});
    EXPECT_TRUE(dialog.EnterInfo());
    EXPECT_EQ(dialog.GetNumPages(), 12);

    // An empty box and 0 both rise to 1, while 200 falls to 128. The 14-digit number is too large
    // for an int32_t and must still give 128 rather than wrap or fail; blanks around 12 do no
    // harm.
    const std::pair<const char*, int32_t> counts[] = {{"", 1},      {"0", 1},     {"200", 128},
                                                      {"8", 8},     {" 12 ", 12}, {"99999999999999", 128},
                                                      {"128", 128}, {"1", 1}};
    for (const auto& [box, expected] : counts) {
        // The text is set directly, with the dialog already closed: GetNumPages works from what
        // the box holds at the moment of the call, not from a value kept at OK.
        Control<QLineEdit>(dialog, "txtNumPages").setText(QString::fromLatin1(box));
        EXPECT_EQ(dialog.GetNumPages(), expected) << box;
    }
}

// "Holiday" is a free name that OK would take, so the false result comes from Esc alone.
// Cancelled() has to agree with it.
TEST_F(AlbumNameDialogsTest, EscCancelsAddingWhateverWasTyped) {
    frmAddAlbum dialog;
    OnEachShowing({[&](QDialog& w) {
        Retype(w, QStringLiteral("Holiday"));
        Key(w, Qt::Key_Escape);
    }});
    EXPECT_FALSE(dialog.EnterInfo());
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
