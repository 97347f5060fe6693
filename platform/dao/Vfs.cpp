// The layer's file system for the engine: the system's own, with two savings on the paths where
// the engine moves a file page by page (a page is 1 KB, and each call to the system costs more
// than the copy of the page).
//
// Read-ahead: on a file that a connection holds alone (exclusive locking, asked for through
// kReadAheadControl), a read that goes on from the one before it, forwards or backwards, fetches
// a window of the file at once, and the reads after it are served from that window. Only this connection
// changes such a file, and every change it makes passes here: a write into the window, a truncation or any
// change of the lock drops the window. Reads that jump about, and a read the window cannot serve whole, go to
// the system as before, so a failing read still fails with the system's own error.
//
// Write batching: a new file that the layer is filling from scratch (the copy an export makes,
// named by BatchWritesOf before the engine opens it) gathers the page writes that fall close
// together and hands each run of them to the system at once. Everything gathered is written before any read,
// size query, truncation, sync, unlock or close of the file, so the engine never sees the file other than as
// it wrote it; the first failure of a gathered write is reported by the call that wrote it out. Such a file
// is removed whole when its export fails.
//
// A truncation to the size the file already has is not handed to the system (some disks refuse
// it). Every other file (journals, logs, temporary files) is the system's own, untouched.
//
// A database file on a disk in user space (FUSE) whose driver is not known to keep positions right
// (FuseDriver.cpp) is read and written through a descriptor of its own for each access. FAT
// mounted through FUSE (fusefat) keeps a position for each open descriptor and moves it wrongly:
// a read or write that goes back within the same cluster, or a write that starts exactly at the
// end of the file, lands in the wrong place or is refused, and the file loses rows or its growth.
// A fresh descriptor starts at the beginning and only goes forwards, and a write that grows the
// file starts with the last byte the file already has (read through another descriptor), so it
// never starts at the end. Closing a descriptor gives up the locks this process holds on the file,
// so the engine's locks are taken again at once.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/dao/DaoInternal.h"

namespace dao::detail {

namespace {

// The system's file reads and writes one call at a time, each of at most 128 KB less one byte
// (a larger one is cut short by the engine's own file code and fails): windows and batches stay
// well below that.
constexpr sqlite3_int64 kWindow = 64 * 1024;
// A new run of reads starts with a small window, and each window it reads on past is twice the
// one before, up to kWindow: reads that touch a neighbouring page only now and then fetch little
// more than they need.
constexpr sqlite3_int64 kFirstWindow = 8 * 1024;
constexpr sqlite3_int64 kBatch = 64 * 1024;
// Reads this large are never worth a window: they are about a window themselves.
constexpr int kLargestWindowedRead = 16 * 1024;

sqlite3_vfs* gReal = nullptr;

std::mutex gBatchMutex;
std::set<std::pair<uint64_t, uint64_t>> gBatchFiles;  // device and inode

// One open database file. The system's own file follows it in the same block.
struct File {
    sqlite3_file Base;
    sqlite3_file* Real;
    int Lock = SQLITE_LOCK_NONE;

    bool ReadAhead = false;
    std::vector<unsigned char> Window;
    sqlite3_int64 WindowAt = 0;
    sqlite3_int64 WindowLen = 0;  // bytes of the window that hold the file; 0 = none
    sqlite3_int64 LastAt = -1;    // where the last read began and ended
    sqlite3_int64 LastEnd = -1;
    sqlite3_int64 NextWindow = kFirstWindow;

    bool Batching = false;
    // The gathered writes: the bytes of the file from PendingAt on, of which the ranges in Runs
    // (sorted, apart from each other) were written.
    std::vector<unsigned char> Pending;
    sqlite3_int64 PendingAt = 0;
    std::vector<std::pair<sqlite3_int64, sqlite3_int64>> Runs;

    // Each access through a descriptor of its own (a disk in user space), and the descriptor that
    // takes the engine's locks again after each.
    bool EachAccess = false;
    std::string Path;
    int OpenMode = O_RDWR;
    int LockFd = -1;
};

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

const sqlite3_io_methods* RealMethods(File* f) { return f->Real->pMethods; }

void DropWindow(File* f) { f->WindowLen = 0; }

// The engine's lock bytes on the system's files.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kReservedByte = kPendingByte + 1;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

// Takes again the locks the engine holds on the file, which the close of another descriptor of
// it gave up.
int Relock(File* f) {
    if (f->Lock == SQLITE_LOCK_NONE) return SQLITE_OK;
    auto set = [f](short type, off_t start, off_t length) {
        struct flock l {};
        l.l_type = type;
        l.l_whence = SEEK_SET;
        l.l_start = start;
        l.l_len = length;
        return ::fcntl(f->LockFd, F_SETLK, &l) == 0;
    };
    bool ok = f->Lock >= SQLITE_LOCK_EXCLUSIVE ? set(F_WRLCK, kSharedFirst, kSharedSize)
                                               : set(F_RDLCK, kSharedFirst, kSharedSize);
    if (ok && f->Lock >= SQLITE_LOCK_RESERVED) ok = set(F_WRLCK, kReservedByte, 1);
    if (ok && f->Lock >= SQLITE_LOCK_PENDING) ok = set(F_WRLCK, kPendingByte, 1);
    return ok ? SQLITE_OK : SQLITE_IOERR_LOCK;
}

// Reads through a descriptor of its own; the bytes past the end of the file read as zeros.
int ReadEach(File* f, void* out, int amount, sqlite3_int64 at, int* got) {
    *got = 0;
    const int fd = ::open(f->Path.c_str(), f->OpenMode | O_CLOEXEC);
    if (fd < 0) return SQLITE_IOERR_READ;
    int rc = SQLITE_OK;
    while (*got < amount) {
        const ssize_t n =
            ::pread(fd, static_cast<char*>(out) + *got, size_t(amount - *got), off_t(at + *got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) rc = SQLITE_IOERR_READ;
        if (n <= 0) break;
        *got += int(n);
    }
    ::close(fd);
    const int locked = Relock(f);
    return rc != SQLITE_OK ? rc : locked;
}

// Writes through a descriptor of its own; a write that grows the file starts with the file's
// last byte, and a gap before it is written as zeros.
int WriteEach(File* f, const void* data, int amount, sqlite3_int64 at) {
    struct stat st {};
    if (::stat(f->Path.c_str(), &st) != 0) return SQLITE_IOERR_WRITE;
    const sqlite3_int64 size = st.st_size;
    std::vector<char> grown;
    const char* bytes = static_cast<const char*>(data);
    size_t length = size_t(amount);
    if (size > 0 && at >= size) {
        grown.assign(size_t(at - size + 1), 0);
        int got = 0;
        const int rc = ReadEach(f, grown.data(), 1, size - 1, &got);
        if (rc != SQLITE_OK) return rc;
        if (got != 1) return SQLITE_IOERR_WRITE;
        grown.insert(grown.end(), bytes, bytes + amount);
        bytes = grown.data();
        length = grown.size();
        at = size - 1;
    }
    const int fd = ::open(f->Path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return SQLITE_IOERR_WRITE;
    int rc = SQLITE_OK;
    size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(fd, bytes + done, length - done, off_t(at + sqlite3_int64(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            rc = n < 0 && (errno == ENOSPC || errno == EDQUOT) ? SQLITE_FULL : SQLITE_IOERR_WRITE;
            break;
        }
        done += size_t(n);
    }
    if (::close(fd) != 0 && rc == SQLITE_OK) rc = SQLITE_IOERR_WRITE;
    const int locked = Relock(f);
    return rc != SQLITE_OK ? rc : locked;
}

int RawRead(File* f, void* out, int amount, sqlite3_int64 at) {
    if (!f->EachAccess) return RealMethods(f)->xRead(f->Real, out, amount, at);
    int got = 0;
    const int rc = ReadEach(f, out, amount, at, &got);
    if (rc != SQLITE_OK) return rc;
    if (got == amount) return SQLITE_OK;
    std::memset(static_cast<char*>(out) + got, 0, size_t(amount - got));
    return SQLITE_IOERR_SHORT_READ;
}

int RawWrite(File* f, const void* data, int amount, sqlite3_int64 at) {
    return f->EachAccess ? WriteEach(f, data, amount, at) : RealMethods(f)->xWrite(f->Real, data, amount, at);
}

// Writes out what was gathered; the first failure is returned and the gathered bytes are dropped
// with it (the file is a failed copy from then on, and its export fails).
int Flush(File* f) {
    int rc = SQLITE_OK;
    for (const auto& [from, to] : f->Runs) {
        if (rc != SQLITE_OK) break;
        rc = RawWrite(f, f->Pending.data() + (from - f->PendingAt), int(to - from), from);
    }
    f->Runs.clear();
    return rc;
}

// Adds the written range [from, to) to the runs, joining the runs it touches.
void AddRun(File* f, sqlite3_int64 from, sqlite3_int64 to) {
    auto& runs = f->Runs;
    auto it = std::lower_bound(
        runs.begin(), runs.end(), from,
        [](const std::pair<sqlite3_int64, sqlite3_int64>& r, sqlite3_int64 at) { return r.second < at; });
    auto last = it;
    while (last != runs.end() && last->first <= to) {
        from = std::min(from, last->first);
        to = std::max(to, last->second);
        ++last;
    }
    it = runs.erase(it, last);
    runs.insert(it, {from, to});
}

int Close(sqlite3_file* file) {
    File* f = Of(file);
    const int flushed = Flush(f);
    const int rc = RealMethods(f)->xClose(f->Real);
    if (f->LockFd >= 0) ::close(f->LockFd);
    f->~File();
    return flushed != SQLITE_OK ? flushed : rc;
}

// Fills the window with the file from `from` on, for a read of `amount` bytes at `at` within
// it: false when the file does not hold that read whole, or the read fails (the caller then reads
// as the system does).
bool Fill(File* f, sqlite3_int64 from, sqlite3_int64 at, int amount) {
    sqlite3_int64 size = 0;
    if (RealMethods(f)->xFileSize(f->Real, &size) != SQLITE_OK) return false;
    const sqlite3_int64 length = std::min(f->NextWindow, size - from);
    if (at + amount > from + length) return false;
    if (f->Window.empty()) f->Window.resize(size_t(kWindow));
    if (RawRead(f, f->Window.data(), int(length), from) != SQLITE_OK) {
        DropWindow(f);
        return false;
    }
    f->WindowAt = from;
    f->WindowLen = length;
    return true;
}

// Serves a read from the window, filled anew when the read goes on from the one before it or
// from the window, forwards or backwards (the engine walks some pages from the last to the
// first); false when the read goes to the system.
bool ReadAhead(File* f, void* out, int amount, sqlite3_int64 at) {
    if (!f->ReadAhead || amount > kLargestWindowedRead) return false;
    const sqlite3_int64 end = at + amount;
    const sqlite3_int64 windowEnd = f->WindowAt + f->WindowLen;
    bool served = f->WindowLen > 0 && at >= f->WindowAt && end <= windowEnd;
    if (!served) {
        const bool after = f->WindowLen > 0 && at >= windowEnd && at < windowEnd + kWindow;
        const bool before = f->WindowLen > 0 && end <= f->WindowAt && end > f->WindowAt - kWindow;
        const bool forward = at == f->LastEnd || after;
        const bool backward = end == f->LastAt || before;
        if (forward || backward)
            f->NextWindow = after || before ? std::min(kWindow, 2 * f->NextWindow) : kFirstWindow;
        if (forward)
            served = Fill(f, at, at, amount);
        else if (backward)
            served = Fill(f, std::max<sqlite3_int64>(0, end - f->NextWindow), at, amount);
    }
    if (served) std::memcpy(out, f->Window.data() + (at - f->WindowAt), size_t(amount));
    return served;
}

int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 at) {
    File* f = Of(file);
    if (!f->Runs.empty()) {
        const int rc = Flush(f);
        if (rc != SQLITE_OK) return rc;
    }
    const bool served = ReadAhead(f, out, amount, at);
    f->LastAt = at;
    f->LastEnd = at + amount;
    return served ? SQLITE_OK : RawRead(f, out, amount, at);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 at) {
    File* f = Of(file);
    if (f->WindowLen > 0 && at < f->WindowAt + f->WindowLen && at + amount > f->WindowAt) DropWindow(f);
    if (!f->Batching) return RawWrite(f, data, amount, at);
    if (!f->Runs.empty() && (at < f->PendingAt || at + amount > f->PendingAt + kBatch)) {
        const int rc = Flush(f);
        if (rc != SQLITE_OK) return rc;
    }
    if (f->Runs.empty()) {
        // Pages come mostly in rising order, now and then one just before the ones written.
        f->PendingAt = std::max<sqlite3_int64>(0, at - kBatch / 16);
        if (at + amount > f->PendingAt + kBatch) return RawWrite(f, data, amount, at);
        if (f->Pending.empty()) f->Pending.resize(size_t(kBatch));
    }
    std::memcpy(f->Pending.data() + (at - f->PendingAt), data, size_t(amount));
    AddRun(f, at, at + amount);
    return SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    File* f = Of(file);
    const int flushed = Flush(f);
    DropWindow(f);
    if (flushed != SQLITE_OK) return flushed;
    // A file that already has that size is left as it is: FAT mounted through FUSE (fusefat)
    // refuses every truncation that does not shorten the file, and the engine asks for one at
    // each checkpoint of its log.
    sqlite3_int64 now = -1;
    if (RealMethods(f)->xFileSize(f->Real, &now) == SQLITE_OK && now == size) return SQLITE_OK;
    return RealMethods(f)->xTruncate(f->Real, size);
}

int Sync(sqlite3_file* file, int flags) {
    File* f = Of(file);
    const int flushed = Flush(f);
    if (flushed != SQLITE_OK) return flushed;
    return RealMethods(f)->xSync(f->Real, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    File* f = Of(file);
    const int flushed = Flush(f);
    if (flushed != SQLITE_OK) return flushed;
    return RealMethods(f)->xFileSize(f->Real, size);
}

int Lock(sqlite3_file* file, int level) {
    File* f = Of(file);
    const int flushed = Flush(f);
    if (flushed != SQLITE_OK) return flushed;
    const int rc = RealMethods(f)->xLock(f->Real, level);
    if (rc == SQLITE_OK && level != f->Lock) {
        DropWindow(f);
        f->Lock = level;
    }
    return rc;
}

int Unlock(sqlite3_file* file, int level) {
    File* f = Of(file);
    const int flushed = Flush(f);
    if (flushed != SQLITE_OK) return flushed;
    const int rc = RealMethods(f)->xUnlock(f->Real, level);
    if (level != f->Lock) {
        DropWindow(f);
        f->Lock = level;
    }
    return rc;
}

int CheckReservedLock(sqlite3_file* file, int* out) {
    File* f = Of(file);
    return RealMethods(f)->xCheckReservedLock(f->Real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg) {
    File* f = Of(file);
    if (op == kReadAheadControl) {
        f->ReadAhead = *static_cast<int*>(arg) != 0;
        DropWindow(f);
        if (!f->ReadAhead) std::vector<unsigned char>().swap(f->Window);
        return SQLITE_OK;
    }
    // No file control changes what the file holds; the gathered writes go out before any but
    // the hint of the size the engine is about to write up to.
    if (op != SQLITE_FCNTL_SIZE_HINT) {
        const int flushed = Flush(f);
        if (flushed != SQLITE_OK) return flushed;
    }
    return RealMethods(f)->xFileControl(f->Real, op, arg);
}

int SectorSize(sqlite3_file* file) {
    File* f = Of(file);
    return RealMethods(f)->xSectorSize(f->Real);
}

int DeviceCharacteristics(sqlite3_file* file) {
    File* f = Of(file);
    return RealMethods(f)->xDeviceCharacteristics(f->Real);
}

int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    File* f = Of(file);
    return RealMethods(f)->xShmMap(f->Real, page, size, extend, out);
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    File* f = Of(file);
    return RealMethods(f)->xShmLock(f->Real, offset, n, flags);
}

void ShmBarrier(sqlite3_file* file) {
    File* f = Of(file);
    RealMethods(f)->xShmBarrier(f->Real);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    File* f = Of(file);
    return RealMethods(f)->xShmUnmap(f->Real, deleteFlag);
}

// Pages are never handed out in place: every read passes Read.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    return SQLITE_OK;
}

int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kMethods = {3,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     Fetch,
                                     Unfetch};

constexpr size_t RealOffset() { return (sizeof(File) + 15) & ~size_t(15); }

int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    // Journals, logs and temporary files are the system's own files, in the same block.
    if (!(flags & SQLITE_OPEN_MAIN_DB)) return gReal->xOpen(gReal, name, file, flags, outFlags);
    sqlite3_file* real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + RealOffset());
    const int rc = gReal->xOpen(gReal, name, real, flags, outFlags);
    if (rc != SQLITE_OK) {
        // The engine calls xClose after a failed open when pMethods is set.
        if (real->pMethods) real->pMethods->xClose(real);
        file->pMethods = nullptr;
        return rc;
    }
    File* f = new (file) File{};
    f->Real = real;
    f->Base.pMethods = &kMethods;
    struct stat st {};
    if (name && ::stat(name, &st) == 0) {
        std::lock_guard<std::mutex> lock(gBatchMutex);
        f->Batching = gBatchFiles.count({uint64_t(st.st_dev), uint64_t(st.st_ino)}) > 0;
    }
    if (name && DescriptorForEachAccess(name)) {
        f->OpenMode = (flags & SQLITE_OPEN_READWRITE) ? O_RDWR : O_RDONLY;
        f->LockFd = ::open(name, f->OpenMode | O_CLOEXEC);
        f->EachAccess = f->LockFd >= 0;
        if (f->EachAccess) f->Path = name;
    }
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) { return gReal->xDelete(gReal, name, syncDir); }
int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return gReal->xAccess(gReal, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
    return gReal->xFullPathname(gReal, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void DlError(sqlite3_vfs*, int n, char* out) { gReal->xDlError(gReal, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return gReal->xDlSym(gReal, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) { gReal->xDlClose(gReal, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return gReal->xRandomness(gReal, n, out); }
int Sleep(sqlite3_vfs*, int micro) { return gReal->xSleep(gReal, micro); }
int CurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return gReal->xGetLastError(gReal, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gReal->xCurrentTimeInt64(gReal, out); }

sqlite3_vfs gVfs;

}  // namespace

const char* VfsName() {
    static std::once_flag once;
    std::call_once(once, [] {
        gReal = sqlite3_vfs_find(nullptr);
        gVfs = sqlite3_vfs{};
        gVfs.iVersion = 2;
        gVfs.szOsFile = int(RealOffset()) + std::max(gReal->szOsFile, int(sizeof(File)));
        gVfs.mxPathname = gReal->mxPathname;
        gVfs.zName = "dao";
        gVfs.xOpen = Open;
        gVfs.xDelete = Delete;
        gVfs.xAccess = Access;
        gVfs.xFullPathname = FullPathname;
        gVfs.xDlOpen = DlOpen;
        gVfs.xDlError = DlError;
        gVfs.xDlSym = DlSym;
        gVfs.xDlClose = DlClose;
        gVfs.xRandomness = Randomness;
        gVfs.xSleep = Sleep;
        gVfs.xCurrentTime = CurrentTime;
        gVfs.xGetLastError = GetLastError;
        gVfs.xCurrentTimeInt64 = CurrentTimeInt64;
        sqlite3_vfs_register(&gVfs, 0);
    });
    return gVfs.zName;
}

BatchWritesOf::BatchWritesOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    id_ = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    std::lock_guard<std::mutex> lock(gBatchMutex);
    active_ = gBatchFiles.insert(id_).second;
}

BatchWritesOf::~BatchWritesOf() {
    if (!active_) return;
    std::lock_guard<std::mutex> lock(gBatchMutex);
    gBatchFiles.erase(id_);
}

}  // namespace dao::detail
