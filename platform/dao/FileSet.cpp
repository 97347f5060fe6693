// A database file with its companions: the one place that knows which files belong together.

#include <QFile>
#include <QFileInfo>

#include "platform/dao/Dao.h"

namespace dao {

const std::vector<QString>& CompanionSuffixes() {
    static const std::vector<QString> suffixes{QStringLiteral("-wal"), QStringLiteral("-shm"),
                                               QStringLiteral("-journal")};
    return suffixes;
}

const std::vector<QString>& JournalSuffixes() {
    static const std::vector<QString> suffixes{QStringLiteral("-wal"), QStringLiteral("-journal")};
    return suffixes;
}

namespace {

bool Exists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

bool AnyDatabaseFileExists(const QString& path) {
    if (Exists(path)) return true;
    for (const QString& suffix : CompanionSuffixes())
        if (Exists(path + suffix)) return true;
    return false;
}

QString RemoveDatabaseFiles(const QString& path) {
    QString failed;
    const auto remove = [&](const QString& f) {
        if (Exists(f) && !QFile::remove(f) && failed.isEmpty()) failed = f;
    };
    remove(path);
    for (const QString& suffix : CompanionSuffixes()) remove(path + suffix);
    return failed;
}

QString MoveDatabaseFiles(const QString& from, const QString& to) {
    if (const QString failed = RemoveDatabaseFiles(to); !failed.isEmpty()) return failed;
    const auto move = [&](const QString& suffix) {
        const QString f = from + suffix;
        return !Exists(f) || QFile::rename(f, to + suffix);
    };
    if (!move(QString())) return from;
    for (const QString& suffix : CompanionSuffixes())
        if (!move(suffix)) return from + suffix;
    return {};
}

}  // namespace dao
