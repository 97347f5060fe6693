// Writes large photo-like JPEG files for the tests that need an add of pictures to take a while
// on the real program: each picture a smooth colour field with a few shapes, different per file.
//
//   ty_mainwin_big_pictures FOLDER COUNT WIDTH HEIGHT
//       writes FOLDER/big1.jpg ... FOLDER/bigCOUNT.jpg; exit 0, or 1 when a file cannot be written

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ty_mainwin_big_pictures FOLDER COUNT WIDTH HEIGHT\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLatin1(argv[2]).toInt();
    const int width = QString::fromLatin1(argv[3]).toInt();
    const int height = QString::fromLatin1(argv[4]).toInt();
    if (count < 1 || width < 32 || height < 32) return 2;
    for (int i = 1; i <= count; ++i) {
        QImage image(width, height, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient field(0, 0, width, height);
        field.setColorAt(0, QColor::fromHsv((i * 47) % 360, 160, 230));
        field.setColorAt(1, QColor::fromHsv((i * 47 + 120) % 360, 200, 90));
        p.fillRect(image.rect(), field);
        p.setBrush(QColor::fromHsv((i * 47 + 200) % 360, 220, 200));
        p.drawEllipse(QRect(width / 5, height / 4, width / 3, height / 2));
        p.end();
        const QString path = folder + QStringLiteral("/big%1.jpg").arg(i);
        if (!image.save(path, "JPG", 92)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
