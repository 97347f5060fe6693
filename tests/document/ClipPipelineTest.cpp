// The picture pipeline: the order and arguments of the effect calls, the caching rule, the
// viewing image, and a failing step that leaves the clip unloadable with one message.

#include "document/ClipTestFixture.h"
#include "src/settings/clsUniqueInfo.h"
#include "support/DocumentStandIns.h"

namespace {

// Records each effect call as text and runs the engine's own effect; one call can be made to fail.
class RecordingEffects : public ClipEffectsEngine {
public:
    // Holds the calls in the order they were made. LoadedClip clears it, so a test sees just what
    // it caused after loading.
    QStringList calls;
    // A prefix of the recorded text, so "Blur" matches "Blur 40". While it is empty no call fails.
    QString failOn;

    // The overrides note the call before running the base effect. A call chosen to fail is
    // therefore recorded, but its effect never touches the image.
    void Flip(ImgX& image, int32_t direction) override {
        Note(QStringLiteral("Flip %1").arg(direction));
        ClipEffectsEngine::Flip(image, direction);
    }
    void Brightness(ImgX& image, int32_t b, int32_t c) override {
        Note(QStringLiteral("Brightness %1 %2").arg(b).arg(c));
        ClipEffectsEngine::Brightness(image, b, c);
    }
    void Blur(ImgX& image, int32_t p) override {
        Note(QStringLiteral("Blur %1").arg(p));
        ClipEffectsEngine::Blur(image, p);
    }
    void Sharpen(ImgX& image, int32_t p) override {
        Note(QStringLiteral("Sharpen %1").arg(p));
        ClipEffectsEngine::Sharpen(image, p);
    }
    void GrayScale(ImgX& image) override {
        Note(QStringLiteral("GrayScale"));
        ClipEffectsEngine::GrayScale(image);
    }
    void Resize(ImgX& image, int32_t w, int32_t h) override {
        Note(QStringLiteral("Resize %1 %2").arg(w).arg(h));
        ClipEffectsEngine::Resize(image, w, h);
    }

private:
    // Appends the call and then throws if it matches failOn. The cast makes the error number a
    // negative 32-bit value.
    void Note(const QString& call) {
        calls << call;
        if (!failOn.isEmpty() && call.startsWith(failOn))
            throw ProgramError(int32_t(0x80040290), QStringLiteral("Out of memory"),
                               QStringLiteral("ISBlurImage"));
    }
};

}  // namespace

class ClipPipelineTest : public ClipDbTest {
protected:
    void SetUp() override {
        ClipDbTest::SetUp();
        // A new settings object for each test keeps a caching switch turned on in one test from
        // reaching the next.
        Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
    }
    void TearDown() override {
        Settings::UniqueInfo.reset();
        ClipDbTest::TearDown();
    }

    // Writes a 120 x 90 picture and a clip row that shows it whole at 1800 twips, then loads the
    // clip. The row's id comes back through the parameter so that a test can read the stored row.
    // The load is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::unique_ptr<clsImageClip> LoadedClip(int32_t& id) {
        MakePicture(QStringLiteral("p120x90.png"), 120, 90);
        id = ClipRow(SourceRow(QStringLiteral("p120x90.png")), 0, 0, 120, 90, 1800);
        auto clip = std::make_unique<clsImageClip>();
        clip->Load(id, nullptr);
        clip->LoadImage();
        EXPECT_TRUE(clip->SourceImageUsable());
        effects.calls.clear();
        return clip;
    }

    RecordingEffects effects;
    // Must stay below effects: members are built in declaration order and destroyed in reverse, so
    // the engine handed over here exists for as long as this object does.
    core::ScopedInstall<ClipEffectsEngine> effectsInstalled{ClipEffectsSeat(), effects};
};

TEST_F(ClipPipelineTest, EffectsRunInTheirFixedOrderWithRoundedArguments) {
    struct Case {
        bool flipV, flipH;
        double brightness, contrast;
        int32_t bsEffect;
        double bsMagnitude;
        bool gray;
        QStringList expected;
    };
    // Halves round to the even number: 2.5 gives 2, -3.5 gives -4 and 50.5 gives 50. Whether
    // Brightness runs is decided before rounding: 0.4 still gives a call with 0 0, while 0.00005
    // counts as zero. Effect 1 blurs and 2 sharpens; 0 and 3 do neither, whatever the magnitude.
    const Case cases[] = {
        {true,
         true,
         2.5,
         -3.5,
         1,
         50.5,
         true,
         {"Flip 1", "Flip 0", "Brightness 2 -4", "Blur 50", "GrayScale"}},
        {false, false, 0.00005, 0, 2, 10, false, {"Sharpen 10"}},
        {false, false, 0.4, 0, 0, 30, false, {"Brightness 0 0"}},
        {false, true, 0, 0, 3, 80, false, {"Flip 0"}},
        {false, false, 0, 0, 0, 0, false, {}},
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        // A new clip and row per case, so no setting carries over from the case before.
        auto clip = LoadedClip(id);
        clip->LetFlipV(c.flipV);
        clip->LetFlipH(c.flipH);
        clip->LetBrightness(c.brightness);
        clip->LetContrast(c.contrast);
        clip->LetBSEffect(c.bsEffect);
        clip->LetBSMagnitude(c.bsMagnitude);
        clip->LetMakeGray(c.gray);
        // Builds the bitmap on demand, without a CreateProcessedImage call before it. The exact
        // list also shows that the setters add no effect calls of their own.
        ASSERT_TRUE(clip->ProceessedBitmap());
        EXPECT_EQ(effects.calls, c.expected);
    }
}

TEST_F(ClipPipelineTest, TheProcessedBitmapIsKeptOnlyWhenCaching) {
    int32_t id = 0;
    auto clip = LoadedClip(id);
    // Relies on caching being off in a new clsUniqueInfo: the call then leaves nothing held.
    clip->CreateProcessedImage();
    EXPECT_FALSE(clip->HasProcessedBitmap());
    // Asking for the bitmap directly builds it even with caching off, at the size of the uncropped
    // picture.
    const gdi::HBITMAP built = clip->ProceessedBitmap();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->image.width(), 120);
    EXPECT_EQ(built->image.height(), 90);
    clip->DeleteProcessedBitmap();
    EXPECT_FALSE(clip->HasProcessedBitmap());

    Settings::UniqueInfo->LetCacheProcessedImage(true);
    clip->CreateProcessedImage();
    EXPECT_TRUE(clip->HasProcessedBitmap());
    clip->CreateViewingImage();
    EXPECT_TRUE(clip->HasProcessedBitmap()) << "a cached bitmap outlives the viewing image";
    // Unloading the picture drops the cached bitmap too, so it cannot outlive its source.
    clip->UnLoadImage();
    EXPECT_FALSE(clip->HasProcessedBitmap());
}

TEST_F(ClipPipelineTest, TheViewingImageIsTheCropAtScreenSize) {
    int32_t id = 0;
    auto clip = LoadedClip(id);
    clip->LetFlipH(true);
    // In the mirrored picture the blue right half lies at the left: the crop takes the last
    // 30 columns of blue and the first 30 of the (top) green quarter.
    clip->AdjustCropping(30, 0, 60, 45);
    clip->CreateViewingImage();
    // 1800 twips at 15 twips per pixel.
    EXPECT_EQ(clip->ViewingPixWide(), 120);
    EXPECT_EQ(clip->ViewingPixHigh(), 90);  // the 60 x 45 crop, enlarged
    // The flip runs on the whole picture before the crop is cut out, and the resize comes last:
    // 1800 / 15 = 120 wide, and 120 * 45 / 60 = 90 high.
    EXPECT_EQ(effects.calls, (QStringList{"Flip 0", "Resize 120 90"}));
    EXPECT_FALSE(clip->HasProcessedBitmap()) << "built for the viewing image only, then freed";
    const ImgXByteArray& v = clip->ViewingImage();
    // The dimensions are colour channel, x and y. The upper bounds are inclusive, so 120 columns
    // end at 119.
    ASSERT_EQ(v.Dimensions(), 3);
    EXPECT_EQ(v.Bounds[1].second, 119);
    EXPECT_EQ(v.Bounds[2].second, 89);
    // The crop is enlarged twice. Column 10 comes from crop column 5, in the blue part, and column
    // 110 from crop column 55, in the green part. Channel 2 is blue and channel 1 green.
    EXPECT_EQ(v(2, 10, 10), 220);
    EXPECT_EQ(v(0, 10, 10), 0);
    EXPECT_EQ(v(1, 110, 10), 200);
    EXPECT_EQ(v(0, 110, 10), 0);
}

TEST_F(ClipPipelineTest, AMissingPictureGetsItsSizeButNoImage) {
    // No file of this name is written, so the load finds only the row.
    const int32_t id = ClipRow(SourceRow(QStringLiteral("gone.png")), 0, 0, 100, 50, 3000);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LoadImage();
    clip.CreateProcessedImage();
    clip.CreateViewingImage();
    EXPECT_EQ(clip.ViewingPixWide(), 200);  // 3000 twips is held at 2.08 inches: 2995.2 / 15
    // The 100 x 50 crop is half as high as it is wide: 1497.6 / 15 = 99.84, rounded to 100.
    EXPECT_EQ(clip.ViewingPixHigh(), 100);
    // A missing file is an ordinary state: the size is worked out for the placeholder, but no
    // effect runs and no message appears.
    EXPECT_TRUE(clip.ViewingImage().Data.empty());
    EXPECT_TRUE(effects.calls.isEmpty());
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ClipPipelineTest, AFailingStepGivesOneMessageAndTheUnloadableState) {
    // Blur fails among the picture's own effects, Resize in the scaling to screen size. Both must
    // end in the same state.
    for (const QString& step : {QStringLiteral("Blur"), QStringLiteral("Resize")}) {
        messages.Clear();
        int32_t id = 0;
        auto clip = LoadedClip(id);
        clip->LetBSEffect(1);
        clip->LetBSMagnitude(40);
        // Taken before the failure, to show that a clip which cannot be shown keeps its stored
        // crop and size.
        const StoredCrop before = Stored(id);
        // Counting from zero, a later value above zero shows that the failing step hid the
        // progress display.
        host.Progress.hides = 0;
        effects.failOn = step;
        clip->CreateProcessedImage();
        clip->CreateViewingImage();
        // Cleared before the redraw below, so that its silence comes from the clip's state and not
        // from another forced failure.
        effects.failOn.clear();
        ASSERT_EQ(messages.Shown().size(), 1u) << step.toStdString();
        EXPECT_EQ(messages.Shown()[0].Text, QStringLiteral("Can't load Image 'p120x90.png."));
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly);
        EXPECT_TRUE(messages.Shown()[0].Title.isEmpty());
        EXPECT_GT(host.Progress.hides, 0);
        // Loaded, not missing, but unloadable: the three flags together tell this state from a
        // file that is not there.
        EXPECT_TRUE(clip->SourceImageIsLoaded());
        EXPECT_FALSE(clip->SourceImageMissing());
        EXPECT_TRUE(clip->SourceImageUnLoadable());
        EXPECT_FALSE(clip->HasProcessedBitmap());
        // The error ends inside the clip. It does not become fatal, and the call stack is back at
        // depth 0 although an exception passed through it.
        EXPECT_FALSE(Globals::FatalError);
        EXPECT_EQ(modCallStack::Depth(), 0);
        const StoredCrop after = Stored(id);
        EXPECT_EQ(after.width, before.width);
        EXPECT_DOUBLE_EQ(after.renderWidth, before.renderWidth);
        // Drawing it again shows the placeholder and says nothing more.
        clip->RenderToViewingWindow();
        EXPECT_EQ(messages.Shown().size(), 1u);
    }
}

TEST_F(ClipPipelineTest, AJpegShownSmallIsHeldReducedAndPrintedWhole) {
    // 800 x 640 shown 120 pixels wide (1800 twips at 15 twips per pixel): held at 1/4.
    MakePicture(QStringLiteral("big.jpg"), 800, 640, 1);
    const int32_t id = ClipRow(SourceRow(QStringLiteral("big.jpg")), 0, 0, 800, 640, 1800);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LoadImage();
    ASSERT_TRUE(clip.SourceImageUsable());
    // At 1/4 the picture still has 200 columns, enough for the 120 on the screen; 1/8 would leave
    // 100.
    EXPECT_EQ(clip.SourceImage()->Reduction(), 4);
    EXPECT_EQ(clip.SourcePixelsWide(), 800) << "sizes stay the whole picture's";
    // A quarter turn swaps the reported sizes, which still describe the 800 x 640 file and not the
    // reduced pixels.
    clip.LetRotation(1);
    EXPECT_EQ(clip.SourcePixelsWide(), 640);
    EXPECT_EQ(clip.SourcePixelsHigh(), 800);
    clip.LetRotation(0);
    // LoadedClip is not used here, so the list is cleared by hand.
    effects.calls.clear();
    clip.CreateProcessedImage();
    clip.CreateViewingImage();
    // 640 * 120 / 800 = 96. The height follows from the whole picture's proportions.
    EXPECT_EQ(effects.calls, (QStringList{"Resize 120 96"}));
    const ImgXByteArray& v = clip.ViewingImage();
    ASSERT_EQ(v.Dimensions(), 3);
    EXPECT_EQ(v.Bounds[1].second, 119);
    // JPEG is lossy, so the colours are compared with a tolerance.
    EXPECT_NEAR(v(1, 10, 10), 200, 6);
    EXPECT_NEAR(v(2, 110, 90), 220, 6);
    // The printer and the panel get the whole picture.
    const gdi::HBITMAP whole = clip.ProceessedBitmap();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->image.width(), 800);
    // Asking for the processed bitmap replaces the reduced picture with the whole one, and the
    // clip then holds that.
    EXPECT_EQ(clip.SourceImage()->Reduction(), 1);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ClipPipelineTest, ACropTooSmallForTheReducedPictureUsesTheWholeOne) {
    MakePicture(QStringLiteral("big.jpg"), 800, 640, 1);
    const int32_t id = ClipRow(SourceRow(QStringLiteral("big.jpg")), 0, 0, 800, 640, 1800);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LoadImage();
    ASSERT_EQ(clip.SourceImage()->Reduction(), 4);
    // 100 pixels of the picture over 120 on the screen: the reduced picture has only 25.
    clip.AdjustCropping(400, 0, 100, 80);
    clip.CreateViewingImage();
    EXPECT_EQ(clip.ViewingPixWide(), 120);
    EXPECT_EQ(clip.ViewingImage().Bounds[1].second, 119);
    // The crop starts at column 400 of 800, so it lies wholly in the right half, which is blue
    // here.
    EXPECT_NEAR(clip.ViewingImage()(2, 60, 40), 220, 6);
    // The whole-size bitmap made for this view is not kept afterwards.
    EXPECT_FALSE(clip.HasProcessedBitmap());
}

TEST_F(ClipPipelineTest, ADamagedJpegHeldReducedIsUnloadableWithoutAMessage) {
    const QString path = MakePicture(QStringLiteral("cut.jpg"), 800, 640, 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Keeps the first half of the bytes under the same name. The file exists, so the clip must
    // count as unloadable and not as missing.
    WriteFile(path, bytes.left(bytes.size() / 2));
    const int32_t id = ClipRow(SourceRow(QStringLiteral("cut.jpg")), 0, 0, 800, 640, 1800);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LoadImage();
    EXPECT_FALSE(clip.SourceImageMissing());
    EXPECT_TRUE(clip.SourceImageUnLoadable());
    EXPECT_TRUE(messages.Shown().empty());
    // The row keeps its crop, so a damaged file does not cost the user the stored layout.
    EXPECT_EQ(Stored(id).width, 800);
}

TEST_F(ClipPipelineTest, DamagedJpegsNeverEndTheProgram) {
    // Cut short at many places and with bytes overwritten: each file either loads or is marked
    // unloadable, with or without the reduced decode.
    const QString good = MakePicture(QStringLiteral("source.jpg"), 400, 320, 1);
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray original = f.readAll();
    f.close();
    std::vector<QByteArray> damaged;
    // Nine files, holding from 10 to 90 percent of the original bytes.
    for (int part = 1; part < 10; ++part) damaged.push_back(original.left(original.size() * part / 10));
    for (int seed = 1; seed <= 8; ++seed) {
        QByteArray b = original;
        // Spreads twelve changed bytes over the file. Positions and values follow from seed and i
        // alone, so a failure can be repeated. The cast keeps the low eight bits: 8 * 31 + 11 =
        // 259 becomes 3.
        for (int i = 0; i < 12; ++i) b[(seed * 7919 + i * 104729) % b.size()] = char(seed * 31 + i);
        damaged.push_back(b);
    }
    // Gives each run its own file name and source row, so no run meets a picture from an earlier
    // one.
    int n = 0;
    for (const QByteArray& bytes : damaged) {
        // At 15 twips per pixel, 720 twips asks for 48 pixels and 6000 for 400, the picture's full
        // width.
        for (const double renderWidth : {720.0, 6000.0}) {  // held at 1/4, then whole
            const QString name = QStringLiteral("damaged-%1.jpg").arg(n++);
            WriteFile(PictureFolder() + QLatin1Char('/') + name, bytes);
            const int32_t id = ClipRow(SourceRow(name), 0, 0, 400, 320, renderWidth);
            clsImageClip clip;
            clip.Load(id, nullptr);
            clip.LoadImage();
            clip.CreateProcessedImage();
            clip.CreateViewingImage();
            EXPECT_FALSE(Globals::FatalError) << name.toStdString();
            EXPECT_TRUE(clip.SourceImageIsLoaded());
            // Either outcome is accepted, but a clip that calls itself usable must also have a
            // viewing image.
            if (clip.SourceImageUsable()) {
                EXPECT_FALSE(clip.ViewingImage().Data.empty()) << name.toStdString();
            }
        }
    }
}
