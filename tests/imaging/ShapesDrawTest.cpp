// How TYDrawShape works a device context: selections made and undone, the fill, the trace
// names, and every failure report with its suffix.

#include <limits>
#include <memory>

#include "imaging/ShapesFixture.h"
#include "platform/common/ErrorNumbers.h"

namespace {

constexpr int32_t kRed = 0x0000FF;

// A recording context that also notes which trace name was on top of the call stack when each
// call was made.
struct TracingDC : gdi::RecordingDC {
    using RecordingDC::RecordingDC;
    QStringList tops;

protected:
    void Record(const QString& call) override {
        RecordingDC::Record(call);
        const QString name = call.left(call.indexOf('('));
        tops << name + QStringLiteral(" under ") + modCallStack::At(modCallStack::Depth());
    }
};

// A target whose drawing calls start failing after a number of them have succeeded (each
// Polyline or PolyBezier with a thin pen asks for the paint device exactly once).
class FailingTarget : public gdi::Target {
public:
    FailingTarget(int w, int h, int succeed) : image_(w, h, QImage::Format_RGB32), left_(succeed) {
        image_.fill(Qt::white);
    }
    QImage* Image() override { return &image_; }
    QPaintDevice* Device() override { return left_-- > 0 ? &image_ : nullptr; }
    int Width() const override { return image_.width(); }
    int Height() const override { return image_.height(); }

private:
    QImage image_;
    int left_;
};

QString Suffix(int shape, int left, int top, int width, int height, int color, int thick, bool filled) {
    return QStringLiteral(" Shape=%1 T,L,H,W=%2,%3,%4,%5 Color=%6 LineThick=%7%8")
        .arg(shape)
        .arg(top)
        .arg(left)
        .arg(height)
        .arg(width)
        .arg(color)
        .arg(thick)
        .arg(filled ? QStringLiteral(" Filled") : QString());
}

}  // namespace

TEST_F(ShapesTest, FilledRectangleIsOneRectangleCallAndNoFloodFill) {
    gdi::RecordingDC dc(16, 16);
    modShapes::TYDrawShape(0, &dc, 0, 0, 10, 5, kRed, 1, true);
    EXPECT_EQ(dc.calls,
              (QStringList{"SelectObject(Pen 0,1,255)", "SelectObject(Brush 0,255)", "Rectangle(0,0,10,5)",
                           "SelectObject(Pen 0,0,0)", "SelectObject(Brush 0,16777215)"}));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(gdi::GetPixel(&dc, x, y), (x < 10 && y < 5) ? gdi::COLORREF(kRed) : 0xFFFFFFu)
                << x << "," << y;
}

TEST_F(ShapesTest, FilledShapeIsFloodFilledFromItsCentreAndTheSelectionsAreUndone) {
    gdi::RecordingDC dc(120, 60);
    const auto pen = gdi::CreatePen(gdi::PS_DOT, 1, 0x00FF00);
    const auto brush = gdi::CreateSolidBrush(0xFF0000);
    gdi::SelectObject(&dc, pen);
    gdi::SelectObject(&dc, brush);
    dc.calls.clear();
    modShapes::TYDrawShape(1, &dc, 0, 0, 100, 50, kRed, 2, true);
    ASSERT_EQ(dc.calls.size(), 6);
    EXPECT_EQ(dc.calls[0], "SelectObject(Pen 0,2,255)");
    EXPECT_EQ(dc.calls[1], "SelectObject(Brush 0,255)");
    EXPECT_TRUE(dc.calls[2].startsWith("PolyBezier((49,0),(77,0)"));
    EXPECT_EQ(dc.calls[3], "ExtFloodFill(49,24,255,0)");
    EXPECT_EQ(dc.pen, pen);
    EXPECT_EQ(dc.brush, brush);
    // Inside the oval is red, the corners and what lies beyond the rectangle stay white.
    EXPECT_EQ(gdi::GetPixel(&dc, 49, 24), gdi::COLORREF(kRed));
    EXPECT_EQ(gdi::GetPixel(&dc, 10, 24), gdi::COLORREF(kRed));
    EXPECT_EQ(gdi::GetPixel(&dc, 2, 2), 0xFFFFFFu);
    EXPECT_EQ(gdi::GetPixel(&dc, 105, 24), 0xFFFFFFu);
}

TEST_F(ShapesTest, EveryShapeRunsUnderItsRoutinesTraceName) {
    struct Case {
        int shape;
        const char* routine;
    };
    const Case cases[] = {{0, "DrawRectangle"}, {1, "DrawOval"},  {2, "DrawRow1"},  {4, "DrawRow1"},
                          {5, "DrawRow2"},      {8, "DrawRow2"},  {9, "DrawRow3"},  {12, "DrawRow3"},
                          {13, "DrawRow4"},     {16, "DrawRow4"}, {17, "DrawRow5"}, {20, "DrawRow5"},
                          {21, "DrawRow6"},     {24, "DrawRow6"}, {25, "DrawRow7"}, {28, "DrawRow7"},
                          {29, "DrawRow8"},     {32, "DrawRow8"}, {33, "DrawRow9"}, {35, "DrawRow9"},
                          {36, "DrawHeart"}};
    for (const Case& c : cases) {
        for (bool filled : {false, true}) {
            SCOPED_TRACE(QStringLiteral("shape %1 filled %2").arg(c.shape).arg(filled).toStdString());
            TracingDC dc(64, 48);
            modShapes::TYDrawShape(c.shape, &dc, 0, 0, 64, 48, kRed, 1, filled);
            const QString routine = QStringLiteral("modShapes.") + QLatin1String(c.routine);
            for (const QString& t : dc.tops) {
                const bool drawing =
                    t.startsWith("Polyline") || t.startsWith("PolyBezier") || t.startsWith("Rectangle");
                EXPECT_TRUE(t.endsWith(drawing ? routine : QStringLiteral("modShapes.TYDrawShape")))
                    << t.toStdString();
            }
            EXPECT_EQ(dc.tops.filter("ExtFloodFill").size(), (filled && c.shape != 0) ? 1 : 0);
            EXPECT_EQ(modCallStack::Depth(), 0);
        }
    }
}

TEST_F(ShapesTest, FillOfAShapeWhoseOutlineCoversItsCentreIsSkipped) {
    struct Case {
        int shape, width, height, thick;
    };
    // One- and two-pixel shapes, and a small arrow under a wide pen.
    for (const Case c :
         {Case{1, 2, 1, 1}, Case{1, 2, 2, 1}, Case{36, 2, 3, 1}, Case{12, 3, 2, 1}, Case{13, 8, 8, 5}}) {
        SCOPED_TRACE(c.shape);
        gdi::RecordingDC dc(16, 16);
        modShapes::TYDrawShape(c.shape, &dc, 2, 2, c.width, c.height, kRed, c.thick, true);
        EXPECT_TRUE(dc.calls.filter("ExtFloodFill").isEmpty());
        const int cx = 2 + (c.width - 1) / 2, cy = 2 + (c.height - 1) / 2;
        EXPECT_EQ(gdi::GetPixel(&dc, cx, cy), gdi::COLORREF(kRed));
        EXPECT_EQ(dc.calls.last(), "SelectObject(Brush 0,16777215)");
    }
    // A one-pixel shape draws no outline at all (a line leaves out its last pixel), so its fill
    // takes the pixel: on a one-pixel mask that is the whole shape.
    {
        gdi::RecordingDC dc(1, 1);
        modShapes::TYDrawShape(1, &dc, 0, 0, 1, 1, kRed, 1, true);
        EXPECT_EQ(gdi::GetPixel(&dc, 0, 0), gdi::COLORREF(kRed));
    }
    // A small shape with room inside is still filled.
    gdi::RecordingDC dc(16, 16);
    modShapes::TYDrawShape(32, &dc, 0, 0, 7, 7, kRed, 1, true);
    EXPECT_EQ(dc.calls.filter("ExtFloodFill"), QStringList{"ExtFloodFill(3,3,255,0)"});
}

TEST_F(ShapesTest, BadShapeNumbersAreReportedWithTheSuffix) {
    for (int shape : {37, -1, 1000}) {
        gdi::RecordingDC dc(8, 8);
        const auto r = ReportOf([&] { modShapes::TYDrawShape(shape, &dc, 10, 20, 30, 40, 255, 2, true); });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Number, -1);
        EXPECT_EQ(r->Description, "Bad Shape Number" + Suffix(shape, 10, 20, 30, 40, 255, 2, true));
        EXPECT_EQ(r->Source, "TYDrawShape");
        EXPECT_TRUE(Drawing(dc).isEmpty());
    }
    // Negative numbers are written plainly; the suffix of a filled call ends in " Filled".
    const auto r = ReportOf([] {
        gdi::RecordingDC dc;
        modShapes::TYDrawShape(99, &dc, -3, -4, 0, 7, -1, 0, false);
    });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Description, "Bad Shape Number Shape=99 T,L,H,W=-4,-3,7,0 Color=-1 LineThick=0");
    EXPECT_EQ(Suffix(5, 10, 20, 30, 40, 255, 2, true),
              " Shape=5 T,L,H,W=20,10,40,30 Color=255 LineThick=2 Filled");
}

TEST_F(ShapesTest, FailedDrawingCallsReportTheirRowsMessage) {
    struct Case {
        int shape;
        bool filled;
        int succeed;  // drawing calls that work before the failing one
        const char* message;
        const char* source;
    };
    const Case cases[] = {
        {0, false, 0, "Polyline failed", "DrawRectangle"},
        {0, true, 0, "Rectangle failed", "DrawRectangle"},
        {1, false, 0, "PolyBezier failed", "DrawOval"},
        {2, false, 0, "Polyline Top failed a", "DrawRow1"},
        {3, false, 1, "PolyBezier Top Right failed a", "DrawRow1"},
        {4, false, 2, "Polyline Right failed b", "DrawRow1"},
        {2, false, 3, "PolyBezier Bot Right failed b", "DrawRow1"},
        {2, false, 4, "Polyline Bot failed c", "DrawRow1"},
        {2, false, 5, "PolyBezier Bot Left failed c", "DrawRow1"},
        {2, false, 6, "Polyline Left failed d", "DrawRow1"},
        {2, false, 7, "PolyBezier Top Left failed d", "DrawRow1"},
        {5, false, 0, "PolyBezier Top Right failed a", "DrawRow2"},
        {5, false, 1, "Polyline failed a", "DrawRow2"},
        {5, false, 2, "PolyBezier Top Right failed b", "DrawRow2"},
        {5, false, 3, "Polyline failed b", "DrawRow2"},
        {6, false, 0, "PolyBezier Top Right failed c", "DrawRow2"},
        {6, false, 3, "Polyline failed d", "DrawRow2"},
        {7, false, 2, "PolyBezier Top Right failed f", "DrawRow2"},
        {8, false, 1, "Polyline failed g", "DrawRow2"},
        {8, false, 2, "PolyBezier Top Right failed h", "DrawRow2"},
        {9, false, 0, "PolyBezier failed a", "DrawRow3"},
        {10, false, 0, "PolyBezier failed b", "DrawRow3"},
        {11, false, 0, "PolyBezier failed c", "DrawRow3"},
        {12, false, 0, "PolyBezier failed d", "DrawRow3"},
        {14, false, 0, "Polyline failed", "DrawRow4"},
        {17, false, 0, "Polyline failed, line before arc a", "DrawRow5"},
        {18, false, 0, "Polyline failed, line before arc b", "DrawRow5"},
        {19, false, 1, "PolyBezier failed c", "DrawRow5"},
        {20, false, 1, "PolyBezier failed d", "DrawRow5"},
        {17, false, 2, "Polyline failed", "DrawRow5"},
        {22, false, 0, "Polyline failed", "DrawRow6"},
        {27, false, 0, "Polyline failed", "DrawRow7"},
        {30, false, 0, "Polyline failed, hexagon", "DrawRow8"},
        {32, false, 0, "Polyline failed, diamond", "DrawRow8"},
        {34, false, 0, "Polyline failed, hexagon", "DrawRow9"},
        {36, true, 0, "PolyBezier failed", "DrawHeart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("shape %1 after %2 calls").arg(c.shape).arg(c.succeed).toStdString());
        gdi::RecordingDC dc(64, 48);
        dc.SetTarget(std::make_unique<FailingTarget>(64, 48, c.succeed));
        const auto r =
            ReportOf([&] { modShapes::TYDrawShape(c.shape, &dc, 0, 0, 64, 48, kRed, 1, c.filled); });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Number, -1);
        EXPECT_EQ(r->Description,
                  QLatin1String(c.message) + Suffix(c.shape, 0, 0, 64, 48, kRed, 1, c.filled));
        EXPECT_EQ(r->Source, QLatin1String(c.source));
        // The failing routine is on top of the reported stack, under TYDrawShape.
        EXPECT_TRUE(
            r->Text.contains("modShapes.TYDrawShape\r\nmodShapes." + QLatin1String(c.source) + "\r\n"))
            << r->Text.toStdString();
        // The drawing is abandoned where it stands: the shape's pen is still selected.
        EXPECT_EQ(dc.pen->color, gdi::COLORREF(kRed));
        EXPECT_EQ(Drawing(dc).size(), c.succeed);
    }
}

TEST_F(ShapesTest, FloodFillThatCannotStartIsReported) {
    // The oval's centre lies left of the bitmap: the fill has no pixel to start from.
    gdi::RecordingDC dc(64, 48);
    const auto r = ReportOf([&] { modShapes::TYDrawShape(1, &dc, -100, 0, 120, 40, kRed, 1, true); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Number, -1);
    EXPECT_EQ(r->Description, "ExtFloodFill failed" + Suffix(1, -100, 0, 120, 40, kRed, 1, true));
    EXPECT_EQ(r->Source, "TYDrawShape");
}

TEST_F(ShapesTest, ThirtyTwoBitOverflowIsErrorSix) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int shape, left, top, width, height;
        const char* source;
    };
    const Case cases[] = {
        {13, kMax - 5, 0, 10, 10, "TYDrawShape"},    // Left + Width
        {13, 0, kMax, 1, 10, "TYDrawShape"},         // Top + Height
        {13, 0, kMin, -1, -1, "TYDrawShape"},        // Top + Height − 1
        {36, kMax - 100, 0, 100, 100, "DrawHeart"},  // the right lobe's control point beyond Right
        {36, 0, kMin + 10, 100, 100, "DrawHeart"},   // the lobes' control points above Top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        gdi::RecordingDC dc(8, 8);
        const auto r = ReportOf(
            [&] { modShapes::TYDrawShape(c.shape, &dc, c.left, c.top, c.width, c.height, kRed, 1, false); });
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Number, ErrNo::Overflow);
        EXPECT_EQ(r->Description,
                  "Overflow" + Suffix(c.shape, c.left, c.top, c.width, c.height, kRed, 1, false));
        EXPECT_EQ(r->Source, QLatin1String(c.source));
    }
    // Near the limits, but every sum in range: drawn without a report.
    gdi::RecordingDC dc(8, 8);
    EXPECT_FALSE(
        ReportOf([&] { modShapes::TYDrawShape(32, &dc, kMax - 100, kMin, 100, 50, kRed, 1, false); }));
    EXPECT_EQ(Drawing(dc).size(), 1);
}
