#pragma once
// Input boxes: a prompt, a title and a default answer; the answer, or the empty text when the
// user cancels. Tests install the scripted stand-in, which records each box and answers from a
// queue.

#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace ui {

using InputBoxFunction =
    std::function<QString(const QString& prompt, const QString& title, const QString& defaultAnswer)>;

QString InputBox(const QString& prompt, const QString& title, const QString& defaultAnswer = {});
// Installs another implementation; an empty function restores the real one.
void SetInputBoxFunction(InputBoxFunction fn);

class ScriptedInputs {
public:
    struct Record {
        QString Prompt;
        QString Title;
        QString DefaultAnswer;
    };
    ScriptedInputs();   // installs itself
    ~ScriptedInputs();  // restores the real service
    ScriptedInputs(const ScriptedInputs&) = delete;
    ScriptedInputs& operator=(const ScriptedInputs&) = delete;

    // Answers in order; an empty queue answers as a cancel does (the empty text).
    void QueueAnswer(const QString& answer) { answers_.push_back(answer); }
    const std::vector<Record>& Shown() const { return shown_; }

private:
    std::vector<Record> shown_;
    std::deque<QString> answers_;
};

// A short sound to tell the user that something was refused; tests install a counter.
void Beep();
void SetBeepFunction(std::function<void()> fn);

}  // namespace ui
