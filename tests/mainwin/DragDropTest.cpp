// Element drag and drop on the main window: a dragged element moves by whole printer twips at
// the canvas's scale, only the pressed one; a drop on a page-number tab moves the selection to
// that page within the picture limit; the tool window turns to the dropped element's panel;
// files dropped from a file manager are taken only when they are local files, and not while an
// operation holds the windows.

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <map>

#include "PageMouseFixture.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/frmProgress.h"
#include "src/document/PageHost.h"
#include "src/mainwin/DragMarks.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using DragDropTest = PageMouseTest;

struct Offset {
    int dx, dy;
};

TEST_F(DragDropTest, ADragMovesThePressedElementByWholeTwipsAtTheCanvasScale) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    const double px = w.CurrentSize()->ScrPixPerPrnTwipX(), py = w.CurrentSize()->ScrPixPerPrnTwipY();
    clsPageElement& picture = ByZ(w, 3);
    const int32_t id = picture.ID();
    picture.ImageClip()->LetRenderLeft(1200.4);
    picture.ImageClip()->LetRenderTop(5000.3);
    w.RenderPage();
    for (const Offset o : {Offset{15, 0}, Offset{-7, 4}, Offset{0, 9}, Offset{3, -5}}) {
        const double left = picture.PELeft(), top = picture.PETop();
        const QPoint from = OnClicker(w, picture.ClickerIndex());
        Drag(w, from, from + QPoint(o.dx, o.dy));
        EXPECT_EQ(picture.PELeft(), std::nearbyint(left + o.dx / px)) << o.dx << "," << o.dy;
        EXPECT_EQ(picture.PETop(), std::nearbyint(top + o.dy / py)) << o.dx << "," << o.dy;
        EXPECT_EQ(w.DropPix() - w.ClickerPix(), QPoint(o.dx, o.dy));
    }
    // Written through.
    clsPage stored;
    stored.Load(Page(w).ID());
    EXPECT_EQ(stored.PageElementByID(id)->PELeft(), picture.PELeft());
    EXPECT_EQ(stored.PageElementByID(id)->PETop(), picture.PETop());
}

TEST_F(DragDropTest, OnlyThePressedElementMovesAndTheOutlineFollowsThePointer) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    w.PageSelectAll();
    std::map<int32_t, QPointF> before;
    for (int32_t z = 1; z <= 5; ++z) before[ByZ(w, z).ID()] = {ByZ(w, z).PELeft(), ByZ(w, z).PETop()};
    clsPageElement& caption = ByZ(w, 4);
    // Ctrl takes the caption out of the selection, and a second Ctrl press puts it back and drags.
    Click(w, OnClicker(w, caption.ClickerIndex()), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(caption.IsSelected());
    const QPoint from = OnClicker(w, caption.ClickerIndex());
    Press(w, from, Qt::LeftButton, Qt::ControlModifier);
    MoveHeld(w, from + QPoint(10, 12));
    const auto outlines = w.findChildren<QWidget*>(QStringLiteral("DragOutline"));
    ASSERT_EQ(outlines.size(), 1);
    const mainwin::ClickerLabel* label = w.lblClicker(caption.ClickerIndex());
    EXPECT_TRUE(outlines[0]->isVisible());
    EXPECT_EQ(outlines[0]->geometry(), QRect(label->mapTo(&w, QPoint(0, 0)) + QPoint(10, 12), label->size()));
    Release(w, from + QPoint(10, 12), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(outlines[0]->isVisible());

    EXPECT_EQ(SelectedIDs(w).size(), 5u);
    for (int32_t z = 1; z <= 5; ++z) {
        const clsPageElement& e = ByZ(w, z);
        const QPointF now(e.PELeft(), e.PETop());
        if (&e == &caption)
            EXPECT_NE(now, before[e.ID()]);
        else
            EXPECT_EQ(now, before[e.ID()]) << "z " << z;
    }
}

TEST_F(DragDropTest, ADropOutsideTheCanvasMovesNothing) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    clsPageElement& picture = ByZ(w, 1);
    const QPointF at(picture.PELeft(), picture.PETop());
    // The title bar and beyond the window take the drop and do nothing.
    for (const QPoint to : {QPoint(40, 7), QPoint(w.width() + 50, 100)}) {
        const int32_t passes = drawing.Passes();
        Drag(w, OnClicker(w, picture.ClickerIndex()), to);
        EXPECT_EQ(QPointF(picture.PELeft(), picture.PETop()), at);
        EXPECT_EQ(drawing.Passes(), passes);
        EXPECT_EQ(w.DraggedClicker(), 0);
    }
}

TEST_F(DragDropTest, ADropOnAPageTabMovesTheSelectionToThatPage) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    const std::vector<int32_t> pages = PageIDs(mainwin_fixture::Fixture().AlbumID);
    std::vector<int32_t> page1 = StoredElementIDs(pages[0]);
    const std::vector<int32_t> page2 = StoredElementIDs(pages[1]);
    const int32_t a = page1[0], d = page1[3];
    int panelsCleared = 0;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onClearImageClip = [&] { ++panelsCleared; };

    // A alone, then D added by Ctrl and dragged onto the tab of page 2.
    Click(w, OnClicker(w, Page(w).PageElementByID(a)->ClickerIndex()));
    const QPoint from = OnClicker(w, Page(w).PageElementByID(d)->ClickerIndex());
    Press(w, from, Qt::LeftButton, Qt::ControlModifier);
    MoveHeld(w, (from + TabCentre(w, 3)) / 2);
    MoveHeld(w, TabCentre(w, 3));
    panelsCleared = 0;
    Release(w, TabCentre(w, 3), Qt::LeftButton, Qt::ControlModifier);

    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(Page(w).Ordinal(), 1);  // the page shown stays
    EXPECT_FALSE(Control<mainwin::DropLine>(w, "LineDrop").isVisible());
    EXPECT_EQ(Control<mainwin::DropLine>(w, "LineDrop").To(),
              QPointF(TabCentre(w, 3).x() - Control<mainwin::PageTabStrip>(w, "SSPage").x(), 0));
    // Emptied before the elements leave the page, and once more after the drop.
    EXPECT_EQ(panelsCleared, 2);
    EXPECT_EQ(w.SizerIndex(), -1);
    EXPECT_EQ(StoredElementIDs(pages[0]), (std::vector<int32_t>{page1[1], page1[2], page1[4]}));
    std::vector<int32_t> expected2 = page2;
    expected2.push_back(a);
    expected2.push_back(d);
    EXPECT_EQ(StoredElementIDs(pages[1]), expected2);
    // The album's page object holds them too, and shows them when it is shown.
    w.SetPagePlus(2);
    EXPECT_EQ(Page(w).PageElementCount(), 6);
    EXPECT_EQ(Page(w).PageElementByZOrder(6)->ID(), d);
    EXPECT_GE(Page(w).PageElementByZOrder(6)->ClickerIndex(), 1);
}

TEST_F(DragDropTest, TheTabOfThePageShownAndTheArrowTabsMoveNothing) {
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    const int32_t pageID = Page(w).ID();
    const std::vector<int32_t> stored = StoredElementIDs(pageID);
    const int32_t clicker = ByZ(w, 2).ClickerIndex();
    const int32_t n = Control<mainwin::PageTabStrip>(w, "SSPage").Tabs();
    for (int32_t tab : {0, 1, n - 2, n - 1}) {
        Drag(w, OnClicker(w, clicker), TabCentre(w, tab));
        EXPECT_TRUE(messages.Shown().empty()) << tab;
    }
    Drag(w, OnClicker(w, clicker), TabCentre(w, 2));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("You can't move things to the Page they are already on."));
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(Page(w).PageElementCount(), 5);
    std::vector<int32_t> now = StoredElementIDs(pageID);
    std::sort(now.begin(), now.end());
    std::vector<int32_t> was = stored;
    std::sort(was.begin(), was.end());
    EXPECT_EQ(now, was);
}

TEST_F(DragDropTest, TheTargetsPictureLimitHoldsBackPicturesButNotCaptions) {
    // Page 2 of the fixture holds three pictures and a caption: 28 more pictures make it 31.
    const std::vector<int32_t> pages = PageIDs(mainwin_fixture::Fixture().AlbumID);
    AddPictureRows(pages[1], 5, 28);
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    ASSERT_EQ(Album().PageByOrdinal(2)->CountPictures(), 31);
    // Page 1: pictures A, B, C below captions D and E.
    const std::vector<int32_t> page1 = StoredElementIDs(pages[0]);
    const std::vector<int32_t> page2 = StoredElementIDs(pages[1]);

    // Everything selected; Ctrl takes the top caption out and a second Ctrl press puts it back
    // and drags it onto the tab of page 2.
    w.PageSelectAll();
    const QPoint from = OnClicker(w, ByZ(w, 5).ClickerIndex());
    Click(w, from, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(Page(w).CountSelected(), 4);
    Press(w, from, Qt::LeftButton, Qt::ControlModifier);
    MoveHeld(w, TabCentre(w, 3));
    Release(w, TabCentre(w, 3), Qt::LeftButton, Qt::ControlModifier);

    // The lowest picture fits (32), the other two do not; the captions always move.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("There is a limit of 32 Pictures per page. Page 2 has reached that limit. "
                             "As a result, 2 Pictures were not moved to that page."));
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(Album().PageByOrdinal(2)->CountPictures(), 32);
    EXPECT_EQ(StoredElementIDs(pages[0]), (std::vector<int32_t>{page1[1], page1[2]}));
    EXPECT_EQ(Page(w).CountSelected(), 2);  // the pictures held back stay selected
    std::vector<int32_t> expected2 = page2;
    for (int32_t i : {0, 3, 4}) expected2.push_back(page1[size_t(i)]);
    EXPECT_EQ(StoredElementIDs(pages[1]), expected2);
}

TEST_F(DragDropTest, MoveSelectedToPageClampsTheOrdinalAndExplainsWhatItCannotDo) {
    mainwin::frmMain& w = Load();
    const int32_t album = MakeAlbum(QStringLiteral("Three pages"), 3);
    const std::vector<int32_t> pages = PageIDs(album);
    AddPictureRows(pages[1], 1, 2);
    w.SwitchToAlbum(album);
    w.SetPagePlus(2);
    struct Row {
        int32_t ordinal;
        QString message;
        int32_t movedTo;  // 0: nothing moves
    };
    const QString none = QStringLiteral("There were no Selected Page Elements to move.");
    const QString same = QStringLiteral("You can't move things to the Page they are already on.");
    for (const Row& r : {Row{2, same, 0}, Row{5, none, 0}, Row{0, QString(), 1}, Row{99, QString(), 3}}) {
        w.SetPagePlus(2);
        messages.Clear();
        if (r.message != none) w.PageSelectAll();
        const int32_t before = Page(w).PageElementCount();
        w.MoveSelectedToPage(r.ordinal);
        if (r.message.isEmpty()) {
            EXPECT_TRUE(messages.Shown().empty()) << r.ordinal;
            EXPECT_EQ(Page(w).PageElementCount(), 0);
            EXPECT_EQ(StoredElementIDs(pages[size_t(r.movedTo - 1)]).size(), size_t(before)) << r.ordinal;
            // Back to page 2 for the next row.
            w.SetPagePlus(r.movedTo);
            w.PageSelectAll();
            w.MoveSelectedToPage(2);
        } else {
            ASSERT_EQ(messages.Shown().size(), 1u) << r.ordinal;
            EXPECT_EQ(messages.Shown()[0].Text, r.message);
            EXPECT_EQ(Page(w).PageElementCount(), before);
        }
    }
}

// The picture panel reads the clip it is bound to when it is emptied: elements that leave the
// page must be let go of while they are still on it.
TEST_F(DragDropTest, MovingElementsAwayEmptiesThePanelsFirst) {
    mainwin::frmMain& w = Load();
    const int32_t album = MakeAlbum(QStringLiteral("Two pages"), 2);
    AddPictureRows(PageIDs(album)[0], 1, 1);
    w.SwitchToAlbum(album);
    w.SetPagePlus(1);
    ASSERT_EQ(Page(w).PageElementCount(), 1);
    int32_t onPageWhenLetGo = -1;
    {
        mainwin_fixture::ToolPanelsDouble panels;
        panels.onClearImageClip = [&] {
            if (onPageWhenLetGo < 0) onPageWhenLetGo = Page(w).PageElementCount();
        };
        w.PageSelectAll();
        w.MoveSelectedToPage(2);
    }
    EXPECT_EQ(Page(w).PageElementCount(), 0);
    EXPECT_EQ(onPageWhenLetGo, 1);
}

TEST_F(DragDropTest, DeclinedConfirmationMovesNothing) {
    QImage dialog(220, 160, QImage::Format_RGB32);
    dialog.fill(QColor(0, 0, 128));
    ASSERT_TRUE(dialog.save(buttons::GraphicsFolder() + QStringLiteral("/Dialog220x160.jpg"), "JPG"));
    Settings::UniqueInfo->LetConfirmElMove(true);
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    const std::vector<int32_t> page1 = StoredElementIDs(Page(w).ID());
    QString asked;
    // Answers the confirmation once it is up.
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* d = dynamic_cast<controls::frmConfirm*>(QApplication::activeModalWidget());
        if (!d) return;
        answer.stop();
        asked = Control<QLabel>(d, "lblPrompt1").text() + QLatin1Char('|') +
                Control<QLabel>(d, "lblPrompt2").text();
        d->pbutCancel_Click();
    });
    answer.start();
    Drag(w, OnClicker(w, ByZ(w, 1).ClickerIndex()), TabCentre(w, 4));
    answer.stop();
    EXPECT_TRUE(asked.contains(QStringLiteral("to page 3?"))) << asked.toStdString();
    EXPECT_EQ(Page(w).PageElementCount(), 5);
    EXPECT_EQ(StoredElementIDs(Page(w).ID()).size(), page1.size());
}

// The tool window's tab after a drop, with the automatic tab switch on.
TEST_F(DragDropTest, ADropTurnsTheToolWindowToTheElementsPanelUnlessAlignOrEffectsAreShown) {
    Settings::UniqueInfo->LetAutoTab(true);
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    std::vector<QString> turned;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onToTab = [&](const QString& tab, bool bringToTop) {
        turned.push_back(bringToTop ? tab + "!" : tab);
    };
    struct Row {
        QString shown;
        bool caption;
        QString turnedTo;
    };
    for (const Row& r : {Row{"Album", false, "Picture"}, Row{"FX", false, ""}, Row{"FX", true, "Caption"},
                         Row{"Align", false, ""}, Row{"Align", true, ""}, Row{"Picture", true, "Caption"}}) {
        panels.currentTab = r.shown;
        turned.clear();
        clsPageElement* e = nullptr;
        for (int32_t z = 1; z <= 5 && !e; ++z)
            if (ByZ(w, z).IsCaption() == r.caption) e = &ByZ(w, z);
        Click(w, OnClicker(w, e->ClickerIndex()));
        EXPECT_EQ(turned, r.turnedTo.isEmpty() ? std::vector<QString>{} : std::vector<QString>{r.turnedTo})
            << r.shown.toStdString() << (r.caption ? " caption" : " picture");
    }
}

class FileDropTest : public PageMouseTest {
protected:
    // Sends a drag entering and a drop of the URLs onto the control at its point p; whether each
    // was accepted.
    static std::pair<bool, bool> DropUrls(QWidget* target, QPoint p, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return {enter.isAccepted(), drop.isAccepted()};
    }
};

TEST_F(FileDropTest, OnlyLocalFilesAreTakenFromADrop) {
    Settings::UniqueInfo->LetAutoTab(true);
    // A dropped picture starts two inches wide, as the program's start-up sets it.
    UseFixedFirstPictureWidth();
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    int turned = 0;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onToTab = [&](const QString& tab, bool bringToTop) {
        EXPECT_EQ(tab, QStringLiteral("Picture"));
        EXPECT_FALSE(bringToTop);
        ++turned;
    };
    const QUrl local =
        QUrl::fromLocalFile(mainwin_fixture::Fixture().PictureFolder + QStringLiteral("/harbour.png"));
    const QUrl web(QStringLiteral("https://example.com/harbour.png"));
    const QUrl ftp(QStringLiteral("ftp://example.com/a.jpg"));
    struct Row {
        QList<QUrl> urls;
        bool taken;
    };
    QWidget* clicker = w.lblClicker(ByZ(w, 1).ClickerIndex());
    // Each drop that is taken adds its one local picture to the page.
    int32_t elements = Page(w).PageElementCount();
    for (QWidget* target : {static_cast<QWidget*>(&Control<ui::PictureBox>(w, "picCanvas")), clicker})
        for (const Row& r : {Row{{local}, true}, Row{{web, local}, true}, Row{{web}, false},
                             Row{{ftp, web}, false}, Row{{}, false}}) {
            turned = 0;
            const auto [entered, dropped] = DropUrls(target, QPoint(5, 5), r.urls);
            EXPECT_EQ(entered, r.taken);
            EXPECT_EQ(dropped, r.taken);
            EXPECT_EQ(turned, r.taken ? 1 : 0);
            if (r.taken) ++elements;
            EXPECT_EQ(Page(w).PageElementCount(), elements);
        }
}

// A drag from a file manager that entered the page before an operation began and is dropped while
// the operation holds the windows: the drop is held like any other input and adds nothing, then
// or later; the same file dragged and dropped again once the operation has ended is taken.
TEST_F(FileDropTest, AFileDroppedWhileAnOperationHoldsTheWindowsAddsNothing) {
    UseFixedFirstPictureWidth();
    mainwin::frmMain& w = Load();
    w.SetPagePlus(1);
    mainwin_fixture::ToolPanelsDouble panels;
    const int32_t pageID = Page(w).ID();
    const int32_t elements = Page(w).PageElementCount();
    const std::vector<int32_t> stored = StoredElementIDs(pageID);
    QMimeData data;
    data.setUrls(
        {QUrl::fromLocalFile(mainwin_fixture::Fixture().PictureFolder + QStringLiteral("/harbour.png"))});
    auto& canvas = Control<ui::PictureBox>(w, "picCanvas");
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &enter);
    ASSERT_TRUE(enter.isAccepted());

    controls::frmProgress& box = controls::ProgressWindow();
    box.StartOperation();
    QDropEvent held(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &held);
    EXPECT_FALSE(held.isAccepted());
    EXPECT_EQ(Page(w).PageElementCount(), elements);
    box.EndOperation();
    EXPECT_EQ(Page(w).PageElementCount(), elements);
    EXPECT_EQ(StoredElementIDs(pageID), stored);

    QDragEnterEvent again(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &again);
    QDropEvent taken(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &taken);
    EXPECT_TRUE(taken.isAccepted());
    EXPECT_EQ(Page(w).PageElementCount(), elements + 1);
    EXPECT_EQ(StoredElementIDs(pageID).size(), stored.size() + 1);
}

}  // namespace
