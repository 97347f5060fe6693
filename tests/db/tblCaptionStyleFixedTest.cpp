// tblCaptionStyleFixed: the program-wide and per-album default format rows, looked up by the
// names their owners build and created when missing.

#include "db/tblCaptionTestSupport.h"

using namespace tblCaptionStyleFixed;

namespace {

// Has to match the name in the shipped table, because a test below looks that row up with it.
const QString GlobalName = QStringLiteral("Global Default Format");

class tblCaptionStyleFixedTest : public CaptionDbTest {};

// Follows a start on an older database: the lookup misses, the row is created, and only then is
// the Alignment column added.
TEST_F(tblCaptionStyleFixedTest, StartUpWithoutTheGlobalRowMakesItWithMargin200) {
    UseDatabaseWithoutAlignment();  // a database from before Alignment, and without the global row

    EXPECT_FALSE(tblCaptionStyleFixedFindByName(GlobalName));
    EXPECT_FALSE(HasCurrentRow("tblCaptionStyleFixed"));
    const int32_t id = tblCaptionStyleFixedCreate(GlobalName);  // no unit object yet

    bool isNull = true;
    EXPECT_EQ(tblCaptionStyleFixedGetID(isNull), id);
    EXPECT_EQ(tblCaptionStyleFixedGetName(isNull), GlobalName);
    // 200 is the margin while no unit is set. With a unit of 1440 twips, as in the album test
    // below, it is 144, a tenth of the unit.
    EXPECT_EQ(tblCaptionStyleFixedGetMargin(isNull), 200.0);
    EXPECT_FALSE(isNull);

    // After the upgrade, the row still holds no Alignment until the format object loads it.
    CloseCursors();
    // The cursors are closed while the three tables get their new column and opened again
    // afterwards, so that they see it.
    tblCaptionExtra::CaptionExtraAddFieldAlignment(*database);
    tblCaptionStyle::CaptionStyleAddFieldAlignment(*database);
    CaptionStyleFixedAddFieldAlignment(*database);
    OpenCursors();
    // This row is created when the column already exists, yet it reads Null too: Create does not
    // fill Alignment.
    const int32_t again = tblCaptionStyleFixedCreate(QStringLiteral("Album000001DefaultFormat"));
    EXPECT_EQ(tblCaptionStyleFixedGetAlignment(isNull), 0);
    EXPECT_TRUE(isNull);
    // Back to the row made before the upgrade, which must read the same as the new one.
    tblCaptionStyleFixedGoToID(id);
    EXPECT_EQ(tblCaptionStyleFixedGetAlignment(isNull), 0);
    EXPECT_TRUE(isNull);
    EXPECT_NE(again, id);
}

TEST_F(tblCaptionStyleFixedTest, TheShippedGlobalRowIsFound) {
    EXPECT_TRUE(tblCaptionStyleFixedFindByName(GlobalName));
    bool isNull = true;
    EXPECT_EQ(tblCaptionStyleFixedGetName(isNull), GlobalName);
    EXPECT_EQ(CursorOf("tblCaptionStyleFixed").rs().Index(), QStringLiteral("ByName"));
}

TEST_F(tblCaptionStyleFixedTest, AnAlbumFindsItsRowOnItsSecondLoad) {
    SetUnitTwips(1440.0);
    const QString name = QStringLiteral("Album000012DefaultFormat");
    EXPECT_FALSE(tblCaptionStyleFixedFindByName(name));
    const int32_t id = tblCaptionStyleFixedCreate(name);
    bool isNull = true;
    EXPECT_EQ(tblCaptionStyleFixedGetMargin(isNull), 144.0);

    // Leaves the new row first, so that the find has to bring the cursor back to it.
    tblCaptionStyleFixedGoToID(1);
    EXPECT_TRUE(tblCaptionStyleFixedFindByName(name));
    EXPECT_EQ(tblCaptionStyleFixedGetID(isNull), id);
    EXPECT_FALSE(isNull);

    // Differs from the stored name in its last digit only, so a match on the beginning of the name
    // would be caught.
    EXPECT_FALSE(tblCaptionStyleFixedFindByName(QStringLiteral("Album000013DefaultFormat")));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblCaptionStyleFixedTest, GetNameOfANullName) {
    tblCaptionStyleFixedCreate(QStringLiteral("Album000007DefaultFormat"));
    StoreRaw("tblCaptionStyleFixed", "Name", dao::Value());
    bool isNull = false;
    // Qt compares a null QString as equal to an empty one, so the text cannot tell a Null name
    // from an empty one. Only the flag does.
    EXPECT_EQ(tblCaptionStyleFixedGetName(isNull), QString());
    EXPECT_TRUE(isNull);

    tblCaptionStyleFixedPutName(QString(""));
    EXPECT_EQ(tblCaptionStyleFixedGetName(isNull), QString());
    EXPECT_FALSE(isNull);
}

}  // namespace
