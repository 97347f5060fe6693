// What the layer does with damaged files, with openers in other processes, with copies made
// for a new database, with a full disk, and with walks that meet writes.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "DaoFixture.h"
#include "ForkedChild.h"
#include "LeftoverNames.h"
#include "NoRoom.h"
#include "ToolsNeeded.h"
#include "platform/common/WholeFile.h"
#include "platform/dao/BackupCopy.h"
#include "platform/dao/DaoInternal.h"

using namespace daotest;

namespace {

class DamageTest : public DaoTest {};

void FillRows(dao::Database& db, int n, int textLength = 200) {
    auto rs = db.OpenRecordset(QStringLiteral("tblThing"));
    db.BeginTrans();
    for (int i = 0; i < n; ++i) {
        rs->AddNew();
        rs->SetField(QStringLiteral("Name"), QStringLiteral("row %1").arg(i));
        rs->SetField(QStringLiteral("Ordinal"), i);
        rs->SetField(QStringLiteral("Notes"), QString(textLength, QLatin1Char(char('a' + i % 26))));
        rs->Update();
    }
    db.CommitTrans();
}

// Zeroes the 1024-byte pages first to last (counted from 1) of the file in place.
void ZeroPages(const QString& path, int first, int last) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(first - 1) * 1024));
    f.write(QByteArray((last - first + 1) * 1024, '\0'));
}

// No statement of the connection has a read open.
bool NoReadOpen(sqlite3* db) {
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
        if (sqlite3_stmt_busy(s)) return false;
    return true;
}

TEST_F(DamageTest, ATextHoldingNulReadsAsADamagedFileAndIsNeverWritten) {
    auto db = Make();
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    AddRow(*rs, {{"Name", QStringLiteral("whole")}, {"Notes", QStringLiteral("notes")}});
    rs->MoveFirst();
    // What a zero-filled page gives back: texts with NUL characters in them.
    ASSERT_EQ(sqlite3_exec(dao::detail::RawHandle(*db),
                           "UPDATE tblThing SET Name = CAST(x'610000' AS TEXT), Notes = CAST(x'00' AS TEXT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const char* field : {"Name", "Notes"})
        EXPECT_EQ(ErrorOf([&] { rs->Field(QString::fromLatin1(field)); }), ErrNo::NotADatabase) << field;

    // The layer itself never stores one.
    rs->Edit();
    for (const char* field : {"Name", "Notes"})
        EXPECT_EQ(ErrorOf([&] { rs->SetField(QString::fromLatin1(field), QStringLiteral("a\u0000b")); }),
                  3421)
            << field;
    rs->CancelUpdate();
}

TEST_F(DamageTest, QuickCheckTellsAWholeFileFromOneWithADamagedPage) {
    {
        auto db = Make();
        FillRows(*db, 300);
        EXPECT_TRUE(db->QuickCheck());
        db->Close();
    }
    ASSERT_GT(QFileInfo(path_).size(), 20 * 1024);
    // Page 10 of 1024 bytes, zeroed as a failing disk might give it back.
    ZeroPages(path_, 10, 10);
    // The damage shows either at the open or at the check: never as a healthy file.
    bool whole = true;
    const int32_t openError = ErrorOf([&] {
        auto db = Reopen();
        whole = db->QuickCheck();
        db->Close();
    });
    EXPECT_TRUE(openError == ErrNo::NotADatabase || (openError == 0 && !whole)) << openError;
}

TEST_F(DamageTest, QuickCheckIsNoWriteAndKeepsAWalkOfAnotherCursorAlive) {
    auto db = Make();
    FillRows(*db, 5);
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    rs->MoveFirst();
    rs->MoveNext();
    EXPECT_TRUE(db->QuickCheck());
    rs->MoveNext();
    EXPECT_EQ(rs->Field(QStringLiteral("Ordinal")).toInt(), 2);
}

// ---- Openers in another process --------------------------------------------------------------

struct LockCase {
    bool HolderExclusive, HolderReadOnly;
    bool OpenerExclusive, OpenerReadOnly;
    bool Refused;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    auto mode = [](bool exclusive, bool readOnly) {
        return std::string(exclusive ? "exclusive " : "shared ") + (readOnly ? "reader" : "writer");
    };
    *os << mode(c.HolderExclusive, c.HolderReadOnly) << " holds, "
        << mode(c.OpenerExclusive, c.OpenerReadOnly) << " opens";
}

class OtherProcessTest : public DaoTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(OtherProcessTest, EveryOpenerHonoursTheWholeFileLock) {
    const LockCase c = GetParam();
    Make()->Close();
    int toParent[2], toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char ok = 'n';
        try {
            auto db = dao::Database::Open(path_, c.HolderExclusive, c.HolderReadOnly, kKey);
            ok = 'y';
            (void)::write(toParent[1], &ok, 1);
            (void)::read(toChild[0], &ok, 1);
            db->Close();
        } catch (...) {
            (void)::write(toParent[1], &ok, 1);
        }
        ::_exit(0);
    }
    ASSERT_EQ(testsupport::ByteFromChild(child, toParent[0], "the holder to open the file", deadline), 'y');
    const int32_t error =
        ErrorOf([&] { dao::Database::Open(path_, c.OpenerExclusive, c.OpenerReadOnly, kKey)->Close(); });
    const char done = 'x';
    (void)::write(toChild[1], &done, 1);
    EXPECT_TRUE(testsupport::WaitForChild(child, "the holder to close the file", deadline));
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) ::close(fd);
    EXPECT_EQ(error, c.Refused ? ErrNo::FileInUse : 0);
    // Once the holder has gone, the file opens exclusively.
    EXPECT_EQ(ErrorOf([&] { Reopen()->Close(); }), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OtherProcessTest,
    ::testing::Values(LockCase{true, true, false, true, true},   // exclusive read-only holder, shared reader
                      LockCase{true, true, false, false, true},  // exclusive read-only holder, shared writer
                      LockCase{true, false, false, true, true},  // exclusive writer, shared reader
                      LockCase{true, true, true, true, true},    // exclusive against exclusive
                      LockCase{false, true, true, false, true},  // shared holder keeps an exclusive one out
                      LockCase{false, true, true, true, true},
                      LockCase{false, true, false, true, false},  // shared beside shared
                      LockCase{false, false, false, true, false}));

// ---- Copies for a new database ---------------------------------------------------------------

class CopyTest : public DaoTest {
protected:
    // The first 16 bytes of a keyed file: the salt its page keys are derived with.
    QByteArray Salt(const QString& path) { return ReadAll(path).left(16); }
    int Rows(const QString& path) {
        auto db = dao::Database::Open(path, true, true, kKey);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        const int n = rs->RecordCount();
        rs->Close();
        db->Close();
        return n;
    }
};

TEST_F(CopyTest, ACopyHasItsOwnSaltAndEveryRow) {
    {
        auto db = Make();
        FillRows(*db, 40);
        db->Close();
    }
    const QString copy = PathIn("Copy.mdb");
    dao::CopyDatabase(path_, copy, kKey);
    EXPECT_EQ(Rows(copy), 40);
    EXPECT_NE(Salt(copy), Salt(path_));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();

    // Never over an existing file; the source is left as it was.
    const QByteArray before = ReadAll(copy);
    EXPECT_EQ(ErrorOf([&] { dao::CopyDatabase(path_, copy, kKey); }), 3204);
    EXPECT_EQ(ReadAll(copy), before);
    EXPECT_EQ(ErrorOf([&] { dao::CopyDatabase(path_, path_, kKey); }), ErrNo::InvalidCall);
    EXPECT_EQ(ErrorOf([&] { dao::CopyDatabase(PathIn("Missing.mdb"), PathIn("New.mdb"), kKey); }),
              ErrNo::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { dao::CopyDatabase(path_, PathIn("New.mdb"), "wrong key"); }),
              ErrNo::NotADatabase);
    EXPECT_FALSE(QFile::exists(PathIn("New.mdb")));
    EXPECT_EQ(Rows(path_), 40);

    // A source held exclusively by this process is in use.
    auto held = Reopen();
    EXPECT_EQ(ErrorOf([&] { dao::CopyDatabase(path_, PathIn("New.mdb"), kKey); }), ErrNo::FileInUse);
    held->Close();
}

// The copy that is the export alone (the backup at the end of a run): every row under a salt of
// its own, and a damaged page of the source is still refused as the export reads it, leaving no
// file behind.
TEST_F(CopyTest, AnExportOnlyCopyHoldsEveryRowAndRefusesADamagedSource) {
    {
        auto db = Make();
        FillRows(*db, 300);
        db->Close();
    }
    const QString copy = PathIn("Copy.mdb");
    dao::CopyDatabase(path_, copy, kKey, dao::CopyCheck::Export);
    EXPECT_EQ(Rows(copy), 300);
    EXPECT_NE(Salt(copy), Salt(path_));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ErrorOf([&] { dao::CopyDatabase(path_, copy, kKey, dao::CopyCheck::Export); }), 3204);
    EXPECT_EQ(
        ErrorOf([&] { dao::CopyDatabase(path_, PathIn("New.mdb"), "wrong key", dao::CopyCheck::Export); }),
        ErrNo::NotADatabase);

    // Pages 6 to 40 of 1024 bytes (rows of the table), zeroed as a failing disk might give them back.
    ASSERT_GT(QFileInfo(path_).size(), 60 * 1024);
    ZeroPages(path_, 6, 40);
    const int32_t error =
        ErrorOf([&] { dao::CopyDatabase(path_, PathIn("New.mdb"), kKey, dao::CopyCheck::Export); });
    EXPECT_NE(error, 0);
    EXPECT_FALSE(QFile::exists(PathIn("New.mdb")));
    EXPECT_EQ(testsupport::MarkedNamesIn(dir_.path()), QStringList());
}

// A copy is made beside its name under the programs' mark and held while it is made: a clean-up of
// the folder in the middle of it (another copy of the programs starting on the same folder) leaves
// it, and it takes its name whole. It leaves no journal or any other file behind, and a folder or a
// file of the names copies once had is no obstacle and stays as it was.
TEST_F(CopyTest, ACopyIsHeldUnderTheMarkUntilItHasItsName) {
    {
        auto db = Make();
        FillRows(*db, 40);
        db->Close();
    }
    const QString copy = PathIn("Copy.mdb");
    ASSERT_TRUE(QDir().mkpath(PathIn(".Copy.mdb.copy")));
    for (const QString& name : {PathIn(".Copy.mdb.copy-journal"), path_ + QStringLiteral(".trial")}) {
        QFile user(name);
        ASSERT_TRUE(user.open(QIODevice::WriteOnly) && user.write("a user's") == 8);
    }
    QStringList seen;
    dao::detail::SetAfterExport([&](const QString& file) {
        seen << QFileInfo(file).fileName() << testsupport::MarkedNamesIn(dir_.path());
        common::RemoveLeftovers(dir_.path());
        dao::RemoveLeftoverCopiesIn(dir_.path());
    });
    dao::CopyDatabase(path_, copy, kKey);
    dao::detail::SetAfterExport({});
    ASSERT_EQ(seen.size(), 2) << seen.join(' ').toStdString();
    EXPECT_TRUE(common::WholeFile::IsTemporaryNameOf(seen[0], QStringLiteral("Copy.mdb")))
        << seen[0].toStdString();
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(Rows(copy), 40);
    EXPECT_EQ(testsupport::MarkedNamesIn(dir_.path()), QStringList());
    EXPECT_TRUE(QFileInfo(PathIn(".Copy.mdb.copy")).isDir());
    EXPECT_EQ(ReadAll(PathIn(".Copy.mdb.copy-journal")), "a user's");
    EXPECT_EQ(ReadAll(path_ + QStringLiteral(".trial")), "a user's");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 4)
        << QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
}

// A held copy whose marked file another program removed, or replaced by a file of its own under
// the same name, while it was made or before it took its name: it fails with the one writer's
// reason and names nothing, and a file of theirs under the marked name stays theirs.
TEST_F(CopyTest, AHeldCopyThatAnotherProgramTookAwayFailsWithTheWritersReasonAndNamesNothing) {
    {
        auto db = Make();
        FillRows(*db, 40);
        db->Close();
    }
    enum class When { AfterTheExport, BeforeTheName };
    const struct {
        const char* name;
        When when;
        bool replaced;  // a file of theirs under the marked name, else none
        bool replace;   // the copy's name is given over a file of that name
    } cases[] = {
        {"removed after the export", When::AfterTheExport, false, true},
        {"replaced after the export", When::AfterTheExport, true, false},
        {"removed before the name", When::BeforeTheName, false, true},
        {"removed before a free name", When::BeforeTheName, false, false},
        {"replaced before the name", When::BeforeTheName, true, true},
        {"replaced before a free name", When::BeforeTheName, true, false},
    };
    const QString copy = PathIn("Copy.mdb");
    const QByteArray theirs = "another program's file";
    QString marked;
    // What another program does to the copy's marked file.
    const auto takeAway = [&](const QString& file, bool replaced) {
        marked = file;
        ASSERT_TRUE(QFile::remove(file));
        if (!replaced) return;
        QFile other(file);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write(theirs) == theirs.size());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        marked.clear();
        QString said;
        try {
            if (c.when == When::AfterTheExport)
                dao::detail::SetAfterExport([&](const QString& file) { takeAway(file, c.replaced); });
            dao::HeldCopy held(path_, copy, kKey, dao::CopyCheck::Export);
            dao::detail::SetAfterExport({});
            if (c.when == When::BeforeTheName) takeAway(held.Path(), c.replaced);
            held.Name(copy, c.replace);
        } catch (const ProgramError& e) {
            said = QString::number(e.Number) + QLatin1Char(' ') + e.Description;
        }
        dao::detail::SetAfterExport({});
        EXPECT_EQ(said.toStdString(), "3051 Cannot create the file '" + copy.toStdString() +
                                          "': another program removed the file while it was being written.");
        EXPECT_FALSE(QFileInfo::exists(copy));
        ASSERT_FALSE(marked.isEmpty());
        EXPECT_EQ(testsupport::MarkedNamesIn(dir_.path()),
                  c.replaced ? QStringList{QFileInfo(marked).fileName()} : QStringList());
        if (c.replaced) {
            EXPECT_EQ(ReadAll(marked), theirs);
            QFile::remove(marked);
        }
        EXPECT_EQ(Rows(path_), 40);
    }
}

TEST_F(CopyTest, AStrayJournalOfTheNewNameIsRemovedAndAnotherFilesLogNeverReplays) {
    Make()->Close();
    const QString a = PathIn("A.mdb"), b = PathIn("B.mdb");
    // A leftover log at the new name is dropped before the copy takes the name.
    {
        QFile stale(a + QStringLiteral("-wal"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4096, 'w'));
    }
    dao::CopyDatabase(path_, a, kKey);
    dao::CopyDatabase(path_, b, kKey);
    EXPECT_FALSE(QFile::exists(a + QStringLiteral("-wal")));
    EXPECT_EQ(Rows(a), 0);

    // The log of A, taken while A is open with a write in it, placed beside B.
    {
        auto db = dao::Database::Open(a, true, false, kKey);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        for (int i = 0; i < 5; ++i) AddRow(*rs, {{"Name", QStringLiteral("from A %1").arg(i)}});
        const QByteArray log = ReadAll(a + QStringLiteral("-wal"));
        ASSERT_GT(log.size(), 0);
        QFile stray(b + QStringLiteral("-wal"));
        ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
        stray.write(log);
        stray.close();
        rs->Close();
        db->Close();
    }
    // B's own salt turns A's pages into damage: the log is kept aside, and B opens with its own
    // rows, never A's.
    int rows = -1;
    bool whole = false;
    const int32_t error = ErrorOf([&] {
        auto db = dao::Database::Open(b, true, false, kKey);
        whole = db->QuickCheck();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        rows = rs->RecordCount();
    });
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(whole);
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(QFile::exists(b + QStringLiteral("-wal")));
}

// A small disk that fills up, or read-only media, in the test process's own mount namespace
// where the machine allows it (as root); elsewhere the test is skipped (failed under CI).
class SmallDisk : public DaoTest {
protected:
    QString mount_;
    std::optional<testsupport::SmallDisk> disk_;
    void SetUp() override {
        DaoTest::SetUp();
        mount_ = PathIn("small");
        ASSERT_TRUE(QDir().mkpath(mount_));
    }
    void TearDown() override { disk_.reset(); }
    // A disk of 200 KB on the folder, holding what the folder holds now; false where none can be made.
    bool Mount(testsupport::SmallDisk::Access access = testsupport::SmallDisk::Access::ReadWrite) {
        disk_.emplace(mount_, 200 * 1024, access);
        return disk_->Problem().isEmpty() ||
               testsupport::CannotRun(disk_->Problem().toStdString(), __FILE__, __LINE__);
    }
};

TEST_F(SmallDisk, CompactingOrCopyingOntoAFullDiskIs3026AndLeavesNothing) {
    if (!Mount()) return;
    {
        auto db = Make();
        FillRows(*db, 400, 800);  // about 400 KB: twice the room
        db->Close();
    }
    const QString target = mount_ + QStringLiteral("/Compacted.mdb");
    EXPECT_EQ(ErrorOf([&] { dao::Database::Compact(path_, target, kKey); }), dao::detail::Err::DiskFull);
    EXPECT_EQ(ErrorOf([&] { dao::CopyDatabase(path_, target, kKey); }), dao::detail::Err::DiskFull);
    EXPECT_TRUE(QDir(mount_).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(mount_).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ErrorOf([&] { Reopen()->Close(); }), 0);  // the source is whole
}

TEST_F(SmallDisk, ACopyIsMadeFromAFileOnReadOnlyMedia) {
    {
        auto db = Make(mount_ + QStringLiteral("/Album.mdb"));
        FillRows(*db, 10, 10);
        db->Close();
    }
    if (!Mount(testsupport::SmallDisk::Access::ReadOnly)) return;
    const QString copy = PathIn("Copy.mdb");
    dao::CopyDatabase(mount_ + QStringLiteral("/Album.mdb"), copy, kKey);
    auto db = dao::Database::Open(copy, true, false, kKey);
    EXPECT_EQ(db->OpenRecordset(QStringLiteral("tblThing"))->RecordCount(), 10);
    db->Close();
}

// ---- Walks that meet writes ------------------------------------------------------------------

class WalkTest : public DaoTest {};

TEST_F(WalkTest, AWriteOfAnyCursorEndsTheWalksReadAndTheWalkGoesOnByTheStoredKeys) {
    auto db = Make();
    auto walker = db->OpenRecordset(QStringLiteral("tblThing"));
    auto writer = db->OpenRecordset(QStringLiteral("tblThing"));
    std::vector<int> ids;
    for (int i = 1; i <= 6; ++i) ids.push_back(AddRow(*writer, {{"Ordinal", i * 10}}));
    walker->SetIndex(QStringLiteral("ByOrdinalName"));
    writer->SetIndex(QStringLiteral("ByID"));

    walker->MoveFirst();  // 10
    walker->MoveNext();   // 20
    ASSERT_EQ(walker->Field(QStringLiteral("Ordinal")).toInt(), 20);
    // Another cursor moves the row of 50 before the walker's place and the row of 30 after 60.
    writer->Seek(ids[4]);
    writer->Edit();
    writer->SetField(QStringLiteral("Ordinal"), 15);
    writer->Update();
    EXPECT_TRUE(NoReadOpen(dao::detail::RawHandle(*db))) << "a read stayed open over a write";
    writer->Seek(ids[2]);
    writer->Edit();
    writer->SetField(QStringLiteral("Ordinal"), 70);
    writer->Update();
    std::vector<int> rest;
    for (walker->MoveNext(); !walker->Eof(); walker->MoveNext())
        rest.push_back(walker->Field(QStringLiteral("Ordinal")).toInt());
    EXPECT_EQ(rest, (std::vector<int>{40, 60, 70}));

    // A change made straight on the connection is seen too.
    walker->MoveFirst();  // 10
    walker->MoveNext();   // 15
    ASSERT_EQ(sqlite3_exec(dao::detail::RawHandle(*db), "UPDATE tblThing SET Ordinal = 5 WHERE Ordinal = 40",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    rest.clear();
    for (walker->MoveNext(); !walker->Eof(); walker->MoveNext())
        rest.push_back(walker->Field(QStringLiteral("Ordinal")).toInt());
    EXPECT_EQ(rest, (std::vector<int>{20, 60, 70}));

    // Backwards, with a Seek of the walker in the middle: it goes on from where the Seek left it.
    walker->SetIndex(QStringLiteral("ByOrdinalName"));
    walker->MoveLast();      // 70
    walker->MovePrevious();  // 60
    walker->SetIndex(QStringLiteral("ByID"));
    walker->Seek(ids[1]);  // 20
    walker->SetIndex(QStringLiteral("ByOrdinalName"));
    walker->MovePrevious();
    EXPECT_EQ(walker->Field(QStringLiteral("Ordinal")).toInt(), 15);
    walker->MoveNext();
    EXPECT_EQ(walker->Field(QStringLiteral("Ordinal")).toInt(), 20);

    // A transaction, a definition change and the close all find no read open.
    walker->MoveFirst();
    walker->MoveNext();
    db->BeginTrans();
    EXPECT_TRUE(NoReadOpen(dao::detail::RawHandle(*db)));
    db->Rollback();
    walker->MoveFirst();
    db->AppendField(QStringLiteral("tblThing"), Field("Extra", dao::FieldType::Long));
    walker->MoveNext();
    EXPECT_EQ(walker->Field(QStringLiteral("Ordinal")).toInt(), 10);
    walker->Close();
    writer->Close();
    db->Close();
    EXPECT_EQ(ErrorOf([&] { Reopen()->Close(); }), 0);
}

}  // namespace
