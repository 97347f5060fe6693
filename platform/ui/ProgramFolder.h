#pragma once
// The program folder: where both programs keep their database files, logs and backups.
// TYPHOTOALBUM_FOLDER overrides it; else the executables' folder when writable; else the
// per-user data folder. The read-only program files (skin pictures, master database, help)
// are read from the program files folder: the override when set, else the executables' folder,
// so an installed program reads them from its installation.

#include <QString>
#include <QStringList>

namespace ui {

// The program folder, without a trailing "/". Resolved once and then kept.
QString ProgramFolder();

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
// exeFolder when exeFolderWritable; else dataHome + "/TYPhotoAlbum", which is created (empty)
// when it does not exist yet.
QString ResolveProgramFolder(const QString& overrideFolder, const QString& exeFolder, bool exeFolderWritable,
                             const QString& dataHome);

}  // namespace ui
