// Opens the fixture album in the main window, in a temporary program folder that borrows the
// build's skin pictures. With --menu canvas, --menu picture or --menu caption it also opens that
// popup menu (its second item highlighted); with --report page it shows the page report; --shot
// then writes the window with the menu over it, or the report's box. --locked locks the page shown;
// --screen WxH gives the window a screen of that size (the work area leaves 30 pixels below).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <cstdio>

#include "pagerender/PageRenderSupport.h"
#include "platform/ui/ProgramFolder.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/clsPopupMenu.h"
#include "src/controls/frmPopupMenu.h"
#include "src/controls/frmProgress.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/Clickers.h"
#include "src/mainwin/MainWindow.h"
#include "src/mainwin/frmMain.h"
#include "src/settings/clsUniqueInfo.h"
#include "support/ShortFolder.h"

int main(int argc, char** argv) {
    // A short path however long TMPDIR is: the album keeps its pictures' folder in 128 characters.
    const testsupport::TemporaryFolder folder{
        testsupport::PictureFolderTemplate(QStringLiteral("ty-viewer"))};
    if (!folder.isValid()) {
        std::fprintf(stderr, "%s\n", folder.Problem().c_str());
        return 1;
    }
    QFile::link(QStringLiteral(TY_PROGRAM_FOLDER_DEFAULT "/ProgramGraphics"),
                folder.path() + QStringLiteral("/ProgramGraphics"));
    qputenv("TYPHOTOALBUM_FOLDER", folder.path().toUtf8());
    ui::ResetProgramFolder();
    QApplication app(argc, argv);

    QString shot, menuKind, report;
    int page = 1;
    bool sizer = false, locked = false;
    QSize screenSize;
    for (int i = 1; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--sizer")) sizer = true;
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--locked")) locked = true;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--menu"))
            menuKind = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--report"))
            report = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--shot"))
            shot = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--page"))
            page = QString::fromLocal8Bit(argv[i + 1]).toInt();
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--screen")) {
            const QStringList wh = QString::fromLocal8Bit(argv[i + 1]).split(QLatin1Char('x'));
            if (wh.size() == 2) screenSize = QSize(wh[0].toInt(), wh[1].toInt());
        }
    }
    try {
        const pagerender::FixtureDatabase db = pagerender::MakeFixtureDatabase(
            pagerender::DefaultMasterPath(), folder.path() + QStringLiteral("/fixture"));
        pagerender::PageRenderSession session(db.DatabasePath);
        controls::RegisterSkinnedButtons();
        controls::RegisterProgressWindow();
        if (screenSize.isValid()) {
            ui::ScreenMetrics m;
            m.WidthPixels = screenSize.width();
            m.HeightPixels = screenSize.height();
            m.WorkArea = QRect(0, 0, screenSize.width(), screenSize.height() - 30);
            ui::SetScreenMetrics(m);
        }
        Settings::UniqueInfo->LetLastAlbumID(db.AlbumID);
        Settings::UniqueInfo->LetBlueLine(true);
        mainwin::LoadMainWindow();
        mainwin::MainWindow().SetPagePlus(page);
        if (locked) mainwin::MainWindow().LockPage();
        mainwin::ShowMainWindow();
        // The page's pictures selected: the sizer frames the topmost.
        if (sizer) mainwin::MainWindow().PageSelectPictures();
        mainwin::frmMain& w = mainwin::MainWindow();
        clsPopupMenu* menu = nullptr;
        QTimer::singleShot(200, [&] {
            clsPage& current = *w.CurrentPage();
            // The topmost element of the kind asked for, right-clicked near its top-left corner.
            const auto hit = [&](bool picture) {
                for (int32_t z = current.PageElementCount(); z >= 1; --z) {
                    clsPageElement* e = current.PageElementByZOrder(z);
                    if (e->IsPicture() != picture) continue;
                    w.lngHitClickerIndex = e->ClickerIndex();
                    const QRect r = w.lblClicker(e->ClickerIndex())->geometry();
                    w.lngClickerXPix = r.x() + 20;
                    w.lngClickerYPix = r.y() + 20;
                    return true;
                }
                return false;
            };
            if (menuKind == QStringLiteral("canvas")) {
                const QWidget* canvas = w.findChild<QWidget*>(QStringLiteral("picCanvas"));
                w.lngCanvasXPix = canvas->width() / 3;
                w.lngCanvasYPix = canvas->height() / 2;
                w.CanvasRightClick();
                menu = w.objCanvasPopup.get();
            } else if (menuKind == QStringLiteral("picture") && hit(true)) {
                w.PictureRightClick();
                menu = w.objPicturePopup.get();
            } else if (menuKind == QStringLiteral("caption") && hit(false)) {
                w.CaptionRightClick();
                menu = w.objCaptionPopup.get();
            }
            if (menu) menu->SelectItem(2);
            if (report == QStringLiteral("page")) {
                // The box is modal: it is grabbed from inside its own loop.
                QTimer::singleShot(300, [&] {
                    if (QWidget* box = QApplication::activeModalWidget()) {
                        if (!shot.isEmpty()) box->grab().save(shot);
                        box->close();
                    }
                });
                w.objCanvasPopup_ItemClick(QStringLiteral("Page Properties..."));
                if (!shot.isEmpty()) app.quit();
            }
        });
        int result = 0;
        if (!shot.isEmpty() && report.isEmpty()) {
            QTimer::singleShot(600, [&] {
                QImage picture = w.grab().toImage();
                if (menu) {
                    // The menu over the window, where it lies on the screen.
                    QPainter p(&picture);
                    p.drawPixmap(w.mapFromGlobal(menu->MyForm().pos()), menu->MyForm().grab());
                }
                if (!picture.save(shot)) {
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
