// Drawing a picture clip: the frame, the placeholder, the mask and sprite of a shaped clip, the
// shared printer/preview/file path, and one clip compared with a reviewed reference picture.

#include <QFileInfo>

#include "GoldenImage.h"
#include "document/ClipTestFixture.h"

namespace {

// Draws clips on small images or recording device contexts and checks single pixels or recorded
// GDI calls. SetUp makes the canvas image the main window's target; a test points the main,
// preview or printer context elsewhere to draw there. Clip performs the steps in the order drawing
// needs: load the record, load the picture, then build the processed and the viewing image. The
// canvas draw uses what was prepared, whereas printer, preview and file draws can read the picture
// themselves. Px drops the alpha byte so that pixels compare with plain 0xRRGGBB numbers.
QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

// A target with no pixels of its own, as a printer is: raster operations cannot reach it.
class PixellessTarget : public gdi::Target {
public:
    explicit PixellessTarget(QImage* paper) : paper_(paper) {}
    // No image to read back from, yet Device still lets painting reach the paper, where the test
    // can look at the result.
    QImage* Image() override { return nullptr; }
    QPaintDevice* Device() override { return paper_; }
    int Width() const override { return paper_->width(); }
    int Height() const override { return paper_->height(); }

private:
    // Not owned; the image must outlive the target.
    QImage* paper_;
};

constexpr QRgb kBackground = 0x326496;  // rgb(50, 100, 150)

}  // namespace

class ClipRenderTest : public ClipDbTest {
protected:
    void SetUp() override {
        ClipDbTest::SetUp();
        // A unit of 10 twips keeps the render widths of these tests whole.
        twipsPerThis = 10;
        canvas = QImage(400, 300, QImage::Format_RGB32);
        canvas.fill(kBackground);
        canvasDC = gdi::DeviceContext::ForImage(&canvas);
        // A plain pointer: whoever replaces canvasDC must set it again.
        host.Main.dc = canvasDC.get();
    }

    // A loaded clip of a 100 x 80 picture shown whole.
    std::unique_ptr<clsImageClip> Clip(double renderWidth, double left, double top, int32_t shape = 0) {
        // Several clips in one test share the file, so it is written just once.
        if (!QFile::exists(PictureFolder() + QStringLiteral("/p100x80.png")))
            MakePicture(QStringLiteral("p100x80.png"), 100, 80);
        const int32_t id =
            ClipRow(SourceRow(QStringLiteral("p100x80.png")), 0, 0, 100, 80, renderWidth, left, top);
        // Written to the new row before Load, which reads the shape from there.
        tblImageClip::tblImageClipPutShapeNumber(shape);
        auto clip = std::make_unique<clsImageClip>();
        clip->Load(id, nullptr);
        clip->LoadImage();
        clip->CreateProcessedImage();
        clip->CreateViewingImage();
        return clip;
    }

    QImage canvas;
    // Draws into canvas, so it stands below it and is destroyed first.
    std::unique_ptr<gdi::DeviceContext> canvasDC;
};

TEST_F(ClipRenderTest, ARectangularFrameLeavesItsBorderAroundThePicture) {
    leftMargin = 360;
    topMargin = 360;
    // At 0.1 pixels per twip: x = (2000 - 360) * 0.1 = 164, W = 100, H = 80.
    auto clip = Clip(1000, 2000, 1000);
    clip->LetFrameRed(255);
    clip->LetFrameGreen(255);
    clip->LetFrameBlue(0);
    clip->LetFrameThickness(30);
    clip->RenderToFile(canvasDC.get(), 0.1, 0.1);
    // y = (1000 - 360) * 0.1 = 64. The 30-twip frame is 3 pixels wide, so it covers x - 3 to x - 1
    // on the left and x + 100 to x + 102 on the right, with background beyond.
    const int x = 164, y = 64;
    EXPECT_EQ(Px(canvas, x - 3, y - 3), 0xFFFF00u);
    EXPECT_EQ(Px(canvas, x - 4, y - 4), kBackground);
    EXPECT_EQ(Px(canvas, x + 102, y + 82), 0xFFFF00u);
    EXPECT_EQ(Px(canvas, x + 103, y + 83), kBackground);
    EXPECT_EQ(Px(canvas, x, y), 0x00C800u) << "the green top-left quarter";
    EXPECT_EQ(Px(canvas, x + 99, y + 79), 0x0000DCu);
    EXPECT_EQ(Px(canvas, x - 1, y + 40), 0xFFFF00u);
}

TEST_F(ClipRenderTest, FrameThicknessEdgeCases) {
    struct Case {
        double thickness;
        bool border;
    };
    // 5 twips at 0.1 pixels per twip rounds to 0 pixels, and is still drawn 1 pixel wide.
    const Case cases[] = {{0.00001, false}, {5, true}};
    // The tiny thickness counts as no frame at all, so the minimum of one pixel does not apply to
    // it.
    for (const Case& c : cases) {
        canvas.fill(kBackground);
        auto clip = Clip(1000, 1000, 1000);
        clip->LetFrameRed(255);
        clip->LetFrameGreen(0);
        clip->LetFrameBlue(0);
        clip->LetFrameThickness(c.thickness);
        clip->RenderToFile(canvasDC.get(), 0.1, 0.1);
        // The picture starts at column 100. Column 99 is the single border pixel, and 98 must stay
        // background in both cases.
        EXPECT_EQ(Px(canvas, 99, 100), c.border ? 0xFF0000u : kBackground) << c.thickness;
        EXPECT_EQ(Px(canvas, 98, 100), kBackground);
    }
}

TEST_F(ClipRenderTest, AnOvalOutlineRunsAlongTheMattingInsetByHalfItsPen) {
    // tx = 3, ty = 2 at factors 0.1 and 0.0667 of a 30-twip frame: pen 5, half 2.
    gdi::RecordingDC rec(400, 300);
    auto clip = Clip(1000, 1000, 1500, 1);
    clip->LetFrameThickness(30);
    // Unequal factors give a frame of 3 pixels across and 2 down, so a mix-up of the two
    // directions would show.
    clip->RenderToFile(&rec, 0.1, 2.0 / 30.0);
    // The pen width is 3 + 2 = 5. The colour is the grey of a new frame row, since the test sets
    // none.
    const QString pen = QStringLiteral("SelectObject(Pen 0,5,%1)").arg(gdi::RGB(128, 128, 128));
    EXPECT_TRUE(rec.calls.contains(pen)) << rec.calls.join(QLatin1Char('\n')).toStdString();
    // The oval's box runs from (x - 1, y) = (99, 100) over 102 x 53 (H = 800 / 15 = 53).
    const QStringList curves = rec.calls.filter(QStringLiteral("PolyBezier("));
    ASSERT_EQ(curves.size(), 1) << rec.calls.join(QLatin1Char('\n')).toStdString();
    // The points where the oval touches its box: columns 99 and 200, rows 100 and 152, each at the
    // middle of the other direction.
    for (const char* point : {"(99,126)", "(200,126)", "(149,100)", "(149,152)"})
        EXPECT_TRUE(curves[0].contains(QLatin1String(point))) << curves[0].toStdString();
}

TEST_F(ClipRenderTest, ThePlaceholderSaysWhatIsWrong) {
    struct Case {
        bool makeUnloadable;
        QRgb colour;
        QString status;
    };
    const Case cases[] = {
        {false, 0x00FFFFu, QStringLiteral("Source Image Missing")},
        {true, 0xFFFF00u, QStringLiteral("Source Image Unloadable")},
    };
    for (const Case& c : cases) {
        gdi::RecordingDC rec(400, 300);
        host.Main.dc = &rec;
        const QString name = c.makeUnloadable ? QStringLiteral("broken.png") : QStringLiteral("away.png");
        // The file exists but cannot be decoded, which gives the unloadable state; the other case
        // writes no file.
        if (c.makeUnloadable) WriteFile(PictureFolder() + QLatin1Char('/') + name, "not a picture at all");
        const int32_t id = ClipRow(SourceRow(name), 0, 0, 100, 80, 1500, 300, 450);
        clsImageClip clip;
        clip.Load(id, nullptr);
        clip.LoadImage();
        messages.Clear();  // a refused file has explained itself when it was loaded
        clip.CreateProcessedImage();
        clip.CreateViewingImage();
        clip.RenderToViewingWindow();
        const QString fullPath = PictureFolder() + QLatin1Char('/') + name;
        // At 15 twips per pixel the box is at (20, 30), 100 x 80.
        const QStringList texts = rec.calls.filter(QStringLiteral("TextOut("));
        ASSERT_EQ(texts.size(), 4) << rec.calls.join(QLatin1Char('\n')).toStdString();
        // The text starts 10 pixels in from the box's corner at (20, 30).
        EXPECT_EQ(texts[0], QStringLiteral("TextOut(30,40,\"%1\")").arg(c.status));
        // Only the end of the call is compared, because the row depends on the height of the font.
        // The left edge is checked separately.
        EXPECT_TRUE(texts[1].endsWith(QStringLiteral("\"File Name: %1\")").arg(name)));
        EXPECT_TRUE(texts[2].endsWith(QStringLiteral("\"Full Path:\")")));
        EXPECT_TRUE(texts[3].endsWith(QStringLiteral("\"%1\")").arg(fullPath)));
        EXPECT_TRUE(texts[1].startsWith(QStringLiteral("TextOut(30,")));
        EXPECT_TRUE(rec.calls.filter(QStringLiteral("Arial")).size() +
                        rec.calls.filter(QStringLiteral("Font")).size() >
                    0)
            << rec.calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Px(rec.image, 22, 32), c.colour);
        // The last pixel inside the box, 20 + 100 - 1 and 30 + 80 - 1. The next one diagonally is
        // already the white of the target.
        EXPECT_EQ(Px(rec.image, 119, 109), c.colour);
        EXPECT_EQ(Px(rec.image, 120, 110), 0xFFFFFFu);
        // Black text inside the box.
        bool black = false;
        // Looks for a single black pixel in the area of the first line, since the exact shape of
        // the letters depends on the font.
        for (int yy = 40; yy < 60 && !black; ++yy)
            for (int xx = 30; xx < 110 && !black; ++xx) black = Px(rec.image, xx, yy) == 0;
        EXPECT_TRUE(black);
        EXPECT_TRUE(messages.Shown().empty()) << "drawing an unusable clip says nothing";
    }
}

TEST_F(ClipRenderTest, MaskAndSpriteOfAnOval) {
    QImage red(60, 40, QImage::Format_RGB32);
    red.fill(qRgb(200, 0, 0));
    const gdi::HBITMAP picture = gdi::BitmapFromImage(red);
    gdi::HBITMAP mask, sprite;
    // The mask is white outside the oval and black inside; the sprite is black outside and holds
    // the picture inside. Combining the target with the mask by AND and then the sprite by OR
    // keeps the target outside the shape and puts the picture inside it.
    clsImageClip::CreateMaskAndSprite(1, 60, 40, picture, mask, sprite, canvasDC.get());
    ASSERT_TRUE(mask && sprite);
    for (const QPoint corner : {QPoint(0, 0), QPoint(59, 0), QPoint(0, 39), QPoint(59, 39)}) {
        EXPECT_EQ(Px(mask->image, corner.x(), corner.y()), 0xFFFFFFu);
        EXPECT_EQ(Px(sprite->image, corner.x(), corner.y()), 0u);
    }
    EXPECT_EQ(Px(mask->image, 30, 20), 0u);
    EXPECT_EQ(Px(sprite->image, 30, 20), 0xC80000u);
}

TEST_F(ClipRenderTest, AShapedClipLeavesTheCornersOfItsBoxUntouched) {
    // On the canvas through raster operations, and on a target without pixels (a printer)
    // composed on an image first.
    for (const bool printer : {false, true}) {
        canvas.fill(kBackground);
        auto clip = Clip(1500, 300, 450, 1);
        gdi::DeviceContext paperDC;
        if (printer) {
            // Wraps the same canvas, so the checks below serve both passes.
            paperDC.SetTarget(std::make_unique<PixellessTarget>(&canvas));
            // 1 / 15 is the scale of the canvas draw, which puts the box in the same place.
            clip->RenderToFile(&paperDC, 1.0 / 15, 1.0 / 15);
        } else {
            clip->RenderToViewingWindow();
        }
        // Box at (20, 30), 100 x 80.
        for (const QPoint corner : {QPoint(20, 30), QPoint(119, 30), QPoint(20, 109), QPoint(119, 109)})
            EXPECT_EQ(Px(canvas, corner.x(), corner.y()), kBackground)
                << (printer ? "printer " : "canvas ") << corner.x() << "," << corner.y();
        // 25 pixels into the box both ways: inside the oval and in the green quarter. The next
        // point lies 75 and 60 in, still inside the oval but in the blue quarter.
        EXPECT_EQ(Px(canvas, 45, 55), 0x00C800u) << printer;
        EXPECT_EQ(Px(canvas, 95, 90), 0x0000DCu) << printer;
    }
}

TEST_F(ClipRenderTest, PrinterPathLoadsOnDemandAndStretchesOrReduces) {
    QImage paper(400, 300, QImage::Format_RGB32);
    paper.fill(Qt::white);
    auto paperDC = gdi::DeviceContext::ForImage(&paper);
    printerDC = paperDC.get();
    printerPixPerTwip = 0.2;
    MakePicture(QStringLiteral("p100x80.png"), 100, 80);
    const int32_t id = ClipRow(SourceRow(QStringLiteral("p100x80.png")), 0, 0, 100, 80, 1000, 100, 100);
    clsImageClip clip;
    clip.Load(id, nullptr);
    // 1000 twips at 0.2: 200 pixels from a 100-pixel crop, stretched by the device.
    clip.RenderToPrinter();
    // The picture was read for this draw alone and released again, since the clip was not loaded
    // before.
    EXPECT_FALSE(clip.SourceImageIsLoaded());
    EXPECT_FALSE(clip.HasProcessedBitmap());
    // 100 twips * 0.2 = 20 is the first pixel; 200 x 160 pixels end at 219 and 179.
    EXPECT_EQ(Px(paper, 20, 20), 0x00C800u);
    EXPECT_EQ(Px(paper, 219, 179), 0x0000DCu);
    EXPECT_EQ(Px(paper, 220, 180), 0xFFFFFFu);
    // At 0.05 the same crop is reduced by the engine to 50 x 40.
    paper.fill(Qt::white);
    clip.LoadImage();
    clip.CreateViewingImage();
    // Kept to show that printing at another scale does not disturb the image prepared for the
    // screen.
    const int32_t viewingWidth = clip.ViewingPixWide();
    printerPixPerTwip = 0.05;
    clip.RenderToPrinter();
    EXPECT_TRUE(clip.SourceImageIsLoaded()) << "a loaded clip stays loaded";
    EXPECT_EQ(clip.ViewingPixWide(), viewingWidth);
    EXPECT_FALSE(clip.ViewingImage().Data.empty());
    EXPECT_EQ(Px(paper, 5, 5), 0x00C800u);
    // 5 + 50 - 1 = 54 and 5 + 40 - 1 = 44 are the last printed pixels.
    EXPECT_EQ(Px(paper, 54, 44), 0x0000DCu);
    EXPECT_EQ(Px(paper, 55, 45), 0xFFFFFFu);
}

TEST_F(ClipRenderTest, EveryTargetButTheCanvasReadsAPictureNotInMemoryForItsDrawOnly) {
    MakePicture(QStringLiteral("p100x80.png"), 100, 80);
    const int32_t id = ClipRow(SourceRow(QStringLiteral("p100x80.png")), 0, 0, 100, 80, 1000, 100, 100);
    for (const bool preview : {true, false}) {
        QImage paper(400, 300, QImage::Format_RGB32);
        paper.fill(Qt::white);
        auto paperDC = gdi::DeviceContext::ForImage(&paper);
        host.Preview.dc = paperDC.get();
        host.Preview.pixPerTwipX = 0.2;
        host.Preview.pixPerTwipY = 0.2;
        // A new clip on each pass, with no LoadImage call, so the draw has to fetch the picture
        // itself.
        clsImageClip clip;
        clip.Load(id, nullptr);
        if (preview)
            clip.RenderToPreview();
        else
            clip.RenderToFile(paperDC.get(), 0.2, 0.2);
        EXPECT_EQ(Px(paper, 20, 20), 0x00C800u) << "preview " << preview;
        EXPECT_EQ(Px(paper, 219, 179), 0x0000DCu) << "preview " << preview;
        EXPECT_FALSE(clip.SourceImageIsLoaded()) << "preview " << preview;
        EXPECT_FALSE(clip.HasProcessedBitmap()) << "preview " << preview;
    }
}

TEST_F(ClipRenderTest, AnUnusableClipLeavesThePreviewAsItWas) {
    const int32_t id = ClipRow(SourceRow(QStringLiteral("nowhere.png")), 0, 0, 100, 80, 1500, 300, 450);
    clsImageClip clip;
    clip.Load(id, nullptr);
    clip.LoadImage();
    // With a frame set, an unchanged image shows that neither the frame nor the placeholder is
    // drawn on these targets.
    clip.LetFrameThickness(100);
    // A deep copy, so drawing on the canvas cannot change it.
    const QImage before = canvas.copy();
    host.Preview.dc = canvasDC.get();
    clip.RenderToPreview();
    clip.RenderToFile(canvasDC.get(), 0.1, 0.1);
    EXPECT_EQ(canvas, before);
}

TEST_F(ClipRenderTest, AFramedOvalClipMatchesItsReferencePicture) {
    auto clip = Clip(1500, 600, 600, 1);
    clip->LetFrameRed(250);
    clip->LetFrameGreen(180);
    clip->LetFrameBlue(40);
    clip->LetFrameThickness(90);
    // Large enough for the clip and its frame: 600 / 15 + 100 + 90 / 15 = 146 across and 40 + 80 +
    // 6 = 126 down.
    QImage out(160, 130, QImage::Format_RGB32);
    out.fill(kBackground);
    canvasDC = gdi::DeviceContext::ForImage(&out);
    // The assignment above destroyed the context this pointer referred to, so it has to be set
    // again before drawing.
    host.Main.dc = canvasDC.get();
    clip->RenderToViewingWindow();
    EXPECT_TRUE(golden::MatchesReference(
        out, golden::ReferencePath(QStringLiteral("clips"), QStringLiteral("framed-oval-clip"))));
}
