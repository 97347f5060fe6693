#pragma once
// The engine of the utilities program: what its tool windows call to copy albums and pages
// between album databases, to read and set the start album and the deleted mark on any open
// album database, to name dated output files, to compact the main database, and to take paths
// apart. Every routine here works on the database objects it is given; only the compacting
// works on the program-wide main database (UtilDatabases.h).
//
// Every user action that writes several rows runs in one transaction of the database it writes:
// on any error the transaction is rolled back before the error goes on to the error reporter, so
// a copy leaves the destination with the whole album or none of it.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/common/Clock.h"
#include "platform/common/WholeFile.h"
#include "platform/dao/Dao.h"
#include "src/core/Seat.h"

namespace modTYUtilities {

// What the engine needs of the tool window that started it: the progress counter and the five
// notes of its output box. The shell's tool windows implement it; the engine only calls it.
class ToolWindow {
public:
    virtual ~ToolWindow() = default;
    // Raises the window's progress counter by one and lets pending window messages run.
    virtual void BumpIt() = 0;
    // Replace the output text in black (GoodNote; an empty text hides the box) or red with a beep
    // (BadNote); append a line in black, in the box's colour, or in red with a beep.
    virtual void GoodNote(const QString& text) = 0;
    virtual void GoodNoteA(const QString& text) = 0;
    virtual void PlainNoteA(const QString& text) = 0;
    virtual void BadNote(const QString& text) = 0;
    virtual void BadNoteA(const QString& text) = 0;
};

// --- Clock ------------------------------------------------------------------------------------
// The clock the engine reads: the system's local time unless a test installs another.
core::Seat<common::Clock>& ClockSeat();
// The present date and time as the engine reads it (dated names, placeholder rows).
QDateTime Now();

// --- Dated output names -------------------------------------------------------------------------
// "TYPA_" kind "_" yyyy "_" mm "_" Mmm "_" dd "_": the name without its serial and extension.
QString MakeDBName(const QString& kind, const QDateTime& date);
// text "_" yyyy "_" mm "_" Mmm "_" dd "_": the same dated tail after any word.
QString MakeDate(const QString& text, const QDateTime& date);
// The free database file names of the kind for today in the folder, in turn, as paths
// ("…_0001.mdb" up to "…_9999.mdb"): a serial is taken by any entry under its name (a file, a
// folder, a link, dangling or not) or beside it as a journal or log of that name. A name another
// program takes before the file takes it moves the file to the next.
common::FreeNames DBNames(const QString& folder, const QString& kind);
// The same for folder names (no extension): a serial is taken by any entry under its name.
common::FreeNames DirNames(const QString& folder, const QString& kind);
// The first of DBNames, without the folder; empty when every serial is taken.
QString NextDBName(const QString& folder, const QString& kind);
// The first of DirNames, without the folder; empty when every serial is taken.
QString NextDirName(const QString& folder, const QString& kind);
// True when the path names an existing folder (a listing of it yields at least "."); a trailing
// "/" makes no difference. Never fails.
bool FolderHasFiles(const QString& path);

// --- Path and disk helpers (Linux paths, "/" separated) ---------------------------------------
// Everything before the n-th "/" of the trimmed path (n of 1 or less: the first); the whole
// trimmed path when it has fewer; empty for a blank path.
QString PathHead(const QString& path, int32_t n);
// Number of "/" in the trimmed path.
int32_t BackslashCount(const QString& path);
// Replaces a leading folder pattern on whole folder parts, comparing with case (Linux file
// names are case-sensitive) and keeping the case of the texts given. False, with an empty
// result, when the new pattern equals the old or the path does not begin with the old pattern
// followed by "/" (or equal it). The old pattern "/" stands for the topmost level and takes
// every absolute path; a new pattern "/" puts the rest of the path at the top. An empty old
// pattern matches nothing.
bool ReplacePathPattern(const QString& path, const QString& oldPattern, const QString& newPattern,
                        QString& result);
// The mount point of the file system that holds the path (the drive of a path); empty when the
// path cannot be examined.
QString DriveOfPath(const QString& path);
// Free space in KB that this program may write on the file system holding the path (a mount
// point from DriveOfPath, or any path on it), rounded half to even; 0 for an empty path or one
// that cannot be examined.
int64_t GetFreeSpaceinKB(const QString& drive);

// --- Start album and deleted flag (any open album database) -----------------------------------
// LastAlbumID of the settings row (the last row when there are several); -1 without a row.
int32_t GetLastAlbumID(dao::Database& database);
// Writes the album ID into LastAlbumID of every settings row, in one transaction. True.
bool ChangeLastAlbumID(dao::Database& database, int32_t albumID);
// Writes the deleted mark of the album with that ID (none: nothing changes). True.
bool ChangeIsDeleted(dao::Database& database, int32_t albumID, bool deleted);

// --- Record copying -----------------------------------------------------------------------------
// A field and the value it is given. Values are typed (int, bool, QString); the field's own type
// decides how the value is stored.
struct FieldPair {
    QString Name;
    dao::Value Value;
};
using FieldPairs = std::vector<FieldPair>;

// The ID of the destination's tblSourceImage row that stands for the source database's source
// image sourceImageID: the row with the same (Path, FileName) when there is one, else a new row.
// A missing source row gives the placeholder "Record Repair" row of the day. A non-empty path
// replaces the picture's folder; an empty folder is stored and looked up as one blank.
int32_t ImageSourceCopyRobot(dao::Database& source, dao::Database& destination, int32_t sourceImageID,
                             const QString& path);

// --- Album copy engine --------------------------------------------------------------------------
// The counter of source rows looked for and not found (and elements of unknown type).
using ErrorCounter = int32_t;

// Copies the album with its pages, elements and their content rows from source into destination
// (which may be the same database) under a free name: prefix + trimmed name, else
// "X-000001-" + that, … (each cut to 128 characters). resetStartPage sets DefPageNumber to 1.
// newAlbumID: -1 first, then the new album's ID; 0 when nothing was written (no such album, or
// no free name, which the window is told). Returns the new name, empty when nothing was written.
// One transaction: on any error nothing of the album stays in the destination.
QString TYCopyAlbum(ToolWindow& window, int32_t albumID, dao::Database& source, dao::Database& destination,
                    int32_t& newAlbumID, const QString& picturePath, const QString& namePrefix,
                    bool resetStartPage);
// The album row alone under a free name; returns its ID and sets newName. 0 when the source has
// no such album (newName unchanged); -1 when every candidate name is taken (nothing written).
int32_t TYCopyAlbumRecord(int32_t albumID, dao::Database& source, dao::Database& destination,
                          QString& newName, const QString& namePrefix, bool resetStartPage);
// Copies the pages with ordinals firstPage..lastPage of the source album (firstPage 0 or less:
// every page) onto the destination album, in ordinal order, as ordinals ordinalBase + 1, + 2, …;
// returns the number copied. Within one database onto another album, a page showing its album's
// background takes the source album's colour as its own. One transaction.
int32_t TYCopyPages(ToolWindow& window, int32_t sourceAlbumID, int32_t destinationAlbumID,
                    dao::Database& source, dao::Database& destination, int32_t firstPage, int32_t lastPage,
                    int32_t ordinalBase, ErrorCounter& errors, const QString& picturePath);
// Copies the elements of one page, in z-order, with their clips, frames, captions, caption
// formats and source-image references onto the destination page; returns the number handled.
// A missing content row is recreated (and counted). One transaction.
int32_t TYCopyPEs(int32_t sourcePageID, int32_t destinationPageID, dao::Database& source,
                  dao::Database& destination, ErrorCounter& errors, const QString& picturePath);
// The album's default background colour; 3021 when there is no such album.
void GetAlbumColor(dao::Database& database, int32_t albumID, int32_t& red, int32_t& green, int32_t& blue);

// --- Compacting the main database --------------------------------------------------------------
// Compacts the program's main database (UtilDatabases::MainDatabase) after two confirmations,
// with an optional dated copy of the uncompacted file in SavedDB, writing every step as a note
// in the window. The compacted file is made under a temporary name, checked, and renamed over
// the main file; on any failure the main file stays. The main database is open again on every
// way out of the routine that closed it.
void MyCompactDatabase(ToolWindow& window);
// The free space test of the compacting and the CD bundles: GetFreeSpaceinKB unless a test
// installs another gauge.
class FreeSpaceGauge {
public:
    virtual ~FreeSpaceGauge() = default;
    virtual int64_t FreeKB(const QString& drive) = 0;
};
core::Seat<FreeSpaceGauge>& FreeSpaceSeat();
// The free space in KB those tests compare with: the installed gauge's.
int64_t TestedFreeSpaceinKB(const QString& drive);

}  // namespace modTYUtilities
