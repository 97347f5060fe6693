#include "src/tools/MainWindowLink.h"

#include "src/mainwin/MainWindow.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/frmMain.h"

namespace tools {

namespace {
MainWindowLink& Absent() {
    static MainWindowLink none;
    return none;
}
MainWindowLink*& Installed() {
    static MainWindowLink* link = nullptr;
    return link;
}
// Forwards to the loaded main window; without one, it does nothing, as the absent link.
class ProgramLink : public MainWindowLink {
public:
    clsPage* CurrentPage() override { return Loaded() ? Main().CurrentPage() : nullptr; }
    void RenderPage() override {
        if (Loaded()) Main().RenderPage();
    }
    void SetPagePlus(int32_t ordinal) override {
        if (Loaded()) Main().SetPagePlus(ordinal);
    }
    void SwitchToAlbum(int32_t albumID) override {
        if (Loaded()) Main().SwitchToAlbum(albumID);
    }
    void RefreshName() override {
        if (Loaded()) Main().RefreshName();
    }
    void LockPage() override {
        if (Loaded()) Main().LockPage();
    }
    void UnlockPage() override {
        if (Loaded()) Main().UnlockPage();
    }
    void ShowPreview() override {
        if (Loaded() && mainwin::MainWindowHooks().ShowPreview) mainwin::MainWindowHooks().ShowPreview();
    }
    const clsWindowSize* CurrentSize() override { return Loaded() ? Main().CurrentSize() : nullptr; }
    QWidget* Window() override { return Loaded() ? &Main() : nullptr; }
    controls::AppWindow* AppWindow() override { return Loaded() ? Main().AppWindowEntry() : nullptr; }

private:
    static bool Loaded() { return mainwin::MainWindowLoaded(); }
    static mainwin::frmMain& Main() { return mainwin::MainWindow(); }
};
}  // namespace

MainWindowLink& ProgramMainWindow() {
    static ProgramLink link;
    return link;
}

bool MainWindowLinked() { return Installed() != nullptr; }

MainWindowLink& frmMain() { return Installed() ? *Installed() : Absent(); }

void SetMainWindowLink(MainWindowLink* link) { Installed() = link; }

}  // namespace tools
