// The caption format fields of the three format tables: each Get/Put pair on its own column
// with its own trace name, Null against stored zeros, Alignment in its Long column, the
// defaults of a new style or fixed row with the unit's margin, and the Alignment upgrade.

#include <map>

#include "db/tblCaptionTestSupport.h"

namespace {

// One Get/Put pair of a format table, reached through values so one test walks all 13.
struct FormatMember {
    // Column name as the macro spells it; it also serves as the key into Samples() and as the raw
    // column name for reads and writes past the member.
    QString Field;
    QString GetTrace;
    QString PutTrace;
    // The bool is an out parameter that the Get sets to tell Null from a stored zero, since both
    // return the same value.
    std::function<dao::Value(bool&)> Get;
    std::function<void(const dao::Value&)> Put;
    dao::Value Zero;  // what the Get gives for Null
};

// Stringizes and pastes one table and field into a whole entry. For tblCaptionStyle and Margin,
// GetTrace becomes "tblCaptionStyle.tblCaptionStyleGetMargin", and the lambda calls the function
// of that same qualified name. Type drives the conversion to and from dao::Value, so members of
// different types fit one struct. The trailing comma lets the expansions stand side by side in a
// braced list.
#define FORMAT_MEMBER(Table, Field, Type)                                                          \
    FormatMember{QStringLiteral(#Field),                                                           \
                 QStringLiteral(#Table "." #Table "Get" #Field),                                   \
                 QStringLiteral(#Table "." #Table "Put" #Field),                                   \
                 [](bool& isNull) { return db::ToValue<Type>(Table::Table##Get##Field(isNull)); }, \
                 [](const dao::Value& v) { Table::Table##Put##Field(db::FromValue<Type>(v)); },    \
                 db::ToValue<Type>(db::ZeroValue<Type>())},

// Hides the differences between the three tables, such as how a row is created and which lookup is
// used to miss, so the tests below need no branch per table.
struct FormatTable {
    const char* Table;
    std::vector<FormatMember> Members;
    std::function<int32_t()> NewRow;  // adds a row; the cursor stands on it
    std::function<void(int32_t)> GoToID;
    std::function<bool()> FindNothing;  // a lookup that misses, leaving no current row
};

// Only the first two names are compared; any other name falls through to the tblCaptionExtra
// entry. A further table therefore needs its own branch before the last return.
FormatTable FormatTableOf(const std::string& table) {
    if (table == "tblCaptionStyle")
        return {"tblCaptionStyle",
                {CAPTION_FORMAT_FIELDS(FORMAT_MEMBER, tblCaptionStyle)},
                [] { return tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("Format test")); },
                tblCaptionStyle::tblCaptionStyleGoToID,
                [] { return tblCaptionStyle::tblCaptionStyleFindByName(QStringLiteral("No such style")); }};
    if (table == "tblCaptionStyleFixed")
        return {
            "tblCaptionStyleFixed",
            {CAPTION_FORMAT_FIELDS(FORMAT_MEMBER, tblCaptionStyleFixed)},
            [] {
                return tblCaptionStyleFixed::tblCaptionStyleFixedCreate(
                    QStringLiteral("Album000042DefaultFormat"));
            },
            tblCaptionStyleFixed::tblCaptionStyleFixedGoToID,
            [] {
                return tblCaptionStyleFixed::tblCaptionStyleFixedFindByName(QStringLiteral("No such format"));
            }};
    return {"tblCaptionExtra",
            {CAPTION_FORMAT_FIELDS(FORMAT_MEMBER, tblCaptionExtra)},
            [] {
                // The ID comes from the current row rather than from Create, so this relies on
                // Create leaving the cursor on the row it added.
                tblCaptionExtra::tblCaptionExtraCreate(42);
                bool isNull = true;
                return tblCaptionExtra::tblCaptionExtraGetID(isNull);
            },
            tblCaptionExtra::tblCaptionExtraGoToID,
            [] { return tblCaptionExtra::tblCaptionExtraFindByCaptionID(-5); }};
}

// A value for each field that is neither its zero nor a default, and differs from the others,
// so a Put that lands in the wrong column shows.
const std::map<QString, dao::Value>& Samples() {
    // Built on the first call and shared by all tests after it. Callers use at(), which throws for
    // a missing key, so a field added to the format also needs a sample here.
    static const std::map<QString, dao::Value> samples{
        {QStringLiteral("BgTransparent"), dao::Value(true)},
        {QStringLiteral("BgRed"), dao::Value(12)},
        {QStringLiteral("BgGreen"), dao::Value(34)},
        {QStringLiteral("BgBlue"), dao::Value(56)},
        {QStringLiteral("FgRed"), dao::Value(78)},
        {QStringLiteral("FgGreen"), dao::Value(90)},
        {QStringLiteral("FgBlue"), dao::Value(123)},
        {QStringLiteral("FontName"), dao::Value(QStringLiteral("Liberation Serif"))},
        {QStringLiteral("FontSize"), dao::Value(10.5)},
        {QStringLiteral("FontBold"), dao::Value(true)},
        {QStringLiteral("FontItalic"), dao::Value(true)},
        {QStringLiteral("Margin"), dao::Value(56.7)},
        {QStringLiteral("Alignment"), dao::Value(3)},
    };
    return samples;
}

class CaptionFormatTest : public CaptionDbTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The base SetUp runs first. The unit has to be set before a test calls NewRow, because
    // creating a style without one reports an error and adds no row.
    void SetUp() override {
        CaptionDbTest::SetUp();
        SetUnitTwips(1440.0);
        t = FormatTableOf(GetParam());
    }
    FormatTable t;
};

// The order matters beyond this test: others take Alignment as Members.back() and pair the
// defaults with the members by index.
TEST_P(CaptionFormatTest, TheThirteenFieldsInTheirOrder) {
    QStringList fields;
    for (const FormatMember& m : t.Members) fields << m.Field;
    EXPECT_EQ(fields,
              QStringList({"BgTransparent", "BgRed", "BgGreen", "BgBlue", "FgRed", "FgGreen", "FgBlue",
                           "FontName", "FontSize", "FontBold", "FontItalic", "Margin", "Alignment"}));
}

TEST_P(CaptionFormatTest, EachPutWritesItsOwnColumn) {
    const int32_t id = t.NewRow();
    // All fields are written before any is read back, so a Put that overwrites a neighbour's
    // column is caught by the neighbour's check.
    for (const FormatMember& m : t.Members) m.Put(Samples().at(m.Field));
    // Each member that enters the call stack must leave it again; a Put that forgot to would leave
    // a depth above 0 here.
    EXPECT_EQ(modCallStack::Depth(), 0);

    // Leaving the row and coming back by ID makes the Gets read what was stored in the row, not
    // something left over from the Puts.
    t.FindNothing();
    t.GoToID(id);
    for (const FormatMember& m : t.Members) {
        bool isNull = true;
        EXPECT_EQ(m.Get(isNull), Samples().at(m.Field)) << m.Field.toStdString();
        EXPECT_FALSE(isNull) << m.Field.toStdString();
        // and the stored value, read past the member, is that same value in the column's own type
        EXPECT_EQ(ReadRaw(t.Table, m.Field.toLatin1().constData()).toString(),
                  Samples().at(m.Field).toString())
            << m.Field.toStdString();
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_P(CaptionFormatTest, NullGivesZeroWithTheFlagAndAStoredZeroWithout) {
    t.NewRow();
    for (const FormatMember& m : t.Members) {
        SCOPED_TRACE(m.Field.toStdString());
        StoreRaw(t.Table, m.Field.toLatin1().constData(), dao::Value());
        // The flag starts at the opposite of what is expected, here and below, so a Get that never
        // sets it fails the test.
        bool isNull = false;
        EXPECT_EQ(m.Get(isNull), m.Zero);
        EXPECT_TRUE(isNull);

        // The column holds Null at this point, so the Put has to store a real zero. One that
        // skipped zeros or turned them into Null would leave the flag true.
        m.Put(m.Zero);
        isNull = true;
        EXPECT_EQ(m.Get(isNull), m.Zero);
        EXPECT_FALSE(isNull);
    }
}

TEST_P(CaptionFormatTest, EveryMemberReportsUnderItsOwnTraceName) {
    t.NewRow();
    for (const FormatMember& m : t.Members) {
        SCOPED_TRACE(m.Field.toStdString());
        t.FindNothing();
        bool isNull = false;
        ExpectReported([&] { m.Get(isNull); }, ErrNo::NoCurrentRecord, {}, {}, m.GetTrace);
        // The miss is repeated so that the Put also starts without a current row, whatever the Get
        // did to the cursor.
        t.FindNothing();
        ExpectReported([&] { m.Put(Samples().at(m.Field)); }, ErrNo::NoCurrentRecord, {}, {}, m.PutTrace);
    }
}

TEST_P(CaptionFormatTest, AlignmentIsAnIntegerKeptInALongColumn) {
    const dao::TableDef def = database->Definition(QString::fromLatin1(t.Table));
    // Looked up by name, so the check does not depend on where the column stands in the table.
    const auto field = std::find_if(def.Fields.begin(), def.Fields.end(), [](const dao::FieldDef& f) {
        return f.Name == QLatin1String("Alignment");
    });
    // Must stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(field, def.Fields.end());
    EXPECT_EQ(field->Type, dao::FieldType::Long);

    t.NewRow();
    bool isNull = true;
    const FormatMember& alignment = t.Members.back();
    // Guards the use of back(): if the field order changed, the checks below would otherwise run
    // against another column.
    ASSERT_EQ(alignment.Field, QStringLiteral("Alignment"));
    for (int value : {1, 2, 3}) {
        alignment.Put(dao::Value(value));
        EXPECT_EQ(alignment.Get(isNull), dao::Value(value));
        EXPECT_FALSE(isNull);
    }

    // A stored value beyond the Integer range does not convert: error 6 under the Get's name.
    StoreRaw(t.Table, "Alignment", dao::Value(40000));
    // 40000 fits the Long column, so storing it succeeds, but a 16-bit Integer ends at 32767. The
    // error therefore arises in the Get, when the value is narrowed.
    ExpectReported([&] { alignment.Get(isNull); }, ErrNo::Overflow, {}, {}, alignment.GetTrace);
}

// The table name becomes the suffix of the test name, as in
// EachPutWritesItsOwnColumn/tblCaptionStyle. GoogleTest accepts only letters, digits and
// underscores there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Tables, CaptionFormatTest,
                         ::testing::Values("tblCaptionStyle", "tblCaptionStyleFixed", "tblCaptionExtra"),
                         [](const auto& info) { return info.param; });

// --- The defaults of a new row -------------------------------------------------------------

class CaptionFormatDefaultsTest : public CaptionDbTest {};

TEST_F(CaptionFormatDefaultsTest, NewStyleAndFixedRowsGetTheDefaultFormat) {
    SetUnitTwips(1440.0);
    // Listed in member order without Alignment, since the loop below walks both lists with one
    // index. The margin of 144 is a tenth of the 1440 set above.
    const std::vector<std::pair<const char*, dao::Value>> expected{
        {"BgTransparent", dao::Value(true)},
        {"BgRed", dao::Value(255)},
        {"BgGreen", dao::Value(255)},
        {"BgBlue", dao::Value(0)},
        {"FgRed", dao::Value(0)},
        {"FgGreen", dao::Value(0)},
        {"FgBlue", dao::Value(0)},
        {"FontName", dao::Value(QStringLiteral("Arial"))},
        {"FontSize", dao::Value(16.0)},
        {"FontBold", dao::Value(false)},
        {"FontItalic", dao::Value(false)},
        {"Margin", dao::Value(144.0)}};
    for (const std::string table : {"tblCaptionStyle", "tblCaptionStyleFixed"}) {
        SCOPED_TRACE(table);
        FormatTable t = FormatTableOf(table);
        t.NewRow();
        // Twelve defaults plus Alignment make the 13 members. The check stops the test before an
        // index could run past the end or a new field could go unnoticed.
        ASSERT_EQ(t.Members.size(), expected.size() + 1);
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(t.Members[i].Field, QString::fromLatin1(expected[i].first));
            bool isNull = true;
            EXPECT_EQ(t.Members[i].Get(isNull), expected[i].second) << expected[i].first;
            EXPECT_FALSE(isNull) << expected[i].first;
        }
        bool isNull = false;
        EXPECT_EQ(t.Members.back().Get(isNull), dao::Value(0));  // Alignment is not written
        EXPECT_TRUE(isNull);
    }
}

TEST_F(CaptionFormatDefaultsTest, TheMarginIsATenthOfTheUnitOr200WithoutOne) {
    struct Case {
        std::optional<double> unitTwips;
        // Only the sign is tested: a negative value selects the branch that expects the error, so
        // the number itself is never compared.
        double styleMargin;  // -1: no unit object, the style's Create reports
        double fixedMargin;
    } cases[] = {
        {1440.0, 144.0, 144.0},
        {567.0, 0.1 * 567.0, 0.1 * 567.0},  // 56.7, unrounded
        {std::nullopt, -1, 200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitTwips ? c.unitTwips.value() : 0.0);
        // Set anew for each case and before either Create, because the margin is worked out from
        // the unit when the row is made.
        SetUnitTwips(c.unitTwips);

        bool isNull = true;
        // Without a unit the fixed table still gets its row, with a margin of 200, whereas the
        // style's Create fails. That is why the two are checked separately.
        tblCaptionStyleFixed::tblCaptionStyleFixedCreate(QStringLiteral("Album000012DefaultFormat"));
        EXPECT_DOUBLE_EQ(tblCaptionStyleFixed::tblCaptionStyleFixedGetMargin(isNull), c.fixedMargin);

        if (c.styleMargin >= 0) {
            tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("Style"));
            EXPECT_DOUBLE_EQ(tblCaptionStyle::tblCaptionStyleGetMargin(isNull), c.styleMargin);
        } else {
            // The earlier cases have already added styles, so the count is compared with its value
            // just before the call and not with zero.
            const int32_t before = RowCount("tblCaptionStyle");
            ExpectReported([] { tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("Style")); },
                           ErrNo::ObjectNotSet,
                           QStringLiteral("Object variable or With block variable not set"), {},
                           QStringLiteral("tblCaptionStyle.tblCaptionStyleCreate"));
            // The failed Create must leave no half-made row behind.
            EXPECT_EQ(RowCount("tblCaptionStyle"), before);
        }
    }
    // A unit source that reports no unit object counts like none at all.
    SetUnitTwips(std::nullopt);
    bool isNull = true;
    tblCaptionStyleFixed::tblCaptionStyleFixedCreate(QStringLiteral("Global Default Format"));
    EXPECT_EQ(tblCaptionStyleFixed::tblCaptionStyleFixedGetMargin(isNull), 200.0);
}

// --- The Alignment upgrade -----------------------------------------------------------------

class CaptionFormatUpgradeTest : public CaptionDbTest {
protected:
    // Pairs a table with the function that adds its column. That function works on the database
    // itself and not through the table's cursor.
    struct Upgrade {
        const char* Table;
        std::function<void(dao::Database&)> AddField;
        QString Trace;
    };
    static std::vector<Upgrade> Upgrades() {
        return {{"tblCaptionExtra", tblCaptionExtra::CaptionExtraAddFieldAlignment,
                 QStringLiteral("tblCaptionExtra.CaptionExtraAddFieldAlignment")},
                {"tblCaptionStyle", tblCaptionStyle::CaptionStyleAddFieldAlignment,
                 QStringLiteral("tblCaptionStyle.CaptionStyleAddFieldAlignment")},
                {"tblCaptionStyleFixed", tblCaptionStyleFixed::CaptionStyleFixedAddFieldAlignment,
                 QStringLiteral("tblCaptionStyleFixed.CaptionStyleFixedAddFieldAlignment")}};
    }
    // Every stored field of the current row, by name.
    std::map<QString, dao::Value> Row(const char* table) {
        std::map<QString, dao::Value> row;
        // The names are read from the database at each call, so the same function returns one
        // entry more once Alignment has been added.
        for (const QString& f : database->FieldNames(QString::fromLatin1(table)))
            row[f] = CursorOf(table).rs().Field(f);
        return row;
    }
};

TEST_F(CaptionFormatUpgradeTest, AddsANullLongAlignmentToTheThreeTablesAndChangesNoRow) {
    SetUnitTwips(1440.0);
    // Has to come before the rows are made, so that they are created in tables that lack the
    // column. It also shows that Create works without Alignment.
    UseDatabaseWithoutAlignment();
    // Keeps the ID and the full contents of each table's row, to find it again and compare it
    // after the upgrade.
    std::map<std::string, std::pair<int32_t, std::map<QString, dao::Value>>> before;
    for (const std::string table : {"tblCaptionStyle", "tblCaptionStyleFixed", "tblCaptionExtra"}) {
        const int32_t id = FormatTableOf(table).NewRow();
        before[table] = {id, Row(FormatTableOf(table).Table)};
        EXPECT_FALSE(database->FieldExists(QString::fromStdString(table), QStringLiteral("Alignment")));
    }

    // The cursors are closed while the table definitions change and opened again afterwards, so
    // the checks below work on cursors opened over the new layout.
    CloseCursors();
    for (const Upgrade& u : Upgrades()) u.AddField(*database);
    EXPECT_EQ(modCallStack::Depth(), 0);
    OpenCursors();

    for (const Upgrade& u : Upgrades()) {
        SCOPED_TRACE(u.Table);
        const dao::TableDef def = database->Definition(QString::fromLatin1(u.Table));
        // The new column must be appended last, which leaves the existing columns in their places.
        ASSERT_EQ(def.Fields.back().Name, QStringLiteral("Alignment"));
        EXPECT_EQ(def.Fields.back().Type, dao::FieldType::Long);
        EXPECT_TRUE(def.Fields.back().DefaultValue.isNull());

        FormatTable t = FormatTableOf(u.Table);
        const auto& [id, row] = before[u.Table];
        // Reopening the cursors does not bring back the old position, so the row is sought by its
        // saved ID.
        t.GoToID(id);
        bool isNull = false;
        EXPECT_EQ(t.Members.back().Get(isNull), dao::Value(0));
        EXPECT_TRUE(isNull);
        std::map<QString, dao::Value> after = Row(u.Table);
        // The row now has one field more than the saved copy. Without this entry the two maps must
        // match exactly, which proves that no other value changed.
        after.erase(QStringLiteral("Alignment"));
        EXPECT_EQ(after, row);

        // A row made after the upgrade gets no Alignment either: the added column has no default.
        const int32_t fresh = t.NewRow();
        // NewRow passes the same name or number as before, so a differing ID confirms that a
        // second row was made and the old one was not reused.
        EXPECT_NE(fresh, id);
        isNull = false;
        EXPECT_EQ(t.Members.back().Get(isNull), dao::Value(0));
        EXPECT_TRUE(isNull);
    }
}

TEST_F(CaptionFormatUpgradeTest, AddingAnAlignmentThatExistsIsReported) {
    // This test keeps the fixture's own database, where Alignment already exists, so each upgrade
    // fails on its first run. The functions do not skip an existing column; a caller has to check
    // for it beforehand.
    CloseCursors();
    for (const Upgrade& u : Upgrades()) {
        SCOPED_TRACE(u.Table);
        // No particular error number is named here, unlike in the other tests; the trace name is
        // what ties the report to the upgrade function.
        ExpectReported([&] { u.AddField(*database); }, std::nullopt, {}, {}, u.Trace);
    }
}

}  // namespace

namespace {

// A format is copied property by property in the order of the property names.
TEST(CaptionFormatFields, NameOrderIsTheCopyOrder) {
    // kByName holds indexes into kFieldNames, so the loop resolves each index to its name. The
    // result is alphabetical and differs from the table order: Alignment comes first here but last
    // among the columns.
    QStringList names;
    for (const size_t field : CaptionFormat::kByName)
        names << QString::fromLatin1(CaptionFormat::kFieldNames[field].data(),
                                     qsizetype(CaptionFormat::kFieldNames[field].size()));
    EXPECT_EQ(names,
              QStringList({"Alignment", "BgBlue", "BgGreen", "BgRed", "BgTransparent", "FgBlue", "FgGreen",
                           "FgRed", "FontBold", "FontItalic", "FontName", "FontSize", "Margin"}));
}

}  // namespace
