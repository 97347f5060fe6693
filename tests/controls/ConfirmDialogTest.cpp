// The confirmation dialog, driven through its six entries and real keys and mouse on its window:
// texts and places of each question, the pointer on the confirming button, Enter, Esc, the two
// buttons, the album name cut to its width, and user text shown as typed.

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "CharacterSamples.h"
#include "SkinnedButtonFixture.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/frmConfirm.h"
#include "support/FindControl.h"

using testsupport::Control;

using controls::frmConfirm;

namespace {

// What the test saw of a shown question.
struct Seen {
    // Run fills this while the dialog is still open, because its controls can no longer be read
    // once the entry has returned.
    QString prompt1, prompt2;
    QRect prompt1Rect, prompt2Rect, okRect, cancelRect;
    bool prompt2Shown = false;
    QString okText, cancelText;
    QPoint centreOffset;  // dialog centre minus screen centre
    // Both points are in screen coordinates, so they can be compared directly.
    QPoint cursor, confirmingCentre;
    // Starts as a value other than the expected PlainText, so a run that read nothing cannot pass
    // the format check.
    Qt::TextFormat format = Qt::AutoText;
};

// ClickWhereThePointerIs aims at no button: it clicks wherever the dialog left the pointer.
// OtherKeyThenEsc first sends keys that must leave the question open.
enum class Answer { Enter, Esc, ClickOK, ClickCancel, ClickWhereThePointerIs, OtherKeyThenEsc };

class ConfirmDialogTest : public ControlsTest {
protected:
    // The base set-up comes first because it creates the ProgramGraphics folder, and saving an
    // image does not create folders.
    void SetUp() override {
        ControlsTest::SetUp();
        QImage dialog(220, 160, QImage::Format_RGB32);
        dialog.fill(QColor(0, 0, 128));
        ASSERT_TRUE(dialog.save(buttons::GraphicsFolder() + QStringLiteral("/Dialog220x160.jpg"), "JPG", 95));
        controls::RegisterSkinnedButtons();
    }

    // Runs the entry; once the dialog is up and active, notes what it shows and answers.
    template <class Entry>
    bool Run(Entry entry, Answer answer, Seen& seen) {
        bool acted = false;
        // The entry blocks until the question is answered, so the answer has to be queued before
        // the call. The zero timer then fires inside the dialog's own event loop, while the locals
        // captured by reference are still alive.
        QTimer::singleShot(0, [&] {
            auto* d = dynamic_cast<frmConfirm*>(QApplication::activeModalWidget());
            if (!d) {
                ADD_FAILURE() << "no modal confirmation dialog";
                return;
            }
            acted = true;
            // An expectation rather than an assertion: returning from here would leave the dialog
            // open without an answer, and the entry would keep waiting.
            EXPECT_TRUE(QTest::qWaitFor([d] { return d->isActiveWindow(); }, 2000));
            seen.prompt1 = Control<QLabel>(d, "lblPrompt1").text();
            seen.prompt2 = Control<QLabel>(d, "lblPrompt2").text();
            seen.prompt2Shown = Control<QLabel>(d, "lblPrompt2").isVisible();
            seen.prompt1Rect = Control<QLabel>(d, "lblPrompt1").geometry();
            seen.prompt2Rect = Control<QLabel>(d, "lblPrompt2").geometry();
            seen.okRect = Control<ui::ClickLabel>(d, "lblOKClick").geometry();
            seen.cancelRect = Control<ui::ClickLabel>(d, "lblCancelClick").geometry();
            seen.okText = Control<QLabel>(d, "lblOKText").text();
            seen.cancelText = Control<QLabel>(d, "lblCancelText").text();
            seen.format = Control<QLabel>(d, "lblPrompt1").textFormat();
            seen.centreOffset = d->geometry().center() - d->screen()->availableGeometry().center();
            seen.cursor = QCursor::pos();
            // Dialog corner + button corner + half the face, rounded half to even.
            const QRect ok = Control<ui::ClickLabel>(d, "lblOKClick").geometry();
            // Dividing by 2.0 keeps the half pixel of the 25-pixel height, 12.5. With the dialog
            // at y 220 and the button at 68 the sum is 300.5, which rounds to 300; at y 221 it is
            // 301.5, which rounds to 302.
            seen.confirmingCentre = QPoint(int(std::nearbyint(d->x() + ok.x() + ok.width() / 2.0)),
                                           int(std::nearbyint(d->y() + ok.y() + ok.height() / 2.0)));
            // Input goes to the top-level window, so Qt routes it to the controls as it would a
            // user's keys and mouse.
            QWindow* w = d->windowHandle();
            switch (answer) {
                case Answer::Enter:
                    QTest::keyClick(w, Qt::Key_Return);
                    break;
                case Answer::Esc:
                    QTest::keyClick(w, Qt::Key_Escape);
                    break;
                case Answer::OtherKeyThenEsc:
                    // Space is tried as well as a letter because it commonly presses a focused
                    // button. The Esc that follows is still needed to end the modal loop.
                    QTest::keyClick(w, Qt::Key_A);
                    QTest::keyClick(w, Qt::Key_Space);
                    EXPECT_TRUE(d->isVisible()) << "only Enter and Esc end the question";
                    QTest::keyClick(w, Qt::Key_Escape);
                    break;
                case Answer::ClickOK:
                    QTest::mouseClick(w, Qt::LeftButton, {},
                                      Control<ui::ClickLabel>(d, "lblOKClick").geometry().center());
                    break;
                case Answer::ClickCancel:
                    QTest::mouseClick(w, Qt::LeftButton, {},
                                      Control<ui::ClickLabel>(d, "lblCancelClick").geometry().center());
                    break;
                case Answer::ClickWhereThePointerIs:
                    // The pointer's screen position is turned into dialog coordinates, so this
                    // answers yes just when the dialog really placed the pointer over the
                    // confirming button.
                    QTest::mouseClick(w, Qt::LeftButton, {}, d->mapFromGlobal(QCursor::pos()));
                    break;
            }
        });
        // Returns once the queued answer has closed the dialog, so the record is complete from
        // here on.
        const bool result = entry();
        // Still false if the timer found no confirmation dialog, which would leave the record at
        // its starting values.
        EXPECT_TRUE(acted);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the dialog is unloaded";
        return result;
    }
};

// One expected showing: the entry to call and what the dialog must then display. The entry is a
// std::function so that entries with and without arguments fit the same table.
struct Question {
    const char* name;
    std::function<bool()> entry;
    QString prompt1;
    QRect prompt1Rect;
    // The top edge shared by both buttons. Their left edges and size are the same for every
    // question, so the test holds those itself.
    int buttonsTop;
    QString ok, cancel;
    QString prompt2;  // empty: hidden
    QRect prompt2Rect;
};

// Builds the table afresh on each call. The order matters, because another test picks entries 1
// and 4 by position: the page deletion and the move.
std::vector<Question> Questions() {
    // Where there is a second text the buttons stand between the two: with their top at 68 and a
    // height of 25 they end at 93, above the second text at 98. Without one they move down, to 98
    // or 87.
    return {
        {"ConfirmDeleteAlbum", [] { return frmConfirm::ConfirmDeleteAlbum(QStringLiteral("Summer 2004")); },
         QStringLiteral("Are you sure you want to\ndelete the entire album called:\n'Summer 2004'?"),
         QRect(6, 17, 208, 46), 68, QStringLiteral("Delete It!"), QStringLiteral("Cancel"),
         QStringLiteral("Note: you can use the\nTessaly Utilities program\nto rescue a deleted album."),
         QRect(6, 98, 208, 46)},
        {"ConfirmDeletePage",
         [] { return frmConfirm::ConfirmDeletePage(); },
         QStringLiteral(
             "There's no way to recover a\ndeleted page. Make sure you\nreally want to delete this one."),
         QRect(6, 43, 208, 48),
         98,
         QStringLiteral("Delete It!"),
         QStringLiteral("Cancel"),
         QString(),
         {}},
        {"ConfirmDeleteFormat",
         [] { return frmConfirm::ConfirmDeleteFormat(); },
         QStringLiteral("There's no way to recover a\ndeleted Caption Format. Make sure\nyou really want to "
                        "delete this one."),
         QRect(6, 43, 208, 48),
         98,
         QStringLiteral("Delete It!"),
         QStringLiteral("Cancel"),
         QString(),
         {}},
        {"ConfirmMultiDelete",
         [] { return frmConfirm::ConfirmMultiDelete(); },
         QStringLiteral("There's no way to recover a group\nof deleted items. Be sure you\nreally want to "
                        "delete all of these."),
         QRect(6, 43, 208, 48),
         98,
         QStringLiteral("Delete 'em!"),
         QStringLiteral("Cancel"),
         QString(),
         {}},
        {"ConfirmMoveItems",
         [] { return frmConfirm::ConfirmMoveItems(12); },
         QStringLiteral("Move selected objects\nto page 12?"),
         QRect(6, 46, 208, 32),
         87,
         QStringLiteral("Move 'em!"),
         QStringLiteral("Cancel"),
         QString(),
         {}},
        {"ConfirmShowTutorial", [] { return frmConfirm::ConfirmShowTutorial(); },
         QStringLiteral("Would you like to see a tutorial\nwhich will show you how to make\nyour first album "
                        "page, step by step?"),
         QRect(6, 12, 208, 48), 68, QStringLiteral("Yes, please!"), QStringLiteral("No, thanks"),
         QStringLiteral(
             "You can always see it later by\npressing the <F1> key, then reading\nthe Introduction in the "
             "Help file."),
         QRect(6, 98, 208, 48)},
    };
}

TEST_F(ConfirmDialogTest, EachQuestionShowsItsTextsAndPlacesAndPutsThePointerOnTheConfirmingButton) {
    for (const Question& q : Questions()) {
        // Names the question in each failure below, including those raised inside Run.
        SCOPED_TRACE(q.name);
        // A new record for each question, so nothing seen in one showing can satisfy the checks of
        // the next.
        Seen seen;
        EXPECT_TRUE(Run(q.entry, Answer::Enter, seen));
        EXPECT_EQ(seen.prompt1, q.prompt1);
        EXPECT_EQ(seen.prompt1Rect, q.prompt1Rect);
        EXPECT_EQ(seen.okRect, QRect(17, q.buttonsTop, 88, 25));
        EXPECT_EQ(seen.cancelRect, QRect(114, q.buttonsTop, 88, 25));
        EXPECT_EQ(seen.okText, q.ok);
        EXPECT_EQ(seen.cancelText, q.cancel);
        EXPECT_EQ(seen.prompt2Shown, !q.prompt2.isEmpty());
        // The text and place of a hidden second prompt are left unchecked, since the user does not
        // see them.
        if (!q.prompt2.isEmpty()) {
            EXPECT_EQ(seen.prompt2, q.prompt2);
            EXPECT_EQ(seen.prompt2Rect, q.prompt2Rect);
        }
        // One pixel of tolerance, because the centre of a rectangle with an even side falls
        // between two pixels and is rounded to a whole one.
        EXPECT_LE(std::abs(seen.centreOffset.x()), 1);
        EXPECT_LE(std::abs(seen.centreOffset.y()), 1);
        EXPECT_EQ(seen.cursor, seen.confirmingCentre);
    }
}

TEST_F(ConfirmDialogTest, EnterAndTheConfirmingButtonSayYesEscAndCancelSayNo) {
    struct Case {
        Answer answer;
        bool result;
    };
    // Six answers on two questions make twelve showings. Each way of answering is tried with the
    // buttons at two heights, 98 and 87, so a click bound to one fixed place would fail.
    for (const Case& c : {Case{Answer::Enter, true}, Case{Answer::Esc, false}, Case{Answer::ClickOK, true},
                          Case{Answer::ClickCancel, false}, Case{Answer::ClickWhereThePointerIs, true},
                          Case{Answer::OtherKeyThenEsc, false}}) {
        // The braces copy both questions out of the temporary tables, and the copies live as long
        // as the loop, so the reference stays valid.
        for (const Question& q : {Questions()[1], Questions()[4]}) {
            Seen seen;
            EXPECT_EQ(Run(q.entry, c.answer, seen), c.result) << q.name << " answer " << int(c.answer);
        }
    }
}

TEST_F(ConfirmDialogTest, ALongAlbumNameIsCutToTheWidthByWordsOrByCharacters) {
    // The dialog is built but not shown: shortening a name needs just the prompt label and its
    // font.
    frmConfirm dialog;
    // Measuring with the label's own font keeps the checks valid whatever font the machine
    // supplies.
    const QFontMetrics metrics(Control<QLabel>(dialog, "lblPrompt1").font());
    const QString words =
        QStringLiteral("Our long family holiday in the mountains of the north with grandmother");
    // Without a blank there is no word boundary to cut at, which forces the cut by characters.
    const QString oneWord = QString(60, QLatin1Char('W'));
    struct Case {
        QString name;
        bool cut;
    };
    for (const Case& c : {Case{QStringLiteral("Summer 2004"), false}, Case{words, true}, Case{oneWord, true},
                          Case{QString(), false}}) {
        const QString shown = dialog.ShortenName(c.name);
        // The limit applies to the text with its dots, so they must be counted in when cutting.
        EXPECT_LE(metrics.horizontalAdvance(shown), 202) << shown.toStdString();
        // Names that fit, the empty one included, come back unchanged. The checks below assume
        // dots at the end, so these cases stop here.
        if (!c.cut) {
            EXPECT_EQ(shown, c.name);
            continue;
        }
        // An assertion, because taking three characters off a text without dots would remove part
        // of the name itself.
        ASSERT_TRUE(shown.endsWith(QStringLiteral("...")));
        const QString kept = shown.chopped(3);
        EXPECT_TRUE(c.name.startsWith(kept));
        if (c.name.contains(QLatin1Char(' '))) {
            // Whole words: the cut lies before a blank, and one more word would not fit.
            EXPECT_EQ(c.name.at(kept.size()), QLatin1Char(' '));
            // Finds the end of the next word. If "Our long family" is kept, 15 characters, the
            // search starts at 16 and finds the blank at 23, so the longer text is "Our long
            // family holiday" with dots. With no further blank the whole name is tried.
            const qsizetype next = c.name.indexOf(QLatin1Char(' '), kept.size() + 1);
            const QString longer = (next < 0 ? c.name : c.name.left(next)) + QStringLiteral("...");
            EXPECT_GT(metrics.horizontalAdvance(longer), 202);
        } else {
            // Four characters at a cut: four more would not fit.
            EXPECT_GT(metrics.horizontalAdvance(c.name.left(kept.size() + 4) + QStringLiteral("...")), 202);
        }
    }
}

TEST_F(ConfirmDialogTest, ANameOfEmojiIsCutBetweenCharactersNeverInsideOne) {
    // Characters outside the basic plane take two UTF-16 units; every cut must keep both. A cut
    // drops four units from the end, so names whose last characters lie at every offset from the
    // cut are tried: 60 emoji alone, and letters of every length followed by emoji and letters.
    frmConfirm dialog;
    const QFontMetrics metrics(Control<QLabel>(dialog, "lblPrompt1").font());
    // This one character fills two UTF-16 units, so its string has size 2 and can be split by a
    // cut that counts units.
    const QString face = QString::fromUcs4(U"\U0001F600");
    // Holds the 60 emoji, 120 units, and 220 mixed names: 11 counts of wide letters, 5 of narrow
    // ones and 4 tails. An emoji followed by "abc" has 5 units, so dropping four would leave half
    // an emoji; "ab" followed by an emoji has 4 and is dropped cleanly.
    QStringList names;
    QString sixty;
    for (int i = 0; i < 60; ++i) sixty += face;
    names << sixty;
    // Wide and narrow letters before the tail put its end at every pixel of the width limit.
    for (int wide = 8; wide <= 18; ++wide)
        for (int narrow = 0; narrow <= 4; ++narrow)
            for (const QString& tail : {face + QStringLiteral("abc"), face + face,
                                        face + QStringLiteral("a") + face, QStringLiteral("ab") + face})
                names << QString(wide, QLatin1Char('W')) + QString(narrow, QLatin1Char('i')) + tail;
    for (const QString& name : names) {
        const QString shown = dialog.ShortenName(name);
        // Which names are cut depends on the font, so those returned whole are passed over.
        if (shown == name) continue;  // short enough to be shown whole
        ASSERT_TRUE(shown.endsWith(QStringLiteral("..."))) << name.size();
        const QString kept = shown.chopped(3);
        // A lone half of a pair makes the text invalid UTF-16. The conversion to UTF-8 and back
        // checks the same for the text with its dots, since a lone half would return as a
        // replacement character.
        EXPECT_TRUE(kept.isValidUtf16()) << name.size() << " units cut to " << kept.size();
        EXPECT_EQ(QString::fromUtf8(shown.toUtf8()), shown) << name.size();
        EXPECT_TRUE(name.startsWith(kept)) << name.size();
        EXPECT_LE(metrics.horizontalAdvance(shown), 202) << name.size();
    }
    // Characters of several code points (a flag, a skin tone, a joined family, an accent) are
    // kept or dropped whole, with letters of every count before them.
    for (const samples::Character& wide : samples::WideCharacters())
        for (int letters = 0; letters <= 4; ++letters) {
            // Each entry is one whole character. The list keeps the boundaries, which the joined
            // text no longer shows once a character spans several code points.
            QStringList pieces;
            for (int k = 0; k < letters; ++k) pieces << QStringLiteral("W");
            // Forty repeats make the name far too wide, so a cut is certain, while the 0 to 4
            // letters in front shift where it falls.
            for (int k = 0; k < 40; ++k) pieces << wide.text << QStringLiteral("W");
            const QString shown = dialog.ShortenName(pieces.join(QString()));
            ASSERT_TRUE(shown.endsWith(QStringLiteral("..."))) << wide.what;
            EXPECT_TRUE(samples::IsWholeBeginning(pieces, shown.chopped(3))) << wide.what << ", " << letters;
            EXPECT_LE(metrics.horizontalAdvance(shown), 202) << wide.what;
        }
}

TEST_F(ConfirmDialogTest, ANameThatCanNoLongerShrinkStopsAtTheDots) {
    // Where nothing fits (a label narrower than any text), cutting ends once only the dots are
    // left, instead of cutting for ever.
    frmConfirm dialog;
    // The room for the name follows the label's width, so narrowing the label is enough to make
    // every text too wide.
    Control<QLabel>(dialog, "lblPrompt1").setFixedWidth(8);
    // Covers cutting by words, cutting by characters and a single character. The last is expected
    // back unchanged although it does not fit, while the longer names end as the dots alone.
    for (const QString& name : {QStringLiteral("abc def"), QStringLiteral("WWWWWWW"), QStringLiteral("W")})
        EXPECT_EQ(dialog.ShortenName(name), name.size() > 1 ? QStringLiteral("...") : name)
            << name.toStdString();
}

TEST_F(ConfirmDialogTest, AnAlbumNameWithMarkupAndAnApostropheIsShownAsTyped) {
    // The tags would be taken for formatting if the label guessed its text format, and the
    // apostrophe meets the quotes the prompt puts around the name. The name must also be short
    // enough to escape cutting, because the check below expects all of it.
    const QString name = QStringLiteral("<img src=/x> Dad's <b>");
    Seen seen;
    // Answered with Esc, so the entry must also report a refusal.
    EXPECT_FALSE(Run([&] { return frmConfirm::ConfirmDeleteAlbum(name); }, Answer::Esc, seen));
    EXPECT_EQ(seen.format, Qt::PlainText);
    // Comparing the whole last line, from its opening quote to the closing quote and question
    // mark, shows that nothing in the name was dropped, doubled or escaped.
    EXPECT_TRUE(seen.prompt1.endsWith(QStringLiteral("\n'") + name + QStringLiteral("'?")))
        << seen.prompt1.toStdString();
}

}  // namespace
