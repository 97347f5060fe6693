// The sizer on the main window's canvas: it frames the topmost selected picture, and a handle's
// release resizes that picture (moving it first when its corner moved) through the picture
// panel's width, or by itself where no picture panel is there; a resize that cannot be done
// clears the selection without a report.

#include <cmath>

#include "PageMouseFixture.h"
#include "src/core/modCallStack.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

// Checks the sizer by comparing three views of one picture: the sizer's rectangle, the clicker
// label lying over the picture, and the element's position and width in twips. Each test loads the
// window and calls FramePicture first, so the sizer starts on a known element. The handle tests
// then go through the mouse helpers, while the clickerless resize calls the window's handler
// directly. A ToolPanelsDouble living in a test takes the picture panel's place and receives the
// requested width; where a resize is tested without one, the window has to change the picture
// itself.
class MainSizerTest : public PageMouseTest {
protected:
    // Selects the pictures of page 1: the sizer frames the topmost, z-order 3.
    clsPageElement& FramePicture(mainwin::frmMain& w) {
        // Page 1 must be shown before selecting, because the z-order 3 looked up below belongs to
        // the current page.
        w.SetPagePlus(1);
        w.PageSelectPictures();
        clsPageElement& top = ByZ(w, 3);
        EXPECT_EQ(w.SizerIndex(), top.ClickerIndex());
        return top;
    }
    static QPoint HandleCentre(mainwin::frmMain& w, ui::ClickLabel* grab) {
        // The mouse helpers take points in window pixels, while a handle's rect is in its own
        // coordinates, so the centre has to be mapped up to the window.
        return grab->mapTo(&w, grab->rect().center());
    }
    static QRect SizerRect(mainwin::frmMain& w) {
        const mainwin::clsTYSizer& s = *w.objImageSizer();
        return QRect(s.Left(), s.Top(), s.Width(), s.Height());
    }
};

TEST_F(MainSizerTest, TheBottomRightHandleSetsTheWidthWithoutMovingThePicture) {
    mainwin::frmMain& w = Load();
    clsPageElement& picture = FramePicture(w);
    const QRect clicker = w.lblClicker(picture.ClickerIndex())->geometry();
    EXPECT_EQ(SizerRect(w), clicker);
    std::vector<double> widths;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onExternalSetWidth = [&](double twips) { widths.push_back(twips); };
    const double left = picture.PELeft(), top = picture.PETop();

    const QPoint from = HandleCentre(w, &Control<ui::ClickLabel>(w, "lblGrabBottomRight"));
    Press(w, from);
    MoveHeld(w, from + QPoint(40, 10));
    // Read while the button is still down: this is the dragged size that the release must pass on,
    // and a later repaint would frame the picture anew.
    const QRect framed = SizerRect(w);
    Release(w, from + QPoint(40, 10));

    EXPECT_EQ(framed.topLeft(), clicker.topLeft());
    EXPECT_GT(framed.width(), clicker.width());
    ASSERT_EQ(widths.size(), 1u);
    // The frame is in screen pixels and the panel takes printer twips, so the expected width is
    // pixels divided by pixels per twip. At 0.05 pixels per twip, for instance, a 200 pixel frame
    // would ask for 4000 twips.
    EXPECT_DOUBLE_EQ(widths[0], framed.width() / w.CurrentSize()->ScrPixPerPrnTwipX());
    // The top left corner stayed put during this drag, so the position must be exactly the old
    // one, with no rounding through pixels.
    EXPECT_EQ(picture.PELeft(), left);
    EXPECT_EQ(picture.PETop(), top);
}

TEST_F(MainSizerTest, TheBottomHandleMovesThePictureUnderTheFrameThenSetsItsWidth) {
    mainwin::frmMain& w = Load();
    clsPageElement& picture = FramePicture(w);
    const QRect clicker = w.lblClicker(picture.ClickerIndex())->geometry();
    std::vector<double> widths;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onExternalSetWidth = [&](double twips) { widths.push_back(twips); };

    const QPoint from = HandleCentre(w, &Control<ui::ClickLabel>(w, "lblGrabBottom"));
    Press(w, from);
    // A purely vertical drag: any change in width can only come from the sizer keeping the
    // proportions.
    MoveHeld(w, from + QPoint(0, 20));
    const QRect framed = SizerRect(w);
    Release(w, from + QPoint(0, 20));

    // Proportions kept and the horizontal centre kept: the left edge moved out.
    EXPECT_LT(framed.left(), clicker.left());
    EXPECT_EQ(framed.top(), clicker.top());
    const clsWindowSize& size = *w.CurrentSize();
    const clsPrinterInfo& printer = Printer::PrinterInfo();
    // Positions count from the paper's edge but the canvas starts at the printable area, so the
    // margin is added after the conversion to twips, and the sum is rounded to whole twips. The
    // width further down is a distance and takes no margin.
    EXPECT_EQ(picture.PELeft(),
              std::nearbyint(framed.left() / size.ScrPixPerPrnTwipX() + printer.LeftMargin(true)));
    EXPECT_EQ(picture.PETop(),
              std::nearbyint(framed.top() / size.ScrPixPerPrnTwipY() + printer.TopMargin(true)));
    ASSERT_EQ(widths.size(), 1u);
    EXPECT_DOUBLE_EQ(widths[0], framed.width() / size.ScrPixPerPrnTwipX());
}

TEST_F(MainSizerTest, AHandleClickedWithoutMovingChangesNothing) {
    mainwin::frmMain& w = Load();
    clsPageElement& picture = FramePicture(w);
    int calls = 0;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onExternalSetWidth = [&](double) { ++calls; };
    const double left = picture.PELeft(), width = picture.PEWidth();
    // Press and release at one point. A width worked out again from whole pixels need not equal
    // the stored twips, so a release without movement must not reach the resize at all.
    Click(w, HandleCentre(w, &Control<ui::ClickLabel>(w, "lblGrabTopLeft")));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(picture.PELeft(), left);
    EXPECT_EQ(picture.PEWidth(), width);
    EXPECT_EQ(w.SizerIndex(), picture.ClickerIndex());
    EXPECT_TRUE(Control<ui::ClickLabel>(w, "lblGrabTopLeft").isVisible());
}

TEST_F(MainSizerTest, WithoutAPicturePanelTheWindowResizesTheFramedPictureItself) {
    mainwin::frmMain& w = Load();
    clsPageElement& picture = FramePicture(w);
    const int32_t id = picture.ID();
    const double px = w.CurrentSize()->ScrPixPerPrnTwipX();
    const QPoint from = HandleCentre(w, &Control<ui::ClickLabel>(w, "lblGrabBottomRight"));
    // No panel double exists in this test, which is what sends the resize down the window's own
    // path. Dragging up and to the left makes the picture smaller.
    Drag(w, from, from - QPoint(30, 30));
    const int32_t framedWidth = w.objImageSizer()->Width();  // re-framed after the repaint

    // The width went through the unit (hundredths of an inch) and was written through.
    clsPage stored;
    stored.Load(Page(w).ID());
    // Read from a page loaded afresh from the database, so a width changed only in the window's
    // own element would fail the comparison below.
    const double width = stored.PageElementByID(id)->PEWidth();
    EXPECT_LT(width, 3600);
    EXPECT_EQ(width, picture.PEWidth());
    EXPECT_EQ(w.SizerIndex(), picture.ClickerIndex());
    // The clicker is a whole number of pixels wide while the converted twips are fractional, hence
    // the tolerance of one pixel.
    EXPECT_NEAR(w.lblClicker(picture.ClickerIndex())->width(), width * px, 1.0);
    EXPECT_EQ(framedWidth, w.lblClicker(picture.ClickerIndex())->width());
    EXPECT_TRUE(Control<ui::ClickLabel>(w, "lblGrabBottomRight").isVisible());
}

TEST_F(MainSizerTest, AResizeWithoutAClickerClearsTheSelectionSilently) {
    mainwin::frmMain& w = Load();
    FramePicture(w);
    // Makes sure that there is a selection to lose; otherwise the count of zero after the resize
    // would prove nothing.
    ASSERT_EQ(Page(w).CountSelected(), 3);
    w.SetSizerToImage(0);  // an element without a clicker
    int calls = 0;
    mainwin_fixture::ToolPanelsDouble panels;
    panels.onExternalSetWidth = [&](double) { ++calls; };
    const int32_t passes = drawing.Passes();
    const int32_t depth = modCallStack::Depth();

    w.objImageSizer_ReSizeDone(10, 10, 100, 80);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Page(w).CountSelected(), 0);
    EXPECT_EQ(w.SizerIndex(), -1);
    EXPECT_FALSE(Control<ui::ClickLabel>(w, "lblGrabTop").isVisible());
    EXPECT_GT(drawing.Passes(), passes);
    // The failed resize must leave the call stack as deep as it found it, or later error reports
    // would list a procedure that has already ended.
    EXPECT_EQ(modCallStack::Depth(), depth);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(ReadLog().isEmpty());
}

TEST_F(MainSizerTest, EveryRepaintFramesThePictureAgain) {
    mainwin::frmMain& w = Load();
    clsPageElement& picture = FramePicture(w);
    // Shifts the picture's drawn position by 1440 twips, one inch, without touching the sizer, so
    // only the repaint can bring the frame back over the clicker.
    picture.ImageClip()->LetRenderLeft(picture.PELeft() + 1440);
    w.RenderPage();
    EXPECT_EQ(SizerRect(w), w.lblClicker(picture.ClickerIndex())->geometry());
    // The opposite case: once the sizer is removed, a repaint must not bring it back, neither its
    // handles nor its outline shapes.
    w.RemoveSizer();
    w.RenderPage();
    EXPECT_FALSE(Control<ui::ClickLabel>(w, "lblGrabTop").isVisible());
    EXPECT_FALSE(w.objImageSizer()->Shape(0)->isVisible());
}

}  // namespace
