// The recovery of the database file set and the exclusive open at start-up.

#include "src/startup/modMainDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"
#include "src/startup/modCommonStartup.h"

namespace modMain {

namespace {

const QString kMainName = QStringLiteral("TYPhotoAlbum.mdb");

// A database file and the journal companions that belong to it: they move together, so a
// journal never meets another file.
const char* const kCompanions[] = {"", "-wal", "-shm", "-journal"};

std::function<QDateTime()>& Clock() {
    static std::function<QDateTime()> clock;
    return clock;
}

[[noreturn]] void FileFailure(const QString& path) {
    throw ProgramError(75, QStringLiteral("Path/File access error"), path);
}

bool AnyOfSetExists(const QString& path) {
    for (const char* suffix : kCompanions)
        if (QFileInfo::exists(path + QLatin1String(suffix))) return true;
    return false;
}

void RemoveSet(const QString& path) {
    for (const char* suffix : kCompanions) {
        const QString f = path + QLatin1String(suffix);
        if (QFileInfo::exists(f) && !QFile::remove(f)) FileFailure(f);
    }
}

// The part-made replacement of the main file, beside it.
QString PartPath() { return MainDatabasePath() + QStringLiteral(".part"); }

// Copies the file and its companions byte for byte to the part names.
void CopySetToPart(const QString& from) {
    RemoveSet(PartPath());
    for (const char* suffix : kCompanions) {
        const QString src = from + QLatin1String(suffix);
        if (!QFileInfo::exists(src)) continue;
        const QString dst = PartPath() + QLatin1String(suffix);
        if (!QFile::copy(src, dst)) {
            QFile::remove(dst);
            FileFailure(src);
        }
        QFile::setPermissions(dst, QFile::permissions(dst) | QFile::ReadOwner | QFile::WriteOwner);
    }
}

// Moves the main file and its companions aside under the dated name; returns that name, or the
// empty text when there was nothing to move.
QString KeepMainAside() {
    const QString main = MainDatabasePath();
    if (!AnyOfSetExists(main)) return {};
    const QString aside = KeptAsidePath(Clock() ? Clock()() : QDateTime::currentDateTime());
    for (const char* suffix : kCompanions) {
        const QString f = main + QLatin1String(suffix);
        if (QFileInfo::exists(f) && !QFile::rename(f, aside + QLatin1String(suffix))) FileFailure(f);
    }
    return aside;
}

// Puts the part-made file set in the place of the main file, the old one kept aside.
QString PutPartInPlace() {
    const QString aside = KeepMainAside();
    const QString main = MainDatabasePath();
    for (const char* suffix : kCompanions) {
        const QString part = PartPath() + QLatin1String(suffix);
        if (QFileInfo::exists(part) && !QFile::rename(part, main + QLatin1String(suffix))) FileFailure(part);
    }
    return aside;
}

// Copies of the journal companions lying beside the main file before the probe. The engine may
// settle or drop a journal when it opens the file; a file that is then replaced goes aside with
// its companions as they were found.
class HeldCompanions {
public:
    HeldCompanions() {
        const QString main = MainDatabasePath();
        for (const char* suffix : kCompanions) {
            if (*suffix == '\0') continue;
            const QString f = main + QLatin1String(suffix);
            if (!QFileInfo::exists(f)) continue;
            const QString held = f + QStringLiteral(".held");
            QFile::remove(held);
            if (!QFile::copy(f, held)) FileFailure(f);
            held_.push_back({QLatin1String(suffix), held});
        }
    }
    ~HeldCompanions() {
        for (const auto& [suffix, held] : held_) QFile::remove(held);
    }
    HeldCompanions(const HeldCompanions&) = delete;
    HeldCompanions& operator=(const HeldCompanions&) = delete;

    // Puts back beside the kept-aside file the companions that are no longer there.
    void Restore(const QString& aside) {
        if (aside.isEmpty()) return;
        for (const auto& [suffix, held] : held_) {
            const QString target = aside + suffix;
            if (!QFileInfo::exists(target) && !QFile::rename(held, target)) FileFailure(held);
        }
    }

private:
    std::vector<std::pair<QString, QString>> held_;
};

QString FromLatest() {
    CopySetToPart(LatestBackupPath());
    return PutPartInPlace();
}

// A new database from the master, written through the engine's export so it gets a key salt of
// its own instead of sharing the master's bytes.
QString FromMaster() {
    RemoveSet(PartPath());
    dao::Database::Compact(MasterDatabasePath(), PartPath(), dao::DatabaseKey());
    return PutPartInPlace();
}

void Log(const QString& message, const QString& aside) {
    QString text = message;
    if (!aside.isEmpty())
        text += QStringLiteral("\r\nThe replaced database was kept as '") + aside + QStringLiteral("'.");
    modError::WriteErrorLog(text);
}

}  // namespace

QString MainDatabasePath() { return ui::ProgramFolder() + QLatin1Char('/') + kMainName; }
QString MasterDatabasePath() {
    return ui::ProgramFolder() + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb");
}
QString LatestBackupPath() { return ui::ProgramFolder() + QStringLiteral("/BackupDB/Latest") + kMainName; }
QString PreviousBackupPath() {
    return ui::ProgramFolder() + QStringLiteral("/BackupDB/Previous") + kMainName;
}

QString KeptAsidePath(const QDateTime& when) {
    const QString base =
        MainDatabasePath() + QLatin1Char('.') + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base + QStringLiteral(".bad");
    for (int n = 2; AnyOfSetExists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bad");
    return candidate;
}

void SetRecoveryClock(std::function<QDateTime()> clock) { Clock() = std::move(clock); }

void RecoverDatabase() {
    HeldCompanions companions;
    const modCommon::DatabaseProbe probe = modCommon::ProbeDatabase(MainDatabasePath());
    const bool latestExists = modCommon::FileExists(LatestBackupPath());
    const auto replace = [&](const QString& message, const std::function<QString()>& from) {
        const QString aside = from();
        companions.Restore(aside);
        Log(message, aside);
    };
    if (probe.State == 0) {
        if (latestExists)
            replace(QStringLiteral("Your database was empty, a latest Database is being used."), FromLatest);
        return;
    }
    if (probe.State != -1) return;
    // A file that another process holds, or that cannot be written, is neither missing nor
    // damaged: replacing it would put an older database in the place of the user's work. The
    // open then tells what is wrong.
    if (probe.ErrNumber == ErrNo::FileInUse || probe.ErrNumber == ErrNo::CannotOpen) return;
    if (latestExists)
        replace(QStringLiteral("Could not find your database, a latest Database is being used."), FromLatest);
    else if (modCommon::FileExists(MasterDatabasePath()))
        replace(QStringLiteral("Could not find your database, a new Database is being used."), FromMaster);
}

void HandleOpenResult(const modCommonDB::OpenResult& result) {
    if (result.Success) return;
    if (result.ErrNumber == ErrNo::FileInUse) {
        ui::MsgBox(result.Explanation, ui::vbOKOnly, ui::ExeName());
        ui::EndProcess(0);
    }
    modError::ReportError(result.ErrNumber, result.ErrDescription, QStringLiteral("modMain.Initialize"));
}

void InitializeDatabase() {
    RecoverDatabase();
    HandleOpenResult(modCommonDB::OpenAlbumDatabase());
    modCommonDB::InitDatabase();
    if (!Globals::DatabaseOpen)
        modError::ReportError(-1, QStringLiteral("Failed to open database."),
                              QStringLiteral("modMain.Initialize"));
}

}  // namespace modMain
