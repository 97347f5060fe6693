// Showing an album writes nothing that its rows hold already: the window's load on the album, page
// tab clicks through the window, a walk over every page and album switches, on the fixture album's
// picture clips.

#include "MainWindowFixture.h"
#include "platform/dao/Dao.h"

namespace {

TEST_F(MainWindowTest, ShowingTheAlbumWritesNothingItsRowsHold) {
    const int32_t fixture = mainwin_fixture::Fixture().AlbumID;
    const int32_t other = MakeAlbum(QStringLiteral("Other"), 2);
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

    // An album switch, there and back, on the page shown last: the window records the time each
    // album is left and opened and the album it opens (LastAlbumID); the pictures write nothing.
    // The new album's first load fills in what its new rows leave open; counted afterwards.
    w.SwitchToAlbum(other);
    w.SwitchToAlbum(fixture);
    for (const int32_t album : {other, fixture}) {
        commits = dao::WriteCommits();
        w.SwitchToAlbum(album);
        ASSERT_EQ(Album().ID(), album);
        EXPECT_EQ(dao::WriteCommits() - commits, 3) << "album " << album;
    }
}

}  // namespace
