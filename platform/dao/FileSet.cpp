// A database file with its companions: the one place that knows which files belong together.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <utility>

#include "platform/dao/AsideClock.h"
#include "platform/dao/DaoInternal.h"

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

namespace {

std::mutex gAsideMutex;

// The clock the kept-aside names take; null: the system's.
const common::Clock* gAsideClock = nullptr;

const common::Clock* ExchangeAsideClock(const common::Clock* clock) {
    std::lock_guard<std::mutex> lock(gAsideMutex);
    return std::exchange(gAsideClock, clock);
}

std::function<void(const QString&, const QString&)>& AsideNotice() {
    static std::function<void(const QString&, const QString&)> notice;
    return notice;
}

}  // namespace

QString KeptAsidePath(const QString& path, const QDateTime& when) {
    const QString base = path + QLatin1Char('.') + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = base + QStringLiteral(".bad");
    for (int n = 2; AnyDatabaseFileExists(candidate); ++n)
        candidate = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bad");
    return candidate;
}

QString KeptAsidePath(const QString& path) {
    QDateTime now;
    {
        std::lock_guard<std::mutex> lock(gAsideMutex);
        now = gAsideClock ? gAsideClock->Now() : common::SystemClock().Now();
    }
    return KeptAsidePath(path, now);
}

ScopedAsideClock::ScopedAsideClock(const common::Clock& clock) : m_previous(ExchangeAsideClock(&clock)) {}
ScopedAsideClock::~ScopedAsideClock() { ExchangeAsideClock(m_previous); }

void SetJournalAsideNotice(std::function<void(const QString&, const QString&)> notice) {
    std::lock_guard<std::mutex> lock(gAsideMutex);
    AsideNotice() = std::move(notice);
}

QString TrialPath(const QString& path) { return path + QStringLiteral(".trial"); }

QString CopyTempPath(const QString& dst) {
    const QFileInfo target(dst);
    return target.absoluteDir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".copy"));
}

namespace detail {

void TellJournalAside(const QString& journal, const QString& keptAs) {
    std::function<void(const QString&, const QString&)> notice;
    {
        std::lock_guard<std::mutex> lock(gAsideMutex);
        notice = AsideNotice();
    }
    if (notice) notice(journal, keptAs);
}

}  // namespace detail

}  // namespace dao
