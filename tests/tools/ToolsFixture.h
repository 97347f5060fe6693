#pragma once
// The tool window's tests: the dialogs' fixture (a real album database made from the master with
// the page model's three-page album loaded as the open album, the scripted message boxes, the
// skinned buttons and a helper that answers each modal dialog through its window) plus the
// program's own skin pictures, a main window double that records the calls it gets and does
// them on the real document objects, and the tool window loaded as the start-up loads it. The
// painted buttons' presses wait on the hidden application window, whose ticks the test steps.

#include <QCheckBox>
#include <QDirIterator>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QWindow>
#include <algorithm>

#include "controls/DialogFixture.h"
#include "controls/SkinnedButtonFixture.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/HelpService.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/ctlTYImage.h"
#include "src/controls/frmImage.h"
#include "src/controls/frmProgress.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/document/clsPageElement.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlAlbumTool.h"
#include "src/tools/ctlPageTool.h"
#include "src/tools/frmTools.h"
#include "tools/ProgramPictures.h"

// The main window as the tool window sees it: every call is noted by name with its arguments,
// and the page and album commands act on the open album as the main window would.
class RecordingMainWindow : public tools::MainWindowLink {
public:
    std::vector<QString> calls;
    int32_t currentOrdinal = 1;
    bool goToNewPageSeen = false;
    bool refuseAdding = false;  // the main window adds no caption (as a locked page would)

    clsPage* CurrentPage() override {
        if (!document::CurrentAlbum || document::CurrentAlbum->PageCount() < 1) return nullptr;
        currentOrdinal = std::clamp(currentOrdinal, 1, document::CurrentAlbum->PageCount());
        return document::CurrentAlbum->PageByOrdinal(currentOrdinal);
    }
    void RenderPage() override {
        calls.push_back(QStringLiteral("RenderPage"));
        // The repaint moves the background elements below the others first.
        if (clsPage* page = CurrentPage()) page->BackGroundsToBot();
    }
    void SetPagePlus(int32_t ordinal) override {
        calls.push_back(QStringLiteral("SetPagePlus %1").arg(ordinal));
        if (clsPage* page = CurrentPage()) page->RemoveClickers();
        currentOrdinal = std::clamp(ordinal, 1, document::CurrentAlbum->PageCount());
        CurrentPage()->InstallClickers();
        // The printing panel's range follows the page shown, as the main window tells it.
        mainwin::Printing().CurrentPageOnly();
        PagePanel()->SetPage();
    }
    void CalcSizesFromPrinter() override { calls.push_back(QStringLiteral("CalcSizesFromPrinter")); }
    void SetSelectOption() override { calls.push_back(QStringLiteral("SetSelectOption")); }
    // The main window's place and size, where a test gives it one.
    QWidget* window = nullptr;
    QWidget* Window() override { return window; }
    void SwitchToAlbum(int32_t albumID) override {
        calls.push_back(QStringLiteral("SwitchToAlbum %1").arg(albumID));
        if (clsPage* page = CurrentPage()) page->RemoveClickers();
        document::CurrentAlbum.reset();
        document::CurrentAlbum = std::make_unique<clsAlbum>();
        document::CurrentAlbum->Load(albumID);
        currentOrdinal = 1;
        if (clsPage* page = CurrentPage()) page->InstallClickers();
    }
    void RefreshName() override { calls.push_back(QStringLiteral("RefreshName")); }
    void AddNewPages(int32_t ordinal, int32_t count) override {
        calls.push_back(QStringLiteral("AddNewPages %1 %2").arg(ordinal).arg(count));
        for (int32_t i = 0; i < count; ++i) document::CurrentAlbum->AddPageAtOrdinal(ordinal);
        if (Settings::UniqueInfo->GoToNewPage()) SetPagePlus(ordinal);
        tools::ToolWindow()->psfrmAlbumTool()->NotifyAlbumChange();
    }
    void DeleteCurrentPage() override { calls.push_back(QStringLiteral("DeleteCurrentPage")); }
    void LockPage() override {
        calls.push_back(QStringLiteral("LockPage"));
        CurrentPage()->LetLocked(true);
        PagePanel()->ShowLockUnlock();
    }
    void UnlockPage() override {
        calls.push_back(QStringLiteral("UnlockPage"));
        CurrentPage()->LetLocked(false);
        PagePanel()->ShowLockUnlock();
    }
    void MoveSelectedToPage(int32_t ordinal) override {
        calls.push_back(QStringLiteral("MoveSelectedToPage %1").arg(ordinal));
    }
    void PageSelectAll() override {
        calls.push_back(QStringLiteral("PageSelectAll"));
        CurrentPage()->SelectAll();
        CurrentPage()->RefreshCaptionTab();
        CurrentPage()->RefreshPictureTab();
    }
    void PageUnSelectAll() override {
        calls.push_back(QStringLiteral("PageUnSelectAll"));
        CurrentPage()->UnSelectAll();
        document::Panels().ClearCaption();
        document::Panels().ClearImageClip();
    }
    void PageSelectPictures() override {
        calls.push_back(QStringLiteral("PageSelectPictures"));
        CurrentPage()->UnSelectAll();
        CurrentPage()->SelectPictures();
        document::Panels().ClearCaption();
        CurrentPage()->RefreshPictureTab();
    }
    void PageSelectCaptions() override {
        calls.push_back(QStringLiteral("PageSelectCaptions"));
        CurrentPage()->UnSelectAll();
        CurrentPage()->SelectCaptions();
        document::Panels().ClearImageClip();
        CurrentPage()->RefreshCaptionTab();
    }
    // The picture panel's calls: the canvas sizer, the adding of pictures and the window's
    // geometry (null until a test gives one).
    const clsWindowSize* windowSize = nullptr;
    const clsWindowSize* CurrentSize() override { return windowSize; }
    std::vector<QString> sizerCalls;
    void SetSizerToImage(int32_t index) override {
        sizerCalls.push_back(QStringLiteral("SetSizerToImage %1").arg(index));
    }
    void RemoveSizer() override { sizerCalls.push_back(QStringLiteral("RemoveSizer")); }
    void CommonDialogAddPictures(int32_t x, int32_t y) override {
        calls.push_back(QStringLiteral("CommonDialogAddPictures %1 %2").arg(x).arg(y));
    }
    void DeleteSelected() override { calls.push_back(QStringLiteral("DeleteSelected")); }
    // The captions are added where the canvas position puts them at 15 twips per pixel.
    void AddCaption(const QString& text, int32_t left, int32_t top) override {
        calls.push_back(QStringLiteral("AddCaption %1 %2 %3").arg(text).arg(left).arg(top));
        if (refuseAdding) return;
        CurrentPage()->AddPageElement(2, float(left * 15), float(top * 15), QString(), text);
    }
    void Add5Captions(int32_t left, int32_t top) override {
        calls.push_back(QStringLiteral("Add5Captions %1 %2").arg(left).arg(top));
        for (int n = 1; n <= 5; ++n)
            CurrentPage()->AddPageElement(2, float(left * 15), float((top + 20 * n) * 15), QString(),
                                          QStringLiteral("New Caption %1").arg(n));
    }
    void CaptionsToTop() override {
        calls.push_back(QStringLiteral("CaptionsToTop"));
        CurrentPage()->CaptionsToTop();
    }
    int32_t DefCaptionLeft() override { return 40; }
    int32_t DefCaptionTop() override { return 30; }
    void ScreenFontRecalcRequest() override { calls.push_back(QStringLiteral("ScreenFontRecalcRequest")); }
    void ShowPreview() override { calls.push_back(QStringLiteral("ShowPreview")); }

    static tools::ctlPageTool* PagePanel() { return tools::ToolWindow()->psfrmPageTool(); }
};

class ToolWindowTest : public DialogTest {
protected:
    RecordingMainWindow main;
    core::ScopedInstall<tools::MainWindowLink> mainInstalled{tools::MainWindowSeat(), main};
    ui::ScriptedDialogs dialogs;
    ui::ScriptedHelp help;

    void SetUp() override {
        DialogTest::SetUp();
        tools_fixture::CopyProgramPictures(true);
        WriteHelpPages();
        modUtilities::InitUtilities();
        controls::UnloadImageWindow();
        buttons::HoldTicks(controls::ImageWindow());
        main.CurrentPage()->InstallClickers();
        tools::LoadToolWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Tools()));
        main.calls.clear();
    }

    void TearDown() override {
        tools::UnloadToolWindow();
        controls::UnloadProgressWindow();
        buttons::ReleaseAllTicks();
        controls::UnloadImageWindow();
        QDir(ui::HelpFolder()).removeRecursively();
        DialogTest::TearDown();
    }

    static tools::frmTools* Tools() { return tools::ToolWindow(); }
    static tools::ctlAlbumTool* AlbumPanel() { return Tools()->psfrmAlbumTool(); }
    static tools::ctlPageTool* PagePanel() { return Tools()->psfrmPageTool(); }
    static QWindow* Window() { return Tools()->windowHandle(); }

    // A click through the tool window's window on the widget's middle.
    static void ClickOn(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
        const QPoint at = widget->mapTo(Tools(), widget->rect().center());
        QTest::mouseClick(Window(), button, {}, at);
    }
    // A click on a painted button: the press and the release, each performed by the hidden
    // application window's tick as it comes.
    static void ClickPainted(ui::ClickLabel* catcher) {
        const QPoint at = catcher->mapTo(Tools(), catcher->rect().center());
        QTest::mousePress(Window(), Qt::LeftButton, {}, at);
        buttons::RunTicks();
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, at);
        buttons::RunTicks();
    }
    using DialogTest::Key;
    static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(Window(), key, modifiers);
    }

    clsPage& CurrentPage() { return *main.CurrentPage(); }

    // Runs `f`, which must end the process; returns whether it did.
    template <class F>
    static bool Ends(F&& f) {
        try {
            f();
        } catch (const ui::ProcessEnded&) {
            return true;
        }
        return false;
    }

    // The stored album row, read through the table module.
    static QString StoredAlbumName(int32_t id) {
        EXPECT_TRUE(tblAlbum::tblAlbumFindByID(id));
        bool isNull = false;
        return tblAlbum::tblAlbumGetName(isNull);
    }

private:
    static void WriteHelpPages() {
        QDir().mkpath(ui::HelpFolder());
        QFile map(ui::HelpFile());
        ASSERT_TRUE(map.open(QIODevice::WriteOnly));
        for (int context : {201, 702, 401, 301, 951, 501, 601}) {
            map.write(QStringLiteral("%1\ttopic%1.html\n").arg(context).toUtf8());
            QFile page(ui::HelpFolder() + QStringLiteral("/topic%1.html").arg(context));
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            page.write("<p>topic</p>");
        }
    }
};
