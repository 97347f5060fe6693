#pragma once
// Every message box of the programs goes through this service. Production shows a modal
// QMessageBox; tests install the scripted stand-in, which records each box and gives the
// scripted answer.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace ui {

// Buttons and icons as the Windows message box style values combine them.
enum MsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
    vbSystemModal = 4096,
};

// Answers, with the Windows values.
enum MsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

struct MessageRecord {
    QString Title;
    QString Text;
    int Style = 0;
};

using MessageBoxFunction = std::function<int(const QString& text, int style, const QString& title)>;

// Shows a message box and returns the button pressed. In an end that a signal began
// (EndBegunBySignal) no box is shown, the stand-in's neither: the text goes to the standard error
// output and the answer is the one the box's escape key gives.
int MsgBox(const QString& text, int style, const QString& title);

// A start the program refuses: marks it refused with the box's words (MarkStartRefused), shows the
// box and ends the process with kErrorExitCode. Whatever ends the process once the box is up ends
// it with that status, and an end signal writes the box's words to the standard error output.
[[noreturn]] void RefuseStart(const QString& text, int style, const QString& title);

// Writes text to the standard error output at once, each of its lines ended by a line feed alone
// (a carriage return, alone or before a line feed, becomes one): a desktop's journal keeps a line
// with a carriage return as binary data. A text without a final line end gets one.
void WriteStandardError(QString text);

// Installs another implementation and returns the one it replaces; an empty function restores
// the real one.
MessageBoxFunction SetMessageBoxFunction(MessageBoxFunction fn);

// True while the program waits on the user: a message box is open (the stand-in's too), or a modal
// window of the program's.
bool WaitingOnUser();

// The answer of a box of this style when its default button is taken (Enter).
int DefaultAnswer(int style);

// The scripted stand-in: records every box and answers from a queue (vbOK when empty).
class ScriptedMessages {
public:
    ScriptedMessages();   // installs itself
    ~ScriptedMessages();  // puts back the service it replaced
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    void QueueAnswer(int answer) { answers_.push_back(answer); }
    const std::vector<MessageRecord>& Shown() const { return shown_; }
    void Clear() {
        shown_.clear();
        answers_.clear();
    }

private:
    std::vector<MessageRecord> shown_;
    std::deque<int> answers_;
    MessageBoxFunction previous_;
};

}  // namespace ui
