// Compacting the main database: the main file is compacted into a temporary file of the program
// folder, the copy is checked, a dated copy of the uncompacted file is kept in SavedDB when the
// user wants one, and the checked copy is renamed over the main file. The main file is never
// deleted or half written: until the rename it is the file it was, and the rename replaces it in
// one step. The main file stays held by the routine's connection from the compaction to that
// rename, so no album start can open it, or take the copy for a leftover, meanwhile. Whatever
// happens after the tools lost the main database, it is theirs again before the routine returns.

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "platform/common/WriteFailures.h"
#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/core/modError.h"
#include "src/database/modMainDatabase.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/modTYUtilities.h"

namespace modTYUtilities {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Size of the database in KB: the file and the log of changes not yet written into it.
int64_t DatabaseSizeKB(const QString& path) {
    const double bytes =
        double(QFileInfo(path).size()) + double(QFileInfo(path + QStringLiteral("-wal")).size());
    return int64_t(std::nearbyint(bytes / 1024.0));
}

// Removes a file with its journal and log files; false when any of them stays.
bool TryKillDatabaseFile(const QString& path) { return dao::RemoveDatabaseFiles(path).isEmpty(); }

void SyncPath(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

namespace {
// The disk's own free space.
class DiskFreeSpace final : public FreeSpaceGauge {
public:
    int64_t FreeKB(const QString& drive) override { return GetFreeSpaceinKB(drive); }
};
}  // namespace

core::Seat<FreeSpaceGauge>& FreeSpaceSeat() { return core::SeatOf<FreeSpaceGauge, DiskFreeSpace>(); }

int64_t TestedFreeSpaceinKB(const QString& drive) { return FreeSpaceSeat()->FreeKB(drive); }

namespace {

void CompactSteps(ToolWindow& window, QString& remembered) {
    {
        auto& main = UtilDatabases::MainDatabase();
        if (!UtilDatabases::DBIsOpen(main)) {
            window.BadNote(QStringLiteral("Missing object"));
            return;
        }
        const QString mainPath = UtilDatabases::MainDatabasePath();
        if (main->Path() != mainPath) {
            window.BadNote(QStringLiteral("You can only Compact and Repair this database: ") + mainPath);
            return;
        }
        remembered = main->Path();
        const QString folder = ui::ProgramFolder();
        const QString tempPath = modMain::CompactionTempPath();
        const QString savedFolder = folder + QStringLiteral("/SavedDB");

        window.GoodNote(QStringLiteral("Starting Compact Procedure"));
        const QString drive = DriveOfPath(folder);
        if (drive.isEmpty()) {
            // A program folder whose disk went away is not a puzzle about its drive.
            const QString gone = common::DiskCannotBeReachedText(folder, common::LookUpFailure(folder));
            window.BadNote(gone.isEmpty() ? QStringLiteral("Cannot determine root drive for ") + folder +
                                                QStringLiteral(" compact and repair cannot proceed.")
                                          : gone + QStringLiteral(" Compact and repair cannot proceed."));
            return;
        }
        const int64_t free = TestedFreeSpaceinKB(drive);
        if (4 * DatabaseSizeKB(mainPath) >= free) {
            window.BadNote(drive + QStringLiteral(" does not have enough free space to run Compaction."));
            return;
        }
        // Two confirmations, each of which may end the routine.
        const auto struck = [&](int strike, const QString& question) {
            const QString count = QStringLiteral("%1 of 2").arg(strike);
            return ui::MsgBox(
                       QStringLiteral("S T R I K E - ") + count + CRLF + CRLF + question + CRLF + CRLF +
                           QStringLiteral("This procedure should only be used on a very infrequent basis if "
                                          "ever at all."),
                       ui::vbOKCancel | ui::vbSystemModal,
                       QStringLiteral("Compact Database Strike ") + count) == ui::vbCancel;
        };
        if (struck(1, QStringLiteral("Are you sure that you want to Compact your database?")) ||
            struck(2, QStringLiteral("Again, are you sure that you want to Compact your database?"))) {
            window.GoodNote(QStringLiteral("Cancel selected"));
            return;
        }
        if (!FolderHasFiles(savedFolder)) {
            if (const int err = common::MakeFolders(savedFolder))
                throw ProgramError(
                    ErrNo::FileAccess,
                    QStringLiteral("Path/File access error: ") + common::WriteFailureReason(err),
                    savedFolder);
            window.GoodNoteA(QStringLiteral("Made directory ") + savedFolder);
        }

        // The tools lose the main database here, but the file itself stays held by this routine's
        // connection to it, the hold that keeps the album program out, from now to the rename of
        // the compacted copy over it, the question below included: an album start in between is
        // told the album is in use, and takes nothing away.
        std::shared_ptr<dao::Database> held = std::move(main);
        window.GoodNoteA(QStringLiteral("Closing: ") + mainPath);
        remembered = QStringLiteral("No object at this point");

        // From here on the main database is the tools' again on every way out. Only the way out
        // past the rename opens a compacted file; every other one gives back the main file as it
        // was, still held, and the note says so.
        struct Reopen {
            ToolWindow& Window;
            QString Path;
            std::shared_ptr<dao::Database>& Held;
            bool Compacted = false;
            ~Reopen() {
                auto& db = UtilDatabases::MainDatabase();
                if (UtilDatabases::DBIsOpen(db)) return;
                if (UtilDatabases::DBIsOpen(Held)) {
                    db = std::move(Held);
                    Window.PlainNoteA(QStringLiteral("The database ") + Path +
                                      QStringLiteral(" was opened again as it was."));
                    return;
                }
                try {
                    db = UtilDatabases::OpenAlbumDatabase(Path, false);
                    if (Compacted)
                        Window.PlainNoteA(
                            QStringLiteral("Successfully initailized the compacted/repaired database ") +
                            Path + QStringLiteral("."));
                    else
                        Window.PlainNoteA(QStringLiteral("The database ") + Path +
                                          QStringLiteral(" was opened again as it was."));
                } catch (...) {
                    db.reset();
                    Window.BadNoteA(QStringLiteral(
                        "Could not initialize the compacted/repaired database, the application has "
                        "to be restarted for these changes to take effect."));
                }
            }
        } reopen{window, mainPath, held};

        const QString cant = QStringLiteral("Can") + QLatin1Char('\'') + QStringLiteral("t Delete ");
        if (QFileInfo::exists(tempPath) || QFileInfo::exists(tempPath + QStringLiteral("-journal"))) {
            if (!TryKillDatabaseFile(tempPath)) {
                window.BadNoteA(cant + tempPath + QStringLiteral(" compact and repair cannot proceed."));
                return;
            }
            window.GoodNoteA(QStringLiteral("Deleting ") + tempPath);
        }

        // A failure of the compact, its check or the saved copy leaves the main file as it was.
        const auto failed = [&](const ProgramError& e) {
            TryKillDatabaseFile(tempPath);
            window.BadNoteA(QStringLiteral("Compact and repair failed, your database was not changed: ") +
                            e.Description);
            modError::WriteErrorLog(QStringLiteral("Compact and repair failed: ") + e.Description);
        };
        // The steps that change files are noted in the window and in the error log.
        const auto noteAndLog = [&](const QString& text) {
            window.GoodNoteA(text);
            modError::WriteErrorLog(text);
        };
        try {
            // The compact checks the copy as it leaves it: opened with the key, every page read
            // back whole, and every row there.
            held->CompactInto(tempPath, dao::DatabaseKey());
        } catch (const ProgramError& e) {
            failed(e);
            return;
        }
        noteAndLog(QStringLiteral("Compacting ") + mainPath + QStringLiteral(" to ") + tempPath);

        if (ui::MsgBox(
                QStringLiteral("Do you want to make a date stamped backup of your original database in the "
                               "SavedDB folder?"),
                ui::vbOKCancel, QString()) == ui::vbCancel) {
            window.GoodNote(QStringLiteral("Cancelled SavedDB backup"));
        } else {
            common::FreeNames names = DBNames(savedFolder, QStringLiteral("SBR"));
            const QString first = names.Next();
            if (!first.isEmpty()) {
                // A name another program takes meanwhile sends the copy to the next serial.
                QString saved;
                try {
                    saved = dao::CopyDatabaseToFreeName(*held, first, dao::DatabaseKey(),
                                                        [&names] { return names.Next(); });
                } catch (const ProgramError& e) {
                    failed(e);
                    return;
                }
                noteAndLog(QStringLiteral("Copying: ") + mainPath + QStringLiteral(" to ") + saved);
            } else {
                window.BadNote(
                    QStringLiteral("Failed to find an file opening in directory ") + savedFolder +
                    QStringLiteral(" to copy the existing database into, all the positions with the "
                                   "pattern ") +
                    MakeDBName(QStringLiteral("SBR"), Now()) + QStringLiteral(" 0001 to 9999 are taken."));
            }
        }

        // The checked copy replaces the main file in one step, taken while the connection still
        // holds the main file.
        SyncPath(tempPath);
        bool replaced = false;
        try {
            replaced = held->CloseReplacedBy(tempPath);
        } catch (const ProgramError&) {
        }
        held.reset();
        if (!replaced) {
            window.BadNoteA(cant + mainPath);
            TryKillDatabaseFile(tempPath);
            return;
        }
        SyncPath(folder);
        reopen.Compacted = true;
        noteAndLog(QStringLiteral("Compacted: ") + tempPath + QStringLiteral(" to ") + mainPath);
    }
}

}  // namespace

void MyCompactDatabase(ToolWindow& window) {
    Traced(QStringLiteral("modTYUtilities.MyCompactDatabase"), [&] {
        // The report names the database the routine was working on.
        QString remembered;
        try {
            CompactSteps(window, remembered);
        } catch (const ProgramError& e) {
            throw ProgramError(e.Number, e.Description + QLatin1Char(' ') + remembered, e.Source);
        }
    });
}

}  // namespace modTYUtilities
