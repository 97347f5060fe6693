#pragma once
// The start-up state of program entry plus the program pictures the window base loads, drawn by
// the test in known colours: the fatal-error window's background and the faces of its button.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWindow>

#include "core/StartupFixture.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"

namespace fixture {

inline const QColor kDialogColor(40, 90, 160);
inline const QColor kReadyColor(0, 200, 0);
inline const QColor kDepressedColor(200, 0, 0);
inline const QColor kGreyColor(128, 128, 128);

inline void WriteProgramPictures(const QString& programFolder) {
    const QString folder = programFolder + QStringLiteral("/ProgramGraphics");
    QDir().mkpath(folder);
    QImage dialog(300, 240, QImage::Format_RGB32);
    dialog.fill(kDialogColor);
    dialog.save(folder + QStringLiteral("/Dialog300x240.jpg"), "JPG", 95);
    const std::pair<const char*, QColor> faces[] = {
        {"Ready", kReadyColor}, {"Depressed", kDepressedColor}, {"Grey", kGreyColor}};
    for (const auto& [name, color] : faces) {
        QImage face(88, 25, QImage::Format_RGB32);
        face.fill(color);
        face.save(
            folder + QStringLiteral("/FXSetMattingWidth") + QLatin1String(name) + QStringLiteral(".png"),
            "PNG");
    }
}

// Near-equal colours (the background is a JPEG).
inline bool Near(QRgb a, const QColor& b, int tolerance = 6) {
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

// Qt drops a mouse move to the point where the pointer already is, so a test's first move to a
// point where an earlier test of the same process left the pointer would reach no window, in
// whichever order the tests run. Each test starts with the pointer far off every window.
inline void PointerAway() {
    QWindow away;
    away.setGeometry(30000, 30000, 4, 4);
    QTest::mouseMove(&away, QPoint(1, 1));
    QCoreApplication::processEvents();
}

}  // namespace fixture

// The program starts with no operation cancelled; a test that cancels one (or runs the work of an
// operation without the progress box's start, which clears the flag) must not hand that on to the
// next test of its process, whichever runs next in a shard.
class ControlsTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        controls::OperationCancelled = false;
        fixture::WriteProgramPictures(ui::ProgramFolder());
        fixture::PointerAway();
    }
    void TearDown() override {
        QDir(ui::ProgramFolder() + QStringLiteral("/ProgramGraphics")).removeRecursively();
        controls::OperationCancelled = false;
        StartupTest::TearDown();
    }
};
