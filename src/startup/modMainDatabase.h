#pragma once
// The database steps of the album program's start-up: the recovery of the database file set,
// the exclusive open with the handling of its result, and the schema upgrade. They run inside
// the start-up's traced initialisation, whose trap reports what they raise.

#include <QDateTime>
#include <QString>
#include <functional>

#include "src/startup/modCommonDB.h"

namespace modMain {

// The database file set in the program folder.
QString MainDatabasePath();    // TYPhotoAlbum.mdb
QString MasterDatabasePath();  // MasterDB/TYPhotoAlbumMaster.mdb, shipped, never written
QString LatestBackupPath();    // BackupDB/LatestTYPhotoAlbum.mdb
QString PreviousBackupPath();  // BackupDB/PreviousTYPhotoAlbum.mdb

// Replaces a missing, unopenable, damaged or empty main database before it is opened: from the
// latest backup (a copy of its bytes), else, for a missing or unopenable one, a new database
// exported from the master. A main file held by another process, or one that cannot be
// written, is left alone. A replaced main file is kept aside beside it under a dated name, with
// its journal companions. Each replacement writes its entry to the error log. Raises a
// ProgramError when a copy fails; the main file is then as it was.
void RecoverDatabase();

// Where a replaced main file goes: "TYPhotoAlbum.mdb.<yyyyMMdd-HHmmss>.bad" beside it (a
// number is added to the stamp when that name is taken).
QString KeptAsidePath(const QDateTime& when);
// The clock of the kept-aside names; empty: the current local time (tests set it).
void SetRecoveryClock(std::function<QDateTime()> clock);

// Handles the result of the open: success returns; the database held by another program shows
// the explanation and ends the process at once (nothing logged, no shut-down); any other error
// is reported with the source "modMain.Initialize".
void HandleOpenResult(const modCommonDB::OpenResult& result);

// The whole database step of the start-up: recovery, open, result, schema upgrade; reports
// "Failed to open database." when the database is still not open after it.
void InitializeDatabase();

}  // namespace modMain
