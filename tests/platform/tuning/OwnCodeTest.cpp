// The program's own code kept readable where its disk can go: on such a disk every mapping of the
// executable is replaced by a copy in memory (or, where no copy can be made, locked), and a bus
// error (a page of a mapped file that can no longer be read) ends the process with status 1 and one
// line on its standard error output, whatever was had, within the system's limit of locked memory
// too; on a fixed disk nothing changes. A program run from a real FUSE disk whose driver ends after
// its file's cached pages were dropped runs on. Which disks can go, by their kind and by the
// system's device tree. The cases that keep code run in forked children: a copy, a lock and a
// signal handler stay with the process that made them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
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

// Reads a page of a mapped file that has been cut to nothing: the kernel answers with SIGBUS, as it
// does when a page of a file cannot be read from a disk that went.
void TouchAPageThatIsGone() {
    const int fd = ::memfd_create("own-code-gone", MFD_CLOEXEC);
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
        TouchAPageThatIsGone();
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

TEST(OwnCode, TheLineNamesTheProgramFolderInTheDisksWords) {
    EXPECT_EQ(tuning::own_code::EndLine("/media/stick/Album"),
              "The program's own files on the disk of '/media/stick/Album' can no longer be read: the disk "
              "has gone. The program ends.\n");
}

// A device tree as the system's (/sys) shows it: each block device a folder under devices/, named
// by its numbers under dev/block/ through a relative link.
class DeviceTree {
public:
    // The tree lies under a folder named usb1, which says nothing of the devices in it.
    DeviceTree() : root_(folder_.path() + QStringLiteral("/usb1/sys")) {}

    std::string Root() const { return root_.toStdString(); }
    std::string Problem() const { return folder_.Problem(); }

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
        for (const QString& under : over) {
            QDir().mkpath(device + QStringLiteral("/slaves"));
            const QString name = under.section(QLatin1Char('/'), -1);
            QFile::link(QDir(device + QStringLiteral("/slaves"))
                            .relativeFilePath(root_ + QStringLiteral("/devices/") + under),
                        device + QStringLiteral("/slaves/") + name);
        }
    }

private:
    static void Write(const QString& path, const char* text) {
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
};

void PrintTo(const DiskCase& c, std::ostream* os) { *os << c.Name; }

class OwnCodeDisk : public ::testing::TestWithParam<DiskCase> {
protected:
    static void SetUpTestSuite() {
        tree_ = new DeviceTree;
        const QString sata =
            QStringLiteral("pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda");
        const QString stick =
            QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
        const QString usbDisk =
            QStringLiteral("pci0000:00/0000:00:14.0/usb3/3-2/3-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc");
        const QString card =
            QStringLiteral("pci0000:00/0000:00:1c.0/0000:02:00.0/host8/target8:0:0/8:0:0:0/block/sdd");
        tree_->Device(sata, QStringLiteral("8:0"), false);
        tree_->Device(sata + QStringLiteral("/sda1"), QStringLiteral("8:1"), std::nullopt);
        tree_->Device(stick, QStringLiteral("8:16"), true);
        tree_->Device(stick + QStringLiteral("/sdb1"), QStringLiteral("8:17"), std::nullopt);
        tree_->Device(usbDisk, QStringLiteral("8:32"), false);
        tree_->Device(usbDisk + QStringLiteral("/sdc1"), QStringLiteral("8:33"), std::nullopt);
        tree_->Device(card, QStringLiteral("8:48"), true);
        tree_->Device(card + QStringLiteral("/sdd1"), QStringLiteral("8:49"), std::nullopt);
        tree_->Device(QStringLiteral("virtual/block/dm-0"), QStringLiteral("253:0"), false,
                      {stick + QStringLiteral("/sdb1")});
        tree_->Device(QStringLiteral("virtual/block/dm-1"), QStringLiteral("253:1"), false,
                      {sata + QStringLiteral("/sda1")});
    }
    static void TearDownTestSuite() {
        delete tree_;
        tree_ = nullptr;
    }
    static DeviceTree* tree_;
};
DeviceTree* OwnCodeDisk::tree_ = nullptr;

TEST_P(OwnCodeDisk, ByItsKindAndItsDevice) {
    ASSERT_EQ(tree_->Problem(), "");
    const DiskCase& c = GetParam();
    EXPECT_EQ(tuning::own_code::DiskCanGo(c.Kind, makedev(c.Major, c.Minor), tree_->Root()), c.CanGo);
}

constexpr unsigned long kExt4 = 0xef53, kVfat = 0x4d44, kTmpfs = 0x01021994;

INSTANTIATE_TEST_SUITE_P(
    Kinds, OwnCodeDisk,
    ::testing::Values(DiskCase{"Fuse", 0x65735546, 0, 52, true}, DiskCase{"Nfs", 0x6969, 0, 53, true},
                      DiskCase{"Cifs", 0xff534d42, 0, 54, true}, DiskCase{"Smb2", 0xfe534d42, 0, 55, true},
                      DiskCase{"PartitionOfAFixedDisk", kExt4, 8, 1, false},
                      DiskCase{"PartitionOfARemovableStick", kVfat, 8, 17, true},
                      DiskCase{"PartitionOfAUsbDiskThatSaysItIsFixed", kExt4, 8, 33, true},
                      DiskCase{"WholeRemovableCard", kVfat, 8, 48, true},
                      DiskCase{"PartitionOfARemovableCard", kVfat, 8, 49, true},
                      DiskCase{"MappedOverAStick", kExt4, 253, 0, true},
                      DiskCase{"MappedOverAFixedDisk", kExt4, 253, 1, false},
                      DiskCase{"MemoryWithoutABlockDevice", kTmpfs, 0, 30, false},
                      DiskCase{"DeviceTheSystemDoesNotList", kExt4, 8, 64, false}),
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

    (void)!::write(in[1], "go\n", 3);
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

TEST(OwnCode, AFolderOfTheSystemsOwnCannotGo) { EXPECT_FALSE(tuning::own_code::DiskCanGo("/proc")); }

}  // namespace
