// The picture clip table against a real database made from the master.

#include <QTemporaryDir>
#include <functional>
#include <variant>
#include <vector>

#include "DbFixture.h"
#include "src/db/AlbumSchema.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"

using namespace tblImageClip;

namespace {

db::Cursor& Clips() { return db::CursorOf(QStringLiteral("tblImageClip")); }

// One field of the table, reached through its own Get and Put, with a value that only the
// right type keeps (a Long beyond 16 bits, a Double with a fraction, True).
struct FieldCase {
    const char* name;
    std::function<QVariant(bool&)> get;
    std::function<void()> putZero;
    std::function<void()> putSample;
    QVariant sample;
};

template <class T>
T Sample(int i) {
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else if constexpr (std::is_same_v<T, double>)
        return 1000.25 + i;
    else
        return T(70000 + i);
}

std::vector<FieldCase> AllFields() {
    std::vector<FieldCase> cases;
    int i = 0;
#define TY_FIELD_CASE(Table, Field, Type)                                                            \
    {                                                                                                \
        const Type sample = Sample<Type>(i++);                                                       \
        cases.push_back({#Field, [](bool& n) { return QVariant::fromValue(Table##Get##Field(n)); },  \
                         [] { Table##Put##Field(Type{}); }, [sample] { Table##Put##Field(sample); }, \
                         QVariant::fromValue(sample)});                                              \
    }
    TBLIMAGECLIP_FIELDS(TY_FIELD_CASE)
#undef TY_FIELD_CASE
    return cases;
}

class tblImageClipTest : public AlbumDbTest {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        tblImageClipInit(*database);
    }

    // A clip with every field set, as a loaded clip's row stands.
    int32_t FullClip(int32_t pageElementID, double top, double left) {
        const int32_t id = tblImageClipCreate(pageElementID);
        tblImageClipPutSourceImageID(3);
        tblImageClipPutCropTop(10);
        tblImageClipPutCropLeft(20);
        tblImageClipPutCropHeight(600);
        tblImageClipPutCropWidth(800);
        tblImageClipPutRenderTop(top);
        tblImageClipPutRenderLeft(left);
        tblImageClipPutRenderWidth(4320.5);
        tblImageClipPutRotate(3);
        tblImageClipPutFlipH(true);
        tblImageClipPutFlipV(false);
        tblImageClipPutMakeGray(true);
        tblImageClipPutBSEffect(2);
        tblImageClipPutBSMagnitude(37.5);
        tblImageClipPutBrightness(-12.25);
        tblImageClipPutContrast(40);
        tblImageClipPutShapeNumber(36);
        return id;
    }

    // Every field of the current row, Null as a null QVariant.
    std::map<QString, QVariant> Row() {
        std::map<QString, QVariant> row;
        for (const FieldCase& f : AllFields()) {
            bool isNull = false;
            const QVariant v = f.get(isNull);
            row[QString::fromLatin1(f.name)] = isNull ? QVariant() : v;
        }
        return row;
    }

    // The member must report number -1 with the text and source, its trace name on top.
    void ExpectMissing(const std::function<void()>& body, const QString& description, const QString& source,
                       const QString& top) {
        Globals::Reset();
        modCallStack::ResetCallStack();
        QFile::remove(LogPath());
        const QString log = ExpectReport(body);
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Number = -1\r\n"))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Description = ") + description + QStringLiteral("\r\n")))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Source = ") + source + QStringLiteral("\r\n")))
            << log.toStdString();
        EXPECT_EQ(modCallStack::At(modCallStack::Depth()), top);
    }
};

TEST_F(tblImageClipTest, CreateStoresItsDefaultsAndStaysOnTheNewRow) {
    const int32_t first = tblImageClipCreate(7);
    const int32_t id = tblImageClipCreate(12);
    EXPECT_NE(id, first);
    bool n = true;
    EXPECT_EQ(tblImageClipGetPageElementID(n), 12);
    EXPECT_FALSE(n);
    n = true;
    EXPECT_EQ(tblImageClipGetCropHeight(n), 1);
    EXPECT_FALSE(n);
    n = true;
    EXPECT_EQ(tblImageClipGetCropWidth(n), 1);
    EXPECT_FALSE(n);
    n = true;
    EXPECT_EQ(tblImageClipGetRenderWidth(n), 1.0);
    EXPECT_FALSE(n);
    n = true;
    EXPECT_EQ(tblImageClipGetShapeNumber(n), 0);
    EXPECT_FALSE(n);
    // Nothing else is assigned: a new clip reads as not mirrored and not grey through the Null.
    for (const char* field :
         {"SourceImageID", "CropTop", "RenderTop", "Rotate", "FlipH", "FlipV", "MakeGray"})
        EXPECT_TRUE(Row()[QString::fromLatin1(field)].isNull()) << field;

    // A Put right after Create writes the new row, not the one before.
    tblImageClipPutRenderTop(1440);
    tblImageClipGoToID(first);
    EXPECT_TRUE(Row()[QStringLiteral("RenderTop")].isNull());
    tblImageClipGoToID(id);
    EXPECT_EQ(tblImageClipGetRenderTop(n), 1440.0);
}

// The type each stored field type reads as.
QMetaType TypeOf(dao::FieldType t) {
    switch (t) {
        case dao::FieldType::Boolean:
            return QMetaType::fromType<bool>();
        case dao::FieldType::Integer:
            return QMetaType::fromType<int16_t>();
        case dao::FieldType::Long:
            return QMetaType::fromType<int32_t>();
        case dao::FieldType::Double:
            return QMetaType::fromType<double>();
        default:
            return QMetaType::fromType<QString>();
    }
}

TEST_F(tblImageClipTest, EveryFieldReadsNullAndStoredZeroApartAndKeepsItsType) {
    for (const FieldCase& f : AllFields()) {
        SCOPED_TRACE(f.name);
        // Each member takes and gives the type of its field in the table.
        EXPECT_EQ(
            f.sample.metaType(),
            TypeOf(AlbumSchema::Field(QStringLiteral("tblImageClip"), QString::fromLatin1(f.name)).Type));
        const int32_t id = tblImageClipCreate(1);
        // Create leaves most fields Null; those it sets are tested above.
        bool n = false;
        const QVariant before = f.get(n);
        if (n) {
            EXPECT_EQ(before, QVariant(before.metaType()));  // the zero value of the type
        }
        f.putZero();
        n = true;
        const QVariant zero = f.get(n);
        EXPECT_FALSE(n);
        EXPECT_EQ(zero, QVariant(zero.metaType()));
        f.putSample();
        tblImageClipGoToID(id);
        n = true;
        EXPECT_EQ(f.get(n), f.sample);
        EXPECT_FALSE(n);
    }
}

TEST_F(tblImageClipTest, GetOnNullSetsTheFlagForEachType) {
    tblImageClipCreate(1);
    bool n = false;
    EXPECT_EQ(tblImageClipGetCropTop(n), 0);
    EXPECT_TRUE(n);
    n = false;
    EXPECT_EQ(tblImageClipGetRenderTop(n), 0.0);
    EXPECT_TRUE(n);
    n = false;
    EXPECT_FALSE(tblImageClipGetFlipH(n));
    EXPECT_TRUE(n);
}

TEST_F(tblImageClipTest, GoToIDSeeksOnlyWhenNotOnTheRow) {
    const int32_t a = tblImageClipCreate(1);
    const int32_t b = tblImageClipCreate(2);
    tblImageClipGoToID(a);
    const int64_t seeks = Clips().SeekCount;
    tblImageClipGoToID(a);
    EXPECT_EQ(Clips().SeekCount, seeks);
    EXPECT_EQ(Clips().rs().Index(), QStringLiteral("ByID"));

    // No current row after a miss: -1 returns quietly and leaves none; a real ID seeks.
    EXPECT_FALSE(tblImageClipFindByPageElementID(99));
    tblImageClipGoToID(-1);
    EXPECT_FALSE(Clips().rs().HasCurrentRow());
    EXPECT_EQ(modCallStack::Depth(), 0);
    const int64_t before = Clips().SeekCount;
    tblImageClipGoToID(b);
    EXPECT_EQ(Clips().SeekCount, before + 1);
    bool n = false;
    EXPECT_EQ(tblImageClipGetPageElementID(n), 2);
}

TEST_F(tblImageClipTest, MissingRowsAreReportedWithTheMembersName) {
    tblImageClipCreate(1);
    struct Case {
        std::function<void()> body;
        QString description, source, top;
    };
    const std::vector<Case> cases = {
        {[] { tblImageClipGoToID(17); }, "Record with ID = 17 not found.", "tblImageClipGoToID",
         "tblImageClip.tblImageClipGoToID"},
        {[] { tblImageClipDeleteByID(6); }, "Record with ID = 6 not found.", "tblImageClipDeleteByID",
         "tblImageClip.tblImageClipDeleteByID"},
        {[] { tblImageClipIDFromPageElementID(40); }, "ImageClip Record with PageElementID = 40 not found.",
         "tblImageClipIDFromPageElementID", "tblImageClip.tblImageClipIDFromPageElementID"},
        {[] { tblImageClipGoToID(-5); }, "Record with ID = -5 not found.", "tblImageClipGoToID",
         "tblImageClip.tblImageClipGoToID"},
        // The duplicate's own GoToID reports a source that has no row.
        {[] { tblImageClipDuplicate(17, 40); }, "Record with ID = 17 not found.", "tblImageClipGoToID",
         "tblImageClip.tblImageClipGoToID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        ExpectMissing(c.body, c.description, c.source, c.top);
    }
}

TEST_F(tblImageClipTest, LookupsByPageElement) {
    tblImageClipCreate(11);
    const int32_t id = tblImageClipCreate(40);
    tblImageClipCreate(12);

    EXPECT_EQ(tblImageClipIDFromPageElementID(40), id);
    EXPECT_EQ(Clips().rs().Index(), QStringLiteral("ByPageElementID"));
    bool n = false;
    EXPECT_EQ(tblImageClipGetPageElementID(n), 40);

    tblImageClipGoToID(id - 1);
    EXPECT_TRUE(tblImageClipFindByPageElementID(40));
    EXPECT_EQ(db::CurrentID(Clips()), id);
    EXPECT_EQ(Clips().rs().Index(), QStringLiteral("ByPageElementID"));

    EXPECT_FALSE(tblImageClipFindByPageElementID(41));
    EXPECT_FALSE(Clips().rs().HasCurrentRow());
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_F(tblImageClipTest, DuplicateLandsLowerAndFurtherRight) {
    tblImageFrame::tblImageFrameInit(*database);
    struct Case {
        const char* what;
        double top, left;
    };
    // Near the paper's edge the copy still moves: there is no clamping.
    const Case cases[] = {
        {"middle of the page", 1440, 2880}, {"beyond the paper", 16700, 12100}, {"at zero", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t source = FullClip(5, c.top, c.left);
        const auto sourceRow = Row();

        const int32_t copy = tblImageClipDuplicate(source, 40);
        EXPECT_NE(copy, source);
        EXPECT_EQ(db::CurrentID(Clips()), copy);
        EXPECT_EQ(Clips().rs().Index(), QStringLiteral("ByID"));
        auto expected = sourceRow;
        expected[QStringLiteral("PageElementID")] = 40;
        expected[QStringLiteral("RenderTop")] = c.top + 300;
        expected[QStringLiteral("RenderLeft")] = c.left + 300;
        EXPECT_EQ(Row(), expected);

        tblImageClipGoToID(source);
        EXPECT_EQ(Row(), sourceRow);

        // Two copies of one source land on the same place; a copy of a copy goes further.
        const int32_t second = tblImageClipDuplicate(source, 41);
        EXPECT_EQ(Row()[QStringLiteral("RenderTop")], c.top + 300);
        tblImageClipDuplicate(second, 42);
        EXPECT_EQ(Row()[QStringLiteral("RenderTop")], c.top + 600);
        EXPECT_EQ(Row()[QStringLiteral("RenderLeft")], c.left + 600);
    }
    // Only the clip row is copied: the frame is the page's to copy.
    EXPECT_EQ(db::CursorOf(QStringLiteral("tblImageFrame")).rs().RecordCount(), 0);
}

TEST_F(tblImageClipTest, DuplicateOfARowWithANullFieldIsReported) {
    // Only the clip loader's repair keeps Nulls away; a Null that gets here cannot be copied.
    for (const char* field : {"SourceImageID", "RenderTop", "FlipH"}) {
        SCOPED_TRACE(field);
        const int32_t source = FullClip(5, 100, 100);
        dao::Recordset& rs = Clips().rs();
        rs.Edit();
        rs.SetField(QString::fromLatin1(field), QVariant());
        rs.Update();
        const int32_t rows = rs.RecordCount();
        Globals::Reset();
        modCallStack::ResetCallStack();
        QFile::remove(LogPath());
        const QString log = ExpectReport([&] { tblImageClipDuplicate(source, 40); });
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Number = 94\r\n"))) << log.toStdString();
        EXPECT_EQ(modCallStack::At(modCallStack::Depth()),
                  QStringLiteral("tblImageClip.tblImageClipDuplicate"));
        EXPECT_EQ(Clips().rs().RecordCount(), rows);
    }
}

TEST_F(tblImageClipTest, DeleteByIDRemovesOnlyThatRow) {
    tblImageFrame::tblImageFrameInit(*database);
    const int32_t keep = tblImageClipCreate(4);
    const int32_t gone = tblImageClipCreate(5);
    tblImageFrame::tblImageFrameCreate(gone);

    tblImageClipDeleteByID(gone);
    EXPECT_FALSE(Clips().rs().HasCurrentRow());
    EXPECT_EQ(Clips().rs().Index(), QStringLiteral("ByID"));
    EXPECT_EQ(Clips().rs().RecordCount(), 1);
    EXPECT_TRUE(tblImageFrame::tblImageFrameFindByImageClipID(gone));  // the frame row is the caller's
    EXPECT_FALSE(tblImageClipFindByPageElementID(5));

    // With no current row, -1 returns quietly and any other ID seeks.
    tblImageClipGoToID(-1);
    EXPECT_FALSE(Clips().rs().HasCurrentRow());
    const int64_t before = Clips().SeekCount;
    tblImageClipGoToID(keep);
    EXPECT_EQ(Clips().SeekCount, before + 1);
    EXPECT_EQ(db::CurrentID(Clips()), keep);
    ExpectMissing([&] { tblImageClipGoToID(gone); },
                  QStringLiteral("Record with ID = %1 not found.").arg(gone),
                  QStringLiteral("tblImageClipGoToID"), QStringLiteral("tblImageClip.tblImageClipGoToID"));
}

TEST_F(tblImageClipTest, ShapeNumberInitSetsEveryRowAndEndsOnTheLowestID) {
    // Without rows nothing happens, not even the choice of the index.
    EXPECT_FALSE(tblImageClipFindByPageElementID(1));
    tblImageClipShapeNumberInit();
    EXPECT_EQ(Clips().rs().Index(), QStringLiteral("ByPageElementID"));
    EXPECT_EQ(Clips().rs().RecordCount(), 0);

    // Element IDs in the reverse order of the row IDs, so the page element order is not the ID order.
    const int32_t lowest = tblImageClipCreate(30);
    tblImageClipPutShapeNumber(5);
    tblImageClipCreate(20);
    tblImageClipPutShapeNumber(6);
    tblImageClipCreate(10);
    tblImageClipPutShapeNumber(7);
    tblImageClipFindByPageElementID(10);
    tblImageClipShapeNumberInit();
    EXPECT_EQ(Clips().rs().Index(), QStringLiteral("ByID"));
    EXPECT_EQ(db::CurrentID(Clips()), lowest);
    for (int32_t element : {10, 20, 30}) {
        tblImageClipIDFromPageElementID(element);
        bool n = true;
        EXPECT_EQ(tblImageClipGetShapeNumber(n), 0);
        EXPECT_FALSE(n);
    }
}

TEST_F(tblImageClipTest, UpgradeAddsShapeNumberToAnOlderTable) {
    tblImageClipFinit();
    // An older database: the clip table as it was before ShapeNumber, with two rows.
    QTemporaryDir dir;
    auto old = dao::Database::Create(dir.path() + QStringLiteral("/Old.mdb"), dao::DatabaseKey());
    dao::TableDef def = AlbumSchema::Table(QStringLiteral("tblImageClip"));
    def.Fields.pop_back();
    ASSERT_EQ(def.Fields.back().Name, QStringLiteral("Contrast"));
    old->CreateTable(def);
    {
        auto rs = old->OpenRecordset(QStringLiteral("tblImageClip"));
        for (int element : {1, 2}) {
            rs->AddNew();
            rs->SetField(QStringLiteral("PageElementID"), element);
            rs->Update();
        }
        rs->Close();
    }

    AddFieldShapeNumber(*old);
    EXPECT_TRUE(old->FieldExists(QStringLiteral("tblImageClip"), QStringLiteral("ShapeNumber")));
    const dao::TableDef upgraded = old->Definition(QStringLiteral("tblImageClip"));
    EXPECT_EQ(upgraded.Fields.back().Name, QStringLiteral("ShapeNumber"));
    EXPECT_EQ(upgraded.Fields.back().Type, dao::FieldType::Long);
    EXPECT_TRUE(upgraded.Fields.back().DefaultValue.isNull());

    tblImageClipInit(*old);
    tblImageClipIDFromPageElementID(2);
    bool n = false;
    tblImageClipGetShapeNumber(n);
    EXPECT_TRUE(n);  // old rows hold Null until the fill
    tblImageClipShapeNumberInit();
    for (int element : {1, 2}) {
        tblImageClipIDFromPageElementID(element);
        EXPECT_EQ(tblImageClipGetShapeNumber(n), 0);
        EXPECT_FALSE(n);
    }
    tblImageClipFinit();
    old->Close();
}

TEST_F(tblImageClipTest, AddingShapeNumberTwiceIsReported) {
    const QString log = ExpectReport([&] { AddFieldShapeNumber(*database); });
    EXPECT_FALSE(log.isEmpty());
    EXPECT_EQ(modCallStack::At(modCallStack::Depth()), QStringLiteral("tblImageClip.AddFieldShapeNumber"));
}

TEST_F(tblImageClipTest, FinitTracesNormallyAndStaysQuietUnderAFatalError) {
    modCallStack::PushCallStack(QStringLiteral("caller"));
    tblImageClipFinit();
    EXPECT_FALSE(Clips().IsOpen());
    EXPECT_EQ(modCallStack::Depth(), 1);

    tblImageClipInit(*database);
    Globals::FatalError = true;
    tblImageClipFinit();
    EXPECT_FALSE(Clips().IsOpen());
    EXPECT_EQ(modCallStack::Depth(), 1);
    EXPECT_EQ(modCallStack::At(1), QStringLiteral("caller"));
    // A second close of a closed cursor under the flag is ignored as well.
    tblImageClipFinit();
    EXPECT_EQ(modCallStack::Depth(), 1);
    modCallStack::PopCallStack(QStringLiteral("caller"));
}

}  // namespace
