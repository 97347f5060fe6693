/*
 * Gives tests places where writing fails or stops short: a file-size limit on the process, a tmpfs
 * of a chosen size, a folder made read-only, and NTFS, exFAT or FAT images mounted through FUSE
 * drivers that run as child processes. The mounts are made after EnterOwnMountNamespace has given
 * the process a mount namespace of its own, so they do not reach the rest of the system. A step
 * that fails leaves its reason in problem_ and ends the set-up there, while flags and process ids
 * record what was done, so that the destructors undo just that much. RunWithoutRoom puts the small
 * disk or the limit into a forked child, runs the test's work there and brings its faults back
 * through a pipe.
 */
#include "NoRoom.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "ForkedChild.h"
#include "ToolsNeeded.h"

namespace testsupport {

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// A tmpfs hands out whole pages of memory.
qint64 TmpfsPage() { return qint64(::sysconf(_SC_PAGESIZE)); }

// Copies a folder's files and folders into another, as they are.
bool CopyTree(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The path below `from` is kept below `to`: with `from` as /proc/self/fd/7, the entry
        // /proc/self/fd/7/a/b goes to a/b under the target.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(it.filePath());
        // QFile::copy refuses a target that exists, so a name already there ends the copy with
        // false instead of being overwritten. What was copied before a failure stays.
        if (it.fileInfo().isDir() ? !QDir().mkpath(target) : !QFile::copy(it.filePath(), target))
            return false;
    }
    return true;
}

// Where a tool is installed: on the PATH, or in the folders of the superuser's tools.
QString ToolPath(const QString& tool) {
    // The PATH wins; the other folders are tried because an ordinary PATH may leave them out. An
    // empty string comes back when neither has the tool.
    const QString found = QStandardPaths::findExecutable(tool);
    return found.isEmpty()
               ? QStandardPaths::findExecutable(tool, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
               : found;
}

// Waits up to `ms` milliseconds for a child of ours to end, and reaps it: true when it ended.
bool ChildEnded(pid_t child, int ms, int* status = nullptr) {
    // Looks before it sleeps, so 0 ms means a single look without waiting, as StartFileSystem uses
    // it. With 10000 ms it sleeps 500 times and looks once more at the end.
    for (int waited = 0;; waited += 20) {
        int st = 0;
        const pid_t done = ::waitpid(child, &st, WNOHANG);
        // ECHILD means the child is no longer there to be waited for, reaped elsewhere perhaps.
        // That counts as ended, but its status is lost and given as -1, which WIFEXITED does not
        // take for a normal exit.
        if (done == child || (done < 0 && errno == ECHILD)) {
            if (status) *status = done == child ? st : -1;
            return true;
        }
        if (waited >= ms) return false;
        ::usleep(20 * 1000);
    }
}

// Starts a tool as a child of this process with its output (both streams) into the file `log`;
// the child is killed when the calling thread ends. 0 when it cannot be started.
pid_t StartTool(const QString& exe, const QStringList& args, const QString& log) {
    const QByteArray path = QFile::encodeName(exe);
    // The argument list is built before the fork, because allocating memory in the child could
    // hang on a lock another thread held at that moment. argv points into argBytes, so argBytes
    // must be complete before the pointers are taken and must not change afterwards.
    std::vector<QByteArray> argBytes{path};
    for (const QString& a : args) argBytes.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : argBytes) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Both descriptors close on exec, but the copies dup2 makes on 0, 1 and 2 do not, so the tool
    // keeps just those three of them.
    const int out =
        ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0) {
        if (out >= 0) ::close(out);
        if (in >= 0) ::close(in);
        return 0;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe between fork and exec from here on.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before prctl took effect, and then the signal would not come.
        // A changed parent id shows that case.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::execv(path.constData(), argv.data());
        ::_exit(127);
    }
    ::close(out);
    ::close(in);
    // A positive id says that the fork worked, not that the tool runs: when execv fails the child
    // exits with 127, which the caller sees through ChildEnded.
    return child > 0 ? child : 0;
}

// The end of a tool's output, for a message.
QString LogTail(const QString& log) {
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLocal8Bit(f.readAll().right(400)).trimmed();
}

// A folder as /proc/PID/mounts writes it: blanks, tabs, line ends and backslashes as octal escapes.
QByteArray MountsName(const QString& folder) {
    QByteArray out;
    for (const char c : QFile::encodeName(folder)) {
        // A blank is 32, octal 40, and so becomes \040; a tab becomes \011 and a backslash \134.
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\')
            out += '\\' + QByteArray::number(int(c), 8).rightJustified(3, '0');
        else
            out += c;
    }
    return out;
}

// Whether this process's mounts list a FUSE file system on the folder.
bool FuseMountedHere(const QString& folder) {
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) return false;
    // The blanks on both sides make the whole mount point match, so /tmp/a is not found in a line
    // for /tmp/ab. The type is matched by its beginning, which takes in fuseblk and fuse.<name> as
    // well as plain fuse.
    return mounts.readAll().contains(" " + MountsName(folder) + " fuse");
}

}  // namespace

qint64 TmpfsRoomOfFile(qint64 bytes) {
    const qint64 page = TmpfsPage();
    // Rounds up to whole pages: with pages of 4096 bytes, 1 byte takes 4096, 4097 bytes take 8192
    // and an empty file takes 0.
    return (bytes + page - 1) / page * page;
}

qint64 TmpfsRoomOfFolder(const QString& folder) {
    // Starts with a page for the folder itself, then adds a page per entry on top of its contents.
    // With pages of 4096 bytes, a folder holding one file of 5000 bytes comes to 4096 + 8192 +
    // 4096 = 16384.
    qint64 bytes = TmpfsPage();
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += TmpfsRoomOfFile(it.fileInfo().size()) + TmpfsPage();
    }
    return bytes;
}

// The signal is set to be ignored before the limit is lowered, since a write past the limit would
// otherwise end the process.
LimitedFileSize::LimitedFileSize(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, &oldAction_);
    if (::getrlimit(RLIMIT_FSIZE, &oldLimit_) != 0) return;
    struct rlimit limit = oldLimit_;
    // Just the soft limit is lowered. The hard one stays, so the destructor can raise the soft
    // limit again without privileges; a value above the hard limit is refused and leaves held_
    // false.
    limit.rlim_cur = bytes;
    held_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

LimitedFileSize::~LimitedFileSize() {
    // The limit goes first: while it holds, the signal must still be ignored. The signal's old
    // action is put back even when the limit was not set.
    if (held_) ::setrlimit(RLIMIT_FSIZE, &oldLimit_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
}

// Returns an empty string once the process is in a namespace of its own, else the reason with
// `what` worded into it. The namespace holds for the calling thread and for threads and children
// begun later; threads already running keep the old one, so call this before starting them.
QString EnterOwnMountNamespace(const QString& what) {
    // Kept by process: a forked child inherits its parent's namespace and these two with it, and
    // must make one of its own, or its mounts would land in the parent's.
    static pid_t enteredBy = 0;
    static int refused = 0;  // 0: entered; -1: not root; else the error of unshare or mount
    if (enteredBy != ::getpid()) {
        // Noted before the attempt, so a refusal is remembered too and later calls in this process
        // give the same answer without trying again.
        enteredBy = ::getpid();
        refused = 0;
        // The new namespace starts with copies of the old mounts, which may still pass new mounts
        // on to where they came from. Making the whole tree private stops that, and must come
        // before the first mount of a test.
        if (::geteuid() != 0)
            refused = -1;
        else if (::unshare(CLONE_NEWNS) != 0 ||
                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            refused = errno;
    }
    if (refused == 0) return QString();
    if (refused < 0) return QStringLiteral("only root can mount ") + what;
    return QStringLiteral("no mount namespace of the test's own for ") + what + QStringLiteral(": ") +
           SystemReason(refused);
}

SmallDisk::SmallDisk(qint64 bytes, Access access) : own_(std::in_place) {
    // The folder comes from own_, which lives as long as this object. The destructor's body runs
    // before the members go, so the disk is off the folder by the time own_ is destroyed.
    path_ = own_->path();
    Mount(bytes, access);
}

SmallDisk::SmallDisk(const QString& folder, qint64 bytes, Access access) : path_(folder) {
    Mount(bytes, access);
}

SmallDisk::~SmallDisk() {
    // Detaching works even while a file on the disk is open; the tmpfs itself goes when its last
    // use ends.
    if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
}

// Mounts a tmpfs over the folder and copies into it what the folder held, so `bytes` has to cover
// those contents as well as the room the test wants free.
void SmallDisk::Mount(qint64 bytes, Access access) {
    problem_ = EnterOwnMountNamespace(access == Access::ReadOnly
                                          ? QStringLiteral("the read-only disk this test reads from")
                                          : QStringLiteral("the small disk this test fills"));
    if (!problem_.isEmpty()) return;
    if (!QDir().mkpath(path_)) {
        problem_ = QStringLiteral("cannot make the folder ") + path_;
        return;
    }
    const QByteArray point = QFile::encodeName(path_);
    // What the folder holds stays reachable through this descriptor once the disk covers it.
    const int under = ::open(point.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (under < 0) {
        problem_ =
            QStringLiteral("cannot open the folder ") + path_ + QStringLiteral(": ") + SystemReason(errno);
        return;
    }
    // For tmpfs a size of 0 means no limit, not a full disk.
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", point.constData(), "tmpfs", 0, options.constData()) != 0) {
        // The reason is taken before the close, which may change errno.
        problem_ = QStringLiteral("cannot mount a small disk: ") + SystemReason(errno);
        ::close(under);
        return;
    }
    // Set before the copy, so a disk that could not be filled is still unmounted by the
    // destructor.
    mounted_ = true;
    // The path through the descriptor leads to the folder under the disk; the plain path would now
    // lead to the empty tmpfs.
    const bool copied = CopyTree(QStringLiteral("/proc/self/fd/%1").arg(under), path_);
    ::close(under);
    if (!copied) {
        problem_ = QStringLiteral("cannot fill the small disk at ") + path_;
        return;
    }
    // Made read-only after the copy, which has to write to it.
    readOnly_ = access == Access::ReadOnly;
    if (readOnly_ && ::mount(nullptr, point.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        problem_ = QStringLiteral("cannot make the small disk read-only: ") + SystemReason(errno);
}

ReadOnlyBind::ReadOnlyBind(const QString& folder) : point_(QFile::encodeName(folder)) {
    problem_ =
        EnterOwnMountNamespace(QStringLiteral("the folder this test makes read-only (a read-only bind)"));
    if (!problem_.isEmpty()) return;
    if (::mount(point_.constData(), point_.constData(), nullptr, MS_BIND, nullptr) != 0) {
        problem_ =
            QStringLiteral("cannot bind ") + folder + QStringLiteral(" on itself: ") + SystemReason(errno);
        return;
    }
    mounted_ = true;
    // The kernel ignores the read-only flag while it makes a bind, so a second call sets it. It
    // applies to this mount alone: the same files stay writable through other mounts.
    if (::mount(nullptr, point_.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        problem_ =
            QStringLiteral("cannot make ") + folder + QStringLiteral(" read-only: ") + SystemReason(errno);
}

void ReadOnlyBind::Release() {
    // The flag is cleared as it is read, so a second call does nothing.
    if (std::exchange(mounted_, false)) ::umount2(point_.constData(), MNT_DETACH);
}

ReadOnlyFolder::ReadOnlyFolder(const QString& folder) : folder_(folder) {
    // Permission bits do not hold back root, hence a read-only bind for root and the permissions
    // for other users.
    if (::geteuid() == 0) {
        bind_.emplace(folder);
        problem_ = bind_->Problem();
    } else if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner)) {
        problem_ = QStringLiteral("cannot take the write permission from ") + folder;
    }
    if (!problem_.isEmpty()) return;
    const QString probe = folder + QStringLiteral("/.read-only-probe");
    // Tries the folder rather than relying on the steps above. O_EXCL keeps the probe from
    // opening, and then removing, a file of that name that was already there.
    const int fd =
        ::open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        QFile::remove(probe);
        problem_ = folder + QStringLiteral(" still takes new files");
    }
}

bool ReadOnlyFolder::CannotRunHere(const char* file, int line) const {
    if (problem_.isEmpty()) return false;
    CannotRun("no folder can be made read-only here: " + problem_.toStdString(), file, line);
    return true;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // Without a bind the owner gets read, write and search permission, whatever the folder's
    // permissions were before.
    if (bind_)
        bind_->Release();
    else
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

qint64 SmallDisk::Used() const {
    struct statvfs disk {};
    if (::statvfs(QFile::encodeName(path_).constData(), &disk) != 0) return -1;
    // Blocks in use times the block size: 256 blocks with 200 free, of 4096 bytes, give 56 * 4096
    // = 229376. A failed statvfs gives -1.
    return qint64(disk.f_blocks - disk.f_bfree) * qint64(disk.f_frsize);
}

bool SmallDisk::Resize(qint64 bytes) {
    if (!mounted_) return false;
    const QByteArray options = "size=" + QByteArray::number(bytes);
    // A remount sets the flags anew, so a read-only disk has to name MS_RDONLY again or it would
    // become writable. tmpfs refuses a size below what is in use, and the result is then false.
    return ::mount(nullptr, QFile::encodeName(path_).constData(), nullptr,
                   MS_REMOUNT | (readOnly_ ? MS_RDONLY : 0), options.constData()) == 0;
}

namespace {

// The tools that make and mount a disk of each kind.
struct DiskTools {
    const char* Make;
    const char* Driver;
    const char* Name;
};

// There is no default case, so a kind added later gets the FAT tools until it has a case of its
// own.
DiskTools ToolsOf(FuseDisk::Kind kind) {
    switch (kind) {
        case FuseDisk::Kind::Ntfs:
            return {"mkntfs", "ntfs-3g", "NTFS"};
        case FuseDisk::Kind::Exfat:
            return {"mkfs.exfat", "mount.exfat-fuse", "exFAT"};
        case FuseDisk::Kind::Fat:
            break;
    }
    return {"mkfs.vfat", "fusefat", "FAT"};
}

}  // namespace

FuseDisk::FuseDisk(Kind kind, qint64 bytes) : kind_(kind), own_(std::in_place) {
    path_ = own_->path();
    Mount(bytes);
}

FuseDisk::FuseDisk(Kind kind, const QString& folder, qint64 bytes) : kind_(kind), path_(folder) {
    Mount(bytes);
}

FuseDisk::~FuseDisk() {
    if (mounted_) {
        const QByteArray point = QFile::encodeName(path_);
        // A plain unmount fails while something on the disk is in use; detaching then takes it off
        // the folder all the same.
        if (::umount2(point.constData(), 0) != 0) ::umount2(point.constData(), MNT_DETACH);
    }
    // Unmounted, the file system ends by itself; one that does not is killed.
    if (fs_ > 0 && !ChildEnded(fs_, 10000)) {
        ::kill(fs_, SIGKILL);
        ChildEnded(fs_, 10000);
    }
    // Still open just when the driver did not mount the disk; this close gives the loop device
    // back.
    if (loop_ >= 0) ::close(loop_);
}

// Kills the driver under a mounted disk. mounted_ and fs_ stay as they are, so the destructor
// still takes the dead mount off the folder and reaps the driver.
bool FuseDisk::Pull() {
    if (fs_ <= 0 || ::kill(fs_, SIGKILL) != 0) {
        problem_ = QStringLiteral("the disk's driver could not be killed");
        return false;
    }
    const QByteArray point = QFile::encodeName(path_);
    struct stat st {};
    // A request under way as the driver ends fails with ECONNABORTED; every one after it with
    // ENOTCONN.
    const auto gone = [&] { return ::stat(point.constData(), &st) != 0 && errno == ENOTCONN; };
    // The kernel may answer for the folder from its cache for a moment after the driver's end, so
    // this asks again every 20 ms. The look after the loop decides, even when the time ran out.
    const QDeadlineTimer deadline(30000);
    while (!gone() && !deadline.hasExpired()) QThread::msleep(20);
    if (gone()) return true;
    problem_ = QStringLiteral("the disk's folder does not answer ENOTCONN after its driver was killed");
    return false;
}

QString FuseDisk::ImagePath() const { return image_.filePath(QStringLiteral("disk.img")); }

// Makes the image, formats it, gives it a loop device where the driver needs one and starts the
// driver. Nothing is mounted before StartFileSystem, so an early return leaves no mount behind.
void FuseDisk::Mount(qint64 bytes) {
    const DiskTools tools = ToolsOf(kind_);
    const QString make = QString::fromLatin1(tools.Make);
    const QString name = QString::fromLatin1(tools.Name);
    problem_ = EnterOwnMountNamespace(QStringLiteral("the %1 disk this test writes to").arg(name));
    if (!problem_.isEmpty()) return;
    if (const QString missing = MissingTool({make, QString::fromLatin1(tools.Driver)}); !missing.isEmpty()) {
        problem_ = missing + QStringLiteral(" is not installed (scripts/setup installs it)");
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        problem_ = QStringLiteral("there is no /dev/fuse: no FUSE file system can be mounted here");
        return;
    }
    const QString image = ImagePath();
    const QString log = image_.filePath(QStringLiteral("mkfs.log"));
    {
        // Growing an empty file leaves a hole, which takes room as it is written. The block closes
        // the image before the formatting tool opens it.
        QFile img(image);
        if (!image_.isValid() || !img.open(QIODevice::WriteOnly) || !img.resize(bytes)) {
            problem_ = QStringLiteral("cannot make the disk image");
            return;
        }
    }
    if (!QDir().mkpath(path_)) {
        problem_ = QStringLiteral("cannot make the folder ") + path_;
        return;
    }
    QStringList args{image};
    // mkntfs refuses a plain file unless forced with -F; -Q spares it writing through the whole
    // image.
    if (kind_ == Kind::Ntfs) args = QStringList{QStringLiteral("-F"), QStringLiteral("-Q"), image};
    const pid_t mkfs = StartTool(ToolPath(make), args, log);
    int status = -1;
    if (mkfs <= 0) {
        problem_ = make + QStringLiteral(" did not start");
        return;
    }
    if (!ChildEnded(mkfs, 30000, &status)) {
        ::kill(mkfs, SIGKILL);
        ChildEnded(mkfs, 10000);
        problem_ = make + QStringLiteral(" did not end within 30 seconds");
        return;
    }
    // A status of -1, when the child was reaped elsewhere, counts as a failure here too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        problem_ = make + QStringLiteral(" failed: ") + LogTail(log);
        return;
    }
    // The FAT driver opens the image file itself; the other two are given the loop device's path.
    if (kind_ != Kind::Fat && !AttachLoop()) return;
    StartFileSystem();
}

bool FuseDisk::AttachLoop() {
    const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    const int backing = ::open(QFile::encodeName(ImagePath()).constData(), O_RDWR | O_CLOEXEC);
    // Another process may take the free device first: ask again.
    for (int attempt = 0; attempt < 20 && control >= 0 && backing >= 0 && loop_ < 0; ++attempt) {
        // This names a free device without reserving it, so LOOP_CONFIGURE below can still lose it
        // to another process; the loop then asks for a new number, up to 20 times.
        const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
        if (number < 0) break;
        loopPath_ = QStringLiteral("/dev/loop%1").arg(number);
        const int device = ::open(QFile::encodeName(loopPath_).constData(), O_RDWR | O_CLOEXEC);
        if (device < 0) continue;
        // Given back by itself at its last close: the driver's, or this object's where the
        // driver never took it.
        struct loop_config config {};
        config.fd = uint32_t(backing);
        // With this flag the device is freed at its last close, so loop_ must stay open until the
        // driver has opened the device.
        config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (::ioctl(device, LOOP_CONFIGURE, &config) == 0)
            loop_ = device;
        else
            ::close(device);
    }
    if (control >= 0) ::close(control);
    // The configured loop device keeps its own hold on the image, so this descriptor is no longer
    // needed.
    if (backing >= 0) ::close(backing);
    if (loop_ < 0) problem_ = QStringLiteral("no loop device for the disk image");
    return loop_ >= 0;
}

// Starts the driver on the image and waits until the mount shows. It needs mounted_ to be false on
// entry, since the wait loop would otherwise end at once; BreakChainOf clears it before calling
// this a second time.
bool FuseDisk::StartFileSystem() {
    const DiskTools tools = ToolsOf(kind_);
    const QString driver = QString::fromLatin1(tools.Driver);
    const QString log = image_.filePath(QStringLiteral("driver.log"));
    // In the foreground: the file system stays this process's child until it is unmounted.
    // nonempty: the folder may hold files of its own, which the disk covers.
    QStringList args;
    switch (kind_) {
        case Kind::Fat:  // one thread
            args = {QStringLiteral("-f"),           QStringLiteral("-s"), QStringLiteral("-o"),
                    QStringLiteral("rw+,nonempty"), ImagePath(),          path_};
            break;
        case Kind::Ntfs:
            args = {QStringLiteral("-o"), QStringLiteral("no_detach"), loopPath_, path_};
            break;
        case Kind::Exfat:  // -d: in the foreground, telling each request in its log
            args = {QStringLiteral("-d"), QStringLiteral("-o"), QStringLiteral("nonempty"), loopPath_, path_};
            break;
    }
    // StartTool ties the driver's life to the calling thread, so the thread that makes the disk
    // must outlast its use.
    fs_ = StartTool(ToolPath(driver), args, log);
    if (fs_ <= 0) {
        fs_ = 0;
        problem_ = driver + QStringLiteral(" did not start");
        return false;
    }
    for (int waited = 0; waited < 20000 && !mounted_; waited += 20) {
        mounted_ = FuseMountedHere(path_);
        if (mounted_) break;
        // A driver that could not be executed ends up here as well, with exit code 127. fs_ is
        // cleared because the child has been reaped and its id may be given to another process,
        // which the destructor must not kill.
        if (ChildEnded(fs_, 0)) {
            fs_ = 0;
            problem_ = driver + QStringLiteral(" ended without mounting the disk: ") + LogTail(log);
            return false;
        }
        ::usleep(20 * 1000);
    }
    // fs_ is kept here, so the destructor still waits for the driver and kills it if need be.
    if (!mounted_) problem_ = driver + QStringLiteral(" did not mount the disk within 20 seconds");
    // The driver holds the loop device now.
    if (mounted_ && loop_ >= 0) {
        ::close(loop_);
        // With this end closed, the driver's close is the last one and frees the device.
        loop_ = -1;
    }
    return mounted_;
}

// Marks the file's first cluster as bad in the FAT and mounts the disk again. The cluster is found
// by the file's first 512 bytes, and the first match at a cluster's start is taken, so those bytes
// must not begin another cluster.
bool FatDisk::BreakChainOf(const QString& file) {
    QByteArray first;
    {
        QFile f(file);
        if (!mounted_ || !f.open(QIODevice::ReadOnly)) {
            problem_ = QStringLiteral("cannot read ") + file;
            return false;
        }
        first = f.read(512);
    }
    if (first.size() < 512) {
        problem_ = QStringLiteral("the file is shorter than a sector: ") + file;
        return false;
    }
    // Off its folder the file system ends by itself, with everything written to the image.
    const QByteArray point = QFile::encodeName(path_);
    // Unmounts plainly, so a file still open on the disk makes this fail. The driver must have
    // ended before the image is read and rewritten, or its own writes could be lost or mixed with
    // these.
    if (::umount2(point.constData(), 0) != 0 || !ChildEnded(fs_, 30000)) {
        problem_ = QStringLiteral("the disk could not be taken off its folder");
        return false;
    }
    mounted_ = false;
    fs_ = 0;
    QFile image(ImagePath());
    if (!image.open(QIODevice::ReadWrite)) {
        problem_ = QStringLiteral("cannot open the disk image");
        return false;
    }
    QByteArray bytes = image.readAll();
    // Two bytes, the low one first: 00 02 gives 512. The casts keep bytes of 0x80 and above from
    // turning negative.
    const auto word = [&](qsizetype at) { return quint16(uchar(bytes[at]) | (uchar(bytes[at + 1]) << 8)); };
    // The boot sector of a FAT16 disk, as mkfs.vfat makes one of this size.
    const qsizetype sectorBytes = word(11), clusterSectors = uchar(bytes[13]), reserved = word(14);
    const qsizetype fats = uchar(bytes[16]), rootEntries = word(17), fatSectors = word(22);
    if (bytes.mid(54, 5) != "FAT16" || sectorBytes == 0 || clusterSectors == 0) {
        problem_ = QStringLiteral("the disk image is not FAT16");
        return false;
    }
    // The data follow the reserved sectors, the FATs and the root folder's entries of 32 bytes.
    // With sectors of 512 bytes, 4 reserved, 2 FATs of 64 sectors and 512 root entries, that is
    // 132 * 512 + 16384 = 83968.
    const qsizetype data = (reserved + fats * fatSectors) * sectorBytes + rootEntries * 32;
    const qsizetype clusterBytes = sectorBytes * clusterSectors;
    // A match inside a cluster is passed over, as a file starts at a cluster's beginning. With
    // clusters of 2048 bytes, a match at data + 512 is skipped and one at data + 4096 is taken.
    qsizetype at = bytes.indexOf(first, data);
    while (at >= 0 && (at - data) % clusterBytes != 0) at = bytes.indexOf(first, at + 1);
    if (at < 0) {
        problem_ = QStringLiteral("the file's first cluster was not found in the image");
        return false;
    }
    // The first data cluster has the number 2, so an offset of 4096 with clusters of 2048 bytes is
    // cluster 4.
    const qsizetype cluster = (at - data) / clusterBytes + 2;
    for (qsizetype f = 0; f < fats; ++f) {
        // Entries take two bytes. With the layout above, cluster 4 lies at 4 * 512 + 8 = 2056 in
        // the first FAT and at 68 * 512 + 8 = 34824 in the second; both copies are changed so that
        // they agree.
        const qsizetype entry = (reserved + f * fatSectors) * sectorBytes + 2 * cluster;
        bytes[entry] = char(0xF7);  // 0xFFF7: a bad cluster
        bytes[entry + 1] = char(0xFF);
    }
    if (!image.seek(0) || image.write(bytes) != bytes.size() || !image.flush()) {
        problem_ = QStringLiteral("cannot write the disk image");
        return false;
    }
    image.close();
    return StartFileSystem();
}

// Runs `work` in a child, so what it changes in memory is lost to the caller and just its faults
// come back, one per line. The first value returned is false when the small disk could not be
// mounted; a missing pipe or child is told as a fault instead.
NoRoomRun RunWithoutRoom(NoRoom how, const QString& folder, qint64 room,
                         const std::function<QStringList()>& work) {
    int out[2];
    if (::pipe(out) != 0) return {true, {QStringLiteral("no pipe")}};
    // One deadline covers both reading the faults and waiting for the child's end.
    const Deadline deadline = ChildDeadline();
    const pid_t child = ForkChild();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {true, {QStringLiteral("no child")}};
    }
    if (child == 0) {
        ::close(out[0]);
        const auto tell = [&](const QStringList& faults) {
            const QByteArray text = faults.join(QLatin1Char('\n')).toUtf8();
            // A pipe may take less than it is given, so the rest is written in further rounds.
            for (qsizetype done = 0; done < text.size();) {
                const ssize_t n = ::write(out[1], text.constData() + done, size_t(text.size() - done));
                if (n <= 0) break;
                done += n;
            }
        };
        // Both stay until the child ends: the disk goes with the child's namespace.
        std::optional<SmallDisk> disk;
        std::optional<LimitedFileSize> limit;
        if (how == NoRoom::FullDisk) {
            // The folder's contents are copied onto the disk, so their room is added and about
            // `room` bytes stay free for the work.
            disk.emplace(folder, TmpfsRoomOfFolder(folder) + room);
            // Exit code 77 tells the parent that the disk could not be mounted. A disk that was
            // mounted but not filled is told as a fault instead.
            if (!disk->Mounted()) ::_exit(77);
            if (!disk->Problem().isEmpty()) {
                tell({disk->Problem()});
                ::_exit(0);
            }
        } else {
            // Here `room` bounds the size of a single file, not the total, and `folder` is not
            // used. The limit does not touch pipes, so the faults can still be sent.
            limit.emplace(rlim_t(room));
            if (!limit->Held()) {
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
        // The _exit after this skips destructors and exit handlers, so the child does not run the
        // test program's clean-up or flush output buffers it inherited.
        tell(faults);
        ::_exit(0);
    }
    ::close(out[1]);
    const std::string what = std::string("the child that writes without room (") + NoRoomName(how) + ")";
    QByteArray text;
    // The end of the pipe shows once no process holds its write end, which is why the parent
    // closed its own. Reading comes before waiting: a child with more text than the pipe holds
    // would block until someone reads.
    const bool ended = ReadToEndBy(out[0], text, deadline);
    ::close(out[0]);
    if (!ended) {
        ChildTimedOut(child, what);
        return {true, {QStringLiteral("the child did not end in time")}};
    }
    const std::optional<int> waited = WaitForChild(child, what, deadline);
    if (!waited) return {true, {QStringLiteral("the child did not end in time")}};
    const int status = *waited;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return {false, {}};
    NoRoomRun run{true, {}};
    // Splitting an empty text would give one empty string and so a fault that nobody reported.
    if (!text.isEmpty()) run.Faults = QString::fromUtf8(text).split(QLatin1Char('\n'));
    // Faults told before a crash are kept and this one is added. The number is the raw wait
    // status: an exit code of 3 shows as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.Faults << QStringLiteral("the child ended with status %1").arg(status);
    return run;
}

}  // namespace testsupport
