// Face sets and program graphics held as decoded pixels, and the program-wide face set that the
// shut-down releases.

#include "SkinnedButtonFixture.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/clsButtonFace.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/modUtilitiesImgX.h"

using namespace buttons;

namespace {

using ButtonFaceTest = SkinnedButtonTest;

// Exports the image to a picture and reads one pixel from its bitmap. A QColor made from a pixel
// value drops the alpha byte, so comparisons rest on red, green and blue.
QColor PixelOf(ImgX& image, int x, int y) {
    const gdi::Picture p = image.Export().ToPicture();
    return QColor(p.BitmapHandle()->image.pixel(x, y));
}

TEST_F(ButtonFaceTest, ASetTakesItsSizeFromTheReadyFaceAndHandsOutEachFace) {
    WriteFaces(QStringLiteral("CaptionAlign"), 30, 22, kReady, kDepressed, kGrey, QSize(10, 8));
    clsButtonFace face;
    face.Load(QStringLiteral("CaptionAlign"));
    EXPECT_EQ(face.Width(), 30);
    EXPECT_EQ(face.Height(), 22);
    auto ready = face.ImageReady();
    auto depressed = face.ImageDepressed();
    auto grey = face.ImageGrey();
    EXPECT_EQ(ready->Width(), 30);
    EXPECT_EQ(depressed->Width(), 10);  // the other faces keep their own size
    // The point 3, 3 lies inside the 10 by 8 faces as well as the 30 by 22 one, so one position
    // serves all three, and their different colours would show up a mixed-up face.
    EXPECT_EQ(PixelOf(*ready, 3, 3), kReady);
    EXPECT_EQ(PixelOf(*depressed, 3, 3), kDepressed);
    EXPECT_EQ(PixelOf(*grey, 3, 3), kGrey);
}

TEST_F(ButtonFaceTest, EachRequestIsANewImageAndTheFilesAreReadOnlyAtLoad) {
    WriteFaces(QStringLiteral("ShapeSmall"), 16, 16);
    clsButtonFace face;
    face.Load(QStringLiteral("ShapeSmall"));
    // Deleting the files afterwards changes nothing for the loaded set.
    QDir(GraphicsFolder()).removeRecursively();
    auto one = face.ImageReady();
    auto two = face.ImageReady();
    EXPECT_NE(one.get(), two.get());
    // The first image is replaced by a 4 by 4 one. Point 5, 5 lies outside that size, so the
    // checks below would fail if the second image shared its pixels.
    one->Import().FromNew(4, 4, gdi::RGB(1, 2, 3));
    EXPECT_EQ(two->Width(), 16);
    EXPECT_EQ(PixelOf(*two, 5, 5), kReady);
    // A request made after the change shows that the set's own pixels were not altered through an
    // image it handed out.
    auto three = face.ImageReady();
    EXPECT_EQ(three->Width(), 16);
    EXPECT_EQ(PixelOf(*three, 5, 5), kReady);
}

TEST_F(ButtonFaceTest, AProgramGraphicKeepsEveryPixelAt24Bits) {
    QDir().mkpath(GraphicsFolder());
    // Red follows x and green follows y, so every pixel differs and a flipped or shifted row is
    // noticed; at 6, 4 the colour is 180, 200, 135. Seven pixels of three bytes make 21, not a
    // multiple of four, so row padding matters too.
    QImage picture(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.setPixel(x, y, qRgb(x * 30, y * 50, 255 - x * y * 5));
    // PNG is lossless, which is what allows the exact comparison below.
    picture.save(GraphicsFolder() + QStringLiteral("/ShapesDialog.png"), "PNG");
    clsByteArrayImage graphic;
    graphic.Load(QStringLiteral("ShapesDialog.png"));
    EXPECT_EQ(graphic.Width(), 7);
    EXPECT_EQ(graphic.Height(), 5);
    auto image = graphic.Image();
    const QImage back = image->Export().ToPicture().BitmapHandle()->image;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(QColor(back.pixel(x, y)), QColor(picture.pixel(x, y))) << x << "," << y;
}

TEST_F(ButtonFaceTest, AMissingFaceEndsTheProgramWithItsMessage) {
    WriteFaces(QStringLiteral("CaptionChangeFont"), 20, 20);
    QFile::remove(GraphicsFolder() + QStringLiteral("/CaptionChangeFontDepressed.png"));
    clsButtonFace face;
    EXPECT_TRUE(Ends([&] { face.Load(QStringLiteral("CaptionChangeFont")); }));
    // Stops the test here if nothing was shown, because the next check reads the first message.
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].Text.contains(GraphicsFolder() +
                                                  QStringLiteral("/CaptionChangeFontDepressed.png")));
}

TEST_F(ButtonFaceTest, TheProgramWideSetLivesUntilTheShutDownsStepReleasesIt) {
    WriteFaces(QStringLiteral("Button88X25"), 88, 25);
    // Starting from zero keeps images counted by earlier tests out of the check below.
    modUtilities::SetImgXCount(0);
    modUtilities::LoadButtonFace();
    ASSERT_NE(modUtilities::ButtonFace(), nullptr);
    EXPECT_EQ(modUtilities::ButtonFace()->Width(), 88);
    EXPECT_EQ(modUtilities::ButtonFace()->Height(), 25);
    // Kept as pixels: no image object stays alive for it.
    EXPECT_EQ(modUtilities::ImgXCount(), 0);
    EXPECT_FALSE(modMain::FreeButtonFaceStep().Installed());
    // Registration is what installs the release step, hence the checks before and after it.
    // Running the step directly tests the release without a whole shut-down.
    controls::RegisterSkinnedButtons();
    ASSERT_TRUE(modMain::FreeButtonFaceStep().Installed());
    modMain::FreeButtonFaceStep()->Run();
    EXPECT_EQ(modUtilities::ButtonFace(), nullptr);
}

}  // namespace
