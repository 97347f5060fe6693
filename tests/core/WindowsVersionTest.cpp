// The Windows version table: each row, the rows around it, and the description built from a
// version record, together with the family check that reads its letter.

#include <gtest/gtest.h>

#include "StartupFixture.h"
#include "src/core/modError.h"

namespace {

struct VersionCase {
    int32_t PlatformId, Major, Minor;
    const char* Name;
    const char* Letter;
};

// A row matches on its exact numbers, not on a range: 4.9 on platform 1 lies between the minors 0
// and 10 yet falls to WinXP+, and 5.1 is WinXP on platform 2 but WinXP+ on platform 3.
TEST(WindowsVersionTable, FirstMatchingRowElseWinXPPlus) {
    const VersionCase cases[] = {
        {1, 4, 0, "Win95", "X"},
        {1, 4, 10, "Win98", "X"},
        {1, 4, 90, "WinME", "Y"},
        {2, 4, 0, "WinNT4", "X"},
        {2, 5, 0, "Win2000", "Y"},
        {2, 5, 1, "WinXP", "Y"},
        // Server 2003, Vista and later, NT 3.51, and combinations no row names
        {2, 5, 2, "WinXP+", "Y"},
        {2, 6, 0, "WinXP+", "Y"},
        {2, 10, 0, "WinXP+", "Y"},
        {2, 3, 51, "WinXP+", "Y"},
        {1, 4, 1, "WinXP+", "Y"},
        {1, 5, 0, "WinXP+", "Y"},
        {2, 4, 10, "WinXP+", "Y"},
        {0, 4, 0, "WinXP+", "Y"},
        {3, 5, 1, "WinXP+", "Y"},
        {1, 4, 9, "WinXP+", "Y"},
        {-1, -1, -1, "WinXP+", "Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PlatformId << " " << c.Major << "." << c.Minor);
        const modError::WindowsVersionName row =
            modError::LookUpWindowsVersion(c.PlatformId, c.Major, c.Minor);
        EXPECT_EQ(row.Name, QString::fromLatin1(c.Name));
        EXPECT_EQ(row.FamilyLetter, QString::fromLatin1(c.Letter));
        // The letter a row gives must have a family name too, the fallback's letter included.
        EXPECT_FALSE(modError::WindowsFamilyName(row.FamilyLetter).isEmpty());
    }
}

TEST(WindowsVersionTable, DescriptionHasTheNumbersAndTheName) {
    // The letter is an output argument. It starts as a text no row gives, so a call that left it
    // alone would show.
    QString letter = QStringLiteral("untouched");
    // The record runs major, minor, build, platform, while the lookup above takes the platform
    // first: this one is platform 1 with 4.10, hence Win98 and X. The build number is printed
    // whole.
    EXPECT_EQ(modError::DescribeWindowsVersion({4, 10, 67766222, 1}, letter),
              QStringLiteral(
                  "MajorVersion = 4  MinorVersion = 10\r\nBuildNumber = 67766222  PlatformId = 1\r\nWin98"));
    EXPECT_EQ(letter, QStringLiteral("X"));
    EXPECT_EQ(
        modError::DescribeWindowsVersion({5, 2, 3790, 2}, letter),
        QStringLiteral("MajorVersion = 5  MinorVersion = 2\r\nBuildNumber = 3790  PlatformId = 2\r\nWinXP+"));
    // No row names 5.2 on platform 2, so the fallback's Y must replace the X left by the first
    // call.
    EXPECT_EQ(letter, QStringLiteral("Y"));
}

// Built on the start-up fixture for its scripted message boxes, which record the warning instead
// of waiting for a user.
class WindowsFamilyCheck : public StartupTest {};

// A program file ending in "y" passes on XP; on 98 it warns, naming both families.
TEST_F(WindowsFamilyCheck, TheLetterOfADescribedVersionDrivesTheCheck) {
    QString xp, w98;
    modError::DescribeWindowsVersion({5, 1, 2600, 2}, xp);
    modError::DescribeWindowsVersion({4, 10, 2222, 1}, w98);
    // The name ends in a small y and the letter is a capital Y, so the match must not depend on
    // letter case.
    EXPECT_TRUE(modError::CheckWindowsBuild(QStringLiteral("TYPhotoAlbumy"), xp));
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_FALSE(modError::CheckWindowsBuild(QStringLiteral("TYPhotoAlbumy"), w98));
    // Asserted, not just expected: the lines below read the first message, which an empty list
    // does not have.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(
        messages.Shown()[0].Text.contains(QStringLiteral("designed to run on Windows ME or 2000 or XP")));
    EXPECT_TRUE(
        messages.Shown()[0].Text.contains(QStringLiteral("this PC has Windows 95 or 98 or NT installed")));
}

}  // namespace
