/*
 * Seats a loader for each of four tool windows under the name by which the button bar looks it up.
 * Until this runs, the bar finds no window there.
 */
#include "src/utilities/UtilCopyTools.h"

#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmImportExport.h"
#include "src/utilities/frmRepairs.h"
#include "src/utilities/frmTools.h"
#include "src/utilities/frmUnAlbums.h"

namespace modTYUtilities {

void RegisterCopyTools() {
    UtilToolForm::RegisterToolWindow<frmTools>("frmTools");
    UtilToolForm::RegisterToolWindow<frmImportExport>("frmImportExport");
    UtilToolForm::RegisterToolWindow<frmUnAlbums>("frmUnAlbums");
    UtilToolForm::RegisterToolWindow<frmRepairs>("frmRepairs");
}

}  // namespace modTYUtilities
