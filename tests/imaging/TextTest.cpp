// Text drawing into pictures and onto device contexts, measured against pixels.

#include <QRegularExpression>

#include "CharacterSamples.h"
#include "src/imaging/ImgX_Text.h"
#include "tests/imaging/ImagingFixture.h"

namespace {

// Draws text into pictures and onto device contexts and judges the result by the pixels it leaves.
// Drawing starts on white where ink is measured, so whatever is not white counts as ink; InkOf
// reduces it to a count and a bounding box, which the tests hold against the size from
// CalcTextSize or the box they asked for. For justified text, TextCalls also reads the single
// lines from the calls that a RecordingDC logs. Limits and small tolerances stand in for exact
// positions where the outcome depends on the font.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;

// Number of inked pixels and the box around them, with maxX and maxY inclusive. The minimums start
// at the largest integer and the maximums at -1, so the first pixel added sets all four.
struct Ink {
    int count = 0;
    int minX = INT32_MAX, minY = INT32_MAX, maxX = -1, maxY = -1;
    // Right and bottom are exclusive, so callers can pass left + width directly. No ink at all
    // counts as outside; otherwise text that was not drawn would pass.
    bool Inside(int left, int top, int right, int bottom) const {
        return count > 0 && minX >= left && minY >= top && maxX < right && maxY < bottom;
    }
};

// One logged ExtTextOut call.
struct TextCall {
    int x, y;
    QString text;
    bool justified;  // SetTextJustification was called for this line just before it
};

class TextTest : public ImagingTest {
protected:
    static void White(ImgX& img, int w, int h) {
        Make(img, w, h, [](int, int) { return Rgb{255, 255, 255}; });
    }
    static bool IsWhite(QRgb p) { return (p & 0xFFFFFF) == 0xFFFFFF; }
    // The non-white pixels of the picture (or of the band of rows top .. bottom - 1).
    static Ink InkOf(ImgX& img, int top = 0, int bottom = INT32_MAX) {
        const ImgXByteArray a = Pixels(img);
        // Clipping to the picture's height lets the default bottom of INT32_MAX mean "down to the
        // last row".
        const int w = img.Width(), h = std::min(img.Height(), bottom);
        Ink ink;
        for (int y = std::max(top, 0); y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (a(0, x, y) != 255 || a(1, x, y) != 255 || a(2, x, y) != 255) Add(ink, x, y);
        return ink;
    }
    static Ink InkOf(const QImage& image, int top = 0, int bottom = INT32_MAX) {
        Ink ink;
        for (int y = std::max(top, 0); y < std::min(image.height(), bottom); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!IsWhite(image.pixel(x, y))) Add(ink, x, y);
        return ink;
    }
    static void Add(Ink& ink, int x, int y) {
        ++ink.count;
        ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
    }
    static std::vector<TextCall> TextCalls(const gdi::RecordingDC& dc) {
        // The text may hold a line feed, so the dot has to match that too; otherwise such a line
        // would drop out of the list. The third number is matched but not used.
        static const QRegularExpression re(
            QStringLiteral("^ExtTextOut\\((-?\\d+),(-?\\d+),(\\d+),\"(.*)\"\\)$"),
            QRegularExpression::DotMatchesEverythingOption);
        std::vector<TextCall> out;
        // Index of the last text call. If lines stand at 1 and 3, the single call between them is
        // the one that clears, and previous == k - 2 rules it out; with a clearing and a setting
        // call between them, the next line stands at 4 and counts as justified. The start value
        // -10 cannot equal k - 2 for a first line.
        qsizetype previous = -10;
        for (qsizetype k = 0; k < dc.calls.size(); ++k) {
            const auto m = re.match(dc.calls[k]);
            if (!m.hasMatch()) continue;
            // The clearing call after the previous line does not count.
            const bool justified =
                k >= 1 && dc.calls[k - 1].startsWith("SetTextJustification(") && previous != k - 2;
            out.push_back({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(4), justified});
            previous = k;
        }
        return out;
    }
    // The context draws into the caller's image, so the pixels can be read from there afterwards.
    // Declare the image before the context, so that it is destroyed after it.
    static std::unique_ptr<gdi::DeviceContext> Canvas(QImage& image, int w, int h) {
        image = QImage(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        return gdi::DeviceContext::ForImage(&image, 96);
    }
};

TEST_F(TextTest, FontDescription) {
    ImgX img;
    ImgX_Text& t = img.Text();
    // The same object comes back each time, which is why settings made through one img.Text() call
    // still hold in the next.
    EXPECT_EQ(&t, &img.Text());
    EXPECT_TRUE(t.Antialias());
    struct AngleCase {
        float set, read;
    };
    // Angles are brought into the range from 0 to below 360 and rounded to tenths: 370 reads as 10
    // and -30 as 330. -0.04 must come out as 0, not as 360.
    for (const AngleCase c : {AngleCase{370, 10}, AngleCase{-30, 330}, AngleCase{12.34f, 12.3f},
                              AngleCase{360, 0}, AngleCase{-0.04f, 0}}) {
        t.LetAngle(c.set);
        EXPECT_FLOAT_EQ(t.Angle(), c.read) << c.set;
        EXPECT_EQ(t.f_GetLogFont().lfOrientation, t.f_GetLogFont().lfEscapement);
    }
    EXPECT_PROGRAM_ERROR(t.LetWeight(10), 5, "ImgX_Font.Weight", "Invalid value for Weight");
    EXPECT_PROGRAM_ERROR(t.LetWeight(-1), 5, "ImgX_Font.Weight", "Invalid value for Weight");
    // Weight is given in hundreds, so 7 becomes 700 in the font description, while 10 is already
    // out of range.
    t.LetWeight(7);
    EXPECT_EQ(t.f_GetLogFont().lfWeight, 700);
    EXPECT_EQ(t.Weight(), 7);
    // A LOGFONT face name has room for 32 units including the terminating zero, so 31 of the 40
    // remain.
    t.LetFace(QString(40, QLatin1Char('F')));
    EXPECT_EQ(t.Face(), QString(31, QLatin1Char('F')));
    // A character that the cut falls inside is left out whole.
    for (const samples::Character& wide : samples::WideCharacters())
        for (qsizetype inside = 1; inside < wide.text.size(); ++inside) {
            // The filler makes the 31 unit limit fall inside the wide character. With two units
            // and inside = 1, 30 letters come first, the first half would be unit 31 and the
            // second is cut off; only the 30 letters may remain, not a lone half.
            t.LetFace(QString(31 - inside, QLatin1Char('F')) + wide.text);
            EXPECT_EQ(t.Face(), QString(31 - inside, QLatin1Char('F')))
                << wide.what << ", cut after unit " << inside;
        }
    t.LetItalic(true), t.LetUnderline(true), t.LetStrikeThru(false);
    EXPECT_EQ(t.f_GetLogFont().lfItalic, 1);
    EXPECT_EQ(t.f_GetLogFont().lfUnderline, 1);
    EXPECT_EQ(t.f_GetLogFont().lfStrikeOut, 0);
    EXPECT_TRUE(t.Italic());
    EXPECT_FALSE(t.StrikeThru());
}

TEST_F(TextTest, CalcTextSizeRulesAndErrors) {
    ImgX img;
    ImgX_Text& t = img.Text();
    // The width is read as well as written: a negative one is refused, 0 measures without wrapping
    // and a positive one is the width to wrap at. Reset it before each measurement, since the call
    // overwrites it with the result.
    int32_t w = -1, h = 0;
    EXPECT_PROGRAM_ERROR(t.CalcTextSize("x", 12, w, h), 5, "ImgX.Text.CalcTextSize",
                         "Invalid Width Parameter.");
    w = 0;
    EXPECT_PROGRAM_ERROR(t.CalcTextSize("x", 0, w, h), 5, "ImgX.Text.CalcTextSize",
                         "Invalid Points Parameter.");
    w = 50, h = 9;
    t.CalcTextSize("", 12, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);

    for (bool aa : {false, true}) {
        SCOPED_TRACE(aa);
        t.LetAntialias(aa);
        t.LetAngle(0);
        int32_t w0 = 0, h0 = 0;
        t.CalcTextSize("Hello world", 12, w0, h0);
        // This also makes sure that the wrap width of 40 used below really breaks the text.
        EXPECT_GT(w0, 40);
        EXPECT_GE(h0, 12);
        // At a quarter turn, width and height change places.
        t.LetAngle(90);
        int32_t w90 = 0, h90 = 0;
        t.CalcTextSize("Hello world", 12, w90, h90);
        EXPECT_NEAR(w90, h0, 1);
        EXPECT_NEAR(h90, w0, 1);
        // A width wraps the text and is not turned.
        int32_t ww = 40, wh = 0;
        // The angle is still 90 here. The text breaks at its only space, so the height is that of
        // two unturned lines.
        t.CalcTextSize("Hello world", 12, ww, wh);
        EXPECT_LE(ww, 40);
        EXPECT_NEAR(wh, 2 * h0, 1);
    }
}

// A line of text, at every quadrant's angle, leaves its ink inside the box that CalcTextSize
// gives for it, whole (about as much ink as the unturned line).
TEST_F(TextTest, DrawKeepsTheTurnedLineInsideItsMeasuredBox) {
    for (bool aa : {false, true}) {
        int unturnedInk = 0;
        // Angle 0 has to stay first: its ink count is the yardstick for the other angles, taken
        // anew for each antialias setting. If the flat line has 200 pixels, each turned one needs
        // more than 140.
        for (float angle : {0.0f, 45.0f, 90.0f, 135.0f, 200.0f, 300.0f}) {
            SCOPED_TRACE(testing::Message() << "antialias " << aa << " angle " << angle);
            ImgX img;
            White(img, 220, 220);
            img.Text().LetAntialias(aa);
            img.Text().LetAngle(angle);
            int32_t w = 0, h = 0;
            img.Text().CalcTextSize("Hello", 16, w, h);
            img.Text().Draw(30, 40, "Hello", 16, kBlack);
            const Ink ink = InkOf(img);
            EXPECT_TRUE(ink.Inside(30, 40, 30 + w, 40 + h))
                << ink.minX << "," << ink.minY << " .. " << ink.maxX << "," << ink.maxY << " box " << w << "x"
                << h;
            if (angle == 0) unturnedInk = ink.count;
            EXPECT_GT(ink.count, unturnedInk * 7 / 10);
            // The ink fills most of the box along the line's longer side.
            EXPECT_GT(std::max(ink.maxX - ink.minX, ink.maxY - ink.minY), std::max(w, h) * 6 / 10);
        }
    }
}

TEST_F(TextTest, OpacityWeightsTheColour) {
    struct Case {
        int opacity;
        Rgb expected;  // of every inked pixel, antialias off
    };
    // 150 acts like 100. At 50 the red mixes evenly with the white below it: red stays 255, while
    // green and blue come to 127.5, hence the tolerance of 1.
    for (const Case c : {Case{100, {255, 0, 0}}, Case{150, {255, 0, 0}}, Case{50, {255, 127, 127}}}) {
        SCOPED_TRACE(c.opacity);
        ImgX img;
        White(img, 120, 40);
        // Smoothed edges would blend with the white as well; without them the opacity alone
        // decides the colour of an inked pixel.
        img.Text().LetAntialias(false);
        img.Text().Draw(4, 4, "Wave", 14, kRed, c.opacity);
        const ImgXByteArray a = Pixels(img);
        int inked = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x) {
                const Rgb p{a(0, x, y), a(1, x, y), a(2, x, y)};
                if (p == Rgb{255, 255, 255}) continue;
                ++inked;
                ASSERT_EQ(p.r, c.expected.r);
                ASSERT_NEAR(p.g, c.expected.g, 1);
                ASSERT_NEAR(p.b, c.expected.b, 1);
            }
        EXPECT_GT(inked, 30);
    }
}

TEST_F(TextTest, ZeroOpacityChangesNoPixelButMakesAnUndoStep) {
    ImgX img;
    MakeRich(img, 60, 30);
    const ImgXByteArray before = Pixels(img);
    img.LetUndoCount(2);
    // Cleared so that the check after drawing shows that Draw itself sets the flag.
    img.LetIsChanged(false);
    // The negative opacity acts as 0, and the last argument names the undo step.
    img.Text().Draw(2, 2, "Ghost", 14, kRed, -5, "Ghost text");
    EXPECT_EQ(Pixels(img).Data, before.Data);
    EXPECT_EQ(img.UndoCount(), 1);
    EXPECT_EQ(img.UndoText(0), "Ghost text");
    EXPECT_TRUE(img.IsChanged());
    // The default undo texts.
    img.Text().Draw(2, 2, "a", 14, kRed);
    EXPECT_EQ(img.UndoText(0), "Draw Text");
    img.Text().DrawBound(2, 2, 50, 20, "a", 14, kRed);
    EXPECT_EQ(img.UndoText(0), "Draw Bound Text");
}

TEST_F(TextTest, AntialiasGivesGreyEdgesAndHardEdgesWithout) {
    for (bool aa : {false, true}) {
        SCOPED_TRACE(aa);
        ImgX img;
        White(img, 120, 40);
        img.Text().LetAntialias(aa);
        img.Text().Draw(4, 4, "Sways", 16, kBlack);
        const ImgXByteArray a = Pixels(img);
        int grey = 0, black = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x) {
                // One channel is enough for black on white: 0 is black, 255 is paper, and anything
                // between is a smoothed edge.
                const uint8_t v = a(1, x, y);
                if (v == 0)
                    ++black;
                else if (v != 255)
                    ++grey;
            }
        EXPECT_GT(black, 5);
        if (aa)
            EXPECT_GT(grey, 20);
        else
            EXPECT_EQ(grey, 0);
    }
}

TEST_F(TextTest, DrawingIntoAnEightBitPictureLeavesTwentyFourBits) {
    ImgX img;
    MakeFew(img, 40, 20);
    img.f_Buffer().ChangeColorDepth(8, false);
    // Confirms the 8 bits first; otherwise the 24 bits at the end would say nothing about Draw.
    ASSERT_EQ(img.Attrib(ixaBitsPerPixel).toInt(), 8);
    // White is the highest colour value accepted; the next one up, 0x01000000, is refused in the
    // test below.
    img.Text().Draw(1, 1, "Hi", 10, 0x00FFFFFF);
    EXPECT_EQ(img.Attrib(ixaBitsPerPixel).toInt(), 24);
}

TEST_F(TextTest, ErrorsReachTheCaller) {
    ImgX empty;
    QImage canvas;
    auto dc = Canvas(canvas, 40, 20);
    EXPECT_PROGRAM_ERROR(empty.Text().Draw(0, 0, "x", 10, kBlack), 5, "ImgX.Text.Draw", "No Image Data");
    // Render reports its errors under the name of Draw, and RenderBound under that of DrawBound,
    // so the source alone does not tell which one was called.
    EXPECT_PROGRAM_ERROR(empty.Text().Render(dc.get(), 0, 0, "x", 10, kBlack), 5, "ImgX.Text.Draw",
                         "No Image Data");
    EXPECT_PROGRAM_ERROR(empty.Text().DrawBound(0, 0, 20, 20, "x", 10, kBlack), 5, "ImgX.Text.DrawBound",
                         "No Image Data");
    EXPECT_PROGRAM_ERROR(empty.Text().RenderBound(dc.get(), 0, 0, 20, 20, "x", 10, kBlack), 5,
                         "ImgX.Text.DrawBound", "No Image Data");
    // The refused calls must not have left anything on the device context either.
    EXPECT_TRUE(InkOf(canvas).count == 0);

    ImgX img;
    White(img, 20, 20);
    img.LetIsChanged(false);
    EXPECT_PROGRAM_ERROR(img.Text().Draw(0, 0, "x", 10, 0x01000000), 5, "ImgX.Text.Draw",
                         "Invalid Color Parameter");
    EXPECT_PROGRAM_ERROR(img.Text().DrawBound(0, 0, 10, 10, "x", 10, 0x01000000), 5, "ImgX.Text.DrawBound",
                         "Invalid Color Parameter");
    EXPECT_FALSE(img.IsChanged());
}

// Onto a device context the text is drawn in its colour, its turned bounding box placed at the
// given point; the picture is not touched.
TEST_F(TextTest, RenderDrawsOntoTheDeviceContext) {
    for (float angle : {0.0f, 45.0f, 160.0f, 250.0f}) {
        SCOPED_TRACE(angle);
        ImgX img;
        White(img, 10, 10);
        img.LetIsChanged(false);
        img.Text().LetAntialias(false);
        img.Text().LetAngle(angle);
        int32_t w = 0, h = 0;
        // Measured after the angle is set, so w and h describe the turned box.
        img.Text().CalcTextSize("Render", 14, w, h);
        QImage canvas;
        auto dc = Canvas(canvas, 200, 200);
        gdi::SetBkMode(dc.get(), gdi::TRANSPARENT);
        img.Text().Render(dc.get(), 50, 60, "Render", 14, kRed);
        const Ink ink = InkOf(canvas);
        EXPECT_TRUE(ink.Inside(50, 60, 50 + w, 60 + h)) << ink.minX << "," << ink.minY << " .. " << ink.maxX
                                                        << "," << ink.maxY << " box " << w << "x" << h;
        EXPECT_GT(ink.count, 40);
        if (angle == 0) {
            for (int y = ink.minY; y <= ink.maxY; ++y)
                for (int x = ink.minX; x <= ink.maxX; ++x)
                    if (!IsWhite(canvas.pixel(x, y))) {
                        // QRgb keeps red in the high byte and a Windows colour value keeps it in
                        // the low one, so kRed, 0x0000FF, appears here as 0xFF0000.
                        ASSERT_EQ(canvas.pixel(x, y) & 0xFFFFFF, 0xFF0000u);
                    }
        }
        // The device context gets its text colour back.
        EXPECT_EQ(gdi::GetTextColor(dc.get()), 0u);
        EXPECT_FALSE(img.IsChanged());
    }
}

TEST_F(TextTest, DrawBoundWrapsAndSizesAnOpenBoxToTheText) {
    const QString text = "alpha beta gamma delta epsilon";
    ImgX img;
    White(img, 200, 120);
    img.Text().LetAntialias(false);
    int32_t lineW = 0, lineH = 0;
    img.Text().CalcTextSize("alpha", 12, lineW, lineH);
    int32_t w = 70, h = 0;
    img.Text().CalcTextSize(text, 12, w, h);
    // Guards the test itself: the text must need at least three lines at this width, or the ink
    // check at the end would prove nothing.
    ASSERT_GE(h, 3 * lineH);
    // Height 0 leaves the box open, so the lines run on for the measured height h.
    img.Text().DrawBound(5, 7, 70, 0, text, 12, kBlack);
    const Ink ink = InkOf(img);
    EXPECT_TRUE(ink.Inside(5, 7, 5 + 70, 7 + h));
    EXPECT_GT(ink.maxY - ink.minY, 2 * lineH);
}

TEST_F(TextTest, DrawBoundAlignment) {
    struct Result {
        int32_t alignment;
        Ink ink;
        QByteArray pixels;
    };
    std::vector<Result> results;
    for (int32_t alignment : {0, 1, 2, 7}) {
        ImgX img;
        White(img, 200, 40);
        img.Text().DrawBound(10, 5, 150, 30, "Mid", 12, kBlack, alignment);
        const ImgXByteArray a = Pixels(img);
        results.push_back(
            {alignment, InkOf(img),
             QByteArray(reinterpret_cast<const char*>(a.Data.data()), qsizetype(a.Data.size()))});
        EXPECT_TRUE(results.back().ink.Inside(10, 5, 160, 35)) << alignment;
    }
    // The results follow the order of the alignment list. The references are taken after the loop,
    // since a growing vector could move its elements and leave them dangling.
    const Ink& left = results[0].ink;
    const Ink& centre = results[1].ink;
    const Ink& right = results[2].ink;
    EXPECT_LT(left.minX, 14);
    // The box runs from 10 to 160, so its middle is 10 + 150 / 2 = 85.
    EXPECT_NEAR((centre.minX + centre.maxX) / 2, 85, 3);
    EXPECT_GT(right.maxX, 154);
    EXPECT_EQ(results[3].pixels, results[0].pixels);  // an unknown code draws left-aligned
}

// Justified text: every line but the last of a paragraph, and but a line of one word, reaches the
// right edge.
TEST_F(TextTest, JustifiedLinesReachTheRightEdge) {
    ImgX img;
    White(img, 300, 300);
    // This context logs its calls and also draws into its own image, so the test can compare what
    // was asked for with the ink that resulted.
    gdi::RecordingDC dc(260, 200);
    const int right = 150;
    // The box starts at 10 and is 140 wide, which puts its right edge at 150; alignment 3
    // justifies.
    img.Text().RenderBound(&dc, 10, 10, right - 10, 180,
                           "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor\r"
                           "incididunt ut labore",
                           12, kBlack, 3);
    const std::vector<TextCall> lines = TextCalls(dc);
    ASSERT_GE(lines.size(), 4u);
    const int lineHeight = lines[1].y - lines[0].y;
    ASSERT_GT(lineHeight, 8);
    int justified = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text.toStdString());
        EXPECT_EQ(lines[i].x, 10);
        // The carriage return before "incididunt" starts the second paragraph, so the line ahead
        // of that word ends the first one and stays unstretched.
        const bool lastOfParagraph = i + 1 == lines.size() || lines[i + 1].text.startsWith("incididunt");
        // Only this line's own rows are scanned, so a neighbour that reaches the edge cannot stand
        // in for it.
        const Ink ink = InkOf(dc.image, lines[i].y, lines[i].y + lineHeight);
        ASSERT_GT(ink.count, 0);
        EXPECT_LT(ink.maxX, right);
        const bool stretched = !lastOfParagraph && lines[i].text.contains(' ');
        EXPECT_EQ(lines[i].justified, stretched);
        if (stretched) {
            EXPECT_GE(ink.maxX, right - 3);
            ++justified;
        }
    }
    // Without this the test could pass with no stretched line checked at all.
    EXPECT_GE(justified, 2);
    // Justification is cleared after each line.
    EXPECT_EQ(dc.justifyExtra, 0);
}

TEST_F(TextTest, JustifiedTextStopsAtTheBottom) {
    ImgX img;
    White(img, 300, 70);
    const QString many =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen seventeen eighteen nineteen twenty";
    img.Text().LetAntialias(false);
    int32_t w = 0, lh = 0;
    img.Text().CalcTextSize("A", 12, w, lh);
    {
        // Room for two and a half lines: the third line starts inside, a fourth would not.
        gdi::RecordingDC dc(300, 300);
        // A line is drawn if its top lies inside the box, even when its foot does not. With a line
        // height of 20 the box covers rows 20 to 69: lines start at 20, 40 and 60, and the next
        // would start at 80.
        img.Text().RenderBound(&dc, 0, 20, 80, lh * 5 / 2, many, 12, kBlack, 3);
        const std::vector<TextCall> lines = TextCalls(dc);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2].y, 20 + 2 * lh);
    }
    {
        // No height: the lines run down to the picture's height (70).
        gdi::RecordingDC dc(300, 300);
        img.Text().RenderBound(&dc, 0, 0, 80, 0, many, 12, kBlack, 3);
        const std::vector<TextCall> lines = TextCalls(dc);
        ASSERT_FALSE(lines.empty());
        // The last line starts above row 70 and another would start at or below it. The device
        // context is 300 high, so it is the picture that sets the limit.
        EXPECT_LT(lines.back().y, 70);
        EXPECT_GE(lines.back().y + lh, 70);
    }
}

TEST_F(TextTest, JustifiedParagraphsKeepTheLineFeedOfCarriageReturnPairs) {
    ImgX img;
    White(img, 100, 100);
    gdi::RecordingDC dc(300, 200);
    // Only the carriage return ends a paragraph. The line feed of a pair therefore stays at the
    // head of the next one, and the two returns at the end yield two empty paragraphs, four lines
    // in all.
    img.Text().RenderBound(&dc, 0, 0, 280, 150, "first line\r\nsecond\tline\r\r", 12, kBlack, 3);
    const std::vector<TextCall> lines = TextCalls(dc);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "first line");
    EXPECT_EQ(lines[1].text, "\nsecond  line");  // a tab is two spaces
    EXPECT_EQ(lines[2].text, " ");               // an empty paragraph is one space
    EXPECT_EQ(lines[3].text, " ");
    EXPECT_GT(lines[1].y, lines[0].y);
}

TEST_F(TextTest, JustifiedTextIntoThePicture) {
    ImgX img;
    White(img, 200, 100);
    img.Text().DrawBound(10, 10, 120, 80, "aa bb cc dd ee ff gg hh ii jj kk ll mm nn", 12, kBlack, 3);
    const Ink ink = InkOf(img);
    EXPECT_TRUE(ink.Inside(10, 10, 130, 90));
    // The box ends at 130. maxX is taken over all lines together, so one stretched line is enough
    // to satisfy this.
    EXPECT_GE(ink.maxX, 125);  // the first lines are stretched to the right edge
}

TEST_F(TextTest, RenderBoundWrapsOnTheDeviceContext) {
    ImgX img;
    // The picture is much smaller than the box; with a height given, the text may still run past
    // the picture's ten rows.
    White(img, 10, 10);
    QImage canvas;
    auto dc = Canvas(canvas, 200, 120);
    gdi::SetBkMode(dc.get(), gdi::TRANSPARENT);
    img.Text().RenderBound(dc.get(), 20, 10, 60, 100, "wrap these words here", 12, kRed);
    const Ink ink = InkOf(canvas);
    EXPECT_TRUE(ink.Inside(20, 10, 80, 110));
    // At 96 dots per inch, 12 points are 16 pixels, so ink spread over more than 30 rows needs a
    // second line.
    EXPECT_GT(ink.maxY - ink.minY, 30);  // more than one line
}

}  // namespace
