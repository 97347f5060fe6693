// The main window's side of the selection sizer on the canvas: the shapes and labels it lends
// the sizer, framing the picture the picture panel is bound to, and the resize at a handle's
// release, which moves the picture under the new frame and gives it the new width.

#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "src/core/Traced.h"
#include "src/core/modCallStack.h"
#include "src/core/modCommon.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/clsTYSizer.h"
#include "src/mainwin/frmMain.h"
#include "src/printer/Printer.h"

namespace mainwin {

namespace {

using modCommon::RoundToLong;

// The canvas's controls as the sizer borrows them.
class CanvasSizerHost : public SizerHost {
public:
    // The drop surface and the eight grab labels, as the window made them.
    struct Labels {
        ui::ClickLabel *dragSurface, *top, *bottom, *left, *right, *topLeft, *topRight, *bottomLeft,
            *bottomRight;
    };
    // The labels are a copy of the pointers, so the temporary that BuildSizer passes may go; the
    // window must outlive the host.
    CanvasSizerHost(frmMain& window, const Labels& labels) : w_(window), l_(labels) {}
    SelectorShape* NextShape() override { return w_.NextShape(); }
    ui::ClickLabel* lblDragSurface() override { return l_.dragSurface; }
    ui::ClickLabel* lblGrabTop() override { return l_.top; }
    ui::ClickLabel* lblGrabBottom() override { return l_.bottom; }
    ui::ClickLabel* lblGrabLeft() override { return l_.left; }
    ui::ClickLabel* lblGrabRight() override { return l_.right; }
    ui::ClickLabel* lblGrabTopLeft() override { return l_.topLeft; }
    ui::ClickLabel* lblGrabTopRight() override { return l_.topRight; }
    ui::ClickLabel* lblGrabBottomLeft() override { return l_.bottomLeft; }
    ui::ClickLabel* lblGrabBottomRight() override { return l_.bottomRight; }

private:
    frmMain& w_;
    Labels l_;
};

}  // namespace

// Adds a shape to the list behind the template at index 0. As BuildSizer sets the count to 0, the
// first shape gets count 1 and index 1, and the two stay in step. It is returned hidden.
SelectorShape* frmMain::NextShape() {
    ++UtilityShapeCount;
    // A copy of the hidden template.
    auto* shape = new SelectorShape(picCanvas);
    shape->LetBorderColor(shpUtility[0]->BorderColor());
    shape->LetBorderWidth(shpUtility[0]->BorderWidth());
    shape->hide();
    shpUtility.push_back(shape);
    return shape;
}

// Needs the labels, the template shape and TimerSizer from BuildMouseControls. The host is kept in
// a member because the sizer borrows its controls through it.
void frmMain::BuildSizer() {
    UtilityShapeCount = 0;
    sizerHost_ = std::make_unique<CanvasSizerHost>(
        *this,
        CanvasSizerHost::Labels{lblDragSurface, lblGrabTop, lblGrabBottom, lblGrabLeft, lblGrabRight,
                                lblGrabTopLeft, lblGrabTopRight, lblGrabBottomLeft, lblGrabBottomRight});
    imageSizer_ = std::make_unique<clsTYSizer>();
    imageSizer_->SetControls(*sizerHost_, picCanvas, TimerSizer);
    imageSizer_->SetShapeParams(4, 2, 12, 32, true);
    // The height is passed along but objImageSizer_ReSizeDone does not use it: the picture is
    // resized by its width alone.
    imageSizer_->ReSizeDone = [this](int32_t l, int32_t t, int32_t w, int32_t h) {
        objImageSizer_ReSizeDone(l, t, w, h);
    };
    RemoveSizer();
}

// An index of -1 means that no picture is framed. The sizer is tested because a selection change
// can call this before BuildSizer has made it.
void frmMain::RemoveSizer() {
    SizerClickerIndex = -1;
    if (imageSizer_) imageSizer_->DeActivate();
}

// The index is stored first, since PlaceSizer reads it from the member, and it lets
// PlaceSizerAfterRepaint find the same clicker later.
void frmMain::SetSizerToImage(int32_t lngClickerIndex) {
    SizerClickerIndex = lngClickerIndex;
    PlaceSizer();
}

// Switches the frame off, lays shapes and grabbers round the clicker's present rectangle and
// switches it on again. An index with no clicker raises error 340, with the frame left off.
void frmMain::PlaceSizer() {
    if (!imageSizer_) return;
    imageSizer_->DeActivate();
    const ClickerLabel* label = lblClicker(SizerClickerIndex);
    if (!label)
        throw ProgramError(340, QStringLiteral("Control array element '") +
                                    QString::number(SizerClickerIndex) + QStringLiteral("' doesn't exist"));
    const QRect r = label->geometry();
    imageSizer_->PlaceAllShapes(r.x(), r.y(), r.width(), r.height());
    imageSizer_->PlaceAllGrabbers();
    imageSizer_->Activate();
}

// The frame follows the clicker's geometry, so after a repaint it is laid out afresh, or kept off
// if no picture is framed.
void frmMain::PlaceSizerAfterRepaint() {
    if (SizerClickerIndex < 0) {
        if (imageSizer_) imageSizer_->DeActivate();
    } else {
        PlaceSizer();
    }
}

// Turns the new frame from canvas pixels into page twips, moves the picture, then sets its width.
// The call stack is kept by hand because a failure is dealt with here and not passed on.
void frmMain::objImageSizer_ReSizeDone(int32_t lngNewLeft, int32_t lngNewTop, int32_t lngNewWidth, int32_t) {
    const QString name = QStringLiteral("frmMain.objImageSizer_ReSizeDone");
    modCallStack::PushCallStack(name);
    try {
        // Clicker numbers start at 1, so the -1 left by RemoveSizer is caught here and ends in the
        // handler below.
        if (SizerClickerIndex < 1) throw ProgramError(-1, QStringLiteral("Clicker Index below 1"), name);
        const ClickerLabel* label = lblClicker(SizerClickerIndex);
        if (!label) RaiseObjectNotSet();
        if (!objCurrentPage || !objCurrentSize) RaiseObjectNotSet();
        // With the width unchanged nothing is done, not even a move to a new left or top.
        if (label->width() != lngNewWidth) {
            imageSizer_->DeActivate();
            picCanvas->Refresh();
            if (label->x() != lngNewLeft || label->y() != lngNewTop) {
                // A clicker stands at (page position - printer margin) x pixels per twip.
                const bool portrait = objCurrentPage->IsPortrait();
                const clsPrinterInfo& printer = Printer::PrinterInfo();
                // The inverse of the placing rule above: with 0.05 pixels per twip and a margin of
                // 360, a left edge at pixel 100 gives 100 / 0.05 + 360 = 2360 twips.
                const int32_t X = RoundToLong(lngNewLeft / objCurrentSize->ScrPixPerPrnTwipX() +
                                              printer.LeftMargin(portrait));
                const int32_t Y = RoundToLong(lngNewTop / objCurrentSize->ScrPixPerPrnTwipY() +
                                              printer.TopMargin(portrait));
                // Moved before the width is set, so that the rendering in SetFramedPictureWidth
                // shows the new place and size together.
                objCurrentPage->ElementToXYByClickerIndex(SizerClickerIndex, X, Y);
            }
            // A width is a length, so no margin is added: 150 pixels at 0.05 pixels per twip are
            // 3000 twips.
            const double width = double(lngNewWidth) / objCurrentSize->ScrPixPerPrnTwipX();
            if (ToolWindowSeat().Installed())
                ToolPanels().ExternalSetWidth(width);
            else
                SetFramedPictureWidth(width);
        }
    } catch (const ui::ProcessEnded&) {
        // The end of the program must reach its own handler, so it is kept out of the catch-all
        // below.
        throw;
    } catch (...) {
        // The resize is dropped without a report: the selection is cleared and the page shown
        // again as it is.
        RemoveSizer();
        if (objCurrentPage) {
            objCurrentPage->UnSelectAll();
            RenderPage();
            objCurrentPage->RefreshCaptionTab();
            objCurrentPage->RefreshPictureTab();
        }
    }
    // Reached after a dropped error too, so the push above is matched in both cases.
    modCallStack::PopCallStack(name);
}

// The way to resize without the tool window. The viewing image is rebuilt after the width is set
// and before the page is rendered, so the page does not show one made for the old width.
void frmMain::SetFramedPictureWidth(double twips) {
    clsImageClip* clip = objCurrentPage->PageElementByClickerIndex(SizerClickerIndex)->ImageClip();
    if (!clip) RaiseObjectNotSet();
    clip->LetRenderWidth(twips);
    clip->CreateViewingImage();
    RenderPage();
}

}  // namespace mainwin
