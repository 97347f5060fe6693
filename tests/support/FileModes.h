#pragma once
// The permissions of files the programs write, as a user sees them: a file's mode bits, and the
// process's umask set for a scope.

#include <sys/stat.h>

#include <QFile>
#include <QString>
#include <string>

namespace testsupport {

// The permission bits of the file at `path` (links followed); mode_t(-1) when it cannot be read.
inline mode_t ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// The process's umask set for the life of the object.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

// The modes and umasks a replaced file is tried with: a private file, one the group reads, one
// the group writes; the usual umask and a stricter one.
inline constexpr mode_t kReplacedModes[] = {0600, 0640, 0664};
inline constexpr mode_t kUmasks[] = {022, 027};

// "umask 022, mode 0600": a case of the two, for a trace.
inline std::string ModeCase(mode_t mask, mode_t mode) {
    return QStringLiteral("umask %1, mode %2")
        .arg(mask, 3, 8, QLatin1Char('0'))
        .arg(mode, 4, 8, QLatin1Char('0'))
        .toStdString();
}

}  // namespace testsupport
