// The recovery of the database file set and the exclusive open at start-up.

#include "src/database/modMainDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <future>
#include <optional>
#include <utility>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/dao/BackupCopy.h"
#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"
#include "src/database/modCommonStartup.h"

namespace modMain {

namespace {

const QString kMainName = QString::fromLatin1(ui::kMainDatabaseName);

[[noreturn]] void FileFailure(const QString& path) {
    throw ProgramError(75, QStringLiteral("Path/File access error"), path);
}

void Check(const QString& failed) {
    if (!failed.isEmpty()) FileFailure(failed);
}

// Where a replaced main file goes: "TYPhotoAlbum.mdb.<yyyyMMdd-HHmmss>.bad" beside it (a number
// is added to the stamp when that name is taken), stamped by the data layer's clock (tests fix it
// with dao::ScopedAsideClock).
QString NewAsidePath() { return dao::KeptAsidePath(MainDatabasePath()); }

// Puts the replacement, made and held beside the main file, in its place; the old main file goes
// aside with its companions as they were found. Returns the aside name, or the empty text when
// there was no main file.
QString PutPartInPlace(dao::HeldCopy& part) {
    const QString main = MainDatabasePath();
    QString aside;
    if (dao::AnyDatabaseFileExists(main)) {
        aside = NewAsidePath();
        Check(dao::MoveDatabaseFiles(main, aside));
    }
    part.Name(main, false);
    return aside;
}

// One candidate for the place of the main file.
struct Source {
    QString Path;
    bool Master = false;
};

// Makes the replacement of the main file, beside it under the writer's mark, from the first source
// that passes the check of a backup (a full open and the page check); a source that is missing or
// refused is noted and the next one tried. Returns the source used, or nullptr when none passed.
// Any other failure (a full disk) is raised.
const Source* MakePartFrom(const std::vector<Source>& sources, QStringList& notes,
                           std::optional<dao::HeldCopy>& part) {
    for (const Source& source : sources) {
        if (!modCommon::FileExists(source.Path)) continue;
        try {
            // Exported, not copied byte for byte: the new main file gets a key salt of its own,
            // so that no journal of a backup can ever be replayed into it.
            part.emplace(source.Path, MainDatabasePath(), dao::DatabaseKey(), dao::CopyCheck::Full);
            return &source;
        } catch (const ProgramError& e) {
            if (e.Number != ErrNo::NotADatabase && e.Number != ErrNo::FileNotFound) throw;
            notes << QStringLiteral("The database '") + source.Path +
                         QStringLiteral("' is damaged and was not used.");
        }
    }
    return nullptr;
}

// Writes the entry to the error log and returns it.
QString Log(const QString& message, const QStringList& notes, const QString& aside) {
    QString text = message;
    for (const QString& note : notes) text += QStringLiteral("\r\n") + note;
    if (!aside.isEmpty())
        text += QStringLiteral("\r\nThe replaced database was kept as '") + aside + QStringLiteral("'.");
    modError::WriteErrorLog(text);
    return text;
}

// Tells the user what the start did about a database its disk could not read.
void TellUnreadable(const QString& entry) {
    ui::MsgBox(entry, ui::vbOKOnly | ui::vbExclamation | ui::vbSystemModal,
               QStringLiteral("Tessaly Warning"));
}

}  // namespace

QString MainDatabasePath() { return ui::ProgramFolder() + QLatin1Char('/') + kMainName; }
QString MasterDatabasePath() {
    return ui::ProgramFilesFolder() + QStringLiteral("/MasterDB/TYPhotoAlbumMaster.mdb");
}
bool MasterInProgramFolder() { return ui::ProgramFilesFolder() == ui::ProgramFolder(); }
QString LatestBackupPath() { return ui::ProgramFolder() + QStringLiteral("/BackupDB/Latest") + kMainName; }
QString PreviousBackupPath() {
    return ui::ProgramFolder() + QStringLiteral("/BackupDB/Previous") + kMainName;
}

QString CompactionTempPath() { return ui::ProgramFolder() + QStringLiteral("/VIDavivEzoro.mdb"); }

void RemoveLeftovers() {
    // What killed runs left under the writer's mark beside the main file (a replacement or a trial
    // copy being made) and beside the backups (the rotation's copy, a trial copy): none of it is
    // ever the newest data, and a file a live writer holds stays.
    dao::RemoveLeftoverCopiesOf(MainDatabasePath());
    dao::RemoveLeftoverCopiesOf(LatestBackupPath());
    dao::RemoveLeftoverCopiesOf(PreviousBackupPath());
    RemoveCompactedCopy();
}

void RemoveCompactedCopy() {
    // The compacted copy of the main file before its rename over the main file: until then the
    // main file is the one that was compacted, whole and holding the same rows. The utilities
    // hold the main file from the start of a compaction to the rename, so the copy is a leftover
    // only while this process holds the main file; otherwise it may be the work of a compaction
    // under way. Its name is fixed: only a regular file of that name is the utilities', never a
    // folder or a link, and one that cannot go stops nothing (the next compaction removes it or
    // says so).
    if (!dao::HeldExclusivelyHere(MainDatabasePath())) return;
    const QString compacted = CompactionTempPath();
    for (const QString& suffix : QStringList{QString()} + QStringList(dao::CompanionSuffixes().begin(),
                                                                      dao::CompanionSuffixes().end())) {
        const QFileInfo file(compacted + suffix);
        if (file.isFile() && !file.isSymLink()) QFile::remove(file.filePath());
    }
}

namespace {

std::future<std::optional<modCommon::DatabaseProbe>>& PendingProbe() {
    static std::future<std::optional<modCommon::DatabaseProbe>> pending;
    return pending;
}

// The probe of the main file: the one made ahead where it settles the question, else the whole
// probe now.
modCommon::DatabaseProbe TakeProbe() {
    std::future<std::optional<modCommon::DatabaseProbe>> pending = std::move(PendingProbe());
    if (pending.valid())
        if (const std::optional<modCommon::DatabaseProbe> quick = pending.get()) return *quick;
    return modCommon::ProbeDatabase(MainDatabasePath());
}

}  // namespace

void StartDatabaseProbe() {
    PendingProbe() = std::async(std::launch::async, &modCommon::QuickProbe, MainDatabasePath());
}

void RecoverDatabase() {
    RemoveLeftovers();
    // A journal of another file is kept aside, and logged, by the probe.
    modCommon::LogForeignJournals();
    const modCommon::DatabaseProbe probe = TakeProbe();
    // The trial copy that judges a file with a journal could not be made: without a verdict
    // the file must not be opened, since the open would replay a journal that may not be its own.
    if (probe.State == -1 && (probe.ErrNumber == ErrNo::DiskFull || probe.ErrNumber == ErrNo::FileAccess))
        throw ProgramError(probe.ErrNumber,
                           probe.ErrNumber == ErrNo::DiskFull ? probe.ErrDescription
                                                              : QStringLiteral("Path/File access error"),
                           MainDatabasePath());

    const std::vector<Source> backups{{LatestBackupPath()}, {PreviousBackupPath()}};
    // The entry names the backup that took the main file's place.
    const auto which = [&](const Source* used) {
        return used->Path == PreviousBackupPath() ? QStringLiteral("a previous Database")
                                                  : QStringLiteral("a latest Database");
    };
    const bool latestExists = modCommon::FileExists(LatestBackupPath());
    QStringList notes;
    if (probe.State == 0) {
        // An empty main file is replaced only by a backup that passes the check, never by the
        // master, and only when the latest backup holds page elements: an album that was empty at
        // its last exit too (a new user's, whose exits back it up empty) has nothing to recover,
        // and is left as it is, with nothing logged and nothing kept aside.
        if (!latestExists || modCommon::DatabaseState(LatestBackupPath()) == 0) return;
        std::optional<dao::HeldCopy> part;
        if (const Source* used = MakePartFrom(backups, notes, part)) {
            Log(QStringLiteral("Your database was empty, ") + which(used) + QStringLiteral(" is being used."),
                notes, PutPartInPlace(*part));
        } else {
            Log(QStringLiteral("Your database was empty, but no backup could be used."), notes, {});
        }
        return;
    }
    if (probe.State != -1) return;
    // Only a file that is missing, that a full open and the page check refuse, or that its disk
    // cannot read is replaced: a file held by another process, or that cannot be written, or
    // that was merely not readable read-only as it lay, holds the user's work. The open then
    // tells what is wrong.
    const bool unreadable = probe.ErrNumber == ErrNo::DiskError;
    if (probe.ErrNumber != ErrNo::FileNotFound && probe.ErrNumber != ErrNo::NotADatabase && !unreadable)
        return;
    std::vector<Source> sources = backups;
    sources.push_back({MasterDatabasePath(), true});
    std::optional<dao::HeldCopy> part;
    const Source* used = MakePartFrom(sources, notes, part);
    // The disk's error comes first, in the user's words.
    const QString cause = unreadable
                              ? QStringLiteral("Your database could not be read (the disk reported an error)")
                              : QStringLiteral("Could not find your database");
    if (!used) {
        if (!notes.isEmpty() || unreadable) {
            const QString entry = Log(cause + QStringLiteral(", and no backup could be used."), notes, {});
            if (unreadable) TellUnreadable(entry);
        }
        return;
    }
    const QString entry =
        Log(cause + (used->Master ? QStringLiteral(", a new Database is being used.")
                                  : QStringLiteral(", ") + which(used) + QStringLiteral(" is being used.")),
            notes, PutPartInPlace(*part));
    if (unreadable) TellUnreadable(entry);
}

void RotateBackups() {
    const QString mainPath = MainDatabasePath();
    // A database named on the command line is never rotated.
    if (Globals::OpenDatabasePath != mainPath) return;
    const QString latest = LatestBackupPath();
    try {
        const QString backupFolder = QFileInfo(latest).absolutePath();
        if (!QFileInfo(backupFolder).isDir() && !QDir().mkpath(backupFolder)) FileFailure(backupFolder);
        // The new latest backup is made whole first, under the writer's mark beside its name, while
        // every backup found stays as it is: a run killed in the copy (seconds on a removable disk)
        // leaves them all, and its unfinished copy is a leftover, never a backup. Exported with a
        // key salt of its own, so that the log of a backup never fits the main file. The main file
        // was opened and checked at the start of this run and closed just now: the export's one
        // read of its pages is the only pass made over it, and a backup is checked in full when a
        // recovery takes it.
        dao::HeldCopy copy(mainPath, latest, dao::DatabaseKey(), dao::CopyCheck::Export);
        // Only then does the latest become the previous, replacing the older one in one step, and
        // the copy take the latest's name: a kill between leaves the former latest as the
        // previous. With no latest, the previous stays.
        const QFileInfo found(latest);
        if (found.isFile() && !found.isSymLink()) Check(dao::MoveDatabaseFiles(latest, PreviousBackupPath()));
        copy.Name(latest, true);
    } catch (const ProgramError& e) {
        // The log keeps why no latest backup was made (room for the log is kept, so a full disk
        // still records it), and the user is told before the program ends.
        const QString reason = e.Description + (e.Source.isEmpty() || e.Number != ErrNo::FileAccess
                                                    ? QString()
                                                    : QStringLiteral(" '") + e.Source + QLatin1Char('\''));
        // A log that cannot take it stops nothing: the box below still tells the user.
        modError::WriteErrorLog(QStringLiteral("The backup '") + latest +
                                QStringLiteral("' could not be made: ") + reason);
        ui::MsgBox(QStringLiteral("The backup of your albums could not be made:\r\n") + reason +
                       QStringLiteral("\r\n\r\nYour albums themselves are saved in '") + mainPath +
                       QStringLiteral("'; no new backup was made at this exit."),
                   ui::vbOKOnly | ui::vbExclamation | ui::vbSystemModal, QStringLiteral("Tessaly Warning"));
        throw;
    }
}

void HandleOpenResult(const modCommonDB::OpenResult& result) {
    if (result.Success) return;
    // The other program holds the album: the start is refused, and ends with status 1.
    if (result.ErrNumber == ErrNo::FileInUse)
        ui::RefuseStart(result.Explanation, ui::vbOKOnly, ui::ExeName());
    modError::ReportError(result.ErrNumber, result.ErrDescription, QStringLiteral("modMain.Initialize"));
}

void InitializeDatabase() {
    RecoverDatabase();
    HandleOpenResult(modCommonDB::OpenAlbumDatabase());
    // Held now: what a compaction left beside the main file is no one's work any more.
    RemoveCompactedCopy();
    modCommonDB::InitDatabase();
    if (!Globals::DatabaseOpen)
        modError::ReportError(-1, QStringLiteral("Failed to open database."),
                              QStringLiteral("modMain.Initialize"));
}

}  // namespace modMain
