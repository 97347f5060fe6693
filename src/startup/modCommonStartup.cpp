// The probe of a database file and the program display names.

#include "src/startup/modCommonStartup.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/modCommon.h"

namespace modCommon {

namespace {

QString g_programDisplayName;
QString g_otherProgramDisplayName;

}  // namespace

namespace {

// Errors that say something about the machine, not about the file's contents.
bool EnvironmentError(int32_t number) {
    return number == ErrNo::FileNotFound || number == ErrNo::FileInUse || number == ErrNo::CannotOpen ||
           number == 3026 || number == 7 || number == 75;
}

// Opens the file, checks every page and looks at tblPageElement.
DatabaseProbe Judge(const QString& path, bool readOnly) {
    DatabaseProbe probe;
    std::unique_ptr<dao::Database> database;
    try {
        database = dao::Database::Open(path, true, readOnly, dao::DatabaseKey());
        // A file whose pages do not all read back (a torn write, a bad sector, a page of another
        // file) can still open and answer the first query; it counts as unopenable.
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

// Copies one file; 3026 when the disk is full, 75 for any other failure.
int32_t CopyFile(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly)) return 75;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return 75;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) return 75;
        if (n == 0) break;
        errno = 0;
        if (out.write(buffer.constData(), n) != n || !out.flush()) return errno == ENOSPC ? 3026 : 75;
    }
    return 0;
}

// Judges a trial copy of the file with the given journals, with a full read-write open; the
// trial is removed again whatever the outcome.
DatabaseProbe JudgeTrial(const QString& path, const std::vector<QString>& journals) {
    const QString trial = TrialPath(path);
    DatabaseProbe probe;
    dao::RemoveDatabaseFiles(trial);
    int32_t copied = CopyFile(path, trial);
    for (const QString& suffix : journals)
        if (copied == 0) copied = CopyFile(path + suffix, trial + suffix);
    if (copied != 0)
        probe.ErrNumber = copied;
    else
        probe = Judge(trial, false);
    dao::RemoveDatabaseFiles(trial);
    // Refused for what it holds: the full open and the page check both had their say.
    if (probe.State == -1 && !EnvironmentError(probe.ErrNumber)) probe.ErrNumber = ErrNo::NotADatabase;
    return probe;
}

}  // namespace

QString TrialPath(const QString& path) { return path + QStringLiteral(".trial"); }

std::optional<DatabaseProbe> QuickProbe(const QString& path) {
    DatabaseProbe probe;
    if (SafeDir(path).isEmpty() || !QFileInfo(path).isFile()) {
        probe.ErrNumber = ErrNo::FileNotFound;
        return probe;
    }
    for (const QString& suffix : dao::JournalSuffixes())
        if (QFileInfo::exists(path + suffix)) return std::nullopt;
    // Read-only, so that probing never writes to a file that may be replaced and kept aside.
    probe = Judge(path, true);
    if (probe.State != -1 || probe.ErrNumber == ErrNo::FileNotFound || probe.ErrNumber == ErrNo::FileInUse)
        return probe;
    return std::nullopt;
}

DatabaseProbe ProbeDatabase(const QString& path) {
    if (const std::optional<DatabaseProbe> quick = QuickProbe(path)) return *quick;
    std::vector<QString> journals;
    for (const QString& suffix : dao::JournalSuffixes())
        if (QFileInfo::exists(path + suffix)) journals.push_back(suffix);
    DatabaseProbe probe;
    // Nothing opens the file itself before it is known that its journals belong to it: an open
    // that fails still lets the engine write a log into the file when the connection closes.
    probe = JudgeTrial(path, journals);
    if (probe.State == -1 && probe.ErrNumber == ErrNo::NotADatabase && !journals.empty()) {
        DatabaseProbe alone = JudgeTrial(path, {});
        if (alone.State != -1) {
            alone.ForeignJournal = true;
            return alone;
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
