#pragma once
// The frame every panel of the tool window shares: a surface of the whole window's size with a
// persistent image (painted buttons draw their faces into it through Get_hDC and show them
// through RefreshMe), the body picture painted at y 54, the title bar at top 39 by which the user
// drags the whole tool window, and the hand-off of the keyboard focus from some of its windowed
// controls to that title bar. The members the tool window calls on every panel are virtual here;
// a panel that has no use for one ignores it.
//
// A panel is a child of the tool window, made with it and built once by PseudoFormLoad; it lives
// as long as the tool window.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/PictureBox.h"
#include "src/controls/SkinnedPushButton.h"
#include "src/core/Traced.h"

class QLabel;
class clsPushButton;
class ctlTYImage;
namespace controls {
class frmBigNumIn;
}
namespace ui {
class ClickLabel;
}
class QFont;
class clsImageClip;

namespace tools {

// Moves a top-level window while a mouse button (any button) is held on a handle: first through
// the window system's move, and where that is not available by following the pointer until the
// button is released. Owned by the handle it watches.
class TitleBarDrag : public QObject {
public:
    TitleBarDrag(QWidget* handle, QWidget* window);
    bool Dragging() const { return dragging_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    bool dragging_ = false;
    QPoint grabOffset_;  // pointer position minus window position at the press
};

class ToolPanel : public ui::PictureBox, public controls::ButtonHost {
public:
    // instanceName is the name the rest of the program knows the panel by ("psfrmAlbumTool"):
    // the object part of its trace names.
    ToolPanel(QWidget* parent, QString instanceName, QColor backColor);

    gdi::HDC Get_hDC() override { return hDC(); }
    // Shows what was drawn, unless the panel holds its refreshes back for a bulk redraw.
    void RefreshMe() override;

    // Builds the panel once.
    virtual void PseudoFormLoad() = 0;
    // Members of the unit-dependent and picture panels; the other panels ignore them.
    virtual void SetupUnits() {}
    virtual void NotifySizeChange() {}
    virtual void RenderImage() {}
    virtual void PseudoFormUnLoad() {}
    // The caption panel's move of every caption to the top of the page (Ctrl+T).
    virtual void ToTop() {}
    // The picture panel's size syncs: every selected picture as tall as the tallest, as wide as
    // the widest, as short as the shortest or as narrow as the narrowest of them.
    virtual void SynTallest() {}
    virtual void SynWidest() {}
    virtual void SynShortest() {}
    virtual void SynThinnest() {}
    // The picture and effects panels: bind to a picture clip of the current page (force: bind
    // anew even when the clip is the one bound), or to none.
    virtual void SetImageClip(clsImageClip* /*anImageClip*/, bool /*blnForceRender*/) {}
    virtual void ClearImageClip() {}

    const QString& InstanceName() const { return instanceName_; }

protected:
    ctlTYImage* tyiTitleBar = nullptr;

    virtual bool RefreshSuspended() const { return false; }

    // Makes the persistent image the panel's size in its back colour, paints the body picture at
    // (0, 54) and refreshes.
    void PaintBody(const QString& bodyFile);
    // Sets up the title bar at top 39, left 0 with the picture and tooltip, in front.
    void SetUpTitleBar(const QString& titleFile, const QString& toolTip);
    void FocusTitleBar();
    // From now on, the control's gaining the focus (by a click or the tab key) moves it to the
    // title bar; the control's click still happens.
    void HandFocusToTitleBar(QWidget* control);
    // Runs the colour editor from the colour given; true, with the colour chosen in it, on OK.
    static bool EditColor(int16_t& red, int16_t& green, int16_t& blue);
    // Asks for a length in the display unit with the decimal-number dialog's entry, showing the
    // current length and the largest one; the answer in twips held to 0 .. maxTwips, or nothing
    // when the user cancelled.
    static std::optional<double> AskLength(bool (controls::frmBigNumIn::*entry)(double, double),
                                           double currentTwips, double maxTwips, double twipsPerUnit);
    // Makes a painted button of the class (plain, radio or two-state) on this panel: bound to
    // its catcher, its faces loaded at its place, its Click given to the handler.
    template <class Button>
    void MakePainted(std::shared_ptr<Button>& button, ui::ClickLabel* catcher, int32_t left, int32_t top,
                     const char* face, std::function<void()> click) {
        button = std::make_shared<Button>();
        button->SetControls(catcher, this);
        button->ButtonSetup(top, left, QLatin1String(face), QStringLiteral("png"));
        button->Click = std::move(click);
    }
    // A prompt label in the panel's black text, Arial 9 unless said otherwise, showing the text as
    // it stands, sized to it and placed at left, top.
    static QLabel* NewPrompt(QWidget* parent, const QString& text, int left, int top);
    static QLabel* NewPrompt(QWidget* parent, const QString& text, int left, int top, const QFont& font);
    // A painted button's click catcher with its tooltip (none when null).
    static ui::ClickLabel* NewCatcher(QWidget* parent, const char* toolTip = nullptr);
    // The trace name of a member: the instance name, a point and the member's name.
    QString TraceName(const char* member) const;
    // A painted button on this panel bound to the catcher, set up at top, left with the face root
    // (extension "png"); its Click calls click.
    std::shared_ptr<clsPushButton> NewPaintedButton(ui::ClickLabel* catcher, int32_t top, int32_t left,
                                                    const QString& faceRoot, std::function<void()> click);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString instanceName_;
    QList<QObject*> handOff_;  // the controls that hand their focus to the title bar
};

}  // namespace tools
