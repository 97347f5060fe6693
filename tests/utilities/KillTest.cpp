// Copies and compactions killed at random moments, and a compaction onto a full disk: whatever
// happens, the destination holds the whole album or none of it, and the main file opens with
// every row. Each killed run is a forked child that opens its own databases, tells the parent
// when its work begins, and is killed with SIGKILL after a random delay within the time a whole
// run takes. TY_KILL_RUNS sets the number of runs (the long form: tests/utilities/kill-sweep).

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <chrono>
#include <random>
#include <thread>

#include "UtilFixture.h"
#include "platform/dao/Statement.h"
#include "src/utilities/modTYUtilitiesShell.h"
#include "tests/support/NoRoom.h"
#include "tests/support/ToolsNeeded.h"
#include "tests/utilities/ChildRun.h"

using namespace modTYUtilities;

namespace {

int Runs(int fallback) {
    const int n = qEnvironmentVariableIntValue("TY_KILL_RUNS");
    return n > 0 ? n : fallback;
}

class KillTest : public UtilTest {
protected:
    static bool IntegrityOk(dao::Database& db) {
        dao::Statement q(db, "PRAGMA integrity_check");
        return q.Next() && q.Text(0) == QLatin1String("ok");
    }
    static std::map<QString, int64_t> Counts(dao::Database& db) {
        std::map<QString, int64_t> counts;
        for (const auto& t : AlbumSchema::Tables()) counts[t.Name] = Count(db, t.Name);
        return counts;
    }

    // Runs copy once whole, then kills runs of it at random moments within that span (narrowed
    // by runs that end first: KillMoments) until `runs` were killed part-way (a run that ends
    // first is checked all the same); check(i) looks at what run i left.
    template <class Copy, class Check>
    static void KillAtRandom(Copy&& copy, int runs, uint32_t seed, Check&& check) {
        const ChildRun whole = RunChild(copy, -1, "a whole copy");
        ASSERT_EQ(whole.ExitCode, 0);
        KillMoments moments(whole.Micros, 80, seed);
        int killed = 0;
        for (int i = 0; killed < runs && i < KillMoments::MostRuns(runs); ++i) {
            killed += moments.Killed(RunChild(copy, moments.Next(), "a copy killed part-way")) ? 1 : 0;
            check(i);
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_GE(killed, runs);
    }

    // The destination after a run: whole, holding the copies of "Kill's Album" there were before
    // or one more, the last one equal to the album, and no rows of a broken-off copy.
    static void CheckCopies(const QString& destPath, const QStringList& expected, int pages, int& albums,
                            int i) {
        auto dest = Open(destPath);
        ASSERT_TRUE(IntegrityOk(*dest)) << "run " << i;
        const QStringList copies = Rows(
            *dest, QStringLiteral("SELECT ID FROM tblAlbum WHERE Name LIKE '%Kill''s Album' ORDER BY ID"));
        ASSERT_TRUE(copies.size() == albums || copies.size() == albums + 1) << "run " << i;
        albums = int(copies.size());
        const int32_t last = copies.last().section(QLatin1Char('='), 1).toInt();
        ASSERT_EQ(AlbumContent(*dest, last), expected) << "run " << i;
        EXPECT_EQ(Count(*dest, QStringLiteral("tblPage")), pages * albums) << "run " << i;
    }
};

TEST_F(KillTest, CopyKilledAtRandomMomentsLeavesTheWholeAlbumOrNone) {
    const QString sourcePath = Folder() + QStringLiteral("/source.mdb");
    QStringList expected;
    int32_t album = 0;
    {
        auto source = NewDatabase(QStringLiteral("source.mdb"));
        Filler f(*source);
        f.Album(QStringLiteral("Neighbour"), 3, 4, QStringLiteral("shared"));
        album = f.Album(QStringLiteral("Kill's Album"), 16, 6, QStringLiteral("shared"));
        f.Close();
        expected = AlbumContent(*source, album);
    }
    const QString destPath = CopyOfMaster(QStringLiteral("dest.mdb"));
    const auto copy = [&](auto started) {
        auto source = dao::Database::Open(sourcePath, true, true, dao::DatabaseKey());
        auto dest = dao::Database::Open(destPath, true, false, dao::DatabaseKey());
        RecordingWindow window;
        int32_t id = 0;
        started();
        TYCopyAlbum(window, album, *source, *dest, id, QString(), QString(), false);
        return id > 0 ? 0 : 3;
    };

    int albums = 1;
    // Runs until that many were killed part-way.
    KillAtRandom(copy, Runs(50), 20261214, [&](int i) {
        CheckCopies(destPath, expected, 16, albums, i);
        // No rows of a broken-off copy: every element belongs to a whole album.
        auto dest = Open(destPath);
        EXPECT_EQ(Count(*dest, QStringLiteral("tblPageElement")), 16 * 7 * albums) << "run " << i;
    });
}

// An album copy between files opened as the windows open them, the file read from on a writable
// disk: a bundle import into the main database, and a copy from one album file into another.
struct OpenedCopy {
    const char* name;
    const char* source;       // the file read from, under the program folder
    const char* destination;  // the file written to; the main database is opened as the main file
};
void PrintTo(const OpenedCopy& c, std::ostream* os) { *os << c.name; }

class KilledOpenedCopy : public KillTest, public ::testing::WithParamInterface<OpenedCopy> {};

// Killed at random moments, from the opens on: the file read from keeps every byte and gets no
// journal; the destination holds the whole album or none of it.
TEST_P(KilledOpenedCopy, LeavesTheSourceAsItWasAndTheWholeAlbumOrNone) {
    const OpenedCopy& c = GetParam();
    const QString sourcePath = Folder() + QLatin1Char('/') + QString::fromLatin1(c.source);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sourcePath).absolutePath()));
    QStringList expected;
    int32_t album = 0;
    {
        auto source = NewDatabase(QString::fromLatin1(c.source));
        Filler f(*source);
        f.Album(QStringLiteral("Neighbour"), 2, 3);
        album = f.Album(QStringLiteral("Kill's Album"), 12, 5);
        f.Close();
        expected = AlbumContent(*source, album);
    }
    const QByteArray sourceBytes = [&] {
        QFile f(sourcePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString destPath = CopyOfMaster(QString::fromLatin1(c.destination));
    const bool intoMain = destPath == UtilDatabases::MainDatabasePath();
    const auto copy = [&](auto started) {
        started();
        DatabaseRef source, dest;
        if (TYDBOpenReopen(source, sourcePath, true) == 0) return 4;
        if (intoMain) {
            dest = UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(destPath, false);
        } else if (TYDBOpenReopen(dest, destPath, false) != -1) {
            return 5;
        }
        RecordingWindow window;
        int32_t id = 0;
        TYCopyAlbum(window, album, *source, *dest, id, QString(), QStringLiteral("Import "), false);
        return id > 0 ? 0 : 3;
    };

    int albums = 1;
    KillAtRandom(copy, Runs(30), 20261215, [&](int i) {
        QFile source(sourcePath);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_EQ(source.readAll(), sourceBytes) << "run " << i;
        for (const QString& suffix : dao::CompanionSuffixes())
            ASSERT_FALSE(QFile::exists(sourcePath + suffix)) << "run " << i << suffix.toStdString();
        CheckCopies(destPath, expected, 12, albums, i);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Paths, KilledOpenedCopy,
    ::testing::Values(OpenedCopy{"BundleImport", "Bundle/TYPhotoAlbum.mdb", "TYPhotoAlbum.mdb"},
                      OpenedCopy{"CopyDestination", "source.mdb", "dest.mdb"}),
    [](const ::testing::TestParamInfo<OpenedCopy>& info) { return std::string(info.param.name); });

// A main database with some dead space for the compaction to remove.
void BuildMain(const QString& path, int notesBytes) {
    auto db = dao::Database::Open(path, true, false, dao::DatabaseKey());
    Filler f(*db);
    for (int a = 0; a < 4; ++a) f.Album(QStringLiteral("Album %1").arg(a), 8, 3);
    QString notes;
    std::mt19937 rng(7);
    for (int i = 0; i < notesBytes; ++i) notes += QChar(char16_t(u'a' + rng() % 26));
    const int32_t big =
        f.Add(QStringLiteral("tblAlbum"), {{"Name", QStringLiteral("Big")}, {"Notes", notes}});
    f.Close();
    dao::Statement(*db, "DELETE FROM tblPageElement WHERE ID % 5 = 0").Run();
    (void)big;
    db->Close();
}

TEST_F(KillTest, CompactionKilledAtRandomMomentsLeavesAMainFileWithEveryRow) {
    const QString mainPath = UtilDatabases::MainDatabasePath();
    QFile::copy(GeneratedMaster(), mainPath);
    QFile::setPermissions(mainPath, QFile::ReadOwner | QFile::WriteOwner);
    BuildMain(mainPath, 50000);
    std::map<QString, int64_t> expected;
    {
        auto db = Open(mainPath);
        expected = Counts(*db);
    }
    // Every third run keeps a dated copy of the uncompacted file as well.
    bool keepCopy = false;
    const auto compact = [&](auto started) {
        messages.Clear();
        messages.QueueAnswer(ui::vbOK);
        messages.QueueAnswer(ui::vbOK);
        messages.QueueAnswer(keepCopy ? ui::vbOK : ui::vbCancel);
        UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
        RecordingWindow window;
        started();
        MyCompactDatabase(window);
        return UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase()) ? 0 : 3;
    };
    const ChildRun whole = RunChild(compact, -1, "a whole compaction");
    ASSERT_EQ(whole.ExitCode, 0);
    KillMoments moments(whole.Micros, 80, 1214);
    int killed = 0;
    const int runs = Runs(30);
    for (int i = 0; killed < runs && i < KillMoments::MostRuns(runs); ++i) {
        keepCopy = i % 3 == 2;
        killed += moments.Killed(RunChild(compact, moments.Next(), "a compaction killed part-way")) ? 1 : 0;
        auto db = Open(mainPath);
        ASSERT_TRUE(IntegrityOk(*db)) << "run " << i;
        ASSERT_EQ(Counts(*db), expected) << "run " << i;
    }
    EXPECT_GE(killed, runs);
}

TEST_F(KillTest, CompactionOntoAFullDiskIsReportedAndKeepsTheMainFile) {
    const QString built = Folder() + QStringLiteral("/built.mdb");
    QFile::copy(GeneratedMaster(), built);
    QFile::setPermissions(built, QFile::ReadOwner | QFile::WriteOwner);
    BuildMain(built, 900000);
    const int64_t size = QFileInfo(built).size();
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());

    // The program folder lies on a small disk of the test's own, room for the main file and not
    // for its compacted copy.
    const testsupport::SmallDisk disk(mountPoint.path(), size + size / 3);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    const QByteArray folder = qgetenv("TYPHOTOALBUM_FOLDER");
    const auto putBack = qScopeGuard([&] {
        Reset();
        qputenv("TYPHOTOALBUM_FOLDER", folder);
        ui::ResetProgramFolder();
    });
    qputenv("TYPHOTOALBUM_FOLDER", mountPoint.path().toUtf8());
    ui::ResetProgramFolder();
    const QString mainPath = UtilDatabases::MainDatabasePath();
    ASSERT_TRUE(QFile::copy(built, mainPath));
    std::map<QString, int64_t> expected;
    {
        auto db = Open(mainPath);
        expected = Counts(*db);
    }
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);

    // The free space test refuses first.
    RecordingWindow refused;
    MyCompactDatabase(refused);
    EXPECT_TRUE(refused.Text.endsWith(QStringLiteral(" does not have enough free space to run Compaction.")))
        << refused.Text.toStdString();
    ASSERT_TRUE(UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase()));

    // Past the test, the compact itself meets the full disk.
    FixedFreeSpace plenty(int64_t(1) << 40);
    const core::ScopedInstall<FreeSpaceGauge> room(FreeSpaceSeat(), plenty);
    messages.Clear();
    messages.QueueAnswer(ui::vbOK);
    messages.QueueAnswer(ui::vbOK);
    RecordingWindow window;
    MyCompactDatabase(window);
    bool told = false;
    for (const QString& n : window.Notes)
        told = told || (n.startsWith(QStringLiteral("badA:Compact and repair failed")) &&
                        n.contains(QStringLiteral("Not enough space on disk.")));
    EXPECT_TRUE(told) << window.Notes.join(QLatin1Char('\n')).toStdString();
    // The main file is opened again as it was: no note calls the failure a success.
    ASSERT_FALSE(window.Notes.isEmpty());
    EXPECT_EQ(window.Notes.back(), QStringLiteral("plainA:The database ") + mainPath +
                                       QStringLiteral(" was opened again as it was."));
    for (const QString& n : window.Notes)
        EXPECT_FALSE(n.contains(QStringLiteral("Successfully"))) << n.toStdString();
    ASSERT_TRUE(UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase()));
    EXPECT_EQ(Counts(*UtilDatabases::MainDatabase()), expected);
    EXPECT_FALSE(QFileInfo::exists(mountPoint.path() + QStringLiteral("/VIDavivEzoro.mdb")));
}

}  // namespace
