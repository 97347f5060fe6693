// The Copy Pages tool on a main database of albums whose pages are named by their BgRed.

#include <QTimer>

#include "src/utilities/frmTools.h"
#include "tests/utilities/ToolFixture.h"

using namespace modTYUtilities;

// Drives the Copy Pages window through its controls and then reads the album tables to see what
// the copy did. Each page carries its original number as BgRed, so a list of those values in page
// order shows at once which page went where. Most tests start from the same three albums, choose a
// source, a range and an insert position, and click the copy button. Others make a copy fail part
// way, act on the window while a copy runs, or open an album with no pages. The album IDs are set
// while the database is filled, so they mean nothing before that step has run.
class CopyPagesToolTest : public UtilToolTest {
protected:
    void StartWithAlbums(int startPageOfA = 4) {
        Start([&](dao::Database& db, Filler& f) {
            a = PlainAlbum(f, QStringLiteral("A"), 5, startPageOfA);
            b = PlainAlbum(f, QStringLiteral("B"), 3, 1);
            four = PlainAlbum(f, QStringLiteral("Four"), 4, 1);
            // LastAlbumID decides which album the tool opens on, so every test using this setup
            // begins with A as both source and destination.
            Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(a));
        });
    }
    // The pages from first to last: the last chosen first, so the pair is never reversed on the way.
    static void Range(frmTools* w, int first, int last) {
        // The tool puts a From page above the current To page back to the To page. With the pair
        // at 2 and 2, asking for 4 to 5 with From first would leave 2 to 5; setting To first gives
        // 4 to 5.
        Choose(Control<QComboBox>(w, "cboToPage"), last);
        Choose(Control<QComboBox>(w, "cboFromPage"), first);
    }
    frmTools* Tool() { return OpenTool<frmTools>("pbuTools"); }
    int32_t a = 0, b = 0, four = 0;
};

// A has five pages and start page 4, so From and To both open on 4 while the insert position opens
// on 5, the end. The insert list has one entry more than the page lists, because 0 stands for a
// place before the first page.
TEST_F(CopyPagesToolTest, OpensOnTheStartAlbumWithItsStartPageAndTheEndAsInsertPosition) {
    StartWithAlbums();
    frmTools* w = Tool();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tessaly Copy Pages"));
    EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").currentText(), QStringLiteral("A"));
    EXPECT_EQ(Control<QComboBox>(w, "cboDestinationAlbum").currentText(), QStringLiteral("A"));
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboFromPage")), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Control<QComboBox>(w, "cboFromPage").currentText(), QStringLiteral("4"));
    EXPECT_EQ(Control<QComboBox>(w, "cboToPage").currentText(), QStringLiteral("4"));
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboInsertPage")), (QStringList{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(Control<QComboBox>(w, "cboInsertPage").currentText(), QStringLiteral("5"));
    // The note box stays hidden until there is something to note, and the counter label is shown
    // only while a copy runs.
    EXPECT_FALSE(Control<QPlainTextEdit>(w, "txtOut").isVisible());
    EXPECT_FALSE(Control<QLabel>(w, "lblPump").isVisible());
    EXPECT_EQ(CurrentAlbumID(), a);
    EXPECT_FALSE(ButtonBar()->isVisible());

    // Another destination album: its pages, the end selected.
    Choose(Control<QComboBox>(w, "cboDestinationAlbum"), four);
    // Four has four pages, so the end is now 4. Changing the destination does not touch the source
    // lists.
    EXPECT_EQ(Control<QComboBox>(w, "cboInsertPage").currentText(), QStringLiteral("4"));
    // A new source album refills From and To and moves them to that album's start page, here 1.
    // The note box then names the field that was handled last.
    Choose(Control<QComboBox>(w, "cboSourceAlbum"), b);
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboToPage")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(Control<QComboBox>(w, "cboFromPage").currentText(), QStringLiteral("1"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("Source Album"));

    // Exit gives the screen back to the bar.
    Click(Control<QPushButton>(w, "pbuExit"));
    // The bar was hidden while the tool was open, as checked above, so this shows that leaving the
    // tool brings it back.
    EXPECT_TRUE(ButtonBar()->isVisible());
}

// Pages 2 and 3 are copied within A, so two pages are added each time. A start page behind the
// insert position moves up by two, as 4 becomes 6 for positions 0 and 1. One at or before the
// position stays: 1 with position 1, and 4 with position 5.
TEST_F(CopyPagesToolTest, CopiesGoAfterTheInsertPositionAndTheStartPageFollowsItsPage) {
    struct Case {
        int insertAt, startBefore;
        QList<int> order;
        int startAfter;
    };
    for (const Case& c : {Case{1, 4, {1, 2, 3, 2, 3, 4, 5}, 6}, Case{1, 1, {1, 2, 3, 2, 3, 4, 5}, 1},
                          Case{0, 4, {2, 3, 1, 2, 3, 4, 5}, 6}, Case{5, 4, {1, 2, 3, 4, 5, 2, 3}, 4}}) {
        SCOPED_TRACE(c.insertAt);
        // Every case needs an untouched album, since the copy before it left seven pages. The
        // shell, the fixture and the folder are therefore cleared before the database is filled
        // again.
        ShellReset();
        Reset();
        ClearFolder();
        StartWithAlbums(c.startBefore);
        frmTools* w = Tool();
        ASSERT_NE(w, nullptr);
        Range(w, 2, 3);
        Choose(Control<QComboBox>(w, "cboInsertPage"), c.insertAt);
        Click(Control<QPushButton>(w, "cmdCopy"));
        EXPECT_EQ(PageOrder(*Main(), a), c.order);
        EXPECT_EQ(StartPage(*Main(), a), c.startAfter);
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
                  QStringLiteral("Copied page(s):\t2 to 3\nFrom:\t\tA\nTo:\t\tA"));
        // The insert list shows the new page count, selected; the counter is hidden again.
        EXPECT_EQ(Control<QComboBox>(w, "cboInsertPage").currentText(), QStringLiteral("7"));
        // Seven pages give the positions 0 to 7, which makes eight entries.
        EXPECT_EQ(Control<QComboBox>(w, "cboInsertPage").count(), 8);
        EXPECT_FALSE(Control<QLabel>(w, "lblPump").isVisible());
        EXPECT_TRUE(Control<QPushButton>(w, "cmdCopy").isEnabled());
        EXPECT_TRUE(Control<QPushButton>(w, "pbuExit").isEnabled());
        // The window goes before the next round resets the shell and replaces the database it
        // works on.
        delete w;
    }
}

// Pages 1 and 2 of A go behind page 1 of B. Page 1 has no colour of its own to show, so in B it
// would take on B's background; the copy therefore stores A's colour, and its BgRed reads 7
// instead of 1. A copy within one album needs no such change and keeps its 1, as the repeat test
// shows.
TEST_F(CopyPagesToolTest, IntoAnotherAlbumPagesShowingTheAlbumBackgroundTakeItsColour) {
    StartWithAlbums();
    frmTools* w = Tool();
    ASSERT_NE(w, nullptr);
    Range(w, 1, 2);
    Choose(Control<QComboBox>(w, "cboDestinationAlbum"), b);
    Choose(Control<QComboBox>(w, "cboInsertPage"), 1);
    Click(Control<QPushButton>(w, "cmdCopy"));
    // A's page 1 shows its album's background: its copy shows A's colour as its own.
    EXPECT_EQ(PageOrder(*Main(), b), (QList<int>{1, 7, 2, 2, 3}));
    // The source album must come out of the copy unchanged, in number and order of pages.
    EXPECT_EQ(PageOrder(*Main(), a), (QList<int>{1, 2, 3, 4, 5}));
    // B's start page 1 lies before the insert position and stays.
    EXPECT_EQ(StartPage(*Main(), b), 1);
    // Ordinal 2 in B is the copy of A's page 1. BgTransparent is 0 there, so the page shows its
    // own stored colour and no longer the album's.
    EXPECT_EQ(Rows(*Main(),
                   QStringLiteral("SELECT BgRed, BgGreen, BgBlue, BgTransparent FROM tblPage WHERE "
                                  "AlbumID = ?1 AND Ordinal = 2"),
                   {qlonglong(b)}),
              QStringList{QStringLiteral("BgRed=7|BgGreen=8|BgBlue=9|BgTransparent=0")});
    // Each copy has its own caption rows.
    EXPECT_EQ(
        Rows(*Main(),
             QStringLiteral("SELECT c.Text FROM tblCaption c JOIN tblPageElement e ON "
                            "e.ID = c.PageElementID JOIN tblPage p ON p.ID = e.PageID "
                            "WHERE p.AlbumID = ?1 ORDER BY p.Ordinal"),
             {qlonglong(b)}),
        (QStringList{"Text=B page 1", "Text=A page 1", "Text=A page 2", "Text=B page 2", "Text=B page 3"}));
}

TEST_F(CopyPagesToolTest, ARangeIsNeverReversed) {
    StartWithAlbums();
    frmTools* w = Tool();
    ASSERT_NE(w, nullptr);
    // Both lists stand on 4 here. A To page below From pulls From down with it, so the pair
    // becomes 2 to 2.
    Choose(Control<QComboBox>(w, "cboToPage"), 2);
    EXPECT_EQ(Control<QComboBox>(w, "cboFromPage").currentText(), QStringLiteral("2"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("Page Pair"));
    // The other direction is not symmetric: a From page above To is itself set back to 2, and To
    // does not move.
    Choose(Control<QComboBox>(w, "cboFromPage"), 4);
    EXPECT_EQ(Control<QComboBox>(w, "cboFromPage").currentText(), QStringLiteral("2"));
    EXPECT_EQ(Control<QComboBox>(w, "cboToPage").currentText(), QStringLiteral("2"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("Page Pair"));
}

TEST_F(CopyPagesToolTest, TheRepeatCountIsAlwaysAWholeNumberOfOneOrMore) {
    StartWithAlbums();
    frmTools* w = Tool();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* pasted;
        const char* result;
        bool insertEnabled;
    };
    // The text is cut at the decimal point and loses its sign, so 2.7 becomes 2 and -3 becomes 3.
    // Whatever then gives no count of at least 1 becomes 1: 0, -0.5, letters, an empty field, and
    // a number too large for a 32-bit integer. The insert list is enabled only while the count is
    // 1.
    for (const Case& c :
         {Case{"2.7", "2", false}, Case{"-3", "3", false}, Case{"0", "1", true}, Case{"-0.5", "1", true},
          Case{"abc", "1", true}, Case{"", "1", true}, Case{"1", "1", true}, Case{"1000", "1000", false},
          Case{"99999999999", "1", true}}) {
        Control<QLineEdit>(w, "txtTimes").setText(QString::fromLatin1(c.pasted));
        EXPECT_EQ(Control<QLineEdit>(w, "txtTimes").text(), QString::fromLatin1(c.result)) << c.pasted;
        EXPECT_EQ(Control<QComboBox>(w, "cboInsertPage").isEnabled(), c.insertEnabled) << c.pasted;
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("Repeat Count"));
    }
    // Exactly 1000 passes without a question, and so does the eleven-digit number, because it has
    // already become 1.
    EXPECT_TRUE(messages.Shown().empty());
    // A count above 1 puts the insert position at the end.
    Choose(Control<QComboBox>(w, "cboInsertPage"), 1);
    // Position 1 was chosen while the count was still 1. Raising the count to 2 overrides that
    // choice and moves the position to 5, the end of A.
    Control<QLineEdit>(w, "txtTimes").setText(QStringLiteral("2"));
    EXPECT_EQ(Control<QComboBox>(w, "cboInsertPage").currentText(), QStringLiteral("5"));

    // More than 1000 asks once; Cancel makes it 1, OK keeps it.
    messages.QueueAnswer(ui::vbCancel);
    Control<QLineEdit>(w, "txtTimes").setText(QStringLiteral("1500"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtTimes").text(), QStringLiteral("1"));
    messages.QueueAnswer(ui::vbOK);
    // The fraction is dropped here as well, and OK keeps the 1500 that is left.
    Control<QLineEdit>(w, "txtTimes").setText(QStringLiteral("1500.9"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtTimes").text(), QStringLiteral("1500"));
    // Two entries for two large counts: writing the corrected text back into the field does not
    // ask a second time.
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral(
                  "You are requesting more than 1000 repeats, this could quickly fill up you database."));
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("TYUtilities"));
    EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKCancel);

    // Typed key by key, every key is handled at once.
    Control<QLineEdit>(w, "txtTimes").setText(QStringLiteral("2"));
    Control<QLineEdit>(w, "txtTimes").setFocus();
    // The cursor goes to the end with nothing selected, so the next key is added to the 2 and does
    // not replace it.
    Control<QLineEdit>(w, "txtTimes").end(false);
    Type(Control<QLineEdit>(w, "txtTimes"), QStringLiteral("."));
    EXPECT_EQ(Control<QLineEdit>(w, "txtTimes").text(), QStringLiteral("2"));
    // The point was removed as soon as it was typed, so this 5 lands directly behind the 2 and
    // gives 25, not 2.5.
    Type(Control<QLineEdit>(w, "txtTimes"), QStringLiteral("5"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtTimes").text(), QStringLiteral("25"));
    Control<QLineEdit>(w, "txtTimes").home(false);
    Type(Control<QLineEdit>(w, "txtTimes"), QStringLiteral("-"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtTimes").text(), QStringLiteral("25"));
}

TEST_F(CopyPagesToolTest, RepeatedCopiesGoToTheEndOneRangeAfterTheOther) {
    StartWithAlbums();
    frmTools* w = Tool();
    ASSERT_NE(w, nullptr);
    Choose(Control<QComboBox>(w, "cboSourceAlbum"), four);
    Choose(Control<QComboBox>(w, "cboDestinationAlbum"), four);
    Range(w, 1, 2);
    // This position does not last: the count of 3 set next moves it to the end, so no copy lands
    // behind page 1.
    Choose(Control<QComboBox>(w, "cboInsertPage"), 1);
    Control<QLineEdit>(w, "txtTimes").setText(QStringLiteral("3"));
    // Recording has to start before the click, because the closing summary replaces the repeat
    // notes in the box.
    QStringList* notes = RecordNotes(Control<QPlainTextEdit>(w, "txtOut"));
    Click(Control<QPushButton>(w, "cmdCopy"));
    // Three repeats of two pages on top of four make ten, each range complete before the next
    // begins. The start page lies before all of them and stays 1.
    EXPECT_EQ(PageOrder(*Main(), four), (QList<int>{1, 2, 3, 4, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(StartPage(*Main(), four), 1);
    QStringList repeats;
    for (const QString& n : *notes)
        if (n.startsWith(QStringLiteral("Repeat "))) repeats << n;
    EXPECT_EQ(repeats, (QStringList{"Repeat 1 of 3", "Repeat 2 of 3", "Repeat 3 of 3"}));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("Copied page(s):\t1 to 2\nFrom:\t\tFour\nTo:\t\tFour"));
    EXPECT_EQ(Control<QComboBox>(w, "cboInsertPage").currentText(), QStringLiteral("10"));
    // The count is still 3 after the copy, so the insert list stays disabled while it shows the
    // new end.
    EXPECT_FALSE(Control<QComboBox>(w, "cboInsertPage").isEnabled());
}

TEST_F(CopyPagesToolTest, ACopyThatFailsPartWayLeavesTheDatabaseAsItWas) {
    struct Case {
        const char* trigger;
        int times, insertAt;
    };
    // The second repetition's second page is refused; the renumbering of the copies is refused.
    for (const Case& c :
         {Case{
              "CREATE TRIGGER refuse BEFORE INSERT ON tblPage WHEN NEW.Ordinal = 8 BEGIN SELECT RAISE(ABORT, "
              "'refused'); END",
              3, 4},
          Case{"CREATE TRIGGER refuse BEFORE UPDATE OF Ordinal ON tblPage WHEN NEW.Ordinal = 5 BEGIN SELECT "
               "RAISE(ABORT, 'refused'); END",
               1, 1}}) {
        SCOPED_TRACE(c.trigger);
        ShellReset();
        Reset();
        ClearFolder();
        StartWithAlbums();
        // The trigger is added after the albums are filled, so it can only meet the tool's own
        // writes.
        Exec(*Main(), c.trigger);
        const auto before = Counts(*Main());
        frmTools* w = Tool();
        ASSERT_NE(w, nullptr);
        Choose(Control<QComboBox>(w, "cboSourceAlbum"), four);
        Choose(Control<QComboBox>(w, "cboDestinationAlbum"), four);
        Range(w, 1, 2);
        Choose(Control<QComboBox>(w, "cboInsertPage"), c.insertAt);
        Control<QLineEdit>(w, "txtTimes").setText(QString::number(c.times));
        // The handler is called directly, so its failure reaches Ends without passing through Qt's
        // event delivery.
        EXPECT_TRUE(Ends([&] { w->cmdCopy_Click(); }));
        EXPECT_TRUE(Log().contains(QStringLiteral("refused")));
        // The main database must still be usable after the failure. It is fetched afresh from
        // Main(), and the check comes before the pointer is used.
        ASSERT_TRUE(DBIsOpen(Main()));
        dao::Database* db = Main().get();
        EXPECT_EQ(Counts(*db), before);
        EXPECT_EQ(PageOrder(*db, four), (QList<int>{1, 2, 3, 4}));
        EXPECT_EQ(StartPage(*db, four), 1);
    }
}

TEST_F(CopyPagesToolTest, NoClickDuringACopyRunsAnotherHandler) {
    StartWithAlbums();
    frmTools* w = Tool();
    ASSERT_NE(w, nullptr);
    Range(w, 1, 5);
    bool seen = false;
    QStringList enabled;
    QString counter;
    // Runs inside the copy, when it lets pending window messages run.
    QTimer::singleShot(0, w, [&] {
        seen = true;
        counter =
            Control<QLabel>(w, "lblPump").isVisible() ? Control<QLabel>(w, "lblPump").text() : QString();
        for (const char* c : {"cmdCopy", "cboSourceAlbum", "cboFromPage", "cboToPage", "txtTimes",
                              "cboDestinationAlbum", "cboInsertPage", "pbuExit"})
            if (Control<QWidget>(w, c).isEnabled()) enabled << QString::fromLatin1(c);
        // These three try to start a second copy, leave the tool and close the window. A second
        // copy would show as fifteen pages instead of ten, and a successful exit as a hidden
        // window or a visible bar.
        Click(Control<QPushButton>(w, "cmdCopy"));
        Click(Control<QPushButton>(w, "pbuExit"));
        w->close();
    });
    Click(Control<QPushButton>(w, "cmdCopy"));
    // Without this check the test could pass with the timer never run and nothing tried during the
    // copy.
    ASSERT_TRUE(seen);
    EXPECT_TRUE(enabled.isEmpty()) << enabled.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(counter.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(ButtonBar()->isVisible());
    EXPECT_EQ(PageOrder(*Main(), a), (QList<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(Control<QPushButton>(w, "cmdCopy").isEnabled());
}

// With no pages there is no From or To to choose, and 0 is the one insert position. The click must
// end in a message, change no row count, and leave the button ready for another try.
TEST_F(CopyPagesToolTest, AnAlbumWithoutPagesHasNothingToCopy) {
    int32_t empty = 0;
    Start([&](dao::Database& db, Filler& f) {
        empty = PlainAlbum(f, QStringLiteral("Empty"), 0, 0);
        Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(empty));
    });
    frmTools* w = Tool();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Control<QComboBox>(w, "cboFromPage").count(), 0);
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboInsertPage")), QStringList{"0"});
    const auto before = Counts(*Main());
    Click(Control<QPushButton>(w, "cmdCopy"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("Choose the pages to copy."));
    EXPECT_EQ(Counts(*Main()), before);
    EXPECT_TRUE(Control<QPushButton>(w, "cmdCopy").isEnabled());
}
