#pragma once
// The album program's page window: a borderless window with a painted title bar (album name,
// Help, Minimize and Close), the page tab strip under it and the page canvas that shows the
// printable area of the current page of the current album. It owns the current page's place in
// the album, the four window geometries, the repaint loop and the pool of clickers that it lends
// to the elements of the page shown. One instance, made and loaded by the start-up (LoadMainWindow
// in MainWindow.h) and destroyed by the shut-down.

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/mainwin/clsWindowSize.h"

class QLabel;
class QMimeData;
class clsPage;
class ctlPushButton;
namespace ui {
class ClickLabel;
class PictureBox;
class WindowDragger;
}  // namespace ui
namespace controls {
class AppWindow;
}

namespace mainwin {

class PageTabStrip;
class ClickerLabel;
class SelectorShape;

class frmMain : public QWidget {
public:
    frmMain();
    ~frmMain() override;

    // The load: builds the window's controls and geometries and opens the album used last
    // (from the settings) on its default page. The window stays hidden.
    void Form_Load();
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
    // Repaint passes run since the window was made.
    int32_t RenderPassCount() const { return renderPasses_; }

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

    // Title-bar handlers.
    void lblTitleBarDrag_MouseDown(int button);
    void pbuClose_Click();
    void pbuHelp_Click();
    void pbuMinimize_Click();

    // Tab strip handlers (x and y in twips).
    void SSPage_MouseDown(int button, int shift, float x, float y);
    void SSPage_MouseMove(int button, int shift, float x, float y);
    void SSPage_MouseUp(int button, int shift, float x, float y);

    // ---- Page commands, adding pictures and captions, keyboard (frmMainCommands.cpp,
    // frmMainAdding.cpp) ----
    // Deletes the page shown after the user confirms; refuses to delete an album's only page.
    void DeleteCurrentPage();
    // Deletes every page without elements (all but page 1 when every page is blank), no question.
    void DeleteBlankPages();
    // Inserts lngHowMany new blank pages at lngStartOrdinal, one after another.
    void AddNewPages(int32_t lngStartOrdinal, int32_t lngHowMany);
    // Deletes the selected elements of the page shown (asks first for two or more when the
    // settings say so).
    void DeleteAllSelected();
    // Restacks the page shown so that its captions lie above everything else; no repaint.
    void CaptionsToTop();
    // The click on the locked-page overlay: offers to unlock the page.
    void lblLocked_Click();
    // The open-file dialog for pictures, adding each file chosen at the canvas point.
    void CommonDialogAddPictures(int32_t lngXPix, int32_t lngYPix);
    // Adds the local files of a drop (other entries are ignored) at the canvas point.
    void DragDropAddPictures(const QMimeData* data, int32_t x, int32_t y);
    // The open-file dialog for another picture behind the clip whose clicker was pressed last.
    void CommonDialogChangeImage();
    void ChangePicture(const QString& strPath);
    // New captions with their top-left corner at a canvas point; neither repaints nor selects.
    void AddCaption(const QString& strText, int32_t lngLeft, int32_t lngTop);
    void Add5Captions(int32_t lngStartX, int32_t lngStartY);
    int32_t MaxPicturesPerPage() const { return lngMaxPicturesPerPage; }
    // The two key handlers that see every key before the window's controls (the tool window
    // routes its keys to the same actions).
    void Form_KeyDown(int32_t KeyCode, int32_t Shift);
    void Form_KeyPress(int32_t KeyAscii);

    // Clicker index of the last mouse-down on a clicker (the element the element menus act on).
    int32_t lngHitClickerIndex = 0;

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
    void SetWindowPolygon();
    // Tells the user that things cannot be moved to the page they are on.
    void ShowSamePageMessage();
    void SetScreenPage(int32_t lngPageOrdinal);
    void LeaveCurrentPage();
    void LayOutWindow();
    void LoadPageImages();
    void DrawPageBackground();
    void DrawPrintAreaBox();
    void RenderLoop();
    void RenderOnce();
    void ReportPaintPass();
    void SizeTabStrip();
    void SetTabCountForWidth();
    void TabStripLeftClick();
    int32_t TabIndexAt(float xTwips) const;
    void FreeAllClickers();
    // The progress message of a step: the saved message, a line break and the step's text.
    void ShowStep(const QString& saved, const QString& text);

    clsPage* objCurrentPage = nullptr;
    const clsWindowSize* objCurrentSize = nullptr;
    std::unique_ptr<clsWindowSize> objSmallPortrait, objSmallLandscape, objBigPortrait, objBigLandscape;

    bool blnFormLoading = true;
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
    int32_t renderPasses_ = 0;
    QPoint canvasPrintPos_;  // where the next line printed on the canvas goes
    int32_t helpContextID_ = 1;
};

}  // namespace mainwin
