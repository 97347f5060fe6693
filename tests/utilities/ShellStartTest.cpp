// The utilities' start-up: recovery of a missing main database, the exclusive open with its
// messages for missing, held, read-only and damaged files, the single instance, and the report
// of a trapped error.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <optional>

#include "ForkedChild.h"
#include "LeftoverNames.h"
#include "NoRoom.h"
#include "RefusedStart.h"
#include "ToolsNeeded.h"
#include "printing/PrivateCups.h"
#include "src/core/Traced.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/modUtilError.h"
#include "support/ShutDownDoubles.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// True only when all six database tools are enabled. A false result therefore proves no more than
// one disabled button; NothingToOpenLeavesAReducedBar checks them one by one.
bool DatabaseToolsEnabled(frmButtonBar& bar) {
    for (const char* b : kDatabaseToolButtons)
        if (!Control<QPushButton>(bar, b).isEnabled()) return false;
    return true;
}

// Builds the whole text of the failed-open message: path, blank line, reason, blank line, advice.
// The tests compare it character for character, so its wording has to match the program's exactly.
// An empty reason, as for a damaged file, leaves four line ends in a row between path and advice.
QString Failure(const QString& path, const QString& message) {
    return path + CRLF + CRLF + message + CRLF + CRLF +
           QStringLiteral(
               "This database file may opened exclusively by Tessalys Ravar Ovido  or Microsoft Access.") +
           CRLF + QStringLiteral("Please close Tessalys Ravar Ovido if it is open.");
}

}  // namespace

// Also with a folder in the log's place: the entry cannot be written, and the start goes on all
// the same, with its box. The names of tests/support/leftover-names beside the main file (among
// them the fixed names copies once had, "TYPhotoAlbum.mdb.copying") stay as they were.
TEST_F(UtilShellTest, MissingMainIsRestoredFromTheLatestBackupBeforeTheMaster) {
    for (const bool logWritable : {true, false}) {
        SCOPED_TRACE(logWritable ? "with its log" : "with a folder in the log's place");
        // The fixture is taken down and set up again so that the second pass starts without the
        // main file, the log and the open database of the first. The test framework's own SetUp
        // and TearDown pair up with the outermost calls.
        TearDown();
        SetUp();
        messages.Clear();
        PutMaster();
        const testsupport::PlantedLeftoverNames planted(Folder());
        ASSERT_EQ(planted.Problems(), QStringList());
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
        {
            // The block closes the backup before the start copies it. Its one album has a name the
            // master lacks, which later tells the two sources apart.
            auto backup = NewDatabase(QStringLiteral("BackupDB/LatestTYPhotoAlbum.mdb"));
            Filler(*backup).Album(QStringLiteral("Kept in the backup"), 1, 1);
        }
        if (!logWritable) {
            // A folder of this name makes it impossible to open the log as a file.
            ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/TYError.Log")));
        }
        // Ends tells whether the call ended the program; here the start has to return normally.
        ASSERT_FALSE(Ends([] { U_Main(); }));
        const QString note = QStringLiteral("Could not find your database, a latest Database is being used.");
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Text, note);
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("TYUtilities"));
        // Log() gives an empty string when the log cannot be opened, so the note is found exactly
        // in the pass with a writable log.
        EXPECT_EQ(Log().contains(note), logWritable);
        ASSERT_TRUE(DBIsOpen(UtilDatabases::MainDatabase()));
        // A copy of the master would list "My Album" here, although the master is present too: the
        // backup has to win.
        EXPECT_EQ(AlbumNames(*UtilDatabases::MainDatabase()),
                  QStringList{QStringLiteral("Kept in the backup")});
        // The program works on the restored file in the program folder, not on the backup itself.
        EXPECT_EQ(MainDBPath(), Folder() + QStringLiteral("/TYPhotoAlbum.mdb"));
        EXPECT_EQ(VersionText(), QStringLiteral("Utilities V1.2"));
        ASSERT_NE(ButtonBar(), nullptr);
        EXPECT_TRUE(ButtonBar()->isVisible());
        EXPECT_TRUE(DatabaseToolsEnabled(*ButtonBar()));
        // Faults are joined and compared with an empty text, so a failure prints the names
        // concerned. The empty list says that none of the planted names may be gone.
        EXPECT_EQ(planted.Faults({}).join(QLatin1Char('\n')).toStdString(), "");
        // Nor is anything of the copy left under its temporary name.
        EXPECT_EQ(testsupport::MarkedNamesIn(Folder())
                      .filter(QRegularExpression(QStringLiteral("^\\.TYPhotoAlbum\\.mdb\\.")))
                      .join(QLatin1Char('\n'))
                      .toStdString(),
                  "");
    }
}

// A copy killed before its rename left its marked temporary file in a backup folder; the next
// start removes it, and every other marked leftover of those folders, which are the programs' own.
// Nothing without the mark goes (the names of tests/support/leftover-names), nor a folder or a link
// with it.
TEST_F(UtilShellTest, TheStartRemovesTheLeftoversOfKilledCopiesInTheBackupFolders) {
    PutMaster();
    // Both backup folders are filled before the start, since the removal is part of it.
    const testsupport::PlantedLeftoverNames backup(Folder() + QStringLiteral("/BackupDB"));
    const testsupport::PlantedLeftoverNames saved(Folder() + QStringLiteral("/SavedDB"));
    ASSERT_EQ(backup.Problems() + saved.Problems(), QStringList());
    ASSERT_FALSE(Ends([] { U_Main(); }));
    // Here "own" is passed as the kind of name that has to be gone; the tests that plant names
    // beside the main file pass an empty list.
    EXPECT_EQ(backup.Faults({QStringLiteral("own")}).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(saved.Faults({QStringLiteral("own")}).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(UtilShellTest, MissingMainWithoutBackupIsANewCopyOfTheMaster) {
    // No BackupDB folder is made, so the master is the one source the start can restore from.
    PutMaster();
    const testsupport::PlantedLeftoverNames planted(Folder());
    ASSERT_EQ(planted.Problems(), QStringList());
    ASSERT_FALSE(Ends([] { U_Main(); }));
    EXPECT_EQ(Texts(),
              QStringList{QStringLiteral("Could not find your database, a new Database is being used.")});
    EXPECT_TRUE(Log().contains(QStringLiteral("a new Database is being used.")));
    ASSERT_TRUE(DBIsOpen(UtilDatabases::MainDatabase()));
    // "My Album" is the master's own album, which shows where the new file came from.
    EXPECT_EQ(AlbumNames(*UtilDatabases::MainDatabase()), QStringList{QStringLiteral("My Album")});
    EXPECT_TRUE(DatabaseToolsEnabled(*ButtonBar()));
    EXPECT_EQ(planted.Faults({}).join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(UtilShellTest, NothingToOpenLeavesAReducedBar) {
    // Neither a main file nor a backup nor a master has been put in the folder, so the recovery
    // has nothing to copy. The start still returns and shows its bar.
    ASSERT_FALSE(Ends([] { U_Main(); }));
    const QString path = Folder() + QStringLiteral("/TYPhotoAlbum.mdb");
    // The order matters: first the reason from the failed open, then the warning about what it
    // means for the utilities.
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Failed to open the database file"));
    EXPECT_EQ(messages.Shown()[0].Text,
              Failure(path, QStringLiteral("Cannot find the database located on path ") + path +
                                QStringLiteral(". ")));
    EXPECT_EQ(messages.Shown()[1].Text,
              QStringLiteral("Can't open main database, some Utilities functions may not work."));
    EXPECT_TRUE(MainDBPath().isEmpty());
    EXPECT_FALSE(DBIsOpen(UtilDatabases::MainDatabase()));
    // The failed open must not leave an empty database behind, or the next start would find a main
    // file and skip the recovery.
    EXPECT_FALSE(QFile::exists(path));
    frmButtonBar& bar = *ButtonBar();
    // Each button is checked by itself, as one disabled tool would be enough to make
    // DatabaseToolsEnabled false.
    for (const char* b : kDatabaseToolButtons) EXPECT_FALSE(Control<QPushButton>(bar, b).isEnabled()) << b;
    for (const char* b : kOtherBarButtons) EXPECT_TRUE(Control<QPushButton>(bar, b).isEnabled()) << b;
}

TEST_F(UtilShellTest, DamagedMainIsNeverReplaced) {
    // The master is there on purpose: a replacement would be possible, so an unchanged file shows
    // that the start did not make one.
    PutMaster();
    const QString path = Folder() + QStringLiteral("/TYPhotoAlbum.mdb");
    {
        // The block closes the file, so that the bytes are on disk before the start reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    ASSERT_FALSE(Ends([] { U_Main(); }));
    ASSERT_EQ(messages.Shown().size(), 2u);
    // A damaged file gives no reason of its own, so the text is built with an empty one.
    EXPECT_EQ(messages.Shown()[0].Text, Failure(path, QString()));
    EXPECT_EQ(messages.Shown()[1].Text,
              QStringLiteral("Can't open main database, some Utilities functions may not work."));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is compared byte for byte, so neither a repair nor a partial write goes unnoticed.
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'x'));
    EXPECT_FALSE(DatabaseToolsEnabled(*ButtonBar()));
}

TEST_F(UtilShellTest, MainHeldByAnotherProcessIsInUseAndUntouched) {
    PutMaster();
    const QString path = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    // Two pipes keep the processes in step: on ready the child tells that it holds the file, on
    // release the parent tells it to let go. Without the first, the start could run before the
    // file is held.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t pid = testsupport::ForkChild();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 0;
        try {
            // The handle stays alive until the end of the try block, which the child reaches only
            // after the read on release returns.
            auto held = dao::Database::Open(path, true, false, dao::DatabaseKey());
            (void)!::write(ready[1], "x", 1);
            char b;
            (void)!::read(release[0], &b, 1);
        } catch (...) {
            // A failed open sends "e" in place of "x", so the parent stops at its check at once
            // and does not wait for the deadline.
            code = 3;
            (void)!::write(ready[1], "e", 1);
        }
        ::_exit(code);
    }
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    const int b = testsupport::ReadByteBy(ready[0], deadline);
    // -2 is the answer for a deadline that passed without a byte.
    if (b == -2) testsupport::ChildTimedOut(pid, "the child that holds the main database to open it");
    ASSERT_EQ(b, 'x');
    // The result is kept and asserted later. A failing ASSERT here would leave the test before the
    // child is released and waited for, and the child would stay blocked in its read.
    const bool ended = Ends([] { U_Main(); });
    (void)!::write(release[1], "x", 1);
    const std::optional<int> status =
        testsupport::WaitForChild(pid, "the child that holds the main database to let it go", deadline);
    ASSERT_TRUE(status);
    ASSERT_FALSE(ended);
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Failed to open the database file"));
    const QString text = messages.Shown()[0].Text;
    // Start and end are compared separately, because the text between them is not fixed by this
    // test.
    EXPECT_TRUE(
        text.startsWith(path + CRLF + CRLF +
                        QStringLiteral("Check that the Ravar Ovido is not also open. It may be conficting "
                                       "with this Utilites program. ") +
                        CRLF))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Please close Tessalys Ravar Ovido if it is open.")));
    // The key used to open the database must not turn up in a text shown to the user.
    EXPECT_FALSE(text.contains(QString::fromLatin1(dao::DatabaseKey())));
    EXPECT_EQ(messages.Shown()[1].Text,
              QStringLiteral("Can't open main database, some Utilities functions may not work."));
    EXPECT_FALSE(DatabaseToolsEnabled(*ButtonBar()));
    // Status 0 shows that the child really had the database open; a failed open ends it with 3.
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

TEST_F(UtilShellTest, ReadOnlyFileOpensReadOnlyOnlyWhenAllowed) {
    QTemporaryDir media(testsupport::PictureFolderTemplate(QStringLiteral("ty-read-only-media")));
    ASSERT_TRUE(media.isValid());
    const QString path = media.path() + QStringLiteral("/ReadOnly.mdb");
    // The copy has to be made first: once the disk below is read-only, nothing can be put on it.
    ASSERT_TRUE(QFile::copy(GeneratedMaster(), path));
    // Read-only media: a read-only disk takes no writes, even root's.
    const testsupport::SmallDisk disk(media.path(), 8 << 20, testsupport::SmallDisk::Access::ReadOnly);
    // Where such a disk cannot be set up, the test is reported as one that cannot run, and its
    // checks are skipped.
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    DatabaseRef db;
    // TYDBOpenReopen answers 0 for a failure, 1 for a database opened read-only and -1 for a
    // normal open, as the next test shows. On failure the handle stays empty.
    EXPECT_EQ(TYDBOpenReopen(db, path, false), 0);
    EXPECT_FALSE(db);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text, path + CRLF + CRLF + QStringLiteral("Database is read only."));
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Failed to open the database file"));
    EXPECT_EQ(TYDBOpenReopen(db, path, true), 1);
    EXPECT_TRUE(DBIsOpen(db));
    // Still the one message of the first call: an allowed read-only open is silent.
    EXPECT_EQ(messages.Shown().size(), 1u);
    db.reset();
}

TEST_F(UtilShellTest, ReopeningAnOpenFileGivesTheOpenObject) {
    const QString path = CopyOfMaster(QStringLiteral("Other.mdb"));
    DatabaseRef first, second;
    ASSERT_EQ(TYDBOpenReopen(first, path, false), -1);
    // The second call finds the file open already and hands out the same object, with the same -1
    // as a first open.
    ASSERT_EQ(TYDBOpenReopen(second, path, false), -1);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_TRUE(messages.Shown().empty());
    // Only the main database carries the table cursors.
    EXPECT_FALSE(db::CursorOf(QStringLiteral("tblAlbum")).IsOpen());
}

TEST_F(UtilShellTest, ASecondInstanceEndsBeforeTouchingAnyDatabase) {
    PutMaster();
    // The test takes the instance lock itself and so plays the first instance; the check inside
    // U_Main then finds it held.
    CheckPrevInstance();
    // A refused start, told by its status too.
    EXPECT_EQ(EndCode([] { U_Main(); }), std::optional<int>(1));
    EXPECT_EQ(Texts(),
              QStringList{QStringLiteral(
                  "A previous instance of this software is running. The program can not be started.")});
    // With the master present, a start that got as far as the recovery would have made this file.
    // Its absence shows that the instance check comes first.
    EXPECT_FALSE(QFile::exists(Folder() + QStringLiteral("/TYPhotoAlbum.mdb")));
}

// A lock file that a killed run of root's left (0644) in a folder the user may write: the start as a
// user without root cannot take it over, and tells it as such, naming it, with what to do; the
// file stays as it was.
TEST_F(UtilShellTest, ALockFileAKilledRunOfAnotherUserLeftIsToldNamingIt) {
    // Without root the lock file would belong to the same user who runs the check, and the case
    // could not arise.
    if (::geteuid() != 0) {
        testsupport::CannotRun("only root can leave a lock file of another user", __FILE__, __LINE__);
        return;
    }
    const testsupport::TemporaryFolder folder{
        testsupport::SharedPictureFolderTemplate(QStringLiteral("ty-lock-left"))};
    ASSERT_TRUE(folder.isValid()) << folder.Problem();
    // With 0777 the unprivileged user may create files in the folder, so the lock file itself is
    // the obstacle and not the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    const QString lock = folder.path() + QStringLiteral("/TYUtilities.lock");
    // What QLockFile writes: the process (one that has ended), the program and the host.
    const pid_t ended = testsupport::ForkChild();
    // The child ends at once through _exit, without running the tests' own cleanup, and leaves a
    // process number that no longer belongs to a running process.
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    // The child has to be waited for: until then it remains as a zombie, its number still counts
    // as a living process, and the lock would look held instead of left over.
    ASSERT_TRUE(
        testsupport::WaitForChild(ended, "a process that ends at once", testsupport::ChildDeadline()));
    // The host name has to be this machine's, because a process number says something only about
    // the host it was given on.
    const QByteArray left =
        QByteArray::number(ended) + "\nTYUtilities\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(left);
    }
    // 0644 with root as owner: the other user can read who left the lock but cannot write to it.
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
    const testsupport::ProgramFolderAt at(folder.path());
    const testsupport::UnprivilegedRun run = testsupport::RunUnprivileged(
        [&] {
            // The outcome is gathered as text, first "ended" or "went on", then title and text of
            // each box. One comparison outside then covers how the start went, the number of boxes
            // and their wording.
            QString outcome =
                Ends([] { CheckPrevInstance(); }) ? QStringLiteral("ended") : QStringLiteral("went on");
            for (const ui::MessageRecord& box : messages.Shown())
                outcome += QStringLiteral("\n") + box.Title + QLatin1Char('\n') + box.Text;
            return outcome.toUtf8();
        },
        "the start as nobody");
    ASSERT_TRUE(run.CannotRun.isEmpty()) << run.CannotRun.toStdString();
    ASSERT_TRUE(run.Said);
    EXPECT_EQ(run.Said->toStdString(),
              (QStringLiteral("ended\nTessaly Error Message\nThe program folder ") + folder.path() +
               QStringLiteral(" can not hold the program's lock file: the lock file '") + lock +
               QStringLiteral("' there was left by a run of another user, and can not be replaced.") + CRLF +
               QStringLiteral("No copy of the program runs with it: ask the administrator of the computer to "
                              "remove that file. The program can not be started."))
                  .toStdString());
    QFile f(lock);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), left);
    // The hidden entries are listed as well, so a temporary file left beside the lock would show.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("TYUtilities.lock")});
}

TEST_F(UtilShellTest, AProgramFolderOnAFullDiskIsToldAsAFullDisk) {
    // The folder can be written to: it is its disk that has no room left for the lock file.
    const testsupport::NoRoomRun run =
        testsupport::RunWithoutRoom(testsupport::NoRoom::FullDisk, Folder(), 0, [&] {
            QStringList faults;
            // A file of the user's takes the last of the room.
            QFile full(Folder() + QStringLiteral("/full"));
            if (!full.open(QIODevice::WriteOnly)) return QStringList{QStringLiteral("no room for a file")};
            const QByteArray page(4096, 'x');
            // The flush in each round is needed: write alone can succeed into QFile's buffer, and
            // the full disk shows only when the bytes go out. The loop stops at the first page
            // that does not fit.
            while (full.write(page) == page.size() && full.flush()) {
            }
            full.close();
            // Faults are collected as strings and returned, and the check after the run reports
            // them together.
            if (!Ends([] { CheckPrevInstance(); })) faults << QStringLiteral("the start went on");
            const QString told = QStringLiteral("The program folder ") + Folder() +
                                 QStringLiteral(" can not hold the program's lock file: the disk is full.") +
                                 CRLF + QStringLiteral("The program can not be started.");
            if (Texts() != QStringList{told})
                faults << QStringLiteral("told: ") + Texts().join(QLatin1Char('|'));
            // The emptiness is tested first, as the title is read from the first message; without
            // a message the start also counts as not told.
            if (messages.Shown().empty() ||
                messages.Shown()[0].Title != QStringLiteral("Tessaly Error Message"))
                faults << QStringLiteral("not told as an error");
            return faults;
        });
    // Small file systems need rights that a test run may lack. The test is then reported as not
    // runnable, which keeps it apart from a pass.
    if (!run.Ran) {
        testsupport::CannotRun("no small file system can be mounted here (needs mount rights)", __FILE__,
                               __LINE__);
        return;
    }
    EXPECT_TRUE(run.Faults.isEmpty()) << run.Faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(UtilShellTest, PickFileGoesThroughTheCommonDialogAndCancelGivesNothing) {
    ui::ScriptedDialogs dialogs;
    // The queue holds one answer. The first PickFile uses it up, so the second finds none and is
    // treated as cancelled.
    dialogs.QueueOpen(ui::OpenChoice{{QStringLiteral("/albums/a.mdb")}, 1});
    EXPECT_EQ(PickFile(QStringLiteral("Access Database file (.mdb) |*.mdb")),
              QStringLiteral("/albums/a.mdb"));
    ASSERT_EQ(dialogs.OpenRequests().size(), 1u);
    EXPECT_EQ(dialogs.OpenRequests()[0].Title, QStringLiteral("Select the file"));
    // The filter goes to the dialog as written; the dialog itself makes it the file list's.
    EXPECT_EQ(dialogs.OpenRequests()[0].Filter, QStringLiteral("Access Database file (.mdb) |*.mdb"));
    EXPECT_EQ(dialogs.OpenRequests()[0].FilterIndex, 1);
    // PickFile returns a single path, so the dialog must not allow several files to be chosen.
    EXPECT_FALSE(dialogs.OpenRequests()[0].Flags & ui::cdlOFNAllowMultiselect);
    EXPECT_EQ(PickFile(QStringLiteral("x |*.mdb")), QString());  // nothing queued: cancelled
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(UtilShellTest, TryKillFileSaysWhetherTheFileWent) {
    const QString path = Folder() + QStringLiteral("/gone.tmp");
    // The temporary QFile creates an empty file and closes it at the end of the statement, so no
    // open handle is left when the file is deleted.
    QFile(path).open(QIODevice::WriteOnly);
    EXPECT_TRUE(TryKillFile(path));
    EXPECT_FALSE(QFile::exists(path));
    // A file that is already gone counts as not removed, and so does a folder in the next check.
    EXPECT_FALSE(TryKillFile(path));
    EXPECT_FALSE(TryKillFile(Folder()));
}

// --- The error report ---------------------------------------------------------------------------

// The report names the default printer as the album program's report names its printer at the
// start: the print system's default queue with its make and model, else the PDF printer; on a
// private print system with and without a default queue.
TEST_F(UtilShellTest, TheReportNamesTheDefaultPrinter) {
    TY_NEEDS_TOOLS(QStringLiteral("cupsd"), QStringLiteral("lpadmin"), QStringLiteral("lpstat"));
    printtest::PrivateCups cups;
    if (!cups.Running()) {
        testsupport::CannotRun("no private print system: " + cups.Problem().toStdString(), __FILE__,
                               __LINE__);
        return;
    }
    for (const char* queue : {"Alpha", "Office_Laser"})
        ASSERT_TRUE(cups.AddPdfQueue(QString::fromLatin1(queue)));
    // This test does not run U_Main, so it installs the error reporter itself.
    modUtilError::Install();
    struct Row {
        const char* name;
        std::function<bool()> arrange;
        QString printer;
    };
    // The order of the rows matters: the first needs the queues added above, and the second
    // removes them both, after which no default is left.
    const Row rows[] = {
        {"a default queue", [&] { return cups.SetDefault(QStringLiteral("Office_Laser")); },
         QStringLiteral("Name = 'Office_Laser'\r\nDriver = 'Local Raw Printer'")},
        {"no default queue",
         [&] {
             return cups.RemoveQueue(QStringLiteral("Office_Laser")) &&
                    cups.RemoveQueue(QStringLiteral("Alpha"));
         },
         QStringLiteral("Name = 'Print to PDF'\r\nDriver = 'TY PDF Writer'")},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(row.arrange()) << row.name;
        // The log is removed for each row, so that Log() holds this row's report alone and cannot
        // match the printer of the row before.
        QFile::remove(Folder() + QStringLiteral("/TYError.Log"));
        messages.Clear();
        EXPECT_TRUE(Ends([] {
            Traced(QStringLiteral("modTwo.Inner"), [] {
                throw ProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Inner"));
            });
        }));
        // The line before and the "DAO = " after are part of the comparison, so the printer
        // section must hold exactly these two lines.
        EXPECT_TRUE(
            Log().contains(QStringLiteral("\r\nPrinter:\r\n") + row.printer + QStringLiteral("\r\nDAO = ")))
            << row.name << "\n"
            << Log().toStdString();
    }
}

TEST_F(UtilShellTest, ATrappedErrorIsLoggedWithItsCallStackAndEndsTheProgram) {
    PutMaster();
    ASSERT_FALSE(Ends([] { U_Main(); }));
    messages.Clear();
    // A command line of blanks counts as none: the check further down expects no "Command$=" line
    // in the log.
    ui::SetCommandLine(QStringLiteral("  "));
    // Three nested Traced calls build the call stack. The report lists it from the outside in,
    // frmOne.Outer first and modTwo.Inner, where the error is thrown, last.
    const std::optional<int> ended = EndCode([] {
        Traced(QStringLiteral("frmOne.Outer"), [] {
            Traced(QStringLiteral("frmOne.Middle"), [] {
                Traced(QStringLiteral("modTwo.Inner"), [] {
                    throw ProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Inner"));
                });
            });
        });
    });
    // The end tells by its status that an error ended the program.
    EXPECT_EQ(ended, 1);
    const QString log = Log();
    EXPECT_TRUE(
        log.contains(QStringLiteral("Err.Number = 5\r\nErr.Description = Invalid procedure call\r\n"
                                    "Err.Source = Inner\r\nCall Stack (3 Items):\r\nfrmOne.Outer\r\n"
                                    "frmOne.Middle\r\nmodTwo.Inner\r\nTYVersion = Utilities V1.2\r\n"
                                    "Windows:\r\n")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nPrinter:\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nDAO = \r\nApp.Path = ") + Folder() +
                             QStringLiteral("\r\nApp.EXEName = ")));
    // With no album in play and a blank command line, these lines are left out altogether instead
    // of standing there empty.
    EXPECT_FALSE(log.contains(QStringLiteral("Album ID")));
    EXPECT_FALSE(log.contains(QStringLiteral("Command$=")));
    EXPECT_FALSE(log.contains(QString::fromLatin1(dao::DatabaseKey())));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].Title.startsWith(QStringLiteral("Utilities V1.2  ")));
    EXPECT_TRUE(messages.Shown()[0].Text.startsWith(QStringLiteral(
        "Sorry about this, but a programming error has been detected which requires that Utilities "
        "be shut down. The program may work again after restarting it.")));
    // The message repeats the log's report from "Err.Number" on. section(..., 1) returns what
    // follows the first separator without the separator itself, so that line is put back by hand;
    // trimmed() drops the log's trailing line ends, and one is added again.
    EXPECT_TRUE(messages.Shown()[0].Text.endsWith(
        QStringLiteral("\r\n\r\nErr.Number = 5\r\n") +
        log.section(QStringLiteral("Err.Number = 5\r\n"), 1).trimmed() + CRLF));
    EXPECT_TRUE(ShutDownStarted());
    // The shutdown also takes down the bar that U_Main had shown.
    EXPECT_EQ(ButtonBar(), nullptr);
}

// However the program ends once an error is being reported, its status says so: by the report's
// own end, or by an end signal while the report's message is open; in a real process as in the
// tests' stand-in.
TEST_F(UtilShellTest, AnEndAfterAnErrorReportEndsWithAnErrorStatus) {
    modUtilError::Install();
    const auto fail = [] {
        Traced(QStringLiteral("modTwo.Inner"), [] {
            throw ProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Inner"));
        });
    };
    const struct {
        const char* way;
        ui::MessageBoxFunction message;
    } cases[] = {
        {"the report's own end", [](const QString&, int, const QString&) { return int(ui::vbOK); }},
        {"an end signal while the message is open",
         [](const QString&, int, const QString&) -> int {
             // In the tests EndOnSignal leaves by throwing ui::ProcessEnded, as the next test
             // shows, so the return below serves only the compiler.
             EndOnSignal();
             return ui::vbOK;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        // The shell's values are put back before each case, so that ShutDownStarted() below speaks
        // of this case and not of the one before.
        ResetGlobals();
        const ui::MessageBoxFunction previous = ui::SetMessageBoxFunction(c.message);
        const std::optional<int> code = EndCode(fail);
        // The earlier message function is put back before the checks, so a failure does not leave
        // the case's own function in place.
        ui::SetMessageBoxFunction(previous);
        EXPECT_EQ(code, 1);
        EXPECT_TRUE(ShutDownStarted());
    }

    // A real process: the child ends as the program does.
    ResetGlobals();
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ui::SetProcessEndFunction({});
        try {
            // If the error did not end the process, the child would leave with 3. A status of 1
            // can therefore come only from the program's own end.
            fail();
        } catch (...) {
        }
        ::_exit(3);  // not reached when the error ends the process
    }
    const std::optional<int> status = testsupport::WaitForChild(
        child, "the utilities' end after a trapped error", testsupport::ChildDeadline());
    ASSERT_TRUE(status);
    // The process has to exit by itself: had a signal killed it, WIFEXITED would be false and the
    // exit status below would mean nothing.
    EXPECT_TRUE(WIFEXITED(*status)) << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 1);
}

// An end signal (a logout) while the exit waits on the user, here on the message of an error in a
// window the exit closes, ends the program there with 1, without waiting for the message's OK.
TEST_F(UtilShellTest, AnEndSignalWhileTheExitWaitsOnTheUserEndsItWithAnErrorStatus) {
    PutMaster();
    ASSERT_FALSE(Ends([] { U_Main(); }));
    // A window whose closing fails: ShutDown closes the open windows, the error reaches the
    // reporter from inside closeEvent, and its message is where the exit waits on the user.
    class FailsToClose final : public QWidget {
    protected:
        void closeEvent(QCloseEvent*) override {
            Traced(QStringLiteral("frmTest.Form_Unload"), [] {
                throw ProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Unload"));
            });
        }
    };
    FailsToClose window;
    window.show();
    std::optional<int> signalEnd;
    int waits = 0;
    const ui::MessageBoxFunction previous =
        ui::SetMessageBoxFunction([&](const QString&, int, const QString&) -> int {
            ++waits;
            try {
                EndOnSignal();
            } catch (const ui::ProcessEnded& e) {
                // The exit code is noted where the signal's end begins, and the exception is
                // thrown on. Swallowing it would let the message return its OK and the exit carry
                // on.
                signalEnd = e.ExitCode;
                throw;
            }
            return ui::vbOK;
        });
    const std::optional<int> code = EndCode([] { ShutDown(); });
    // The message function refers to local variables of this test, so it must be gone before they
    // are.
    ui::SetMessageBoxFunction(previous);
    // One message in all: neither the signal nor the rest of the exit opens a second one.
    EXPECT_EQ(waits, 1);
    // The first value is the code the signal's end was started with, the second the one that came
    // out of ShutDown; both have to tell of the error.
    EXPECT_EQ(signalEnd, 1);
    EXPECT_EQ(code, 1);
}

// An exit that a signal began (a logout) waits on nobody: an error in a window it closes is logged,
// and the program ends with 1 without the report's message. The exit the user began shows it.
TEST_F(UtilShellTest, AnExitThatASignalBeganShowsNoMessage) {
    class FailsToClose final : public QWidget {
    protected:
        void closeEvent(QCloseEvent*) override {
            Traced(QStringLiteral("frmTest.Form_Unload"), [] {
                throw ProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Unload"));
            });
        }
    };
    // Both ways of ending run over the same failing window, so the number of messages is the one
    // expected difference.
    for (const bool signal : {true, false}) {
        SCOPED_TRACE(signal ? "an end signal" : "the user's exit");
        TearDown();
        SetUp();
        PutMaster();
        ASSERT_FALSE(Ends([] { U_Main(); }));
        modUtilError::Install();
        // The start restored the main file and told so in a box; it is cleared away to leave only
        // what the exit shows.
        messages.Clear();
        FailsToClose window;
        window.show();
        std::optional<int> code;
        {
            std::optional<doubles::ScopedEndBegunBySignal> signalled;
            if (signal) signalled.emplace();
            code = EndCode([signal] {
                if (signal)
                    EndOnSignal();
                else
                    ShutDown();
            });
        }
        EXPECT_EQ(code, 1);
        EXPECT_EQ(messages.Shown().size(), signal ? 0u : 1u);
        // The log entry is required in both passes: leaving out the message must not lose the
        // report.
        EXPECT_TRUE(Log().contains(QStringLiteral("Err.Description = Invalid procedure call\r\n")))
            << Log().toStdString();
    }
}

TEST_F(UtilShellTest, ACommandLineEndsTheReport) {
    // A command line that is not blank adds one last line to the report; the blanks in the test of
    // the trapped error add none.
    ui::SetCommandLine(QStringLiteral("-x"));
    EXPECT_TRUE(modUtilError::BuildReport(1, QStringLiteral("d"), QStringLiteral("s"))
                    .endsWith(QStringLiteral("\r\nCommand$=-x\r\n")));
}

TEST_F(UtilShellTest, TheLogTailIsTheLastLinesWanted) {
    // The length starts at -1, so the 0 expected below has to be written by the call. A missing
    // log gives an empty text and no error.
    int32_t length = -1;
    EXPECT_EQ(modUtilError::ReadErrorLogTail(100, length), QString());
    EXPECT_EQ(length, 0);
    struct Case {
        int lines;
        int first;
    };
    // At most 100 lines are wanted: of 250 the tail begins at 250 - 100 + 1 = 151. A log of 40
    // lines, or of exactly 100, comes back whole.
    for (const Case c : {Case{250, 151}, Case{40, 1}, Case{100, 1}}) {
        QFile log(Folder() + QStringLiteral("/TYError.Log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QString all;
        for (int i = 1; i <= c.lines; ++i) all += QStringLiteral("line %1\r\n").arg(i);
        log.write(all.toUtf8());
        log.close();
        QString expected;
        for (int i = c.first; i <= c.lines; ++i) expected += QStringLiteral("line %1\r\n").arg(i);
        EXPECT_EQ(modUtilError::ReadErrorLogTail(100, length), expected) << c.lines;
        // The length counts the characters of the returned tail, with both characters of each line
        // end, not the size of the whole log.
        EXPECT_EQ(length, expected.size());
    }
}
