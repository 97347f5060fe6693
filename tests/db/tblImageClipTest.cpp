// The picture clip table against a real database made from the master.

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

std::vector<FieldCase> AllFields() {
    std::vector<FieldCase> cases;
    TBLIMAGECLIP_FIELDS(TY_TEST_FIELD_CASE)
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
            row[QString::fromLatin1(f.member)] = isNull ? QVariant() : v;
        }
        return row;
    }
};

TEST_F(tblImageClipTest, CreateStoresItsDefaultsAndStaysOnTheNewRow) {
    const int32_t first = tblImageClipCreate(7);
    // Create chooses no index: the one a lookup chose stays.
    ASSERT_TRUE(tblImageClipFindByPageElementID(7));
    const int32_t id = tblImageClipCreate(12);
    EXPECT_NE(id, first);
    EXPECT_EQ(Clips().rs().Index(), QStringLiteral("ByPageElementID"));
    EXPECT_EQ(db::CurrentID(Clips()), id);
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
        SCOPED_TRACE(f.member);
        // Each member takes and gives the type of its field in the table.
        EXPECT_EQ(
            f.sample.metaType(),
            TypeOf(AlbumSchema::Field(QStringLiteral("tblImageClip"), QString::fromLatin1(f.column)).Type));
        const int32_t id = tblImageClipCreate(1);
        // Create leaves most fields Null; those it sets are tested above.
        bool n = false;
        const QVariant before = f.get(n);
        if (n) {
            EXPECT_EQ(before, QVariant(before.metaType()));  // the zero value of the type
        }
        EXPECT_EQ(f.zero, QVariant(f.zero.metaType()));  // the zero value of the type
        ExpectZeroAndSampleRoundTrip(f, [&] { tblImageClipGoToID(id); });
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

TEST_F(tblImageClipTest, MissingRowsAreReportedWithTheMembersName) {
    tblImageClipCreate(1);
    struct Case {
        std::function<void()> body;
        QString description, source, top;
    };
    const std::vector<Case> cases = {
        {[] { tblImageClipIDFromPageElementID(40); }, "ImageClip Record with PageElementID = 40 not found.",
         "tblImageClipIDFromPageElementID", "tblImageClip.tblImageClipIDFromPageElementID"},
        // The duplicate's own GoToID reports a source that has no row.
        {[] { tblImageClipDuplicate(17, 40); }, "Record with ID = 17 not found.", "tblImageClipGoToID",
         "tblImageClip.tblImageClipGoToID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        ExpectReported(c.body, -1, c.description, c.source, c.top);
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
        ExpectReported([&] { tblImageClipDuplicate(source, 40); }, ErrNo::InvalidUseOfNull, {}, {},
                       QStringLiteral("tblImageClip.tblImageClipDuplicate"));
        EXPECT_EQ(Clips().rs().RecordCount(), rows);
    }
}

TEST_F(tblImageClipTest, DeleteByIDLeavesTheFrameAndPageElementRowsToTheCaller) {
    tblImageFrame::tblImageFrameInit(*database);
    // The clip's page element row, made past its module as the page makes it before the clip.
    auto elements = database->OpenRecordset(QStringLiteral("tblPageElement"));
    elements->AddNew();
    elements->SetField(QStringLiteral("ElType"), 1);
    elements->Update();
    elements->SetBookmark(elements->LastModified());
    const int32_t element = elements->Field(QStringLiteral("ID")).toInt();
    const int32_t elementRows = elements->RecordCount();

    tblImageClipCreate(4);
    const int32_t gone = tblImageClipCreate(element);
    tblImageFrame::tblImageFrameCreate(gone);

    tblImageClipDeleteByID(gone);
    EXPECT_EQ(Clips().rs().RecordCount(), 1);
    EXPECT_FALSE(tblImageClipFindByPageElementID(element));
    EXPECT_TRUE(tblImageFrame::tblImageFrameFindByImageClipID(gone));  // the frame row is the caller's
    EXPECT_EQ(elements->RecordCount(), elementRows);
    elements->SetIndex(QStringLiteral("ByID"));
    elements->Seek(dao::Value(element));
    EXPECT_FALSE(elements->NoMatch());
    elements->Close();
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
    const QString table = QStringLiteral("tblImageClip"), field = QStringLiteral("ShapeNumber");
    auto old =
        OlderDatabase(QStringLiteral("Old.mdb"), table, field,
                      {{{QStringLiteral("PageElementID"), 1}}, {{QStringLiteral("PageElementID"), 2}}});
    EXPECT_FALSE(old->FieldExists(table, field));

    AddFieldShapeNumber(*old);
    EXPECT_TRUE(old->FieldExists(table, field));
    ExpectAppendedField(*old, table, field, dao::FieldType::Long, dao::Value());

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
    ExpectReported([&] { AddFieldShapeNumber(*database); }, {}, {}, {},
                   QStringLiteral("tblImageClip.AddFieldShapeNumber"));
}

}  // namespace
