// Orderly and fatal ends of runs on real database files: the close of the cursors and the
// database through the shut-down's hook, and the backup rotation after it. The desktop's end
// signals, sent to the real programs, give the same orderly end; a second one ends at once.

#include <signal.h>

#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "NoRoom.h"
#include "StartupDbFixture.h"
#include "platform/dao/DaoInternal.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"
#include "src/startup/modMainStartup.h"

namespace {

class ShutDown : public StartupDbTest {
protected:
    // One run: the database step of the start-up, an edit of album 1's name, then the end.
    void Run(const QString& albumName, const std::function<void()>& end) {
        Globals::Reset();
        Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
        ASSERT_TRUE(Globals::DatabaseOpen);
        tblAlbum::tblAlbumGoToID(1);
        tblAlbum::tblAlbumPutName(albumName);
        EXPECT_TRUE(Ends(end));
        EXPECT_FALSE(Globals::DatabaseOpen);
        EXPECT_FALSE(modCommonDB::HasOpenDatabase());
    }
    static void OrderlyEnd() { modMain::EndProgram(); }
    static void FatalEnd() {
        modError::ReportError(-1, QStringLiteral("Something broke."), QStringLiteral("Test"));
    }

    static bool BackupFolderExists() { return QFileInfo(Folder() + QStringLiteral("/BackupDB")).isDir(); }
    // The main file after a run is one closed, self-contained file.
    static void ExpectClosedFile(const QString& path) {
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(path + QLatin1String(suffix))) << path.toStdString() << suffix;
    }
};

TEST_F(ShutDown, TheStartUpFillsTheDatabaseStepOfTheShutDown) {
    doubles::WithdrawShutDownSteps();
    EXPECT_FALSE(modMain::CloseAlbumDatabaseStep().Installed());
    modCommonDB::RegisterShutDownSteps();
    EXPECT_TRUE(modMain::CloseAlbumDatabaseStep().Installed());
}

TEST_F(ShutDown, OneOrderlyExitMakesTheLatestBackup) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("First run"), OrderlyEnd);
    ExpectClosedFile(MainPath());
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("First run"));
    EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("First run"));
    // A checked copy with a key salt of its own, so that no log of the backup fits the main file.
    EXPECT_NE(Bytes(LatestPath()).left(16), Bytes(MainPath()).left(16));
    EXPECT_FALSE(QFile::exists(PreviousPath()));
    EXPECT_FALSE(QFile::exists(LogPath())) << ReadLog().toStdString();
}

TEST_F(ShutDown, TwoOrderlyExitsKeepTwoGenerations) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("First run"), OrderlyEnd);
    const QByteArray first = Bytes(LatestPath());
    Run(QStringLiteral("Second run"), OrderlyEnd);
    EXPECT_EQ(Bytes(PreviousPath()), first);
    EXPECT_EQ(AlbumName(PreviousPath()), QStringLiteral("First run"));
    EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("Second run"));
    ExpectClosedFile(LatestPath());
    ExpectClosedFile(PreviousPath());
}

TEST_F(ShutDown, AFatalErrorClosesTheDatabaseButRotatesNothing) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("First run"), OrderlyEnd);
    const QByteArray latest = Bytes(LatestPath());
    Run(QStringLiteral("Second run"), FatalEnd);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_EQ(Bytes(LatestPath()), latest);
    EXPECT_FALSE(QFile::exists(PreviousPath()));
    // Closed: the file opens again and holds the second run's work.
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Second run"));
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Err.Description = Something broke.\r\n")));
}

TEST_F(ShutDown, TheRotationIsTheShutDownsBackupStepAndFollowsTheClose) {
    doubles::WithdrawShutDownSteps();
    EXPECT_FALSE(modMain::BackupDatabaseStep().Installed());
    modCommonDB::RegisterShutDownSteps();
    ASSERT_TRUE(modMain::BackupDatabaseStep().Installed());

    // A third run: the oldest generation goes, the other two move on.
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    for (const char* name : {"Run 1", "Run 2", "Run 3"}) Run(QString::fromLatin1(name), OrderlyEnd);
    EXPECT_EQ(AlbumName(PreviousPath()), QStringLiteral("Run 2"));
    EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("Run 3"));
    EXPECT_TRUE(QDir(Folder() + QStringLiteral("/BackupDB")).entryList(QDir::Files | QDir::Hidden).size() ==
                2)
        << QDir(Folder() + QStringLiteral("/BackupDB"))
               .entryList(QDir::Files | QDir::Hidden)
               .join(' ')
               .toStdString();

    // Companions of a backup travel with it; a stale one of the oldest generation goes with it.
    WriteBytes(LatestPath() + QStringLiteral("-journal"), "journal of run 3");
    WriteBytes(PreviousPath() + QStringLiteral("-wal"), "stale log of run 2");
    Globals::OpenDatabasePath = MainPath();
    modMain::RotateBackups();
    EXPECT_EQ(Bytes(PreviousPath() + QStringLiteral("-journal")), "journal of run 3");
    EXPECT_FALSE(QFile::exists(PreviousPath() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(LatestPath() + QStringLiteral("-journal")));
}

// When the copy fails, the backups stay as they were (the latest is still the last good copy, no
// half file takes its name), and the process ends with 1 once the user was told why.
TEST_F(ShutDown, AFailedCopyLeavesTheBackupsAsTheyWereAndIsTold) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("Run 1"), OrderlyEnd);
    Globals::Reset();
    Globals::OpenDatabasePath = MainPath();
    WriteBytes(MainPath(), QByteArray(4096, 'x'));  // damaged since: the copy refuses it
    int status = -1;
    ui::SetProcessEndFunction([&](int code) {
        status = code;
        throw ui::ProcessEnded{code};
    });
    EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(AlbumName(LatestPath()), QStringLiteral("Run 1"));
    EXPECT_FALSE(dao::AnyDatabaseFileExists(PreviousPath()));
    EXPECT_TRUE(QDir(Folder() + QStringLiteral("/BackupDB"))
                    .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Warning"));
    EXPECT_TRUE(messages.Shown()[0].Text.startsWith(
        QStringLiteral("The backup of your albums could not be made:\r\n")))
        << messages.Shown()[0].Text.toStdString();
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("' could not be made: "))) << ReadLog().toStdString();
}

// When another program removes the new backup from under its marked name while it is made, or
// puts a database of its own there, nothing of theirs becomes the latest backup, the former latest
// is kept, and the user and the log are told why.
TEST_F(ShutDown, ABackupThatAnotherProgramTookAwayIsToldWithTheWritersReason) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    Run(QStringLiteral("Run 1"), OrderlyEnd);
    const QByteArray latest = Bytes(LatestPath());
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced by a database of theirs" : "removed");
        Globals::Reset();
        Globals::OpenDatabasePath = MainPath();
        messages.Clear();
        QFile::remove(LogPath());
        QString marked;
        dao::detail::SetAfterExport([&](const QString& file) {
            marked = file;
            QFile::remove(file);
            if (replaced) QFile::copy(MainPath(), file);
        });
        int status = -1;
        ui::SetProcessEndFunction([&](int code) {
            status = code;
            throw ui::ProcessEnded{code};
        });
        EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
        dao::detail::SetAfterExport({});
        EXPECT_EQ(status, 1);
        // A copy found whole is named only after the latest became the previous, as a kill between
        // would leave them: the former latest is kept under one of the two names, never theirs.
        if (replaced) {
            EXPECT_FALSE(dao::AnyDatabaseFileExists(LatestPath()));
            EXPECT_EQ(Bytes(PreviousPath()), latest);
        } else {
            EXPECT_EQ(Bytes(LatestPath()), latest);
            EXPECT_FALSE(dao::AnyDatabaseFileExists(PreviousPath()));
        }
        EXPECT_EQ(QFileInfo::exists(marked), replaced);
        QFile::remove(marked);
        const QString reason =
            QStringLiteral("Cannot create the file '") + LatestPath() +
            QStringLiteral("': another program removed the file while it was being written.");
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].Text.startsWith(
            QStringLiteral("The backup of your albums could not be made:\r\n") + reason +
            QStringLiteral("\r\n")))
            << messages.Shown()[0].Text.toStdString();
        EXPECT_TRUE(ReadLog().contains(QStringLiteral("The backup '") + LatestPath() +
                                       QStringLiteral("' could not be made: ") + reason))
            << ReadLog().toStdString();
    }
}

// An end signal (a logout) while the program waits on the user. The fatal-error window of the
// start ends as its Exit does: in order, the database closed and nothing rotated, status 1. A close
// that waits on the user, on the fatal-error window of an error in it or on the box of a step that
// failed, ends there with 1, without waiting for the window's Exit or the box's OK. A box of the
// run, with no close under way, gives the orderly end of the close button.
TEST_F(ShutDown, AnEndSignalWhileTheProgramWaitsOnTheUserEndsIt) {
    enum class Wait { FatalWindowAtTheStart, FatalWindowInTheClose, BoxOfAFailedBackup, BoxOfTheRun };
    struct Case {
        const char* name;
        Wait wait;
        int status;    // the status the signal ends the program with, while the wait is on
        bool closed;   // the database is closed by then
        bool rotated;  // the latest backup is made by then
    };
    for (const Case& c :
         {Case{"the fatal-error window at the start", Wait::FatalWindowAtTheStart, 1, true, false},
          Case{"the fatal-error window of an error in the close", Wait::FatalWindowInTheClose, 1, false,
               false},
          Case{"the box of a backup that failed", Wait::BoxOfAFailedBackup, 1, true, false},
          Case{"a box of the run", Wait::BoxOfTheRun, 0, true, true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BuildDatabase(MainPath(), QStringLiteral("Main"), true);
        Globals::Reset();
        Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
        ASSERT_TRUE(Globals::DatabaseOpen);
        // The signal, handed to the program by the event loop of the window or box that waits.
        std::optional<int> signalEnd;
        int waits = 0;
        const auto signal = [&] {
            ++waits;
            try {
                modMain::EndOnSignal();
            } catch (const ui::ProcessEnded& e) {
                signalEnd = e.ExitCode;
                throw;
            }
        };
        const doubles::ScopedFatalErrorWindow window([&](const QString&) { signal(); });
        const ui::MessageBoxFunction previous =
            ui::SetMessageBoxFunction([&](const QString&, int, const QString&) -> int {
                signal();
                return ui::vbOK;
            });
        const doubles::ScopedStep unload(modMain::UnloadMainWindowStep(), [&] {
            if (c.wait == Wait::FatalWindowInTheClose)
                Traced(QStringLiteral("frmMain.Form_Unload"), [] {
                    throw ProgramError(ErrNo::DiskFull, QStringLiteral("Disk full"), QStringLiteral("DAO"));
                });
        });
        Globals::WindowsLoaded = true;
        switch (c.wait) {
            case Wait::FatalWindowAtTheStart:
                EXPECT_TRUE(Ends([] {
                    Traced(QStringLiteral("frmMain.Form_Load"), [] {
                        throw ProgramError(ErrNo::DiskFull, QStringLiteral("Disk full"),
                                           QStringLiteral("DAO"));
                    });
                }));
                break;
            case Wait::FatalWindowInTheClose:
                EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
                break;
            case Wait::BoxOfAFailedBackup:
                // Damaged since the start: the backup's copy refuses it, and the close tells so.
                modCommonDB::CloseAlbumDatabase();
                WriteBytes(MainPath(), QByteArray(4096, 'x'));
                EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
                break;
            case Wait::BoxOfTheRun:
                EXPECT_TRUE(
                    Ends([] { ui::MsgBox(QStringLiteral("A question"), ui::vbYesNo, QStringLiteral("Q")); }));
                break;
        }
        ui::SetMessageBoxFunction(previous);
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(signalEnd, c.status);
        EXPECT_EQ(Globals::DatabaseOpen, !c.closed);
        EXPECT_EQ(QFile::exists(LatestPath()), c.rotated);
    }
}

// An end that a signal began (a logout, with or without a box of the run up) waits on nobody. When
// its backup finds no room, or an error in its close is reported (the fatal-error window's report),
// neither the box telling so nor the window is shown: the log holds why, and says that a signal
// began the close; the standard error output has the reason too (the report's first lines, the
// box's words), with the log unwritable the whole report once, each line ended by a line feed
// alone. The database is closed with the run's edit, and the program ends with 1. The same
// failures in an end that the close button began are told as ever.
TEST_F(ShutDown, AnEndThatASignalBeganWaitsOnNobody) {
    enum class Failure { BackupFindsNoRoom, ErrorInTheClose };
    struct Case {
        const char* name;
        Failure failure;
        bool signal;
        bool logUnwritable;
        const char* logged;  // a line of the log's entry
        const char* said;    // a line on the standard error output in a signal's end
    };
    const char* const backupSaid = "The backup of your albums could not be made:\n";
    const char* const closeSaid =
        "Err.Number = 3026\nErr.Description = Disk full\nErr.Source = DAO\n"
        "The close was begun by a signal (SIGTERM).\n";
    // The report the log could not take, whole: its first lines, then its call stack.
    const char* const reportSaid =
        "Err.Number = 3026\nErr.Description = Disk full\nErr.Source = DAO\nCall Stack";
    for (const Case& c : {Case{"the backup finds no room, in a signal's end", Failure::BackupFindsNoRoom,
                               true, false, "' could not be made: ", backupSaid},
                          Case{"an error in the close, in a signal's end", Failure::ErrorInTheClose, true,
                               false, "Err.Description = Disk full\r\n", closeSaid},
                          Case{"an error in the close, in a signal's end, the log unwritable",
                               Failure::ErrorInTheClose, true, true, nullptr, reportSaid},
                          Case{"the backup finds no room, in the close button's end",
                               Failure::BackupFindsNoRoom, false, false, "' could not be made: ", nullptr},
                          Case{"an error in the close, in the close button's end", Failure::ErrorInTheClose,
                               false, false, "Err.Description = Disk full\r\n", nullptr}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        messages.Clear();
        BuildDatabase(MainPath(), QStringLiteral("Main"), true);
        Globals::Reset();
        Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
        ASSERT_TRUE(Globals::DatabaseOpen);
        tblAlbum::tblAlbumGoToID(1);
        tblAlbum::tblAlbumPutName(QStringLiteral("Edited"));
        // A folder where the log belongs: no entry can be written.
        if (c.logUnwritable) {
            ASSERT_TRUE(QDir().mkpath(LogPath()));
        }
        int windows = 0;
        const doubles::ScopedFatalErrorWindow window([&](const QString&) { ++windows; });
        const doubles::ScopedStep unload(modMain::UnloadMainWindowStep(), [&] {
            if (c.failure == Failure::ErrorInTheClose)
                Traced(QStringLiteral("frmMain.Form_Unload"), [] {
                    throw ProgramError(ErrNo::DiskFull, QStringLiteral("Disk full"), QStringLiteral("DAO"));
                });
        });
        Globals::WindowsLoaded = true;
        // Once the database is closed, a file-size limit below its size: the backup's copy finds
        // no room, as on a full disk.
        std::optional<testsupport::LimitedFileSize> limit;
        bool held = c.failure != Failure::BackupFindsNoRoom;
        const doubles::ScopedStep close(modMain::CloseAlbumDatabaseStep(), [&] {
            modCommonDB::CloseAlbumDatabase();
            if (c.failure != Failure::BackupFindsNoRoom) return;
            limit.emplace(rlim_t(Bytes(MainPath()).size() / 2));
            held = limit->Held();
        });
        std::optional<int> status;
        ui::SetProcessEndFunction([&](int code) {
            status = code;
            throw ui::ProcessEnded{code};
        });
        testing::internal::CaptureStderr();
        {
            std::optional<doubles::ScopedEndBegunBySignal> signalled;
            if (c.signal) signalled.emplace();
            EXPECT_TRUE(Ends([&] {
                if (c.signal)
                    modMain::EndOnSignal();
                else
                    modMain::EndProgram();
            }));
        }
        limit.reset();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(held);
        EXPECT_EQ(status, 1);
        const size_t boxes = c.failure == Failure::BackupFindsNoRoom && !c.signal ? 1 : 0;
        EXPECT_EQ(messages.Shown().size(), boxes);
        EXPECT_EQ(windows, c.failure == Failure::ErrorInTheClose && !c.signal ? 1 : 0);
        if (c.logged) {
            const QString log = ReadLog();
            EXPECT_TRUE(log.contains(QLatin1String(c.logged))) << log.toStdString();
            EXPECT_EQ(log.contains(QStringLiteral("\r\nThe close was begun by a signal (SIGTERM).\r\n")),
                      c.signal)
                << log.toStdString();
        }
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            // One report, however much of it the standard error output has to hold.
            const QString text = QString::fromStdString(said);
            EXPECT_LE(text.count(QStringLiteral("Err.Number = ")), 1) << said;
            if (c.failure == Failure::ErrorInTheClose) {
                EXPECT_EQ(text.count(QStringLiteral("The close was begun by a signal (SIGTERM).\n")), 1)
                    << said;
            }
        }
        EXPECT_EQ(said.find('\r'), std::string::npos) << said;
        EXPECT_FALSE(QFile::exists(LatestPath()));
        // What the process end closes (the error in the close ended it before the close's step).
        CloseEverything();
        EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Edited"));
    }
}

TEST_F(ShutDown, ACommandLineDatabaseIsNeverRotated) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    const QString other = Folder() + QStringLiteral("/Other.mdb");
    BuildDatabase(other, QStringLiteral("Other"), true);
    modError::SetCommandLineArguments({other});
    Run(QStringLiteral("Edited"), OrderlyEnd);
    EXPECT_FALSE(BackupFolderExists());
    EXPECT_EQ(AlbumName(other), QStringLiteral("Edited"));
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Main"));

    // Only the exact text of the main database's path is rotated: the same file named another
    // way counts as a database named on the command line.
    for (const char* other : {"/typhotoalbum.mdb", "/./TYPhotoAlbum.mdb", "//TYPhotoAlbum.mdb"}) {
        Globals::OpenDatabasePath = Folder() + QLatin1String(other);
        modMain::RotateBackups();
    }
    EXPECT_FALSE(BackupFolderExists());
}

}  // namespace

namespace {

// A real program started on its own program folder, with the offscreen platform.
class RealProgram {
public:
    RealProgram(const QString& name, const QString& folder) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TYPHOTOALBUM_FOLDER"), folder);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(BuiltFolder() + QLatin1Char('/') + name, {});
    }
    ~RealProgram() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    static QString BuiltFolder() {
        return QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) + QStringLiteral("/TYPhotoAlbum");
    }
    // Waits until the file exists while the program runs.
    bool WaitFor(const QString& path) {
        for (int i = 0; i < 600; ++i) {
            if (QFile::exists(path)) return true;
            if (process_.waitForFinished(100)) return false;
        }
        return false;
    }
    void Send(int sig) { ::kill(pid_t(process_.processId()), sig); }
    bool Finish() { return process_.waitForFinished(60000); }
    QProcess::ExitStatus Status() const { return process_.exitStatus(); }
    int Code() const { return process_.exitCode(); }  // the signal's number after a crash exit
    QString Output() { return QString::fromUtf8(process_.readAll()); }

private:
    QProcess process_;
};

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A fresh program folder for the album program: the build's master database, pictures and help.
void LayOutAlbumFolder(const QString& folder) {
    const QString built = RealProgram::BuiltFolder();
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/MasterDB")));
    ASSERT_TRUE(QFile::copy(built + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb"),
                            folder + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb")));
    ASSERT_TRUE(
        QFile::link(built + QStringLiteral("/ProgramGraphics"), folder + QStringLiteral("/ProgramGraphics")));
    ASSERT_TRUE(QFile::link(built + QStringLiteral("/help"), folder + QStringLiteral("/help")));
}

struct EndSignalCase {
    const char* Name;
    int Signal;
};

const EndSignalCase kEndSignals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};

// Each end signal, one run after another on one folder: each run ends as the close button ends it,
// with its lock file gone and the backups rotated one generation on; then two signals at once end
// the next run at once, leaving the lock and the backups as they were.
TEST(EndSignals, TheAlbumProgramEndsInOrderOnceAndAtOnceOnASecondSignal) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    LayOutAlbumFolder(folder);
    const QString lock = folder + QStringLiteral("/TYPhotoAlbum.lock");
    const QString latest = folder + QStringLiteral("/BackupDB/LatestTYPhotoAlbum.mdb");
    const QString previous = folder + QStringLiteral("/BackupDB/PreviousTYPhotoAlbum.mdb");

    QByteArray lastLatest;
    for (const EndSignalCase& c : kEndSignals) {
        SCOPED_TRACE(c.Name);
        RealProgram program(QStringLiteral("TYPhotoAlbum"), folder);
        // Once the database is open (its write-ahead log stands beside it while it is), the end
        // closes it and rotates the backups.
        ASSERT_TRUE(program.WaitFor(lock)) << program.Output().toStdString();
        ASSERT_TRUE(program.WaitFor(folder + QStringLiteral("/TYPhotoAlbum.mdb-wal")))
            << program.Output().toStdString();
        program.Send(c.Signal);
        ASSERT_TRUE(program.Finish());
        EXPECT_EQ(program.Status(), QProcess::NormalExit) << program.Output().toStdString();
        EXPECT_EQ(program.Code(), 0);
        EXPECT_FALSE(QFile::exists(lock));
        // Rotated: the previous run's latest backup moved on, a new latest was made.
        ASSERT_TRUE(QFile::exists(latest));
        EXPECT_EQ(FileBytes(previous), lastLatest);
        EXPECT_NE(FileBytes(latest), lastLatest);
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/TYPhotoAlbum.mdb-wal")));
        EXPECT_FALSE(FileBytes(folder + QStringLiteral("/TYError.Log")).contains("Err.Number"));
        lastLatest = FileBytes(latest);
    }

    // Two signals that arrive together: the first asks for the orderly end, the second ends the
    // program before it, as the signal's default does.
    const QByteArray lastPrevious = FileBytes(previous);
    RealProgram program(QStringLiteral("TYPhotoAlbum"), folder);
    ASSERT_TRUE(program.WaitFor(lock));
    program.Send(SIGSTOP);
    program.Send(SIGTERM);
    program.Send(SIGINT);
    program.Send(SIGCONT);
    ASSERT_TRUE(program.Finish());
    EXPECT_EQ(program.Status(), QProcess::CrashExit);
    EXPECT_TRUE(program.Code() == SIGTERM || program.Code() == SIGINT) << program.Code();
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_EQ(FileBytes(latest), lastLatest);
    EXPECT_EQ(FileBytes(previous), lastPrevious);
}

TEST(EndSignals, TheUtilitiesProgramEndsInOrderOnceAndAtOnceOnASecondSignal) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    LayOutAlbumFolder(folder);
    const QString lock = folder + QStringLiteral("/TYUtilities.lock");
    const QString main = folder + QStringLiteral("/TYPhotoAlbum.mdb");
    ASSERT_TRUE(QFile::copy(folder + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb"), main));
    for (const EndSignalCase& c : kEndSignals) {
        SCOPED_TRACE(c.Name);
        RealProgram program(QStringLiteral("TYUtilities"), folder);
        ASSERT_TRUE(program.WaitFor(lock)) << program.Output().toStdString();
        ASSERT_TRUE(program.WaitFor(main + QStringLiteral("-wal"))) << program.Output().toStdString();
        program.Send(c.Signal);
        ASSERT_TRUE(program.Finish());
        EXPECT_EQ(program.Status(), QProcess::NormalExit) << program.Output().toStdString();
        EXPECT_EQ(program.Code(), 0);
        EXPECT_FALSE(QFile::exists(lock));
        // The main database was closed: one self-contained file.
        EXPECT_FALSE(QFile::exists(main + QStringLiteral("-wal")));
    }
    RealProgram program(QStringLiteral("TYUtilities"), folder);
    ASSERT_TRUE(program.WaitFor(lock));
    program.Send(SIGSTOP);
    program.Send(SIGHUP);
    program.Send(SIGTERM);
    program.Send(SIGCONT);
    ASSERT_TRUE(program.Finish());
    EXPECT_EQ(program.Status(), QProcess::CrashExit);
    EXPECT_TRUE(QFile::exists(lock));
}

}  // namespace
