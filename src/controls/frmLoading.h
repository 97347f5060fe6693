#pragma once
// The splash window shown while the album program starts: the artwork, "Now Loading...", the
// step under way and the program version. A borderless window without a taskbar entry, centred
// on the screen, of the exact size of its picture. The start-up loads it before the database
// step and unloads it once the main and the tool window are loaded; it exists only in between.

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

namespace frmLoading {

// The splash picture in the program's picture folder.
inline constexpr const char* kSplashPicture = "Splash.jpg";

class SplashWindow : public QWidget {
public:
    SplashWindow();  // Form_Load: the picture (a missing one ends the program) and the layout
    // Shows the step being loaded and paints it at once.
    void ShowProgress(const QString& text);

    const QImage& Picture() const { return picture_; }

private:
    QLabel* lblLoading = nullptr;
    QLabel* lblProgress = nullptr;
    QLabel* lblVersion = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage picture_;
};

// Loads and shows the splash window (not modal) and lets pending window messages run once, so
// that it paints.
void Show();
// Closes and destroys it; harmless when none is shown.
void Unload();
// The splash window while it is shown, else nullptr.
SplashWindow* Current();

// Shows a start-up step: hands it to the debug log and, while the splash window is shown, writes
// it into the window's step label and repaints that label at once (no other window messages
// run). Without a splash window only the debug log gets it.
void SetProgressMsg(const QString& text);

}  // namespace frmLoading
