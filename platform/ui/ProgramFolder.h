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

namespace ui {

// The file name of the main database, the user's album, in the program folder.
inline constexpr char kMainDatabaseName[] = "TYPhotoAlbum.mdb";

// The program folder, without a trailing "/". Resolved once and then kept.
QString ProgramFolder();

// True when the program folder holds the main database but cannot be written (a write-protected
// stick or a read-only share with the programs and the user's album): the album there cannot be
// opened, and no other album may take its place.
bool ProgramFolderHoldsReadOnlyAlbum();

// The message of a start refused for that reason, naming the folder.
QString ReadOnlyAlbumText(const QString& folder);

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
