#pragma once
// The album program's page window: a borderless window with a painted title bar (album name,
// Help, Minimize and Close), the page tab strip under it and the page canvas that shows the
// printable area of the current page of the current album. It owns the current page's place in
// the album, the four window geometries, the repaint loop and the pool of clickers that it lends
// to the elements of the page shown. One instance, made and loaded by the start-up (LoadMainWindow
// in MainWindow.h) and destroyed by the shut-down.

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "src/core/Seat.h"
#include "src/document/clsSourceImage.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/clsWindowSize.h"

class QLabel;
class QMimeData;
class clsPage;
class clsPageElement;
class clsPopupMenu;
class clsPopupStyle;
class ctlPushButton;
namespace ui {
class ClickLabel;
class PictureBox;
class Timer;
class WindowDragger;
}  // namespace ui
namespace controls {
class AppWindow;
}

namespace mainwin {

class PageTabStrip;
class ClickerLabel;
class SelectorShape;
class clsTYSizer;
class SizerHost;
class DropLine;
class DragOutline;

// The commands the page menus reach that other parts of the main window carry out. The window
// implements them itself; a test installs a recording double in the window's seat for them.
class PopupCommands {
public:
    virtual ~PopupCommands() = default;
    virtual void CaptionsToTop() = 0;
    virtual void AddNewPages(int32_t lngStartOrdinal, int32_t lngHowMany) = 0;
    virtual void DeleteCurrentPage() = 0;
    virtual void DeleteBlankPages() = 0;
    virtual void CommonDialogAddPictures(int32_t lngXPix, int32_t lngYPix) = 0;
    virtual void AddCaption(const QString& strText, int32_t lngLeft, int32_t lngTop) = 0;
    virtual void Add5Captions(int32_t lngStartX, int32_t lngStartY) = 0;
    virtual void CommonDialogChangeImage() = 0;
};

class frmMain : public QWidget, public PopupCommands {
public:
    frmMain();
    ~frmMain() override;

    // The load: builds the window's controls and geometries and opens the album used last
    // (from the settings) on its default page. The window stays hidden. With FirstPage::Later the
    // page is laid out but its pictures go on decoding after the load returns, while the start-up
    // loads the tool window; FinishFirstPage takes them and draws the page.
    void Form_Load(FirstPage page = FirstPage::AtLoad);
    // Takes the pictures of a page the load left decoding, gives its elements their clickers and
    // draws it; nothing when the page is complete. Anything that draws the page completes it first.
    void FinishFirstPage();
    // Writes the page shown into the album as its default page and lets go of both; every
    // step is attempted whatever fails before it.
    void Form_Unload();

    // ---- Album ----
    // Makes the album with that ID the current one and shows its default page.
    void SwitchToAlbum(int32_t lngAlbumId);
    // Shows the current album's name in the title bar.
    void RefreshName();
    // Gives the window its region and paints the title bar for the current width.
    void RefreshTitleBar();

    // ---- Window sizes ----
    // Rebuilds the four window geometries from the work area and the printer's paper; the next
    // page shown lays the window out again.
    void CalcSizesFromPrinter();
    // The last pixel row of the tab strip, below which the paper's image starts.
    int32_t PageTopPix() const;
    // The geometry in use (null until a page is shown after CalcSizesFromPrinter).
    const clsWindowSize* CurrentSize() const { return objCurrentSize; }
    // One of the four geometries: big or small window, portrait or landscape paper.
    const clsWindowSize* WindowSizeVariant(bool big, bool portrait) const;

    // ---- Page display and repaint ----
    clsPage* CurrentPage() const { return objCurrentPage; }
    // Asks for a repaint: repaints at once unless a repaint is running, in which case the
    // running loop makes one more pass.
    void RenderPage();
    bool RenderInProgress() const { return blnRenderInProgress; }
    void LockPage();
    void UnlockPage();
    double PixPerPrnTwipX() const;
    double PixPerPrnTwipY() const;
    int32_t DefImageLeft() const;
    int32_t DefImageTop() const;
    int32_t DefCaptionLeft() const;
    int32_t DefCaptionTop() const;
    int32_t ScreenFontRecalc() const { return lngScreenFontRecalc; }
    void ScreenFontRecalcRequest() { ++lngScreenFontRecalc; }
    // How far apart (ms) a repaint pass whose pictures are in memory puts the elements it draws on
    // screen; 0 shows each one.
    void SetCanvasFrameMs(int64_t ms) { canvasFrameMs_ = ms; }

    // ---- Page tab strip ----
    // Shows the page (clamped to the album) and brings the tab strip up to date: the one way
    // every part of the program shows a page.
    void SetPagePlus(int32_t lngPageOrdinal);
    // Writes the page numbers on the tabs and selects the current page's tab.
    void FillTabStrip();
    int32_t PageTabCount() const { return lngPageTabCount; }
    int32_t FirstTabPage() const { return lngFirstTabPage; }

    // ---- Clickers lent to the page elements ----
    int32_t AllocClicker();
    void FreeClicker(int32_t lngFreeIndex);
    int32_t ClickerCount() const { return lngClickerCount; }
    bool ClickerInUse(int32_t index) const;
    ClickerLabel* lblClicker(int32_t index) const;
    SelectorShape* shpSelector(int32_t index) const;

    // Whether the window takes mouse and keyboard input.
    bool Enabled() const { return isEnabled(); }
    void LetEnabled(bool value) { setEnabled(value); }

    // The window region's outline (window pixels).
    QPolygon WindowRegion() const { return ptRegion; }
    // The window's own painted surface: title bar, window border, print-area box.
    const QImage& FormImage() const { return formImage_; }
    // The hidden application window's view of this window (the program's taskbar entry).
    controls::AppWindow* AppWindowEntry() const { return appWindow_; }

private:
    // Controls.
    QLabel* lblTitleBarText = nullptr;
    ui::ClickLabel* lblTitleBarDrag = nullptr;
    ctlPushButton* pbuHelp = nullptr;
    ctlPushButton* pbuMinimize = nullptr;
    ctlPushButton* pbuClose = nullptr;
    PageTabStrip* SSPage = nullptr;
    ui::PictureBox* picCanvas = nullptr;
    QLabel* lblLocked = nullptr;
    QWidget* lblFormLiner = nullptr;

public:
    // Title-bar handlers.
    void lblTitleBarDrag_MouseDown(int button);
    void pbuClose_Click();
    void pbuHelp_Click();
    void pbuMinimize_Click();

    // Tab strip handlers (x and y in twips).
    void SSPage_MouseDown(int button, int shift, float x, float y);
    void SSPage_MouseMove(int button, int shift, float x, float y);
    void SSPage_MouseUp(int button, int shift, float x, float y);

    // ---- Popup menus and property reports ----
    // The four menus of the page window and the style they share, built by the load.
    std::unique_ptr<clsPopupStyle> objPopupStyle;
    std::unique_ptr<clsPopupMenu> objCanvasPopup, objTabStripPopup, objCaptionPopup, objPicturePopup;
    // Open the menus at the last right-button mouse-down: on the bare canvas, on a tab of the
    // strip, on a caption's or a picture's clicker.
    void CanvasRightClick();
    void TabStripRightClick();
    void CaptionRightClick();
    void PictureRightClick();
    // The menus' choices, by the chosen item's text.
    void objCanvasPopup_ItemClick(const QString& ItemText);
    void objTabStripPopup_ItemClick(const QString& ItemText);
    void objCaptionPopup_ItemClick(const QString& ItemText);
    void objPicturePopup_ItemClick(const QString& ItemText);
    // Where the last mouse-downs were: on the bare canvas, and on a clicker with its index
    // (canvas pixels). The element menus act on the element of lngHitClickerIndex.
    int32_t lngCanvasXPix = 0;
    int32_t lngCanvasYPix = 0;
    int32_t lngClickerXPix = 0;
    int32_t lngClickerYPix = 0;
    int32_t lngHitClickerIndex = 0;
    // Where the menus find the commands they reach: this window unless a double is installed.
    core::Seat<PopupCommands> PopupCommandSeat{*this};

    // ---- The mouse on the page: clickers, selection, element drag and drop, the sizer ----
    // The selection commands of the keyboard and the tool panels' selection buttons.
    void PageUnSelectAll();
    void PageSelectPictures();
    void PageSelectCaptions();
    void PageSelectAll();
    // Applies the selection colour and the pulse setting to the outlines and the sizer.
    void SetSelectOption();
    // Moves the selected elements of the page shown to the page at the ordinal (clamped to the
    // album), within the target's picture limit; neither repaints nor updates the panels.
    void MoveSelectedToPage(int32_t lngTargetPageOrdinal);
    // Adds the dropped picture files at the canvas point (pixels).
    void DragDropAddPictures(const QStringList& files, int32_t x, int32_t y);

    // The sizer's host members and the sizer on the canvas.
    SelectorShape* NextShape();
    void RemoveSizer();
    void SetSizerToImage(int32_t lngClickerIndex);
    clsTYSizer* objImageSizer() const { return imageSizer_.get(); }
    int32_t SizerIndex() const { return SizerClickerIndex; }

    // The left click on the bare canvas (the right clicks open the menus above).
    void CanvasLeftClick();

    // Handlers of the clickers, the canvas, the pulse timer and the drops (x and y: pixels
    // relative to the control; tab strip: twips).
    void lblClicker_MouseDown(int32_t index, int button, int shift, float x, float y);
    void lblClicker_Click(int32_t index);
    void picCanvas_MouseDown(int button, int shift, float x, float y);
    void picCanvas_Click();
    void picCanvas_MouseMove();
    void TimerColorCycle_Timer();
    void picCanvas_DragDrop(int32_t sourceIndex, float x, float y);
    void lblClicker_DragDrop(int32_t index, int32_t sourceIndex, float x, float y);
    void SSPage_DragDrop(int32_t sourceIndex, float x, float y);
    void picCanvas_OLEDragDrop(const QStringList& files, float x, float y);
    void lblClicker_OLEDragDrop(int32_t index, const QStringList& files, float x, float y);
    void objImageSizer_ReSizeDone(int32_t lngNewLeft, int32_t lngNewTop, int32_t lngNewWidth,
                                  int32_t lngNewHeight);

    // The last mouse-down on a clicker and on the bare canvas, the last element drop, the pulse.
    int32_t ClickerButton() const { return lngClickerButton; }
    int32_t HitClickerIndex() const { return lngHitClickerIndex; }
    QPoint ClickerPix() const { return QPoint(lngClickerXPix, lngClickerYPix); }
    QPoint DropPix() const { return QPoint(lngDropXPix, lngDropYPix); }
    int32_t CanvasButton() const { return lngCanvasButton; }
    QPoint CanvasPix() const { return QPoint(lngCanvasXPix, lngCanvasYPix); }
    int32_t PulseLevel() const { return pulseLevel_; }
    // The clicker held by a left press, 0 when none.
    int32_t DraggedClicker() const { return dragIndex_; }

private:
    ui::Timer* TimerColorCycle = nullptr;
    ui::Timer* TimerSizer = nullptr;
    ui::ClickLabel* lblDragSurface = nullptr;
    ui::ClickLabel* lblGrabTop = nullptr;
    ui::ClickLabel* lblGrabBottom = nullptr;
    ui::ClickLabel* lblGrabLeft = nullptr;
    ui::ClickLabel* lblGrabRight = nullptr;
    ui::ClickLabel* lblGrabTopLeft = nullptr;
    ui::ClickLabel* lblGrabTopRight = nullptr;
    ui::ClickLabel* lblGrabBottomLeft = nullptr;
    ui::ClickLabel* lblGrabBottomRight = nullptr;
    DropLine* LineDrop = nullptr;

public:
    // ---- end of the mouse on the page ----

    // ---- Page commands, adding pictures and captions, keyboard (frmMainCommands.cpp,
    // frmMainAdding.cpp) ----
    // Deletes the page shown after the user confirms; refuses to delete an album's only page.
    void DeleteCurrentPage() override;
    // Deletes every page without elements (all but page 1 when every page is blank), no question.
    void DeleteBlankPages() override;
    // Inserts lngHowMany new blank pages at lngStartOrdinal, one after another.
    void AddNewPages(int32_t lngStartOrdinal, int32_t lngHowMany) override;
    // Deletes the selected elements of the page shown (asks first for two or more when the
    // settings say so).
    void DeleteAllSelected();
    // Restacks the page shown so that its captions lie above everything else; no repaint.
    void CaptionsToTop() override;
    // The click on the locked-page overlay: offers to unlock the page.
    void lblLocked_Click();
    // The open-file dialog for pictures, adding each file chosen at the canvas point.
    void CommonDialogAddPictures(int32_t lngXPix, int32_t lngYPix) override;
    // Adds the local files of a drop (other entries are ignored) at the canvas point.
    void DragDropAddPictures(const QMimeData* data, int32_t x, int32_t y);
    // The open-file dialog for another picture behind the clip whose clicker was pressed last.
    void CommonDialogChangeImage() override;
    void ChangePicture(const QString& strPath);
    // New captions with their top-left corner at a canvas point; neither repaints nor selects.
    void AddCaption(const QString& strText, int32_t lngLeft, int32_t lngTop) override;
    void Add5Captions(int32_t lngStartX, int32_t lngStartY) override;
    int32_t MaxPicturesPerPage() const { return lngMaxPicturesPerPage; }
    // The two key handlers that see every key before the window's controls (the tool window
    // routes its keys to the same actions).
    void Form_KeyDown(int32_t KeyCode, int32_t Shift);
    void Form_KeyPress(int32_t KeyAscii);

private:
    bool CheckPictureLimit();
    bool CheckPicturePath(const QString& strPath);
    void AddPicturesToPage(const std::vector<QString>& paths, int32_t lngCount, int32_t lngXPix,
                           int32_t lngYPix);
    bool AddPictureToPage(const QString& strPath, float sngLeft, float sngTop);
    // Shows the main window again and gives it the activation (the end of a long command).
    void ActivateAfterOperation();
    // The locked-page overlay's click and the key preview, set up by the load.
    void InstallPageCommands();
    // ---- end of page commands ----

protected:
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void InstallServices();
    // What the document objects use of the canvas and the clicker pool (installed at the load).
    class DocumentLinks;
    std::unique_ptr<DocumentLinks> documentLinks_;
    void SetWindowPolygon();
    // Tells the user that things cannot be moved to the page they are on.
    void ShowSamePageMessage();
    void SetScreenPage(int32_t lngPageOrdinal);
    void LeaveCurrentPage();
    void LayOutWindow();
    void LoadPageImages();
    // The steps of a page shown that a load with FirstPage::Later leaves for FinishFirstPage: its
    // pictures taken and its clickers given; nothing when they are done.
    void CompletePage();
    // Starts reading the photos of the album's page of this ordinal for the canvas that page will
    // be shown on, so that they decode while the steps before LoadPageImages run; what was not
    // taken is dropped when the returned object ends.
    [[nodiscard]] jpeg_prefetch::Held ReadPageAhead(int32_t lngPageOrdinal);
    void DrawPageBackground();
    void DrawPrintAreaBox();
    void RenderLoop();
    void RenderOnce();
    void RefreshCanvas();
    // A pass that drew a page, told to the drawing observer.
    void ReportPaintPass();
    // The first paint of the canvas on screen after a pass, told to the same.
    void ReportCanvasShown();
    void SizeTabStrip();
    void SetTabCountForWidth();
    void TabStripLeftClick();
    int32_t TabIndexAt(float xTwips) const;
    void FreeAllClickers();
    // The progress message of a step: the saved message, a line break and the step's text.
    void ShowStep(const QString& saved, const QString& text);

    // ---- Popup menus and property reports ----
    void SetPopups();
    // The screen point of a menu opened for a canvas point.
    QPoint CanvasMenuPoint(int32_t xPix, int32_t yPix) const;
    // The element the last right-button mouse-down on a clicker hit.
    clsPageElement& RightClickedElement() const;
    // The caption and picture menus' shared choices; false when the text is none of them.
    bool ElementItemClick(const QString& ItemText, bool& repaint);
    void DuplicatePageElement();
    void DeleteRightClickedElement();
    // Empties the picture panel (which also takes the sizer away) and the caption panel: done
    // before elements are deleted, so that no panel is left bound to a deleted clip or caption.
    void ClearPanels();
    void PageProperties(int32_t lngPageOrdinal);
    void CaptionProperties();
    void PictureProperties();
    QString strAddPageBeforeItem, strAddPageAfterItem, strDeletePageItem;
    QString strCaptionBackgroundItem, strPictureBackgroundItem;

    clsPage* objCurrentPage = nullptr;
    const clsWindowSize* objCurrentSize = nullptr;
    std::unique_ptr<clsWindowSize> objSmallPortrait, objSmallLandscape, objBigPortrait, objBigLandscape;

    bool blnFormLoading = true;
    FirstPage firstPage_ = FirstPage::AtLoad;
    // The page shown still waits for its pictures and clickers; pageAhead_ keeps the pictures
    // decoding until it takes them.
    bool pageIncomplete_ = false;
    std::optional<jpeg_prefetch::Held> pageAhead_;
    bool blnRenderInProgress = false;
    bool blnRenderRequested = false;
    int32_t lngScreenFontRecalc = 1;
    int32_t lngClickerCount = 0;
    std::vector<bool> blnClickerInUse;  // 1-based; slot 0 unused
    int32_t SizerClickerIndex = -1;
    int32_t lngPageTabCount = 0;
    int32_t lngMaxPicturesPerPage = 32;
    int32_t lngFirstTabPage = 1;
    int32_t lngToolTipTab = -1;
    int32_t lngTabButton = 0;
    int32_t lngTabIndex = 0;
    float sngTabX = 0;
    float sngTabY = 0;
    QPolygon ptRegion;

    std::vector<ClickerLabel*> clickerLabels_;    // 1-based; slot 0 the hidden template
    std::vector<SelectorShape*> selectorShapes_;  // 1-based; slot 0 the hidden template
    QImage formImage_;
    ui::WindowDragger* dragger_ = nullptr;
    controls::AppWindow* appWindow_ = nullptr;
    QElapsedTimer canvasShownInPass_;  // since the canvas was last put on screen within a pass
    int64_t canvasFrameMs_ = 16;
    bool gatherCanvasRefreshes_ = false;  // this pass's pictures are all in memory
    bool canvasShownDue_ = false;
    QPoint canvasPrintPos_;  // where the next line printed on the canvas goes
    int32_t helpContextID_ = 1;

    // ---- The mouse on the page (frmMainSelection.cpp, frmMainDrag.cpp, frmMainSizer.cpp) ----
    void BuildMouseControls();
    // The page's binding of the picture and caption panels, through the main window's hooks.
    void InstallPanelServices();
    void WireClicker(int32_t index, ClickerLabel* label);
    void BuildSizer();
    void PlaceSizer();
    void PlaceSizerAfterRepaint();
    void DropPageElement();
    bool IsShiftDown() const;
    bool IsCtrlDown() const;
    // The ends of a clicker's drag: the pointer followed, the release dropped where it is.
    void ClickerDragMove(QPointF globalPos);
    void ClickerDragEnd(QPointF globalPos);
    // Sets the width of the framed picture where no picture panel takes the sizer's width.
    void SetFramedPictureWidth(double twips);
    int32_t intClickerShift = 0;
    int32_t lngClickerButton = 0;
    int32_t lngDropXPix = 0, lngDropYPix = 0;
    int32_t lngCanvasButton = 0;
    int32_t pulseLevel_ = 0;
    bool pulseFalling_ = false;
    int32_t UtilityShapeCount = 0;
    std::vector<SelectorShape*> shpUtility;  // slot 0 the hidden template
    std::unique_ptr<clsTYSizer> imageSizer_;
    std::unique_ptr<SizerHost> sizerHost_;
    int32_t dragIndex_ = 0;
    QPointF dragPressGlobal_;
    DragOutline* dragOutline_ = nullptr;
    QObject* canvasMouse_ = nullptr;
    // ---- end of the mouse on the page ----
};

}  // namespace mainwin
