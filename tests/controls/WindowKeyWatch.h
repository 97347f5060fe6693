#pragma once
// Watches the keys of a window-system window, as the keyboard shortcuts of a window do: counts the
// key presses that reach it.

#include <QEvent>
#include <QObject>

class WindowKeyWatch : public QObject {
public:
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) ++keys;
        return false;
    }
};
