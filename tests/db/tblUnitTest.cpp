// The unit table against a real database made from the master: the shipped inch and
// centimetre rows and the three fields through their Gets and Puts (the members every module
// shares are tested with the others in CommonMembersTest.cpp).

#include <functional>
#include <vector>

#include "DbFixture.h"
#include "src/db/tblUnit.h"

using namespace tblUnit;

namespace {

db::Cursor& Units() { return db::CursorOf(QStringLiteral("tblUnit")); }

class tblUnitTest : public AlbumDbTest {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        tblUnitInit(*database);
    }

    // Adds a unit row with only its name, as a row written by an older version may stand.
    int32_t BareUnit() { return db::Create(Units(), {{"Name", dao::Value(QStringLiteral("Furlong"))}}); }
};

TEST_F(tblUnitTest, ShippedRowsAreTheInchAndTheCentimetre) {
    struct Case {
        int32_t id;
        double twips;
    };
    for (const Case c : {Case{1, 1440.0}, Case{2, 567.0}}) {
        SCOPED_TRACE(c.id);
        tblUnitGoToID(c.id);
        bool n = true;
        EXPECT_EQ(tblUnitGetTwipsPerThis(n), c.twips);
        EXPECT_FALSE(n);
        n = true;
        EXPECT_FALSE(tblUnitGetName(n).isEmpty());
        EXPECT_FALSE(n);
        n = true;
        EXPECT_FALSE(tblUnitGetAbbreviation(n).isEmpty());
        EXPECT_FALSE(n);
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblUnitTest, FieldsReadNullAndStoredZeroApartAndKeepWhatIsPut) {
    std::vector<FieldCase> cases;
    TBLUNIT_FIELDS(TY_TEST_FIELD_CASE)
    for (const FieldCase& f : cases) {
        SCOPED_TRACE(f.member);
        const int32_t id = BareUnit();
        // A row of an older version may hold Null in any of the three fields.
        SetNull(Units(), f.column);
        bool n = false;
        EXPECT_EQ(f.get(n), f.zero);
        EXPECT_TRUE(n);
        ExpectZeroAndSampleRoundTrip(f, [&] {
            tblUnitGoToID(1);
            tblUnitGoToID(id);
        });
    }
    // A Put on one unit leaves the others alone.
    tblUnitGoToID(2);
    tblUnitPutName(QStringLiteral("Centimetre"));
    tblUnitGoToID(1);
    bool n = true;
    EXPECT_NE(tblUnitGetName(n), QStringLiteral("Centimetre"));
    tblUnitGoToID(2);
    EXPECT_EQ(tblUnitGetName(n), QStringLiteral("Centimetre"));
}

}  // namespace
