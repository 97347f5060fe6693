// The unit table against a real database made from the master: the shipped inch and
// centimetre rows, the three fields through their Gets and Puts, and the common members.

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
    struct Case {
        const char* field;
        std::function<QVariant(bool&)> get;
        std::function<void()> putZero;
        std::function<void()> putSample;
        QVariant sample;
    };
    const std::vector<Case> cases = {
        {"Abbreviation", [](bool& n) { return QVariant(tblUnitGetAbbreviation(n)); },
         [] { tblUnitPutAbbreviation(QString()); }, [] { tblUnitPutAbbreviation(QStringLiteral("fur")); },
         QVariant(QStringLiteral("fur"))},
        {"TwipsPerThis", [](bool& n) { return QVariant(tblUnitGetTwipsPerThis(n)); },
         [] { tblUnitPutTwipsPerThis(0.0); }, [] { tblUnitPutTwipsPerThis(285120.5); }, QVariant(285120.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const int32_t id = BareUnit();
        bool n = false;
        const QVariant null = c.get(n);
        EXPECT_TRUE(n);
        EXPECT_EQ(null, QVariant(null.metaType()));  // the zero value of the field's type
        c.putZero();
        n = true;
        EXPECT_EQ(c.get(n), null);
        EXPECT_FALSE(n);
        c.putSample();
        tblUnitGoToID(1);
        tblUnitGoToID(id);
        EXPECT_EQ(c.get(n), c.sample);
        EXPECT_FALSE(n);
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

TEST_F(tblUnitTest, GoToIDSeeksOnlyWhenNotOnTheRow) {
    tblUnitGoToID(2);
    const int64_t seeks = Units().SeekCount;
    tblUnitGoToID(2);
    EXPECT_EQ(Units().SeekCount, seeks);
    EXPECT_EQ(Units().rs().Index(), QStringLiteral("ByID"));
    tblUnitGoToID(1);
    EXPECT_EQ(Units().SeekCount, seeks + 1);

    // Without a current row, -1 returns quietly and leaves none; a real ID seeks.
    ASSERT_FALSE(db::Seek(Units(), "ByID", dao::Value(99)));
    tblUnitGoToID(-1);
    EXPECT_FALSE(Units().rs().HasCurrentRow());
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
    tblUnitGoToID(2);
    bool n = true;
    EXPECT_EQ(tblUnitGetTwipsPerThis(n), 567.0);
}

TEST_F(tblUnitTest, MissingUnitIsReportedAndEndsTheProgram) {
    for (int32_t id : {17, -3}) {
        SCOPED_TRACE(id);
        Globals::Reset();
        modCallStack::ResetCallStack();
        QFile::remove(LogPath());
        const QString log = ExpectReport([&] { tblUnitGoToID(id); });
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Number = -1\r\n"))) << log.toStdString();
        EXPECT_TRUE(
            log.contains(QStringLiteral("Err.Description = Record with ID = %1 not found.\r\n").arg(id)))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Source = tblUnitGoToID\r\n"))) << log.toStdString();
        EXPECT_EQ(modCallStack::At(modCallStack::Depth()), QStringLiteral("tblUnit.tblUnitGoToID"));
    }
}

TEST_F(tblUnitTest, FinitTracesNormallyAndLeavesTheStackAloneUnderAFatalError) {
    modCallStack::PushCallStack(QStringLiteral("caller"));
    tblUnitFinit();
    EXPECT_FALSE(Units().IsOpen());
    EXPECT_EQ(modCallStack::Depth(), 1);

    tblUnitInit(*database);
    Globals::FatalError = true;
    tblUnitFinit();
    EXPECT_FALSE(Units().IsOpen());
    EXPECT_EQ(modCallStack::Depth(), 1);
    EXPECT_EQ(modCallStack::At(1), QStringLiteral("caller"));
    // A second close of a closed cursor is ignored as well.
    tblUnitFinit();
    EXPECT_EQ(modCallStack::Depth(), 1);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

}  // namespace
