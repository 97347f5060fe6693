// The image engine takes a photo whose file records an orientation (a phone's EXIF block, a
// TIFF's orientation tag) upright wherever it reads a picture file: the type and size probe, the
// read into the image, and the read in the background.

#include <QImage>

#include "CameraPictures.h"
#include "ImagingFixture.h"

namespace {

using UprightReadTest = ImagingTest;

constexpr int kW = 48, kH = 32;

}  // namespace

TEST_F(UprightReadTest, APhotoStoredTurnedIsProbedAndReadUpright) {
    const auto upright = camera::Blocks(kW, kH, 3);
    struct Case {
        const char* name;
        int orientation;
        int tolerance;  // JPEG's rounding of the colour conversion; TIFF is exact
    } cases[] = {{"phone.jpg", 6, 1}, {"mirrored.jpg", 7, 1}, {"scan.tif", 8, 0}, {"upside-down.tif", 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int sw = 0, sh = 0;
        const auto stored = camera::Stored(upright, kW, kH, 3, c.orientation, sw, sh);
        const bool jpeg = QString::fromLatin1(c.name).endsWith(QLatin1String(".jpg"));
        const auto file =
            jpeg ? camera::CameraJpeg(stored, sw, sh,
                                      {camera::ExifBlock(c.orientation, c.orientation % 2 == 0)})
                 : camera::OrientedTiff(stored, sw, sh, c.orientation, camera::Layout::RgbStrips);
        ASSERT_FALSE(file.empty());
        WriteAll(Path(c.name),
                 QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));

        ImgX image;
        int32_t w = 0, h = 0, depth = 0, pages = 0;
        EXPECT_EQ(image.Support().GetImageInfo(Path(c.name), w, h, depth, pages), jpeg ? ixtJPG : ixtTIF);
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);

        image.Import().FromFile(Path(c.name));
        ASSERT_EQ(image.Width(), kW);
        ASSERT_EQ(image.Height(), kH);
        ImgXByteArray got = Pixels(image);
        int worst = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                for (int k = 0; k < 3; ++k)
                    worst = std::max(
                        worst, std::abs(int(got(k, x, y)) - int(upright[(size_t(y) * kW + x) * 3 + k])));
        EXPECT_LE(worst, c.tolerance);

        // The read in the background (pictures of the program and of pages read ahead) gives the
        // same picture.
        if (jpeg) {
            QImage background;
            ASSERT_TRUE(ReadPictureInBackground(Path(c.name), background));
            EXPECT_EQ(background, image.Export().ToPicture().BitmapHandle()->image);
        }
    }
}
