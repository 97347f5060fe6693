#pragma once
// Turns the first page of a PDF file into an image with poppler's pdftoppm, so that tests can
// look at the ink a print job left.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

inline QImage RenderPdfPage(const QString& pdf, int dpi = 50) {
    QTemporaryDir dir;
    const QString prefix = dir.path() + QStringLiteral("/page");
    QProcess p;
    p.start(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, prefix});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return QImage();
    return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the rectangle (in image pixels) are darker than mid grey.
inline int DarkPixels(const QImage& img, const QRect& r) {
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++n;
    return n;
}
