// The program's own code kept readable while it runs from a disk that can go away (OwnCode.h).

#include "platform/tuning/OwnCode.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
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
#include "platform/tuning/PagePopulate.h"

// The bounds of the sections the bus-error handler runs from, which the linker gives every section
// whose name is a C name.
extern "C" {
extern const char __start_ty_own_code[];  // NOLINT(bugprone-reserved-identifier)
extern const char __stop_ty_own_code[];   // NOLINT(bugprone-reserved-identifier)
}

namespace {

constexpr size_t kLineBytes = 8192;
constexpr size_t kStackBytes = size_t(64) << 10;
constexpr size_t kKeptRanges = 64;
// How deep a device made over another (an encrypted stick, a loop device over a file of a disk
// that is itself made over another) is followed.
constexpr int kDepth = 8;

// What the handler reads, in a section of its own, which the install puts into memory of its own
// and locks. Written before the handler is installed, read only by it.
struct EndText {
    size_t Length;
    char Line[kLineBytes];
    char Maps[32];  // "/proc/self/maps": a text of the executable's own may be on the disk that went
    // The disk of the program's files as /proc/self/maps names it (the kernel's own device numbers
    // of the file system, which for a disk without a block device of its own, 0:N, may differ from
    // what stat says).
    unsigned long Major, Minor;
    // The ranges the program's files were mapped at: a bus error there is the disk's, whatever the
    // mappings say by then.
    size_t Kept;
    uintptr_t KeptFrom[kKeptRanges], KeptTo[kKeptRanges];
};
alignas(4096) __attribute__((section("ty_own_data"))) EndText gEnd;

void* gStack = nullptr;
bool gInstalled = false;

// The handler's own code: inlined into it, so that all of it lies in its section, and free of calls
// into the C library, whose call table (the executable's PLT) lies on the disk that went; nor any
// table or text of the executable's read-only data (no switch, no literal).
#define TY_OWN_CODE __attribute__((always_inline)) inline

// NOLINTBEGIN(hicpp-no-assembler)
#if defined(__x86_64__)
TY_OWN_CODE long Raw(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
    long result;
    register long r10 asm("r10") = d;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                 : "rcx", "r11", "memory");
    return result;
}
#elif defined(__aarch64__)
TY_OWN_CODE long Raw(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
    register long x8 asm("x8") = number;
    register long x0 asm("x0") = a;
    register long x1 asm("x1") = b;
    register long x2 asm("x2") = c;
    register long x3 asm("x3") = d;
    asm volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2), "r"(x3) : "memory");
    return x0;
}
#else
// Elsewhere through the C library: its code lies on the system's disk, only the call's stub in
// the executable may be lost.
inline long Raw(long number, long a = 0, long b = 0, long c = 0, long d = 0) {
    const long n = ::syscall(number, a, b, c, d);
    return n < 0 ? -errno : n;
}
#endif
// NOLINTEND(hicpp-no-assembler)

// A number of a line of /proc/self/maps, in hexadecimal (base 16) or decimal; `at` moved past it.
TY_OWN_CODE unsigned long Number(const char*& at, const char* end, unsigned base) {
    unsigned long value = 0;
    for (; at < end; ++at) {
        const char c = *at;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else
            break;
        value = value * base + digit;
    }
    return value;
}

TY_OWN_CODE bool Skip(const char*& at, const char* end, char c) {
    if (at >= end || *at != c) return false;
    ++at;
    return true;
}

// For a line of /proc/self/maps: -1 where its mapping does not hold the address; else whether it
// is a mapping of a file on the program's disk (1) or not (0).
TY_OWN_CODE int MappingOfProgramDisk(const char* at, const char* end, uintptr_t address) {
    const unsigned long from = Number(at, end, 16);
    if (!Skip(at, end, '-')) return -1;
    const unsigned long to = Number(at, end, 16);
    if (address < from || address >= to) return -1;
    if (!Skip(at, end, ' ')) return 0;
    while (at < end && *at != ' ') ++at;  // the protection
    if (!Skip(at, end, ' ')) return 0;
    Number(at, end, 16);  // the offset
    if (!Skip(at, end, ' ')) return 0;
    const unsigned long major = Number(at, end, 16);
    if (!Skip(at, end, ':')) return 0;
    const unsigned long minor = Number(at, end, 16);
    if (!Skip(at, end, ' ')) return 0;
    const unsigned long inode = Number(at, end, 10);
    return inode != 0 && major == gEnd.Major && minor == gEnd.Minor ? 1 : 0;
}

// Whether the address lies in a range of the program's files or in a mapping of a file on the
// program's disk, as /proc/self/maps, read with the system's calls alone, says now.
TY_OWN_CODE bool OfProgramDisk(uintptr_t address) {
    for (size_t i = 0; i < gEnd.Kept; ++i)
        if (gEnd.KeptFrom[i] <= address && address < gEnd.KeptTo[i]) return true;
    const long fd = Raw(SYS_openat, AT_FDCWD, long(gEnd.Maps), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[8192];
    long from = 0;  // the place in the file of buffer[0]
    int answer = -1;
    while (answer < 0) {
        long n;
        do n = Raw(SYS_pread64, fd, long(buffer), long(sizeof buffer), from);
        while (n == -EINTR);
        if (n <= 0) break;
        long line = 0;
        for (;;) {
            long end = line;
            while (end < n && buffer[end] != '\n') ++end;
            if (end == n) break;
            answer = MappingOfProgramDisk(buffer + line, buffer + end, address);
            if (answer >= 0) break;
            line = end + 1;
        }
        if (line == 0) break;  // a line longer than the buffer
        from += line;
    }
    Raw(SYS_close, fd);
    return answer == 1;
}

// A bus error of a page of the program's disk writes the line and ends the process with 1. It
// reads nothing but what the install gave it and /proc/self/maps, and runs nothing but its own
// code (in the section ty_own_code), on its own stack: none of them lies on the disk. Any other
// bus error (a file of another disk cut short, a signal sent) takes the system's default action:
// the handler puts it back and returns, where the fault repeats, or sends the signal again.
__attribute__((section("ty_own_code"), noinline, no_stack_protector, no_instrument_function,
               no_sanitize("address", "undefined"))) void
EndOnBusError(int /*signal*/, siginfo_t* info, void* /*context*/) {
    const int code = info->si_code;
    const bool fault = code > 0 && code != BUS_MCEERR_AO;
    if (!fault || !OfProgramDisk(reinterpret_cast<uintptr_t>(info->si_addr))) {
        const long byDefault[4] = {long(SIG_DFL), 0, 0, 0};  // the kernel's sigaction
        Raw(SYS_rt_sigaction, SIGBUS, long(byDefault), 0, 8);
        if (!fault) Raw(SYS_tgkill, Raw(SYS_getpid), Raw(SYS_gettid), SIGBUS);
        return;
    }
    const char* at = gEnd.Line;
    size_t left = gEnd.Length;
    while (left > 0) {
        const long n = Raw(SYS_write, STDERR_FILENO, long(at), long(left));
        if (n == -EINTR) continue;
        if (n <= 0) break;
        at += n;
        left -= size_t(n);
    }
    for (;;) Raw(SYS_exit_group, 1);
}

uintptr_t PageSize() { return uintptr_t(::sysconf(_SC_PAGESIZE)); }

// Locks the whole pages of the range; false where the system refuses.
bool LockRange(const void* from, size_t bytes) {
    const uintptr_t page = PageSize();
    const uintptr_t start = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + bytes + page - 1) & ~(page - 1);
    return ::mlock(reinterpret_cast<const void*>(start), end - start) == 0;
}

std::string ReadWhole(const char* path) {
    std::string text;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    // In large reads: each read of /proc/self/maps walks the process's mappings again.
    constexpr size_t kChunk = size_t(64) << 10;
    for (;;) {
        const size_t had = text.size();
        text.resize(had + kChunk);
        const ssize_t n = ::read(fd, text.data() + had, kChunk);
        text.resize(had + size_t(std::max<ssize_t>(n, 0)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
    }
    ::close(fd);
    return text;
}

// A mapping of /proc/self/maps.
struct Mapping {
    uintptr_t From = 0, To = 0;
    char Perms[5] = {};
    unsigned long Offset = 0;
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
        unsigned long from = 0, to = 0;
        int pathAt = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx %4s %lx %x:%x %lu %n", &from, &to, m.Perms, &m.Offset,
                        &m.Major, &m.Minor, &m.Inode, &pathAt) < 7)
            continue;
        m.From = from;
        m.To = to;
        if (pathAt > 0) m.Path = line.substr(size_t(pathAt));
        all.push_back(std::move(m));
    }
    return all;
}

// The protection of a mapping of /proc/self/maps ("r-xp").
int Protection(const char* perms) {
    return (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) |
           (perms[2] == 'x' ? PROT_EXEC : 0);
}

// A range of addresses, [From, To).
struct Span {
    uintptr_t From, To;
};

// The pages of the loaded programs and libraries, by what the loader did to them: those of a
// segment it maps read-only and never writes hold their file's bytes as the file has them; those
// of a writable segment, of the part it writes and then makes read-only (RELRO: the relocated
// pointers, the call table), and every segment of an object that relocates its code are written.
struct Segments {
    std::vector<Span> AsInTheFile, Written;
};

bool RelocatesItsCode(const dl_phdr_info& object) {
    for (size_t i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object.dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC) continue;
        for (const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dlpi_addr + segment.p_vaddr);
             entry->d_tag != DT_NULL; ++entry)
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL)))
                return true;
    }
    return false;
}

int AddSegments(dl_phdr_info* object, size_t /*size*/, void* data) {
    auto& segments = *static_cast<Segments*>(data);
    const uintptr_t page = PageSize();
    const bool codeRelocated = RelocatesItsCode(*object);
    for (size_t i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[i];
        const uintptr_t at = object->dlpi_addr + segment.p_vaddr;
        const uintptr_t from = at & ~(page - 1);
        if (segment.p_type == PT_GNU_RELRO ||
            (segment.p_type == PT_LOAD && ((segment.p_flags & PF_W) || codeRelocated))) {
            segments.Written.push_back({from, (at + segment.p_memsz + page - 1) & ~(page - 1)});
        } else if (segment.p_type == PT_LOAD) {
            // A part beyond the file's bytes is zeros the loader writes: only whole pages of the
            // file before it.
            const uintptr_t end = at + segment.p_filesz;
            segments.AsInTheFile.push_back({from, segment.p_memsz > segment.p_filesz
                                                      ? end & ~(page - 1)
                                                      : (end + page - 1) & ~(page - 1)});
        }
    }
    return 0;
}

bool Within(const std::vector<Span>& spans, uintptr_t from, uintptr_t to) {
    return std::any_of(spans.begin(), spans.end(),
                       [&](const Span& s) { return s.From <= from && to <= s.To; });
}
bool Meets(const std::vector<Span>& spans, uintptr_t from, uintptr_t to) {
    return std::any_of(spans.begin(), spans.end(), [&](const Span& s) { return s.From < to && from < s.To; });
}

// Whether each page of the mapping holds what its file holds, as the kernel's page map says: a page
// of the process's own (written since it was mapped, the loader's relocations, a debugger's
// breakpoint) is in memory as anonymous memory or swapped out. Empty where it cannot be asked.
std::vector<bool> PagesOfTheFile(int pagemap, const Mapping& m) {
    const uintptr_t page = PageSize();
    const size_t pages = (m.To - m.From) / page;
    std::vector<uint64_t> entries(pages);
    const size_t bytes = pages * sizeof(uint64_t);
    size_t got = 0;
    while (pagemap >= 0 && got < bytes) {
        const ssize_t n = ::pread(pagemap, reinterpret_cast<char*>(entries.data()) + got, bytes - got,
                                  off_t(m.From / page * sizeof(uint64_t) + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += size_t(n);
    }
    if (pagemap < 0) return {};
    std::vector<bool> ofTheFile(pages);
    constexpr uint64_t kPresent = uint64_t(1) << 63, kSwapped = uint64_t(1) << 62,
                       kFilePage = uint64_t(1) << 61;
    for (size_t i = 0; i < pages; ++i)
        ofTheFile[i] = !(entries[i] & kSwapped) && (!(entries[i] & kPresent) || (entries[i] & kFilePage));
    return ofTheFile;
}

// Reads [at, at + bytes) of the file into `into`; false where the file gives less.
bool ReadAt(int fd, char* into, size_t bytes, off_t at) {
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, into, bytes, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        at += n;
        bytes -= size_t(n);
    }
    return true;
}

// Fills the copy of the mapping: the pages that hold what the file holds are read from the file
// (`file`, none: -1), a run of them in one read; the others, those the process wrote, are copied
// from memory. A read through the mapping would take a page fault, and on a disk in user space or
// on the network a request to the disk, for each page not yet in memory.
void FillCopy(char* copy, const Mapping& m, int file, const Segments& segments, int pagemap) {
    const uintptr_t page = PageSize();
    const std::vector<bool> ofTheFile =
        file >= 0 && m.Perms[1] != 'w' ? PagesOfTheFile(pagemap, m) : std::vector<bool>();
    const auto fromTheFile = [&](uintptr_t at) {
        return file >= 0 && m.Perms[1] != 'w' && (ofTheFile.empty() || ofTheFile[(at - m.From) / page]) &&
               Within(segments.AsInTheFile, at, at + page) && !Meets(segments.Written, at, at + page);
    };
    for (uintptr_t at = m.From; at < m.To;) {
        const bool read = fromTheFile(at);
        uintptr_t end = at + page;
        while (end < m.To && fromTheFile(end) == read) end += page;
        char* into = copy + (at - m.From);
        if (!read || !ReadAt(file, into, end - at, off_t(m.Offset + (at - m.From))))
            std::memcpy(into, reinterpret_cast<const void*>(at), end - at);
        at = end;
    }
}

// Replaces the mapping, a private one, by a copy in memory of the process's own, at the same
// address and with the same protection: the bytes are copied while the disk is there, and the
// copy is moved over the mapping in one step, so that the code that runs meanwhile (this
// function's own too) finds the same bytes before and after. False, the mapping left as it was,
// where the system gives no memory for the copy (or the mapping cannot be read).
bool CopyInPlace(const Mapping& m, int file, const Segments& segments, int pagemap) {
    const int prot = Protection(m.Perms);
    if (!(prot & PROT_READ) || m.Perms[3] != 'p') return false;
    const size_t bytes = m.To - m.From;
    void* copy = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) return false;
    tuning::PopulatePages(copy, bytes, MADV_POPULATE_WRITE);
    FillCopy(static_cast<char*>(copy), m, file, segments, pagemap);
    if (::mprotect(copy, bytes, prot) != 0 || ::mremap(copy, bytes, bytes, MREMAP_MAYMOVE | MREMAP_FIXED,
                                                       reinterpret_cast<void*>(m.From)) == MAP_FAILED) {
        ::munmap(copy, bytes);
        return false;
    }
    return true;
}

// The mappings of `all` that hold a part of the range, cut to it.
std::vector<Mapping> MappingsOf(std::vector<Mapping> all, uintptr_t from, uintptr_t to) {
    const uintptr_t page = PageSize();
    from &= ~(page - 1);
    to = (to + page - 1) & ~(page - 1);
    std::vector<Mapping> parts;
    for (Mapping& m : all) {
        if (m.To <= from || to <= m.From) continue;
        m.Offset += std::max(m.From, from) - m.From;
        m.From = std::max(m.From, from);
        m.To = std::min(m.To, to);
        parts.push_back(std::move(m));
    }
    return parts;
}

// Copies the whole pages of the range in place, each part with the protection its mapping has in
// `all` (the program's mappings as read once: a copy keeps the protection of what it replaced).
void CopyRangeInPlace(const std::vector<Mapping>& all, uintptr_t from, uintptr_t to) {
    for (const Mapping& part : MappingsOf(all, from, to)) CopyInPlace(part, -1, {}, -1);
}

std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::string();
    std::string result(real);
    ::free(real);
    return result;
}

// The first line of the file, without its line feed.
std::string FirstLine(const std::string& path) {
    std::string text = ReadWhole(path.c_str());
    const size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    return text;
}

bool FileSaysOne(const std::string& path) {
    const std::string text = ReadWhole(path.c_str());
    return !text.empty() && text[0] == '1';
}

// Installs the handler that ends the program on a bus error of its disk (that of the mappings
// `own`, before any was copied), its code, what it reads and its stack locked.
void InstallEnd(const std::string& folder, const std::vector<Mapping>& own, const std::string& exePath,
                const struct stat& exe) {
    if (gInstalled) return;
    const std::string line = tuning::own_code::EndLine(folder);
    gEnd.Length = std::min(line.size(), kLineBytes);
    std::memcpy(gEnd.Line, line.data(), gEnd.Length);
    std::snprintf(gEnd.Maps, sizeof gEnd.Maps, "%s", "/proc/self/maps");
    // The executable's mapping names the disk (where none does, stat's numbers).
    gEnd.Major = major(exe.st_dev);
    gEnd.Minor = minor(exe.st_dev);
    for (const Mapping& m : own)
        if (m.Path == exePath) {
            gEnd.Major = m.Major;
            gEnd.Minor = m.Minor;
        }
    gEnd.Kept = 0;
    for (const Mapping& m : own)
        if (gEnd.Kept < kKeptRanges) {
            gEnd.KeptFrom[gEnd.Kept] = m.From;
            gEnd.KeptTo[gEnd.Kept++] = m.To;
        }
    // The handler's code and what it reads in memory of their own (a copy of what may still be the
    // file's pages), locked. Within a limit that refuses them, the handler is still better than none.
    const uintptr_t code = reinterpret_cast<uintptr_t>(__start_ty_own_code);
    const uintptr_t codeEnd = reinterpret_cast<uintptr_t>(__stop_ty_own_code);
    const uintptr_t text = reinterpret_cast<uintptr_t>(&gEnd);
    // The program's mappings as read before the copy: their protections are the copies' too, and
    // /proc/self/maps is not walked again (a millisecond of the start-up each time).
    CopyRangeInPlace(own, code, codeEnd);
    CopyRangeInPlace(own, text, text + sizeof gEnd);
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
    action.sa_sigaction = EndOnBusError;
    // Nothing else of the program runs meanwhile: the other signals' handlers lie on the disk.
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | (gStack ? SA_ONSTACK : 0);
    gInstalled = ::sigaction(SIGBUS, &action, nullptr) == 0;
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

// An open descriptor of the mapping's file, checked to be that file; -1 where none can be had.
int OpenMapped(const Mapping& m, const std::string& exePath) {
    if (m.Path == exePath) return ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    const int fd = ::open(m.Path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || st.st_ino != m.Inode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Replaces every private mapping of the program's files by a copy in memory; false when one is left
// (no copy could be made, or `refuse`), or none was found.
bool CopyMappings(const std::vector<Mapping>& own, const std::string& exePath, bool refuse) {
    if (refuse) return false;
    Segments segments;
    ::dl_iterate_phdr(AddSegments, &segments);
    const int pagemap = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    bool all = !own.empty();
    for (const Mapping& m : own) {
        const int file = OpenMapped(m, exePath);
        if (!CopyInPlace(m, file, segments, pagemap)) all = false;
        if (file >= 0) ::close(file);
    }
    if (pagemap >= 0) ::close(pagemap);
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

bool CanGo(unsigned long kind, dev_t device, const tuning::own_code::System& system, int depth);
bool PathCanGo(const std::string& path, const tuning::own_code::System& system, int depth);

// Whether the loop device whose folder in the device tree is `real` (or whose partition it is)
// lies over a file of a disk that can go.
bool LoopCanGo(const std::string& real, const tuning::own_code::System& system, int depth) {
    for (const std::string& device : {real, real.substr(0, real.rfind('/'))}) {
        std::string file = FirstLine(device + "/loop/backing_file");
        if (file.empty()) continue;
        // A file removed since is named so ("… (deleted)"): the folder it lay in tells its disk.
        struct stat st {};
        while (::stat(file.c_str(), &st) != 0 && file.rfind('/') != std::string::npos && file.rfind('/') > 0)
            file.resize(file.rfind('/'));
        return PathCanGo(file, system, depth + 1);
    }
    return false;
}

// Whether a folder on the way from the device tree's root to the device (`below`, the part below
// the root) says the device can be pulled: a USB bus, a device whose port faces the outside (a
// Thunderbolt or USB4 case, a USB port: their `removable` reads "removable"), or the card of an
// SD reader (an eMMC soldered in is a card of type "MMC").
bool OnTheWayCanGo(const std::string& devices, const std::string& below) {
    for (size_t at = below.find("/usb"); at != std::string::npos; at = below.find("/usb", at + 1)) {
        const size_t next = at + 4;
        if (next < below.size() && below[next] >= '0' && below[next] <= '9') return true;
    }
    const size_t host = below.find("/mmc_host/");
    for (size_t slash = below.find('/', 1); slash != std::string::npos; slash = below.find('/', slash + 1)) {
        const std::string folder = devices + below.substr(0, slash);
        if (FirstLine(folder + "/removable") == "removable") return true;
        if (host != std::string::npos && slash > host && FirstLine(folder + "/type") == "SD") return true;
    }
    return false;
}

// Whether the block device whose folder in the system's device tree `entry` names (or links to)
// can be pulled: the device or the whole disk of a partition says it is removable, it hangs on a
// bus or a port a user pulls it from, it is a loop device over a file of a disk that can go, or a
// device it is made over can go.
bool BlockDeviceCanGo(const std::string& entry, const tuning::own_code::System& system, int depth) {
    const std::string devices = RealPath(system.Sysfs + "/devices");
    const std::string real = RealPath(entry);
    if (devices.empty() || real.empty() || real.compare(0, devices.size(), devices) != 0) return false;
    if (FileSaysOne(real + "/removable")) return true;
    const size_t slash = real.rfind('/');
    if (slash != std::string::npos && FileSaysOne(real.substr(0, slash) + "/removable")) return true;
    // Only the part below the device tree's own folder is read: where the tree lies says nothing.
    if (OnTheWayCanGo(devices, real.substr(devices.size()))) return true;
    if (depth >= kDepth) return false;
    if (LoopCanGo(real, system, depth)) return true;
    DIR* slaves = ::opendir((real + "/slaves").c_str());
    if (!slaves) return false;
    bool canGo = false;
    while (const dirent* slave = ::readdir(slaves)) {
        if (slave->d_name[0] == '.') continue;
        if (BlockDeviceCanGo(real + "/slaves/" + slave->d_name, system, depth + 1)) {
            canGo = true;
            break;
        }
    }
    ::closedir(slaves);
    return canGo;
}

// A field of /proc/self/mountinfo, its escapes ("\040" for a space) undone.
std::string Unescaped(const std::string& field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            text += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The source of the mount whose device numbers (as stat gives them) are these, as
// /proc/self/mountinfo names it ("/dev/sdb1", "tmpfs"); empty where none is listed.
std::string MountSource(dev_t device, const std::string& mountInfo) {
    const std::string numbers = std::to_string(major(device)) + ':' + std::to_string(minor(device));
    const std::string text = ReadWhole(mountInfo.c_str());
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // "36 25 0:45 / /media/stick rw,relatime shared:1 - btrfs /dev/sdb1 rw,space_cache"
        char id[32] = {};
        if (std::sscanf(line.c_str(), "%*s %*s %31s", id) != 1 || numbers != id) continue;
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        char kind[64] = {}, source[PATH_MAX] = {};
        if (std::sscanf(line.c_str() + dash + 3, "%63s %4095s", kind, source) != 2) continue;
        return Unescaped(source);
    }
    return std::string();
}

// Whether the block device a mount's source names can go: by its numbers where it is a device of
// this system, else by its name in the device tree.
bool SourceCanGo(const std::string& source, const tuning::own_code::System& system, int depth) {
    if (source.compare(0, 5, "/dev/") != 0) return false;
    struct stat st {};
    if (::stat(source.c_str(), &st) == 0 && S_ISBLK(st.st_mode))
        return BlockDeviceCanGo(system.Sysfs + "/dev/block/" + std::to_string(major(st.st_rdev)) + ':' +
                                    std::to_string(minor(st.st_rdev)),
                                system, depth);
    const std::string real = RealPath(source);
    const std::string name =
        (real.empty() ? source : real).substr((real.empty() ? source : real).rfind('/') + 1);
    return BlockDeviceCanGo(system.Sysfs + "/class/block/" + name, system, depth);
}

bool CanGo(unsigned long kind, dev_t device, const tuning::own_code::System& system, int depth) {
    if (common::InUserSpaceOrOnNetwork(kind)) return true;
    // A disk without a block device of its own (0:N): a memory disk or an overlay has nothing to
    // pull, but a btrfs disk's numbers are of this kind too: its mount names its device.
    if (major(device) == 0)
        return depth < kDepth && SourceCanGo(MountSource(device, system.MountInfo), system, depth + 1);
    return BlockDeviceCanGo(
        system.Sysfs + "/dev/block/" + std::to_string(major(device)) + ':' + std::to_string(minor(device)),
        system, depth);
}

bool PathCanGo(const std::string& path, const tuning::own_code::System& system, int depth) {
    const std::optional<unsigned long> kind = common::DiskKind(path.c_str());
    struct stat st {};
    if (!kind || ::stat(path.c_str(), &st) != 0) return false;
    return CanGo(*kind, st.st_dev, system, depth);
}

}  // namespace

namespace tuning {

namespace own_code {

bool DiskCanGo(unsigned long kind, dev_t device, const System& system) {
    return CanGo(kind, device, system, 0);
}

bool DiskCanGo(const char* path) { return PathCanGo(path, System{}, 0); }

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
    const std::vector<Mapping> own = OwnMappings(exe, path, folder);
    if (CopyMappings(own, path, answers.RefuseCopy)) {
        InstallEnd(folder, own, path, exe);
        return OwnCodeKept::InMemory;
    }
    // The handler first: its few pages are locked before the executable's megabytes can use up
    // the limit. What could be copied is no longer a mapping of the files.
    InstallEnd(folder, own, path, exe);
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
