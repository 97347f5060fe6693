// The picture panel's build, its binding to a picture clip, the disabled look and the shape row.

#include "src/tools/ctlPictureTool.h"

#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/ClickLabel.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/clsByteArrayImage.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/ctlPushButtonShape.h"
#include "src/controls/ctlTYImage.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsSourceImage.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/clsWindowSize.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlMarkUnMark.h"
#include "src/tools/ctlPageTool.h"
#include "src/tools/frmTools.h"

namespace tools {

namespace {
// Button colours for the shape row: ShowShapeButtons paints the button whose shape the bound clip
// has in black and the others in grey.
constexpr int32_t kBlack = int32_t(gdi::RGB(0, 0, 0));
constexpr int32_t kGrey = int32_t(gdi::RGB(127, 127, 127));

// Plain text format keeps a caption holding '<' or '&' from being read as markup, and the
// transparent background lets the button face painted beneath show through.
QLabel* NewCaption(QWidget* parent) {
    auto* caption = new QLabel(parent);
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(controls::DialogFont());
    caption->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));
    return caption;
}

// Raises the object-not-set error when no settings object exists, so callers can use the returned
// reference without a test of their own.
clsUniqueInfo& Settings() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet(QStringLiteral("psfrmPictureTool"));
    return *Settings::UniqueInfo;
}

// A rectangle outline over the thumbnail that lets the mouse through, hidden.
mainwin::SelectorShape* NewOutline(QWidget* parent, QColor color, int thickness) {
    auto* outline = new mainwin::SelectorShape(parent);
    outline->LetBorderColor(color);
    outline->LetBorderWidth(thickness);
    outline->hide();
    return outline;
}

// The effects panel, when the tool window hosts one.
ToolPanel* EffectsPanel() {
    // Gives null both without a tool window and when the window has no such panel, so callers test
    // the result before passing a clip on.
    frmTools* window = ToolWindow();
    return window ? window->Panel(ttFX) : nullptr;
}

// Does nothing while the tool window or its page panel does not exist. Binding and clearing a clip
// both come through here, so that the page panel can look at the selection again.
void CheckPageSelected() {
    if (frmTools* window = ToolWindow())
        if (window->psfrmPageTool()) window->psfrmPageTool()->CheckSelected();
}
}  // namespace

// Only creates and names the widgets; places, button faces and click handlers come in
// PseudoFormLoad. Each catcher made here is later tied to a painted button there, and a button
// with text also gets its caption label. Being children of this panel, or of pbxImage, the widgets
// are deleted by Qt with their parent.
ctlPictureTool::ctlPictureTool(QWidget* parent)
    : ToolPanel(parent, QStringLiteral("psfrmPictureTool"), QColor(192, 255, 192)) {
    cMuM = new ctlMarkUnMark(this);
    cMuM->setObjectName(QStringLiteral("cMuM"));
    cpbuAdd = new ctlPushButton(this);
    cpbuAdd->setObjectName(QStringLiteral("cpbuAdd"));
    lblWidthUpBigClick = NewCatcher(this, "Make this picture a lot wider");
    lblWidthUpBigClick->setObjectName(QStringLiteral("lblWidthUpBigClick"));
    lblWidthDownBigClick = NewCatcher(this, "Make this picture a lot narrower");
    lblWidthDownBigClick->setObjectName(QStringLiteral("lblWidthDownBigClick"));
    lblWidthUpLittleClick = NewCatcher(this, "Make this picture a little wider");
    lblWidthUpLittleClick->setObjectName(QStringLiteral("lblWidthUpLittleClick"));
    lblWidthDownLittleClick = NewCatcher(this, "Make this picture a little narrower");
    lblWidthDownLittleClick->setObjectName(QStringLiteral("lblWidthDownLittleClick"));
    lblWidthClick = NewCatcher(this, "Type in a width for this picture");
    lblWidthClick->setObjectName(QStringLiteral("lblWidthClick"));
    lblWidthText = NewCaption(this);
    lblWidthText->setObjectName(QStringLiteral("lblWidthText"));
    lblHeightUpBigClick = NewCatcher(this, "Make this picture a lot taller");
    lblHeightUpBigClick->setObjectName(QStringLiteral("lblHeightUpBigClick"));
    lblHeightDownBigClick = NewCatcher(this, "Make this picture a lot shorter");
    lblHeightDownBigClick->setObjectName(QStringLiteral("lblHeightDownBigClick"));
    lblHeightUpLittleClick = NewCatcher(this, "Make this picture a little taller");
    lblHeightUpLittleClick->setObjectName(QStringLiteral("lblHeightUpLittleClick"));
    lblHeightDownLittleClick = NewCatcher(this, "Make this picture a little shorter");
    lblHeightDownLittleClick->setObjectName(QStringLiteral("lblHeightDownLittleClick"));
    lblHeightClick = NewCatcher(this, "Type in a height for this picture");
    lblHeightClick->setObjectName(QStringLiteral("lblHeightClick"));
    lblHeightText = NewCaption(this);
    lblHeightText->setObjectName(QStringLiteral("lblHeightText"));
    lblMoreShapesClick = NewCatcher(this, "Choose a shape that is not recently used.");
    lblMoreShapesClick->setObjectName(QStringLiteral("lblMoreShapesClick"));
    lblMoreShapesText = NewCaption(this);
    lblMoreShapesText->setObjectName(QStringLiteral("lblMoreShapesText"));
    lblJumpClick = NewCatcher(this, "Choose how many pixels to adjust the cropping rectangle");
    lblJumpClick->setObjectName(QStringLiteral("lblJumpClick"));
    lblJumpText = NewCaption(this);
    lblJumpText->setObjectName(QStringLiteral("lblJumpText"));
    lblJumpUpClick = NewCatcher(this, nullptr);
    lblJumpUpClick->setObjectName(QStringLiteral("lblJumpUpClick"));
    lblJumpDownClick = NewCatcher(this, nullptr);
    lblJumpDownClick->setObjectName(QStringLiteral("lblJumpDownClick"));
    lblLeftSideToLeftClick = NewCatcher(this, nullptr);
    lblLeftSideToLeftClick->setObjectName(QStringLiteral("lblLeftSideToLeftClick"));
    lblLeftSideToRightClick = NewCatcher(this, nullptr);
    lblLeftSideToRightClick->setObjectName(QStringLiteral("lblLeftSideToRightClick"));
    lblRightSideToLeftClick = NewCatcher(this, nullptr);
    lblRightSideToLeftClick->setObjectName(QStringLiteral("lblRightSideToLeftClick"));
    lblRightSideToRightClick = NewCatcher(this, nullptr);
    lblRightSideToRightClick->setObjectName(QStringLiteral("lblRightSideToRightClick"));
    lblTopSideUpClick = NewCatcher(this, nullptr);
    lblTopSideUpClick->setObjectName(QStringLiteral("lblTopSideUpClick"));
    lblTopSideDownClick = NewCatcher(this, nullptr);
    lblTopSideDownClick->setObjectName(QStringLiteral("lblTopSideDownClick"));
    lblBottomSideUpClick = NewCatcher(this, nullptr);
    lblBottomSideUpClick->setObjectName(QStringLiteral("lblBottomSideUpClick"));
    lblBottomSideDownClick = NewCatcher(this, nullptr);
    lblBottomSideDownClick->setObjectName(QStringLiteral("lblBottomSideDownClick"));
    lblZoomInClick = NewCatcher(this, "Move all four edges of the cropping rectangle inward");
    lblZoomInClick->setObjectName(QStringLiteral("lblZoomInClick"));
    lblZoomOutClick = NewCatcher(this, "Move all four edges of the cropping rectangle outward");
    lblZoomOutClick->setObjectName(QStringLiteral("lblZoomOutClick"));
    lblUnCropClick = NewCatcher(this, "Show the entire picture");
    lblUnCropClick->setObjectName(QStringLiteral("lblUnCropClick"));
    lblCropToPrintableClick =
        NewCatcher(this, "Crop out areas of the picture that are outside the printable area");
    lblCropToPrintableClick->setObjectName(QStringLiteral("lblCropToPrintableClick"));
    pbusShapeRect = new ctlPushButtonShape(this);
    pbusShapeRect->setObjectName(QStringLiteral("pbusShapeRect"));
    // The object names count from 0, pbusMRUShape0 to pbusMRUShape5, while pbusMRUShape_Click is
    // given 1 to 6.
    for (size_t k = 0; k < pbusMRUShape.size(); ++k) {
        pbusMRUShape[k] = new ctlPushButtonShape(this);
        pbusMRUShape[k]->setObjectName(QStringLiteral("pbusMRUShape%1").arg(k));
    }

    pbxImage = new ui::PictureBox(this, QColor(192, 255, 192));
    pbxImage->setObjectName(QStringLiteral("pbxImage"));
    pbxImage->hide();
    // The panel's eventFilter receives the thumbnail's mouse events and turns them into the
    // pbxImage_Mouse calls.
    pbxImage->installEventFilter(this);
    // Without tracking, Qt sends moves only while a button is held, and pbxImage_MouseMove would
    // hear nothing from a hovering mouse.
    pbxImage->setMouseTracking(true);
    // A child of the thumbnail, so its position is in the same coordinates as the mouse positions
    // that eventFilter hands on.
    shpCropper = NewOutline(pbxImage, QColor(255, 255, 0), 2);
    shpCropper->setObjectName(QStringLiteral("shpCropper"));
    lblDragRect = new QWidget(pbxImage);
    lblDragRect->setObjectName(QStringLiteral("lblDragRect"));
    // Lets the mouse events fall through to pbxImage, where the event filter is installed;
    // otherwise this widget would take them whenever it lies under the pointer.
    lblDragRect->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblDragRect->hide();
    dragOutline_ = NewOutline(pbxImage, Qt::black, 1);
    objCropSizer = std::make_unique<CropSizer>(pbxImage);
    // The callback holds a bare pointer to the panel. That holds because the panel owns the sizer
    // through objCropSizer.
    objCropSizer->ReSizeDone = [this](int32_t l, int32_t t, int32_t w, int32_t h) {
        objCropSizer_ReSizeDone(l, t, w, h);
    };

    ImgCover = new QLabel(this);
    ImgCover->setObjectName(QStringLiteral("ImgCover"));
    ImgCover->hide();
    // One start gives one timeout, so a handler that wants another tick must start the timer
    // again.
    TimerDragRect.setSingleShot(true);
    QObject::connect(&TimerDragRect, &QTimer::timeout, this, [this] { TimerDragRect_Timer(); });
}

// Withdraws the panel as receiver of the shape picker's answer, so that no pointer to a deleted
// panel stays registered. The test leaves the registration alone when another client has taken it
// over.
ctlPictureTool::~ctlPictureTool() {
    if (controls::GetShapePickClient() == this) controls::SetShapePickClient(nullptr);
}

// Gives the widgets from the constructor their faces, places and handlers. The order matters: the
// body comes first, the buttons and edge pictures are then painted, and the closing ClearImageClip
// copies the result into the cover. Anything painted after that call would not be in the cover
// picture.
void ctlPictureTool::PseudoFormLoad() {
    Traced(TraceName("PseudoFormLoad"), [&] {
        blnNoRefresh = false;
        // Makes the next DisableAll build the cover picture. That is the one reached from
        // ClearImageClip at the end of this method, when the buttons have been set up.
        blnCoverPending = true;
        dblThumbnailScale = 1.0;
        blnBandActive = false;
        blnDragRect = false;

        PaintBody(QStringLiteral("PictureBody.jpg"));
        SetUpTitleBar(QStringLiteral("PictureTitlebar.png"), QStringLiteral("Picture Tab"));

        // A timer left running from an earlier load must not fire into the state just reset. The
        // interval is in milliseconds.
        TimerDragRect.stop();
        TimerDragRect.setInterval(50);

        cMuM->move(318, 76);
        cMuM->PseudoFormLoad();
        HandFocusToTitleBar(cMuM);
        const QFont small = controls::DialogFont();
        // Placed from the corner of cMuM at (318, 76): 14 pixels to the right and 15 above, which
        // is (332, 61).
        lblSelectPrompt = NewPrompt(this, QStringLiteral("Select..."), 318 + 14, 76 - 15, small);
        lblSelectPrompt->setObjectName(QStringLiteral("lblSelectPrompt"));

        cpbuAdd->ButtonSetup(59, 156, QStringLiteral("PictureAdd"), QStringLiteral("png"));
        cpbuAdd->Click = [this] { cpbuAdd_Click(); };
        HandFocusToTitleBar(cpbuAdd);

        // A copy, so the larger bold font does not reach the prompts made with small further down.
        QFont info = small;
        info.setPointSizeF(11.25);
        info.setBold(true);
        lblPictureInfo = NewPrompt(this, QStringLiteral("PictureFilename.jpg (X X y)"), 15, 87, info);
        lblPictureInfo->setObjectName(QStringLiteral("lblPictureInfo"));
        // Starts at 15 and is 300 wide, so it ends at 315, 3 pixels short of cMuM at 318. The
        // fixed width keeps a long file name from running under that control.
        lblPictureInfo->setFixedWidth(318 - 15 - 3);

        // Creates a painted button, ties it to its catcher and sets its handler. Top comes before
        // left here, the reverse of NewPrompt and edgePicture, which take left first: the width
        // prompt at (16, 114) and the button at top 109, left 51 stand side by side.
        auto plain = [this](std::shared_ptr<clsPushButton>& button, ui::ClickLabel* catcher, int32_t top,
                            int32_t left, const char* face, std::function<void()> click) {
            button = std::make_shared<clsPushButton>();
            button->SetControls(catcher, this);
            button->ButtonSetup(top, left, QLatin1String(face), QStringLiteral("png"));
            button->Click = std::move(click);
        };
        // The same for a button that also shows text: the caption label carries the content over
        // the painted face. Top again comes before left.
        auto text = [this](std::shared_ptr<clsPushButtonText>& button, ui::ClickLabel* catcher,
                           QLabel* caption, int32_t top, int32_t left, const char* face,
                           const QString& content, std::function<void()> click) {
            button = std::make_shared<clsPushButtonText>();
            button->SetControls(catcher, caption, this);
            button->ButtonSetup(top, left, QLatin1String(face), QStringLiteral("png"), content, 5);
            button->Click = std::move(click);
        };

        lblWidthPrompt = NewPrompt(this, QStringLiteral("Width:"), 16, 114, small);
        lblWidthPrompt->setObjectName(QStringLiteral("lblWidthPrompt"));
        // The four step buttons share StepWidth: the sign gives the direction, the constant the
        // size of the step, and the handler's name goes along as text. The height buttons below
        // work the same way with StepHeight.
        plain(pbuWidthUpBig_, lblWidthUpBigClick, 109, 51, "OtherLittleBigUp",
              [this] { StepWidth(dblBigStep, "pbuWidthUpBig_Click"); });
        plain(pbuWidthDownBig_, lblWidthDownBigClick, 122, 51, "OtherLittleBigDown",
              [this] { StepWidth(-dblBigStep, "pbuWidthDownBig_Click"); });
        plain(pbuWidthUpLittle_, lblWidthUpLittleClick, 109, 65, "OtherLittleLittleUp",
              [this] { StepWidth(dblLittleStep, "pbuWidthUpLittle_Click"); });
        plain(pbuWidthDownLittle_, lblWidthDownLittleClick, 122, 65, "OtherLittleLittleDown",
              [this] { StepWidth(-dblLittleStep, "pbuWidthDownLittle_Click"); });
        text(pbutWidth_, lblWidthClick, lblWidthText, 109, 79, "PictureWidth", QStringLiteral("3.45"),
             [this] { pbutWidth_Click(); });
        lblWidthUnit = NewPrompt(this, QString(), 119, 114, small);
        lblWidthUnit->setObjectName(QStringLiteral("lblWidthUnit"));

        lblHeightPrompt = NewPrompt(this, QStringLiteral("Height:"), 170, 114, small);
        lblHeightPrompt->setObjectName(QStringLiteral("lblHeightPrompt"));
        plain(pbuHeightUpBig_, lblHeightUpBigClick, 109, 210, "OtherLittleBigUp",
              [this] { StepHeight(dblBigStep, "pbuHeightUpBig_Click"); });
        plain(pbuHeightDownBig_, lblHeightDownBigClick, 122, 210, "OtherLittleBigDown",
              [this] { StepHeight(-dblBigStep, "pbuHeightDownBig_Click"); });
        plain(pbuHeightUpLittle_, lblHeightUpLittleClick, 109, 224, "OtherLittleLittleUp",
              [this] { StepHeight(dblLittleStep, "pbuHeightUpLittle_Click"); });
        plain(pbuHeightDownLittle_, lblHeightDownLittleClick, 122, 224, "OtherLittleLittleDown",
              [this] { StepHeight(-dblLittleStep, "pbuHeightDownLittle_Click"); });
        text(pbutHeight_, lblHeightClick, lblHeightText, 109, 238, "PictureHeight", QStringLiteral("33.88"),
             [this] { pbutHeight_Click(); });
        lblHeightUnit = NewPrompt(this, QString(), 279, 114, small);
        lblHeightUnit->setObjectName(QStringLiteral("lblHeightUnit"));

        objPickerBackground = std::make_unique<clsByteArrayImage>();
        objPickerBackground->Load(QStringLiteral("ShapesDialog.jpg"));
        // Loaded once and shared: the seven shape buttons get a plain pointer to the small face,
        // while the large face and the background are handed to the shape picker. The panel keeps
        // ownership until PseudoFormUnLoad.
        objSmallShapeFace = std::make_unique<clsButtonFace>();
        objSmallShapeFace->Load(QStringLiteral("ShapeSmall"));
        objLargeShapeFace = std::make_unique<clsButtonFace>();
        objLargeShapeFace->Load(QStringLiteral("ShapeLarge"));
        pbusShapeRect->ButtonSetup(140, 14, 5, objSmallShapeFace.get());
        pbusShapeRect->Click = [this] { pbusShapeRect_Click(); };
        // The row runs in steps of 44 pixels: the rectangle at 14, the recent shapes at 58, 102
        // and on to 278, and the "More shapes" button at 322. The handler gets k + 1, so it counts
        // from 1.
        for (int k = 0; k < 6; ++k) {
            pbusMRUShape[size_t(k)]->ButtonSetup(140, 58 + 44 * k, 5, objSmallShapeFace.get());
            pbusMRUShape[size_t(k)]->Click = [this, k] { pbusMRUShape_Click(k + 1); };
        }
        // Registered before any pick, so that the picker has a client to answer; the destructor
        // withdraws it.
        controls::SetShapePickClient(this);
        ShowShapeButtons();
        text(pbutMoreShapes_, lblMoreShapesClick, lblMoreShapesText, 140, 322, "ShapesMore",
             QStringLiteral("More\nshapes..."), [this] { pbutMoreShapes_Click(); });

        // The crop step as stored, kept to the panel's range of 1 to 20.
        dblThumbBoxAspect = 368.0 / 284.0;
        // A stored 0 becomes 1 and a stored 35 becomes 20. This has to come before the jump button
        // is made, because its caption is taken from lngCropIncrement.
        lngCropIncrement = std::clamp(Settings().CropAdjustPixels(), 1, 20);
        // Writes back only when the clamp changed the value, so a stored step within the range
        // causes no write to the settings.
        if (lngCropIncrement != Settings().CropAdjustPixels())
            Settings().LetCropAdjustPixels(lngCropIncrement);

        lblJumpPrompt = NewPrompt(this, QStringLiteral("Adjust cropping by increments of:"), 68, 477, small);
        lblJumpPrompt->setObjectName(QStringLiteral("lblJumpPrompt"));
        text(pbutJump_, lblJumpClick, lblJumpText, 472, 251, "PictureCroppingSetIncrement",
             QString::number(lngCropIncrement), [this] { pbutJump_Click(); });
        plain(pbuJumpUp_, lblJumpUpClick, 472, 282, "PictureCroppingIncrementUp",
              [this] { pbuJumpUp_Click(); });
        plain(pbuJumpDown_, lblJumpDownClick, 485, 282, "PictureCroppingIncrementDown",
              [this] { pbuJumpDown_Click(); });
        lblJumpPrompt2 = NewPrompt(this, QStringLiteral("pixels"), 298, 477, small);
        lblJumpPrompt2->setObjectName(QStringLiteral("lblJumpPrompt2"));

        // Draws an edge picture straight onto the panel's drawing surface instead of making a
        // widget for it. MakeCoverImage copies from that surface, so these pictures have to be
        // drawn before the cover is made. The arguments are left, then top.
        auto edgePicture = [this](const char* file, int left, int top) {
            ImgX image;
            const gdi::Picture picture = modUtilities::LoadProgramPicture(QLatin1String(file));
            image.Import().FromPicture(&picture);
            image.Render(Get_hDC(), 0, 0, 0, 0, left, top, 0, 0, gdi::SRCCOPY);
            RefreshMe();
        };
        plain(pbuLeftSideToLeft_, lblLeftSideToLeftClick, 503, 23, "PictureLeftEdgeLeft",
              [this] { pbuLeftSideToLeft_Click(); });
        // Stands between its two arrow buttons, which are at left 23 and 61. The other edge
        // pictures are placed between their pairs in the same way, the top and bottom ones
        // vertically.
        edgePicture("PictureMoveLeftEdge.png", 39, 503);
        plain(pbuLeftSideToRight_, lblLeftSideToRightClick, 503, 61, "PictureLeftEdgeRight",
              [this] { pbuLeftSideToRight_Click(); });
        plain(pbuRightSideToLeft_, lblRightSideToLeftClick, 530, 23, "PictureRightEdgeLeft",
              [this] { pbuRightSideToLeft_Click(); });
        edgePicture("PictureMoveRightEdge.png", 39, 530);
        plain(pbuRightSideToRight_, lblRightSideToRightClick, 530, 61, "PictureRightEdgeRight",
              [this] { pbuRightSideToRight_Click(); });
        plain(pbuTopSideUp_, lblTopSideUpClick, 500, 82, "PictureTopEdgeUp",
              [this] { pbuTopSideUp_Click(); });
        edgePicture("PictureMoveTopEdge.png", 82, 516);
        plain(pbuTopSideDown_, lblTopSideDownClick, 538, 82, "PictureTopEdgeDown",
              [this] { pbuTopSideDown_Click(); });
        plain(pbuBottomSideUp_, lblBottomSideUpClick, 500, 107, "PictureBottomEdgeUp",
              [this] { pbuBottomSideUp_Click(); });
        edgePicture("PictureMoveBottomEdge.png", 107, 516);
        plain(pbuBottomSideDown_, lblBottomSideDownClick, 538, 107, "PictureBottomEdgeDown",
              [this] { pbuBottomSideDown_Click(); });
        plain(pbuZoomIn_, lblZoomInClick, 500, 132, "PictureZoomIn", [this] { pbuZoomIn_Click(); });
        plain(pbuZoomOut_, lblZoomOutClick, 500, 189, "PictureZoomOut", [this] { pbuZoomOut_Click(); });
        plain(pbuUnCrop_, lblUnCropClick, 500, 247, "PictureRemoveCropping", [this] { pbuUnCrop_Click(); });
        plain(pbuCropToPrintable_, lblCropToPrintableClick, 529, 247, "PictureCropToPrintable",
              [this] { pbuCropToPrintable_Click(); });

        // The same yellow is given to the stored colour, the crop outline and the sizer; a change
        // to one has to be made in all three.
        lngOutlineColor = int32_t(gdi::RGB(255, 255, 0));
        shpCropper->LetBorderColor(QColor(255, 255, 0));
        objCropSizer->SetShapeParams(2, 1, 8, 24, false);
        objCropSizer->LetColor(QColor(255, 255, 0));

        // With no clip bound, ClearImageClip would return at once. The flag carries it through, so
        // that the panel starts disabled with its cover made, and keeps it from passing the call
        // on to the effects panel during the load.
        blnLoading = true;
        ClearImageClip();
        blnLoading = false;
    });
}

// Frees the pictures that were handed out as plain pointers to the shape buttons and the picker,
// so neither may draw with them afterwards. PseudoFormLoad makes new ones.
void ctlPictureTool::PseudoFormUnLoad() {
    objSmallShapeFace.reset();
    objLargeShapeFace.reset();
    objPickerBackground.reset();
}

// ---- Binding -------------------------------------------------------------------------------------

void ctlPictureTool::SetImageClip(clsImageClip* anImageClip, bool blnForceRender) {
    // Binds the panel to a clip, which must not be null: both branches read its ClickerIndex.
    // Removing a binding is the work of ClearImageClip. The clip pointer is set before the
    // refreshing calls because ShowShapeButtons, LoadCropEdges and ShowPictureInfo read it from
    // the member. blnForceRender repeats the whole binding for a clip that is already bound, for
    // instance after its data has changed.
    Traced(TraceName("SetImageClip"), [&] {
        // Choosing the bound clip again only puts the sizer back on it; the crop edges, info line
        // and thumbnail are left as they are.
        if (anImageClip == objImageClip && !blnForceRender) {
            frmMain().SetSizerToImage(anImageClip->ClickerIndex());
            return;
        }
        objImageClip = anImageClip;
        if (ToolPanel* fx = EffectsPanel()) fx->SetImageClip(anImageClip, blnForceRender);
        CheckPageSelected();
        ShowShapeButtons();
        frmMain().SetSizerToImage(anImageClip->ClickerIndex());
        LoadCropEdges();
        // A clip can be bound without a usable source image. It then keeps its sizer and crop
        // edges, but the panel is covered and objSourceImage is null, which later code has to
        // allow for.
        if (anImageClip->SourceImageUsable()) {
            objSourceImage = anImageClip->SourceImage();
            EnableAll();
        } else {
            objSourceImage = nullptr;
            DisableAll();
        }
        ShowPictureInfo();
        // A hidden panel skips the thumbnail, so one that is shown later needs a RenderImage of
        // its own.
        if (isVisible()) RenderImage();
    });
}

// Takes the panel back to the state without a picture. A second call does nothing, because the
// clip pointer is null by then; only the load gets past that test without a clip.
void ctlPictureTool::ClearImageClip() {
    Traced(TraceName("ClearImageClip"), [&] {
        if (!objImageClip && !blnLoading) return;
        DisableAll();
        if (!blnLoading)
            if (ToolPanel* fx = EffectsPanel()) fx->ClearImageClip();
        CheckPageSelected();
        ShowShapeButtons();
        frmMain().RemoveSizer();
        objImageClip = nullptr;
        objSourceImage = nullptr;
        // Has to follow the two assignments above: the info text is chosen by those pointers, and
        // with both null it reads "No Picture Selected".
        ShowPictureInfo();
        RenderImage();
    });
}

// Turns the clip's position and size into edges that are themselves inside the crop, hence the -
// 1: left 10 and width 100 give right 109. Going back from edges to a width therefore needs + 1.
// The clip must be bound before the call.
void ctlPictureTool::LoadCropEdges() {
    lngCropTop = objImageClip->CropTop();
    lngCropBottom = objImageClip->CropTop() + objImageClip->CropHeight() - 1;
    lngCropLeft = objImageClip->CropLeft();
    lngCropRight = objImageClip->CropLeft() + objImageClip->CropWidth() - 1;
}

void ctlPictureTool::cpbuAdd_Click() {
    Traced(TraceName("cpbuAdd_Click"), [&] {
        // With no current window size the new pictures are offered the position 0, 0.
        const clsWindowSize* size = frmMain().CurrentSize();
        frmMain().CommonDialogAddPictures(size ? size->DefImageLeft() : 0, size ? size->DefImageTop() : 0);
    });
}

// ---- Disabled and enabled looks ----------------------------------------------------------------

std::vector<SkinnedPushButton*> ctlPictureTool::PaintedButtons() const {
    // The 26 buttons painted on the panel, as opposed to the windowed ones such as cpbuAdd and the
    // shape row. A new painted button has to be added here, or it would keep its enabled look in
    // the cover picture. The pointers are null until PseudoFormLoad has made the buttons.
    return {pbuWidthUpBig_.get(),      pbuWidthDownBig_.get(),    pbuWidthUpLittle_.get(),
            pbuWidthDownLittle_.get(), pbutWidth_.get(),          pbuHeightUpBig_.get(),
            pbuHeightDownBig_.get(),   pbuHeightUpLittle_.get(),  pbuHeightDownLittle_.get(),
            pbutHeight_.get(),         pbutMoreShapes_.get(),     pbutJump_.get(),
            pbuJumpUp_.get(),          pbuJumpDown_.get(),        pbuLeftSideToLeft_.get(),
            pbuLeftSideToRight_.get(), pbuRightSideToLeft_.get(), pbuRightSideToRight_.get(),
            pbuTopSideUp_.get(),       pbuTopSideDown_.get(),     pbuBottomSideUp_.get(),
            pbuBottomSideDown_.get(),  pbuZoomIn_.get(),          pbuZoomOut_.get(),
            pbuUnCrop_.get(),          pbuCropToPrintable_.get()};
}

// Raises blnNoRefresh while the buttons are switched and drops it before the one RefreshMe, so
// that the panel is brought up to date once for the whole group.
void ctlPictureTool::SetPaintedButtonsEnabled(bool enabled) {
    blnNoRefresh = true;
    for (SkinnedPushButton* button : PaintedButtons()) button->LetEnabled(enabled);
    blnNoRefresh = false;
    RefreshMe();
}

// Shows the disabled look by laying a picture of it over the painted buttons. Those stay enabled
// beneath; the cover lies in front of their catchers and so keeps the mouse from them. The shape
// buttons stand in front of the cover and have to be disabled one by one. cpbuAdd and cMuM are
// left usable, since they also serve without a picture.
void ctlPictureTool::DisableAll() {
    // Made once for each load; later calls show the same picture again.
    if (blnCoverPending) {
        MakeCoverImage();
        blnCoverPending = false;
    }
    ImgCover->show();
    pbusShapeRect->LetEnabled(false);
    for (ctlPushButtonShape* button : pbusMRUShape) button->LetEnabled(false);
}

// The counterpart of DisableAll. The painted buttons need no call here, because MakeCoverImage
// left them enabled and hiding the cover uncovers them.
void ctlPictureTool::EnableAll() {
    ImgCover->hide();
    pbusShapeRect->LetEnabled(true);
    for (ctlPushButtonShape* button : pbusMRUShape) button->LetEnabled(true);
}

// Makes the cover by painting the buttons disabled, copying that part of the panel and enabling
// them again. The copy must come between the two switches, and the painted buttons must exist
// already.
void ctlPictureTool::MakeCoverImage() {
    SetPaintedButtonsEnabled(false);
    ImgX image;
    // The same rectangle as the label's geometry below, so the copy lies exactly over what it
    // shows. The two have to be changed together.
    image.Import().FromDeviceContext(Get_hDC(), 10, 54, 380, 506);
    const gdi::Picture picture = image.Export().ToPicture();
    // A deep copy, so the cover does not depend on the local picture's bitmap once this method
    // returns. Without a bitmap the cover is an empty image.
    coverPicture_ = picture.BitmapHandle() ? picture.BitmapHandle()->image.copy() : QImage();
    ImgCover->setPixmap(QPixmap::fromImage(coverPicture_));
    ImgCover->setGeometry(10, 54, 380, 506);
    // In front of the painted buttons' catchers and captions; the windowed controls, the info
    // line and the selection prompt stay in front of the cover.
    ImgCover->raise();
    const std::vector<QWidget*> inFront = {lblPictureInfo, lblSelectPrompt, cpbuAdd,    cMuM,
                                           pbxImage,       pbusShapeRect,   tyiTitleBar};
    // Each raise puts its widget on top of its siblings, so this has to come after the cover's own
    // raise.
    for (QWidget* w : inFront) w->raise();
    for (ctlPushButtonShape* button : pbusMRUShape) button->raise();
    SetPaintedButtonsEnabled(true);
}

// Asks for the label's own hidden state. isVisible would also be false whenever the panel or its
// window is hidden, even with the cover switched on.
bool ctlPictureTool::CoverShown() const { return !ImgCover->isHidden(); }

// ---- Info line -----------------------------------------------------------------------------------

void ctlPictureTool::ShowPictureInfo() {
    ShowPictureName();
    ShowImageSize();
}

// The first test that holds picks the text. The two pointer tests come first because the later
// ones read objSourceImage. A usable picture reads like "Cat.jpg (640 X 480)", the size being that
// of the source image in pixels, not of the crop.
void ctlPictureTool::ShowPictureName() {
    QString text;
    if (!objImageClip)
        text = QStringLiteral("No Picture Selected");
    else if (!objSourceImage)
        text = QStringLiteral("No Source Image available");
    else if (objSourceImage->SourceImageMissing())
        text = QStringLiteral("Original Photo File is missing.");
    else if (objSourceImage->SourceImageUnLoadable())
        text = QStringLiteral("Original Photo File cannot be loaded.");
    else
        text = objSourceImage->FileName() + QStringLiteral(" (") +
               QString::number(objSourceImage->PixelsWide()) + QStringLiteral(" X ") +
               QString::number(objSourceImage->PixelsHigh()) + QStringLiteral(")");
    lblPictureInfo->setText(text);
}

// ---- Shapes --------------------------------------------------------------------------------------

void ctlPictureTool::ShowShapeButtons() {
    // Shape number 0 is the plain rectangle, which has its own button. Without a clip the test
    // fails before the clip is read and the button turns grey.
    pbusShapeRect->LetShapeColor(objImageClip && objImageClip->ShapeNumber() == 0 ? kBlack : kGrey);
    // Read from the settings at each call, so a handler that changes the recent list calls this
    // method afterwards.
    const int32_t recent[6] = {Settings().MRUShape01(), Settings().MRUShape02(), Settings().MRUShape03(),
                               Settings().MRUShape04(), Settings().MRUShape05(), Settings().MRUShape06()};
    for (int k = 0; k < 6; ++k) {
        ctlPushButtonShape* button = pbusMRUShape[size_t(k)];
        // The number goes in before the colour, because the comparison on the next line reads it
        // back from the button.
        button->LetShapeNumber(recent[k]);
        button->LetShapeColor(objImageClip && objImageClip->ShapeNumber() == button->ShapeNumber() ? kBlack
                                                                                                   : kGrey);
    }
}

// The rectangle is at index 0 and the recent shapes at 1 to 6, matching the numbers that
// pbusMRUShape_Click gets.
std::array<ctlPushButtonShape*, 7> ctlPictureTool::ShapeButtons() const {
    return {pbusShapeRect,   pbusMRUShape[0], pbusMRUShape[1], pbusMRUShape[2],
            pbusMRUShape[3], pbusMRUShape[4], pbusMRUShape[5]};
}

// Unlike the other shape handlers it leaves the recent list alone: the rectangle always has its
// own button and needs no place there.
void ctlPictureTool::pbusShapeRect_Click() {
    Traced(TraceName("pbusShapeRect_Click"), [&] {
        if (!PictureAtHand()) return;
        objImageClip->LetShapeNumber(0);
        ApplyCropping(true);
        ShowShapeButtons();
    });
}

// k runs from 1 to 6, so the array index is k - 1; the traced name for k = 1 ends in
// ".pbusMRUShape01_Click".
void ctlPictureTool::pbusMRUShape_Click(int k) {
    const QString name = InstanceName() + QStringLiteral(".pbusMRUShape0%1_Click").arg(k);
    Traced(name, [&] {
        if (!PictureAtHand()) return;
        // The shape is taken from the button before the recent list changes. The buttons are
        // reloaded last, since SetMRUShape may have given them other numbers.
        objImageClip->LetShapeNumber(pbusMRUShape[size_t(k - 1)]->ShapeNumber());
        Settings().SetMRUShape(objImageClip->ShapeNumber());
        ApplyCropping(true);
        ShowShapeButtons();
    });
}

void ctlPictureTool::pbutMoreShapes_Click() {
    Traced(TraceName("pbutMoreShapes_Click"), [&] {
        // Registers again before each pick, as another client may have taken the place since the
        // load. The choice comes back through ShapePickComplete, not as a result of PickShape.
        controls::SetShapePickClient(this);
        controls::PickShapeWindow().PickShape(objPickerBackground.get(), objLargeShapeFace.get());
    });
}

// Receives the picker's answer. Each way out unloads the picker window: on cancel, with no clip
// bound, with no picture at hand, and after a choice.
void ctlPictureTool::ShapePickComplete() {
    Traced(TraceName("ShapePickComplete"), [&] {
        controls::frmPickShape& picker = controls::PickShapeWindow();
        if (picker.CancelPressed() || !objImageClip) {
            controls::UnloadPickShapeWindow();
            return;
        }
        if (!PictureAtHand()) {
            controls::UnloadPickShapeWindow();
            return;
        }
        // The number has to be read before the unload on the next line; after that the picker
        // reference must not be used, and the clip holds the number for the rest.
        objImageClip->LetShapeNumber(picker.ShapeNumber());
        controls::UnloadPickShapeWindow();
        Settings().SetMRUShape(objImageClip->ShapeNumber());
        ApplyCropping(true);
        ShowShapeButtons();
    });
}

// The position of the top-level window that holds the panel, frame included, not that of the panel
// inside it.
QPoint ctlPictureTool::ToolWindowTopLeft() const { return window()->pos(); }

// ---- Mouse on the thumbnail ------------------------------------------------------------------------

bool ctlPictureTool::eventFilter(QObject* watched, QEvent* event) {
    // Only presses, moves and releases on the thumbnail are handled here; other events and other
    // objects go to the base class.
    if (watched == pbxImage) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
            type == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            // A press or release reports the one button that changed, as 1 for left, 2 for right,
            // 4 for middle and 0 for others.
            const int button = e->button() == Qt::LeftButton     ? 1
                               : e->button() == Qt::RightButton  ? 2
                               : e->button() == Qt::MiddleButton ? 4
                                                                 : 0;
            // A move has no changed button, so it gets the held ones as a sum: left and right
            // together give 3, none gives 0. The middle button is not part of this sum.
            const int buttons =
                ((e->buttons() & Qt::LeftButton) ? 1 : 0) | ((e->buttons() & Qt::RightButton) ? 2 : 0);
            // Shift counts 1, Ctrl 2 and Alt 4, added together: Ctrl with Shift gives 3.
            const int shift = ((e->modifiers() & Qt::ShiftModifier) ? 1 : 0) |
                              ((e->modifiers() & Qt::ControlModifier) ? 2 : 0) |
                              ((e->modifiers() & Qt::AltModifier) ? 4 : 0);
            // Relative to the thumbnail's top left corner, because the event was sent to pbxImage
            // and not to the panel.
            const float x = float(e->position().x()), y = float(e->position().y());
            if (type == QEvent::MouseButtonPress)
                pbxImage_MouseDown(button, shift, x, y);
            else if (type == QEvent::MouseMove)
                pbxImage_MouseMove(buttons, shift, x, y);
            else
                pbxImage_MouseUp(button, shift, x, y);
            // Ends the event here, so that pbxImage does not handle it a second time.
            return true;
        }
    }
    return ToolPanel::eventFilter(watched, event);
}

}  // namespace tools
