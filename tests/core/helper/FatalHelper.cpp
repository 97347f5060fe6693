// A tiny program for the start-up tests that run a real process: it reports an error from a
// traced procedure inside the event loop and must really end, with its report in the error log.
//   fatal:   the error's message box is answered like a user would, then the program ends.
//   reentry: a second error arrives from a timer while the message box is open.
//   orderly: the program ends through the shut-down without an error.
//   fulldisk: room for the log is kept as the start-up keeps it, then a file fills the program
//             folder's disk until a write fails, and that failure is reported.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/common/ProgramError.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"

namespace {

void Say(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

// Writes into a file in the program folder until the disk refuses more; the refusal's errno.
int FillTheDisk() {
    const QByteArray path = (ui::ProgramFolder() + QStringLiteral("/filler")).toLocal8Bit();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    const QByteArray block(4096, 'x');
    int error = 0;
    while (error == 0) {
        if (::write(fd, block.constData(), size_t(block.size())) < 0) error = errno;
    }
    ::close(fd);
    return error;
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

    if (mode == QLatin1String("fulldisk")) {
        if (!modError::ReserveErrorLogSpace()) Say(QStringLiteral("no room kept"));
        QTimer::singleShot(0, [] {
            Traced(QStringLiteral("frmHelper.SaveEdit"), [] {
                const int error = FillTheDisk();
                throw ProgramError(61, QString::fromLocal8Bit(std::strerror(error)),
                                   QStringLiteral("clsHelper"));
            });
        });
        app.exec();
        return 3;
    }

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
