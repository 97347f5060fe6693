#pragma once
// The database steps of the album program's start-up: the recovery of the database file set,
// the exclusive open with the handling of its result, and the schema upgrade. They run inside
// the start-up's traced initialisation, whose trap reports what they raise.

#include <QDateTime>
#include <QString>
#include <functional>

#include "src/database/modCommonDB.h"

namespace modMain {

// The database file set in the program folder; the master lies with the program files.
QString MainDatabasePath();    // TYPhotoAlbum.mdb
QString MasterDatabasePath();  // MasterDB/TYPhotoAlbumMaster.mdb, shipped, never written
QString LatestBackupPath();    // BackupDB/LatestTYPhotoAlbum.mdb
QString PreviousBackupPath();  // BackupDB/PreviousTYPhotoAlbum.mdb
// Whether the master lies in the program folder, where the utilities' start brings it up to the
// schema in place. An installation's master lies with its program files, apart from the program
// folder in the user's data folder: it is read-only, made at the current schema with the
// programs, and both programs only read it.
bool MasterInProgramFolder();

// Replaces a missing, damaged or empty main database before it is opened. A file counts as
// damaged only when a full open and the page check refuse it; one that is held by another
// process, cannot be written, or merely cannot be read read-only as it lies, is left alone.
// The replacement is a checked copy with a key salt of its own from the latest backup, else
// the previous one, else (for a missing or damaged file, never for an empty one) the master; a
// backup that fails its check is passed over and named in the entry. An empty main file is
// replaced only when the latest backup holds page elements: one whose latest backup is empty
// too (a new user's album) is left as it is, with no entry. A replaced main file is
// kept aside under a dated name, with its companions as found. A journal or log beside the
// main file that belongs to another file is moved aside under the dated name (by the data
// layer's judgement of journals) before anything opens the main file, whose bytes stay as they
// were. What a killed run left (RemoveLeftovers) goes first. Each action writes its entry to the
// error log. A main file that its disk cannot read (3043) is replaced as a damaged one is, and
// the user is told what was done in a message box. Raises a ProgramError when a copy fails (3026 for a full
// disk); the main file is then as it was.
void RecoverDatabase();
// Starts the read-only judgement of the main file on a worker thread (QuickProbe), for the next
// RecoverDatabase to take instead of making it itself: the start-up has it made while the splash
// window builds up.
void StartDatabaseProbe();

// The utilities' compacted copy of the main file before it is renamed over it.
QString CompactionTempPath();
// Removes what a run killed part-way leaves beside the main file and its backups: the files
// under the writer's mark that no live writer holds (a replacement, a trial copy, the rotation's
// copy of the latest backup) with their companions, and the compaction's copy (RemoveCompactedCopy).
// None of them is ever the newest data. Both programs call it at their start; nothing else goes,
// and nothing that stays stops the start.
void RemoveLeftovers();
// Removes the compaction's copy (a regular file of its fixed name) with its companions, only while
// this process holds the main file: the utilities hold it while they compact, so a copy found
// while another process holds it may be a compaction under way.
void RemoveCompactedCopy();

// The backup rotation at an orderly exit, the shut-down's BackupDatabase step: after a run on
// the main database (not one named on the command line), an export of the closed main file is
// made whole under the writer's mark (one read of the main file's pages, no separate checks);
// only then does the latest become the previous (replacing it) and the export the latest. A run
// killed in the copy leaves every backup as it was; one killed later leaves the former latest as
// the previous: a whole backup is never lost before a newer one is there.
// Raises a ProgramError when a step fails (3026 when the disk is full), after writing why to the
// error log and telling the user in a message box.
void RotateBackups();

// Handles the result of the open: success returns; the database held by another program shows
// the explanation and ends the process at once (nothing logged, no shut-down); any other error
// is reported with the source "modMain.Initialize".
void HandleOpenResult(const modCommonDB::OpenResult& result);

// The whole database step of the start-up: recovery, open, result, schema upgrade; reports
// "Failed to open database." when the database is still not open after it.
void InitializeDatabase();

}  // namespace modMain
