#pragma once
// The album databases the utilities have open, and their main database.
//
// Every database file is opened exclusively, with the database key of the album program, so a
// file that the album program (or any other process) holds cannot be opened here (3045) and is
// never written. Within this process a file is open at most once: opening a file that is already
// open gives the object already open (or fails as in use when a read-write open is asked of a
// file open read-only), and such a second opening never runs the schema upgrade or reopens the
// table cursors. Each holder keeps a shared reference; a window closes only what it opened
// itself by dropping its reference, and the file closes with the last one. The compacting
// closes the main database outright; holders of the old object then find it closed.

#include <QString>
#include <memory>

#include "platform/dao/Dao.h"

namespace UtilDatabases {

// The main database file: the program folder's "TYPhotoAlbum.mdb".
QString MainDatabasePath();

// The program-wide main database object: none until the start-up opens it.
std::shared_ptr<dao::Database>& MainDatabase();

// True when the object is set and open.
bool DBIsOpen(const std::shared_ptr<dao::Database>& database);

// Opens the file exclusively (read-only when asked), or gives the object this process already has
// open for that file. A new open of the main database file (its path exactly) runs the schema
// upgrade and opens every table cursor on it. Errors are thrown as the data layer raises them
// (3024 missing, 3045 in use, 3051 read-only, 3343 not a database). reused tells whether the
// object was already open.
std::shared_ptr<dao::Database> OpenAlbumDatabase(const QString& path, bool readOnly, bool* reused = nullptr);

}  // namespace UtilDatabases
