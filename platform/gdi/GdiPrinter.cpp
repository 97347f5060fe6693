// Printer device contexts over a QPagedPaintDevice (a QPrinter, or a PDF writer in tests).

#include "platform/gdi/GdiPrinter.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

namespace gdi {

namespace {

// The printer page as a drawing target. Between StartPage and EndPage it keeps one painter open
// on the device, moved by the unprintable offsets; outside a page, drawing lands on a scratch
// image that nobody reads.
class PrinterTarget final : public Target {
public:
    explicit PrinterTarget(PrintDevice& device) : device_(device), scratch_(1, 1, QImage::Format_RGB32) {}
    // A job still running when the DC goes away is dropped, because Finish defaults to deliver =
    // false. That path calls device_.EndJob, so the PrintDevice has to be alive at this point.
    ~PrinterTarget() override { Finish(); }

    // A null image tells callers there are no pixels to read; it also makes the Painter destructor
    // skip its Threshold step.
    QImage* Image() override { return nullptr; }
    QPaintDevice* Device() override {
        // Outside a page the result is the whitened scratch image rather than null, so CanDraw
        // still succeeds on a printer DC between pages.
        if (inPage_ && paged_) return paged_;
        scratch_.fill(Qt::white);
        return &scratch_;
    }
    int Width() const override { return device_.Geometry().printableWidth; }
    int Height() const override { return device_.Geometry().printableHeight; }
    // painter_ outlives EndPage, so inPage_ has to gate it; otherwise drawing between two pages
    // would land on the page just finished.
    QPainter* OpenPainter() override { return inPage_ ? painter_.get() : nullptr; }

    // Geometry is queried afresh on each call, so a changed orientation shows at once. An index
    // not handled here returns false and leaves value untouched.
    bool DeviceCaps(int index, int& value) const override {
        const PrinterGeometry g = device_.Geometry();
        switch (index) {
            case HORZRES:
                value = g.printableWidth;
                return true;
            case VERTRES:
                value = g.printableHeight;
                return true;
            case LOGPIXELSX:
                value = g.dpiX;
                return true;
            case LOGPIXELSY:
                value = g.dpiY;
                return true;
            case PHYSICALWIDTH:
                value = g.paperWidth;
                return true;
            case PHYSICALHEIGHT:
                value = g.paperHeight;
                return true;
            case PHYSICALOFFSETX:
                value = g.offsetX;
                return true;
            case PHYSICALOFFSETY:
                value = g.offsetY;
                return true;
            default:
                return false;
        }
    }

    int StartDoc(const DOCINFO& info) {
        if (inJob_) return SP_ERROR;
        paged_ = device_.BeginJob(info.lpszDocName, info.lpszOutput);
        if (!paged_) return SP_ERROR;
        inJob_ = true;
        // Zero makes the next StartPage open a painter for this job instead of asking for a
        // further page.
        pages_ = 0;
        return ++jobCounter_;
    }

    int StartPage() {
        if (!inJob_ || inPage_) return SP_ERROR;
        if (pages_ == 0) {
            // The painter's begin opens the device's first page (for a file: creates the file).
            painter_ = std::make_unique<QPainter>();
            if (!painter_->begin(paged_)) {
                painter_.reset();
                return SP_ERROR;
            }
        } else if (!painter_ || !paged_->newPage()) {
            return SP_ERROR;
        }
        // The same painter serves all pages of a job, so the previous translation is cleared first
        // or the offsets would add up. With offsets (100, 50), a point drawn at (0, 0) lands 100
        // dots right of and 50 below the paper's corner.
        const PrinterGeometry g = device_.Geometry();
        painter_->resetTransform();
        painter_->translate(g.offsetX, g.offsetY);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        inPage_ = true;
        ++pages_;
        return 1;
    }

    // Only closes the gate to the painter. The device moves on in the next StartPage, so ending
    // the last page adds no blank one.
    int EndPage() {
        if (!inPage_) return SP_ERROR;
        inPage_ = false;
        return 1;
    }

    int EndDoc(bool deliver = true) {
        if (!inJob_) return SP_ERROR;
        return Finish(deliver) ? 1 : SP_ERROR;
    }

private:
    // Shared end of a job for EndDoc, AbortDoc and the destructor. The painter must end before
    // EndJob is called, and the state is cleared so that a new StartDoc can follow.
    bool Finish(bool deliver = false) {
        inPage_ = false;
        bool ok = deliver;
        if (painter_) {
            // end() stands left of && so that it runs even when the job is being dropped.
            ok = painter_->end() && ok;
            painter_.reset();
        } else {
            ok = false;  // no page was ever started: nothing to deliver
        }
        if (!inJob_) return false;
        inJob_ = false;
        paged_ = nullptr;
        // EndJob is called for failed and dropped jobs too, with false, so the device learns that
        // the job is over. Success needs both the painter and the device to agree.
        return device_.EndJob(ok) && ok;
    }

    PrintDevice& device_;
    QImage scratch_;
    QPagedPaintDevice* paged_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    bool inJob_ = false;
    bool inPage_ = false;
    int pages_ = 0;
    int jobCounter_ = 0;
};

// Gives null for a null hdc and for a target of another kind, which is how the calls below turn
// into SP_ERROR or do nothing on other DCs.
PrinterTarget* AsPrinter(HDC hdc) { return hdc ? dynamic_cast<PrinterTarget*>(hdc->target()) : nullptr; }

}  // namespace

std::unique_ptr<DeviceContext> CreatePrinterDC(PrintDevice& device) {
    auto dc = std::make_unique<DeviceContext>();
    dc->SetTarget(std::make_unique<PrinterTarget>(device));
    // Needs the target in place, since the resolution is read through it.
    RefreshPrinterDC(dc.get());
    return dc;
}

bool IsPrinterDC(HDC hdc) { return AsPrinter(hdc) != nullptr; }

void RefreshPrinterDC(HDC hdc) {
    if (!AsPrinter(hdc)) return;
    int x = 0, y = 0;
    hdc->target()->DeviceCaps(LOGPIXELSX, x);
    hdc->target()->DeviceCaps(LOGPIXELSY, y);
    hdc->dpiX = x;
    hdc->dpiY = y;
}

int StartDoc(HDC hdc, const DOCINFO& info) {
    PrinterTarget* t = AsPrinter(hdc);
    if (!t) return SP_ERROR;
    hdc->Log([&] { return QStringLiteral("StartDoc(%1)").arg(info.lpszDocName); });
    return t->StartDoc(info);
}

int StartPage(HDC hdc) {
    PrinterTarget* t = AsPrinter(hdc);
    return t ? t->StartPage() : SP_ERROR;
}

int EndPage(HDC hdc) {
    PrinterTarget* t = AsPrinter(hdc);
    return t ? t->EndPage() : SP_ERROR;
}

int EndDoc(HDC hdc) {
    PrinterTarget* t = AsPrinter(hdc);
    return t ? t->EndDoc() : SP_ERROR;
}

int AbortDoc(HDC hdc) {
    PrinterTarget* t = AsPrinter(hdc);
    if (!t) return SP_ERROR;
    // With deliver false EndDoc reports SP_ERROR even when the job was dropped as asked, so its
    // result is ignored.
    t->EndDoc(false);
    return 1;
}

}  // namespace gdi
