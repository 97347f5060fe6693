// The small routines of the engine: dated output names with a fixed clock, path and disk helpers
// as tables of cases, the start album and the deleted mark on real database files, and the
// compacting's refusals and its whole run.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "UtilFixture.h"
#include "platform/dao/Statement.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblPage.h"

using namespace modTYUtilities;

namespace {

// Checks the helpers with real files in a temporary folder and real database files, replacing just
// what would vary: the clock, the free space and the answers to message boxes. The clock and the
// free space are swapped through scoped installs that end with their block, and answers are queued
// before the call that asks for them. The cursor and compacting tests share the main database of
// UtilDatabases, which must be opened and stored there first, because those routines take no
// database as an argument. Compacting is judged by the notes it sends to a recording window and by
// the files it leaves behind.
class HelpersTest : public UtilTest {};

// Makes an empty file, or empties one that is there; its folder must exist already. A failed check
// leaves just this helper.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST_F(HelpersTest, DatedNamesTakeTheFirstFreeSerialOfTheDay) {
    // The month is written as a number and as a short name, and the closing underscore waits for
    // the serial. The time of day plays no part: 23:59 on the 5th is still the 5th. MakeDate puts
    // no "TYPA_" in front.
    const QDateTime feb5(QDate(2003, 2, 5), QTime(23, 59));
    EXPECT_EQ(MakeDBName(QStringLiteral("EX"), feb5), QStringLiteral("TYPA_EX_2003_02_Feb_05_"));
    EXPECT_EQ(MakeDate(QStringLiteral("Record"), QDateTime(QDate(2003, 12, 12), QTime(0, 0))),
              QStringLiteral("Record_2003_12_Dec_12_"));

    FixedClock feb12(QDateTime(QDate(2003, 2, 12), QTime(9, 0)));
    // The clock is declared before its install, so it is destroyed after it and the seat does not
    // point to a dead clock.
    const core::ScopedInstall<common::Clock> onFeb12(ClockSeat(), feb12);
    const QString folder = Folder() + QStringLiteral("/ExportDB");
    // A missing folder finds nothing.
    EXPECT_EQ(NextDBName(folder, QStringLiteral("EX")), QStringLiteral("TYPA_EX_2003_02_Feb_12_0001.mdb"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Touch(folder + QStringLiteral("/TYPA_EX_2003_02_Feb_12_0001.mdb"));
    Touch(folder + QStringLiteral("/TYPA_EX_2003_02_Feb_12_0003.mdb"));
    // Serials 0001 and 0003 are taken, and the gap at 0002 is filled; the search does not go on
    // from the highest.
    EXPECT_EQ(NextDBName(folder, QStringLiteral("EX")), QStringLiteral("TYPA_EX_2003_02_Feb_12_0002.mdb"));
    // Any entry takes a serial, a file's or a folder's: a folder, a file, a journal left of a
    // database of that name.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/TYPA_EX_2003_02_Feb_12_0002.mdb")));
    // The journal takes serial 0004 although no 0004.mdb exists, so a new database does not meet
    // the journal of an older one. With 0002 now a folder and 0003 a file, the next free serial is
    // 0005.
    Touch(folder + QStringLiteral("/TYPA_EX_2003_02_Feb_12_0004.mdb-journal"));
    EXPECT_EQ(NextDBName(folder, QStringLiteral("EX")), QStringLiteral("TYPA_EX_2003_02_Feb_12_0005.mdb"));
    // Each kind has its own series: the EX names reach 0004, yet CD is at 0001 and 0002 and goes
    // on with 0003. A plain file takes a serial from the folder names as well.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/TYPA_CD_2003_02_Feb_12_0001")));
    Touch(folder + QStringLiteral("/TYPA_CD_2003_02_Feb_12_0002"));
    EXPECT_EQ(NextDirName(folder, QStringLiteral("CD")), QStringLiteral("TYPA_CD_2003_02_Feb_12_0003"));
    // Another day starts again at 0001.
    FixedClock feb13(QDateTime(QDate(2003, 2, 13), QTime(0, 1)));
    // This install lies over the one for the 12th and is undone first, as locals end in reverse
    // order.
    const core::ScopedInstall<common::Clock> onFeb13(ClockSeat(), feb13);
    EXPECT_EQ(NextDBName(folder, QStringLiteral("EX")), QStringLiteral("TYPA_EX_2003_02_Feb_13_0001.mdb"));
}

TEST_F(HelpersTest, EveryDatedSerialTakenGivesTheEmptyName) {
    FixedClock jul1(QDateTime(QDate(2010, 7, 1), QTime(12, 0)));
    const core::ScopedInstall<common::Clock> onJul1(ClockSeat(), jul1);
    const QString folder = Folder() + QStringLiteral("/SavedDB");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The serial has four digits, so 9999 is the last one. With all of them taken the result is an
    // empty name and not a fifth digit, which a caller must check for before it makes a file.
    for (int n = 1; n <= 9999; ++n)
        Touch(folder + QStringLiteral("/TYPA_SBR_2010_07_Jul_01_%1.mdb").arg(n, 4, 10, QLatin1Char('0')));
    EXPECT_EQ(NextDBName(folder, QStringLiteral("SBR")), QString());
}

TEST_F(HelpersTest, FolderHasFiles) {
    const QString empty = Folder() + QStringLiteral("/Empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    Touch(Folder() + QStringLiteral("/plain.txt"));
    const struct {
        QString Path;
        bool Expected;
    } cases[] = {
        {empty, true},
        {empty + QLatin1Char('/'), true},
        {Folder() + QStringLiteral("/Missing"), false},
        {Folder() + QStringLiteral("/plain.txt"), false},
        {QString(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderHasFiles(c.Path), c.Expected) << c.Path.toStdString();
}

TEST_F(HelpersTest, PathHeadAndSeparatorCount) {
    // PathHead trims the path and returns what stands before its Nth slash. In "/a/b/c.mdb" the
    // slashes stand before a, b and c, so N = 3 gives "/a/b", while N = 5 is past the last one and
    // gives the whole path. An N of 0 counts as 1. BackslashCount counts forward slashes, each one
    // of a double slash included.
    const struct {
        QString Path;
        int32_t N;
        QString Head;
        int32_t Count;
    } cases[] = {
        {QStringLiteral("  /a/b/c.mdb "), 3, QStringLiteral("/a/b"), 3},
        {QStringLiteral("/a/b/c.mdb"), 5, QStringLiteral("/a/b/c.mdb"), 3},
        {QStringLiteral("a/b/c.mdb"), 0, QStringLiteral("a"), 2},
        {QStringLiteral("a/b/c.mdb"), 1, QStringLiteral("a"), 2},
        {QStringLiteral("a/b/c.mdb"), 2, QStringLiteral("a/b"), 2},
        {QStringLiteral("/bundle/b.mdb"), 2, QStringLiteral("/bundle"), 2},
        {QStringLiteral("//srv/x"), 3, QStringLiteral("//srv"), 3},
        {QStringLiteral("   "), 1, QString(), 0},
        {QString(), 1, QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        EXPECT_EQ(PathHead(c.Path, c.N), c.Head);
        EXPECT_EQ(BackslashCount(c.Path), c.Count);
    }
}

TEST_F(HelpersTest, ReplacePathPatternOnWholeFolderParts) {
    // The old pattern must be the start of the path and end where a part ends: "/photos" fits
    // "/photos/a.jpg" but not "/photos2/a.jpg". The old pattern "/photos/" fits just the path
    // "/photos/" itself. Replacing a pattern by itself counts as no replacement. When either side
    // is "/", the join keeps a single slash, so "/disk/Pics/2002" moved to "/" becomes
    // "/Pics/2002".
    const struct {
        QString Path, Old, New;
        bool Replaced;
        QString Result;
    } cases[] = {
        {"/photos/Trip/a.jpg", "/photos", "/pics", true, "/pics/Trip/a.jpg"},
        {"/photos", "/photos", "/media/Pics", true, "/media/Pics"},
        {"/photos2/a.jpg", "/photos", "/pics", false, ""},
        {"/photos/a.jpg", "/photos/", "/pics", false, ""},
        {"/photos/", "/photos/", "/pics", true, "/pics"},
        {"/Photos/a.jpg", "/photos", "/pics", false, ""},  // file names keep their case
        {"/photos/a.jpg", "/photos", "/photos", false, ""},
        {"/p", "/photos", "/pics", false, ""},
        // "/" is the topmost level; an empty old pattern matches nothing.
        {"/home/ann/Pics", "/", "/mnt/old", true, "/mnt/old/home/ann/Pics"},
        {"/", "/", "/mnt", true, "/mnt"},
        {"relative/x", "/", "/mnt", false, ""},
        {"/disk/Pics/2002", "/disk", "/", true, "/Pics/2002"},
        {"/disk", "/disk", "/", true, "/"},
        {"/diskette/a", "/disk", "/", false, ""},
        {"/a/b", "", "/x", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString() + " " + c.Old.toStdString());
        // Filled beforehand to show that a refusal empties the result instead of leaving the
        // caller's old text in it.
        QString result = QStringLiteral("stale");
        EXPECT_EQ(ReplacePathPattern(c.Path, c.Old, c.New, result), c.Replaced);
        EXPECT_EQ(result, c.Result);
    }
}

TEST_F(HelpersTest, DriveIsTheMountPointAndFreeSpaceComesFromIt) {
    EXPECT_EQ(DriveOfPath(QStringLiteral("/")), QStringLiteral("/"));
    // A path inside a mount gives the mount point, not the path's own folder. An empty or missing
    // path gives an empty drive, which a caller has to check.
    EXPECT_EQ(DriveOfPath(QStringLiteral("/proc/self")), QStringLiteral("/proc"));
    EXPECT_EQ(DriveOfPath(QString()), QString());
    EXPECT_EQ(DriveOfPath(QStringLiteral("/no/such/folder")), QString());
    const QString drive = DriveOfPath(Folder());
    ASSERT_FALSE(drive.isEmpty());
    EXPECT_TRUE(Folder().startsWith(drive));
    EXPECT_GT(GetFreeSpaceinKB(drive), 0);
    // The answer 0 covers an empty path, a missing one and a place that takes no files, so it
    // means no room to write in each case.
    EXPECT_EQ(GetFreeSpaceinKB(QString()), 0);
    EXPECT_EQ(GetFreeSpaceinKB(QStringLiteral("/no/such/folder")), 0);
    EXPECT_EQ(GetFreeSpaceinKB(QStringLiteral("/proc")), 0);  // nothing may be written there
}

TEST_F(HelpersTest, StartAlbumAndDeletedMarkOnAnyDatabase) {
    auto db = NewDatabase(QStringLiteral("flags.mdb"));
    int32_t a = 0, b = 0;
    {
        Filler f(*db);
        a = f.Album(QStringLiteral("A"), 0, 0);
        b = f.Album(QStringLiteral("B's"), 0, 0);
        f.Add(QStringLiteral("tblUniqueInfo"), {{"LastAlbumID", 7}});
    }
    EXPECT_EQ(GetLastAlbumID(*db), 7);  // the last of several rows
    EXPECT_TRUE(ChangeLastAlbumID(*db, b));
    // DISTINCT leaves one row because the change is written to every row of the table; had one row
    // kept its old number, two values would come back.
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT DISTINCT LastAlbumID FROM tblUniqueInfo")),
              QStringList{QStringLiteral("LastAlbumID=%1").arg(b)});

    EXPECT_TRUE(ChangeIsDeleted(*db, b, true));
    // Success means that the update ran, not that it found an album.
    EXPECT_TRUE(ChangeIsDeleted(*db, -1, true));  // no album: nothing changes
    // A set mark is stored as -1, the value Access uses for true, so a comparison with 1 would
    // miss it.
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT Name, IsDeleted FROM tblAlbum ORDER BY ID")),
              (QStringList{QStringLiteral("Name=A|IsDeleted=0"), QStringLiteral("Name=B's|IsDeleted=-1")}));
    EXPECT_TRUE(ChangeIsDeleted(*db, b, false));
    EXPECT_EQ(Rows(*db, QStringLiteral("SELECT Name, IsDeleted FROM tblAlbum WHERE ID = ?1"), {b}),
              QStringList{QStringLiteral("Name=B's|IsDeleted=0")});
    (void)a;

    dao::Statement(*db, "DELETE FROM tblUniqueInfo").Run();
    // An empty table gives -1 as the start album. The change that follows updates rows but adds
    // none: it reports success and the table stays empty.
    EXPECT_EQ(GetLastAlbumID(*db), -1);
    EXPECT_TRUE(ChangeLastAlbumID(*db, 3));
    EXPECT_EQ(Count(*db, QStringLiteral("tblUniqueInfo")), 0);

    // A file that is not an album database is an error for the reporter.
    auto bare = dao::Database::Create(Folder() + QStringLiteral("/bare.mdb"), dao::DatabaseKey());
    EXPECT_TRUE(Ends([&] { GetLastAlbumID(*bare); }));
}

TEST_F(HelpersTest, FindersOfTheMainDatabaseCursors) {
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    int32_t album = 0;
    {
        // This opening ends with its block, so the album is in the file before the file is opened
        // as the main database.
        auto db = Open(mainPath);
        album = Filler(*db).Album(QStringLiteral("Main"), 3, 0);
    }
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
    // A second opening of the main file gives the same object and leaves the cursors alone.
    bool reused = false;
    // The flag tells the caller that it was handed the shared object and not an opening of its
    // own.
    EXPECT_EQ(UtilDatabases::OpenAlbumDatabase(mainPath, false, &reused).get(),
              UtilDatabases::MainDatabase().get());
    EXPECT_TRUE(reused);
    EXPECT_TRUE(tblAlbum::tblAlbumFindByID(album));
    bool isNull = true;
    EXPECT_EQ(tblAlbum::tblAlbumGetName(isNull), QStringLiteral("Main"));
    // The album was made with three pages, so page 4 is not found while page 2 is. The ID read
    // from page 2 then leads back to the same page, whose ordinal is again 2.
    EXPECT_FALSE(tblPage::tblPageFindByPageInAlbum(album, 4));
    ASSERT_TRUE(tblPage::tblPageFindByPageInAlbum(album, 2));
    const int32_t page = tblPage::tblPageGetID(isNull);
    EXPECT_FALSE(isNull);
    EXPECT_TRUE(tblPage::tblPageFindByID(page));
    EXPECT_EQ(tblPage::tblPageGetOrdinal(isNull), 2);
}

TEST_F(HelpersTest, CompactingRefusesWithoutTheMainDatabaseOrOnCancel) {
    RecordingWindow none;
    // No main database has been opened yet, so the run ends with this one note.
    MyCompactDatabase(none);
    EXPECT_EQ(none.Notes, QStringList{QStringLiteral("bad:Missing object")});

    const QString other = CopyOfMaster(QStringLiteral("other.mdb"));
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(other, false);
    RecordingWindow wrong;
    MyCompactDatabase(wrong);
    EXPECT_EQ(wrong.Notes, QStringList{QStringLiteral("bad:You can only Compact and Repair this database: ") +
                                       UtilDatabases::MainDatabasePath()});
    // The other file has to be let go before the main file can take its place as the main
    // database.
    UtilDatabases::MainDatabase().reset();

    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
    // The first pass cancels the first question; the second answers it with OK and cancels the
    // next one, so the number of boxes shown equals the strike. Either way the main database stays
    // open, which lets the next run start from it.
    for (int strike = 1; strike <= 2; ++strike) {
        messages.Clear();
        if (strike == 2) messages.QueueAnswer(ui::vbOK);
        messages.QueueAnswer(ui::vbCancel);
        RecordingWindow window;
        MyCompactDatabase(window);
        EXPECT_EQ(window.Text, QStringLiteral("Cancel selected"));
        ASSERT_EQ(messages.Shown().size(), size_t(strike));
        EXPECT_EQ(messages.Shown().back().Title,
                  QStringLiteral("Compact Database Strike %1 of 2").arg(strike));
        EXPECT_TRUE(UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase()));
    }
    // Free space of exactly four times the file is not enough.
    const int64_t kb =
        (QFileInfo(mainPath).size() + QFileInfo(mainPath + QStringLiteral("-wal")).size() + 512) / 1024;
    FixedFreeSpace fourTimes(4 * kb);
    const core::ScopedInstall<FreeSpaceGauge> room(FreeSpaceSeat(), fourTimes);
    RecordingWindow tight;
    MyCompactDatabase(tight);
    EXPECT_TRUE(tight.Text.endsWith(QStringLiteral(" does not have enough free space to run Compaction.")));
}

// The folder of the dated copies cannot be made (a file has its name): the run ends with error
// 75, whose description says why, and the main file stays as it was.
TEST_F(HelpersTest, CompactingWhereTheSavedFolderCannotBeMadeSaysWhy) {
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
    Touch(Folder() + QStringLiteral("/SavedDB"));
    // The two answers pass the two strikes. The folder is made next, before the main file is
    // closed, so no further question comes up.
    messages.QueueAnswer(ui::vbOK);
    messages.QueueAnswer(ui::vbOK);
    RecordingWindow window;
    EXPECT_TRUE(Ends([&] { MyCompactDatabase(window); }));
    QFile log(Folder() + QStringLiteral("/TYError.Log"));
    const QString text = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("\r\nErr.Number = 75\r\nErr.Description = Path/File access error: "
                                     "a file of that name is already there ")))
        << text.toStdString();
    EXPECT_TRUE(QFileInfo(Folder() + QStringLiteral("/SavedDB")).isFile());
}

TEST_F(HelpersTest, CompactingReplacesTheMainFileAndKeepsADatedCopy) {
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    {
        auto db = Open(mainPath);
        Filler(*db).Album(QStringLiteral("Kept"), 4, 2);
    }
    std::map<QString, int64_t> before;
    {
        auto db = Open(mainPath);
        // Counted after the album was added, for each table of the schema, to be compared with the
        // file that compacting puts in place.
        for (const auto& t : AlbumSchema::Tables()) before[t.Name] = Count(*db, t.Name);
    }
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
    // A temporary file of that name made since the start (the start removes earlier ones).
    Touch(Folder() + QStringLiteral("/VIDavivEzoro.mdb"));
    // Two answers are for the strikes and the third is for the question whether a dated copy is to
    // be kept.
    messages.QueueAnswer(ui::vbOK);
    messages.QueueAnswer(ui::vbOK);
    messages.QueueAnswer(ui::vbOK);
    RecordingWindow window;
    MyCompactDatabase(window);

    const QString temp = Folder() + QStringLiteral("/VIDavivEzoro.mdb");
    // The date comes from the fixture's fixed clock, and the serial is 0001 because SavedDB is
    // made during this run.
    const QString saved = Folder() + QStringLiteral("/SavedDB/TYPA_SBR_2004_03_Mar_15_0001.mdb");
    // The order matters as much as the text. The main file is closed before it is compacted, and
    // the leftover temporary file is deleted before its name is used again. The original is copied
    // to SavedDB before the compacted file takes its place, so the dated copy holds the album as
    // it was.
    EXPECT_EQ(window.Notes,
              (QStringList{
                  QStringLiteral("good:Starting Compact Procedure"),
                  QStringLiteral("goodA:Made directory ") + Folder() + QStringLiteral("/SavedDB"),
                  QStringLiteral("goodA:Closing: ") + mainPath,
                  QStringLiteral("goodA:Deleting ") + temp,
                  QStringLiteral("goodA:Compacting ") + mainPath + QStringLiteral(" to ") + temp,
                  QStringLiteral("goodA:Copying: ") + mainPath + QStringLiteral(" to ") + saved,
                  QStringLiteral("goodA:Compacted: ") + temp + QStringLiteral(" to ") + mainPath,
                  QStringLiteral("plainA:Successfully initailized the compacted/repaired database ") +
                      mainPath + QStringLiteral("."),
              }));
    ASSERT_TRUE(UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase()));
    // Compacting may change the size of the file but must not lose a row in any table.
    for (const auto& t : AlbumSchema::Tables())
        EXPECT_EQ(Count(*UtilDatabases::MainDatabase(), t.Name), before[t.Name]) << t.Name.toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp));
    auto copy = dao::Database::Open(saved, true, true, dao::DatabaseKey());
    EXPECT_EQ(Count(*copy, QStringLiteral("tblPage")), before[QStringLiteral("tblPage")]);
    // The table cursors stand on the reopened file.
    EXPECT_TRUE(tblAlbum::tblAlbumFindByName(QStringLiteral("Kept")));
}

}  // namespace
