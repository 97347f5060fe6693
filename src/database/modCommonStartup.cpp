// The probe of a database file and the program display names.

#include "src/database/modCommonStartup.h"

#include <QFileInfo>
#include <memory>
#include <optional>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"

namespace modCommon {

namespace {

QString g_programDisplayName;
QString g_otherProgramDisplayName;

}  // namespace

namespace {

// Errors that say something about the machine, not about the file's contents.
bool EnvironmentError(int32_t number) {
    return number == ErrNo::FileNotFound || number == ErrNo::FileInUse || number == ErrNo::CannotOpen ||
           number == ErrNo::DiskFull || number == ErrNo::OutOfMemory || number == ErrNo::FileAccess ||
           number == ErrNo::DiskError;
}

// Runs a judgement; an error it raises makes the file unopenable with that error's number.
template <class F>
DatabaseProbe Guarded(F&& judge) {
    DatabaseProbe refused;
    try {
        return judge();
    } catch (const ProgramError& e) {
        refused.ErrNumber = e.Number != 0 ? e.Number : -1;
        refused.ErrDescription = e.Description;
    } catch (...) {
        refused.ErrNumber = -1;
    }
    return refused;
}

// Checks every page of an open file and looks at tblPageElement; never raises an error.
DatabaseProbe Inspect(dao::Database& database) {
    return Guarded([&] {
        // A file whose pages do not all read back (a torn write, a bad sector, a page of another
        // file) can still open and answer the first query; it counts as unopenable.
        if (!database.QuickCheck())
            throw ProgramError(ErrNo::NotADatabase, QStringLiteral("The database file is damaged."));
        DatabaseProbe probe;
        auto rs = database.OpenRecordset(QStringLiteral("tblPageElement"));
        probe.State = (rs->Bof() && rs->Eof()) ? 0 : 1;
        rs->Close();
        return probe;
    });
}

// Opens the file exclusively and read-only, and inspects it.
DatabaseProbe Judge(const QString& path) {
    return Guarded([&] {
        auto database = dao::Database::Open(path, true, true, dao::DatabaseKey());
        const DatabaseProbe probe = Inspect(*database);
        database->Close();
        return probe;
    });
}

}  // namespace

std::optional<DatabaseProbe> QuickProbe(const QString& path) {
    DatabaseProbe probe;
    if (SafeDir(path).isEmpty() || !QFileInfo(path).isFile()) {
        probe.ErrNumber = ErrNo::FileNotFound;
        return probe;
    }
    for (const QString& suffix : dao::JournalSuffixes())
        if (QFileInfo::exists(path + suffix)) return std::nullopt;
    // Read-only, so that probing never writes to a file that may be replaced and kept aside.
    probe = Judge(path);
    if (probe.State != -1 || probe.ErrNumber == ErrNo::FileNotFound || probe.ErrNumber == ErrNo::FileInUse)
        return probe;
    return std::nullopt;
}

DatabaseProbe ProbeDatabase(const QString& path) {
    if (const std::optional<DatabaseProbe> quick = QuickProbe(path)) return *quick;
    // The rest is judged on a trial copy by the data layer, which keeps a journal of another
    // file aside before anything opens the file itself.
    DatabaseProbe probe = Guarded([&] {
        DatabaseProbe judged;
        dao::SettleJournals(path, dao::DatabaseKey(), [&](dao::Database& trial) { judged = Inspect(trial); });
        return judged;
    });
    // Refused for what it holds: the full open and the page check both had their say.
    if (probe.State == -1 && !EnvironmentError(probe.ErrNumber)) probe.ErrNumber = ErrNo::NotADatabase;
    return probe;
}

void LogForeignJournals() {
    dao::SetJournalAsideNotice([](const QString& journal, const QString& keptAs) {
        const QString file = journal.left(journal.lastIndexOf(QLatin1Char('-')));
        modError::WriteErrorLog(QStringLiteral("A journal beside the database '") + file +
                                QStringLiteral("' belongs to another file; it was kept as '") + keptAs +
                                QStringLiteral("' and not used."));
    });
}

int32_t DatabaseState(const QString& path) { return ProbeDatabase(path).State; }

void RefuseReadOnlyAlbum() {
    const QString refused = ui::AlbumRefusalText(ui::ProgramFolder(), dao::CompanionSuffixes());
    if (refused.isEmpty()) return;
    ui::RefuseStart(refused, ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Error Message"));
}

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
