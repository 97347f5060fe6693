#pragma once
// The program folder: where both programs keep their database files, logs and pictures.
// TYPHOTOALBUM_FOLDER overrides it; else the executables' folder when writable; else the
// per-user data folder, seeded from the installed files.

#include <QString>
#include <QStringList>

namespace ui {

// The program folder, without a trailing "/". Resolved once and then kept.
QString ProgramFolder();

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
// exeFolder when exeFolderWritable; else dataHome + "/TYPhotoAlbum", which is created and filled
// with a copy of exeFolder's files (programs left out) when it does not exist yet.
QString ResolveProgramFolder(const QString& overrideFolder, const QString& exeFolder, bool exeFolderWritable,
                             const QString& dataHome);

}  // namespace ui
