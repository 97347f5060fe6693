// The tool window on the page-rendering fixture album (made from the master database in a
// temporary folder), with each panel shown in turn. With --shots FOLDER it writes
// tools-<panel>.png for each and ends; without it, the window stays up until it is closed.

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QThread>
#include <cstdio>
#include <stdexcept>

#include "pagerender/PageRenderSupport.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/modCallStack.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlAlignTool.h"
#include "src/tools/ctlCaptionTool.h"
#include "src/tools/ctlFXTool.h"
#include "src/tools/frmFormatSave.h"
#include "src/tools/frmTools.h"
#include "support/ShortFolder.h"

namespace {

// The fixture album's first page stands for the main window's page.
class GalleryMainWindow : public tools::MainWindowLink {
public:
    // Null when no album is open, so callers test the result. This is the one call overridden
    // here; the rest of the link keeps what the base class does.
    clsPage* CurrentPage() override {
        return document::CurrentAlbum ? document::CurrentAlbum->PageByOrdinal(1) : nullptr;
    }
};

// Twenty rounds of events with 10 ms pauses, so at least 200 ms: paints and short timers that a
// tab change queued get their turn before the window is grabbed.
void Settle() {
    for (int k = 0; k < 20; ++k) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

}  // namespace

int main(int argc, char** argv) {
    modCallStack::ResetCallStack();
    // A folder the caller has set wins; the built-in default fills in when the variable is unset
    // or empty.
    if (qEnvironmentVariableIsEmpty("TYPHOTOALBUM_FOLDER"))
        qputenv("TYPHOTOALBUM_FOLDER", TY_PROGRAM_FOLDER_DEFAULT);
    QApplication app(argc, argv);
    QString shots;
    // Stopping one short of the end keeps argv[i + 1] a real argument. A trailing --shots with no
    // folder is ignored, and the window stays up as if it had not been given.
    for (int i = 1; i + 1 < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--shots"))
            shots = QString::fromLocal8Bit(argv[i + 1]);
    try {
        // A short path however long TMPDIR is: the album keeps its pictures' folder in 128 characters.
        const testsupport::TemporaryFolder folder{
            testsupport::PictureFolderTemplate(QStringLiteral("ty-gallery"))};
        if (!folder.isValid()) throw std::runtime_error(folder.Problem());
        const pagerender::FixtureDatabase fixture =
            pagerender::MakeFixtureDatabase(pagerender::DefaultMasterPath(), folder.path());
        // Declared after the folder, so it is destroyed before it, whichever way the block is
        // left.
        pagerender::PageRenderSession session(fixture.DatabasePath);
        QString error;
        if (!session.LoadAlbum(fixture.AlbumID, error)) throw std::runtime_error(error.toStdString());
        document::CurrentAlbum->LetNotes(
            QStringLiteral("Three pages made for the gallery: pictures in "
                           "several shapes, captions and a landscape page."));
        modUtilities::InitUtilities();
        GalleryMainWindow main;
        // Each seat is declared after the object it points to and so is emptied before that object
        // goes. All are filled before LoadToolWindow, so the window can find them while it is
        // built.
        core::ScopedInstall<tools::MainWindowLink> mainInstalled(tools::MainWindowSeat(), main);
        tools::PanelFactoryOf<tools::ctlCaptionTool> captionPanel;
        core::ScopedInstall<tools::PanelFactory> captionInstalled(tools::PanelFactorySeat(tools::ttCaption),
                                                                  captionPanel);
        tools::PanelFactoryOf<tools::ctlFXTool> effectsPanel;
        core::ScopedInstall<tools::PanelFactory> effectsInstalled(tools::PanelFactorySeat(tools::ttFX),
                                                                  effectsPanel);
        tools::RegisterAlignPanel();
        tools::frmTools& window = tools::LoadToolWindow();
        // The picture panel shows the first page's first picture, cropped and in a shape.
        if (clsPage* page = main.CurrentPage()) {
            session.RenderCanvas(*page, true);
            for (int32_t z = 1; z <= page->PageElementCount(); ++z) {
                clsPageElement* element = page->PageElementByZOrder(z);
                if (!element->IsPicture()) continue;
                clsImageClip* clip = element->ImageClip();
                const int32_t w = clip->SourcePixelsWide(), h = clip->SourcePixelsHigh();
                // Whole-number arithmetic: a 600 by 400 source gives 100, 50, 400 and 300. The
                // products come before the division, since 2 / 3 by itself would be 0.
                clip->AdjustCropping(w / 6, h / 8, w * 2 / 3, h * 3 / 4);
                clip->LetShapeNumber(1);
                // Selected before the refresh below, which follows the page's selection.
                element->SelectIt();
                break;
            }
            page->RefreshPictureTab();
        }
        const std::pair<tools::ToolTab, const char*> panels[] = {
            {tools::ttAlbum, "album"},     {tools::ttPage, "page"},   {tools::ttPicture, "picture"},
            {tools::ttCaption, "caption"}, {tools::ttAlign, "align"}, {tools::ttFX, "effects"}};
        // The caption and effects panels show the first caption and the first picture of the page
        // whose file can be read.
        clsPage* page = main.CurrentPage();
        // Two searches share this walk, so there is no break: each stops taking elements once its
        // panel holds something. The page test covers a missing page.
        for (int32_t z = 1; page && z <= page->PageElementCount(); ++z) {
            clsPageElement* element = page->PageElementByZOrder(z);
            if (element->IsCaption() && !window.psfrmCaptionTool()->theCaption())
                window.psfrmCaptionTool()->SetCaption(element->Caption());
            if (element->IsPicture() && !window.psfrmFXTool()->BoundClip()) {
                // The picture must be loaded before it can be judged usable. An unreadable one
                // leaves the panel unbound, so the next picture is tried: with a bad file at 1 and
                // good ones at 3 and 4, the panel gets 3.
                element->ImageClip()->LoadImage();
                if (element->ImageClip()->SourceImageUsable())
                    window.psfrmFXTool()->SetImageClip(element->ImageClip());
            }
        }
        int written = 0;
        for (const auto& [tab, name] : panels) {
            switch (tab) {
                case tools::ttAlbum:
                    window.ToAlbumTab(true);
                    break;
                case tools::ttPage:
                    window.ToPageTab(true);
                    break;
                case tools::ttPicture:
                    window.ToPictureTab(true);
                    break;
                case tools::ttCaption:
                    window.ToCaptionTab(true);
                    break;
                case tools::ttAlign:
                    window.ToAlignTab(true);
                    break;
                // Of the tabs listed above, only ttFX lands here; a tab added to the list without
                // a case of its own would show the effects panel too.
                default:
                    window.ToFXTab(true);
                    break;
            }
            Settle();
            // Without a folder each panel still appears for the settling time, then the next one
            // follows.
            if (shots.isEmpty()) continue;
            QDir().mkpath(shots);
            const QString file =
                QDir(shots).filePath(QStringLiteral("tools-%1.png").arg(QLatin1String(name)));
            // What the window's outline lets through; the rest stays transparent.
            QImage picture(window.size(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, and the clipped drawing below never touches
            // those outside the outline.
            picture.fill(Qt::transparent);
            {
                // The inner block ends the painter before the picture is saved.
                QPainter painter(&picture);
                painter.setClipRegion(QRegion(window.WindowPolygon(), Qt::OddEvenFill));
                painter.drawPixmap(0, 0, window.grab());
            }
            if (!picture.save(file)) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(file));
                return 1;
            }
            ++written;
        }
        if (shots.isEmpty()) {
            window.ToAlbumTab(true);
            // A local loop returns here when the last window closes, while the session and the
            // seats still stand for the unloading below.
            QEventLoop loop;
            QObject::connect(&app, &QApplication::lastWindowClosed, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            // The caption panel's save-format dialog, with a name being typed.
            tools::frmFormatSave dialog;
            dialog.findChild<QLineEdit*>(QStringLiteral("TxtFormatName"))
                ->setText(QStringLiteral("Holiday titles"));
            // Shown without exec, which would wait for the user before the grab.
            dialog.show();
            Settle();
            if (!dialog.grab().save(QDir(shots).filePath(QStringLiteral("dialog-format-save.png")))) return 1;
            ++written;
            // A full run prints 7: six panels and the dialog.
            std::printf("%d panel pictures written\n", written);
        }
        // The window goes first because its panels were given a caption and a clip that belong to
        // the album. The album is a global, so it is dropped by hand before the session ends.
        tools::UnloadToolWindow();
        document::CurrentAlbum.reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
