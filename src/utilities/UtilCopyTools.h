#pragma once
// Hands the button bar the four tool windows that copy and mend albums: Copy Pages (frmTools),
// Copy Albums (frmImportExport), UnDelete Albums (frmUnAlbums) and Delete Pages (frmRepairs).

namespace modTYUtilities {

void RegisterCopyTools();

}  // namespace modTYUtilities
