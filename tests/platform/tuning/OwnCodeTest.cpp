// The program's own code kept readable where its disk can go: on such a disk every mapping of the
// executable is replaced by a copy in memory (or, where no copy can be made, locked), its code read
// from its file, what the loader wrote copied, each mapping with its protection; and a bus error of
// the program's disk (a page of a mapped file that can no longer be read) ends the process with
// status 1 and one line on its standard error output, whatever was had, within the system's limit
// of locked memory too, while any other bus error takes the system's default action; on a fixed
// disk nothing changes. A program run from a real FUSE disk whose driver ends after
// its file's cached pages were dropped runs on. Which disks can go, by their kind and by the
// system's device tree. The cases that keep code run in forked children: a copy, a lock and a
// signal handler stay with the process that made them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <linux/capability.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ForkedChild.h"
#include "NoRoom.h"
#include "ShortFolder.h"
#include "ToolsNeeded.h"
#include "platform/tuning/OwnCode.h"

namespace {

using tuning::OwnCodeKept;

// One mapping of this process, as /proc/self/smaps tells it.
struct Mapping {
    uintptr_t From = 0, To = 0;
    std::string Perms;  // "r-xp"
    unsigned Major = 0, Minor = 0;
    unsigned long Inode = 0;
    std::string Path;
    unsigned long SizeKb = 0, RssKb = 0;
    bool Locked = false;  // VmFlags holds "lo"
    bool OfAFile() const { return Inode != 0; }
};

std::vector<Mapping> Mappings() {
    std::vector<Mapping> all;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return all;
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const std::string line = raw.toStdString();
        Mapping m;
        int pathAt = 0;
        unsigned long from = 0, to = 0, offset = 0;
        char perms[5] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %4s %lx %x:%x %lu %n", &from, &to, perms, &offset, &m.Major,
                        &m.Minor, &m.Inode, &pathAt) >= 7) {
            m.From = from;
            m.To = to;
            m.Perms = perms;
            if (pathAt > 0) m.Path = line.substr(size_t(pathAt));
            all.push_back(m);
        } else if (!all.empty()) {
            unsigned long kb = 0;
            if (std::sscanf(line.c_str(), "Size: %lu kB", &kb) == 1) all.back().SizeKb = kb;
            if (std::sscanf(line.c_str(), "Rss: %lu kB", &kb) == 1) all.back().RssKb = kb;
            if (line.rfind("VmFlags:", 0) == 0)
                all.back().Locked = (line + ' ').find(" lo ") != std::string::npos;
        }
    }
    return all;
}

// The mappings of the file of this process's executable.
std::vector<Mapping> ExecutableMappings() {
    struct stat exe {};
    std::vector<Mapping> mine;
    if (::stat("/proc/self/exe", &exe) != 0) return mine;
    for (const Mapping& m : Mappings())
        if (m.Inode == exe.st_ino && m.Major == major(exe.st_dev) && m.Minor == minor(exe.st_dev))
            mine.push_back(m);
    return mine;
}

// Whether every page of the range lies in locked memory of the process's own (of no file).
bool LockedMemoryOfItsOwn(const tuning::own_code::Range& range, const std::vector<Mapping>& mappings) {
    const uintptr_t from = reinterpret_cast<uintptr_t>(range.From);
    for (uintptr_t page = from & ~uintptr_t(4095); page < from + range.Bytes; page += 4096) {
        bool kept = false;
        for (const Mapping& m : mappings)
            if (m.From <= page && page < m.To) kept = m.Locked && !m.OfAFile();
        if (!kept) return false;
    }
    return true;
}

std::string ExecutableFolder() {
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath().toStdString();
}

// Takes CAP_IPC_LOCK from this process, so that the limit of locked memory holds for it as for a
// user without root (the superuser's lock knows no limit); true where it no longer has it.
bool WithoutLockCapability() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    const unsigned bit = 1U << (CAP_IPC_LOCK % 32);
    data[CAP_IPC_LOCK / 32].effective &= ~bit;
    data[CAP_IPC_LOCK / 32].permitted &= ~bit;
    data[CAP_IPC_LOCK / 32].inheritable &= ~bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// What a child said on a pipe and how it ended.
struct ChildEnd {
    std::optional<int> Status;
    QByteArray Said;    // its standard error output
    QByteArray Report;  // what it sent on its report pipe
};

// Runs work in a forked child, its standard error output on a pipe of its own; work gets the
// descriptor of a second pipe for its report. The child ends with 0 when work returns.
template <class Work>
ChildEnd RunChild(const std::string& what, Work work) {
    ChildEnd end;
    int err[2], report[2];
    if (::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for " << what;
        return end;
    }
    const pid_t child = testsupport::ForkChild();
    if (child == 0) {
        // A child the system ends with a bus error leaves no core file behind.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(report[0]);
        work(report[1]);
        ::_exit(0);
    }
    ::close(err[1]);
    ::close(report[1]);
    if (child < 0) {
        ADD_FAILURE() << "no child for " << what;
    } else {
        const testsupport::Deadline deadline = testsupport::ChildDeadline();
        if (!testsupport::ReadToEndBy(err[0], end.Said, deadline) ||
            !testsupport::ReadToEndBy(report[0], end.Report, deadline))
            testsupport::ChildTimedOut(child, what);
        else
            end.Status = testsupport::WaitForChild(child, what, deadline);
    }
    ::close(err[0]);
    ::close(report[0]);
    return end;
}

void Send(int fd, const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) return;
        at += size_t(n);
    }
}

// Writes the text to a pipe a child reads; the error in words where the child no longer reads it
// (it ended early), empty where all of it went. The SIGPIPE such a write raises is held back and
// taken away, so that the child's early end fails the running case, not the whole test program.
std::string SendToChild(int fd, const std::string& text) {
    sigset_t brokenPipe, before;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    std::string error;
    for (size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing written";
            break;
        }
        at += size_t(n);
    }
    const timespec now{0, 0};
    while (::sigtimedwait(&brokenPipe, nullptr, &now) == SIGPIPE) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

// Whether the child waits in a read of its standard input by the deadline, as the system's account
// of its system call (/proc/PID/syscall: the call's number and its first argument) says.
bool WaitsForItsInput(pid_t child, testsupport::Deadline deadline) {
    const QString path = QStringLiteral("/proc/%1/syscall").arg(child);
    const QByteArray reading = QByteArray::number(SYS_read) + " 0x0 ";
    do {
        QFile call(path);
        if (call.open(QIODevice::ReadOnly) && call.readAll().startsWith(reading)) return true;
        ::usleep(2000);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// Where a file cut short under its mapping lies.
enum class BusErrorFrom {
    ProgramDisk,  // a file of the executable's folder: the program's disk
    AnotherDisk,  // a memory file, of no disk of the program's
    Raised,       // no file at all: the signal raised by the process itself
    Sent,         // no file at all: the signal sent with kill
};

// A file of the folder of no name (or one removed at once), open for reading and writing.
int NamelessFile(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = folder + "/.own-code-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

// Reads a page of a mapped file that has been cut to nothing: the kernel answers with SIGBUS, as it
// does when a page of a file cannot be read from a disk that went. Or raises SIGBUS without a page.
void BusError(BusErrorFrom from) {
    if (from == BusErrorFrom::Raised) {
        ::raise(SIGBUS);
        return;
    }
    if (from == BusErrorFrom::Sent) {
        ::kill(::getpid(), SIGBUS);
        return;
    }
    const int fd = from == BusErrorFrom::ProgramDisk ? NamelessFile(ExecutableFolder())
                                                     : ::memfd_create("own-code-gone", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0) return;
    auto* page = static_cast<volatile const char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    if (page == MAP_FAILED || ::ftruncate(fd, 0) != 0) return;
    (void)page[0];
}

char KeptLetter(OwnCodeKept kept) {
    switch (kept) {
        case OwnCodeKept::FixedDisk:
            return 'F';
        case OwnCodeKept::InMemory:
            return 'M';
        case OwnCodeKept::Locked:
            return 'L';
        case OwnCodeKept::EndOnly:
            return 'E';
    }
    return '?';
}

[[gnu::noinline]] int ThrownAndCaught(int value) {
    try {
        throw std::runtime_error(std::to_string(value));
    } catch (const std::runtime_error& e) {
        return std::stoi(e.what()) + 1;
    }
}

// On a disk that can go, no page of the executable is left to be read from its file: each mapping
// is a copy in memory, and the program runs on it (its code, its data, its unwinding tables); where
// no copy can be made, every mapping of the file is locked and wholly in memory.
TEST(OwnCode, OnADiskThatCanGoTheExecutableIsCopiedIntoMemoryOrLocked) {
    for (const bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copied" : "copy refused");
        const ChildEnd end = RunChild("the executable kept", [copy](int report) {
            const size_t before = ExecutableMappings().size();
            const OwnCodeKept kept = tuning::own_code::KeepOwnCode({.DiskCanGo = true, .RefuseCopy = !copy});
            std::ostringstream out;
            out << KeptLetter(kept);
            if (before < 2) out << " only " << before << " mapping(s) of the executable before";
            const std::vector<Mapping> left = ExecutableMappings();
            if (copy && !left.empty()) out << " " << left.size() << " mapping(s) of the file left";
            if (!copy && left.size() < before) out << " mappings of the file gone";
            for (const Mapping& m : left)
                if (!m.Locked || m.RssKb != m.SizeKb)
                    out << " " << std::hex << m.From << std::dec << ": locked " << m.Locked << ", resident "
                        << m.RssKb << " of " << m.SizeKb << " kB";
            if (ThrownAndCaught(41) != 42) out << " the exception went wrong";
            Send(report, out.str());
        });
        ASSERT_TRUE(end.Status);
        EXPECT_TRUE(WIFEXITED(*end.Status) && WEXITSTATUS(*end.Status) == 0) << *end.Status;
        EXPECT_EQ(end.Report.toStdString(), copy ? "M" : "L");
        EXPECT_EQ(end.Said.toStdString(), "");
    }
}

struct BusErrorCase {
    const char* Name;
    bool DiskCanGo;
    bool RefuseCopy;     // the copy refused as a limit of the address space refuses it
    bool RefuseLock;     // the lock refused as the limit of locked memory refuses it
    bool LimitOfSystem;  // a limit of 256 KB of locked memory, held as for a user without root
    OwnCodeKept Kept;
};

void PrintTo(const BusErrorCase& c, std::ostream* os) { *os << c.Name; }

class OwnCodeEnd : public ::testing::TestWithParam<BusErrorCase> {};

// The child keeps its code as the case says, sends how, and whether the handler's code, line and
// stack lie on locked memory of its own, then reads a page that is gone.
TEST_P(OwnCodeEnd, ABusErrorEndsTheProgramWithOneLineAndStatusOne) {
    const BusErrorCase& c = GetParam();
    const ChildEnd end = RunChild(std::string("a bus error: ") + c.Name, [&c](int report) {
        std::string said;
        if (c.LimitOfSystem) {
            const rlimit limit{256 << 10, 256 << 10};
            if (::setrlimit(RLIMIT_MEMLOCK, &limit) != 0 || !WithoutLockCapability())
                said += "no limit could be set;";
        }
        said += KeptLetter(tuning::own_code::KeepOwnCode(
            {.DiskCanGo = c.DiskCanGo, .RefuseCopy = c.RefuseCopy, .RefuseLock = c.RefuseLock}));
        const std::vector<Mapping> mappings = Mappings();
        for (const tuning::own_code::Range& piece : tuning::own_code::EndPieces())
            if (!LockedMemoryOfItsOwn(piece, mappings))
                said += " a piece of the handler is not in locked memory";
        Send(report, said);
        BusError(BusErrorFrom::ProgramDisk);
        ::_exit(3);
    });
    ASSERT_TRUE(end.Status);
    EXPECT_EQ(end.Report.toStdString(), std::string(1, KeptLetter(c.Kept)));
    if (c.Kept == OwnCodeKept::FixedDisk) {
        // Nothing was asked of the program on a fixed disk: the kernel's own end.
        EXPECT_TRUE(WIFSIGNALED(*end.Status) && WTERMSIG(*end.Status) == SIGBUS) << *end.Status;
        EXPECT_EQ(end.Said.toStdString(), "");
        return;
    }
    EXPECT_TRUE(WIFEXITED(*end.Status) && WEXITSTATUS(*end.Status) == 1) << *end.Status;
    EXPECT_EQ(end.Said.toStdString(), tuning::own_code::EndLine(ExecutableFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnCodeEnd,
    ::testing::Values(BusErrorCase{"InMemory", true, false, false, false, OwnCodeKept::InMemory},
                      BusErrorCase{"Locked", true, true, false, false, OwnCodeKept::Locked},
                      BusErrorCase{"LockRefused", true, true, true, false, OwnCodeKept::EndOnly},
                      BusErrorCase{"LockBeyondTheSystemsLimit", true, true, false, true,
                                   OwnCodeKept::EndOnly},
                      BusErrorCase{"FixedDisk", false, false, false, false, OwnCodeKept::FixedDisk}),
    [](const ::testing::TestParamInfo<BusErrorCase>& info) { return std::string(info.param.Name); });

struct OtherBusErrorCase {
    const char* Name;
    BusErrorFrom From;
    bool RefuseCopy;  // the copy and the lock refused: the handler is all there is
};

void PrintTo(const OtherBusErrorCase& c, std::ostream* os) { *os << c.Name; }

class OwnCodeOtherBusError : public ::testing::TestWithParam<OtherBusErrorCase> {};

// A bus error that is not of the program's disk is no disk that went: the handler tells nothing
// and the system's default action ends the process (a core, where cores are kept).
TEST_P(OwnCodeOtherBusError, TakesTheSystemsDefaultAction) {
    const OtherBusErrorCase& c = GetParam();
    const ChildEnd end = RunChild(std::string("another bus error: ") + c.Name, [&c](int report) {
        Send(report, std::string(1, KeptLetter(tuning::own_code::KeepOwnCode({.DiskCanGo = true,
                                                                              .RefuseCopy = c.RefuseCopy,
                                                                              .RefuseLock = c.RefuseCopy}))));
        BusError(c.From);
        ::_exit(3);
    });
    ASSERT_TRUE(end.Status);
    EXPECT_EQ(end.Report.toStdString(), c.RefuseCopy ? "E" : "M");
    EXPECT_TRUE(WIFSIGNALED(*end.Status) && WTERMSIG(*end.Status) == SIGBUS) << *end.Status;
    EXPECT_EQ(end.Said.toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnCodeOtherBusError,
    ::testing::Values(OtherBusErrorCase{"FileOfAnotherDisk", BusErrorFrom::AnotherDisk, false},
                      OtherBusErrorCase{"FileOfAnotherDiskHandlerOnly", BusErrorFrom::AnotherDisk, true},
                      OtherBusErrorCase{"Raised", BusErrorFrom::Raised, false},
                      OtherBusErrorCase{"RaisedHandlerOnly", BusErrorFrom::Raised, true},
                      OtherBusErrorCase{"SentWithKill", BusErrorFrom::Sent, false}),
    [](const ::testing::TestParamInfo<OtherBusErrorCase>& info) { return std::string(info.param.Name); });

// Pointers the loader relocates at the start and then makes read-only (RELRO): the file holds no
// address of this run there.
const char* const kRelocated[] = {"the first", "the second", "the third"};

// The main program's read-only-after-relocation range holds the address.
bool InRelro(const void* address) {
    struct Query {
        uintptr_t Address;
        bool In = false;
    } query{reinterpret_cast<uintptr_t>(address)};
    ::dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            auto& q = *static_cast<Query*>(data);
            for (size_t i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = object->dlpi_phdr[i];
                const uintptr_t at = object->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_GNU_RELRO && at <= q.Address && q.Address < at + segment.p_memsz)
                    q.In = true;
            }
            return 1;  // the main program only: it comes first
        },
        &query);
    return query.In;
}

// What this process has read through read calls, in bytes (/proc/self/io).
unsigned long long BytesRead() {
    unsigned long long bytes = 0;
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:")) bytes = line.mid(6).trimmed().toULongLong();
    return bytes;
}

// The copy reads the executable's code from its file in large reads, not through its mapping (a
// page fault, and on a disk in user space a request, for each page), yet keeps what the loader
// wrote (the relocated pointers it then made read-only) as the loader wrote it; every range keeps
// the protection its mapping had; and the program runs on: code, relocated pointers, exceptions.
TEST(OwnCode, TheCopyReadsTheCodeFromTheFileKeepsWhatTheLoaderWroteAndEachProtection) {
    const ChildEnd end = RunChild("the copy's reads and protections", [](int report) {
        std::ostringstream out;
        if (!InRelro(&kRelocated[1])) out << " the table of pointers is not in the range made read-only;";
        const std::vector<Mapping> before = ExecutableMappings();
        unsigned long long code = 0;
        for (const Mapping& m : before)
            if (m.Perms == "r-xp") code += m.To - m.From;
        if (code == 0) out << " no code mapped from the executable;";
        const unsigned long long readBefore = BytesRead();
        const OwnCodeKept kept = tuning::own_code::KeepOwnCode({.DiskCanGo = true});
        const unsigned long long read = BytesRead() - readBefore;
        out << KeptLetter(kept);
        if (read < code)
            out << " read " << read << " bytes of the files, fewer than the " << code << " of code;";
        const std::vector<Mapping> after = Mappings();
        for (const Mapping& was : before) {
            uintptr_t covered = was.From;
            for (const Mapping& now : after) {
                if (now.To <= was.From || was.To <= now.From) continue;
                if (now.Perms != was.Perms)
                    out << " " << std::hex << std::max(now.From, was.From) << std::dec << " was " << was.Perms
                        << ", is " << now.Perms << ";";
                if (now.From <= covered) covered = std::max(covered, now.To);
            }
            if (covered < was.To) out << " " << std::hex << covered << std::dec << " no longer mapped;";
        }
        const char* const volatile* table = kRelocated;
        if (std::string(table[0]) + table[1] + table[2] != "the firstthe secondthe third")
            out << " a relocated pointer went wrong;";
        if (ThrownAndCaught(41) != 42) out << " the exception went wrong;";
        Send(report, out.str());
    });
    ASSERT_TRUE(end.Status);
    EXPECT_TRUE(WIFEXITED(*end.Status) && WEXITSTATUS(*end.Status) == 0) << *end.Status;
    EXPECT_EQ(end.Report.toStdString(), "M");
    EXPECT_EQ(end.Said.toStdString(), "");
}

TEST(OwnCode, TheLineNamesTheProgramFolderInTheDisksWords) {
    EXPECT_EQ(tuning::own_code::EndLine("/media/stick/Album"),
              "The program's own files on the disk of '/media/stick/Album' can no longer be read: the disk "
              "has gone. The program ends.\n");
}

// A device tree as the system's (/sys) shows it: each block device a folder under devices/, named
// by its numbers under dev/block/ and by its name under class/block/ through relative links; and a
// table of mounts as /proc/self/mountinfo shows it.
class DeviceTree {
public:
    // The tree lies under a folder named usb1, which says nothing of the devices in it.
    DeviceTree() : root_(folder_.path() + QStringLiteral("/usb1/sys")) {
        QDir().mkpath(root_);
        Write(MountInfoPath(), "");
    }

    std::string Root() const { return root_.toStdString(); }
    std::string Problem() const { return folder_.Problem(); }
    QString MountInfoPath() const { return folder_.path() + QStringLiteral("/mountinfo"); }
    tuning::own_code::System System() const { return {Root(), MountInfoPath().toStdString()}; }
    // A file of the tree's own folder: it lies on the disk the test's folder lies on.
    QString FileOfItsDisk(const QString& name) const {
        const QString path = folder_.path() + QLatin1Char('/') + name;
        Write(path, "an image\n");
        return path;
    }

    // A block device at `where` under devices/, its numbers, whether it says it is removable, and
    // the devices it is made over (their paths under devices/).
    void Device(const QString& where, const QString& numbers, std::optional<bool> removable,
                const QStringList& over = {}) {
        const QString device = root_ + QStringLiteral("/devices/") + where;
        QDir().mkpath(device);
        if (removable) Write(device + QStringLiteral("/removable"), *removable ? "1\n" : "0\n");
        QDir().mkpath(root_ + QStringLiteral("/dev/block"));
        QFile::link(QStringLiteral("../../devices/") + where,
                    root_ + QStringLiteral("/dev/block/") + numbers);
        QDir().mkpath(root_ + QStringLiteral("/class/block"));
        QFile::link(QStringLiteral("../../devices/") + where,
                    root_ + QStringLiteral("/class/block/") + where.section(QLatin1Char('/'), -1));
        for (const QString& under : over) {
            QDir().mkpath(device + QStringLiteral("/slaves"));
            const QString name = under.section(QLatin1Char('/'), -1);
            QFile::link(QDir(device + QStringLiteral("/slaves"))
                            .relativeFilePath(root_ + QStringLiteral("/devices/") + under),
                        device + QStringLiteral("/slaves/") + name);
        }
    }
    // A file of a folder under devices/ (a device's attribute), with its text.
    void Attribute(const QString& where, const QString& name, const QByteArray& text) {
        QDir().mkpath(root_ + QStringLiteral("/devices/") + where);
        Write(root_ + QStringLiteral("/devices/") + where + QLatin1Char('/') + name, text);
    }
    // A line of the table of mounts.
    void Mount(const QByteArray& line) {
        QFile file(MountInfoPath());
        if (file.open(QIODevice::Append)) file.write(line + '\n');
    }

private:
    static void Write(const QString& path, const QByteArray& text) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write(text);
    }
    testsupport::TemporaryFolder folder_{testsupport::PictureFolderTemplate(QStringLiteral("ty-sys"))};
    QString root_;
};

struct DiskCase {
    const char* Name;
    unsigned long Kind;
    unsigned Major, Minor;
    bool CanGo;
    bool TestsDiskIsAStick = false;  // the disk of the test's own folder a stick (else a fixed disk)
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.Name; }

class OwnCodeDisk : public ::testing::TestWithParam<DiskCase> {
protected:
    static void SetUpTestSuite() {
        onAFixedDisk_ = new DeviceTree;
        onAStick_ = new DeviceTree;
        Fill(*onAFixedDisk_, false);
        Fill(*onAStick_, true);
    }
    // The tree, with the disk the test's own folder lies on (whose files a loop device can lie
    // over) as a stick or as a fixed disk.
    static void Fill(DeviceTree& tree, bool testsDiskIsAStick) {
        const QString sata =
            QStringLiteral("pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda");
        const QString stick =
            QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
        const QString usbDisk =
            QStringLiteral("pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc");
        const QString card =
            QStringLiteral("pci0000:00/0000:00:1c.0/0000:02:00.0/host8/target8:0:0/8:0:0:0/block/sdd");
        // The numbers are of the block majors kept for local use (120-127), which no machine's own
        // disks have: the disk of the test's own folder, added below by its numbers, is not one
        // of them.
        tree.Device(sata, QStringLiteral("120:0"), false);
        tree.Device(sata + QStringLiteral("/sda1"), QStringLiteral("120:1"), std::nullopt);
        tree.Device(stick, QStringLiteral("120:16"), true);
        tree.Device(stick + QStringLiteral("/sdb1"), QStringLiteral("120:17"), std::nullopt);
        tree.Device(usbDisk, QStringLiteral("120:32"), false);
        tree.Device(usbDisk + QStringLiteral("/sdc1"), QStringLiteral("120:33"), std::nullopt);
        tree.Device(card, QStringLiteral("120:48"), true);
        tree.Device(card + QStringLiteral("/sdd1"), QStringLiteral("120:49"), std::nullopt);
        tree.Device(QStringLiteral("virtual/block/dm-0"), QStringLiteral("121:0"), false,
                    {stick + QStringLiteral("/sdb1")});
        tree.Device(QStringLiteral("virtual/block/dm-1"), QStringLiteral("121:1"), false,
                    {sata + QStringLiteral("/sda1")});
        // An SD card in a reader built in on PCI, and an eMMC soldered in: the MMC driver says
        // neither is removable; the card's type tells them apart.
        const QString reader =
            QStringLiteral("pci0000:00/0000:00:1c.4/0000:03:00.0/rtsx_pci_sdmmc.0/mmc_host");
        tree.Attribute(reader + QStringLiteral("/mmc0/mmc0:59b4"), QStringLiteral("type"), "SD\n");
        tree.Device(reader + QStringLiteral("/mmc0/mmc0:59b4/block/mmcblk0"), QStringLiteral("122:0"), false);
        tree.Device(reader + QStringLiteral("/mmc0/mmc0:59b4/block/mmcblk0/mmcblk0p1"),
                    QStringLiteral("122:1"), std::nullopt);
        const QString emmc = QStringLiteral("platform/soc/7c4000.mmc/mmc_host/mmc1/mmc1:0001");
        tree.Attribute(emmc, QStringLiteral("type"), "MMC\n");
        tree.Device(emmc + QStringLiteral("/block/mmcblk1"), QStringLiteral("122:32"), false);
        tree.Device(emmc + QStringLiteral("/block/mmcblk1/mmcblk1p2"), QStringLiteral("122:34"),
                    std::nullopt);
        // NVMe disks on PCI: in a Thunderbolt or USB4 case, behind a port that faces the outside
        // (the device says "removable"), and built in ("fixed", or "unknown" where the firmware
        // does not say).
        const QString nvmeCase =
            QStringLiteral("pci0000:00/0000:00:07.0/0000:20:00.0/0000:21:01.0/0000:22:00.0");
        tree.Attribute(nvmeCase, QStringLiteral("removable"), "removable\n");
        tree.Device(nvmeCase + QStringLiteral("/nvme/nvme1/nvme1n1"), QStringLiteral("123:0"), false);
        tree.Device(nvmeCase + QStringLiteral("/nvme/nvme1/nvme1n1/nvme1n1p1"), QStringLiteral("123:1"),
                    std::nullopt);
        const QString nvmeFixed = QStringLiteral("pci0000:00/0000:00:1d.0/0000:04:00.0");
        tree.Attribute(nvmeFixed, QStringLiteral("removable"), "fixed\n");
        tree.Device(nvmeFixed + QStringLiteral("/nvme/nvme0/nvme0n1"), QStringLiteral("123:2"), false);
        tree.Device(nvmeFixed + QStringLiteral("/nvme/nvme0/nvme0n1/nvme0n1p2"), QStringLiteral("123:3"),
                    std::nullopt);
        const QString nvmeUnknown = QStringLiteral("pci0000:00/0000:00:1d.4/0000:05:00.0");
        tree.Attribute(nvmeUnknown, QStringLiteral("removable"), "unknown\n");
        tree.Device(nvmeUnknown + QStringLiteral("/nvme/nvme2/nvme2n1"), QStringLiteral("123:4"), false);
        // The disk of the test's own folder, by its numbers, or, where it has none of its own, by
        // its mount's source; and loop devices over files of it.
        struct stat own {};
        ::stat(QFile::encodeName(tree.FileOfItsDisk(QStringLiteral("stick.img"))).constData(), &own);
        const QString itsDevice = testsDiskIsAStick ? QStringLiteral(
                                                          "pci0000:00/0000:00:14.0/usb4/4-1/4-1:1.0/"
                                                          "host9/target9:0:0/9:0:0:0/block/sdx")
                                                    : QStringLiteral(
                                                          "pci0000:00/0000:00:1f.2/ata2/host1/"
                                                          "target1:0:0/1:0:0:0/block/sdx");
        const QString itsNumbers = QStringLiteral("%1:%2").arg(major(own.st_dev)).arg(minor(own.st_dev));
        if (major(own.st_dev) != 0) {
            tree.Device(itsDevice, itsNumbers, testsDiskIsAStick);
        } else {
            tree.Device(itsDevice, QStringLiteral("125:0"), testsDiskIsAStick);
            tree.Mount("60 1 " + itsNumbers.toUtf8() + " / /the/tests/folder rw - ext4 /dev/ty-test/sdx rw");
        }
        const QString loop = QStringLiteral("virtual/block/loop0");
        tree.Device(loop, QStringLiteral("124:0"), false);
        tree.Attribute(loop + QStringLiteral("/loop"), QStringLiteral("backing_file"),
                       QFile::encodeName(tree.FileOfItsDisk(QStringLiteral("stick.img"))) + '\n');
        tree.Device(loop + QStringLiteral("/loop0p1"), QStringLiteral("124:8"), std::nullopt);
        const QString removed = QStringLiteral("virtual/block/loop1");
        tree.Device(removed, QStringLiteral("124:1"), false);
        tree.Attribute(removed + QStringLiteral("/loop"), QStringLiteral("backing_file"),
                       QFile::encodeName(tree.FileOfItsDisk(QStringLiteral("gone.img"))) + " (deleted)\n");
        QFile::remove(tree.FileOfItsDisk(QStringLiteral("gone.img")));
        tree.Device(QStringLiteral("virtual/block/loop2"), QStringLiteral("124:2"), false);  // over nothing
        // Disks numbered 0:N: btrfs on a stick and on a fixed NVMe disk (the mount names a device
        // by a path this machine does not have: the device tree knows it by its name), a memory disk.
        tree.Mount(
            "36 25 0:1000045 / /media/stick rw,relatime shared:1 - btrfs /dev/ty-test/sdb1 "
            "rw,space_cache=v2");
        tree.Mount("37 25 0:1000046 /@home /home rw,relatime shared:2 - btrfs /dev/ty-test/nvme0n1p2 rw");
        tree.Mount("38 25 0:1000030 / /tmp rw,nosuid shared:3 - tmpfs tmpfs rw,size=8G");
        tree.Mount("39 25 0:1000047 / /media/label\\040with\\040spaces rw - btrfs /dev/ty-test/mmcblk0p1 rw");
    }
    static void TearDownTestSuite() {
        delete onAFixedDisk_;
        delete onAStick_;
        onAFixedDisk_ = onAStick_ = nullptr;
    }
    static DeviceTree* onAFixedDisk_;
    static DeviceTree* onAStick_;
};
DeviceTree* OwnCodeDisk::onAFixedDisk_ = nullptr;
DeviceTree* OwnCodeDisk::onAStick_ = nullptr;

TEST_P(OwnCodeDisk, ByItsKindAndItsDevice) {
    const DiskCase& c = GetParam();
    const DeviceTree& tree = c.TestsDiskIsAStick ? *onAStick_ : *onAFixedDisk_;
    ASSERT_EQ(tree.Problem(), "");
    EXPECT_EQ(tuning::own_code::DiskCanGo(c.Kind, makedev(c.Major, c.Minor), tree.System()), c.CanGo);
}

constexpr unsigned long kExt4 = 0xef53, kVfat = 0x4d44, kTmpfs = 0x01021994, kBtrfs = 0x9123683e;

INSTANTIATE_TEST_SUITE_P(
    Kinds, OwnCodeDisk,
    ::testing::Values(DiskCase{"Fuse", 0x65735546, 0, 52, true}, DiskCase{"Nfs", 0x6969, 0, 53, true},
                      DiskCase{"Cifs", 0xff534d42, 0, 54, true}, DiskCase{"Smb2", 0xfe534d42, 0, 55, true},
                      DiskCase{"PartitionOfAFixedDisk", kExt4, 120, 1, false},
                      DiskCase{"PartitionOfARemovableStick", kVfat, 120, 17, true},
                      DiskCase{"PartitionOfAUsbDiskThatSaysItIsFixed", kExt4, 120, 33, true},
                      DiskCase{"WholeRemovableCard", kVfat, 120, 48, true},
                      DiskCase{"PartitionOfARemovableCard", kVfat, 120, 49, true},
                      DiskCase{"MappedOverAStick", kExt4, 121, 0, true},
                      DiskCase{"MappedOverAFixedDisk", kExt4, 121, 1, false},
                      DiskCase{"SdCardInABuiltInReader", kVfat, 122, 0, true},
                      DiskCase{"PartitionOfAnSdCardInABuiltInReader", kVfat, 122, 1, true},
                      DiskCase{"EmmcSolderedIn", kExt4, 122, 32, false},
                      DiskCase{"PartitionOfAnEmmcSolderedIn", kExt4, 122, 34, false},
                      DiskCase{"NvmeInAThunderboltCase", kExt4, 123, 0, true},
                      DiskCase{"PartitionOfAnNvmeInAThunderboltCase", kExt4, 123, 1, true},
                      DiskCase{"NvmeOnPciFixed", kExt4, 123, 2, false},
                      DiskCase{"PartitionOfAnNvmeOnPciFixed", kExt4, 123, 3, false},
                      DiskCase{"NvmeOnPciUnknown", kExt4, 123, 4, false},
                      DiskCase{"LoopOverAFileOnAStick", kExt4, 124, 0, true, true},
                      DiskCase{"PartitionOfALoopOverAFileOnAStick", kExt4, 124, 8, true, true},
                      DiskCase{"LoopOverAFileRemovedSinceOnAStick", kExt4, 124, 1, true, true},
                      DiskCase{"LoopOverAFileOnAFixedDisk", kExt4, 124, 0, false},
                      DiskCase{"LoopOverAFileRemovedSinceOnAFixedDisk", kExt4, 124, 1, false},
                      DiskCase{"LoopOverNothing", kExt4, 124, 2, false, true},
                      DiskCase{"BtrfsStick", kBtrfs, 0, 1000045, true},
                      DiskCase{"BtrfsOnAFixedNvme", kBtrfs, 0, 1000046, false},
                      DiskCase{"BtrfsOnAnSdCardMountedWithSpacesInItsName", kBtrfs, 0, 1000047, true},
                      DiskCase{"MemoryWithoutABlockDevice", kTmpfs, 0, 1000030, false},
                      DiskCase{"NumbersNoMountLists", kBtrfs, 0, 1000099, false},
                      DiskCase{"DeviceTheSystemDoesNotList", kExt4, 120, 64, false}),
    [](const ::testing::TestParamInfo<DiskCase>& info) { return std::string(info.param.Name); });

struct RealDiskCase {
    const char* Mode;  // the helper's argument
    int Status;        // its exit status; 0 with the sum on its output
    bool Line;         // the end's line on its standard error output
};

void PrintTo(const RealDiskCase& c, std::ostream* os) { *os << c.Mode; }

class OwnCodeOnAFuseDisk : public ::testing::TestWithParam<RealDiskCase> {};

// The helper program runs from a FAT disk through FUSE; once it is up, its file's cached pages are
// dropped (an open of the file on a disk in user space drops them all, those the program has mapped
// too), and the disk's driver is killed. Then the helper reads what it has not read yet.
TEST_P(OwnCodeOnAFuseDisk, AProgramWhoseDiskWentAfterItsPagesWereDroppedEndsAsTheCaseSays) {
    const RealDiskCase& c = GetParam();
    testsupport::FatDisk fat;
    if (!fat.Problem().isEmpty()) {
        testsupport::CannotRun(fat.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    EXPECT_TRUE(tuning::own_code::DiskCanGo(QFile::encodeName(fat.Path()).constData()));
    const QString helper = fat.Path() + QStringLiteral("/helper");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TY_OWN_CODE_HELPER), helper));
    const QByteArray program = QFile::encodeName(helper);
    ::chmod(program.constData(), 0755);

    int in[2], out[2], err[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::execl(program.constData(), program.constData(), c.Mode, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ASSERT_GT(child, 0);
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    QByteArray ready;
    for (int b; ready.size() < 6 && (b = testsupport::ReadByteBy(out[0], deadline)) >= 0;) ready += char(b);
    EXPECT_EQ(ready.toStdString(), "ready\n");
    // Its pages go only once it waits for its line: the code between its "ready" and that wait is
    // not what the case is about.
    EXPECT_TRUE(WaitsForItsInput(child, deadline)) << "the helper did not wait for its line";

    const int fd = ::open(program.constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    if (fd >= 0) {
        EXPECT_EQ(::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        ::close(fd);
    }
    ::kill(fat.FileSystemProcess(), SIGKILL);
    struct stat st {};
    while (::stat(QFile::encodeName(fat.Path()).constData(), &st) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        ::usleep(10000);
    EXPECT_NE(::stat(QFile::encodeName(fat.Path()).constData(), &st), 0) << "the disk did not go";

    const std::string notSent = SendToChild(in[1], "go\n");
    EXPECT_EQ(notSent, "") << "the helper ended before it was told to go on";
    ::close(in[1]);
    QByteArray said, told;
    if (!testsupport::ReadToEndBy(out[0], said, deadline) ||
        !testsupport::ReadToEndBy(err[0], told, deadline))
        testsupport::ChildTimedOut(child, "the helper's end");
    ::close(out[0]);
    ::close(err[0]);
    const std::optional<int> status = testsupport::WaitForChild(child, "the helper's end", deadline);
    ASSERT_TRUE(status);
    if (c.Status == SIGBUS + 128) {
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGBUS) << *status;
    } else {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == c.Status) << *status;
    }
    if (c.Status == 0) {
        EXPECT_TRUE(said.startsWith("sum ")) << said.toStdString();
    }
    EXPECT_EQ(told.toStdString(),
              c.Line ? tuning::own_code::EndLine(fat.Path().toStdString()) : std::string());
}

INSTANTIATE_TEST_SUITE_P(Modes, OwnCodeOnAFuseDisk,
                         ::testing::Values(RealDiskCase{"keep", 0, false}, RealDiskCase{"end-only", 1, true},
                                           // Without either, the kernel's bus error: the case above
                                           // would catch the fault.
                                           RealDiskCase{"nothing", SIGBUS + 128, false}),
                         [](const ::testing::TestParamInfo<RealDiskCase>& info) {
                             std::string name = info.param.Mode;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// A helper that ended before it was told to go on (here at once: it knows no such mode) fails the
// case that wrote to it, by name; the write's broken pipe does not end the test program.
TEST(OwnCode, AHelperThatEndedEarlyFailsItsCaseNotTheTestProgram) {
    int in[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::execl(TY_OWN_CODE_HELPER, TY_OWN_CODE_HELPER, "no-such-mode", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in[0]);
    ASSERT_GT(child, 0);
    const std::optional<int> status =
        testsupport::WaitForChild(child, "the helper's early end", testsupport::ChildDeadline());
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 2) << *status;
    EXPECT_EQ(SendToChild(in[1], "go\n"), std::strerror(EPIPE));
    ::close(in[1]);
}

TEST(OwnCode, AFolderOfTheSystemsOwnCannotGo) { EXPECT_FALSE(tuning::own_code::DiskCanGo("/proc")); }

}  // namespace
