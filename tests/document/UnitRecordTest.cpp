// clsUnit: loading with its repairs, switching units on the one object, and the program-wide
// unit as the source of the caption-format tables' one-tenth-unit margin.

#include "document/CaptionDocFixture.h"

namespace {

class UnitRecordTest : public DocumentDbTest {
protected:
    // A unit row of the ID with the three fields Null (the shipped rows are 1 and 2).
    static void NullUnitRow(int32_t id) {
        db::Cursor& c = db::CursorOf(QStringLiteral("tblUnit"));
        c.rs().AddNew();
        c.rs().Update();
        c.rs().SetBookmark(c.rs().LastModified());
        ASSERT_EQ(c.rs().Field(QStringLiteral("ID")).toInt(), id);
    }
};

TEST_F(UnitRecordTest, ANullRowLoadsTheDefaultsAndWritesThem) {
    NullUnitRow(3);
    clsUnit unit;
    unit.Load(3);
    EXPECT_EQ(unit.ID(), 3);
    EXPECT_EQ(unit.Name(), QStringLiteral("Unnamed Unit 3"));
    EXPECT_EQ(unit.Abbreviation(), QStringLiteral("???"));
    EXPECT_EQ(unit.TwipsPerThis(), 100.0);
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblUnit")),
              (QStringList{QStringLiteral("Name"), QStringLiteral("Abbreviation"),
                           QStringLiteral("TwipsPerThis")}));
    // A second load finds every value and writes nothing.
    recorder.Clear();
    clsUnit again;
    again.Load(3);
    EXPECT_EQ(again.Name(), QStringLiteral("Unnamed Unit 3"));
    EXPECT_TRUE(recorder.All().isEmpty()) << recorder.All().join(QLatin1Char(',')).toStdString();
}

TEST_F(UnitRecordTest, SwitchingOneObjectGivesEachRowInTurnAndConverts) {
    clsUnit unit;
    unit.Load(1);
    EXPECT_EQ(unit.Name(), QStringLiteral("Inches"));
    EXPECT_EQ(unit.Abbreviation(), QStringLiteral("in"));
    EXPECT_EQ(unit.TwipsPerThis(), 1440.0);
    unit.Load(2);
    EXPECT_EQ(unit.ID(), 2);
    EXPECT_EQ(unit.Name(), QStringLiteral("Centimetres"));
    EXPECT_EQ(unit.Abbreviation(), QStringLiteral("cm"));
    EXPECT_EQ(unit.TwipsPerThis(), 567.0);
    // 2.54 cm of paper are one inch of twips.
    EXPECT_NEAR(2.54 * unit.TwipsPerThis(), 1440.0, 0.2);
    unit.Load(1);
    EXPECT_EQ(unit.Name(), QStringLiteral("Inches"));
    EXPECT_EQ(unit.TwipsPerThis(), 1440.0);
    EXPECT_TRUE(recorder.All().isEmpty());
}

TEST_F(UnitRecordTest, TheProgramWideUnitFeedsTheNewRowMarginsAndFollowsASwitch) {
    // The fixture loaded the program-wide unit with inches.
    ASSERT_TRUE(CaptionFormat::UnitTwipsPerThis().has_value());
    EXPECT_EQ(*CaptionFormat::UnitTwipsPerThis(), 1440.0);
    EXPECT_EQ(CaptionFormat::FixedDefaultMargin(), 144.0);
    document::CurrentUnit->Load(2);
    EXPECT_EQ(*CaptionFormat::UnitTwipsPerThis(), 567.0);
    EXPECT_DOUBLE_EQ(CaptionFormat::StyleDefaultMargin(), 56.7);
    // A unit object that is not the program-wide one installs nothing.
    const FixedUnit none;
    clsUnit other;
    other.Load(1);
    EXPECT_FALSE(CaptionFormat::UnitTwipsPerThis().has_value());
    // Once the program-wide unit is gone there is no unit.
    document::CurrentUnit->Load(1);
    document::CurrentUnit.reset();
    EXPECT_FALSE(CaptionFormat::UnitTwipsPerThis().has_value());
    EXPECT_EQ(CaptionFormat::FixedDefaultMargin(), 200.0);
}

TEST_F(UnitRecordTest, SettersWriteOnlyAChange) {
    clsUnit unit;
    unit.Load(2);
    recorder.Clear();
    unit.LetName(QStringLiteral("Centimetres"));
    unit.LetTwipsPerThis(567.0);
    EXPECT_TRUE(recorder.All().isEmpty());
    unit.LetAbbreviation(QStringLiteral("CM"));
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblUnit")), QStringList{QStringLiteral("Abbreviation")});
    clsUnit reread;
    reread.Load(2);
    EXPECT_EQ(reread.Abbreviation(), QStringLiteral("CM"));
}

TEST_F(UnitRecordTest, AMissingRowIsReported) {
    clsUnit unit;
    ExpectNotFound([&] { unit.Load(99); }, 99, QStringLiteral("tblUnit"), QStringLiteral("tblUnitGoToID"));
}

}  // namespace
