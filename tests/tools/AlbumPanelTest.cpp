// The album panel on the real album database: the list, the notes, every command and the open
// album's display.

#include <QListWidget>

#include "CharacterSamples.h"
#include "ToolsFixture.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/frmAddAlbum.h"
#include "src/controls/frmAlbumName.h"
#include "src/controls/frmRecap.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

// Gives the tests their shared steps: making albums straight in the database, finding and clicking
// list entries by name, and reading albums back. The usual order is NewAlbum, ReloadTools,
// ClickEntry, since RowOf fails for a name the list does not show yet.
class AlbumPanelTest : public ToolWindowTest {
protected:
    // Loads the tool window again, so that its list shows albums made by the test.
    void ReloadTools() {
        tools::UnloadToolWindow();
        tools::LoadToolWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Tools()));
        // Calls recorded up to here are dropped, so a later check of main.calls sees only what the
        // test's own actions caused.
        main.calls.clear();
    }
    QListWidget* List() { return &Control<QListWidget>(AlbumPanel(), "lbxAlbums"); }
    QStringList ListedNames() {
        QStringList names;
        for (int i = 0; i < List()->count(); ++i) names << List()->item(i)->text();
        return names;
    }
    // Compares the exact text, case included, and gives the first match. A missing name is
    // recorded as a failure without stopping the test, and -1 comes back.
    int RowOf(const QString& name) {
        for (int i = 0; i < List()->count(); ++i)
            if (List()->item(i)->text() == name) return i;
        ADD_FAILURE() << "no entry " << name.toStdString();
        return -1;
    }
    // The click is sent to Window() and not to the list, so the entry's rectangle, which is in
    // viewport coordinates, has to be mapped to the tool window first.
    void ClickEntry(const QString& name, bool twice = false) {
        const QRect r = List()->visualItemRect(List()->item(RowOf(name)));
        // Near the entry's left end: a long name's middle lies outside the window.
        const QPoint at = List()->viewport()->mapTo(Tools(), QPoint(r.left() + 10, r.center().y()));
        QTest::mouseClick(Window(), Qt::LeftButton, {}, at);
        if (twice) QTest::mouseDClick(Window(), Qt::LeftButton, {}, at);
    }
    QString SelectedName() { return List()->currentItem() ? List()->currentItem()->text() : QString(); }
    // Loads a fresh object by ID, so that a test reads what was stored and not what the open
    // album's object holds in memory. Load again after a command instead of keeping the old
    // object, as the colour test does with `open`.
    static std::unique_ptr<clsAlbum> StoredAlbum(int32_t id) {
        auto album = std::make_unique<clsAlbum>();
        album->LoadLite(id);
        return album;
    }
    // Goes through the table functions, so the panel is not told. Page ordinals start at 1: pages
    // = 2 creates pages 1 and 2.
    static int32_t NewAlbum(const QString& name, int pages = 1) {
        const int32_t id = tblAlbum::tblAlbumCreate(name);
        for (int p = 1; p <= pages; ++p) tblPage::tblPageCreate(id, p, true);
        return id;
    }
    // Sends key events instead of setting the text, because the tests are about when typed notes
    // are saved. The cursor goes to the end first, so " two" typed after "Beach" gives "Beach
    // two". Use Latin-1 text only: toLatin1 gives 0 for other characters.
    void TypeNotes(const QString& text) {
        Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").setFocus();
        Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").moveCursor(QTextCursor::End);
        for (const QChar c : text) QTest::keyClick(Window(), c.toLatin1());
    }
};

TEST_F(AlbumPanelTest, ListsAlbumsByNameWithoutRegardToCaseAndShowsTheOpenAlbum) {
    NewAlbum(QStringLiteral("banana"));
    NewAlbum(QStringLiteral("Apple"));
    NewAlbum(QStringLiteral("cherry"));
    const int32_t gone = NewAlbum(QStringLiteral("Avocado"));
    // Setting the flag is enough: the row stays, no separate save is called, and the reloaded list
    // must leave the album out.
    StoredAlbum(gone)->LetIsDeleted(true);
    // Set before the reload, so the check box and the notes checked below are filled by loading
    // the panel.
    Album().LetAnnoteWithDate(true);
    Album().LetNotes(QStringLiteral("Notes of the test album"));
    ReloadTools();

    QStringList names = ListedNames();
    EXPECT_FALSE(names.contains(QStringLiteral("Avocado")));
    // "Test Album" is what tells the two orders apart: by character code its capital T comes
    // before "banana", without regard to case it comes after "cherry".
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    EXPECT_LT(names.indexOf(QStringLiteral("Apple")), names.indexOf(QStringLiteral("banana")));
    EXPECT_LT(names.indexOf(QStringLiteral("banana")), names.indexOf(QStringLiteral("cherry")));

    EXPECT_EQ(SelectedName(), QStringLiteral("Test Album"));
    EXPECT_EQ(AlbumPanel()->SelectedAlbumID(), albumID);
    EXPECT_EQ(Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").toPlainText(),
              QStringLiteral("Notes of the test album"));
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblName").text(), QStringLiteral("Test Album"));
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblPageCount").text(), QStringLiteral("(3 pages)"));
    EXPECT_TRUE(Control<QCheckBox>(AlbumPanel(), "chkDate").isChecked());
    EXPECT_FALSE(Control<QCheckBox>(AlbumPanel(), "chkTitle").isChecked());
    EXPECT_TRUE(AlbumPanel()->DeleteEnabled());
    // These rectangles pin the layout to the pixel. The gaps are 8 pixels: the notes start at 16 +
    // 180 + 8 = 204, and the open button's top is at 62 + 182 + 8 = 252.
    EXPECT_EQ(List()->geometry(), QRect(16, 62, 180, 182));
    EXPECT_EQ(Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").geometry(), QRect(204, 62, 180, 243));
    EXPECT_EQ(Control<ui::ClickLabel>(AlbumPanel(), "lblOpenClick").geometry().topLeft(), QPoint(108, 252));
    // Loading the panel wrote nothing.
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(AlbumPanelTest, CreateMakesTheAlbumWithItsPagesAndOpensIt) {
    // With the portrait default off, the pages made below must not be portrait, which shows that
    // creating an album follows this setting.
    Settings::UniqueInfo->LetDefPortrait(false);
    // Queued before the click, because the dialog opens and is answered while the click is being
    // handled.
    OnEachShowing({[](QDialog& w) {
        auto& dialog = dynamic_cast<controls::frmAddAlbum&>(w);
        EXPECT_EQ(Control<QLineEdit>(dialog, "TxtAlbumName").text(), QStringLiteral("New Album Name"));
        EXPECT_EQ(Control<QLineEdit>(dialog, "txtNumPages").text(), QStringLiteral("8"));
        Control<QLineEdit>(dialog, "txtNumPages").setText(QStringLiteral("3"));
        Key(w, Qt::Key_Return);
    }});
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblCreateClick"));
    // No step left means the dialog did show. Without this check, the expectations inside the step
    // could go unrun unnoticed.
    EXPECT_EQ(StepsLeft(), 0u);

    ASSERT_TRUE(tblAlbum::tblAlbumFindByName(QStringLiteral("New Album Name")));
    const int32_t id = AlbumPanel()->SelectedAlbumID();
    EXPECT_EQ(StoredAlbumName(id), QStringLiteral("New Album Name"));
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("SwitchToAlbum %1").arg(id)});
    ASSERT_EQ(Album().ID(), id);
    // Asserted, not just expected, so that the loop asks only for pages that exist.
    ASSERT_EQ(Album().PageCount(), 3);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(Album().PageByOrdinal(p)->Ordinal(), p);
        EXPECT_FALSE(Album().PageByOrdinal(p)->IsPortrait()) << p;
    }
    EXPECT_EQ(SelectedName(), QStringLiteral("New Album Name"));
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblName").text(), QStringLiteral("New Album Name"));
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblPageCount").text(), QStringLiteral("(3 pages)"));
    EXPECT_TRUE(AlbumPanel()->DeleteEnabled());
}

TEST_F(AlbumPanelTest, ACancelledCreateOrRenameChangesNothing) {
    const QStringList before = ListedNames();
    // One step for each dialog, in the order of the clicks: the first Escape cancels the create,
    // the second the rename.
    OnEachShowing({[](QDialog& w) { Key(w, Qt::Key_Escape); }, [](QDialog& w) { Key(w, Qt::Key_Escape); }});
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblCreateClick"));
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblReNameClick"));
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_EQ(ListedNames(), before);
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(StoredAlbumName(albumID), QStringLiteral("Test Album"));
}

TEST_F(AlbumPanelTest, OpenSwitchesToTheSelectedAlbumAndRefusesTheOpenOne) {
    const int32_t other = NewAlbum(QStringLiteral("Holidays"), 2);
    ReloadTools();
    ClickEntry(QStringLiteral("Holidays"));
    // Selecting an entry moves only the selection; the name label and main.calls follow the open
    // album, which changes with the open command.
    EXPECT_EQ(AlbumPanel()->SelectedAlbumID(), other);
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblName").text(),
              QStringLiteral("Test Album"));  // still the open album
    EXPECT_EQ(List()->toolTip(), QStringLiteral("Holidays"));
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblOpenClick"));
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("SwitchToAlbum %1").arg(other)});
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblName").text(), QStringLiteral("Holidays"));
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblPageCount").text(), QStringLiteral("(2 pages)"));

    // Emptied so that the check after the refusal proves that opening the open album again made no
    // call.
    main.calls.clear();
    ClickEntry(QStringLiteral("Holidays"), true);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text, QStringLiteral("This Album is already open."));
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_TRUE(main.calls.empty());

    // On an album that is not open, a double click does the same as the open button: one
    // SwitchToAlbum call with that album's ID.
    ClickEntry(QStringLiteral("Test Album"), true);
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("SwitchToAlbum %1").arg(albumID)});
}

TEST_F(AlbumPanelTest, RenameWritesTheNameAndRefreshesTheTitleOnlyForTheOpenAlbum) {
    const int32_t other = NewAlbum(QStringLiteral("Holidays"));
    ReloadTools();
    // Builds a dialog step for one name. The name is captured by copy because the step runs later,
    // when the argument is gone.
    auto renameTo = [](const QString& name) {
        return [name](QDialog& w) {
            auto& dialog = dynamic_cast<controls::frmAlbumName&>(w);
            Control<QLineEdit>(dialog, "TxtAlbumName").setText(name);
            Key(w, Qt::Key_Return);
        };
    };
    ClickEntry(QStringLiteral("Holidays"));
    // Both renames are queued at once and each click uses up one, so StepsLeft is checked only
    // after the second.
    OnEachShowing({renameTo(QStringLiteral("Summer 2026")), renameTo(QStringLiteral("A renamed album"))});
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblReNameClick"));
    EXPECT_EQ(StoredAlbumName(other), QStringLiteral("Summer 2026"));
    EXPECT_EQ(SelectedName(), QStringLiteral("Summer 2026"));
    // Renaming an album that is not open changes its row and its list entry, but the main window
    // hears nothing and the label keeps the open album's name.
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblName").text(), QStringLiteral("Test Album"));

    ClickEntry(QStringLiteral("Test Album"));
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblReNameClick"));
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_EQ(StoredAlbumName(albumID), QStringLiteral("A renamed album"));
    // The open album's object must carry the new name as well as the stored row, or the two would
    // disagree until the next load.
    EXPECT_EQ(Album().Name(), QStringLiteral("A renamed album"));
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("RefreshName")});
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblName").text(), QStringLiteral("A renamed album"));
    EXPECT_EQ(SelectedName(), QStringLiteral("A renamed album"));
}

TEST_F(AlbumPanelTest, DeleteMarksAnotherAlbumAndStampsItsNameKeepingItsPages) {
    // Long enough to force a cut: "Deleted " takes 8 characters and the name 120, which already
    // makes 128, so the rest of the stamp pushes the end of the name out.
    const QString longName = QString(120, QLatin1Char('L'));
    const int32_t other = NewAlbum(longName, 2);
    ReloadTools();
    ClickEntry(longName);
    // The same command is answered twice, first with Escape and then with Return, so the flag must
    // change only on the second.
    OnEachShowing({[](QDialog& w) { Key(w, Qt::Key_Escape); }, [](QDialog& w) { Key(w, Qt::Key_Return); }});
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblDeleteClick"));  // cancelled
    EXPECT_FALSE(StoredAlbum(other)->IsDeleted());
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblDeleteClick"));
    EXPECT_EQ(StepsLeft(), 0u);

    const auto stored = StoredAlbum(other);
    EXPECT_TRUE(stored->IsDeleted());
    // Deleting only marks the album, so both of its pages must still be counted.
    EXPECT_EQ(stored->PageCount(), 2);
    EXPECT_EQ(stored->Name().size(), 128);
    EXPECT_TRUE(stored->Name().startsWith(QStringLiteral("Deleted ")));
    EXPECT_TRUE(stored->Name().contains(QStringLiteral(": LLLL")));
    EXPECT_FALSE(ListedNames().contains(longName));
    // With its entry gone, the selection returns to the open album, and no switch is asked for.
    EXPECT_EQ(SelectedName(), QStringLiteral("Test Album"));
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(AlbumPanelTest, DeletingTheOpenAlbumOpensTheFirstListedAndTheLastAlbumCannotGo) {
    // Only the test album and one other remain listed.
    ui::VectorListSink listed;
    tblAlbum::tblAlbumFillList(listed);
    // The IDs were collected before this loop, so marking albums as deleted does not disturb the
    // list being walked.
    for (const auto& [name, id] : listed.Items)
        if (id != albumID) StoredAlbum(id)->LetIsDeleted(true);
    const int32_t other = NewAlbum(QStringLiteral("Zoo"));
    ReloadTools();
    // The rest depends on exactly these two entries: deleting the first must leave "Zoo" as the
    // one to open.
    ASSERT_EQ(ListedNames(), (QStringList{QStringLiteral("Test Album"), QStringLiteral("Zoo")}));
    EXPECT_TRUE(AlbumPanel()->DeleteEnabled());

    OnEachShowing({[](QDialog& w) { Key(w, Qt::Key_Return); }});
    // No entry is clicked first: after a reload the open album is the selected one, so the command
    // applies to it.
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblDeleteClick"));
    EXPECT_TRUE(StoredAlbum(albumID)->IsDeleted());
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("SwitchToAlbum %1").arg(other)});
    EXPECT_EQ(Album().ID(), other);
    EXPECT_EQ(AlbumPanel()->SelectedAlbumID(), other);
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblName").text(), QStringLiteral("Zoo"));
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblPageCount").text(), QStringLiteral("(1 page)"));
    // Two albums less one leaves one, and the last one may not be deleted, so the command is off.
    EXPECT_FALSE(AlbumPanel()->DeleteEnabled());

    // A new album makes two again.
    OnEachShowing({[](QDialog& w) { Key(w, Qt::Key_Return); }});
    // Return accepts the dialog's proposed name and page count.
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblCreateClick"));
    EXPECT_TRUE(AlbumPanel()->DeleteEnabled());
}

TEST_F(AlbumPanelTest, TypedNotesGoToTheirAlbumBeforeTheSelectionOrACommandChanges) {
    const int32_t other = NewAlbum(QStringLiteral("Holidays"));
    StoredAlbum(other)->LetNotes(QStringLiteral("Beach"));
    ReloadTools();
    // Goes to the test album's notes, since the reload left the open album selected.
    TypeNotes(QStringLiteral(" one"));
    ClickEntry(QStringLiteral("Holidays"));
    // The notes belong to the album they were typed for, not to the one just clicked. The stored
    // row and the open object must both have them before the box shows "Beach".
    EXPECT_EQ(StoredAlbum(albumID)->Notes(), Album().Notes());
    EXPECT_TRUE(Album().Notes().endsWith(QStringLiteral(" one")));
    EXPECT_EQ(Control<QPlainTextEdit>(AlbumPanel(), "txtNotes").toPlainText(), QStringLiteral("Beach"));

    // Typed and then a painted button clicked: the button takes no focus, the notes are saved first.
    TypeNotes(QStringLiteral(" two"));
    // The rename is cancelled on purpose: the notes must be stored because the command began, not
    // because its dialog was accepted.
    OnEachShowing({[](QDialog& w) { Key(w, Qt::Key_Escape); }});
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblReNameClick"));
    EXPECT_EQ(StoredAlbum(other)->Notes(), QStringLiteral("Beach two"));

    // The summary shows the open album with the notes just typed.
    ClickEntry(QStringLiteral("Test Album"));
    TypeNotes(QStringLiteral(" three"));
    QString recap;
    OnEachShowing({[&](QDialog& w) {
        auto& summary = dynamic_cast<controls::frmRecap&>(w);
        // Copied out while the dialog is showing; the checks run after the click has returned.
        recap = summary.RecapText();
        summary.pbutDone_Click();
    }});
    ClickPainted(&Control<ui::ClickLabel>(AlbumPanel(), "lblSummaryClick"));
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_TRUE(recap.contains(QStringLiteral(" three")));
    EXPECT_TRUE(StoredAlbum(albumID)->Notes().endsWith(QStringLiteral(" three")));
}

TEST_F(AlbumPanelTest, ColourAndAnnotationsChangeTheOpenAlbumWhateverIsSelected) {
    const int32_t other = NewAlbum(QStringLiteral("Holidays"));
    ReloadTools();
    ClickEntry(QStringLiteral("Holidays"));
    ClickOn(&Control<QCheckBox>(AlbumPanel(), "chkDate"));
    ClickOn(&Control<QCheckBox>(AlbumPanel(), "chkTitle"));
    ClickOn(&Control<QCheckBox>(AlbumPanel(), "chkPageOfPage"));
    ClickOn(&Control<QCheckBox>(AlbumPanel(), "chkPrinter"));
    // The second click takes the mark off again, so the stored flag must end as false.
    ClickOn(&Control<QCheckBox>(AlbumPanel(), "chkPrinter"));
    auto open = StoredAlbum(albumID);
    EXPECT_TRUE(open->AnnoteWithDate());
    EXPECT_TRUE(open->AnnoteWithAlbumTitle());
    EXPECT_TRUE(open->PageOfPage());
    EXPECT_FALSE(open->PrinterDetails());
    EXPECT_FALSE(StoredAlbum(other)->AnnoteWithDate());

    // The answers are used in order: nullopt stands for a cancelled dialog, the colour for an
    // accepted one.
    dialogs.QueueColor(std::nullopt);
    dialogs.QueueColor(gdi::RGB(10, 20, 30));
    ClickOn(&Control<ctlPushButtonColor>(AlbumPanel(), "cpbucBackGround"));  // cancelled
    EXPECT_TRUE(main.calls.empty());
    ClickOn(&Control<ctlPushButtonColor>(AlbumPanel(), "cpbucBackGround"));
    ASSERT_EQ(dialogs.ColorRequests().size(), 2u);
    // The second request still starts from white, which shows that the cancelled one left the
    // colour alone.
    EXPECT_EQ(dialogs.ColorRequests()[1].Initial, gdi::RGB(255, 255, 255));
    open = StoredAlbum(albumID);
    EXPECT_EQ(open->DefBgRed(), 10);
    EXPECT_EQ(open->DefBgGreen(), 20);
    EXPECT_EQ(open->DefBgBlue(), 30);
    EXPECT_EQ(Control<ctlPushButtonColor>(AlbumPanel(), "cpbucBackGround").SwatchColor(),
              gdi::RGB(10, 20, 30));
    // One entry for the whole test: neither the check boxes nor the cancelled dialog made a call,
    // and the accepted colour made one.
    EXPECT_EQ(main.calls, std::vector<QString>{QStringLiteral("RenderPage")});
}

TEST_F(AlbumPanelTest, PageCountFollowsTheMainWindowsChanges) {
    // The page is added behind the panel's back, so the label is only required to be right after
    // NotifyAlbumChange.
    Album().AddPageAtOrdinal(4);
    AlbumPanel()->NotifyAlbumChange();
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblPageCount").text(), QStringLiteral("(4 pages)"));
    // Goes from the last page down, so that no deletion can shift a page still to be deleted.
    // Pages 4, 3 and 2 go, and the label must then use the singular.
    for (int p = 4; p >= 2; --p) Album().DeletePageAtOrdinal(p);
    AlbumPanel()->NotifyAlbumChange();
    EXPECT_EQ(Control<QLabel>(AlbumPanel(), "lblPageCount").text(), QStringLiteral("(1 page)"));
}

// Needs no fixture, since FitName is called without a panel. The metrics must be built from the
// same font that is passed in, or the widths compared would differ.
TEST(AlbumNameFit, LongNamesLoseWholeWordsFirstThenCharacters) {
    QFont font = controls::DialogFont();
    font.setPointSizeF(12);
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int width = 368;
    const QString words =
        QStringLiteral("Our summer holidays by the sea with the whole family and friends 2026");
    const QString fitted = tools::ctlAlbumTool::FitName(words, font, width);
    EXPECT_LE(metrics.horizontalAdvance(fitted), width);
    EXPECT_TRUE(fitted.endsWith(QStringLiteral("...")));
    // Whole words went: what is left is the name's beginning up to a blank.
    const QString kept = fitted.chopped(3);
    // The added blank is what catches a cut inside a word: "Our summer" passes, "Our summer hol"
    // would not.
    EXPECT_TRUE(words.startsWith(kept + QLatin1Char(' ')));

    const QString solid(80, QLatin1Char('W'));
    // There is no blank to cut at, so single characters go. The upper check rebuilds the result
    // with one more: a result of 33 characters would be 30 letters and three dots, and 33 - 3 + 1
    // = 31 letters with dots must be too wide.
    const QString cut = tools::ctlAlbumTool::FitName(solid, font, width);
    EXPECT_LE(metrics.horizontalAdvance(cut), width);
    // One more character would not fit.
    EXPECT_GT(
        metrics.horizontalAdvance(QString(cut.size() - 3 + 1, QLatin1Char('W')) + QStringLiteral("...")),
        width);

    // A name that fits comes back unchanged, without dots.
    EXPECT_EQ(tools::ctlAlbumTool::FitName(QStringLiteral("Short"), font, width), QStringLiteral("Short"));

    // A name without blanks loses whole characters, however many units each one takes; the
    // widths put the cut at every place of the repeated pair.
    for (const samples::Character& wide : samples::WideCharacters()) {
        // Each piece is one whole character, even if it takes several QChars, so a cut between
        // pieces can be told from one inside a character.
        QStringList pieces;
        for (int k = 0; k < 30; ++k) pieces << QStringLiteral("W") << wide.text;
        // Tries 57 widths, 200, 203 and so on up to 368, so that the cut falls at different places
        // in the pair.
        for (int room = 200; room <= width; room += 3) {
            const QString shown = tools::ctlAlbumTool::FitName(pieces.join(QString()), font, room);
            // Asserted because the next check takes off three characters and relies on their being
            // the dots.
            ASSERT_TRUE(shown.endsWith(QStringLiteral("..."))) << wide.what;
            EXPECT_TRUE(samples::IsWholeBeginning(pieces, shown.chopped(3)))
                << wide.what << ", " << room << " pixels";
            EXPECT_LE(metrics.horizontalAdvance(shown), room) << wide.what;
        }
    }
}

}  // namespace
