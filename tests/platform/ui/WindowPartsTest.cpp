// Borderless windows, click-catching labels, picture boxes and timers on real widgets under the
// offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Timer.h"

namespace {

TEST(BorderlessWindow, FlagsAndShapeRegion) {
    QWidget tool;
    ui::MakeBorderless(&tool, false);
    EXPECT_TRUE(tool.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(tool.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QWidget main;
    ui::MakeBorderless(&main, true);
    EXPECT_TRUE(main.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(main.windowFlags() & Qt::WindowType_Mask, Qt::Window);

    tool.resize(100, 80);
    // A window cut to a triangle: inside points belong to the shape, the cut corners do not.
    ui::SetWindowShape(&tool, QPolygon({QPoint(0, 0), QPoint(100, 0), QPoint(0, 80)}));
    const QRegion shape = ui::WindowShape(&tool);
    EXPECT_TRUE(shape.contains(QPoint(5, 5)));
    EXPECT_FALSE(shape.contains(QPoint(95, 75)));
    EXPECT_FALSE(shape.contains(QPoint(60, 60)));
}

TEST(BorderlessWindow, DraggingTheTitleLabelMovesTheWindow) {
    QWidget window;
    ui::MakeBorderless(&window, true);
    window.setGeometry(100, 100, 200, 150);
    auto* title = new QWidget(&window);
    title->setGeometry(0, 0, 200, 20);
    new ui::WindowDragger(title, &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint start = window.pos();
    QWindow* handle = window.windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle, QPoint(40, 30));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    // The pointer has not moved on the screen, so over the moved window it is where it took hold.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    // After the release, moving the pointer leaves the window where it is.
    const QPoint after = window.pos();
    QTest::mouseMove(handle, QPoint(60, 60));
    EXPECT_EQ(window.pos(), after);
}

struct MouseRecord {
    QString Kind;
    int Button;
    int Shift;
    float X;
    float Y;
};

TEST(ClickLabel, ReportsDownUpAndClickWithButtonShiftAndPositionInHostUnits) {
    QWidget window;
    window.resize(200, 100);
    auto* label = new ui::ClickLabel(&window);
    label->setGeometry(50, 20, 80, 40);
    label->SetUnitsPerPixel(15);  // a host that measures in twips
    std::vector<MouseRecord> seen;
    label->MouseDown = [&](int b, int s, float x, float y) { seen.push_back({"down", b, s, x, y}); };
    label->MouseUp = [&](int b, int s, float x, float y) { seen.push_back({"up", b, s, x, y}); };
    label->Click = [&] { seen.push_back({"click", 0, 0, 0, 0}); };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWindow* handle = window.windowHandle();

    QTest::mousePress(handle, Qt::LeftButton, Qt::ShiftModifier, QPoint(60, 30));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::ShiftModifier, QPoint(62, 33));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Kind, "down");
    EXPECT_EQ(seen[0].Button, ui::vbLeftButton);
    EXPECT_EQ(seen[0].Shift, ui::vbShiftMask);
    EXPECT_FLOAT_EQ(seen[0].X, 10 * 15);
    EXPECT_FLOAT_EQ(seen[0].Y, 10 * 15);
    EXPECT_EQ(seen[1].Kind, "up");
    EXPECT_FLOAT_EQ(seen[1].X, 12 * 15);
    EXPECT_FLOAT_EQ(seen[1].Y, 13 * 15);
    EXPECT_EQ(seen[2].Kind, "click");

    // A right press with control gives down and up but no click; a left press released outside
    // the label gives no click either.
    seen.clear();
    QTest::mousePress(handle, Qt::RightButton, Qt::ControlModifier, QPoint(70, 40));
    QTest::mouseRelease(handle, Qt::RightButton, Qt::ControlModifier, QPoint(70, 40));
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(70, 40), 500);
    QTest::mouseMove(handle, QPoint(190, 90));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(190, 90));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].Button, ui::vbRightButton);
    EXPECT_EQ(seen[0].Shift, ui::vbCtrlMask);
    EXPECT_EQ(seen[1].Kind, "up");
    EXPECT_EQ(seen[2].Kind, "down");
    EXPECT_EQ(seen[3].Kind, "up");
}

TEST(ClickLabel, PaintsNothingOfItsOwn) {
    QWidget window;
    window.resize(40, 40);
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(10, 200, 30));
    window.setPalette(pal);
    auto* label = new ui::ClickLabel(&window);
    label->setGeometry(0, 0, 40, 40);
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(20, 20)), QColor(10, 200, 30));
}

TEST(PictureBox, DeviceContextDrawsIntoThePersistentImage) {
    ui::PictureBox box(nullptr, Qt::white);
    box.resize(50, 40);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    gdi::HDC dc = box.hDC();
    gdi::HBRUSH red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
    gdi::FillRect(dc, gdi::RECT{10, 5, 20, 15}, red);
    gdi::SetPixel(dc, 30, 30, gdi::RGB(0, 0, 255));
    EXPECT_EQ(box.Image().pixel(10, 5), qRgb(255, 0, 0));
    EXPECT_EQ(box.Image().pixel(19, 14), qRgb(255, 0, 0));
    EXPECT_EQ(box.Image().pixel(20, 15), qRgb(255, 255, 255));  // right and bottom exclusive
    EXPECT_EQ(box.Image().pixel(30, 30), qRgb(0, 0, 255));
    // The widget shows what is in the image.
    box.Refresh();
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(12, 8)), QColor(255, 0, 0));
    // Growing keeps what was drawn and fills the new part with the background colour.
    box.resize(60, 50);
    QApplication::processEvents();
    EXPECT_EQ(box.Image().size(), QSize(60, 50));
    EXPECT_EQ(box.Image().pixel(12, 8), qRgb(255, 0, 0));
    EXPECT_EQ(box.Image().pixel(55, 45), qRgb(255, 255, 255));
    gdi::SetPixel(box.hDC(), 55, 45, gdi::RGB(0, 255, 0));
    EXPECT_EQ(box.Image().pixel(55, 45), qRgb(0, 255, 0));
}

TEST(PictureBox, HiddenBoxDrawsAtTheSizeSetBeforeItIsShown) {
    // A window draws its canvas while still hidden; the drawing must be whole when it shows.
    QWidget window;
    auto* box = new ui::PictureBox(&window, Qt::white);
    box->setGeometry(0, 0, 300, 200);
    box->Cls();
    gdi::HBRUSH red = gdi::CreateSolidBrush(gdi::RGB(255, 0, 0));
    gdi::FillRect(box->hDC(), gdi::RECT{250, 150, 300, 200}, red);
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(box->Image().size(), QSize(300, 200));
    EXPECT_EQ(box->Image().pixel(299, 199), qRgb(255, 0, 0));
    EXPECT_EQ(QColor(box->grab().toImage().pixel(260, 160)), QColor(255, 0, 0));
}

TEST(PictureBox, PaintedHookRunsAfterEachPaintOnScreenOnly) {
    QWidget window;
    auto* box = new ui::PictureBox(&window, Qt::white);
    box->setGeometry(0, 0, 120, 80);
    int painted = 0;
    QImage seen;
    box->SetPaintedHook([&] {
        ++painted;
        seen = box->Image();
    });
    box->Cls();
    box->Refresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(painted, 0) << "a hidden box is not painted";
    window.resize(120, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(painted >= 1);
    // Painted again after a refresh, with what was drawn since.
    const int before = painted;
    box->Image().fill(qRgb(0, 0, 255));
    box->Refresh();
    QTRY_VERIFY(painted > before);
    EXPECT_EQ(seen.pixel(10, 10), qRgb(0, 0, 255));
    box->SetPaintedHook({});
    box->Refresh();
    QCoreApplication::processEvents();
}

TEST(PictureBox, BoxNeverDrawnOnShowsItsBackgroundAtItsSize) {
    // Shown without a drawing, and looked at before anything was drawn, with the size set after
    // it was made.
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        ui::PictureBox box(nullptr, QColor(20, 40, 60));
        box.setFixedSize(37, 23);
        if (shown) {
            box.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
            EXPECT_EQ(QColor(box.grab().toImage().pixel(36, 22)), QColor(20, 40, 60));
        }
        const ui::PictureBox& constBox = box;
        ASSERT_EQ(constBox.Image().size(), QSize(37, 23));
        EXPECT_EQ(constBox.Image().pixel(0, 0), qRgb(20, 40, 60));
        EXPECT_EQ(constBox.Image().pixel(36, 22), qRgb(20, 40, 60));
    }
}

TEST(Timer, TicksOnlyWhileEnabledWithAnInterval) {
    ui::Timer timer(nullptr, 0, false);
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.LetEnabled(true);  // no interval: no ticks
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);
    timer.LetInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    timer.LetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 5);
    // A one-shot use: the handler disables its own timer.
    ticks = 0;
    timer.OnTimer = [&] {
        ++ticks;
        timer.LetEnabled(false);
    };
    timer.LetEnabled(true);
    QTest::qWait(40);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
