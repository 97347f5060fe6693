// tblCaptionExtra: a caption's own format row, found by the caption or created at once.

#include "db/tblCaptionTestSupport.h"

using namespace tblCaptionExtra;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class tblCaptionExtraTest : public CaptionDbTest {};

TEST_F(tblCaptionExtraTest, CreateWritesTheCaptionAndUseStyleOnly) {
    // A first row is needed so that the ID read after the second Create can show that the cursor
    // moved.
    tblCaptionExtraCreate(11);
    bool isNull = true;
    const int32_t first = tblCaptionExtraGetID(isNull);
    tblCaptionExtraCreate(12);
    const int32_t id = tblCaptionExtraGetID(isNull);  // the cursor stands on the new row
    EXPECT_FALSE(isNull);
    EXPECT_NE(id, first);

    EXPECT_EQ(tblCaptionExtraGetCaptionID(isNull), 12);
    EXPECT_FALSE(isNull);
    isNull = true;
    EXPECT_FALSE(tblCaptionExtraGetUseStyle(isNull));
    EXPECT_FALSE(isNull);
    // The shipped table gives its format columns no defaults: each of the 13 reads as Null,
    // with the zero of its type.
    EXPECT_EQ(tblCaptionExtraGetFontName(isNull), QString());
    EXPECT_TRUE(isNull);
// fieldNull starts as false in a scope of its own, so a true afterwards can only come from this
// getter. The field's name is printed because all expansions share one source line.
#define TY_EXPECT_NOT_WRITTEN(Table, Field, Type)                                 \
    {                                                                             \
        bool fieldNull = false;                                                   \
        EXPECT_EQ(Table##Get##Field(fieldNull), db::ZeroValue<Type>()) << #Field; \
        EXPECT_TRUE(fieldNull) << #Field;                                         \
    }
    CAPTION_FORMAT_FIELDS(TY_EXPECT_NOT_WRITTEN, tblCaptionExtra)
#undef TY_EXPECT_NOT_WRITTEN
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblCaptionExtraTest, FindByCaptionIDMissesThenFindsTheCreatedRow) {
    tblCaptionExtraCreate(5);
    // Create left the cursor on the row of caption 5, so this also shows that a miss gives up the
    // current row instead of staying there.
    EXPECT_FALSE(tblCaptionExtraFindByCaptionID(12));
    EXPECT_FALSE(HasCurrentRow("tblCaptionExtra"));

    tblCaptionExtraCreate(12);
    bool isNull = true;
    const int32_t id = tblCaptionExtraGetID(isNull);
    tblCaptionExtraPutFontName(QStringLiteral("Liberation Serif"));

    // Moves away from the row of caption 12; otherwise the next find could pass without moving the
    // cursor.
    tblCaptionExtraFindByCaptionID(5);
    EXPECT_TRUE(tblCaptionExtraFindByCaptionID(12));
    EXPECT_EQ(tblCaptionExtraGetID(isNull), id);
    EXPECT_EQ(tblCaptionExtraGetFontName(isNull), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(CursorOf("tblCaptionExtra").rs().Index(), QStringLiteral("ByCaptionID"));
}

TEST_F(tblCaptionExtraTest, UseStyleAndCaptionIDReadNullAsFalseAndZero) {
    tblCaptionExtraCreate(12);
    // Null is written past the module's Put members, which take a plain value of the field's type.
    StoreRaw("tblCaptionExtra", "UseStyle", dao::Value());
    StoreRaw("tblCaptionExtra", "CaptionID", dao::Value());
    bool isNull = false;
    EXPECT_FALSE(tblCaptionExtraGetUseStyle(isNull));
    EXPECT_TRUE(isNull);
    isNull = false;
    EXPECT_EQ(tblCaptionExtraGetCaptionID(isNull), 0);
    EXPECT_TRUE(isNull);

    // isNull is still true from the last read, so the false expected below proves that the getter
    // resets it once a value is stored.
    tblCaptionExtraPutUseStyle(true);
    tblCaptionExtraPutCaptionID(12);
    EXPECT_TRUE(tblCaptionExtraGetUseStyle(isNull));
    EXPECT_FALSE(isNull);
    EXPECT_EQ(tblCaptionExtraGetCaptionID(isNull), 12);
}

}  // namespace
