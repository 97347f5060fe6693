// Message boxes: a QMessageBox built from the Windows style value, or an installed stand-in.

#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <utility>

#include "platform/ui/ProcessEnd.h"

namespace ui {

namespace {

MessageBoxFunction& Installed() {
    static MessageBoxFunction fn;
    return fn;
}

// The boxes open now, one inside another's wait included.
int& BoxesShowing() {
    static int count = 0;
    return count;
}

struct ButtonSpec {
    QMessageBox::StandardButton Button;
    int Result;
};

std::vector<ButtonSpec> ButtonsFor(int style) {
    switch (style & 7) {
        case vbOKCancel:
            return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
        case vbAbortRetryIgnore:
            return {{QMessageBox::Abort, vbAbort},
                    {QMessageBox::Retry, vbRetry},
                    {QMessageBox::Ignore, vbIgnore}};
        case vbYesNoCancel:
            return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        case vbYesNo:
            return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
        case vbRetryCancel:
            return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
        default:
            return {{QMessageBox::Ok, vbOK}};
    }
}

QMessageBox::Icon IconFor(int style) {
    switch (style & 0x70) {
        case vbCritical:
            return QMessageBox::Critical;
        case vbQuestion:
            return QMessageBox::Question;
        case vbExclamation:
            return QMessageBox::Warning;
        case vbInformation:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// The button that Enter presses: the first, or the one the style names when the box has it.
size_t DefaultIndex(int style, const std::vector<ButtonSpec>& buttons) {
    const size_t index = size_t((style & 0x300) >> 8);
    return index < buttons.size() ? index : 0;
}

// The escape key gives the style's cancel answer: Cancel where there is one, else No, else
// Abort, and the only button of a one-button box. Every box can be left with the key.
int EscapeResult(const std::vector<ButtonSpec>& buttons) {
    for (int wanted : {int(vbCancel), int(vbNo), int(vbAbort)})
        for (const auto& b : buttons)
            if (b.Result == wanted) return wanted;
    return buttons.front().Result;
}

// The box the program shows. Ctrl+C (or Ctrl+Insert) copies the whole box to the clipboard as
// plain text, as a message box of the system the program was designed for does: its title, its
// text and its buttons between rules, so that a user can paste what a box said into a report.
class CopyableMessageBox final : public QMessageBox {
public:
    QString CopyText() const {
        const QString rule = QStringLiteral("---------------------------\n");
        QString buttons;
        for (QAbstractButton* b : this->buttons())
            buttons += b->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
        return rule + windowTitle() + QLatin1Char('\n') + rule + text() + QLatin1Char('\n') + rule + buttons +
               QLatin1Char('\n') + rule;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(CopyText());
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

int RealMsgBox(const QString& text, int style, const QString& title) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No window system yet: the text still reaches the user.
        WriteStandardError(title + QLatin1Char('\n') + text);
        return ButtonsFor(style).front().Result;
    }
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    CopyableMessageBox box;
    box.setWindowTitle(title);
    box.setText(shown);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(IconFor(style));
    box.setWindowModality(Qt::ApplicationModal);
    // A system-modal box is the nearest Linux has: modal to the whole program and kept on top.
    if (style & vbSystemModal) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);

    const std::vector<ButtonSpec> buttons = ButtonsFor(style);
    std::vector<QAbstractButton*> made;
    for (const auto& b : buttons) made.push_back(box.addButton(b.Button));
    box.setDefaultButton(qobject_cast<QPushButton*>(made.at(DefaultIndex(style, buttons))));
    const int escape = EscapeResult(buttons);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Result == escape) box.setEscapeButton(made[i]);

    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < made.size(); ++i)
        if (made[i] == clicked) return buttons[i].Result;
    return escape ? escape : buttons.front().Result;
}

}  // namespace

int MsgBox(const QString& text, int style, const QString& title) {
    if (EndBegunBySignal()) {
        // An end that a signal began (a logout) waits on nobody: the box is not shown, its words go
        // to the standard error output, and it answers at once as its escape key would.
        WriteStandardError(title + QLatin1Char('\n') + text);
        return EscapeResult(ButtonsFor(style));
    }
    struct Showing {
        Showing() { ++BoxesShowing(); }
        ~Showing() { --BoxesShowing(); }
    } showing;
    MessageBoxFunction fn = Installed();
    if (fn) return fn(text, style, title);
    return RealMsgBox(text, style, title);
}

void RefuseStart(const QString& text, int style, const QString& title) {
    MarkStartRefused(title + QLatin1Char('\n') + text);
    MsgBox(text, style, title);
    EndProcess(kErrorExitCode);
}

void WriteStandardError(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    const QByteArray bytes = text.toLocal8Bit();
    [[maybe_unused]] const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

bool WaitingOnUser() {
    if (BoxesShowing() > 0) return true;
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QApplication::activeModalWidget();
}

MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction fn) {
    return std::exchange(Installed(), std::move(fn));
}

int DefaultAnswer(int style) {
    const std::vector<ButtonSpec> buttons = ButtonsFor(style);
    return buttons[DefaultIndex(style, buttons)].Result;
}

ScriptedMessages::ScriptedMessages() {
    previous_ = SetMessageBoxFunction([this](const QString& text, int style, const QString& title) {
        shown_.push_back(MessageRecord{title, text, style});
        if (answers_.empty()) return int(vbOK);
        const int answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

ScriptedMessages::~ScriptedMessages() { SetMessageBoxFunction(std::move(previous_)); }

}  // namespace ui
