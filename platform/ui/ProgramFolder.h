#pragma once
// The program folder: where both programs keep their database files, logs and backups.
// TYPHOTOALBUM_FOLDER overrides it; else the executables' folder when writable, or when it holds
// the main database (the user's album on a write-protected stick: the programs refuse to start
// there, they never put an empty album in its place); else the per-user data folder. The
// read-only program files (skin pictures, master database, help) are read from the program files
// folder: the override when set, else the executables' folder, so an installed program reads them
// from its installation.

#include <QString>
#include <QStringList>
#include <vector>

namespace ui {

// The file name of the main database, the user's album, in the program folder.
inline constexpr char kMainDatabaseName[] = "TYPhotoAlbum.mdb";

// The program folder, without a trailing "/". Resolved once and then kept.
QString ProgramFolder();

// Why the album in the folder cannot be opened there, in the words of the start's refusal; empty
// when nothing stands in its way (or the folder holds no album: a new one is made). The album and
// the folder must both take writes: the database writes its journals and the lock file and the
// error log are made beside it. The refusal names what cannot be written and why:
// - the folder, on a disk that cannot be written (a write-protected stick or a read-only share with
//   the programs and the user's album), one this user may not write in, or one marked so that
//   nothing in it can be changed (the immutable mark);
// - the album file (a folder that can be written may hold a 0444 file, or a link to a file on a
//   read-only disk): the file it is, through its link, on a disk that cannot be written, one this
//   user may not write to, or one marked so that it cannot be changed;
// - a link of the album's name whose file is gone (a disk no longer mounted), naming where it
//   leads;
// - a companion the database engine keeps beside the album's file (companionSuffixes, as the data
//   layer names them: the journal, the log and its index), which the engine must write as it
//   checks the album: one that belongs to another user (left by a killed run of the superuser), one
//   this user may not write, one marked so that it cannot be changed, or one on a disk that cannot
//   be written.
// No other album may take the user's album's place: the programs end instead.
QString AlbumRefusalText(const QString& folder, const std::vector<QString>& companionSuffixes);

// The folder of the read-only program files, without a trailing "/": TYPHOTOALBUM_FOLDER when
// set, else the executables' folder. Resolved once and then kept.
QString ProgramFilesFolder();

// The running program's file name without extension (App.EXEName).
QString ExeName();

// The arguments the running program was started with, without the program name: Qt's when an
// application object exists, else the process's own command line.
QStringList ProcessArguments();

// The command line after the program name, joined by blanks (Command$).
QString CommandLine();
void SetCommandLine(const QString& text);

// Forgets the resolved folder, so the next call resolves it again (tests).
void ResetProgramFolder();

// The rule behind ProgramFolder() with its inputs given: overrideFolder when not empty; else
// exeFolder when it can be written or holds the main database; else dataHome + "/TYPhotoAlbum",
// which is created (empty) when it does not exist yet.
QString ResolveProgramFolder(const QString& overrideFolder, const QString& exeFolder,
                             const QString& dataHome);

// Whether the folder holds the main database: a file of its name, or a link of its name, even one
// whose file is gone (it still names the user's album); a folder of that name is none.
bool HoldsMainDatabase(const QString& folder);
// Whether this process can write into the folder (a read-only disk refuses root too).
bool FolderWritable(const QString& folder);

}  // namespace ui
