#pragma once
// Skinned-button tests: face pictures drawn in known colours, a painting host with a persistent
// image that notes the colour at a watched point each time it is asked to refresh, and helpers
// that drive the mouse through the host's window (so a press grabs the mouse as on a screen).

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <vector>

#include "ControlsFixture.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/SkinnedPushButton.h"
#include "src/controls/frmImage.h"

namespace buttons {

inline const QColor kPanel(10, 20, 30);
inline const QColor kReady(0, 200, 0);
inline const QColor kDepressed(200, 0, 0);
inline const QColor kGrey(128, 128, 128);

inline QString GraphicsFolder() { return ui::ProgramFolder() + QStringLiteral("/ProgramGraphics"); }

// Writes root + Ready/Depressed/Grey + ".png", each one colour, all w x h unless told otherwise.
inline void WriteFaces(const QString& root, int w, int h, QColor ready = kReady,
                       QColor depressed = kDepressed, QColor grey = kGrey, QSize otherSize = {}) {
    QDir().mkpath(GraphicsFolder());
    const std::pair<const char*, QColor> faces[] = {
        {"Ready", ready}, {"Depressed", depressed}, {"Grey", grey}};
    bool first = true;
    for (const auto& [name, color] : faces) {
        const QSize size = (!first && otherSize.isValid()) ? otherSize : QSize(w, h);
        QImage face(size, QImage::Format_RGB32);
        face.fill(color);
        face.save(GraphicsFolder() + QLatin1Char('/') + root + QLatin1String(name) + QStringLiteral(".png"),
                  "PNG");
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

// The deferred-press hosts whose ticks the test steps itself. A held host's 10 ms timer never
// fires on its own: its interval is 0, so a press still enables it (Enabled() answers as it
// would) but nothing runs until RunTicks. So "not performed yet" holds however slowly QTest's
// event processing or a window's exposure runs, and "performed" holds however late a timer
// would have fired on a busy machine.
struct HeldHost {
    QPointer<ui::Timer> timer;  // the host's own timer: gone when the host is
    controls::DeferredButtonHost* host;
};
inline std::vector<HeldHost>& HeldHosts() {
    static std::vector<HeldHost> hosts;
    return hosts;
}
inline void HoldTicks(controls::DeferredButtonHost& host) {
    host.TimerPbu().LetInterval(0);
    HeldHosts().push_back({&host.TimerPbu(), &host});
}
inline void ReleaseAllTicks() {
    for (HeldHost& held : HeldHosts())
        if (held.timer) held.timer->LetInterval(10);
    HeldHosts().clear();
}

// Lets pending messages run, then lets each held host's tick run while its timer is enabled (a
// Click handler may hand over another press), as the real timers would over the next ticks.
inline void RunTicks() {
    QCoreApplication::processEvents();
    for (int round = 0; round < 20; ++round) {
        bool ticked = false;
        for (std::size_t i = 0; i < HeldHosts().size(); ++i) {
            const HeldHost held = HeldHosts()[i];
            if (!held.timer || !held.timer->Enabled()) continue;
            held.host->TimerPbu_Timer();
            ticked = true;
        }
        QCoreApplication::processEvents();
        if (!ticked) return;
    }
    ADD_FAILURE() << "a deferred-press host kept its timer enabled after 20 ticks";
}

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
        // The panels' presses wait on the hidden application window: the test steps its ticks.
        buttons::HoldTicks(controls::ImageWindow());
    }
    void TearDown() override {
        buttons::ReleaseAllTicks();
        controls::UnloadImageWindow();
        ControlsTest::TearDown();
    }
};
