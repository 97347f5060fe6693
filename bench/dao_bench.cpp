// Speed of the data-access layer on a keyed file on disk: one write-through update of a single
// field (Edit, SetField, Update on the current row), a Seek by ID, a field read, the Seek
// plus update that a row object's Put makes when it has to reposition, and a walk of the table.
// Beside them (BM_Raw*), the same operations made straight through SQLCipher's C API on a copy
// of the file opened the same way: the anchors that bench/dao/run compares with.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/dao/Dao.h"

namespace {

constexpr int kRows = 5000;

struct Fixture {
    QTemporaryDir Dir{QStringLiteral("/tmp/dao_bench-XXXXXX")};
    std::unique_ptr<dao::Database> Db;
    std::unique_ptr<dao::Recordset> Rs;

    Fixture() {
        using dao::FieldType;
        auto field = [](const char* name, FieldType type, int32_t size = 0) {
            dao::FieldDef f;
            f.Name = QString::fromLatin1(name);
            f.Type = type;
            f.Size = size;
            return f;
        };
        dao::FieldDef id = field("ID", FieldType::Long);
        id.AutoIncrement = true;
        dao::IndexDef byID{QStringLiteral("ByID"), {QStringLiteral("ID")}, true, true, false};
        dao::IndexDef byClip{
            QStringLiteral("ByPageElementID"), {QStringLiteral("PageElementID")}, false, false, false};
        Db = dao::Database::Create(Dir.filePath(QStringLiteral("Bench.mdb")), dao::DatabaseKey());
        Db->CreateTable({QStringLiteral("tblImageClip"),
                         {id, field("PageElementID", FieldType::Long),
                          field("SourceImageID", FieldType::Long), field("CropTop", FieldType::Long),
                          field("CropLeft", FieldType::Long), field("RenderTop", FieldType::Double),
                          field("RenderLeft", FieldType::Double), field("RenderWidth", FieldType::Double),
                          field("Rotate", FieldType::Long), field("FlipH", FieldType::Boolean),
                          field("MakeGray", FieldType::Boolean), field("Notes", FieldType::Text, 255)},
                         {byID, byClip}});
        Rs = Db->OpenRecordset(QStringLiteral("tblImageClip"));
        Db->BeginTrans();
        for (int i = 0; i < kRows; ++i) {
            Rs->AddNew();
            Rs->SetField(QStringLiteral("PageElementID"), i);
            Rs->SetField(QStringLiteral("SourceImageID"), i % 97);
            Rs->SetField(QStringLiteral("RenderTop"), i * 1.5);
            Rs->SetField(QStringLiteral("RenderLeft"), 144.0);
            Rs->SetField(QStringLiteral("RenderWidth"), 2880.0);
            Rs->SetField(QStringLiteral("FlipH"), false);
            Rs->SetField(QStringLiteral("Notes"), QStringLiteral("picture %1").arg(i));
            Rs->Update();
        }
        Db->CommitTrans();
        Rs->SetIndex(QStringLiteral("ByID"));
        Rs->Seek(kRows / 2);
    }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// The same table on a file of its own, opened straight through the C API with the settings the
// layer uses for an exclusive open (key, exclusive locking, write-ahead log, normal sync).
struct RawFixture {
    sqlite3* Db = nullptr;
    sqlite3_stmt* Update = nullptr;
    sqlite3_stmt* Seek = nullptr;
    sqlite3_stmt* Read = nullptr;
    sqlite3_stmt* Walk = nullptr;

    RawFixture() {
        const QString path = F().Dir.filePath(QStringLiteral("Raw.mdb"));
        F().Db->Close();
        QFile::copy(F().Dir.filePath(QStringLiteral("Bench.mdb")), path);
        // The layer's fixture reopens its own file as before.
        F().Db = dao::Database::Open(F().Dir.filePath(QStringLiteral("Bench.mdb")), true, false,
                                     dao::DatabaseKey());
        F().Rs = F().Db->OpenRecordset(QStringLiteral("tblImageClip"));
        F().Rs->SetIndex(QStringLiteral("ByID"));
        F().Rs->Seek(kRows / 2);

        const QByteArray native = QFile::encodeName(path);
        sqlite3_open_v2(native.constData(), &Db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX, nullptr);
        const QByteArray key = dao::DatabaseKey();
        sqlite3_key(Db, key.constData(), int(key.size()));
        sqlite3_exec(Db,
                     "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT; PRAGMA journal_mode=WAL; "
                     "PRAGMA synchronous=NORMAL",
                     nullptr, nullptr, nullptr);
        auto prepare = [&](const char* sql) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(Db, sql, -1, &s, nullptr) != SQLITE_OK) std::abort();
            return s;
        };
        Update = prepare("UPDATE tblImageClip SET RenderTop = ?1 WHERE rowid = ?2");
        Seek = prepare("SELECT rowid FROM tblImageClip WHERE rowid = ?1");
        Read = prepare("SELECT RenderWidth FROM tblImageClip WHERE rowid = ?1");
        Walk = prepare("SELECT rowid, PageElementID FROM tblImageClip ORDER BY PageElementID, rowid");
    }
};

RawFixture& R() {
    static RawFixture r;
    return r;
}

// The next ID of a fixed walk over all rows that jumps around the file.
int NextID(int& state) {
    state = int((int64_t(state) * 7919 + 13) % kRows);
    return state + 1;
}

void BM_UpdateOneField(benchmark::State& state) {
    dao::Recordset& rs = *F().Rs;
    rs.SetIndex(QStringLiteral("ByID"));
    rs.Seek(kRows / 2);
    const QString name = QStringLiteral("RenderTop");
    double v = 0;
    for (auto _ : state) {
        rs.Edit();
        rs.SetField(name, v += 1.0);
        rs.Update();
    }
}
BENCHMARK(BM_UpdateOneField)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_SeekByID(benchmark::State& state) {
    dao::Recordset& rs = *F().Rs;
    rs.SetIndex(QStringLiteral("ByID"));
    int walk = 1;
    for (auto _ : state) {
        rs.Seek(NextID(walk));
        benchmark::DoNotOptimize(rs.NoMatch());
    }
}
BENCHMARK(BM_SeekByID)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ReadOneField(benchmark::State& state) {
    dao::Recordset& rs = *F().Rs;
    rs.SetIndex(QStringLiteral("ByID"));
    rs.Seek(kRows / 3);
    const QString name = QStringLiteral("RenderWidth");
    for (auto _ : state) benchmark::DoNotOptimize(rs.Field(name));
}
BENCHMARK(BM_ReadOneField)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_SeekAndUpdate(benchmark::State& state) {
    dao::Recordset& rs = *F().Rs;
    rs.SetIndex(QStringLiteral("ByID"));
    const QString name = QStringLiteral("Rotate");
    int walk = 7;
    for (auto _ : state) {
        rs.Seek(NextID(walk));
        rs.Edit();
        rs.SetField(name, walk % 360);
        rs.Update();
    }
}
BENCHMARK(BM_SeekAndUpdate)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_SeekByIndexedKey(benchmark::State& state) {
    dao::Recordset& rs = *F().Rs;
    rs.SetIndex(QStringLiteral("ByPageElementID"));
    int walk = 3;
    for (auto _ : state) {
        rs.Seek(NextID(walk) - 1);
        benchmark::DoNotOptimize(rs.NoMatch());
    }
}
BENCHMARK(BM_SeekByIndexedKey)->Repetitions(7)->ReportAggregatesOnly(true);

// A whole walk of the table in the order of a one-field index (the list fillers' pattern).
void BM_WalkIndex(benchmark::State& state) {
    dao::Recordset& rs = *F().Rs;
    rs.SetIndex(QStringLiteral("ByPageElementID"));
    for (auto _ : state) {
        int rows = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) ++rows;
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WalkIndex)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_RawUpdateOneField(benchmark::State& state) {
    sqlite3_stmt* s = R().Update;
    double v = 0;
    for (auto _ : state) {
        sqlite3_bind_double(s, 1, v += 1.0);
        sqlite3_bind_int64(s, 2, kRows / 2);
        if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError("update failed");
        sqlite3_reset(s);
    }
}
BENCHMARK(BM_RawUpdateOneField)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_RawSeekByID(benchmark::State& state) {
    sqlite3_stmt* s = R().Seek;
    int walk = 1;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, NextID(walk));
        benchmark::DoNotOptimize(sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0);
        sqlite3_reset(s);
    }
}
BENCHMARK(BM_RawSeekByID)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_RawReadOneField(benchmark::State& state) {
    sqlite3_stmt* s = R().Read;
    for (auto _ : state) {
        sqlite3_bind_int64(s, 1, kRows / 3);
        benchmark::DoNotOptimize(sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_double(s, 0) : 0.0);
        sqlite3_reset(s);
    }
}
BENCHMARK(BM_RawReadOneField)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_RawWalkIndex(benchmark::State& state) {
    sqlite3_stmt* s = R().Walk;
    for (auto _ : state) {
        int rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
            ++rows;
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RawWalkIndex)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Compacting a database of about 40 MB: the layer's Compact (export into a new keyed file,
// row counts and page check of the copy), beside the engine's own export run through the
// sqlcipher shell on the same file (the key goes to the shell on its standard input). Both write
// and flush 40 MB, and a flush on a virtual machine's disk can take twice as long one time as the
// next: each side runs seven times, interleaved with the other's, and their medians are compared.
constexpr int kBigRows = 40000;

struct BigFixture {
    QString Source;
    // Made straight through the C API with plain SQL, so that the shell can read every table.
    BigFixture() {
        Source = F().Dir.filePath(QStringLiteral("Big.mdb"));
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(Source).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const QByteArray key = dao::DatabaseKey();
        sqlite3_key(db, key.constData(), int(key.size()));
        sqlite3_exec(db, "CREATE TABLE tblBig (ID INTEGER PRIMARY KEY AUTOINCREMENT, Notes TEXT); BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tblBig (Notes) VALUES (?1)", -1, &insert, nullptr);
        for (int i = 0; i < kBigRows; ++i) {
            const QByteArray notes(1000, char('a' + i % 26));
            sqlite3_bind_text(insert, 1, notes.constData(), int(notes.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

BigFixture& B() {
    static BigFixture b;
    return b;
}

void BM_Compact40MB(benchmark::State& state) {
    const QString target = F().Dir.filePath(QStringLiteral("Compacted.mdb"));
    for (auto _ : state) {
        dao::RemoveDatabaseFiles(target);
        dao::Database::Compact(B().Source, target, dao::DatabaseKey());
    }
    state.counters["MB"] = double(QFile(B().Source).size()) / 1e6;
    dao::RemoveDatabaseFiles(target);
}
BENCHMARK(BM_Compact40MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

void BM_ShellExport40MB(benchmark::State& state) {
    const QString target = F().Dir.filePath(QStringLiteral("Exported.mdb"));
    for (auto _ : state) {
        dao::RemoveDatabaseFiles(target);
        const QByteArray key = dao::DatabaseKey();
        const QByteArray script = "PRAGMA key = '" + key + "';\nATTACH DATABASE '" +
                                  QFile::encodeName(target) + "' AS exported KEY '" + key +
                                  "';\nSELECT sqlcipher_export('exported');\nDETACH DATABASE exported;\n";
        FILE* shell =
            ::popen(("sqlcipher '" + QFile::encodeName(B().Source) + "' >/dev/null").constData(), "w");
        if (!shell) std::abort();
        std::fwrite(script.constData(), 1, size_t(script.size()), shell);
        if (::pclose(shell) != 0) state.SkipWithError("the sqlcipher shell failed");
    }
    dao::RemoveDatabaseFiles(target);
}
BENCHMARK(BM_ShellExport40MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
