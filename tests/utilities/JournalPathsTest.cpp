// What lies beside a database file when either program opens it: a journal of another file (the
// log of an album file, or the hot rollback journal of a database file), left by a writer that
// was killed while it held that file, goes aside on every open path and the file opens with its
// own work; a file that is only read is never rewritten, and a database
// file that is not an album file keeps its rollback journal; what a killed run left beside the
// main file and its backups goes at the next start of either program.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QRegularExpression>
#include <functional>
#include <optional>
#include <ostream>

#include "FixedClock.h"
#include "ForkedChild.h"
#include "KilledWriter.h"
#include "UtilFixture.h"
#include "platform/dao/AsideClock.h"
#include "platform/dao/Statement.h"
#include "src/core/Traced.h"
#include "src/database/modCommonStartup.h"
#include "src/database/modMainDatabase.h"
#include "src/database/modRedirect.h"
#include "src/db/tblAlbum.h"
#include "src/utilities/modTYUtilitiesShell.h"

using namespace modTYUtilities;

namespace {

const QDateTime kStamp(QDate(2026, 3, 1), QTime(8, 0, 0));

class JournalPaths : public UtilTest {
protected:
    FixedClock clock_{kStamp};
    dao::ScopedAsideClock asideClock_{clock_};

    void SetUp() override {
        UtilTest::SetUp();
        modError::SetCommandLineArguments({});
        dao::SetJournalAsideNotice({});
    }
    void TearDown() override {
        if (modCommonDB::HasOpenDatabase()) {
            try {
                modCommonDB::CloseAlbumDatabase();
            } catch (...) {
            }
        }
        modError::SetCommandLineArguments({});
        UtilTest::TearDown();
    }

    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static QString ReadLog() {
        QFile f(Folder() + QStringLiteral("/TYError.Log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString AlbumOne(const QString& path) {
        auto db = Open(path);
        const QStringList rows = Rows(*db, QStringLiteral("SELECT Name FROM tblAlbum WHERE ID = 1"));
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.front();
    }

    // An album file whose album 1 has that name, with a key salt of its own, as every file that
    // the programs make has.
    static QString AlbumFile(const QString& name, const QString& albumName) {
        const QString path = Folder() + QLatin1Char('/') + name;
        dao::CopyDatabase(GeneratedMaster(), path, dao::DatabaseKey());
        auto db = Open(path);
        dao::Statement(*db, "UPDATE tblAlbum SET Name = ?1 WHERE ID = 1").Bind(1, albumName).Run();
        db->Close();
        EXPECT_FALSE(dao::AnyDatabaseFileExists(path + QStringLiteral("-wal")));
        return path;
    }

    // A keyed database file with the album key that is not an album file.
    static QString NotesFile() {
        const QString path = Folder() + QStringLiteral("/Notes.mdb");
        auto db = dao::Database::Create(path, dao::DatabaseKey());
        db->Close();
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
        const QByteArray key = dao::DatabaseKey();
        sqlite3_key(raw, key.constData(), int(key.size()));
        EXPECT_EQ(sqlite3_exec(raw,
                               "DROP TABLE _dao_fields; DROP TABLE _dao_indexes; "
                               "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('kept');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(path + QLatin1String(suffix))) << suffix;
        return path;
    }

    // A writer in a child process that opens the file, renames album 1 and is killed with SIGKILL
    // while it holds the file: its log, with that work in it, is left beside the file.
    static QByteArray KilledWritersLog(const QString& path) {
        return testsupport::KilledRenamersLog(path, QStringLiteral("Foreign work"));
    }
};

// An open path of one of the programs, run on the file at `path`; it leaves the file closed.
struct OpenPath {
    const char* name;
    bool mainFile;  // the path opens the program folder's main database
    std::function<void(const QString& path)> open;
    const char* made = "";  // the suffix of a file the path makes from the file, if any
};
void PrintTo(const OpenPath& c, std::ostream* os) { *os << c.name; }

void OpenWithUtilities(const QString& path, bool readOnlyAllowed) {
    DatabaseRef db;
    ASSERT_EQ(TYDBOpenReopen(db, path, readOnlyAllowed), -1);
    db.reset();
}

const OpenPath kOpenPaths[] = {
    {"AlbumProgramMainFileAtTheStart", true,
     [](const QString&) {
         Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
         ASSERT_TRUE(Globals::DatabaseOpen);
         modCommonDB::CloseAlbumDatabase();
     }},
    {"AlbumProgramMainFileRecovery", true, [](const QString&) { modMain::RecoverDatabase(); }},
    {"AlbumProgramCommandLineDatabase", false,
     [](const QString& path) {
         modError::SetCommandLineArguments({path});
         const modCommonDB::OpenResult r = modCommonDB::OpenAlbumDatabase();
         ASSERT_TRUE(r.Success) << r.ErrNumber << ' ' << r.ErrDescription.toStdString();
         Traced(QStringLiteral("modMain.Initialize"), [] { modCommonDB::InitDatabase(); });
         modCommonDB::CloseAlbumDatabase();
     }},
    {"UtilitiesMainFile", true,
     [](const QString& path) {
         UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(path, false);
         for (const auto& t : AlbumSchema::Tables()) db::Finit(db::CursorOf(t.Name), QString());
         UtilDatabases::MainDatabase()->Close();
         UtilDatabases::MainDatabase().reset();
     }},
    {"BundleDatabaseImport", false, [](const QString& path) { OpenWithUtilities(path, true); }},
    {"CopyDestination", false, [](const QString& path) { OpenWithUtilities(path, false); }},
    {"CompactionSource", false,
     [](const QString& path) {
         // The utilities' start has their journal notice in place before any compaction.
         modCommon::LogForeignJournals();
         dao::Database::Compact(path, path + QStringLiteral(".compacted"), dao::DatabaseKey());
     },
     ".compacted"},
};

// The two journals a writer killed while it held another file leaves beside that file.
struct ForeignJournal {
    const char* name;
    const char* suffix;
    bool log;                // the log of an album file with an edit committed, else a hot journal
    const char* otherAfter;  // album 1 of the other file at its next open
};
void PrintTo(const ForeignJournal& c, std::ostream* os) { *os << c.name; }

const ForeignJournal kForeignJournals[] = {
    {"Log", "-wal", true, "Name=Foreign work"},
    // Its transaction never ends: the other file's next open plays it back.
    {"HotJournal", "-journal", false, "Name=Other's"},
};

class ForeignJournals : public JournalPaths,
                        public ::testing::WithParamInterface<std::tuple<ForeignJournal, OpenPath>> {};

// A journal of another file, made by a writer killed while it held that file, lies beside the
// file: the open keeps it aside under the dated name with its own suffix, logs that name, and the
// file opens with its own work; nothing of the other file gets into it.
TEST_P(ForeignJournals, AreKeptAsideAndTheFileOpensWithItsOwnWork) {
    const auto& [kind, c] = GetParam();
    const QString suffix = QString::fromLatin1(kind.suffix);
    const QString path = c.mainFile ? AlbumFile(QStringLiteral("TYPhotoAlbum.mdb"), QStringLiteral("Mine"))
                                    : AlbumFile(QStringLiteral("Named File.mdb"), QStringLiteral("Mine"));
    const QString other = AlbumFile(QStringLiteral("Other.mdb"), QStringLiteral("Other's"));
    const QByteArray journal =
        kind.log ? KilledWritersLog(other) : testsupport::KilledWritersJournal(other, dao::DatabaseKey());
    ASSERT_TRUE(QFile::copy(other + suffix, path + suffix));

    c.open(path);

    const QString aside = path + QStringLiteral(".20260301-080000.bad") + suffix;
    EXPECT_EQ(Bytes(aside), journal);
    EXPECT_FALSE(QFile::exists(path + suffix));
    EXPECT_EQ(AlbumOne(path), QStringLiteral("Name=Mine"));
    if (*c.made) {
        EXPECT_EQ(AlbumOne(path + QString::fromLatin1(c.made)), QStringLiteral("Name=Mine"));
    }
    {
        auto db = dao::Database::Open(path, true, true, dao::DatabaseKey());
        EXPECT_TRUE(db->QuickCheck());
    }
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("A journal beside the database '") + path +
                                   QStringLiteral("' belongs to another file; it was kept as '") + aside +
                                   QStringLiteral("' and not used.")))
        << ReadLog().toStdString();
    // The other file still opens with its own work.
    EXPECT_EQ(AlbumOne(other), QString::fromLatin1(kind.otherAfter));
}

INSTANTIATE_TEST_SUITE_P(EveryOpenPath, ForeignJournals,
                         ::testing::Combine(::testing::ValuesIn(kForeignJournals),
                                            ::testing::ValuesIn(kOpenPaths)),
                         [](const ::testing::TestParamInfo<std::tuple<ForeignJournal, OpenPath>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_At" +
                                    std::get<1>(info.param).name;
                         });

// A file that the job only reads is left exactly as it was: the bundle a bundle import reads
// from, and the source of an album copy, both on a writable disk and opened as the windows open
// them.
TEST_F(JournalPaths, ReadingAWritableFileLeavesItsBytesAsTheyWere) {
    const QString bundle = Folder() + QStringLiteral("/Bundle/TYPhotoAlbum.mdb");
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/Bundle")));
    int32_t album = 0;
    {
        auto db = NewDatabase(QStringLiteral("Bundle/TYPhotoAlbum.mdb"));
        Filler f(*db);
        album = f.Album(QStringLiteral("Bundled"), 3, 2);
        f.Close();
        db->Close();
    }
    const QByteArray before = Bytes(bundle);
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
    {
        DatabaseRef source;
        ASSERT_NE(TYDBOpenReopen(source, bundle, true), 0);
        RecordingWindow window;
        int32_t id = 0;
        TYCopyAlbum(window, album, *source, *UtilDatabases::MainDatabase(), id, QString(),
                    QStringLiteral("Import "), false);
        ASSERT_GT(id, 0);
        source->Close();
    }
    EXPECT_EQ(Bytes(bundle), before);
    EXPECT_FALSE(dao::AnyDatabaseFileExists(bundle + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(bundle + QStringLiteral("-journal")));
}

// Such a file named on the album program's command line: the open and the failed upgrade leave
// it as it was, in its rollback journal mode and without a log, even while the process is still
// holding it.
TEST_F(JournalPaths, AFileThatIsNoAlbumFileKeepsItsJournalMode) {
    const QString path = NotesFile();
    const QByteArray before = Bytes(path);
    modError::SetCommandLineArguments({path});
    const modCommonDB::OpenResult r = modCommonDB::OpenAlbumDatabase();
    ASSERT_TRUE(r.Success);
    EXPECT_TRUE(
        Ends([] { Traced(QStringLiteral("modMain.Initialize"), [] { modCommonDB::InitDatabase(); }); }));

    // Still held by the process that failed.
    EXPECT_TRUE(modCommonDB::HasOpenDatabase());
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(Bytes(path), before);
    modCommonDB::CloseAlbumDatabase();
    EXPECT_EQ(Bytes(path), before);
    EXPECT_FALSE(dao::AnyDatabaseFileExists(path + QStringLiteral("-wal")));
}

// The same failed upgrade in a process that ends as the program does after its error report (at
// once, with the upgrade's transaction still open and the file still held): the file is left
// exactly as it was, with no journal beside it.
TEST_F(JournalPaths, TheFatalEndLeavesAFileThatIsNoAlbumFileAsItWas) {
    const QString path = NotesFile();
    const QByteArray before = Bytes(path);
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ui::SetProcessEndFunction({});
        try {
            modError::SetCommandLineArguments({path});
            if (modCommonDB::OpenAlbumDatabase().Success)
                Traced(QStringLiteral("modMain.Initialize"), [] { modCommonDB::InitDatabase(); });
        } catch (...) {
        }
        ::_exit(3);  // not reached when the error ends the process
    }
    const std::optional<int> status = testsupport::WaitForChild(
        child, "the upgrade that ends with the fatal error", testsupport::ChildDeadline());
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Err.Number = "))) << ReadLog().toStdString();
    EXPECT_EQ(Bytes(path), before);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(path + QLatin1String(suffix))) << suffix;
}

// What a run killed part-way leaves beside the main file and its backups, made as the run makes
// it: the rotation's export of the latest backup, under the programs' mark, and the compaction's
// copy of the main file.
struct Leftover {
    const char* name;
    std::function<QString()> path;
};
void PrintTo(const Leftover& c, std::ostream* os) { *os << c.name; }

const Leftover kLeftovers[] = {
    {"RotationsLatestBackupCopy",
     [] {
         return modMain::LatestBackupPath().replace(QStringLiteral("/Latest"), QStringLiteral("/.Latest")) +
                QStringLiteral(".~TYwrite-k1LLed");
     }},
    {"CompactionsCopy", [] { return ui::ProgramFolder() + QStringLiteral("/VIDavivEzoro.mdb"); }},
};

struct StartOf {
    const char* name;
    std::function<void()> start;
};

void PrintTo(const StartOf& c, std::ostream* os) { *os << c.name; }

const StartOf kStarts[] = {
    {"AlbumProgram",
     [] {
         Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
         modCommonDB::CloseAlbumDatabase();
     }},
    {"Utilities",
     [] {
         DatabaseRef& main = UtilDatabases::MainDatabase();
         ASSERT_EQ(TYDBOpenReopen(main, UtilDatabases::MainDatabasePath(), false), -1);
         for (const auto& t : AlbumSchema::Tables()) db::Finit(db::CursorOf(t.Name), QString());
         main->Close();
         main.reset();
     }},
};

class Leftovers : public JournalPaths, public ::testing::WithParamInterface<std::tuple<Leftover, StartOf>> {};

TEST_P(Leftovers, AreRemovedAtTheNextStart) {
    const auto& [leftover, start] = GetParam();
    const QString mainPath = AlbumFile(QStringLiteral("TYPhotoAlbum.mdb"), QStringLiteral("Mine"));
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/BackupDB")));
    const QString file = leftover.path();
    // A whole copy of the main file with a log of its own, as a kill before the rename leaves it.
    dao::CopyDatabase(mainPath, file, dao::DatabaseKey());
    KilledWritersLog(file);
    ASSERT_TRUE(QFile::exists(file + QStringLiteral("-wal")));

    start.start();

    EXPECT_FALSE(dao::AnyDatabaseFileExists(file)) << file.toStdString();
    EXPECT_EQ(AlbumOne(mainPath), QStringLiteral("Name=Mine"));
    EXPECT_FALSE(QFile::exists(modMain::LatestBackupPath()));
}

INSTANTIATE_TEST_SUITE_P(EitherProgram, Leftovers,
                         ::testing::Combine(::testing::ValuesIn(kLeftovers), ::testing::ValuesIn(kStarts)),
                         [](const ::testing::TestParamInfo<std::tuple<Leftover, StartOf>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_At" +
                                    std::get<1>(info.param).name;
                         });

}  // namespace
