#include "GoldenImage.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace golden {

ImageDifference CompareImages(const QImage& actual, const QImage& expected, int tolerance) {
    ImageDifference d;
    d.SameSize = actual.size() == expected.size();
    if (!d.SameSize || actual.isNull()) return d;
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage e = expected.convertToFormat(QImage::Format_RGB32);
    d.Pixels = int64_t(a.width()) * a.height();
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pe = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int r = std::abs(qRed(pa[x]) - qRed(pe[x])), g = std::abs(qGreen(pa[x]) - qGreen(pe[x])),
                      b = std::abs(qBlue(pa[x]) - qBlue(pe[x]));
            const int worst = std::max({r, g, b});
            d.ChannelSum += r + g + b;
            d.WorstChannel = std::max(d.WorstChannel, worst);
            if (worst > tolerance) ++d.Over;
        }
    }
    return d;
}

bool UpdatingReferences() { return qgetenv("TY_UPDATE_REFERENCES") == "1"; }

QString ReferencePath(const QString& folder, const QString& name) {
    return QStringLiteral(TY_SOURCE_DIR "/tests/fixtures/") + folder + QLatin1Char('/') + name +
           QStringLiteral(".png");
}

::testing::AssertionResult MatchesReference(const QImage& actual, const QString& path) {
    if (actual.isNull())
        return ::testing::AssertionFailure() << "no drawing to compare with " << path.toStdString();
    if (UpdatingReferences()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!actual.save(path, "PNG"))
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        std::printf("reference written: %s\n", qPrintable(path));
        return ::testing::AssertionSuccess();
    }
    const QImage expected(path);
    if (expected.isNull()) {
        return ::testing::AssertionFailure() << "no reference " << path.toStdString()
                                             << " (make it with TY_UPDATE_REFERENCES=1 and look at it)";
    }
    const ImageDifference d = CompareImages(actual, expected);
    if (d.SameSize && d.OverFraction() <= kAllowedFraction) return ::testing::AssertionSuccess();
    const QString folder = QDir::tempPath() + QStringLiteral("/golden-mismatch");
    QDir().mkpath(folder);
    const QString base = folder + QLatin1Char('/') + QFileInfo(path).completeBaseName();
    actual.save(base + QStringLiteral("-actual.png"));
    expected.save(base + QStringLiteral("-expected.png"));
    return ::testing::AssertionFailure()
           << QFileInfo(path).fileName().toStdString() << ": size " << actual.width() << "x"
           << actual.height() << " vs " << expected.width() << "x" << expected.height() << ", " << d.Over
           << " pixels over " << kTolerance << " levels (worst " << d.WorstChannel << "); both written to "
           << folder.toStdString();
}

}  // namespace golden
