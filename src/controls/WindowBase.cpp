// Registration of the window base with the error reporter and the shut-down.

#include "src/controls/WindowBase.h"

#include "src/controls/frmFatalErrorMsg.h"
#include "src/controls/frmImage.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/imaging/modUtilitiesImgX.h"

namespace controls {

namespace {
// The report is shown in the fatal-error window; where that window cannot be built (its pictures
// are on a disk that went away), in the fatal-error message box.
class FatalErrorWindowShown final : public modError::FatalErrorWindow {
public:
    void ShowFatalErrorWindow(const QString& text) override {
        if (!controls::ShowFatalErrorWindow()) FatalErrorWindow::ShowFatalErrorWindow(text);
    }
};
}  // namespace

void RegisterWindowBase() {
    static FatalErrorWindowShown window;
    modError::FatalErrorWindowSeat().Install(&window);
    modMain::InstallStep<UnloadImageWindow>(modMain::UnloadImageWindowStep());
    modUtilities::RegisterImgXCountReport();
}

}  // namespace controls
