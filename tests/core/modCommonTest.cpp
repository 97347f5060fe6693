// The date stamp of the error log and its number pieces.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <memory>

#include "src/core/modError.h"

namespace {

// Number padding and month names are tested on their own first, then joined in whole stamps, and
// the last test covers unset references. One row serves both paddings of a number. The tests share
// nothing but the default locale, which the one that changes it sets back.
struct NumberCase {
    int16_t N;
    const char* Two;
    const char* Four;
};

TEST(DateStampPieces, TwoAndFourDigitsOnTheEdges) {
    // Numbers from zero up keep only their last digits: 12345 gives "45" and "2345". Negative ones
    // are not cut: -123 stays whole and merely gets "00" in front in the four-digit form.
    const NumberCase cases[] = {
        {0, "00", "0000"},
        {7, "07", "0007"},
        {9, "09", "0009"},
        {10, "10", "0010"},
        {99, "99", "0099"},
        {100, "00", "0100"},
        {123, "23", "0123"},
        {999, "99", "0999"},
        {1000, "00", "1000"},
        {2003, "03", "2003"},
        {9999, "99", "9999"},
        {10000, "00", "0000"},
        {12345, "45", "2345"},
        {32767, "67", "2767"},
        {-1, "-1", "00-1"},
        {-5, "-5", "00-5"},
        {-10, "-10", "00-10"},
        {-123, "-123", "00-123"},
        {-32768, "-32768", "00-32768"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(modCommon::TwoDigits(c.N), QString::fromLatin1(c.Two)) << c.N;
        EXPECT_EQ(modCommon::FourDigits(c.N), QString::fromLatin1(c.Four)) << c.N;
    }
}

TEST(DateStampPieces, MonthAbbrevInEnglishForOneToTwelveOnly) {
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int16_t m = 1; m <= 12; ++m) EXPECT_EQ(modCommon::MonthAbbrev(m), QString::fromLatin1(names[m - 1]));
    // Numbers outside 1 to 12 give an empty string and no error.
    for (int16_t m : {int16_t(0), int16_t(13), int16_t(-1), int16_t(32767)})
        EXPECT_EQ(modCommon::MonthAbbrev(m), QString()) << m;
}

TEST(DateStamp, FormatsDayMonthYearAndTwentyFourHourTime) {
    struct Case {
        QDateTime When;
        const char* Stamp;
    };
    const Case cases[] = {
        {QDateTime(QDate(2003, 3, 5), QTime(14, 7, 9)), "05-Mar-2003 14:07:09"},
        {QDateTime(QDate(2004, 1, 1), QTime(0, 0, 0)), "01-Jan-2004 00:00:00"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), "31-Dec-1999 23:59:59"},
        {QDateTime(QDate(812, 7, 4), QTime(9, 5, 0)), "04-Jul-0812 09:05:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(modCommon::FormatDateStamp(c.When), QString::fromLatin1(c.Stamp));
}

// The stamp is English and plain digits whatever the user's language.
TEST(DateStamp, IgnoresTheUsersLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString stamp = modCommon::FormatDateStamp(QDateTime(QDate(2003, 3, 5), QTime(14, 7, 9)));
    // May is spelled "Mai" in German, so a name taken from the locale would show.
    const QString may = modCommon::MonthAbbrev(5);
    // Put back before the checks, so that later tests in the same process run under the earlier
    // default.
    QLocale::setDefault(saved);
    EXPECT_EQ(stamp, QStringLiteral("05-Mar-2003 14:07:09"));
    EXPECT_EQ(may, QStringLiteral("May"));
}

TEST(ObjectIsSet, TellsSetFromUnsetReferences) {
    std::shared_ptr<int> none;
    EXPECT_FALSE(modCommon::ObjectIsSet(none));
    EXPECT_TRUE(modCommon::ObjectIsSet(std::make_shared<int>(1)));
    // The value is zero on purpose: the pointer counts, not what it points to.
    int x = 0;
    EXPECT_TRUE(modCommon::ObjectIsSet(&x));
    EXPECT_FALSE(modCommon::ObjectIsSet(static_cast<int*>(nullptr)));
}

}  // namespace
