// The probe of a database file and the program display names.

#include "src/startup/modCommonStartup.h"

#include <QFileInfo>
#include <memory>

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/modCommon.h"

namespace modCommon {

namespace {

QString g_programDisplayName;
QString g_otherProgramDisplayName;

}  // namespace

DatabaseProbe ProbeDatabase(const QString& path) {
    DatabaseProbe probe;
    if (!FileExists(path)) {
        probe.ErrNumber = ErrNo::FileNotFound;
        return probe;
    }
    std::unique_ptr<dao::Database> database;
    try {
        // Exclusive, as the real open, so a file that another process holds shows as in use.
        // Read-only, so that probing never writes to a file that may be replaced and kept aside.
        // A journal left by a run that never closed the file cannot be settled read-only: then,
        // and only for a file that otherwise reads, a read-write open lets the engine bring in
        // the committed work from it.
        try {
            database = dao::Database::Open(path, true, true, dao::DatabaseKey());
        } catch (const ProgramError& e) {
            const bool journal = QFileInfo::exists(path + QStringLiteral("-wal")) ||
                                 QFileInfo::exists(path + QStringLiteral("-journal"));
            const bool settleable = e.Number != ErrNo::FileNotFound && e.Number != ErrNo::FileInUse &&
                                    e.Number != ErrNo::NotADatabase;
            if (!journal || !settleable) throw;
            database = dao::Database::Open(path, true, false, dao::DatabaseKey());
        }
        // A file whose pages do not all read back (a torn write, a bad sector) can still open and
        // answer the first query; it counts as unopenable.
        if (!database->QuickCheck())
            throw ProgramError(ErrNo::NotADatabase, QStringLiteral("The database file is damaged."));
        if (!database->Path().isEmpty()) {
            auto rs = database->OpenRecordset(QStringLiteral("tblPageElement"));
            probe.State = (rs->Bof() && rs->Eof()) ? 0 : 1;
            rs->Close();
        }
        database->Close();
    } catch (const ProgramError& e) {
        probe.State = -1;
        probe.ErrNumber = e.Number != 0 ? e.Number : -1;
    } catch (...) {
        probe.State = -1;
        probe.ErrNumber = -1;
    }
    if (database) {
        try {
            database->Close();
        } catch (...) {
        }
    }
    return probe;
}

int32_t DatabaseState(const QString& path) { return ProbeDatabase(path).State; }

void SetProgramIdentity() { SetProgramIdentity(ui::ExeName()); }

void SetProgramIdentity(const QString& exeName) {
    const QString album = QStringLiteral("Ravar Ovido");
    const QString utilities = QStringLiteral("Utilities");
    const bool isAlbumProgram = exeName.contains(QLatin1String("PhotoAlbum"), Qt::CaseSensitive);
    g_programDisplayName = isAlbumProgram ? album : utilities;
    g_otherProgramDisplayName = isAlbumProgram ? utilities : album;
}

QString ProgramDisplayName() { return g_programDisplayName; }
QString OtherProgramDisplayName() { return g_otherProgramDisplayName; }

}  // namespace modCommon
