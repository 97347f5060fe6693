// The command-line redirects: another database for the run, and the page question.

#include "StartupDbFixture.h"

namespace {

// One row of the RedirectMDB table. Paths stay symbolic until the test runs, as the program folder
// is asked for only then.
struct MdbCase {
    const char* name;
    QStringList args;      // "%F" stands for the program folder
    QStringList existing;  // files made before the call ("%F" likewise)
    QString expected;      // the path returned; empty: no redirect and no message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of MdbCase;
// a failure then prints the row's name instead of its raw bytes.
void PrintTo(const MdbCase& c, std::ostream* os) { *os << c.name; }

class RedirectMDBCases : public StartupDbTest, public ::testing::WithParamInterface<MdbCase> {};

// Takes a copy because replace() edits in place. Text without "%F" passes unchanged, so
// "Family.mdb" stays relative and an empty expectation stays empty.
QString InFolder(QString s) { return s.replace(QStringLiteral("%F"), ui::ProgramFolder()); }

TEST_P(RedirectMDBCases, FindsTheDatabaseArgument) {
    const MdbCase& c = GetParam();
    for (const QString& f : c.existing) {
        const QString path = InFolder(f);
        // Making the parent folders is also what turns "%F/Folder.mdb/inside" into a folder named
        // Folder.mdb, which the AFolderIsNoDatabase row needs.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        WriteBytes(path, "x");
    }
    QStringList args;
    for (const QString& a : c.args) args << InFolder(a);
    modError::SetCommandLineArguments(args);

    const QString result = modError::RedirectMDB();

    EXPECT_EQ(result, InFolder(c.expected));
    if (c.expected.isEmpty()) {
        EXPECT_TRUE(messages.Shown().empty());
    } else {
        // Fatal on a mismatch, since front() below needs an element.
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown().front().Title, QStringLiteral("MDB Redirect"));
        EXPECT_EQ(messages.Shown().front().Text, InFolder(c.expected));
        EXPECT_EQ(messages.Shown().front().Style, ui::vbOKOnly);
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
}

// In the rows that expect no redirect, the file often exists, so that the refusal can only come
// from the argument: Family.mdb lies in the program folder, yet its relative name yields nothing.
// With Nowhere.mdb before Family.mdb the result is empty too, as the search does not go on past a
// missing first database. The row names become test names, so they must be unique and hold no
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RedirectMDBCases,
    ::testing::Values(
        MdbCase{
            "UpperCaseExtension", {"%F/ALBUMS/FAMILY.MDB"}, {"%F/ALBUMS/FAMILY.MDB"}, "%F/ALBUMS/FAMILY.MDB"},
        MdbCase{"LowerCaseKeepsItsCase",
                {"%F/Albums/Family.mdb"},
                {"%F/Albums/Family.mdb"},
                "%F/Albums/Family.mdb"},
        MdbCase{"BlanksInThePath",
                {"%F/My Albums/Our Family.Mdb"},
                {"%F/My Albums/Our Family.Mdb"},
                "%F/My Albums/Our Family.Mdb"},
        MdbCase{"SwitchAfterThePath", {"%F/Family.mdb", "PageRedirect"}, {"%F/Family.mdb"}, "%F/Family.mdb"},
        MdbCase{"SwitchBeforeThePath", {"PageRedirect", "%F/Family.mdb"}, {"%F/Family.mdb"}, "%F/Family.mdb"},
        MdbCase{"MissingFileIsIgnored", {"%F/Nowhere.mdb"}, {}, ""},
        MdbCase{
            "TheFirstDatabaseArgumentDecides", {"%F/Nowhere.mdb", "%F/Family.mdb"}, {"%F/Family.mdb"}, ""},
        MdbCase{"RelativePathIsNeverRedirected", {"Family.mdb"}, {"%F/Family.mdb"}, ""},
        MdbCase{"NetworkPathIsNeverRedirected", {"//server/Family.mdb"}, {}, ""},
        MdbCase{"OtherExtension", {"%F/Family.mdbx"}, {"%F/Family.mdbx"}, ""},
        MdbCase{"AFolderIsNoDatabase", {"%F/Folder.mdb"}, {"%F/Folder.mdb/inside"}, ""},
        MdbCase{"NoArguments", {}, {}, ""}),
    [](const ::testing::TestParamInfo<MdbCase>& info) { return std::string(info.param.name); });

// The current album as the page question sees it.
class FakeAlbum : public modError::RedirectAlbum {
public:
    int32_t Pages = 5;
    int32_t DefPage = 3;
    // Each page stored, in order, so that a repeated write shows even when DefPage ends up the
    // same.
    std::vector<int32_t> Written;
    int32_t PageCount() override { return Pages; }
    int32_t DefPageNumber() override { return DefPage; }
    void LetDefPageNumber(int32_t page) override {
        Written.push_back(page);
        DefPage = page;
    }
};

// The fixture shares its name with the function under test, so the tests must call it as
// modError::RedirectPage().
class RedirectPage : public StartupDbTest {
protected:
    FakeAlbum album;
    bool hasAlbum = true;
    struct Asked {
        QString Prompt, Title, Default;
    };
    std::vector<Asked> asked;
    QString answer;

    // The album and the question as the test sets them.
    struct Sources final : modError::RedirectSources {
        // Holds the fixture by reference: a change to album, hasAlbum or answer in mid-test counts
        // from the next call.
        explicit Sources(RedirectPage& test) : t(test) {}
        modError::RedirectAlbum* CurrentAlbum() override { return t.hasAlbum ? &t.album : nullptr; }
        QString InputBox(const QString& p, const QString& title, const QString& d) override {
            t.asked.push_back({p, title, d});
            return t.answer;
        }
        RedirectPage& t;
    } sources{*this};
    // Declared after sources, so it is destroyed first and the installation ends while sources
    // still exists.
    core::ScopedInstall<modError::RedirectSources> sourcesInstalled{modError::RedirectSeat(), sources};

    void SetUp() override {
        StartupDbTest::SetUp();
        modError::SetCommandLineArguments({QStringLiteral("PageRedirect")});
    }
};

TEST_F(RedirectPage, AsksOnceWithThePromptAndStoresTheAnswer) {
    answer = QStringLiteral("2");
    modError::RedirectPage();
    ASSERT_EQ(asked.size(), 1u);
    // The 3 is FakeAlbum's DefPage, the 5 its Pages.
    EXPECT_EQ(asked[0].Prompt,
              QStringLiteral(
                  "This album is set to open on page 3\r\n\r\nYou may redirect it to open on Pages 1 to 5"));
    EXPECT_EQ(asked[0].Title, QStringLiteral("Page Redirect Requested using Command Line Switch"));
    EXPECT_TRUE(asked[0].Default.isEmpty());
    EXPECT_EQ(album.Written, std::vector<int32_t>{2});
    EXPECT_EQ(modCallStack::Depth(), 0);

    // Later album switches never ask.
    modError::RedirectPage();
    EXPECT_EQ(asked.size(), 1u);
    // The count rises on a call that does not ask, too.
    EXPECT_EQ(modError::RedirectPageCount(), 2);
}

TEST_F(RedirectPage, AnswersAndTheirPages) {
    // Halves round to the even number: "2.5" gives 2, "3.5" gives 4, and "5.5" gives 6, which is
    // past the last page 5 and so refused. A minus sign is dropped, and an exponent is read: "1e0"
    // is page 1, "1e1" is 10 and refused.
    const struct {
        const char* answer;
        int32_t page;  // 0: nothing written
    } rows[] = {
        {"2", 2},   {"-2", 2},  {"2.5", 2}, {"3.5", 4},         {"1", 1}, {"5", 5},   {" 4 ", 4}, {"4.49", 4},
        {"0", 0},   {"6", 0},   {"5.5", 0}, {"0.4", 0},         {"", 0},  {"abc", 0}, {"2x", 0},  {"1e1", 0},
        {"1e0", 1}, {"inf", 0}, {"nan", 0}, {"99999999999", 0},
    };
    for (const auto& row : rows) {
        // Only the first call after a reset asks; without this, the rows after the first would
        // write nothing.
        modError::ResetRedirectPageCount();
        album = FakeAlbum();
        answer = QString::fromLatin1(row.answer);
        modError::RedirectPage();
        const std::vector<int32_t> expected =
            row.page ? std::vector<int32_t>{row.page} : std::vector<int32_t>{};
        EXPECT_EQ(album.Written, expected) << "answer '" << row.answer << "'";
    }
}

TEST_F(RedirectPage, NoQuestionWithoutTheSwitchAnAlbumOrASecondPage) {
    // The reset gives each case a first call, so a missing question is due to the case itself and
    // not to an earlier call. The valid answer "2" would show up in Written if the question were
    // asked.
    const auto expectNoQuestion = [&](const char* why) {
        modError::ResetRedirectPageCount();
        asked.clear();
        answer = QStringLiteral("2");
        modError::RedirectPage();
        EXPECT_TRUE(asked.empty()) << why;
        EXPECT_TRUE(album.Written.empty()) << why;
    };
    modError::SetCommandLineArguments({QStringLiteral("pageredirect")});
    expectNoQuestion("switch in other letters");
    modError::SetCommandLineArguments({});
    expectNoQuestion("no switch");
    // The switch is present again, after a path, so that from here only the page count or the
    // missing album can hold the question back.
    modError::SetCommandLineArguments({QStringLiteral("/x/Family.mdb"), QStringLiteral("PageRedirect")});
    album.Pages = 1;
    expectNoQuestion("one page");
    album.Pages = 5;
    hasAlbum = false;
    expectNoQuestion("no album");

    // The first call used up the question, though it had no album to ask about.
    hasAlbum = true;
    // Called directly, as the reset in expectNoQuestion would allow the question again.
    modError::RedirectPage();
    EXPECT_TRUE(asked.empty());
}

}  // namespace
