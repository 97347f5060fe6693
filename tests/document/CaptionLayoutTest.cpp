// Caption layout on the PDF printer at 600 dpi and the drawing of a caption on the other
// targets: lines, limits, moves into the printable area (written once), alignment, the
// background box, characters at their scaled printer positions, and a reviewed rendering.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>

#include "CharacterSamples.h"
#include "GoldenImage.h"
#include "document/CaptionDocFixture.h"
#include "src/core/modCommon.h"
#include "src/printer/modUtilitiesFont.h"

namespace {

using modCommon::RoundToLong;

// Printable area of the layout tests: margins 250 left and 300 top, 10800 by 14400 twips.
constexpr double LeftM = 250, TopM = 300, PrintW = 10800, PrintH = 14400;
// With these margins the limits come to 11050 twips on the right and 14700 at the bottom, measured
// like the frame positions from the corner of the sheet and not from the margin.
constexpr double RightLimit = LeftM + PrintW, BottomLimit = TopM + PrintH;

// Gives each test a current album with a known default format and a known printable area. A
// caption copies that format on its first load, so the expected colours, font and positions follow
// from the constants here.
class CaptionLayoutTest : public DocumentDbTest {
protected:
    void SetUp() override {
        DocumentDbTest::SetUp();
        UseGeometry(LeftM, TopM, PrintW, PrintH);
        // The album has to be current before the next line dereferences its default format, and
        // the format has to be complete before a caption is loaded, because a later change of the
        // default does not reach a caption that has its format row.
        MakeCurrentAlbum(NewAlbum());
        clsCaptionStyleFixed& def = *document::CurrentAlbum->DefaultFormat();
        def.LetAlignment(1);
        // An opaque navy box (0, 0, 128) under yellow text (255, 255, 0): the pixel checks below
        // look for just these two colours.
        def.LetBgTransparent(false);
        def.LetBgRed(0);
        def.LetBgGreen(0);
        def.LetBgBlue(128);
        def.LetFgRed(255);
        def.LetFgGreen(255);
        def.LetFgBlue(0);
        def.LetFontName(QStringLiteral("Arial"));
        def.LetFontSize(13.0);
        def.LetFontBold(false);
        def.LetFontItalic(false);
        // Without a margin the text starts at the frame's corner, so tests that set no margin can
        // compute drawn positions from the frame position alone.
        def.LetMargin(0.0);
    }

    // Measures with the font record the caption holds at the moment of the call. After a change of
    // the font size a width taken earlier no longer applies and has to be measured again.
    static double Width(const QString& text, const clsCaption& c) {
        return Printer::TYPrinter().TextWidthTwips(text, c.FontRecord());
    }
    static double Height(const QString& text, const clsCaption& c) {
        return Printer::TYPrinter().TextHeightTwips(text, c.FontRecord());
    }

    // One text call of a render: the string passed and its position in device pixels, not twips.
    struct Drawn {
        QString text;
        int left, top;
    };
    // The characters a render drew, in order, with their cells' top-left corners.
    static std::vector<Drawn> DrawnText(const gdi::RecordingDC& dc) {
        // The greedy group runs up to the last quote that is followed by two numbers, so a quote
        // inside the drawn text does not end it. The dot has to match line breaks too, or a text
        // holding a line feed would be skipped.
        static const QRegularExpression call(QStringLiteral(R"re(^DrawTextEx\("(.*)",(-?\d+),(-?\d+),)re"),
                                             QRegularExpression::DotMatchesEverythingOption);
        std::vector<Drawn> out;
        for (const QString& c : dc.calls) {
            const auto m = call.match(c);
            // Calls of other kinds, such as font selections, do not match and are dropped, so an
            // index into the result counts drawn texts and not device calls.
            if (m.hasMatch()) out.push_back({m.captured(1), m.captured(2).toInt(), m.captured(3).toInt()});
        }
        return out;
    }
};

TEST_F(CaptionLayoutTest, AFrameInTheMarginMovesIntoThePrintableAreaWrittenOnce) {
    auto s = LoadCaption(QStringLiteral("Edge"), 2000, 2000);
    clsCaption& c = *s.caption;
    // Position 0, 0 lies 250 twips left of the printable area and 300 above it, so both
    // coordinates have to move.
    c.LetFrameLeft(0);
    c.LetFrameTop(0);
    // The two setters above write to the row themselves. Clearing the recorder here leaves just
    // the writes made by the layout.
    recorder.Clear();
    gdi::RecordingDC dc(800, 1000);
    c.RenderToFile(&dc, 0.05, 0.05);
    EXPECT_EQ(c.FrameLeft(), LeftM);
    EXPECT_EQ(c.FrameTop(), TopM);
    // The list is compared whole and in order: one write of Left, then one of Top. A second write
    // of either field would fail here.
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaption")),
              (QStringList{QStringLiteral("Left"), QStringLiteral("Top")}));
    // Puts the table's cursor on the caption's row before the raw reads, which then show that the
    // move reached the database and not just the object.
    tblCaption::tblCaptionGoToID(c.ID());
    EXPECT_EQ(ReadRaw("tblCaption", "Left").toDouble(), LeftM);
    EXPECT_EQ(ReadRaw("tblCaption", "Top").toDouble(), TopM);
    // The frame now stands on the limits, so laying it out again, for the file and for the screen,
    // must write nothing.
    recorder.Clear();
    c.RenderToFile(&dc, 0.05, 0.05);
    c.RenderToViewingWindow();
    EXPECT_TRUE(recorder.All().isEmpty());
}

TEST_F(CaptionLayoutTest, ALandscapePageTakesTheTurnedMargins) {
    auto s = LoadCaption(QStringLiteral("Turned"), 2000, 2000);
    // The page is turned after the caption was loaded, so the layout has to follow the page's
    // orientation at the time of the render.
    s.page->LetIsPortrait(false);
    s.caption->LetFrameLeft(0);
    s.caption->LetFrameTop(0);
    s.caption->RenderToViewingWindow();
    // In landscape the left margin is the portrait top margin and the top margin the left one.
    EXPECT_EQ(s.caption->FrameLeft(), TopM);
    // The result is 300 from the left and 250 from the top. The two margins differ on purpose of
    // the check: with equal ones an exchange could not be seen.
    EXPECT_EQ(s.caption->FrameTop(), LeftM);
}

TEST_F(CaptionLayoutTest, ThePreviewDrawsAtItsOwnFactorsWithAFittedFont) {
    gdi::RecordingDC dc(900, 1100);
    host.Preview.dc = &dc;
    // The factors differ for x and y, so a mix-up of the two would show. The caption stands 1250 -
    // 250 = 1000 twips in and 1300 - 300 = 1000 down, which puts its first character at pixel 80,
    // 60.
    host.Preview.pixPerTwipX = 0.08;
    host.Preview.pixPerTwipY = 0.06;
    auto s = LoadCaption(QStringLiteral("Preview me"), 1250, 1300);
    clsCaption& c = *s.caption;
    c.RenderToPreview();
    const std::vector<Drawn> drawn = DrawnText(dc);
    // "Preview me" has ten characters counting the space, and each is drawn by a call of its own.
    ASSERT_EQ(drawn.size(), size_t(10));
    EXPECT_EQ(drawn[0].left, RoundToLong(0.08 * 1000));
    EXPECT_EQ(drawn[0].top, RoundToLong(0.06 * 1000));
    // The tenth character stands after the printer width of the nine before it, scaled to pixels.
    // The widths of the preview's own font play no part in the position.
    EXPECT_EQ(drawn[9].left, RoundToLong(0.08 * (1000 + Width(QStringLiteral("Preview m"), c))));
    // The box: left 1000 twips in, 0.08 pixels per twip.
    EXPECT_EQ(dc.image.pixel(RoundToLong(0.08 * 1000), RoundToLong(0.06 * 1000)), qRgb(0, 0, 128));
    // The font drawn with is fitted so that the widest line is as wide as on paper at the
    // preview's scale: no wider, and one pixel taller would be wider.
    int32_t height = 0;
    // Keeps the height of the last font selected before the first text is drawn. Fonts selected
    // earlier are overwritten on the way, and the loop stops at the first text call so that later
    // selections do not count.
    for (const QString& call : dc.calls) {
        static const QRegularExpression font(QStringLiteral(R"re(^SelectObject\(Font [^,]*,(-?\d+),)re"));
        const auto m = font.match(call);
        if (m.hasMatch()) height = m.captured(1).toInt();
        if (call.startsWith(QLatin1String("DrawTextEx"))) break;
    }
    // A negative height asks for a character height instead of a cell height. A 0 here would mean
    // that no font selection was found before the text.
    ASSERT_LT(height, 0);
    const int32_t target = RoundToLong(0.08 * c.WidestLineTwips());
    gdi::LogFont lf;
    // 0.06 pixels per twip times 1440 twips per inch gives 86.4 pixels per inch, the vertical
    // resolution the font is described for. Its height is then replaced for each measurement.
    modUtilities::TYFontToLogFont(lf, c.FontRecord(), 0.06 * 1440);
    // Measures the widest line at a given font height with a temporary font, which is deleted
    // again on every call. The font description is captured by reference, so each call overwrites
    // the height the one before it set.
    const auto widthAt = [&](int32_t h) {
        lf.lfHeight = h;
        gdi::HFONT f = gdi::CreateFontIndirect(lf);
        gdi::SIZE size;
        modUtilities::APIStrSize(&dc, f, c.WidestLineText(), size);
        gdi::DeleteObject(f);
        return size.cx;
    };
    EXPECT_LE(widthAt(height), target);
    // Heights are negative, so subtracting 1 makes the font taller: -17 becomes -18.
    EXPECT_GT(widthAt(height - 1), target);
}

TEST_F(CaptionLayoutTest, LinesBreakAtCarriageReturns) {
    // A carriage return ends a line and takes a line feed right after it along, while a line feed
    // on its own stays inside the line. A break at the end opens one more, empty line, and an
    // empty text still has one line.
    struct Case {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("abc\r\nde\rf"), {QStringLiteral("abc"), QStringLiteral("de"), QStringLiteral("f")}},
        {QStringLiteral("abc\r\n"), {QStringLiteral("abc"), QString()}},
        {QStringLiteral("a\nb"), {QStringLiteral("a\nb")}},
        {QString(), {QString()}},
    };
    auto s = LoadCaption(QStringLiteral("x"), 2000, 2000);
    for (const Case& k : cases) {
        s.caption->LetText(k.text);
        s.caption->RenderToViewingWindow();
        QStringList got;
        // Lines are numbered from 1 up to and including the line count.
        for (int i = 1; i <= s.caption->LineCount(); ++i) got << s.caption->Line(i);
        EXPECT_EQ(got, k.lines) << k.text.toStdString();
    }
    // An empty caption has no widest line: the empty text, width 0.
    EXPECT_EQ(s.caption->WidestLineText(), QString());
    EXPECT_EQ(s.caption->WidestLineTwips(), 0.0);
}

TEST_F(CaptionLayoutTest, AWidestLineThatIsGoneFallsBackOnTheEmptyLine) {
    auto s = LoadCaption(QStringLiteral("a\rb\rthe widest line"), 2000, 2000);
    s.caption->RenderToViewingWindow();
    EXPECT_EQ(s.caption->WidestLineText(), QStringLiteral("the widest line"));
    // The new text has two empty lines, while the widest line of the old text was the third. A
    // remembered line number would now point past the end.
    s.caption->LetText(QStringLiteral("\r"));
    s.caption->RenderToViewingWindow();
    EXPECT_EQ(s.caption->WidestLineText(), QString());
    gdi::RecordingDC dc(400, 400);
    // No expectation follows these two draws: they have to run through without an error although
    // there is no widest line to fit a font to.
    s.caption->RenderToFile(&dc, 0.05, 0.05);
    s.caption->RenderToPreview();
}

TEST_F(CaptionLayoutTest, TheLineLimitCountsALastLineThatFitsOnlyInPart) {
    auto s = LoadCaption(QStringLiteral("x"), 2000, 2000);
    // The height of a single "I" in the caption's font serves as the unit for the page heights
    // below. The loop confirms that it equals the caption's line height.
    const double h = Height(QStringLiteral("I"), *s.caption);
    ASSERT_GT(h, 0.0);
    QStringList many;
    // 70 lines are more than any case below lets through, so it is the page height and not the
    // text that ends the layout.
    for (int i = 1; i <= 70; ++i) many << QStringLiteral("line %1").arg(i);
    s.caption->LetText(many.join(QLatin1Char('\r')));
    // A page 53.33 lines high takes 54 lines, the last one in part, but a remainder as small as
    // 0.005 of a line adds none, so 53.005 gives 53.
    struct Case {
        double linesHigh;
        int limit;
    } cases[] = {{60.0, 60}, {53.33, 54}, {53.005, 53}, {10.5, 11}};
    for (const Case& k : cases) {
        // The printable height changes while the caption stays loaded, so each render has to work
        // out the limit afresh.
        UseGeometry(LeftM, TopM, PrintW, k.linesHigh * h);
        s.caption->RenderToViewingWindow();
        EXPECT_EQ(s.caption->LineCount(), k.limit) << k.linesHigh;
        // The lines past the limit are dropped from the end: the last one kept carries the limit
        // as its number.
        EXPECT_EQ(s.caption->Line(s.caption->LineCount()), QStringLiteral("line %1").arg(k.limit));
        EXPECT_DOUBLE_EQ(s.caption->LineHeight(), h);
    }
    // 11 lines of a page 10.5 lines high: the block is taller than the printable area.
    EXPECT_EQ(s.caption->FrameTop(), TopM);
    // The frame height is held to the printable height of 10.5 lines although 11 lines are
    // counted. The margin is 0 here, so the frame adds nothing to the text.
    EXPECT_DOUBLE_EQ(s.caption->FrameHeight(), 10.5 * h);
}

TEST_F(CaptionLayoutTest, ALineKeepsNoMoreCharactersThanOneAndAHalfWidthsOfIFillThePrintableWidth) {
    auto s = LoadCaption(QStringLiteral("x"), 2000, 2000);
    clsCaption& c = *s.caption;
    // With an "I" 72 twips wide, for example, the limit would be 10800 / 72 * 1.5 = 225
    // characters.
    const int32_t limit = RoundToLong(PrintW / Width(QStringLiteral("I"), c) * 1.5);
    ASSERT_GT(limit, 10);
    // Characters without width make a line far longer than the limit that still fits the width.
    const QString line = QStringLiteral("A") + QString(limit + 74, QChar(0x200B));
    ASSERT_LT(Width(line, c), PrintW);
    c.LetText(line + QStringLiteral("\rshort"));
    c.RenderToViewingWindow();
    EXPECT_EQ(c.Line(1), line.left(limit));
    // What is cut off the first line is lost and does not run over into the second.
    EXPECT_EQ(c.Line(2), QStringLiteral("short"));
}

TEST_F(CaptionLayoutTest, ABlockPastTheRightOrBottomLimitMovesInsideCountingTheTextAlone) {
    auto s = LoadCaption(QStringLiteral("Summer holidays at the lake"), 2000, 2000);
    clsCaption& c = *s.caption;
    // The margin adds 2 * 144 = 288 twips to the frame's width and height, which is the overhang
    // checked further down.
    c.LetMargin(144);
    const double w = Width(QStringLiteral("Summer holidays at the lake"), c);
    // The frame is put 1000 twips before the right limit, so the text has to be wider than that
    // for a move to be needed at all.
    ASSERT_GT(w, 1000.0);
    c.LetFrameLeft(RightLimit - 1000);
    c.LetFrameTop(BottomLimit - 10);
    recorder.Clear();
    c.RenderToViewingWindow();
    // It is the text width without the margins that is brought up to the limit. The tolerance
    // allows for floating-point error in the subtraction.
    EXPECT_NEAR(c.FrameLeft(), RightLimit - w, 1e-6);
    // The caption has one line, so the height of its block is a single line height.
    EXPECT_NEAR(c.FrameTop(), BottomLimit - c.LineHeight(), 1e-6);
    // The frame reaches twice the margin past the limits.
    EXPECT_NEAR(c.FrameLeft() + c.FrameWidth() - RightLimit, 288.0, 1e-6);
    EXPECT_NEAR(c.FrameTop() + c.FrameHeight() - BottomLimit, 288.0, 1e-6);
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaption")),
              (QStringList{QStringLiteral("Left"), QStringLiteral("Top")}));
    // Inside already: nothing moves.
    c.LetFrameLeft(3000);
    c.LetFrameTop(3000);
    c.RenderToViewingWindow();
    EXPECT_EQ(c.FrameLeft(), 3000.0);
    EXPECT_EQ(c.FrameTop(), 3000.0);
}

TEST_F(CaptionLayoutTest, ACaptionWiderThanThePrintableAreaIsCutAndPlacedAtTheLeftMargin) {
    auto s = LoadCaption(QStringLiteral("x"), 2000, 2000);
    clsCaption& c = *s.caption;
    // At this size 30 times "W" and 25 times "M" are both wider than the 10800 twips available, so
    // the first and third lines are cut for their width.
    c.LetFontSize(72.0f);
    c.LetMargin(100);
    const QString wide = QString(30, QLatin1Char('W'));
    c.LetText(wide + QStringLiteral("\rshort\r") + QString(25, QLatin1Char('M')));
    c.LetFrameLeft(5000);
    c.RenderToViewingWindow();
    EXPECT_EQ(c.FrameLeft(), LeftM);
    // The text width is held at the full printable width although the lines that remain are
    // narrower. The frame then adds the margin of 100 on both sides and comes to 11000.
    EXPECT_DOUBLE_EQ(c.TextWidth(), PrintW);
    EXPECT_DOUBLE_EQ(c.FrameWidth(), PrintW + 200);
    EXPECT_EQ(c.Line(2), QStringLiteral("short"));
    for (int i : {1, 3}) {
        const QString line = c.Line(i);
        ASSERT_GE(line.size(), 1);
        // The comparison is strict: a beginning exactly as wide as the printable area already
        // counts as too wide, as the check below for one more character shows.
        EXPECT_LT(Width(line, c), PrintW) << i;
        // The longest such beginning: one more character is too wide.
        const QString original = i == 1 ? wide : QString(25, QLatin1Char('M'));
        EXPECT_GE(Width(original.left(line.size() + 1), c), PrintW) << i;
    }
    // The widest line is measured after the cut, so it differs from the text width, which stays at
    // the printable width.
    EXPECT_EQ(c.WidestLineTwips() < PrintW, true);
}

TEST_F(CaptionLayoutTest, AlignmentShiftsEveryLineButTheWidest) {
    auto s = LoadCaption(QStringLiteral("A much wider first line\rshort"), 2000, 2000);
    clsCaption& c = *s.caption;
    // 600 pixels per inch over 1440 twips per inch, about 0.417 pixels per twip.
    const double x = 600.0 / 1440.0;
    const double w1 = Width(QStringLiteral("A much wider first line"), c);
    const double w2 = Width(QStringLiteral("short"), c);
    struct Case {
        int alignment;
        double shift;
    } cases[] = {{1, 0.0}, {2, (w1 - w2) / 2}, {3, w1 - w2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.alignment);
        c.LetAlignment(k.alignment);
        // A fresh device for each case, because the recorded calls add up and the indexes below
        // count from the first text drawn.
        gdi::RecordingDC dc(4000, 4000);
        c.RenderToFile(&dc, x, x);
        const std::vector<Drawn> drawn = DrawnText(dc);
        // The first line has 23 characters and the second 5. The carriage return between them is
        // not drawn, so index 23 is the "s" of "short".
        ASSERT_EQ(drawn.size(), size_t(23 + 5));
        // The device's origin is the corner of the printable area, so the left margin has to come
        // off the frame position.
        const double left = c.FrameLeft() - LeftM;
        EXPECT_EQ(drawn[0].left, RoundToLong(x * left)) << k.alignment;
        EXPECT_EQ(drawn[23].text, QStringLiteral("s"));
        EXPECT_EQ(drawn[23].left, RoundToLong(x * (left + k.shift))) << k.alignment;
    }
    // Two equally wide lines: the first is the widest, the second is shifted by 0.
    c.LetAlignment(3);
    c.LetText(QStringLiteral("same\rsame"));
    gdi::RecordingDC dc(4000, 4000);
    c.RenderToFile(&dc, x, x);
    const std::vector<Drawn> drawn = DrawnText(dc);
    ASSERT_EQ(drawn.size(), size_t(8));
    EXPECT_EQ(drawn[0].left, drawn[4].left);
    EXPECT_EQ(c.WidestLineText(), QStringLiteral("same"));
}

TEST_F(CaptionLayoutTest, CharactersStandAtTheirScaledPrinterPositions) {
    auto s = LoadCaption(QStringLiteral("Wallpaper\rline two"), 3000, 4000);
    clsCaption& c = *s.caption;
    // The margin moves the text 120 twips in and down from the frame's corner. The first
    // character's top is then at 0.07 * (120 + 4000 - 300) = 267.4, pixel 267.
    c.LetMargin(120);
    const double x = 0.05, y = 0.07;
    gdi::RecordingDC dc(800, 1200);
    c.RenderToFile(&dc, x, y);
    const std::vector<Drawn> drawn = DrawnText(dc);
    ASSERT_EQ(drawn.size(), size_t(9 + 8));
    const double x0 = 120 + (3000 - LeftM);
    const QString line = QStringLiteral("Wallpaper");
    for (int k = 0; k < line.size(); ++k) {
        // The text before a character is measured as one string and then scaled and rounded once.
        // Adding up widths rounded to pixels would let the error grow along the line.
        const double before = k == 0 ? 0.0 : Width(line.left(k), c);
        EXPECT_EQ(drawn[size_t(k)].text, QString(line.at(k)));
        EXPECT_EQ(drawn[size_t(k)].left, RoundToLong(x * (x0 + before))) << k;
        EXPECT_EQ(drawn[size_t(k)].top, RoundToLong(y * (120 + 4000 - TopM)));
    }
    // Index 9 is the first character of the second line, one printer line height lower before
    // scaling.
    EXPECT_EQ(drawn[9].top, RoundToLong(y * (120 + 4000 - TopM + c.LineHeight())));
}

// Texts of characters that take more than one UTF-16 unit, as lists of those characters.
std::vector<std::pair<std::string, QStringList>> WideTexts() {
    // Every wide character is followed by a "z", so a test also sees whether the character after
    // it lands in the right place.
    std::vector<std::pair<std::string, QStringList>> texts{{"party night", samples::PartyNight()}};
    for (const samples::Character& c : samples::WideCharacters())
        texts.emplace_back(c.what, samples::LettersThen(QStringLiteral("ab"), c.text)
                                       << c.text << QStringLiteral("z"));
    return texts;
}

TEST_F(CaptionLayoutTest, EachCharacterAsAReaderSeesItIsDrawnWholeAtItsScaledPrinterPosition) {
    auto s = LoadCaption(QStringLiteral("x"), 3000, 4000);
    clsCaption& c = *s.caption;
    const double x = 0.05, y = 0.07, x0 = 3000 - LeftM;
    for (const auto& [what, pieces] : WideTexts()) {
        SCOPED_TRACE(what);
        c.LetText(pieces.join(QString()));
        gdi::RecordingDC dc(800, 1200);
        c.RenderToFile(&dc, x, y);
        const std::vector<Drawn> drawn = DrawnText(dc);
        // One draw per piece: a character split into its UTF-16 units would give more calls than
        // there are pieces.
        ASSERT_EQ(drawn.size(), size_t(pieces.size()));
        QString before;
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            EXPECT_EQ(drawn[size_t(k)].text, pieces[k]) << k;
            EXPECT_EQ(drawn[size_t(k)].left, RoundToLong(x * (x0 + (k == 0 ? 0.0 : Width(before, c))))) << k;
            // The text before grows by whole pieces, so a position is never measured from a string
            // that ends inside a character.
            before += pieces[k];
        }
    }
}

TEST_F(CaptionLayoutTest, ALineCutToTheCharacterLimitKeepsWholeCharacters) {
    auto s = LoadCaption(QStringLiteral("x"), 2000, 2000);
    clsCaption& c = *s.caption;
    // The limit is the one computed for plain text in the test above, here counted in UTF-16
    // units.
    const qsizetype limit = RoundToLong(PrintW / Width(QStringLiteral("I"), c) * 1.5);
    for (const samples::Character& wide : samples::WideCharacters()) {
        // The limit falls after each unit of the character in turn.
        for (qsizetype inside = 1; inside < wide.text.size(); ++inside) {
            SCOPED_TRACE(std::string(wide.what) + ", cut after unit " + std::to_string(inside));
            // Characters without width keep the line narrower than the printable width.
            QStringList pieces{QStringLiteral("A")};
            // The "A" and the fillers come to limit - inside units, so the limit falls after that
            // many units of the wide character. With a limit of 225 and inside = 1 there are 224
            // units before it, and just its first unit would still fit.
            for (qsizetype k = 1; k < limit - inside; ++k) pieces << QString(QChar(0x200B));
            pieces << wide.text << QStringLiteral("z");
            c.LetText(pieces.join(QString()));
            c.RenderToViewingWindow();
            // The wide character and the "z" are both gone: the line ends before the character and
            // so stays shorter than the limit by the units that would have fitted.
            EXPECT_EQ(c.Line(1), pieces.mid(0, pieces.size() - 2).join(QString()));
        }
    }
}

TEST_F(CaptionLayoutTest, ALineCutToThePrintableWidthKeepsWholeCharacters) {
    auto s = LoadCaption(QStringLiteral("x"), 2000, 2000);
    clsCaption& c = *s.caption;
    c.LetFontSize(72.0f);
    for (const auto& [what, text] : WideTexts()) {
        SCOPED_TRACE(what);
        QStringList pieces;
        // Wide characters alternate with "W", and at 72 points the twelve pairs run past the
        // printable width.
        for (int k = 0; k < 12; ++k) pieces << QStringLiteral("W") << text;
        c.LetText(pieces.join(QString()));
        c.RenderToViewingWindow();
        const QString kept = c.Line(1);
        ASSERT_TRUE(samples::IsWholeBeginning(pieces, kept)) << kept.size() << " units kept";
        // Shows that something was cut, and so guarantees that a next piece exists for the last
        // check to add.
        ASSERT_LT(kept.size(), pieces.join(QString()).size());
        EXPECT_LT(Width(kept, c), PrintW);
        // The longest such beginning: one more character is too wide.
        EXPECT_GE(Width(kept + pieces[samples::PiecesIn(pieces, kept)], c), PrintW);
    }
}

TEST_F(CaptionLayoutTest, TheBackgroundBoxCoversTheFrameUnlessTransparent) {
    auto s = LoadCaption(QStringLiteral("Box"), 1690, 1740);  // 1440 twips into the printable area
    clsCaption& c = *s.caption;
    c.LetMargin(300);
    const double f = 0.05;
    const QRgb navy = qRgb(0, 0, 128);
    {
        gdi::RecordingDC dc(400, 400);
        c.RenderToFile(&dc, f, f);
        // 0.05 * 1440 = 72, so the box starts at pixel 72, 72.
        const int left = RoundToLong(f * 1440), top = RoundToLong(f * 1440);
        const int w = RoundToLong(f * c.FrameWidth()), h = RoundToLong(f * c.FrameHeight());
        EXPECT_EQ(dc.image.pixel(left, top), navy);
        // The far edges are exclusive: the last pixel of the box is at left + w - 1 and top + h -
        // 1, and the checks below find the pixels just outside still white.
        EXPECT_EQ(dc.image.pixel(left + w - 1, top + h - 1), navy);
        EXPECT_EQ(dc.image.pixel(left - 1, top), qRgb(255, 255, 255));
        EXPECT_EQ(dc.image.pixel(left + w, top + h - 1), qRgb(255, 255, 255));
        EXPECT_EQ(dc.image.pixel(left, top + h), qRgb(255, 255, 255));
    }
    c.LetBgTransparent(true);
    {
        gdi::RecordingDC dc(400, 400);
        c.RenderToFile(&dc, f, f);
        int navyPixels = 0, yellowish = 0;
        for (int yy = 0; yy < dc.image.height(); ++yy)
            for (int xx = 0; xx < dc.image.width(); ++xx) {
                const QRgb p = dc.image.pixel(xx, yy);
                if (p == navy) ++navyPixels;
                // The text is looked for with a loose colour range, since pixels at the edge of a
                // glyph can be blended with the white behind it. Navy, as a flat fill, is compared
                // exactly.
                if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 100) ++yellowish;
            }
        EXPECT_EQ(navyPixels, 0);
        EXPECT_GT(yellowish, 0);
    }
}

TEST_F(CaptionLayoutTest, ThePrinterDrawsWholeLinesIntoAPrintJob) {
    auto s = LoadCaption(QStringLiteral("Printed caption\rsecond line"), 2000, 2000);
    // The print job has to be open before the caption is drawn to the printer and ended before the
    // PDF is read.
    ASSERT_TRUE(Printer::TYPrinter().AStartDoc(true, QStringLiteral("TYPage 1")));
    s.caption->RenderToPrinter();
    Printer::TYPrinter().AEndDoc();
    const QString pdf = typrint::LastPdfFile();
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    QProcess p;
    // The dash sends the extracted text to standard output. The tool pdftotext has to be installed
    // where the test runs, or the wait below fails.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Printed caption"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("second line"))) << text.toStdString();
}

// A three-line centred caption on the main window's canvas at the screen's scale, compared with
// the reviewed picture tests/fixtures/captions/ThreeLineCentred.png.
TEST_F(CaptionLayoutTest, AThreeLineCentredCaptionOnTheCanvasMatchesTheReviewedPicture) {
    QImage canvas(360, 140, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    // The host keeps a plain pointer, so the device and the image under it have to live through
    // the render. Both are declared before the caption and go after it.
    host.Main.dc = dc.get();
    auto s = LoadCaption(QStringLiteral("Summer 1998\rGrandma's garden at Lakeside\rwith the dogs"),
                         LeftM + 300, TopM + 300);
    clsCaption& c = *s.caption;
    c.LetAlignment(2);
    c.LetMargin(150);
    c.LetFontSize(16.0f);
    // Raises the counter that makes the screen font be fitted anew, so the picture does not depend
    // on a font fitted before the settings above.
    document::Main().ScreenFontRecalcRequest();
    c.RenderToViewingWindow();

    EXPECT_TRUE(golden::MatchesReference(
        canvas, golden::ReferencePath(QStringLiteral("captions"), QStringLiteral("ThreeLineCentred"))));
}

}  // namespace
