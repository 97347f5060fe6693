#pragma once
// The picture passes of the CD bundle tools over the picture rows of an album database opened by
// the utilities: counting the pictures and their size, copying them into a bundle folder with
// their rows pointed there, and checking that every picture of a bundle lies beside it.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/dao/Dao.h"
#include "src/utilities/modTYUtilities.h"

namespace modTYUtilities {

// Counts the pictures of the database (rows with a file name), the files found and their size in
// KB; notes each missing file. True once every row was visited.
bool CheckDBPaths(ToolWindow& window, dao::Database& database, int32_t& KB, int32_t& found, int32_t& total);

// Copies every existing picture file into the bundle folder under a name no other file there has
// (compared without regard to letter case, so a case-blind disk keeps them apart), and only then
// points its row there (folder one blank). A picture whose name is not a plain file name, or
// for which no free name is left, is missed with a note and never written. One transaction of
// the database. KB and found count the files copied. reserved names files still to come into
// the folder, which no picture may take. False when any picture was missed.
bool AdjustDBPaths(ToolWindow& window, dao::Database& database, const QString& bundleFolder, int32_t& KB,
                   int32_t& found, int32_t& total, const QStringList& reserved = {});

// Counts the pictures of a bundle database and those the bundle folder holds (folder one blank,
// a plain file name, a regular file there and not a link: BundleHoldsPicture). refused, when
// given, receives the file names that are not plain names. True when every picture was found and
// there is at least one.
bool CheckCDPaths(dao::Database& database, const QString& bundleFolder, int32_t& found, int32_t& total,
                  QStringList* refused = nullptr);

}  // namespace modTYUtilities
