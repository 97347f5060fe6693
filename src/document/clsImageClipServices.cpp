// The program's own answers to what a picture clip asks of the printer geometry, the picture
// size limits, the current unit and its parent page.

#include "platform/common/ProgramError.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsUnit.h"
#include "src/printer/Printer.h"

// The Printer object is asked anew on each call and nothing is kept here, so a clip gets the
// limits that hold at that moment.
double ImageClipServices::MinWidthTwips() { return Printer::ImageSizer().MinWidthTwips(); }
double ImageClipServices::MaxDimensionTwips() { return Printer::ImageSizer().MaxDimensionTwips(); }
// The portrait flag goes straight through to the printer's geometry. The caller has to pass its
// own page's orientation, since nothing here looks it up.
double ImageClipServices::PrintWidth(bool portrait) { return Printer::PrinterInfo().PrintWidth(portrait); }
double ImageClipServices::LeftMargin(bool portrait) { return Printer::PrinterInfo().LeftMargin(portrait); }
double ImageClipServices::TopMargin(bool portrait) { return Printer::PrinterInfo().TopMargin(portrait); }
double ImageClipServices::PrinterPixPerTwipX(bool portrait) {
    return Printer::PrinterInfo().PixPerTwipX(portrait);
}
double ImageClipServices::PrinterPixPerTwipY(bool portrait) {
    return Printer::PrinterInfo().PixPerTwipY(portrait);
}
gdi::HDC ImageClipServices::PrinterDC() { return Printer::TYPrinter().DC(); }

double ImageClipServices::TwipsPerThis() {
    // The unit is read at each call, so a changed CurrentUnit counts from the next one; with none
    // set, the call ends in the object-not-set error instead of a null dereference.
    if (!document::CurrentUnit) RaiseObjectNotSet();
    return document::CurrentUnit->TwipsPerThis();
}

bool ImageClipServices::PageIsPortrait(const clsPage* page) {
    if (!page) RaiseObjectNotSet();
    return page->IsPortrait();
}

// A null page and an ID that finds no element raise the same error, so a caller cannot tell them
// apart.
int32_t ImageClipServices::PageElementClickerIndex(clsPage* page, int32_t pageElementID) {
    if (!page) RaiseObjectNotSet();
    clsPageElement* element = page->PageElementByID(pageElementID);
    if (!element) RaiseObjectNotSet();
    return element->ClickerIndex();
}

core::Seat<ImageClipServices>& ClipServicesSeat() { return core::SeatOf<ImageClipServices>(); }
