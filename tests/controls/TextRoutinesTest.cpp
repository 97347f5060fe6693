// Text measuring and font fitting on a real device context, the font record as a LOGFONT, the
// first width of a new picture, the font dialog and tiled backgrounds.

#include <QImage>

#include "ControlsFixture.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/modUtilitiesText.h"
#include "src/imaging/modWin32api.h"

namespace {

// Exercises the text, font and picture helpers against real drawing: the fixture lays a device
// context over an in-memory image, and the tests measure on it, draw on it and read pixels back.
// The fitting tests measure their results with the same routine that sets their target, so no
// expected width is tied to one machine's fonts. Where a helper asks the printing side for limits
// or a font check, the test installs its own object in the printing seat for its own scope. Two
// tests also check that the program's call stack ends empty.
class TextRoutinesTest : public ControlsTest {
protected:
    // Must stay declared before dc: members are built in order and destroyed in reverse, so the
    // image exists for as long as the context that points to it.
    QImage canvas{400, 100, QImage::Format_RGB32};
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::ForImage(&canvas);

    // Gives the width in pixels of the text in Arial. Heights are passed negative, as LOGFONT has
    // it for character height, so -21 is a larger font than -20.
    int32_t Width(const QString& text, int32_t height) {
        gdi::LogFont lf;
        lf.lfFaceName = QStringLiteral("Arial");
        lf.lfHeight = height;
        gdi::HFONT font = gdi::CreateFontIndirect(lf);
        gdi::SIZE size;
        modUtilities::APIStrSize(dc.get(), font, text, size);
        return size.cx;
    }
};

TEST_F(TextRoutinesTest, FitFontToWidthOnEmptyTextReturnsAtOnce) {
    gdi::LogFont lf;
    lf.lfFaceName = QStringLiteral("Arial");
    lf.lfHeight = -12;
    // Empty text has no width at any height, so no growth could bring it to 200 pixels.
    modUtilities::FitFontToWidth(dc.get(), QString(), 200, lf);
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(modCallStack::CallStackText(), QStringLiteral("Call Stack (0 Items):\r\n"));
}

TEST_F(TextRoutinesTest, FitFontToWidthStopsOnATextWhoseWidthDoesNotFollowTheFont) {
    gdi::LogFont lf;
    lf.lfFaceName = QStringLiteral("Arial");
    lf.lfHeight = -12;
    modUtilities::FitFontToWidth(dc.get(), QString(QChar(0x200B)), 200, lf);  // zero width
    // Only a range is checked: the height may grow from its start, but to no more than five times
    // it.
    EXPECT_LE(lf.lfHeight, -12);
    EXPECT_GE(lf.lfHeight, -60);
}

TEST_F(TextRoutinesTest, FitFontToWidthGrowsOrShrinksToTheLastHeightThatFits) {
    const QString text = QStringLiteral("Summer holiday 2003");
    // The goal is the width at height -20, so a start of -10 has to grow and one of -30 has to
    // shrink.
    const int32_t target = Width(text, -20);
    struct Case {
        int32_t start;
        // Pixels added to the width measured at -20. An offset of 0 can be met exactly; 3 and -2
        // ask for widths close by that no height need match.
        int32_t targetOffset;
    } cases[] = {{-10, 0}, {-30, 0}, {-10, 3}, {-30, -2}};
    for (const Case& c : cases) {
        gdi::LogFont lf;
        lf.lfFaceName = QStringLiteral("Arial");
        lf.lfHeight = c.start;
        const int32_t goal = target + c.targetOffset;
        modUtilities::FitFontToWidth(dc.get(), text, goal, lf);
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(goal);
        EXPECT_LE(Width(text, lf.lfHeight), goal);
        EXPECT_GT(Width(text, lf.lfHeight - 1), goal);  // one pixel more would be too wide
    }
    // A small font is left alone whatever the widths.
    gdi::LogFont small;
    small.lfFaceName = QStringLiteral("Arial");
    small.lfHeight = -3;
    // 390 pixels is far more than this text needs at height 3, so the fitting would have room to
    // grow the font.
    modUtilities::FitFontToWidth(dc.get(), text, 390, small);
    EXPECT_EQ(small.lfHeight, -3);
}

TEST_F(TextRoutinesTest, FontRecordAsLogFont) {
    struct Case {
        double size;
        // Points times 96 / 72, rounded and negated: 12 gives 16, 10 gives 13.33 and so 13, 7.5
        // gives 10.
        int32_t height;
    } cases[] = {{12, -16}, {10, -13}, {7.5, -10}};
    for (const Case& c : cases) {
        gdi::LogFont lf;
        // Stale values set beforehand show that the conversion clears fields it is given no value
        // for.
        lf.lfUnderline = 1;
        lf.lfEscapement = 900;
        modUtilities::TYFontToLogFont(lf, QStringLiteral("Arial"), c.size, true, false, 96);
        EXPECT_EQ(lf.lfHeight, c.height) << c.size;
        EXPECT_EQ(lf.lfWeight, 700);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfUnderline, 0);
        EXPECT_EQ(lf.lfEscapement, 0);
        EXPECT_EQ(lf.lfCharSet, 1);
    }
    gdi::LogFont lf;
    // 40 characters; a LOGFONT face name holds 32 including the closing null, so 31 remain.
    const QString longName = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
    modUtilities::TYFontToLogFont(lf, longName, 9, false, true, 96);
    EXPECT_EQ(lf.lfFaceName, longName.left(31));
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfItalic, 1);
}

TEST_F(TextRoutinesTest, FirstRenderWidth) {
    struct Limits : modUtilities::PrintingObjects {
        double InitialMajorTwips() override { return 4320.0; }
        double MinWidthTwips() override { return 500.0; }
    } limits;
    // Declared after limits, so it is destroyed first and the seat does not keep a pointer to a
    // dead object.
    core::ScopedInstall<modUtilities::PrintingObjects> installed(modUtilities::PrintingSeat(), limits);
    // The full 4320 applies while the first argument is not the larger. Otherwise it is scaled by
    // second / first: 4320 * 300 / 400 = 3240. For 4000 and 30 that would be 32.4, so the minimum
    // of 500 takes over.
    EXPECT_DOUBLE_EQ(modUtilities::FirstRenderWidth(300, 400), 4320.0);
    EXPECT_DOUBLE_EQ(modUtilities::FirstRenderWidth(400, 300), 3240.0);
    EXPECT_DOUBLE_EQ(modUtilities::FirstRenderWidth(4000, 30), 500.0);
}

// Shares no base class with the real controls: ChooseFont reaches it through these getter and Let
// names, so they have to match what it calls.
struct Caption {
    QString name = QStringLiteral("Arial");
    double size = 12;
    bool bold = false;
    bool italic = false;
    QString FontName() const { return name; }
    double FontSize() const { return size; }
    bool FontBold() const { return bold; }
    bool FontItalic() const { return italic; }
    void LetFontName(const QString& v) { name = v; }
    void LetFontSize(double v) { size = v; }
    void LetFontBold(bool v) { bold = v; }
    void LetFontItalic(bool v) { italic = v; }
};

TEST_F(TextRoutinesTest, ChooseFontCancelledChangesNothingAndAcceptedIsClampedAndChecked) {
    ui::ScriptedDialogs dialogs;
    Caption caption;
    // With no answer queued, the scripted dialog counts as cancelled.
    EXPECT_FALSE(modUtilities::ChooseFont(caption));
    EXPECT_EQ(caption.name, QStringLiteral("Arial"));
    EXPECT_EQ(caption.size, 12);
    ASSERT_EQ(dialogs.FontRequests().size(), 1u);
    EXPECT_EQ(dialogs.FontRequests()[0].Flags, 0x50003);
    EXPECT_EQ(dialogs.FontRequests()[0].Initial.Name, QStringLiteral("Arial"));

    struct FontCheck : modUtilities::PrintingObjects {
        std::vector<ui::FontChoice> checked;
        void CheckFont(ui::FontChoice& f) override {
            // The copy is taken before the size changes, so the test sees both what arrived here
            // and what reaches the caption.
            checked.push_back(f);
            f.Size = 71.5;  // what the printer really selects
        }
    } printer;
    core::ScopedInstall<modUtilities::PrintingObjects> installed(modUtilities::PrintingSeat(), printer);
    std::vector<ui::FontChoice>& checked = printer.checked;
    dialogs.QueueFont(ui::FontChoice{QStringLiteral("Courier New"), 80, true, true});
    EXPECT_TRUE(modUtilities::ChooseFont(caption));
    ASSERT_EQ(checked.size(), 1u);
    EXPECT_EQ(checked[0].Size, 72);  // clamped before the printer's check
    EXPECT_EQ(caption.name, QStringLiteral("Courier New"));
    // Neither the 80 chosen nor the clamped 72: the caption takes the size that the check left
    // behind.
    EXPECT_EQ(caption.size, 71.5);
    EXPECT_TRUE(caption.bold);
    EXPECT_TRUE(caption.italic);
    dialogs.QueueFont(ui::FontChoice{QStringLiteral("Arial"), 0.5, false, false});
    // Emptied so that index 0 below is the second choice, whose 0.5 is raised to 1.
    checked.clear();
    EXPECT_TRUE(modUtilities::ChooseFont(caption));
    EXPECT_EQ(checked[0].Size, 1);
    EXPECT_EQ(modCallStack::CallStackText(), QStringLiteral("Call Stack (0 Items):\r\n"));
}

TEST_F(TextRoutinesTest, TilePictureCutsTheLastTiles) {
    ui::PictureBox box(nullptr, Qt::white);
    // 250 by 130 takes three columns and two rows of 100-pixel tiles, the last ones cut to 50 and
    // 30.
    box.resize(250, 130);
    QImage tile(100, 100, QImage::Format_RGB32);
    tile.fill(Qt::black);
    tile.setPixel(99, 0, qRgb(255, 0, 0));  // marks each tile's right edge
    tile.setPixel(0, 99, qRgb(0, 0, 255));  // and its bottom edge
    modUtilities::TilePicture(box, tile);
    EXPECT_EQ(box.Image().pixel(99, 0), qRgb(255, 0, 0));
    EXPECT_EQ(box.Image().pixel(199, 0), qRgb(255, 0, 0));
    // Black shows the tile is cut, not squeezed: squeezing would bring its red edge column here.
    EXPECT_EQ(box.Image().pixel(249, 0), qRgb(0, 0, 0));  // the third tile is 50 wide
    EXPECT_EQ(box.Image().pixel(200, 99), qRgb(0, 0, 255));
    EXPECT_EQ(box.Image().pixel(0, 129), qRgb(0, 0, 0));  // the second row is 30 high
}

TEST_F(TextRoutinesTest, DrawTextAndDibSection) {
    canvas.fill(Qt::white);
    gdi::SetTextColor(dc.get(), gdi::RGB(0, 0, 0));
    // Without a background fill, the dark pixels counted below can only come from the letters.
    gdi::SetBkMode(dc.get(), gdi::TRANSPARENT);
    modUtilities::APIDrawText(QStringLiteral("A&B"), dc.get(), 10, 10, 5, 5);  // not clipped
    // Counting starts at x = 20, beyond the 5 by 5 area given at 10, so dark pixels there prove
    // the text ran past it.
    int dark = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 20; x < canvas.width(); ++x) dark += qGray(canvas.pixel(x, y)) < 128;
    EXPECT_GT(dark, 0);
    gdi::HBITMAP bitmap = modWin32api::TYCreateDIBSection(dc.get(), 20, 10);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->image.size(), QSize(20, 10));
    try {
        modWin32api::TYCreateDIBSection(dc.get(), 0, 10);
        // Reached only if the zero width raised no error.
        FAIL();
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, -1);
        EXPECT_EQ(e.Source, QStringLiteral("TYCreateDIBSection"));
        EXPECT_EQ(e.Description, QStringLiteral("Failed"));
    }
}

}  // namespace
