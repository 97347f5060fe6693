// The album's pages against a real database: the list built from the page rows (gaps closed, a
// first page made for an album without one), inserting, moving and deleting pages with the
// ordinals 1 to n in memory and in the rows after each, and the range errors.

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>

#include "ForkedChild.h"
#include "PageModelTestSupport.h"
#include "platform/dao/DaoInternal.h"

namespace {

// Every page row of the album: ID to stored ordinal.
std::map<int32_t, int32_t> StoredOrdinals(int32_t albumID) {
    std::map<int32_t, int32_t> rows;
    dao::Recordset& rs = db::CursorOf(QStringLiteral("tblPage")).rs();
    rs.MoveFirst();
    while (!rs.Eof()) {
        const dao::Value a = rs.Field(QStringLiteral("AlbumID"));
        if (!a.isNull() && a.toInt() == albumID)
            rows[rs.Field(QStringLiteral("ID")).toInt()] = rs.Field(QStringLiteral("Ordinal")).toInt();
        rs.MoveNext();
    }
    return rows;
}

}  // namespace

class AlbumPagesTest : public PageModelTest {
protected:
    // The pages' IDs by ordinal; every page holds its position in memory and in its row.
    std::vector<int32_t> Pages() {
        const auto rows = StoredOrdinals(albumID);
        EXPECT_EQ(int32_t(rows.size()), Album().PageCount());
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= Album().PageCount(); ++i) {
            clsPage* p = Album().PageByOrdinal(i);
            EXPECT_EQ(p->Ordinal(), i);
            auto it = rows.find(p->ID());
            EXPECT_TRUE(it != rows.end() && it->second == i) << "stored ordinal of page " << p->ID();
            ids.push_back(p->ID());
        }
        return ids;
    }
};

TEST_F(AlbumPagesTest, InsertMoveAndDeleteKeepOrdinalsOneToN) {
    const std::vector<int32_t> p = Pages();  // a b c
    Album().AddPageAtOrdinal(1);
    std::vector<int32_t> now = Pages();
    ASSERT_EQ(now.size(), 4u);
    EXPECT_EQ(std::vector<int32_t>(now.begin() + 1, now.end()), p);
    const int32_t added = now[0];
    EXPECT_EQ(Page(1).PageElementCount(), 0);

    Album().AddPageAtOrdinal(5);  // appended, nothing moves
    now = Pages();
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[0], added);

    Album().RenumberPage(1, 4);
    now = Pages();
    EXPECT_EQ(now[3], added);
    EXPECT_EQ(now[0], p[0]);
    Album().RenumberPage(5, 2);
    now = Pages();
    Album().RenumberPage(2, 2);
    Album().RenumberPage(9, 9);  // equal ordinals: no check, no write
    EXPECT_EQ(Pages(), now);

    const int32_t third = now[2];
    Album().DeletePageAtOrdinal(3);
    const std::vector<int32_t> after = Pages();
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(std::find(after.begin(), after.end(), third), after.end());
    EXPECT_FALSE(RowExists("tblPage", third));

    // A fresh load finds the same order.
    LoadAlbum();
    EXPECT_EQ(Pages(), after);
}

TEST_F(AlbumPagesTest, LoadClosesOrdinalGapsAndMakesAFirstPageWhenThereIsNone) {
    const int32_t gaps = tblAlbum::tblAlbumCreate(QStringLiteral("Gaps"));
    const int32_t a = tblPage::tblPageCreate(gaps, 1, true);
    const int32_t b = tblPage::tblPageCreate(gaps, 3, true);
    const int32_t c = tblPage::tblPageCreate(gaps, 7, true);
    {
        clsAlbum album;
        album.Load(gaps);
        EXPECT_EQ(album.PageCount(), 3);
        EXPECT_EQ(StoredOrdinals(gaps), (std::map<int32_t, int32_t>{{a, 1}, {b, 2}, {c, 3}}));
    }

    const int32_t none = tblAlbum::tblAlbumCreate(QStringLiteral("Empty"));
    {
        clsAlbum lite;
        lite.LoadLite(none);
        EXPECT_EQ(lite.PageCount(), 0);
        EXPECT_TRUE(StoredOrdinals(none).empty());
    }
    clsAlbum album;
    album.Load(none);
    EXPECT_EQ(album.PageCount(), 1);
    const auto rows = StoredOrdinals(none);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.begin()->second, 1);
    EXPECT_EQ(album.PageByOrdinal(1)->ID(), rows.begin()->first);
}

TEST_F(AlbumPagesTest, OrdinalsOutOfRangeAreFatal) {
    const QString text = QStringLiteral("Ordinal out of Range");
    ExpectReported([&] { Album().PageByOrdinal(0); }, -1, text, QStringLiteral("clsAlbum.PageByOrdinal"),
                   QString());
    ExpectReported([&] { Album().PageByOrdinal(4); }, -1, text, QStringLiteral("clsAlbum.PageByOrdinal"),
                   QString());
    ExpectReported([&] { Album().DeletePageAtOrdinal(4); }, -1, text,
                   QStringLiteral("clsAlbum.DeletePageAtOrdinal"),
                   QStringLiteral("clsAlbum.DeletePageAtOrdinal"));
    ExpectReported([&] { Album().RenumberPage(1, 0); }, -1, text, QStringLiteral("clsAlbum.RenumberPage"),
                   QStringLiteral("clsAlbum.RenumberPage"));
    // Beyond the end plus one: the new page's row is rolled back with the failed move.
    const auto before = StoredOrdinals(albumID);
    ExpectReported([&] { Album().AddPageAtOrdinal(6); }, -1, text, QStringLiteral("clsAlbum.RenumberPage"),
                   QStringLiteral("clsAlbum.RenumberPage"));
    EXPECT_EQ(StoredOrdinals(albumID), before);
}

// A process killed part-way through inserting, moving or deleting a page: the album loads
// afterwards with the pages it had, at the ordinals they had.
TEST_F(AlbumPagesTest, AKillPartWayLeavesTheOrdinalsAsTheyWere) {
    struct Case {
        const char* name;
        int writesBeforeKill;
        std::function<void(clsAlbum&)> change;
    };
    const std::vector<Case> cases = {
        {"insert first", 3, [](clsAlbum& a) { a.AddPageAtOrdinal(1); }},
        {"move last to first", 2, [](clsAlbum& a) { a.RenumberPage(3, 1); }},
        {"delete first", 5, [](clsAlbum& a) { a.DeletePageAtOrdinal(1); }},
    };
    const QString path = database->Path();
    const auto before = StoredOrdinals(albumID);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document::CurrentAlbum.reset();
        Globals::FatalError = true;
        for (const QString& t : database->TableNames()) db::Finit(db::CursorOf(t), QString());
        Globals::Reset();
        database->Close();
        database.reset();

        const pid_t child = testsupport::ForkChild();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto own = dao::Database::Open(path, true, false, dao::DatabaseKey());
            OpenCursors(*own);
            dao::Database* raw = own.get();
            store.database = raw;
            clsAlbum album;
            album.Load(albumID);
            static int writes = 0;
            static int limit = 0;
            limit = c.writesBeforeKill;
            sqlite3_update_hook(
                dao::detail::RawHandle(*own),
                [](void*, int, const char*, const char*, sqlite3_int64) {
                    if (++writes >= limit) raise(SIGKILL);
                },
                nullptr);
            c.change(album);
            _exit(3);
        }
        const std::optional<int> status = testsupport::WaitForChild(
            child, "the album change killed at its write", testsupport::ChildDeadline());
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << "status " << *status;

        database = dao::Database::Open(path, true, false, dao::DatabaseKey());
        OpenCursors(*database);
        EXPECT_EQ(StoredOrdinals(albumID), before);
        LoadAlbum();
        EXPECT_EQ(Album().PageCount(), 3);
        for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(Page(i).PageElementCount(), 3);
    }
}
