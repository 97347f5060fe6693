#include "src/utilities/modFindTY.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"

namespace modFindTY {

namespace {

QString& MountsPath() {
    static QString path = QStringLiteral("/proc/self/mounts");
    return path;
}

// The disk types searched; a tmpfs only where it holds the program folder.
const std::set<QString>& LocalTypes() {
    static const std::set<QString> types = {
        QStringLiteral("ext2"),  QStringLiteral("ext3"), QStringLiteral("ext4"),  QStringLiteral("xfs"),
        QStringLiteral("btrfs"), QStringLiteral("vfat"), QStringLiteral("exfat"), QStringLiteral("ntfs"),
        QStringLiteral("ntfs3"), QStringLiteral("f2fs"),
    };
    return types;
}

// The mount list writes blanks, tabs, line ends and backslashes of a path as octal escapes.
QString Unescape(const QString& field) {
    QByteArray in = field.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 3 < in.size()) {
            const QByteArray digits = in.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && code < 256) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QFile::decodeName(out);
}

// True when the path is the folder or lies below it.
bool AtOrBelow(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

struct Mount {
    QString Point;
    QString Type;
};

std::vector<Mount> ParseMounts(const QString& text) {
    std::vector<Mount> mounts;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 3) continue;
        QString point = Unescape(fields[1]);
        if (!point.startsWith(QLatin1Char('/'))) continue;
        while (point.size() > 1 && point.endsWith(QLatin1Char('/'))) point.chop(1);
        // A later mount on the same point hides the earlier one: the last type counts, the first
        // place in the list stays.
        auto same =
            std::find_if(mounts.begin(), mounts.end(), [&](const Mount& m) { return m.Point == point; });
        if (same != mounts.end())
            same->Type = fields[2];
        else
            mounts.push_back({point, fields[2]});
    }
    return mounts;
}

// The search state of one walk: the device of the disk and every other mount point, which the
// walk must not enter.
struct Walk {
    DiagnosticsOutput& Out;
    QByteArray Pattern;
    dev_t Device = 0;
    std::set<std::string> OtherMounts;
};

struct Entry {
    std::string Name;
    bool Regular = false;
};

QString Decode(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

QDateTime FromTimestamp(int64_t seconds) { return QDateTime::fromSecsSinceEpoch(seconds); }

// "name, size bytes, modified …, created …" of one file, read without following a link. The
// creation time is the file's birth time where the file system keeps one, else its last status
// change.
QString FileLine(int dirFd, const Entry& e) {
    struct statx sx {};
    int64_t size = 0;
    QDateTime modified, created;
    if (::statx(dirFd, e.Name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        size = int64_t(sx.stx_size);
        modified = FromTimestamp(sx.stx_mtime.tv_sec);
        created = FromTimestamp((sx.stx_mask & STATX_BTIME) ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec);
    }
    return QStringLiteral("\t") + Decode(e.Name) + QStringLiteral(", ") + QString::number(size) +
           QStringLiteral(" bytes, modified ") + FileDateText(modified) + QStringLiteral(", created ") +
           FileDateText(created);
}

bool MatchBytes(const QByteArray& pattern, const char* name) {
    // FNM_PERIOD: a hidden file (a leading ".") never matches.
    return ::fnmatch(pattern.constData(), name, FNM_PERIOD) == 0;
}

QByteArray FilePattern(const QString& pattern) {
    QString p = pattern;
    // "*.*" at the end asks for any name at all, with or without an extension.
    if (p.endsWith(QLatin1String("*.*"))) p.chop(2);
    return QFile::encodeName(p);
}

void WalkFolder(Walk& w, std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    const QString shown = Decode(path);
    ShowDiagnosticNote(w.Out, shown);

    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;  // cannot be read: skipped
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    std::vector<Entry> files;
    std::vector<std::string> folders;
    while (dirent* d = ::readdir(dir)) {
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        unsigned char type = d->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
        }
        if (type == DT_DIR)
            folders.emplace_back(name);
        else
            files.push_back({name, type == DT_REG});
    }
    // Names in byte order, so a run reads the same on every machine.
    std::sort(files.begin(), files.end(), [](const Entry& a, const Entry& b) { return a.Name < b.Name; });
    const Entry* first = nullptr;
    for (const Entry& e : files)
        if (e.Regular && MatchBytes(w.Pattern, e.Name.c_str())) {
            first = &e;
            break;
        }
    if (first) {
        if (qsizetype(files.size()) > kFolderListLimit) {
            AddDiagnosticLine(w.Out, QStringLiteral("\n") + shown + QStringLiteral(" contains ") +
                                         QString::number(files.size()) +
                                         QStringLiteral(" files, including ") + Decode(first->Name));
        } else {
            AddDiagnosticLine(w.Out, QStringLiteral("\n") + shown + QStringLiteral(" contains "));
            for (const Entry& e : files) AddDiagnosticLine(w.Out, FileLine(fd, e));
        }
    }
    // Subfolders on this disk only: another device, or a folder that is itself a mount point,
    // belongs to another disk.
    std::sort(folders.begin(), folders.end());
    std::vector<std::string> walkInto;
    walkInto.reserve(folders.size());
    for (const std::string& name : folders) {
        struct stat st {};
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (st.st_dev != w.Device) continue;
        std::string sub = path + name;
        if (!w.OtherMounts.empty() && w.OtherMounts.count(sub)) continue;
        walkInto.push_back(std::move(sub));
    }
    ::closedir(dir);
    for (std::string& sub : walkInto) WalkFolder(w, std::move(sub));
}

}  // namespace

QString MountsFile() { return MountsPath(); }
void SetMountsFile(const QString& path) {
    MountsPath() = path.isEmpty() ? QStringLiteral("/proc/self/mounts") : path;
}

QStringList FixedDisks(const QString& mountsText, const QString& programFolder) {
    const std::vector<Mount> mounts = ParseMounts(mountsText);
    // The file system of the program folder: the deepest mount point above it.
    QString home;
    for (const Mount& m : mounts)
        if (AtOrBelow(programFolder, m.Point) && m.Point.size() > home.size()) home = m.Point;
    QStringList disks;
    for (const Mount& m : mounts) {
        const bool wanted = m.Point == home || LocalTypes().count(m.Type) ||
                            (m.Type == QLatin1String("tmpfs") && AtOrBelow(programFolder, m.Point));
        if (!wanted || !QFileInfo(m.Point).isDir()) continue;
        disks << m.Point;
    }
    return disks;
}

void SearchDrives(DiagnosticsOutput& out, const QString& pattern) {
    Traced(QStringLiteral("modFindTY.SearchDrives"), [&] {
        QFile list(MountsFile());
        if (!list.open(QIODevice::ReadOnly))
            throw ProgramError(ErrNo::FileAccess, QStringLiteral("Path/File access error"), MountsFile());
        const QString text = QString::fromUtf8(list.readAll());
        for (const QString& disk : FixedDisks(text, ui::ProgramFolder())) SearchOneDrive(out, disk, pattern);
    });
}

void SearchOneDrive(DiagnosticsOutput& out, const QString& mountPoint, const QString& pattern) {
    AddDiagnosticLine(out, QString());
    AddDiagnosticLine(out, QStringLiteral("Searching fixed disk ") + mountPoint +
                               QStringLiteral(" for Tessaly's Ravar Ovido."));
    AddDiagnosticLine(out, QString());
    Walk w{out, FilePattern(pattern), 0, {}};
    struct stat st {};
    const QByteArray root = QFile::encodeName(mountPoint);
    // A disk whose mount point cannot be examined is skipped like any folder that cannot be read.
    if (::lstat(root.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    w.Device = st.st_dev;
    QFile list(MountsFile());
    if (list.open(QIODevice::ReadOnly))
        for (const Mount& m : ParseMounts(QString::fromUtf8(list.readAll())))
            if (m.Point != mountPoint && AtOrBelow(m.Point, mountPoint))
                w.OtherMounts.insert(QFile::encodeName(m.Point).toStdString());
    WalkFolder(w, root.toStdString());
}

void SearchFolder(DiagnosticsOutput& out, const QString& folder, const QString& pattern) {
    Walk w{out, FilePattern(pattern), 0, {}};
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    if (::lstat(path.constData(), &st) != 0) return;
    w.Device = st.st_dev;
    WalkFolder(w, path.toStdString());
}

void AddDiagnosticLine(DiagnosticsOutput& out, const QString& line) {
    QString& results = out.Results();
    if (results.size() < kResultsLimit) {
        results += QLatin1Char('\n');
        results += line;
        if (results.size() > kResultsLimit) results.truncate(kResultsLimit);
    }
    out.Note(line);
    out.Repaint();
}

void ShowDiagnosticNote(DiagnosticsOutput& out, const QString& text) {
    out.Note(text);
    out.Repaint();
}

bool NameMatches(const QString& pattern, const QString& name) {
    return MatchBytes(FilePattern(pattern), QFile::encodeName(name).constData());
}

QString FileDateText(const QDateTime& when) {
    return QLocale::c().toString(when, QStringLiteral("d-MMM-yy HH:mm:ss"));
}

}  // namespace modFindTY
