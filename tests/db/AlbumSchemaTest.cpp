// The schema description of the album database and the generated master database.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "src/db/AlbumSchema.h"
#include "src/db/MasterDatabase.h"

namespace {

using dao::FieldType;

// The build directory comes from the environment, so the tests that use the built master need
// TY_TEST_BINARY_DIR set. Unset, it reads as empty and the path starts at the root folder.
QString MasterPath() {
    return QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
           QStringLiteral("/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb");
}

// The types are compared by these names, so a mismatch prints as "Long" against "Integer" instead
// of as bare enum numbers.
const char* TypeName(FieldType t) {
    switch (t) {
        case FieldType::Boolean:
            return "Boolean";
        case FieldType::Byte:
            return "Byte";
        case FieldType::Integer:
            return "Integer";
        case FieldType::Long:
            return "Long";
        case FieldType::Currency:
            return "Currency";
        case FieldType::Single:
            return "Single";
        case FieldType::Double:
            return "Double";
        case FieldType::Date:
            return "Date";
        case FieldType::Text:
            return "Text";
        case FieldType::Memo:
            return "Memo";
    }
    return "?";
}

// ---- The contract: tables, fields in order, types, defaults, indexes --------------------------

struct FieldSpec {
    const char* Name;
    FieldType Type;
    // A Null here means that the field must have no default at all, which is not the same as a
    // default of False.
    dao::Value Default = {};
};

// The contract is written out by hand and not taken from AlbumSchema, so that a change in the
// description fails here until it is made in both places. The order in each list is the order of
// the fields in the table, and ExpectContract compares position by position.
const std::map<QString, std::vector<FieldSpec>>& ExpectedFields() {
    using T = FieldType;
    // These twelve fields stand in the same order in tblCaptionStyle, tblCaptionStyleFixed and
    // tblCaptionExtra. A change here changes the contract of all three tables.
    static const std::vector<FieldSpec> captionFormat = {
        {"BgTransparent", T::Boolean}, {"BgRed", T::Integer},      {"BgGreen", T::Integer},
        {"BgBlue", T::Integer},        {"FgRed", T::Integer},      {"FgGreen", T::Integer},
        {"FgBlue", T::Integer},        {"FontName", T::Text},      {"FontSize", T::Double},
        {"FontBold", T::Boolean},      {"FontItalic", T::Boolean}, {"Margin", T::Double}};
    // Puts the twelve format fields between a table's own first and last fields. For
    // tblCaptionExtra that gives 2 + 12 + 2 = 16 fields, with UseStyle at position 14 counted from
    // 0. The list is static, so the lambda reaches it without a capture.
    auto withFormat = [](std::vector<FieldSpec> head, std::vector<FieldSpec> tail) {
        head.insert(head.end(), captionFormat.begin(), captionFormat.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Built on the first call and kept, so ExpectContract may hold iterators and references into
    // it.
    static const std::map<QString, std::vector<FieldSpec>> fields = {
        {"tblAlbum",
         {{"ID", T::Long},
          {"Name", T::Text},
          {"WhenCreated", T::Date},
          {"WhenModified", T::Date},
          {"Notes", T::Memo},
          {"DefBgTransparent", T::Boolean},
          {"PageOfPage", T::Boolean},
          {"PrinterDetails", T::Boolean},
          {"AlbumTitle", T::Boolean},
          {"PrintDate", T::Boolean},
          {"DefBgRed", T::Integer},
          {"DefBgGreen", T::Integer},
          {"DefBgBlue", T::Integer},
          {"DefCaptionStyleID", T::Long},
          {"DefPageNumber", T::Long},
          {"IsDeleted", T::Boolean, false}}},
        {"tblPage",
         {{"ID", T::Long},
          {"AlbumID", T::Long},
          {"Ordinal", T::Long},
          {"BgRed", T::Integer},
          {"BgGreen", T::Integer},
          {"BgBlue", T::Integer},
          {"BgTransparent", T::Boolean},
          {"Locked", T::Boolean},
          {"IsPortrait", T::Boolean, true}}},
        {"tblPageElement", {{"ID", T::Long}, {"PageID", T::Long}, {"ZOrder", T::Long}, {"ElType", T::Long}}},
        {"tblImageClip",
         {{"ID", T::Long},
          {"PageElementID", T::Long},
          {"SourceImageID", T::Long},
          {"CropTop", T::Long},
          {"CropLeft", T::Long},
          {"CropHeight", T::Long},
          {"CropWidth", T::Long},
          {"RenderTop", T::Double},
          {"RenderLeft", T::Double},
          {"RenderWidth", T::Double},
          {"Rotate", T::Long},
          {"FlipH", T::Boolean},
          {"FlipV", T::Boolean},
          {"MakeGray", T::Boolean},
          {"BSEffect", T::Long},
          {"BSMagnitude", T::Double},
          {"Brightness", T::Double},
          {"Contrast", T::Double},
          {"ShapeNumber", T::Long}}},
        {"tblImageFrame",
         {{"ID", T::Long},
          {"ImageClipID", T::Long},
          {"Red", T::Integer},
          {"Green", T::Integer},
          {"Blue", T::Integer},
          {"Thickness", T::Double}}},
        {"tblSourceImage",
         {{"ID", T::Long}, {"Name", T::Text}, {"FileName", T::Text}, {"Path", T::Text}, {"Notes", T::Text}}},
        {"tblUnit",
         {{"ID", T::Long}, {"Name", T::Text}, {"Abbreviation", T::Text}, {"TwipsPerThis", T::Double}}},
        {"tblCaption",
         {{"ID", T::Long},
          {"PageElementID", T::Long},
          {"CaptionStyleID", T::Long},
          {"Top", T::Double},
          {"Left", T::Double},
          {"Text", T::Memo}}},
        {"tblCaptionStyle",
         withFormat({{"ID", T::Long}, {"Name", T::Text}, {"InUse", T::Boolean}}, {{"Alignment", T::Long}})},
        {"tblCaptionStyleFixed", withFormat({{"ID", T::Long}, {"Name", T::Text}}, {{"Alignment", T::Long}})},
        {"tblCaptionExtra", withFormat({{"ID", T::Long}, {"CaptionID", T::Long}},
                                       {{"UseStyle", T::Boolean}, {"Alignment", T::Long}})},
        {"tblUniqueInfo",
         {{"ID", T::Long},
          {"BgTransparent", T::Boolean},
          {"BgRed", T::Integer},
          {"BgGreen", T::Integer},
          {"BgBlue", T::Integer},
          {"LastAlbumID", T::Long},
          {"UnitID", T::Long},
          {"ConfirmElMove", T::Boolean},
          {"CropAdjustPixels", T::Long},
          {"NudgePixels", T::Long},
          // appended by the schema upgrade, in its order
          {"PrnTile", T::Boolean},
          {"AutoTab", T::Boolean},
          {"ConfMultiDel", T::Boolean},
          {"BlueLine", T::Boolean},
          {"ShowNames", T::Boolean},
          {"WindowBig", T::Boolean},
          {"SelectAnim", T::Boolean},
          {"SelectRed", T::Integer},
          {"SelectGreen", T::Integer},
          {"SelectBlue", T::Integer},
          {"NudgeTwips", T::Double},
          {"PrinterName", T::Text},
          {"DefPortrait", T::Boolean},
          {"SavePrnSettings", T::Boolean},
          {"MRUShape01", T::Long},
          {"MRUShape02", T::Long},
          {"MRUShape03", T::Long},
          {"MRUShape04", T::Long},
          {"MRUShape05", T::Long},
          {"MRUShape06", T::Long},
          {"GoToNewPage", T::Boolean},
          {"VirtualPrintRender", T::Boolean},
          {"VirtualPrintDPI", T::Long}}},
    };
    return fields;
}

struct IndexSpec {
    const char* Table;
    const char* Name;
    // The order counts: it is the order in which Seek takes its key values, and a lookup by the
    // first field alone is what the order of a two-field index serves.
    QStringList Fields;
    bool Primary;
    bool Unique;
};

// Page ordinals, z-orders, names and paths are deliberately not unique; only a picture clip's
// frame is (one frame per clip).
const std::vector<IndexSpec>& ExpectedIndexes() {
    // Each of the twelve tables has ByID as its primary index, and ExpectMasterRows relies on that
    // to find its rows. In ByPageInAlbum the album comes before the ordinal, so the pages of one
    // album lie together in page order.
    static const std::vector<IndexSpec> indexes = {
        {"tblAlbum", "ByID", {"ID"}, true, true},
        {"tblAlbum", "ByName", {"Name"}, false, false},
        {"tblPage", "ByID", {"ID"}, true, true},
        {"tblPage", "ByPageInAlbum", {"AlbumID", "Ordinal"}, false, false},
        {"tblPageElement", "ByID", {"ID"}, true, true},
        {"tblPageElement", "ByPageID", {"PageID", "ZOrder"}, false, false},
        {"tblImageClip", "ByID", {"ID"}, true, true},
        {"tblImageClip", "ByPageElementID", {"PageElementID"}, false, false},
        {"tblImageFrame", "ByID", {"ID"}, true, true},
        {"tblImageFrame", "ByImageClipID", {"ImageClipID"}, false, true},
        {"tblSourceImage", "ByID", {"ID"}, true, true},
        {"tblSourceImage", "ByPathName", {"Path", "FileName"}, false, false},
        {"tblUnit", "ByID", {"ID"}, true, true},
        {"tblCaption", "ByID", {"ID"}, true, true},
        {"tblCaption", "ByPageElementID", {"PageElementID"}, false, false},
        {"tblCaptionStyle", "ByID", {"ID"}, true, true},
        {"tblCaptionStyle", "ByName", {"Name"}, false, false},
        {"tblCaptionStyleFixed", "ByID", {"ID"}, true, true},
        {"tblCaptionStyleFixed", "ByName", {"Name"}, false, false},
        {"tblCaptionExtra", "ByID", {"ID"}, true, true},
        {"tblCaptionExtra", "ByCaptionID", {"CaptionID"}, false, false},
        {"tblUniqueInfo", "ByID", {"ID"}, true, true},
    };
    return indexes;
}

// Checks a table definition (from the description or read back from a file) against the contract.
void ExpectContract(const dao::TableDef& def) {
    // Names the table in each failure below, since one test runs this check over all the tables.
    SCOPED_TRACE(def.Name.toStdString());
    const auto it = ExpectedFields().find(def.Name);
    // A failed ASSERT returns from this function only, so the caller goes on with its next table.
    // Here it also keeps the end iterator from being read on the next line.
    ASSERT_NE(it, ExpectedFields().end()) << "unexpected table";
    const auto& want = it->second;
    // The loop indexes both lists with one counter, so their lengths must agree before it starts.
    ASSERT_EQ(def.Fields.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const dao::FieldDef& f = def.Fields[i];
        SCOPED_TRACE(f.Name.toStdString());
        EXPECT_EQ(f.Name, QString::fromLatin1(want[i].Name));
        EXPECT_STREQ(TypeName(f.Type), TypeName(want[i].Type));
        // Checks both directions at once: the first field must be the auto-number, and no later
        // field may be one.
        EXPECT_EQ(f.AutoIncrement, i == 0) << "only ID is the auto-number";
        // Whether there is a default is compared before its value. Comparing as Booleans is enough
        // because the two defaults in the contract, IsDeleted False and IsPortrait True, belong to
        // Boolean fields. A default of another type would need its own comparison here.
        EXPECT_EQ(f.DefaultValue.isNull(), want[i].Default.isNull());
        if (!want[i].Default.isNull()) {
            EXPECT_EQ(f.DefaultValue.toBool(), want[i].Default.toBool());
        }
    }
    // Gathers the index names that the contract gives this table. The loop finds a missing or
    // different index, and the comparison of the two sets at the end finds one that the contract
    // does not know.
    std::set<QString> wantIndexes;
    for (const auto& x : ExpectedIndexes()) {
        if (def.Name != QLatin1String(x.Table)) continue;
        wantIndexes.insert(QString::fromLatin1(x.Name));
        const dao::IndexDef* found = nullptr;
        for (const auto& idx : def.Indexes)
            if (idx.Name == QLatin1String(x.Name)) found = &idx;
        // Must be fatal, as the pointer is read on the next lines.
        ASSERT_NE(found, nullptr) << "index " << x.Name << " missing";
        EXPECT_EQ(found->Fields, x.Fields) << x.Name;
        EXPECT_EQ(found->Primary, x.Primary) << x.Name;
        EXPECT_EQ(found->Unique, x.Unique) << x.Name;
        // The contract has no column for this flag: no index of the album database may leave out
        // rows with a Null key.
        EXPECT_FALSE(found->IgnoreNulls) << x.Name;
    }
    std::set<QString> haveIndexes;
    for (const auto& idx : def.Indexes) haveIndexes.insert(idx.Name);
    EXPECT_EQ(haveIndexes, wantIndexes);
}

// Taken from the keys of the field contract, so a table added there is at once expected in the
// description, in the master file and in the row counts.
std::set<QString> ExpectedTableNames() {
    std::set<QString> names;
    for (const auto& [name, fields] : ExpectedFields()) names.insert(name);
    return names;
}

// ---- The master's rows ---------------------------------------------------------------------

struct RowSpec {
    const char* Table;
    // Used to seek the row through ByID. The same number stands again in Values, where it is
    // checked as a field like the others.
    int32_t ID;
    std::vector<std::pair<const char*, dao::Value>> Values;  // every field not named here is Null
};

// Appends the thirteen values that the two default caption styles share, the twelve format fields
// and Alignment. Their order does not matter here, because ExpectMasterRows reads each field by
// its name.
std::vector<std::pair<const char*, dao::Value>> Format(std::vector<std::pair<const char*, dao::Value>> head) {
    const std::vector<std::pair<const char*, dao::Value>> format = {{"BgTransparent", true},
                                                                    {"BgRed", 255},
                                                                    {"BgGreen", 255},
                                                                    {"BgBlue", 0},
                                                                    {"FgRed", 0},
                                                                    {"FgGreen", 0},
                                                                    {"FgBlue", 0},
                                                                    {"FontName", QStringLiteral("Arial")},
                                                                    {"FontSize", 16.0},
                                                                    {"FontBold", false},
                                                                    {"FontItalic", false},
                                                                    {"Margin", 144.0},
                                                                    {"Alignment", 1}};
    head.insert(head.end(), format.begin(), format.end());
    return head;
}

const std::vector<RowSpec>& ExpectedRows() {
    // The type of each literal is part of the expectation, because ExpectValue goes by it:
    // NudgeTwips must be written 72.0, as a plain 72 would ask for a whole number and fail. The
    // unit factors follow from 1440 twips to the inch: 1440 / 2.54 is 566.9, which the row for
    // centimetres holds as 567.
    static const std::vector<RowSpec> rows = {
        {"tblUniqueInfo",
         1,
         {{"ID", 1},
          {"BgTransparent", true},
          {"BgRed", 255},
          {"BgGreen", 255},
          {"BgBlue", 255},
          {"LastAlbumID", 1},
          {"UnitID", 1},
          {"ConfirmElMove", false},
          {"CropAdjustPixels", 6},
          {"NudgePixels", -1},
          {"PrnTile", false},
          {"AutoTab", false},
          {"ConfMultiDel", true},
          {"BlueLine", true},
          {"ShowNames", false},
          {"WindowBig", false},
          {"SelectAnim", false},
          {"SelectRed", 255},
          {"SelectGreen", 0},
          {"SelectBlue", 0},
          {"NudgeTwips", 72.0},
          // PrinterName stays Null: the first start takes the machine's default printer
          {"DefPortrait", true},
          {"SavePrnSettings", true},
          {"MRUShape01", 1},
          {"MRUShape02", 4},
          {"MRUShape03", 32},
          {"MRUShape04", 36},
          {"MRUShape05", 17},
          {"MRUShape06", 25},
          {"GoToNewPage", true},
          {"VirtualPrintRender", false},
          {"VirtualPrintDPI", 150}}},
        {"tblUnit",
         1,
         {{"ID", 1},
          {"Name", QStringLiteral("Inches")},
          {"Abbreviation", QStringLiteral("in")},
          {"TwipsPerThis", 1440.0}}},
        {"tblUnit",
         2,
         {{"ID", 2},
          {"Name", QStringLiteral("Centimetres")},
          {"Abbreviation", QStringLiteral("cm")},
          {"TwipsPerThis", 567.0}}},
        {"tblCaptionStyle", 1, Format({{"ID", 1}, {"Name", QStringLiteral("Default")}, {"InUse", false}})},
        {"tblCaptionStyleFixed", 1, Format({{"ID", 1}, {"Name", QStringLiteral("Global Default Format")}})},
        {"tblAlbum",
         1,
         {{"ID", 1},
          {"Name", QStringLiteral("My Album")},
          {"Notes", QStringLiteral("")},
          {"DefBgTransparent", false},
          {"PageOfPage", false},
          {"PrinterDetails", false},
          {"AlbumTitle", false},
          {"PrintDate", false},
          {"DefBgRed", 255},
          {"DefBgGreen", 255},
          {"DefBgBlue", 255},
          {"DefCaptionStyleID", -1},
          {"DefPageNumber", 1},
          {"IsDeleted", false}}},
    };
    return rows;
}

// A value as the data layer gives it back: its type and its value both count.
void ExpectValue(const dao::Value& actual, const dao::Value& want, const QString& what) {
    SCOPED_TRACE(what.toStdString());
    // Null is ruled out before any conversion, since a converted Null reads as 0 or False and
    // could look like a wanted value.
    ASSERT_FALSE(actual.isNull()) << "is Null";
    // The wanted value picks the comparison, and the actual one must then have the very same type.
    // Integer and Long fields are both expected as Int, so BgRed and ID take the same branch.
    switch (want.typeId()) {
        case QMetaType::Bool:
            EXPECT_EQ(actual.typeId(), QMetaType::Bool);
            EXPECT_EQ(actual.toBool(), want.toBool());
            break;
        case QMetaType::Int:
            EXPECT_EQ(actual.typeId(), QMetaType::Int);
            EXPECT_EQ(actual.toInt(), want.toInt());
            break;
        case QMetaType::Double:
            EXPECT_EQ(actual.typeId(), QMetaType::Double);
            // Exact comparison is sound for the rows listed above: 16, 72, 144, 567 and 1440 are
            // whole numbers, which a double holds without rounding.
            EXPECT_EQ(actual.toDouble(), want.toDouble());
            break;
        // Every other wanted type is taken as text, which covers Text and Memo fields alike. A
        // date in the rows would end here and fail, which is why the album's two times are checked
        // separately.
        default:
            EXPECT_EQ(actual.typeId(), QMetaType::QString);
            EXPECT_EQ(actual.toString(), want.toString());
            break;
    }
}

// Gives 2 for tblUnit and 0 for a table without a listed row, such as tblPage, so the caller also
// proves that those tables are empty.
int ExpectedRowCount(const QString& table) {
    int n = 0;
    for (const auto& r : ExpectedRows())
        if (table == QLatin1String(r.Table)) ++n;
    return n;
}

// Checks that the open database holds exactly the master's rows.
void ExpectMasterRows(dao::Database& database) {
    // Counting comes first and covers all the tables: the second loop only looks up the listed
    // rows and would not notice an extra one.
    for (const QString& table : ExpectedTableNames()) {
        auto rs = database.OpenRecordset(table);
        EXPECT_EQ(rs->RecordCount(), ExpectedRowCount(table)) << table.toStdString();
    }
    for (const auto& row : ExpectedRows()) {
        const QString table = QString::fromLatin1(row.Table);
        auto rs = database.OpenRecordset(table);
        // Seek searches the index chosen here, so the index has to be set before it.
        rs->SetIndex(QStringLiteral("ByID"));
        rs->Seek(row.ID);
        // Without a match there is no row to read from, so the check stops here.
        ASSERT_FALSE(rs->NoMatch()) << row.Table << " " << row.ID;
        // Remembers which fields the row lists, so that the loop over the description can require
        // Null in all the others.
        QSet<QString> named;
        for (const auto& [name, value] : row.Values) {
            named.insert(QString::fromLatin1(name));
            ExpectValue(rs->Field(QString::fromLatin1(name)), value,
                        table + QLatin1Char('.') + QLatin1String(name));
        }
        // The field list comes from the description, so a field added to the schema without a
        // value in the expected rows must be Null in the master. Today this applies to PrinterName
        // alone, as the other rows name all their fields apart from the album's two times.
        for (const dao::FieldDef& f : AlbumSchema::Table(table).Fields) {
            if (named.contains(f.Name)) continue;
            if (table == QLatin1String("tblAlbum") &&
                (f.Name == QLatin1String("WhenCreated") || f.Name == QLatin1String("WhenModified")))
                continue;  // clock values, checked below
            EXPECT_TRUE(rs->Field(f.Name).isNull())
                << row.Table << "." << f.Name.toStdString() << " should be Null";
        }
        if (table == QLatin1String("tblAlbum")) {
            // These times depend on when the master was written, so no fixed value can be
            // expected. What must hold is that both are real dates and that the album was not
            // modified before it was created.
            const dao::Value created = rs->Field(QStringLiteral("WhenCreated"));
            const dao::Value modified = rs->Field(QStringLiteral("WhenModified"));
            ASSERT_EQ(created.typeId(), QMetaType::QDateTime);
            EXPECT_TRUE(created.toDateTime().isValid());
            EXPECT_LE(created.toDateTime(), modified.toDateTime());
        }
    }
}

// The tests that write files work in a temporary folder of their own. Each test gets a new fixture
// object and so an empty folder, which is removed with its contents when the object goes. No test
// here changes the built master itself.
class MasterFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Only joins the names. The file need not exist, and the name may lead into a subfolder that
    // was never made, which the failure tests use.
    QString Path(const QString& name) const { return dir_.filePath(name); }
    QStringList Entries() const {
        // Hidden files are listed too, so a leftover temporary file is seen even if its name
        // starts with a dot. Subfolders are not listed, and sorting by name makes the result fit
        // for a direct comparison.
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // A new database holding the described tables and no rows.
    std::unique_ptr<dao::Database> EmptyAlbumDatabase() {
        // Uses the program's own key, as the master does. The caller owns the database and closes
        // it before the fixture removes the folder.
        auto database = dao::Database::Create(Path(QStringLiteral("Empty.mdb")), dao::DatabaseKey());
        AlbumSchema::CreateAll(*database);
        return database;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace

// ---- The description -------------------------------------------------------------------------

TEST(AlbumSchema, DescribesEveryTableWithItsFieldsAndIndexes) {
    std::set<QString> names;
    for (const auto& t : AlbumSchema::Tables()) {
        // insert reports False in second when the name is already in the set. A table described
        // twice would otherwise go unseen, since the set at the end holds it only once.
        EXPECT_TRUE(names.insert(t.Name).second) << "table twice: " << t.Name.toStdString();
        ExpectContract(t);
    }
    // Finds a table that the description lacks. One that it has too many already fails in
    // ExpectContract.
    EXPECT_EQ(names, ExpectedTableNames());
}

TEST(AlbumSchema, TextSizesHoldWhatTheProgramStores) {
    struct Case {
        const char* Table;
        const char* Field;
        int32_t MinSize;  // 0: the size is left to the engine's default
    };
    // Each size must reach the listed minimum and stay within 255, the most a Text field can hold.
    // The 28 for tblCaptionStyleFixed leaves room for names such as Album000001DefaultFormat,
    // which has 24 characters.
    const Case cases[] = {
        {"tblAlbum", "Name", 128},
        {"tblCaptionStyle", "Name", 128},
        {"tblCaptionStyleFixed", "Name", 28},
        {"tblSourceImage", "FileName", 64},
        {"tblSourceImage", "Path", 128},
        {"tblCaptionStyle", "FontName", 31},
        {"tblCaptionStyleFixed", "FontName", 31},
        {"tblCaptionExtra", "FontName", 31},
    };
    for (const auto& c : cases) {
        const dao::FieldDef& f =
            AlbumSchema::Field(QString::fromLatin1(c.Table), QString::fromLatin1(c.Field));
        EXPECT_GE(f.Size, c.MinSize) << c.Table << "." << c.Field;
        EXPECT_LE(f.Size, 255) << c.Table << "." << c.Field;
    }
    // The settings' printer name is appended by the upgrade without a size.
    EXPECT_EQ(AlbumSchema::Field(QStringLiteral("tblUniqueInfo"), QStringLiteral("PrinterName")).Size, 0);
}

TEST(AlbumSchema, LookupsFindExactNamesAndRefuseOthers) {
    EXPECT_EQ(AlbumSchema::Table(QStringLiteral("tblPage")).Name, QStringLiteral("tblPage"));
    EXPECT_EQ(AlbumSchema::Field(QStringLiteral("tblPage"), QStringLiteral("IsPortrait")).Type,
              FieldType::Boolean);
    EXPECT_EQ(AlbumSchema::Index(QStringLiteral("tblPage"), QStringLiteral("ByPageInAlbum")).Fields,
              QStringList({QStringLiteral("AlbumID"), QStringLiteral("Ordinal")}));
    EXPECT_TRUE(AlbumSchema::HasTable(QStringLiteral("tblImageFrame")));
    // HasTable answers False for an unknown name, where Table, Field and Index throw.
    EXPECT_FALSE(AlbumSchema::HasTable(QStringLiteral("tblimageframe")));

    struct Case {
        const char* Table;
        const char* Field;
        const char* Index;
    };
    // At most one of Field and Index is set in a case, and with neither the table itself is looked
    // up. Three of the names exist with other capitals. ByName exists on other tables but not on
    // tblPage, so an index must be sought within its own table.
    const Case misses[] = {
        {"tblNothing", nullptr, nullptr},   {"tblpage", nullptr, nullptr},  // names compare with case
        {"tblPage", "isportrait", nullptr}, {"tblPage", "Nothing", nullptr},
        {"tblPage", nullptr, "byid"},       {"tblPage", nullptr, "ByName"},
    };
    for (const auto& c : misses) {
        const QString table = QString::fromLatin1(c.Table);
        try {
            if (c.Field)
                AlbumSchema::Field(table, QString::fromLatin1(c.Field));
            else if (c.Index)
                AlbumSchema::Index(table, QString::fromLatin1(c.Index));
            else
                AlbumSchema::Table(table);
            // A lookup that returns normally must fail the test here, or the case would pass
            // without any check.
            ADD_FAILURE() << c.Table << " " << (c.Field ? c.Field : "") << (c.Index ? c.Index : "")
                          << " was found";
        } catch (const ProgramError& e) {
            // The number is checked and not just the throw, so an error from some other cause does
            // not count as a refused name.
            EXPECT_EQ(e.Number, ErrNo::ItemNotFound);
        }
    }
}

// ---- The generated master file ------------------------------------------------------------------

TEST(MasterDB, FileIsEncryptedAndOpensOnlyWithTheKey) {
    QFile file(MasterPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly))
        << "master database missing at " << MasterPath().toStdString();
    // A plain SQLite file starts with a header string of 16 bytes, the text below and a closing
    // zero byte.
    const QByteArray head = file.read(16);
    file.close();
    // An empty or cut-off file would also lack the header text, so the length is checked first.
    ASSERT_EQ(head.size(), 16);
    EXPECT_FALSE(head.startsWith("SQLite format 3")) << "the master is stored in the clear";

    try {
        // The wrong key has to be refused by Open itself and not by the first read of a table
        // later on.
        dao::Database::Open(MasterPath(), false, true, QByteArrayLiteral("not the key"));
        ADD_FAILURE() << "the master opened with a wrong key";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::NotADatabase);
    }
    // The same file then opens with the right key, which shows that the refusal came from the key
    // and not from a damaged file.
    auto database = dao::Database::Open(MasterPath(), false, true, dao::DatabaseKey());
    EXPECT_TRUE(database->IsOpen());
    database->Close();
}

TEST(MasterDB, HoldsEveryDescribedTableAsDescribed) {
    auto database = dao::Database::Open(MasterPath(), false, true, dao::DatabaseKey());
    // The names are compared as sets, so the order in which the database lists its tables does not
    // matter.
    const QStringList names = database->TableNames();
    EXPECT_EQ(std::set<QString>(names.begin(), names.end()), ExpectedTableNames());
    for (const auto& described : AlbumSchema::Tables()) {
        ASSERT_TRUE(database->TableExists(described.Name)) << described.Name.toStdString();
        const dao::TableDef stored = database->Definition(described.Name);
        // Holds the stored table to the same contract as the description, so the file is checked
        // directly and not only against AlbumSchema. The contract has no sizes, which is why these
        // are compared with the description below.
        ExpectContract(stored);
        // Text sizes as described (a text field described without a size takes the engine's own).
        ASSERT_EQ(stored.Fields.size(), described.Fields.size());
        for (size_t i = 0; i < described.Fields.size(); ++i) {
            if (described.Fields[i].Size == 0) continue;
            EXPECT_EQ(stored.Fields[i].Size, described.Fields[i].Size)
                << described.Name.toStdString() << "." << described.Fields[i].Name.toStdString();
        }
    }
    database->Close();
}

TEST(MasterDB, HoldsExactlyTheRowsOfANewDatabase) {
    auto database = dao::Database::Open(MasterPath(), false, true, dao::DatabaseKey());
    ExpectMasterRows(*database);
    database->Close();
}

TEST(MasterDB, EveryIndexResolvesAndSeeksItsKeys) {
    auto database = dao::Database::Open(MasterPath(), false, true, dao::DatabaseKey());
    for (const auto& x : ExpectedIndexes()) {
        auto rs = database->OpenRecordset(QString::fromLatin1(x.Table));
        // Each index is chosen on a recordset of its own table, then read back by name, so a call
        // that quietly kept another index would be noticed.
        EXPECT_NO_THROW(rs->SetIndex(QString::fromLatin1(x.Name))) << x.Table << " " << x.Name;
        EXPECT_EQ(rs->Index(), QString::fromLatin1(x.Name));
    }

    // Names compare without regard to case.
    struct Case {
        const char* Table;
        const char* Index;
        dao::Value Key;
        int32_t ID;  // 0: no match
    };
    // Case matters for the names of tables, fields and indexes, as the lookup test shows, but not
    // for text stored in the rows: MY ALBUM finds My Album. The two cases with ID 0 look for keys
    // that the master does not hold.
    const Case cases[] = {
        {"tblAlbum", "ByName", QStringLiteral("MY ALBUM"), 1},
        {"tblCaptionStyle", "ByName", QStringLiteral("default"), 1},
        {"tblCaptionStyleFixed", "ByName", QStringLiteral("global default format"), 1},
        {"tblCaptionStyleFixed", "ByName", QStringLiteral("Album000001DefaultFormat"), 0},
        {"tblUnit", "ByID", 2, 2},
        {"tblUniqueInfo", "ByID", 1, 1},
        {"tblAlbum", "ByID", 2, 0},
    };
    for (const auto& c : cases) {
        auto rs = database->OpenRecordset(QString::fromLatin1(c.Table));
        rs->SetIndex(QString::fromLatin1(c.Index));
        rs->Seek(c.Key);
        EXPECT_EQ(rs->NoMatch(), c.ID == 0) << c.Table << " " << c.Key.toString().toStdString();
        // After a missed Seek there is no row to read, so the ID is compared only when a match was
        // both wanted and found.
        if (c.ID != 0 && !rs->NoMatch()) {
            EXPECT_EQ(rs->Field(QStringLiteral("ID")).toInt(), c.ID);
        }
    }

    // An unknown index must raise an error when it is chosen, before any Seek could run on the
    // wrong order.
    auto rs = database->OpenRecordset(QStringLiteral("tblPage"));
    try {
        rs->SetIndex(QStringLiteral("ByName"));
        ADD_FAILURE() << "an index that tblPage lacks was chosen";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::ItemNotFound);
    }
    database->Close();
}

// A CD bundle starts as a copy of the master and relies on its next album getting the ID 2.
TEST_F(MasterFiles, TheNextAlbumOfAMasterCopyGetsID2) {
    const QString copy = Path(QStringLiteral("Copy.mdb"));
    ASSERT_TRUE(QFile::copy(MasterPath(), copy));
    // QFile::copy carries over the permissions of the master. Write access for the owner lets the
    // copy take a new row even where the master is read-only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    auto database = dao::Database::Open(copy, true, false, dao::DatabaseKey());
    auto rs = database->OpenRecordset(QStringLiteral("tblAlbum"));
    rs->AddNew();
    // Only the name is set. The ID comes from the auto-number, which goes on after the master's
    // one album with ID 1, and IsDeleted comes from its default.
    rs->SetField(QStringLiteral("Name"), QStringLiteral("Copied"));
    rs->Update();
    // Update does not make the new row the current one, so the recordset has to move to it before
    // its fields are read.
    rs->SetBookmark(rs->LastModified());
    EXPECT_EQ(rs->Field(QStringLiteral("ID")).toInt(), 2);
    EXPECT_FALSE(rs->Field(QStringLiteral("IsDeleted")).toBool()) << "a new album takes the default False";
    database->Close();
}

// ---- The index rules on real rows ------------------------------------------------------------------

TEST_F(MasterFiles, OnlyTheFrameIndexRefusesASecondRowWithTheSameKey) {
    auto database = EmptyAlbumDatabase();
    struct Case {
        const char* Table;
        std::vector<std::pair<const char*, dao::Value>> Key;
        bool SecondRefused;
    };
    // Each case has a table of its own, so one database serves them all and every table starts
    // empty. The expected counts of 1 and 2 depend on that: a second case for the same table would
    // have to count the earlier rows too.
    const Case cases[] = {
        {"tblPage", {{"AlbumID", 1}, {"Ordinal", 1}}, false},
        {"tblPageElement", {{"PageID", 1}, {"ZOrder", 0}}, false},
        {"tblImageClip", {{"PageElementID", 5}}, false},
        {"tblCaption", {{"PageElementID", 5}}, false},
        {"tblCaptionExtra", {{"CaptionID", 5}}, false},
        {"tblAlbum", {{"Name", QStringLiteral("Holiday")}}, false},
        {"tblCaptionStyle", {{"Name", QStringLiteral("Title")}}, false},
        {"tblCaptionStyleFixed", {{"Name", QStringLiteral("Album000001DefaultFormat")}}, false},
        {"tblSourceImage", {{"Path", QStringLiteral(" ")}, {"FileName", QStringLiteral("a.jpg")}}, false},
        {"tblImageFrame", {{"ImageClipID", 7}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Table);
        auto rs = database->OpenRecordset(QString::fromLatin1(c.Table));
        // Adds a row with just the key fields of the case, so a second call repeats the key
        // exactly while the auto-number still gives the row another ID. A refusal can then come
        // only from the index under test.
        auto add = [&] {
            rs->AddNew();
            for (const auto& [name, value] : c.Key) rs->SetField(QString::fromLatin1(name), value);
            rs->Update();
        };
        add();
        if (c.SecondRefused) {
            EXPECT_THROW(add(), ProgramError);
            // The refused row is still being added at this point. Dropping it leaves the recordset
            // usable, and the count then shows that only the first row was kept.
            rs->CancelUpdate();
            EXPECT_EQ(rs->RecordCount(), 1);
        } else {
            EXPECT_NO_THROW(add());
            EXPECT_EQ(rs->RecordCount(), 2);
        }
    }
    database->Close();
}

TEST_F(MasterFiles, PathAndNameKeysCompareWithoutRegardToCase) {
    auto database = EmptyAlbumDatabase();
    auto rs = database->OpenRecordset(QStringLiteral("tblSourceImage"));
    rs->AddNew();
    rs->SetField(QStringLiteral("Path"), QStringLiteral("/home/ann/Photos"));
    rs->SetField(QStringLiteral("FileName"), QStringLiteral("Beach.jpg"));
    rs->Update();
    rs->SetIndex(QStringLiteral("ByPathName"));
    // The key values go in the order of the index fields, Path and then FileName. Both differ from
    // the stored row in their capitals only.
    rs->Seek(QStringLiteral("/HOME/ANN/photos"), QStringLiteral("beach.JPG"));
    EXPECT_FALSE(rs->NoMatch());
    rs->Seek(QStringLiteral("beach.JPG"), QStringLiteral("/HOME/ANN/photos"));  // folder and name swapped
    EXPECT_TRUE(rs->NoMatch());
    database->Close();
}

// ---- Writing the master ----------------------------------------------------------------------------

TEST_F(MasterFiles, WriteMakesTheMasterAndReplacesAnOlderOne) {
    const QString path = Path(QStringLiteral("TYPhotoAlbumMaster.mdb"));
    MasterDatabase::Write(path);
    // The master must be the only file in the folder, so Write has to clear away any working file
    // it makes beside it.
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("TYPhotoAlbumMaster.mdb")});

    // A second run over an existing master, with a stale journal beside it, replaces both.
    {
        // The enclosing block closes this file before Write runs again, so the stale text is on
        // disk by then.
        QFile stale(path + QStringLiteral("-journal"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale journal");
    }
    MasterDatabase::Write(path);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("TYPhotoAlbumMaster.mdb")});

    auto database = dao::Database::Open(path, true, true, dao::DatabaseKey());
    for (const auto& t : AlbumSchema::Tables()) ExpectContract(database->Definition(t.Name));
    // The exact counts show that the second run replaced the file: rows added to the older master
    // would give two albums and four units.
    ExpectMasterRows(*database);
    database->Close();
}

TEST_F(MasterFiles, WriteReplacesEveryLeftoverCompanionOfAnOlderMaster) {
    const QString path = Path(QStringLiteral("TYPhotoAlbumMaster.mdb"));
    // These are the companion names SQLite uses for its write-ahead log, its shared memory and its
    // rollback journal.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        // Each round first writes a complete master, so the stale file lies beside a real older
        // one. From the second round on, this call also replaces the master of the round before.
        MasterDatabase::Write(path);
        // A leftover log or shared-memory file beside the older master, in the engine's own
        // shapes, which a later open would otherwise read into the new file.
        QFile stale(path + QLatin1String(suffix));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(32768, '\x5a'));
        stale.close();
        MasterDatabase::Write(path);
        // The folder is checked before the database is opened, because an open database may put
        // companion files of its own there.
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("TYPhotoAlbumMaster.mdb")});
        auto database = dao::Database::Open(path, true, false, dao::DatabaseKey());
        // The new master must be sound as a file as well as hold the right rows, since pages taken
        // over from a stale log could damage either.
        EXPECT_TRUE(database->QuickCheck());
        ExpectMasterRows(*database);
        database->Close();
    }
}

TEST_F(MasterFiles, WriteIntoAMissingFolderFailsAndLeavesNothing) {
    const QString path = Path(QStringLiteral("NoSuchFolder/TYPhotoAlbumMaster.mdb"));
    // The folder is not made on demand: a wrong path is an error for the caller.
    EXPECT_THROW(MasterDatabase::Write(path), ProgramError);
    EXPECT_FALSE(QFile::exists(path));
    // Looks at the folder above the missing one, so a temporary file that was put there and left
    // behind would be found.
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(QLatin1Char(' ')).toStdString();
}

TEST_F(MasterFiles, FillRowsRefusesTablesThatHoldRowsAlready) {
    // The tables must exist but be empty, as FillRows adds rows and makes no tables. The first
    // call is the normal case, and only the second must be refused.
    auto database = EmptyAlbumDatabase();
    MasterDatabase::FillRows(*database);
    // The second settings row would get the ID 2: the rows must keep the IDs the program expects.
    try {
        MasterDatabase::FillRows(*database);
        ADD_FAILURE() << "rows were filled twice";
    } catch (const ProgramError& e) {
        // The message has to name the table that already holds rows, so that whoever runs the tool
        // can tell what stopped it.
        EXPECT_TRUE(e.Description.contains(QStringLiteral("tblUniqueInfo"))) << e.Description.toStdString();
    }
    database->Close();
}

TEST_F(MasterFiles, TheBuildToolReportsAFailureWithANonZeroExit) {
    // Runs the real program from the build directory, since its exit code and error output can
    // only be seen from outside the process.
    const QString tool =
        QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) + QStringLiteral("/src/db/MakeMasterDB");
    ASSERT_TRUE(QFile::exists(tool)) << tool.toStdString();

    QProcess bad;
    bad.start(tool, {Path(QStringLiteral("NoSuchFolder/TYPhotoAlbumMaster.mdb"))});
    // False on a timeout after 60 seconds and also when the tool could not be started, so the exit
    // code below is read only from a finished run.
    ASSERT_TRUE(bad.waitForFinished(60000));
    EXPECT_NE(bad.exitCode(), 0);
    EXPECT_TRUE(bad.readAllStandardError().contains("MakeMasterDB: could not write"));

    // The counterpart with a folder that exists: without it, a tool that failed on any path would
    // pass the first half.
    QProcess good;
    good.start(tool, {Path(QStringLiteral("TYPhotoAlbumMaster.mdb"))});
    ASSERT_TRUE(good.waitForFinished(60000));
    // On a failure, the tool's own error output is printed with the check.
    EXPECT_EQ(good.exitCode(), 0) << good.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("TYPhotoAlbumMaster.mdb"))));
}
