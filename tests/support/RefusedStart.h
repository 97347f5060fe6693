#pragma once
// Starts that the programs refuse, made for a test:
// - an album in a program folder that cannot be opened there (UnwritableAlbum): the folder on a
//   read-only disk or one the user may not write in, the album file (itself or through a link) on
//   a read-only disk or one the user may not write to, or marked so that it cannot be changed (the
//   immutable mark), a link of the album's name whose file is gone, a journal or a log beside the
//   album that another user's killed run left; each with the words its refusal says, each started
//   by a user without root (the kernel tells root a read-only disk where it tells others a missing
//   permission);
// - a refused start ended while its box is up (EndedWhileBoxIsUp, EndedBySignalWhileBoxIsUp): a
//   forked child catches the end signals as the programs do, and its box, instead of waiting on
//   the user, is met by end signals, or by the loss of the display;
// - the program folder pointed at another folder for the length of a scope (ProgramFolderAt).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ForkedChild.h"
#include "NoRoom.h"
#include "ShortFolder.h"
#include "ToolsNeeded.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"

namespace testsupport {

// Points the program folder at another folder for the length of a scope.
class ProgramFolderAt {
public:
    explicit ProgramFolderAt(const QString& folder) {
        qputenv("TYPHOTOALBUM_FOLDER", QFile::encodeName(folder));
        ui::ResetProgramFolder();
    }
    ~ProgramFolderAt() {
        qputenv("TYPHOTOALBUM_FOLDER", saved_);
        ui::ResetProgramFolder();
    }
    ProgramFolderAt(const ProgramFolderAt&) = delete;
    ProgramFolderAt& operator=(const ProgramFolderAt&) = delete;

private:
    QByteArray saved_ = qgetenv("TYPHOTOALBUM_FOLDER");
};

// Why an album in a program folder cannot be opened there.
enum class Unwritable {
    FolderOnReadOnlyDisk,      // a read-only bind mount of the folder (a write-protected stick)
    FolderWithoutPermission,   // a folder of mode r-x, tried where file modes hold
    LinkToReadOnlyDisk,        // the album a link to a file on a read-only bind mount elsewhere
    FileWithoutPermission,     // the album a file of mode 0444, tried where file modes hold
    DanglingLink,              // the album a link to a file on a disk that is gone
    ImmutableFile,             // the album a file marked immutable (chattr +i), which nobody may change
    ImmutableFolder,           // the folder marked immutable: nothing in it may be changed
    JournalOfAnotherUser,      // a rollback journal beside the album, root's and 0644
    LogOfAnotherUser,          // a write-ahead log beside the album, root's and 0644
    JournalWithoutPermission,  // a rollback journal beside the album, the user's own and 0444
    JournalMarkedImmutable,    // a rollback journal beside the album, marked immutable
};

struct UnwritableCase {
    const char* Name;
    Unwritable Kind;
};

inline void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.Name; }

inline constexpr UnwritableCase kUnwritableCases[] = {
    {"FolderOnAReadOnlyDisk", Unwritable::FolderOnReadOnlyDisk},
    {"FolderWithoutWritePermission", Unwritable::FolderWithoutPermission},
    {"LinkToAnAlbumOnAReadOnlyDisk", Unwritable::LinkToReadOnlyDisk},
    {"AlbumFileOfMode0444", Unwritable::FileWithoutPermission},
    {"LinkToAnAlbumThatIsGone", Unwritable::DanglingLink},
    {"AlbumFileMarkedImmutable", Unwritable::ImmutableFile},
    {"FolderMarkedImmutable", Unwritable::ImmutableFolder},
    {"JournalOfAnotherUserBesideTheAlbum", Unwritable::JournalOfAnotherUser},
    {"LogOfAnotherUserBesideTheAlbum", Unwritable::LogOfAnotherUser},
    {"JournalOfMode0444BesideTheAlbum", Unwritable::JournalWithoutPermission},
    {"JournalMarkedImmutableBesideTheAlbum", Unwritable::JournalMarkedImmutable},
};

// A program folder of the test's own whose album (`TYPhotoAlbum.mdb`, holding `album`) cannot be
// opened for the reason given, until the object goes. The folder and the disk a link leads to lie
// where the user nobody reaches them, so that a child that drops to nobody finds them. The folder
// takes anyone's files, unless the case is its own: only the case holds the writer back.
class UnwritableAlbum {
public:
    UnwritableAlbum(Unwritable kind, const QByteArray& album) : kind_(kind) {
        if (!folder_.isValid() || !elsewhere_.isValid()) {
            problem_ = QString::fromStdString(folder_.isValid() ? elsewhere_.Problem() : folder_.Problem());
            return;
        }
        ::chmod(QFile::encodeName(folder_.path()).constData(), 0777);
        ::chmod(QFile::encodeName(elsewhere_.path()).constData(), 0755);
        const QString name = Album();
        switch (kind) {
            case Unwritable::FolderOnReadOnlyDisk:
                Put(name, album);
                // Root's folder, which nobody may not write in either: the kernel checks the
                // permission before it checks a read-only bind mount.
                ::chmod(QFile::encodeName(folder_.path()).constData(), 0755);
                bind_.emplace(folder_.path());
                problem_ = bind_->Problem();
                break;
            case Unwritable::FolderWithoutPermission:
                Put(name, album);
                ::chmod(QFile::encodeName(folder_.path()).constData(), 0555);
                break;
            case Unwritable::LinkToReadOnlyDisk:
                target_ = elsewhere_.path() + QStringLiteral("/Albums.mdb");
                Put(target_, album);
                if (!QFile::link(target_, name)) problem_ = QStringLiteral("cannot link ") + name;
                bind_.emplace(elsewhere_.path());
                if (problem_.isEmpty()) problem_ = bind_->Problem();
                break;
            case Unwritable::FileWithoutPermission:
                Put(name, album);
                ::chmod(QFile::encodeName(name).constData(), 0444);
                break;
            case Unwritable::DanglingLink:
                target_ = elsewhere_.path() + QStringLiteral("/stick/Albums.mdb");
                if (!QFile::link(target_, name)) problem_ = QStringLiteral("cannot link ") + name;
                break;
            case Unwritable::ImmutableFile:
                Put(name, album);
                ::chmod(QFile::encodeName(name).constData(), 0666);
                problem_ = SetImmutable(name, true);
                if (problem_.isEmpty()) immutable_ = name;
                break;
            case Unwritable::ImmutableFolder:
                Put(name, album);
                ::chmod(QFile::encodeName(name).constData(), 0666);
                problem_ = SetImmutable(folder_.path(), true);
                if (problem_.isEmpty()) immutable_ = folder_.path();
                break;
            case Unwritable::JournalOfAnotherUser:
            case Unwritable::LogOfAnotherUser:
                Put(name, album);
                ::chmod(QFile::encodeName(name).constData(), 0666);
                companion_ = name + (kind == Unwritable::JournalOfAnotherUser ? QStringLiteral("-journal")
                                                                              : QStringLiteral("-wal"));
                // What a killed run left: a part of a change, made as root with root's file mode.
                Put(companion_, QByteArray(4096, '\x5a'));
                ::chmod(QFile::encodeName(companion_).constData(), 0644);
                if (::geteuid() != 0) problem_ = QStringLiteral("only root can leave a file of another user");
                break;
            case Unwritable::JournalWithoutPermission:
            case Unwritable::JournalMarkedImmutable:
                Put(name, album);
                ::chmod(QFile::encodeName(name).constData(), 0666);
                companion_ = name + QStringLiteral("-journal");
                Put(companion_, QByteArray(4096, '\x5a'));
                if (kind == Unwritable::JournalWithoutPermission) {
                    // The user's own file: the user nobody's where the superuser runs the case.
                    if (::geteuid() == 0 &&
                        ::chown(QFile::encodeName(companion_).constData(), 65534, 65534) != 0)
                        problem_ = QStringLiteral("cannot give the journal to the user nobody");
                    ::chmod(QFile::encodeName(companion_).constData(), 0444);
                } else {
                    ::chmod(QFile::encodeName(companion_).constData(), 0666);
                    problem_ = SetImmutable(companion_, true);
                    if (problem_.isEmpty()) immutable_ = companion_;
                }
                break;
        }
    }
    ~UnwritableAlbum() {
        if (bind_) bind_->Release();
        if (!immutable_.isEmpty()) SetImmutable(immutable_, false);
        ::chmod(QFile::encodeName(folder_.path()).constData(), 0755);
    }
    UnwritableAlbum(const UnwritableAlbum&) = delete;
    UnwritableAlbum& operator=(const UnwritableAlbum&) = delete;

    QString Folder() const { return folder_.path(); }
    QString Album() const { return folder_.path() + QStringLiteral("/TYPhotoAlbum.mdb"); }
    // The file a link of the album's name leads to; empty for an album that is no link.
    QString Target() const { return target_; }
    // Why the case could not be made here; empty when it was.
    QString Problem() const { return problem_; }

    // What the refusal says, word for word.
    QString Expected() const {
        const QString start = QStringLiteral("The album in the folder '") + Folder() +
                              QStringLiteral("' cannot be opened because ");
        switch (kind_) {
            case Unwritable::FolderOnReadOnlyDisk:
                return start +
                       QStringLiteral(
                           "the disk it is on cannot be written.\r\nCopy the folder to a disk that can "
                           "be written, and start the program from there.");
            case Unwritable::FolderWithoutPermission:
                return start +
                       QStringLiteral(
                           "you may not write in that folder.\r\nCopy the folder to a place where you "
                           "may write, or ask for the permission to write in it, and start the "
                           "program from there.");
            case Unwritable::LinkToReadOnlyDisk:
                return start + QStringLiteral("the disk its file '") + target_ +
                       QStringLiteral(
                           "' is on cannot be written.\r\nCopy the album to a disk that can be written, put "
                           "the copy in the folder in its place, and start the program again.");
            case Unwritable::FileWithoutPermission:
                return start + QStringLiteral("you may not write to its file '") + Album() +
                       QStringLiteral(
                           "'.\r\nAsk for the permission to write to that file, or put a copy you may write "
                           "to in its place, and start the program again.");
            case Unwritable::DanglingLink:
                return start +
                       QStringLiteral("its file cannot be found where the link 'TYPhotoAlbum.mdb' leads: '") +
                       target_ +
                       QStringLiteral(
                           "'.\r\nConnect the disk that holds the album, or put the album back there, and "
                           "start the program again.");
            case Unwritable::ImmutableFile:
                return start + QStringLiteral("its file '") + Album() +
                       QStringLiteral(
                           "' is marked so that it cannot be changed.\r\nAsk the administrator of the "
                           "computer to take that mark off the file, or put a copy you may write to in its "
                           "place, and start the program again.");
            case Unwritable::ImmutableFolder:
                return start + QStringLiteral(
                                   "that folder is marked so that nothing in it can be changed.\r\nCopy the "
                                   "folder to "
                                   "a place where you may write, or ask the administrator of the computer to "
                                   "take that "
                                   "mark off the folder, and start the program from there.");
            case Unwritable::JournalOfAnotherUser:
            case Unwritable::LogOfAnotherUser:
                return start + QStringLiteral("the file '") + companion_ +
                       QStringLiteral(
                           "' beside it belongs to another user.\r\nAsk the administrator of the computer to "
                           "give that file to you, and start the program again. Do not remove it: it may "
                           "hold a part of the album.");
            case Unwritable::JournalWithoutPermission:
                return start + QStringLiteral("the file '") + companion_ +
                       QStringLiteral(
                           "' beside it may not be written by you.\r\nAsk for the permission to write to "
                           "that "
                           "file, and start the program again. Do not remove it: it may hold a part of the "
                           "album.");
            case Unwritable::JournalMarkedImmutable:
                return start + QStringLiteral("the file '") + companion_ +
                       QStringLiteral(
                           "' beside it is marked so that it cannot be changed.\r\nAsk the administrator of "
                           "the computer to take that mark off the file, and start the program again.");
        }
        return {};
    }

    // Runs work where the case holds and returns what it gave: where file modes hold (as the user
    // nobody when this process is the superuser), a read-only disk's case too, where the kernel
    // checks a user's permission before the disk. Empty when it could not run; a case that cannot
    // run here is marked so (CannotRun).
    std::optional<QByteArray> RunWhereItHolds(const std::function<QByteArray()>& work, const char* file,
                                              int line) const {
        if (!problem_.isEmpty()) {
            CannotRun("the album's case cannot be made here: " + problem_.toStdString(), file, line);
            return std::nullopt;
        }
        const UnprivilegedRun run = RunUnprivileged(work, "the start where file modes hold");
        if (!run.CannotRun.isEmpty()) {
            CannotRun(run.CannotRun.toStdString(), file, line);
            return std::nullopt;
        }
        return run.Said;
    }

    // The entries of the folder and of the disk a link leads to, with their bytes and modes.
    QString State() const { return StateOf(folder_.path()) + QLatin1Char('|') + StateOf(elsewhere_.path()); }

private:
    // Sets or clears the immutable mark of the file or folder; empty when done, else why not.
    static QString SetImmutable(const QString& path, bool on) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return QStringLiteral("cannot open ") + path;
        int flags = 0;
        QString problem;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
            problem = QStringLiteral("the disk of ") + path + QStringLiteral(" keeps no file flags: ") +
                      QString::fromLocal8Bit(::strerror(errno));
        } else {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
                problem = QStringLiteral(
                              "the immutable mark cannot be set here (root on a disk that keeps it can): ") +
                          QString::fromLocal8Bit(::strerror(errno));
        }
        ::close(fd);
        return problem;
    }
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    static QString StateOf(const QString& folder) {
        QStringList out;
        const QDir dir(folder);
        for (const QString& name : dir.entryList(
                 QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name)) {
            QFile f(dir.filePath(name));
            out << name + QLatin1Char('=') + QString::number(int(f.permissions()), 16) + QLatin1Char(':') +
                       QString::fromLatin1(
                           (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray()).toHex());
        }
        return out.join(QLatin1Char(' '));
    }

    Unwritable kind_;
    TemporaryFolder folder_{SharedPictureFolderTemplate(QStringLiteral("ty-refused"))};
    TemporaryFolder elsewhere_{SharedPictureFolderTemplate(QStringLiteral("ty-elsewhere"))};
    std::optional<ReadOnlyBind> bind_;
    QString target_;
    QString companion_;  // the companion beside the album that another user left
    QString immutable_;  // the file marked immutable, unmarked when the object goes
    QString problem_;
};

// What a refused start ended by a signal gave.
struct SignalledRefusal {
    std::optional<int> Status;  // the child's wait status; none when it did not end in time
    QByteArray Said;            // its standard error output
};

// Runs `start` (a program's start, which is refused) in a forked child that catches the end
// signals as the programs do, with `orderlyEnd` as the program's own orderly end; the refusal's
// box, instead of waiting on the user, runs `meetBox` (raises end signals, plays the loss of the
// display) and lets events run, as a box does while it is up. The child ends the real way.
inline SignalledRefusal EndedWhileBoxIsUp(const std::function<void()>& start,
                                          const std::function<void()>& orderlyEnd,
                                          const std::function<void()>& meetBox) {
    // The child's status when the signal did not end it, or the start went on past its refusal.
    constexpr int kNotEnded = 20, kStartWentOn = 21;
    int said[2];
    if (::pipe2(said, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the child's standard error output";
        return {};
    }
    const Deadline deadline = ChildDeadline();
    const pid_t child = ForkChild();
    if (child == 0) {
        ::dup2(said[1], STDERR_FILENO);
        ui::SetProcessEndFunction({});
        ui::SetMessageBoxFunction([&meetBox](const QString&, int, const QString&) {
            meetBox();
            QTimer::singleShot(30000, [] { std::_Exit(kNotEnded); });
            QEventLoop loop;
            loop.exec();
            std::_Exit(kNotEnded);
            return int(ui::vbOK);
        });
        ui::CatchEndSignals();
        ui::SetOrderlyEnd(orderlyEnd);
        try {
            start();
        } catch (...) {
        }
        std::_Exit(kStartWentOn);
    }
    ::close(said[1]);
    SignalledRefusal result;
    if (child < 0) {
        ::close(said[0]);
        ADD_FAILURE() << "no child for the refused start";
        return result;
    }
    const bool whole = ReadToEndBy(said[0], result.Said, deadline);
    ::close(said[0]);
    if (!whole) {
        ChildTimedOut(child, "the standard error output of the refused start a signal ended");
        return result;
    }
    result.Status = WaitForChild(child, "the refused start a signal ended", deadline);
    return result;
}

// EndedWhileBoxIsUp, the box met by the end signals, raised one right after another.
inline SignalledRefusal EndedBySignalWhileBoxIsUp(const std::function<void()>& start,
                                                  const std::function<void()>& orderlyEnd,
                                                  const std::vector<int>& raised) {
    return EndedWhileBoxIsUp(start, orderlyEnd, [&raised] {
        for (const int signal : raised) ::raise(signal);
    });
}

}  // namespace testsupport
