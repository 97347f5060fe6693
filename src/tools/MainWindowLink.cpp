/*
 * Connects the tool window's link interface to the real main window. Each call first asks whether
 * that window is loaded and only then fetches it, so the link can be handed out before the window
 * exists and holds no pointer to it. Queries answer null or zero when it is not loaded. A virtual
 * method added to MainWindowLink needs an override here too, or the base's empty default silently
 * takes the call.
 */
#include "src/tools/MainWindowLink.h"

#include "src/mainwin/MainWindow.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/mainwin/frmMain.h"

namespace tools {

namespace {
// Forwards to the loaded main window; without one, it does nothing, as the absent link.
class ProgramLink : public MainWindowLink {
public:
    // Null can mean either no loaded window or no page shown, so callers test the result and
    // cannot tell the two apart.
    clsPage* CurrentPage() override { return Loaded() ? Main().CurrentPage() : nullptr; }
    void RenderPage() override {
        if (Loaded()) Main().RenderPage();
    }
    void SetPagePlus(int32_t ordinal) override {
        if (Loaded()) Main().SetPagePlus(ordinal);
    }
    void CalcSizesFromPrinter() override {
        if (Loaded()) Main().CalcSizesFromPrinter();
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
    void MoveSelectedToPage(int32_t ordinal) override {
        if (Loaded()) Main().MoveSelectedToPage(ordinal);
    }
    void PageSelectAll() override {
        if (Loaded()) Main().PageSelectAll();
    }
    void PageUnSelectAll() override {
        if (Loaded()) Main().PageUnSelectAll();
    }
    void PageSelectPictures() override {
        if (Loaded()) Main().PageSelectPictures();
    }
    void PageSelectCaptions() override {
        if (Loaded()) Main().PageSelectCaptions();
    }
    void SetSelectOption() override {
        if (Loaded()) Main().SetSelectOption();
    }
    void SetSizerToImage(int32_t clickerIndex) override {
        if (Loaded()) Main().SetSizerToImage(clickerIndex);
    }
    void RemoveSizer() override {
        if (Loaded()) Main().RemoveSizer();
    }
    void AddNewPages(int32_t ordinal, int32_t count) override {
        if (Loaded()) Main().AddNewPages(ordinal, count);
    }
    void DeleteCurrentPage() override {
        if (Loaded()) Main().DeleteCurrentPage();
    }
    void DeleteSelected() override {
        // The names differ here: the link's DeleteSelected is the window's DeleteAllSelected.
        if (Loaded()) Main().DeleteAllSelected();
    }
    void CommonDialogAddPictures(int32_t x, int32_t y) override {
        if (Loaded()) Main().CommonDialogAddPictures(x, y);
    }
    void AddCaption(const QString& text, int32_t left, int32_t top) override {
        if (Loaded()) Main().AddCaption(text, left, top);
    }
    void Add5Captions(int32_t x, int32_t y) override {
        if (Loaded()) Main().Add5Captions(x, y);
    }
    void CaptionsToTop() override {
        if (Loaded()) Main().CaptionsToTop();
    }
    int32_t DefImageLeft() override { return Loaded() ? Main().DefImageLeft() : 0; }
    int32_t DefImageTop() override { return Loaded() ? Main().DefImageTop() : 0; }
    void ShowPreview() override {
        // The preview is opened through the main window's dialog hooks, not by the window itself,
        // yet it still depends on the window being loaded.
        if (Loaded()) mainwin::Dialogs().ShowPreview();
    }
    int32_t DefCaptionLeft() override { return Loaded() ? Main().DefCaptionLeft() : 0; }
    int32_t DefCaptionTop() override { return Loaded() ? Main().DefCaptionTop() : 0; }
    void ScreenFontRecalcRequest() override {
        if (Loaded()) Main().ScreenFontRecalcRequest();
    }
    const clsWindowSize* CurrentSize() override { return Loaded() ? Main().CurrentSize() : nullptr; }
    // The pointer is borrowed; the caller must not delete it.
    QWidget* Window() override { return Loaded() ? &Main() : nullptr; }
    controls::AppWindow* AppWindow() override { return Loaded() ? Main().AppWindowEntry() : nullptr; }

private:
    // Asked afresh at every call, so the link follows the window's loading without being told.
    static bool Loaded() { return mainwin::MainWindowLoaded(); }
    // Called only after Loaded() has answered true; new forwarders must keep that order.
    static mainwin::frmMain& Main() { return mainwin::MainWindow(); }
};
}  // namespace

// One link, built at the first call and shared by later callers. Fetching it does not install it:
// that takes a separate Install on the seat.
MainWindowLink& ProgramMainWindow() {
    static ProgramLink link;
    return link;
}

core::Seat<MainWindowLink>& MainWindowSeat() { return core::SeatOf<MainWindowLink>(); }

}  // namespace tools
