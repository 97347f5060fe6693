// The picture panel on the real album database with real picture files: binding and clearing,
// the crop editor (thumbnail fit, frame, rubber band, moving the crop, the handles, the edge and
// zoom buttons, un-crop, crop to printable and the crop step), the size row and the size
// synchronisations, the shape row with the shape picker, and pictures whose file is missing.

#include <QScrollBar>
#include <optional>

#include "ToolsFixture.h"
#include "platform/dao/Dao.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/ctlPushButtonShape.h"
#include "src/controls/ctlPushButtonText.h"
#include "src/controls/frmPickShape.h"
#include "src/db/tblImageClip.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/clsWindowSize.h"
#include "src/printer/Printer.h"
#include "src/tools/ctlMarkUnMark.h"
#include "src/tools/ctlPictureTool.h"
#include "support/FindControl.h"
#include "support/ShortFolder.h"

using testsupport::Control;

namespace {

using tools::ctlPictureTool;

// A picture with a pattern, so that a thumbnail shows where it was cut.
QString WritePicture(const QString& folder, const QString& name, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgb(40 + 200 * x / w, 60 + 180 * y / h, ((x / 25 + y / 25) % 2) ? 200 : 60));
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

class PicturePanelTest : public ToolWindowTest {
protected:
    // The album keeps a picture's folder in 128 characters.
    testsupport::TemporaryFolder pictures{testsupport::PictureFolderTemplate(QStringLiteral("ty-panel"))};
    clsWindowSize windowSize;
    int32_t photoElement = 0, squareElement = 0, tallElement = 0, missingElement = 0;
    QString photoPath, missingPath;
    // The clips take the picture size limits of the readied paper.
    struct SizerClips : Clips {
        double MinWidthTwips() override { return ImageClipServices::MinWidthTwips(); }
        double MaxDimensionTwips() override { return ImageClipServices::MaxDimensionTwips(); }
    } sizerClips;
    std::optional<core::ScopedInstall<ImageClipServices>> sizerClipsInstalled;

    void SetUp() override {
        ToolWindowTest::SetUp();
        // Letter paper with quarter-inch margins shown at 0.05 screen pixels per twip.
        Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
        windowSize.SetData(612, 792, true, 0);
        main.windowSize = &windowSize;
        // The picture size limits of that paper in inches: 12 inches at most, 0.3 inch wide at least.
        Printer::NewImageSizer().SetImageDimensionsFrom(12240, 15840, 1440);
        sizerClipsInstalled.emplace(ClipServicesSeat(), sizerClips);

        // Four more pictures on the first page: 400 x 300, exactly 368 x 284, 200 x 400, and
        // one whose file is gone.
        CurrentPage().RemoveClickers();
        ASSERT_TRUE(pictures.isValid()) << pictures.Problem();
        photoPath = WritePicture(pictures.path(), QStringLiteral("photo.png"), 400, 300);
        const QString square = WritePicture(pictures.path(), QStringLiteral("square.png"), 368, 284);
        const QString tall = WritePicture(pictures.path(), QStringLiteral("tall.png"), 200, 400);
        missingPath = WritePicture(pictures.path(), QStringLiteral("gone.png"), 100, 100);
        photoElement = AddPicture(4, photoPath, 400, 300, 2880);
        squareElement = AddPicture(5, square, 368, 284, 2880);
        tallElement = AddPicture(6, tall, 200, 400, 1440);
        missingElement = AddPicture(7, missingPath, 100, 100, 1440);
        QFile::remove(missingPath);
        LoadAlbum();
        CurrentPage().InstallClickers();
        for (int32_t z = 1; z <= CurrentPage().PageElementCount(); ++z)
            if (clsPageElement* e = CurrentPage().PageElementByZOrder(z); e->IsPicture())
                e->ImageClip()->LoadImage();
        Key(Qt::Key_F4);
        main.calls.clear();
        main.sizerCalls.clear();
        messages.Clear();
    }

    void TearDown() override {
        main.windowSize = nullptr;
        Printer::SetImageSizer(nullptr);
        ToolWindowTest::TearDown();
    }

    int32_t AddPicture(int32_t zOrder, const QString& path, int w, int h, double width) {
        const int32_t element = AddPictureRow(pageIDs[0], zOrder, path, 1440, 1440, width);
        tblImageClip::tblImageClipPutCropWidth(w);
        tblImageClip::tblImageClipPutCropHeight(h);
        return element;
    }

    static ctlPictureTool* Panel() { return Tools()->psfrmPictureTool(); }
    clsPageElement& Element(int32_t id) { return *CurrentPage().PageElementByID(id); }
    clsImageClip& Clip(int32_t id) { return *Element(id).ImageClip(); }

    // Selects only that picture, as a click on the canvas does, and lets the page bind it.
    clsImageClip& Bind(int32_t id) {
        CurrentPage().UnSelectAll();
        Element(id).SelectIt();
        CurrentPage().RefreshPictureTab();
        return Clip(id);
    }
    // Sets the crop of the clip (source pixels, inclusive edges) and binds it anew.
    clsImageClip& BindCropped(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
        clsImageClip& clip = Bind(id);
        clip.AdjustCropping(left, top, right - left + 1, bottom - top + 1);
        Panel()->SetImageClip(&clip, true);
        return clip;
    }
    static ctlPictureTool::CropEdges Edges() { return Panel()->Edges(); }
    static std::array<int32_t, 4> Stored(int32_t clipID) {
        using namespace tblImageClip;
        tblImageClipGoToID(clipID);
        bool n = false;
        return {tblImageClipGetCropLeft(n), tblImageClipGetCropTop(n), tblImageClipGetCropWidth(n),
                tblImageClipGetCropHeight(n)};
    }
    static std::array<int32_t, 4> LTRB(const ctlPictureTool::CropEdges& e) {
        return {e.left, e.top, e.right, e.bottom};
    }

    // Mouse on the thumbnail through the tool window's window, thumbnail pixels.
    static QPoint OnThumb(int x, int y) {
        return Control<ui::PictureBox>(Panel(), "pbxImage").mapTo(Tools(), QPoint(x, y));
    }
    static void Press(QPoint at) { QTest::mousePress(Window(), Qt::LeftButton, {}, at); }
    static void MoveHeld(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(Window()->mapToGlobal(at)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(Window(), &move);
    }
    static void Release(QPoint at) { QTest::mouseRelease(Window(), Qt::LeftButton, {}, at); }
    static void DragOnThumb(QPoint from, QPoint to) {
        Press(OnThumb(from.x(), from.y()));
        MoveHeld(OnThumb((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        MoveHeld(OnThumb(to.x(), to.y()));
        Release(OnThumb(to.x(), to.y()));
    }
};

// ---- Set-up and binding ----------------------------------------------------------------------------

TEST_F(PicturePanelTest, BuildsDisabledWithNothingBound) {
    Panel()->ClearImageClip();
    ctlPictureTool& p = *Panel();
    EXPECT_EQ(p.ImageClip(), nullptr);
    EXPECT_EQ(Control<QLabel>(p, "lblPictureInfo").text(), QStringLiteral("No Picture Selected"));
    EXPECT_EQ(Control<QLabel>(p, "lblPictureInfo").textFormat(), Qt::PlainText);
    EXPECT_TRUE(p.CoverShown());
    EXPECT_EQ(Control<QLabel>(p, "ImgCover").geometry(), QRect(10, 54, 380, 506));
    EXPECT_EQ(p.CoverPicture().size(), QSize(380, 506));
    EXPECT_FALSE(Control<ui::PictureBox>(p, "pbxImage").isVisible());
    for (ctlPushButtonShape* b : p.ShapeButtons()) EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(Control<tools::ctlMarkUnMark>(p, "cMuM").geometry().topLeft(), QPoint(318, 76));
    EXPECT_EQ(Control<QLabel>(p, "lblSelectPrompt").pos(), QPoint(332, 61));
    EXPECT_EQ(Control<QLabel>(p, "lblWidthUnit").text(), QStringLiteral("inches"));
    EXPECT_EQ(p.JumpText(), QStringLiteral("6"));
    EXPECT_EQ(p.WidthText(), QStringLiteral("3.45"));
    // The cover keeps the painted buttons from being pressed; the windowed controls stay usable.
    EXPECT_EQ(p.childAt(QPoint(60, 115)), &Control<QLabel>(p, "ImgCover"));
    EXPECT_EQ(p.childAt(QPoint(90, 520)), &Control<QLabel>(p, "ImgCover"));
    EXPECT_NE(p.childAt(QPoint(200, 70)), &Control<QLabel>(p, "ImgCover"));  // Add
    EXPECT_NE(p.childAt(QPoint(330, 85)), &Control<QLabel>(p, "ImgCover"));  // selection group
    // A second clearing with nothing bound does nothing.
    main.sizerCalls.clear();
    p.ClearImageClip();
    EXPECT_TRUE(main.sizerCalls.empty());
}

TEST_F(PicturePanelTest, TheStoredCropStepIsKeptToOneToTwentyAtSetUp) {
    const struct { int32_t stored, shown; } cases[] = {{0, 1}, {-4, 1}, {25, 20}, {7, 7}};
    for (const auto& c : cases) {
        tools::UnloadToolWindow();
        Settings::UniqueInfo->LetCropAdjustPixels(c.stored);
        tools::LoadToolWindow();
        EXPECT_EQ(Panel()->CropIncrement(), c.shown) << c.stored;
        EXPECT_EQ(Panel()->JumpText(), QString::number(c.shown));
        clsUniqueInfo stored;
        stored.Load(1);
        EXPECT_EQ(stored.CropAdjustPixels(), c.shown);
    }
}

// Binding shows what the clip's row holds and writes nothing: each picture bound in turn, forced
// anew, the one whose file is gone too.
TEST_F(PicturePanelTest, BindingWritesNothing) {
    for (const int32_t id : {photoElement, squareElement, tallElement, missingElement, photoElement}) {
        const int64_t commits = dao::WriteCommits();
        clsImageClip& clip = Bind(id);
        Panel()->SetImageClip(&clip, true);
        EXPECT_EQ(dao::WriteCommits(), commits) << "element " << id;
    }
}

TEST_F(PicturePanelTest, BindingShowsThePictureAndUnbindingHidesIt) {
    clsImageClip& clip = Bind(photoElement);
    ctlPictureTool& p = *Panel();
    EXPECT_EQ(p.ImageClip(), &clip);
    EXPECT_EQ(Control<QLabel>(p, "lblPictureInfo").text(), QStringLiteral("photo.png (400 X 300)"));
    EXPECT_FALSE(p.CoverShown());
    for (ctlPushButtonShape* b : p.ShapeButtons()) EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(Control<ui::PictureBox>(p, "pbxImage").isVisible());
    EXPECT_EQ(p.WidthText(), QStringLiteral("2.00"));
    EXPECT_EQ(p.HeightText(), QStringLiteral("1.50"));
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{0, 0, 399, 299}));
    EXPECT_EQ(main.sizerCalls,
              std::vector<QString>{QStringLiteral("SetSizerToImage %1").arg(clip.ClickerIndex())});

    // The page refreshing the same binding (after a move on the canvas) only re-places the sizer.
    main.calls.clear();
    main.sizerCalls.clear();
    clip.AdjustCropping(10, 10, 100, 100);
    CurrentPage().RefreshPictureTab();
    EXPECT_EQ(main.sizerCalls,
              std::vector<QString>{QStringLiteral("SetSizerToImage %1").arg(clip.ClickerIndex())});
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{0, 0, 399, 299}));
    // Forced, the binding runs again.
    p.SetImageClip(&clip, true);
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{10, 10, 109, 109}));
    EXPECT_TRUE(p.CropFrame().Active());

    main.sizerCalls.clear();
    main.PageUnSelectAll();
    EXPECT_EQ(p.ImageClip(), nullptr);
    EXPECT_EQ(Control<QLabel>(p, "lblPictureInfo").text(), QStringLiteral("No Picture Selected"));
    EXPECT_TRUE(p.CoverShown());
    EXPECT_FALSE(Control<ui::PictureBox>(p, "pbxImage").isVisible());
    EXPECT_EQ(main.sizerCalls, std::vector<QString>{QStringLiteral("RemoveSizer")});
}

TEST_F(PicturePanelTest, AHiddenPanelBindsWithoutDrawingTheThumbnail) {
    Key(Qt::Key_F2);
    clsImageClip& clip = Bind(tallElement);
    EXPECT_EQ(Panel()->ImageClip(), &clip);
    EXPECT_EQ(Panel()->ThumbnailSize(), QSize(0, 0));
    Key(Qt::Key_F4);
    EXPECT_EQ(Panel()->ThumbnailSize(), QSize(142, 284));
}

TEST_F(PicturePanelTest, AMissingPictureBindsBehindTheCover) {
    clsImageClip& clip = Bind(missingElement);
    ctlPictureTool& p = *Panel();
    EXPECT_EQ(p.ImageClip(), &clip);
    EXPECT_EQ(Control<QLabel>(p, "lblPictureInfo").text(), QStringLiteral("No Source Image available"));
    EXPECT_TRUE(p.CoverShown());
    EXPECT_FALSE(Control<ui::PictureBox>(p, "pbxImage").isVisible());
    for (ctlPushButtonShape* b : p.ShapeButtons()) EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{0, 0, 99, 99}));
    EXPECT_EQ(main.sizerCalls,
              std::vector<QString>{QStringLiteral("SetSizerToImage %1").arg(clip.ClickerIndex())});
    // Cropping it from the main window's menu explains and changes nothing.
    mainwin::ToolPanels().CropToPrintable();
    EXPECT_EQ(Stored(clip.ID()), (std::array<int32_t, 4>{0, 0, 100, 100}));
}

TEST_F(PicturePanelTest, APictureWhoseFileWentAwayIsNotCroppedAndTheProgramGoesOn) {
    clsImageClip& clip = BindCropped(photoElement, 100, 50, 199, 149);
    ASSERT_TRUE(QFile::remove(photoPath));
    messages.Clear();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblLeftSideToLeftClick"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(Stored(clip.ID()), (std::array<int32_t, 4>{100, 50, 100, 100}));
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{100, 50, 199, 149}));
    // A shape is not changed either.
    messages.Clear();
    ClickOn(Panel()->ShapeButtons()[1]);
    EXPECT_EQ(clip.ShapeNumber(), 0);
    EXPECT_EQ(messages.Shown().size(), 1u);
}

TEST_F(PicturePanelTest, AddAsksTheMainWindowForPicturesAtTheDefaultPlaceBoundOrNot) {
    ClickOn(&Control<ctlPushButton>(Panel(), "cpbuAdd"));
    Bind(photoElement);
    main.calls.clear();
    ClickOn(&Control<ctlPushButton>(Panel(), "cpbuAdd"));
    const QString expected = QStringLiteral("CommonDialogAddPictures %1 %2")
                                 .arg(windowSize.DefImageLeft())
                                 .arg(windowSize.DefImageTop());
    EXPECT_EQ(main.calls, std::vector<QString>{expected});
}

// ---- Thumbnail ---------------------------------------------------------------------------------------

TEST_F(PicturePanelTest, TheThumbnailFitsTheBoxAndCentresTheOtherWay) {
    const struct {
        int32_t* element;
        QRect box;
    } cases[] = {
        {&photoElement, QRect(16, 190, 368, 276)},   // wider than the box: 368 wide, centred down
        {&squareElement, QRect(16, 186, 368, 284)},  // exactly the box's shape: the width rule
        {&tallElement, QRect(129, 186, 142, 284)},   // taller: 284 high, centred across
    };
    for (const auto& c : cases) {
        Bind(*c.element);
        EXPECT_EQ(Control<ui::PictureBox>(Panel(), "pbxImage").geometry(), c.box);
        EXPECT_EQ(Panel()->ThumbnailSize(), c.box.size());
        // The whole picture, not the crop: its top-left pixel is the picture's.
        const QColor corner = Control<ui::PictureBox>(Panel(), "pbxImage").Image().pixelColor(0, 0);
        EXPECT_NEAR(corner.red(), 40, 8);
        EXPECT_NEAR(corner.green(), 60, 8);
    }
}

TEST_F(PicturePanelTest, TheFrameShowsTheCropAndTheOutlineShape) {
    clsImageClip& clip = BindCropped(photoElement, 100, 50, 199, 149);
    const double s = Panel()->ThumbnailScale();
    EXPECT_DOUBLE_EQ(s, 0.92);
    const tools::CropSizer& frame = Panel()->CropFrame();
    EXPECT_TRUE(frame.Active());
    EXPECT_EQ(QRect(frame.Left(), frame.Top(), frame.Width(), frame.Height()), QRect(92, 46, 92, 92));
    // An uncropped clip with a shape shows no frame and the outline over the whole thumbnail.
    clip.LetShapeNumber(1);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblUnCropClick"));
    EXPECT_FALSE(frame.Active());
    bool yellow = false;
    for (int y = 0; y < 4; ++y)
        yellow = yellow || QColor(Control<ui::PictureBox>(Panel(), "pbxImage").Image().pixel(184, y)) ==
                               QColor(255, 255, 0);
    EXPECT_TRUE(yellow);
}

// ---- Edge, zoom and un-crop buttons --------------------------------------------------------------------

TEST_F(PicturePanelTest, EdgeButtonsMoveOneEdgeByTheStepWithinThePictureAndNotUnder24) {
    const struct {
        const char* button;               // the edge button's click catcher, by name
        std::array<int32_t, 4> from, to;  // left, top, right, bottom
    } cases[] = {
        {"lblLeftSideToLeftClick", {100, 50, 199, 149}, {94, 50, 199, 149}},
        {"lblLeftSideToLeftClick", {3, 50, 199, 149}, {0, 50, 199, 149}},
        {"lblLeftSideToRightClick", {100, 50, 199, 149}, {106, 50, 199, 149}},
        {"lblLeftSideToRightClick", {100, 50, 124, 149}, {101, 50, 124, 149}},  // 25 wide: 24
        {"lblLeftSideToRightClick", {100, 50, 123, 149}, {100, 50, 123, 149}},  // 24: nothing
        {"lblRightSideToLeftClick", {100, 50, 199, 149}, {100, 50, 193, 149}},
        {"lblRightSideToLeftClick", {100, 50, 124, 149}, {100, 50, 123, 149}},
        {"lblRightSideToRightClick", {100, 50, 396, 149}, {100, 50, 399, 149}},
        {"lblTopSideUpClick", {100, 4, 199, 149}, {100, 0, 199, 149}},
        {"lblTopSideDownClick", {100, 50, 199, 149}, {100, 56, 199, 149}},
        {"lblTopSideDownClick", {100, 50, 199, 73}, {100, 50, 199, 73}},
        {"lblBottomSideUpClick", {100, 50, 199, 149}, {100, 50, 199, 143}},
        {"lblBottomSideDownClick", {100, 50, 199, 296}, {100, 50, 199, 299}},
    };
    for (const auto& c : cases) {
        clsImageClip& clip = BindCropped(photoElement, c.from[0], c.from[1], c.from[2], c.from[3]);
        main.calls.clear();
        ClickPainted(&Control<ui::ClickLabel>(Panel(), c.button));
        EXPECT_EQ(LTRB(Edges()), c.to)
            << c.from[0] << " " << c.from[1] << " " << c.from[2] << " " << c.from[3];
        EXPECT_EQ(Stored(clip.ID()),
                  (std::array<int32_t, 4>{c.to[0], c.to[1], c.to[2] - c.to[0] + 1, c.to[3] - c.to[1] + 1}));
        // A button that changes nothing does not repaint the page either.
        const bool moved = c.from != c.to;
        EXPECT_EQ(std::count(main.calls.begin(), main.calls.end(), QStringLiteral("RenderPage")),
                  moved ? 1 : 0);
    }
}

TEST_F(PicturePanelTest, ZoomMovesAllEdgesByTheStepSplitUnevenly) {
    const struct {
        int32_t step;
        bool in;
        std::array<int32_t, 4> from, to;
    } cases[] = {
        {6, true, {100, 50, 199, 74}, {103, 51, 196, 74}},    // height 25: only the top moves, by 1
        {5, true, {100, 50, 199, 149}, {103, 53, 197, 147}},  // d = RoundToLong(2.5) = 2
        {3, true, {100, 50, 199, 149}, {101, 51, 197, 147}},  // d = RoundToLong(1.5) = 2
        {6, true, {100, 50, 123, 73}, {100, 50, 123, 73}},    // 24 by 24: nothing
        {1, false, {100, 50, 199, 149}, {99, 49, 200, 150}},  // every edge out by 1
        {5, false, {100, 50, 199, 149}, {97, 47, 201, 151}},  // out by 3 and 2
        {5, false, {1, 1, 398, 298}, {0, 0, 399, 299}},       // never past the picture
    };
    for (const auto& c : cases) {
        tools::UnloadToolWindow();
        Settings::UniqueInfo->LetCropAdjustPixels(c.step);
        tools::LoadToolWindow();
        Key(Qt::Key_F4);
        BindCropped(photoElement, c.from[0], c.from[1], c.from[2], c.from[3]);
        ClickPainted(c.in ? &Control<ui::ClickLabel>(Panel(), "lblZoomInClick")
                          : &Control<ui::ClickLabel>(Panel(), "lblZoomOutClick"));
        EXPECT_EQ(LTRB(Edges()), c.to) << c.step << (c.in ? " in" : " out");
    }
    // Zooming out of an uncropped picture does nothing.
    Bind(squareElement);
    main.calls.clear();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblZoomOutClick"));
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(PicturePanelTest, UnCropShowsTheWholePictureWithoutAFrame) {
    clsImageClip& clip = BindCropped(photoElement, 100, 50, 199, 149);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblUnCropClick"));
    EXPECT_EQ(Stored(clip.ID()), (std::array<int32_t, 4>{0, 0, 400, 300}));
    EXPECT_FALSE(clip.IsCropped());
    EXPECT_FALSE(Panel()->CropFrame().Active());
}

TEST_F(PicturePanelTest, CropStepButtonsAndTypedStepStayInOneToTwenty) {
    Bind(photoElement);
    for (int k = 0; k < 16; ++k) ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblJumpUpClick"));
    EXPECT_EQ(Panel()->CropIncrement(), 20);
    EXPECT_EQ(Panel()->JumpText(), QStringLiteral("20"));
    EXPECT_EQ(Settings::UniqueInfo->CropAdjustPixels(), 20);
    const struct {
        const char* typed;
        int32_t step;
    } typed[] = {{"0", 1}, {"25", 20}, {"9", 9}, {nullptr, 9}};
    for (const auto& t : typed) {
        OnEachShowing({[t](QDialog& w) {
            if (!t.typed) return Key(w, Qt::Key_Escape);
            FocusBox(w)->selectAll();
            Type(w, QLatin1String(t.typed));
            Key(w, Qt::Key_Return);
        }});
        ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblJumpClick"));
        EXPECT_EQ(StepsLeft(), 0u);
        EXPECT_EQ(Panel()->CropIncrement(), t.step) << (t.typed ? t.typed : "cancel");
        clsUniqueInfo stored;
        stored.Load(1);
        EXPECT_EQ(stored.CropAdjustPixels(), t.step);
    }
    for (int k = 0; k < 12; ++k) ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblJumpDownClick"));
    EXPECT_EQ(Panel()->CropIncrement(), 1);
}

// ---- Rubber band, moving the crop, the handles -------------------------------------------------------

TEST_F(PicturePanelTest, ARubberBandBecomesTheCropAndAClickKeepsIt) {
    clsImageClip& clip = Bind(photoElement);  // scale 0.92
    DragOnThumb({46, 23}, {138, 115});
    EXPECT_FALSE(Panel()->BandShown());
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{50, 25, 150, 125}));
    EXPECT_EQ(Stored(clip.ID()), (std::array<int32_t, 4>{50, 25, 101, 101}));
    EXPECT_TRUE(Panel()->CropFrame().Active());

    // Less than 5 pixels both ways is a click: the crop and its frame stay.
    DragOnThumb({300, 200}, {304, 204});
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{50, 25, 150, 125}));
    EXPECT_TRUE(Panel()->CropFrame().Active());

    // Five pixels one way and none the other is a band, grown to 24 source pixels.
    DragOnThumb({300, 200}, {305, 200});
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{326, 217, 349, 240}));

    // A band on the picture's right border starting past W - 24 takes the last 24 columns.
    DragOnThumb({360, 10}, {367, 100});
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{376, 11, 399, 109}));
}

TEST_F(PicturePanelTest, DraggingInsideTheFrameMovesTheCropAndKeepsItsSize) {
    clsImageClip& clip = BindCropped(photoElement, 100, 50, 199, 149);  // frame 92,46 92 x 92
    Press(OnThumb(120, 80));
    EXPECT_TRUE(Panel()->DragRectShown());
    EXPECT_FALSE(Panel()->CropFrame().Active());
    MoveHeld(OnThumb(140, 90));
    Panel()->TimerDragRect_Timer();  // the first tick confines the pointer to the thumbnail
    EXPECT_TRUE(modUtilities::CursorClipping);
    MoveHeld(OnThumb(166, 126));
    Release(OnThumb(166, 126));
    EXPECT_FALSE(Panel()->DragRectShown());
    EXPECT_FALSE(modUtilities::CursorClipping);
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{150, 100, 249, 199}));
    EXPECT_EQ(Stored(clip.ID()), (std::array<int32_t, 4>{150, 100, 100, 100}));

    // Dropped partly outside, the rectangle lies against the thumbnail's border.
    Press(OnThumb(200, 120));
    Panel()->TimerDragRect_Timer();
    MoveHeld(OnThumb(375, 290));
    Release(OnThumb(375, 290));
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{300, 200, 399, 299}));
}

TEST_F(PicturePanelTest, AHandleDragSetsTheCropWithoutTheMinimumInSourcePixels) {
    clsImageClip& clip = BindCropped(photoElement, 100, 50, 199, 149);  // frame 92,46 92 x 92
    QWidget* right = Panel()->CropFrame().Grabber(tools::CropSizer::hRight);
    ASSERT_TRUE(right->geometry().contains(184, 92));
    Press(OnThumb(184, 92));
    MoveHeld(OnThumb(200, 92));
    Release(OnThumb(230, 92));
    const tools::CropSizer& frame = Panel()->CropFrame();
    EXPECT_EQ(frame.Width(), 92 + 46);
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{100, 50, 249, 149}));
    EXPECT_EQ(Stored(clip.ID())[2], 150);
    // The frame never gets smaller than 24 thumbnail pixels.
    Press(OnThumb(230, 92));
    MoveHeld(OnThumb(0, 90));
    Release(OnThumb(0, 90));
    EXPECT_EQ(frame.Width(), 24);
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{100, 50, 125, 149}));
}

// ---- Crop to printable -----------------------------------------------------------------------------

TEST_F(PicturePanelTest, CropToPrintableCutsWhatLiesOutsideThePrintableArea) {
    // 2 inches wide, starting half an inch left of and above the paper's corner.
    clsImageClip& clip = Bind(photoElement);
    clip.LetRenderLeft(-720);
    clip.LetRenderTop(-720);
    Panel()->SetImageClip(&clip, true);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCropToPrintableClick"));
    // The margin is a quarter inch: three quarters of an inch (150 source pixels) go at each edge.
    EXPECT_DOUBLE_EQ(clip.RenderLeft(), 360);
    EXPECT_DOUBLE_EQ(clip.RenderTop(), 360);
    EXPECT_EQ(LTRB(Edges()), (std::array<int32_t, 4>{150, 150, 399, 299}));
    EXPECT_NEAR(clip.RenderWidth(), 1800, 15);

    // Past the bottom and the right of the printable area.
    clsImageClip& other = Bind(squareElement);
    other.LetRenderLeft(10000);
    other.LetRenderTop(13680);
    Panel()->SetImageClip(&other, true);
    Panel()->CropToPrintable();
    const auto e = Edges();
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.top, 0);
    EXPECT_LE(other.RenderLeft() + other.RenderWidth(), 360 + 11520 + 20);
    EXPECT_LE(other.RenderTop() + other.RenderHeight(), 360 + 15120 + 20);
    EXPECT_LT(e.right, 367);
    EXPECT_LT(e.bottom, 283);
}

TEST_F(PicturePanelTest, CropToPrintableKeepsAnInsidePictureAndBeepsWhenTooLittleIsInside) {
    clsImageClip& clip = BindCropped(photoElement, 100, 50, 199, 149);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCropToPrintableClick"));
    EXPECT_EQ(Stored(clip.ID()), (std::array<int32_t, 4>{100, 50, 100, 100}));
    EXPECT_EQ(beeps, 0);

    const struct {
        double left, top;
        int beeps;
    } cases[] = {
        {360 + 11520 - 100, 1440, 0},  // exactly 100 twips inside passes
        {360 + 11520 - 99, 1440, 1},
        {1440, 360 + 15120 - 99, 1},
        {360 - 2880 + 99, 1440, 1},  // the clip is 2 inches wide
    };
    for (const auto& c : cases) {
        beeps = 0;
        clsImageClip& k = BindCropped(photoElement, 100, 50, 199, 149);
        k.LetRenderLeft(c.left);
        k.LetRenderTop(c.top);
        k.LetRenderWidth(2880);
        Panel()->SetImageClip(&k, true);
        const auto before = Stored(k.ID());
        Panel()->CropToPrintable();
        EXPECT_EQ(beeps, c.beeps) << c.left << " " << c.top;
        if (c.beeps) {
            EXPECT_EQ(Stored(k.ID()), before);
        }
    }
}

// ---- Size --------------------------------------------------------------------------------------------

TEST_F(PicturePanelTest, SizeStepsAndTypedSizesFollowTheUnitAndTheLimits) {
    clsImageClip& clip = Bind(photoElement);  // 2 x 1.5 inches
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblWidthUpBigClick"));
    EXPECT_DOUBLE_EQ(clip.RenderWidth(), 2.5 * 1440);
    EXPECT_EQ(Panel()->WidthText(), QStringLiteral("2.50"));
    EXPECT_EQ(Panel()->HeightText(), QStringLiteral("1.88"));
    ClickPainted(
        &Control<ui::ClickLabel>(Panel(), "lblHeightDownLittleClick"));  // height 1.775: width 2.3666 -> 2.37
    EXPECT_DOUBLE_EQ(clip.RenderWidth(), 2.37 * 1440);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblWidthDownLittleClick"));
    EXPECT_DOUBLE_EQ(clip.RenderWidth(), 2.27 * 1440);

    const struct {
        const char* typed;
        bool height;
        double width;
    } typed[] = {
        {"20", false, 12 * 1440},                                // the largest picture dimension
        {"0.1", false, 0.3 * 1440},                              // the smallest picture width
        {"3", false, 3 * 1440},                                  // height follows the crop
        {"3", true, 4 * 1440},      {nullptr, false, 4 * 1440},  // cancelled: nothing changes
    };
    for (const auto& t : typed) {
        OnEachShowing({[t](QDialog& w) {
            if (!t.typed) return Key(w, Qt::Key_Escape);
            FocusBox(w)->selectAll();
            Type(w, QLatin1String(t.typed));
            Key(w, Qt::Key_Return);
        }});
        ClickPainted(t.height ? &Control<ui::ClickLabel>(Panel(), "lblHeightClick")
                              : &Control<ui::ClickLabel>(Panel(), "lblWidthClick"));
        EXPECT_EQ(StepsLeft(), 0u);
        EXPECT_NEAR(clip.RenderWidth(), t.width, 0.5 * 14.4) << (t.typed ? t.typed : "cancel");
    }

    // Centimetres: the unit labels and the steps change together.
    Settings::UniqueInfo->LetUnitID(2);
    Panel()->SetupUnits();
    Panel()->NotifySizeChange();
    EXPECT_EQ(Control<QLabel>(Panel(), "lblWidthUnit").text(), QStringLiteral("cm."));
    EXPECT_EQ(Control<QLabel>(Panel(), "lblHeightUnit").text(), QStringLiteral("cm."));
    const double before = clip.RenderWidth();
    ClickPainted(&Control<ui::ClickLabel>(
        Panel(), "lblWidthUpBigClick"));  // the unit object still counts in inches here
    EXPECT_NEAR(clip.RenderWidth(), before + 1440, 15);
}

TEST_F(PicturePanelTest, RaisingTheHeightPastTheLimitCutsThePicturesBottom) {
    clsImageClip& clip = Bind(tallElement);  // 200 x 400, 1 inch wide, 2 high
    OnEachShowing({[](QDialog& w) {
        FocusBox(w)->selectAll();
        Type(w, QStringLiteral("30"));
        Key(w, Qt::Key_Return);
    }});
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblHeightClick"));
    EXPECT_LE(clip.RenderHeight(), 12 * 1440 + 1);
    EXPECT_LT(clip.CropHeight(), 400);
    EXPECT_EQ(Edges().bottom, clip.CropHeight() - 1);
    EXPECT_TRUE(Panel()->CropFrame().Active());
}

TEST_F(PicturePanelTest, TheCanvasSizerSetsTheBoundPicturesWidth) {
    clsImageClip& clip = Bind(photoElement);
    mainwin::ToolPanels().ExternalSetWidth(4321);
    EXPECT_DOUBLE_EQ(clip.RenderWidth(), 3.0 * 1440);
    EXPECT_EQ(Panel()->WidthText(), QStringLiteral("3.00"));
}

TEST_F(PicturePanelTest, SizeSyncsActOnTheSelectedPicturesOnly) {
    // Widths 2, 3 and 3 inches; the square's height is 284/368 of its width.
    Clip(photoElement).LetRenderWidth(2 * 1440);
    Clip(squareElement).LetRenderWidth(3 * 1440);
    Clip(tallElement).LetRenderWidth(3 * 1440);
    CurrentPage().UnSelectAll();
    for (int32_t id : {photoElement, squareElement, tallElement}) Element(id).SelectIt();
    main.calls.clear();
    Panel()->SynWidest();
    EXPECT_DOUBLE_EQ(Clip(photoElement).RenderWidth(), 3 * 1440);
    EXPECT_EQ(std::count(main.calls.begin(), main.calls.end(), QStringLiteral("RenderPage")), 1);

    Panel()->SynThinnest();
    for (int32_t id : {photoElement, squareElement, tallElement})
        EXPECT_DOUBLE_EQ(Clip(id).RenderWidth(), 3 * 1440);

    Panel()->SynTallest();  // the tall picture is 6 inches high
    for (int32_t id : {photoElement, squareElement, tallElement})
        EXPECT_NEAR(Clip(id).RenderHeight(), 6 * 1440, 0.01 * 1440 * 2) << id;

    Panel()->SynShortest();
    const double shortest = Clip(photoElement).RenderHeight();
    for (int32_t id : {photoElement, squareElement, tallElement})
        EXPECT_NEAR(Clip(id).RenderHeight(), shortest, 0.01 * 1440 * 2) << id;

    // One picture among captions changes nothing.
    CurrentPage().UnSelectAll();
    Element(photoElement).SelectIt();
    CurrentPage().SelectCaptions();
    const double width = Clip(photoElement).RenderWidth();
    main.calls.clear();
    Panel()->SynWidest();
    EXPECT_DOUBLE_EQ(Clip(photoElement).RenderWidth(), width);
    EXPECT_TRUE(main.calls.empty());
}

// ---- Shapes ----------------------------------------------------------------------------------------

std::vector<int32_t> ShapesShown() {
    std::vector<int32_t> shown;
    const auto buttons = tools::ToolWindow()->psfrmPictureTool()->ShapeButtons();
    // The first is the rectangle; the recently used shapes follow.
    for (size_t k = 1; k < buttons.size(); ++k) shown.push_back(buttons[k]->ShapeNumber());
    return shown;
}
std::vector<int32_t> StoredShapes() {
    clsUniqueInfo s;
    s.Load(1);
    return {s.MRUShape01(), s.MRUShape02(), s.MRUShape03(), s.MRUShape04(), s.MRUShape05(), s.MRUShape06()};
}

TEST_F(PicturePanelTest, ShapeButtonsGiveTheShapeAndKeepTheRecentOrder) {
    clsImageClip& clip = Bind(photoElement);
    EXPECT_EQ(ShapesShown(), (std::vector<int32_t>{1, 4, 32, 36, 17, 25}));
    auto black = [] {
        std::vector<bool> marks;
        for (ctlPushButtonShape* b : Panel()->ShapeButtons()) marks.push_back(b->ShapeColor() == 0);
        return marks;
    };
    EXPECT_EQ(black(), (std::vector<bool>{true, false, false, false, false, false, false}));

    ClickOn(Panel()->ShapeButtons()[3]);  // 32
    EXPECT_EQ(clip.ShapeNumber(), 32);
    EXPECT_EQ(ShapesShown(), (std::vector<int32_t>{32, 1, 4, 36, 17, 25}));
    EXPECT_EQ(StoredShapes(), ShapesShown());
    EXPECT_EQ(black(), (std::vector<bool>{false, true, false, false, false, false, false}));

    main.calls.clear();
    ClickOn(Panel()->ShapeButtons()[1]);  // the same shape again: the list stays, the page repaints
    EXPECT_EQ(ShapesShown(), (std::vector<int32_t>{32, 1, 4, 36, 17, 25}));
    EXPECT_EQ(std::count(main.calls.begin(), main.calls.end(), QStringLiteral("RenderPage")), 1);

    ClickOn(&Control<ctlPushButtonShape>(Panel(), "pbusShapeRect"));
    EXPECT_EQ(clip.ShapeNumber(), 0);
    EXPECT_EQ(StoredShapes(), (std::vector<int32_t>{32, 1, 4, 36, 17, 25}));
    EXPECT_EQ(black(), (std::vector<bool>{true, false, false, false, false, false, false}));

    // A clip whose shape is not in the row marks no button.
    clip.LetShapeNumber(9);
    Panel()->SetImageClip(&clip, true);
    EXPECT_EQ(black(), (std::vector<bool>(7, false)));
}

// A click through the picker's own window.
void ClickInPicker(QWidget* w) {
    controls::frmPickShape& picker = controls::PickShapeWindow();
    QTest::mouseClick(picker.windowHandle(), Qt::LeftButton, {}, w->mapTo(&picker, w->rect().center()));
}

TEST_F(PicturePanelTest, ThePickerAnswersThroughItsCallBack) {
    modUtilities::LoadButtonFace();  // the picker's Cancel button wears the program's face set
    clsImageClip& clip = Bind(photoElement);
    auto open = [] {
        ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblMoreShapesClick"));
        ASSERT_TRUE(controls::PickShapeWindowLoaded());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&controls::PickShapeWindow()));
    };
    // Shape 36 from the picker, then 9: 25 drops out of the list.
    open();
    controls::frmPickShape& picker = controls::PickShapeWindow();
    picker.VScrollShapes()->setValue(6);
    ClickInPicker(picker.pbusRow(4, 4));
    EXPECT_EQ(clip.ShapeNumber(), 36);
    EXPECT_EQ(StoredShapes(), (std::vector<int32_t>{36, 1, 4, 32, 17, 25}));
    QTest::qWait(0);
    open();
    controls::PickShapeWindow().VScrollShapes()->setValue(2);
    ClickInPicker(controls::PickShapeWindow().pbusRow(2, 1));  // shapes 5.. from row 2: 9
    EXPECT_EQ(clip.ShapeNumber(), 9);
    EXPECT_EQ(StoredShapes(), (std::vector<int32_t>{9, 36, 1, 4, 32, 17}));
    EXPECT_EQ(ShapesShown(), StoredShapes());
    QTest::qWait(0);

    // Esc cancels: nothing changes.
    open();
    QTest::keyClick(controls::PickShapeWindow().windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(clip.ShapeNumber(), 9);
    EXPECT_EQ(StoredShapes(), (std::vector<int32_t>{9, 36, 1, 4, 32, 17}));
    EXPECT_FALSE(controls::PickShapeWindowLoaded() && controls::PickShapeWindow().isVisible());
    modUtilities::FreeButtonFace();
}

}  // namespace
