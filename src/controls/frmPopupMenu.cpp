/*
 * Draws the item labels of a popup menu and turns mouse and timer events into calls on the menu
 * object, which makes the decisions. Moving over a label selects its item, clicking it runs the
 * item, and moving over the bare window clears the selection; the timer asks the menu to check the
 * focus. These handlers do nothing while no menu object is set. Labels are stored by item number
 * and created on request, and their setters only store a value and schedule a repaint.
 */
#include "src/controls/frmPopupMenu.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/Timer.h"
#include "src/controls/CaptionLabel.h"
#include "src/controls/clsPopupMenu.h"
#include "src/core/Traced.h"

namespace controls {

PopupItemLabel::PopupItemLabel(QWidget* parent) : ui::ClickLabel(parent) {
    // The hover highlight follows the mouse without a button held.
    setMouseTracking(true);
}

void PopupItemLabel::LetCaption(const QString& text) {
    caption_ = text;
    update();
}

void PopupItemLabel::LetForeColor(const QColor& color) {
    foreColor_ = color;
    update();
}

void PopupItemLabel::LetBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

void PopupItemLabel::LetOpaque(bool opaque) {
    opaque_ = opaque;
    update();
}

void PopupItemLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Without the fill, whatever the window shows beneath the label stays visible around the text.
    if (opaque_) p.fillRect(rect(), backColor_);
    p.setFont(font());
    p.setPen(foreColor_);
    // Plain text from the top-left corner, cut at the label's edges.
    p.setClipRect(rect());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption_);
}

}  // namespace controls

frmPopupMenu::frmPopupMenu() : ui::PictureBox(nullptr, Qt::white) {
    setObjectName(QStringLiteral("frmPopupMenu"));
    setWindowTitle(QStringLiteral("Menu"));
    ui::MakeBorderless(this, false);
    // Moves must arrive with no button held here too, or leaving a label for the margin would not
    // clear the highlight.
    setMouseTracking(true);
    auto* templ = new controls::PopupItemLabel(this);
    templ->setObjectName(QStringLiteral("lblMenuItem"));
    templ->setFont(controls::ArialFont(9));
    templ->hide();
    // The template takes slot 0, so item n sits at index n. It gets no mouse handlers.
    labels_.push_back(templ);
    timerChkFocus_ = new ui::Timer(this, 50, false);
    timerChkFocus_->OnTimer = [this] {
        FromQt(QStringLiteral("frmPopupMenu.TimerChkFocus_Timer"), [&] {
            if (menu_) menu_->CheckFocus();
        });
    };
}

frmPopupMenu::~frmPopupMenu() = default;

void frmPopupMenu::CreateItem(int32_t lngIndex) {
    if (lngIndex < 1) return;
    // Items may be created out of order: with only slot 0 present, creating item 3 grows the list
    // to four slots and leaves 1 and 2 null.
    if (size_t(lngIndex) >= labels_.size()) labels_.resize(size_t(lngIndex) + 1, nullptr);
    // A second call for the same item keeps the existing label with its text and colours.
    if (labels_[size_t(lngIndex)]) return;
    auto* label = new controls::PopupItemLabel(this);
    label->setObjectName(QStringLiteral("lblMenuItem"));
    label->setFont(font());
    label->hide();
    label->MouseMove = [this, lngIndex](int, int, float, float) {
        FromQt(QStringLiteral("frmPopupMenu.lblMenuItem_MouseMove"), [&] {
            if (menu_) menu_->SelectItem(lngIndex);
        });
    };
    label->Click = [this, lngIndex] {
        FromQt(QStringLiteral("frmPopupMenu.lblMenuItem_Click"), [&] {
            if (menu_) menu_->DoItemClick(lngIndex);
        });
    };
    labels_[size_t(lngIndex)] = label;
}

controls::PopupItemLabel* frmPopupMenu::lblMenuItem(int32_t index) const {
    // A slot that was skipped when the list grew also gives null, so an index within range is no
    // guarantee of a label.
    return index >= 0 && size_t(index) < labels_.size() ? labels_[size_t(index)] : nullptr;
}

void frmPopupMenu::ClearDrawing() {
    ++redraws_;
    if (!picture_.isNull())
        SetPicture(picture_);
    else
        Cls();
    Refresh();
}

void frmPopupMenu::mouseMoveEvent(QMouseEvent* e) {
    // Only where no visible label lies: margins, frame, separators and the gaps between rows.
    FromQt(QStringLiteral("frmPopupMenu.Form_MouseMove"), [&] {
        if (menu_) menu_->ClearSelect(true);
    });
    e->accept();
}
