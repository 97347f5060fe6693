// The image object's undo ring, single pixels, palette entries and its one-line description.

#include "src/imaging/ImgX_Buffer.h"
#include "tests/imaging/ImagingFixture.h"

namespace {

// Puts one ImgX through imports, undo, redo and direct pixel or palette writes, then checks the
// pixels, counts and texts it reports. Undo slots have to be set with LetUndoCount before a
// picture can be parked, so the undo tests usually import a first picture, set the capacity and
// then import more. An import parks the picture it replaces under the import's own text, and Undo
// and Redo walk along those parked pictures. Solid fills the whole image with one colour, so pixel
// (0, 0) is enough to tell which picture is current.
class UndoTest : public ImagingTest {
protected:
    // Imports a w x h picture of one colour with the undo text.
    static void Solid(ImgX& img, Rgb c, const QString& undoText, int w = 6, int h = 4) {
        ImgXByteArray a;
        // The bounds are inclusive and the channel comes first: the default 6 x 4 picture spans
        // 0..2, 0..5 and 0..3, which takes 3 * 6 * 4 = 72 bytes.
        a.Bounds = {{0, 2}, {0, w - 1}, {0, h - 1}};
        a.Data.resize(size_t(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) a(0, x, y) = c.r, a(1, x, y) = c.g, a(2, x, y) = c.b;
        img.Import().FromByteArray(a, undoText);
    }
    // Packs a colour as Pixel returns it, with red in the lowest byte: Shade(1) is 10, 21, 199 and
    // becomes 0x00C7150A.
    static uint32_t Value(Rgb c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }
    // Gives each small index its own colour. The red value 10 * i stays within a byte up to i =
    // 25.
    static Rgb Shade(int i) { return Rgb{uint8_t(10 * i), uint8_t(20 + i), uint8_t(200 - i)}; }
};

TEST_F(UndoTest, WithoutCapacityNothingIsParked) {
    ImgX img;
    Solid(img, Shade(1), "one");
    Solid(img, Shade(2), "two");
    EXPECT_EQ(img.UndoCount(), 0);
    EXPECT_EQ(img.RedoCount(), 0);
    // With nothing parked, Undo does nothing, so the second picture stays current.
    img.Undo();
    EXPECT_EQ(img.Pixel(0, 0), Value(Shade(2)));
    EXPECT_EQ(img.UndoText(0), QString());
}

TEST_F(UndoTest, CapacityKeepsTheNewestLevelsWithTheirTexts) {
    ImgX img;
    Solid(img, Shade(0), "start");  // onto an empty image: nothing to park
    img.LetUndoCount(3);
    // Step i parks the picture of step i - 1. Step 4 needs a fourth slot, so Shade(0) falls out
    // and Shade(1), Shade(2) and Shade(3) remain, which is why the undos below end at Shade(1).
    for (int i = 1; i <= 4; ++i) Solid(img, Shade(i), QStringLiteral("  step %1 ").arg(i));
    EXPECT_EQ(img.UndoCount(), 3);
    // Texts are trimmed; 0 is the most recent step.
    EXPECT_EQ(img.UndoText(0), "step 4");
    EXPECT_EQ(img.UndoText(1), "step 3");
    EXPECT_EQ(img.UndoText(2), "step 2");
    // An index past the last level, or a negative one, gives an empty text and not an error.
    EXPECT_EQ(img.UndoText(3), QString());
    EXPECT_EQ(img.UndoText(-1), QString());
    // Three undos go back to the state after step 1; the starting picture is gone.
    for (int expected : {3, 2, 1}) {
        img.Undo();
        EXPECT_EQ(img.Pixel(0, 0), Value(Shade(expected)));
    }
    EXPECT_EQ(img.UndoCount(), 0);
    EXPECT_EQ(img.RedoCount(), 3);
    // A fourth undo finds no level and leaves both the picture and the redo levels as they are.
    img.Undo();
    EXPECT_EQ(img.Pixel(0, 0), Value(Shade(1)));
    // The texts stayed in their slots: the undone steps are the redo steps, next one first.
    EXPECT_EQ(img.RedoText(0), "step 2");
    EXPECT_EQ(img.RedoText(2), "step 4");
    EXPECT_EQ(img.RedoText(3), QString());
    for (int expected : {2, 3, 4}) {
        img.Redo();
        EXPECT_EQ(img.Pixel(0, 0), Value(Shade(expected)));
    }
    img.Redo();  // nothing left to redo
    EXPECT_EQ(img.Pixel(0, 0), Value(Shade(4)));
    EXPECT_EQ(img.UndoCount(), 3);
    EXPECT_EQ(img.RedoCount(), 0);
}

TEST_F(UndoTest, UndoAndRedoSwapTheSameBufferObjects) {
    ImgX img;
    Solid(img, Shade(1), "one");
    img.LetUndoCount(4);
    Solid(img, Shade(2), "two");
    // Comparing buffer addresses shows that undo and redo exchange whole buffers: after the redo
    // the very same object is current again, not a copy of it.
    ImgX_Buffer* current = &img.f_Buffer();
    const QString undoText = img.UndoText(0);
    int changed = 0;
    img.Changed = [&] { ++changed; };
    // An import sets the flag, so it is cleared here to show that undo and redo do not set it.
    img.LetIsChanged(false);
    img.Undo();
    EXPECT_EQ(img.RedoText(0), undoText);
    EXPECT_NE(&img.f_Buffer(), current);
    img.Redo();
    EXPECT_EQ(&img.f_Buffer(), current);
    EXPECT_EQ(changed, 2);
    EXPECT_FALSE(img.IsChanged());  // undo and redo leave the flag alone
    // With this attribute off the undo raises no event, so the counter stays at 2.
    img.LetAttrib(ixaChangedEvents, false);
    img.Undo();
    EXPECT_EQ(changed, 2);
}

TEST_F(UndoTest, ACommitAfterUndoDropsTheRedoLevels) {
    ImgX img;
    Solid(img, Shade(1), "one");
    img.LetUndoCount(5);
    Solid(img, Shade(2), "two");
    Solid(img, Shade(3), "three");
    img.Undo();
    img.Undo();
    ASSERT_EQ(img.RedoCount(), 2);
    // After two undos Shade(1) is current, so this import parks Shade(1) as the only undo level
    // and discards the two redo levels.
    Solid(img, Shade(9), "nine");
    EXPECT_EQ(img.RedoCount(), 0);
    EXPECT_EQ(img.RedoText(0), QString());
    EXPECT_EQ(img.UndoCount(), 1);
    EXPECT_EQ(img.UndoText(0), "nine");
    img.Undo();
    EXPECT_EQ(img.Pixel(0, 0), Value(Shade(1)));
}

// Raising or keeping the capacity preserves the parked levels, while lowering it drops them all,
// even when they would fit: going from 5 to 2 slots with two levels parked leaves none. A negative
// capacity acts like 0.
TEST_F(UndoTest, CapacityChanges) {
    struct Case {
        int from, to, levelsAfter;
    };
    for (const Case c : {Case{5, 2, 0}, Case{2, 5, 2}, Case{3, 3, 2}, Case{4, 0, 0}, Case{4, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        ImgX img;
        Solid(img, Shade(1), "one");
        img.LetUndoCount(c.from);
        Solid(img, Shade(2), "two");
        Solid(img, Shade(3), "three");
        img.LetUndoCount(c.to);
        EXPECT_EQ(img.UndoCount(), c.levelsAfter);
        EXPECT_EQ(img.RedoCount(), 0);
        if (c.levelsAfter == 2) {
            EXPECT_EQ(img.UndoText(1), "two");
            img.Undo();
            img.Undo();
            EXPECT_EQ(img.Pixel(0, 0), Value(Shade(1)));
            // Going forward again matters for the last check: with both levels still undone, the
            // next import would drop them and the count would be 1 instead of 3.
            img.Redo();
            img.Redo();
        }
        // After dropping the ring a commit parks only when there are slots.
        Solid(img, Shade(4), "four");
        EXPECT_EQ(img.UndoCount(), c.to > 0 ? std::min(c.levelsAfter + 1, c.to) : 0);
    }
}

TEST_F(UndoTest, NoUndoInAnyCaseParksNothingButStillChanges) {
    ImgX img;
    Solid(img, Shade(1), "one");
    img.LetUndoCount(3);
    int changed = 0;
    img.Changed = [&] { ++changed; };
    img.LetIsChanged(false);
    // This text, in whatever case, tells the import to park nothing although three slots are free.
    // The flag and the event behave as for other imports.
    Solid(img, Shade(2), "NO UNDO");
    EXPECT_EQ(img.UndoCount(), 0);
    EXPECT_TRUE(img.IsChanged());
    EXPECT_EQ(changed, 1);
}

TEST_F(UndoTest, ParkedPicturesOfFewColoursWaitAtEightBits) {
    ImgX img;
    MakeFew(img);
    img.LetUndoCount(2);
    Solid(img, Shade(1), "solid");
    // The picture comes back at the 8 bits it was parked at, with its colours unchanged.
    img.Undo();
    EXPECT_EQ(img.Attrib(ixaBitsPerPixel).toInt(), 8);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_EQ(PixelAt(img, 5, 0), (Rgb{0, 128, 0}));
}

TEST_F(UndoTest, UndoAddLevelParksAnIdenticalCopy) {
    ImgX img;
    img.LetUndoCount(3);
    img.UndoAddLevel("nothing");  // empty image: nothing happens
    EXPECT_EQ(img.UndoCount(), 0);
    EXPECT_FALSE(img.IsChanged());

    MakeRich(img);
    const ImgXByteArray before = Pixels(img);
    img.LetIsChanged(false);
    img.UndoAddLevel(" Before edit ");
    EXPECT_EQ(img.UndoCount(), 1);
    EXPECT_EQ(img.UndoText(0), "Before edit");
    EXPECT_TRUE(img.IsChanged());
    EXPECT_EQ(Pixels(img).Data, before.Data);
    // LetPixel parks nothing by itself, so the level added above is what makes this edit undoable.
    // The parked copy must not share its pixels with the current picture, or the white pixel would
    // show after the undo.
    img.LetPixel(1, 1, 0x00FFFFFF);
    img.Undo();
    EXPECT_EQ(Pixels(img).Data, before.Data);
}

// ---- Pixels and palette -------------------------------------------------------------------------

TEST_F(UndoTest, PixelReadsAndWritesOnePixel) {
    ImgX img;
    MakeRich(img, 5, 3);
    img.LetUndoCount(3);
    int changed = 0;
    img.Changed = [&] { ++changed; };
    img.LetIsChanged(false);
    const Rgb before = PixelAt(img, 4, 2);
    EXPECT_EQ(img.Pixel(4, 2), Value(before));
    img.LetPixel(4, 2, 0x00123456);  // red 0x56, green 0x34, blue 0x12
    EXPECT_EQ(PixelAt(img, 4, 2), (Rgb{0x56, 0x34, 0x12}));
    EXPECT_EQ(img.Pixel(4, 2), 0x00123456u);
    EXPECT_TRUE(img.IsChanged());
    // A pixel write sets the changed flag but raises no event and adds no undo level.
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(img.UndoCount(), 0);
    // A system colour is translated.
    img.LetPixel(0, 0, 0x80000000u | gdi::COLOR_WINDOWTEXT);
    EXPECT_EQ(img.Pixel(0, 0), gdi::GetSysColor(gdi::COLOR_WINDOWTEXT));
}

TEST_F(UndoTest, PixelOnAnEightBitPicture) {
    ImgX img;
    MakeFew(img);
    img.f_Buffer().ChangeColorDepth(8, false);
    ASSERT_EQ(img.f_Buffer().ColorDepth(), 8);
    // Taking the index from the data keeps the test independent of how the conversion orders the
    // palette.
    const uint8_t index = img.f_Buffer().Pointer()[0];
    // An entry holding, from its lowest byte up, 0xFF, 0x80 and 0: blue 0xFF, green 0x80, red 0.
    img.LetPalette(index, 0x000080FF);
    EXPECT_EQ(img.Palette(index), 0x000080FFu);
    // Palette entries hold blue in the lowest byte and pixel values hold red there, so 0x000080FF
    // in the palette reads as 0x00FF8000 from the pixel.
    EXPECT_EQ(img.Pixel(0, 0), 0x00FF8000u);
    // Setting a pixel leaves the picture at 24 bits.
    img.LetPixel(3, 2, 0x0000FF00);
    EXPECT_EQ(img.f_Buffer().ColorDepth(), 24);
    EXPECT_EQ(img.Pixel(3, 2), 0x0000FF00u);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{0, 0x80, 0xFF}));
}

TEST_F(UndoTest, PaletteSetterLeavesTheChangedFlag) {
    ImgX img;
    MakeFew(img);
    img.f_Buffer().ChangeColorDepth(8, false);
    int changed = 0;
    img.Changed = [&] { ++changed; };
    img.LetIsChanged(false);
    // Unlike LetPixel, a palette write sets no changed flag.
    img.LetPalette(200, 0x00010203);
    EXPECT_EQ(img.Palette(200), 0x00010203u);
    EXPECT_FALSE(img.IsChanged());
    EXPECT_EQ(changed, 0);
}

TEST_F(UndoTest, PixelAndPaletteErrors) {
    const QString noData = "The ImgX object does not contain any image data.";
    const QString noPalette = "The ImgX object does not contain image data with a palette.";
    ImgX empty;
    // Reading and writing report under the same source name, so the setter's errors also say
    // "ImgX.Pixel" or "ImgX.Palette".
    EXPECT_PROGRAM_ERROR(empty.Pixel(0, 0), 5, "ImgX.Pixel", noData);
    EXPECT_PROGRAM_ERROR(empty.LetPixel(0, 0, 0), 5, "ImgX.Pixel", noData);
    EXPECT_PROGRAM_ERROR(empty.Palette(0), 5, "ImgX.Palette", noData);
    EXPECT_PROGRAM_ERROR(empty.LetPalette(0, 0), 5, "ImgX.Palette", noData);

    ImgX img;
    MakeRich(img, 5, 3);
    struct Case {
        int x, y;
        const char* message;
    };
    // In a 5 x 3 picture x runs from 0 to 4 and y from 0 to 2, so these are the first values
    // outside on each side.
    for (const Case c : {Case{-1, 0, "Invalid value for X."}, Case{5, 0, "Invalid value for X."},
                         Case{0, -1, "Invalid value for Y."}, Case{0, 3, "Invalid value for Y."}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_PROGRAM_ERROR(img.Pixel(c.x, c.y), 5, "ImgX.Pixel", c.message);
        EXPECT_PROGRAM_ERROR(img.LetPixel(c.x, c.y, 0), 5, "ImgX.Pixel", c.message);
    }
    img.LetIsChanged(false);
    // The colour is checked before the position.
    EXPECT_PROGRAM_ERROR(img.LetPixel(-1, 0, 0x01000000), 5, "ImgX.Pixel", "Invalid Color Parameter");
    EXPECT_FALSE(img.IsChanged());
    EXPECT_PROGRAM_ERROR(img.Palette(0), 5, "ImgX.Palette", noPalette);
    EXPECT_PROGRAM_ERROR(img.LetPalette(0, 0), 5, "ImgX.Palette", noPalette);
    // Only a picture with a palette gets past the previous error. 0x01000000 is one more than the
    // largest 24-bit colour.
    img.f_Buffer().ChangeColorDepth(8, false);
    EXPECT_PROGRAM_ERROR(img.LetPalette(0, 0x01000000), 5, "ImgX.Palette", "Bad Color Parameter");
}

TEST_F(UndoTest, InfoDescribesThePicture) {
    ImgX img;
    EXPECT_EQ(img.Info(), "No Image");
    MakeFew(img, 16, 9);
    EXPECT_EQ(img.Info(), "16X9 Pixels  -  4 Colors");
    // Each of the 50 * 40 positions has its own red and green pair, which gives exactly 2,000
    // colours and shows the thousands separator.
    Make(img, 50, 40, [](int x, int y) { return Rgb{uint8_t(x), uint8_t(y), 7}; });
    img.f_SetReadOnlyAttrib(ixaLastFileName, "photo.jpg");
    EXPECT_EQ(img.Info(), "PHOTO.JPG  -  50X40 Pixels  -  2,000 Colors");
}

}  // namespace
