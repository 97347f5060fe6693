// The dialog gallery's main: with --shots FOLDER it writes dialog-<name>.png for each registered
// dialog and ends; without it, it shows the dialogs one at a time (close one to see the next).

#include "DialogGallery.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "platform/ui/ProcessEnd.h"
#include "src/core/modCallStack.h"

namespace gallery {

// Collects dialog builders while the program starts, then builds, shows and photographs or
// displays them in turn. Registrars are global objects in several source files, whose construction
// order is not fixed, so the list lives inside this function and is created by whichever registrar
// calls first. By the time main runs, the list is complete.
std::vector<GalleryEntry>& GalleryEntries() {
    static std::vector<GalleryEntry> entries;
    return entries;
}

GalleryRegistrar::GalleryRegistrar(const QString& name, std::function<QWidget*()> make) {
    GalleryEntries().push_back({name, std::move(make)});
}

}  // namespace gallery

int main(int argc, char** argv) {
    modCallStack::ResetCallStack();
    // Set before any dialog is built; a folder already given in the environment wins.
    if (qEnvironmentVariableIsEmpty("TYPHOTOALBUM_FOLDER")) {
        qputenv("TYPHOTOALBUM_FOLDER", TY_PROGRAM_FOLDER_DEFAULT);
    }
    QApplication app(argc, argv);
    QString shots;
    QString only;
    // Stops one short of the end, so an option without a value is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--shots"))
            shots = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--only"))
            only = QString::fromLocal8Bit(argv[i + 1]);
    }
    auto& entries = gallery::GalleryEntries();
    // Registration order can differ between builds; sorting by name keeps the sequence stable.
    std::sort(entries.begin(), entries.end(),
              [](const gallery::GalleryEntry& a, const gallery::GalleryEntry& b) { return a.name < b.name; });
    int written = 0;
    for (const auto& e : entries) {
        if (!only.isEmpty() && e.name != only) continue;
        QWidget* w = e.make();
        if (!w) continue;
        w->show();
        w->raise();
        // Let the window system map the window and the skinned buttons paint.
        for (int k = 0; k < 20; ++k) {
            // Twenty rounds with a 10 ms sleep give each dialog at least 200 ms.
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            const QString file = QDir(shots).filePath(QStringLiteral("dialog-%1.png").arg(e.name));
            if (!w->grab().save(file)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                // The first picture that fails ends the run, leaving the later dialogs unwritten.
                return 1;
            }
            ++written;
            w->hide();
            delete w;
        } else {
            // A loop of its own for each dialog, ended when the last visible window closes.
            QEventLoop loop;
            QObject::connect(&app, &QApplication::lastWindowClosed, &loop, &QEventLoop::quit);
            loop.exec();
            delete w;
        }
    }
    // An --only name that matches no entry gives a count of 0 and still exits with 0.
    if (!shots.isEmpty()) std::printf("%d dialog pictures written\n", written);
    return 0;
}
