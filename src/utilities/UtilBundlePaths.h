#pragma once
// Where the pictures of an album copied out of a database resolve. In an album bundle database a
// picture stored with a blank folder lies in the bundle's own folder, so an album copied out of a
// bundle must take that folder with it; any other database keeps the folders as stored.

#include <QString>

namespace UtilBundlePaths {

// The picture folder that the copy engine gives every copied picture for an album copied out of
// the database file at that path; empty keeps each picture's stored folder.
QString PictureFolderForCopy(const QString& sourceDatabasePath);

}  // namespace UtilBundlePaths
