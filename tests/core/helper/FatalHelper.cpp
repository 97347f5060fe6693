// A tiny program for the start-up tests that run a real process: it reports an error from a
// traced procedure inside the event loop and must really end, with its report in the error log.
//   fatal:   the error's message box is answered like a user would, then the program ends.
//   reentry: a second error arrives from a timer while the message box is open.
//   orderly: the program ends through the shut-down without an error.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "platform/common/ProgramError.h"
#include "src/core/Traced.h"
#include "src/core/modMain.h"

namespace {

void Say(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    modCallStack::ResetCallStack();
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    // Answers the message box: tells what it showed, then presses its button.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        Say(QStringLiteral("box: ") + box->windowTitle());
        Say(box->text());
        if (mode == QLatin1String("reentry")) {
            answer.stop();
            QTimer::singleShot(0, [] {
                Traced(QStringLiteral("frmImage.TimerDelay_Timer"), [] {
                    throw ProgramError(-1, QStringLiteral("Second error while the message is open."),
                                       QStringLiteral("frmImage"));
                });
                Say(QStringLiteral("after the second error"));
            });
            return;
        }
        Say(QStringLiteral("pressing OK"));
        box->defaultButton()->click();
    });
    answer.start(20);

    QTimer::singleShot(0, [&] {
        if (mode == QLatin1String("orderly")) modMain::EndProgram();
        Traced(QStringLiteral("frmHelper.Form_Load"), [] {
            Traced(QStringLiteral("clsHelper.Fail"), [] {
                throw ProgramError(-1, QStringLiteral("Record with ID = 42 not found."),
                                   QStringLiteral("clsHelper"));
            });
        });
        Say(QStringLiteral("after the error"));
    });
    app.exec();
    Say(QStringLiteral("event loop left"));
    return 3;
}
