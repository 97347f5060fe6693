#include "src/document/PageHost.h"

#include "platform/common/ProgramError.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/printer/Printer.h"

namespace document {
namespace {

StandInState& Stand() {
    static StandInState s;
    return s;
}

StandInClicker& Clicker(int32_t index) { return Stand().Clickers[index]; }

PageHostServices MakeDefaults() {
    PageHostServices h;
    ClickerServices& c = h.Clickers;
    c.AllocClicker = [] {
        int32_t i = 1;
        while (Stand().Clickers.count(i) && Stand().Clickers[i].InUse) ++i;
        StandInClicker& k = Clicker(i);
        k.InUse = true;
        k.LabelVisible = true;
        return i;
    };
    c.FreeClicker = [](int32_t i) {
        StandInClicker& k = Clicker(i);
        k.InUse = false;
        k.LabelVisible = false;
        k.OutlineVisible = false;
    };
    c.SetLabelCaption = [](int32_t i, const QString& s) { Clicker(i).Caption = s; };
    c.SetLabelToolTip = [](int32_t i, const QString& s) { Clicker(i).ToolTip = s; };
    c.SetLabelRect = [](int32_t i, float top, float left, float height, float width) {
        StandInClicker& k = Clicker(i);
        k.Top = top;
        k.Left = left;
        k.Height = height;
        k.Width = width;
    };
    c.SetOutlineRect = [](int32_t i, float top, float left, float height, float width) {
        StandInClicker& k = Clicker(i);
        k.OutlineTop = top;
        k.OutlineLeft = left;
        k.OutlineHeight = height;
        k.OutlineWidth = width;
    };
    c.SetOutlineVisible = [](int32_t i, bool v) { Clicker(i).OutlineVisible = v; };
    c.BringLabelToFront = [](int32_t i) { Clicker(i).FrontStamp = ++Stand().NextFrontStamp; };
    c.CurrentPage = [] { return Stand().CurrentPage; };

    PanelServices& p = h.Panels;
    p.SetImageClip = [](clsImageClip* clip, bool) { Stand().BoundClip = clip; };
    p.ClearImageClip = [] { Stand().BoundClip = nullptr; };
    p.SetCaption = [](clsCaption* caption) { Stand().BoundCaption = caption; };
    p.ClearCaption = [] { Stand().BoundCaption = nullptr; };

    PageServices& s = h.Page;
    s.Database = []() -> dao::Database* { return nullptr; };
    s.SetPrintStatus = [](const QString& t) { Stand().PrintStatus = t; };
    s.FirstRenderWidth = [](int32_t, int32_t) -> double { RaiseObjectNotSet(); };
    s.TestWMFDimensions = [](const QString&, int32_t&, int32_t&) { RaiseObjectNotSet(); };
    s.SelectedPrinterName = [] {
        const clsTYPrinter* printer = Printer::TYPrinterObject();
        return printer ? printer->DeviceName() : QString();
    };
    s.Today = [] { return QDate::currentDate(); };
    return h;
}

PageHostServices& Instance() {
    static PageHostServices h = MakeDefaults();
    return h;
}

}  // namespace

PageHostServices& PageHost() { return Instance(); }

void ResetPageHost() {
    Stand() = StandInState{};
    Instance() = MakeDefaults();
}

StandInState& PageHostStandIns() { return Stand(); }

void InstallPageClipServices() {
    ImageClipServices& s = ClipServices();
    s.PageIsPortrait = [](const clsPage* page) {
        if (!page) RaiseObjectNotSet();
        return page->IsPortrait();
    };
    s.PageElementClickerIndex = [](clsPage* page, int32_t pageElementID) {
        if (!page) RaiseObjectNotSet();
        return page->PageElementByID(pageElementID)->ClickerIndex();
    };
}

}  // namespace document
