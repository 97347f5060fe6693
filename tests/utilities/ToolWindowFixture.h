#pragma once
// What the tool windows' tests share: a window made and loaded afresh, as the button bar does,
// and shown; a click sent through the window's own top-level window.

#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include "gtest/gtest.h"
#include "support/FindControl.h"

template <class Window>
Window& ShowToolWindow(Window*& window) {
    delete window;
    window = new Window();
    window->Form_Load();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return *window;
}

inline void ClickIn(QWidget& window, QWidget& control) {
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      control.mapTo(&window, control.rect().center()));
}

// The text of the window's output box while it shows; empty while the box is hidden.
inline QString ShownNote(QWidget& window) {
    const auto& out = testsupport::Control<QPlainTextEdit>(window, "txtOut");
    return out.isVisible() ? out.toPlainText() : QString();
}
