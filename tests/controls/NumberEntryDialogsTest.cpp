// The whole-number and decimal-number entry dialogs, driven through their entry members and
// through keys and clicks on their windows: prompts, boxes, places beside the tool window, the
// characters the boxes let through, Enter, Esc, OK and Cancel, and the numbers read back.

#include <QLabel>

#include "DialogFixture.h"
#include "src/controls/frmBigNumIn.h"
#include "src/controls/frmSmallNumIn.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using controls::frmBigNumIn;
using controls::frmSmallNumIn;

// The tests put questions to the whole-number and decimal-number dialogs and compare what is shown
// and read back with tables of expected values. Each step is queued with OnEachShowing before an
// Enter call; that call shows the dialog, runs the step and returns true for OK or false for
// Cancel. The number is then read from the box, which keeps its text after the dialog is hidden.
// Typed characters are filtered as they arrive, while text set directly on the box tests the
// reading of numbers by itself.
struct WholeQuestion {
    const char* name;
    std::function<bool(frmSmallNumIn&)> ask;
    const char* box;
    const char* prompt;
    int promptLeft, dx, dy;
};

// The last three numbers of a row are the prompt's left edge and the dialog's offset from 100,
// 200. For "Blur" the offset 0, 274 puts the window at 100, 474. An empty box means the question
// offers no starting value.
const WholeQuestion kWholeQuestions[] = {
    {"FromPage", [](frmSmallNumIn& d) { return d.EnterFromPage(3); }, "3",
     "What page do you want to\nstart printing from?", 48, 50, 116},
    {"ToPage", [](frmSmallNumIn& d) { return d.EnterToPage(12); }, "12",
     "What page do you want to\nfinish printing at?", 48, 150, 116},
    {"GoToPage", [](frmSmallNumIn& d) { return d.EnterGoToPage(); }, "", "What page do you\nwant to go to?",
     60, 90, 48},
    {"MoveToPage", [](frmSmallNumIn& d) { return d.EnterMoveToPage(); }, "",
     "What page do you want to\nmove these items to?", 39, 90, 48},
    {"Sharpen", [](frmSmallNumIn& d) { return d.EnterSharpen(40); }, "40",
     "How sharp? Type in a number\nbetween 0 and 100 percent.", 28, 0, 274},
    {"Blur", [](frmSmallNumIn& d) { return d.EnterBlur(5); }, "5",
     "How blurry? Type in a number\nbetween 0 and 100 percent.", 29, 0, 274},
    {"Brightness", [](frmSmallNumIn& d) { return d.EnterBrightness(-20); }, "-20",
     "How bright? Type in a number\nbetween 100 and -100.", 29, 0, 200},
    {"Contrast", [](frmSmallNumIn& d) { return d.EnterContrast(0); }, "0",
     "How much contrast? Type in a\nnumber between 100 and -100.", 24, 0, 229},
    {"PixIncrement", [](frmSmallNumIn& d) { return d.EnterPixIncrement(8); }, "8",
     "How many pixels per click do\nyou want the cropping to change?", 17, 163, 404},
};

class NumberEntryTest : public DialogTest {};

TEST_F(NumberEntryTest, EachWholeNumberQuestionShowsItsPromptBoxAndPlaceAndEnterConfirms) {
    PlaceToolWindow();
    for (const WholeQuestion& q : kWholeQuestions) {
        SCOPED_TRACE(q.name);
        // A new dialog for each question keeps the text and place of one from hiding a mistake in
        // the next.
        frmSmallNumIn dialog;
        OnEachShowing({[&](QDialog& w) {
            EXPECT_EQ(&w, &dialog);
            EXPECT_EQ(w.pos(), QPoint(100 + q.dx, 200 + q.dy));
            EXPECT_EQ(w.size(), QSize(220, 160));
            EXPECT_EQ(Control<QLabel>(dialog, "lblPrompt").text(), QString::fromLatin1(q.prompt));
            EXPECT_EQ(Control<QLabel>(dialog, "lblPrompt").pos(), QPoint(q.promptLeft, 30));
            EXPECT_EQ(Control<QLabel>(dialog, "lblPrompt").textFormat(), Qt::PlainText);
            EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").text(), QString::fromLatin1(q.box));
            EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").geometry(), QRect(88, 72, 44, 17));
            EXPECT_EQ(Control<QLabel>(dialog, "imgInputBox").geometry(), QRect(85, 69, 50, 23));
            EXPECT_EQ(FocusBox(w), &Control<QLineEdit>(dialog, "txtInputBox"));
            // The caret stands after the last character, so typing extends the starting value: for
            // "-20" it is at 3, for an empty box at 0.
            EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").cursorPosition(), int(strlen(q.box)));
            EXPECT_FALSE(Control<QLineEdit>(dialog, "txtInputBox").hasSelectedText());
            EXPECT_EQ(Control<ui::ClickLabel>(dialog, "lblOKClick").geometry().topLeft(), QPoint(18, 107));
            EXPECT_EQ(Control<ui::ClickLabel>(dialog, "lblCancelClick").geometry().topLeft(),
                      QPoint(115, 107));
            Key(w, Qt::Key_Return);
        }});
        EXPECT_TRUE(q.ask(dialog));
        EXPECT_FALSE(dialog.isVisible());
        // For the two empty boxes toInt fails and gives 0, which is also what the dialog must read
        // from an empty box.
        EXPECT_EQ(dialog.LongEntered(), QString::fromLatin1(q.box).toInt());
        EXPECT_EQ(StepsLeft(), 0u);
    }
}

TEST_F(NumberEntryTest, WholeNumberBoxLetsThroughDigitsAndOnlyForBrightnessAndContrastTheMinus) {
    struct Case {
        const char* name;
        std::function<bool(frmSmallNumIn&)> ask;
        int32_t expected;
    };
    const Case cases[] = {
        {"Brightness", [](frmSmallNumIn& d) { return d.EnterBrightness(0); }, -15},
        {"Contrast", [](frmSmallNumIn& d) { return d.EnterContrast(0); }, -15},
        {"Sharpen", [](frmSmallNumIn& d) { return d.EnterSharpen(0); }, 15},
        {"GoToPage", [](frmSmallNumIn& d) { return d.EnterGoToPage(); }, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmSmallNumIn dialog;
        OnEachShowing({[&](QDialog& w) {
            // Three of the questions start with "0", and one Backspace removes it because the
            // caret is at the end. GoToPage starts empty and has nothing to remove.
            if (!Control<QLineEdit>(dialog, "txtInputBox").text().isEmpty()) Key(w, Qt::Key_Backspace);
            // From these characters the digits leave 15, and where the minus is allowed it leads,
            // giving -15. Letters, spaces, the point and the comma are dropped.
            Type(w, QStringLiteral("-a1 .,x5"));
            Click(w, &Control<ui::ClickLabel>(dialog, "lblOKClick"));
        }});
        EXPECT_TRUE(c.ask(dialog));
        EXPECT_EQ(dialog.LongEntered(), c.expected);
        // The box itself is compared as well as the number, because reading only the leading
        // number could hide stray characters left after it.
        EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").text(), QString::number(c.expected));
        // Refused characters are dropped without a beep.
        EXPECT_EQ(beeps, 0);
    }
}

TEST_F(NumberEntryTest, EscAndCancelReturnFalseAndEnterOnAnEmptyBoxReadsZero) {
    {
        frmSmallNumIn dialog;
        OnEachShowing({[](QDialog& w) { Key(w, Qt::Key_Escape); }});
        EXPECT_FALSE(dialog.EnterFromPage(4));
        EXPECT_TRUE(dialog.Cancelled());
    }
    {
        frmSmallNumIn dialog;
        OnEachShowing({[&](QDialog& w) { Click(w, &Control<ui::ClickLabel>(dialog, "lblCancelClick")); }});
        EXPECT_FALSE(dialog.EnterToPage(4));
    }
    {
        frmSmallNumIn dialog;
        // This is the keypad's Enter, a different key code from the Return used elsewhere, and it
        // must confirm as well.
        OnEachShowing({[](QDialog& w) { Key(w, Qt::Key_Enter); }});
        EXPECT_TRUE(dialog.EnterGoToPage());
        EXPECT_EQ(dialog.LongEntered(), 0);
    }
    // A second question on a new load takes its own place.
    PlaceToolWindow();
    frmSmallNumIn dialog;
    OnEachShowing({[](QDialog& w) {
        EXPECT_EQ(w.pos(), QPoint(100, 474));
        Key(w, Qt::Key_Escape);
    }});
    EXPECT_FALSE(dialog.EnterBlur(1));
}

TEST_F(NumberEntryTest, LongEnteredReadsTheLeadingNumberRoundedHalfToEvenAndClampedTo32Bits) {
    struct Case {
        const char* box;
        int32_t expected;
    };
    // Reading stops at the first character that cannot continue the number, so "12-3" gives 12 and
    // a lone minus gives 0. Ties go to the even neighbour: 2.5 becomes 2 but 3.5 becomes 4. One
    // past the largest 32-bit value is held at that value instead of wrapping to a negative.
    const Case cases[] = {{"007", 7},
                          {"", 0},
                          {"-20", -20},
                          {"-", 0},
                          {"12-3", 12},
                          {"2147483647", INT32_MAX},
                          {"2147483648", INT32_MAX},
                          {"99999999999", INT32_MAX},
                          {"-99999999999", INT32_MIN},
                          {"2.5", 2},
                          {"3.5", 4},
                          {"-2.5", -2}};
    frmSmallNumIn dialog;
    for (const Case& c : cases) {
        // Setting the text directly gets round the key filter, so the box can hold a decimal point
        // that could not be typed into it. The dialog need not be shown for its number to be read.
        Control<QLineEdit>(dialog, "txtInputBox").setText(QString::fromLatin1(c.box));
        EXPECT_EQ(dialog.LongEntered(), c.expected) << c.box;
    }
}

TEST_F(NumberEntryTest, WholeNumberBoxIsCappedSoTypingCannotOverflow) {
    frmSmallNumIn dialog;
    OnEachShowing({[&](QDialog& w) {
        Type(w, QStringLiteral("99999999999999999999"));
        Key(w, Qt::Key_Return);
    }});
    EXPECT_TRUE(dialog.EnterPixIncrement(1));
    // The box starts with "1" and takes eleven characters, so ten of the twenty nines fit. The
    // result is still beyond 32 bits, which is why the reading has to clamp as well.
    EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").text(), QStringLiteral("19999999999"));
    EXPECT_EQ(dialog.LongEntered(), INT32_MAX);
}

// The tests that ask for a width or height call this first. The margin and nudge questions are
// also asked without it.
void SetSizer() { Printer::NewImageSizer().SetImageDimensionsFrom(12240, 15840, 1440); }

struct DecimalQuestion {
    const char* name;
    std::function<bool(frmBigNumIn&)> ask;
    const char* box;
    const char* prompt;
    int promptLeft, dx, dy;
};

// The margin and matting calls pass the value and then the maximum; the nudge call passes value,
// minimum and maximum. Width and height pass only the value, and their limits do not come from the
// call. The box shows two decimals, so a matting of 0.125 appears as 0.13.
const DecimalQuestion kDecimalQuestions[] = {
    {"Width", [](frmBigNumIn& d) { return d.EnterWidth(2.5); }, "2.50",
     "How many inches wide do\nyou want this picture to be?\n(max. 12.00, min. 0.30)", 35, 11, 30},
    {"Height", [](frmBigNumIn& d) { return d.EnterHeight(3); }, "3.00",
     "How many inches tall do\nyou want this picture to be?\n(max. 12.00, min. 0.30)", 35, 170, 30},
    {"Margin", [](frmBigNumIn& d) { return d.EnterMargin(0, 1.25); }, "0.00",
     "How many inches wide do\nyou want the margin to be?\n(max. 1.25)", 35, 90, 309},
    {"Nudge", [](frmBigNumIn& d) { return d.EnterNudge(0.1, 0.01, 2); }, "0.10",
     "How many inches do you\nwant items to be nudged?\n(max. 2.00, min. 0.01)", 40, 42, 152},
    {"Matting", [](frmBigNumIn& d) { return d.EnterMatting(0.125, 0.5); }, "0.13",
     "How many inches wide do\nyou want the matting to be?\n(max. 0.50)", 34, 58, 52},
};

TEST_F(NumberEntryTest, EachDecimalQuestionShowsItsUnitRangeBoxAndPlace) {
    SetSizer();
    PlaceToolWindow();
    for (const DecimalQuestion& q : kDecimalQuestions) {
        SCOPED_TRACE(q.name);
        frmBigNumIn dialog;
        OnEachShowing({[&](QDialog& w) {
            EXPECT_EQ(w.pos(), QPoint(100 + q.dx, 200 + q.dy));
            EXPECT_EQ(Control<QLabel>(dialog, "lblPrompt").text(), QString::fromLatin1(q.prompt));
            EXPECT_EQ(Control<QLabel>(dialog, "lblPrompt").pos(), QPoint(q.promptLeft, 28));
            EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").text(), QString::fromLatin1(q.box));
            EXPECT_EQ(Control<QLabel>(dialog, "imgInputBox").geometry(), QRect(66, 79, 88, 23));
            EXPECT_EQ(FocusBox(w), &Control<QLineEdit>(dialog, "txtInputBox"));
            EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").cursorPosition(), int(strlen(q.box)));
            EXPECT_EQ(Control<ui::ClickLabel>(dialog, "lblOKClick").geometry().topLeft(), QPoint(18, 111));
            EXPECT_EQ(Control<ui::ClickLabel>(dialog, "lblCancelClick").geometry().topLeft(),
                      QPoint(115, 111));
            Click(w, &Control<ui::ClickLabel>(dialog, "lblOKClick"));
        }});
        EXPECT_TRUE(q.ask(dialog));
        // The expected number is taken from the text shown, not from the argument. Confirming the
        // matting unchanged therefore returns 0.13, not the 0.125 passed in.
        EXPECT_DOUBLE_EQ(dialog.DoubleEntered(), QString::fromLatin1(q.box).toDouble());
    }
}

TEST_F(NumberEntryTest, CentimetresNameTheirUnitAsCm) {
    SetSizer();
    // The unit is changed before the question is asked, since the prompt is worded for the unit
    // current at that time.
    document::CurrentUnit->Load(2);
    frmBigNumIn dialog;
    OnEachShowing({[&](QDialog& w) {
        // Only the start of the prompt is compared, so this check does not depend on the limits
        // that follow it.
        EXPECT_TRUE(
            Control<QLabel>(dialog, "lblPrompt").text().startsWith(QStringLiteral("How many cm. wide do\n")));
        Key(w, Qt::Key_Escape);
    }});
    EXPECT_FALSE(dialog.EnterWidth(1));
}

TEST_F(NumberEntryTest, DecimalBoxLetsThroughDigitsAndThePointOnly) {
    frmBigNumIn dialog;
    OnEachShowing({[&](QDialog& w) {
        // The starting value 2.5 is shown as "2.50", so four Backspaces empty the box.
        for (int i = 0; i < 4; ++i) Key(w, Qt::Key_Backspace);
        // The minus is dropped here even as the first character, and so is the comma; what remains
        // is "1.5".
        Type(w, QStringLiteral("-1a,.5 x"));
        Key(w, Qt::Key_Return);
    }});
    EXPECT_TRUE(dialog.EnterMargin(2.5, 3));
    EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").text(), QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(dialog.DoubleEntered(), 1.5);
    EXPECT_EQ(beeps, 0);
}

TEST_F(NumberEntryTest, DoubleEnteredReadsTheLeadingDecimalNumberAndHugeEntriesStayFinite) {
    struct Case {
        const char* box;
        double expected;
    };
    // A second point ends the number, so "1.2.3" reads as 1.2. A point may lead or trail, but
    // alone it has no digits and gives 0. The last case is past 32 bits and must come through
    // unclamped.
    const Case cases[] = {{"1.2.3", 1.2},
                          {"12.", 12},
                          {".5", 0.5},
                          {".", 0},
                          {"", 0},
                          {"0.125", 0.125},
                          {"99999999999", 99999999999.0}};
    frmBigNumIn dialog;
    for (const Case& c : cases) {
        Control<QLineEdit>(dialog, "txtInputBox").setText(QString::fromLatin1(c.box));
        EXPECT_DOUBLE_EQ(dialog.DoubleEntered(), c.expected) << c.box;
    }
    // Four hundred nines exceed the largest double, near 1.8e308, and a plain conversion would
    // give infinity.
    EXPECT_TRUE(std::isfinite(controls::LeadingNumber(QString(400, QLatin1Char('9')))));
    // Typing stops at the box's length.
    OnEachShowing({[&](QDialog& w) {
        Type(w, QString(30, QLatin1Char('9')));
        Key(w, Qt::Key_Return);
    }});
    EXPECT_TRUE(dialog.EnterNudge(0, 0, 1));
    // The box opens with "0.00", so eleven of the thirty nines fit before its fifteen characters
    // are used up.
    EXPECT_EQ(Control<QLineEdit>(dialog, "txtInputBox").text().size(), 15);
}

TEST_F(NumberEntryTest, FormatWritesTwoDecimals) {
    // The double nearest to 2.675 lies slightly below it, so rounding the exact binary value would
    // give 2.67; the expected 2.68 rounds the decimal number as written. The case 12.999 checks
    // that rounding carries into the whole part.
    const std::pair<double, const char*> cases[] = {{2.5, "2.50"}, {0, "0.00"},     {3, "3.00"},
                                                    {0.3, "0.30"}, {2.675, "2.68"}, {12.999, "13.00"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(frmBigNumIn::Format00(value), QString::fromLatin1(text));
}

}  // namespace
