/*
 * Looks up and records picture files in tblSourceImage, by ID or by folder and file name together.
 * Both finds and the create go through the module's cursor and leave it on the row for the
 * generated accessors. The create does no search of its own, so a caller that wants one row per
 * file must try the find first.
 */
#include "src/db/tblSourceImage.h"

namespace tblSourceImage {
TY_TABLE_MODULE(tblSourceImage)
TY_DEFINE_COMMON(tblSourceImage)
TY_DEFINE_GET(tblSourceImage, ID, int32_t)
TBLSOURCEIMAGE_FIELDS(TY_DEFINE_FIELD)

bool tblSourceImageFindByID(int32_t id) {
    return Traced(TY_TRACE(tblSourceImage, tblSourceImageFindByID),
                  [&] { return db::Seek(cur(), "ByID", dao::Value(int(id))); });
}

bool tblSourceImageFindByPathName(const QString& folder, const QString& fileName) {
    return Traced(TY_TRACE(tblSourceImage, tblSourceImageFindByPathName),
                  [&] { return db::Seek(cur(), "ByPathName", dao::Value(folder), dao::Value(fileName)); });
}

// Both parameters are strings, so a swap compiles unnoticed: a file found with ("Pics", "a.jpg")
// is created with ("a.jpg", "Pics").
int32_t tblSourceImageCreate(const QString& fileName, const QString& folder) {
    return Traced(TY_TRACE(tblSourceImage, tblSourceImageCreate), [&] {
        // Name and Notes are one blank, not empty, in every row made here.
        return db::Create(cur(), {{"Name", dao::Value(QStringLiteral(" "))},
                                  {"FileName", dao::Value(fileName)},
                                  {"Path", dao::Value(folder)},
                                  {"Notes", dao::Value(QStringLiteral(" "))}});
    });
}
}  // namespace tblSourceImage
