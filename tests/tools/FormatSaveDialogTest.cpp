// The "Save Current Format" dialog, opened from the caption panel on the real album database:
// saving under a new or an existing name, the 128-character name box, deleting saved formats, and
// the dialog's life between its showings.

#include <QLineEdit>
#include <QListWidget>

#include "ScriptedDeleteConfirmation.h"
#include "ToolsFixture.h"
#include "src/controls/frmFormatLoad.h"
#include "src/settings/clsCaptionStyle.h"
#include "src/tools/ctlCaptionTool.h"
#include "src/tools/frmFormatSave.h"
#include "support/FindControl.h"

using testsupport::Control;

namespace {

using tools::frmFormatSave;

// Scripts the save dialog from the caption panel and checks what reaches the stored formats. SetUp
// binds the selected caption and gives it recognisable values; SaveWith queues the steps, then
// clicks the panel's save label, so each step runs inside one showing of the dialog. The tests
// then read the result back from the database, through Saved and SavedID or by loading the style,
// rather than trusting the dialog's own state.
class FormatSaveDialogTest : public ToolWindowTest {
protected:
    ScriptedDeleteConfirmation confirmation{true};
    // Both references point into confirmation, so it must stay declared above them. Assigning
    // confirmAnswer inside a step changes the reply to the next question while the dialog is still
    // open.
    int& confirmations = confirmation.asked;
    bool& confirmAnswer = confirmation.answer;

    void SetUp() override {
        ToolWindowTest::SetUp();
        Key(Qt::Key_F5);
        CurrentPage().PageElementByZOrder(2)->SelectIt();
        CurrentPage().RefreshCaptionTab();
        // Caption() dereferences this pointer, so the test stops here if the panel bound nothing.
        ASSERT_NE(Panel()->theCaption(), nullptr);
        // Values that the tests look for later in the saved style, to tell a real copy of the
        // caption's format from defaults.
        Caption().LetFontName(QStringLiteral("Courier New"));
        Caption().LetFgRed(123);
        Caption().LetMargin(288);
    }
    void TearDown() override {
        // A showing that ends without a save can leave the dialog loaded but hidden; unloading it
        // keeps that instance out of the next test.
        frmFormatSave::Unload();
        ToolWindowTest::TearDown();
    }

    // Declared before the installation that refers to it: members are destroyed in reverse order,
    // so the seat is released while the factory still exists.
    tools::PanelFactoryOf<tools::ctlCaptionTool> captionPanel_;
    core::ScopedInstall<tools::PanelFactory> captionInstalled_{tools::PanelFactorySeat(tools::ttCaption),
                                                               captionPanel_};

    static tools::ctlCaptionTool* Panel() { return Tools()->psfrmCaptionTool(); }
    clsCaption& Caption() { return *Panel()->theCaption(); }
    // The reference cast throws if some other dialog is showing, so a step cannot run against the
    // wrong window.
    static frmFormatSave& Dialog(QDialog& w) { return dynamic_cast<frmFormatSave&>(w); }
    // The saved formats: names in the list's order with their IDs.
    static std::vector<std::pair<QString, int32_t>> Saved() {
        ui::VectorListSink sink;
        tblCaptionStyle::tblCaptionStyleFillList(sink);
        return sink.Items;
    }
    // Compares names with their case and gives 0 when none matches, which the tests read as "not
    // saved".
    static int32_t SavedID(const QString& name) {
        for (const auto& [n, id] : Saved())
            if (n == name) return id;
        return 0;
    }
    // Opens the dialog from the panel and runs the steps, one per showing.
    void SaveWith(std::deque<Step> steps) {
        // The steps must be queued before the click, because the click brings up the dialog. A
        // step left over afterwards means that an expected showing never came.
        OnEachShowing(std::move(steps));
        ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblSaveFormatClick"));
        EXPECT_EQ(StepsLeft(), 0u);
    }
    static Step TypeAndConfirm(const QString& name) {
        // The name is captured by value since the step runs after this function has returned.
        return [name](QDialog& w) {
            Control<QLineEdit>(Dialog(w), "TxtFormatName").setFocus();
            Control<QLineEdit>(Dialog(w), "TxtFormatName").insert(name);
            Key(w, Qt::Key_Return);
        };
    }
};

TEST_F(FormatSaveDialogTest, SavesTheCaptionsFormatUnderTheNameExactlyAsTyped) {
    // Quotes and SQL text, blanks alone, non-ASCII letters with markup, and the longest name
    // allowed. Three spaces count as a name and are not trimmed to an empty one.
    const QString names[] = {QStringLiteral("x'); DROP TABLE tblCaptionStyle;--"), QStringLiteral("   "),
                             QStringLiteral("Grüße \"quoted\" <b>"), QString(128, QLatin1Char('n'))};
    for (const QString& name : names) {
        SaveWith({TypeAndConfirm(name)});
        const int32_t id = SavedID(name);
        ASSERT_NE(id, 0) << name.toStdString();
        clsCaptionStyle style;
        style.Load(id);
        EXPECT_EQ(style.Name(), name);
        EXPECT_EQ(style.FontName(), QStringLiteral("Courier New"));
        EXPECT_EQ(style.FgRed(), 123);
        EXPECT_EQ(style.Margin(), 288);
        EXPECT_EQ(style.Alignment(), Caption().Alignment());
        EXPECT_EQ(frmFormatSave::Loaded(), nullptr);  // unloaded after a save
    }
    EXPECT_EQ(Caption().FontName(), QStringLiteral("Courier New"));
    // Saving only reads the caption, so the main window is asked for nothing.
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(FormatSaveDialogTest, AnExistingNameIsOverwrittenWhateverItsCase) {
    const int32_t id = tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("Bold Red"));
    const size_t before = Saved().size();
    // The differing case finds the existing row: the count stays the same and the stored name
    // keeps its first spelling, while the format is replaced.
    SaveWith({TypeAndConfirm(QStringLiteral("bold RED"))});
    EXPECT_EQ(Saved().size(), before);
    clsCaptionStyle style;
    style.Load(id);
    EXPECT_EQ(style.Name(), QStringLiteral("Bold Red"));
    EXPECT_EQ(style.FontName(), QStringLiteral("Courier New"));

    // Picking a name in the list puts it in the box; Enter in the list confirms it.
    Caption().LetFgRed(7);
    // The first save stored a red of 123, so reading 7 afterwards proves that this second save
    // wrote the row.
    SaveWith({[](QDialog& w) {
        QListWidget* list = &Control<QListWidget>(Dialog(w), "lbxFormats");
        list->setFocus();
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text() == QStringLiteral("Bold Red")) list->setCurrentRow(row);
        EXPECT_EQ(Control<QLineEdit>(Dialog(w), "TxtFormatName").text(), QStringLiteral("Bold Red"));
        Key(w, Qt::Key_Return);
    }});
    style.Load(id);
    EXPECT_EQ(style.FgRed(), 7);
    EXPECT_EQ(Saved().size(), before);
}

TEST_F(FormatSaveDialogTest, TheNameBoxNeverHoldsMoreThan128Characters) {
    const QString full(128, QLatin1Char('a'));
    SaveWith({[&](QDialog& w) {
        QLineEdit* box = &Control<QLineEdit>(Dialog(w), "TxtFormatName");
        box->setFocus();
        box->insert(full);
        Type(w, QStringLiteral("b"));  // the 129th character
        EXPECT_EQ(box->text(), full);
        EXPECT_EQ(beeps, 1);
        box->setText(QStringLiteral("short"));
        box->setCursorPosition(5);
        // 5 + 200 characters would make 205, over the limit of 128; the box keeps "short" instead
        // of filling up with the first 123 of them.
        box->insert(QString(200, QLatin1Char('p')));  // a paste too long is undone whole
        EXPECT_EQ(box->text(), QStringLiteral("short"));
        EXPECT_EQ(beeps, 2);
        Key(w, Qt::Key_Escape);
    }});
    EXPECT_EQ(SavedID(QStringLiteral("short")), 0);
}

TEST_F(FormatSaveDialogTest, EmptyNameAndCancelSaveNothingAndTheNextShowingStartsAfresh) {
    const auto before = Saved();
    SaveWith({[](QDialog& w) { Key(w, Qt::Key_Return); }});  // OK with an empty name
    EXPECT_EQ(Saved(), before);
    ASSERT_NE(frmFormatSave::Loaded(), nullptr);  // stays loaded, hidden
    EXPECT_FALSE(frmFormatSave::Loaded()->isVisible());
    SaveWith({[](QDialog& w) {
        Control<QLineEdit>(Dialog(w), "TxtFormatName").insert(QStringLiteral("never"));
        Key(w, Qt::Key_Escape);
    }});
    EXPECT_EQ(Saved(), before);
    // Added while the dialog is hidden, so finding it in the list shows that the next showing
    // reads the formats again.
    tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("made meanwhile"));
    SaveWith({[](QDialog& w) {
        EXPECT_TRUE(Control<QLineEdit>(Dialog(w), "TxtFormatName").text().isEmpty());
        bool listed = false;
        for (int row = 0; row < Control<QListWidget>(Dialog(w), "lbxFormats").count(); ++row)
            listed |= Control<QListWidget>(Dialog(w), "lbxFormats").item(row)->text() ==
                      QStringLiteral("made meanwhile");
        EXPECT_TRUE(listed);
        EXPECT_EQ(Control<QListWidget>(Dialog(w), "lbxFormats").currentRow(), -1);
        Dialog(w).pbutCancel_Click();
    }});
}

TEST_F(FormatSaveDialogTest, DeleteAsksFirstAndNeverDeletesTheLastFormat) {
    // Two formats of its own guarantee that row 1 exists, whatever the database already held.
    tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("aaa first"));
    tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("zzz last"));
    const auto before = Saved();
    ASSERT_GE(before.size(), 2u);
    auto pressDelete = [](QDialog& w, int row) {
        QListWidget* list = &Control<QListWidget>(Dialog(w), "lbxFormats");
        list->setFocus();
        // A negative row leaves the selection as the fresh showing has it, which is none.
        if (row >= 0) list->setCurrentRow(row);
        Key(w, Qt::Key_Delete);
    };
    SaveWith({[&](QDialog& w) {
        pressDelete(w, -1);  // nothing selected: nothing asked, nothing deleted
        EXPECT_EQ(confirmations, 0);
        confirmAnswer = false;
        pressDelete(w, 1);  // "Cancel" in the confirmation
        EXPECT_EQ(confirmations, 1);
        EXPECT_EQ(Control<QListWidget>(Dialog(w), "lbxFormats").count(), int(before.size()));
        confirmAnswer = true;
        pressDelete(w, 1);
        EXPECT_EQ(Control<QListWidget>(Dialog(w), "lbxFormats").count(), int(before.size()) - 1);
        // Once row 1 is gone the selection moves to the row above, and the name box follows it.
        EXPECT_EQ(Control<QListWidget>(Dialog(w), "lbxFormats").currentRow(), 0);
        EXPECT_EQ(Control<QLineEdit>(Dialog(w), "TxtFormatName").text(), before[0].first);
        // Down to one: Delete does nothing and asks nothing.
        while (Control<QListWidget>(Dialog(w), "lbxFormats").count() > 1) pressDelete(w, 0);
        // The number of questions so far depends on how many formats there were, so it is compared
        // with itself and not with a fixed number.
        const int asked = confirmations;
        pressDelete(w, 0);
        EXPECT_EQ(confirmations, asked);
        EXPECT_EQ(Control<QListWidget>(Dialog(w), "lbxFormats").count(), 1);
        Key(w, Qt::Key_Escape);
    }});
    // Leaving with Esc does not bring the deleted formats back.
    EXPECT_EQ(Saved().size(), 1u);
    EXPECT_EQ(SavedID(before[1].first), 0);
}

}  // namespace
