// The caption panel on the real album database: binding and what it shows, the typed text with its
// delayed repaint, every format control with its write-through, new captions, captions to the
// top, and the saved and default formats.

#include <QIntValidator>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ToolsFixture.h"
#include "platform/dao/Dao.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/ctlPushButtonText.h"
#include "src/controls/frmFormatLoad.h"
#include "src/controls/modUtilitiesText.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/settings/clsCaptionStyle.h"
#include "src/settings/clsCaptionStyleFixed.h"
#include "src/tools/ctlCaptionTool.h"
#include "src/tools/frmFormatSave.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using tools::ctlCaptionTool;

// Each test starts with the page's caption bound and an empty call record. The caption is the
// element at z-order 2, and the tests change it directly through its Let methods or through the
// panel's controls. They then check three things separately: what the controls show, what a second
// object reads back from the database, and which calls arrived in main.calls.
class CaptionPanelTest : public ToolWindowTest {
protected:
    void SetUp() override {
        ToolWindowTest::SetUp();
        Key(Qt::Key_F5);  // the page's only caption is selected and bound
        // Setting up and pressing F5 may leave entries in main.calls; a test that counts repaints
        // or expects an empty record needs to begin after them.
        main.calls.clear();
    }
    // The two format dialogs are unloaded through their static calls before the base fixture takes
    // down the window and the rest of its setup.
    void TearDown() override {
        tools::frmFormatSave::Unload();
        controls::frmFormatLoad::Unload();
        ToolWindowTest::TearDown();
    }

    // The factory has to be declared before captionInstalled_, whose initializer uses it. Members
    // are destroyed in reverse order, so the factory also outlives the installation. Both exist
    // before SetUp runs, so the caption seat is already filled when the base fixture sets up the
    // window.
    tools::PanelFactoryOf<ctlCaptionTool> captionPanel_;
    core::ScopedInstall<tools::PanelFactory> captionInstalled_{tools::PanelFactorySeat(tools::ttCaption),
                                                               captionPanel_};

    static ctlCaptionTool* Panel() { return Tools()->psfrmCaptionTool(); }
    // The lookup is by current stacking position, not by identity. After a restack the same number
    // gives another element, so a test that moves elements must remember an ID or a pointer first.
    clsPageElement* Element(int32_t z) { return CurrentPage().PageElementByZOrder(z); }
    clsCaption& Caption() { return *Element(2)->Caption(); }
    // Clearing first is what makes the panel fill again: SetCaption with the caption already bound
    // refills nothing, so values changed since the last binding would not show. The caption is
    // then selected alone and bound through the tab refresh. The call record is emptied last, so
    // that a test counts from the finished binding. A failing ASSERT leaves only this helper, not
    // the calling test.
    void BindCaption() {
        document::Panels().ClearCaption();
        CurrentPage().UnSelectAll();
        Element(2)->SelectIt();
        CurrentPage().RefreshCaptionTab();
        ASSERT_EQ(Panel()->theCaption(), &Caption());
        main.calls.clear();
    }
    // Loads a second object by the caption's ID, so a comparison sees what was written to the
    // database and not merely what the bound object holds in memory.
    std::unique_ptr<clsCaption> Stored(const clsCaption& caption) {
        auto stored = std::make_unique<clsCaption>();
        stored->Load(caption.ID(), &CurrentPage());
        return stored;
    }
    // Counts entries equal to the whole name. An entry recorded with arguments, such as
    // "AddCaption New Caption 40 30", is not counted under "AddCaption".
    int Calls(const char* name) const { return int(std::count(main.calls.begin(), main.calls.end(), name)); }
    // The step keeps the pointer, not a copy of the text, and runs later when the dialog shows.
    // The argument must therefore live until then, as a string literal does.
    static Step Answer(const char* typed) {
        return [typed](QDialog& w) {
            if (!typed) return Key(w, Qt::Key_Escape);
            // The box shows the value it had; what is typed replaces it.
            FocusBox(w)->selectAll();
            Type(w, QLatin1String(typed));
            Key(w, Qt::Key_Return);
        };
    }
};

TEST_F(CaptionPanelTest, BuildsUnboundWithOnlyTheNewAndTopButtonsEnabled) {
    ASSERT_NE(Panel()->theCaption(), nullptr);  // the caption tab selected the page's only caption
    CurrentPage().UnSelectAll();
    // Unselecting on the page is a separate matter from unbinding the panel, so both are done here
    // before the unbound state is checked.
    mainwin::ToolPanels().ClearCaption();  // as the main window clears the selection
    EXPECT_EQ(Panel()->theCaption(), nullptr);
    EXPECT_EQ(Control<QTextEdit>(Panel(), "txtCaption").toPlainText(),
              QStringLiteral("No Caption Selected."));
    EXPECT_FALSE(Control<QTextEdit>(Panel(), "txtCaption").isEnabled());
    EXPECT_FALSE(Panel()->FormatButtonsEnabled());
    EXPECT_FALSE(Control<QCheckBox>(Panel(), "chkInvis").isChecked());
    EXPECT_FALSE(Control<ctlPushButtonColor>(Panel(), "cpbucColor").Enabled());
    // These three work without a bound caption: the first two add captions, and the third acts on
    // the selection, so they stay enabled while the format controls do not.
    EXPECT_TRUE(Control<ui::ClickLabel>(Panel(), "lbl1NewClick").isEnabled());
    EXPECT_TRUE(Control<ui::ClickLabel>(Panel(), "lbl5NewClick").isEnabled());
    EXPECT_TRUE(Control<ui::ClickLabel>(Panel(), "lblToTopClick").isEnabled());
    EXPECT_EQ(Control<QTextEdit>(Panel(), "txtCaption").geometry(), QRect(16, 94, 368, 157));
}

TEST_F(CaptionPanelTest, BindingShowsTheCaptionAndItsFormat) {
    clsCaption& caption = Caption();
    // Captions store line breaks as CR LF while the box reports LF alone. The tags check that the
    // text goes in as plain text: taken as HTML, they would vanish from toPlainText and make the
    // word bold.
    caption.LetText(QStringLiteral("first line\r\nsecond <b>line</b>"));
    caption.LetFontBold(true);
    caption.LetFontSize(12);
    caption.LetFgRed(200);
    caption.LetBgTransparent(true);
    // Margins count 1440 to one display unit here: 360 / 1440 = 0.25, the value expected in the
    // margin text below.
    caption.LetMargin(360);
    caption.LetAlignment(3);
    BindCaption();
    EXPECT_EQ(Control<QTextEdit>(Panel(), "txtCaption").toPlainText(),
              QStringLiteral("first line\nsecond <b>line</b>"));
    EXPECT_EQ(Control<QTextEdit>(Panel(), "txtCaption").document()->defaultTextOption().alignment(),
              Qt::AlignRight);
    EXPECT_EQ(Control<ctlPushButtonText>(Panel(), "pbutFont").TextContent(),
              QStringLiteral("Arial Bold 12 pt"));
    EXPECT_TRUE(Control<QTextEdit>(Panel(), "txtCaption").font().bold());
    EXPECT_TRUE(Control<QCheckBox>(Panel(), "chkInvis").isChecked());
    // A transparent caption has no background to show, so its swatch is hidden while the text
    // colour's swatch still shows a colour.
    EXPECT_FALSE(Control<ctlPushButtonColor>(Panel(), "cpbucBackColor").SwatchVisible());
    EXPECT_EQ(Control<ctlPushButtonColor>(Panel(), "cpbucColor").SwatchColor(),
              int32_t(gdi::RGB(200, caption.FgGreen(), caption.FgBlue())));
    EXPECT_EQ(Panel()->MarginText(), QStringLiteral("0.25 ") + document::CurrentUnit->Abbreviation() + ".");
    EXPECT_TRUE(Panel()->FormatButtonsEnabled());
    EXPECT_TRUE(main.calls.empty());

    // The same caption again refills nothing; clearing keeps the last font and margin texts.
    Control<QTextEdit>(Panel(), "txtCaption")
        .document()
        ->setPlainText(QStringLiteral("x"));  // no write: under its own change
    // The "x" put in the box works as a marker: a refill would overwrite it with the caption's own
    // text.
    Panel()->SetCaption(&caption);
    EXPECT_EQ(Control<QTextEdit>(Panel(), "txtCaption").toPlainText(), QStringLiteral("x"));
    Panel()->ClearCaption();
    EXPECT_EQ(Control<QTextEdit>(Panel(), "txtCaption").toPlainText(),
              QStringLiteral("No Caption Selected."));
    // Clearing resets the box's own font, so the notice is not drawn in bold, although the font
    // button goes on naming the last caption's font.
    EXPECT_FALSE(Control<QTextEdit>(Panel(), "txtCaption").font().bold());
    EXPECT_EQ(Control<ctlPushButtonText>(Panel(), "pbutFont").TextContent(),
              QStringLiteral("Arial Bold 12 pt"));
    EXPECT_FALSE(Control<QCheckBox>(Panel(), "chkInvis").isChecked());
}

// The dark columns of each text line of the box as drawn: first and last, per line from the top.
std::vector<std::pair<int, int>> InkPerLine(QTextEdit& box) {
    // Measures the pixels really painted, because the alignment set on the document does not prove
    // where the lines end up in a box that does not wrap.
    const QImage shown = box.viewport()->grab().toImage();
    std::vector<std::pair<int, int>> lines;
    bool inLine = false;
    for (int y = 0; y < shown.height(); ++y) {
        // -1 stands for a pixel row without ink; columns count from 0, so it cannot be mistaken
        // for a position.
        int first = -1, last = -1;
        for (int x = 0; x < shown.width(); ++x) {
            // Only pixels darker than mid grey count as ink, which drops the pale edges of
            // smoothed letters. The measure relies on dark text on a light background.
            if (qGray(shown.pixel(x, y)) >= 128) continue;
            if (first < 0) first = x;
            last = x;
        }
        // A row without ink ends the current text line, and the next inked row opens a new entry.
        // Sample text must therefore leave no empty row inside a line: an "i" alone would count as
        // two lines, its dot and its stem, while taller neighbours close that gap.
        if (first < 0) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.emplace_back(first, last);
        inLine = true;
        // Widens the line's span over its pixel rows: rows inked at 10 to 50 and 8 to 40 give 8 to
        // 50. For the row that opened the entry this changes nothing.
        lines.back().first = std::min(lines.back().first, first);
        lines.back().second = std::max(lines.back().second, last);
    }
    return lines;
}

// Binding shows what the caption's rows hold and writes nothing, bound once or again.
TEST_F(CaptionPanelTest, BindingWritesNothing) {
    for (int round = 1; round <= 2; ++round) {
        // The counter is read anew in each round, so a write in the first does not upset the
        // second. The selecting and the tab refresh inside BindCaption fall within the count too.
        const int64_t commits = dao::WriteCommits();
        BindCaption();
        Panel()->SetCaption(&Caption());
        EXPECT_EQ(dao::WriteCommits(), commits) << "round " << round;
    }
}

TEST_F(CaptionPanelTest, TheTextBoxShowsEveryLineInTheCaptionsAlignment) {
    // The box does not wrap: its lines still stand at the left, in the middle or at the right of
    // the box, the short second line as well as the long first one, also after a tab was typed.
    struct Case {
        int16_t alignment;
        const char* where;
    } const cases[] = {{1, "left"}, {2, "centre"}, {3, "right"}};
    for (const Case& c : cases) {
        Caption().LetText(QStringLiteral("A wide first line\r\nab"));
        Caption().LetAlignment(c.alignment);
        BindCaption();
        QTextEdit& box = Control<QTextEdit>(Panel(), "txtCaption");
        // The untyped pass must come first: the second one types into the same box and goes on
        // from its text.
        for (const bool typed : {false, true}) {
            if (typed) {
                // insertPlainText writes at the cursor, so the cursor is moved to the end to
                // lengthen the short second line.
                box.moveCursor(QTextCursor::End);
                box.insertPlainText(QStringLiteral("\tc"));
                ASSERT_EQ(box.toPlainText(), QStringLiteral("A wide first line\nab c"));
            }
            const std::vector<std::pair<int, int>> lines = InkPerLine(box);
            ASSERT_EQ(lines.size(), 2u) << c.where;
            const int width = box.viewport()->width();
            for (const auto& [first, last] : lines) {
                const int middle = (first + last) / 2;
                const char* when = typed ? " typed" : "";
                // The limits leave a few pixels for the document margin and the shape of the
                // letters. In a box 360 wide, a left line must start before column 12, a centred
                // one have its middle within 174 to 186, and a right one end after column 348.
                if (c.alignment == 1) {
                    EXPECT_LT(first, 12) << c.where << when;
                } else if (c.alignment == 2) {
                    EXPECT_NEAR(middle, width / 2, 6) << c.where << when;
                } else {
                    EXPECT_GT(last, width - 12) << c.where << when;
                }
            }
        }
        // Unbinds before the next case changes the text and alignment, so those changes meet an
        // empty panel and show through the new binding.
        Panel()->ClearCaption();
    }
}

TEST_F(CaptionPanelTest, TypingStoresEveryKeystrokeAndRepaintsOnceAfterThePause) {
    BindCaption();
    Control<QTextEdit>(Panel(), "txtCaption").selectAll();
    ClickOn(&Control<QTextEdit>(Panel(), "txtCaption"));
    // The click gives the box the focus but also places the cursor and drops the selection.
    // Selecting again lets the first letter replace the old text.
    Control<QTextEdit>(Panel(), "txtCaption").selectAll();
    // Keys typed in the text box are the box's: Delete, Ctrl+A and the letters reach no action.
    for (const char c : {'H', 'e', 'l', 'l', 'o'}) QTest::keyClick(Window(), c);
    QTest::keyClick(Window(), Qt::Key_Return);
    QTest::keyClick(Window(), 'x');
    QTest::keyClick(Window(), Qt::Key_Backspace);
    // Read before any waiting: the text is in the database straight after the keys, with Return
    // stored as CR LF and the "x" gone again through Backspace.
    EXPECT_EQ(Stored(Caption())->Text(), QStringLiteral("Hello\r\n"));
    // Holds only while the pause is longer than the time these keys take; the repaint must still
    // be pending here.
    EXPECT_EQ(Calls("RenderPage"), 0);
    // qWaitFor keeps processing events, which the delayed repaint needs in order to run, and gives
    // up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Calls("RenderPage") > 0; }, 5000));
    // Leaves time for a surplus repaint to arrive, so that the count of one covers all eight
    // keystrokes.
    QTest::qWait(50);
    EXPECT_EQ(Calls("RenderPage"), 1);
    EXPECT_EQ(Calls("DeleteSelected"), 0);

    // Pasted tabs become blanks, in the caption and in the box.
    Control<QTextEdit>(Panel(), "txtCaption").insertPlainText(QStringLiteral("a\tb"));
    EXPECT_EQ(Stored(Caption())->Text(), QStringLiteral("Hello\r\na b"));
    EXPECT_EQ(Control<QTextEdit>(Panel(), "txtCaption").toPlainText(), QStringLiteral("Hello\na b"));
}

TEST_F(CaptionPanelTest, EveryFormatControlWritesThroughAndRepaints) {
    BindCaption();
    ASSERT_EQ(Settings::UniqueInfo->UnitID(), 1);
    // With this unit a click on the margin arrows moves 72, or 0.05 of a unit, and the maximum of
    // 7200 is 5 units.
    EXPECT_EQ(Panel()->MarginStep(), 72);
    EXPECT_EQ(Panel()->MarginMax(), 7200);
    // Starting values the table relies on: margin 0 for the step down at the bottom, opaque so
    // that the first click on the check box makes the caption transparent, and left so that
    // centring is a real change.
    Caption().LetMargin(0);
    Caption().LetBgTransparent(false);
    Caption().LetAlignment(1);
    // A local reference lets the lambdas capture the scripted dialogs by themselves, without
    // capturing the fixture.
    ui::ScriptedDialogs& scripted = dialogs;
    struct Case {
        const char* what;
        std::function<void(CaptionPanelTest&)> act;
        // Steps for the dialogs that the action shows; empty where no dialog is expected or where
        // the answer is queued as a font or colour choice.
        std::deque<Step> answers;
        // Receives a caption freshly loaded from the database, not the bound object.
        std::function<bool(const clsCaption&)> stored;
        // The exact number of repaints: 0 demands that none happened.
        int renders;
    };
    // The order matters, as each case starts from what the earlier ones left. The margin goes 0,
    // down to 0, up to 72, then typed 9 is 9 * 1440 = 12960 and is cut to 7200. Another step up
    // stays at 7200, typed 5 is the same 7200, and typed 0.5 gives 720. An arrow click repaints
    // even when the margin stays put, while typing the value it already has does not.
    const Case cases[] = {
        {"font chosen",
         [&scripted](CaptionPanelTest&) {
             // The size of 100 lies above what a caption takes: 72 is stored, and the cancelled
             // choice that follows must leave that 72 alone.
             scripted.QueueFont(ui::FontChoice{QStringLiteral("Times New Roman"), 100, true, true});
             ClickOn(&Control<ctlPushButtonText>(Panel(), "pbutFont"));
         },
         {},
         [](const clsCaption& c) {
             return c.FontName() == QStringLiteral("Times New Roman") && c.FontSize() == 72 && c.FontBold() &&
                    c.FontItalic();
         },
         1},
        {"font cancelled",
         [](CaptionPanelTest&) { ClickOn(&Control<ctlPushButtonText>(Panel(), "pbutFont")); },
         {},
         [](const clsCaption& c) { return c.FontSize() == 72; },
         0},
        {"text colour",
         [&scripted](CaptionPanelTest&) {
             scripted.QueueColor(gdi::RGB(1, 2, 3));
             ClickOn(&Control<ctlPushButtonColor>(Panel(), "cpbucColor"));
         },
         {},
         [](const clsCaption& c) { return c.FgRed() == 1 && c.FgGreen() == 2 && c.FgBlue() == 3; },
         1},
        {"background colour",
         [&scripted](CaptionPanelTest&) {
             scripted.QueueColor(gdi::RGB(4, 5, 6));
             ClickOn(&Control<ctlPushButtonColor>(Panel(), "cpbucBackColor"));
         },
         {},
         [](const clsCaption& c) { return c.BgRed() == 4 && c.BgGreen() == 5 && c.BgBlue() == 6; },
         1},
        {"transparent",
         [](CaptionPanelTest&) { ClickOn(&Control<QCheckBox>(Panel(), "chkInvis")); },
         {},
         [](const clsCaption& c) { return c.BgTransparent(); },
         1},
        {"no background colour while transparent",
         [&scripted](CaptionPanelTest&) {
             // The queued colour would show a mistake: if the click still led to a colour choice,
             // the stored red would become 9 instead of staying 4.
             scripted.QueueColor(gdi::RGB(9, 9, 9));
             ClickOn(&Control<ctlPushButtonColor>(Panel(), "cpbucBackColor"));
         },
         {},
         [](const clsCaption& c) { return c.BgRed() == 4; },
         0},
        {"opaque again",
         [](CaptionPanelTest&) { ClickOn(&Control<QCheckBox>(Panel(), "chkInvis")); },
         {},
         [](const clsCaption& c) { return !c.BgTransparent(); },
         1},
        {"centred",
         [](CaptionPanelTest&) { ClickOn(&Control<ctlPushButtonText>(Panel(), "pbutAlignCenter")); },
         {},
         [](const clsCaption& c) { return c.Alignment() == 2; },
         1},
        {"centred again: nothing",
         [](CaptionPanelTest&) { ClickOn(&Control<ctlPushButtonText>(Panel(), "pbutAlignCenter")); },
         {},
         [](const clsCaption& c) { return c.Alignment() == 2; },
         0},
        {"right",
         [](CaptionPanelTest&) { ClickOn(&Control<ctlPushButtonText>(Panel(), "pbutAlignRight")); },
         {},
         [](const clsCaption& c) { return c.Alignment() == 3; },
         1},
        {"margin down at 0",
         [](CaptionPanelTest&) { ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblMarginDownClick")); },
         {},
         [](const clsCaption& c) { return c.Margin() == 0; },
         1},
        {"margin up",
         [](CaptionPanelTest&) { ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblMarginUpClick")); },
         {},
         [](const clsCaption& c) { return c.Margin() == 72; },
         1},
        {"typed margin above the maximum",
         [](CaptionPanelTest&) { ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblMarginClick")); },
         {Answer("9")},
         [](const clsCaption& c) { return c.Margin() == 7200; },
         1},
        {"margin up at the maximum",
         [](CaptionPanelTest&) { ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblMarginUpClick")); },
         {},
         [](const clsCaption& c) { return c.Margin() == 7200; },
         1},
        {"typed margin it has",
         [](CaptionPanelTest&) { ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblMarginClick")); },
         {Answer("5")},
         [](const clsCaption& c) { return c.Margin() == 7200; },
         0},
        {"typed half a unit",
         [](CaptionPanelTest&) { ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblMarginClick")); },
         {Answer("0.5")},
         [](const clsCaption& c) { return c.Margin() == 720; },
         1},
    };
    for (const Case& c : cases) {
        main.calls.clear();
        // The steps must be in place before the action, because the dialog is shown and answered
        // while the click is still being handled.
        OnEachShowing(c.answers);
        c.act(*this);
        // Proves that the expected dialog really opened. Without this, "typed margin it has" would
        // also pass if the click did nothing, since its value and its repaint count are those of
        // no action at all.
        EXPECT_EQ(StepsLeft(), 0u) << c.what;
        EXPECT_TRUE(c.stored(*Stored(Caption()))) << c.what;
        EXPECT_EQ(Calls("RenderPage"), c.renders) << c.what;
    }
    // After the last case the panel itself must agree with the database: the font cut to 72, the
    // margin 720 / 1440 = 0.50, and the background colour chosen before the transparent spell,
    // visible again.
    EXPECT_EQ(Control<ctlPushButtonText>(Panel(), "pbutFont").TextContent(),
              QStringLiteral("Times New Roman Bold Italic 72 pt"));
    EXPECT_EQ(Panel()->MarginText(), QStringLiteral("0.50 ") + document::CurrentUnit->Abbreviation() + ".");
    EXPECT_TRUE(Control<ctlPushButtonColor>(Panel(), "cpbucBackColor").SwatchVisible());
    EXPECT_EQ(Control<ctlPushButtonColor>(Panel(), "cpbucBackColor").SwatchColor(),
              int32_t(gdi::RGB(4, 5, 6)));
    EXPECT_EQ(Control<QTextEdit>(Panel(), "txtCaption").document()->defaultTextOption().alignment(),
              Qt::AlignRight);
}

TEST_F(CaptionPanelTest, TheFontButtonShowsTheSizeChosenInTheRealFontDialog) {
    // The printer's measure turns a chosen size into a nearby one (whole pixels at 300 dots per
    // inch): the caption keeps that measure, the panel and the dialog show what was chosen.
    ui::SetFontDialogFunction({});
    // Stands in for the printer: the size goes to pixels, is rounded, and goes back to points. A
    // size of 28 is 116.67 pixels, rounded to 117, which gives 28.08 points.
    struct PrinterMeasure : modUtilities::PrintingObjects {
        void CheckFont(ui::FontChoice& font) override {
            font.Size = std::nearbyint(font.Size * 300.0 / 72.0) / 300.0 * 72.0;
        }
    } measure;
    // Declared after the measure, so it is taken down before the object it refers to.
    core::ScopedInstall<modUtilities::PrintingObjects> installed(modUtilities::PrintingSeat(), measure);
    BindCaption();
    // The size box is recognised by its integer validator, the first line edit in the dialog that
    // has one; null means none was found, which the steps below assert against.
    const auto sizeBox = [](QDialog& w) -> QLineEdit* {
        for (QLineEdit* box : w.findChildren<QLineEdit*>())
            if (qobject_cast<const QIntValidator*>(box->validator())) return box;
        return nullptr;
    };
    // Sizes that do not survive the measure: 28 becomes 28.08, 11 becomes 11.04 and 9 becomes
    // 9.12. A size such as 12, exactly 50 pixels, would come back unchanged and fail the check for
    // a differing stored value.
    for (const char* typed : {"28", "11", "9"}) {
        QString shownAtStart;
        OnEachShowing({[&](QDialog& w) {
            QLineEdit* box = sizeBox(w);
            ASSERT_NE(box, nullptr);
            box->setFocus();
            box->selectAll();
            Type(w, QLatin1String(typed));
            Key(w, Qt::Key_Return);
        }});
        ClickOn(&Control<ctlPushButtonText>(Panel(), "pbutFont"));
        EXPECT_EQ(StepsLeft(), 0u) << typed;
        const double stored = Stored(Caption())->FontSize();
        EXPECT_NE(stored, QString::fromLatin1(typed).toDouble()) << "the printer's measure is kept";
        // Rounding moves a size by at most half a pixel, 0.12 points, so 0.25 accepts that and
        // still catches a wrong size.
        EXPECT_NEAR(stored, QString::fromLatin1(typed).toDouble(), 0.25);
        // The blank before the number keeps "128 pt" from passing for "28 pt", and the ending
        // rules out the measured 28.08.
        EXPECT_TRUE(Control<ctlPushButtonText>(Panel(), "pbutFont")
                        .TextContent()
                        .endsWith(QLatin1Char(' ') + QLatin1String(typed) + QStringLiteral(" pt")))
            << Control<ctlPushButtonText>(Panel(), "pbutFont").TextContent().toStdString();
        // Opened again, the dialog starts at the size chosen.
        OnEachShowing({[&](QDialog& w) {
            QLineEdit* box = sizeBox(w);
            ASSERT_NE(box, nullptr);
            shownAtStart = box->text();
            // Leaves by Esc, so looking at the starting size does not choose a font again before
            // the next pass.
            Key(w, Qt::Key_Escape);
        }});
        ClickOn(&Control<ctlPushButtonText>(Panel(), "pbutFont"));
        EXPECT_EQ(shownAtStart, QLatin1String(typed));
    }
}

TEST_F(CaptionPanelTest, NewCaptionsEndWithOnlyTheNewestSelectedAndBound) {
    // When the main window adds nothing, the selection and the binding stay as they were.
    main.refuseAdding = true;
    clsCaption* bound = Panel()->theCaption();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lbl1NewClick"));
    EXPECT_EQ(Panel()->theCaption(), bound);
    EXPECT_TRUE(Element(2)->IsSelected());
    main.refuseAdding = false;

    // With nothing selected or bound, whatever is bound after the click must come from adding the
    // caption.
    CurrentPage().UnSelectAll();
    document::Panels().ClearCaption();
    const int32_t before = CurrentPage().PageElementCount();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lbl1NewClick"));
    ASSERT_EQ(CurrentPage().PageElementCount(), before + 1);
    // A new element lands on top of the stack, so its z-order equals the new element count.
    clsPageElement* added = CurrentPage().PageElementByZOrder(before + 1);
    EXPECT_EQ(added->Caption()->Text(), QStringLiteral("New Caption"));
    EXPECT_EQ(Panel()->theCaption(), added->Caption());
    EXPECT_EQ(CurrentPage().CountSelected(), 1);
    EXPECT_EQ(main.calls.front(), QStringLiteral("AddCaption New Caption 40 30"));

    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lbl5NewClick"));
    // One caption from the first click and five from this one make six. The five are numbered,
    // unlike the single one, and the last of them is on top.
    ASSERT_EQ(CurrentPage().PageElementCount(), before + 6);
    clsPageElement* fifth = CurrentPage().PageElementByZOrder(before + 6);
    EXPECT_EQ(fifth->Caption()->Text(), QStringLiteral("New Caption 5"));
    EXPECT_EQ(Panel()->theCaption(), fifth->Caption());
    // Adding five still leaves one selected, so the earlier new captions must have lost their
    // selection on the way.
    EXPECT_EQ(CurrentPage().CountSelected(), 1);
    EXPECT_TRUE(fifth->IsSelected());
}

TEST_F(CaptionPanelTest, ToTopRestacksAndKeepsTheSameCaptionBound) {
    // Page 1: picture, caption, picture. Both the caption and a picture are selected.
    Element(2)->SelectIt();
    Element(3)->SelectIt();
    CurrentPage().RefreshCaptionTab();
    clsCaption* bound = Panel()->theCaption();
    ASSERT_EQ(bound, &Caption());
    // Remembered by ID because Element(2) and Caption() look up by position, and the restack is
    // about to put a picture there.
    const int32_t captionID = Element(2)->ID();
    // Ctrl+T from outside the text box (inside it, the key is the box's).
    Control<ctlTYImage>(Panel(), "tyiTitleBar").setFocus();
    main.calls.clear();
    Key(Qt::Key_T, Qt::ControlModifier);
    // The caption passes the picture that was above it although that picture is selected too: the
    // command raises captions only.
    EXPECT_EQ(CurrentPage().PageElementByZOrder(3)->ID(), captionID);
    EXPECT_EQ(Panel()->theCaption(), bound);
    // Compares the whole record, so both the order, restacking before painting, and the absence of
    // further calls are checked.
    EXPECT_EQ(main.calls,
              (std::vector<QString>{QStringLiteral("CaptionsToTop"), QStringLiteral("RenderPage")}));
    // The new order must also be in the database, not just in the page object.
    EXPECT_EQ(StoredZOrders(CurrentPage().ID()).at(captionID), 3);
}

TEST_F(CaptionPanelTest, ALoadedFormatGoesToEveryOtherSelectedCaptionAndCancelChangesNothing) {
    // A second caption on the page, selected with the first; the first is bound (it is on top).
    CurrentPage().AddPageElement(2, 1000, 1000, QString(), QStringLiteral("other"));
    clsCaption& other = *CurrentPage().PageElementByZOrder(4)->Caption();
    // The two captions get different fonts and blues, so that a format passed in either direction
    // would show.
    Caption().LetFontName(QStringLiteral("Courier New"));
    Caption().LetFgBlue(77);
    other.LetFontName(QStringLiteral("Times New Roman"));
    other.LetFgBlue(3);
    CurrentPage().UnSelectAll();
    CurrentPage().PageElementByZOrder(4)->SelectIt();
    Element(2)->SelectIt();
    // Binds the first caption explicitly, so the test does not depend on which of two selected
    // captions the tab refresh would choose.
    Panel()->SetCaption(&Caption());
    main.calls.clear();
    // Cancel, by Esc or by the button: neither caption takes the other's format, nothing renders.
    for (const Step& cancel : {Step([](QDialog& w) { Key(w, Qt::Key_Escape); }), Step([](QDialog& w) {
                                   Click(w, &Control<ui::ClickLabel>(w, "lblCancelClick"));
                               })}) {
        OnEachShowing({cancel});
        ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblLoadFormatClick"));
        EXPECT_EQ(StepsLeft(), 0u);
        EXPECT_EQ(Stored(other)->FontName(), QStringLiteral("Times New Roman"));
        EXPECT_EQ(Stored(other)->FgBlue(), 3);
        EXPECT_EQ(Stored(Caption())->FontName(), QStringLiteral("Courier New"));
        EXPECT_EQ(Stored(Caption())->FgBlue(), 77);
        EXPECT_TRUE(main.calls.empty());
    }

    // OK with the first saved format: the bound caption takes it, then the other one.
    clsCaptionStyle style;
    // Creates a saved format under a name the dialog step can look for. Its font and colour are
    // set before the dialog opens, and they differ from those of both captions.
    style.Load(tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("x")));
    style.LetFontName(QStringLiteral("Arial"));
    style.LetFgBlue(5);
    OnEachShowing({[](QDialog& w) {
        // The cast to a reference throws if some other dialog shows up, so the step cannot go on
        // with the wrong one.
        auto& dialog = dynamic_cast<controls::frmFormatLoad&>(w);
        // Finds the row by its text, so other formats in the list and their order do not matter.
        for (int row = 0; row < Control<QListWidget>(dialog, "lbxFormats").count(); ++row)
            if (Control<QListWidget>(dialog, "lbxFormats").item(row)->text() == QStringLiteral("x"))
                Control<QListWidget>(dialog, "lbxFormats").setCurrentRow(row);
        Key(w, Qt::Key_Return);
    }});
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblLoadFormatClick"));
    EXPECT_EQ(StepsLeft(), 0u);
    EXPECT_EQ(Stored(Caption())->FgBlue(), 5);
    EXPECT_EQ(Stored(other)->FgBlue(), 5);
    EXPECT_EQ(Stored(other)->FontName(), QStringLiteral("Arial"));
    // Two captions changed, yet the page is painted once, after both have the format.
    EXPECT_EQ(Calls("RenderPage"), 1);
    // The bound caption is still the same object, so the panel has to refresh its controls after
    // loading and cannot count on a new binding to do it.
    EXPECT_EQ(Control<ctlPushButtonColor>(Panel(), "cpbucColor").SwatchColor(),
              int32_t(gdi::RGB(Caption().FgRed(), Caption().FgGreen(), 5)));
}

TEST_F(CaptionPanelTest, MakeDefaultFormatsTheNextNewCaption) {
    Caption().LetFontName(QStringLiteral("Courier New"));
    Caption().LetFontSize(20);
    Caption().LetBgTransparent(false);
    Caption().LetBgGreen(99);
    BindCaption();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblMakeDefaultClick"));
    // Making a default touches no caption on the page, so nothing is painted.
    EXPECT_TRUE(main.calls.empty());
    // The format is kept in two places, with the album and with the settings. Each is read back
    // from the database through a fresh object loaded by its ID.
    for (clsCaptionStyleFixed* fixed : {Album().DefaultFormat(), Settings::UniqueInfo->DefaultFormat()}) {
        clsCaptionStyleFixed stored;
        stored.Load(fixed->ID());
        EXPECT_EQ(stored.FontName(), QStringLiteral("Courier New"));
        EXPECT_EQ(stored.FontSize(), 20);
        EXPECT_EQ(stored.BgGreen(), 99);
    }
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lbl1NewClick"));
    clsCaption* added = Panel()->theCaption();
    // Without this the checks below could compare the original caption with its own format and
    // pass although nothing was added.
    ASSERT_NE(added, &Caption());
    EXPECT_EQ(added->FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(added->FontSize(), 20);
    EXPECT_EQ(added->BgGreen(), 99);
}

}  // namespace
