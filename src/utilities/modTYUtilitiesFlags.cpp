// The start album of the settings row and the deleted mark of an album, read and written on
// whatever open album database a tool gives (the table cursors stand on the main database only).

#include "platform/dao/Statement.h"
#include "src/core/Traced.h"
#include "src/utilities/modTYUtilities.h"

namespace modTYUtilities {

using Query = dao::Statement;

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
        {
            dao::Transaction transaction(database);
            Query q(database, "UPDATE \"tblUniqueInfo\" SET \"LastAlbumID\" = ?1");
            q.Bind(1, int64_t(albumID)).Run();
            transaction.Commit();
        }
        return true;
    });
}

bool ChangeIsDeleted(dao::Database& database, int32_t albumID, bool deleted) {
    return Traced(QStringLiteral("modTYUtilities.ChangeIsDeleted"), [&] {
        {
            dao::Transaction transaction(database);
            // Booleans are stored as -1 and 0.
            Query q(database, "UPDATE \"tblAlbum\" SET \"IsDeleted\" = ?2 WHERE \"ID\" = ?1");
            q.Bind(1, int64_t(albumID)).Bind(2, int64_t(deleted ? -1 : 0)).Run();
            transaction.Commit();
        }
        return true;
    });
}

}  // namespace modTYUtilities
