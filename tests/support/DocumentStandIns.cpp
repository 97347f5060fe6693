#include "DocumentStandIns.h"

#include "platform/common/ProgramError.h"

namespace document {

StandInMainCanvas::StandInMainCanvas() {
    // A new QImage holds undefined pixels until it is filled.
    canvas.fill(Qt::white);
    canvasDC = gdi::DeviceContext::ForImage(&canvas);
}

StandInPreview::StandInPreview() {
    preview.fill(Qt::white);
    previewDC = gdi::DeviceContext::ForImage(&preview);
}

HostStandIns::HostStandIns() = default;

// Returns the lowest free index from 1: with 1 and 3 in use it gives 2. A reused entry keeps its
// old caption and rectangles.
int32_t StandInClickers::AllocClicker() {
    int32_t i = 1;
    while (s.Clickers.count(i) && s.Clickers[i].InUse) ++i;
    StandInClicker& k = s.Clickers[i];
    k.InUse = true;
    k.LabelVisible = true;
    return i;
}

void StandInClickers::FreeClicker(int32_t i) {
    StandInClicker& k = s.Clickers[i];
    k.InUse = false;
    k.LabelVisible = false;
    k.OutlineVisible = false;
}

void StandInClickers::SetLabelRect(int32_t i, float top, float left, float height, float width) {
    StandInClicker& k = s.Clickers[i];
    k.Top = top;
    k.Left = left;
    k.Height = height;
    k.Width = width;
}

void StandInClickers::SetOutlineRect(int32_t i, float top, float left, float height, float width) {
    StandInClicker& k = s.Clickers[i];
    k.OutlineTop = top;
    k.OutlineLeft = left;
    k.OutlineHeight = height;
    k.OutlineWidth = width;
}

double StandInStore::FirstRenderWidth(int32_t, int32_t) { RaiseObjectNotSet(); }
void StandInStore::TestWMFDimensions(const QString&, int32_t&, int32_t&) { RaiseObjectNotSet(); }

namespace {
PageStandIns*& Innermost() {
    static PageStandIns* innermost = nullptr;
    return innermost;
}
}  // namespace

// Instances must end in reverse order of creation, since each destructor restores the outer one
// remembered here.
PageStandIns::PageStandIns() : m_Outer(Innermost()) { Innermost() = this; }
PageStandIns::~PageStandIns() { Innermost() = m_Outer; }

StandInState& PageHostStandIns() {
    static StandInState none;
    return Innermost() ? Innermost()->State : none;
}

}  // namespace document
