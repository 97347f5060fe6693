#pragma once
// Readies the cursor of every table of the album database on an open database, in the order the
// start-up uses (after any schema upgrade). The document layer reads and writes through these.

namespace dao {
class Database;
}

namespace AlbumTables {

void InitAll(dao::Database& database);

}  // namespace AlbumTables
