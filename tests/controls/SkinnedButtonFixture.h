#pragma once
// Skinned-button tests: face pictures drawn in known colours, a painting host with a persistent
// image that notes the colour at a watched point each time it is asked to refresh, and helpers
// that drive the mouse through the host's window (so a press grabs the mouse as on a screen).

#include "ControlsFixture.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/SkinnedPushButton.h"
#include "src/controls/frmImage.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWindow>
#include <vector>

namespace buttons {

inline const QColor kPanel(10, 20, 30);
inline const QColor kReady(0, 200, 0);
inline const QColor kDepressed(200, 0, 0);
inline const QColor kGrey(128, 128, 128);

inline QString GraphicsFolder() { return ui::ProgramFolder() + QStringLiteral("/ProgramGraphics"); }

// Writes root + Ready/Depressed/Grey + ".png", each one colour, all w x h unless told otherwise.
inline void WriteFaces(const QString& root, int w, int h, QColor ready = kReady, QColor depressed = kDepressed,
                       QColor grey = kGrey, QSize otherSize = {}) {
    QDir().mkpath(GraphicsFolder());
    const std::pair<const char*, QColor> faces[] = {{"Ready", ready}, {"Depressed", depressed}, {"Grey", grey}};
    bool first = true;
    for (const auto& [name, color] : faces) {
        const QSize size = (!first && otherSize.isValid()) ? otherSize : QSize(w, h);
        QImage face(size, QImage::Format_RGB32);
        face.fill(color);
        face.save(GraphicsFolder() + QLatin1Char('/') + root + QLatin1String(name) + QStringLiteral(".png"), "PNG");
        first = false;
    }
}

// A tool panel: a picture box that is its own painting host, shown as a window of its own.
class TestPanel : public ui::PictureBox, public controls::ButtonHost {
public:
    explicit TestPanel(QSize size = {200, 120}) : ui::PictureBox(nullptr, kPanel) {
        QImage surface(size, QImage::Format_RGB32);
        surface.fill(kPanel);
        SetPicture(surface);
    }
    gdi::HDC Get_hDC() override { return hDC(); }
    void RefreshMe() override {
        ++refreshes;
        if (watch.x() >= 0) seen.push_back(QColor(Image().pixel(watch)));
        Refresh();
    }
    QColor At(int x, int y) const { return QColor(Image().pixel(x, y)); }

    int refreshes = 0;
    QPoint watch{-1, -1};
    std::vector<QColor> seen;  // the colour at watch at each refresh
};

// The hidden application window's deferred press: lets its ticks run.
inline void RunTicks(int ms = 40) { QTest::qWait(ms); }

inline void ShowWindow(QWidget& w) {
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// Mouse through the window at a point of the widget `at`.
inline void Press(QWidget& window, QWidget* at, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(window.windowHandle(), b, {}, at->mapTo(&window, at->rect().center()));
}
inline void Release(QWidget& window, QWidget* at, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseRelease(window.windowHandle(), b, {}, at->mapTo(&window, at->rect().center()));
}

}  // namespace buttons

class SkinnedButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        controls::UnloadImageWindow();
    }
    void TearDown() override {
        controls::UnloadImageWindow();
        ControlsTest::TearDown();
    }
};
