#pragma once
// Table module of tblSourceImage: one row per picture file shown by any picture clip, its file
// name and its folder (relative to the program folder where it lies inside it, the program
// folder itself as one blank). Rows are never deleted.

#include "src/db/TableModule.h"

#define TBLSOURCEIMAGE_FIELDS(X)         \
    X(tblSourceImage, FileName, QString) \
    X(tblSourceImage, Path, QString)

namespace tblSourceImage {
TY_DECLARE_COMMON(tblSourceImage)
TY_DECLARE_GET(tblSourceImage, ID, int32_t)
TBLSOURCEIMAGE_FIELDS(TY_DECLARE_FIELD)

// True with the row current when found; a miss is no error.
bool tblSourceImageFindByID(int32_t id);
// Looks a picture file up by its stored folder and file name (letter case ignored).
bool tblSourceImageFindByPathName(const QString& folder, const QString& fileName);
// Records a picture file (mind the order: file name first); the new row is current.
int32_t tblSourceImageCreate(const QString& fileName, const QString& folder);
}  // namespace tblSourceImage
