// The full-screen print preview.

#include "src/printing/frmPreview.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/Traced.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/printer/Printer.h"
#include "src/printing/modPrinting.h"

namespace printing {

namespace {

// Shows the current page on a scaled sheet of the printer's paper and closes again on a click or
// key. DoIt makes the one window when there is none; Show then fits the sheet to the screen,
// places the canvas inside its margins and has the page draw itself. The page reaches the canvas
// through a link object installed for the window's lifetime, which also hands out the scales, so
// Show must set these before RenderPage. Closing hides the window and defers its deletion, after
// which the guarded pointer is null and the next DoIt starts afresh.
const QString kToolTip = QStringLiteral("Click a button or press a key to end Preview.");

QPointer<frmPreview>& Instance() {
    static QPointer<frmPreview> window;
    return window;
}

int Whole(double v) { return int(std::nearbyint(v)); }

bool ClosingInput(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::KeyPress;
}

}  // namespace

frmPreview* PreviewWindow() { return Instance().data(); }

// Reads the window's canvas and scales at each call, so a drawing uses the values Show set last.
// It holds only a reference, so it must not outlive the window that owns it.
class frmPreview::PreviewLink final : public document::PreviewCanvas {
public:
    explicit PreviewLink(frmPreview& window) : w(window) {}
    gdi::HDC CanvasDC() override { return w.picCanvas->hDC(); }
    void CanvasRefresh() override { w.picCanvas->Refresh(); }
    int32_t CanvasWidth() override { return int32_t(w.picCanvas->width()); }
    int32_t CanvasHeight() override { return int32_t(w.picCanvas->height()); }
    double PixPerPrnTwipX() override { return w.PixPerPrnTwipX(); }
    double PixPerPrnTwipY() override { return w.PixPerPrnTwipY(); }

private:
    frmPreview& w;
};

frmPreview::frmPreview() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool) {
    Traced(QStringLiteral("frmPreview.Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Print Preview"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        setFocusPolicy(Qt::StrongFocus);
        const ui::ScreenMetrics screen = ui::Screen();
        setGeometry(0, 0, screen.WidthPixels, screen.HeightPixels);

        // Back to front: the tiled background on pure red, the sheet, the click catcher, the canvas.
        picBackground = new ui::PictureBox(this, QColor(255, 0, 0));
        picBackground->setObjectName(QStringLiteral("picBackground"));
        // The surface takes the screen's size at once (a hidden widget is resized only when shown).
        QImage surface(std::max(1, screen.WidthPixels), std::max(1, screen.HeightPixels),
                       QImage::Format_RGB32);
        surface.fill(QColor(255, 0, 0));
        picBackground->SetPicture(surface);
        picBackground->move(0, 0);
        const gdi::Picture tile = modUtilities::LoadProgramPicture(QStringLiteral("PreviewBackground.jpg"));
        // Without a usable bitmap the surface keeps its plain red fill.
        if (tile.Type() == gdi::Picture::Bitmap && tile.BitmapHandle())
            modUtilities::TilePicture(*picBackground, tile.BitmapHandle()->image);

        lblPaper = new QLabel(this);
        lblPaper->setObjectName(QStringLiteral("lblPaper"));
        lblPaper->setAutoFillBackground(true);
        QPalette paper = lblPaper->palette();
        paper.setColor(QPalette::Window, Qt::white);
        lblPaper->setPalette(paper);
        lblPaper->setTextFormat(Qt::PlainText);

        lblFiller = new QWidget(this);
        lblFiller->setObjectName(QStringLiteral("lblFiller"));
        lblFiller->setToolTip(kToolTip);
        lblFiller->setGeometry(0, 0, screen.WidthPixels, screen.HeightPixels);

        picCanvas = new ui::PictureBox(this, Qt::white);
        picCanvas->setObjectName(QStringLiteral("picCanvas"));
        picCanvas->setToolTip(kToolTip);
        lblPdfFolder = new QLabel(this);
        lblPdfFolder->setObjectName(QStringLiteral("lblPdfFolder"));
        lblPdfFolder->setTextFormat(Qt::PlainText);
        lblPdfFolder->setWordWrap(true);
        lblPdfFolder->setStyleSheet(
            QStringLiteral("QLabel { background: white; color: black; padding: 2px; }"));
        lblPdfFolder->hide();
        // The order of these calls matters: the background is lowered after the sheet and so ends
        // beneath it. From the bottom up the result is background, sheet, folder label, filler,
        // canvas.
        lblPaper->lower();
        picBackground->lower();
        lblPdfFolder->stackUnder(lblFiller);
        picCanvas->raise();

        // The children take no focus, so keys go to the window itself, while the filter brings
        // clicks on any child to eventFilter.
        for (QWidget* w :
             {static_cast<QWidget*>(picBackground), static_cast<QWidget*>(lblPaper),
              static_cast<QWidget*>(lblPdfFolder), lblFiller, static_cast<QWidget*>(picCanvas)}) {
            w->setFocusPolicy(Qt::NoFocus);
            w->installEventFilter(this);
        }

        // While the window exists the page renderers draw the preview on its canvas.
        previewLink_ = std::make_unique<PreviewLink>(*this);
        // Refers to the object previewLink_ owns. It is declared after previewLink_ in the class,
        // so it is destroyed first and the seat is released while the link still exists.
        previewInstalled_ = std::make_unique<core::ScopedInstall<document::PreviewCanvas>>(
            document::PreviewSeat(), *previewLink_);
    });
}

// Defined here because destroying the unique_ptr to PreviewLink needs the complete type, which the
// header only declares.
frmPreview::~frmPreview() = default;

void frmPreview::DoIt() {
    Traced(QStringLiteral("frmPreview.DoIt"), [&] {
        if (!Instance()) Instance() = new frmPreview();
        Instance()->Show();
    });
}

void frmPreview::Show() {
    clsPage* page = document::Clickers().CurrentPage();
    if (!page) RaiseObjectNotSet(QStringLiteral("frmMain.CurrentPage"));
    if (page->PageElementCount() < 1) {
        ui::MsgBox(QStringLiteral("This page is blank, there is nothing to preview."),
                   ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
        return;
    }
    const ui::ScreenMetrics screen = ui::Screen();
    const double screenW = screen.WidthPixels, screenH = screen.HeightPixels;
    const clsPrinterInfo& info = Printer::PrinterInfo();
    const bool p = page->IsPortrait();
    // Both sizes are divisors below, for the proportions and for the scales.
    if (info.PaperWidth(p) <= 0 || info.PaperHeight(p) <= 0)
        throw ProgramError(ErrNo::DivisionByZero, QStringLiteral("Division by zero"),
                           QStringLiteral("frmPreview.DoIt"));

    // The sheet touches two opposite screen edges and is centred between the other two.
    paperLeft_ = 0;
    paperTop_ = 0;
    paperWidth_ = screenW;
    paperHeight_ = screenH;
    // Tries the full screen height first. On a 1920 by 1080 screen, paper of 12240 by 15840 gives
    // a width of 835, centred at 542.5. On a 1080 by 1920 screen the width would be 1484, too
    // wide, so the full width is used with a height of 1398, starting at 261.
    const double w = std::nearbyint(paperHeight_ * info.PaperWidth(p) / info.PaperHeight(p));
    if (w > screenW) {
        const double h = std::nearbyint(paperWidth_ * info.PaperHeight(p) / info.PaperWidth(p));
        paperHeight_ = h;
        paperTop_ = (screenH - h) / 2;
    } else {
        paperWidth_ = w;
        paperLeft_ = (screenW - w) / 2;
    }
    pixPerPrnTwipX_ = paperWidth_ / info.PaperWidth(p);
    pixPerPrnTwipY_ = paperHeight_ / info.PaperHeight(p);
    lblPaper->setGeometry(Whole(paperLeft_), Whole(paperTop_), Whole(paperWidth_), Whole(paperHeight_));

    // Margins are rounded on their own and then added to the sheet's edge, which may lie on a half
    // pixel. With the sheet 835 wide at 542.5, a left margin of 720 is 49 pixels, so the canvas
    // starts at 591.5, placed at 592.
    const double top = paperTop_ + std::nearbyint(info.TopMargin(p) * pixPerPrnTwipY_);
    const double height = std::nearbyint(info.PrintHeight(p) * pixPerPrnTwipY_);
    const double left = paperLeft_ + std::nearbyint(info.LeftMargin(p) * pixPerPrnTwipX_);
    const double width = std::nearbyint(info.PrintWidth(p) * pixPerPrnTwipX_);
    picCanvas->setGeometry(Whole(left), Whole(top), Whole(width), Whole(height));
    ShowPdfFolder(screenW, screenH);

    picCanvas->Cls();
    show();
    raise();
    activateWindow();
    // The window needs the focus itself, since no child accepts it and a key must be able to close
    // the preview.
    setFocus();
    picCanvas->Refresh();
    RenderPage();
}

void frmPreview::ShowPdfFolder(double screenW, double screenH) {
    const clsAlbum* album = document::CurrentAlbum.get();
    if (!album || !album->PrinterDetails() ||
        modPrinting::CurrentDeviceName() != QLatin1String(typrint::PdfPrinterName)) {
        lblPdfFolder->hide();
        return;
    }
    // In the wider strip of background the sheet leaves: at the foot of the left strip, or in the
    // middle of the strip below the sheet. The folder has a line of its own, shortened in the
    // middle when the strip is too narrow for it; the prompt wraps.
    constexpr int kGap = 8;
    constexpr int kNarrowest = 40;
    // At most one strip is wider than nothing beyond rounding. A sheet at 542.5 that fills the
    // height gives a side strip and a label 526 wide; a strip only below gives the screen's width
    // less both gaps.
    const double side = paperLeft_, foot = screenH - paperTop_ - paperHeight_;
    const int width = Whole(side >= foot ? side : screenW) - 2 * kGap;
    if (width < kNarrowest) {
        lblPdfFolder->hide();  // the sheet leaves no room
        return;
    }
    constexpr int kPadding = 2;  // the label's own, each side
    lblPdfFolder->setText(
        QLatin1String(modPrinting::PdfFolderPrompt) + QLatin1Char('\n') +
        modPrinting::PdfFolderFitting(lblPdfFolder->fontMetrics(), width - 2 * kPadding - 2));
    // Asked only after the text is set, because the height depends on how the prompt wraps at this
    // width.
    const int height = lblPdfFolder->heightForWidth(width);
    if (side >= foot)
        lblPdfFolder->setGeometry(kGap, Whole(screenH) - height - kGap, width, height);
    else
        lblPdfFolder->setGeometry(kGap, Whole(paperTop_ + paperHeight_ + (foot - height) / 2), width, height);
    lblPdfFolder->show();
}

void frmPreview::RenderPage() {
    Traced(QStringLiteral("frmPreview.RenderPage"), [&] {
        clsPage* page = document::Clickers().CurrentPage();
        if (!page) RaiseObjectNotSet(QStringLiteral("frmMain.CurrentPage"));
        page->RenderToPreview();
        picCanvas->Refresh();
    });
}

void frmPreview::CloseOnInput(QEvent* event) {
    // The deferred deletion leaves the window alive for a while, so input arriving after Unload is
    // ignored.
    if (!isVisible() || unloading_) return;
    // F12 opens the preview: holding or pressing it again must not close it at once.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) return;
    Unload();
}

// Runs inside an event handler of the window or its filter, so the object must survive until that
// handler has returned; deleteLater puts the deletion off until control is back in the event loop.
void frmPreview::Unload() {
    unloading_ = true;
    hide();
    deleteLater();
}

// Closing input is consumed even when CloseOnInput ignores it, as with F12, so the child never
// sees it.
bool frmPreview::eventFilter(QObject* watched, QEvent* event) {
    if (ClosingInput(event->type())) {
        CloseOnInput(event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The filter is installed on the children only, so input delivered to the window itself arrives
// through these three handlers.
void frmPreview::keyPressEvent(QKeyEvent* e) { CloseOnInput(e); }
void frmPreview::mousePressEvent(QMouseEvent* e) { CloseOnInput(e); }
void frmPreview::mouseDoubleClickEvent(QMouseEvent* e) { CloseOnInput(e); }

}  // namespace printing
