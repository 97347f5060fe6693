#pragma once
// The utilities program's shell: its start-up with the recovery and exclusive opening of the main
// database, the database opening every tool uses, the program-wide values the tools read, and
// the routines every tool window shares (placing and returning to the button bar, the ordered
// shut-down, the output notes, small counters and tests).

#include <sys/types.h>

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dao/Dao.h"
#include "src/utilities/UtilDatabases.h"

class QWidget;
class frmButtonBar;
class frmExplain;

class QLabel;

namespace modTYUtilities {

using DatabaseRef = std::shared_ptr<dao::Database>;

// --- Program-wide values --------------------------------------------------------------------
QString VersionText();       // "Utilities V1.2" once the entry has set it
QString MainDBPath();        // the main database's path; empty when it did not open at start-up
QString LatestBackupPath();  // BackupDB/LatestTYPhotoAlbum.mdb
QString MasterDBPath();      // MasterDB/TYPhotoAlbumMaster.mdb
QString ProgramDrive();      // the mount point holding the program folder
QString PictureFilter();     // the open-dialog filter for picture files
QString Apostrophe();
// The album a tool window last chose from its lists, with that album's start page and page
// count; each window sets them before it reads them.
int32_t& CurrentAlbumID();
int32_t& CurrentStartPage();
int32_t& CurrentPageCount();
void InitGlobals();
// Puts every value back to its state at program entry (tests).
void ResetGlobals();

// --- Start-up ---------------------------------------------------------------------------------
// The program entry: runs once, leaves the program to the button bar's window messages.
void U_Main();
// The single-instance check: holds the utilities' lock in the program folder for the life of the
// process; when another instance holds it, tells the user and ends the program.
void CheckPrevInstance();
// Releases the single-instance lock (tests).
void ReleaseInstanceLock();
// True when the file-system services answer; logs "ProbeFileSystemObject failed" when not.
bool ProbeFileSystemObject();

// --- Opening album databases ----------------------------------------------------------------
struct OpenResult {
    bool Ok = false;
    int32_t ErrNumber = 0;
    QString ErrDescription;
    QString ErrSource;
    QString Message;
};
// One attempt; shows nothing, reports nothing. A failed open leaves db as it was.
OpenResult OpenTYDatabase(DatabaseRef& db, const QString& path, bool readOnly);
// -1 opened read-write, 1 opened read-only (only when allowed), 0 not opened and the user told why.
int32_t TYDBOpenReopen(DatabaseRef& db, const QString& path, bool readOnlyAllowed);
// The text of the box a failed open shows.
QString OpenFailureText(const QString& path, const OpenResult& r);

// The common open-file dialog for one existing file: the chosen file's full name, trimmed, or
// empty when cancelled. filter is "description |pattern|description |pattern...".
QString PickFile(const QString& filter);

// Copies a file to a temporary name beside the target and renames it into place only once every
// byte is on the disk, so a cut copy never stands under the target's name and a file of that
// name stays as it was (replace false: the name must be free); `mode`, when given, is the copy's
// permissions before it takes its name. On failure nothing is left behind: 3026 when there is no
// room (the disk is full, or the file would pass the system's file-size limit), 75 with the
// reason for anything else.
// Where a name that was free is taken by another program before the copy takes it (replace
// false), `nextFreeName` gives the next one to take (see common::WholeFile::SetNextFreeName); a
// name is free only while the names of its `companions` are free too (a database's journal and
// log, see common::WholeFile::SetCompanions). The path the copy took; the empty path where
// `nextFreeName` was given and every name was found taken as the copy went to take it (the names
// ran out), with nothing left behind.
QString CopyFileWhole(const QString& from, const QString& to, bool replace,
                      std::optional<mode_t> mode = std::nullopt, std::function<QString()> nextFreeName = {},
                      std::vector<QString> companions = {});
// Copies a database file whole (CopyFileWhole) over the target, with the owner's access only;
// stray companions of the target go first.
void CopyIntoPlace(const QString& from, const QString& to);

// Deletes one file; false on any failure, without a message.
bool TryKillFile(const QString& path);

// --- Windows of the shell ---------------------------------------------------------------------
frmButtonBar* ButtonBar();  // null until loaded
frmExplain* Explain();      // null until loaded
frmButtonBar& LoadButtonBar();
frmExplain& LoadExplain();
void UnloadExplain();

// Ends every table cursor (they stand on the main database).
void CloseTableCursors();

// --- Shell routines -------------------------------------------------------------------------
// Top and Left of 100 twips: the bar's home.
void PlaceOverButtonBar(QWidget& window);
// Hides the explanation window and shows the bar again.
void ReturnToButtonBar();
// The ordered end: unloads every window once and ends the program; a second call ends at once.
// It ends with status 0, or with ui::kErrorExitCode once a fatal error has been reported.
[[noreturn]] void ShutDown();
// Notes that a fatal error is being reported: the program's end, whichever way it comes now (the
// report's own, an end signal while its message is open), tells it by its status.
void NoteFatalError();
bool ShutDownStarted();
// The end a desktop's end signal (SIGTERM, SIGHUP, SIGINT) gives the program: the bar's exit
// without its question (the main database closed, then ShutDown). While the program is ending
// already, the end with status 1 when that end waits on the user (a message box, a modal window),
// else nothing.
void EndOnSignal();

// A tool window's progress counter: shown at 0 by the first bump, one more by each after (nothing
// for no counter); then lets pending window messages run.
void BumpPump(QLabel* lblPump);

// Output notes into the window's output box txtOut (error 438 when it has none).
void GoodNote(QWidget& window, const QString& text);
void GoodNoteA(QWidget& window, const QString& text);
void PlainNoteA(QWidget& window, const QString& text);
void BadNote(QWidget& window, const QString& text);
void BadNoteA(QWidget& window, const QString& text);

int32_t Incr(int32_t& counter);
int32_t Decr(int32_t& counter);
// Moves to the first and then the last row where there are rows; the row count.
int32_t RecordCount(dao::Recordset& rs);
// True when RecordCount is above 0; else adds 1 to errors.
bool HasRecordsOrCount(dao::Recordset& rs, int32_t& errors);
using UtilDatabases::DBIsOpen;
bool FileExistsNotBlank(const QString& path);
// The note for a master database that FileExistsNotBlank did not find: `cantFind` ("Can't find ")
// and its path, or, where its disk cannot be reached (gone away), that, followed by `outcome` (what
// the routine then did not do, e.g. " Nothing was exported.").
QString MasterNotFoundNote(const QString& master, const QString& cantFind, const QString& outcome = {});

// Twips to whole pixels of the screen, half to even.
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);

}  // namespace modTYUtilities
