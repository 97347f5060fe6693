// A bare Qt window: prints the milliseconds from the process start to its first paint, then ends.
// The start-up benchmark's anchor for what any Qt program pays before it draws.
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace {

double MillisecondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20) return -1;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return (double(now.tv_sec) + double(now.tv_nsec) / 1e9 -
            fields[19].toDouble() / double(sysconf(_SC_CLK_TCK))) *
           1000.0;
}

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Qt::white);
        if (reported_) return;
        reported_ = true;
        std::printf("painted at %.1f ms after start, epoch ms %lld\n", MillisecondsSinceProcessStart(),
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
