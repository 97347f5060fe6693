// The album table against a real database made from the master (which ships album 1).

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "DbFixture.h"
#include "src/db/AlbumSchema.h"
#include "src/db/tblAlbum.h"

using namespace tblAlbum;

namespace {

db::Cursor& Albums() { return db::CursorOf(QStringLiteral("tblAlbum")); }

// A list that sorts its entries by name, as the album panel's list does: an entry's place is not
// the order in which it was added, so only the index that AddItem gives reaches its item data.
class SortedList : public ui::ListSink {
public:
    std::vector<std::pair<QString, int32_t>> Items;
    void Clear() override { Items.clear(); }
    int AddItem(const QString& text) override {
        const auto at =
            std::find_if(Items.begin(), Items.end(), [&](const auto& e) { return text < e.first; });
        const auto entry = Items.insert(at, std::pair<QString, int32_t>(text, 0));
        return int(entry - Items.begin());
    }
    void SetItemData(int index, int32_t data) override { Items.at(size_t(index)).second = data; }
};

std::vector<FieldCase> AllFields() {
    std::vector<FieldCase> cases;
    TBLALBUM_FIELDS(TY_TEST_FIELD_CASE)
    TBLALBUM_RENAMED_FIELDS(TY_TEST_RENAMED_FIELD_CASE)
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
};

TEST_F(tblAlbumTest, CreateWritesItsDefaultsAndStaysOnTheNewRow) {
    ASSERT_TRUE(tblAlbumFindByName(QStringLiteral("My Album")));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const int32_t id = tblAlbumCreate(QStringLiteral("Holidays"));
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    EXPECT_EQ(db::CurrentID(Albums()), id);
    EXPECT_EQ(Albums().rs().Index(), QStringLiteral("ByName"));  // Create chooses no index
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

TEST_F(tblAlbumTest, EveryMemberReadsNullAndStoredZeroApartReachesItsColumnAndTracesItsName) {
    for (const FieldCase& f : AllFields()) {
        SCOPED_TRACE(f.member);
        const int32_t id = BareAlbum(QStringLiteral("Old"));
        // The table's default, where it has one, is not what is tested here: make the field Null.
        SetNull(Albums(), f.column);
        bool n = false;
        EXPECT_EQ(f.get(n), f.zero);
        EXPECT_TRUE(n);
        ExpectZeroAndSampleRoundTrip(f, [&] {
            tblAlbumGoToID(1);
            tblAlbumGoToID(id);
        });
        EXPECT_FALSE(Stored(f.column).isNull());

        // Without a current row each member reports under its own trace name.
        const QString name = QString::fromLatin1(f.member);
        EXPECT_FALSE(tblAlbumFindByName(QStringLiteral("Nobody")));
        ExpectReported([&] { f.get(n); }, ErrNo::NoCurrentRecord, {}, {},
                       QStringLiteral("tblAlbum.tblAlbumGet") + name);
        ExpectReported(f.putSample, ErrNo::NoCurrentRecord, {}, {},
                       QStringLiteral("tblAlbum.tblAlbumPut") + name);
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

    // In a list that sorts itself every entry still carries its own album's ID.
    SortedList sorted;
    tblAlbumFindByName(QStringLiteral("Zulu"));  // the walk starts from the first row whatever the index
    tblAlbumFillList(sorted);
    const std::vector<std::pair<QString, int32_t>> byName = {
        {QStringLiteral("Alpha"), alpha}, {QStringLiteral("My Album"), 1}, {QStringLiteral("Zulu"), zulu}};
    EXPECT_EQ(sorted.Items, byName);
    EXPECT_EQ(db::CurrentID(Albums()), 1);
    EXPECT_EQ(Albums().rs().Index(), QStringLiteral("ByID"));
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
    const QString table = QStringLiteral("tblAlbum"), field = QStringLiteral("IsDeleted");

    // Without rows the fill changes nothing and reports nothing.
    auto old = OlderDatabase(QStringLiteral("Old.mdb"), table, field);
    tblAlbumAddFieldIsDeleted(*old);
    tblAlbumInit(*old);
    tblAlbumIsDeletedInit();
    EXPECT_EQ(Albums().rs().RecordCount(), 0);
    tblAlbumFinit();
    old->Close();

    // With rows: they hold Null after the addition and False after the fill.
    std::vector<RowValues> rows;
    for (const char* name : {"Zeta", "Alpha", "Mid"})
        rows.push_back({{QStringLiteral("Name"), QString::fromLatin1(name)}});
    auto older = OlderDatabase(QStringLiteral("Older.mdb"), table, field, rows);
    tblAlbumAddFieldIsDeleted(*older);
    ExpectAppendedField(*older, table, field, dao::FieldType::Boolean, dao::Value(false));

    tblAlbumInit(*older);
    tblAlbumGoToID(2);
    bool n = false;
    tblAlbumGetIsDeleted(n);
    EXPECT_TRUE(n);
    EXPECT_TRUE(tblAlbumFindByName(QStringLiteral("Mid")));  // another index chosen, on another row
    tblAlbumIsDeletedInit();
    EXPECT_EQ(db::CurrentID(Albums()), 1);  // the first by ID, not "Alpha", the first by name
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

}  // namespace
