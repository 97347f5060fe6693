// A file list for the tests that drop pictures on the real program under an X server: a small
// window titled "drop-source" at the given place that lists the files it was started with, one
// row each, and starts a drag of all of them as local file URLs (text/uri-list, as a file
// manager offers them) when the left button is pressed on it. It prints "drop accepted" or
// "drop refused" after each drag. The target reads the files from the source after the drop, so
// the list stays until it is ended (or for a minute).
//
//   ty_mainwin_drop_source X Y FILE...

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class FileList : public QWidget {
public:
    explicit FileList(const QStringList& files) : files_(files) {
        setWindowTitle(QStringLiteral("drop-source"));
        setWindowFlags(Qt::FramelessWindowHint);
        setFixedSize(240, 20 * int(files.size()) + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        for (int i = 0; i < files_.size(); ++i) p.drawText(6, 18 + 20 * i, QFileInfo(files_[i]).fileName());
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        QList<QUrl> urls;
        for (const QString& file : files_)
            urls.append(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        auto* data = new QMimeData;
        data->setUrls(urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
        const bool accepted = done != Qt::IgnoreAction;
        std::printf("drop %s\n", accepted ? "accepted" : "refused");
        std::fflush(stdout);
    }

private:
    QStringList files_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool okX = false, okY = false;
    const int x = args.value(0).toInt(&okX), y = args.value(1).toInt(&okY);
    if (args.size() < 3 || !okX || !okY) {
        std::fprintf(stderr, "usage: ty_mainwin_drop_source X Y FILE...\n");
        return 2;
    }
    FileList list(args.mid(2));
    list.move(x, y);
    list.show();
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}
