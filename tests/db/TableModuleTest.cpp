// Conversions of stored values to the members' types.

#include <gtest/gtest.h>

#include "src/db/TableModule.h"

namespace {

// Turns a thrown ProgramError into its number, with 0 for no error. Exceptions of other types pass
// through and fail the test.
int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramError& e) {
        return e.Number;
    }
    return 0;
}

TEST(FromValue, NumbersRoundHalfToEvenAndRefuseWhatDoesNotFit) {
    struct Case {
        dao::Value Stored;
        int32_t Int16Error;
        int16_t Int16;
    };
    // 2.5 and 3.5 both lie halfway and go to the even neighbours 2 and 4, where rounding half up
    // would give 3 for the first. 32767 and 32768 stand on either side of the upper limit.
    const Case cases[] = {
        {dao::Value(2.5), 0, 2},
        {dao::Value(3.5), 0, 4},
        {dao::Value(-2.5), 0, -2},
        {dao::Value(32767), 0, 32767},
        {dao::Value(32768), ErrNo::Overflow, 0},
        {dao::Value(-32769), ErrNo::Overflow, 0},
        {dao::Value(QStringLiteral("12")), 0, 12},
        {dao::Value(QStringLiteral("twelve")), ErrNo::TypeMismatch, 0},
        {dao::Value(true), 0, 1},
    };
    for (const Case& c : cases) {
        int16_t got = 0;
        EXPECT_EQ(ErrorOf([&] { got = db::FromValue<int16_t>(c.Stored); }), c.Int16Error)
            << c.Stored.toString().toStdString();
        // After an error nothing was assigned to got, so its value is compared only on success.
        if (c.Int16Error == 0) {
            EXPECT_EQ(got, c.Int16) << c.Stored.toString().toStdString();
        }
    }
    // 2147483648 is one more than the largest int32_t.
    EXPECT_EQ(ErrorOf([] { db::FromValue<int32_t>(dao::Value(2147483648.0)); }), ErrNo::Overflow);
    EXPECT_EQ(ErrorOf([] { db::FromValue<double>(dao::Value(QStringLiteral("wide"))); }),
              ErrNo::TypeMismatch);
    EXPECT_DOUBLE_EQ(db::FromValue<double>(dao::Value(QStringLiteral("56.7"))), 56.7);
}

TEST(FromValue, BooleansFromNumbersAndText) {
    // True need not be stored as 1: -1 counts as well.
    EXPECT_TRUE(db::FromValue<bool>(dao::Value(-1)));
    EXPECT_FALSE(db::FromValue<bool>(dao::Value(0)));
    EXPECT_TRUE(db::FromValue<bool>(dao::Value(QStringLiteral("True"))));
    EXPECT_FALSE(db::FromValue<bool>(dao::Value(QStringLiteral("False"))));
}

}  // namespace
