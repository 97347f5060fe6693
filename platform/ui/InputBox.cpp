// Input boxes over QInputDialog, and beeps.

#include "platform/ui/InputBox.h"

#include <QApplication>
#include <QInputDialog>
#include <utility>

namespace ui {

namespace {

InputBoxFunction& Installed() {
    static InputBoxFunction fn;
    return fn;
}

std::function<void()>& InstalledBeep() {
    static std::function<void()> fn;
    return fn;
}

QString RealInputBox(const QString& prompt, const QString& title, const QString& defaultAnswer) {
    // A dialog needs a QApplication; without one the caller gets the same empty text as after a
    // cancel.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    QString shown = prompt;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    bool ok = false;
    const QString answer =
        QInputDialog::getText(nullptr, title, shown, QLineEdit::Normal, defaultAnswer, &ok);
    // An accepted but empty answer and a cancel both come back as empty text, so callers cannot
    // tell them apart by isEmpty.
    return ok ? answer : QString();
}

}  // namespace

QString InputBox(const QString& prompt, const QString& title, const QString& defaultAnswer) {
    // Works on a copy, so a function that installs another one while it runs does not destroy
    // itself.
    InputBoxFunction fn = Installed();
    return fn ? fn(prompt, title, defaultAnswer) : RealInputBox(prompt, title, defaultAnswer);
}

void SetInputBoxFunction(InputBoxFunction fn) { Installed() = std::move(fn); }

ScriptedInputs::ScriptedInputs() {
    // The lambda holds this, so the object must stay in place until its destructor uninstalls it.
    SetInputBoxFunction([this](const QString& prompt, const QString& title, const QString& defaultAnswer) {
        shown_.push_back({prompt, title, defaultAnswer});
        if (answers_.empty()) return QString();
        QString answer = answers_.front();
        answers_.pop_front();
        return answer;
    });
}

ScriptedInputs::~ScriptedInputs() { SetInputBoxFunction({}); }

void Beep() {
    if (const auto& fn = InstalledBeep()) {
        fn();
        return;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void SetBeepFunction(std::function<void()> fn) { InstalledBeep() = std::move(fn); }

}  // namespace ui
