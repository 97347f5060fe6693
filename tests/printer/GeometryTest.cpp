// The printer geometry in portrait values answering for either orientation, and the picture size
// limits derived from the portrait paper.

#include <gtest/gtest.h>

#include "FixedUnit.h"
#include "platform/common/ProgramError.h"
#include "src/db/CaptionFormat.h"
#include "src/printer/Printer.h"

namespace {

// Until StorePrinterInfo has run, the geometry object answers 0 for either orientation rather than
// raising an error. A caller that divides by PixPerTwipX or PixPerInchY therefore needs a store
// first.
TEST(clsPrinterInfoTest, BeforeTheFirstStoreEveryGetterIsZero) {
    clsPrinterInfo info;
    for (bool portrait : {true, false}) {
        EXPECT_EQ(info.PaperWidth(portrait), 0);
        EXPECT_EQ(info.PaperHeight(portrait), 0);
        EXPECT_EQ(info.PrintWidth(portrait), 0);
        EXPECT_EQ(info.PrintHeight(portrait), 0);
        EXPECT_EQ(info.LeftMargin(portrait), 0);
        EXPECT_EQ(info.TopMargin(portrait), 0);
        EXPECT_EQ(info.RightMargin(portrait), 0);
        EXPECT_EQ(info.BottomMargin(portrait), 0);
        EXPECT_EQ(info.PixPerTwipX(portrait), 0);
        EXPECT_EQ(info.PixPerInchY(portrait), 0);
        EXPECT_EQ(info.PrintWidthPix(portrait), 0);
        EXPECT_EQ(info.PrintHeightPix(portrait), 0);
    }
}

// The values go in as inches and dots per inch and come out as twips, 1440 to the inch: 8.5 gives
// 12240. The right margin isn't passed in but is what remains, 12240 - 360 - 11520 = 360.
TEST(clsPrinterInfoTest, LetterPaperAt600DotsInBothOrientations) {
    clsPrinterInfo info;
    info.StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
    EXPECT_DOUBLE_EQ(info.PaperWidth(true), 12240);
    EXPECT_DOUBLE_EQ(info.PaperHeight(true), 15840);
    EXPECT_DOUBLE_EQ(info.PrintWidth(true), 11520);
    EXPECT_DOUBLE_EQ(info.PrintHeight(true), 15120);
    for (bool portrait : {true, false}) {
        EXPECT_DOUBLE_EQ(info.LeftMargin(portrait), 360);
        EXPECT_DOUBLE_EQ(info.RightMargin(portrait), 360);
        EXPECT_DOUBLE_EQ(info.TopMargin(portrait), 360);
        EXPECT_DOUBLE_EQ(info.BottomMargin(portrait), 360);
        EXPECT_DOUBLE_EQ(info.PixPerTwipX(portrait), 600.0 / 1440.0);
    }
    // Pixels come from the printable twips and the resolution: 11520 * 600 / 1440 = 4800 and 15120
    // * 600 / 1440 = 6300.
    EXPECT_EQ(info.PrintWidthPix(true), 4800);
    EXPECT_EQ(info.PrintHeightPix(true), 6300);
    EXPECT_DOUBLE_EQ(info.PaperWidth(false), 15840);
    EXPECT_DOUBLE_EQ(info.PaperHeight(false), 12240);
    EXPECT_DOUBLE_EQ(info.PrintWidth(false), 15120);
    EXPECT_DOUBLE_EQ(info.PrintHeight(false), 11520);
    EXPECT_EQ(info.PrintWidthPix(false), 6300);
    EXPECT_EQ(info.PrintHeightPix(false), 4800);
}

TEST(clsPrinterInfoTest, UnevenMarginsAndResolutionsTradePlacesInLandscape) {
    clsPrinterInfo info;
    // Left offset 0.2 inch, top 0.1 inch; 8 by 10.5 inches printable; 300 by 600 dots per inch.
    info.StorePrinterInfo(8.5, 11, 8, 10.5, 0.2, 0.1, 300, 600);
    // Left is 0.2 * 1440 = 288, which leaves 12240 - 288 - 11520 = 432 on the right. Top is 144,
    // leaving 15840 - 144 - 15120 = 576 at the bottom.
    EXPECT_DOUBLE_EQ(info.LeftMargin(true), 288);
    EXPECT_DOUBLE_EQ(info.RightMargin(true), 432);
    EXPECT_DOUBLE_EQ(info.TopMargin(true), 144);
    EXPECT_DOUBLE_EQ(info.BottomMargin(true), 576);
    // Landscape exchanges the axes: top and bottom answer with the portrait left and right, left
    // and right with the portrait top and bottom. Four different margins make a wrong pairing show
    // up.
    EXPECT_DOUBLE_EQ(info.TopMargin(false), 288);
    EXPECT_DOUBLE_EQ(info.BottomMargin(false), 432);
    EXPECT_DOUBLE_EQ(info.LeftMargin(false), 144);
    EXPECT_DOUBLE_EQ(info.RightMargin(false), 576);
    // The margins and the printable area add up to the paper in both orientations.
    for (bool portrait : {true, false}) {
        EXPECT_DOUBLE_EQ(info.LeftMargin(portrait) + info.PrintWidth(portrait) + info.RightMargin(portrait),
                         info.PaperWidth(portrait));
        EXPECT_DOUBLE_EQ(info.TopMargin(portrait) + info.PrintHeight(portrait) + info.BottomMargin(portrait),
                         info.PaperHeight(portrait));
    }
    // The resolutions have to change places along with the lengths. Otherwise landscape pixel
    // sizes would be wrong on a printer whose dots aren't square.
    EXPECT_DOUBLE_EQ(info.PixPerInchX(true), 300);
    EXPECT_DOUBLE_EQ(info.PixPerInchY(true), 600);
    EXPECT_DOUBLE_EQ(info.PixPerInchX(false), 600);
    EXPECT_DOUBLE_EQ(info.PixPerTwipX(false), info.PixPerTwipY(true));
    EXPECT_DOUBLE_EQ(info.PixPerTwipY(false), info.PixPerTwipX(true));
    EXPECT_EQ(info.PrintWidthPix(true), 2400);
    EXPECT_EQ(info.PrintHeightPix(true), 6300);
}

TEST(clsPrinterInfoTest, PrintablePixelsRoundHalvesToEven) {
    // 45 dots per inch is 1/32 dot per twip, exact in binary: 80 twips are 2.5 dots, 112 are 3.5.
    struct Case {
        double twips;
        int32_t pixels;
    };
    // 144 twips are 4.5 dots and go down to 4, while 48 are 1.5 and go up to 2. 81 twips are just
    // over 2.5 and give 3, so only exact halves follow the even rule.
    for (const Case c : {Case{80, 2}, Case{112, 4}, Case{144, 4}, Case{48, 2}, Case{81, 3}}) {
        clsPrinterInfo info;
        info.StorePrinterInfo(1, 2, c.twips / 1440.0, c.twips / 1440.0, 0, 0, 45, 45);
        // Checks that the length survives the trip through inches, since a case that drifted off
        // its half would no longer test the rounding.
        ASSERT_DOUBLE_EQ(info.PrintWidth(true), c.twips);
        EXPECT_EQ(info.PrintWidthPix(true), c.pixels) << c.twips;
        // Width and height are stored equal, so the landscape height, which is the portrait width,
        // must round the same way.
        EXPECT_EQ(info.PrintHeightPix(false), c.pixels) << c.twips;
    }
}

TEST(clsImageSizerTest, LimitsFollowThePortraitPaperAndTheUnit) {
    struct Case {
        const char* what;
        double paperW, paperH, u;
        double maxUnits, initUnits, minUnits;
    };
    const double cm = 1440.0 / 2.54;
    // The rows fit three rules. The maximum is the paper height in whole units plus one: 27.94 cm
    // gives 28, exactly 10 inches gives 11. The initial size is half the paper width cut to whole
    // units: 4.25 gives 4. The minimum is 500 twips rounded to a tenth: 0.347 gives 0.3, and 0.25
    // gives 0.2.
    const Case cases[] = {
        {"letter, inches", 12240, 15840, 1440, 12, 4, 0.3},
        {"letter, centimetres", 12240, 15840, cm, 28, 10, 0.9},
        {"A4, centimetres", 11906, 16838, cm, 30, 10, 0.9},
        {"height of whole units still adds one", 12240, 14400, 1440, 11, 4, 0.3},
        {"a tenth exactly half way goes to the even tenth", 12240, 15840, 2000, 8, 3, 0.2},
        {"and again", 12240, 15840, 400, 40, 15, 1.2},
    };
    for (const Case& c : cases) {
        clsImageSizer s;
        s.SetImageDimensionsFrom(c.paperW, c.paperH, c.u);
        EXPECT_DOUBLE_EQ(s.MaxDimensionUnits(), c.maxUnits) << c.what;
        // The twip limits are the rounded units turned back into twips, so for letter paper in
        // inches the maximum is 17280, more than the paper's own 15840.
        EXPECT_DOUBLE_EQ(s.MaxDimensionTwips(), c.u * c.maxUnits) << c.what;
        EXPECT_DOUBLE_EQ(s.InitialMajorUnits(), c.initUnits) << c.what;
        EXPECT_DOUBLE_EQ(s.InitialMajorTwips(), c.u * c.initUnits) << c.what;
        EXPECT_DOUBLE_EQ(s.MinWidthUnits(), c.minUnits) << c.what;
        EXPECT_DOUBLE_EQ(s.MinWidthTwips(), c.u * c.minUnits) << c.what;
    }
}

TEST(clsImageSizerTest, SetImageDimensionsReadsThePortraitGeometryAndTheUnit) {
    Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
    FixedUnit unit(1440.0);
    clsImageSizer& s = Printer::NewImageSizer();
    EXPECT_EQ(s.MaxDimensionTwips(), 0);
    // Takes no arguments: the paper comes from the program-wide geometry and the unit from the
    // unit object, so both must be in place before the call.
    s.SetImageDimensions();
    EXPECT_DOUBLE_EQ(s.MaxDimensionTwips(), 17280);
    EXPECT_DOUBLE_EQ(s.InitialMajorTwips(), 5760);
    EXPECT_DOUBLE_EQ(s.MinWidthTwips(), 432);

    // Without a unit object, or without a geometry object, there is nothing to read.
    unit.Set(std::nullopt);
    try {
        s.SetImageDimensions();
        ADD_FAILURE() << "no error without a unit";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::ObjectNotSet);
    }
    // The unit goes back first, so that only the missing geometry can cause the second error.
    unit.Set(1440.0);
    Printer::SetPrinterInfo(nullptr);
    try {
        s.SetImageDimensions();
        ADD_FAILURE() << "no error without printer geometry";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::ObjectNotSet);
    }
    EXPECT_DOUBLE_EQ(s.MaxDimensionTwips(), 17280);  // unchanged
    // The sizer is program-wide and would otherwise still be there for the next test.
    Printer::SetImageSizer(nullptr);
}

}  // namespace
