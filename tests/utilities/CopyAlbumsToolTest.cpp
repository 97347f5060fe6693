// The Copy Albums tool: album copies between the main database and other album database files.

#include <QFontMetrics>
#include <QPointer>
#include <QTimer>

#include "src/utilities/frmImportExport.h"
#include "tests/utilities/ToolFixture.h"

using namespace modTYUtilities;

// Drives the copy window as a user would: a test fills the main database, opens the window from
// the button bar, scripts the answers of the open-file dialogs, clicks controls by name, and then
// reads back the text boxes, the message boxes and the album rows. StartWithAlbums comes before
// Tool, because the window reads its album list and its first choice from the main database. A
// copy is judged by the rows in the files, not just by the text the window shows.
class CopyAlbumsToolTest : public UtilToolTest {
protected:
    // Leaves three albums in the main database: Trip and Other, added here, beside the My Album it
    // starts with. The ID of Trip is kept so that tests can compare a copy with its original.
    void StartWithAlbums() {
        Start([&](dao::Database& db, Filler& f) {
            trip = f.Album(QStringLiteral("Trip"), 3, 2);
            PlainAlbum(f, QStringLiteral("Other"), 2, 1);
            // The window opens with the last used album chosen. Pointing this at Trip, which sorts
            // last in the list, tells that choice apart from simply taking the first entry.
            Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(trip));
        });
    }
    frmImportExport* Tool() { return OpenTool<frmImportExport>("pbuImportExport"); }
    // The next open-file dialogs give these answers in turn (empty: cancelled).
    void Pick(QStringList answers) {
        // The answers live in the fixture because the dialogs open long after this method has
        // returned. Each call replaces what was left of the former list, and once the list runs
        // out a dialog counts as cancelled.
        picks = std::move(answers);
        AnswerOpenDialogs(
            [this](const ui::OpenRequest&) { return picks.isEmpty() ? QString() : picks.takeFirst(); });
    }
    QString MainPath() const { return Folder() + QStringLiteral("/TYPhotoAlbum.mdb"); }
    // ID of Trip in the main database; 0 until StartWithAlbums has run.
    int32_t trip = 0;
    // Answers not yet given, taken from the front.
    QStringList picks;
};

// Goes from the state at opening, through a copy refused for want of a destination, to a copy
// inside the main database, and ends by leaving the window.
TEST_F(CopyAlbumsToolTest, OpensOnTheMainDatabaseAndCopiesAnAlbumWithinIt) {
    StartWithAlbums();
    frmImportExport* w = Tool();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tessaly Copy Albums"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtSourceMDB").text(), MainPath());
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboSourceAlbum")), (QStringList{"My Album", "Other", "Trip"}));
    EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").currentText(), QStringLiteral("Trip"));
    EXPECT_TRUE(Control<QLineEdit>(w, "txtDestinationMDB").text().isEmpty());
    EXPECT_FALSE(Control<QLabel>(w, "lblPump").isVisible());

    Click(Control<QPushButton>(w, "pbuDoIt"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("No Destination MDB"));

    Click(Control<QPushButton>(w, "cmdSourceAsDestination"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), MainPath());
    Click(Control<QPushButton>(w, "pbuDoIt"));
    // Source and destination are the same file, so the name Trip is already taken and the copy
    // gets the first numbered name.
    const QString copy = QStringLiteral("X-000001-Trip");
    EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationAlbum").text(), copy);
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("Copied album Trip from ") + MainPath() +
                  QStringLiteral(" to X-000001-Trip in ") + MainPath() + QStringLiteral("."));
    EXPECT_EQ(AlbumNames(*Main()), (QStringList{"My Album", "Other", "Trip", copy}));
    dao::Statement q(*Main(), "SELECT ID FROM tblAlbum WHERE Name = 'X-000001-Trip'");
    ASSERT_TRUE(q.Next());
    // Every row is copied; within one database the pages showing the album background take its colour.
    const QStringList original = AlbumContent(*Main(), trip),
                      copied = AlbumContent(*Main(), int32_t(q.Int(0)));
    // Just the number of lines and the first line are compared: the page lines may differ, since
    // pages showing the album background get its colour as their own.
    EXPECT_EQ(copied.size(), original.size());
    EXPECT_EQ(copied.first(), original.first());
    EXPECT_FALSE(Control<QLabel>(w, "lblPump").isVisible());

    // Leaving drops the window's hold only: the main database stays open for the other tools.
    Click(Control<QPushButton>(w, "pbuExit"));
    EXPECT_TRUE(DBIsOpen(Main()));
    EXPECT_TRUE(ButtonBar()->isVisible());
}

// Copies Trip out to a second file, then Beach from that file back into the main database, and
// compares the rows on both sides.
TEST_F(CopyAlbumsToolTest, CopiesBetweenTwoFilesEitherWay) {
    StartWithAlbums();
    // Another album database with an album of its own.
    const QString other = Folder() + QStringLiteral("/Other.mdb");
    QFile::copy(GeneratedMaster(), other);
    // QFile::copy carries the permissions over as well, so write access is set here whatever the
    // master's own permissions are.
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
    int32_t beach = 0;
    {
        // The inner block closes the file again before the window opens it, so the two holds never
        // overlap.
        auto db = Open(other);
        beach = Filler(*db).Album(QStringLiteral("Beach"), 2, 1);
    }
    frmImportExport* w = Tool();
    ASSERT_NE(w, nullptr);

    // From the main database into the other file.
    Pick({other});
    Click(Control<QPushButton>(w, "pbuFindDestinationMDB"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), other);
    Click(Control<QPushButton>(w, "pbuDoIt"));
    // The other file has no album of this name, so the copy keeps it without a number.
    EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationAlbum").text(), QStringLiteral("Trip"));
    EXPECT_TRUE(messages.Shown().empty());

    // From the other file into the main database.
    Pick({other, MainPath()});
    // Takes the first of the two answers; the destination button further down takes the second.
    Click(Control<QPushButton>(w, "pbuFindSourceMDB"));
    EXPECT_EQ(Control<QLineEdit>(w, "txtSourceMDB").text(), other);
    // A new source empties the destination, so the earlier choice can't be carried into the next
    // copy unnoticed.
    EXPECT_TRUE(Control<QLineEdit>(w, "txtDestinationMDB").text().isEmpty());
    // Trip is in this list because the first half of the test copied it there.
    EXPECT_EQ(Entries(Control<QComboBox>(w, "cboSourceAlbum")), (QStringList{"Beach", "My Album", "Trip"}));
    EXPECT_TRUE(Control<QPushButton>(w, "cmdSourceAsDestination").isEnabled());
    Choose(Control<QComboBox>(w, "cboSourceAlbum"), beach);
    Click(Control<QPushButton>(w, "pbuFindDestinationMDB"));
    Click(Control<QPushButton>(w, "pbuDoIt"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("Copied album Beach from ") + other + QStringLiteral(" to Beach in ") +
                  MainPath() + QStringLiteral("."));
    // The window goes first, and its hold on the other file with it, before the test opens that
    // file itself.
    delete w;

    auto db = Open(other);
    dao::Statement back(*Main(), "SELECT ID FROM tblAlbum WHERE Name = 'Beach'");
    ASSERT_TRUE(back.Next());
    // Between two files the whole content must match, pages included, unlike a copy within one
    // database.
    EXPECT_EQ(AlbumContent(*Main(), int32_t(back.Int(0))), AlbumContent(*db, beach));
    dao::Statement there(*db, "SELECT ID FROM tblAlbum WHERE Name = 'Trip'");
    ASSERT_TRUE(there.Next());
    EXPECT_EQ(AlbumContent(*db, int32_t(there.Int(0))), AlbumContent(*Main(), trip));
}

TEST_F(CopyAlbumsToolTest, TheMasterTheLatestBackupAndBundlesAreNeverWritten) {
    StartWithAlbums();
    // QFile::copy makes no folders, so the backup's folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    ASSERT_TRUE(QFile::copy(GeneratedMaster(), LatestBackupPath()));
    QFile::setPermissions(LatestBackupPath(), QFile::ReadOwner | QFile::WriteOwner);
    const QString bundle = Folder() + QStringLiteral("/TYPA_CD_2004_03_Mar_15_0001.mdb");
    // Starts like a bundle name but in lower case and with no date; it is accepted as a
    // destination.
    const QString lower = Folder() + QStringLiteral("/typa_cd_copy.mdb");
    for (const QString& f : {bundle, lower}) {
        QFile::copy(GeneratedMaster(), f);
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
    }
    frmImportExport* w = Tool();
    ASSERT_NE(w, nullptr);
    struct Case {
        // An empty refusal means that the path must be accepted.
        QString path, refusal;
    };
    // The second path reaches the master by way of "..", so comparing the path's text alone would
    // let it through. The accepted file comes last, so the box is still empty from the start when
    // each refusal is checked.
    for (const Case& c :
         {Case{MasterDBPath(), QStringLiteral("You may not use the master database for output")},
          Case{Folder() + QStringLiteral("/MasterDB/../MasterDB/TYPhotoAlbumMaster.mdb"),
               QStringLiteral("You may not use the master database for output")},
          Case{LatestBackupPath(),
               QStringLiteral("You may not use the latest automatically backedup database for output")},
          Case{bundle, QStringLiteral("You may not a bundle database for output")}, Case{lower, QString()}}) {
        // Without this, the count of one message below would include the refusals of earlier
        // rounds.
        messages.Clear();
        Pick({c.path});
        Click(Control<QPushButton>(w, "pbuFindDestinationMDB"));
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(messages.Shown().empty());
            EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), c.path);
        } else {
            ASSERT_EQ(messages.Shown().size(), 1u) << c.path.toStdString();
            EXPECT_EQ(messages.Shown()[0].Text, c.refusal);
            EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("TYUtilities"));
            EXPECT_TRUE(Control<QLineEdit>(w, "txtDestinationMDB").text().isEmpty());
        }
    }

    // Each may be a source, never the source used as destination.
    for (const QString& source : {MasterDBPath(), LatestBackupPath(), bundle}) {
        Pick({source});
        Click(Control<QPushButton>(w, "pbuFindSourceMDB"));
        EXPECT_EQ(Control<QLineEdit>(w, "txtSourceMDB").text(), source);
        EXPECT_EQ(Entries(Control<QComboBox>(w, "cboSourceAlbum")), QStringList{QStringLiteral("My Album")});
        // This button fills in the destination without a dialog, so it has to be disabled here or
        // it would get round the refusals above.
        EXPECT_FALSE(Control<QPushButton>(w, "cmdSourceAsDestination").isEnabled()) << source.toStdString();
    }
}

// Covers three ways to end up without a source: a cancelled dialog, a database lacking the album
// tables, and a file that is no database.
TEST_F(CopyAlbumsToolTest, MissingOrUnusableSourcesAreTold) {
    StartWithAlbums();
    frmImportExport* w = Tool();
    ASSERT_NE(w, nullptr);
    // Cancelled: no source at all.
    Pick({});
    // Cancelling does not keep the former source: the main database shown at opening is dropped
    // together with its album list.
    Click(Control<QPushButton>(w, "pbuFindSourceMDB"));
    EXPECT_TRUE(Control<QLineEdit>(w, "txtSourceMDB").text().isEmpty());
    EXPECT_EQ(Control<QComboBox>(w, "cboSourceAlbum").count(), 0);
    // With no source, each of the four buttons clicked from here on reports in the window's own
    // text box, with its own wording, and shows no message box.
    Click(Control<QPushButton>(w, "pbuDoIt"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("No Source MDB"));
    Click(Control<QPushButton>(w, "cmdSourceAsDestination"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("Missing Source MDB"));
    Click(Control<QPushButton>(w, "pbuFindDestinationMDB"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(), QStringLiteral("Source MDB is blank"));
    Click(Control<QPushButton>(w, "cmdExport"));
    EXPECT_EQ(
        Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
        QStringLiteral(
            "Missing Source or Other Problem. Exit this form and come back in and the problem may go away."));

    // A database file of this program without album tables is refused.
    const QString bare = Folder() + QStringLiteral("/Bare.mdb");
    // The reset closes the new file at once, so it lies on disk, free for the window to open.
    dao::Database::Create(bare, dao::DatabaseKey()).reset();
    Pick({bare});
    Click(Control<QPushButton>(w, "pbuFindSourceMDB"));
    // A count of one holds without clearing first, because the complaints before this went to the
    // text box.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text,
              bare + QStringLiteral("\n\nThis file is not a Tessaly album database."));
    EXPECT_TRUE(Control<QLineEdit>(w, "txtSourceMDB").text().isEmpty());
    EXPECT_FALSE(Control<QPushButton>(w, "cmdSourceAsDestination").isEnabled());

    // Not a database at all: the open routine tells why.
    messages.Clear();
    const QString junk = Folder() + QStringLiteral("/Junk.mdb");
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(QByteArray(4096, 'x'));
    // Closing writes the buffered bytes out before the window reads the file.
    j.close();
    Pick({junk});
    Click(Control<QPushButton>(w, "pbuFindSourceMDB"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Failed to open the database file"));
    EXPECT_TRUE(Control<QLineEdit>(w, "txtSourceMDB").text().isEmpty());
}

// Two exports in a row from one window must give two files. The date in their names is the fixed
// one the tests run under, so the names can be written out in full.
TEST_F(CopyAlbumsToolTest, EachExportIsANewDatedDatabaseWithTheChosenAlbum) {
    StartWithAlbums();
    frmImportExport* w = Tool();
    ASSERT_NE(w, nullptr);
    const QString folder = Folder() + QStringLiteral("/ExportDB/");
    // The second round finds 0001 taken and must move on to 0002 rather than overwrite it or add
    // Trip to it.
    for (const char* serial : {"0001", "0002"}) {
        Click(Control<QPushButton>(w, "cmdExport"));
        const QString path = folder + QStringLiteral("TYPA_EX_2004_03_Mar_15_") +
                             QString::fromLatin1(serial) + QStringLiteral(".mdb");
        EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), path);
        EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationAlbum").text(), QStringLiteral("Trip"));
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
                  QStringLiteral("Copied album Trip from ") + MainPath() + QStringLiteral(" to Trip in ") +
                      path + QStringLiteral("."));
    }
    // Lets go of the export files before the test opens them.
    delete w;
    for (const char* serial : {"0001", "0002"}) {
        auto db = Open(folder + QStringLiteral("TYPA_EX_2004_03_Mar_15_") + QString::fromLatin1(serial) +
                       QStringLiteral(".mdb"));
        // My Album comes with the master that an export starts from; Other is missing because just
        // the chosen album is copied.
        EXPECT_EQ(AlbumNames(*db), (QStringList{"My Album", "Trip"}));
        dao::Statement q(*db, "SELECT ID FROM tblAlbum WHERE Name = 'Trip'");
        ASSERT_TRUE(q.Next());
        EXPECT_EQ(AlbumContent(*db, int32_t(q.Int(0))), AlbumContent(*Main(), trip));
    }
    // Two clicks made two files, with no third number used up.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("TYPA_EX_2004_03_Mar_15_0003.mdb")));
}

TEST_F(CopyAlbumsToolTest, WithoutAMasterNoExportIsMade) {
    StartWithAlbums();
    // An export begins as a copy of the master. The window itself still opens without one, since
    // it works on the main database.
    QFile::remove(MasterDBPath());
    frmImportExport* w = Tool();
    ASSERT_NE(w, nullptr);
    Click(Control<QPushButton>(w, "cmdExport"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("Can't find ") + MasterDBPath());
    EXPECT_TRUE(Control<QLineEdit>(w, "txtDestinationMDB").text().isEmpty());
    // The master is looked for before anything is made, so a failed export doesn't even leave an
    // empty folder.
    EXPECT_FALSE(QDir(Folder() + QStringLiteral("/ExportDB")).exists());
}

// A long copy lets window messages run, so clicks can arrive in the middle of it. This test sends
// them from a timer and checks that none has an effect.
TEST_F(CopyAlbumsToolTest, NoClickDuringACopyRunsAnotherHandler) {
    StartWithAlbums();
    frmImportExport* w = Tool();
    ASSERT_NE(w, nullptr);
    Click(Control<QPushButton>(w, "cmdSourceAsDestination"));
    // Counts the open-file dialogs; one appearing would mean that a find button had run its
    // handler during the copy.
    int picked = 0;
    AnswerOpenDialogs([&](const ui::OpenRequest&) {
        ++picked;
        return QString();
    });
    bool seen = false;
    QString counter;
    // Runs whenever the copy lets window messages run.
    QTimer during;
    // An interval of 0 makes the timer fire as soon as messages are processed, so it gets its turn
    // inside the copy.
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, w, [&] {
        // Keeps the first text the progress label shows while visible; later rounds leave it
        // alone.
        if (counter.isEmpty() && Control<QLabel>(w, "lblPump").isVisible())
            counter = Control<QLabel>(w, "lblPump").text();
        if (seen) return;
        // Set before the clicks, so that if one of them lets messages run, the timer does not
        // start the clicks over again.
        seen = true;
        // The list includes the copy button itself: a second copy starting here would show up
        // below as X-000002-Trip.
        for (const char* b : {"pbuFindSourceMDB", "pbuFindDestinationMDB", "cmdSourceAsDestination",
                              "cmdExport", "pbuDoIt", "pbuExit", "cmdCompact"})
            Click(Control<QPushButton>(w, b));
        // The close box is tried as well as the exit button; the window must stay until its copy
        // is done.
        w->close();
    });
    during.start();
    // This click returns when the copy has ended, so the timer's work happens inside this call.
    Click(Control<QPushButton>(w, "pbuDoIt"));
    during.stop();
    // Had the timer never fired, the checks below would pass without having tested anything.
    ASSERT_TRUE(seen);
    EXPECT_EQ(counter, QStringLiteral("0"));
    EXPECT_EQ(picked, 0);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(AlbumNames(*Main()), (QStringList{"My Album", "Other", "Trip", "X-000001-Trip"}));
    EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), MainPath());
    // Everything is back as it was.
    EXPECT_TRUE(Control<QPushButton>(w, "cmdSourceAsDestination").isEnabled());
    EXPECT_TRUE(Control<QPushButton>(w, "pbuDoIt").isEnabled());
    EXPECT_TRUE(Control<QPushButton>(w, "pbuExit").isEnabled());
    EXPECT_FALSE(Control<QLabel>(w, "lblPump").isVisible());
}

// Runs the same round for four tools, one after another: open from the bar, explain, close by the
// close box, and find the bar back for the next.
TEST_F(CopyAlbumsToolTest, EachToolExplainsItselfAndGivesTheBarBackOnItsCloseBox) {
    StartWithAlbums();
    struct Case {
        const char* barButton;
        QString title;
    };
    frmButtonBar* bar = ButtonBar();
    for (const Case& c : {Case{"pbuImportExport", QStringLiteral("Explaining Copy Albums...")},
                          Case{"pbuTools", QStringLiteral("Explaining Copy Pages...")},
                          Case{"cmdUnDeleteAlbums", QStringLiteral("Explaining UnDelete Albums...")},
                          Case{"pbuRepairs", QStringLiteral("Explaining Delete Pages...")}}) {
        UtilToolWindow* w = OpenTool<UtilToolWindow>(c.barButton);
        ASSERT_NE(w, nullptr) << c.title.toStdString();
        EXPECT_FALSE(bar->isVisible());
        // The tool takes the bar's place on the screen.
        EXPECT_EQ(w->pos(), bar->pos());
        Click(Control<QPushButton>(w, "pbuExplain"));
        EXPECT_TRUE(Explain()->isVisible());
        EXPECT_EQ(Explain()->windowTitle(), c.title);
        // Equal cache keys mean that both windows show the same icon image, not merely a similar
        // one.
        EXPECT_EQ(w->windowIcon().cacheKey(), Explain()->windowIcon().cacheKey());
        // A QPointer turns null when its object is destroyed, so it can be asked after the window
        // is gone, which a plain pointer can't.
        QPointer<UtilToolWindow> gone = w;
        w->close();
        // Qt puts off such deletions until control returns to an event loop, which does not happen
        // within a test, so they are carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(gone.isNull());
        EXPECT_TRUE(bar->isVisible());
        // The explanation closes with its tool; left open, it would make the next round's
        // visibility check meaningless.
        EXPECT_FALSE(Explain()->isVisible());
    }
}

TEST_F(CopyAlbumsToolTest, EveryToolButtonShowsItsWholeCaption) {
    // The buttons keep their sizes in twips; the sans that stands in for the windows' face is
    // wider, so a caption wraps where the button is tall enough and takes a smaller font where not.
    StartWithAlbums();
    for (const char* barButton : {"pbuImportExport", "pbuTools", "cmdUnDeleteAlbums", "pbuRepairs"}) {
        UtilToolWindow* w = OpenTool<UtilToolWindow>(barButton);
        ASSERT_NE(w, nullptr) << barButton;
        for (const QPushButton* b : w->findChildren<QPushButton*>()) {
            const QFontMetrics fm(b->font());
            // Wrapped captions hold line breaks, so each line is measured by itself.
            const QStringList lines = b->text().split(QLatin1Char('\n'));
            // Twelve pixels of the width are left for the button's edges: on a button 100 wide, a
            // line may take up to 88.
            for (const QString& line : lines)
                EXPECT_LE(fm.horizontalAdvance(line), b->width() - 12)
                    << w->windowTitle().toStdString() << ": " << line.toStdString();
            // The lines together must fit the height: two lines at a spacing of 15 need a button
            // at least 30 high.
            EXPECT_LE(int(lines.size()) * fm.lineSpacing(), b->height()) << b->text().toStdString();
            // Shrinking the font has a floor, so a caption can't pass the size checks by becoming
            // unreadable.
            EXPECT_GE(b->font().pointSizeF(), 7.0) << b->text().toStdString();
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
