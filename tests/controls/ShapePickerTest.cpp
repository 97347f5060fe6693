// The shape picker, driven through its entry and real mouse and keys on its window: the grid
// and its scrolling rows, picking, Cancel, Esc, and closing when another window is activated,
// each answered through the client call back.

#include <QApplication>
#include <QScrollBar>

#include "SkinnedButtonFixture.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/clsByteArrayImage.h"
#include "src/controls/ctlPushButtonShape.h"
#include "src/controls/ctlPushButtonText.h"
#include "src/controls/frmPickShape.h"

using namespace buttons;
using controls::frmPickShape;

namespace {

// The dialog picture is saved as a JPG, which is lossy, so the test compares this colour with
// fixture::Near and not for equality.
const QColor kShapesDialog(30, 60, 120);

// The picture panel as the picker sees it: reads the answer and unloads the picker.
class Panel : public controls::ShapePickClient {
public:
    // The answer is read before the unload, since the picker must not be used after it. The shape
    // number is read only for a pick, so a cancelled answer leaves shape at -1.
    void ShapePickComplete() override {
        ++answers;
        frmPickShape& picker = controls::PickShapeWindow();
        cancelled = picker.CancelPressed();
        if (!cancelled) shape = picker.ShapeNumber();
        controls::UnloadPickShapeWindow();
    }
    // The picker places itself relative to this point: the expected corner (104, 233) is 4 to the
    // right of it and 183 below.
    QPoint ToolWindowTopLeft() const override { return {100, 50}; }
    int answers = 0;
    bool cancelled = false;
    int shape = -1;
};

class ShapePickerTest : public ControlsTest {
protected:
    // The picture files are written before the loads that read them. The dialog picture's 393 by
    // 397 is also the size expected of the picker window.
    void SetUp() override {
        ControlsTest::SetUp();
        QImage dialog(393, 397, QImage::Format_RGB32);
        dialog.fill(kShapesDialog);
        ASSERT_TRUE(dialog.save(GraphicsFolder() + QStringLiteral("/ShapesDialog.jpg"), "JPG", 95));
        WriteFaces(QStringLiteral("ShapeLarge"), 80, 80);
        WriteFaces(QStringLiteral("Button88X25"), 88, 25);
        modUtilities::LoadButtonFace();
        background.Load(QStringLiteral("ShapesDialog.jpg"));
        large.Load(QStringLiteral("ShapeLarge"));
        controls::SetShapePickClient(&panel);
    }
    // The unload may leave the window's deletion posted, so the DeferredDelete events are sent
    // here, while the pictures and the client that the picker was given still exist. Only then is
    // the client withdrawn.
    void TearDown() override {
        controls::UnloadPickShapeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        controls::SetShapePickClient(nullptr);
        modUtilities::FreeButtonFace();
        ControlsTest::TearDown();
    }

    // PickShape returns while the picker is still open, so the test can drive it. Waiting for
    // activation matters because one way of ending is losing activation to another window, which
    // needs the picker to have been active first.
    frmPickShape& Open() {
        frmPickShape& picker = controls::PickShapeWindow();
        picker.PickShape(&background, &large);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&picker));
        return picker;
    }
    // Reads the grid row by row with indices from 1, so the result compares directly with Run.
    static std::vector<int> Shown(frmPickShape& p) {
        std::vector<int> shapes;
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c) shapes.push_back(p.pbusRow(r, c)->ShapeNumber());
        return shapes;
    }
    // The sixteen consecutive numbers a full grid shows: Run(5) is 5 to 20.
    static std::vector<int> Run(int first) {
        std::vector<int> v(16);
        for (int i = 0; i < 16; ++i) v[size_t(i)] = first + i;
        return v;
    }
    // Lets the answer's deferred unload run.
    static void Settle() {
        // processEvents does not carry out deleteLater requests by itself, so the DeferredDelete
        // events are sent in a second step.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The picker is handed pointers to this picture and to the face below, so both must outlive
    // it; TearDown unloads it before they go.
    clsByteArrayImage background;
    clsButtonFace large;
    Panel panel;
};

TEST_F(ShapePickerTest, ThePickerOpensBesideTheToolWindowWithShapesOneToSixteen) {
    frmPickShape& p = Open();
    EXPECT_EQ(p.geometry(), QRect(104, 233, 393, 397));
    // Faces of 80 stand 88 apart, leaving gaps of 8. The last one, row 4 and column 4, starts at
    // 10 + 264 = 274 and ends before 354.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(p.pbusRow(r, c)->geometry(), QRect(10 + 88 * (c - 1), 10 + 88 * (r - 1), 80, 80));
    EXPECT_EQ(p.VScrollShapes()->geometry(), QRect(362, 10, 21, 349));
    EXPECT_EQ(p.pbutCancel()->geometry(), QRect(140, 362, 88, 25));
    EXPECT_EQ(p.pbutCancel()->TextContent(), QStringLiteral("Cancel"));
    EXPECT_EQ(Shown(p), Run(1));
    // Row 392 lies below the Cancel button, which ends before 387, and inside the 397 high window,
    // so only the background shows there.
    EXPECT_TRUE(fixture::Near(p.grab().toImage().pixel(200, 392), kShapesDialog));
}

TEST_F(ShapePickerTest, TheRowsScrollByFourShapesAndThePageAreaByThreeRows) {
    frmPickShape& p = Open();
    // Each step moves the grid by one row of four: value 2 starts at 5, and value 6 starts at 21
    // and ends at 36.
    for (int v = 1; v <= 6; ++v) {
        p.VScrollShapes()->setValue(v);
        EXPECT_EQ(Shown(p), Run((v - 1) * 4 + 1)) << "value " << v;
    }
    EXPECT_EQ(p.pbusRow(4, 4)->ShapeNumber(), 36);
    p.VScrollShapes()->setValue(1);
    // A click in the page area below the thumb, through the window.
    const QPoint below = p.VScrollShapes()->geometry().bottomLeft() + QPoint(10, -40);
    // A page is three rows. The first click goes from 1 to 4, the second would reach 7 but stops
    // at the maximum of 6, and the third changes nothing. The first shape shown is then 13, 21 and
    // 21.
    for (int expected : {4, 6, 6}) {
        QTest::mouseClick(p.windowHandle(), Qt::LeftButton, {}, below);
        EXPECT_EQ(p.VScrollShapes()->value(), expected);
        EXPECT_EQ(Shown(p).front(), (expected - 1) * 4 + 1);
    }
    EXPECT_EQ(panel.answers, 0);
}

TEST_F(ShapePickerTest, EachWayOfEndingAnswersOnceThroughThePanel) {
    enum Way { Pick, CancelButton, Esc, OtherWindow };
    struct Case {
        Way way;
        bool cancelled;
        int shape;
    };
    // One window serves all cases. It is hidden after each, so that showing it again takes
    // activation from the picker anew.
    QWidget other;
    other.resize(100, 100);
    for (const Case& c : {Case{Pick, false, 23}, Case{CancelButton, true, -1}, Case{Esc, true, -1},
                          Case{OtherWindow, true, -1}}) {
        // Assigning resets the counters but keeps the same object, so the pointer given to
        // SetShapePickClient stays valid.
        panel = Panel();
        frmPickShape& p = Open();
        // Always from the first 16 shapes, whatever the last use scrolled to.
        EXPECT_EQ(p.VScrollShapes()->value(), 1);
        // Scrolling first makes the picked number depend on the scroll value as well as on the
        // cell.
        p.VScrollShapes()->setValue(3);
        QWindow* w = p.windowHandle();
        switch (c.way) {
            case Pick:  // row 4, column 3 at value 3: 8 + 12 + 3
                QTest::mouseClick(w, Qt::LeftButton, {}, p.pbusRow(4, 3)->geometry().center());
                break;
            case CancelButton:
                QTest::mouseClick(w, Qt::LeftButton, {}, p.pbutCancel()->geometry().center());
                break;
            case Esc:
                QTest::keyClick(w, Qt::Key_Return);
                EXPECT_EQ(panel.answers, 0) << "Enter does nothing";
                QTest::keyClick(w, Qt::Key_Escape);
                break;
            case OtherWindow:
                other.show();
                other.activateWindow();
                // Activation comes from the window system some time after the request, so the test
                // waits up to two seconds for the answer.
                EXPECT_TRUE(QTest::qWaitFor([&] { return panel.answers > 0; }, 2000));
                break;
        }
        Settle();
        // Closing the picker also takes activation from it. A count of exactly 1 shows that this
        // does not answer a second time after a pick, Cancel or Esc.
        EXPECT_EQ(panel.answers, 1) << "way " << c.way;
        EXPECT_EQ(panel.cancelled, c.cancelled) << "way " << c.way;
        EXPECT_EQ(panel.shape, c.shape) << "way " << c.way;
        EXPECT_FALSE(controls::PickShapeWindowLoaded());
        other.hide();
    }
}

}  // namespace
