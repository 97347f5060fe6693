// The picture clip's record: default repair at load, write-through, the crop under every turn
// and mirror, the frame and the matting.

#include "document/ClipTestFixture.h"

namespace {

// Changes a clsImageClip through its setters and compares the object with the rows it writes.
// Clips and Frames give SetNull the table cursors for preparing damaged rows. The table functions
// work on the cursor's current row, so the tests move to a clip's row by id, or find its frame,
// before reading. Their bool argument reports null; it is set to true beforehand so that false
// proves a value was stored. A turn needs a successful LoadImage first, and so does a mirror that
// is to move the crop.
db::Cursor& Clips() { return db::CursorOf(QStringLiteral("tblImageClip")); }
db::Cursor& Frames() { return db::CursorOf(QStringLiteral("tblImageFrame")); }

}  // namespace

class ClipRecordTest : public ClipDbTest {
protected:
    // A loaded clip of a 400 x 300 picture with the crop 50, 20, 200 x 100.
    std::unique_ptr<clsImageClip> LoadedClip(int32_t& id) {
        MakePicture(QStringLiteral("p400x300.png"), 400, 300);
        // 2880 twips for a crop 200 wide and 100 high makes the clip 1440 high, so width and
        // height can be told apart after a turn.
        id = ClipRow(SourceRow(QStringLiteral("p400x300.png")), 50, 20, 200, 100, 2880);
        auto clip = std::make_unique<clsImageClip>();
        clip->Load(id, nullptr);
        clip->LoadImage();
        EXPECT_TRUE(clip->SourceImageUsable());
        return clip;
    }
};

TEST_F(ClipRecordTest, NullFieldsLoadAsDefaultsAndAreWrittenBack) {
    // The fives differ from the defaults checked below, so a field that was left unrepaired would
    // show.
    const int32_t id = ClipRow(SourceRow(QStringLiteral("none.png")), 5, 5, 5, 5, 5);
    for (const char* f : {"CropTop", "CropLeft", "CropHeight", "CropWidth", "RenderTop", "RenderLeft",
                          "RenderWidth", "BSEffect", "BSMagnitude", "Brightness", "Contrast", "Rotate",
                          "FlipH", "FlipV", "MakeGray", "ShapeNumber"})
        SetNull(Clips(), f);
    clsImageClip clip;
    clip.Load(id, nullptr);
    EXPECT_EQ(clip.CropLeft(), 0);
    EXPECT_EQ(clip.CropTop(), 0);
    EXPECT_EQ(clip.CropWidth(), 100);
    EXPECT_EQ(clip.CropHeight(), 100);
    // 3000 twips is then held to hundredths of an inch by the size check: 2.08 inches.
    EXPECT_NEAR(clip.RenderWidth(), 2995.2, 1e-9);
    // The default crop is 100 x 100, so the clip comes out square.
    EXPECT_DOUBLE_EQ(clip.RenderHeight(), clip.RenderWidth());
    EXPECT_EQ(clip.Rotation(), 0);
    EXPECT_FALSE(clip.FlipH() || clip.FlipV() || clip.MakeGray());
    EXPECT_EQ(clip.ShapeNumber(), 0);
    EXPECT_FALSE(clip.SourceImageIsLoaded());
    EXPECT_FALSE(clip.SourceImageUsable());
    tblImageClip::tblImageClipGoToID(id);
    bool n = true;
    // Read from the table and not from the object: the repair at load has to reach the row as
    // well.
    EXPECT_EQ(tblImageClip::tblImageClipGetCropWidth(n), 100);
    EXPECT_FALSE(n);
    EXPECT_NEAR(tblImageClip::tblImageClipGetRenderWidth(n), 2995.2, 1e-9);
    tblImageClip::tblImageClipGetShapeNumber(n);
    EXPECT_FALSE(n);
    tblImageClip::tblImageClipGetFlipV(n);
    EXPECT_FALSE(n);
}

TEST_F(ClipRecordTest, NullOwnerKeysEndTheProgram) {
    // These two keys have no sensible default, so Load reports error -1 with the field and record
    // id instead of repairing them.
    for (const char* field : {"PageElementID", "SourceImageID"}) {
        const int32_t id = ClipRow(SourceRow(QStringLiteral("x.png")), 0, 0, 50, 50, 1440);
        SetNull(Clips(), field);
        clsImageClip clip;
        ExpectReported(
            [&] { clip.Load(id, nullptr); }, -1,
            QStringLiteral("Null value for Field '%1', for Record with ID = %2.").arg(field).arg(id),
            QStringLiteral("Load"), QStringLiteral("clsImageClip.Load"));
    }
}

TEST_F(ClipRecordTest, AFrameRowIsMadeGreyOnceAndNullColoursTurnBlack) {
    const int32_t id = ClipRow(SourceRow(QStringLiteral("x.png")), 0, 0, 50, 50, 1440);
    {
        // The first load finds no frame row and makes one in grey. The scope ends this clip before
        // the row is changed behind it.
        clsImageClip clip;
        clip.Load(id, nullptr);
        EXPECT_EQ(clip.FrameRed(), 128);
        EXPECT_EQ(clip.FrameGreen(), 128);
        EXPECT_EQ(clip.FrameBlue(), 128);
        EXPECT_DOUBLE_EQ(clip.FrameThickness(), 0);
    }
    // Finding the row also makes it the current one, which the SetNull calls below then change.
    ASSERT_TRUE(tblImageFrame::tblImageFrameFindByImageClipID(id));
    SetNull(Frames(), "Red");
    SetNull(Frames(), "Green");
    SetNull(Frames(), "Blue");
    SetNull(Frames(), "Thickness");
    clsImageClip clip;
    // The row exists now, so null colours are read as 0 and not replaced by the grey of a new row.
    clip.Load(id, nullptr);
    EXPECT_EQ(clip.FrameRed(), 0);
    EXPECT_EQ(clip.FrameGreen(), 0);
    EXPECT_EQ(clip.FrameBlue(), 0);
    ASSERT_TRUE(tblImageFrame::tblImageFrameFindByImageClipID(id));
    bool n = true;
    EXPECT_EQ(tblImageFrame::tblImageFrameGetRed(n), 0);
    EXPECT_FALSE(n);
    // From here the setters are tested: each value must be in the row without a separate save.
    clip.LetFrameRed(200);
    clip.LetFrameThickness(144);
    ASSERT_TRUE(tblImageFrame::tblImageFrameFindByImageClipID(id));
    EXPECT_EQ(tblImageFrame::tblImageFrameGetRed(n), 200);
    EXPECT_DOUBLE_EQ(tblImageFrame::tblImageFrameGetThickness(n), 144);
}

TEST_F(ClipRecordTest, MattingGeometry) {
    const int32_t id = ClipRow(SourceRow(QStringLiteral("x.png")), 0, 0, 1000, 1389, 1440, 1440, 1440);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LetFrameThickness(144);
    // The matting is the picture grown by the frame on each side: 1440 - 144 = 1296 for the left
    // edge and 1440 + 2 * 144 = 1728 for the width.
    EXPECT_DOUBLE_EQ(clip.MattingLeft(), 1296);
    EXPECT_DOUBLE_EQ(clip.MattingTop(), 1296);
    EXPECT_DOUBLE_EQ(clip.MattingWidth(), 1728);
    EXPECT_DOUBLE_EQ(clip.MattingHeight(), clip.RenderHeight() + 288);
    // Moving the matting moves the picture inside it: 1000 + 144 = 1144.
    clip.LetMattingLeft(1000);
    EXPECT_DOUBLE_EQ(clip.RenderLeft(), 1144);
    // The matting follows the new thickness: 1440 + 2 * 72 = 1584 wide, and with the picture at
    // 720 its left edge is 720 - 72 = 648.
    clip.LetFrameThickness(72);
    EXPECT_DOUBLE_EQ(clip.MattingWidth(), 1584);
    clip.LetRenderLeft(720);
    EXPECT_DOUBLE_EQ(clip.MattingLeft(), 648);
}

TEST_F(ClipRecordTest, SettingTheHeldValueWritesNothing) {
    const int32_t id = ClipRow(SourceRow(QStringLiteral("x.png")), 0, 0, 50, 50, 1440);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LetBrightness(12.5);
    tblImageClip::tblImageClipGoToID(id);
    bool n = true;
    EXPECT_DOUBLE_EQ(tblImageClip::tblImageClipGetBrightness(n), 12.5);
    // Changed behind the object's back: setting the held value again leaves the row alone.
    tblImageClip::tblImageClipPutBrightness(99);
    tblImageClip::tblImageClipPutRenderTop(77);
    clip.LetBrightness(12.5);
    clip.LetRenderTop(clip.RenderTop());
    tblImageClip::tblImageClipGoToID(id);
    // The planted 99 and 77 survive, so the setters compared with the value held in the object and
    // skipped the write.
    EXPECT_DOUBLE_EQ(tblImageClip::tblImageClipGetBrightness(n), 99);
    EXPECT_DOUBLE_EQ(tblImageClip::tblImageClipGetRenderTop(n), 77);
}

TEST_F(ClipRecordTest, TurningKeepsTheCropOnTheSamePartOfThePicture) {
    struct Case {
        int32_t to;
        int32_t left, top, width, height;
        bool widthFromHeight;  // the old render height becomes the render width
    };
    // In the 400 x 300 picture the crop leaves 150 columns at its right and 180 rows below it.
    // Turn 1 makes the rows below the new left, 300 - 20 - 100 = 180, and the old left the new
    // top. Turn 2 gives 400 - 50 - 200 = 150 and 180. Turn 3 makes the old top the new left and
    // 150 the new top.
    const Case cases[] = {
        {1, 180, 50, 100, 200, true},
        {2, 150, 180, 200, 100, false},
        {3, 20, 150, 100, 200, true},
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        auto clip = LoadedClip(id);
        // Read before the turn, which changes both. A quarter turn shows the clip 1440 wide
        // instead of 2880, so its scale on the page stays the same.
        const double oldHeight = clip->RenderHeight(), oldWidth = clip->RenderWidth();
        clip->LetRotation(c.to);
        EXPECT_EQ(clip->Rotation(), c.to);
        EXPECT_EQ(clip->CropLeft(), c.left) << "to " << c.to;
        EXPECT_EQ(clip->CropTop(), c.top) << "to " << c.to;
        EXPECT_EQ(clip->CropWidth(), c.width) << "to " << c.to;
        EXPECT_EQ(clip->CropHeight(), c.height) << "to " << c.to;
        EXPECT_DOUBLE_EQ(clip->RenderWidth(), c.widthFromHeight ? oldHeight : oldWidth);
        const StoredCrop s = Stored(id);
        EXPECT_EQ(s.left, c.left);
        EXPECT_EQ(s.top, c.top);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_DOUBLE_EQ(s.renderWidth, clip->RenderWidth());
        bool n = true;
        tblImageClip::tblImageClipGoToID(id);
        EXPECT_EQ(tblImageClip::tblImageClipGetRotate(n), c.to);
        // The picture in memory has been turned as well, not just the crop numbers.
        EXPECT_EQ(clip->SourceImage()->AppliedRotation(), c.to);
    }
    // And back: 1 to 0 on the turned picture restores the crop.
    int32_t id = 0;
    auto clip = LoadedClip(id);
    clip->LetRotation(1);
    // The turned picture is 300 wide. The way back has to reckon with this size, not with that of
    // the file.
    EXPECT_EQ(clip->SourcePixelsWide(), 300);
    clip->LetRotation(0);
    EXPECT_EQ(clip->CropLeft(), 50);
    EXPECT_EQ(clip->CropTop(), 20);
    EXPECT_EQ(clip->CropWidth(), 200);
    EXPECT_EQ(clip->CropHeight(), 100);
}

TEST_F(ClipRecordTest, TurningWithoutAPictureEndsTheProgram) {
    const int32_t id = ClipRow(SourceRow(QStringLiteral("absent.png")), 0, 0, 50, 50, 1440);
    clsImageClip clip;
    clip.Load(id, nullptr);
    // LoadImage was never called. A turn needs the picture, so it reports an error, whereas a
    // mirror without a picture goes through.
    ExpectReported([&] { clip.LetRotation(1); }, -1, QStringLiteral("No Image Available"),
                   QStringLiteral("Let Rotation"), QStringLiteral("clsImageClip.Let Rotation"));
}

TEST_F(ClipRecordTest, MirroringMovesACropButNotAWholePicture) {
    int32_t id = 0;
    auto clip = LoadedClip(id);
    struct Step {
        bool horizontal, value;
        int32_t left, top;
    };
    // A mirrored left is 400 - 50 - 200 = 150 and a mirrored top 300 - 20 - 100 = 180. Repeating
    // the first step must not move the crop back to 50.
    const Step steps[] = {
        {true, true, 150, 20}, {true, true, 150, 20},  // already set: nothing happens
        {true, false, 50, 20}, {false, true, 50, 180}, {false, false, 50, 20},
    };
    for (const Step& s : steps) {
        if (s.horizontal)
            clip->LetFlipH(s.value);
        else
            clip->LetFlipV(s.value);
        EXPECT_EQ(clip->CropLeft(), s.left);
        EXPECT_EQ(clip->CropTop(), s.top);
        EXPECT_EQ(Stored(id).left, s.left);
        EXPECT_EQ(Stored(id).top, s.top);
    }
    // A crop of the whole picture mirrors onto itself, so left and top stay 0 while the two flags
    // are still stored.
    clip->AdjustCropping(0, 0, 400, 300);
    EXPECT_FALSE(clip->IsCropped());
    clip->LetFlipH(true);
    clip->LetFlipV(true);
    EXPECT_EQ(clip->CropLeft(), 0);
    EXPECT_EQ(clip->CropTop(), 0);
    bool n = true;
    tblImageClip::tblImageClipGoToID(id);
    EXPECT_TRUE(tblImageClip::tblImageClipGetFlipH(n));
    EXPECT_TRUE(tblImageClip::tblImageClipGetFlipV(n));
}

TEST_F(ClipRecordTest, MirroringAClipWithoutItsPictureKeepsTheCrop) {
    const int32_t id = ClipRow(SourceRow(QStringLiteral("absent.png")), 30, 40, 50, 50, 1440);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LoadImage();
    ASSERT_TRUE(clip.SourceImageMissing());
    // The new left would depend on the picture's width, which a missing file cannot give, so the
    // crop stays at 30.
    clip.LetFlipH(true);
    EXPECT_EQ(clip.CropLeft(), 30);
    EXPECT_EQ(Stored(id).left, 30);
}

TEST_F(ClipRecordTest, DeleteRemovesFrameAndClipButNotTheSource) {
    const int32_t source = SourceRow(QStringLiteral("x.png"));
    const int32_t id = ClipRow(source, 0, 0, 50, 50, 1440);
    clsImageClip clip;
    clip.Load(id, nullptr);
    // 7 is the page element that ClipRow gives its rows; the index is that number plus 1000.
    EXPECT_EQ(clip.ClickerIndex(), 7 + 1000);
    clip.Delete();
    EXPECT_FALSE(tblImageFrame::tblImageFrameFindByImageClipID(id));
    EXPECT_FALSE(tblImageClip::tblImageClipFindByPageElementID(7));
    // The clip refers to its source row but does not own it.
    EXPECT_TRUE(tblSourceImage::tblSourceImageFindByID(source));
}
