// The frame table against a real database made from the master, and its creation in an
// older database that lacks it.

#include <QTemporaryDir>
#include <functional>
#include <iterator>
#include <vector>

#include "DbFixture.h"
#include "src/db/AlbumSchema.h"
#include "src/db/tblImageFrame.h"

using namespace tblImageFrame;

namespace {

// Runs the frame module's functions on one shared cursor, which is looked up by table name. The
// fixture opens the module on the test's database before each test; from then on Create, Duplicate
// and the finds place the cursor, and the gets and puts act on the row it stands on, so the order
// of calls matters. CurrentMatting reads that row whole for comparison with one expected Matting,
// and ClipMatting supplies the values that Duplicate copies.
db::Cursor& Frames() { return db::CursorOf(QStringLiteral("tblImageFrame")); }

// A picture clip as the frame table sees it when it copies the matting.
struct ClipMatting : db::FrameSource {
    // The virtual overrides keep this struct from being an aggregate, so the brace lists in the
    // tests need this constructor. Its defaults make ClipMatting{} a zero matting for cases where
    // only the clip ID matters.
    ClipMatting(int32_t r = 0, int32_t g = 0, int32_t b = 0, double t = 0)
        : red(r), green(g), blue(b), thickness(t) {}
    int32_t red, green, blue;
    double thickness;
    int32_t FrameRed() const override { return red; }
    int32_t FrameGreen() const override { return green; }
    int32_t FrameBlue() const override { return blue; }
    double FrameThickness() const override { return thickness; }
};

// The defaulted comparison lets one EXPECT_EQ check a whole row. Thickness is compared exactly,
// which works because the values used, such as 7.5 and 28.5, have exact binary forms.
struct Matting {
    int32_t clip;
    int16_t red, green, blue;
    double thickness;
    bool operator==(const Matting&) const = default;
};

// The four matting values and the clip of the current row, each with its null flag False.
Matting CurrentMatting() {
    // Each flag starts True so that a get which never touches its flag fails the check, and each
    // get has its own flag so that a later one cannot hide an earlier Null.
    bool n1 = true, n2 = true, n3 = true, n4 = true, n5 = true;
    // Brace initialisation refuses narrowing, so a colour get returning more than 16 bits would
    // not compile here.
    Matting m{tblImageFrameGetImageClipID(n1), tblImageFrameGetRed(n2), tblImageFrameGetGreen(n3),
              tblImageFrameGetBlue(n4), tblImageFrameGetThickness(n5)};
    // An ASSERT cannot stand here, because it returns without a value and this function must
    // return one.
    EXPECT_FALSE(n1 || n2 || n3 || n4 || n5);
    return m;
}

class tblImageFrameTest : public AlbumDbTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because the module is opened on the database it provides.
        AlbumDbTest::SetUp();
        tblImageFrameInit(*database);
    }
};

TEST_F(tblImageFrameTest, CreateTableMakesTheEmptyTableOfAnOlderDatabase) {
    QTemporaryDir dir;
    auto old = dao::Database::Create(dir.path() + QStringLiteral("/Old.mdb"), dao::DatabaseKey());
    tblImageFrameCreateTable(*old);
    EXPECT_EQ(modCallStack::Depth(), 0);

    const dao::TableDef def = old->Definition(QStringLiteral("tblImageFrame"));
    struct FieldRow {
        const char* name;
        dao::FieldType type;
        bool autoNumber;
    };
    const FieldRow fields[] = {
        {"ID", dao::FieldType::Long, true},       {"ImageClipID", dao::FieldType::Long, false},
        {"Red", dao::FieldType::Integer, false},  {"Green", dao::FieldType::Integer, false},
        {"Blue", dao::FieldType::Integer, false}, {"Thickness", dao::FieldType::Double, false}};
    // Fatal on a mismatch, because the loop indexes both lists by position and would run past the
    // end of a shorter one.
    ASSERT_EQ(def.Fields.size(), std::size(fields));
    for (size_t i = 0; i < std::size(fields); ++i) {
        SCOPED_TRACE(fields[i].name);
        EXPECT_EQ(def.Fields[i].Name, QString::fromLatin1(fields[i].name));
        EXPECT_EQ(def.Fields[i].Type, fields[i].type);
        EXPECT_EQ(def.Fields[i].AutoIncrement, fields[i].autoNumber);
        EXPECT_TRUE(def.Fields[i].DefaultValue.isNull());
    }
    ASSERT_EQ(def.Indexes.size(), 2u);
    for (const dao::IndexDef& index : def.Indexes) {
        SCOPED_TRACE(index.Name.toStdString());
        // The two indexes may come in either order, so the expected field and primary flag follow
        // from the name: ByID covers ID and is primary, the other covers ImageClipID and is not.
        const bool byID = index.Name == QStringLiteral("ByID");
        EXPECT_TRUE(byID || index.Name == QStringLiteral("ByImageClipID"));
        EXPECT_EQ(index.Fields, QStringList{byID ? QStringLiteral("ID") : QStringLiteral("ImageClipID")});
        EXPECT_EQ(index.Primary, byID);
        // Uniqueness on ImageClipID is what limits a clip to one frame.
        EXPECT_TRUE(index.Unique);
        EXPECT_FALSE(index.IgnoreNulls);
    }

    // Empty, and the module works on it: fresh IDs and one frame per clip.
    tblImageFrameInit(*old);
    // Init has moved the shared cursor to the older database, so this counts the new table's rows
    // and not those of the fixture's database.
    EXPECT_EQ(Frames().rs().RecordCount(), 0);
    tblImageFrameCreate(3);
    bool n = true;
    const int32_t first = tblImageFrameGetID(n);
    tblImageFrameCreate(4);
    EXPECT_NE(tblImageFrameGetID(n), first);
    EXPECT_TRUE(tblImageFrameFindByImageClipID(3));
    EXPECT_EQ(tblImageFrameGetID(n), first);
    ExpectReported([] { tblImageFrameCreate(3); }, {}, {}, {},
                   QStringLiteral("tblImageFrame.tblImageFrameCreate"));
    db::Finit(Frames(), QStringLiteral("test"));
    old->Close();

    // The table is what the schema description says, so an upgraded database matches a new one.
    const dao::TableDef described = AlbumSchema::Table(QStringLiteral("tblImageFrame"));
    ASSERT_EQ(described.Fields.size(), def.Fields.size());
    for (size_t i = 0; i < def.Fields.size(); ++i) EXPECT_EQ(described.Fields[i].Name, def.Fields[i].Name);
}

TEST_F(tblImageFrameTest, CreateTableWhereTheTableExistsIsReported) {
    // The fixture's database already holds the table, so creating it again must fail and be
    // reported under the function's own name.
    ExpectReported([&] { tblImageFrameCreateTable(*database); }, {}, {}, {},
                   QStringLiteral("tblImageFrame.tblImageFrameCreateTable"));
}

TEST_F(tblImageFrameTest, FirstLoadCreatesTheGreyFrameAndTheSecondFindsIt) {
    tblImageFrameCreate(8);  // another clip's frame, so the new row is not the only one
    EXPECT_FALSE(tblImageFrameFindByImageClipID(12));
    tblImageFrameCreate(12);
    bool n = true;
    const int32_t id = tblImageFrameGetID(n);
    EXPECT_FALSE(n);
    // A new frame starts with 128 in each colour component and thickness 0.
    EXPECT_EQ(CurrentMatting(), (Matting{12, 128, 128, 128, 0.0}));

    // Steps off to the frame of clip 8, made just before and so numbered one lower; otherwise the
    // find could succeed without moving the cursor.
    tblImageFrameGoToID(id - 1);
    EXPECT_TRUE(tblImageFrameFindByImageClipID(12));
    EXPECT_EQ(Frames().rs().Index(), QStringLiteral("ByImageClipID"));
    EXPECT_EQ(tblImageFrameGetID(n), id);
    EXPECT_EQ(Frames().rs().RecordCount(), 2);

    // Once its frame row is deleted, the clip has none again.
    tblImageFrameDeleteByID(id);
    EXPECT_FALSE(tblImageFrameFindByImageClipID(12));
    EXPECT_FALSE(Frames().rs().HasCurrentRow());
}

TEST_F(tblImageFrameTest, DuplicateTakesTheMattingFromTheClipObject) {
    tblImageFrameCreate(5);
    // Create leaves the cursor on its new row, so these puts fill the frame of clip 5.
    tblImageFramePutRed(200);
    tblImageFramePutGreen(10);
    tblImageFramePutBlue(10);
    tblImageFramePutThickness(144);
    bool n = false;
    const int32_t source = tblImageFrameGetID(n);

    // The object's values are used even where they differ from the source row: the cursor
    // does not visit it.
    const struct {
        const char* what;
        ClipMatting clip;
    } cases[] = {{"red matting", {200, 10, 10, 144.0}},
                 {"three different components", {30, 60, 255, 7.5}},
                 {"no matting", {0, 0, 0, 0.0}}};
    // Every case needs a clip of its own, here 40, 41 and 42, because a second frame for the same
    // clip is refused.
    int32_t newClip = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tblImageFrameDuplicate(newClip, c.clip);
        const int32_t copy = tblImageFrameGetID(n);
        EXPECT_NE(copy, source);
        // The casts are needed because the clip object holds 32-bit components and the row 16-bit
        // ones; the values go no higher than 255, so nothing is lost.
        EXPECT_EQ(CurrentMatting(), (Matting{newClip, int16_t(c.clip.red), int16_t(c.clip.green),
                                             int16_t(c.clip.blue), c.clip.thickness}));
        tblImageFrameGoToID(source);
        EXPECT_EQ(CurrentMatting(), (Matting{5, 200, 10, 10, 144.0}));
        ++newClip;
    }
}

TEST_F(tblImageFrameTest, ASecondFrameForOneClipIsReported) {
    tblImageFrameCreate(5);
    const struct {
        const char* member;
        std::function<void()> body;
    } cases[] = {{"tblImageFrameCreate", [] { tblImageFrameCreate(5); }},
                 {"tblImageFrameDuplicate", [] { tblImageFrameDuplicate(5, ClipMatting{}); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        ExpectReported(c.body, {}, {}, {}, QStringLiteral("tblImageFrame.") + c.member);
        // The refused row must not remain behind, so the count stays at 1 after either call.
        EXPECT_EQ(Frames().rs().RecordCount(), 1);
    }
}

TEST_F(tblImageFrameTest, GetsTellNullFromStoredZero) {
    // A row that older code left half empty.
    dao::Recordset& rs = Frames().rs();
    // Adding the row through the recordset bypasses Create and its defaults, so the colours and
    // the thickness stay Null.
    rs.AddNew();
    rs.SetField(QStringLiteral("ImageClipID"), 9);
    rs.Update();
    ASSERT_TRUE(tblImageFrameFindByImageClipID(9));

    // The gets are widened to double so that the 16-bit colours and the thickness fit one table of
    // cases.
    struct Field {
        const char* name;
        std::function<double(bool&)> get;
        std::function<void()> putZero;
    };
    const Field fields[] = {
        {"Red", [](bool& n) { return double(tblImageFrameGetRed(n)); }, [] { tblImageFramePutRed(0); }},
        {"Green", [](bool& n) { return double(tblImageFrameGetGreen(n)); }, [] { tblImageFramePutGreen(0); }},
        {"Blue", [](bool& n) { return double(tblImageFrameGetBlue(n)); }, [] { tblImageFramePutBlue(0); }},
        {"Thickness", [](bool& n) { return tblImageFrameGetThickness(n); },
         [] { tblImageFramePutThickness(0); }},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        // The flag starts opposite to what is expected. Null and stored zero both read as 0.0, so
        // only the flag, True before the put and False after it, tells them apart.
        bool n = false;
        EXPECT_EQ(f.get(n), 0.0);
        EXPECT_TRUE(n);
        f.putZero();
        EXPECT_EQ(f.get(n), 0.0);
        EXPECT_FALSE(n);
    }
    // 70000 does not fit in 16 bits, so this also shows that the clip ID keeps its full width.
    // Green and Blue still hold the zeros from the loop.
    tblImageFramePutImageClipID(70000);
    tblImageFramePutThickness(28.5);
    tblImageFramePutRed(255);
    EXPECT_EQ(CurrentMatting(), (Matting{70000, 255, 0, 0, 28.5}));
}

TEST_F(tblImageFrameTest, TheCursorEndsWithTheDatabaseAndOpensAgain) {
    tblImageFrameCreate(6);
    // The module is deliberately not finished first: closing the database must end its cursor, so
    // that Init can open it again on the reopened file.
    database->Close();
    database = dao::Database::Open(path_, true, false, dao::DatabaseKey());
    tblImageFrameInit(*database);
    EXPECT_TRUE(tblImageFrameFindByImageClipID(6));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

}  // namespace
