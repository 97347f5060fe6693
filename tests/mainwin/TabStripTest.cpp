// The page tab strip: which pages its tabs show for a page among many, its arrows, its tooltips
// and going to pages by clicking tabs through the window.

#include "MainWindowFixture.h"
#include "platform/ui/PlainText.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using mainwin::PageTabStrip;

// Checks the strip's tabs: n = page tabs + 4, the arrows at both ends, the page numbers from
// firstPage on, the current page's tab selected.
void ExpectStrip(mainwin::frmMain& w, int32_t pageTabs, int32_t firstPage, int32_t current) {
    const PageTabStrip& s = Control<mainwin::PageTabStrip>(w, "SSPage");
    const int32_t n = pageTabs + 4;
    ASSERT_EQ(s.Tabs(), n);
    EXPECT_EQ(w.FirstTabPage(), firstPage);
    EXPECT_EQ(s.TabPicture(0), PageTabStrip::FirstPicture());
    EXPECT_EQ(s.TabPicture(1), PageTabStrip::PreviousPicture());
    EXPECT_EQ(s.TabPicture(n - 2), PageTabStrip::NextPicture());
    EXPECT_EQ(s.TabPicture(n - 1), PageTabStrip::LastPicture());
    for (int32_t i = 0; i < n; ++i) {
        const bool pageTab = i >= 2 && i <= n - 3;
        EXPECT_EQ(s.TabCaption(i), pageTab ? QString::number(firstPage + i - 2) : QString()) << "tab " << i;
        if (pageTab) {
            EXPECT_TRUE(s.TabPicture(i).isNull()) << "tab " << i;
        }
    }
    EXPECT_EQ(s.Tab(), current - firstPage + 2);
}

struct RunRow {
    int32_t workAreaHeight;  // chooses the window width, so how many page tabs fit
    int32_t pageTabs;
    int32_t pages;
    int32_t current;
    int32_t firstPage;
};

const RunRow kRuns[] = {
    {738, 16, 12, 1, 1},    // 539 pixels wide: 21 tabs a row, 16 page tabs; 12 pages show 1 to 12
    {738, 16, 40, 20, 13},  // half of 16 is 8: pages 13 to 28, the current page on the eighth
    {738, 16, 40, 3, 1},   {738, 16, 40, 39, 25},
    {441, 7, 30, 10, 7},  // half of 7 rounds to the even 4: pages 7 to 13
    {380, 5, 30, 10, 9},  // half of 5 rounds to the even 2: pages 9 to 13
};

TEST_F(MainWindowTest, TheRunOfPageTabsCentresTheCurrentPage) {
    for (const RunRow& r : kRuns) {
        SCOPED_TRACE(testing::Message()
                     << r.pages << " pages, " << r.pageTabs << " tabs, page " << r.current);
        SetWorkArea(QRect(0, 0, 1024, r.workAreaHeight));
        const int32_t album = MakeAlbum(QStringLiteral("Run %1 %2").arg(r.pages).arg(r.current), r.pages);
        mainwin::frmMain& w = Load(album);
        ASSERT_EQ(w.PageTabCount(), r.pageTabs);
        w.SetPagePlus(r.current);
        ExpectStrip(w, std::min(r.pages, r.pageTabs), r.firstPage, r.current);
        EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").height(), 26);
        mainwin::UnloadMainWindow();
    }
}

TEST_F(MainWindowTest, DeletingPagesShrinksTheStripAndKeepsTheArrowsAtItsEnd) {
    const int32_t album = MakeAlbum(QStringLiteral("Shrinking"), 20);
    mainwin::frmMain& w = Load(album);
    w.SetPagePlus(20);
    ExpectStrip(w, 16, 5, 20);
    while (Album().PageCount() > 14) Album().DeletePageAtOrdinal(Album().PageCount());
    w.SetPagePlus(14);
    ExpectStrip(w, 14, 1, 14);
    Album().AddPageAtOrdinal(15);
    w.SetPagePlus(15);
    ExpectStrip(w, 15, 1, 15);
}

TEST_F(MainWindowTest, TabClicksGoToPagesAndStayWithinTheAlbum) {
    const int32_t album = MakeAlbum(QStringLiteral("Twelve pages"), 12);
    mainwin::frmMain& w = Load(album);
    const int32_t n = Control<mainwin::PageTabStrip>(w, "SSPage").Tabs();
    ASSERT_EQ(n, 16);
    struct Click {
        int32_t tab;
        int32_t expectPage;
    };
    const Click clicks[] = {
        {1, 1},       // previous on the first page: stays
        {n - 2, 2},   // next
        {2 + 4, 5},   // the tab of page 5
        {1, 4},       // previous
        {n - 1, 12},  // last
        {n - 2, 12},  // next on the last page: stays
        {0, 1},       // first
    };
    for (const Click& c : clicks) {
        // The strip's own press selects the tab clicked; the page shown takes the selection back.
        ClickAt(w, TabCentre(w, c.tab));
        EXPECT_EQ(w.CurrentPage()->Ordinal(), c.expectPage) << "tab " << c.tab;
        EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").Tab(), c.expectPage + 1) << "tab " << c.tab;
        EXPECT_FALSE(controls::ProgressWindow().isVisible());
    }
    // Right of the last tab nothing happens.
    w.SetPagePlus(7);
    ClickAt(w, TabCentre(w, n + 1));
    EXPECT_EQ(w.CurrentPage()->Ordinal(), 7);
    EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").Tab(), 7 + 1);
}

TEST_F(MainWindowTest, EachTabHasItsOwnTooltip) {
    mainwin::frmMain& w = Load();
    // The top caption of the first page, with characters that a tooltip would take for markup.
    const QString text = QStringLiteral("<i>Fern</i> & sea");
    Album().PageByOrdinal(1)->AddPageElement(2, 2000, 2000, QString(), text);
    w.SetPagePlus(2);
    const int32_t n = Control<mainwin::PageTabStrip>(w, "SSPage").Tabs();
    ASSERT_EQ(n, 3 + 4);
    EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").toolTip(),
              QStringLiteral("Left click selects a Page, Right click pops up Page functions"));
    const std::pair<int32_t, QString> rows[] = {
        {0, QStringLiteral("Click here to go to the first page.")},
        {1, QStringLiteral("Click here to go to the previous page.")},
        {2, ui::PlainToolTip(Album().PageByOrdinal(1)->PageTabToolTip())},
        {3, Album().PageByOrdinal(2)->PageTabToolTip()},
        {n - 2, QStringLiteral("Click here to go to the next page.")},
        {n - 1, QStringLiteral("Click here to go to the last page.")},
        {n + 2, QString()},
    };
    for (const auto& [tab, tip] : rows) {
        QTest::mouseMove(w.windowHandle(), TabCentre(w, tab));
        EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").toolTip(), tip) << "tab " << tab;
    }
    EXPECT_EQ(Album().PageByOrdinal(1)->PageTabToolTip(), text.left(20));
    EXPECT_NE(ui::PlainToolTip(text), text);

    // A press on the strip grabs the mouse: the pointer dragged left of the first tab is over no
    // tab, and the move must not look for a page before the first.
    for (const float x : {-400.0f, -5000.0f}) {
        w.SSPage_MouseMove(1, 0, x, 100);
        EXPECT_EQ(Control<mainwin::PageTabStrip>(w, "SSPage").toolTip(), QString()) << x;
    }
}

}  // namespace

namespace {

// The printer object switches the window off around the printer's setup dialog.
TEST_F(MainWindowTest, ADisabledWindowTakesNoClicks) {
    const int32_t album = MakeAlbum(QStringLiteral("Four pages"), 4);
    mainwin::frmMain& w = Load(album);
    Printer::MainWindowSeat()->SetEnabled(false);
    EXPECT_FALSE(w.Enabled());
    ClickAt(w, TabCentre(w, 2 + 2));
    EXPECT_EQ(w.CurrentPage()->Ordinal(), 1);
    Printer::MainWindowSeat()->SetEnabled(true);
    EXPECT_TRUE(w.Enabled());
    ClickAt(w, TabCentre(w, 2 + 2));
    EXPECT_EQ(w.CurrentPage()->Ordinal(), 3);
}

}  // namespace
