/*
 * Builds the frame that tool panels share and runs its mouse and focus handling. PaintBody
 * composes the surface and hands it to the picture box, SetUpTitleBar lays the title bar over it
 * and attaches a TitleBarDrag to the bar's click catcher, and painted buttons then draw onto that
 * surface with the panel as their host. Two event filters do the live work: one turns presses on
 * the title bar into window moves, the other passes focus from registered controls to the title
 * bar. Both watch events without consuming them.
 */
#include "src/tools/ToolPanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

#include "platform/gdi/PixelImage.h"
#include "platform/ui/ClickLabel.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/clsColorEdit.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/ctlTYImage.h"
#include "src/controls/frmBigNumIn.h"
#include "src/controls/modUtilitiesPictures.h"

namespace tools {

// The handle is the QObject parent, so Qt deletes the filter with it. The window is held through a
// QPointer, so a window destroyed first reads as null and the filter merely passes events on.
TitleBarDrag::TitleBarDrag(QWidget* handle, QWidget* window) : QObject(handle), window_(window) {
    handle->installEventFilter(this);
}

bool TitleBarDrag::eventFilter(QObject* watched, QEvent* event) {
    if (!window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The window system moves the window where it can; it answers false where it
            // cannot (no window manager), and the window then follows the pointer by hand.
            QWindow* handle = window_->windowHandle();
            // When the system takes over the move, dragging_ is not set; otherwise the MouseMove
            // branch could move the window a second time.
            if (handle && handle->startSystemMove()) break;
            dragging_ = true;
            // With the pointer at (510, 320) and the window at (400, 300) the offset is (110, 20);
            // a pointer at (530, 330) then puts the window at (420, 310).
            grabOffset_ = e->globalPosition().toPoint() - window_->pos();
            break;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The button test keeps the window from sticking to the pointer when a release never
            // reached the handle.
            if (dragging_ && e->buttons() != Qt::NoButton)
                window_->move(e->globalPosition().toPoint() - grabOffset_);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // On a release, buttons() holds the buttons still down, so with two pressed the drag
            // lasts until the second is let go.
            if (e->buttons() == Qt::NoButton) dragging_ = false;
            break;
        }
        default:
            break;
    }
    // The handle still sees every event.
    return QObject::eventFilter(watched, event);
}

ToolPanel::ToolPanel(QWidget* parent, QString instanceName, QColor backColor)
    : ui::PictureBox(parent, backColor), instanceName_(std::move(instanceName)) {
    tyiTitleBar = new ctlTYImage(this);
    tyiTitleBar->setObjectName(QStringLiteral("tyiTitleBar"));
    // The title bar is where the focus rests when the panel hands it on.
    tyiTitleBar->setFocusPolicy(Qt::ClickFocus);
}

void ToolPanel::RefreshMe() {
    if (RefreshSuspended()) return;
    Refresh();
}

void ToolPanel::PaintBody(const QString& bodyFile) {
    // Drawn whole before the panel takes it: a picture the panel shared with this function would
    // be copied afresh by the first paint into it.
    QImage surface = gdi::NewRgb32Image(width(), height());
    // The fill gives the 54 rows above the body picture, and whatever the picture does not cover,
    // the back colour.
    surface.fill(BackColor());
    {
        QPainter p(&surface);
        p.drawImage(0, 54, controls::ProgramFace(bodyFile));
    }
    SetPicture(surface);
    Refresh();
}

void ToolPanel::SetUpTitleBar(const QString& titleFile, const QString& toolTip) {
    tyiTitleBar->setToolTip(toolTip);
    tyiTitleBar->CtlSetup(39, 0, titleFile);
    tyiTitleBar->raise();
    // The filter sits on the catcher because that is where the mouse events arrive. window() is
    // resolved here, so the panel must already be inside its tool window.
    new TitleBarDrag(tyiTitleBar->lblClickCatcher(), window());
}

void ToolPanel::FocusTitleBar() { tyiTitleBar->setFocus(Qt::OtherFocusReason); }

void ToolPanel::HandFocusToTitleBar(QWidget* control) {
    control->setFocusPolicy(Qt::StrongFocus);
    handOff_.append(control);
    control->installEventFilter(this);
}

bool ToolPanel::EditColor(int16_t& red, int16_t& green, int16_t& blue) {
    clsColorEdit& editor = modUtilities::ColorEditor();
    // The editor is obtained by reference rather than made here, so all three channels are set
    // before it runs. The caller's values change only after Edit returns true.
    editor.LetRed(red);
    editor.LetGreen(green);
    editor.LetBlue(blue);
    if (!editor.Edit()) return false;
    red = int16_t(editor.Red());
    green = int16_t(editor.Green());
    blue = int16_t(editor.Blue());
    return true;
}

// twipsPerUnit must not be zero, and maxTwips must not be negative because std::clamp needs
// ordered bounds. With 1440 twips per unit, a current 2160 and a maximum of 11520, the dialog gets
// 1.5 and 8; a typed 9 becomes 12960 and is held to 11520.
std::optional<double> ToolPanel::AskLength(bool (controls::frmBigNumIn::*entry)(double, double),
                                           double currentTwips, double maxTwips, double twipsPerUnit) {
    double typed = 0;
    {
        controls::frmBigNumIn dialog;
        if (!(dialog.*entry)(currentTwips / twipsPerUnit, maxTwips / twipsPerUnit)) return std::nullopt;
        typed = dialog.DoubleEntered();
    }
    return std::clamp(typed * twipsPerUnit, 0.0, maxTwips);
}

QLabel* ToolPanel::NewPrompt(QWidget* parent, const QString& text, int left, int top) {
    return NewPrompt(parent, text, left, top, controls::DialogFont());
}

QLabel* ToolPanel::NewPrompt(QWidget* parent, const QString& text, int left, int top, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("QLabel { color: black; background: transparent; }"));
    label->setText(text);
    // Sizing comes after the font and text, since both decide the size.
    label->adjustSize();
    label->move(left, top);
    return label;
}

ui::ClickLabel* ToolPanel::NewCatcher(QWidget* parent, const char* toolTip) {
    auto* catcher = new ui::ClickLabel(parent);
    if (toolTip) catcher->setToolTip(QLatin1String(toolTip));
    return catcher;
}

QString ToolPanel::TraceName(const char* member) const {
    return instanceName_ + QLatin1Char('.') + QLatin1String(member);
}

std::shared_ptr<clsPushButton> ToolPanel::NewPaintedButton(ui::ClickLabel* catcher, int32_t top, int32_t left,
                                                           const QString& faceRoot,
                                                           std::function<void()> click) {
    auto button = std::make_shared<clsPushButton>();
    button->SetControls(catcher, this);
    // Top comes before left here, the reverse of MakePainted's parameters; swapped arguments would
    // still compile.
    button->ButtonSetup(top, left, faceRoot, QStringLiteral("png"));
    button->Click = std::move(click);
    return button;
}

bool ToolPanel::eventFilter(QObject* watched, QEvent* event) {
    // A derived panel may install this same filter on other controls for its own purposes, so
    // membership in handOff_ decides whether focus moves on.
    if (event->type() == QEvent::FocusIn && handOff_.contains(watched)) FocusTitleBar();
    return ui::PictureBox::eventFilter(watched, event);
}

}  // namespace tools
