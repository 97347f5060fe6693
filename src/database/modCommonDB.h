#pragma once
// The open album database: its exclusive open, the schema upgrade that brings an older database
// up to the present fields and opens every table cursor, and the close at shut-down.
// The open database lives from OpenAlbumDatabase to CloseAlbumDatabase (or the end of the process)
// and is used by every table module through its cursor.

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/dao/Dao.h"
#include "src/core/Seat.h"

namespace modCommonDB {

// The result of OpenAlbumDatabase.
struct OpenResult {
    bool Success = false;
    int32_t ErrNumber = 0;
    QString ErrDescription;
    QString ErrSource;
    QString Explanation;  // error 3045 only: which program may hold the file
};

// Opens the album database (the one named on the command line, else the main database of the
// program folder) exclusively, read-write, with the database key. Sets the open database path,
// the database version text and, for a command-line database, the redirect note. Never raises
// an error: a failure is in the result.
OpenResult OpenAlbumDatabase();

// The open database; error 91 when none is open.
dao::Database& OpenDatabase();
bool HasOpenDatabase();

// Runs the schema upgrade on the open database. Traced as "modCommonDB.InitDatabase".
void InitDatabase();

// The schema upgrade: adds the tables and fields older databases lack, opens the twelve table
// cursors, gives the fields just added their first values and sets the database-open flag.
// The whole upgrade is one transaction: an upgrade that does not finish leaves the database as
// it was, and the next open runs it again. Sets the settings-upgraded flag when the settings
// table lacked SelectAnim. Traced as "modCommonDB.InitDatabaseDB".
void InitDatabaseDB(dao::Database& database);

// True when the database has a table of exactly that name. Traced.
bool CheckForTableInDb(const QString& tableName, dao::Database& database);
// True when the table has a field of exactly that name; a missing table is an error. Traced.
bool FieldExistsInTable(dao::Database& database, const QString& tableName, const QString& fieldName);

// Closes every table cursor and the database, then clears the database-open flag. Not traced;
// an error goes to the caller (the shut-down). A close of the database that fails (its log could
// not be checkpointed) is written to the error log and told in a message box first.
void CloseAlbumDatabase();

// Fills the shut-down's database steps: CloseAlbumDatabase and the backup rotation. The program's entry calls
// it once, before anything can end the program.
void RegisterShutDownSteps();

// Told a short name after each addition of the upgrade and before its commit, so a test can
// look at the database or stop the process part-way. Without one installed nobody is told.
class UpgradeObserver {
public:
    virtual ~UpgradeObserver() = default;
    virtual void StepReached(const QString& step) = 0;
};
core::Seat<UpgradeObserver>& UpgradeObserverSeat();

}  // namespace modCommonDB
