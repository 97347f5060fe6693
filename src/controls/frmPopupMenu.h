#pragma once
// The window of one skinned popup menu: a borderless window without a taskbar entry whose
// persistent image shows the menu's composed frame, one text label per item over it, and the
// focus-check timer that hides the menu when another window comes to the foreground. Made and
// owned by its clsPopupMenu; hidden between showings, never unloaded while the menu lives.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"

class QWindow;
class clsPopupMenu;
namespace ui {
class Timer;
}

namespace controls {

// The label of one menu item: its text drawn from its top-left corner in its own rectangle (the
// text is never wrapped, and what does not fit is cut), over a transparent or an opaque
// background. It reports the mouse moving over it and a left click.
class PopupItemLabel : public ui::ClickLabel {
public:
    explicit PopupItemLabel(QWidget* parent);
    QString Caption() const { return caption_; }
    void LetCaption(const QString& text);
    QColor ForeColor() const { return foreColor_; }
    void LetForeColor(const QColor& color);
    QColor BackColor() const { return backColor_; }
    void LetBackColor(const QColor& color);
    // True: the label fills its rectangle with its back colour before the text.
    bool Opaque() const { return opaque_; }
    void LetOpaque(bool opaque);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString caption_;
    QColor foreColor_{Qt::black};
    QColor backColor_{Qt::white};
    bool opaque_ = false;
};

}  // namespace controls

class frmPopupMenu : public ui::PictureBox {
public:
    frmPopupMenu();
    ~frmPopupMenu() override;

    void SetMenuObject(clsPopupMenu* objPassedMenu) { menu_ = objPassedMenu; }
    // Loads the label of item lngIndex (hidden, in the window's font).
    void CreateItem(int32_t lngIndex);
    // Label i; 0 is the hidden template. Null past the loaded ones.
    controls::PopupItemLabel* lblMenuItem(int32_t index) const;
    ui::Timer& TimerChkFocus() { return *timerChkFocus_; }

    // The window's picture: what clearing the drawing brings back. Without one the drawing
    // clears to the back colour.
    void SetFormPicture(const QImage& picture) { picture_ = picture; }
    const QImage& FormPicture() const { return picture_; }
    // Returns the drawing to the window's picture (or its back colour).
    void ClearDrawing();

    // How many times the window's drawing was cleared (each highlight redraw clears it once).
    int32_t RedrawCount() const { return redraws_; }

protected:
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    clsPopupMenu* menu_ = nullptr;
    std::vector<controls::PopupItemLabel*> labels_;
    ui::Timer* timerChkFocus_ = nullptr;
    QImage picture_;
    int32_t redraws_ = 0;
};
