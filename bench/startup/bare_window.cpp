// A bare Qt window: prints the milliseconds from the process start to its first paint, then ends.
// The start-up benchmark's anchor for what any Qt program pays before it draws.
#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#include "platform/common/ProcessClock.h"

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (reported_) return;
        reported_ = true;
        std::printf("painted at %.1f ms after start, epoch ms %lld\n",
                    common::MillisecondsSinceProcessStart(),
                    static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QApplication::quit);
    }

private:
    bool reported_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window w;
    w.resize(800, 1000);
    w.show();
    return app.exec();
}
