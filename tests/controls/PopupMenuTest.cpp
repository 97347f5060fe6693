// The skinned popup menu and its style: the skin pictures and their missing-file message, the
// size of a laid-out menu, the frame composed from the pictures, the place it opens at the work
// area's edges, the hover highlight, the choice reported by text after the menu is hidden,
// renaming items, and the silent close when another window is activated.

#include <QFontMetricsF>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "ControlsFixture.h"
#include "PopupMenuFixture.h"
#include "platform/ui/ScreenMetrics.h"
#include "platform/ui/Timer.h"
#include "src/controls/clsPopupItem.h"
#include "src/controls/clsPopupMenu.h"
#include "src/controls/clsPopupStyle.h"
#include "src/controls/frmPopupMenu.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/controls/modUtilitiesText.h"
#include "src/imaging/ImgX.h"

namespace {

using popup_fixture::kBackground;
using popup_fixture::kCorner;
using popup_fixture::kEdge;
using popup_fixture::kHilight;

// The tests address these by position. Item() counts from 1 while the list counts from 0, so
// kEightItems[6], the widest text, is Item(7). The empty fourth entry becomes the separator.
// Changing the list changes the rows, the menu height and the item numbers used below.
const QStringList kEightItems = {QStringLiteral("Add Picture..."),
                                 QStringLiteral("Add Caption"),
                                 QStringLiteral("Add 5 Captions"),
                                 QString(),
                                 QStringLiteral("Select All Items"),
                                 QStringLiteral("Bring Captions To Top"),
                                 QStringLiteral("Bring All Items To Foreground"),
                                 QStringLiteral("Page Properties...")};

// Menus keep a pointer to their style, and their ItemClick writes into this fixture. Both work
// because the styles and the recorded choices are fixture members, which outlive the menus held as
// locals of a test body.
class PopupMenuTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        popup_fixture::WriteMenuPictures();
        // A fixed work area keeps the opening positions independent of the screen the tests run
        // on.
        SetWorkArea(QRect(0, 0, 1024, 738));
    }
    void TearDown() override {
        ui::ResetScreenMetrics();
        // Called for its effect: it reads the work area afresh after the reset, so the test's area
        // does not carry over into later tests.
        modUtilities::GetWorkArea();
        ControlsTest::TearDown();
    }

    static void SetWorkArea(const QRect& area) {
        ui::ScreenMetrics m;
        m.WorkArea = area;
        ui::SetScreenMetrics(m);
        // The order matters: GetWorkArea has to run after the new metrics are set, or the menus
        // would go on using the previous area.
        modUtilities::GetWorkArea();
    }

    // A menu built as its owners build it: parent, style, items, layout.
    std::unique_ptr<clsPopupMenu> Build(const QStringList& items, bool graphics = true) {
        // A style of its own: the use-graphics flag outlives the pictures.
        styles.push_back(std::make_unique<clsPopupStyle>());
        // The vector holds the styles by pointer, so this reference and the one given to the menu
        // stay valid when a later Build makes the vector grow.
        clsPopupStyle& style = *styles.back();
        popup_fixture::PageWindowStyle(style);
        // The pictures must be loaded before Layout, which composes the frame and cuts the
        // highlight strips from them.
        if (graphics) style.SetGraphics();
        auto menu = std::make_unique<clsPopupMenu>();
        menu->SetParent(nullptr);
        menu->SetStyle(&style);
        for (const QString& text : items) menu->AppendItem(text);
        menu->Layout();
        // After the layout the menu no longer needs the style's pictures. Releasing them here
        // makes the tests show that the frame and the strips are the menu's own.
        if (graphics) style.ClearGraphics();
        // The raw pointer is captured because the unique_ptr itself is moved out to the caller,
        // while the menu stays at the same address. Visibility is recorded during the callback,
        // since afterwards it could not be told whether the menu was hidden before or after the
        // report.
        menu->ItemClick = [this, m = menu.get()](const QString& text) {
            chosen.push_back(text);
            visibleAtClick.push_back(m->MyForm().isVisible());
        };
        return menu;
    }

    // Waits until the window is really exposed, because the mouse events that follow are sent to
    // its native window. A failed assertion leaves just this helper, not the calling test.
    static void Show(clsPopupMenu& menu, int x = 100, int y = 100) {
        menu.Popup(x, y);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu.MyForm()));
    }

    // The centre of item i's row, window pixels.
    static QPoint RowCentre(const clsPopupMenu& menu, int32_t i) {
        // Centred in height only; across, the point lies 4 pixels into the text area. For item 2
        // of the page style that is x = 16 + 4 = 20 and y = 27 + 14 / 2 = 34. The tests probe
        // pixels at x = 20 for the same reason.
        const clsPopupItem& item = menu.Item(i);
        return {menu.MyStyle()->LeftMargin() + 4, item.ImgTop() + menu.MyStyle()->ItemHeight() / 2};
    }
    static void MoveTo(clsPopupMenu& menu, QPoint at) {
        // The event goes to the native window and not to a chosen label, so Qt itself finds what
        // lies under the point, as with a real mouse.
        QTest::mouseMove(menu.MyForm().windowHandle(), at);
        QCoreApplication::processEvents();
    }
    static QColor Pixel(clsPopupMenu& menu, int x, int y) {
        // Reads the window's current drawing, highlight included. FormPicture(), in contrast, is
        // the composed frame it starts from.
        return QColor(menu.MyForm().Image().pixel(x, y));
    }

    std::vector<std::unique_ptr<clsPopupStyle>> styles;
    clsPopupStyle style;
    QStringList chosen;
    // Runs parallel to chosen: entry i tells whether the menu was still visible when choice i was
    // reported.
    std::vector<bool> visibleAtClick;
};

TEST_F(PopupMenuTest, StyleLoadsTenPicturesAndKeepsItsFlagAfterLettingThemGo) {
    clsPopupStyle s;
    EXPECT_FALSE(s.UseGraphics());
    EXPECT_EQ(s.ItemHeight(), 0);
    EXPECT_EQ(s.NormalBackColor(), 0);
    EXPECT_TRUE(s.ItemFont().Name().isEmpty());
    EXPECT_EQ(s.BackgroundImage(), nullptr);

    s.SetGraphics();
    EXPECT_TRUE(s.UseGraphics());
    // Corners, side edges and top and bottom edges each have their own size, so a picture loaded
    // into a slot of another kind is noticed.
    const std::pair<ImgX*, QSize> pictures[] = {
        {s.BackgroundImage(), {16, 16}}, {s.HilightImage(), {16, 16}},  {s.TopLeftImage(), {4, 4}},
        {s.TopRightImage(), {4, 4}},     {s.BottomLeftImage(), {4, 4}}, {s.BottomRightImage(), {4, 4}},
        {s.LeftImage(), {3, 8}},         {s.RightImage(), {3, 8}},      {s.TopImage(), {8, 2}},
        {s.BottomImage(), {8, 2}}};
    for (const auto& [picture, size] : pictures) {
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(QSize(picture->Width(), picture->Height()), size);
    }

    // Releases the images, so the pointers collected above must not be used from here on. The flag
    // stays on: it records how the menu is to be drawn, not whether pictures are in memory.
    s.ClearGraphics();
    EXPECT_TRUE(s.UseGraphics());
    EXPECT_EQ(s.BackgroundImage(), nullptr);
    EXPECT_EQ(s.BottomImage(), nullptr);
    EXPECT_EQ(s.HilightImage(), nullptr);
}

TEST_F(PopupMenuTest, MissingSkinPictureEndsTheProgramNamingItsPath) {
    const QString path = modUtilities::ProgramPicturePath(QStringLiteral("MnuTop.png"));
    // One of the ten files is enough to end the load; the assertion proves that it was there
    // before.
    ASSERT_TRUE(QFile::remove(path));
    clsPopupStyle s;
    EXPECT_TRUE(Ends([&] { s.SetGraphics(); }));
    // Asserted first, because the checks below index the list.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Error Message"));
    EXPECT_EQ(
        messages.Shown()[0].Text,
        QStringLiteral("The graphic file '") + path +
            QStringLiteral("' is required for this program to run, but it is not present. Re-install the "
                           "program to restore it."));
}

TEST_F(PopupMenuTest, LayoutSizesTheMenuFromTheWidestTextAndTheRows) {
    // The measurements must come out the same with and without skin pictures; only the labels'
    // opacity differs.
    for (const bool graphics : {true, false}) {
        auto menu = Build(kEightItems, graphics);
        QFont font(gdi::MapFaceName(QStringLiteral("Arial")));
        font.setPointSizeF(9);
        // The form is passed as paint device so that 9 points become the same number of pixels
        // here as in the menu.
        const QFontMetricsF metrics(font, &menu->MyForm());
        // The menu's width is a whole number, so the fractional text width is rounded to the
        // nearest one; cutting it off could make this one pixel too small.
        const int widest = int(std::nearbyint(metrics.horizontalAdvance(kEightItems[6])));
        // Top margin 13, eight rows of 14 and bottom margin 17: 13 + 112 + 17 = 142. The separator
        // takes a full row like any other item.
        EXPECT_EQ(menu->MenuHeight(), 142) << graphics;
        // The 32 is the left and right margin, 16 each.
        EXPECT_EQ(menu->MenuWidth(), widest + 32) << graphics;
        EXPECT_EQ(menu->MyForm().size(), QSize(widest + 32, 142)) << graphics;
        EXPECT_EQ(menu->ItemCount(), 8);
        for (int i = 1; i <= 8; ++i) {
            const controls::PopupItemLabel* label = menu->Item(i).MyLabel();
            ASSERT_NE(label, nullptr);
            // All labels share the width of the widest text. Item 3, for example, starts at y = 13
            // + 14 * 2 = 41.
            EXPECT_EQ(label->geometry(), QRect(16, 13 + 14 * (i - 1), widest, 14)) << i;
            // The menu has not been shown, so isVisible() would be false for every label;
            // isVisibleTo tells whether this one would appear along with the form.
            EXPECT_EQ(label->isVisibleTo(&menu->MyForm()), i != 4) << "item " << i << " separator hidden";
            // With a skin the labels must let the background and the highlight strip show through;
            // without one they paint their own background.
            EXPECT_EQ(label->Opaque(), !graphics);
        }
    }
}

TEST_F(PopupMenuTest, ItemSpaceSeparatesTheRows) {
    popup_fixture::PageWindowStyle(style);
    // Set after PageWindowStyle, which puts the item space back to 0.
    style.LetItemSpace(3);
    clsPopupMenu menu;
    menu.SetParent(nullptr);
    menu.SetStyle(&style);
    for (const char* t : {"One", "Two", "Three"}) menu.AppendItem(QLatin1String(t));
    menu.Layout();
    // The space lies between rows only, so three rows have two gaps: 13 + 42 + 6 + 17 = 78.
    EXPECT_EQ(menu.MenuHeight(), 13 + 3 * 14 + 2 * 3 + 17);
    // Two rows with their gaps lie above the third: 13 + 2 * 17 = 47.
    EXPECT_EQ(menu.Item(3).MyLabel()->y(), 13 + 2 * (14 + 3));
}

TEST_F(PopupMenuTest, SkinnedFrameIsComposedFromTheTenPictures) {
    auto menu = Build(kEightItems);
    const int W = menu->MenuWidth(), H = menu->MenuHeight();
    // The window's picture is the composed frame; the drawing starts from it.
    EXPECT_EQ(menu->MyForm().FormPicture().size(), QSize(W, H));
    // Probes are placed on both sides of the borders. The top edge is 2 high, so y = 1 must still
    // show the edge and y = 2 the background; the side edges are 3 wide, so the change comes
    // between x = 2 and x = 3. A picture scaled in the wrong direction would shift these borders.
    struct Probe {
        int x, y;
        QColor expected;
        const char* what;
    } probes[] = {
        {0, 0, kCorner, "top-left corner"},
        {3, 3, kCorner, "top-left corner, own size"},
        {W - 1, 0, kCorner, "top-right corner"},
        {W - 4, H - 4, kCorner, "bottom-right corner"},
        {0, H - 1, kCorner, "bottom-left corner"},
        {W / 2, 0, kEdge, "top edge stretched"},
        {W / 2, 1, kEdge, "top edge, its own height"},
        {W / 2, 2, kBackground, "below the top edge"},
        {W / 2, H - 2, kEdge, "bottom edge"},
        {0, H / 2, kEdge, "left edge stretched"},
        {2, H / 2, kEdge, "left edge, its own width"},
        {3, H / 2, kBackground, "right of the left edge"},
        {W - 3, H / 2, kEdge, "right edge"},
        {W - 4, H / 2, kBackground, "left of the right edge"},
        {W / 2, H / 2, kBackground, "background under the items"},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(fixture::Near(menu->MyForm().FormPicture().pixel(p.x, p.y), p.expected)) << p.what;

    // Each strip spans the inner width between the side edges, one row high, cut from the
    // highlight tiles.
    for (int i = 1; i <= 8; ++i) {
        const clsPopupItem& item = menu->Item(i);
        // The strip starts after the left edge, 3 wide, and is W - 6 wide to leave out both edges.
        EXPECT_EQ(QRect(item.ImgLeft(), item.ImgTop(), item.ImgWidth(), item.ImgHeight()),
                  QRect(3, 13 + 14 * (i - 1), W - 6, 14))
            << i;
        // Build has already released the style's pictures, so each item must hold a strip of its
        // own.
        EXPECT_TRUE(item.HasHighlightStrip()) << i;
    }
}

TEST_F(PopupMenuTest, PopupOpensAtThePointInsideTheWorkAreasRightAndBottomEdges) {
    auto menu = Build(kEightItems);
    const int W = menu->MenuWidth(), H = menu->MenuHeight();
    // Changed after the layout, which shows that Popup goes by the area in force when it opens.
    SetWorkArea(QRect(0, 0, 700, 600));
    // The two directions differ. A menu that is too low is pushed up until its bottom touches the
    // edge; one that is too far right opens to the left of the point, at x - W. At (690, 590) both
    // apply, giving (690 - W, 600 - H). A menu that ends exactly on the edge stays where it is.
    struct Case {
        int x, y;
        QPoint expected;
        const char* what;
    } cases[] = {
        {100, 100, {100, 100}, "room on both sides"},
        {700 - W, 600 - H, {700 - W, 600 - H}, "fits exactly: not moved"},
        {100, 600 - H + 1, {100, 600 - H}, "one pixel low: bottom on the edge"},
        {700 - W + 1, 100, {700 - W + 1 - W, 100}, "one pixel right: opens to the left"},
        {690, 590, {690 - W, 600 - H}, "bottom-right corner"},
        {-30, -20, {-30, -20}, "no test at the left and top"},
    };
    for (const Case& c : cases) {
        menu->Popup(c.x, c.y);
        EXPECT_EQ(menu->MyForm().pos(), c.expected) << c.what;
        EXPECT_TRUE(menu->MyForm().isVisible());
        EXPECT_TRUE(menu->MyForm().TimerChkFocus().Enabled());
        // Hidden again, so that the next case tests a fresh opening.
        menu->MyForm().hide();
    }
}

TEST_F(PopupMenuTest, HoverHighlightsTheItemUnderTheMouseWithItsStrip) {
    auto menu = Build(kEightItems);
    Show(*menu);
    frmPopupMenu& form = menu->MyForm();
    const QPoint row2 = RowCentre(*menu, 2);

    MoveTo(*menu, row2);
    // Asserted, because all the pixel checks below assume that item 2 is lit.
    ASSERT_EQ(menu->SelectedItem(), &menu->Item(2));
    EXPECT_TRUE(menu->Item(2).Highlighted());
    EXPECT_EQ(menu->Item(2).MyLabel()->ForeColor(), QColor(255, 255, 255));
    // The strip runs from the left edge's width to the right edge, over the row only.
    const int top2 = menu->Item(2).ImgTop();
    EXPECT_TRUE(fixture::Near(form.Image().pixel(3, top2), kHilight));
    // The far corner of the strip: W - 4 is the last column before the right edge, and top2 + 13
    // the last line of a row 14 high.
    EXPECT_TRUE(fixture::Near(form.Image().pixel(menu->MenuWidth() - 4, top2 + 13), kHilight));
    EXPECT_TRUE(fixture::Near(form.Image().pixel(2, top2), kEdge));
    EXPECT_TRUE(fixture::Near(form.Image().pixel(20, top2 - 1), kBackground));
    EXPECT_TRUE(fixture::Near(form.Image().pixel(20, top2 + 14), kBackground));

    // Moving within the item does not redraw.
    const int32_t redraws = form.RedrawCount();
    // From (20, 34) to (30, 36), still inside item 2, whose row runs from y = 27 to 40.
    MoveTo(*menu, row2 + QPoint(10, 2));
    EXPECT_EQ(form.RedrawCount(), redraws);

    // Straight to the next item: the first goes back to normal, the second lights up.
    MoveTo(*menu, RowCentre(*menu, 3));
    EXPECT_FALSE(menu->Item(2).Highlighted());
    EXPECT_EQ(menu->Item(2).MyLabel()->ForeColor(), QColor(0, 0, 0));
    EXPECT_TRUE(menu->Item(3).Highlighted());
    // The old row must have been painted over with the background, not merely have lost its flag.
    EXPECT_TRUE(fixture::Near(form.Image().pixel(20, top2 + 7), kBackground));
    EXPECT_TRUE(fixture::Near(form.Image().pixel(20, menu->Item(3).ImgTop() + 7), kHilight));

    // A separator row is no item: the mouse over it clears the highlight, like the margins.
    MoveTo(*menu, RowCentre(*menu, 4));
    EXPECT_EQ(menu->SelectedItem(), nullptr);
    EXPECT_TRUE(fixture::Near(form.Image().pixel(20, menu->Item(3).ImgTop() + 7), kBackground));
    MoveTo(*menu, RowCentre(*menu, 5));
    EXPECT_TRUE(menu->Item(5).Highlighted());
    // y = 5 lies below the 2 pixel top edge and above the first row at 13, so it is in the margin.
    MoveTo(*menu, QPoint(menu->MenuWidth() / 2, 5));
    EXPECT_EQ(menu->SelectedItem(), nullptr);
    EXPECT_FALSE(menu->Item(5).Highlighted());

    // A new showing starts without the highlight left from the last one.
    MoveTo(*menu, RowCentre(*menu, 6));
    // Hidden while item 6 is still highlighted, so the next showing has something to clear.
    form.hide();
    Show(*menu);
    EXPECT_EQ(menu->SelectedItem(), nullptr);
    EXPECT_FALSE(menu->Item(6).Highlighted());
}

TEST_F(PopupMenuTest, PlainMenuHighlightsWithTheLabelsOwnColours) {
    auto menu = Build(kEightItems, false);
    Show(*menu);
    EXPECT_FALSE(menu->Item(1).HasHighlightStrip());
    EXPECT_EQ(menu->Item(1).MyLabel()->BackColor(), QColor(200, 200, 255));
    MoveTo(*menu, RowCentre(*menu, 1));
    EXPECT_EQ(menu->Item(1).MyLabel()->BackColor(), QColor(0, 0, 128));
    EXPECT_EQ(menu->Item(1).MyLabel()->ForeColor(), QColor(255, 255, 255));
    // grab() is used because without a skin the highlight is painted by the label, a child widget,
    // which a picture of the whole window includes.
    const QImage shown = menu->MyForm().grab().toImage();
    // The probe sits near the right end of the first label. The label is as wide as the widest
    // text but its own text is shorter, so no letter covers the point; y = 14 is the second line
    // of the row starting at 13.
    EXPECT_TRUE(
        fixture::Near(shown.pixel(menu->Item(1).MyLabel()->geometry().right() - 1, 14), QColor(0, 0, 128)));
    EXPECT_TRUE(fixture::Near(shown.pixel(5, 5), QColor(200, 200, 255)));
}

TEST_F(PopupMenuTest, ClickReportsTheItemsTextOnceTheMenuIsHidden) {
    auto menu = Build(kEightItems);
    Show(*menu);
    frmPopupMenu& form = menu->MyForm();
    // A click on a separator or a margin chooses nothing.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, RowCentre(*menu, 4));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(form.isVisible());

    MoveTo(*menu, RowCentre(*menu, 7));
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, RowCentre(*menu, 7));
    // Asserted, because the next line reads the first entry of the parallel list.
    ASSERT_EQ(chosen, QStringList{QStringLiteral("Bring All Items To Foreground")});
    // The menu is hidden before the choice is reported, so the owner's handler runs with it
    // already off the screen.
    EXPECT_FALSE(visibleAtClick[0]);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.TimerChkFocus().Enabled());
    // The item stays selected until the next showing.
    EXPECT_EQ(menu->SelectedItem(), &menu->Item(7));
}

TEST_F(PopupMenuTest, ChangeItemTextRenamesTheFirstExactMatchOnly) {
    auto menu = Build({QStringLiteral("Delete (3333)"), QStringLiteral("Same"), QStringLiteral("Same"),
                       QStringLiteral("Put Caption In Background   ")});
    const int width = menu->MenuWidth();
    // This call and the next must change nothing: the first differs in the case of one letter, the
    // second has one trailing space where the item has three. Text is compared exactly, without
    // trimming.
    menu->ChangeItemText(QStringLiteral("delete (3333)"), QStringLiteral("x"));
    menu->ChangeItemText(QStringLiteral("Put Caption In Background "), QStringLiteral("x"));
    EXPECT_EQ(menu->Item(1).Text(), QStringLiteral("Delete (3333)"));
    EXPECT_EQ(menu->Item(4).Text(), QStringLiteral("Put Caption In Background   "));

    menu->ChangeItemText(QStringLiteral("Same"), QStringLiteral("Changed"));
    EXPECT_EQ(menu->Item(2).Text(), QStringLiteral("Changed"));
    EXPECT_EQ(menu->Item(2).MyLabel()->Caption(), QStringLiteral("Changed"));
    EXPECT_EQ(menu->Item(3).Text(), QStringLiteral("Same"));
    // Renaming does not measure again, so a longer text would not widen the menu until Layout is
    // called.
    EXPECT_EQ(menu->MenuWidth(), width) << "no new layout";

    Show(*menu);
    QTest::mouseClick(menu->MyForm().windowHandle(), Qt::LeftButton, {}, RowCentre(*menu, 2));
    // The report carries the new text, so an owner that tells its items apart by text has to
    // expect the name it last set.
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Changed")});
}

TEST_F(PopupMenuTest, AnotherWindowActivatedHidesTheMenuWithoutAChoice) {
    QWidget other;
    other.setGeometry(400, 400, 100, 100);
    other.show();
    other.activateWindow();
    // There must be another active window first, so that the menu takes the activation from it and
    // can lose it again below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

    auto menu = Build(kEightItems);
    Show(*menu);
    frmPopupMenu& form = menu->MyForm();
    // CheckFocus is called directly below, so the menu has to be the active window by then, or it
    // could be hidden at once.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The menu in front stays open over the ticks.
    for (int i = 0; i < 3; ++i) menu->CheckFocus();
    EXPECT_TRUE(form.isVisible());
    // An item is highlighted on purpose: closing by loss of focus must not report it, and the next
    // showing must not start with it.
    MoveTo(*menu, RowCentre(*menu, 2));

    other.activateWindow();
    // The hiding comes from the focus timer and not from the activation itself, so the test polls
    // for up to two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.isVisible(); }, 2000));
    EXPECT_FALSE(form.TimerChkFocus().Enabled());
    EXPECT_TRUE(chosen.isEmpty());

    // It opens again as often as asked.
    Show(*menu);
    EXPECT_EQ(menu->SelectedItem(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // Shows that a silent close leaves the menu fully usable: the same object opens again and
    // reports a choice.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, RowCentre(*menu, 1));
    EXPECT_EQ(chosen, QStringList{QStringLiteral("Add Picture...")});
}

}  // namespace
