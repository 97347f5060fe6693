// Filled renderings of every shape compared with reviewed pictures in tests/fixtures/shapes/,
// and one contact sheet of all 37 shapes.

#include <QImage>

#include "GoldenImage.h"
#include "imaging/ShapesFixture.h"

namespace {

constexpr int32_t kInk = 0x802010;  // dark blue as a Windows colour value
constexpr int kMargin = 2;

// The shape filled in a white picture with a small margin around its rectangle.
QImage Render(int shape, int width, int height) {
    QImage image(width + 2 * kMargin, height + 2 * kMargin, QImage::Format_RGB32);
    image.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&image);
    modShapes::TYDrawShape(shape, dc.get(), kMargin, kMargin, width, height, kInk, 1, true);
    return image;
}

// Digits of a 3 x 5 pixel font, one row of three bits per line, top row first.
constexpr uint16_t kDigits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                     {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                     {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

void DrawNumber(QImage& image, int x, int y, int number, int scale) {
    const QString text = QString::number(number);
    for (QChar ch : text) {
        const auto& rows = kDigits[ch.digitValue()];
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (rows[r] & (4 >> c))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            image.setPixel(x + c * scale + dx, y + r * scale + dy, qRgb(0, 0, 0));
        x += 4 * scale;
    }
}

// All 37 shapes filled at 80 x 60, eight to a row, each with its number above it.
QImage ContactSheet() {
    constexpr int kCellW = 96, kCellH = 84, kCols = 8, kShapeW = 80, kShapeH = 60;
    QImage sheet(kCols * kCellW, 5 * kCellH, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&sheet);
    for (int shape = 0; shape <= 36; ++shape) {
        const int x = (shape % kCols) * kCellW, y = (shape / kCols) * kCellH;
        DrawNumber(sheet, x + 8, y + 4, shape, 2);
        modShapes::TYDrawShape(shape, dc.get(), x + 8, y + 18, kShapeW, kShapeH, kInk, 1, true);
    }
    return sheet;
}

void ExpectLooksLike(const QImage& actual, const QString& name) {
    EXPECT_TRUE(golden::MatchesReference(actual, golden::ReferencePath(QStringLiteral("shapes"), name)));
}

}  // namespace

TEST_F(ShapesTest, FilledShapesMatchTheirReferencePictures) {
    for (const QSize size : {QSize(64, 48), QSize(31, 37)})
        for (int shape = 0; shape <= 36; ++shape) {
            SCOPED_TRACE(shape);
            ExpectLooksLike(Render(shape, size.width(), size.height()),
                            QStringLiteral("shape-%1-%2x%3")
                                .arg(shape, 2, 10, QLatin1Char('0'))
                                .arg(size.width())
                                .arg(size.height()));
        }
}

TEST_F(ShapesTest, ContactSheetOfAllShapesMatchesItsReference) {
    ExpectLooksLike(ContactSheet(), QStringLiteral("contact-sheet"));
}

TEST_F(ShapesTest, FilledShapesStayInsideTheirRectangle) {
    // Nothing of a shape lands in the margin, and its centre is inked. The heart's lobes reach
    // about 49.7 % of the width either side of the centre column, which for odd widths is a
    // little more than the half width: there its curve may touch the column just beyond.
    for (const QSize size : {QSize(64, 48), QSize(31, 37), QSize(9, 7), QSize(33, 40)})
        for (int shape = 0; shape <= 36; ++shape) {
            const QImage image = Render(shape, size.width(), size.height());
            const int slack = shape == 36 ? 1 : 0;
            int outside = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const bool margin = x < kMargin - slack || y < kMargin ||
                                        x >= kMargin + size.width() + slack || y >= kMargin + size.height();
                    if (margin && image.pixel(x, y) != qRgb(255, 255, 255)) ++outside;
                }
            EXPECT_EQ(outside, 0) << "shape " << shape << " at " << size.width() << "x" << size.height();
            const int cx = kMargin + (size.width() - 1) / 2, cy = kMargin + (size.height() - 1) / 2;
            EXPECT_EQ(gdi::FromRgb32(image.pixel(cx, cy)), gdi::COLORREF(kInk)) << "shape " << shape;
        }
}
