#pragma once
// The empty master database shipped in the program folder: every table of the schema
// description and the few rows a new database starts with. Start-up copies it over a missing
// main database, and the utilities start exports and CD bundles from it.

#include <QString>

#include "platform/dao/Dao.h"

namespace MasterDatabase {

// The names the master's own rows carry.
inline constexpr const char* AlbumName = "My Album";
inline constexpr const char* CaptionStyleName = "Default";
inline constexpr const char* GlobalDefaultFormatName = "Global Default Format";

// Inserts the rows of a new database into the empty tables of the open database: the settings
// row 1, the units 1 (inch) and 2 (centimetre), caption style 1, the "Global Default Format"
// row 1 and album 1. Raises a ProgramError when a row does not get its expected ID.
void FillRows(dao::Database& database);

// Writes a new keyed master database at path: made under a temporary name in the same folder,
// filled, closed and renamed into place. Raises a ProgramError on failure, leaving no
// temporary file behind.
void Write(const QString& path);

}  // namespace MasterDatabase
