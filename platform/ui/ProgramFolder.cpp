// The program folder, the program's file name and its command line.

#include "platform/ui/ProgramFolder.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <cerrno>
#include <optional>
#include <vector>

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

// The executable's path, asked once: the disk it lies on may go away while the program runs, and
// the error report still names the program then.
QString ExecutablePath() {
    static QString known;
    if (!known.isEmpty()) return known;
    QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (path.isEmpty() && QCoreApplication::instance()) path = QCoreApplication::applicationFilePath();
    known = path;
    return path;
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

namespace {

enum class WriteRefused { No, ReadOnlyDisk, NoPermission, Immutable };

// Whether this process may write to the path (a folder, or a file through its links), and if not,
// why: the disk (a read-only file system or mount; a read-only disk refuses root too), a file or
// folder marked so that it cannot be changed (the immutable mark: the kernel answers EPERM to
// everyone, root included), or the permissions. Where the kernel checks the permissions first, the
// disk is asked on its own.
WriteRefused WhyNotWritable(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::access(name.constData(), W_OK) == 0) return WriteRefused::No;
    const int err = errno;
    struct statvfs disk {};
    if (err == EROFS || (::statvfs(name.constData(), &disk) == 0 && (disk.f_flag & ST_RDONLY) != 0))
        return WriteRefused::ReadOnlyDisk;
    if (err == EPERM) return WriteRefused::Immutable;
    if (err == EACCES) return WriteRefused::NoPermission;
    // Any other answer (a disk that does not answer) is a disk that cannot be written.
    return WriteRefused::ReadOnlyDisk;
}

// Whether the file belongs to another user than the one this process runs as.
bool OfAnotherUser(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid != ::geteuid();
}

// Why a companion of the album (its journal, its log, the log's index) that lies beside its file
// cannot be written, in the refusal's words; empty when each can be written or is not there. The
// engine must write each one it finds as it checks the album: one left by a run of another user
// (the superuser's, killed) stops every open of the album.
QString CompanionRefusal(const QString& inFolder, const QString& file, const std::vector<QString>& suffixes) {
    for (const QString& suffix : suffixes) {
        const QString companion = file + suffix;
        const QFileInfo entry(companion);
        if (!entry.exists() || entry.isDir()) continue;
        const QString named = QStringLiteral("the file '") + QDir::toNativeSeparators(companion) +
                              QStringLiteral("' beside it ");
        switch (WhyNotWritable(companion)) {
            case WriteRefused::ReadOnlyDisk:
                return inFolder + named + QStringLiteral("is on a disk that cannot be written.\r\n") +
                       QStringLiteral(
                           "Copy the album with that file to a disk that can be written, put the copies in "
                           "the "
                           "folder in their places, and start the program again.");
            case WriteRefused::Immutable:
                return inFolder + named + QStringLiteral("is marked so that it cannot be changed.\r\n") +
                       QStringLiteral(
                           "Ask the administrator of the computer to take that mark off the file, and start "
                           "the "
                           "program again.");
            case WriteRefused::NoPermission:
                if (OfAnotherUser(companion))
                    return inFolder + named + QStringLiteral("belongs to another user.\r\n") +
                           QStringLiteral(
                               "Ask the administrator of the computer to give that file to you, and start "
                               "the "
                               "program again. Do not remove it: it may hold a part of the album.");
                return inFolder + named + QStringLiteral("may not be written by you.\r\n") +
                       QStringLiteral(
                           "Ask for the permission to write to that file, and start the program again. Do "
                           "not "
                           "remove it: it may hold a part of the album.");
            case WriteRefused::No:
                break;
        }
    }
    return {};
}

}  // namespace

QString AlbumRefusalText(const QString& folder, const std::vector<QString>& companionSuffixes) {
    if (!HoldsMainDatabase(folder)) return {};
    const QString album = folder + QLatin1Char('/') + QLatin1String(kMainDatabaseName);
    const QString inFolder = QStringLiteral("The album in the folder '") + QDir::toNativeSeparators(folder) +
                             QStringLiteral("' cannot be opened because ");
    switch (WhyNotWritable(folder)) {
        case WriteRefused::ReadOnlyDisk:
            return inFolder + QStringLiteral("the disk it is on cannot be written.\r\n") +
                   QStringLiteral(
                       "Copy the folder to a disk that can be written, and start the program from there.");
        case WriteRefused::NoPermission:
            return inFolder + QStringLiteral("you may not write in that folder.\r\n") +
                   QStringLiteral(
                       "Copy the folder to a place where you may write, or ask for the permission to write "
                       "in it, and start the program from there.");
        case WriteRefused::Immutable:
            return inFolder +
                   QStringLiteral("that folder is marked so that nothing in it can be changed.\r\n") +
                   QStringLiteral(
                       "Copy the folder to a place where you may write, or ask the administrator of the "
                       "computer "
                       "to take that mark off the folder, and start the program from there.");
        case WriteRefused::No:
            break;
    }
    const QFileInfo entry(album);
    // A link names the file the album is: the one the user is told about.
    const QString file = QDir::toNativeSeparators(entry.isSymLink() ? entry.symLinkTarget() : album);
    if (entry.isSymLink() && !entry.exists())
        return inFolder + QStringLiteral("its file cannot be found where the link '") +
               QLatin1String(kMainDatabaseName) + QStringLiteral("' leads: '") + file +
               QStringLiteral("'.\r\nConnect the disk that holds the album, or put the album back there, ") +
               QStringLiteral("and start the program again.");
    switch (WhyNotWritable(album)) {
        case WriteRefused::ReadOnlyDisk:
            return inFolder + QStringLiteral("the disk its file '") + file +
                   QStringLiteral("' is on cannot be written.\r\n") +
                   QStringLiteral(
                       "Copy the album to a disk that can be written, put the copy in the folder in its "
                       "place, and start the program again.");
        case WriteRefused::NoPermission:
            return inFolder + QStringLiteral("you may not write to its file '") + file +
                   QStringLiteral("'.\r\n") +
                   QStringLiteral(
                       "Ask for the permission to write to that file, or put a copy you may write to in its "
                       "place, and start the program again.");
        case WriteRefused::Immutable:
            return inFolder + QStringLiteral("its file '") + file +
                   QStringLiteral("' is marked so that it cannot be changed.\r\n") +
                   QStringLiteral(
                       "Ask the administrator of the computer to take that mark off the file, or put a copy "
                       "you "
                       "may write to in its place, and start the program again.");
        case WriteRefused::No:
            break;
    }
    // The engine keeps the companions beside the file the album is, its links followed.
    return CompanionRefusal(inFolder, entry.isSymLink() ? entry.canonicalFilePath() : album,
                            companionSuffixes);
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
