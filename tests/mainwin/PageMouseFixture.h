#pragma once
// The mouse on the main window's page, for the selection, drag and sizer tests: presses, held
// moves and releases sent through the top-level window (so a press holds the pointer until its
// release), points where a clicker lies uncovered, and an album whose pages are filled with
// picture rows made in the database.

#include <QApplication>
#include <QMouseEvent>
#include <vector>

#include "MainWindowFixture.h"
#include "src/db/tblCaption.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/document/PageHost.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/clsTYSizer.h"
#include "support/FindControl.h"

using testsupport::Control;

class PageMouseTest : public MainWindowTest {
protected:
    void TearDown() override {
        Settings::UniqueInfo->LetAutoTab(false);
        Settings::UniqueInfo->LetConfirmElMove(false);
        Settings::UniqueInfo->LetSelectAnim(false);
        MainWindowTest::TearDown();
    }

    static QWindow* Win(mainwin::frmMain& w) { return w.windowHandle(); }

    // A point of the window where the clicker is the control under the pointer.
    static QPoint OnClicker(mainwin::frmMain& w, int32_t index) {
        const mainwin::ClickerLabel* label = w.lblClicker(index);
        const QRect r = label->rect();
        for (int y = r.height() / 2; y < r.height(); y += 3)
            for (int x = r.width() / 2; x < r.width(); x += 3) {
                const QPoint at = label->mapTo(&w, QPoint(x, y));
                if (w.childAt(at) == label) return at;
            }
        ADD_FAILURE() << "clicker " << index << " is covered everywhere";
        return {};
    }
    // The point of the window at canvas pixel p.
    static QPoint OnCanvas(mainwin::frmMain& w, QPoint p) {
        return Control<ui::PictureBox>(w, "picCanvas").mapTo(&w, p);
    }

    static void Press(mainwin::frmMain& w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
                      Qt::KeyboardModifiers m = {}) {
        QTest::mousePress(Win(w), b, m, at);
    }
    static void Release(mainwin::frmMain& w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
                        Qt::KeyboardModifiers m = {}) {
        QTest::mouseRelease(Win(w), b, m, at);
    }
    static void Click(mainwin::frmMain& w, QPoint at, Qt::MouseButton b = Qt::LeftButton,
                      Qt::KeyboardModifiers m = {}) {
        Press(w, at, b, m);
        Release(w, at, b, m);
    }
    // A move with the left button held.
    static void MoveHeld(mainwin::frmMain& w, QPoint at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), Win(w)->mapToGlobal(QPointF(at)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Win(w), &e);
    }
    static void Drag(mainwin::frmMain& w, QPoint from, QPoint to) {
        Press(w, from);
        MoveHeld(w, (from + to) / 2);
        MoveHeld(w, to);
        Release(w, to);
    }

    static clsPage& Page(mainwin::frmMain& w) { return *w.CurrentPage(); }
    static clsPageElement& ByZ(mainwin::frmMain& w, int32_t z) { return *Page(w).PageElementByZOrder(z); }
    // The IDs of the selected elements, bottom first.
    static std::vector<int32_t> SelectedIDs(mainwin::frmMain& w) {
        std::vector<int32_t> ids;
        Page(w).SelectedIDArray(ids);
        ids.erase(ids.begin());
        return ids;
    }
    // The element IDs of a page as stored, in z-order.
    static std::vector<int32_t> StoredElementIDs(int32_t pageID) {
        clsPage stored;
        stored.Load(pageID);
        std::vector<int32_t> ids;
        for (int32_t z = 1; z <= stored.PageElementCount(); ++z)
            ids.push_back(stored.PageElementByZOrder(z)->ID());
        return ids;
    }

    // Picture rows (the fixture's harbour picture, 320 x 240) on a page, from z-order `firstZ` up.
    static void AddPictureRows(int32_t pageID, int32_t firstZ, int32_t count, double left = 1000,
                               double top = 1000) {
        const QString folder = mainwin_fixture::Fixture().PictureFolder;
        const QString file = QStringLiteral("harbour.png");
        int32_t source = 0;
        if (tblSourceImage::tblSourceImageFindByPathName(folder, file)) {
            bool isNull = false;
            source = tblSourceImage::tblSourceImageGetID(isNull);
        } else {
            source = tblSourceImage::tblSourceImageCreate(file, folder);
        }
        for (int32_t i = 0; i < count; ++i) {
            const int32_t element = tblPageElement::tblPageElementCreate(pageID, firstZ + i, 1);
            using namespace tblImageClip;
            const int32_t clip = tblImageClipCreate(element);
            tblImageClipPutSourceImageID(source);
            tblImageClipPutCropLeft(0);
            tblImageClipPutCropTop(0);
            tblImageClipPutCropWidth(320);
            tblImageClipPutCropHeight(240);
            tblImageClipPutRenderLeft(left + 100 * (i % 10));
            tblImageClipPutRenderTop(top + 100 * (i / 10));
            tblImageClipPutRenderWidth(2400);
            tblImageClipPutRotate(0);
            tblImageClipPutShapeNumber(0);
            tblImageFrame::tblImageFrameCreate(clip);
        }
    }

    // The page IDs of an album, in ordinal order.
    static std::vector<int32_t> PageIDs(int32_t albumID) {
        clsAlbum album;
        album.Load(albumID);
        std::vector<int32_t> ids;
        for (int32_t i = 1; i <= album.PageCount(); ++i) ids.push_back(album.PageByOrdinal(i)->ID());
        return ids;
    }
};
