// Table definitions: listing, appending fields, creating tables, and files that describe
// themselves.

#include <sqlite3.h>

#include "DaoFixture.h"
#include "platform/dao/DaoInternal.h"

using namespace daotest;

namespace {

// The frame table as the program creates it in code.
dao::TableDef FrameTable() {
    using dao::FieldType;
    // Each call builds a new definition, so a test may spoil its own copy without touching the
    // others.
    dao::FieldDef id = Field("ID", FieldType::Long);
    id.AutoIncrement = true;
    return {QStringLiteral("tblImageFrame"),
            {id, Field("ImageClipID", FieldType::Long), Field("Red", FieldType::Integer),
             Field("Green", FieldType::Integer), Field("Blue", FieldType::Integer),
             Field("Thickness", FieldType::Double)},
            {Index("ByID", {QStringLiteral("ID")}, true, true),
             Index("ByImageClipID", {QStringLiteral("ImageClipID")}, false, true)}};
}

}  // namespace

TEST_F(DaoTest, TablesAndFieldsAreListedByExactName) {
    auto db = Make();
    db->CreateTable(FrameTable());
    EXPECT_EQ(db->TableNames(), (QStringList{QStringLiteral("tblThing"), QStringLiteral("tblImageFrame")}));
    EXPECT_TRUE(db->TableExists(QStringLiteral("tblImageFrame")));
    // Lookup is by exact spelling for tables and, further down, for fields, although SQLite itself
    // ignores case in names.
    EXPECT_FALSE(db->TableExists(QStringLiteral("TBLIMAGEFRAME")));
    EXPECT_FALSE(db->TableExists(QStringLiteral("_dao_fields")));
    EXPECT_EQ(db->FieldNames(QStringLiteral("tblImageFrame")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("ImageClipID"), QStringLiteral("Red"),
                           QStringLiteral("Green"), QStringLiteral("Blue"), QStringLiteral("Thickness")}));
    EXPECT_TRUE(db->FieldExists(QStringLiteral("tblImageFrame"), QStringLiteral("Thickness")));
    EXPECT_FALSE(db->FieldExists(QStringLiteral("tblImageFrame"), QStringLiteral("thickness")));
    // A missing table is an error here, not a plain false: false means that the table exists
    // without the field.
    EXPECT_EQ(ErrorOf([&] { db->FieldExists(QStringLiteral("tblMissing"), QStringLiteral("ID")); }),
              ErrNo::ItemNotFound);
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset(QStringLiteral("tblMissing")); }),
              dao::detail::Err::TableNotFound);
    // Creating a table that is already there raises 3010 and does not replace it quietly.
    EXPECT_EQ(ErrorOf([&] { db->CreateTable(FrameTable()); }), 3010);
}

TEST_F(DaoTest, CreatedTableDescribesItselfAfterReopening) {
    {
        auto db = Make();
        db->CreateTable(FrameTable());
        // Closed and, at the end of the block, destroyed before the file is opened again, so what
        // the second database knows has to come from the file.
        db->Close();
    }
    auto db = Reopen(true);
    const dao::TableDef frame = db->Definition(QStringLiteral("tblImageFrame"));
    const dao::TableDef want = FrameTable();
    // Has to stop the test on a mismatch, because the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(frame.Fields.size(), want.Fields.size());
    for (size_t i = 0; i < want.Fields.size(); ++i) {
        SCOPED_TRACE(want.Fields[i].Name.toStdString());
        EXPECT_EQ(frame.Fields[i].Name, want.Fields[i].Name);
        EXPECT_EQ(frame.Fields[i].Type, want.Fields[i].Type);
        EXPECT_EQ(frame.Fields[i].AutoIncrement, want.Fields[i].AutoIncrement);
        // A field defined without a default must read back as having none, not as 0 or an empty
        // text.
        EXPECT_TRUE(frame.Fields[i].DefaultValue.isNull());
    }
    ASSERT_EQ(frame.Indexes.size(), 2u);
    EXPECT_EQ(frame.Indexes[0].Name, QStringLiteral("ByID"));
    EXPECT_TRUE(frame.Indexes[0].Primary);
    EXPECT_EQ(frame.Indexes[1].Name, QStringLiteral("ByImageClipID"));
    EXPECT_EQ(frame.Indexes[1].Fields, QStringList{QStringLiteral("ImageClipID")});
    // Unique and Primary are kept apart: ByImageClipID is unique without being the primary key.
    EXPECT_TRUE(frame.Indexes[1].Unique);
    EXPECT_FALSE(frame.Indexes[1].Primary);

    const dao::TableDef thing = db->Definition(QStringLiteral("tblThing"));
    // Fields keep the order of their definition, so Name stands at position 1 and Def at position
    // 8.
    EXPECT_EQ(thing.Fields[1].Size, 50);
    EXPECT_EQ(thing.Fields[8].Name, QStringLiteral("Def"));
    EXPECT_EQ(thing.Fields[8].DefaultValue, dao::Value(7));
    // The order of the key fields counts: with Name first, a Seek by Ordinal alone would not work.
    EXPECT_EQ(thing.Indexes[2].Fields, (QStringList{QStringLiteral("Ordinal"), QStringLiteral("Name")}));
}

TEST_F(DaoTest, UniqueIndexRefusesASecondRowWithTheSameKey) {
    auto db = Make();
    db->CreateTable(FrameTable());
    auto rs = db->OpenRecordset(QStringLiteral("tblImageFrame"));
    AddRow(*rs, {{"ImageClipID", 5}, {"Red", 128}});
    rs->AddNew();
    // Only the key repeats; Red is left unassigned, so the refusal comes from ImageClipID alone.
    rs->SetField(QStringLiteral("ImageClipID"), 5);
    // SetField accepts the value; the index refuses it when Update stores the row.
    EXPECT_EQ(ErrorOf([&] { rs->Update(); }), dao::detail::Err::DuplicateKey);
    rs->CancelUpdate();
    EXPECT_EQ(rs->RecordCount(), 1);
}

TEST_F(DaoTest, AppendedFieldIsNullInOldRowsAndDefaultsInNewOnes) {
    int oldRow = 0;
    {
        auto db = Make();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        // This row is stored before the fields exist, so it shows what appending does to old rows.
        oldRow = AddRow(*rs, {{"Name", QStringLiteral("old")}});
        rs->Close();
        db->AppendField(QStringLiteral("tblThing"), Field("IsDeleted", dao::FieldType::Boolean, 0, false));
        db->AppendField(QStringLiteral("tblThing"),
                        Field("Printer", dao::FieldType::Text, 40, QStringLiteral("Unknown")));
        db->AppendField(QStringLiteral("tblThing"), Field("NoDefault", dao::FieldType::Long));
        // A name already taken raises 3191, also when the field has the very same type.
        EXPECT_EQ(ErrorOf([&] {
                      db->AppendField(QStringLiteral("tblThing"), Field("NoDefault", dao::FieldType::Long));
                  }),
                  3191);
        EXPECT_EQ(
            ErrorOf([&] { db->AppendField(QStringLiteral("tblMissing"), Field("X", dao::FieldType::Long)); }),
            ErrNo::ItemNotFound);
        db->Close();
    }
    // The defaults are kept in the file: a fresh open knows them.
    auto db = Reopen();
    EXPECT_TRUE(db->FieldExists(QStringLiteral("tblThing"), QStringLiteral("IsDeleted")));
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    // Only Name is assigned, so whatever the appended fields hold comes from their defaults.
    const int newRow = AddRow(*rs, {{"Name", QStringLiteral("new")}});
    rs->SetIndex(QStringLiteral("ByID"));
    rs->Seek(oldRow);
    // The default of IsDeleted is false, yet the old row reads Null: appending a field does not
    // fill the rows already stored. Code that reads such a field has to expect Null.
    EXPECT_TRUE(rs->Field(QStringLiteral("IsDeleted")).isNull());
    EXPECT_TRUE(rs->Field(QStringLiteral("Printer")).isNull());
    rs->Seek(newRow);
    EXPECT_EQ(rs->Field(QStringLiteral("IsDeleted")), dao::Value(false));
    EXPECT_EQ(rs->Field(QStringLiteral("Printer")), dao::Value(QStringLiteral("Unknown")));
    EXPECT_TRUE(rs->Field(QStringLiteral("NoDefault")).isNull());
    const dao::TableDef def = db->Definition(QStringLiteral("tblThing"));
    // Appended fields go to the end in the order of the calls, so Printer, with its size of 40, is
    // the last but one.
    EXPECT_EQ(def.Fields.back().Name, QStringLiteral("NoDefault"));
    EXPECT_EQ(def.Fields[def.Fields.size() - 2].Size, 40);
}

TEST_F(DaoTest, DefinitionChangesRollBackWithTheTransaction) {
    auto db = Make();
    // Both kinds of change, a new table and a new field in an old one, run in the same transaction
    // and have to vanish together.
    db->BeginTrans();
    db->CreateTable(FrameTable());
    db->AppendField(QStringLiteral("tblThing"), Field("Extra", dao::FieldType::Long));
    db->Rollback();
    EXPECT_FALSE(db->TableExists(QStringLiteral("tblImageFrame")));
    EXPECT_FALSE(db->FieldExists(QStringLiteral("tblThing"), QStringLiteral("Extra")));
    // Creating the table again would raise 3010 if anything still took it for existing, so this
    // shows that the rollback leaves the name free.
    db->CreateTable(FrameTable());
    EXPECT_TRUE(db->TableExists(QStringLiteral("tblImageFrame")));
}

TEST_F(DaoTest, BadDefinitionsAreRefusedAndLeaveNothingBehind) {
    auto db = Make();
    // Every case starts from a fresh FrameTable with one thing spoiled, so each error has a single
    // cause.
    dao::TableDef t = FrameTable();
    t.Indexes.push_back(Index("ByMissing", {QStringLiteral("Missing")}));
    EXPECT_EQ(ErrorOf([&] { db->CreateTable(t); }), ErrNo::ItemNotFound);
    t = FrameTable();
    // "red" clashes with the existing "Red": field names must differ in more than case, although
    // lookup is by exact spelling.
    t.Fields.push_back(Field("red", dao::FieldType::Long));
    EXPECT_EQ(ErrorOf([&] { db->CreateTable(t); }), 3191);
    t = FrameTable();
    t.Name = QStringLiteral("bad.name");
    EXPECT_EQ(ErrorOf([&] { db->CreateTable(t); }), 3125);
    t = FrameTable();
    // SQLite keeps names that begin with sqlite_ for itself; the layer refuses them with the same
    // 3125 as a name with a dot.
    t.Name = QStringLiteral("sqlite_stat9");
    EXPECT_EQ(ErrorOf([&] { db->CreateTable(t); }), 3125);
    // None of the four attempts left a table, not even the one whose fields were sound and whose
    // index was not.
    EXPECT_EQ(db->TableNames(), QStringList{QStringLiteral("tblThing")});
}

TEST_F(DaoTest, TableMadeElsewhereIsReadFromItsDeclarations) {
    {
        auto db = Make();
        // Raw SQL makes the table past the layer, so no definition is written for it and the types
        // have to be read from the declared column types. The index name carries the table's name
        // in front, as tblForeign_ByName.
        const char* sql =
            "CREATE TABLE tblForeign(ID INTEGER PRIMARY KEY AUTOINCREMENT, Flag BOOLEAN, Small SMALLINT, "
            "Name VARCHAR(30), Notes LONGTEXT, Amount DOUBLE, Made DATETIME);"
            "CREATE INDEX tblForeign_ByName ON tblForeign(Name);"
            "INSERT INTO tblForeign(Flag, Small, Name) VALUES(-1, 5, 'x');";
        ASSERT_EQ(sqlite3_exec(dao::detail::RawHandle(*db), sql, nullptr, nullptr, nullptr), SQLITE_OK);
        db->Close();
    }
    auto db = Reopen();
    const dao::TableDef def = db->Definition(QStringLiteral("tblForeign"));
    // Stands in the order of the columns above. Note the widths: INTEGER reads as Long, while
    // SMALLINT reads as the 16-bit Integer.
    const dao::FieldType types[] = {dao::FieldType::Long, dao::FieldType::Boolean, dao::FieldType::Integer,
                                    dao::FieldType::Text, dao::FieldType::Memo,    dao::FieldType::Double,
                                    dao::FieldType::Date};
    ASSERT_EQ(def.Fields.size(), std::size(types));
    for (size_t i = 0; i < std::size(types); ++i) EXPECT_EQ(def.Fields[i].Type, types[i]) << i;
    EXPECT_TRUE(def.Fields[0].AutoIncrement);
    // The size comes out of the brackets in VARCHAR(30).
    EXPECT_EQ(def.Fields[3].Size, 30);
    // The SQL creates one index, but two are listed: ByID stands for the primary key, and ByName
    // is tblForeign_ByName without the table's name.
    ASSERT_EQ(def.Indexes.size(), 2u);
    EXPECT_EQ(def.Indexes[0].Name, QStringLiteral("ByID"));
    EXPECT_EQ(def.Indexes[1].Name, QStringLiteral("ByName"));

    auto rs = db->OpenRecordset(QStringLiteral("tblForeign"));
    rs->SetIndex(QStringLiteral("ByName"));
    rs->Seek(QStringLiteral("x"));
    ASSERT_FALSE(rs->NoMatch());
    // The raw -1 reads as true, the same form in which the layer stores a Boolean.
    EXPECT_EQ(rs->Field(QStringLiteral("Flag")), dao::Value(true));
    EXPECT_EQ(rs->Field(QStringLiteral("Small")), dao::Value(5));
    rs->Close();

    // Once it gains a field through the layer it keeps reading the same.
    db->AppendField(QStringLiteral("tblForeign"), Field("Extra", dao::FieldType::Long, 0, 9));
    const dao::TableDef after = db->Definition(QStringLiteral("tblForeign"));
    // Still two indexes, and Flag still a Boolean: gaining a field must not change how the older
    // ones are read. The new field's default of 9 is known beside them.
    EXPECT_EQ(after.Indexes.size(), 2u);
    EXPECT_EQ(after.Fields[1].Type, dao::FieldType::Boolean);
    EXPECT_EQ(after.Fields.back().DefaultValue, dao::Value(9));
}
