// The start album of the settings row and the deleted mark of an album, read and written on
// whatever open album database a tool gives (the table cursors stand on the main database only).

#include "src/core/Traced.h"
#include "src/utilities/UtilSql.h"
#include "src/utilities/modTYUtilities.h"

namespace modTYUtilities {

using UtilSql::Query;

int32_t GetLastAlbumID(dao::Database& database) {
    return Traced(QStringLiteral("modTYUtilities.GetLastAlbumID"), [&] {
        int32_t result = -1;
        Query q(database, "SELECT \"LastAlbumID\" FROM \"tblUniqueInfo\" ORDER BY \"ID\"");
        while (q.Next()) result = q.IsNull(0) ? 0 : int32_t(q.Int(0));
        return result;
    });
}

bool ChangeLastAlbumID(dao::Database& database, int32_t albumID) {
    return Traced(QStringLiteral("modTYUtilities.ChangeLastAlbumID"), [&] {
        UtilSql::Transaction(database, [&] {
            Query q(database, "UPDATE \"tblUniqueInfo\" SET \"LastAlbumID\" = ?1");
            q.Bind(1, int64_t(albumID)).Run();
        });
        return true;
    });
}

bool ChangeIsDeleted(dao::Database& database, int32_t albumID, bool deleted) {
    return Traced(QStringLiteral("modTYUtilities.ChangeIsDeleted"), [&] {
        UtilSql::Transaction(database, [&] {
            // Booleans are stored as -1 and 0.
            Query q(database, "UPDATE \"tblAlbum\" SET \"IsDeleted\" = ?2 WHERE \"ID\" = ?1");
            q.Bind(1, int64_t(albumID)).Bind(2, int64_t(deleted ? -1 : 0)).Run();
        });
        return true;
    });
}

}  // namespace modTYUtilities
