/*
 * Draws one row of equally wide tabs and reports the mouse over them to the host. The tabs, the
 * selection and the sizes are stored state: the setters that affect the drawing change it and
 * queue a repaint, and paintEvent works out the positions afresh. A left press on a tab changes
 * the selection first; then the host's handler, if set, gets the button, the shift state and the
 * position in twips. Tab indexes start at 0, and one outside the row is ignored by the setters and
 * answered with an empty value by the getters.
 */
#include "src/mainwin/PageTabStrip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "platform/ui/ClickLabel.h"

namespace mainwin {

namespace {

constexpr int kPictureSize = 12;

// A 12 x 12 picture, black on white: a triangle pointing left or right, with a bar at the far
// side when asked.
QImage ArrowPicture(bool pointsLeft, bool bar) {
    QImage image(kPictureSize, kPictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // A plain left arrow runs from its tip at x 2 to its base at 9; with a bar it narrows to 3 to
    // 8, which frees columns 1 and 2 for the bar. The right-pointing pictures mirror this, x
    // becoming 11 − x.
    const int tip = pointsLeft ? (bar ? 3 : 2) : (bar ? 8 : 9);
    const int base = pointsLeft ? (bar ? 8 : 9) : (bar ? 3 : 2);
    p.drawPolygon(QPolygon({QPoint(tip, 6), QPoint(base, 1), QPoint(base, 11)}));
    if (bar) p.drawRect(pointsLeft ? 1 : 9, 1, 2, 10);
    return image;
}

// The buttons held during a move, as a mouse-move event reports them (1 left, 2 right, 4 middle).
int HeldButtons(Qt::MouseButtons buttons) {
    int value = 0;
    // Several buttons can be held at once, so their values are combined: left and right together
    // give 3.
    for (const Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (buttons & b) value |= ui::ButtonValue(b);
    return value;
}

}  // namespace

PageTabStrip::PageTabStrip(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends moves only while a button is held, and the host would not hear of
    // plain hovering.
    setMouseTracking(true);
    tabs_.resize(4);
    tabs_[0].picture = FirstPicture();
    tabs_[1].picture = PreviousPicture();
    tabs_[2].picture = NextPicture();
    tabs_[3].picture = LastPicture();
}

QImage PageTabStrip::FirstPicture() { return ArrowPicture(true, true); }
QImage PageTabStrip::PreviousPicture() { return ArrowPicture(true, false); }
QImage PageTabStrip::NextPicture() { return ArrowPicture(false, false); }
QImage PageTabStrip::LastPicture() { return ArrowPicture(false, true); }

void PageTabStrip::LetTabs(int32_t count) {
    if (count < 1) count = 1;
    tabs_.resize(size_t(count));
    // Going from 8 tabs to 5 with tab 7 selected moves the selection to tab 4; the minimum of one
    // tab above keeps this from becoming −1.
    if (selected_ >= count) selected_ = count - 1;
    update();
}

void PageTabStrip::LetTab(int32_t index) {
    if (!Valid(index)) return;
    selected_ = index;
    update();
}

QString PageTabStrip::TabCaption(int32_t index) const {
    return Valid(index) ? tabs_[size_t(index)].caption : QString();
}

void PageTabStrip::LetTabCaption(int32_t index, const QString& caption) {
    if (!Valid(index)) return;
    tabs_[size_t(index)].caption = caption;
    update();
}

QImage PageTabStrip::TabPicture(int32_t index) const {
    return Valid(index) ? tabs_[size_t(index)].picture : QImage();
}

void PageTabStrip::SetTabPicture(int32_t index, const QImage& picture) {
    if (!Valid(index)) return;
    tabs_[size_t(index)].picture = picture;
    update();
}

void PageTabStrip::SetTabSize(int32_t widthPix, int32_t heightPix) {
    tabWidth_ = widthPix;
    tabHeight_ = heightPix;
    update();
}

void PageTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QColor face = palette().color(QPalette::Button);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int bodyTop = tabHeight_;
    // The body line under the tabs, broken under the selected tab.
    p.setPen(light);
    // Drawn before the tabs, because the selected tab's fill has to paint over its part of this
    // line.
    p.drawLine(0, bodyTop, width() - 1, bodyTop);
    for (int32_t i = 0; i < Tabs(); ++i) {
        const bool selected = i == selected_;
        const int x = i * tabWidth_;
        // At the default 25 x 20 pixels, tab 2 starts at x 50 and is 24 wide, leaving one free
        // column before tab 3. A selected tab is 20 high from y 0, the others 18 high from y 2.
        const QRect r(x, selected ? 0 : 2, tabWidth_ - 1, tabHeight_ - (selected ? 0 : 2));
        p.fillRect(r.adjusted(1, 1, 0, selected ? 1 : 0),
                   selected ? palette().color(QPalette::Window) : face);
        p.setPen(light);
        // The edge lines leave out the two top corner pixels, which makes the tab look slightly
        // rounded.
        p.drawLine(r.left(), r.bottom(), r.left(), r.top() + 1);
        p.drawLine(r.left() + 1, r.top(), r.right() - 1, r.top());
        p.setPen(dark);
        p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
        const TabData& tab = tabs_[size_t(i)];
        // A picture takes precedence: a tab that has both shows no caption.
        if (!tab.picture.isNull()) {
            p.drawImage(QPoint(x + (tabWidth_ - tab.picture.width()) / 2,
                               r.top() + (r.height() - tab.picture.height()) / 2),
                        tab.picture);
        } else if (!tab.caption.isEmpty()) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, tab.caption);
        }
    }
}

void PageTabStrip::mousePressEvent(QMouseEvent* e) {
    // The divisor is held at 1 or more against a tab width of 0. With 25-pixel tabs, x 60 falls on
    // tab 2.
    const int index = int(e->position().x()) / std::max(1, int(tabWidth_));
    // The strip selects the tab pressed itself, as a tab control does.
    if (e->button() == Qt::LeftButton && Valid(index) && e->position().y() < tabHeight_) LetTab(index);
    // Reached for any button and any place on the strip, so the host also hears of presses that
    // selected nothing. At 15 twips per pixel, x 40 is reported as 600.
    if (MouseDown)
        MouseDown(ui::ButtonValue(e->button()), ui::ShiftState(e->modifiers()),
                  float(e->position().x() * twipsX_), float(e->position().y() * twipsY_));
}

void PageTabStrip::mouseMoveEvent(QMouseEvent* e) {
    // A move carries the whole set of held buttons, 0 while hovering; a press or release carries
    // the one button that changed.
    if (MouseMove)
        MouseMove(HeldButtons(e->buttons()), ui::ShiftState(e->modifiers()),
                  float(e->position().x() * twipsX_), float(e->position().y() * twipsY_));
}

void PageTabStrip::mouseReleaseEvent(QMouseEvent* e) {
    if (MouseUp)
        MouseUp(ui::ButtonValue(e->button()), ui::ShiftState(e->modifiers()),
                float(e->position().x() * twipsX_), float(e->position().y() * twipsY_));
}

}  // namespace mainwin
