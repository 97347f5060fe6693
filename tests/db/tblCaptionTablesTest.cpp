// The members that the four caption tables share: positioning by ID, the ID Get, deleting by
// ID, and closing the cursor, run alike against each module.

#include "db/tblCaptionTestSupport.h"

namespace {

// Runs one set of tests against four table modules whose members do the same work under different
// names. ModuleOf turns a table name into callables, SetUp keeps those for the test's parameter in
// m, and the test bodies then work the module through m. Order matters because a module's calls
// share one cursor: NewRow leaves it on the new row, FindNothing leaves it on no row, and GetID
// reads the row it stands on.
struct Module {
    const char* Table;
    std::function<int32_t()> NewRow;  // adds a row; the cursor stands on it
    std::function<void(int32_t)> GoToID;
    std::function<int32_t(bool&)> GetID;
    std::function<bool()> FindNothing;         // a lookup that misses, leaving no current row
    std::function<void(int32_t)> DeleteByID;   // empty where the table's rows are never deleted
    std::function<void()> Finit;
};

// Matches the name against three tables and falls through to tblCaptionStyleFixed, so a misspelt
// parameter would test that module instead of failing.
Module ModuleOf(const std::string& table) {
    // Being static, the counter runs on from test to test, so a key is not used twice in one run:
    // the first is 1001. The keys stay positive, which is why a lookup of -5 misses.
    static int32_t next = 1000;
    if (table == "tblCaption")
        return {"tblCaption",
                [] { return tblCaption::tblCaptionCreate(++next); },
                tblCaption::tblCaptionGoToID,
                tblCaption::tblCaptionGetID,
                [] { return tblCaption::tblCaptionFindByPageElementID(-5); },
                tblCaption::tblCaptionDeleteByID,
                tblCaption::tblCaptionFinit};
    if (table == "tblCaptionExtra")
        return {"tblCaptionExtra",
                [] {
                    // The ID is read back through GetID here, which works because Create leaves
                    // the cursor on the new row.
                    tblCaptionExtra::tblCaptionExtraCreate(++next);
                    bool isNull = true;
                    return tblCaptionExtra::tblCaptionExtraGetID(isNull);
                },
                tblCaptionExtra::tblCaptionExtraGoToID,
                tblCaptionExtra::tblCaptionExtraGetID,
                [] { return tblCaptionExtra::tblCaptionExtraFindByCaptionID(-5); },
                tblCaptionExtra::tblCaptionExtraDeleteByID,
                tblCaptionExtra::tblCaptionExtraFinit};
    if (table == "tblCaptionStyle")
        return {"tblCaptionStyle",
                [] { return tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("Style %1").arg(++next)); },
                tblCaptionStyle::tblCaptionStyleGoToID,
                tblCaptionStyle::tblCaptionStyleGetID,
                [] { return tblCaptionStyle::tblCaptionStyleFindByName(QStringLiteral("No such style")); },
                tblCaptionStyle::tblCaptionStyleDeleteByID,
                tblCaptionStyle::tblCaptionStyleFinit};
    // The name is padded to six digits: 1001 gives "Album001001DefaultFormat". DeleteByID is left
    // empty, and calling an empty std::function throws, so this table must stay out of the
    // CaptionDeleteTest parameters.
    return {"tblCaptionStyleFixed",
            [] { return tblCaptionStyleFixed::tblCaptionStyleFixedCreate(QStringLiteral("Album%1DefaultFormat").arg(++next, 6, 10, QLatin1Char('0'))); },
            tblCaptionStyleFixed::tblCaptionStyleFixedGoToID,
            tblCaptionStyleFixed::tblCaptionStyleFixedGetID,
            [] { return tblCaptionStyleFixed::tblCaptionStyleFixedFindByName(QStringLiteral("No such format")); },
            {},
            tblCaptionStyleFixed::tblCaptionStyleFixedFinit};
}

class CaptionModuleTest : public CaptionDbTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        CaptionDbTest::SetUp();
        SetUnitTwips(1440.0);  // a style's default margin needs the unit
        m = ModuleOf(GetParam());
    }
    QString Table() const { return QString::fromLatin1(m.Table); }
    Module m;
};

// SeekCount tells whether GoToID really searched: the row read back would be the same either way.
TEST_P(CaptionModuleTest, GoToIDSeeksOnlyWhenTheRowIsNotCurrent) {
    const int32_t first = m.NewRow();
    const int32_t second = m.NewRow();
    ASSERT_NE(first, second);
    db::Cursor& c = CursorOf(m.Table);

    // Taken after both rows exist, so that only the GoToID calls below are counted.
    int64_t seeks = c.SeekCount;
    m.GoToID(second);  // Create left the cursor on the new row
    EXPECT_EQ(c.SeekCount, seeks);
    EXPECT_EQ(c.rs().Index(), QStringLiteral("ByID"));

    // The cursor stands on the second row, so this costs exactly one seek; the repeat below costs
    // none.
    m.GoToID(first);
    EXPECT_EQ(c.SeekCount, seeks + 1);
    seeks = c.SeekCount;
    m.GoToID(first);
    EXPECT_EQ(c.SeekCount, seeks);
    EXPECT_EQ(modCallStack::Depth(), 0);

    bool isNull = true;
    EXPECT_EQ(m.GetID(isNull), first);
    EXPECT_FALSE(isNull);
}

// After a miss there is no current row, so GoToID has to seek even for the row that was current
// just before.
TEST_P(CaptionModuleTest, GoToIDAfterAMissSeeksAndMinusOneFindsNothingQuietly) {
    const int32_t id = m.NewRow();
    EXPECT_FALSE(m.FindNothing());
    ASSERT_FALSE(HasCurrentRow(m.Table));

    m.GoToID(-1);  // the "current ID" of no row: nothing to do, nothing to report
    EXPECT_FALSE(HasCurrentRow(m.Table));
    EXPECT_EQ(modCallStack::Depth(), 0);

    db::Cursor& c = CursorOf(m.Table);
    const int64_t seeks = c.SeekCount;
    m.GoToID(id);
    EXPECT_EQ(c.SeekCount, seeks + 1);
    bool isNull = true;
    EXPECT_EQ(m.GetID(isNull), id);
}

// Of the negative IDs tried here, only -1 is quiet; -3 is reported just as 17 is. The test needs a
// database in which no table under test has a row 17.
TEST_P(CaptionModuleTest, GoToIDOfAMissingRowIsReported) {
    ExpectNotFound([&] { m.GoToID(17); }, 17, Table(), Table() + QStringLiteral("GoToID"));
    ExpectNotFound([&] { m.GoToID(-3); }, -3, Table(), Table() + QStringLiteral("GoToID"));
}

// The tables whose rows are deleted (fixed default formats never are).
class CaptionDeleteTest : public CaptionModuleTest {};

// The middle one of three new rows is deleted, so a delete that hit a neighbour would show up in
// the lookups of a and c.
TEST_P(CaptionDeleteTest, DeleteByIDRemovesThatRowOnly) {
    const int32_t a = m.NewRow();
    const int32_t b = m.NewRow();
    const int32_t c = m.NewRow();
    // Counted rather than assumed to be 3, because a table may come with rows of its own, as the
    // style table does.
    const int32_t before = RowCount(m.Table);

    m.DeleteByID(b);
    EXPECT_FALSE(HasCurrentRow(m.Table));
    EXPECT_EQ(RowCount(m.Table), before - 1);
    bool isNull = true;
    // The delete left no current row, so this lookup has to find the row anew.
    m.GoToID(a);
    EXPECT_EQ(m.GetID(isNull), a);
    m.GoToID(c);
    EXPECT_EQ(m.GetID(isNull), c);
    ExpectNotFound([&] { m.GoToID(b); }, b, Table(), Table() + QStringLiteral("GoToID"));
}

TEST_P(CaptionDeleteTest, DeleteByIDOfAMissingRowIsReported) {
    const int32_t before = RowCount(m.Table);
    ExpectNotFound([&] { m.DeleteByID(17); }, 17, Table(), Table() + QStringLiteral("DeleteByID"));
    EXPECT_EQ(RowCount(m.Table), before);
}

// Finit is run twice on an open cursor, first in the normal state and then with FatalError set.
// Both times the caller's stack entry must be the only one left.
TEST_P(CaptionModuleTest, FinitClosesTheCursorTracedOrSilentlyAfterAFatalError) {
    modCallStack::PushCallStack(QStringLiteral("modCommonDB.CloseAlbumDatabase"));
    m.Finit();
    EXPECT_FALSE(CursorOf(m.Table).IsOpen());
    // Depth is back at the caller's single entry, so whatever Finit pushed it has also popped.
    EXPECT_EQ(modCallStack::Depth(), 1);

    OpenCursors();
    Globals::FatalError = true;
    m.Finit();
    EXPECT_FALSE(CursorOf(m.Table).IsOpen());
    // An ASSERT, because the next line reads entry 1 and needs it to exist.
    ASSERT_EQ(modCallStack::Depth(), 1);
    EXPECT_EQ(modCallStack::At(1), QStringLiteral("modCommonDB.CloseAlbumDatabase"));
}

// The expected name is module, dot, member, for example "tblCaption.tblCaptionGetID".
TEST_P(CaptionModuleTest, MembersReportWithTheirOwnTraceNameOnTop) {
    // With no current row, the ID Get fails in the engine (3021) and the report names the member.
    m.FindNothing();
    bool isNull = false;
    ExpectReported([&] { m.GetID(isNull); }, ErrNo::NoCurrentRecord, {}, {},
                   Table() + QStringLiteral(".") + Table() + QStringLiteral("GetID"));
}

// The parameter doubles as the test name suffix, which googletest allows only for letters, digits
// and underscores, and only if no name repeats.
INSTANTIATE_TEST_SUITE_P(Tables, CaptionModuleTest,
                         ::testing::Values("tblCaption", "tblCaptionExtra", "tblCaptionStyle", "tblCaptionStyleFixed"),
                         [](const auto& info) { return info.param; });
// Only the delete tests run here. The tests written for CaptionModuleTest belong to that suite and
// are not repeated for the derived fixture.
INSTANTIATE_TEST_SUITE_P(Tables, CaptionDeleteTest,
                         ::testing::Values("tblCaption", "tblCaptionExtra", "tblCaptionStyle"),
                         [](const auto& info) { return info.param; });

}  // namespace
