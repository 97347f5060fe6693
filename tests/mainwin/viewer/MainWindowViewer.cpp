// Opens the fixture album in the main window, in a temporary program folder that borrows the
// build's skin pictures.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "pagerender/PageRenderSupport.h"
#include "platform/ui/ProgramFolder.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/frmProgress.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/frmMain.h"
#include "src/settings/clsUniqueInfo.h"

int main(int argc, char** argv) {
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;
    QFile::link(QStringLiteral(TY_PROGRAM_FOLDER_DEFAULT "/ProgramGraphics"),
                folder.path() + QStringLiteral("/ProgramGraphics"));
    qputenv("TYPHOTOALBUM_FOLDER", folder.path().toUtf8());
    ui::ResetProgramFolder();
    QApplication app(argc, argv);

    QString shot;
    int page = 1;
    bool sizer = false;
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--sizer")) sizer = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--shot"))
            shot = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--page"))
            page = QString::fromLocal8Bit(argv[i + 1]).toInt();
    }
    try {
        const pagerender::FixtureDatabase db = pagerender::MakeFixtureDatabase(
            pagerender::DefaultMasterPath(), folder.path() + QStringLiteral("/fixture"));
        pagerender::PageRenderSession session(db.DatabasePath);
        controls::RegisterSkinnedButtons();
        controls::RegisterProgressWindow();
        Settings::UniqueInfo->LetLastAlbumID(db.AlbumID);
        Settings::UniqueInfo->LetBlueLine(true);
        mainwin::LoadMainWindow();
        mainwin::MainWindow().SetPagePlus(page);
        mainwin::ShowMainWindow();
        // The page's pictures selected: the sizer frames the topmost.
        if (sizer) mainwin::MainWindow().PageSelectPictures();
        int result = 0;
        if (!shot.isEmpty()) {
            QTimer::singleShot(300, [&] {
                if (!mainwin::MainWindow().grab().save(shot)) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(shot));
                    result = 1;
                }
                app.quit();
            });
        }
        const int code = app.exec();
        mainwin::UnloadMainWindow();
        controls::UnloadProgressWindow();
        return result ? result : code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
