#pragma once
// The tool window: the second top-level window of the album program, beside the main window. A
// borderless window of 400 x 570 pixels cut to a polygon (seven rounded tabs over a body with
// chamfered corners) that hosts seven panels, one shown at a time, chosen by the tab icons, the
// keys F2 to F8 and the main window. It carries the Help, Minimize and Close title buttons and
// passes the program's keyboard shortcuts typed in it to the same actions as the main window.
//
// Loaded once by the start-up (LoadToolWindow) after the main window, and unloaded by the
// shut-down. The album, page and picture panels are built here; a panel made elsewhere is hosted
// through the factory installed in its slot's seat (PanelFactorySeat) before the window loads (a
// factory given for the picture slot replaces the window's own picture panel). A slot without a panel stays
// empty: its icon, key and tab member do nothing.

#include <QPoint>
#include <QPolygon>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "src/core/Seat.h"

class ctlPushButton;
class ctlTYImage;
namespace controls {
class WidgetAppWindow;
}

namespace tools {

class ToolPanel;
class ctlAlbumTool;
class ctlPageTool;
class ctlCaptionTool;
class ctlFXTool;
class ctlPictureTool;

// The tabs, left to right.
enum ToolTab : int { ttAlbum = 0, ttPage, ttPicture, ttCaption, ttAlign, ttFX, ttPrinting, kToolTabs };

// Makes the panel of a slot as a child of the tool window (null: the slot stays empty).
class PanelFactory {
public:
    virtual ~PanelFactory() = default;
    virtual ToolPanel* MakePanel(QWidget* toolWindow) = 0;
};
// The factory of one panel class.
template <class Panel>
class PanelFactoryOf final : public PanelFactory {
public:
    ToolPanel* MakePanel(QWidget* toolWindow) override { return new Panel(toolWindow); }
};
// The factory of a panel made elsewhere that the window hosts in the tab's slot (the album and
// page slots are the window's own); until one is installed the slot stays empty.
core::Seat<PanelFactory>& PanelFactorySeat(ToolTab tab);

// Places the tool window and the main window at their default places: the printing panel's
// member once that panel is hosted. Without one installed the tool window goes to the work
// area's top-left.
class WindowPlacer {
public:
    virtual ~WindowPlacer() = default;
    virtual void PlaceWindows() = 0;
};
core::Seat<WindowPlacer>& WindowPlacerSeat();

class frmTools : public QWidget {
public:
    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 570;

    frmTools();
    ~frmTools() override;  // Form_Unload

    void Form_Load();

    void ToAlbumTab(bool blnBringToTop);
    void ToPageTab(bool blnBringToTop);
    void ToPictureTab(bool blnBringToTop);
    void ToCaptionTab(bool blnBringToTop);
    void ToAlignTab(bool blnBringToTop);
    void ToFXTab(bool blnBringToTop);
    void ToPrintingTab(bool blnBringToTop);
    QString CurrentTab() const { return strCurrentTab; }

    // The help topic of the tab shown (0 before the first tab).
    int32_t HelpContextID() const { return helpContextID_; }
    // The 78 corners of the window's outline, as its shape was cut.
    const QPolygon& WindowPolygon() const { return polygon_; }
    // Shows the window and brings it to the front.
    void ShowMe();

    ctlAlbumTool* psfrmAlbumTool() const { return album_; }
    ctlPageTool* psfrmPageTool() const { return page_; }
    // The caption and effects panels; null while their slots hold no such panel.
    ctlCaptionTool* psfrmCaptionTool() const;
    ctlFXTool* psfrmFXTool() const;
    // The window's own picture panel; null while its slot hosts another panel.
    ctlPictureTool* psfrmPictureTool() const { return picture_; }
    // The panel of a slot; null while the slot is empty.
    ToolPanel* Panel(ToolTab tab) const { return panels_[size_t(tab)]; }

    // The tabs' names and help topics, in tab order.
    static QString TabName(ToolTab tab);
    static int32_t TabHelpContext(ToolTab tab);

private:
    std::array<ctlTYImage*, kToolTabs> tyiIcons{};
    ctlPushButton* pbuHelp = nullptr;
    ctlPushButton* pbuMinimize = nullptr;
    ctlPushButton* pbuClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void SetWindowPolygon();
    void ToTab(ToolTab tab, bool blnBringToTop);
    void HideCurrentTab();
    void ResetWindowPositions();
    // The key handlers: the program's shortcuts, as in the main window.
    void Form_KeyDown(int32_t KeyCode, int32_t Shift);
    void Form_KeyPress(int32_t KeyAscii);

    QString strCurrentTab;
    int32_t helpContextID_ = 0;
    QPolygon polygon_;
    std::array<ToolPanel*, kToolTabs> panels_{};
    ctlAlbumTool* album_ = nullptr;
    ctlPageTool* page_ = nullptr;
    ctlPictureTool* picture_ = nullptr;
    controls::WidgetAppWindow* appWindow_ = nullptr;
};

// The program's tool window: loaded once by LoadToolWindow and unloaded by the shut-down.
frmTools* ToolWindow();
// Makes and loads the tool window (its panels built, the album tab shown, the window visible),
// registers it with the hidden application window, the progress box and the dialogs' placement,
// and installs its shut-down step: typed album notes are saved, then the window unloads.
frmTools& LoadToolWindow();
void UnloadToolWindow();

}  // namespace tools
