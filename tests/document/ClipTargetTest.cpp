// The picture a clip draws on a target other than the canvas (a saved page, the preview, the
// printer): read at a reduction when the target shows the crop smaller than its pixels, it comes
// out like the whole picture processed and reduced, with every effect in the same place; a
// picture held for the canvas stays as it is; a picture that cannot be read again fails alone.

#include <QFile>
#include <cmath>
#include <cstdio>
#include <vector>

#include "GoldenImage.h"
#include "document/ClipTestFixture.h"
#include "platform/isource/ISource.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

constexpr QRgb kBackground = 0x326496;

// A photo-like JPEG: smooth gradients, fine texture and hard-edged shapes.
QString MakePhoto(const QString& folder, const QString& name, int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            seed = seed * 1664525u + 1013904223u;
            const double noise = double(seed >> 24) / 32.0 - 4.0;
            double c[3] = {200 * fx + 40 * std::sin(fy * 9) + 12 * std::sin(x * 0.31) * std::cos(y * 0.23),
                           180 * fy + 50 * std::cos(fx * 7), 120 + 90 * std::sin((fx + fy) * 5)};
            // A dark bar, a bright disc and a checked patch with sharp edges.
            if (fx > 0.15 && fx < 0.2) c[0] = c[1] = c[2] = 20;
            if ((fx - 0.6) * (fx - 0.6) * w * w + (fy - 0.4) * (fy - 0.4) * h * h < 0.01 * w * w)
                c[0] = 250, c[1] = 240, c[2] = 60;
            if (fx > 0.7 && fy > 0.7 && ((x / 24 + y / 24) % 2 == 0)) c[0] = c[1] = c[2] = 235;
            uint8_t* p = &px[(size_t(y) * w + x) * 3];
            for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::clamp(c[k] + noise, 0.0, 255.0));
        }
    }
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray local = QFile::encodeName(path);
    isource::Dest* dest = isource::ISOpenFileDest(local.constData());
    EXPECT_TRUE(dest);
    const bool written =
        isource::ISWriteJPG(dest, px.data(), w, h, 90, false, 24, isource::ResolutionRecord{});
    EXPECT_TRUE(isource::ISCloseDest(dest) && written);
    return path;
}

// How a clip looks: its crop, width and effects.
struct Look {
    const char* name;
    int32_t rotation = 0;
    bool flipH = false, flipV = false;
    QRect crop;  // in the turned picture
    double renderWidth = 5000;
    int32_t bsEffect = 0;
    double bsMagnitude = 0;
    double brightness = 0, contrast = 0;
    bool gray = false;
    int32_t shape = 0;
    double frame = 0;
    int32_t reduction = 4;  // what the saved page reads at 0.1 pixels per twip
};

}  // namespace

class ClipTargetTest : public ClipDbTest {
protected:
    void SetUp() override {
        ClipDbTest::SetUp();
        Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
        canvas = QImage(16, 16, QImage::Format_RGB32);
        canvasDC = gdi::DeviceContext::ForImage(&canvas);
        host.Main.dc = canvasDC.get();
    }
    void TearDown() override {
        Settings::UniqueInfo.reset();
        ClipDbTest::TearDown();
    }

    int32_t Row(const QString& file, const Look& look) {
        const int32_t id = ClipRow(SourceRow(file), look.crop.x(), look.crop.y(), look.crop.width(),
                                   look.crop.height(), look.renderWidth, 600, 600);
        using namespace tblImageClip;
        tblImageClipPutRotate(look.rotation);
        tblImageClipPutFlipH(look.flipH);
        tblImageClipPutFlipV(look.flipV);
        tblImageClipPutBSEffect(look.bsEffect);
        tblImageClipPutBSMagnitude(look.bsMagnitude);
        tblImageClipPutBrightness(look.brightness);
        tblImageClipPutContrast(look.contrast);
        tblImageClipPutMakeGray(look.gray);
        tblImageClipPutShapeNumber(look.shape);
        clsImageClip clip;
        clip.Load(id, nullptr);
        clip.LetFrameRed(250);
        clip.LetFrameGreen(180);
        clip.LetFrameBlue(40);
        clip.LetFrameThickness(look.frame);
        return id;
    }

    // The clip saved on a page at f pixels per twip. The whole road: the picture loaded and its
    // processed bitmap kept, from which the crop is cut and reduced. Otherwise the clip is not in
    // memory, and the draw reads the picture itself.
    QImage Saved(int32_t id, double f, bool wholeRoad) {
        clsImageClip clip;
        clip.Load(id, nullptr);
        if (wholeRoad) {
            Settings::UniqueInfo->LetCacheProcessedImage(true);
            clip.LoadImage();
            clip.CreateProcessedImage();
            Settings::UniqueInfo->LetCacheProcessedImage(false);
            EXPECT_TRUE(clip.HasProcessedBitmap());
        }
        const int w = int(std::lrint(f * (clip.RenderLeft() + clip.RenderWidth()))) + 60;
        const int h = int(std::lrint(f * (clip.RenderTop() + clip.RenderHeight()))) + 60;
        QImage page(w, h, QImage::Format_RGB32);
        page.fill(kBackground);
        auto dc = gdi::DeviceContext::ForImage(&page);
        clip.RenderToFile(dc.get(), f, f);
        EXPECT_EQ(clip.SourceImageIsLoaded(), wholeRoad);
        return page;
    }

    int32_t ReadAt(int32_t id, double f) {
        clsImageClip clip;
        clip.Load(id, nullptr);
        jpeg_prefetch::Request request;
        return clip.TargetReadAhead(f, f, request) ? request.reduction : 0;
    }

    QImage canvas;
    std::unique_ptr<gdi::DeviceContext> canvasDC;
};

TEST_F(ClipTargetTest, AReducedReadOfAPhotoLooksLikeTheWholePictureReduced) {
    MakePhoto(PictureFolder(), QStringLiteral("photo.jpg"), 2400, 1600);
    const QRect whole(0, 0, 2400, 1600), turned(0, 0, 1600, 2400);
    Look looks[] = {
        {"whole", 0, false, false, whole},
        {"mirrored both ways", 0, true, true, whole},
        {"turned once", 1, false, false, turned, 3500},
        {"turned back, mirrored, cropped", 3, true, false, QRect(100, 150, 1300, 1700), 3000},
        {"cropped off centre", 0, false, false, QRect(333, 211, 1401, 977), 3000},
        {"drawn at an eighth", 0, false, false, whole, 2500},
        {"brighter, more contrast, grey", 0, false, false, whole},
        {"oval with a frame", 0, false, false, whole},
        {"blurred", 0, false, true, whole},
        // Sharpening a picture this small has a radius of its own that a reduced copy cannot keep.
        {"sharpened", 0, false, false, whole},
    };
    looks[5].reduction = 8;
    looks[6].brightness = 30, looks[6].contrast = 40, looks[6].gray = true;
    looks[7].shape = 1, looks[7].frame = 60;
    looks[8].bsEffect = 1, looks[8].bsMagnitude = 40;
    looks[9].bsEffect = 2, looks[9].bsMagnitude = 50, looks[9].reduction = 1;
    for (const Look& look : looks) {
        const int32_t id = Row(QStringLiteral("photo.jpg"), look);
        EXPECT_EQ(ReadAt(id, 0.1), look.reduction) << look.name;
        const QImage reduced = Saved(id, 0.1, false);
        const QImage full = Saved(id, 0.1, true);
        const golden::ImageDifference d = golden::CompareImages(reduced, full, 24);
        ASSERT_TRUE(d.SameSize) << look.name;
        std::printf("%-32s reduction %d: max %3d, mean %.3f, over 24: %.4f%%\n", look.name, look.reduction,
                    d.WorstChannel, d.MeanChannel(), 100 * d.OverFraction());
        // Differences stay at sharp edges, a fraction of a pixel apart; a picture out of place or
        // processed differently would differ over whole areas.
        EXPECT_LE(d.MeanChannel(), 1.5) << look.name;
        EXPECT_LE(d.OverFraction(), 0.01) << look.name;
        if (look.reduction == 1) {
            EXPECT_EQ(d.WorstChannel, 0) << look.name;
        }
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ClipTargetTest, EffectsLandInTheSamePlaceOnAReducedRead) {
    // The four coloured areas of the test picture meet in sharp edges: after any turn, mirror,
    // crop, blur or outline shape, the reduced read shows them where the whole picture does, no
    // more than a pixel apart along each edge.
    MakePicture(QStringLiteral("areas.jpg"), 1600, 1280, 1);
    const QRect whole(0, 0, 1600, 1280);
    Look looks[] = {
        {"plain", 0, false, false, whole, 4000},
        {"turned, mirrored, cropped", 1, true, false, QRect(200, 240, 1000, 1200), 2400},
        {"turned half, cropped", 2, false, true, QRect(401, 303, 999, 777), 2400},
        {"blurred", 3, false, false, QRect(0, 0, 1280, 1600), 3000},
        {"oval", 0, true, false, whole, 4000},
        {"star", 0, false, false, QRect(160, 128, 1280, 1024), 3000},
    };
    looks[3].bsEffect = 1, looks[3].bsMagnitude = 60;
    looks[4].shape = 1, looks[4].frame = 40;
    looks[5].shape = 12;
    for (const Look& look : looks) {
        const int32_t id = Row(QStringLiteral("areas.jpg"), look);
        EXPECT_EQ(ReadAt(id, 0.1), 4) << look.name;
        const QImage reduced = Saved(id, 0.1, false);
        const QImage full = Saved(id, 0.1, true);
        const golden::ImageDifference d = golden::CompareImages(reduced, full, 48);
        ASSERT_TRUE(d.SameSize) << look.name;
        std::printf("%-32s max %3d, mean %.3f, pixels over 48: %lld\n", look.name, d.WorstChannel,
                    d.MeanChannel(), static_cast<long long>(d.Over));
        // Two edges across the picture, one pixel wide each, at most.
        EXPECT_LE(d.Over, reduced.width() + reduced.height()) << look.name;
        EXPECT_LE(d.MeanChannel(), 2.0) << look.name;
    }
}

TEST_F(ClipTargetTest, APictureHeldForTheCanvasIsReadAgainForAFinerTargetAndKept) {
    MakePhoto(PictureFolder(), QStringLiteral("photo.jpg"), 2400, 1600);
    const int32_t id =
        Row(QStringLiteral("photo.jpg"), {"held", 0, true, false, QRect(0, 0, 2400, 1600), 4000});
    const QImage notInMemory = Saved(id, 0.1, false);
    // Shown on the canvas at 15 twips per pixel: 267 pixels from 2400, held at an eighth.
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LoadImage();
    clip.CreateProcessedImage();
    clip.CreateViewingImage();
    ASSERT_EQ(clip.SourceImage()->Reduction(), 8);
    jpeg_prefetch::Request request;
    ASSERT_TRUE(clip.TargetReadAhead(0.1, 0.1, request));
    EXPECT_EQ(request.reduction, 4);
    const ImgXByteArray viewing = clip.ViewingImage();
    QImage page(notInMemory.size(), QImage::Format_RGB32);
    page.fill(kBackground);
    auto dc = gdi::DeviceContext::ForImage(&page);
    clip.RenderToFile(dc.get(), 0.1, 0.1);
    EXPECT_EQ(page, notInMemory);
    EXPECT_EQ(clip.SourceImage()->Reduction(), 8) << "the canvas's picture stays as it was";
    EXPECT_TRUE(clip.ViewingImage().Data == viewing.Data);
    EXPECT_FALSE(clip.HasProcessedBitmap());
    // A target that needs no more than the held picture reads nothing.
    EXPECT_FALSE(clip.TargetReadAhead(0.02, 0.02, request));
}

TEST_F(ClipTargetTest, APictureThatCannotBeReadAgainFailsAloneWithOneMessage) {
    const QString path = MakePhoto(PictureFolder(), QStringLiteral("photo.jpg"), 2400, 1600);
    Look look{"held", 0, false, false, QRect(0, 0, 2400, 1600), 4000};
    look.frame = 60;
    const int32_t id = Row(QStringLiteral("photo.jpg"), look);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LoadImage();
    ASSERT_EQ(clip.SourceImage()->Reduction(), 8);
    // The file is cut short after the canvas read it.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 3));
    f.close();
    QImage page(700, 500, QImage::Format_RGB32);
    page.fill(kBackground);
    const QImage before = page.copy();
    auto dc = gdi::DeviceContext::ForImage(&page);
    clip.RenderToFile(dc.get(), 0.1, 0.1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text, QStringLiteral("Can't load Image 'photo.jpg."));
    EXPECT_TRUE(clip.SourceImageUnLoadable());
    EXPECT_EQ(page, before) << "nothing drawn, not even the frame";
    EXPECT_FALSE(Globals::FatalError);
    EXPECT_EQ(modCallStack::Depth(), 0);
}
