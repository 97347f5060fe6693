// A database file with its companions: the one place that knows which files belong together.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <utility>

#include "platform/common/WholeFile.h"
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

bool AnyDatabaseFileExists(const QString& path) {
    if (common::NameTaken(path)) return true;
    for (const QString& suffix : CompanionSuffixes())
        if (common::NameTaken(path + suffix)) return true;
    return false;
}

QString RemoveDatabaseFiles(const QString& path) {
    QString failed;
    const auto remove = [&](const QString& f) {
        if (common::NameTaken(f) && !QFile::remove(f) && failed.isEmpty()) failed = f;
    };
    remove(path);
    for (const QString& suffix : CompanionSuffixes()) remove(path + suffix);
    return failed;
}

QString MoveDatabaseFiles(const QString& from, const QString& to) {
    // A file of that name is replaced by the rename in one step, so that a kill on the way never
    // leaves neither; without a file to take its place it goes, since companions of `from` must
    // not meet it.
    if (!common::NameTaken(from)) {
        if (const QString failed = RemoveDatabaseFiles(to); !failed.isEmpty()) return failed;
    }
    for (const QString& suffix : CompanionSuffixes())
        if (common::NameTaken(to + suffix) && !QFile::remove(to + suffix)) return to + suffix;
    const auto move = [&](const QString& suffix) {
        const QString f = from + suffix;
        return !common::NameTaken(f) ||
               ::rename(QFile::encodeName(f).constData(), QFile::encodeName(to + suffix).constData()) == 0;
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

namespace {

// Removes from a folder what killed runs left of the database files made under the one writer's
// mark whose stem `wanted` accepts: the marked files that no live writer holds, and then the
// companions the engine made beside a marked name that is gone (".<stem>.~TYwrite-XXXXXX-journal").
// A companion of a marked file that is still there belongs to a live writer, which removes it
// before the file itself.
template <typename Wanted>
void RemoveLeftoverCopies(const QString& folder, Wanted wanted) {
    common::RemoveTemporaryFiles(folder, wanted);
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    std::vector<std::string> orphans;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        for (const QString& suffix : CompanionSuffixes()) {
            const QByteArray tail = suffix.toLatin1();
            if (name.size() <= size_t(tail.size()) || !name.ends_with(tail.constData())) continue;
            const std::string base(name.substr(0, name.size() - size_t(tail.size())));
            std::string_view stem;
            struct stat st {};
            if (common::IsTemporaryName(base, &stem) && wanted(stem) &&
                ::fstatat(dirFd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
                orphans.emplace_back(name);
        }
    }
    for (const std::string& name : orphans) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dirFd, name.c_str(), 0);
    }
    ::closedir(dir);
}

}  // namespace

void RemoveLeftoverCopiesOf(const QString& path) {
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray stem =
        QFile::encodeName(common::TemporaryStem(info.fileName(), common::NameMax(folder)));
    const std::string_view wanted(stem.constData(), size_t(stem.size()));
    RemoveLeftoverCopies(folder, [&](std::string_view found) { return found == wanted; });
}

void RemoveLeftoverCopiesIn(const QString& folder) {
    RemoveLeftoverCopies(folder, [](std::string_view) { return true; });
}

namespace detail {

HeldTemporary::HeldTemporary(const QString& beside) {
    RemoveLeftoverCopiesOf(beside);
    fd_ = common::MakeHeldTemporary(common::WholeFile::TemporaryName(beside), path_, err_);
    if (fd_ < 0) return;
    // As any file made for the user: what the user's umask lets every file have.
    ::fchmod(fd_, 0666 & ~common::ProcessUmask());
    // The name is new and held: a companion under it is a stale one of a killed run's file that
    // had the same six characters, and must never meet this one.
    for (const QString& suffix : CompanionSuffixes()) QFile::remove(path_ + suffix);
}

HeldTemporary::~HeldTemporary() {
    if (fd_ < 0) return;
    // The companions go before the file: while it is there and held, a clean-up leaves them. A
    // file of another program that took the marked name since is theirs, as are its companions.
    if (!path_.isEmpty() && StillNamed()) {
        for (const QString& suffix : CompanionSuffixes()) QFile::remove(path_ + suffix);
        ::unlink(QFile::encodeName(path_).constData());
    }
    ::close(fd_);
}

bool HeldTemporary::StillNamed() const {
    return fd_ >= 0 && !path_.isEmpty() &&
           common::StillNamed(fd_, AT_FDCWD, QFile::encodeName(path_).constData());
}

int HeldTemporary::GoneReason() const {
    // The file's own look-ups first: a disk that went away may still answer for the folder from
    // the kernel's cache for a while.
    if (fd_ >= 0 && !path_.isEmpty()) {
        const int own = common::NotNamedReason(fd_, AT_FDCWD, QFile::encodeName(path_).constData());
        if (common::DiskCannotBeReached(own)) return own;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(QFileInfo(path_).absolutePath()).constData(), &st) != 0)
        // The folder went, or its disk did (gone away: ENOTCONN), as the system tells.
        return errno == ENOTDIR ? ENOENT : errno;
    return S_ISDIR(st.st_mode) ? common::kRemovedWhileWritten : ENOENT;
}

int HeldTemporary::Name(const QString& to, bool replace, const std::vector<QString>& companions) {
    // As the one writer's commit: a file of ours that another program removed, or whose marked
    // name a file of theirs took since, never takes the name (a rename would give it theirs).
    if (!StillNamed()) return GoneReason();
    const QByteArray from = QFile::encodeName(path_);
    int e = 0;
    if (replace) {
        if (common::nameCalls.rename(from.constData(), QFile::encodeName(to).constData()) != 0) e = errno;
    } else {
        e = common::WholeFile::TakeName(path_, to, companions, fd_);
    }
    // Removed between the check and the rename.
    if (e == ENOENT) e = GoneReason();
    if (e == 0) path_.clear();
    return e;
}

}  // namespace detail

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
