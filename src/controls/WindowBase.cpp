// Registration of the window base with the error reporter and the shut-down.

#include "src/controls/WindowBase.h"

#include "src/controls/frmFatalErrorMsg.h"
#include "src/controls/frmImage.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/imaging/modUtilitiesImgX.h"

namespace controls {

void RegisterWindowBase() {
    modError::Sources().ShowFatalErrorWindow = [](const QString&) { ShowFatalErrorWindow(); };
    modMain::Hooks().UnloadImageWindow = UnloadImageWindow;
    modUtilities::RegisterImgXCountReport();
}

}  // namespace controls
