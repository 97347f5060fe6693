// The sample font of a named caption style: as wide on the canvas as the sample prints at the
// style's size, a new handle per call, and a tiny font left at its nominal height.

#include "document/CaptionDocFixture.h"
#include "src/core/modCommon.h"
#include "src/db/tblCaptionStyle.h"
#include "src/document/clsCaptionStyleViewingFont.h"
#include "src/printer/modUtilitiesFont.h"
#include "src/settings/clsCaptionStyle.h"

namespace {

// Compares the font that CreateViewingFont makes for a caption style with the width the same text
// takes in print. Each test loads style 1, overrides its font fields, and inspects the handle
// through GDI. SetUp runs the base SetUp first because tblCaptionStyleInit needs its database. The
// returned fonts belong to the caller, so the tests delete them.
class CaptionStyleViewingFontTest : public DocumentDbTest {
protected:
    void SetUp() override {
        DocumentDbTest::SetUp();
        tblCaptionStyle::tblCaptionStyleInit(*database);
    }
    static int32_t WidthOn(gdi::HDC dc, const gdi::HFONT& font, const QString& text) {
        gdi::HFONT f = font;
        gdi::SIZE size;
        modUtilities::APIStrSize(dc, f, text, size);
        return size.cx;
    }
};

TEST_F(CaptionStyleViewingFontTest, TheSampleIsAsWideOnTheCanvasAsOnPaper) {
    const QString sample = QStringLiteral("Sample Text");
    struct Case {
        double size;
        double pixPerTwip;
        bool bold;
    } cases[] = {{12, 1.0 / 15, false}, {24, 1.0 / 15, true}, {12, 1.0 / 30, false}, {36, 0.1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        host.Main.pixPerTwipX = c.pixPerTwip;
        host.Main.pixPerTwipY = c.pixPerTwip;
        clsCaptionStyle style;
        style.Load(1);
        style.LetFontName(QStringLiteral("Arial"));
        style.LetFontSize(c.size);
        style.LetFontBold(c.bold);
        clsTYFont record;
        record.LetName(QStringLiteral("Arial"));
        record.LetSize(c.size);
        record.LetBold(c.bold);
        // The printed width is in twips; multiplying by pixels per twip turns it into the canvas
        // width the font may fill.
        const int32_t target =
            modCommon::RoundToLong(c.pixPerTwip * Printer::TYPrinter().TextWidthTwips(sample, record));
        const gdi::HDC canvas = document::Main().CanvasDC();
        gdi::HFONT font = CreateViewingFont(style, sample);
        ASSERT_TRUE(font != nullptr);
        EXPECT_LE(WidthOn(canvas, font, sample), target);
        gdi::LogFont lf;
        ASSERT_TRUE(gdi::GetObject(font, lf));
        EXPECT_EQ(lf.lfWeight, c.bold ? 700 : 400);
        // A negative lfHeight is a character height, so one less means one pixel taller. Fitting
        // at the returned height and overshooting at the next pins the largest height that still
        // fits.
        lf.lfHeight -= 1;
        gdi::HFONT taller = gdi::CreateFontIndirect(lf);
        EXPECT_GT(WidthOn(canvas, taller, sample), target);
        gdi::DeleteObject(taller);
        gdi::DeleteObject(font);
    }
}

TEST_F(CaptionStyleViewingFontTest, EachCallGivesANewFontAndATinyFontIsNotFitted) {
    clsCaptionStyle style;
    style.Load(1);
    style.LetFontName(QStringLiteral("Arial"));
    style.LetFontSize(3.0);  // 3 points at 96 pixels per inch: 4 pixels high
    gdi::HFONT a = CreateViewingFont(style, QStringLiteral("Sample Text"));
    gdi::HFONT b = CreateViewingFont(style, QStringLiteral("Sample Text"));
    // Both fonts are still alive here, so equal handles would mean a shared font and not a reused
    // value.
    EXPECT_NE(a, b);
    gdi::LogFont lf;
    ASSERT_TRUE(gdi::GetObject(a, lf));
    // 3 * 96 / 72 = 4, negative because it is a character height.
    EXPECT_EQ(lf.lfHeight, -4);
    gdi::DeleteObject(a);
    gdi::DeleteObject(b);
}

}  // namespace
