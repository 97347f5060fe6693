// The common file, path, number and name routines, as tables of cases on a small folder of
// real files (names with blanks, a hidden file, a read-only file, a folder).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "CharacterSamples.h"
#include "StartupFixture.h"
#include "platform/common/ProgramError.h"
#include "src/core/modCommon.h"
#include "src/core/modDialog.h"
#include "src/core/modMain.h"
#include "src/core/modUtilities.h"

namespace {

// Each file test gets its own folder tree, built anew in SetUp, and asks the lookups about it
// through In, which turns a relative name into a full path. The tests on splitting, joining,
// rounding and stamping need no such tree and work on plain values. Rows are checked with EXPECT
// inside a loop, so one wrong row does not hide the ones after it. The file lookups must also
// leave the shared call stack empty, whether or not they find something.
class PathRoutines : public StartupTest {
protected:
    // QTemporaryDir deletes the folder with its contents when the fixture is destroyed, and
    // GoogleTest builds a new fixture for each test, so no test sees files changed by another.
    QTemporaryDir dir_;
    QString root_;

    void SetUp() override {
        StartupTest::SetUp();
        // The path of a folder that could not be made is empty, and In would then point at the
        // root of the disk. A fatal failure here ends SetUp and keeps the test body from running.
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        // The folders come first because opening a file for writing does not create the folders
        // above it; mkpath makes "My Pictures" and "Summer 2003" in one call.
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral("My Pictures/Summer 2003")));
        ASSERT_TRUE(QDir(root_).mkpath(QStringLiteral(".hidden folder")));
        for (const char* name : {"My Pictures/beach day.jpg", "My Pictures/b.png", ".secret.jpg",
                                 "read only.jpg", "My Pictures/Summer 2003/x.JPG"}) {
            QFile f(In(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
            f.write("x");
        }
        // Write permission is taken away only after the loop, since the file has to be opened for
        // writing to be created.
        QFile::setPermissions(In("read only.jpg"), QFile::ReadOwner | QFile::ReadGroup);
    }

    // The relative part is appended unchanged after one slash, so patterns such as "*.jpg" and
    // closing slashes reach the routine under test as the table has them.
    QString In(const char* relative) const { return root_ + QLatin1Char('/') + QString::fromUtf8(relative); }
};

TEST_F(PathRoutines, SafeDirAndFileExistsFindNormalFilesOnly) {
    struct Case {
        const char* Path;  // inside the folder; a leading "!" marks an absolute path as it stands
        // The bare name without its folder, or empty where nothing may be found.
        const char* Found;
    };
    const Case cases[] = {
        {"My Pictures/beach day.jpg", "beach day.jpg"},
        {"read only.jpg", "read only.jpg"},
        {"My Pictures/*.png", "b.png"},
        {"My Pictures/*", "b.png"},  // first by name; the folder "Summer 2003" is no file
        {"My Pictures/beach?day.jpg", "beach day.jpg"},
        {"My Pictures/BEACH DAY.JPG", ""},  // Linux names differ by case
        {"My Pictures/Summer 2003/x.jpg", ""},
        {"My Pictures/Summer 2003/x.JPG", "x.JPG"},
        {".secret.jpg", ""},         // hidden
        {"*.jpg", "read only.jpg"},  // the hidden one is passed over
        {"My Pictures", ""},         // a folder
        {"My Pictures/", ""},
        {"My Pictures/missing.jpg", ""},
        {"No Folder/beach day.jpg", ""},
        {"My Pictures/[b].png", ""},  // brackets are plain characters
        {"!", ""},
        {"!/dev/null", ""},  // a device is a system file
        {"!/nonexistent-root-folder/a.jpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // The mark is dropped and the rest is used as it stands: "!/dev/null" becomes "/dev/null",
        // and "!" alone becomes the empty path.
        const QString path = c.Path[0] == '!' ? QString::fromUtf8(c.Path + 1) : In(c.Path);
        EXPECT_EQ(modCommon::SafeDir(path), QString::fromUtf8(c.Found));
        EXPECT_EQ(modCommon::FileExists(path), *c.Found != '\0');
    }
    // Checked once after all rows, so a lookup that leaves its entry on the call stack, for
    // instance on the way out with no result, shows up here.
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(PathRoutines, DirectoryExistsOnlyForFolders) {
    struct Case {
        const char* Path;
        bool Exists;
    };
    const Case cases[] = {
        {"My Pictures", true},
        {"My Pictures/", true},
        {"My Pictures/Summer 2003", true},
        {"My Pictures/beach day.jpg", false},
        {"My Pictures/Winter", false},
        {".hidden folder", false},
        {"My Pictures/Summer*", false},  // a pattern is no folder of its own
    };
    for (const auto& c : cases) EXPECT_EQ(modUtilities::DirectoryExists(In(c.Path)), c.Exists) << c.Path;
    // The root has no name after its slash, so it is a case of its own beside the paths built by
    // In.
    EXPECT_TRUE(modUtilities::DirectoryExists(QStringLiteral("/")));
    EXPECT_FALSE(modUtilities::DirectoryExists(QString()));
    // With vbHidden the hidden file is found by name, while modCommon::SafeDir gives an empty
    // answer for the same path.
    EXPECT_EQ(modUtilities::SafeDir(In(".secret.jpg"), modUtilities::vbHidden),
              QStringLiteral(".secret.jpg"));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

// The name is the return value and the folder comes back through the second argument. A split
// needs a last slash that is neither the first nor the last character; otherwise the whole path
// goes into the folder and the name is empty. In "/home/a.jpg" the last slash has index 5, which
// gives "/home" and "a.jpg", while "/a.jpg" stays whole.
TEST(SplitUpFullPath, FolderAndNameAtTheLastSlash) {
    struct Case {
        const char* Path;
        const char* Folder;
        const char* Name;
    };
    const Case cases[] = {
        {"/home/ann/My Pictures/a b.jpg", "/home/ann/My Pictures", "a b.jpg"},
        {"/home/a.jpg", "/home", "a.jpg"},
        {"a.jpg", "a.jpg", ""},
        {"/a.jpg", "/a.jpg", ""},  // the only slash first
        {"/home/Pictures/", "/home/Pictures/", ""},
        {"Pictures/a.jpg", "Pictures", "a.jpg"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Filled beforehand so that a routine that leaves the folder untouched fails, even on the
        // empty path, where an empty result is expected.
        QString folder = QStringLiteral("before");
        EXPECT_EQ(modUtilities::SplitUpFullPath(QString::fromUtf8(c.Path), folder), QString::fromUtf8(c.Name))
            << c.Path;
        EXPECT_EQ(folder, QString::fromUtf8(c.Folder)) << c.Path;
    }
}

// The prefix counts only when it ends at a folder boundary, which is why "/opt/Prog/AlbumX/Pics"
// stays absolute although it begins with the same letters. The program folder itself becomes a
// single blank, the same form that PictureFullPath resolves back to the program folder.
TEST(StripAppPath, InsideTheProgramFolderBecomesRelative) {
    const QString program = QStringLiteral("/opt/Prog/Album");
    struct Case {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        {"/opt/Prog/Album/samples", "samples"},
        {"/opt/Prog/Album/My Pictures/2003", "My Pictures/2003"},
        {"/opt/Prog/Album", " "},
        {"/opt/prog/album/samples", "/opt/prog/album/samples"},  // case counts on Linux
        {"/opt/Prog/AlbumX/Pics", "/opt/Prog/AlbumX/Pics"},
        {"/media/Pics", "/media/Pics"},
        {"samples", "samples"},
    };
    for (const auto& c : cases) {
        QString path = QString::fromUtf8(c.In);
        modUtilities::StripAppPath(path, program);
        EXPECT_EQ(path, QString::fromUtf8(c.Out)) << c.In;
    }
}

// Blanks around the folder are trimmed, an absolute folder is used as given and any other is put
// under the program folder. Steps upward are judged one by one: "samples/../other" goes down, up
// and down again and is kept as written, while "samples/../.." ends above the program folder and
// gives an empty path. "../Album" is refused too, although it would lead back to the same place.
TEST(PictureFullPath, RelativeFoldersResolveUnderTheProgramFolder) {
    const QString program = QStringLiteral("/opt/Album");
    struct Case {
        const char* Folder;
        const char* Name;
        const char* Full;  // empty: treated as missing
    };
    const Case cases[] = {
        {"/home/ann/My Pictures", "a b.jpg", "/home/ann/My Pictures/a b.jpg"},
        {"/", "a.jpg", "/a.jpg"},
        {" ", "a.jpg", "/opt/Album/a.jpg"},  // the program folder itself
        {"", "a.jpg", "/opt/Album/a.jpg"},
        {"samples", "a.jpg", "/opt/Album/samples/a.jpg"},
        {"  My Pictures ", "a.jpg", "/opt/Album/My Pictures/a.jpg"},
        {"samples/../other", "a.jpg", "/opt/Album/samples/../other/a.jpg"},  // stays inside
        {"..", "a.jpg", ""},
        {"samples/../..", "a.jpg", ""},
        {" ", "../a.jpg", ""},
        {"../Album", "a.jpg", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            modUtilities::PictureFullPath(QString::fromUtf8(c.Folder), QString::fromUtf8(c.Name), program),
            QString::fromUtf8(c.Full))
            << "'" << c.Folder << "' " << c.Name;
}

TEST_F(PathRoutines, PictureDetailsMarkMissingFiles) {
    const QString program = ui::ProgramFolder();
    // The file has to lie in the program folder itself, because that is where a folder given as a
    // single blank is looked up.
    QFile f(program + QStringLiteral("/in program.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The answer shows the folder as it was passed in, blank included, and not the full path used
    // for the lookup. A tab and "**MISSING" follow only when no file is found.
    EXPECT_EQ(modUtilities::PictureDetails(QStringLiteral(" "), QStringLiteral("in program.jpg")),
              QStringLiteral(" /in program.jpg"));
    EXPECT_EQ(modUtilities::PictureDetails(QStringLiteral(" "), QStringLiteral("gone.jpg")),
              QStringLiteral(" /gone.jpg\t**MISSING"));
    EXPECT_EQ(modUtilities::PictureDetails(In("My Pictures"), QStringLiteral("b.png")),
              In("My Pictures/b.png"));
    EXPECT_EQ(modUtilities::PictureDetails(QStringLiteral(".."), QStringLiteral("b.png")),
              QStringLiteral("../b.png\t**MISSING"));
    // The file was made in the program folder and not under root_, so it is removed here by hand.
    QFile::remove(f.fileName());
}

// Names are counted from 1: element 0 stays empty and the return value leaves it out. The same
// vector goes through all the calls, so each one must replace what the call before it left there.
TEST(CDlgParseNames, OnePathOrAFolderAndNames) {
    std::vector<QString> names;
    EXPECT_EQ(modDialog::CDlgParseNames(names, QStringLiteral("/home/ann/a b.jpg")), 1);
    EXPECT_EQ(names, (std::vector<QString>{QString(), QStringLiteral("/home/ann/a b.jpg")}));

    const QChar nul(u'\0');
    EXPECT_EQ(modDialog::CDlgParseNames(names, QStringLiteral("/home/ann") + nul + QStringLiteral("a.jpg") +
                                                   nul + QStringLiteral("b c.png")),
              2);
    EXPECT_EQ(names, (std::vector<QString>{QString(), QStringLiteral("/home/ann/a.jpg"),
                                           QStringLiteral("/home/ann/b c.png")}));

    // The root takes no second slash; a closing NUL leaves no empty name.
    EXPECT_EQ(modDialog::CDlgParseNames(names, QStringLiteral("/") + nul + QStringLiteral("a.jpg") + nul), 1);
    EXPECT_EQ(names, (std::vector<QString>{QString(), QStringLiteral("/a.jpg")}));

    // Sixty names are offered and only the first 50 are taken, so the vector ends with 51 elements
    // and n51.jpg to n60.jpg are dropped.
    QString sixty = QStringLiteral("/p");
    for (int i = 1; i <= 60; ++i) sixty += nul + QStringLiteral("n%1.jpg").arg(i);
    EXPECT_EQ(modDialog::CDlgParseNames(names, sixty), 50);
    ASSERT_EQ(names.size(), 51u);
    EXPECT_EQ(names[50], QStringLiteral("/p/n50.jpg"));
    EXPECT_TRUE(names[0].isEmpty());
}

// A carriage return ends a line and takes one directly following line feed with it. "a\r\r\nb"
// therefore has an empty line between its two returns, and in "a\n\rb" the line feed comes too
// early and stays in the first line. A return at the very end still opens a last, empty line, and
// empty text counts as one line.
TEST(SplitLines, CarriageReturnsEndLines) {
    struct Case {
        const char* Text;
        std::vector<const char*> Lines;
    };
    const Case cases[] = {
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\nb", {"a\nb"}},  // a lone line feed stays in the line
        {"", {""}},
        {"a\r", {"a", ""}},
        {"\r\n", {"", ""}},
        {"a\n\rb", {"a\n", "b"}},
        {"\xC3\xA9t\xC3\xA9\r\nhiver", {"\xC3\xA9t\xC3\xA9", "hiver"}},
    };
    for (const auto& c : cases) {
        // The old element must be gone afterwards; the lines start at index 1 and element 0 is
        // left empty.
        std::vector<QString> lines{QStringLiteral("left over")};
        const int32_t count = modUtilities::SplitLines(QString::fromUtf8(c.Text), lines);
        // The two size checks are ASSERTs because the loop below indexes both lists and would read
        // past the end if a line were missing.
        ASSERT_EQ(count, int32_t(c.Lines.size())) << c.Text;
        ASSERT_EQ(lines.size(), c.Lines.size() + 1);
        EXPECT_TRUE(lines[0].isEmpty());
        for (size_t i = 0; i < c.Lines.size(); ++i)
            EXPECT_EQ(lines[i + 1], QString::fromUtf8(c.Lines[i])) << c.Text;
    }
}

TEST(Numbers, RoundToLongGoesHalfToEven) {
    struct Case {
        double In;
        int32_t Out;
    };
    // The range is tested after rounding, so 2147483647.4 still fits. The lowest value is written
    // as a subtraction because 2147483648 is too large for a 32-bit literal.
    const Case cases[] = {{0.5, 0},
                          {1.5, 2},
                          {2.5, 2},
                          {3.5, 4},
                          {-2.5, -2},
                          {-0.5, 0},
                          {-1.5, -2},
                          {2.4999, 2},
                          {2.5001, 3},
                          {-3.7, -4},
                          {0.0, 0},
                          {2147483647.0, 2147483647},
                          {-2147483648.0, -2147483647 - 1},
                          {2147483647.4, 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(modCommon::RoundToLong(c.In), c.Out) << c.In;
    // 2147483647.5 lies halfway between an odd and an even number and goes to the even 2147483648,
    // one past the largest value. The NaN and the infinity must end in the same Overflow error.
    for (double bad : {2147483647.5, 2147483648.0, -2147483648.6, 1e12,
                       std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // The exception is caught by hand because its Number has to be checked as well as its
        // type.
        try {
            modCommon::RoundToLong(bad);
            ADD_FAILURE() << bad << " gave no error";
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.Number, ErrNo::Overflow) << bad;
        }
    }
}

TEST(Numbers, IsNonZeroAndFormatDecimal) {
    // The limit itself still counts as zero; a value must be larger than 0.0001 in size, whatever
    // its sign.
    EXPECT_FALSE(modUtilities::IsNonZero(0.0001));
    EXPECT_FALSE(modUtilities::IsNonZero(-0.0001));
    EXPECT_FALSE(modUtilities::IsNonZero(0.0));
    EXPECT_TRUE(modUtilities::IsNonZero(-0.00011));
    EXPECT_TRUE(modUtilities::IsNonZero(0.00011));

    struct Case {
        double In;
        const char* Out;
    };
    // Two decimals at most, and at least one: 9.999 rounds to 10.00 and loses one zero. A value
    // that rounds to zero drops its minus sign. 1.005 gives "1.0" because the nearest double lies
    // slightly below it.
    const Case cases[] = {{3, "3.0"},
                          {2.5, "2.5"},
                          {1234.567, "1234.57"},
                          {0, "0.0"},
                          {0.05, "0.05"},
                          {0.1, "0.1"},
                          {12345678.9, "12345678.9"},
                          {-2.25, "-2.25"},
                          {-0.001, "0.0"},
                          {9.999, "10.0"},
                          {1.005, "1.0"},
                          {0.126, "0.13"}};
    for (const auto& c : cases) EXPECT_EQ(modMain::FormatDecimal(c.In), QString::fromLatin1(c.Out)) << c.In;
}

TEST(DeletedNameStamp, StampAndCutAt128) {
    const QDateTime when(QDate(2003, 7, 4), QTime(9, 5, 7));
    EXPECT_EQ(modCommon::DeletedNameStamp(QStringLiteral("Holiday"), when),
              QStringLiteral("Deleted Jul 4/03 09:05:07: Holiday"));
    EXPECT_EQ(modCommon::DeletedNameStamp(QString(), QDateTime(QDate(2010, 12, 31), QTime(23, 59, 0))),
              QStringLiteral("Deleted Dec 31/10 23:59:00: "));

    // The stamp takes 27 characters, so 101 of the 128 letters remain.
    const QString ascii(128, QLatin1Char('a'));
    const QString stamped = modCommon::DeletedNameStamp(ascii, when);
    EXPECT_EQ(stamped.size(), 128);
    EXPECT_TRUE(stamped.startsWith(QStringLiteral("Deleted Jul 4/03 09:05:07: aaa")));
    EXPECT_TRUE(stamped.endsWith(QLatin1Char('a')));

    // This letter is one UTF-16 unit but two bytes in UTF-8, so the limit of 128 is shown to count
    // units.
    const QString accented(128, QChar(0x00E9));
    const QString cut = modCommon::DeletedNameStamp(accented, when);
    EXPECT_EQ(cut.size(), 128);
    EXPECT_EQ(cut.back(), QChar(0x00E9));

    // A character outside the basic plane is never cut in two.
    QString wide = QStringLiteral("Deleted Jul 4/03 09:05:07: ");
    // 27 units of stamp and 100 of "x" put the first half of the surrogate pair at unit 128. The
    // whole pair has to go, which leaves 127.
    const QString head(127 - int(wide.size()), QLatin1Char('x'));
    const QString name = head + QString::fromUcs4(U"\U0001F600") + QStringLiteral("tail");
    const QString safe = modCommon::DeletedNameStamp(name, when);
    EXPECT_EQ(safe.size(), 127);
    EXPECT_TRUE(safe.endsWith(QLatin1Char('x')));
    // Nor is a character of several code points: the cut falls before it, after any unit of it.
    for (const samples::Character& c : samples::WideCharacters())
        for (qsizetype inside = 1; inside < c.text.size(); ++inside) {
            // The filler is sized so that unit 128 is the one numbered "inside" within the sample:
            // for inside = 1 it is 100 long. The result must then stop before the sample, at 128 -
            // inside units. A sample of more than 102 units would make the length negative.
            const QString before(128 - inside - wide.size(), QLatin1Char('x'));
            EXPECT_EQ(modCommon::DeletedNameStamp(before + c.text + QStringLiteral("tail"), when),
                      wide + before)
                << c.what << ", cut after unit " << inside;
        }

    // Without a time given, the stamp is the current one.
    EXPECT_TRUE(modCommon::DeletedNameStamp(QStringLiteral("N")).startsWith(QStringLiteral("Deleted ")));
}

}  // namespace
