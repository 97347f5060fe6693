// Path and disk helpers of the utilities: folder heads and separator counts of "/" paths, the
// re-pointing of a leading folder, the mount point of a path and the free space there.

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "src/core/Traced.h"
#include "src/utilities/modTYUtilities.h"

namespace modTYUtilities {

QString PathHead(const QString& path, int32_t n) {
    const QString p = path.trimmed();
    int32_t seen = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == QLatin1Char('/') && ++seen >= std::max<int32_t>(n, 1)) return p.left(i);
    }
    return p;
}

int32_t BackslashCount(const QString& path) { return int32_t(path.trimmed().count(QLatin1Char('/'))); }

bool ReplacePathPattern(const QString& path, const QString& oldPattern, const QString& newPattern,
                        QString& result) {
    result.clear();
    if (oldPattern.isEmpty() || newPattern == oldPattern) return false;
    if (path == oldPattern) {
        result = newPattern;
        return true;
    }
    QString rest;
    if (oldPattern == QLatin1String("/")) {
        // "/" is the topmost level: every absolute path lies below it.
        if (!path.startsWith(QLatin1Char('/'))) return false;
        rest = path;
    } else {
        if (oldPattern.size() >= path.size()) return false;
        if (!path.startsWith(oldPattern) || path[oldPattern.size()] != QLatin1Char('/')) return false;
        rest = path.mid(oldPattern.size());
    }
    result = newPattern == QLatin1String("/") ? rest : newPattern + rest;
    return true;
}

QString DriveOfPath(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) return QString();
    QString current = QFileInfo(trimmed).absoluteFilePath();
    struct stat st {};
    if (::stat(QFile::encodeName(current).constData(), &st) != 0) return QString();
    const dev_t device = st.st_dev;
    // Climbs while the parent lies on the same file system.
    while (current != QLatin1String("/")) {
        const QString parent = QFileInfo(current).absolutePath();
        struct stat up {};
        if (::stat(QFile::encodeName(parent).constData(), &up) != 0 || up.st_dev != device) break;
        current = parent;
    }
    return current;
}

int64_t GetFreeSpaceinKB(const QString& drive) {
    return Traced(QStringLiteral("modTYUtilities.GetFreeSpaceinKB"), [&]() -> int64_t {
        if (drive.trimmed().isEmpty()) return 0;
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(drive).constData(), &fs) != 0) return 0;
        // The blocks this program may write, not those kept for the system.
        const double bytes = double(fs.f_bavail) * double(fs.f_frsize);
        return int64_t(std::nearbyint(bytes / 1024.0));
    });
}

}  // namespace modTYUtilities
