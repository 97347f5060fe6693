#pragma once
// Where the pictures of a CD bundle lie. A bundle database stores each copied picture with the
// folder one blank and its own file name; that blank means the folder holding the bundle
// database, wherever the bundle now stands (a CD, another disk, a folder of the program). Any
// tool that reads albums out of a bundle database points their pictures there.

#include <QString>

namespace modTYUtilities {

// The folder that the pictures of the bundle database at bundleDatabasePath get as their Path
// when the album is copied out of it: the bundle database's folder, relative to the program
// folder when it lies inside it (letter case respected), else absolute. Empty for an empty path.
QString BundlePictureFolder(const QString& bundleDatabasePath);

// True when the file name taken from a database may be joined to a folder: not empty, no "/",
// "\" or ":", not "." or "..", no control characters. Blanks around the name do not count.
bool IsPlainFileName(const QString& fileName);

// A bundle's pictures are the regular files of its picture folder (absolute, or relative to the
// program folder). A link there is no picture of the bundle, wherever it leads, nor is a folder
// or a device: such a picture is missing.
// True when the folder holds a picture of that plain file name.
bool BundleHoldsPicture(const QString& pictureFolder, const QString& fileName);
// True when a picture row may name that file in the folder: a plain file name that is a picture
// there or nothing at all (the picture is then missing, as a copy of the album shows it).
bool BundleMayName(const QString& pictureFolder, const QString& fileName);

}  // namespace modTYUtilities
