#include "src/utilities/UtilCopyTools.h"

#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmImportExport.h"
#include "src/utilities/frmRepairs.h"
#include "src/utilities/frmTools.h"
#include "src/utilities/frmUnAlbums.h"

namespace modTYUtilities {

namespace {

// Each opening makes a new window and runs its load.
template <class Window>
void Register(const char* name) {
    frmButtonBar::SetToolWindow(QString::fromLatin1(name), []() -> QWidget* {
        auto* window = new Window;
        window->Form_Load();
        return window;
    });
}

}  // namespace

void RegisterCopyTools() {
    Register<frmTools>("frmTools");
    Register<frmImportExport>("frmImportExport");
    Register<frmUnAlbums>("frmUnAlbums");
    Register<frmRepairs>("frmRepairs");
}

}  // namespace modTYUtilities
