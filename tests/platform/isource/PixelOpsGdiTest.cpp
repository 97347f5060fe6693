// Bitmaps, palettes and device contexts of the drawing layer.

#include <gtest/gtest.h>

#include <QImage>
#include <array>

#include "platform/gdi/Gdi.h"
#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace pixeltest;

namespace {
// QImage::pixel returns the alpha in the top byte, 0xFF for an opaque pixel, so it is masked off
// to allow comparison with plain 0xRRGGBB numbers.
Rgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
}  // namespace

TEST(PixelOpsGdi, BitmapsRoundTripThePixels) {
    auto p = Pixels({0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000});
    isource::HBITMAP bitmap = isource::ISRGBToHBITMAP(p.data(), 3, 2, nullptr, nullptr);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->image.width(), 3);
    EXPECT_EQ(bitmap->image.height(), 2);
    EXPECT_EQ(At(bitmap->image, 0, 0), 0xFF0000u);
    EXPECT_EQ(At(bitmap->image, 2, 0), 0x0000FFu);
    // The fourth pixel of the input starts the second row, so this would fail if the rows were
    // stored upside down.
    EXPECT_EQ(At(bitmap->image, 0, 1), 0x123456u);

    int32_t w = 0, h = 0;
    isource::Block back = isource::ISHBITMAPToRGB(bitmap, w, h, nullptr, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // The result must be exactly 18 bytes, 3 pixels of 3 bytes in 2 rows, with no padding left
    // from the bitmap.
    EXPECT_EQ(std::vector<uint8_t>(back.data(), back.data() + back.size()), p);
}

TEST(PixelOpsGdi, PackedDibBecomesABitmap) {
    auto p = Noise(5, 4, 2);
    isource::Block dib = isource::ISRGBToDIB(p.data(), 5, 4);
    ASSERT_TRUE(dib);
    isource::HBITMAP bitmap = isource::ISDIBToHBITMAP(dib.data(), nullptr, nullptr);
    ASSERT_TRUE(bitmap);
    // Five pixels make a 15-byte row, so the DIB in between has padding and bottom-up rows, and
    // both must be undone in the bitmap.
    EXPECT_EQ(gdi::BitmapToRGB(bitmap), p);
}

TEST(PixelOpsGdi, PaletteKeepsItsEntries) {
    // The second entry has its top byte set. The palette must keep only the lower 24 bits, so it
    // comes back as 0x445566.
    std::array<uint32_t, 4> table{0x112233, 0xFF000000 | 0x445566, 0, 0xFFFFFF};
    isource::HPALETTE palette = isource::ISRGBQUADToHPALETTE(table.data(), 4);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->entries, (std::vector<uint32_t>{0x112233, 0x445566, 0, 0xFFFFFF}));
}

TEST(PixelOpsGdi, DeviceContextReadsClipToItsPicture) {
    QImage image(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) image.setPixel(x, y, qRgb(x * 10 + 1, y * 10 + 1, 200));
    auto dc = gdi::DeviceContext::ForImage(&image);
    // Gives the colour expected at a position, for example 21, 11, 200 at 2, 1. No channel is ever
    // 0, so a picture pixel cannot be mistaken for the black outside.
    auto c = [](int x, int y) { return Rgb(x * 10 + 1) << 16 | Rgb(y * 10 + 1) << 8 | 200; };

    isource::Block whole = isource::ISDCToRGB(dc.get(), 0, 0, 4, 3);
    ASSERT_TRUE(whole);
    // Index 5 in rows of 4 is the pixel at 1, 1.
    EXPECT_EQ(Colors(whole.data(), 12)[5], c(1, 1));

    // Partly outside on every side: black there.
    isource::Block rect = isource::ISDCToRGB(dc.get(), -1, 2, 6, 2);
    ASSERT_TRUE(rect);
    // The rectangle covers columns -1 to 4 and rows 2 to 3, while the picture ends at column 3 and
    // row 2. Only the four middle pixels of the first row are real, and the result still has the
    // full 6 x 2 size.
    EXPECT_EQ(Colors(rect.data(), 12),
              (std::vector<Rgb>{0, c(0, 2), c(1, 2), c(2, 2), c(3, 2), 0, 0, 0, 0, 0, 0, 0}));
}

TEST(PixelOpsGdi, RefusedArgumentsSetTheLastError) {
    int32_t w = 0, h = 0;
    ResetLastError();
    EXPECT_FALSE(isource::ISHBITMAPToRGB(nullptr, w, h, nullptr, nullptr));
    EXPECT_EQ(isource::ISGetLastError(), isource::kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(isource::ISRGBToHBITMAP(nullptr, 2, 2, nullptr, nullptr));
    EXPECT_EQ(isource::ISGetLastError(), isource::kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(isource::ISRGBQUADToHPALETTE(nullptr, 4));
    EXPECT_EQ(isource::ISGetLastError(), isource::kErrBadParameter);
    ResetLastError();
    EXPECT_FALSE(isource::ISDCToRGB(nullptr, 0, 0, 2, 2));
    EXPECT_EQ(isource::ISGetLastError(), isource::kErrBadParameter);
    // A device context without pixels to read (as a printer's).
    gdi::DeviceContext bare;
    ResetLastError();
    // The pointer itself is valid, so this is reported with the device context code and not as a
    // bad parameter like the null one above.
    EXPECT_FALSE(isource::ISDCToRGB(&bare, 0, 0, 2, 2));
    EXPECT_EQ(isource::ISGetLastError(), isource::kErrDeviceContext);
}
