// The Settings tool on a small main database: start page, start album, virtual print resolution
// and the soft delete, each read back from the database file.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/InputBox.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/frmSettings.h"
#include "tests/utilities/ShellFixture.h"
#include "tests/utilities/ToolWindowFixture.h"

using namespace modTYUtilities;

// Fixture for the Settings window. SetUp seeds a fresh database file and opens it as the program's
// main database; a test then drives the window that Show returns and calls ReadBack to learn what
// reached the file. ReadBack destroys the window, so a reference from Show must not be used after
// it; the tests keep such references in blocks of their own or call Show again.
class SettingsToolTest : public UtilShellTest {
protected:
    // ID of each seeded album under the name it was seeded with. Deleting an album renames its
    // row, so the ID is the steady link back to the original.
    std::map<QString, int32_t> albums;
    int beeps = 0;

    // The base class comes first because the file copy below needs its setup. ResetState runs here
    // and in TearDown because the form keeps some state between windows, which would otherwise
    // leak from one test into the next.
    void SetUp() override {
        UtilShellTest::SetUp();
        frmSettings::ResetState();
        ui::SetBeepFunction([this] { ++beeps; });
        const QString path = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
        {
            auto db = Open(path);
            dao::Statement(*db, "DELETE FROM tblAlbum").Run();  // the master's own album
            Filler f(*db);
            // Name order: Alps, Bruges, Crete; Gone is marked deleted.
            const struct {
                // The rows are inserted out of name order, so a list that reads Alps, Bruges,
                // Crete has been sorted by name and not by ID.
                const char* Name;
                int Pages, StartPage;
                bool Deleted;
            } rows[] = {
                {"Crete", 2, 2, false}, {"Alps", 3, 3, false}, {"Bruges", 5, 4, false}, {"Gone", 1, 1, true}};
            for (const auto& r : rows) {
                const QString name = QString::fromLatin1(r.Name);
                // Add returns the new row's ID, which the pages below and LastAlbumID refer to.
                albums[name] =
                    f.Add(QStringLiteral("tblAlbum"),
                          {{"Name", name}, {"IsDeleted", r.Deleted}, {"DefPageNumber", r.StartPage}});
                // Ordinals run from 1 without gaps, so Crete gets pages 1 and 2 and its start page
                // 2 is its last one.
                for (int p = 1; p <= r.Pages; ++p)
                    f.Add(QStringLiteral("tblPage"), {{"AlbumID", albums[name]}, {"Ordinal", p}});
            }
            f.Close();
            dao::Statement q(*db, "UPDATE tblUniqueInfo SET LastAlbumID = ?, VirtualPrintDPI = 150");
            // Bruges sits in the middle of the name order, which lets the tests move the start
            // album both up and down from it.
            q.Bind(1, int64_t(albums[QStringLiteral("Bruges")])).Run();
        }
        // The connection used for seeding went out of scope with the block above, so the program
        // opens a file that is already complete.
        OpenMain();
        LoadExplain();
    }
    // The window goes first, while the database and the base fixture still exist. The beep
    // function captures this fixture and has to be removed before the fixture is destroyed.
    void TearDown() override {
        delete window;
        ui::SetBeepFunction({});
        frmSettings::ResetState();
        UtilShellTest::TearDown();
    }

    // Assigns through the reference MainDatabase returns, replacing the program's connection.
    // SetUp needs it once, and ReadBack needs it again after closing that connection.
    static void OpenMain() {
        UtilDatabases::MainDatabase() =
            UtilDatabases::OpenAlbumDatabase(UtilDatabases::MainDatabasePath(), false);
    }

    // Owned by the fixture and deleted in ReadBack or TearDown. ReadBack sets it back to null, so
    // the second delete in TearDown does nothing.
    frmSettings* window = nullptr;
    frmSettings& Show() { return ShowToolWindow(window); }

    // What the file holds: the start album, the resolution, and each album's start page and name.
    struct Stored {
        int32_t LastAlbumID = 0, DPI = 0;
        // Keyed by the seeded name, even after a deletion has renamed the album.
        std::map<QString, int32_t> StartPages;
        // One "seeded name=present name" entry for each deleted album, in ID order.
        QStringList Deleted;
        // Compares every member, so a single EXPECT_EQ on two snapshots also catches a change to
        // an album the test never touched.
        bool operator==(const Stored&) const = default;
    };
    // Reads the file through a connection of its own, after closing the program's.
    Stored ReadBack() {
        // The window is destroyed before Reset closes the connection it works on.
        delete window;
        window = nullptr;
        Reset();
        Stored s;
        {
            auto db = Open(UtilDatabases::MainDatabasePath());
            dao::Statement u(*db, "SELECT LastAlbumID, VirtualPrintDPI FROM tblUniqueInfo");
            // EXPECT and not ASSERT, because the ASSERT macros return without a value and so
            // cannot stand in a function that returns one.
            EXPECT_TRUE(u.Next());
            s.LastAlbumID = int32_t(u.Int(0));
            s.DPI = int32_t(u.Int(1));
            dao::Statement a(*db, "SELECT ID, Name, DefPageNumber, IsDeleted FROM tblAlbum ORDER BY ID");
            while (a.Next()) {
                // Starts with the name in the file and swaps it for the seeded one when the ID is
                // known. A deleted Bruges is therefore still found under "Bruges".
                QString name = a.Text(1);
                for (const auto& [n, id] : albums)
                    if (id == a.Int(0)) name = n;
                s.StartPages[name] = int32_t(a.Int(2));
                if (a.Int(3) != 0) s.Deleted << name + QStringLiteral("=") + a.Text(1);
            }
        }
        // Opened again so that the test can call Show or run statements straight after reading
        // back.
        OpenMain();
        return s;
    }

    // A key press through the window, to the control given the focus.
    static void Key(frmSettings& w, QWidget& control, Qt::Key key) {
        // The key is sent to the window, and Qt passes it on to the widget with the focus. Without
        // this line it would reach whichever control had the focus before.
        control.setFocus();
        QTest::keyClick(w.windowHandle(), key);
    }
    // Replaces the resolution one key at a time. With everything selected, the first key
    // overwrites the old text, so typing "300" passes through "3" and "30", and each of these
    // counts as a change.
    static void Type(frmSettings& w, const QString& text) {
        Control<QLineEdit>(w, "txtVirtualPrintDPI").setFocus();
        Control<QLineEdit>(w, "txtVirtualPrintDPI").selectAll();
        // Empty text has no characters to send, so Delete removes the selection instead.
        if (text.isEmpty())
            QTest::keyClick(w.windowHandle(), Qt::Key_Delete);
        else
            for (const QChar ch : text) QTest::keyClick(w.windowHandle(), ch.toLatin1());
    }
    static QString Note(frmSettings& w) { return ShownNote(w); }
};

TEST_F(SettingsToolTest, OpeningShowsTheStoredValuesAndLeavesThemAsTheyWere) {
    // Taken before the window is first opened, so the comparison at the end covers everything that
    // opening and closing it might write.
    const Stored before = ReadBack();
    frmSettings& w = Show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tessaly Settings"));
    EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").currentText(), QStringLiteral("Bruges"));
    EXPECT_EQ(Control<QComboBox>(w, "cboStartAlbum").currentText(), QStringLiteral("Bruges"));
    EXPECT_EQ(Control<QComboBox>(w, "cboStartAlbum").count(), 3);  // the deleted album is not offered
    EXPECT_EQ(Control<QComboBox>(w, "cboStartPage").count(), 5);
    EXPECT_EQ(Control<QComboBox>(w, "cboStartPage").currentText(), QStringLiteral("4"));
    EXPECT_EQ(Control<QLabel>(w, "lblOfPages").text(), QStringLiteral(" of 5 Pages"));
    EXPECT_EQ(Control<QLabel>(w, "lblEcho").text(),
              QStringLiteral("Start Page read back from the database is:   4"));
    EXPECT_EQ(Control<QLabel>(w, "lblAlbumEcho").text(),
              QStringLiteral("Start Album read back from the database is:   Bruges"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtVirtualPrintDPI").text(), QStringLiteral("150"));
    EXPECT_EQ(Note(w), QString());
    // Opening the window also leaves the start album as the program's current album.
    EXPECT_EQ(CurrentAlbumID(), albums[QStringLiteral("Bruges")]);
    EXPECT_EQ(ReadBack(), before);
}

TEST_F(SettingsToolTest, ChangesAreWrittenAtOnceAndRestoringGivesBackTheStoredValues) {
    const Stored original = ReadBack();
    {
        // The block ends before ReadBack destroys the window, which keeps w from being used
        // afterwards.
        frmSettings& w = Show();
        // Start page of Bruges from 4 to 5.
        Key(w, Control<QComboBox>(w, "cboStartPage"), Qt::Key_Down);
        EXPECT_EQ(Note(w), QStringLiteral("Start page has been changed"));
        EXPECT_EQ(Control<QLabel>(w, "lblEcho").text(),
                  QStringLiteral("Start Page read back from the database is:   5"));
        // Start page of Crete: choosing the album shows its pages; 2 becomes 1.
        Key(w, Control<QComboBox>(w, "cboSourceAlbum"), Qt::Key_Down);
        EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").currentText(), QStringLiteral("Crete"));
        EXPECT_EQ(Control<QLabel>(w, "lblOfPages").text(), QStringLiteral(" of 2 Pages"));
        EXPECT_EQ(Control<QComboBox>(w, "cboStartPage").currentText(), QStringLiteral("2"));
        Key(w, Control<QComboBox>(w, "cboStartPage"), Qt::Key_Up);
        // The start album: the first change in the program's run shows no note, later ones do.
        Key(w, Control<QComboBox>(w, "cboStartAlbum"), Qt::Key_Up);
        EXPECT_EQ(Control<QLabel>(w, "lblAlbumEcho").text(),
                  QStringLiteral("Start Album read back from the database is:   Alps"));
        // The empty note also shows that the text about the start page, checked earlier, has been
        // cleared by now.
        EXPECT_EQ(Note(w), QString());
        Key(w, Control<QComboBox>(w, "cboStartAlbum"), Qt::Key_Down);
        EXPECT_EQ(Note(w), QStringLiteral("Start album has been changed"));
        // Up, Down and Up again end on Alps, which is the start album expected in the file below.
        Key(w, Control<QComboBox>(w, "cboStartAlbum"), Qt::Key_Up);
        // Every keystroke that changes the resolution writes it.
        Type(w, QStringLiteral("300"));
        EXPECT_EQ(Note(w), QStringLiteral("Virtual Print DPI changed to 300"));
    }
    Stored changed = ReadBack();
    // Starting from the original snapshot and altering four values makes any other difference in
    // the file a failure.
    Stored expected = original;
    expected.StartPages[QStringLiteral("Bruges")] = 5;
    expected.StartPages[QStringLiteral("Crete")] = 1;
    expected.LastAlbumID = albums[QStringLiteral("Alps")];
    expected.DPI = 300;
    EXPECT_EQ(changed, expected);

    {
        frmSettings& w = Show();
        // The list of source albums opens on the start album, now Alps, so the key presses below
        // are counted from there.
        EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").currentText(), QStringLiteral("Alps"));
        Key(w, Control<QComboBox>(w, "cboSourceAlbum"), Qt::Key_Down);  // Bruges
        Key(w, Control<QComboBox>(w, "cboStartPage"), Qt::Key_Up);      // 5 back to 4
        Key(w, Control<QComboBox>(w, "cboSourceAlbum"), Qt::Key_Down);  // Crete
        Key(w, Control<QComboBox>(w, "cboStartPage"), Qt::Key_Down);    // 1 back to 2
        Key(w, Control<QComboBox>(w, "cboStartAlbum"), Qt::Key_Down);   // Bruges again
        // This is the first change of the start album in this window, yet it shows a note: what
        // counts as the first change is remembered beyond one window, until ResetState.
        EXPECT_EQ(Note(w), QStringLiteral("Start album has been changed"));
        Type(w, QStringLiteral("150"));
    }
    EXPECT_EQ(ReadBack(), original);
}

TEST_F(SettingsToolTest, ResolutionTextIsCleanedBeforeItIsWritten) {
    // Fractions are cut off and a minus sign is dropped. "0" and "-0.5" leave nothing and become
    // 1. Text without a number, and a number too large for 32 bits, bring back the last written
    // value, 200. Above 10000 the user is asked, and Cancel brings back 200 as well.
    const struct {
        const char* Typed;
        // Zero means that no question is expected and no answer is queued.
        int Answer;  // to the question above 10000 dpi, when it comes
        const char* Shown;
        int32_t Stored;
        bool Asked;
    } cases[] = {
        {"150.7", 0, "150", 150, false},
        {"-40", 0, "40", 40, false},
        {"0", 0, "1", 1, false},
        {"-0.5", 0, "1", 1, false},
        {"abc", 0, "200", 200, false},
        {"", 0, "200", 200, false},
        {"20000", ui::vbOK, "20000", 20000, true},
        {"20000", ui::vbCancel, "200", 200, true},
        {"99999999999", 0, "200", 200, false},
    };
    // All cases share one file, so each window opens on what the previous case stored; setting 200
    // first gives every case the same value to fall back on.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        frmSettings& w = Show();
        Control<QLineEdit>(w, "txtVirtualPrintDPI")
            .setText(QStringLiteral("200"));  // the last written resolution
        // Drops messages raised while the window opened. The second "20000" case opens on a stored
        // 20000, which is above the limit and can raise the question by itself; only the one
        // caused by the typed text may count.
        messages.Clear();
        if (c.Answer) messages.QueueAnswer(c.Answer);
        // Set in one step and not typed, so the whole text is judged once. Key by key, "150.7"
        // would first be written as 1, 15 and 150.
        Control<QLineEdit>(w, "txtVirtualPrintDPI").setText(QString::fromLatin1(c.Typed));
        EXPECT_EQ(Control<QLineEdit>(w, "txtVirtualPrintDPI").text(), QString::fromLatin1(c.Shown));
        // ASSERT, because the checks below index the first message.
        ASSERT_EQ(messages.Shown().size(), c.Asked ? 1u : 0u);
        if (c.Asked) {
            EXPECT_EQ(messages.Shown()[0].Text,
                      QStringLiteral("You are requesting more than 10000 dpi, are you sure about this?"));
            EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("TYUtilities"));
        }
        EXPECT_EQ(ReadBack().DPI, c.Stored);
    }
}

TEST_F(SettingsToolTest, StoredResolutionAboveTheLimitKeepsItsValueWhenTheQuestionIsCancelled) {
    {
        dao::Statement q(*UtilDatabases::MainDatabase(), "UPDATE tblUniqueInfo SET VirtualPrintDPI = 12000");
        q.Run();
    }
    // Queued before Show because the question comes up while the window loads the stored value.
    messages.QueueAnswer(ui::vbCancel);
    frmSettings& w = Show();
    EXPECT_EQ(messages.Shown().size(), 1u);
    // Cancel falls back to the value in the file, even though that value is itself above the
    // limit.
    EXPECT_EQ(Control<QLineEdit>(w, "txtVirtualPrintDPI").text(), QStringLiteral("12000"));
    EXPECT_EQ(ReadBack().DPI, 12000);
}

// A stored start album or start page that the lists do not offer is shown as the lists choose
// (the first album, the first page), and written only when the user chooses one.
TEST_F(SettingsToolTest, StoredStartValuesThatPointNowhereAreShownAsTheListsChooseAndNotWritten) {
    const struct {
        const char* Album;  // the stored start album: "Gone" is deleted, "" a missing ID
        // Page 9 lies beyond the five pages of Bruges and shows as 1, while 0 and -3 leave the
        // page list without a choice.
        int32_t StartPage;  // Bruges's stored start page
        const char* OpensOn;
        // When the window opens on Alps this is the start page of Alps, 3, and not the 4 stored
        // for Bruges.
        const char* PageShown;  // "" for none
    } cases[] = {
        {"Gone", 4, "Alps", "3"},    {"", 4, "Alps", "3"},         {"Bruges", 9, "Bruges", "1"},
        {"Bruges", 0, "Bruges", ""}, {"Bruges", -3, "Bruges", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Album) + " " + std::to_string(c.StartPage));
        const auto it = albums.find(QString::fromLatin1(c.Album));
        // The empty name is not in the map and gives 9999, an ID that none of the seeded albums
        // has.
        const int32_t storedAlbum = it == albums.end() ? 9999 : it->second;
        {
            dao::Statement q(*UtilDatabases::MainDatabase(), "UPDATE tblUniqueInfo SET LastAlbumID = ?");
            q.Bind(1, int64_t(storedAlbum)).Run();
            dao::Statement p(*UtilDatabases::MainDatabase(),
                             "UPDATE tblAlbum SET DefPageNumber = ? WHERE ID = ?");
            p.Bind(1, int64_t(c.StartPage)).Bind(2, int64_t(albums[QStringLiteral("Bruges")])).Run();
        }
        // Read after the updates above, which commit too, so the comparison covers only the
        // opening of the window.
        const int64_t commits = dao::WriteCommits();
        frmSettings& w = Show();
        EXPECT_EQ(Control<QComboBox>(w, "cboStartAlbum").currentText(), QString::fromLatin1(c.OpensOn));
        EXPECT_EQ(Control<QComboBox>(w, "cboStartPage").currentText(), QString::fromLatin1(c.PageShown));
        EXPECT_EQ(dao::WriteCommits(), commits);
        const Stored s = ReadBack();
        EXPECT_EQ(s.LastAlbumID, storedAlbum);
        EXPECT_EQ(s.StartPages.at(QStringLiteral("Bruges")), c.StartPage);
    }
}

TEST_F(SettingsToolTest, MarkingAsDeletedMovesTheStartAlbumAndStopsAtTheLastAlbum) {
    // Deletes the album chosen as source album. Each window below opens on the start album, so
    // that is the one deleted.
    auto clickDelete = [](frmSettings& w) { ClickIn(w, Control<QPushButton>(w, "cmdDelete")); };
    // Cancel changes nothing.
    messages.QueueAnswer(ui::vbCancel);
    clickDelete(Show());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("Are you sure you want to mark this album as deleted?\r\n\r\nPress OK to "
                             "Continue\r\n\r\nPress Cancel to Abort"));
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("TYUtilities"));
    EXPECT_EQ(ReadBack().Deleted, QStringList{QStringLiteral("Gone=Gone")});

    // Bruges (not the first): the album listed before it, Alps, becomes the start album.
    {
        frmSettings& w = Show();
        // No answer is queued for this click, and the deletion goes ahead, unlike the cancelled
        // one above.
        clickDelete(w);
        EXPECT_EQ(Note(w), QStringLiteral("Bruges has been marked as deleted"));
        EXPECT_EQ(Control<QComboBox>(w, "cboStartAlbum").count(), 2);
        EXPECT_EQ(Control<QComboBox>(w, "cboStartAlbum").currentText(), QStringLiteral("Alps"));
        EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").currentText(), QStringLiteral("Alps"));
        EXPECT_EQ(Control<QLabel>(w, "lblAlbumEcho").text(),
                  QStringLiteral("Start Album read back from the database is:   Alps"));
    }
    const Stored s = ReadBack();
    EXPECT_EQ(s.LastAlbumID, albums[QStringLiteral("Alps")]);
    // The name in the file gets a prefix with the time of deletion, while the part before "=" is
    // the seeded name found by ID. The exact time can only match while the program's clock is held
    // fixed.
    EXPECT_TRUE(s.Deleted.contains(QStringLiteral("Bruges=Deleted Mar 15/04 10:22:05: Bruges")))
        << s.Deleted.join(';').toStdString();

    // Alps (the first): the second album, Crete, becomes the start album; then one is left.
    {
        frmSettings& w = Show();
        clickDelete(w);
        EXPECT_EQ(Control<QComboBox>(w, "cboStartAlbum").currentText(), QStringLiteral("Crete"));
    }
    EXPECT_EQ(ReadBack().LastAlbumID, albums[QStringLiteral("Crete")]);
    {
        frmSettings& w = Show();
        // Forgets the earlier questions, so the empty list below proves that the last album is
        // refused before anything is asked.
        messages.Clear();
        clickDelete(w);
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(Note(w), QStringLiteral("You cannot delete the only Album left"));
        // One beep in the whole test, so the deletions that succeeded were silent.
        EXPECT_EQ(beeps, 1);
    }
    // Gone from the seeding plus Bruges and Alps; Crete is still there.
    EXPECT_EQ(ReadBack().Deleted.size(), 3);
}

TEST_F(SettingsToolTest, TheButtonBarOpensTheWindowAndItsExitReturns) {
    // Makes the tool known to the bar, which creates the window itself when its button is pressed.
    RegisterfrmSettings();
    frmButtonBar& bar = LoadButtonBar();
    bar.show();
    // The click is sent to the native window, so the bar has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    ClickIn(bar, Control<QPushButton>(bar, "pbuSettings"));
    frmSettings* settings = nullptr;
    // The bar created this window and the fixture's own pointer stays null, so it is looked up
    // among the visible top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = dynamic_cast<frmSettings*>(w); s && s->isVisible()) settings = s;
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(Control<QComboBox>(settings, "cboStartAlbum").currentText(), QStringLiteral("Bruges"));
    ClickIn(*settings, Control<QPushButton>(settings, "pbuExit"));
    EXPECT_TRUE(bar.isVisible());
    // Carries out deletions that Qt has put off until control returns to an event loop, which does
    // not happen inside the test. The window is then gone before TearDown closes the database.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opened from the button bar and closed with its Exit, the window writes nothing: the lists and
// the resolution are filled with what the file holds. Each choice of the user's is written in one
// transaction; showing another album's start page writes nothing.
TEST_F(SettingsToolTest, OpeningAndClosingWritesNothingAndEachChoiceOfTheUserIsWrittenOnce) {
    const Stored before = ReadBack();
    RegisterfrmSettings();
    frmButtonBar& bar = LoadButtonBar();
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // The second round would show a write caused by state left over from the first opening.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        const int64_t commits = dao::WriteCommits();
        ClickIn(bar, Control<QPushButton>(bar, "pbuSettings"));
        frmSettings* settings = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = dynamic_cast<frmSettings*>(w); s && s->isVisible()) settings = s;
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(Control<QLineEdit>(settings, "txtVirtualPrintDPI").text(), QStringLiteral("150"));
        ClickIn(*settings, Control<QPushButton>(settings, "pbuExit"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(bar.isVisible());
        EXPECT_EQ(dao::WriteCommits(), commits);
    }
    EXPECT_EQ(ReadBack(), before);

    const struct {
        const char* name;
        std::function<void(frmSettings&)> choose;
        int64_t commits;
        // Applied to one running snapshot, so each choice builds on those before it: after the
        // start album moves to Alps, the later windows open on Alps.
        std::function<void(Stored&)> change;  // what the file holds after it
    } choices[] = {
        {"a start page", [](frmSettings& w) { Key(w, Control<QComboBox>(w, "cboStartPage"), Qt::Key_Down); },
         1, [&](Stored& s) { s.StartPages[QStringLiteral("Bruges")] = 5; }},
        {"another album shown for its start page",
         [](frmSettings& w) { Key(w, Control<QComboBox>(w, "cboSourceAlbum"), Qt::Key_Down); }, 0,
         [](Stored&) {}},
        {"a start album", [](frmSettings& w) { Key(w, Control<QComboBox>(w, "cboStartAlbum"), Qt::Key_Up); },
         1, [&](Stored& s) { s.LastAlbumID = albums[QStringLiteral("Alps")]; }},
        {"a digit added to the resolution",
         [](frmSettings& w) {
             // End puts the cursor behind the last digit, so the new one turns 150 into 1500. That
             // stays below 10000 and raises no question.
             Control<QLineEdit>(w, "txtVirtualPrintDPI").setFocus();
             QTest::keyClick(w.windowHandle(), Qt::Key_End);
             QTest::keyClick(w.windowHandle(), '0');
         },
         1, [](Stored& s) { s.DPI *= 10; }},
    };
    Stored expected = before;
    for (const auto& c : choices) {
        SCOPED_TRACE(c.name);
        frmSettings& w = Show();
        // Counted from after the opening, so the difference belongs to the choice alone.
        const int64_t commits = dao::WriteCommits();
        c.choose(w);
        EXPECT_EQ(dao::WriteCommits() - commits, c.commits);
        c.change(expected);
        EXPECT_EQ(ReadBack(), expected);
    }
}
