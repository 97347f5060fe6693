// Crop, a new canvas, shear and overlay: sizes, clipping, the pixels that land where, argument
// errors with their texts and sources, and undo texts.

#include "tests/imaging/EffectsExtraFixture.h"

namespace {

using GeometryTest = EffectsExtraTest;

// The top image has pixels, so the Overlay error can only be about the empty image that is drawn
// on. The member's name completes the expected source, as in ImgX.Effects.Crop.
TEST_F(GeometryTest, EmptyImagesAreRefused) {
    ImgX img, top;
    MakeFlat(top, 2, 2, {1, 2, 3});
    const struct {
        const char* member;
        std::function<void()> call;
    } cases[] = {
        {"Crop", [&] { img.Effects().Crop(0, 0, 1, 1); }},
        {"Skew", [&] { img.Effects().Skew(0, 0, 0); }},  // refused before the offset is looked at
        {"Overlay", [&] { img.Effects().Overlay(&top); }},
    };
    for (const auto& c : cases)
        EXPECT_PROGRAM_ERROR(c.call(), 5, QStringLiteral("ImgX.Effects.") + c.member, "No Image Data");
}

TEST_F(GeometryTest, CropCutsTheRectangleAndShortensNegativeEdges) {
    ImgX img;
    WithUndo(img);
    MakeCoord(img, 100, 100);
    img.Effects().Crop(10, 5, 4, 3);
    ASSERT_EQ(img.Width(), 4);
    ASSERT_EQ(img.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(PixelAt(img, x, y), Coord(x + 10, y + 5));
    EXPECT_EQ(img.UndoText(0), "Crop 10,5 - 4,3");

    ImgX shifted;
    WithUndo(shifted);
    MakeCoord(shifted, 100, 100);
    // The ten columns left of the picture are taken off the width and the left edge becomes 0, so
    // 50 shrinks to 40. The undo text gives the rectangle after this change, not the arguments.
    shifted.Effects().Crop(-10, 0, 50, 20);
    EXPECT_EQ(shifted.Width(), 40);
    EXPECT_EQ(shifted.Height(), 20);
    EXPECT_EQ(PixelAt(shifted, 39, 19), Coord(39, 19));
    EXPECT_EQ(shifted.UndoText(0), "Crop 0,0 - 40,20");

    ImgX given;
    WithUndo(given);
    MakeCoord(given, 10, 10);
    given.Effects().Crop(0, 0, 2, 2, "My crop");
    EXPECT_EQ(given.UndoText(0), "My crop");
}

TEST_F(GeometryTest, CropPastTheRightAndBottomEdgesIsBlack) {
    ImgX img;
    MakeCoord(img, 10, 10);
    // Beyond the right and bottom edges the size asked for is kept and filled. Columns 8 to 11 of
    // a 10-wide picture give two real columns and two black ones; rows 9 and 10 give one of each.
    img.Effects().Crop(8, 9, 4, 2);
    ASSERT_EQ(img.Width(), 4);
    EXPECT_EQ(PixelAt(img, 1, 0), Coord(9, 9));
    EXPECT_EQ(PixelAt(img, 2, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(img, 1, 1), (Rgb{0, 0, 0}));
    // A left edge on the right edge of the picture passes and cuts out black.
    img.Effects().Crop(4, 0, 3, 1);
    // After the first crop the picture is 4 wide, so a left edge of 4 lies just past its last
    // column.
    EXPECT_EQ(All(img), std::vector<Rgb>(3, Rgb{0, 0, 0}));
}

TEST_F(GeometryTest, CropRefusesRectanglesWithoutPixels) {
    ImgX img;
    MakeCoord(img, 100, 100);
    // The first two lose their whole size once the negative edge is cut off: 50 - 60 is below zero
    // and 20 - 20 is zero. The last two start at 101 on a side of 100, where a start of 100 would
    // still pass.
    const int32_t bad[][4] = {{-60, 0, 50, 20}, {0, -20, 10, 20}, {0, 0, 0, 5},
                              {0, 0, 5, 0},     {101, 0, 5, 5},   {0, 101, 5, 5}};
    for (const auto& r : bad)
        EXPECT_PROGRAM_ERROR(img.Effects().Crop(r[0], r[1], r[2], r[3]), 5, "ImgX.Effects.Crop",
                             "Invalid Crop Dimensions.");
    EXPECT_EQ(img.Width(), 100);
}

TEST_F(GeometryTest, CropOfAnEightBitPictureIsTwentyFourBits) {
    ImgX img;
    MakeFew(img);
    const Rgb corner = PixelAt(img, 1, 1);
    img.f_Buffer().ChangeColorDepth(8, false);
    img.Effects().Crop(1, 1, 2, 2);
    EXPECT_EQ(Depth(img), 24);
    EXPECT_EQ(PixelAt(img, 0, 0), corner);
}

TEST_F(GeometryTest, ResizeCanvasArgumentsAndEmptyImages) {
    ImgX img;
    WithUndo(img);
    // Two zeros on an empty image are a silent no-op, with no error and no change flag, while a
    // single zero or a negative side is an error.
    img.Effects().ResizeCanvas(0, 0, 0xFFFFFF);
    EXPECT_TRUE(img.IsEmpty());
    EXPECT_FALSE(img.IsChanged());
    EXPECT_PROGRAM_ERROR(img.Effects().ResizeCanvas(0, 10, 0), 5, "ImgX.Effects.ResizeCanvas",
                         "Invalid Width or Height Parameter");
    EXPECT_PROGRAM_ERROR(img.Effects().ResizeCanvas(10, -1, 0), 5, "ImgX.Effects.ResizeCanvas",
                         "Invalid Width or Height Parameter");
    EXPECT_PROGRAM_ERROR(img.Effects().ResizeCanvas(10, 10, kBadColour), 5, "ImgX.Effects.ResizeCanvas",
                         "Invalid BackColor Parameter");
    // On an empty image: a plain canvas.
    img.Effects().ResizeCanvas(200, 100, 0xFFFFFF);
    ASSERT_EQ(img.Width(), 200);
    ASSERT_EQ(img.Height(), 100);
    for (const Rgb& p : All(img)) ASSERT_EQ(p, (Rgb{255, 255, 255}));
    img.Effects().ResizeCanvas(20, 10, 0x0000FF);
    EXPECT_EQ(img.UndoText(0), "Resize Canvas 20X10");
}

TEST_F(GeometryTest, ResizeCanvasPlacesAndClipsThePicture) {
    // The x and y are where the old top left corner lands on the new canvas. With 8 x 8 at -3,-2
    // the canvas starts at old pixel 3,2; with 12 x 9 at 6,7 only a 6 x 2 corner is covered; with
    // 10 x 10 at 0,10 the picture starts below the last row and all is back colour.
    const struct {
        int32_t w, h, x, y;
    } cases[] = {{100, 100, -50, 0}, {30, 20, 5, 3},   {8, 8, -3, -2},
                 {12, 9, 6, 7},      {10, 10, -20, 0}, {10, 10, 0, 10}};
    // The same colour is passed as 0x302010, red in the lowest byte. Three different channel
    // values make a swapped order show.
    const Rgb back{0x10, 0x20, 0x30};
    for (const auto& c : cases) {
        ImgX img;
        MakeCoord(img, 100, 100);
        img.Effects().ResizeCanvas(c.w, c.h, 0x302010, c.x, c.y);
        ASSERT_EQ(img.Width(), c.w);
        ASSERT_EQ(img.Height(), c.h);
        const ImgXByteArray a = Pixels(img);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // Goes back from canvas to old picture. At offset 5,3 canvas pixel 5,3 asks for
                // old 0,0, while 4,3 asks for column -1 and so must be back colour.
                const int sx = x - c.x, sy = y - c.y;
                const Rgb want = sx >= 0 && sx < 100 && sy >= 0 && sy < 100 ? Coord(sx, sy) : back;
                ASSERT_EQ((Rgb{a(0, x, y), a(1, x, y), a(2, x, y)}), want)
                    << c.w << "x" << c.h << " at " << c.x << "," << c.y << " pixel " << x << "," << y;
            }
    }
}

TEST_F(GeometryTest, ResizeCanvasOfAnEightBitPicture) {
    ImgX img;
    MakeFew(img);
    const Rgb first = PixelAt(img, 0, 0);
    img.f_Buffer().ChangeColorDepth(8, false);
    img.Effects().ResizeCanvas(20, 12, 0, 2, 1);
    EXPECT_EQ(Depth(img), 24);
    EXPECT_EQ(PixelAt(img, 2, 1), first);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{0, 0, 0}));
}

TEST_F(GeometryTest, SkewGrowsThePictureWithTheBackColour) {
    ImgX img;
    WithUndo(img);
    MakeFlat(img, 100, 50, {200, 100, 50});
    img.LetIsChanged(false);
    img.Effects().Skew(0, 0, 0);
    EXPECT_EQ(img.UndoCount(), 0);
    EXPECT_FALSE(img.IsChanged());

    // Direction 1 shears vertically and adds the size of the offset to the height, 50 + 20 = 70,
    // although the offset is negative; the undo text keeps the sign.
    img.Effects().Skew(1, -20, 0);
    EXPECT_EQ(img.Width(), 100);
    EXPECT_EQ(img.Height(), 70);
    EXPECT_EQ(img.UndoText(0), "Skew Vertical -20");

    ImgX wide;
    WithUndo(wide);
    MakeFlat(wide, 20, 10, {200, 100, 50});
    wide.Effects().Skew(0, 10, 0x0000FF);  // red (OLE colour, red in the lowest byte)
    ASSERT_EQ(wide.Width(), 30);
    ASSERT_EQ(wide.Height(), 10);
    EXPECT_EQ(wide.UndoText(0), "Skew Horizontal 10");
    // The top row stays at the left edge, the bottom row moves by the whole offset.
    EXPECT_EQ(PixelAt(wide, 0, 0), (Rgb{200, 100, 50}));
    // At width 30 the top row fills columns 0 to 19 and the bottom row columns 10 to 29, so the
    // other two corners show the back colour.
    EXPECT_EQ(PixelAt(wide, 29, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(wide, 0, 9), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(wide, 29, 9), (Rgb{200, 100, 50}));

    EXPECT_PROGRAM_ERROR(wide.Effects().Skew(2, 5, 0), 5, "ImgX.Effects.Skew", "Invalid Direction Parameter");
    // An offset of 0 does not hide a bad direction: the direction is checked before the early
    // return for no offset.
    EXPECT_PROGRAM_ERROR(wide.Effects().Skew(-1, 0, 0), 5, "ImgX.Effects.Skew",
                         "Invalid Direction Parameter");
}

TEST_F(GeometryTest, OverlayDrawsAnotherImageClippedToThePicture) {
    // On the 8 x 5 base, 7,4 leaves only the top image's first pixel visible, and -2,-1 leaves its
    // last column from the second row on, so base pixel 0,0 gets top pixel 2,1.
    const struct { int32_t l, t; } places[] = {{2, 1}, {-2, -1}, {7, 4}, {0, 0}};
    for (const auto& at : places) {
        ImgX base, top;
        MakeFlat(base, 8, 5, {9, 9, 9});
        MakeCoord(top, 3, 3);
        base.Effects().Overlay(&top, at.l, at.t);
        const ImgXByteArray a = Pixels(base);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = x - at.l, sy = y - at.t;
                const Rgb want = sx >= 0 && sx < 3 && sy >= 0 && sy < 3 ? Coord(sx, sy) : Rgb{9, 9, 9};
                ASSERT_EQ((Rgb{a(0, x, y), a(1, x, y), a(2, x, y)}), want) << at.l << "," << at.t;
            }
    }
}

TEST_F(GeometryTest, OverlayOpacityTransparencyAndUndoTexts) {
    ImgX base, top;
    WithUndo(base);
    MakeFlat(base, 4, 1, {0, 0, 0});
    Make(top, 4, 1, [](int x, int) { return x == 1 ? Rgb{255, 0, 255} : Rgb{200, 100, 50}; });
    base.Effects().Overlay(&top, 0, 0, 100, 0xFF00FF);  // magenta left out
    EXPECT_EQ(All(base), (std::vector<Rgb>{{200, 100, 50}, {0, 0, 0}, {200, 100, 50}, {200, 100, 50}}));
    EXPECT_EQ(base.UndoText(0), "Overlay 100%");

    ImgX dim;
    WithUndo(dim);
    MakeFlat(dim, 2, 1, {0, 0, 0});
    // Half opacity over black halves each channel: 200, 100, 50 become 100, 50, 25. The top image
    // is wider than this one and is cut at its edge.
    dim.Effects().Overlay(&top, 0, 0, 50);
    EXPECT_EQ(PixelAt(dim, 0, 0), (Rgb{100, 50, 25}));
    EXPECT_EQ(dim.UndoText(0), "Overlay 50%");
    dim.Effects().Overlay(&top, 0, 0, 0);  // counts as 1
    EXPECT_EQ(dim.UndoText(0), "Overlay 1%");
    dim.Effects().Overlay(&top, 0, 0, 250);
    EXPECT_EQ(dim.UndoText(0), "Overlay 100%");
    // Opacity 250 is held to 100, and full opacity replaces the pixel, so what the two weaker
    // overlays left there does not matter.
    EXPECT_EQ(PixelAt(dim, 0, 0), (Rgb{200, 100, 50}));
}

TEST_F(GeometryTest, OverlayThatCoversNothingChangesNothing) {
    ImgX base, top;
    WithUndo(base);
    MakeFlat(base, 10, 10, {1, 1, 1});
    MakeFlat(top, 3, 3, {7, 7, 7});
    base.LetIsChanged(false);
    // At -3 the 3-wide top image ends on the column just before the picture, so not one pixel
    // overlaps.
    for (auto [l, t] : {std::pair{11, 0}, std::pair{0, 11}, std::pair{-3, 0}, std::pair{0, -3}}) {
        base.Effects().Overlay(&top, l, t);
        EXPECT_EQ(base.UndoCount(), 0) << l << "," << t;
    }
    EXPECT_FALSE(base.IsChanged());
}

TEST_F(GeometryTest, OverlayRefusesOtherObjectsAndEmptyImages) {
    ImgX base, empty;
    MakeFlat(base, 4, 4, {1, 1, 1});
    const QString typeText = "TopImage parameter must be an ImgX object or a Picture object.";
    // An empty argument and a null image pointer both count as a wrong type; an image without
    // pixels gets a text of its own.
    EXPECT_PROGRAM_ERROR(base.Effects().Overlay({}), 5, "ImgX.Effects.Overlay", typeText);
    EXPECT_PROGRAM_ERROR(base.Effects().Overlay(static_cast<ImgX*>(nullptr)), 5, "ImgX.Effects.Overlay",
                         typeText);
    EXPECT_PROGRAM_ERROR(base.Effects().Overlay(&empty), 5, "ImgX.Effects.Overlay",
                         "Overlay ImgX contains no image data.");
}

TEST_F(GeometryTest, OverlayOfAPictureObject) {
    ImgX base, source;
    MakeFlat(base, 6, 6, {0, 0, 0});
    MakeCoord(source, 3, 2);
    const gdi::Picture picture = source.f_Picture();
    ASSERT_FALSE(picture.IsNothing());
    base.Effects().Overlay(picture, 2, 3);
    EXPECT_EQ(PixelAt(base, 2, 3), Coord(0, 0));
    EXPECT_EQ(PixelAt(base, 4, 4), Coord(2, 1));
    EXPECT_EQ(PixelAt(base, 1, 3), (Rgb{0, 0, 0}));
}

TEST_F(GeometryTest, OverlayOntoAnEightBitPictureAndFromOne) {
    ImgX base, top;
    MakeFew(base);
    base.f_Buffer().ChangeColorDepth(8, false);
    MakeFew(top, 2, 2);
    const Rgb topFirst = PixelAt(top, 0, 0);
    top.f_Buffer().ChangeColorDepth(8, false);
    // The picture MakeFew gives by default must reach to 5,5, or the overlay would cover nothing
    // and the base would stay at eight bits.
    base.Effects().Overlay(&top, 5, 5);
    EXPECT_EQ(Depth(base), 24);
    EXPECT_EQ(PixelAt(base, 5, 5), topFirst);
    EXPECT_EQ(Depth(top), 8);  // the top image is read, not changed
}

}  // namespace
