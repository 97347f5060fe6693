// Borderless windows: flags, shapes, centring and moving by hand (the system move needs a
// window manager, which a borderless window may not have).

#include "platform/ui/BorderlessWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>

namespace ui {

// Free functions set a widget's flags, mask and position, while WindowDragger filters a handle's
// mouse events to move the window: a left press stores the grab offset, moves apply it, the
// release ends the drag. Qt hides a visible widget when its flags change, so MakeBorderless has to
// precede show().
void MakeBorderless(QWidget* window, bool taskbarEntry) {
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (!taskbarEntry) flags |= Qt::Tool;
    window->setWindowFlags(flags);
}

void SetWindowShape(QWidget* window, const QPolygon& shape) { window->setMask(QRegion(shape)); }

QRegion WindowShape(const QWidget* window) { return window->mask(); }

void CenterOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = window->frameGeometry().size();
    // Adding left and top keeps the result on its own screen: 400 wide in an area from 1920, 1920
    // wide, gives x = 2680.
    window->move(area.left() + (area.width() - size.width()) / 2,
                 area.top() + (area.height() - size.height()) / 2);
}

// The handle is the QObject parent, so the filter dies with it.
WindowDragger::WindowDragger(QWidget* handle, QWidget* window) : QObject(handle), window_(window) {
    handle->installEventFilter(this);
}

bool WindowDragger::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) break;
            dragging_ = true;
            // Global coordinates, since the handle may move with the window: press at (510, 320),
            // window at (500, 300), offset (10, 20).
            grabOffset_ = e->globalPosition().toPoint() - window_->pos();
            return false;  // the handle still sees its press
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            // Checking the held button too stops a drag whose release never arrived here.
            if (dragging_ && (e->buttons() & Qt::LeftButton))
                window_->move(e->globalPosition().toPoint() - grabOffset_);
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) dragging_ = false;
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ui
