// Showing an album writes nothing that its rows hold already: the window's load on the album, page
// tab clicks through the window and a walk over every page, on the fixture album's picture clips.

#include "MainWindowFixture.h"
#include "platform/dao/Dao.h"

namespace {

TEST_F(MainWindowTest, ShowingTheAlbumWritesNothingItsRowsHold) {
    // A first showing of every page leaves the rows as the program keeps them.
    {
        mainwin::frmMain& w = Load();
        for (int32_t p = 1; p <= Album().PageCount(); ++p) w.SetPagePlus(p);
        mainwin::UnloadMainWindow();
    }

    int64_t commits = dao::WriteCommits();
    mainwin::frmMain& w = Load();
    ASSERT_NE(w.CurrentPage(), nullptr);
    // The window records the album's opening time (its WhenModified) at every load; its pictures,
    // laid out and drawn, write nothing.
    EXPECT_EQ(dao::WriteCommits() - commits, 1);

    const int32_t pages = Album().PageCount();
    ASSERT_GE(pages, 3) << "the fixture album has pictures on several pages";
    for (const int32_t page : {2, 3, 1, 3}) {
        commits = dao::WriteCommits();
        ClickAt(w, TabCentre(w, page + 1));
        ASSERT_EQ(w.CurrentPage()->Ordinal(), page);
        EXPECT_EQ(dao::WriteCommits(), commits) << "page " << page;
    }
    commits = dao::WriteCommits();
    for (int32_t p = 1; p <= pages; ++p) w.SetPagePlus(p);
    EXPECT_EQ(dao::WriteCommits(), commits) << "the walk over every page";
}

}  // namespace
