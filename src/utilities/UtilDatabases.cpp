#include "src/utilities/UtilDatabases.h"

#include <QFileInfo>
#include <map>

#include "platform/ui/ProgramFolder.h"
#include "src/database/modCommonDB.h"
#include "src/database/modCommonStartup.h"
#include "src/database/modMainDatabase.h"

namespace UtilDatabases {
namespace {

struct Entry {
    std::weak_ptr<dao::Database> Db;
    bool ReadOnly = false;
};

// The files open in this process, by their canonical path.
std::map<QString, Entry>& Registry() {
    static std::map<QString, Entry> r;
    return r;
}

}  // namespace

QString MainDatabasePath() {
    return ui::ProgramFolder() + QLatin1Char('/') + QLatin1String(ui::kMainDatabaseName);
}

std::shared_ptr<dao::Database>& MainDatabase() {
    static std::shared_ptr<dao::Database> main;
    return main;
}

bool DBIsOpen(const std::shared_ptr<dao::Database>& database) { return database && database->IsOpen(); }

std::shared_ptr<dao::Database> OpenAlbumDatabase(const QString& path, bool readOnly, bool* reused) {
    if (reused) *reused = false;
    const QString key = QFileInfo(path).canonicalFilePath();
    auto& registry = Registry();
    if (!key.isEmpty()) {
        auto it = registry.find(key);
        if (it != registry.end()) {
            std::shared_ptr<dao::Database> open = it->second.Db.lock();
            if (open && open->IsOpen()) {
                if (it->second.ReadOnly && !readOnly)
                    throw ProgramError(ErrNo::FileInUse,
                                       QStringLiteral("Could not use '%1'; file already in use.").arg(path),
                                       QStringLiteral("DAO.Database"));
                if (reused) *reused = true;
                return open;
            }
            registry.erase(it);
        }
    }
    modCommon::LogForeignJournals();
    std::shared_ptr<dao::Database> db = dao::Database::Open(path, true, readOnly, dao::DatabaseKey());
    const QString openedKey = QFileInfo(path).canonicalFilePath();
    registry[openedKey] = Entry{db, readOnly};
    if (path == MainDatabasePath()) {
        // Held now, the main file is in no run of the album program: what a killed run of either
        // program left beside it is no one's newest data. One that stays is removed next time.
        try {
            modMain::RemoveLeftovers();
        } catch (const ProgramError&) {
        }
        // Only the main database carries the table cursors; its upgrade runs once per opening.
        modCommonDB::InitDatabaseDB(*db);
    }
    return db;
}

}  // namespace UtilDatabases
