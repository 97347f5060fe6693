// The members every table module shares, run alike against each module on a fresh database made
// from the master: GoToID (no seek when already on the row, -1 without a current row, the
// not-found report), the ID Get, DeleteByID, and the end of the cursor through Finit or, for the
// module without one, through the database close. Each runs where the module has the member.

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

#include "DbFixture.h"
#include "FixedUnit.h"
#include "src/db/AlbumSchema.h"
#include "src/db/CaptionFormat.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/db/tblUnit.h"

namespace {

// One table module: the members that modules share, empty where it lacks one, and how its rows
// are reached.
struct Module {
    const char* Table = "";
    std::function<void(dao::Database&)> Init = {};
    std::function<void()> Finit = {};  // empty: the cursor ends with the database close
    std::function<void(int32_t)> GoToID = {};
    std::function<void(int32_t)> DeleteByID = {};  // empty: the table's rows are never deleted
    std::function<int32_t(bool&)> GetID = {};      // empty: the module has no ID Get
    // Adds the n-th row of the test with valid values and stays on it; returns its ID. Empty
    // where the program makes no rows: Shipped lists the rows the master comes with.
    std::function<int32_t(int)> Create = {};
    std::vector<int32_t> Shipped = {};
    std::function<bool()> Miss = {};  // a lookup that finds nothing and leaves no current row
};

void PrintTo(const Module& m, std::ostream* os) { *os << m.Table; }

std::vector<Module> AllModules() {
    using namespace tblAlbum;
    using namespace tblPage;
    using namespace tblPageElement;
    using namespace tblImageClip;
    using namespace tblImageFrame;
    using namespace tblSourceImage;
    using namespace tblUnit;
    using namespace tblCaption;
    using namespace tblCaptionExtra;
    using namespace tblCaptionStyle;
    using namespace tblCaptionStyleFixed;
    // Designated: a member the module lacks is simply left out.
    return {
        {.Table = "tblAlbum",
         .Init = tblAlbumInit,
         .Finit = tblAlbumFinit,
         .GoToID = tblAlbumGoToID,
         .Create = [](int n) { return tblAlbumCreate(QStringLiteral("Album %1").arg(n)); },
         .Miss = [] { return tblAlbumFindByName(QStringLiteral("Nobody")); }},
        {.Table = "tblPage",
         .Init = tblPageInit,
         .Finit = tblPageFinit,
         .GoToID = tblPageGoToID,
         .DeleteByID = tblPageDeleteByID,
         .GetID = tblPageGetID,
         .Create = [](int n) { return tblPageCreate(4, n, true); },
         .Miss = [] { return tblPageFindByPageInAlbum(99, 1); }},
        {.Table = "tblPageElement",
         .Init = tblPageElementInit,
         .Finit = tblPageElementFinit,
         .GoToID = tblPageElementGoToID,
         .DeleteByID = tblPageElementDeleteByID,
         .Create = [](int n) { return tblPageElementCreate(5, n, 1); },
         .Miss = [] { return tblPageElementFindByID(99999); }},
        {.Table = "tblImageClip",
         .Init = tblImageClipInit,
         .Finit = tblImageClipFinit,
         .GoToID = tblImageClipGoToID,
         .DeleteByID = tblImageClipDeleteByID,
         .Create = [](int n) { return tblImageClipCreate(n); },
         .Miss = [] { return tblImageClipFindByPageElementID(99999); }},
        {.Table = "tblImageFrame",
         .Init = tblImageFrameInit,
         .GoToID = tblImageFrameGoToID,
         .DeleteByID = tblImageFrameDeleteByID,
         .GetID = tblImageFrameGetID,
         .Create =
             [](int n) {
                 tblImageFrameCreate(n);
                 bool isNull = true;
                 return tblImageFrameGetID(isNull);
             },
         .Miss = [] { return tblImageFrameFindByImageClipID(99999); }},
        {.Table = "tblSourceImage",
         .Init = tblSourceImageInit,
         .Finit = tblSourceImageFinit,
         .GoToID = tblSourceImageGoToID,
         .GetID = tblSourceImageGetID,
         .Create =
             [](int n) {
                 return tblSourceImageCreate(QStringLiteral("p%1.jpg").arg(n), QStringLiteral("Pics"));
             },
         .Miss =
             [] {
                 return tblSourceImageFindByPathName(QStringLiteral("Pics"), QStringLiteral("missing.jpg"));
             }},
        // The units ship with the database and have no lookup: a plain seek misses.
        {.Table = "tblUnit",
         .Init = tblUnitInit,
         .Finit = tblUnitFinit,
         .GoToID = tblUnitGoToID,
         .Shipped = {1, 2},
         .Miss = [] { return db::Seek(db::CursorOf(QStringLiteral("tblUnit")), "ByID", dao::Value(99)); }},
        {.Table = "tblCaption",
         .Init = tblCaptionInit,
         .Finit = tblCaptionFinit,
         .GoToID = tblCaptionGoToID,
         .DeleteByID = tblCaptionDeleteByID,
         .GetID = tblCaptionGetID,
         .Create = [](int n) { return tblCaptionCreate(1000 + n); },
         .Miss = [] { return tblCaptionFindByPageElementID(-5); }},
        {.Table = "tblCaptionExtra",
         .Init = tblCaptionExtraInit,
         .Finit = tblCaptionExtraFinit,
         .GoToID = tblCaptionExtraGoToID,
         .DeleteByID = tblCaptionExtraDeleteByID,
         .GetID = tblCaptionExtraGetID,
         .Create =
             [](int n) {
                 tblCaptionExtraCreate(1000 + n);
                 bool isNull = true;
                 return tblCaptionExtraGetID(isNull);
             },
         .Miss = [] { return tblCaptionExtraFindByCaptionID(-5); }},
        {.Table = "tblCaptionStyle",
         .Init = tblCaptionStyleInit,
         .Finit = tblCaptionStyleFinit,
         .GoToID = tblCaptionStyleGoToID,
         .DeleteByID = tblCaptionStyleDeleteByID,
         .GetID = tblCaptionStyleGetID,
         .Create = [](int n) { return tblCaptionStyleCreate(QStringLiteral("Style %1").arg(n)); },
         .Miss = [] { return tblCaptionStyleFindByName(QStringLiteral("No such style")); }},
        // Fixed default formats are never deleted.
        {.Table = "tblCaptionStyleFixed",
         .Init = tblCaptionStyleFixedInit,
         .Finit = tblCaptionStyleFixedFinit,
         .GoToID = tblCaptionStyleFixedGoToID,
         .GetID = tblCaptionStyleFixedGetID,
         .Create =
             [](int n) {
                 return tblCaptionStyleFixedCreate(
                     QStringLiteral("Album%1DefaultFormat").arg(n, 6, 10, QLatin1Char('0')));
             },
         .Miss = [] { return tblCaptionStyleFixedFindByName(QStringLiteral("No such format")); }},
    };
}

template <class Has>
std::vector<Module> ModulesWhere(Has has) {
    std::vector<Module> modules;
    for (const Module& m : AllModules())
        if (has(m)) modules.push_back(m);
    return modules;
}

class CommonMembersTest : public AlbumDbTest, public ::testing::WithParamInterface<Module> {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        m = GetParam();
        m.Init(*database);
    }

    void TearDown() override { AlbumDbTest::TearDown(); }

    // A new caption style's margin is a tenth of the program-wide unit.
    FixedUnit unit{1440.0};

    QString Table() const { return QString::fromLatin1(m.Table); }
    QString Member(const char* verb) const { return Table() + QString::fromLatin1(verb); }
    db::Cursor& Cursor() const { return db::CursorOf(Table()); }

    // n rows of the table with the cursor on the last: made by the module, or the shipped ones.
    std::vector<int32_t> Rows(size_t n) {
        std::vector<int32_t> ids;
        if (m.Create) {
            while (ids.size() < n) ids.push_back(m.Create(++made_));
        } else {
            EXPECT_LE(n, m.Shipped.size());
            ids.assign(m.Shipped.begin(), m.Shipped.begin() + std::min(n, m.Shipped.size()));
            if (!ids.empty()) {
                EXPECT_TRUE(db::Seek(Cursor(), "ByID", dao::Value(int(ids.back()))));
            }
        }
        return ids;
    }

    // The row with the ID is current, as the cursor and the module's ID Get (where it has one) tell.
    void ExpectOn(int32_t id) {
        ASSERT_TRUE(Cursor().rs().HasCurrentRow());
        EXPECT_EQ(db::CurrentID(Cursor()), id);
        if (m.GetID) {
            bool isNull = true;
            EXPECT_EQ(m.GetID(isNull), id);
            EXPECT_FALSE(isNull);
        }
    }

    // An index of the table other than "ByID", as a lookup leaves it chosen; empty where there is none.
    QString OtherIndex() const {
        for (const dao::IndexDef& index : AlbumSchema::Table(Table()).Indexes)
            if (index.Name != QStringLiteral("ByID")) return index.Name;
        return {};
    }

    Module m;

private:
    int made_ = 0;
};

TEST_P(CommonMembersTest, GoToIDSeeksOnlyWhenNotOnTheRow) {
    const std::vector<int32_t> ids = Rows(2);
    const int32_t first = ids[0], second = ids[1];
    ASSERT_NE(first, second);
    db::Cursor& c = Cursor();

    // Where the module made the row it stands on it: no seek.
    int64_t seeks = c.SeekCount;
    m.GoToID(second);
    EXPECT_EQ(c.SeekCount, seeks);
    EXPECT_EQ(c.rs().Index(), QStringLiteral("ByID"));
    ExpectOn(second);

    // Another row: one seek; that row again: none.
    m.GoToID(first);
    EXPECT_EQ(c.SeekCount, seeks + 1);
    ExpectOn(first);
    seeks = c.SeekCount;
    m.GoToID(first);
    EXPECT_EQ(c.SeekCount, seeks);
    ExpectOn(first);

    // On the row with another index chosen, as a lookup leaves it: no seek, and "ByID" again.
    const QString other = OtherIndex();
    if (!other.isEmpty()) {
        SCOPED_TRACE(other.toStdString());
        c.rs().SetIndex(other);
        ASSERT_EQ(db::CurrentID(c), first);
        m.GoToID(first);
        EXPECT_EQ(c.SeekCount, seeks);
        EXPECT_EQ(c.rs().Index(), QStringLiteral("ByID"));
        ExpectOn(first);
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_P(CommonMembersTest, WithoutACurrentRowMinusOneIsQuietAndAnIDSeeks) {
    const int32_t id = Rows(1)[0];
    db::Cursor& c = Cursor();
    EXPECT_FALSE(m.Miss());
    ASSERT_FALSE(c.rs().HasCurrentRow());

    // -1 is the current ID of no row: nothing to seek, nothing to report.
    const int64_t seeks = c.SeekCount;
    m.GoToID(-1);
    EXPECT_FALSE(c.rs().HasCurrentRow());
    EXPECT_EQ(c.SeekCount, seeks);
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));

    m.GoToID(id);
    EXPECT_EQ(c.SeekCount, seeks + 1);
    EXPECT_EQ(c.rs().Index(), QStringLiteral("ByID"));
    ExpectOn(id);
}

TEST_P(CommonMembersTest, OnATableWithoutRowsMinusOneIsQuietAndAnIDSeeksAndIsReported) {
    db::Cursor& c = Cursor();
    dao::Recordset& rs = c.rs();
    while (rs.RecordCount() > 0) {  // the shipped rows too
        rs.MoveFirst();
        rs.Delete();
    }
    ASSERT_FALSE(rs.HasCurrentRow());

    const int64_t seeks = c.SeekCount;
    m.GoToID(-1);
    EXPECT_EQ(c.SeekCount, seeks);
    EXPECT_FALSE(rs.HasCurrentRow());
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));

    ExpectNotFound([&] { m.GoToID(1); }, 1, Table(), Member("GoToID"));
    EXPECT_EQ(c.SeekCount, seeks + 1);
}

TEST_P(CommonMembersTest, GoToIDOfAMissingRowIsReportedWithTheMembersName) {
    Rows(1);
    for (int32_t id : {17, -3}) {
        SCOPED_TRACE(id);
        ExpectNotFound([&] { m.GoToID(id); }, id, Table(), Member("GoToID"));
    }
}

// The modules with an ID Get.
class IDGetTest : public CommonMembersTest {};

TEST_P(IDGetTest, WithoutACurrentRowTheIDGetIsReportedWithItsOwnTraceName) {
    Rows(1);
    m.Miss();
    bool isNull = false;
    ExpectReported([&] { m.GetID(isNull); }, ErrNo::NoCurrentRecord, {}, {},
                   Table() + QStringLiteral(".") + Member("GetID"));
}

// The modules whose rows are deleted.
class DeleteByIDTest : public CommonMembersTest {};

TEST_P(DeleteByIDTest, DeleteByIDRemovesThatRowOnly) {
    const std::vector<int32_t> ids = Rows(3);
    db::Cursor& c = Cursor();
    const int32_t before = c.rs().RecordCount();

    m.DeleteByID(ids[1]);
    EXPECT_FALSE(c.rs().HasCurrentRow());
    EXPECT_EQ(c.rs().Index(), QStringLiteral("ByID"));
    EXPECT_EQ(c.rs().RecordCount(), before - 1);
    EXPECT_EQ(modCallStack::Depth(), 0);

    // No current row is left: -1 is quiet, the rows beside the deleted one are reached.
    const int64_t seeks = c.SeekCount;
    m.GoToID(-1);
    EXPECT_FALSE(c.rs().HasCurrentRow());
    EXPECT_FALSE(QFile::exists(LogPath()));
    m.GoToID(ids[0]);
    EXPECT_EQ(c.SeekCount, seeks + 1);
    ExpectOn(ids[0]);
    m.GoToID(ids[2]);
    ExpectOn(ids[2]);
    ExpectNotFound([&] { m.GoToID(ids[1]); }, ids[1], Table(), Member("GoToID"));
}

TEST_P(DeleteByIDTest, DeleteByIDOfAMissingRowIsReportedAndDeletesNothing) {
    const std::vector<int32_t> ids = Rows(2);
    m.DeleteByID(ids[0]);
    const int32_t before = Cursor().rs().RecordCount();
    for (int32_t id : {17, ids[0]}) {
        SCOPED_TRACE(id);
        m.GoToID(ids[1]);  // a current row, which a wrong delete would take
        ExpectNotFound([&] { m.DeleteByID(id); }, id, Table(), Member("DeleteByID"));
        EXPECT_EQ(Cursor().rs().RecordCount(), before);
    }
    m.GoToID(ids[1]);
    ExpectOn(ids[1]);
}

// The modules that close their cursor themselves.
class FinitTest : public CommonMembersTest {};

TEST_P(FinitTest, FinitTracesNormallyAndLeavesTheStackAloneUnderAFatalError) {
    const QString caller = QStringLiteral("modCommonDB.CloseAlbumDatabase");
    modCallStack::PushCallStack(caller);
    m.Finit();
    EXPECT_FALSE(Cursor().IsOpen());
    EXPECT_EQ(modCallStack::Depth(), 1);

    m.Init(*database);
    Globals::FatalError = true;
    m.Finit();
    EXPECT_FALSE(Cursor().IsOpen());
    ASSERT_EQ(modCallStack::Depth(), 1);
    EXPECT_EQ(modCallStack::At(1), caller);
    // A second close of the closed cursor under the flag is ignored as well.
    m.Finit();
    EXPECT_EQ(modCallStack::Depth(), 1);
    EXPECT_FALSE(QFile::exists(LogPath()));
    modCallStack::PopCallStack(caller);
    EXPECT_EQ(modCallStack::Depth(), 0);
}

// The module without Finit: its cursor ends with the database close.
class CursorEndsWithTheDatabaseTest : public CommonMembersTest {};

TEST_P(CursorEndsWithTheDatabaseTest, TheDatabaseCloseEndsTheCursorAndInitOpensItAgain) {
    const int32_t id = Rows(1)[0];
    modCallStack::PushCallStack(QStringLiteral("modCommonDB.CloseAlbumDatabase"));
    database->Close();
    EXPECT_EQ(modCallStack::Depth(), 1);
    EXPECT_FALSE(QFile::exists(LogPath()));

    // The cursor went with its database: it reaches no row any more (3420, the engine's
    // "Object invalid or no longer set.").
    ExpectReported([&] { m.GoToID(id); }, ErrNo::ObjectInvalid,
                   QStringLiteral("Object invalid or no longer set."), {},
                   Table() + QStringLiteral(".") + Member("GoToID"));

    database = dao::Database::Open(path_, true, false, dao::DatabaseKey());
    m.Init(*database);
    m.GoToID(id);
    ExpectOn(id);
    EXPECT_EQ(modCallStack::Depth(), 0);
}

std::string NameOf(const ::testing::TestParamInfo<Module>& info) { return info.param.Table; }

INSTANTIATE_TEST_SUITE_P(Tables, CommonMembersTest, ::testing::ValuesIn(AllModules()), NameOf);
INSTANTIATE_TEST_SUITE_P(Tables, IDGetTest,
                         ::testing::ValuesIn(ModulesWhere([](const Module& m) { return bool(m.GetID); })),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(Tables, DeleteByIDTest, ::testing::ValuesIn(ModulesWhere([](const Module& m) {
                             return bool(m.DeleteByID);
                         })),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(Tables, FinitTest,
                         ::testing::ValuesIn(ModulesWhere([](const Module& m) { return bool(m.Finit); })),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(Tables, CursorEndsWithTheDatabaseTest,
                         ::testing::ValuesIn(ModulesWhere([](const Module& m) { return !m.Finit; })), NameOf);

}  // namespace
