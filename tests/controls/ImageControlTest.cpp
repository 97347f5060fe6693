// The image control: its picture, its place, its events and its tooltip.

#include "SkinnedButtonFixture.h"
#include "src/controls/ctlTYImage.h"

using namespace buttons;

namespace {

// The tests place a ctlTYImage in a plain panel-coloured container, give it a small picture
// written to the graphics folder, and judge it by the pixels the container shows. CtlSetup loads
// the picture and sizes both the control and its click catcher to it; before that call nothing is
// painted. Mouse events are sent to the container's window, so they reach the control through Qt's
// normal routing and depend on its position. Controls are created with the container as parent,
// which deletes them.
class ImageControlTest : public SkinnedButtonTest {
protected:
    void SetUp() override {
        SkinnedButtonTest::SetUp();
        QDir().mkpath(GraphicsFolder());
        QImage icon(51, 39, QImage::Format_RGB32);
        icon.fill(QColor(250, 200, 0));
        // A last row in another colour shows whether the picture is drawn whole: cropping or
        // scaling would move or lose it.
        for (int x = 0; x < 51; ++x) icon.setPixel(x, 38, qRgb(0, 0, 255));  // its last row
        icon.save(GraphicsFolder() + QStringLiteral("/AlbumIcon.png"), "PNG");
        container.resize(200, 100);
        QPalette pal = container.palette();
        pal.setColor(QPalette::Window, kPanel);
        container.setPalette(pal);
        // Without this the child widget's palette colour would not be relied on to fill the
        // background, and the kPanel checks need a known colour around the picture.
        container.setAutoFillBackground(true);
    }

    QWidget container;
};

TEST_F(ImageControlTest, BeforeSetUpItPaintsNothing) {
    auto* image = new ctlTYImage(&container);
    image->setGeometry(10, 10, 40, 30);
    ShowWindow(container);
    EXPECT_EQ(QColor(container.grab().toImage().pixel(20, 20)), kPanel);
}

TEST_F(ImageControlTest, SetUpShowsThePictureAtItsNaturalSizeAndPlace) {
    auto* image = new ctlTYImage(&container);
    image->setToolTip(QStringLiteral("Album Tab"));
    // The top comes before the left: 0, 52 gives a control at x 52, y 0. The tooltip is set first
    // because the set-up is what passes it to the catcher.
    image->CtlSetup(0, 52, QStringLiteral("AlbumIcon.png"));
    EXPECT_EQ(image->geometry(), QRect(52, 0, 51, 39));
    EXPECT_EQ(image->lblClickCatcher()->geometry(), QRect(0, 0, 51, 39));
    EXPECT_EQ(image->lblClickCatcher()->toolTip(), QStringLiteral("Album Tab"));
    EXPECT_TRUE(image->Enabled());
    EXPECT_TRUE(image->lblClickCatcher()->isEnabled());
    ShowWindow(container);
    const QImage shown = container.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(52, 0)), QColor(250, 200, 0));
    // The picture is 51 wide from x 52, so 102 is its last column and 103 is already panel.
    // Likewise row 38 is its last and row 39 is panel.
    EXPECT_EQ(QColor(shown.pixel(102, 37)), QColor(250, 200, 0));
    EXPECT_EQ(QColor(shown.pixel(102, 38)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(shown.pixel(103, 20)), kPanel);
    EXPECT_EQ(QColor(shown.pixel(60, 39)), kPanel);
    // A tooltip given after the set-up does not reach the catcher.
    image->setToolTip(QStringLiteral("Page Tab"));
    EXPECT_EQ(image->lblClickCatcher()->toolTip(), QStringLiteral("Album Tab"));
}

TEST_F(ImageControlTest, ItReportsClicksAndPressesOnlyWhileEnabled) {
    auto* image = new ctlTYImage(&container);
    image->CtlSetup(39, 0, QStringLiteral("AlbumIcon.png"));
    int clicks = 0;
    std::vector<std::tuple<int16_t, int16_t, float, float>> downs;
    image->Click = [&] { ++clicks; };
    image->MouseDown = [&](int16_t b, int16_t s, float x, float y) { downs.emplace_back(b, s, x, y); };
    ShowWindow(container);
    QTest::mousePress(container.windowHandle(), Qt::RightButton, Qt::ShiftModifier, QPoint(10, 49));
    ASSERT_EQ(downs.size(), 1u);  // at once, not deferred
    // The control's top is at 39, so the window point 10, 49 arrives as 10, 10 in its own
    // coordinates. The right button is reported as 2 and Shift as 1.
    EXPECT_EQ(downs[0], std::make_tuple(int16_t(2), int16_t(1), 10.0f, 10.0f));
    QTest::mouseRelease(container.windowHandle(), Qt::RightButton, Qt::ShiftModifier, QPoint(10, 49));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(container.windowHandle(), Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(clicks, 1);
    // A left click also reports its press, so the second entry comes from the click above; the
    // right button gave a press but no click.
    EXPECT_EQ(downs.size(), 2u);

    image->LetEnabled(false);
    image->LetEnabled(false);  // its present value: nothing changes
    EXPECT_FALSE(image->lblClickCatcher()->isEnabled());
    QTest::mouseClick(container.windowHandle(), Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs.size(), 2u);
    // Disabled, it still shows its picture unchanged.
    image->update();
    EXPECT_EQ(QColor(container.grab().toImage().pixel(20, 60)), QColor(250, 200, 0));
    image->LetEnabled(true);
    QTest::mouseClick(container.windowHandle(), Qt::LeftButton, {}, QPoint(20, 60));
    EXPECT_EQ(clicks, 2);
}

TEST_F(ImageControlTest, AMissingPictureEndsTheProgramWithItsMessage) {
    auto* image = new ctlTYImage(&container);
    // Only AlbumIcon.png was written by the set-up, so this name has no file. Ends reports that
    // the call ended the program, and the message must name the path.
    EXPECT_TRUE(Ends([&] { image->CtlSetup(39, 0, QStringLiteral("AlbumTitlebar.png")); }));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].Text.contains(QStringLiteral("/ProgramGraphics/AlbumTitlebar.png'")));
}

}  // namespace
