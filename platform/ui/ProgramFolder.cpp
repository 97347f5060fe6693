// The program folder, the program's file name and its command line.

#include "platform/ui/ProgramFolder.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace ui {

namespace {

std::optional<QString>& ResolvedFolder() {
    static std::optional<QString> folder;
    return folder;
}

std::optional<QString>& ResolvedFilesFolder() {
    static std::optional<QString> folder;
    return folder;
}

std::optional<QString>& CommandLineOverride() {
    static std::optional<QString> text;
    return text;
}

QString ExecutablePath() {
    const QString viaProc = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!viaProc.isEmpty()) return viaProc;
    if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
    return {};
}

QString WithoutTrailingSlash(const QString& path) {
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

QString DataHome() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules say.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// Creates `folder` with the owner's access only. It is made under a temporary name beside it and
// renamed into place, so two programs starting together agree on one folder.
void MakeDataFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!QDir().mkpath(info.path())) return;
    QTemporaryDir temp(info.path() + QLatin1Char('/') + info.fileName() + QStringLiteral(".seed-XXXXXX"));
    if (!temp.isValid()) return;
    if (QDir().rename(temp.path(), folder)) temp.setAutoRemove(false);
    // When the rename fails, another instance made the folder first: use theirs.
}

QString ExecutableFolder() { return QFileInfo(ExecutablePath()).path(); }

}  // namespace

bool HoldsMainDatabase(const QString& folder) {
    const QFileInfo entry(folder + QLatin1Char('/') + QLatin1String(kMainDatabaseName));
    return entry.isSymLink() || (entry.exists() && !entry.isDir());
}

bool FolderWritable(const QString& folder) {
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

QString ResolveProgramFolder(const QString& overrideFolder, const QString& exeFolder,
                             const QString& dataHome) {
    if (!overrideFolder.isEmpty()) return WithoutTrailingSlash(overrideFolder);
    // A folder that cannot be written but holds the user's album (a write-protected stick with
    // the programs on it) is not an installation: the album stays the one the programs use, and
    // nothing is made in the data folder for an empty one.
    if (FolderWritable(exeFolder) || HoldsMainDatabase(exeFolder)) return WithoutTrailingSlash(exeFolder);
    const QString folder = WithoutTrailingSlash(dataHome + QStringLiteral("/TYPhotoAlbum"));
    if (!QFileInfo::exists(folder)) MakeDataFolder(folder);
    return folder;
}

QString ProgramFolder() {
    auto& resolved = ResolvedFolder();
    if (!resolved)
        resolved =
            ResolveProgramFolder(qEnvironmentVariable("TYPHOTOALBUM_FOLDER"), ExecutableFolder(), DataHome());
    return *resolved;
}

bool ProgramFolderHoldsReadOnlyAlbum() {
    const QString folder = ProgramFolder();
    return HoldsMainDatabase(folder) && !FolderWritable(folder);
}

QString ReadOnlyAlbumText(const QString& folder) {
    return QStringLiteral("The album in the folder '") + QDir::toNativeSeparators(folder) +
           QStringLiteral("' cannot be opened because the disk it is on cannot be written.\r\n") +
           QStringLiteral("Copy the folder to a disk that can be written, and start the program from there.");
}

QString ProgramFilesFolder() {
    auto& folder = ResolvedFilesFolder();
    if (!folder) {
        const QString over = qEnvironmentVariable("TYPHOTOALBUM_FOLDER");
        folder = WithoutTrailingSlash(over.isEmpty() ? ExecutableFolder() : over);
    }
    return *folder;
}

void ResetProgramFolder() {
    ResolvedFolder().reset();
    ResolvedFilesFolder().reset();
}

QString ExeName() { return QFileInfo(ExecutablePath()).completeBaseName(); }

QStringList ProcessArguments() {
    QStringList args;
    if (QCoreApplication::instance()) {
        args = QCoreApplication::arguments();
    } else {
        QFile f(QStringLiteral("/proc/self/cmdline"));
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray all = f.readAll();
            if (all.endsWith('\0')) all.chop(1);
            for (const QByteArray& a : all.split('\0')) args << QString::fromLocal8Bit(a);
        }
    }
    if (!args.isEmpty()) args.removeFirst();
    return args;
}

QString CommandLine() {
    if (const auto& text = CommandLineOverride()) return *text;
    return ProcessArguments().join(QLatin1Char(' '));
}

void SetCommandLine(const QString& text) { CommandLineOverride() = text; }

}  // namespace ui
