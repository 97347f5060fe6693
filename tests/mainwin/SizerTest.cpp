// The selection sizer on a box of its own: where its outline, handles and grab labels go, the
// resize rules of each handle with and without kept proportions, the minimum side, the clamping
// of the pointer to the box, and ReSizeDone at every release. The mouse goes through the
// top-level window, so the press on a grab label holds the pointer until the release.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWindow>
#include <ostream>
#include <vector>

#include "platform/ui/ClickLabel.h"
#include "platform/ui/Timer.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/clsTYSizer.h"

namespace {

using mainwin::clsTYSizer;

// A 400 x 300 picture box at (10, 10) of a top-level window, with the labels and shapes a host
// lends its sizer.
class BoxHost : public mainwin::SizerHost {
public:
    BoxHost() {
        top.resize(420, 320);
        box = new QWidget(&top);
        box->setGeometry(10, 10, 400, 300);
        for (auto*& l : labels) l = new ui::ClickLabel(box);
        timer = new ui::Timer(&top);
        template_ = new mainwin::SelectorShape(box);
        template_->LetBorderColor(QColor(1, 2, 3));
        template_->hide();
    }
    mainwin::SelectorShape* NextShape() override {
        auto* s = new mainwin::SelectorShape(box);
        s->LetBorderColor(template_->BorderColor());
        ++shapesMade;
        return s;
    }
    ui::ClickLabel* lblDragSurface() override { return labels[0]; }
    ui::ClickLabel* lblGrabTop() override { return labels[1]; }
    ui::ClickLabel* lblGrabBottom() override { return labels[2]; }
    ui::ClickLabel* lblGrabLeft() override { return labels[3]; }
    ui::ClickLabel* lblGrabRight() override { return labels[4]; }
    ui::ClickLabel* lblGrabTopLeft() override { return labels[5]; }
    ui::ClickLabel* lblGrabTopRight() override { return labels[6]; }
    ui::ClickLabel* lblGrabBottomLeft() override { return labels[7]; }
    ui::ClickLabel* lblGrabBottomRight() override { return labels[8]; }
    ui::ClickLabel* Grab(clsTYSizer::Handle h) { return labels[1 + h]; }

    QWidget top;
    QWidget* box = nullptr;
    ui::ClickLabel* labels[9] = {};
    ui::Timer* timer = nullptr;
    mainwin::SelectorShape* template_ = nullptr;
    int shapesMade = 0;
};

struct Params {
    int32_t outline, handleThickness, handleSize, minSide;
    bool keepAR;
};
const Params kCanvas{4, 2, 12, 32, true};
const Params kThumbnail{2, 1, 8, 24, false};

class SizerTest : public ::testing::Test {
protected:
    void Show(const Params& p, QRect r) {
        sizer.SetControls(host, host.box, host.timer);
        sizer.SetShapeParams(p.outline, p.handleThickness, p.handleSize, p.minSide, p.keepAR);
        sizer.ReSizeDone = [this](int32_t l, int32_t t, int32_t w, int32_t h) {
            done.push_back(QRect(l, t, w, h));
        };
        host.top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.top));
        sizer.PlaceAllShapes(r.x(), r.y(), r.width(), r.height());
        sizer.PlaceAllGrabbers();
        sizer.Activate();
    }
    QWindow* Window() { return host.top.windowHandle(); }
    // A box pixel as a point of the top-level window.
    QPoint At(QPoint boxPixel) { return host.box->mapTo(&host.top, boxPixel); }
    // Presses the handle on its edge or corner point: the moves then put that point where they go.
    void PressHandle(clsTYSizer::Handle h) {
        const bool left =
            h == clsTYSizer::GrabLeft || h == clsTYSizer::GrabTopLeft || h == clsTYSizer::GrabBottomLeft;
        const bool right =
            h == clsTYSizer::GrabRight || h == clsTYSizer::GrabTopRight || h == clsTYSizer::GrabBottomRight;
        const bool top =
            h == clsTYSizer::GrabTop || h == clsTYSizer::GrabTopLeft || h == clsTYSizer::GrabTopRight;
        const bool bottom = h == clsTYSizer::GrabBottom || h == clsTYSizer::GrabBottomLeft ||
                            h == clsTYSizer::GrabBottomRight;
        const int x = left    ? sizer.Left()
                      : right ? sizer.Left() + sizer.Width()
                              : sizer.Left() + sizer.Width() / 2;
        const int y = top      ? sizer.Top()
                      : bottom ? sizer.Top() + sizer.Height()
                               : sizer.Top() + sizer.Height() / 2;
        QTest::mousePress(Window(), Qt::LeftButton, {}, At(QPoint(x, y)));
    }
    // Presses the handle's grab label off its edge point.
    void PressLabelCorner(clsTYSizer::Handle h) {
        const ui::ClickLabel* l = host.Grab(h);
        QTest::mousePress(Window(), Qt::LeftButton, {}, l->mapTo(&host.top, QPoint(1, 1)));
    }
    void MoveHeld(QPoint windowPoint) {
        QMouseEvent e(QEvent::MouseMove, QPointF(windowPoint), Window()->mapToGlobal(QPointF(windowPoint)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window(), &e);
    }
    void Release(QPoint windowPoint) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, windowPoint); }
    QRect Rect() const { return QRect(sizer.Left(), sizer.Top(), sizer.Width(), sizer.Height()); }

    BoxHost host;
    clsTYSizer sizer;
    std::vector<QRect> done;
};

TEST_F(SizerTest, OutlineHandlesAndGrabLabelsSitAroundTheRectangle) {
    Show(kCanvas, QRect(100, 50, 200, 100));
    EXPECT_EQ(host.shapesMade, 9);
    EXPECT_EQ(sizer.HandleSide(), 11);
    // The outline covers columns L..L+W and rows T..T+H.
    EXPECT_EQ(sizer.Shape(0)->geometry(), QRect(100, 50, 201, 101));
    EXPECT_EQ(sizer.Shape(0)->BorderWidth(), 4);
    struct Row {
        clsTYSizer::Handle h;
        double left, top;
    };
    for (const Row& r : {Row{clsTYSizer::GrabTop, 195, 45}, Row{clsTYSizer::GrabBottom, 195, 145},
                         Row{clsTYSizer::GrabLeft, 95, 95}, Row{clsTYSizer::GrabRight, 295, 95},
                         Row{clsTYSizer::GrabTopLeft, 95, 45}, Row{clsTYSizer::GrabBottomRight, 295, 145}}) {
        EXPECT_DOUBLE_EQ(sizer.ShapeLeft(1 + r.h), r.left) << r.h;
        EXPECT_DOUBLE_EQ(sizer.ShapeTop(1 + r.h), r.top) << r.h;
        EXPECT_EQ(sizer.Shape(1 + r.h)->size(), QSize(11, 11));
        EXPECT_EQ(sizer.Shape(1 + r.h)->BorderWidth(), 2);
    }
    // Each grab label is 12 x 12, one pixel up and left of its handle, in front.
    EXPECT_EQ(host.Grab(clsTYSizer::GrabTopLeft)->geometry(), QRect(94, 44, 12, 12));
    EXPECT_EQ(host.Grab(clsTYSizer::GrabBottomRight)->geometry(), QRect(294, 144, 12, 12));
    for (int h = 0; h < clsTYSizer::HandleCount; ++h)
        EXPECT_TRUE(host.Grab(clsTYSizer::Handle(h))->isVisible());
    EXPECT_FALSE(host.lblDragSurface()->isVisible());
    EXPECT_DOUBLE_EQ(sizer.AspectRatio(), 2.0);

    // An odd width puts the middle handles on a half pixel.
    sizer.PlaceAllShapes(100, 50, 201, 100);
    EXPECT_DOUBLE_EQ(sizer.ShapeLeft(1 + clsTYSizer::GrabTop), 195.5);

    // The thumbnail's parameters: 8-pixel handles, no shift of the labels.
    sizer.SetShapeParams(2, 1, 8, 24, false);
    sizer.PlaceAllShapes(100, 50, 200, 100);
    sizer.PlaceAllGrabbers();
    EXPECT_EQ(sizer.HandleSide(), 8);
    EXPECT_DOUBLE_EQ(sizer.ShapeLeft(1 + clsTYSizer::GrabTopLeft), 96);
    EXPECT_EQ(host.Grab(clsTYSizer::GrabTopLeft)->geometry(), QRect(96, 46, 8, 8));

    sizer.DeActivate();
    for (int s = 0; s <= clsTYSizer::HandleCount; ++s) EXPECT_FALSE(sizer.Shape(s)->isVisible());
    for (int h = 0; h < clsTYSizer::HandleCount; ++h)
        EXPECT_FALSE(host.Grab(clsTYSizer::Handle(h))->isVisible());
}

TEST_F(SizerTest, TheColourGoesToAllNineShapesOnlyWhenItChanges) {
    Show(kCanvas, QRect(100, 50, 200, 100));
    // The stored colour starts at 0: setting 0 leaves the template's colour.
    sizer.LetColor(0);
    EXPECT_EQ(sizer.Shape(3)->BorderColor(), QColor(1, 2, 3));
    sizer.LetColor(0x0000FF);  // red
    for (int s = 0; s <= clsTYSizer::HandleCount; ++s)
        EXPECT_EQ(sizer.Shape(s)->BorderColor(), QColor(255, 0, 0));
    EXPECT_EQ(sizer.Color(), 0x0000FF);
}

struct DragCase {
    const char* name;
    Params params;
    QRect start;
    clsTYSizer::Handle handle;
    std::vector<QPoint> moves;  // box pixels
    QRect expected;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class SizerDragTest : public SizerTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SizerDragTest, TheFrameFollowsThePointerByTheHandlesRules) {
    const DragCase& c = GetParam();
    Show(c.params, c.start);
    PressHandle(c.handle);
    EXPECT_TRUE(sizer.Grabbing());
    EXPECT_TRUE(host.lblDragSurface()->isVisible());
    EXPECT_EQ(host.lblDragSurface()->geometry(), QRect(0, 0, 400, 300));
    for (const QPoint& p : c.moves) MoveHeld(At(p));
    EXPECT_EQ(Rect(), c.expected);
    EXPECT_TRUE(done.empty());  // nothing is reported while the handle is held
    Release(At(c.moves.back()));
    EXPECT_FALSE(sizer.Grabbing());
    EXPECT_FALSE(host.lblDragSurface()->isVisible());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], c.expected);
    // The grab labels lie over the handles again, the held one at its full size.
    const ui::ClickLabel* held = host.Grab(c.handle);
    EXPECT_EQ(held->size(), QSize(c.params.handleSize, c.params.handleSize));
    EXPECT_NEAR(held->x(), sizer.ShapeLeft(1 + c.handle) - c.params.handleThickness / 2, 0.5);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, SizerDragTest,
    ::testing::Values(
        // Kept proportions (the canvas): an edge keeps the other axis's centre.
        DragCase{"TopUp", kCanvas, {100, 50, 200, 100}, clsTYSizer::GrabTop, {{200, 40}}, {90, 40, 220, 110}},
        DragCase{"TopPastTheMinimum",
                 kCanvas,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabTop,
                 {{200, 140}},
                 {168, 118, 64, 32}},
        // A corner keeps the opposite corner of the frame at the grab and grows to the pointer.
        DragCase{"TopLeftTwice",
                 kCanvas,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabTopLeft,
                 {{90, 45}, {80, 45}},
                 {80, 40, 220, 110}},
        DragCase{"BottomRightWider",
                 kCanvas,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabBottomRight,
                 {{340, 150}},
                 {100, 50, 240, 120}},
        DragCase{"TopRightTaller",
                 kCanvas,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabTopRight,
                 {{300, 20}},
                 {100, 20, 260, 130}},
        // Halves round to even: a width of 150.5 becomes 150, a left of 85.5 becomes 86.
        DragCase{"BottomHalvesToEven",
                 kCanvas,
                 {10, 10, 301, 200},
                 clsTYSizer::GrabBottom,
                 {{100, 110}},
                 {86, 10, 150, 100}},
        // A tall frame held to the minimum height gets a width below the minimum side.
        DragCase{"TallFrameAtTheMinimum",
                 kCanvas,
                 {100, 20, 50, 200},
                 clsTYSizer::GrabBottom,
                 {{120, 30}},
                 {121, 20, 8, 32}},
        // Free proportions (the thumbnail): only the dragged edges move.
        DragCase{"LeftPastTheRightEdge",
                 kThumbnail,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabLeft,
                 {{350, 80}},
                 {276, 50, 24, 100}},
        DragCase{"BottomPastTheTop",
                 kThumbnail,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabBottom,
                 {{150, 10}},
                 {100, 50, 200, 24}},
        DragCase{"TopOnly",
                 kThumbnail,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabTop,
                 {{150, 30}},
                 {100, 30, 200, 120}},
        DragCase{"BottomRightFree",
                 kThumbnail,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabBottomRight,
                 {{250, 120}},
                 {100, 50, 150, 70}},
        // The pointer is held inside the box less a one-pixel border.
        DragCase{"ClampedToTheBox",
                 kThumbnail,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabBottomRight,
                 {{600, 500}},
                 {100, 50, 298, 248}},
        DragCase{"ClampedAtTheTopLeft",
                 kThumbnail,
                 {100, 50, 200, 100},
                 clsTYSizer::GrabTopLeft,
                 {{-40, -40}},
                 {1, 1, 299, 149}}),
    [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(SizerTest, APressAndReleaseWithoutMovingReportsTheSameRectangle) {
    Show(kCanvas, QRect(100, 50, 200, 100));
    // Pressed off the edge: the edge follows the pointer's travel, not the pointer itself.
    const QPoint at = host.Grab(clsTYSizer::GrabRight)->mapTo(&host.top, QPoint(1, 1));
    PressLabelCorner(clsTYSizer::GrabRight);
    Release(at);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], QRect(100, 50, 200, 100));
    EXPECT_EQ(host.Grab(clsTYSizer::GrabRight)->geometry(), QRect(294, 94, 12, 12));

    // Pressed 4 pixels inside the corner and moved 20 to the right: the corner moves 20.
    const QPoint br = host.Grab(clsTYSizer::GrabBottomRight)->mapTo(&host.top, QPoint(1, 1));
    PressLabelCorner(clsTYSizer::GrabBottomRight);
    MoveHeld(br + QPoint(20, 0));
    Release(br + QPoint(20, 0));
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1], QRect(100, 50, 220, 110));
}

TEST_F(SizerTest, AReleaseOutsideTheWindowEndsAtTheClampedPoint) {
    Show(kThumbnail, QRect(100, 50, 200, 100));
    PressHandle(clsTYSizer::GrabRight);
    MoveHeld(At(QPoint(250, 80)));
    Release(QPoint(415, 315));  // beyond the box's right and bottom edges
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], QRect(100, 50, 298, 100));
    EXPECT_FALSE(host.lblDragSurface()->isVisible());
}

TEST_F(SizerTest, APressOnTheSurfaceEndsAResizeWhoseReleaseWasLost) {
    Show(kThumbnail, QRect(100, 50, 200, 100));
    PressHandle(clsTYSizer::GrabRight);
    MoveHeld(At(QPoint(250, 80)));
    // Another window took the pointer; the next press lands on the surface over the box.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(260, 90), host.box->mapToGlobal(QPointF(260, 90)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(host.lblDragSurface(), &press);
    EXPECT_FALSE(sizer.Grabbing());
    EXPECT_FALSE(host.lblDragSurface()->isVisible());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0], QRect(100, 50, 160, 100));
}

TEST_F(SizerTest, TheConfinementStartsAtTheFirstTickAndEndsAtTheRelease) {
    modUtilities::CursorClipping = false;
    Show(kCanvas, QRect(100, 50, 200, 100));
    PressHandle(clsTYSizer::GrabBottom);
    EXPECT_EQ(sizer.ClipPhase(), 1);
    EXPECT_TRUE(host.timer->Enabled());
    EXPECT_TRUE(QTest::qWaitFor([] { return modUtilities::CursorClipping; }, 2000));
    EXPECT_FALSE(host.timer->Enabled());
    Release(At(QPoint(200, 150)));
    EXPECT_FALSE(modUtilities::CursorClipping);
    EXPECT_EQ(sizer.ClipPhase(), 2);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !host.timer->Enabled(); }, 2000));
    EXPECT_FALSE(modUtilities::CursorClipping);
}

TEST_F(SizerTest, AFrameWithoutHeightKeepsThePreviousProportions) {
    Show(kCanvas, QRect(100, 50, 200, 100));
    sizer.PlaceAllShapes(100, 50, 200, 0);
    sizer.Activate();
    EXPECT_DOUBLE_EQ(sizer.AspectRatio(), 2.0);
    // A drag on it still follows the rules without dividing by nothing.
    sizer.PlaceAllGrabbers();
    PressHandle(clsTYSizer::GrabRight);
    MoveHeld(At(QPoint(340, 50)));
    Release(At(QPoint(340, 50)));
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].width(), 240);
}

TEST_F(SizerTest, OtherButtonsDoNotGrab) {
    Show(kCanvas, QRect(100, 50, 200, 100));
    const ui::ClickLabel* l = host.Grab(clsTYSizer::GrabTop);
    const QPoint at = l->mapTo(&host.top, l->rect().center());
    QTest::mousePress(Window(), Qt::RightButton, {}, at);
    EXPECT_FALSE(sizer.Grabbing());
    QTest::mouseRelease(Window(), Qt::RightButton, {}, at);
    EXPECT_TRUE(done.empty());
    EXPECT_FALSE(host.lblDragSurface()->isVisible());
}

}  // namespace
