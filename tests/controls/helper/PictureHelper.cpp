// A tiny program for the tests that run a real process: it loads program pictures from inside
// the event loop, answers the message box it gets as a user would, and must then end through
// the orderly shut-down.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "platform/ui/ProgramFolder.h"
#include "src/controls/WindowBase.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"
#include "src/core/modCallStack.h"
#include "src/core/modMain.h"
#include "tests/support/ShutDownDoubles.h"

namespace {

void Say(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    modCallStack::ResetCallStack();
    controls::RegisterWindowBase();
    QApplication app(argc, argv);
    // The main database is open, as at start-up once the database step is done.
    Globals::OpenDatabasePath = ui::ProgramFolder() + QStringLiteral("/TYPhotoAlbum.mdb");
    // The backup rotation belongs to the start-up layer above this one; the step tells that it ran.
    const doubles::ScopedStep backup(modMain::BackupDatabaseStep(),
                                     [] { Say(QStringLiteral("backup rotation")); });

    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        Say(QStringLiteral("box: ") + box->windowTitle());
        Say(box->text());
        box->defaultButton()->click();
    });
    answer.start(20);

    QTimer::singleShot(0, [] {
        Traced(QStringLiteral("frmHelper.Form_Load"), [] {
            for (const QString& name :
                 {QStringLiteral("FXSetMattingWidthReady.png"), QStringLiteral("Dialog300x240.jpg")}) {
                modUtilities::LoadProgramPicture(name);
                Say(QStringLiteral("loaded ") + name);
            }
        });
    });
    app.exec();
    Say(QStringLiteral("event loop left"));
    return 3;
}
