// tblUniqueInfo: the settings row's readers and writers, the positioning, and the schema
// upgrade's field additions and fills on a database of an older version.

#include "platform/dao/DaoInternal.h"
#include "settings/SettingsFixture.h"

using namespace tblUniqueInfo;

namespace {

class tblUniqueInfoTest : public SettingsDbTest {};

// The macro expands to one FieldCase per field it lists, so a field added there is covered by the
// round trip below without a new test.
std::vector<FieldCase> AllFields() {
    std::vector<FieldCase> cases;
    TBLUNIQUEINFO_FIELDS(TY_TEST_FIELD_CASE)
    return cases;
}

TEST_F(tblUniqueInfoTest, EveryFieldReadsNullAsZeroAndRoundTripsItsType) {
    tblUniqueInfoGoToID(1);
    const auto cases = AllFields();
    // Pins the size of the list: a field that drops out of the macro fails here instead of
    // silently going untested.
    ASSERT_EQ(cases.size(), 32u);
    for (const FieldCase& f : cases) {
        SCOPED_TRACE(f.member);
        // Null is written straight to the column, past the member's own writer. isNull starts out
        // false, so the reader has to set it for the check below to pass.
        SetNull(Settings(), f.column);
        bool isNull = false;
        EXPECT_EQ(f.get(isNull), f.zero);
        EXPECT_TRUE(isNull);
        ExpectZeroAndSampleRoundTrip(f, [&] {
            // Leaving the row and coming back makes GoToID position the cursor again, so the
            // values are read from a row that was really left.
            Settings().rs().MoveLast();
            Settings().rs().MovePrevious();  // off the only row
            tblUniqueInfoGoToID(1);
        });
        // A reader and writer that shared the same wrong column would still pass the round trip;
        // reading the column by its name catches that.
        EXPECT_EQ(ReadSetting(f.column), f.sample) << "the member must reach its own column";
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblUniqueInfoTest, GoToIDSeeksOnlyWhenTheRowIsNotCurrent) {
    tblUniqueInfoGoToID(1);
    // The count is taken after the first positioning, so the second call for the same row must add
    // nothing to it.
    const int64_t seeks = Settings().SeekCount;
    tblUniqueInfoGoToID(1);
    EXPECT_EQ(Settings().SeekCount, seeks);

    // A freshly opened cursor may stand nowhere: the seek finds the row and nothing is reported.
    tblUniqueInfoFinit();
    tblUniqueInfoInit(*database);
    // MoveLast followed by MoveNext steps past the end, which forces the state without a current
    // row whatever the position after opening.
    Settings().rs().MoveLast();
    Settings().rs().MoveNext();
    ASSERT_FALSE(Settings().rs().HasCurrentRow());
    tblUniqueInfoGoToID(1);
    bool isNull = true;
    EXPECT_EQ(tblUniqueInfoGetUnitID(isNull), 1);
    EXPECT_FALSE(isNull);
}

TEST_F(tblUniqueInfoTest, AMissingSettingsRowEndsTheProgram) {
    // Seek works on the current index, so the index is set first. The row is deleted through the
    // cursor itself, leaving GoToID with an ID that no row has.
    Settings().rs().SetIndex(QStringLiteral("ByID"));
    Settings().rs().Seek(dao::Value(1));
    Settings().rs().Delete();
    ExpectNotFound([] { tblUniqueInfoGoToID(1); }, 1, QStringLiteral("tblUniqueInfo"),
                   QStringLiteral("tblUniqueInfoGoToID"));
}

TEST_F(tblUniqueInfoTest, FinitUnderAFatalErrorTracesNothing) {
    Globals::FatalError = true;
    tblUniqueInfoFinit();
    tblUniqueInfoFinit();  // closing a closed cursor is silent too
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(Settings().IsOpen());
}

// The shipped fields of the settings table, as the oldest databases have them.
const QStringList ShippedFields = {
    "ID",          "BgTransparent", "BgRed",         "BgGreen",          "BgBlue",
    "LastAlbumID", "UnitID",        "ConfirmElMove", "CropAdjustPixels", "NudgePixels"};

// Works on a second database file, built with the old table layout, which takes the place of the
// fixture's database.
class tblUniqueInfoUpgradeTest : public SettingsDbTest {
protected:
    // Replaces the test database by one whose settings table has only the shipped fields and
    // holds the settings row; no cursor is open on it afterwards.
    void UseOldestDatabase() {
        // The recorder is attached to the connection's raw handle, so it lets go before that
        // connection closes. A test that wants recording attaches it again to the new database.
        recorder.Detach();
        tblUniqueInfoFinit();
        CloseCursors();
        database->Close();
        database = dao::Database::Create(QFileInfo(path_).path() + QStringLiteral("/Oldest.mdb"),
                                         dao::DatabaseKey());
        dao::TableDef def = AlbumSchema::Table(QStringLiteral("tblUniqueInfo"));
        // Just the number of names counts here: the cut keeps the first 10 fields of the current
        // description, so ShippedFields must match the beginning of that description in names and
        // order.
        def.Fields.resize(size_t(ShippedFields.size()));
        database->CreateTable(def);
        auto rs = database->OpenRecordset(QStringLiteral("tblUniqueInfo"));
        rs->AddNew();
        // ID is not set here, yet the tests find this row as ID 1. The values 2 and 3 let the
        // upgrade test see whether shipped data survives.
        rs->SetField(QStringLiteral("UnitID"), 2);
        rs->SetField(QStringLiteral("NudgePixels"), 3);
        rs->Update();
        rs->Close();
    }

    // The order of the calls matters: the upgrade test compares the resulting fields with the
    // description position by position. The 15 calls add 23 fields, six of them from the MRUShapes
    // group and four from the Select group.
    void AddEveryGroup() {
        AddFieldPrnTile(*database);
        AddFieldAutoTab(*database);
        AddFieldConfMultiDel(*database);
        AddFieldBlueLine(*database);
        AddFieldShowNames(*database);
        AddFieldWindowBig(*database);
        AddFieldsForSelect(*database);
        AddFieldNudgeTwips(*database);
        AddFieldPrinterName(*database);
        AddFieldDefPortrait(*database);
        AddFieldSavePrnSettings(*database);
        AddFieldMRUShapes(*database);
        AddFieldGoToNewPage(*database);
        AddFieldVirtualPrintRender(*database);
        AddFieldVirtualPrintDPI(*database);
    }
};

TEST_F(tblUniqueInfoUpgradeTest, TheOldestTableGetsEveryFieldInTheTablesOrderAndTheFillsValues) {
    UseOldestDatabase();
    AddEveryGroup();
    EXPECT_EQ(modCallStack::Depth(), 0);

    // Same names, order and types as the current description, and nothing but the type set.
    const dao::TableDef now = database->Definition(QStringLiteral("tblUniqueInfo"));
    const dao::TableDef described = AlbumSchema::Table(QStringLiteral("tblUniqueInfo"));
    // A fatal check, because the loop below indexes both lists with the same i.
    ASSERT_EQ(now.Fields.size(), described.Fields.size());
    ASSERT_EQ(now.Fields.size(), 33u);
    for (size_t i = 0; i < now.Fields.size(); ++i) {
        SCOPED_TRACE(now.Fields[i].Name.toStdString());
        EXPECT_EQ(now.Fields[i].Name, described.Fields[i].Name);
        EXPECT_EQ(now.Fields[i].Type, described.Fields[i].Type);
        // Indexes 10 to 32 are the added fields; the shipped ones come from the description and
        // may carry a default.
        if (i >= size_t(ShippedFields.size())) {
            EXPECT_TRUE(now.Fields[i].DefaultValue.isNull());
        }
    }

    // The old row holds Null in every new field until the fills run.
    tblUniqueInfoInit(*database);
    recorder.Attach(dao::detail::RawHandle(*database));
    for (size_t i = size_t(ShippedFields.size()); i < now.Fields.size(); ++i)
        EXPECT_TRUE(ReadSetting(now.Fields[i].Name.toLatin1().constData()).isNull())
            << now.Fields[i].Name.toStdString();

    // Drops whatever was recorded so far, so that the list compared below holds the fills' writes
    // alone.
    recorder.Clear();
    tblUniqueInfoPrnTileInit();
    tblUniqueInfoAutoTabInit();
    tblUniqueInfoConfMultiDelInit();
    tblUniqueInfoBlueLineInit();
    tblUniqueInfoShowNamesInit();
    tblUniqueInfoWindowBigInit();
    tblUniqueInfoPrinterInit();
    tblUniqueInfoDefPortraitInit();
    tblUniqueInfoSelectFieldsInit();
    tblUniqueInfoSavePrnSettingsInit();
    EXPECT_EQ(modCallStack::Depth(), 0);
    // The expected names follow the order of the fill calls, not that of the table: PrinterName
    // and DefPortrait come before the Select fields here.
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblUniqueInfo")),
              QStringList({"PrnTile", "AutoTab", "ConfMultiDel", "BlueLine", "ShowNames", "WindowBig",
                           "PrinterName", "DefPortrait", "SelectAnim", "SelectRed", "SelectGreen",
                           "SelectBlue", "SavePrnSettings"}));

    // False and 0 are expected as stored values, which differ from the Null the fields held
    // before.
    const std::vector<std::pair<const char*, dao::Value>> filled = {
        {"PrnTile", false},
        {"AutoTab", false},
        {"ConfMultiDel", true},
        {"BlueLine", true},
        {"ShowNames", false},
        {"WindowBig", false},
        {"PrinterName", QStringLiteral("Unknown")},
        {"DefPortrait", true},
        {"SelectAnim", false},
        {"SelectRed", 255},
        {"SelectGreen", 0},
        {"SelectBlue", 0},
        {"SavePrnSettings", true}};
    for (const auto& [field, value] : filled) EXPECT_EQ(ReadSetting(field), value) << field;
    // These ten fields have no fill and stay Null; with the 13 filled ones they make up the 23
    // added fields.
    for (const char* field :
         {"NudgeTwips", "MRUShape01", "MRUShape02", "MRUShape03", "MRUShape04", "MRUShape05", "MRUShape06",
          "GoToNewPage", "VirtualPrintRender", "VirtualPrintDPI"})
        EXPECT_TRUE(ReadSetting(field).isNull()) << field;
    // The shipped values stay.
    EXPECT_EQ(ReadSetting("UnitID"), dao::Value(2));
    EXPECT_EQ(ReadSetting("NudgePixels"), dao::Value(3));
}

TEST_F(tblUniqueInfoUpgradeTest, AFillWritesIntoTheFirstRowByID) {
    UseOldestDatabase();
    AddFieldPrinterName(*database);
    {
        auto rs = database->OpenRecordset(QStringLiteral("tblUniqueInfo"));
        rs->AddNew();
        rs->Update();
        rs->Close();
    }
    tblUniqueInfoInit(*database);
    // The cursor stands on the second row when the fill starts, so a fill that wrote into the
    // current row would be caught.
    tblUniqueInfoGoToID(2);
    tblUniqueInfoPrinterInit();
    EXPECT_EQ(Settings().rs().Index(), QStringLiteral("ByID"));
    // The fill may have moved the cursor, so each row is positioned anew before it is read.
    tblUniqueInfoGoToID(2);
    bool isNull = false;
    tblUniqueInfoGetPrinterName(isNull);
    EXPECT_TRUE(isNull);
    tblUniqueInfoGoToID(1);
    EXPECT_EQ(tblUniqueInfoGetPrinterName(isNull), QStringLiteral("Unknown"));
}

TEST_F(tblUniqueInfoUpgradeTest, AddingAFieldTheTableHasEndsTheProgram) {
    UseOldestDatabase();
    AddFieldMRUShapes(*database);
    ExpectReported([&] { AddFieldMRUShapes(*database); }, std::nullopt, QString(), QString(),
                   QStringLiteral("tblUniqueInfo.AddFieldMRUShapes"));
    // The comma runs both calls in one lambda: the first adds the field, the second meets it and
    // must be the one reported.
    ExpectReported([&] { AddFieldVirtualPrintDPI(*database), AddFieldVirtualPrintDPI(*database); },
                   std::nullopt, QString(), QString(),
                   QStringLiteral("tblUniqueInfo.AddFieldVirtualPrintDPI"));
}

TEST_F(tblUniqueInfoUpgradeTest, AFillWithoutItsCursorIsReportedUnderItsOwnName) {
    // The fixture's database stays open; closing the settings cursor alone is enough to make the
    // fill fail with ObjectNotSet.
    tblUniqueInfoFinit();
    ExpectReported([] { tblUniqueInfoSelectFieldsInit(); }, ErrNo::ObjectNotSet, QString(), QString(),
                   QStringLiteral("tblUniqueInfo.tblUniqueInfoSelectFieldsInit"));
}

}  // namespace
