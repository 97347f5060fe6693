// Shows the splash window as the start-up does, at the step "System Data", and saves what the
// screen shows of it: SplashShot OUTPUT.png. The program files come from TYPHOTOALBUM_FOLDER.
// Meant to run under Xvfb with the xcb platform, for the screenshots reviewers look at.

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <cstdio>

#include "src/controls/frmLoading.h"
#include "src/core/Globals.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: SplashShot OUTPUT.png\n");
        return 2;
    }
    Globals::ProgramVersion = QStringLiteral("Version 1.2c");
    frmLoading::Show();
    frmLoading::SetProgressMsg(QStringLiteral("System Data"));
    frmLoading::SplashWindow* splash = frmLoading::Current();
    // Give the X server time to map and paint the window before the screen is read.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(25);
    }
    const QRect where = splash->frameGeometry();
    const QPixmap shot =
        QGuiApplication::primaryScreen()->grabWindow(0, where.x(), where.y(), where.width(), where.height());
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
