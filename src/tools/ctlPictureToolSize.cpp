// The picture panel's size row (the bound picture's printed width and height in the user's unit,
// in steps or typed) and the size synchronisations over the selected pictures of the page.

#include <QLabel>

#include "src/controls/clsPushButtonText.h"
#include "src/controls/frmBigNumIn.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsSourceImage.h"
#include "src/document/clsUnit.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlPictureTool.h"

namespace tools {

// Shows and changes the printed size of the bound picture and evens out sizes over several
// selected pictures. The clip holds its size in twips; the row divides by TwipsPerUnit to show it,
// and changes multiply back. Steps, typed values and a width handed over in twips end in
// SetWidthInUnits, which updates the clip, the page, the row and the cropping display; a height is
// first converted to the width that produces it. SyncSizes instead resizes the selected clips
// directly and redraws the page once at the end. Step sizes and unit name fall back to centimetres
// when no settings are loaded.
void ctlPictureTool::SetupUnits() {
    if (Settings::UniqueInfo && Settings::UniqueInfo->UnitID() == 1) {
        dblBigStep = 0.5;
        dblLittleStep = 0.1;
        strUnitName = QStringLiteral("inches");
    } else {
        dblBigStep = 1;
        dblLittleStep = 0.2;
        strUnitName = QStringLiteral("cm.");
    }
    for (QLabel* label : {lblWidthUnit, lblHeightUnit}) {
        if (!label) continue;
        label->setText(strUnitName);
        label->adjustSize();
    }
}

void ctlPictureTool::NotifySizeChange() { ShowImageSize(); }

double ctlPictureTool::TwipsPerUnit() const {
    // The check stands before the dereference because every conversion in the size row goes
    // through here, and without a current unit there is no factor to return.
    if (!document::CurrentUnit) RaiseObjectNotSet(QStringLiteral("psfrmPictureTool"));
    return document::CurrentUnit->TwipsPerThis();
}

void ctlPictureTool::ShowImageSize() {
    Traced(TraceName("ShowImageSize"), [&] {
        // Without a usable source image the buttons keep the text they already had; they are not
        // emptied.
        if (!objImageClip || !objSourceImage || objSourceImage->SourceImageMissing() ||
            objSourceImage->SourceImageUnLoadable())
            return;
        const double tpu = TwipsPerUnit();
        pbutWidth_->LetTextContent(controls::frmBigNumIn::Format00(objImageClip->RenderWidth() / tpu));
        pbutHeight_->LetTextContent(controls::frmBigNumIn::Format00(objImageClip->RenderHeight() / tpu));
    });
}

QString ctlPictureTool::WidthText() const { return pbutWidth_ ? pbutWidth_->TextContent() : QString(); }
QString ctlPictureTool::HeightText() const { return pbutHeight_ ? pbutHeight_->TextContent() : QString(); }

// Callers check objImageClip first, as it is used here without a test. The clip takes its new
// width before the viewing image is rebuilt, and the page is drawn after both. The row is then
// read back from the clip, so it shows the width the clip holds, not the number passed in.
void ctlPictureTool::SetWidthInUnits(double dblWidthInUnits) {
    objImageClip->LetRenderWidth(dblWidthInUnits * TwipsPerUnit());
    objImageClip->CreateViewingImage();
    frmMain().RenderPage();
    ShowImageSize();
    LoadCropEdges();
    ShowCroppingWidget();
}

void ctlPictureTool::SetHeightInUnits(double dblHeightInUnits) {
    const double tpu = TwipsPerUnit();
    const double w = objImageClip->RenderWidth() / tpu, h = objImageClip->RenderHeight() / tpu;
    // The height is the divisor below, so a clip without a positive height is left as it is.
    if (h <= 0) return;
    // Width over height stays constant: a picture 4 wide and 2 high asked for height 3 gets width
    // 3 / 2 * 4 = 6.
    const double n = dblHeightInUnits / h * w;
    objImageClip->LetRenderWidth(n * tpu);
    SetWidthInUnits(n);
}

void ctlPictureTool::StepWidth(double step, const char* member) {
    Traced(TraceName(member), [&] {
        if (!objImageClip) return;
        SetWidthInUnits(objImageClip->RenderWidth() / TwipsPerUnit() + step);
    });
}

void ctlPictureTool::StepHeight(double step, const char* member) {
    Traced(TraceName(member), [&] {
        if (!objImageClip) return;
        SetHeightInUnits(objImageClip->RenderHeight() / TwipsPerUnit() + step);
    });
}

void ctlPictureTool::pbutWidth_Click() {
    Traced(TraceName("pbutWidth_Click"), [&] {
        if (!objImageClip) return;
        double entered = 0;
        {
            // The inner block destroys the dialog before the new size is applied and the page
            // redrawn; a dismissed entry returns with nothing changed.
            controls::frmBigNumIn dialog;
            if (!dialog.EnterWidth(objImageClip->RenderWidth() / TwipsPerUnit())) return;
            entered = dialog.DoubleEntered();
        }
        SetWidthInUnits(entered);
    });
}

void ctlPictureTool::pbutHeight_Click() {
    Traced(TraceName("pbutHeight_Click"), [&] {
        if (!objImageClip) return;
        double entered = 0;
        {
            controls::frmBigNumIn dialog;
            if (!dialog.EnterHeight(objImageClip->RenderHeight() / TwipsPerUnit())) return;
            entered = dialog.DoubleEntered();
        }
        SetHeightInUnits(entered);
    });
}

// With 1440 twips to the unit, 2880 twips become 2 units, which SetWidthInUnits multiplies back.
void ctlPictureTool::ExternalSetWidth(double dblNewWidthInTwips) {
    if (!objImageClip) return;
    SetWidthInUnits(dblNewWidthInTwips / TwipsPerUnit());
}

void ctlPictureTool::SynWidest() { SyncSizes(Sync::Widest, "SynWidest"); }
void ctlPictureTool::SynThinnest() { SyncSizes(Sync::Thinnest, "SynThinnest"); }
void ctlPictureTool::SynTallest() { SyncSizes(Sync::Tallest, "SynTallest"); }
void ctlPictureTool::SynShortest() { SyncSizes(Sync::Shortest, "SynShortest"); }

void ctlPictureTool::SyncSizes(Sync kind, const char* member) {
    Traced(TraceName(member), [&] {
        clsPage* page = frmMain().CurrentPage();
        if (!page || page->CountPicturesSelected() <= 1) return;
        // The target is measured once, before the loop, so resizing clips along the way cannot
        // shift it.
        const double T = kind == Sync::Widest     ? page->MaxWidth()
                         : kind == Sync::Thinnest ? page->MinWidth()
                         : kind == Sync::Tallest  ? page->MaxHeight()
                                                  : page->MinHeight();
        // Z-order positions count from 1, so the last one equals the element count.
        for (int32_t z = 1; z <= page->PageElementCount(); ++z) {
            clsPageElement* element = page->PageElementByZOrder(z);
            if (!element->IsPicture() || !element->IsSelected()) continue;
            clsImageClip* clip = element->ImageClip();
            const double RW = clip->RenderWidth(), RH = clip->RenderHeight();
            double width = 0;
            bool acts = false;
            switch (kind) {
                case Sync::Widest:
                    acts = RW < T, width = T;
                    break;
                case Sync::Thinnest:
                    acts = RW > T, width = T;
                    break;
                case Sync::Tallest:
                    // Only a width can be set, so a target height is scaled into one: with T =
                    // 3000, a picture 2000 wide and 1500 high gets 3000 * 2000 / 1500 = 4000. The
                    // test for a positive height keeps the division valid.
                    acts = RH < T && RH > 0, width = RH > 0 ? T * RW / RH : RW;
                    break;
                case Sync::Shortest:
                    acts = RH > T, width = T * RW / RH;
                    break;
            }
            // A picture already at the target is skipped, which saves rebuilding its viewing
            // image.
            if (!acts) continue;
            clip->LetRenderWidth(width);
            clip->CreateViewingImage();
            // The bound picture may be among those resized, and its size row would otherwise show
            // the old numbers.
            if (clip == objImageClip) ShowImageSize();
        }
        frmMain().RenderPage();
    });
}

}  // namespace tools
