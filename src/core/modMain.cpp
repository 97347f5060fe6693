// The album program's single exit.

#include "src/core/modMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/common/ProgramError.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"

namespace modMain {

namespace {

void Run(const std::function<void()>& step) {
    if (step) step();
}

}  // namespace

ShutDownSteps& Hooks() {
    static ShutDownSteps steps;
    return steps;
}

void EndProgram() {
    try {
        // A second call (an error reported while shutting down) ends the process at once.
        if (!Globals::ShutDown) {
            Globals::ShutDown = true;
            const ShutDownSteps& h = Hooks();
            Run(h.ReleasePrinter);
            if (Globals::WindowsLoaded) UnloadForms();
            Run(h.FreeButtonFace);
            if (Globals::DatabaseOpen) Run(h.CloseAlbumDatabase);
            if (!Globals::FatalError) BackupDatabase();
            Run(h.ReportImgXCount);
        }
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
        // A failing step ends the process silently, without the remaining steps.
    }
    ui::EndProcess(0);
}

void UnloadForms() {
    const ShutDownSteps& h = Hooks();
    Run(h.UnloadMainWindow);
    Run(h.UnloadImageWindow);
    Run(h.UnloadProgressWindow);
    Run(h.UnloadToolWindow);
    Globals::WindowsLoaded = false;
}

void BackupDatabase() { Run(Hooks().BackupDatabase); }

namespace {

// A database file and the journal companions that belong to it.
const char* const kCompanions[] = {"", "-wal", "-shm", "-journal"};

[[noreturn]] void FileFailure(const QString& what) {
    throw ProgramError(ErrNo::FileAccess, QStringLiteral("Path/File access error"), what);
}

void RemoveWithCompanions(const QString& path) {
    for (const char* suffix : kCompanions) {
        const QString f = path + QLatin1String(suffix);
        if (QFileInfo::exists(f) && !QFile::remove(f)) FileFailure(f);
    }
}

void RenameWithCompanions(const QString& from, const QString& to) {
    RemoveWithCompanions(to);
    for (const char* suffix : kCompanions) {
        const QString f = from + QLatin1String(suffix);
        if (QFileInfo::exists(f) && !QFile::rename(f, to + QLatin1String(suffix))) FileFailure(f);
    }
}

// Copies under a temporary name and renames into place, so a failed copy leaves no half file
// under the backup's name.
void CopyWithCompanions(const QString& from, const QString& to) {
    RemoveWithCompanions(to);
    for (const char* suffix : kCompanions) {
        const QString src = from + QLatin1String(suffix);
        if (!QFileInfo::exists(src)) {
            if (*suffix == '\0') FileFailure(src);  // the file itself must be there
            continue;
        }
        const QString dst = to + QLatin1String(suffix);
        const QString part = dst + QStringLiteral(".part");
        QFile::remove(part);
        if (!QFile::copy(src, part)) FileFailure(src);
        if (!QFile::rename(part, dst)) {
            QFile::remove(part);
            FileFailure(dst);
        }
    }
}

}  // namespace

void RotateBackups() {
    const QString folder = ui::ProgramFolder();
    const QString mainName = QStringLiteral("TYPhotoAlbum.mdb");
    const QString mainPath = folder + QLatin1Char('/') + mainName;
    // A database named on the command line is never rotated.
    if (Globals::OpenDatabasePath != mainPath) return;
    const QString backupFolder = folder + QStringLiteral("/BackupDB");
    if (!QFileInfo(backupFolder).isDir() && !QDir().mkpath(backupFolder)) FileFailure(backupFolder);
    const QString latest = backupFolder + QStringLiteral("/Latest") + mainName;
    const QString previous = backupFolder + QStringLiteral("/Previous") + mainName;
    if (QFileInfo::exists(previous)) RemoveWithCompanions(previous);
    if (QFileInfo::exists(latest)) RenameWithCompanions(latest, previous);
    CopyWithCompanions(mainPath, latest);
}

}  // namespace modMain
