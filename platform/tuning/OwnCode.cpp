// The program's own code kept readable while it runs from a disk that can go away (OwnCode.h).

#include "platform/tuning/OwnCode.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/common/DiskKinds.h"

// The bounds of the sections the bus-error handler runs from, which the linker gives every section
// whose name is a C name.
extern "C" {
extern const char __start_ty_own_code[];  // NOLINT(bugprone-reserved-identifier)
extern const char __stop_ty_own_code[];   // NOLINT(bugprone-reserved-identifier)
}

namespace {

constexpr size_t kLineBytes = 8192;
constexpr size_t kStackBytes = size_t(64) << 10;

// The handler's line, in a section of its own, which the install puts into memory of its own and
// locks. Written before the handler is installed, read only by it.
struct EndText {
    size_t Length;
    char Line[kLineBytes];
};
alignas(4096) __attribute__((section("ty_own_data"))) EndText gEnd;

void* gStack = nullptr;
bool gInstalled = false;

// The system calls of the handler, made in its own code: a call into the C library would go
// through the executable's call table (its PLT), whose page lies on the disk that went.
// NOLINTBEGIN(hicpp-no-assembler)
#if defined(__x86_64__)
__attribute__((always_inline)) inline long RawWrite(int fd, const char* from, size_t bytes) {
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(long(SYS_write)), "D"(long(fd)), "S"(from), "d"(bytes)
                 : "rcx", "r11", "memory");
    return result;
}
__attribute__((always_inline)) inline void RawExit(int status) {
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(long(SYS_exit_group)), "D"(long(status))
                 : "rcx", "r11", "memory");
}
#elif defined(__aarch64__)
__attribute__((always_inline)) inline long RawWrite(int fd, const char* from, size_t bytes) {
    register long x8 asm("x8") = SYS_write;
    register long x0 asm("x0") = fd;
    register long x1 asm("x1") = long(from);
    register long x2 asm("x2") = long(bytes);
    asm volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
    return x0;
}
__attribute__((always_inline)) inline void RawExit(int status) {
    register long x8 asm("x8") = SYS_exit_group;
    register long x0 asm("x0") = status;
    asm volatile("svc #0" : "+r"(x0) : "r"(x8) : "memory");
}
#else
// Elsewhere through the C library: its code lies on the system's disk, only the call's stub in
// the executable may be lost.
inline long RawWrite(int fd, const char* from, size_t bytes) {
    const long n = ::syscall(SYS_write, fd, from, bytes);
    return n < 0 ? -errno : n;
}
inline void RawExit(int status) { ::syscall(SYS_exit_group, status); }
#endif
// NOLINTEND(hicpp-no-assembler)

// Writes the line and ends the process with 1. It reads nothing but its line and runs nothing but
// its own code (in the section ty_own_code), on its own stack: none of them lies on the disk.
__attribute__((section("ty_own_code"), noinline, no_stack_protector, no_instrument_function,
               no_sanitize("address", "undefined"))) void
EndOnBusError(int /*signal*/) {
    const char* at = gEnd.Line;
    size_t left = gEnd.Length;
    while (left > 0) {
        const long n = RawWrite(STDERR_FILENO, at, left);
        if (n == -EINTR) continue;
        if (n <= 0) break;
        at += n;
        left -= size_t(n);
    }
    for (;;) RawExit(1);
}

uintptr_t PageSize() { return uintptr_t(::sysconf(_SC_PAGESIZE)); }

// Locks the whole pages of the range; false where the system refuses.
bool LockRange(const void* from, size_t bytes) {
    const uintptr_t page = PageSize();
    const uintptr_t start = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + bytes + page - 1) & ~(page - 1);
    return ::mlock(reinterpret_cast<const void*>(start), end - start) == 0;
}

// Replaces the whole pages of the range, part of one private mapping, by a copy in memory of the
// process's own, at the same address and with the protection `prot`: the bytes are copied while
// the disk is there, and the copy is moved over the range in one step, so that the code that runs
// meanwhile (this function's own too) finds the same bytes before and after. False, the range left
// as it was, where the system gives no memory for the copy (or the range cannot be read).
bool CopyInPlace(uintptr_t from, uintptr_t to, int prot) {
    if (!(prot & PROT_READ)) return false;
    const uintptr_t page = PageSize();
    from &= ~(page - 1);
    to = (to + page - 1) & ~(page - 1);
    const size_t bytes = to - from;
    void* copy = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) return false;
    std::memcpy(copy, reinterpret_cast<const void*>(from), bytes);
    if (::mprotect(copy, bytes, prot) != 0 || ::mremap(copy, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED,
                                                       reinterpret_cast<void*>(from)) == MAP_FAILED) {
        ::munmap(copy, bytes);
        return false;
    }
    return true;
}

// The protection of a mapping of /proc/self/maps ("r-xp").
int Protection(const char* perms) {
    return (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
           (perms[2] == 'x' ? PROT_EXEC : 0);
}

// The protection of the mapping that holds the address; none where it is not mapped or the
// mappings cannot be read.
std::optional<int> ProtectionAt(uintptr_t address);

// CopyInPlace for each whole page of the range, each with its own mapping's protection.
void CopyPagesInPlace(uintptr_t from, uintptr_t to) {
    const uintptr_t page = PageSize();
    for (uintptr_t at = from & ~(page - 1); at < to; at += page)
        if (const std::optional<int> prot = ProtectionAt(at)) CopyInPlace(at, at + page, *prot);
}

std::string ReadWhole(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char chunk[8192];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, size_t(n));
    }
    ::close(fd);
    return text;
}

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string result(real);
    ::free(real);
    return result;
}

bool FileSaysOne(const std::string& path) {
    const std::string text = ReadWhole(path.c_str());
    return !text.empty() && text[0] == '1';
}

// Whether the block device whose folder in the system's device tree `entry` names (or links to)
// can be pulled: the device or the whole disk of a partition says it is removable, it hangs on a
// USB bus (many USB disks do not call themselves removable), or a device it is made over can be.
bool BlockDeviceCanGo(const std::string& entry, const std::string& devices, int depth) {
    const std::string real = RealPath(entry);
    if (real.empty() || real.compare(0, devices.size(), devices) != 0) return false;
    if (FileSaysOne(real + "/removable")) return true;
    const size_t slash = real.rfind('/');
    if (slash != std::string::npos && FileSaysOne(real.substr(0, slash) + "/removable")) return true;
    // Only the part below the device tree's own folder is read: where the tree lies says nothing.
    const std::string below = real.substr(devices.size());
    for (size_t at = below.find("/usb"); at != std::string::npos; at = below.find("/usb", at + 1)) {
        const size_t next = at + 4;
        if (next < below.size() && below[next] >= '0' && below[next] <= '9') return true;
    }
    if (depth >= 8) return false;
    DIR* slaves = ::opendir((real + "/slaves").c_str());
    if (!slaves) return false;
    bool canGo = false;
    while (const dirent* slave = ::readdir(slaves)) {
        if (slave->d_name[0] == '.') continue;
        if (BlockDeviceCanGo(real + "/slaves/" + slave->d_name, devices, depth + 1)) {
            canGo = true;
            break;
        }
    }
    ::closedir(slaves);
    return canGo;
}

// Installs the handler that ends the program on a bus error, its code, line and stack locked.
void InstallEnd(const std::string& folder) {
    if (gInstalled) return;
    const std::string line = tuning::own_code::EndLine(folder);
    gEnd.Length = std::min(line.size(), kLineBytes);
    std::memcpy(gEnd.Line, line.data(), gEnd.Length);
    // The handler's code and line in memory of their own (a copy of what may still be the file's
    // pages), locked. Within a limit that refuses them, the handler is still better than none.
    const uintptr_t code = reinterpret_cast<uintptr_t>(__start_ty_own_code);
    const uintptr_t codeEnd = reinterpret_cast<uintptr_t>(__stop_ty_own_code);
    const uintptr_t text = reinterpret_cast<uintptr_t>(&gEnd);
    CopyPagesInPlace(code, codeEnd);
    CopyPagesInPlace(text, text + sizeof gEnd);
    LockRange(&gEnd, sizeof gEnd);
    LockRange(__start_ty_own_code, codeEnd - code);
    void* stack = ::mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (stack != MAP_FAILED) {
        LockRange(stack, kStackBytes);
        stack_t alternate{};
        alternate.ss_sp = stack;
        alternate.ss_size = kStackBytes;
        if (::sigaltstack(&alternate, nullptr) == 0)
            gStack = stack;
        else
            ::munmap(stack, kStackBytes);
    }
    struct sigaction action {};
    action.sa_handler = EndOnBusError;
    // Nothing else of the program runs meanwhile: the other signals' handlers lie on the disk.
    sigfillset(&action.sa_mask);
    action.sa_flags = gStack ? SA_ONSTACK : 0;
    gInstalled = ::sigaction(SIGBUS, &action, nullptr) == 0;
}

// A mapping of /proc/self/maps.
struct Mapping {
    uintptr_t From = 0, To = 0;
    char Perms[5] = {};
    unsigned int Major = 0, Minor = 0;
    unsigned long Inode = 0;
    std::string Path;
};

std::vector<Mapping> ReadMappings() {
    std::vector<Mapping> all;
    const std::string maps = ReadWhole("/proc/self/maps");
    size_t at = 0;
    while (at < maps.size()) {
        size_t end = maps.find('\n', at);
        if (end == std::string::npos) end = maps.size();
        const std::string line = maps.substr(at, end - at);
        at = end + 1;
        Mapping m;
        unsigned long from = 0, to = 0, offset = 0;
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %4s %lx %x:%x %lu %n", &from, &to, m.Perms, &offset, &m.Major,
                        &m.Minor, &m.Inode, &pathAt) < 7)
            continue;
        m.From = from;
        m.To = to;
        if (pathAt > 0) m.Path = line.substr(size_t(pathAt));
        all.push_back(std::move(m));
    }
    return all;
}

std::optional<int> ProtectionAt(uintptr_t address) {
    for (const Mapping& m : ReadMappings())
        if (m.From <= address && address < m.To) return Protection(m.Perms);
    return std::nullopt;
}

// The mappings of the executable, and of any other file of its folder.
std::vector<Mapping> OwnMappings(const struct stat& exe, const std::string& exePath,
                                 const std::string& folder) {
    std::vector<Mapping> own;
    for (Mapping& m : ReadMappings()) {
        if (m.Inode == 0) continue;
        const bool ofExe =
            (m.Major == major(exe.st_dev) && m.Minor == minor(exe.st_dev) && m.Inode == exe.st_ino) ||
            m.Path == exePath;
        const bool ofFolder = m.Path.size() > folder.size() + 1 &&
                              m.Path.compare(0, folder.size(), folder) == 0 && m.Path[folder.size()] == '/';
        if (ofExe || ofFolder) own.push_back(std::move(m));
    }
    return own;
}

// Replaces every private mapping of the program's files by a copy in memory; false when one is left
// (no copy could be made, or `refuse`), or none was found.
bool CopyMappings(const std::vector<Mapping>& own, bool refuse) {
    bool all = !own.empty();
    for (const Mapping& m : own) {
        if (refuse || m.Perms[3] != 'p' || !CopyInPlace(m.From, m.To, Protection(m.Perms))) all = false;
    }
    return all;
}

// Locks every mapping of the program's files; false when the system refused one (or `refuse`), or
// none was found.
bool LockMappings(const std::vector<Mapping>& own, bool refuse) {
    bool all = !own.empty();
    for (const Mapping& m : own)
        if (refuse || ::mlock(reinterpret_cast<const void*>(m.From), m.To - m.From) != 0) all = false;
    return all;
}

}  // namespace

namespace tuning {

namespace own_code {

bool DiskCanGo(unsigned long kind, dev_t device, const std::string& sysfs) {
    if (common::InUserSpaceOrOnNetwork(kind)) return true;
    // A disk without a block device of its own (a memory disk, an overlay): nothing to pull.
    if (major(device) == 0) return false;
    const std::string devices = RealPath(sysfs + "/devices");
    if (devices.empty()) return false;
    return BlockDeviceCanGo(
        sysfs + "/dev/block/" + std::to_string(major(device)) + ':' + std::to_string(minor(device)), devices,
        0);
}

bool DiskCanGo(const char* path) {
    const std::optional<unsigned long> kind = common::DiskKind(path);
    struct stat st {};
    if (!kind || ::stat(path, &st) != 0) return false;
    return DiskCanGo(*kind, st.st_dev, "/sys");
}

std::string EndLine(const std::string& folder) {
    return "The program's own files on the disk of '" + folder +
           "' can no longer be read: the disk has gone. The program ends.\n";
}

OwnCodeKept KeepOwnCode(const Answers& answers) {
    char exePath[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", exePath, PATH_MAX);
    struct stat exe {};
    if (length <= 0 || ::stat("/proc/self/exe", &exe) != 0) return OwnCodeKept::FixedDisk;
    const std::string path(exePath, size_t(length));
    const size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    const bool canGo = answers.DiskCanGo ? *answers.DiskCanGo : DiskCanGo(path.c_str());
    if (!canGo) return OwnCodeKept::FixedDisk;
    if (CopyMappings(OwnMappings(exe, path, folder), answers.RefuseCopy)) {
        InstallEnd(folder);
        return OwnCodeKept::InMemory;
    }
    // The handler first: its few pages are locked before the executable's megabytes can use up
    // the limit. What could be copied is no longer a mapping of the files.
    InstallEnd(folder);
    return LockMappings(OwnMappings(exe, path, folder), answers.RefuseLock) ? OwnCodeKept::Locked
                                                                            : OwnCodeKept::EndOnly;
}

std::vector<Range> EndPieces() {
    if (!gInstalled) return {};
    std::vector<Range> pieces{{__start_ty_own_code, size_t(__stop_ty_own_code - __start_ty_own_code)},
                              {&gEnd, sizeof gEnd}};
    if (gStack) pieces.push_back({gStack, kStackBytes});
    return pieces;
}

}  // namespace own_code

OwnCodeKept KeepOwnCode() { return own_code::KeepOwnCode({}); }

}  // namespace tuning
