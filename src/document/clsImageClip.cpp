// The record side of a picture clip: loading with default repair, the write-through properties,
// the crop transforms of turning and mirroring, the frame, and the size check.

#include "src/document/clsImageClip.h"

#include <cmath>
#include <limits>

#include "platform/common/ProgramError.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/document/DocumentHost.h"
#include "src/settings/WriteThrough.h"

using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;
using settings_detail::RaiseNullField;

clsImageClip::clsImageClip() = default;

clsImageClip::~clsImageClip() {
    // Teardown frees every image of the picture; nothing here may end the program.
    try {
        UnLoadImage();
    } catch (...) {
    }
}

// Makes the clip's row the current one. The column functions take no ID and work on the current
// row, so a write that follows a move to another row would land in the wrong clip.
void clsImageClip::GoToMe() {
    Traced(QStringLiteral("clsImageClip.GoToMe"), [&] { tblImageClip::tblImageClipGoToID(m_ID); });
}

// Reads the record and leaves the picture's pixels to LoadImage. A Null in either of the two ID
// columns raises, since no default could stand for it; the other columns fall back on a default.
void clsImageClip::Load(int32_t myID, clsPage* objPassedParentPage) {
    Traced(QStringLiteral("clsImageClip.Load"), [&] {
        using namespace tblImageClip;
        m_ParentPage = objPassedParentPage;
        // The ID has to be set before GoToMe, which looks the row up by it.
        m_ID = myID;
        GoToMe();
        bool isNull = false;
        m_PageElementID = tblImageClipGetPageElementID(isNull);
        if (isNull) RaiseNullField("PageElementID", m_ID);
        m_SourceImageID = tblImageClipGetSourceImageID(isNull);
        if (isNull) RaiseNullField("SourceImageID", m_ID);
        // The last argument is the value a Null column takes: a crop of 100 by 100 pixels at the
        // corner and, further down, a width of 3000 twips.
        m_CropTop = LoadOrRepair<int32_t>(tblImageClipGetCropTop, tblImageClipPutCropTop, 0);
        m_CropLeft = LoadOrRepair<int32_t>(tblImageClipGetCropLeft, tblImageClipPutCropLeft, 0);
        m_CropHeight = LoadOrRepair<int32_t>(tblImageClipGetCropHeight, tblImageClipPutCropHeight, 100);
        m_CropWidth = LoadOrRepair<int32_t>(tblImageClipGetCropWidth, tblImageClipPutCropWidth, 100);
        m_RenderTop = LoadOrRepair<double>(tblImageClipGetRenderTop, tblImageClipPutRenderTop, 0);
        m_RenderLeft = LoadOrRepair<double>(tblImageClipGetRenderLeft, tblImageClipPutRenderLeft, 0);
        m_RenderWidth = LoadOrRepair<double>(tblImageClipGetRenderWidth, tblImageClipPutRenderWidth, 3000);
        m_BSEffect = LoadOrRepair<int32_t>(tblImageClipGetBSEffect, tblImageClipPutBSEffect, 0);
        m_BSMagnitude = LoadOrRepair<double>(tblImageClipGetBSMagnitude, tblImageClipPutBSMagnitude, 0);
        m_Brightness = LoadOrRepair<double>(tblImageClipGetBrightness, tblImageClipPutBrightness, 0);
        m_Contrast = LoadOrRepair<double>(tblImageClipGetContrast, tblImageClipPutContrast, 0);
        m_Rotation = LoadOrRepair<int32_t>(tblImageClipGetRotate, tblImageClipPutRotate, 0);
        m_FlipH = LoadOrRepair<bool>(tblImageClipGetFlipH, tblImageClipPutFlipH, false);
        m_FlipV = LoadOrRepair<bool>(tblImageClipGetFlipV, tblImageClipPutFlipV, false);
        m_MakeGray = LoadOrRepair<bool>(tblImageClipGetMakeGray, tblImageClipPutMakeGray, false);
        m_ShapeNumber = LoadOrRepair<int32_t>(tblImageClipGetShapeNumber, tblImageClipPutShapeNumber, 0);
        m_SourceImage = std::make_unique<clsSourceImage>();
        m_SourceImage->Load(m_SourceImageID);
        // The clip starts as not loaded, with its picture missing, until LoadImageAt sets the
        // three flags from the real outcome. UnLoadImage puts the same values back.
        m_blnImageLoaded = false;
        m_blnImageMissing = true;
        m_blnImageUnLoadable = true;
        // Runs even though nothing was changed, because the render height is not read from the row
        // but worked out here.
        CheckSizes();
        LoadFrame();
    });
}

// Gives the clip its frame, creating a row when it has none. The ID is then read from the current
// row, so nothing may move that table between the find or create and the read.
void clsImageClip::LoadFrame() {
    Traced(QStringLiteral("clsImageClip.LoadFrame"), [&] {
        if (!tblImageFrame::tblImageFrameFindByImageClipID(m_ID)) tblImageFrame::tblImageFrameCreate(m_ID);
        bool isNull = false;
        const int32_t frameID = tblImageFrame::tblImageFrameGetID(isNull);
        m_Frame = std::make_unique<clsImageFrame>();
        m_Frame->Load(frameID);
    });
}

// Setters for values stored as given, without a size check. Crop and width have setters of their
// own because a change there can force corrections to other values. GoToMe is handed over so that
// the write reaches this clip's row.
#define TY_CLIP_LET(Member, Column, Type)                                                  \
    void clsImageClip::Let##Member(Type v) {                                               \
        LetWriteThrough(                                                                   \
            QStringLiteral("clsImageClip.Let " #Member), m_##Member, v, [&] { GoToMe(); }, \
            tblImageClip::tblImageClipPut##Column);                                        \
    }
TY_CLIP_LET(PageElementID, PageElementID, int32_t)
TY_CLIP_LET(SourceImageID, SourceImageID, int32_t)
TY_CLIP_LET(RenderTop, RenderTop, double)
TY_CLIP_LET(RenderLeft, RenderLeft, double)
TY_CLIP_LET(MakeGray, MakeGray, bool)
TY_CLIP_LET(BSEffect, BSEffect, int32_t)
TY_CLIP_LET(BSMagnitude, BSMagnitude, double)
TY_CLIP_LET(Brightness, Brightness, double)
TY_CLIP_LET(Contrast, Contrast, double)
#undef TY_CLIP_LET

void clsImageClip::LetCropField(int32_t& field, int32_t v, const char* traceName) {
    // The new value is not written here: CheckSizes corrects it first and then stores it. In a
    // loaded picture 1000 pixels wide, moving the left edge to 900 with a crop width of 300 cuts
    // the width to 100.
    Traced(QStringLiteral("clsImageClip.Let ") + QLatin1String(traceName), [&] {
        if (v == field) return;
        field = v;
        CheckSizes();
    });
}
void clsImageClip::LetCropTop(int32_t v) { LetCropField(m_CropTop, v, "CropTop"); }
void clsImageClip::LetCropLeft(int32_t v) { LetCropField(m_CropLeft, v, "CropLeft"); }
void clsImageClip::LetCropHeight(int32_t v) { LetCropField(m_CropHeight, v, "CropHeight"); }
void clsImageClip::LetCropWidth(int32_t v) { LetCropField(m_CropWidth, v, "CropWidth"); }

void clsImageClip::LetRenderWidth(double v) {
    Traced(QStringLiteral("clsImageClip.Let RenderWidth"), [&] {
        if (v == m_RenderWidth) return;
        // CheckSizes rounds and limits the width, works out the height that goes with it and
        // stores the result.
        m_RenderWidth = v;
        CheckSizes();
    });
}

// Rotation counts quarter turns. The crop is turned with the picture so that the same part stays
// visible, which needs the picture's size; without a loaded, usable picture the call raises and
// changes nothing.
void clsImageClip::LetRotation(int32_t lngNewRotate) {
    Traced(QStringLiteral("clsImageClip.Let Rotation"), [&] {
        if (lngNewRotate == m_Rotation) return;
        if (!SourceImageUsable() || !m_blnImageLoaded)
            throw ProgramError(-1, QStringLiteral("No Image Available"), QStringLiteral("Let Rotation"));
        // Taken before the source image is told of the new rotation, because the formulas below
        // work in the old orientation.
        const int32_t W = m_SourceImage->PixelsWide(), H = m_SourceImage->PixelsHigh();
        const int32_t L = m_CropLeft, T = m_CropTop, CW = m_CropWidth, CH = m_CropHeight;
        int32_t nl = L, nt = T, nw = CW, nh = CH;
        // The remainder keeps its sign in C++, so the turn is brought into 0 to 3: going from 3 to
        // 0 gives -3, then 1, a single quarter turn.
        const int32_t d = (((lngNewRotate - m_Rotation) % 4) + 4) % 4;
        switch (d) {
            case 1:
                // In a picture of 4000 by 3000, a crop at left 100, top 200, 1000 wide and 500
                // high moves to left 2300, top 100, 500 wide and 1000 high.
                nl = H - T - CH, nt = L, nw = CH, nh = CW;
                break;
            case 2:
                nl = W - L - CW, nt = H - T - CH;
                break;
            case 3:
                nl = T, nt = W - L - CW, nw = CH, nh = CW;
                break;
            default:
                break;
        }
        // Turning by a quarter turns the box on the page about its top-left corner.
        if (d == 1 || d == 3) m_RenderWidth = m_dblRenderHeight;
        m_Rotation = lngNewRotate;
        GoToMe();
        tblImageClip::tblImageClipPutRotate(m_Rotation);
        // The source image turns before CheckSizes compares the turned crop with its size.
        m_SourceImage->SetRotation(lngNewRotate);
        m_CropLeft = nl, m_CropTop = nt, m_CropWidth = nw, m_CropHeight = nh;
        // Works out the new height from the turned crop: a box of 3000 by 1500 with a crop of 1000
        // by 500 now has width 1500, and 1000 / 500 * 1500 gives height 3000.
        CheckSizes();
    });
}

void clsImageClip::LetFlipH(bool blnNew) {
    Traced(QStringLiteral("clsImageClip.Let FlipH"), [&] {
        if (blnNew == m_FlipH) return;
        m_FlipH = blnNew;
        GoToMe();
        tblImageClip::tblImageClipPutFlipH(m_FlipH);
        // The crop follows the mirrored picture; without a readable picture there is no size to
        // mirror in, so the crop stays as it is.
        if (IsCropped() && m_SourceImage->SourceImageUsable()) {
            // The gap on the right becomes the gap on the left: in a width of 4000, a crop at 100
            // that is 1000 wide moves to 2900, and a second flip brings it back to 100. The crop's
            // size does not change, so no size check is needed. The write relies on the row chosen
            // above still being current.
            m_CropLeft = m_SourceImage->PixelsWide() - m_CropLeft - m_CropWidth;
            tblImageClip::tblImageClipPutCropLeft(m_CropLeft);
        }
    });
}

void clsImageClip::LetFlipV(bool blnNew) {
    Traced(QStringLiteral("clsImageClip.Let FlipV"), [&] {
        if (blnNew == m_FlipV) return;
        m_FlipV = blnNew;
        GoToMe();
        tblImageClip::tblImageClipPutFlipV(m_FlipV);
        if (IsCropped() && m_SourceImage->SourceImageUsable()) {
            // The same mirroring from top to bottom: in a height of 3000, a top of 200 with a crop
            // height of 500 becomes 2300.
            m_CropTop = m_SourceImage->PixelsHigh() - m_CropTop - m_CropHeight;
            tblImageClip::tblImageClipPutCropTop(m_CropTop);
        }
    });
}

void clsImageClip::LetShapeNumber(int32_t newShapeNumber) {
    Traced(QStringLiteral("clsImageClip.Let ShapeNumber"), [&] {
        if (newShapeNumber == m_ShapeNumber) return;
        m_ShapeNumber = newShapeNumber;
        GoToMe();
        tblImageClip::tblImageClipPutShapeNumber(m_ShapeNumber);
        // The old mask and sprite belong to the former shape and have to go even when the new
        // number is 0, which gets no new ones.
        DeleteMaskAndSprite();
        // The viewing bitmap exists only during a canvas draw; without it the next draw makes
        // the mask and sprite together with it.
        if (m_ShapeNumber > 0 && m_hViewingBitmap)
            CreateMaskAndSprite(m_ShapeNumber, m_lngViewingPixWide, m_lngViewingPixHigh, m_hViewingBitmap,
                                m_hMaskBitmap, m_hSpriteBitmap, document::Main().CanvasDC());
    });
}

// The frame setters pass the value to the frame record, which exists from Load until Delete; they
// must not be called outside that time.
void clsImageClip::LetFrameRed(int32_t v) { m_Frame->LetRed(settings_detail::ToInteger(v)); }
void clsImageClip::LetFrameGreen(int32_t v) { m_Frame->LetGreen(settings_detail::ToInteger(v)); }
void clsImageClip::LetFrameBlue(int32_t v) { m_Frame->LetBlue(settings_detail::ToInteger(v)); }
void clsImageClip::LetFrameThickness(double v) { m_Frame->LetThickness(v); }

// ---- Sizing and cropping ---------------------------------------------------------------------

bool clsImageClip::IsCropped() const {
    // Without a source image there is no size to compare with, so the clip counts as not cropped.
    // A crop at 0, 0 with the picture's full size is not cropped either.
    if (!m_SourceImage) return false;
    return m_CropTop > 0 || m_CropLeft > 0 || m_CropHeight < m_SourceImage->PixelsHigh() ||
           m_CropWidth < m_SourceImage->PixelsWide();
}

// Sets all four values before the one check. Through the single setters, going from left 600 and
// width 400 to left 0 and width 1000 in a picture 1000 wide would fail if the width came first: it
// would be cut back to 400 before the left edge moved.
void clsImageClip::AdjustCropping(int32_t lngNewLeft, int32_t lngNewTop, int32_t lngNewWidth,
                                  int32_t lngNewHeight) {
    Traced(QStringLiteral("clsImageClip.AdjustCropping"), [&] {
        m_CropLeft = lngNewLeft;
        m_CropTop = lngNewTop;
        m_CropWidth = lngNewWidth;
        m_CropHeight = lngNewHeight;
        CheckSizes();
    });
}

void clsImageClip::LoadImage() { LoadImageAt(ViewingReduction()); }

void clsImageClip::LoadImageAt(int32_t reduction) {
    Traced(QStringLiteral("clsImageClip.LoadImage"), [&] {
        // Says that a load was tried, not that it worked; the missing and unloadable flags below
        // tell the outcome.
        m_blnImageLoaded = true;
        m_SourceImage->Load(m_SourceImageID);
        m_SourceImage->LoadImage(m_Rotation, reduction);
        m_blnImageMissing = m_SourceImage->SourceImageMissing();
        m_blnImageUnLoadable = m_SourceImage->SourceImageUnLoadable();
        // Without a usable picture the stored crop is left alone, as there is no size to test it
        // against.
        if (!SourceImageUsable()) return;
        const int32_t W = m_SourceImage->PixelsWide(), H = m_SourceImage->PixelsHigh();
        if (m_CropTop < 0) m_CropTop = 0;
        if (m_CropLeft < 0) m_CropLeft = 0;
        // Leaves at least 24 pixels to show: in a width of 1000, a left of 990 becomes 976 with a
        // width of 24. A picture only 10 pixels wide gets a left of -14 here, which CheckSizes
        // then turns into left 0 and width 10, so that call has to follow.
        if (m_CropLeft > W - 24) {
            m_CropLeft = W - 24;
            m_CropWidth = 24;
        }
        if (m_CropTop > H - 24) {
            m_CropTop = H - 24;
            m_CropHeight = 24;
        }
        if (m_CropWidth < 24) m_CropWidth = 24;
        if (m_CropHeight < 24) m_CropHeight = 24;
        CheckSizes();
        m_lngSourcePixWide = W;
        m_lngSourcePixHigh = H;
    });
}

bool clsImageClip::ScreenReadAhead(jpeg_prefetch::Request& request) const {
    document::MainCanvas& main = document::Main();
    return ScreenReadAheadAt(main.PixPerPrnTwipX(), main.PixPerPrnTwipY(), request);
}

// Fills the request and returns true only when a reduced load is still to come. A false return
// leaves the request untouched: the picture is loaded, has no path, or is needed at full size.
bool clsImageClip::ScreenReadAheadAt(double fx, double fy, jpeg_prefetch::Request& request) const {
    if (m_blnImageLoaded || !m_SourceImage || m_SourceImage->FullPath().isEmpty()) return false;
    const int32_t reduction = ViewingReductionAt(fx, fy);
    if (reduction < 2) return false;
    request.path = m_SourceImage->FullPath();
    request.reduction = reduction;
    return true;
}

// The largest reduction (8, 4 or 2) at which the crop still covers the clip's size on the
// screen, so that the canvas never shows an enlarged picture; 1 when none does.
int32_t clsImageClip::ViewingReduction() const {
    document::MainCanvas& main = document::Main();
    return ViewingReductionAt(main.PixPerPrnTwipX(), main.PixPerPrnTwipY());
}

int32_t clsImageClip::ViewingReductionAt(double fx, double fy) const {
    // The clip's size on the target in pixels. At 1/15 pixel per twip, a width of 3000 twips needs
    // 200 pixels; a crop 1000 pixels wide gives 125 at a reduction of 8, too few, and 250 at 4, so
    // 4 is chosen if the height is covered too.
    const double wide = fx * m_RenderWidth, high = fy * m_dblRenderHeight;
    for (const int32_t d : {8, 4, 2}) {
        // The reduced copy has the whole pixels of the crop divided by the reduction.
        const int32_t reducedW = m_CropWidth / d, reducedH = m_CropHeight / d;
        if (reducedW >= wide && reducedH >= high) return d;
    }
    return 1;
}

// Frees the pictures and the bitmaps made from them and returns the flags to their state after
// Load. The record values stay, so LoadImage can bring the picture back. It also copes with a clip
// that was never given a source image.
void clsImageClip::UnLoadImage() {
    if (m_SourceImage) m_SourceImage->UnLoadImage();
    DeleteProcessedBitmap();
    DeleteViewingBitmap();
    DeleteMaskAndSprite();
    m_bytViewingImage = ImgXByteArray{};
    m_blnImageLoaded = false;
    m_blnImageMissing = true;
    m_blnImageUnLoadable = true;
}

bool clsImageClip::ParentIsPortrait() const {
    ImageClipServices& services = ClipServices();
    return services.PageIsPortrait(m_ParentPage);
}

void clsImageClip::CheckSizes() {
    Traced(QStringLiteral("clsImageClip.CheckSizes"), [&] { CheckSizesPass(); });
}

// The corrections run as a loop: each one that fires starts the checks over, and only a pass in
// which none fires stores the values: those the row does not hold already, in one update.
void clsImageClip::CheckSizesPass() {
    ImageClipServices& services = ClipServices();
    const double minWidth = services.MinWidthTwips();
    const double maxDimension = services.MaxDimensionTwips();
    const double twipsPerThis = services.TwipsPerThis();
    // A unit without a size would turn every width into nothing; it cannot come from the unit
    // table, but it must not loop or divide by zero.
    if (!(twipsPerThis > 0)) throw ProgramError(ErrNo::InvalidCall, QStringLiteral("Invalid unit"));
    // The bound ends the loop when limits contradict each other: with a minimum width above the
    // maximum, the two corrections would undo each other for ever.
    for (int guard = 0; guard < 1000; ++guard) {
        // Rounds the width to a hundredth of the user's unit. With 567 twips to the unit, 1000
        // twips are 176.37 hundredths, so 176, which is 997.92 twips.
        m_RenderWidth = std::nearbyint(m_RenderWidth / twipsPerThis * 100.0) * twipsPerThis / 100.0;
        if (m_RenderWidth < minWidth) {
            m_RenderWidth = minWidth;
            continue;
        }
        if (m_RenderWidth > maxDimension) {
            const double excess = m_RenderWidth - maxDimension;
            m_RenderWidth = maxDimension;
            const double printWidth = services.PrintWidth(ParentIsPortrait());
            if (maxDimension + m_RenderLeft < printWidth) {
                double left = m_RenderLeft + excess / 2;
                if (left + m_RenderWidth < printWidth) left = 0;
                m_RenderLeft = left;
            }
            continue;
        }
        if (m_CropTop < 0) {
            m_CropTop = 0;
            continue;
        }
        if (m_CropHeight < 1) {
            m_CropHeight = 1;
            continue;
        }
        if (m_CropLeft < 0) {
            m_CropLeft = 0;
            continue;
        }
        // The width must be at least 1 before the height is worked out below, which divides by it.
        if (m_CropWidth < 1) {
            m_CropWidth = 1;
            continue;
        }
        // The limits of the picture apply only once it can be read. The start is corrected before
        // the size, so that at least one pixel remains: in a height of 1000, a top of 1200 becomes
        // 999 and a crop height of 300 then becomes 1.
        if (SourceImageUsable()) {
            const int32_t W = m_SourceImage->PixelsWide(), H = m_SourceImage->PixelsHigh();
            if (m_CropTop > H - 1) {
                m_CropTop = H - 1;
                continue;
            }
            if (m_CropHeight > H - m_CropTop) {
                m_CropHeight = H - m_CropTop;
                continue;
            }
            if (m_CropLeft > W - 1) {
                m_CropLeft = W - 1;
                continue;
            }
            if (m_CropWidth > W - m_CropLeft) {
                m_CropWidth = W - m_CropLeft;
                continue;
            }
        }
        // The box keeps the proportions of the crop, so the picture is not stretched: a crop of
        // 1000 by 500 at a width of 3000 gives a height of 1500.
        m_dblRenderHeight = double(m_CropHeight) / double(m_CropWidth) * m_RenderWidth;
        if (m_dblRenderHeight > maxDimension) {
            if (m_RenderTop < 0) m_RenderTop = 0;
            // A box that is too tall loses crop height instead of width. With a maximum of 10000,
            // a width of 3000 and a crop width of 1000, the crop height becomes 3333 - 1 = 3332
            // and the box 9996 high. The one pixel less keeps upward rounding from leaving the box
            // over the limit.
            m_CropHeight = modCommon::RoundToLong(maxDimension / m_RenderWidth * m_CropWidth) - 1;
            continue;
        }
        // The row then holds the clip's values; a load of a clip whose sizes are right writes
        // nothing, and corrections are written together.
        GoToMe();
        // The render height is left out because it follows from the width and the crop.
        tblImageClip::tblImageClipPutSizes(
            {m_RenderTop, m_RenderLeft, m_RenderWidth, m_CropTop, m_CropHeight, m_CropLeft, m_CropWidth});
        return;
    }
    // Reached when no pass came through without a correction; the row then keeps its old sizes.
    throw ProgramError(-1, QStringLiteral("Picture size check does not settle"),
                       QStringLiteral("CheckSizes"));
}

// ---- Deletion and lookups --------------------------------------------------------------------

int32_t clsImageClip::ClickerIndex() const {
    ImageClipServices& services = ClipServices();
    return services.PageElementClickerIndex(m_ParentPage, m_PageElementID);
}

// Removes the frame's row before the clip's own, while the clip it belongs to still exists. The
// clip's row is deleted by ID, so the current row does not matter. The source image's record is
// not touched.
void clsImageClip::Delete() {
    Traced(QStringLiteral("clsImageClip.Delete"), [&] {
        if (m_Frame) m_Frame->Delete();
        m_Frame.reset();
        tblImageClip::tblImageClipDeleteByID(m_ID);
    });
}
