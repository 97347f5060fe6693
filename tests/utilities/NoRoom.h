#pragma once
// Writes that find no room, run in a forked child: either no file may grow past a size (a
// file-size limit, with the signal it raises ignored, so that the write past it fails with
// EFBIG), or a folder lies on a small file system of its own that fills up (a tmpfs in a mount
// namespace of the child, which goes away with the child: nothing is left mounted). The child
// runs the work and its checks there and sends back what it found wrong, one line each.

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <functional>

#include "ToolsNeeded.h"

namespace testsupport {

enum class NoRoom { SizeLimit, FullDisk };

inline const char* NoRoomName(NoRoom how) { return how == NoRoom::SizeLimit ? "size limit" : "full disk"; }

// What a child without room reported.
struct NoRoomRun {
    bool Ran = false;    // false: the child could not take its file system (no mount rights)
    QStringList Faults;  // what its checks found wrong
};

namespace detail {

// Copies a folder's files and folders into another, as they are.
inline bool CopyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(it.filePath(), target))
            return false;
    }
    return true;
}

// The room a folder's files take on a tmpfs: whole pages, and one more for each entry.
inline qint64 TreeBytes(const QString& folder) {
    qint64 bytes = 4096;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += (it.fileInfo().size() + 4095) / 4096 * 4096 + 4096;
    }
    return bytes;
}

}  // namespace detail

// Runs work in a forked child where files find no more than `room` bytes: under a size limit no
// file may grow past `room`; on a full disk, `folder` becomes a file system of its own that holds
// what the folder held and `room` bytes more. work returns the faults its checks found.
inline NoRoomRun RunWithoutRoom(NoRoom how, const QString& folder, qint64 room,
                                const std::function<QStringList()>& work) {
    const QString staged = folder + QStringLiteral(".staged");
    int out[2];
    if (::pipe(out) != 0) return {true, {QStringLiteral("no pipe")}};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        const auto tell = [&](const QStringList& faults) {
            const QByteArray text = faults.join(QLatin1Char('\n')).toUtf8();
            for (qsizetype done = 0; done < text.size();) {
                const ssize_t n = ::write(out[1], text.constData() + done, size_t(text.size() - done));
                if (n <= 0) break;
                done += n;
            }
        };
        if (how == NoRoom::FullDisk) {
            QDir(staged).removeRecursively();
            const qint64 size = detail::TreeBytes(folder) + room;
            const QByteArray point = QFile::encodeName(folder);
            const QByteArray options = "size=" + QByteArray::number(size);
            if (!detail::CopyTree(folder, staged)) {
                tell({QStringLiteral("cannot stage ") + folder});
                ::_exit(0);
            }
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", point.constData(), "tmpfs", 0, options.constData()) != 0) {
                QDir(staged).removeRecursively();
                ::_exit(77);
            }
            const bool copied = detail::CopyTree(staged, folder);
            QDir(staged).removeRecursively();
            if (!copied) {
                tell({QStringLiteral("cannot fill the small disk at ") + folder});
                ::_exit(0);
            }
        } else {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(room), rlim_t(room)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                tell({QStringLiteral("no file-size limit")});
                ::_exit(0);
            }
        }
        QStringList faults;
        try {
            faults = work();
        } catch (const std::exception& e) {
            faults << QStringLiteral("exception: ") + QString::fromLocal8Bit(e.what());
        } catch (...) {
            faults << QStringLiteral("an exception");
        }
        tell(faults);
        ::_exit(0);
    }
    ::close(out[1]);
    QByteArray text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, n);
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    QDir(staged).removeRecursively();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return {false, {}};
    NoRoomRun run{true, {}};
    if (!text.isEmpty()) run.Faults = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.Faults << QStringLiteral("the child ended with status %1").arg(status);
    return run;
}

}  // namespace testsupport
