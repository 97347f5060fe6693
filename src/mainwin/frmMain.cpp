/*
 * Runs the picture window: it shows one page of the current album on a canvas scaled to the
 * printer's paper, with a tab strip for changing pages and a pool of clicker labels and outlines
 * over the canvas. Form_Load installs the services, measures the window sizes and switches to the
 * last album. Page changes go through SetPagePlus, which makes the page current, fits the tabs and
 * renders. The document objects reach the window through seats that hold its DocumentLinks, which
 * the destructor takes out again. objCurrentSize is the geometry in force; it is null until
 * SetScreenPage has chosen one, and the scale getters raise until then.
 */
#include "src/mainwin/frmMain.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/PixelImage.h"
#include "platform/tuning/BackingStoreMemory.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/PlainText.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/CaptionLabel.h"
#include "src/controls/clsPopupMenu.h"
#include "src/controls/clsPopupStyle.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmLoading.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/controls/modUtilitiesText.h"
#include "src/core/DrawingObserver.h"
#include "src/core/EventPump.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modMain.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsSourceImage.h"
#include "src/imaging/modShapes.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/PageTabStrip.h"
#include "src/mainwin/clsTYSizer.h"
#include "src/printer/Printer.h"
#include "src/settings/clsUniqueInfo.h"

namespace mainwin {

namespace {

using modCommon::RoundToLong;

// The locked-page overlay's text in Arial 48, or in the largest smaller size whose line fits the
// canvas's width with a few pixels to spare, so that a narrow canvas never cuts it at the sides.
void FitLockedText(QLabel* overlay, int canvasWidth) {
    static const QString kLine = QStringLiteral("This Page is Locked");
    constexpr int kLargest = 48, kSmallest = 8, kSpare = 8;
    QFont font = overlay->font();
    int points = kLargest;
    // Sizes 48 down to 9 are measured until one fits. When none does, the loop ends at 8, which is
    // used without being measured.
    for (; points > kSmallest; --points) {
        font.setPointSize(points);
        if (QFontMetrics(font).horizontalAdvance(kLine) <= canvasWidth - kSpare) break;
    }
    font.setPointSize(points);
    overlay->setFont(font);
}

const QString CRLF = QStringLiteral("\r\n");
constexpr int32_t kTitleBarHeight = 15;
constexpr int32_t kTabStripTop = 15;
constexpr int32_t kTabStripLeft = 1;
constexpr int32_t kTabStripHeight = 26;
constexpr int32_t kTabStripDesignHeightTwips = 405;
constexpr int32_t kTabWidthTwips = 375;
constexpr int32_t kTabHeightTwips = 300;

clsAlbum& Album() { return document::CurrentAlbumOrRaise(); }

// Raises when the settings are not loaded, so callers can use the reference unchecked.
// SelectionColor below falls back to red instead.
clsUniqueInfo& UniqueInfo() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet();
    return *Settings::UniqueInfo;
}

// A COLORREF keeps red in its lowest byte and blue in its third: 0x00FF8000 gives red 0, green
// 128, blue 255.
QColor FromColorRef(gdi::COLORREF c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QColor SelectionColor() {
    if (!Settings::UniqueInfo) return QColor(255, 0, 0);
    const clsUniqueInfo& s = *Settings::UniqueInfo;
    return QColor(s.SelectRed(), s.SelectGreen(), s.SelectBlue());
}

// Runs one step of the unload, ignoring whatever it throws.
template <class F>
void Attempt(F&& step) {
    try {
        step();
    } catch (const ui::ProcessEnded&) {
        // The end of the process must not be taken for a failed step. It passes through nested
        // Attempt calls up to the caller of the unload.
        throw;
    } catch (...) {
    }
}

}  // namespace

// Creates the child widgets and wires their handlers; their places, texts and the album come
// later, in Form_Load. Qt stacks a later sibling over an earlier one, so moving a creation up or
// down changes what covers what.
frmMain::frmMain() {
    setObjectName(QStringLiteral("frmMain"));
    ui::MakeBorderless(this, true);
    setWindowTitle(QStringLiteral("Tessaly's Ravar Ovido"));
    setFocusPolicy(Qt::StrongFocus);

    // Stacking, bottom first: the liner that covers the window below the tab strip, the canvas,
    // the tab strip, the locked overlay, the title bar's text, drag label and buttons.
    lblFormLiner = new QWidget(this);
    lblFormLiner->setObjectName(QStringLiteral("lblFormLiner"));
    lblFormLiner->setAttribute(Qt::WA_NoSystemBackground);

    picCanvas = new ui::PictureBox(this, Qt::white);
    picCanvas->setObjectName(QStringLiteral("picCanvas"));
    picCanvas->setAcceptDrops(true);
    // The hook fires for repaints of other causes too; ReportCanvasShown uses canvasShownDue_ to
    // pick out the one that follows a finished pass.
    picCanvas->SetPaintedHook([this] { ReportCanvasShown(); });

    SSPage = new PageTabStrip(this);
    SSPage->setObjectName(QStringLiteral("SSPage"));
    SSPage->setToolTip(QStringLiteral("Left click selects a Page, Right click pops up Page functions"));

    lblLocked = new QLabel(this);
    lblLocked->setObjectName(QStringLiteral("lblLocked"));
    controls::MakePlainTextLabel(lblLocked, controls::ArialFont(48), QColor(192, 0, 192));
    lblLocked->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblLocked->hide();

    lblTitleBarText = new QLabel(this);
    lblTitleBarText->setObjectName(QStringLiteral("lblTitleBarText"));
    QFont titleFont = controls::ArialFont(9);
    titleFont.setBold(true);
    controls::MakePlainTextLabel(lblTitleBarText, titleFont, Qt::white);

    lblTitleBarDrag = new ui::ClickLabel(this);
    lblTitleBarDrag->setObjectName(QStringLiteral("lblTitleBarDrag"));
    lblTitleBarDrag->setToolTip(QStringLiteral("Drag to move this window"));
    lblTitleBarDrag->MouseDown = [this](int button, int, float, float) { lblTitleBarDrag_MouseDown(button); };
    dragger_ = new ui::WindowDragger(lblTitleBarDrag, this);

    pbuHelp = new ctlPushButton(this);
    pbuHelp->setObjectName(QStringLiteral("pbuHelp"));
    pbuHelp->setToolTip(QStringLiteral("Help"));
    pbuHelp->Click = [this] { pbuHelp_Click(); };
    pbuMinimize = new ctlPushButton(this);
    pbuMinimize->setObjectName(QStringLiteral("pbuMinimize"));
    pbuMinimize->setToolTip(QStringLiteral("Minimize"));
    pbuMinimize->Click = [this] { pbuMinimize_Click(); };
    pbuClose = new ctlPushButton(this);
    pbuClose->setObjectName(QStringLiteral("pbuClose"));
    pbuClose->setToolTip(QStringLiteral("Exit"));
    pbuClose->Click = [this] { pbuClose_Click(); };

    SSPage->MouseDown = [this](int b, int s, float x, float y) { SSPage_MouseDown(b, s, x, y); };
    SSPage->MouseMove = [this](int b, int s, float x, float y) { SSPage_MouseMove(b, s, x, y); };
    SSPage->MouseUp = [this](int b, int s, float x, float y) { SSPage_MouseUp(b, s, x, y); };

    // The hidden templates of the clicker pairs.
    clickerLabels_.push_back(new ClickerLabel(picCanvas));
    clickerLabels_[0]->hide();
    selectorShapes_.push_back(new SelectorShape(picCanvas));
    selectorShapes_[0]->hide();
    // Entry 0 belongs to the templates and is not handed out: AllocClicker searches from 1 and
    // uses 0 for "none free". The three lists must stay the same length, one longer than
    // lngClickerCount.
    blnClickerInUse.push_back(false);

    appWindow_ = new controls::WidgetAppWindow(this, true);
    BuildMouseControls();
}

namespace {
// The album shown, as the error report names it; the main window adds its page.
class ShownAlbum : public modError::PageSource {
public:
    // Gives no value instead of raising when no album is set, so that an error report can be
    // written at such a time too.
    std::optional<int32_t> CurrentAlbumID() override {
        if (!document::CurrentAlbum) return std::nullopt;
        return document::CurrentAlbum->ID();
    }
};
// What the report names once the window is gone: the album still set, no page.
ShownAlbum& AlbumWithoutPage() {
    // Static, because the report's seat goes on pointing to it after the window has been
    // destroyed.
    static ShownAlbum album;
    return album;
}
}  // namespace

// The canvas and the clicker pool as the document objects see them, and the album and page shown
// as the error report tells of them.
class frmMain::DocumentLinks final : public document::MainCanvas,
                                     public document::ClickerPool,
                                     public ShownAlbum {
public:
    // Keeps a reference to the window that owns it, so it must not be used after the window is
    // gone; the destructor empties the seats for that reason.
    explicit DocumentLinks(frmMain& window) : w(window) {}

    gdi::HDC CanvasDC() override { return w.picCanvas->hDC(); }
    void CanvasRefresh() override { w.RefreshCanvas(); }
    QString CanvasFontName() override { return w.picCanvas->font().family(); }
    double CanvasFontSize() override { return w.picCanvas->font().pointSizeF(); }
    uint32_t CanvasForeColor() override { return 0; }
    // The position is kept in canvas pixels and names the top left of the next line, which
    // CanvasPrintLine then moves down.
    void CanvasSetCurrentXY(int32_t x, int32_t y) override { w.canvasPrintPos_ = QPoint(x, y); }
    // Draws into the canvas's image at the stored position. drawText wants the baseline, so the
    // ascent is added: with y at 10, an ascent of 12 and a height of 15, the text's baseline is at
    // 22 and the next line starts at 25.
    void CanvasPrintLine(const QString& line) override {
        QPainter p(&w.picCanvas->Image());
        p.setFont(w.picCanvas->font());
        p.setPen(Qt::black);
        const QFontMetrics m(w.picCanvas->font());
        p.drawText(w.canvasPrintPos_.x(), w.canvasPrintPos_.y() + m.ascent(), line);
        w.canvasPrintPos_.ry() += m.height();
    }
    double PixPerPrnTwipX() override { return w.PixPerPrnTwipX(); }
    double PixPerPrnTwipY() override { return w.PixPerPrnTwipY(); }
    int32_t ScreenFontRecalc() override { return w.ScreenFontRecalc(); }
    void ScreenFontRecalcRequest() override { w.ScreenFontRecalcRequest(); }

    int32_t AllocClicker() override { return w.AllocClicker(); }
    void FreeClicker(int32_t i) override { w.FreeClicker(i); }
    // The lookup gives null for an index outside the pool, so this call and the label and outline
    // calls below do nothing for it.
    void SetLabelCaption(int32_t i, const QString& s) override {
        if (ClickerLabel* l = w.lblClicker(i)) l->LetCaption(s);
    }
    void SetLabelToolTip(int32_t i, const QString& s) override {
        if (ClickerLabel* l = w.lblClicker(i)) l->setToolTip(ui::PlainToolTip(s));
    }
    // The document passes top before left and height before width; PixelRect puts them into Qt's
    // order, so the arguments must not be swapped here.
    void SetLabelRect(int32_t i, float top, float left, float height, float width) override {
        if (ClickerLabel* l = w.lblClicker(i)) l->setGeometry(PixelRect(top, left, height, width));
    }
    void SetOutlineRect(int32_t i, float top, float left, float height, float width) override {
        if (SelectorShape* s = w.shpSelector(i)) s->setGeometry(PixelRect(top, left, height, width));
    }
    void SetOutlineVisible(int32_t i, bool v) override {
        if (SelectorShape* s = w.shpSelector(i)) s->setVisible(v);
    }
    void BringLabelToFront(int32_t i) override {
        if (ClickerLabel* l = w.lblClicker(i)) l->raise();
    }
    clsPage* CurrentPage() override { return w.objCurrentPage; }

    // Lets the report ask first: the ordinal and the facts below raise when no page is set.
    bool HasCurrentPage() override { return w.objCurrentPage != nullptr; }
    int32_t CurrentPageOrdinal() override { return Page().Ordinal(); }
    modError::PageFacts CurrentPageFacts() override {
        const clsPage& page = Page();
        modError::PageFacts f;
        f.Ordinal = page.Ordinal();
        f.PageElementCount = page.PageElementCount();
        f.MissingImageCount = page.MissingImageCount();
        f.CountCaptions = page.CountCaptions();
        f.CountPictures = page.CountPictures();
        f.CountShapes = page.CountShapes();
        f.IsPortrait = page.IsPortrait();
        return f;
    }

private:
    clsPage& Page() const {
        if (!w.objCurrentPage) RaiseObjectNotSet();
        return *w.objCurrentPage;
    }
    // Rounds each value by itself to the nearest whole pixel. In the default rounding mode a half
    // goes to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12.
    static QRect PixelRect(float top, float left, float height, float width) {
        return QRect(int(std::nearbyint(left)), int(std::nearbyint(top)), int(std::nearbyint(width)),
                     int(std::nearbyint(height)));
    }
    frmMain& w;
};

frmMain::~frmMain() {
    // After the window is gone its canvas and clickers answer "object not set" (error 91).
    if (documentLinks_) {
        document::MainCanvasSeat().Withdraw(documentLinks_.get());
        document::ClickerSeat().Withdraw(documentLinks_.get());
        core::Seat<modError::PageSource>& report = modError::PageSourceSeat();
        // The report's source is replaced, not just withdrawn, so that later reports can still
        // name the album. A seat that meanwhile holds another source is left as it is.
        if (report.Holds(documentLinks_.get())) report.Install(&AlbumWithoutPage());
    }
}

// ---- Load and unload ----

void frmMain::InstallServices() {
    // A repeated call keeps the same object, so pointers already placed in the seats stay valid.
    if (!documentLinks_) documentLinks_ = std::make_unique<DocumentLinks>(*this);
    document::MainCanvasSeat().Install(documentLinks_.get());
    document::ClickerSeat().Install(documentLinks_.get());

    // What the error report tells of the album and the page shown.
    modError::PageSourceSeat().Install(documentLinks_.get());

    controls::ProgressWindow().SetOperationWindows(this, nullptr);
    controls::ImageWindow().SetWindows(appWindow_, nullptr);
    InstallPanelServices();
}

// The order matters. The services come first because the document objects reach the canvas and the
// clickers through them. The strip gets its place before CalcSizesFromPrinter, which measures from
// its bottom edge, and the window sizes must exist before SwitchToAlbum, which lays out and may
// draw the first page. The sizer is built before that too, since a repaint pass ends by placing
// it.
void frmMain::Form_Load(FirstPage page) {
    Traced(QStringLiteral("frmMain.Form_Load"), [&] {
        firstPage_ = page;
        InstallServices();
        InstallPageCommands();
        helpContextID_ = 1;
        const QColor face = FromColorRef(gdi::GetSysColor(gdi::COLOR_BTNFACE));
        QPalette strip = SSPage->palette();
        strip.setColor(QPalette::Window, face);
        strip.setColor(QPalette::Button, face);
        SSPage->setPalette(strip);
        SSPage->setAutoFillBackground(true);
        QPalette own = palette();
        own.setColor(QPalette::Window, face);
        setPalette(own);

        // While this is set, album and page switches report to the loading window and leave the
        // progress window, the tool panels and the placing of the windows alone.
        blnFormLoading = true;
        lngClickerCount = 0;
        lngMaxPicturesPerPage = 32;
        lngScreenFontRecalc = 1;
        blnRenderInProgress = false;
        blnRenderRequested = false;

        picCanvas->SetBackColor(QColor(255, 255, 255));

        frmLoading::SetProgressMsg(QStringLiteral("Picture Window"));

        lblTitleBarText->move(8, -1);
        lblTitleBarText->setText(QString());
        lblTitleBarText->adjustSize();
        lblTitleBarDrag->setGeometry(0, 0, width(), kTitleBarHeight);
        lblTitleBarDrag->raise();

        const ui::ScreenMetrics screen = ui::Screen();
        pbuHelp->ButtonSetup(2, 351, QStringLiteral("OtherHelp"), QStringLiteral("png"));
        pbuHelp->raise();
        pbuMinimize->ButtonSetup(2, 365, QStringLiteral("OtherMinimize"), QStringLiteral("png"));
        pbuMinimize->raise();
        pbuClose->ButtonSetup(2, 379, QStringLiteral("OtherClose"), QStringLiteral("png"));
        pbuClose->raise();

        // The strip keeps its design height until it is first sized for an album.
        SSPage->SetTwipsPerPixel(screen.TwipsPerPixelX, screen.TwipsPerPixelY);
        // Design sizes are in twips: at 15 twips per pixel a tab is 375 / 15 = 25 pixels wide and
        // 300 / 15 = 20 high.
        SSPage->SetTabSize(RoundToLong(double(kTabWidthTwips) / screen.TwipsPerPixelX),
                           RoundToLong(double(kTabHeightTwips) / screen.TwipsPerPixelY));
        // At 15 twips per pixel the strip is 405 / 15 = 27 pixels high here, so PageTopPix gives
        // 15 + 27 - 1 = 41 to the size calculation below.
        SSPage->setGeometry(kTabStripLeft, kTabStripTop, std::max(width() - 2, 1),
                            RoundToLong(double(kTabStripDesignHeightTwips) / screen.TwipsPerPixelY));
        SSPage->LetTabCaption(0, QString());
        SSPage->LetTabCaption(1, QString());

        // No tab has index -1, so the first move over a tab sets its tip.
        lngToolTipTab = -1;

        // The label is aligned to its top, so the three line breaks push the text down.
        // FitLockedText measures the text's own line without them.
        lblLocked->setText(CRLF + CRLF + CRLF + QStringLiteral("This Page is Locked"));
        lblLocked->move(picCanvas->pos());

        CalcSizesFromPrinter();
        SetPopups();

        BuildSizer();

        frmLoading::SetProgressMsg(QStringLiteral("Current Album"));
        SwitchToAlbum(UniqueInfo().LastAlbumID());

        SetSelectOption();
        blnFormLoading = false;
    });
}

// Lets go of the page first and the album second, because the page belongs to the album. The steps
// are guarded one by one, so a failure in one does not keep the later ones from running.
void frmMain::Form_Unload() {
    Attempt([&] {
        if (objCurrentPage) {
            clsPage* page = objCurrentPage;
            Attempt([&] { Album().LetDefPageNumber(page->Ordinal()); });
            Attempt([&] { page->UnLoadImages(); });
            Attempt([&] { page->RemoveClickers(); });
            // Cleared even when a step above failed, so that no pointer to the page is left once
            // the album is released below.
            objCurrentPage = nullptr;
        }
    });
    Attempt([&] {
        if (document::CurrentAlbum) {
            Attempt([&] { document::CurrentAlbum->LetWhenModified(QDateTime::currentDateTime()); });
            document::CurrentAlbum.reset();
        }
    });
}

// ---- Title bar and region ----

void frmMain::SetWindowPolygon() {
    // Raises when no size has been chosen yet; RefreshTitleBar relies on this check before it
    // reads the size itself.
    Traced(QStringLiteral("frmMain.SetWindowPolygon"), [&] {
        if (!objCurrentSize) RaiseObjectNotSet();
        // 16-bit values, as the region's points are kept.
        const int16_t w = int16_t(objCurrentSize->FormWidthPix());
        const int16_t h = int16_t(objCurrentSize->FormHeightPix());
        // Cuts the two top corners in steps and leaves the bottom square. For 800 by 600 the top
        // edge runs from 2 to 798, and the sides start at row 2.
        ptRegion = QPolygon({QPoint(0, 2), QPoint(1, 1), QPoint(2, 0), QPoint(w - 2, 0), QPoint(w - 1, 1),
                             QPoint(w, 2), QPoint(w, h), QPoint(0, h)});
        // The mask applies to a shown window as well, so the window is not hidden meanwhile.
        ui::SetWindowShape(this, ptRegion);
        // The shape is read back because SetWindowShape's own outcome is not looked at here; an
        // empty one counts as failure.
        if (ui::WindowShape(this).isEmpty())
            throw ProgramError(-1, QStringLiteral("SetWindowRgn() failed."),
                               QStringLiteral("frmMain.SetWindowPolygon"));
    });
}

// Repaints the title bar's background into formImage_ and moves the drag label and buttons to the
// new width. LayOutWindow must have made the image for this size before.
void frmMain::RefreshTitleBar() {
    SetWindowPolygon();
    const gdi::Picture picture =
        modUtilities::LoadProgramPicture(QStringLiteral("PictureWindowTitleBar.png"));
    QImage tile;
    // If the picture is not a bitmap, the tile stays null with width 0. The test on p then skips
    // the tiling loop, which would not advance with a zero width.
    if (picture.Type() == gdi::Picture::Bitmap && picture.BitmapHandle())
        tile = picture.BitmapHandle()->image;
    const int32_t p = tile.width();
    const int32_t W = objCurrentSize->FormWidthPix();
    if (p > 0 && !formImage_.isNull()) {
        QPainter painter(&formImage_);
        // Repeats the tile from the left and cuts the last one: a tile 100 wide fills a window of
        // 250 with pieces of 100, 100 and 50.
        for (int32_t x = 0; x < W;) {
            const int32_t w = std::min(p, W - x);
            painter.drawImage(QPoint(x, 0), tile, QRect(0, 0, w, tile.height()));
            x += w;
        }
    }
    lblTitleBarDrag->resize(W, kTitleBarHeight);
    // The buttons keep their distance from the right edge, 14 pixels apart. At a width of 400 they
    // stand at 351, 365 and 379, the places ButtonSetup was given in Form_Load.
    pbuHelp->move(W - 49, 2);
    pbuMinimize->move(W - 35, 2);
    pbuClose->move(W - 21, 2);
    update();
}

void frmMain::RefreshName() {
    const QString name = Album().Name();
    lblTitleBarText->setText(name);
    lblTitleBarText->adjustSize();
    // The taskbar entry carries the album's name too; window titles are never markup.
    setWindowTitle(name);
}

void frmMain::ShowSamePageMessage() {
    ui::MsgBox(QStringLiteral("You can't move things to the Page they are already on."),
               ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
}

void frmMain::lblTitleBarDrag_MouseDown(int button) {
    if (button != ui::vbLeftButton) return;
    // The window system moves the window where it can; elsewhere the drag label's own drag does.
    if (QWindow* w = windowHandle()) w->startSystemMove();
}

void frmMain::pbuClose_Click() { modMain::EndProgram(); }

void frmMain::pbuHelp_Click() { modUtilities::PostKeyDown(this, 0x70); }

// Minimizing is asked of the image window, which was handed this window's appWindow_ in
// InstallServices.
void frmMain::pbuMinimize_Click() { controls::ImageWindow().LetWindowState(controls::vbMinimized); }

void frmMain::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        ui::ShowHelpContext(helpContextID_);
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmMain::closeEvent(QCloseEvent* e) {
    // Closing from the window system ends the program in order, as the Close button does.
    e->ignore();
    modMain::EndProgram();
}

// formImage_ carries the title bar, the paper and the print area box; the controls paint
// themselves over it. Until LayOutWindow has made the image, the window shows just the plain
// background.
void frmMain::paintEvent(QPaintEvent*) {
    tuning::PopulateBackingStore(this);
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!formImage_.isNull()) p.drawImage(0, 0, formImage_);
}

// ---- Album ----

void frmMain::SwitchToAlbum(int32_t lngAlbumId) {
    // Lets go of the shown album, loads the other and opens it at its default page. The same path
    // serves the first load and later switches; blnFormLoading decides which window tells of the
    // progress.
    Traced(QStringLiteral("frmMain.SwitchToAlbum"), [&] {
        if (!blnFormLoading) {
            controls::ProgressWindow().StartOperation();
            controls::ProgressWindow().SetMessage(QStringLiteral("Loading Album..."));
        }
        if (document::CurrentAlbum) {
            // The page on screen becomes the album's default page, which is what SetPagePlus below
            // is given after a load.
            if (objCurrentPage) document::CurrentAlbum->LetDefPageNumber(objCurrentPage->Ordinal());
            document::CurrentAlbum->LetWhenModified(QDateTime::currentDateTime());
            // The page shown belongs to the album let go of: the panels bound to its elements let
            // them go, and it leaves the canvas, before the album is released.
            ClearPanels();
            LeaveCurrentPage();
            document::CurrentAlbum.reset();
        }
        // The album is current before it loads, so that its captions find its default format.
        document::CurrentAlbum = std::make_unique<clsAlbum>();
        document::CurrentAlbum->Load(lngAlbumId);
        document::CurrentAlbum->LetWhenModified(QDateTime::currentDateTime());
        RefreshName();
        if (!blnFormLoading) {
            controls::ProgressWindow().SetMessage(QStringLiteral("Loading Album ") + Album().Name());
        } else {
            Dialogs().RedirectPage();
            frmLoading::SetProgressMsg(QStringLiteral("Current Page"));
        }
        {
            // The page's photos decode while the window is laid out for it, and on until the page
            // takes them where the load leaves it for later.
            jpeg_prefetch::Held ahead = ReadPageAhead(Album().DefPageNumber());
            SetPagePlus(Album().DefPageNumber());
            // SetPagePlus sets pageIncomplete_ when it leaves the pictures for later. The pictures
            // read ahead then move to the member, as the local would drop them at the end of this
            // block; CompletePage or LeaveCurrentPage releases them.
            if (pageIncomplete_) pageAhead_.emplace(std::move(ahead));
        }
        // Recorded after the page is set, so an error on the way leaves the former album as the
        // last one.
        UniqueInfo().LetLastAlbumID(lngAlbumId);
        if (!blnFormLoading) {
            controls::ProgressWindow().EndOperation();
            show();
        }
    });
}

// ---- Window sizes ----

int32_t frmMain::PageTopPix() const { return SSPage->y() + SSPage->height() - 1; }

// Builds the four geometries, each as high as the work area unless its width would not fit. With
// 1000 pixels below the page top, paper of 8.5 by 11 gives a portrait window 773 wide and a
// landscape one 1294 wide.
void frmMain::CalcSizesFromPrinter() {
    Traced(QStringLiteral("frmMain.CalcSizesFromPrinter"), [&] {
        modUtilities::GetWorkArea();
        const gdi::RECT area = modUtilities::WorkArea;
        const clsPrinterInfo& printer = Printer::PrinterInfo();
        const auto make = [&](bool big, bool portrait) {
            int32_t H = area.bottom - area.top;
            const int32_t T = PageTopPix();
            int32_t W = RoundToLong(printer.PaperWidth(portrait) / printer.PaperHeight(portrait) * (H - T));
            // The small window leaves 400 pixels of the work area's width to the tool window.
            const int32_t C = big ? area.right - area.left : area.right - area.left - 400;
            // Too wide: the width is capped and the height follows from the paper's proportions.
            // In a work area 1280 wide the small window may take 880, so landscape 11 by 8.5 gets
            // 680 pixels of paper plus the page top.
            if (W > C) {
                W = C;
                H = RoundToLong(printer.PaperHeight(portrait) / printer.PaperWidth(portrait) * C) + T;
            }
            auto size = std::make_unique<clsWindowSize>();
            size->SetData(W, H, portrait, T);
            return size;
        };
        // objCurrentSize points into one of the four objects replaced below, so it is cleared
        // before they go. Being null, it also makes the next SetScreenPage lay the window out
        // anew.
        objCurrentSize = nullptr;
        objSmallPortrait = make(false, true);
        objSmallLandscape = make(false, false);
        objBigPortrait = make(true, true);
        objBigLandscape = make(true, false);
        objCurrentSize = nullptr;
    });
}

// Gives null until CalcSizesFromPrinter has run, which is why the callers check the result.
const clsWindowSize* frmMain::WindowSizeVariant(bool big, bool portrait) const {
    if (big) return portrait ? objBigPortrait.get() : objBigLandscape.get();
    return portrait ? objSmallPortrait.get() : objSmallLandscape.get();
}

// Valid once SetScreenPage has chosen a size, and again after each recalculation for the printer;
// in between, this and the getters below raise error "object not set".
double frmMain::PixPerPrnTwipX() const {
    if (!objCurrentSize) RaiseObjectNotSet();
    return objCurrentSize->ScrPixPerPrnTwipX();
}
double frmMain::PixPerPrnTwipY() const {
    if (!objCurrentSize) RaiseObjectNotSet();
    return objCurrentSize->ScrPixPerPrnTwipY();
}
int32_t frmMain::DefImageLeft() const {
    if (!objCurrentSize) RaiseObjectNotSet();
    return objCurrentSize->DefImageLeft();
}
int32_t frmMain::DefImageTop() const {
    if (!objCurrentSize) RaiseObjectNotSet();
    return objCurrentSize->DefImageTop();
}
int32_t frmMain::DefCaptionLeft() const {
    if (!objCurrentSize) RaiseObjectNotSet();
    return objCurrentSize->DefCaptionLeft();
}
int32_t frmMain::DefCaptionTop() const {
    if (!objCurrentSize) RaiseObjectNotSet();
    return objCurrentSize->DefCaptionTop();
}

// ---- Page display ----

void frmMain::ShowStep(const QString& saved, const QString& text) {
    // The step goes on a second line under the operation's message. Callers pass the message they
    // saved at the start, not the current one, so that successive steps replace each other instead
    // of piling up.
    controls::ProgressWindow().SetMessage(saved + CRLF + text);
}

// Safe to call with no page set. The page must still exist here, so an album switch calls this
// before it releases the album.
void frmMain::LeaveCurrentPage() {
    if (pageIncomplete_) {
        // The postponed load is dropped with its page; otherwise CompletePage would later run it
        // on whichever page is current then.
        pageIncomplete_ = false;
        pageAhead_.reset();
    }
    if (objCurrentPage) {
        objCurrentPage->UnLoadImages();
        objCurrentPage->UnSelectAll();
        objCurrentPage->RemoveClickers();
        objCurrentPage = nullptr;
    }
    // Takes back clickers still marked as in use after the page has removed its own, so that the
    // next page starts with a free pool.
    FreeAllClickers();
}

// Makes a page current, with its window size, lock state, pictures and clickers, but does not draw
// it; SetPagePlus does that afterwards. The ordinal is brought into range first: in an album of 10
// pages, 0 opens page 1 and 12 opens page 10.
void frmMain::SetScreenPage(int32_t lngPageOrdinal) {
    Traced(QStringLiteral("frmMain.SetScreenPage"), [&] {
        clsAlbum& album = Album();
        if (lngPageOrdinal < 1) lngPageOrdinal = 1;
        if (lngPageOrdinal > album.PageCount()) lngPageOrdinal = album.PageCount();
        QString saved;
        if (!blnFormLoading) {
            saved = controls::ProgressWindow().GetMessage();
            ShowStep(saved, QStringLiteral("Unloading Previous Page Images"));
        }
        LeaveCurrentPage();
        if (!blnFormLoading) ShowStep(saved, QStringLiteral("Loading new Page from Database"));
        objCurrentPage = album.PageByOrdinal(lngPageOrdinal);

        const bool big = UniqueInfo().WindowBig();
        const clsWindowSize* chosen = WindowSizeVariant(big, objCurrentPage->IsPortrait());
        if (!chosen) RaiseObjectNotSet();
        // The comparison is by pointer: the window is laid out again when the page's orientation
        // or the big/small setting picks another geometry, or when CalcSizesFromPrinter has
        // cleared the current one.
        if (chosen != objCurrentSize) {
            objCurrentSize = chosen;
            LayOutWindow();
            // A window that grew (a landscape page) would reach past the work area's right edge
            // where it stood: both windows take their places again for the new size.
            if (!blnFormLoading) PlaceWindows(*this);
        }
        // Both calls write the state back unchanged; they are made for the overlay and the lock
        // display of the panels.
        if (objCurrentPage->Locked())
            LockPage();
        else
            UnlockPage();
        update();

        if (blnFormLoading)
            frmLoading::SetProgressMsg(QStringLiteral("Current Pictures"));
        else
            ShowStep(saved, QStringLiteral("Loading Pictures from disk"));
        // The load that leaves the page for later goes on while the pictures decode.
        if (blnFormLoading && firstPage_ == FirstPage::Later)
            pageIncomplete_ = true;
        else
            LoadPageImages();
        if (blnFormLoading) frmLoading::SetProgressMsg(QStringLiteral("Current Layout"));
        // Clickers go in after the pictures are loaded. For a page left for later, CompletePage
        // does both in the same order.
        if (!pageIncomplete_) objCurrentPage->InstallClickers();
        if (!blnFormLoading) {
            // The panels still refer to the former page, so they are set to the new one, and the
            // caption and picture panels are cleared.
            Printing().CurrentPageOnly();
            ToolPanels().SetPage();
            document::Panels().ClearCaption();
            document::Panels().ClearImageClip();
            controls::ProgressWindow().SetMessage(saved);
        }
    });
}

// Fits the window, its background image, the canvas and the tab strip to objCurrentSize, which
// must be set. It draws no page; the canvas is left blank in its back colour.
void frmMain::LayOutWindow() {
    const clsWindowSize& size = *objCurrentSize;
    const int32_t W = size.FormWidthPix(), H = size.FormHeightPix();
    setFixedSize(W, H);
    const int32_t t = PageTopPix();
    lblFormLiner->setGeometry(0, t, W, H - t);
    lblFormLiner->lower();

    formImage_ = gdi::NewRgb32Image(W, H);
    formImage_.fill(palette().color(QPalette::Window));
    {
        // The white paper area is drawn before the black frame, so that the frame stays on top.
        // The block ends the device context before RefreshTitleBar opens a painter on the same
        // image.
        auto dc = gdi::DeviceContext::ForImage(&formImage_);
        modShapes::TYDrawShape(0, dc.get(), 0, t, W, H - t, int32_t(gdi::RGB(255, 255, 255)), 1, true);
        modShapes::TYDrawShape(0, dc.get(), 0, 0, W, H, int32_t(gdi::RGB(0, 0, 0)), 1, false);
    }
    RefreshTitleBar();

    // The canvas offset counts from the paper, so the strip's bottom is added: a strip at 15 with
    // height 26 and an offset of 30 put the canvas at 71.
    picCanvas->move(size.CanvasLeftPix(), SSPage->height() + SSPage->y() + size.CanvasTopPix());
    // The canvas image takes its new size now: a hidden window hears of its children's new
    // sizes only when it is shown, and the first page is drawn before that.
    QImage canvas = gdi::NewRgb32Image(size.CanvasWidthPix(), size.CanvasHeightPix());
    canvas.fill(picCanvas->BackColor());
    picCanvas->SetPicture(canvas);
    lblLocked->setGeometry(picCanvas->geometry());
    // The overlay has just taken the canvas's size, so its font is fitted again to the new width.
    FitLockedText(lblLocked, picCanvas->width());
    SetTabCountForWidth();
    ScreenFontRecalcRequest();
}

// Starts reading the pictures of a page that is not current yet. The caller must hold the result
// until the page has loaded them. With no page or no size, it returns an empty one and the load
// simply goes without.
jpeg_prefetch::Held frmMain::ReadPageAhead(int32_t lngPageOrdinal) {
    clsAlbum& album = Album();
    if (album.PageCount() < 1) return {};
    lngPageOrdinal = std::clamp(lngPageOrdinal, 1, album.PageCount());
    const clsPage* page = album.PageByOrdinal(lngPageOrdinal);
    if (!page) return {};
    // The scale comes from the geometry the page is going to get: objCurrentSize still belongs to
    // the page shown now and may be of the other orientation.
    const clsWindowSize* size = WindowSizeVariant(UniqueInfo().WindowBig(), page->IsPortrait());
    if (!size) return {};
    return page->ReadPicturesAheadOnCanvas(size->ScrPixPerPrnTwipX(), size->ScrPixPerPrnTwipY());
}

void frmMain::LoadPageImages() {
    Traced(QStringLiteral("frmMain.LoadPageImages"), [&] {
        controls::frmProgress& progress = controls::ProgressWindow();
        const QString saved = progress.GetMessage();
        int32_t n = 0;
        const int32_t m = objCurrentPage->CountPictures();
        // The page's photos are decoded side by side while each clip takes its own in turn.
        const jpeg_prefetch::Held ahead = objCurrentPage->ReadPicturesAhead();
        // Walks the elements from the bottom of the z-order, counting from 1. n counts pictures
        // alone, to match m: for a picture, a caption and a picture the steps read "1 of 2" and "2
        // of 2".
        for (int32_t i = 1; i <= objCurrentPage->PageElementCount(); ++i) {
            clsPageElement* element = objCurrentPage->PageElementByZOrder(i);
            if (!element->IsPicture()) continue;
            ++n;
            ShowStep(saved, QStringLiteral("Loading Photo ") + QString::number(n) + QStringLiteral(" of ") +
                                QString::number(m));
            clsImageClip* clip = element->ImageClip();
            if (!clip) RaiseObjectNotSet();
            clip->LoadImage();
            clip->CreateProcessedImage();
            clip->CreateViewingImage();
        }
        progress.SetMessage(saved);
    });
}

// Marks the page as locked and lays the overlay over the canvas with the clickers in it.
// RenderOnce raises the overlay again after each drawn page.
void frmMain::LockPage() {
    Traced(QStringLiteral("frmMain.LockPage"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        objCurrentPage->LetLocked(true);
        lblLocked->show();
        lblLocked->raise();
        if (!blnFormLoading) ToolPanels().ShowLockUnlock();
    });
}

// The counterpart of LockPage. SetScreenPage also calls it for a page that is not locked, to hide
// the overlay left by the page before.
void frmMain::UnlockPage() {
    Traced(QStringLiteral("frmMain.UnlockPage"), [&] {
        if (!objCurrentPage) RaiseObjectNotSet();
        objCurrentPage->LetLocked(false);
        lblLocked->hide();
        if (!blnFormLoading) ToolPanels().ShowLockUnlock();
    });
}

// ---- Repaint ----

void frmMain::CompletePage() {
    // Does nothing on a page that is already complete, so RenderPage can call it each time.
    if (!pageIncomplete_) return;
    // Cleared before the load, so that a RenderPage arriving in the middle of it does not start
    // the same load again.
    pageIncomplete_ = false;
    LoadPageImages();
    // The clips have taken their pictures by now, so the ones read ahead can be released.
    pageAhead_.reset();
    objCurrentPage->InstallClickers();
}

// Draws the page that Form_Load was told to leave for later; RenderPage loads its pictures first.
// If the page has been completed meanwhile, nothing happens.
void frmMain::FinishFirstPage() {
    Traced(QStringLiteral("frmMain.FinishFirstPage"), [&] {
        if (pageIncomplete_) RenderPage();
    });
}

// Asks for a repaint. When called from within a pass it just sets the request and returns, and the
// running loop makes another pass; several such calls during one pass lead to a single further
// one.
void frmMain::RenderPage() {
    CompletePage();
    blnRenderRequested = true;
    if (!blnRenderInProgress) RenderLoop();
}

void frmMain::RenderLoop() {
    blnRenderInProgress = true;
    // Resets the flag when a pass throws as well. Left set, it would make later RenderPage calls
    // return without drawing.
    struct EndOfLoop {
        bool& flag;
        ~EndOfLoop() { flag = false; }
    } endOfLoop{blnRenderInProgress};
    while (blnRenderRequested) {
        // Cleared before the pass, not after, so that a request made while the page is being drawn
        // is not lost.
        blnRenderRequested = false;
        RenderOnce();
    }
}

void frmMain::RenderOnce() {
    if (auto* observer = instrumentation::Observer()) observer->RepaintPassStarted();
    // Timers and posted requests run here; the user's input waits until the pass is over, so
    // that no command changes the page while it is drawn.
    LetEventsRun(EventPump::WithoutUserInput);
    // The events that ran above may have taken the page away.
    if (!objCurrentPage) return;
    // Elements are quick to draw when every picture is in memory already: only then are they put
    // on screen together (see RefreshCanvas).
    gatherCanvasRefreshes_ = true;
    // One picture that is not in memory is enough to end the search and turn the gathering off for
    // this pass.
    for (int32_t i = 1; i <= objCurrentPage->PageElementCount() && gatherCanvasRefreshes_; ++i) {
        const clsPageElement* element = objCurrentPage->PageElementByZOrder(i);
        if (element->IsPicture() && element->ImageClip() && !element->ImageClip()->SourceImageIsLoaded())
            gatherCanvasRefreshes_ = false;
    }
    // The frame time for RefreshCanvas counts from here, so the first elements of a quick page are
    // held back too.
    canvasShownInPass_.start();
    objCurrentPage->BackGroundsToBot();
    // Order of painting: the canvas is cleared, the page's background covers it, and the elements
    // are drawn over that. The overlay and the sizer are controls, so they are put in place after
    // the drawing.
    picCanvas->Cls();
    DrawPageBackground();
    objCurrentPage->RenderToViewingWindow();
    DrawPrintAreaBox();
    lblLocked->raise();
    PlaceSizerAfterRepaint();
    // Calls the canvas directly, because RefreshCanvas could hold this last showing back and leave
    // the final elements off the screen.
    picCanvas->Refresh();
    ReportPaintPass();
}

void frmMain::RefreshCanvas() {
    // Within a repaint pass every element asks for the canvas to be shown once it is drawn, and
    // the pass shows the whole page at its end. On a page whose pictures are all in memory the
    // elements are drawn in quick succession and go on screen together, a frame apart at the
    // most, instead of the whole canvas once per element. A pass that reads pictures shows each
    // element as it comes, so that the ones drawn go on screen before a slow read.
    if (blnRenderInProgress && gatherCanvasRefreshes_) {
        // With a canvasFrameMs_ of 16, elements drawn 5 and 10 ms into the pass are held back; one
        // drawn at 20 ms shows the canvas and starts the count again.
        if (canvasShownInPass_.isValid() && canvasShownInPass_.elapsed() < canvasFrameMs_) return;
        canvasShownInPass_.start();
    }
    picCanvas->Refresh();
}

// Clears the mark before it reports, so a finished pass is told of once, however often the canvas
// is painted afterwards.
void frmMain::ReportCanvasShown() {
    if (!canvasShownDue_ || !objCurrentPage) return;
    canvasShownDue_ = false;
    if (auto* observer = instrumentation::Observer()) observer->CanvasShown(objCurrentPage->Ordinal());
}

// Hands the observer the geometry the page was drawn with. With no observer the mark for
// ReportCanvasShown stays unset.
void frmMain::ReportPaintPass() {
    auto* observer = instrumentation::Observer();
    if (!observer || !objCurrentPage) return;
    canvasShownDue_ = true;
    const bool portrait = objCurrentPage->IsPortrait();
    instrumentation::PagePaintFacts facts;
    facts.PageOrdinal = objCurrentPage->Ordinal();
    facts.Canvas = picCanvas->geometry();
    facts.ScalePixPerTwipX = objCurrentSize->ScrPixPerPrnTwipX();
    facts.ScalePixPerTwipY = objCurrentSize->ScrPixPerPrnTwipY();
    facts.Tabs = SSPage->geometry();
    facts.TabWidthPix = SSPage->TabWidthPix();
    facts.LeftMargin = Printer::PrinterInfo().LeftMargin(portrait);
    facts.TopMargin = Printer::PrinterInfo().TopMargin(portrait);
    observer->PagePainted(facts);
}

void frmMain::DrawPageBackground() {
    Traced(QStringLiteral("frmMain.DrawPageBackground"), [&] {
        // The page's colour is set before it is read for the fill, which covers the whole canvas.
        objCurrentPage->SetBgColor();
        modShapes::TYDrawShape(0, picCanvas->hDC(), 0, 0, picCanvas->width(), picCanvas->height(),
                               objCurrentPage->BgColor(), 1, true);
    });
}

// Draws the box into the window's background image, around the canvas and not in it, so clearing
// the canvas leaves it standing.
void frmMain::DrawPrintAreaBox() {
    Traced(QStringLiteral("frmMain.DrawPrintAreaBox"), [&] {
        if (formImage_.isNull()) return;
        QPainter p(&formImage_);
        const bool blue = UniqueInfo().BlueLine();
        // With the option off the box is drawn in white, which covers a blue line drawn earlier,
        // as the paper around the canvas is white.
        QPen pen(blue ? QColor(0, 0, 255) : QColor(255, 255, 255));
        pen.setWidth(1);
        pen.setStyle(blue ? Qt::DashDotDotLine : Qt::SolidLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRect canvas = picCanvas->geometry();
        // A one-pixel pen draws the right and bottom lines at left + width and top + height. For a
        // canvas at 50 that is 400 wide, the lines fall on columns 49 and 450, just outside its
        // columns 50 to 449.
        p.drawRect(canvas.left() - 1, canvas.top() - 1, canvas.width() + 1, canvas.height() + 1);
        update();
    });
}

// ---- Page tab strip ----

void frmMain::SetPagePlus(int32_t lngPageOrdinal) {
    // The steps depend on each other: the page's layout sets lngPageTabCount, SizeTabStrip makes
    // that many tabs or fewer, and FillTabStrip numbers them around the current page.
    SetScreenPage(lngPageOrdinal);
    SizeTabStrip();
    FillTabStrip();
    // A page left for later is not drawn here, as RenderPage would load its pictures at once;
    // FinishFirstPage does it.
    if (!pageIncomplete_) RenderPage();
}

// Cuts the strip to its four fixed tabs, first, previous, next and last, and works out how many
// page tabs fit the new width. SizeTabStrip adds them afterwards.
void frmMain::SetTabCountForWidth() {
    const int32_t n = SSPage->Tabs();
    SSPage->LetTabCaption(2, QString());
    SSPage->LetTabCaption(3, QString());
    // The next and last tabs stand at the end of the strip, so their pictures are fetched from
    // there and put at 2 and 3 before the cut removes the old places.
    const QImage next = SSPage->TabPicture(n - 2), last = SSPage->TabPicture(n - 1);
    SSPage->SetTabPicture(2, next);
    SSPage->SetTabPicture(3, last);
    SSPage->LetTabs(4);
    SSPage->LetTabsPerRow(5);
    const int32_t width = objCurrentSize->FormWidthPix() - 2;
    SSPage->resize(width, SSPage->height());
    const int32_t perRow = width / std::max<int32_t>(1, SSPage->TabWidthPix());
    SSPage->LetTabsPerRow(perRow);
    // Leaves out the four fixed tabs and one more place: a strip 770 wide with tabs of 25 holds
    // 30, so at most 25 pages get a tab.
    lngPageTabCount = perRow - 5;
}

void frmMain::SizeTabStrip() {
    Traced(QStringLiteral("frmMain.SizeTabStrip"), [&] {
        const int32_t n = SSPage->Tabs();
        // One tab for each page, up to the number that fits, plus the four fixed ones: 10 pages
        // with room for 25 make 14 tabs.
        const int32_t k = std::min(Album().PageCount(), lngPageTabCount) + 4;
        if (k < n) {
            // Shrinking moves the pictures before the tabs are cut, next before last. From 11 tabs
            // to 10, next goes from 9 to 8 and then last from 10 to 9; the other way round, last
            // would overwrite next.
            SSPage->LetTabCaption(k - 2, QString());
            SSPage->SetTabPicture(k - 2, SSPage->TabPicture(n - 2));
            SSPage->LetTabCaption(k - 1, QString());
            SSPage->SetTabPicture(k - 1, SSPage->TabPicture(n - 1));
            SSPage->LetTabs(k);
        } else if (k > n) {
            // Growing adds the tabs first and moves last before next. From 10 to 11, last goes
            // from 9 to 10 and then next from 8 to 9. The old places are emptied, since they
            // become page tabs.
            SSPage->LetTabs(k);
            SSPage->LetTabCaption(k - 1, QString());
            SSPage->SetTabPicture(k - 1, SSPage->TabPicture(n - 1));
            SSPage->SetTabPicture(n - 1, QImage());
            SSPage->LetTabCaption(k - 2, QString());
            SSPage->SetTabPicture(k - 2, SSPage->TabPicture(n - 2));
            SSPage->SetTabPicture(n - 2, QImage());
        }
        // Replaces the design height from Form_Load, so from here on PageTopPix is 15 + 26 - 1 =
        // 40.
        SSPage->resize(SSPage->width(), kTabStripHeight);
    });
}

void frmMain::FillTabStrip() {
    Traced(QStringLiteral("frmMain.FillTabStrip"), [&] {
        const clsAlbum& album = Album();
        if (!objCurrentPage) RaiseObjectNotSet();
        const int32_t current = objCurrentPage->Ordinal();
        if (album.PageCount() <= lngPageTabCount) {
            lngFirstTabPage = 1;
        } else {
            // Puts the current page near the middle and then moves the range back inside the
            // album. With 24 page tabs and 100 pages, page 50 gives 39 to 62; page 3 would start
            // at -8 and gives 1 to 24; page 95 would run to 107 and gives 77 to 100.
            const int32_t h = RoundToLong(lngPageTabCount / 2.0);
            lngFirstTabPage = current - h + 1;
            if (lngFirstTabPage < 1)
                lngFirstTabPage = 1;
            else if (lngFirstTabPage + lngPageTabCount - 1 > album.PageCount())
                lngFirstTabPage = album.PageCount() - lngPageTabCount + 1;
        }
        const int32_t n = SSPage->Tabs();
        // Two fixed tabs stand on either side, so the page tabs run from 2 to n - 3; tab 2 carries
        // the first page of the range.
        for (int32_t i = 2; i <= n - 3; ++i) {
            SSPage->LetTab(i);
            SSPage->LetTabCaption(i, QString::number(lngFirstTabPage + i - 2));
        }
        // The loop leaves the last page tab selected, so the current page's own tab is selected at
        // the end: page 50 in a range from 39 is tab 13.
        SSPage->LetTab(current - lngFirstTabPage + 2);
    });
}

// The mouse position is in twips while the tab width is in pixels, so the width is converted
// first: tabs of 25 pixels at 15 twips each are 375 wide, and 800 falls on tab 2. The lower bound
// of 1 prevents a division by zero.
int32_t frmMain::TabIndexAt(float xTwips) const {
    const int32_t tabTwips = RoundToLong(double(SSPage->TabWidthPix()) * ui::Screen().TwipsPerPixelX);
    return RoundToLong(xTwips) / std::max<int32_t>(1, tabTwips);
}

// Just remembers the press. The release acts on the tab and button kept here, whatever position it
// comes with.
void frmMain::SSPage_MouseDown(int button, int, float x, float y) {
    if (auto* observer = instrumentation::Observer()) observer->PageTabPressed();
    Traced(QStringLiteral("frmMain.SSPage_MouseDown"), [&] {
        sngTabX = x;
        sngTabY = y;
        lngTabIndex = TabIndexAt(x);
        lngTabButton = button;
    });
}

void frmMain::SSPage_MouseUp(int, int, float, float) {
    Traced(QStringLiteral("frmMain.SSPage_MouseUp"), [&] {
        // A press to the right of the last tab has an index past the end and is ignored.
        if (lngTabIndex >= SSPage->Tabs()) return;
        if (lngTabButton == ui::vbLeftButton)
            TabStripLeftClick();
        else if (lngTabButton == ui::vbRightButton)
            TabStripRightClick();
    });
}

void frmMain::SSPage_MouseMove(int, int, float x, float) {
    Traced(QStringLiteral("frmMain.SSPage_MouseMove"), [&] {
        const int32_t i = TabIndexAt(x);
        // The tip is built again when the pointer reaches another tab, not at each move.
        if (i == lngToolTipTab) return;
        lngToolTipTab = i;
        const int32_t n = SSPage->Tabs();
        QString tip;
        // Left of the first tab or right of the last (the pointer dragged out of the strip): no tab.
        if (i >= n || i < 0)
            tip = QString();
        else if (i == 0)
            tip = QStringLiteral("Click here to go to the first page.");
        else if (i == 1)
            tip = QStringLiteral("Click here to go to the previous page.");
        else if (i == n - 2)
            tip = QStringLiteral("Click here to go to the next page.");
        else if (i == n - 1)
            tip = QStringLiteral("Click here to go to the last page.");
        else
            tip = Album().PageByOrdinal(lngFirstTabPage + i - 2)->PageTabToolTip();
        SSPage->setToolTip(ui::PlainToolTip(tip));
    });
}

void frmMain::TabStripLeftClick() {
    Traced(QStringLiteral("frmMain.TabStripLeftClick"), [&] {
        const clsAlbum& album = Album();
        if (!objCurrentPage) RaiseObjectNotSet();
        const int32_t n = SSPage->Tabs();
        const int32_t current = objCurrentPage->Ordinal();
        // Reads the tabs as FillTabStrip laid them out: tab 5 in a range that starts at page 39 is
        // page 42.
        int32_t target;
        if (lngTabIndex == 0)
            target = 1;
        else if (lngTabIndex == 1)
            target = current - 1;
        else if (lngTabIndex == n - 2)
            target = current + 1;
        else if (lngTabIndex == n - 1)
            target = album.PageCount();
        else
            target = lngFirstTabPage + lngTabIndex - 2;
        // "Previous" on page 1 gives 0 and "next" on the last page gives one too many. Both come
        // back to the current page and so end in the branch below.
        if (target < 1) target = 1;
        if (target > album.PageCount()) target = album.PageCount();
        if (target == current) {
            // No page is loaded, but the selection is put back on the current page's tab, as the
            // click may have been on a fixed one.
            SSPage->LetTab(current - lngFirstTabPage + 2);
            return;
        }
        // The page's photos decode while the progress window comes up.
        const jpeg_prefetch::Held ahead = ReadPageAhead(target);
        // The pictures read ahead are held until the end of this block, past SetPagePlus, which
        // loads them.
        controls::ProgressWindow().StartOperation();
        controls::ProgressWindow().SetMessage(QStringLiteral("Loading Page ") + QString::number(target));
        SetPagePlus(target);
        controls::ProgressWindow().EndOperation();
        show();
    });
}

// ---- Clickers ----

int32_t frmMain::AllocClicker() {
    // Hands out the lowest free index from 1 up and makes a new pair when none is free. With pairs
    // 1 to 3 and 2 freed, the result is 2; with all three in use it is 4. The caller gives the
    // index back through FreeClicker.
    return Traced(QStringLiteral("frmMain.AllocClicker"), [&] {
        int32_t index = 0;
        for (int32_t i = 1; i <= lngClickerCount; ++i) {
            if (!blnClickerInUse[size_t(i)]) {
                index = i;
                break;
            }
        }
        if (index == 0) {
            ++lngClickerCount;
            // One entry more than the count, because of the template at 0. With the two lists
            // extended below, the new pair's index equals the new count.
            blnClickerInUse.resize(size_t(lngClickerCount) + 1, false);
            auto* label = new ClickerLabel(picCanvas);
            label->hide();
            clickerLabels_.push_back(label);
            auto* outline = new SelectorShape(picCanvas);
            outline->hide();
            selectorShapes_.push_back(outline);
            index = lngClickerCount;
            // Wired once, when the pair is made; a reused label keeps its handlers.
            WireClicker(index, label);
        }
        ClickerLabel* label = clickerLabels_[size_t(index)];
        // The label is shown at once, while the outline stays hidden until SetOutlineVisible is
        // called for it.
        label->show();
        label->Tag = QStringLiteral("TargetLabel");
        SelectorShape* outline = selectorShapes_[size_t(index)];
        outline->LetBorderWidth(2);
        // Read from the settings at each allocation, so that a reused outline takes on a changed
        // selection colour.
        outline->LetBorderColor(SelectionColor());
        blnClickerInUse[size_t(index)] = true;
        return index;
    });
}

// Hides the pair and marks it free, but keeps the widgets for reuse. An index out of range, or the
// template's 0, is ignored, and freeing a pair twice changes nothing.
void frmMain::FreeClicker(int32_t lngFreeIndex) {
    if (lngFreeIndex < 1 || lngFreeIndex > lngClickerCount) return;
    blnClickerInUse[size_t(lngFreeIndex)] = false;
    clickerLabels_[size_t(lngFreeIndex)]->hide();
    selectorShapes_[size_t(lngFreeIndex)]->hide();
}

void frmMain::FreeAllClickers() {
    for (int32_t i = 1; i <= lngClickerCount; ++i) FreeClicker(i);
}

// False for the template at 0 and for indexes outside the pool.
bool frmMain::ClickerInUse(int32_t index) const {
    return index >= 1 && index <= lngClickerCount && blnClickerInUse[size_t(index)];
}

// Accepts 0, the hidden template, unlike ClickerInUse. Any other index outside the pool gives
// null, which callers must check; shpSelector below keeps the same rule.
ClickerLabel* frmMain::lblClicker(int32_t index) const {
    return index >= 0 && index <= lngClickerCount ? clickerLabels_[size_t(index)] : nullptr;
}

SelectorShape* frmMain::shpSelector(int32_t index) const {
    return index >= 0 && index <= lngClickerCount ? selectorShapes_[size_t(index)] : nullptr;
}

}  // namespace mainwin
