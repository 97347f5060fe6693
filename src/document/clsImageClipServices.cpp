// The program's own answers to what a picture clip asks of the printer geometry, the picture
// size limits, the current unit and its parent page.

#include "platform/common/ProgramError.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsUnit.h"
#include "src/printer/Printer.h"

ImageClipServices ProgramClipServices() {
    ImageClipServices s;
    s.MinWidthTwips = [] { return Printer::ImageSizer().MinWidthTwips(); };
    s.MaxDimensionTwips = [] { return Printer::ImageSizer().MaxDimensionTwips(); };
    s.PrintWidth = [](bool portrait) { return Printer::PrinterInfo().PrintWidth(portrait); };
    s.LeftMargin = [](bool portrait) { return Printer::PrinterInfo().LeftMargin(portrait); };
    s.TopMargin = [](bool portrait) { return Printer::PrinterInfo().TopMargin(portrait); };
    s.PrinterPixPerTwipX = [](bool portrait) { return Printer::PrinterInfo().PixPerTwipX(portrait); };
    s.PrinterPixPerTwipY = [](bool portrait) { return Printer::PrinterInfo().PixPerTwipY(portrait); };
    s.PrinterDC = [] { return Printer::TYPrinter().DC(); };
    s.TwipsPerThis = [] {
        if (!document::CurrentUnit) RaiseObjectNotSet();
        return document::CurrentUnit->TwipsPerThis();
    };
    s.PageIsPortrait = [](const clsPage* page) {
        if (!page) RaiseObjectNotSet();
        return page->IsPortrait();
    };
    s.PageElementClickerIndex = [](clsPage* page, int32_t pageElementID) {
        if (!page) RaiseObjectNotSet();
        clsPageElement* element = page->PageElementByID(pageElementID);
        if (!element) RaiseObjectNotSet();
        return element->ClickerIndex();
    };
    return s;
}
