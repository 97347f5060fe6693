// Message boxes: the scripted stand-in, and the real box built from the style value.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"

namespace {

TEST(ScriptedMessages, RecordsEveryBoxAndAnswersFromTheQueueThenOK) {
    ui::ScriptedMessages messages;
    messages.QueueAnswer(ui::vbNo);
    messages.QueueAnswer(ui::vbCancel);
    EXPECT_EQ(ui::MsgBox(QStringLiteral("first"), ui::vbYesNo, QStringLiteral("T1")), ui::vbNo);
    EXPECT_EQ(ui::MsgBox(QStringLiteral("second"), ui::vbOKCancel, QStringLiteral("T2")), ui::vbCancel);
    // The two queued answers are used up by now, so this third call shows the fallback for an
    // empty queue, vbOK.
    EXPECT_EQ(
        ui::MsgBox(QStringLiteral("third\r\nline"), ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("T3")),
        ui::vbOK);
    // A fatal check, because the lines below index into the list and would read past its end if a
    // box had not been recorded.
    ASSERT_EQ(messages.Shown().size(), 3u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("T1"));
    EXPECT_EQ(messages.Shown()[1].Text, QStringLiteral("second"));
    EXPECT_EQ(messages.Shown()[2].Text, QStringLiteral("third\r\nline"));
    EXPECT_EQ(messages.Shown()[2].Style, ui::vbOKOnly | ui::vbSystemModal);
}

TEST(ScriptedMessages, PutsBackTheServiceItReplaced) {
    int outer = 0;
    // SetMessageBoxFunction returns the function it replaces. It is kept so that the last line can
    // put it back; otherwise the lambda would stay installed with a reference to a local that is
    // gone.
    const ui::MessageBoxFunction previous =
        ui::SetMessageBoxFunction([&](const QString&, int, const QString&) {
            ++outer;
            return int(ui::vbRetry);
        });
    {
        ui::ScriptedMessages messages;
        EXPECT_EQ(ui::MsgBox(QStringLiteral("inner"), ui::vbOKOnly, QStringLiteral("T")), ui::vbOK);
    }
    EXPECT_EQ(ui::MsgBox(QStringLiteral("outer"), ui::vbRetryCancel, QStringLiteral("T")), ui::vbRetry);
    EXPECT_EQ(outer, 1);
    ui::SetMessageBoxFunction(previous);
}

// An unscripted box fails the running test, naming the box, and takes the default button.
TEST(UnscriptedMessageBox, FailsTheTestAndAnswersTheDefaultButton) {
    struct Case {
        int Style;
        int Answer;
    };
    // With vbYesNo the first button, Yes, is the default; adding vbDefaultButton2 moves it to No.
    // The last row asks for a second button where there is just one, and the answer is still vbOK.
    for (const Case& c : {Case{ui::vbOKOnly, ui::vbOK}, Case{ui::vbYesNo, ui::vbYes},
                          Case{ui::vbYesNo | ui::vbDefaultButton2, ui::vbNo},
                          Case{ui::vbOKCancel | ui::vbCritical | ui::vbDefaultButton2, ui::vbCancel},
                          Case{ui::vbOKOnly | ui::vbDefaultButton2, ui::vbOK}}) {
        static int answer = 0;
        static int style = 0;
        // A static is initialised once, not in each pass of the loop, so the style has to be
        // assigned here before the call reads it.
        style = c.Style;
        // The macro swallows the failure that the box reports and itself fails unless there was
        // exactly one, non-fatal and containing this text. The call still returns, so its answer
        // can be checked afterwards.
        EXPECT_NONFATAL_FAILURE(
            answer = ui::MsgBox(QStringLiteral("Not now"), style, QStringLiteral("Surprise")),
            "Unexpected message box \"Surprise\": Not now");
        EXPECT_EQ(answer, c.Answer) << c.Style;
        EXPECT_EQ(ui::DefaultAnswer(c.Style), c.Answer) << c.Style;
    }
}

// Runs the real message box; `inspect` gets the box once it is open and must close it.
int RunRealBox(const QString& text, int style, const QString& title,
               std::function<void(QMessageBox*)> inspect) {
    bool seen = false;
    // MsgBox blocks until the box is closed, so nothing after the call could work the box. The
    // timer fires inside the box's own event loop and finds it there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The cast gives null while no modal window is open or when it is not a message box, and
        // the next tick tries again. Once seen is set, later ticks do nothing, so inspect runs
        // once even if the box stays open for a while after it.
        if (!box || seen) return;
        seen = true;
        inspect(box);
    });
    poll.start(5);
    // The real service for this one box, in place of the test main's guard against boxes.
    ui::MessageBoxFunction guard = ui::SetMessageBoxFunction({});
    // The timer and inspect run during this call. If inspect left the box open, the call would not
    // return.
    const int answer = ui::MsgBox(text, style, title);
    ui::SetMessageBoxFunction(std::move(guard));
    // Fails when MsgBox answered without a box having been found, in which case the checks inside
    // inspect never ran.
    EXPECT_TRUE(seen);
    return answer;
}

// One row of the table: a style value and what the box built from it must look like.
struct StyleCase {
    int Style;
    std::vector<QMessageBox::StandardButton> Buttons;  // in the style's order
    // Counts from zero in Buttons, so 2 in a row of Yes, No and Cancel means Cancel. It must lie
    // within that list, since the test reads it with at().
    size_t DefaultIndex;
    QMessageBox::Icon Icon;
    bool OnTop;
};

// The style by its number: the test's name stays the same from run to run.
void PrintTo(const StyleCase& c, std::ostream* os) { *os << "style " << c.Style; }

class RealMessageBox : public ::testing::TestWithParam<StyleCase> {};

// Pressing a button closes the box, so a new box is opened for each button of the row: a row with
// three buttons runs all the checks three times and ends with a different press each time.
TEST_P(RealMessageBox, ButtonsIconDefaultAndEveryAnswerFollowTheStyle) {
    const StyleCase& c = GetParam();
    const std::map<QMessageBox::StandardButton, int> answers = {
        {QMessageBox::Ok, ui::vbOK},         {QMessageBox::Cancel, ui::vbCancel},
        {QMessageBox::Abort, ui::vbAbort},   {QMessageBox::Retry, ui::vbRetry},
        {QMessageBox::Ignore, ui::vbIgnore}, {QMessageBox::Yes, ui::vbYes},
        {QMessageBox::No, ui::vbNo}};
    for (QMessageBox::StandardButton press : c.Buttons) {
        const int answer =
            RunRealBox(QStringLiteral("Line one\r\nLine two"), c.Style, QStringLiteral("Tessaly Warning"),
                       [&](QMessageBox* box) {
                           EXPECT_EQ(box->windowTitle(), QStringLiteral("Tessaly Warning"));
                           EXPECT_EQ(box->text(), QStringLiteral("Line one\nLine two"));
                           EXPECT_EQ(box->icon(), c.Icon);
                           EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
                           EXPECT_EQ(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), c.OnTop);
                           // The count together with the lookup of each button proves that the box
                           // has exactly the row's buttons, with none missing and none extra.
                           EXPECT_EQ(box->buttons().size(), qsizetype(c.Buttons.size()));
                           for (auto b : c.Buttons) EXPECT_NE(box->button(b), nullptr);
                           EXPECT_EQ(box->defaultButton(), box->button(c.Buttons.at(c.DefaultIndex)));
                           // Comes last because the click closes the box and settles the answer
                           // that RunRealBox returns.
                           box->button(press)->click();
                       });
        EXPECT_EQ(answer, answers.at(press));
    }
}

// The rows cover each button set, the four icons and the case of no icon, and both states of the
// on-top flag, which is expected just where vbSystemModal is set. The row with 512 expects index
// 2, its third button, as the default.
INSTANTIATE_TEST_SUITE_P(
    Styles, RealMessageBox,
    ::testing::Values(StyleCase{ui::vbOKOnly, {QMessageBox::Ok}, 0, QMessageBox::NoIcon, false},
                      StyleCase{ui::vbOKOnly | ui::vbSystemModal | ui::vbCritical,
                                {QMessageBox::Ok},
                                0,
                                QMessageBox::Critical,
                                true},
                      StyleCase{ui::vbOKCancel | ui::vbInformation,
                                {QMessageBox::Ok, QMessageBox::Cancel},
                                0,
                                QMessageBox::Information,
                                false},
                      StyleCase{ui::vbAbortRetryIgnore | ui::vbExclamation,
                                {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
                                0,
                                QMessageBox::Warning,
                                false},
                      StyleCase{ui::vbYesNoCancel | ui::vbQuestion | 512,
                                {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
                                2,
                                QMessageBox::Question,
                                false},
                      StyleCase{ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2 | ui::vbSystemModal,
                                {QMessageBox::Yes, QMessageBox::No},
                                1,
                                QMessageBox::Question,
                                true},
                      StyleCase{ui::vbRetryCancel | ui::vbCritical,
                                {QMessageBox::Retry, QMessageBox::Cancel},
                                0,
                                QMessageBox::Critical,
                                false}));

TEST(RealMessageBoxEscape, EscapeGivesCancelWhereThereIsOne) {
    const int answer =
        RunRealBox(QStringLiteral("Go on?"), ui::vbOKCancel, QStringLiteral("T"), [](QMessageBox* box) {
            // sendEvent delivers at once and does not take ownership, so the event can live on the
            // stack.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
        });
    EXPECT_EQ(answer, ui::vbCancel);
}

// Styles without a Cancel button have an escape answer too: OK alone gives vbOK,
// Abort/Retry/Ignore gives vbAbort and Yes/No gives vbNo. The default button plays no part: plain
// vbYesNo defaults to Yes, yet escape answers No.
TEST(RealMessageBoxEscape, EscapeGivesEachStylesCancelAnswer) {
    const std::pair<int, int> cases[] = {
        {ui::vbOKOnly, ui::vbOK},
        {ui::vbOKCancel | ui::vbDefaultButton2, ui::vbCancel},
        {ui::vbAbortRetryIgnore | ui::vbExclamation, ui::vbAbort},
        {ui::vbYesNoCancel | ui::vbQuestion, ui::vbCancel},
        {ui::vbYesNo | ui::vbQuestion, ui::vbNo},
        {ui::vbYesNo | ui::vbSystemModal | ui::vbDefaultButton2, ui::vbNo},
        {ui::vbRetryCancel | ui::vbCritical, ui::vbCancel},
    };
    for (const auto& [style, expected] : cases) {
        const int answer =
            RunRealBox(QStringLiteral("Escape?"), style, QStringLiteral("T"), [](QMessageBox* box) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
                // A box that ignored the key would stay open: close it so the test ends.
                QTimer::singleShot(200, box, [box] {
                    // The box is the timer's context object, so the call is dropped if the box is
                    // destroyed first. The visibility check covers a box that is closed but still
                    // exists.
                    if (box->isVisible()) box->buttons().front()->click();
                });
            });
        EXPECT_EQ(answer, expected) << "style " << style;
    }
}

// Ctrl+C copies the whole box, title, text and buttons, as plain text; other keys copy nothing.
TEST(RealMessageBoxCopy, TheCopyKeyPutsTheWholeBoxOnTheClipboard) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString rule = QStringLiteral("---------------------------\n");
    struct Case {
        QKeySequence::StandardKey Key;
        bool Copies;
    };
    for (const Case& c : {Case{QKeySequence::Copy, true}, Case{QKeySequence::Paste, false}}) {
        // A known starting text for each pass; without it the second pass would still find what
        // the first one copied.
        clipboard->setText(QStringLiteral("before"));
        const int answer = RunRealBox(
            QStringLiteral("The page was saved.\r\n<b>TYPage 1.pdf</b>"), ui::vbYesNo | ui::vbQuestion,
            QStringLiteral("Tessaly Explanation"), [&](QMessageBox* box) {
                // The platform's own binding for the standard key is looked up, and its first key
                // combination is split into key and modifiers for the event.
                const QKeySequence key(c.Key);
                QKeyEvent press(QEvent::KeyPress, key[0].key(), key[0].keyboardModifiers());
                // The key reaches the box through the button that has the focus.
                QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
                // The copy key must leave the box open, so the box is closed here by a button, and
                // the answer checked below is that button's.
                box->button(QMessageBox::No)->click();
            });
        EXPECT_EQ(answer, ui::vbNo);
        // The title, text and buttons stand between four dashed lines. The tags in the text arrive
        // as typed, the carriage return is gone, and each button label is followed by three
        // spaces.
        const QString expected = rule + QStringLiteral("Tessaly Explanation\n") + rule +
                                 QStringLiteral("The page was saved.\n<b>TYPage 1.pdf</b>\n") + rule +
                                 QStringLiteral("Yes   No   \n") + rule;
        EXPECT_EQ(clipboard->text(), c.Copies ? expected : QStringLiteral("before")) << int(c.Key);
    }
}

// The program waits on the user while a box is open (the stand-in's, one inside another's wait, a
// real one) or a modal window of its own; a window that is not modal is no wait, and once each
// closes the wait is over.
TEST(WaitingOnUser, WhileABoxOrAModalWindowIsOpen) {
    EXPECT_FALSE(ui::WaitingOnUser());
    std::vector<bool> waiting;
    const ui::MessageBoxFunction previous =
        ui::SetMessageBoxFunction([&](const QString& text, int, const QString&) {
            waiting.push_back(ui::WaitingOnUser());
            // The inner call comes back into this same function, so the check on the text is what
            // ends the recursion after one level.
            if (text == QLatin1String("outer")) ui::MsgBox(QStringLiteral("inner"), ui::vbOKOnly, QString());
            // Read again after the inner box has returned: its end must not end the wait of the
            // outer box that is still open.
            waiting.push_back(ui::WaitingOnUser());
            return int(ui::vbOK);
        });
    ui::MsgBox(QStringLiteral("outer"), ui::vbOKOnly, QString());
    ui::SetMessageBoxFunction(previous);
    // The outer call adds a reading, the inner one adds two, and the outer one adds its last:
    // four, all true.
    EXPECT_EQ(waiting, std::vector<bool>(4, true));
    EXPECT_FALSE(ui::WaitingOnUser());

    bool inRealBox = false;
    RunRealBox(QStringLiteral("real"), ui::vbOKOnly, QStringLiteral("T"), [&](QMessageBox* box) {
        inRealBox = ui::WaitingOnUser();
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_TRUE(inRealBox);
    EXPECT_FALSE(ui::WaitingOnUser());

    QWidget plain;
    plain.show();
    EXPECT_FALSE(ui::WaitingOnUser());
    QDialog dialog;
    bool inDialog = false;
    // The zero timer fires once exec() runs its event loop, so the reading is taken while the
    // dialog is open and modal; accept() then lets exec() return.
    QTimer::singleShot(0, &dialog, [&] {
        inDialog = ui::WaitingOnUser();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(inDialog);
    // The plain window is still showing here, so this also confirms that it does not count once
    // the dialog has closed.
    EXPECT_FALSE(ui::WaitingOnUser());
}

// In an end that a signal began (a logout) no box is shown, the stand-in's neither: its words go to
// the standard error output, it answers at once as its escape key would (so that no question
// starts anything more, and no Retry comes round again), and nothing counts as waiting on the user.
// Outside such an end the boxes are shown as ever.
TEST(MsgBox, InAnEndThatASignalBeganNoBoxIsShown) {
    ui::ScriptedMessages messages;
    struct Case {
        int style;
        int answer;
    };
    const Case cases[] = {
        {ui::vbOKOnly | ui::vbExclamation | ui::vbSystemModal, ui::vbOK},
        {ui::vbOKCancel, ui::vbCancel},
        {ui::vbYesNo | ui::vbDefaultButton2, ui::vbNo},
        {ui::vbYesNoCancel, ui::vbCancel},
        {ui::vbAbortRetryIgnore, ui::vbAbort},
        {ui::vbRetryCancel, ui::vbCancel},
    };
    const ui::MessageBoxFunction scripted = ui::SetMessageBoxFunction({});
    std::vector<bool> waiting;
    ui::SetMessageBoxFunction([&](const QString& text, int style, const QString& title) {
        waiting.push_back(ui::WaitingOnUser());
        return scripted(text, style, title);
    });
    ui::SetEndBegunBySignal(true);
    std::vector<int> answers;
    testing::internal::CaptureStderr();
    for (const Case& c : cases)
        answers.push_back(
            ui::MsgBox(QStringLiteral("The backup of your albums could not be made:\r\nDisk full"), c.style,
                       QStringLiteral("Tessaly Warning")));
    const std::string said = testing::internal::GetCapturedStderr();
    // Must be read before the flag is cleared, as it is the state during such an end that is
    // tested.
    const bool waitingMeanwhile = ui::WaitingOnUser();
    // Cleared before the checks, so that the fatal one further down cannot leave the flag set for
    // the tests that follow.
    ui::SetEndBegunBySignal(false);
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(answers[i], cases[i].answer) << cases[i].style;
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_TRUE(waiting.empty());
    EXPECT_FALSE(waitingMeanwhile);
    // Each line ends with a line feed alone: a desktop's journal keeps a line with a carriage
    // return as binary data.
    EXPECT_NE(said.find("Tessaly Warning\nThe backup of your albums could not be made:\nDisk full\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find('\r'), std::string::npos) << said;

    EXPECT_EQ(ui::MsgBox(QStringLiteral("shown"), ui::vbYesNo, QStringLiteral("T")), ui::vbOK);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text, QStringLiteral("shown"));
    EXPECT_EQ(waiting, std::vector<bool>{true});
    ui::SetMessageBoxFunction(scripted);
}

TEST(ScriptedMessages, DestructionRestoresTheRealBox) {
    { ui::ScriptedMessages messages; }
    const int answer = RunRealBox(QStringLiteral("real"), ui::vbYesNo, QStringLiteral("T"),
                                  [](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    EXPECT_EQ(answer, ui::vbNo);
}

}  // namespace
