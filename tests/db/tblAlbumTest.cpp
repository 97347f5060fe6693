// The album table against a real database made from the master (which ships album 1).

#include <QTemporaryDir>
#include <functional>
#include <map>
#include <vector>

#include "DbFixture.h"
#include "src/db/AlbumSchema.h"
#include "src/db/tblAlbum.h"

using namespace tblAlbum;

namespace {

db::Cursor& Albums() { return db::CursorOf(QStringLiteral("tblAlbum")); }

// One Get and Put pair, with the column it must reach and a value only the right type keeps.
struct FieldCase {
    const char* member;
    const char* column;
    std::function<QVariant(bool&)> get;
    std::function<void()> putZero;
    std::function<void()> putSample;
    QVariant zero, sample;
};

template <class T>
T Sample(int i) {
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("Text %1").arg(i);
    else if constexpr (std::is_same_v<T, QDateTime>)
        return QDateTime(QDate(2021, 3, 4 + i), QTime(5, 6, 7));
    else if constexpr (std::is_same_v<T, int16_t>)
        return T(1000 + i);
    else
        return T(70000 + i);
}

std::vector<FieldCase> AllFields() {
    std::vector<FieldCase> cases;
    int i = 0;
#define TY_RENAMED_CASE(Table, Member, Field, Type)                                                       \
    {                                                                                                     \
        const Type sample = Sample<Type>(i++);                                                            \
        cases.push_back(                                                                                  \
            {#Member, #Field, [](bool& n) { return QVariant::fromValue(Table##Get##Member(n)); },         \
             [] { Table##Put##Member(db::ZeroValue<Type>()); }, [sample] { Table##Put##Member(sample); }, \
             QVariant::fromValue(db::ZeroValue<Type>()), QVariant::fromValue(sample)});                   \
    }
#define TY_FIELD_CASE(Table, Field, Type) TY_RENAMED_CASE(Table, Field, Field, Type)
    TBLALBUM_FIELDS(TY_FIELD_CASE)
    TBLALBUM_RENAMED_FIELDS(TY_RENAMED_CASE)
#undef TY_FIELD_CASE
#undef TY_RENAMED_CASE
    return cases;
}

class tblAlbumTest : public AlbumDbTest {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        tblAlbumInit(*database);
    }

    // Adds an album row with only its name, as a row of an older version may stand.
    int32_t BareAlbum(const QString& name) { return db::Create(Albums(), {{"Name", dao::Value(name)}}); }

    // The column of the current row as stored, Null as a null QVariant.
    static dao::Value Stored(const char* column) { return Albums().rs().Field(QString::fromLatin1(column)); }

    void ExpectNotFound(const std::function<void()>& body, int32_t id, const QString& member) {
        Globals::Reset();
        modCallStack::ResetCallStack();
        QFile::remove(LogPath());
        const QString log = ExpectReport(body);
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Number = -1\r\n"))) << log.toStdString();
        EXPECT_TRUE(
            log.contains(QStringLiteral("Err.Description = Record with ID = %1 not found.\r\n").arg(id)))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Source = ") + member + QStringLiteral("\r\n")))
            << log.toStdString();
        EXPECT_EQ(modCallStack::At(modCallStack::Depth()), QStringLiteral("tblAlbum.") + member);
    }
};

TEST_F(tblAlbumTest, CreateWritesItsDefaultsAndStaysOnTheNewRow) {
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const int32_t id = tblAlbumCreate(QStringLiteral("Holidays"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_EQ(db::CurrentID(Albums()), id);
    EXPECT_NE(id, 1);

    bool n = true;
    EXPECT_EQ(tblAlbumGetName(n), QStringLiteral("Holidays"));
    EXPECT_FALSE(n);
    n = true;
    EXPECT_EQ(tblAlbumGetNotes(n), QString());
    EXPECT_FALSE(n);  // empty, not Null
    n = true;
    EXPECT_FALSE(tblAlbumGetDefBgTransparent(n));
    EXPECT_FALSE(n);
    for (const auto& get : {tblAlbumGetDefBgRed, tblAlbumGetDefBgGreen, tblAlbumGetDefBgBlue}) {
        n = true;
        EXPECT_EQ(get(n), 255);
        EXPECT_FALSE(n);
    }
    n = true;
    EXPECT_EQ(tblAlbumGetDefPageNumber(n), 1);
    EXPECT_FALSE(n);
    EXPECT_EQ(Stored("DefCaptionStyleID"), dao::Value(-1));

    n = true;
    const QDateTime created = tblAlbumGetWhenCreated(n);
    EXPECT_FALSE(n);
    const QDateTime modified = tblAlbumGetWhenModified(n);
    EXPECT_FALSE(n);
    EXPECT_LE(before, created);
    EXPECT_LE(created, modified);
    EXPECT_LE(modified, after);

    // The options Create leaves alone stand as the table gives them to a new row.
    const std::vector<std::pair<const char*, bool (*)(bool&)>> unassigned = {
        {"PageOfPage", tblAlbumGetPageOfPage},
        {"PrinterDetails", tblAlbumGetPrinterDetails},
        {"AlbumTitle", tblAlbumGetWithAlbumTitle},
        {"PrintDate", tblAlbumGetWithDate},
        {"IsDeleted", tblAlbumGetIsDeleted}};
    for (const auto& [column, get] : unassigned) {
        SCOPED_TRACE(column);
        const dao::Value def =
            AlbumSchema::Field(QStringLiteral("tblAlbum"), QString::fromLatin1(column)).DefaultValue;
        n = def.isNull();
        const bool value = get(n);
        EXPECT_EQ(n, def.isNull());
        EXPECT_EQ(value, !def.isNull() && def.toBool());
    }

    // A Put right after Create writes the new row.
    tblAlbumPutNotes(QStringLiteral("Summer"));
    tblAlbumGoToID(1);
    EXPECT_NE(tblAlbumGetNotes(n), QStringLiteral("Summer"));
    tblAlbumGoToID(id);
    EXPECT_EQ(tblAlbumGetNotes(n), QStringLiteral("Summer"));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblAlbumTest, EveryMemberReadsNullAndStoredZeroApartAndReachesItsColumn) {
    for (const FieldCase& f : AllFields()) {
        SCOPED_TRACE(f.member);
        const int32_t id = BareAlbum(QStringLiteral("Old"));
        // The table's default, where it has one, is not what is tested here: make the field Null.
        Albums().rs().Edit();
        Albums().rs().SetField(QString::fromLatin1(f.column), QVariant());
        Albums().rs().Update();
        bool n = false;
        EXPECT_EQ(f.get(n), f.zero);
        EXPECT_TRUE(n);
        f.putZero();
        n = true;
        EXPECT_EQ(f.get(n), f.zero);
        EXPECT_FALSE(n);
        f.putSample();
        tblAlbumGoToID(1);
        tblAlbumGoToID(id);
        n = true;
        EXPECT_EQ(f.get(n), f.sample);
        EXPECT_FALSE(n);
        EXPECT_FALSE(Stored(f.column).isNull());
    }
}

TEST_F(tblAlbumTest, FindByNameAndByID) {
    const int32_t gone = tblAlbumCreate(QStringLiteral("Old Trips"));
    tblAlbumPutIsDeleted(true);
    const int32_t kept = tblAlbumCreate(QStringLiteral("Garden"));

    struct Case {
        QString name;
        int32_t expected;  // 0: not found
    };
    const Case cases[] = {{QStringLiteral("Garden"), kept},
                          {QStringLiteral("Old Trips"), gone},  // a deleted album is found too
                          {QStringLiteral("garden"), kept},     // names compare without regard to case
                          {QStringLiteral("Gardens"), 0},
                          {QString(), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        tblAlbumGoToID(1);
        EXPECT_EQ(tblAlbumFindByName(c.name), c.expected != 0);
        EXPECT_EQ(Albums().rs().Index(), QStringLiteral("ByName"));
        if (c.expected)
            EXPECT_EQ(db::CurrentID(Albums()), c.expected);
        else
            EXPECT_FALSE(Albums().rs().HasCurrentRow());
    }

    EXPECT_TRUE(tblAlbumFindByID(gone));
    bool n = true;
    EXPECT_EQ(tblAlbumGetName(n), QStringLiteral("Old Trips"));
    EXPECT_EQ(Albums().rs().Index(), QStringLiteral("ByID"));
    EXPECT_FALSE(tblAlbumFindByID(17));
    EXPECT_FALSE(Albums().rs().HasCurrentRow());
    // A miss is never reported.
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_F(tblAlbumTest, GoToIDSeeksOnlyWhenNotOnTheRow) {
    const int32_t id = tblAlbumCreate(QStringLiteral("Second"));
    tblAlbumFindByName(QStringLiteral("Second"));
    const int64_t seeks = Albums().SeekCount;
    tblAlbumGoToID(id);
    EXPECT_EQ(Albums().SeekCount, seeks);
    EXPECT_EQ(Albums().rs().Index(), QStringLiteral("ByID"));

    // After a miss there is no current row: -1 returns quietly and leaves none; a real ID seeks.
    EXPECT_FALSE(tblAlbumFindByName(QStringLiteral("Nobody")));
    tblAlbumGoToID(-1);
    EXPECT_FALSE(Albums().rs().HasCurrentRow());
    EXPECT_FALSE(QFile::exists(LogPath()));
    tblAlbumGoToID(1);
    EXPECT_EQ(Albums().SeekCount, seeks + 2);
    EXPECT_EQ(db::CurrentID(Albums()), 1);

    ExpectNotFound([] { tblAlbumGoToID(17); }, 17, QStringLiteral("tblAlbumGoToID"));
}

TEST_F(tblAlbumTest, FillListShowsAlbumsNotMarkedDeletedInIDOrder) {
    const int32_t zulu = tblAlbumCreate(QStringLiteral("Zulu"));
    tblAlbumPutIsDeleted(false);
    tblAlbumCreate(QStringLiteral("Deleted"));
    tblAlbumPutIsDeleted(true);
    BareAlbum(QStringLiteral("Never marked"));
    Albums().rs().Edit();
    Albums().rs().SetField(QStringLiteral("IsDeleted"), QVariant());
    Albums().rs().Update();
    const int32_t alpha = tblAlbumCreate(QStringLiteral("Alpha"));
    tblAlbumPutIsDeleted(false);

    ui::VectorListSink list;
    list.Items = {{QStringLiteral("stale entry"), 99}};
    tblAlbumFillList(list);
    // In ID order, not by name: the list sorts itself where it wants to.
    const std::vector<std::pair<QString, int32_t>> expected = {
        {QStringLiteral("My Album"), 1}, {QStringLiteral("Zulu"), zulu}, {QStringLiteral("Alpha"), alpha}};
    EXPECT_EQ(list.Items, expected);
    EXPECT_EQ(db::CurrentID(Albums()), 1);
    EXPECT_EQ(Albums().rs().Index(), QStringLiteral("ByID"));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblAlbumTest, FillListOfATableWithoutRowsLeavesTheListEmpty) {
    db::DeleteByID(Albums(), 1, "setup");
    ASSERT_EQ(Albums().rs().RecordCount(), 0);
    ui::VectorListSink list;
    list.Items = {{QStringLiteral("stale entry"), 99}};
    tblAlbumFillList(list);
    EXPECT_TRUE(list.Items.empty());
    EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_F(tblAlbumTest, UpgradeAddsIsDeletedToAnOlderTable) {
    tblAlbumFinit();
    QTemporaryDir dir;
    auto old = dao::Database::Create(dir.path() + QStringLiteral("/Old.mdb"), dao::DatabaseKey());
    dao::TableDef def = AlbumSchema::Table(QStringLiteral("tblAlbum"));
    ASSERT_EQ(def.Fields.back().Name, QStringLiteral("IsDeleted"));
    def.Fields.pop_back();
    old->CreateTable(def);

    // Without rows the fill changes nothing and reports nothing.
    tblAlbumAddFieldIsDeleted(*old);
    tblAlbumInit(*old);
    tblAlbumIsDeletedInit();
    EXPECT_EQ(Albums().rs().RecordCount(), 0);
    tblAlbumFinit();
    old->Close();

    // With rows: they hold Null after the addition and False after the fill.
    auto older = dao::Database::Create(dir.path() + QStringLiteral("/Older.mdb"), dao::DatabaseKey());
    older->CreateTable(def);
    {
        auto rs = older->OpenRecordset(QStringLiteral("tblAlbum"));
        for (const char* name : {"One", "Two", "Three"}) {
            rs->AddNew();
            rs->SetField(QStringLiteral("Name"), QString::fromLatin1(name));
            rs->Update();
        }
        rs->Close();
    }
    tblAlbumAddFieldIsDeleted(*older);
    const dao::TableDef upgraded = older->Definition(QStringLiteral("tblAlbum"));
    EXPECT_EQ(upgraded.Fields.back().Name, QStringLiteral("IsDeleted"));
    EXPECT_EQ(upgraded.Fields.back().Type, dao::FieldType::Boolean);
    EXPECT_EQ(upgraded.Fields.back().DefaultValue, dao::Value(false));

    tblAlbumInit(*older);
    tblAlbumGoToID(2);
    bool n = false;
    tblAlbumGetIsDeleted(n);
    EXPECT_TRUE(n);
    tblAlbumIsDeletedInit();
    EXPECT_EQ(db::CurrentID(Albums()), 1);
    EXPECT_EQ(Albums().rs().Index(), QStringLiteral("ByID"));
    for (int32_t id : {1, 2, 3}) {
        tblAlbumGoToID(id);
        n = true;
        EXPECT_FALSE(tblAlbumGetIsDeleted(n));
        EXPECT_FALSE(n);
    }
    // A new album gets the field's default.
    tblAlbumCreate(QStringLiteral("Four"));
    n = true;
    EXPECT_FALSE(tblAlbumGetIsDeleted(n));
    EXPECT_FALSE(n);
    tblAlbumFinit();
    older->Close();
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblAlbumTest, FinitTracesNormallyAndLeavesTheStackAloneUnderAFatalError) {
    modCallStack::PushCallStack(QStringLiteral("caller"));
    tblAlbumFinit();
    EXPECT_FALSE(Albums().IsOpen());
    EXPECT_EQ(modCallStack::Depth(), 1);

    tblAlbumInit(*database);
    Globals::FatalError = true;
    tblAlbumFinit();
    EXPECT_FALSE(Albums().IsOpen());
    EXPECT_EQ(modCallStack::Depth(), 1);
    EXPECT_EQ(modCallStack::At(1), QStringLiteral("caller"));
    EXPECT_FALSE(QFile::exists(LogPath()));
}

}  // namespace
