// The layer's file access under the engine: reads that come ahead on a file held alone must
// follow every change the connection makes to the file, a damaged page must still be refused,
// and the gathered writes of a copy must leave every page of it as the export wrote it (and a
// page the disk did not keep must still fail the copy).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <optional>

#include "DaoFixture.h"
#include "LeftoverNames.h"
#include "platform/dao/BackupCopy.h"
#include "platform/dao/DaoInternal.h"

using namespace daotest;

namespace {

constexpr int kLength = 700;

// A text of `length` characters that tells the row and the round it was written in.
QString NotesOf(int row, int round, int length) {
    const QString head = QStringLiteral("r%1/%2:").arg(row).arg(round);
    return head + QString(length - head.size(), QLatin1Char(char('a' + (row + round) % 26)));
}

void FillRows(dao::Database& db, int first, int count, int round, int length) {
    auto rs = db.OpenRecordset(QStringLiteral("tblThing"));
    db.BeginTrans();
    for (int i = first; i < first + count; ++i) {
        rs->AddNew();
        rs->SetField(QStringLiteral("Name"), QStringLiteral("row %1").arg(i));
        rs->SetField(QStringLiteral("Ordinal"), i);
        rs->SetField(QStringLiteral("Notes"), NotesOf(i, round, length));
        rs->Update();
    }
    db.CommitTrans();
}

// Every row as (Ordinal, Notes), in the order of the auto-number, walked forwards or backwards.
std::vector<std::pair<int, QString>> Rows(dao::Database& db, bool backwards = false) {
    auto rs = db.OpenRecordset(QStringLiteral("tblThing"));
    rs->SetIndex(QStringLiteral("ByID"));
    std::vector<std::pair<int, QString>> rows;
    if (backwards) {
        for (rs->MoveLast(); !rs->Bof(); rs->MovePrevious())
            rows.emplace_back(rs->Field(QStringLiteral("Ordinal")).toInt(),
                              rs->Field(QStringLiteral("Notes")).toString());
        std::reverse(rows.begin(), rows.end());
    } else {
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            rows.emplace_back(rs->Field(QStringLiteral("Ordinal")).toInt(),
                              rs->Field(QStringLiteral("Notes")).toString());
    }
    return rows;
}

std::vector<std::pair<int, QString>> Expected(const std::vector<std::pair<int, int>>& ordinalAndRound,
                                              int length) {
    std::vector<std::pair<int, QString>> rows;
    for (const auto& [ordinal, round] : ordinalAndRound)
        rows.emplace_back(ordinal, NotesOf(ordinal, round, length));
    return rows;
}

// Zeroes the 1024-byte page `page` (counted from 1) of the file in place.
void ZeroPage(const QString& path, int page) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(page - 1) * 1024));
    f.write(QByteArray(1024, '\0'));
}

class FileAccessTest : public DaoTest {};

// The same rows straight through the engine, on a connection of the layer.
void Exec(dao::Database& db, const char* sql) {
    ASSERT_EQ(sqlite3_exec(dao::detail::RawHandle(db), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
}

void Insert(dao::Database& db, int first, int count, int round) {
    sqlite3* raw = dao::detail::RawHandle(db);
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "INSERT INTO tblThing (Name, Ordinal, Notes) VALUES (?1, ?2, ?3)", -1,
                                 &s, nullptr),
              SQLITE_OK);
    Exec(db, "BEGIN");
    for (int i = first; i < first + count; ++i) {
        const QByteArray name = QStringLiteral("row %1").arg(i).toUtf8();
        const QByteArray notes = NotesOf(i, round, kLength).toUtf8();
        sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, i);
        sqlite3_bind_text(s, 3, notes.constData(), int(notes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    Exec(db, "COMMIT");
}

void Rewrite(dao::Database& db, int round) {
    sqlite3* raw = dao::detail::RawHandle(db);
    std::vector<int> ordinals;
    sqlite3_stmt* s = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT Ordinal FROM tblThing", -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) ordinals.push_back(sqlite3_column_int(s, 0));
    sqlite3_finalize(s);
    ASSERT_EQ(sqlite3_prepare_v2(raw, "UPDATE tblThing SET Notes = ?1 WHERE Ordinal = ?2", -1, &s, nullptr),
              SQLITE_OK);
    Exec(db, "BEGIN");
    for (int ordinal : ordinals) {
        const QByteArray notes = NotesOf(ordinal, round, kLength).toUtf8();
        sqlite3_bind_text(s, 1, notes.constData(), int(notes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(s, 2, ordinal);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    Exec(db, "COMMIT");
}

std::vector<std::pair<int, QString>> Stored(dao::Database& db, bool backwards) {
    sqlite3_stmt* s = nullptr;
    std::vector<std::pair<int, QString>> rows;
    EXPECT_EQ(sqlite3_prepare_v2(dao::detail::RawHandle(db),
                                 backwards ? "SELECT Ordinal, Notes FROM tblThing ORDER BY ID DESC"
                                           : "SELECT Ordinal, Notes FROM tblThing ORDER BY ID",
                                 -1, &s, nullptr),
              SQLITE_OK);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        rows.emplace_back(sqlite3_column_int(s, 0),
                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(dao::detail::RawHandle(db));
    sqlite3_finalize(s);
    if (backwards) std::reverse(rows.begin(), rows.end());
    return rows;
}

// A keyed file that the layer did not make: it keeps its rollback journal, so that the engine
// writes its pages straight into the file at each commit.
void MakeForeignFile(const QString& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    sqlite3_key(db, kKey.constData(), int(kKey.size()));
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TABLE tblThing (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, "
                           "Ordinal INTEGER, Notes TEXT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// A file held alone, its pages read again and again from the file (the engine keeps only a few
// in memory): what it reads after the connection rewrote, shrank and grew the file is what the
// connection wrote, read either way, for an album file (its changes reach the file from its log)
// and for another keyed file (its changes go straight into the file).
TEST_F(FileAccessTest, ReadsThatComeAheadFollowTheFileThroughRewritesShrinkingAndGrowth) {
    for (const bool album : {true, false}) {
        SCOPED_TRACE(album ? "album file" : "file with a rollback journal");
        dao::RemoveDatabaseFiles(path_);
        if (album)
            Make()->Close();
        else
            MakeForeignFile(path_);
        auto db = Reopen();
        Exec(*db, "PRAGMA cache_size=4");
        auto settle = [&] {
            // Through the engine's own call, which passes no pragma to the file.
            if (album) {
                ASSERT_EQ(sqlite3_wal_checkpoint_v2(dao::detail::RawHandle(*db), "main",
                                                    SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr),
                          SQLITE_OK);
            }
        };
        Insert(*db, 0, 400, 0);
        settle();
        std::vector<std::pair<int, int>> want;
        for (int i = 0; i < 400; ++i) want.emplace_back(i, 0);
        ASSERT_EQ(Stored(*db, false), Expected(want, kLength));
        ASSERT_EQ(Stored(*db, true), Expected(want, kLength));

        // Rewritten in place, after reads that left the last pages in memory.
        Rewrite(*db, 1);
        settle();
        for (auto& row : want) row.second = 1;
        EXPECT_EQ(Stored(*db, true), Expected(want, kLength));
        EXPECT_EQ(Stored(*db, false), Expected(want, kLength));

        // Shrunk: most rows go and the file is rebuilt smaller; then grown again over the bytes
        // that were cut off.
        const qint64 before = QFileInfo(path_).size();
        Exec(*db, "DELETE FROM tblThing WHERE Ordinal >= 40");
        Exec(*db, "VACUUM");
        settle();
        ASSERT_LT(QFileInfo(path_).size(), before / 4);
        want.resize(40);
        EXPECT_EQ(Stored(*db, false), Expected(want, kLength));
        Insert(*db, 1000, 300, 2);
        settle();
        for (int i = 1000; i < 1300; ++i) want.emplace_back(i, 2);
        EXPECT_EQ(Stored(*db, true), Expected(want, kLength));
        EXPECT_EQ(Stored(*db, false), Expected(want, kLength));
        EXPECT_TRUE(db->QuickCheck());
        db->Close();

        // And the file as it was left opens anew with every row.
        auto again = Reopen(true);
        EXPECT_EQ(Stored(*again, false), Expected(want, kLength));
        again->Close();
    }
}

// A page the disk gave back damaged is refused however the reads reach it: a walk either way,
// and the check of every page.
TEST_F(FileAccessTest, ADamagedPageIsRefusedWhenReadsComeAhead) {
    {
        auto db = Make();
        FillRows(*db, 0, 400, 0, kLength);
        db->Close();
    }
    const QByteArray whole = ReadAll(path_);
    ASSERT_GT(whole.size(), 300 * 1024);
    struct Case {
        const char* what;
        int page;
        std::function<void(dao::Database&)> read;
    };
    const Case cases[] = {
        {"walk forwards", 200, [](dao::Database& db) { Rows(db); }},
        {"walk backwards", 200, [](dao::Database& db) { Rows(db, true); }},
        {"walk forwards, last page", int(whole.size() / 1024), [](dao::Database& db) { Rows(db); }},
        {"page check", 150,
         [](dao::Database& db) {
             if (!db.QuickCheck()) throw ProgramError(ErrNo::NotADatabase, QString());
         }},
    };
    for (const Case& c : cases) {
        {
            QFile f(path_);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(whole);
        }
        ZeroPage(path_, c.page);
        const int32_t error = ErrorOf([&] {
            auto db = Reopen(true);
            ASSERT_EQ(
                sqlite3_exec(dao::detail::RawHandle(*db), "PRAGMA cache_size=4", nullptr, nullptr, nullptr),
                SQLITE_OK);
            c.read(*db);
        });
        EXPECT_EQ(error, ErrNo::NotADatabase) << c.what;
    }
}

enum class CopyKind { Compact, Copy, ExportOnlyCopy };

void MakeCopy(CopyKind how, const QString& from, const QString& to) {
    switch (how) {
        case CopyKind::Compact:
            dao::Database::Compact(from, to, kKey);
            break;
        case CopyKind::Copy:
            dao::CopyDatabase(from, to, kKey);
            break;
        case CopyKind::ExportOnlyCopy:
            dao::CopyDatabase(from, to, kKey, dao::CopyCheck::Export);
            break;
    }
}

class CopyPagesTest : public DaoTest {
protected:
    void TearDown() override { dao::detail::SetAfterExport({}); }
};

// A copy of many pages (far more than one batch of writes, written by the engine in and out of
// order as its memory fills) holds every row with every byte, and opens with the key alone.
TEST_F(CopyPagesTest, ACopyOfManyPagesHoldsEveryRowWhole) {
    {
        auto db = Make();
        FillRows(*db, 0, 1500, 0, kLength);
        // Holes left by deleted rows are closed up in the copy.
        ASSERT_EQ(sqlite3_exec(dao::detail::RawHandle(*db), "DELETE FROM tblThing WHERE Ordinal % 3 = 1",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        db->Close();
    }
    ASSERT_GT(QFileInfo(path_).size(), 1500 * 1024);
    std::vector<std::pair<int, int>> want;
    for (int i = 0; i < 1500; ++i)
        if (i % 3 != 1) want.emplace_back(i, 0);
    for (CopyKind how : {CopyKind::Compact, CopyKind::Copy, CopyKind::ExportOnlyCopy}) {
        const QString copy = PathIn("Copy.mdb");
        MakeCopy(how, path_, copy);
        dao::detail::ForgetDerivedKeys();
        auto db = dao::Database::Open(copy, true, true, kKey);
        EXPECT_EQ(Rows(*db), Expected(want, kLength)) << int(how);
        EXPECT_TRUE(db->QuickCheck()) << int(how);
        db->Close();
        // The engine by itself opens the copy with the passphrase, as any program of the engine
        // would: the key the layer gave the copy is the one the engine derives for its salt.
        sqlite3* plain = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(copy).constData(), &plain, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_key(plain, kKey.constData(), int(kKey.size()));
        // The schema names the layer's collation; any order serves a count.
        sqlite3_create_collation(plain, "UNICODE_NOCASE", SQLITE_UTF8, nullptr,
                                 [](void*, int n1, const void* a, int n2, const void* b) {
                                     const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                     return c != 0 ? c : n1 - n2;
                                 });
        sqlite3_stmt* count = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(plain, "SELECT count(*), sum(length(Notes)) FROM tblThing", -1, &count,
                                     nullptr),
                  SQLITE_OK)
            << int(how) << ": " << sqlite3_errmsg(plain);
        EXPECT_EQ(sqlite3_step(count), SQLITE_ROW) << int(how) << ": " << sqlite3_errmsg(plain);
        EXPECT_EQ(sqlite3_column_int64(count, 0), int64_t(want.size())) << int(how);
        EXPECT_EQ(sqlite3_column_int64(count, 1), int64_t(want.size()) * kLength) << int(how);
        sqlite3_finalize(count);
        sqlite3_close(plain);
        EXPECT_LT(QFileInfo(copy).size(), QFileInfo(path_).size()) << int(how);
        dao::RemoveDatabaseFiles(copy);
    }
}

// While a new file's writes are gathered, the engine reads back pages it wrote a moment ago
// (its memory holds only a few): every read finds them as written, and they all reach the file.
TEST_F(CopyPagesTest, GatheredWritesAreThereForEveryReadAndReachTheFile) {
    const QByteArray native = QFile::encodeName(PathIn("New.mdb"));
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    std::optional<dao::detail::BatchWritesOf> batch(std::in_place, fd);
    ::close(fd);
    auto check = [](sqlite3* db) {
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT count(*), sum(length(v)) FROM t", -1, &s, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW) << sqlite3_errmsg(db);
        EXPECT_EQ(sqlite3_column_int(s, 0), 3000);
        EXPECT_EQ(sqlite3_column_int(s, 1), 3000 * 300);
        sqlite3_finalize(s);
        ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "ok");
        sqlite3_finalize(s);
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, dao::detail::VfsName()),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA cache_size=2; CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT); "
                           "CREATE INDEX t_v ON t (v); BEGIN",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t (v) VALUES (?1)", -1, &insert, nullptr), SQLITE_OK);
    for (int i = 0; i < 3000; ++i) {
        // Keys out of order, so that the index's pages are taken up again and again.
        const QByteArray v = QByteArray::number((i * 7919) % 3001).rightJustified(300, 'x');
        sqlite3_bind_text(insert, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    check(db);
    sqlite3_close(db);
    batch.reset();

    ASSERT_EQ(sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    check(db);
    sqlite3_close(db);
}

// A page of the new file that does not read back as the export wrote it fails the compaction and
// the checked copy, and no file is left under the new name; the source stays as it was.
TEST_F(CopyPagesTest, APageOfTheCopyThatDidNotKeepFailsTheCopy) {
    {
        auto db = Make();
        FillRows(*db, 0, 600, 0, kLength);
        db->Close();
    }
    const QByteArray source = ReadAll(path_);
    struct Case {
        const char* what;
        std::function<int(const QString&)> page;  // of the copy, from its size
    };
    const Case cases[] = {
        {"the first page", [](const QString&) { return 1; }},
        {"a page in the middle", [](const QString& f) { return int(QFileInfo(f).size() / 2048); }},
        {"the last page", [](const QString& f) { return int(QFileInfo(f).size() / 1024); }},
    };
    for (CopyKind how : {CopyKind::Compact, CopyKind::Copy}) {
        for (const Case& c : cases) {
            dao::detail::SetAfterExport([&](const QString& file) { ZeroPage(file, c.page(file)); });
            const QString copy = PathIn("Copy.mdb");
            EXPECT_EQ(ErrorOf([&] { MakeCopy(how, path_, copy); }), ErrNo::NotADatabase)
                << c.what << " " << int(how);
            EXPECT_FALSE(QFileInfo::exists(copy)) << c.what;
            EXPECT_EQ(testsupport::MarkedNamesIn(dir_.path()), QStringList()) << c.what;
            EXPECT_EQ(ReadAll(path_), source) << c.what;
        }
    }
    // Left alone, the same copies are made.
    dao::detail::SetAfterExport({});
    MakeCopy(CopyKind::Compact, path_, PathIn("Copy.mdb"));
    auto db = dao::Database::Open(PathIn("Copy.mdb"), true, true, kKey);
    EXPECT_EQ(Rows(*db).size(), 600u);
}

}  // namespace
