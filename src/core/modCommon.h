#pragma once
// The common file, number and name routines that both programs compile: existence of a file,
// rounding to a whole number, and the name a deleted album is given. The error log's date stamp
// pieces of this module are declared with the error reporter (modError.h).

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "src/core/modError.h"

namespace modCommon {

// The name of the first normal file that the path matches (wildcards "*" and "?" allowed in its
// last part), without folder; empty when none matches or the search fails. Folders, hidden files
// (a name beginning with ".") and special files are not normal files; read-only files are.
QString SafeDir(const QString& path);
// True when SafeDir of the path finds a file: a folder, a hidden file or a missing one reads False.
bool FileExists(const QString& path);

// The value rounded to the nearest whole number, a half to the even neighbour; a value outside
// the 32-bit range (or not a number) raises error 6 to the caller.
int32_t RoundToLong(double value);

// The file-type filter of the picture open dialogs: description and pattern alternate,
// separated by "|"; twelve choices, the first all nine picture types together.
QString PictureFileFilterText();

// "Deleted <mmm d/yy hh:nn:ss>: <name>", cut to the 128 characters an album name holds.
QString DeletedNameStamp(const QString& name);
QString DeletedNameStamp(const QString& name, const QDateTime& when);

// The help file (the "help" folder of the program files, "TYHelpV1.chm"), set at start-up.
void SetHelpFile();
QString HelpFile();
// Opens the help file's table of contents, or tells that the help file is missing.
void ShowHelpContents();
// The message of a missing help file.
void HelpFileNotFound(const QString& path);

}  // namespace modCommon
