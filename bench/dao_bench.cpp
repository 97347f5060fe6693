// Speed of the data-access layer on a keyed file on disk: one write-through update of a single
// field (Edit, SetField, Update on the current row), a Seek by ID, a field read, and the Seek
// plus update that a row object's Put makes when it has to reposition.

#include "platform/dao/Dao.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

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
        dao::IndexDef byClip{QStringLiteral("ByPageElementID"), {QStringLiteral("PageElementID")}, false, false, false};
        Db = dao::Database::Create(Dir.filePath(QStringLiteral("Bench.mdb")), dao::DatabaseKey());
        Db->CreateTable({QStringLiteral("tblImageClip"),
                         {id, field("PageElementID", FieldType::Long), field("SourceImageID", FieldType::Long),
                          field("CropTop", FieldType::Long), field("CropLeft", FieldType::Long),
                          field("RenderTop", FieldType::Double), field("RenderLeft", FieldType::Double),
                          field("RenderWidth", FieldType::Double), field("Rotate", FieldType::Long),
                          field("FlipH", FieldType::Boolean), field("MakeGray", FieldType::Boolean),
                          field("Notes", FieldType::Text, 255)},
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
BENCHMARK(BM_WalkIndex)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
