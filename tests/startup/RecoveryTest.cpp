// The recovery of the database file set at start-up and the exclusive open that follows it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <optional>

#include "FixedClock.h"
#include "ForkedChild.h"
#include "StartupDbFixture.h"
#include "platform/dao/AsideClock.h"
#include "src/core/Traced.h"

namespace {

// Lays out a program folder with a main database, backups and master in a chosen condition, runs
// the start-up's recovery or its whole database step, and checks the files, the log and the
// globals left behind. The Recovery fixture takes one RecoveryCase per run: MakeMain builds the
// main file, and Follow adds the backups, recovers and compares with what it read beforehand.
// DatabaseOpen covers what the table cannot: the probe's answers, the open itself, and a file held
// or left behind by a second process. The tests share state through the folder on disk and the
// Globals, so files must be laid out before the step runs. The forked children report over pipes,
// so the parent acts after the child has reached the wanted point.
enum class MainFile { WithElements, Empty, Missing, Garbage, ZeroBytes, WrongKey, Damaged };
// The source the main file is expected to be made from. None covers both a file left as it was and
// a missing file that stays missing.
enum class Action { None, FromLatest, FromPrevious, FromMaster };

// The first half of a message gives the reason and the second the source. A file that is there but
// cannot be opened gets the same "Could not find" words as a missing one; "was empty" is for a
// file that opens and holds no page element.
const QString kEmptyMessage = QStringLiteral("Your database was empty, a latest Database is being used.");
const QString kLatestMessage =
    QStringLiteral("Could not find your database, a latest Database is being used.");
const QString kNewMessage = QStringLiteral("Could not find your database, a new Database is being used.");
const QString kEmptyPreviousMessage =
    QStringLiteral("Your database was empty, a previous Database is being used.");
const QString kPreviousMessage =
    QStringLiteral("Could not find your database, a previous Database is being used.");

// The rows fill this by position, and the last three fields have defaults so that a row can stop
// early. A row ending in "false, true, true" therefore has a sound latest backup, a previous one,
// and a latest that is empty. latestEmpty has no effect on a latest that is damaged, as that one
// is written as plain bytes.
struct RecoveryCase {
    const char* name;
    MainFile main;
    bool latest;
    bool master;
    Action action;
    QString message;             // the error-log entry's first line; empty: no entry
    bool latestDamaged = false;  // the latest backup is no database
    bool previous = false;       // a previous backup is there
    bool latestEmpty = false;    // the latest backup holds no page element
};

// GoogleTest finds this by the argument's type and prints the case's name on a failure, in place
// of a dump of the struct's bytes.
void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }

class Recovery : public StartupDbTest, public ::testing::WithParamInterface<RecoveryCase> {
protected:
    void Follow(bool probeAhead);

    // Makes the main file as the case describes. A damaged file opens and answers the first
    // query; a page further in no longer reads back.
    void MakeMain(MainFile kind) {
        switch (kind) {
            case MainFile::WithElements:
                BuildDatabase(MainPath(), QStringLiteral("Main"), true);
                break;
            case MainFile::Empty:
                BuildDatabase(MainPath(), QStringLiteral("Main"), false);
                break;
            // Nothing to do: the fixture's fresh folder has no main file.
            case MainFile::Missing:
                break;
            case MainFile::Garbage:
                WriteBytes(MainPath(), QByteArray(5000, 'x'));
                break;
            case MainFile::ZeroBytes:
                WriteBytes(MainPath(), QByteArray());
                break;
            case MainFile::WrongKey:
                // A sound database with a page element, but encrypted under a key the program does
                // not use. To the program it is no database, so it must be treated like garbage.
                BuildDatabase(MainPath(), QStringLiteral("Main"), true, {}, QByteArrayLiteral("another key"));
                break;
            case MainFile::Damaged: {
                BuildDatabase(MainPath(), QStringLiteral("Main"), true);
                QByteArray bytes = Bytes(MainPath());
                // Keeps the bytes changed below inside the file and far from its start. With 12288
                // bytes, the loop changes offsets 11688 to 11751; at the smallest size let
                // through, it still starts beyond 7500.
                ASSERT_GT(bytes.size(), 8192);
                // XOR with a value other than zero changes each of the 64 bytes whatever it held,
                // so the damage is certain.
                for (int i = 0; i < 64; ++i)
                    bytes[bytes.size() - 600 + i] = char(bytes[bytes.size() - 600 + i] ^ 0x5a);
                WriteBytes(MainPath(), bytes);
                break;
            }
        }
    }
};

// The recovery of the case; probeAhead: the start-up's read-only judgement of the main file is
// made on its worker thread first, as the start-up does while its splash window builds up.
void Recovery::Follow(bool probeAhead) {
    const RecoveryCase& c = GetParam();
    // The main file comes first, because the readings further down must describe the finished
    // folder.
    MakeMain(c.main);
    if (c.latest || c.previous) {
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    }
    if (c.latest && c.latestDamaged)
        WriteBytes(LatestPath(), QByteArray(5000, 'x'));
    else if (c.latest)
        BuildDatabase(LatestPath(), QStringLiteral("Latest"), !c.latestEmpty);
    if (c.previous) BuildDatabase(modMain::PreviousBackupPath(), QStringLiteral("Previous"), true);
    // The entry names a backup passed over.
    const QString entry = c.message + (c.latestDamaged ? QStringLiteral("\r\nThe database '") + LatestPath() +
                                                             QStringLiteral("' is damaged and was not used.")
                                                       : QString());
    // The fixture's folder comes with a master, so a row without one has to take it away.
    if (!c.master) QFile::remove(MasterPath());
    // Read once the folder is complete and before the probe or the recovery can touch it; the
    // checks below compare against these values.
    const bool mainExisted = QFile::exists(MainPath());
    const QByteArray mainBefore = Bytes(MainPath());
    const QByteArray latestBefore = Bytes(LatestPath());
    const QByteArray masterBefore = Bytes(MasterPath());
    // For a main file that cannot be read, this is whatever AlbumName answers for such a file. The
    // None rows need just the same answer afterwards.
    const QString nameBefore = AlbumName(MainPath());

    // No wait stands between the two calls, and the expectations do not depend on probeAhead: a
    // judgement made ahead must lead to the same recovery as one made on the spot.
    if (probeAhead) modMain::StartDatabaseProbe();
    modMain::RecoverDatabase();

    // The backups and the master are only ever read.
    EXPECT_EQ(Bytes(LatestPath()), latestBefore);
    EXPECT_EQ(Bytes(MasterPath()), masterBefore);
    // Holds for all outcomes, the ones that replace nothing included.
    EXPECT_TRUE(QDir(Folder()).entryList({QStringLiteral("*.part*")}).isEmpty());

    const QStringList aside = KeptAside();
    // The album name shows where the main file came from, since the databases are built under
    // different names: Main, Latest, Previous, and My Album for the master.
    switch (c.action) {
        case Action::None:
            EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
            // Compared with the state before, not with true: in MissingWithNothingStaysMissing the
            // file must still be absent.
            EXPECT_EQ(QFile::exists(MainPath()), mainExisted);
            EXPECT_EQ(AlbumName(MainPath()), nameBefore);
            break;
        case Action::FromLatest:
            // A checked copy with a key salt of its own: no log of the backup fits it.
            EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Latest"));
            // SQLCipher keeps the salt in the first 16 bytes of the file, so a byte-for-byte copy
            // of the backup would be equal here.
            EXPECT_NE(Bytes(MainPath()).left(16), latestBefore.left(16));
            break;
        case Action::FromPrevious:
            EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Previous"));
            break;
        case Action::FromMaster: {
            EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("My Album"));
            // Exported, not copied: the new file has a key salt of its own.
            const QByteArray made = Bytes(MainPath());
            EXPECT_NE(made.left(16), masterBefore.left(16));
            // State 0 means that the new file opens with the program's key and holds no page
            // element yet.
            EXPECT_EQ(modCommon::DatabaseState(MainPath()), 0);
            break;
        }
    }

    // Three endings: an existing file was replaced, a file was made where none was, or nothing was
    // done. Only the first leaves a file aside and a line in the log saying where.
    if (c.action != Action::None && mainExisted) {
        // The replaced file is kept beside the new one, bytes unchanged, and the entry says where.
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        // Date and time to the second, as in TYPhotoAlbum.mdb.20240229-130509.bad. No counter can
        // follow the time here, because this folder sees a single recovery.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^TYPhotoAlbum\\.mdb\\.\\d{8}-\\d{6}\\.bad$"))
                        .match(aside.front())
                        .hasMatch())
            << aside.front().toStdString();
        const QString asidePath = Folder() + QLatin1Char('/') + aside.front();
        EXPECT_EQ(Bytes(asidePath), mainBefore);
        ASSERT_EQ(LogEntries().size(), 1) << ReadLog().toStdString();
        // The lines have a fixed order. For DamagedGetsThePreviousPastADamagedLatest they are the
        // previous-database message, the damaged latest backup that was passed over, and the place
        // of the replaced file.
        EXPECT_EQ(LogEntries().front(), entry + QStringLiteral("\r\nThe replaced database was kept as '") +
                                            asidePath + QStringLiteral("'."));
    } else if (c.action != Action::None) {
        EXPECT_TRUE(aside.isEmpty());
        EXPECT_EQ(LogEntries(), QStringList{entry}) << ReadLog().toStdString();
    } else {
        // Where nothing is recovered the log file must not even be created.
        EXPECT_FALSE(QFile::exists(LogPath())) << ReadLog().toStdString();
    }
}

TEST_P(Recovery, FollowsTheRecoveryTable) { Follow(false); }

// Runs the same rows as the test above, so a new row is checked both ways without further work.
TEST_P(Recovery, FollowsTheRecoveryTableWithTheProbeMadeAhead) { Follow(true); }

// The columns are name, main file, latest there, master there, action and message, then
// latestDamaged, previous and latestEmpty. The name also becomes the test's suffix, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, Recovery,
    ::testing::Values(
        RecoveryCase{"HasElementsIsKept", MainFile::WithElements, true, true, Action::None, {}},
        RecoveryCase{"EmptyGetsTheLatest", MainFile::Empty, true, true, Action::FromLatest, kEmptyMessage},
        RecoveryCase{"EmptyWithoutLatestIsKept", MainFile::Empty, false, true, Action::None, {}},
        // An album empty at its last exit too (a new user's) has nothing to recover, whatever an
        // older backup holds; an empty backup still stands in for a main file that is gone.
        RecoveryCase{"EmptyWithAnEmptyLatestIsKept", MainFile::Empty, true, true, Action::None, QString(),
                     false, false, true},
        RecoveryCase{"EmptyWithAnEmptyLatestIsKeptPastAPrevious", MainFile::Empty, true, true, Action::None,
                     QString(), false, true, true},
        RecoveryCase{"MissingGetsAnEmptyLatest", MainFile::Missing, true, false, Action::FromLatest,
                     kLatestMessage, false, false, true},
        RecoveryCase{"UnopenableGetsAnEmptyLatest", MainFile::Garbage, true, false, Action::FromLatest,
                     kLatestMessage, false, false, true},
        RecoveryCase{"MissingGetsTheLatest", MainFile::Missing, true, true, Action::FromLatest,
                     kLatestMessage},
        RecoveryCase{"UnopenableGetsTheLatest", MainFile::Garbage, true, true, Action::FromLatest,
                     kLatestMessage},
        RecoveryCase{"ZeroBytesGetsTheLatest", MainFile::ZeroBytes, true, false, Action::FromLatest,
                     kLatestMessage},
        RecoveryCase{"WrongKeyGetsTheLatest", MainFile::WrongKey, true, true, Action::FromLatest,
                     kLatestMessage},
        RecoveryCase{"DamagedGetsTheLatest", MainFile::Damaged, true, true, Action::FromLatest,
                     kLatestMessage},
        RecoveryCase{"MissingGetsANewOne", MainFile::Missing, false, true, Action::FromMaster, kNewMessage},
        RecoveryCase{"UnopenableGetsANewOne", MainFile::Garbage, false, true, Action::FromMaster,
                     kNewMessage},
        RecoveryCase{"WrongKeyGetsANewOne", MainFile::WrongKey, false, true, Action::FromMaster, kNewMessage},
        RecoveryCase{"MissingWithNothingStaysMissing", MainFile::Missing, false, false, Action::None, {}},
        RecoveryCase{"UnopenableWithNothingIsKept", MainFile::Garbage, false, false, Action::None, {}},
        // The previous backup, where the latest is missing or is no database: the entry says so.
        RecoveryCase{"EmptyGetsThePreviousPastADamagedLatest", MainFile::Empty, true, true,
                     Action::FromPrevious, kEmptyPreviousMessage, true, true},
        RecoveryCase{"MissingGetsThePrevious", MainFile::Missing, false, true, Action::FromPrevious,
                     kPreviousMessage, false, true},
        RecoveryCase{"MissingGetsThePreviousPastADamagedLatest", MainFile::Missing, true, true,
                     Action::FromPrevious, kPreviousMessage, true, true},
        RecoveryCase{"UnopenableGetsThePrevious", MainFile::Garbage, false, true, Action::FromPrevious,
                     kPreviousMessage, false, true},
        RecoveryCase{"DamagedGetsThePreviousPastADamagedLatest", MainFile::Damaged, true, false,
                     Action::FromPrevious, kPreviousMessage, true, true}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) { return std::string(info.param.name); });

// These tests start from the fixture's folder as it is, with a master but no main file or backup,
// and add what they need.
class DatabaseOpen : public StartupDbTest {
protected:
    // The database step as the start-up runs it, inside its traced initialisation.
    static void RunDatabaseStep() {
        // The traced name is what a fatal error reports as Err.Source, which
        // NothingToOpenIsAFatalError reads back from the log.
        Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
    }
};

// The state is -1 for a file that cannot be used, 0 for one without page elements and 1 for one
// with them. As -1 has several causes, ErrNumber tells a missing file from one that is no
// database. Each build replaces the file of the step before.
TEST_F(DatabaseOpen, ProbeTellsTheStates) {
    EXPECT_EQ(modCommon::DatabaseState(MainPath()), -1);
    EXPECT_EQ(modCommon::ProbeDatabase(MainPath()).ErrNumber, ErrNo::FileNotFound);
    BuildDatabase(MainPath(), QStringLiteral("Main"), false);
    EXPECT_EQ(modCommon::DatabaseState(MainPath()), 0);
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    EXPECT_EQ(modCommon::DatabaseState(MainPath()), 1);
    BuildDatabase(MainPath(), QStringLiteral("Main"), true, {}, QByteArrayLiteral("another key"));
    EXPECT_EQ(modCommon::ProbeDatabase(MainPath()).State, -1);
    EXPECT_EQ(modCommon::ProbeDatabase(MainPath()).ErrNumber, ErrNo::NotADatabase);
    // A folder of that name is no database file.
    QFile::remove(MainPath());
    ASSERT_TRUE(QDir().mkpath(MainPath()));
    EXPECT_EQ(modCommon::DatabaseState(MainPath()), -1);
}

// SQLite finds a journal or log by the database's name plus a suffix. Left behind, the old ones
// would sit beside the recovered file and could be taken for its own.
TEST_F(DatabaseOpen, StaleJournalsOfAReplacedFileGoAsideWithIt) {
    WriteBytes(MainPath(), QByteArray(3000, 'j'));
    WriteBytes(MainPath() + QStringLiteral("-journal"), QByteArrayLiteral("stale journal"));
    WriteBytes(MainPath() + QStringLiteral("-wal"), QByteArrayLiteral("stale log"));
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);
    // A fixed time makes the aside name known in advance: 29 February 2024, 13:05:09 gives
    // 20240229-130509. Both clock objects must live until RecoverDatabase has run.
    const FixedClock clock(QDateTime(QDate(2024, 2, 29), QTime(13, 5, 9)));
    const dao::ScopedAsideClock asideClock(clock);
    // A name already taken from an earlier recovery in the same second is never overwritten.
    WriteBytes(MainPath() + QStringLiteral(".20240229-130509.bad"), QByteArrayLiteral("earlier"));

    modMain::RecoverDatabase();

    // The plain name is taken, so a counter goes in before ".bad". The journals add their suffix
    // to this whole name, which keeps them matched to their database.
    const QString aside = MainPath() + QStringLiteral(".20240229-130509-2.bad");
    EXPECT_EQ(Bytes(aside), QByteArray(3000, 'j'));
    EXPECT_EQ(Bytes(aside + QStringLiteral("-journal")), "stale journal");
    EXPECT_EQ(Bytes(aside + QStringLiteral("-wal")), "stale log");
    EXPECT_EQ(Bytes(MainPath() + QStringLiteral(".20240229-130509.bad")), "earlier");
    EXPECT_FALSE(QFile::exists(MainPath() + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(MainPath() + QStringLiteral("-wal")));
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Latest"));
    EXPECT_EQ(LogEntries(),
              QStringList{kLatestMessage + QStringLiteral("\r\nThe replaced database was kept as '") + aside +
                          QStringLiteral("'.")});
}

TEST_F(DatabaseOpen, OpensTheMainDatabaseAndUpgradesIt) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    RunDatabaseStep();
    EXPECT_TRUE(Globals::DatabaseOpen);
    EXPECT_EQ(Globals::OpenDatabasePath, MainPath());
    EXPECT_TRUE(Globals::DatabaseVersion.startsWith(QStringLiteral("SQLCipher")))
        << Globals::DatabaseVersion.toStdString();
    EXPECT_TRUE(Globals::DatabaseRedirectNote.isEmpty());
    EXPECT_TRUE(messages.Shown().empty());
    // The traced call must have been taken off the call stack again when the step returned.
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_TRUE(db::CursorOf(QStringLiteral("tblUniqueInfo")).IsOpen());
}

// With the master removed there is no main file, no backup and nothing to make a new album from.
TEST_F(DatabaseOpen, NothingToOpenIsAFatalError) {
    QFile::remove(MasterPath());
    EXPECT_TRUE(Ends([] { RunDatabaseStep(); }));
    const QString log = ReadLog();
    EXPECT_TRUE(log.contains(QStringLiteral("Err.Number = 3024\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Err.Source = modMain.Initialize\r\n"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("DAO = Not Found\r\n"))) << log.toStdString();
    EXPECT_TRUE(Globals::FatalError);
    // The failed attempt to open must not leave a new file at the main path, or the next start
    // would find one there.
    EXPECT_FALSE(QFile::exists(MainPath()));
    EXPECT_FALSE(QFile::exists(LatestPath()));  // no rotation after a fatal error
}

TEST_F(DatabaseOpen, AnUnopenableFileWithoutBackupOrMasterIsReportedAndKept) {
    QFile::remove(MasterPath());
    WriteBytes(MainPath(), QByteArray(4096, 'z'));
    EXPECT_TRUE(Ends([] { RunDatabaseStep(); }));
    // Differs from the 3024 of the test above: there the file was missing, here it is present but
    // is no database.
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Err.Number = 3343\r\n"))) << ReadLog().toStdString();
    EXPECT_EQ(Bytes(MainPath()), QByteArray(4096, 'z'));
}

TEST_F(DatabaseOpen, AFileHeldByAnotherProcessIsInUseNotMissing) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);
    // The child sends one byte through ready once it has the file open. Nothing is sent through
    // release: closing its write end is the signal to let go.
    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // Taken before the fork and used for both waits, so they share one time limit.
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: holds the file open until the test lets it go.
        close(ready[0]);
        // The child must drop its own copy of the write end. While that stayed open, the read
        // below would not see the end of the pipe when the parent closes its copy.
        close(release[1]);
        int status = 1;
        try {
            auto held = dao::Database::Open(MainPath(), true, false, dao::DatabaseKey());
            const char ok = 'R';
            if (write(ready[1], &ok, 1) == 1) {
                char c;
                // Blocks until the parent closes release; read then returns 0 and the loop ends.
                while (read(release[0], &c, 1) > 0) {
                }
                // Reached only after the file was opened and the byte was sent. A failed open or
                // write leaves 1, which the parent's check of the exit status reports.
                status = 0;
            }
        } catch (...) {
        }
        // Ends the child here, without the exit handlers inherited from the parent and without
        // returning into the test runner. The database was already closed when the try block was
        // left.
        _exit(status);
    }
    // With the parent's copy closed, a child that dies early ends the pipe, so the parent is not
    // left with a pipe that stays open and silent.
    close(ready[1]);
    close(release[0]);
    ASSERT_EQ(testsupport::ByteFromChild(child, ready[0], "the other program to open the file", deadline),
              'R');
    // Read after the child's open, so that a change made by that open is not blamed on the refused
    // start.
    const QByteArray whileHeld = Bytes(MainPath());

    EXPECT_EQ(modCommon::ProbeDatabase(MainPath()).ErrNumber, ErrNo::FileInUse);
    // A refused start, which ends with 1.
    std::optional<int> code;
    // Caught here because the exit code matters. If the step returns normally, code stays empty
    // and the comparison with 1 fails as well.
    try {
        RunDatabaseStep();
    } catch (const ui::ProcessEnded& e) {
        code = e.ExitCode;
    }
    EXPECT_EQ(code, std::optional<int>(1));
    // These readings belong to the time the file is still held; the checks on them follow once the
    // child is gone.
    const QByteArray afterAttempt = Bytes(MainPath());
    const QStringList asideWhileHeld = KeptAside();

    close(release[1]);
    const std::optional<int> status =
        testsupport::WaitForChild(child, "the other program to let the file go", deadline);
    close(ready[0]);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);

    // Nothing copied over it, nothing logged, nothing kept aside; only the explanation.
    EXPECT_TRUE(afterAttempt == whileHeld);
    EXPECT_TRUE(asideWhileHeld.isEmpty());
    // Opening the file to read its name has to wait until the other process has let it go.
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Main"));
    EXPECT_TRUE(KeptAside().isEmpty());
    EXPECT_FALSE(QFile::exists(LogPath()));
    EXPECT_FALSE(Globals::FatalError);
    EXPECT_FALSE(Globals::DatabaseOpen);
    ASSERT_EQ(messages.Shown().size(), 1u);
    const ui::MessageRecord& box = messages.Shown().front();
    EXPECT_EQ(box.Title, ui::ExeName());
    // The low three bits of the style hold the choice of buttons; the mask drops the icon and
    // modality bits.
    EXPECT_EQ(box.Style & 7, ui::vbOKOnly);
    EXPECT_FALSE(box.Style & ui::vbSystemModal);
    EXPECT_TRUE(box.Text.startsWith(
        QStringLiteral("Check that Utilities is not also open. It may be conficting with Ravar Ovido. \r\n")))
        << box.Text.toStdString();
    EXPECT_TRUE(box.Text.contains(QStringLiteral("already in use"))) << box.Text.toStdString();
}

// The in-use box is built around this pair of names. The identity is compared with its exact
// letters, and a name that does not match the album program's counts as Utilities.
TEST_F(DatabaseOpen, TheExplanationNamesTheOtherProgramFirst) {
    modCommon::SetProgramIdentity(QStringLiteral("TYUtilities"));
    EXPECT_EQ(modCommon::ProgramDisplayName(), QStringLiteral("Utilities"));
    EXPECT_EQ(modCommon::OtherProgramDisplayName(), QStringLiteral("Ravar Ovido"));
    modCommon::SetProgramIdentity(QStringLiteral("TYPhotoAlbum"));
    EXPECT_EQ(modCommon::ProgramDisplayName(), QStringLiteral("Ravar Ovido"));
    // "photoalbum" in other letters is not the album program.
    modCommon::SetProgramIdentity(QStringLiteral("typhotoalbum"));
    EXPECT_EQ(modCommon::ProgramDisplayName(), QStringLiteral("Utilities"));
}

TEST_F(DatabaseOpen, ACommandLineDatabaseIsOpenedWhileTheMainFileIsStillProbed) {
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/My Albums")));
    const QString family = Folder() + QStringLiteral("/My Albums/Family.MDB");
    BuildDatabase(family, QStringLiteral("Family"), true);
    // The relative path comes first and must be passed over for the absolute one behind it; the
    // last argument is no database path. The upper-case extension and the space in the folder's
    // name must not get in the way.
    modError::SetCommandLineArguments(
        {QStringLiteral("relative.mdb"), family, QStringLiteral("PageRedirect")});

    RunDatabaseStep();

    // The missing main file was recovered all the same.
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Latest"));
    // The entry is the bare message, with no line about a kept file, because there was no main
    // file to replace.
    EXPECT_EQ(LogEntries(), QStringList{kLatestMessage});
    EXPECT_EQ(Globals::OpenDatabasePath, family);
    EXPECT_EQ(Globals::DatabaseRedirectNote, QStringLiteral("MDB Redirect Done: ") + family);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown().front().Title, QStringLiteral("MDB Redirect"));
    EXPECT_EQ(messages.Shown().front().Text, family);
    EXPECT_TRUE(Globals::DatabaseOpen);
    // Checks the database that is really open, beyond the path noted in the Globals.
    EXPECT_EQ(modCommonDB::OpenDatabase().Path(), family);
}

}  // namespace

namespace {

// A run killed after it committed work leaves that work in the log beside the file; the next
// start counts it, so a file whose only page element sits in the log is not taken for empty.
TEST_F(DatabaseOpen, WorkCommittedBeforeACrashCountsAndIsKept) {
    // Without the log, this folder is the table's EmptyGetsTheLatest row: an empty main file
    // beside a latest backup with elements. Counting the file alone would replace it and lose the
    // row.
    BuildDatabase(MainPath(), QStringLiteral("Main"), false);
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        try {
            auto running = dao::Database::Open(MainPath(), true, false, dao::DatabaseKey());
            auto rs = running->OpenRecordset(QStringLiteral("tblPageElement"));
            rs->AddNew();
            rs->SetField(QStringLiteral("PageID"), 1);
            rs->SetField(QStringLiteral("ZOrder"), 1);
            // Update commits the row before the byte is sent, so the kill cannot come too early.
            rs->Update();
            const char c = 'C';
            // The child stays here with the database open. An orderly close would move the log
            // into the file and remove it, and nothing would be left to test. The loop is there
            // because pause returns after a handled signal.
            if (write(ready[1], &c, 1) == 1)
                for (;;) pause();
        } catch (...) {
        }
        // Reached only if the open, the row or the write failed; the parent then gets no 'C' and
        // its assertion stops the test.
        _exit(2);
    }
    close(ready[1]);
    ASSERT_EQ(testsupport::ByteFromChild(child, ready[0], "the running program's committed row", deadline),
              'C');
    close(ready[0]);
    // SIGKILL cannot be caught, so no destructor runs and the database is not closed.
    kill(child, SIGKILL);
    // The child must be gone, and its locks with it, before the recovery looks at the file.
    ASSERT_TRUE(testsupport::WaitForChild(child, "the killed program", deadline));
    // Makes sure the case is the intended one: with no log beside the file, the checks below would
    // prove nothing about it.
    ASSERT_TRUE(QFile::exists(MainPath() + QStringLiteral("-wal")));

    // Run alone first, so that the log can be seen untouched between the recovery and the open.
    modMain::RecoverDatabase();

    EXPECT_TRUE(KeptAside().isEmpty());
    EXPECT_FALSE(QFile::exists(LogPath())) << ReadLog().toStdString();
    // The log is the file's own: it stays for the open to bring in.
    EXPECT_TRUE(QFile::exists(MainPath() + QStringLiteral("-wal")));
    RunDatabaseStep();
    EXPECT_TRUE(Globals::DatabaseOpen);
    // The program's own hold on the file must end before the name and the state are read from it
    // afresh.
    CloseEverything();
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Main"));
    // The file was built without a page element, so 1 can only come from the row the killed
    // process committed.
    EXPECT_EQ(modCommon::DatabaseState(MainPath()), 1);
}

}  // namespace
