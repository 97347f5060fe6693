// The layer's file system for the engine: the system's own, with two savings on the paths where
// the engine moves a file page by page (a page is 1 KB, and each call to the system costs more
// than the copy of the page).
//
// Read-ahead: on a file that a connection holds alone (exclusive locking, asked for through
// kReadAheadControl), the file is read in blocks of kBlock bytes at fixed places (each at a
// multiple of kBlock), and the engine's reads are served from the blocks kept, so that no block is
// fetched again while it is kept. A block is fetched when a read falls within a few pages of the
// one before it, forwards or backwards, and the last kKeptBlocks blocks used are kept. During a
// check of every page (kWholeCheckControl), which asks for each page about once in an order that
// jumps all over the file (each table's pages lie between the other tables'), each block is
// fetched at the first read that falls in it and kept until the engine has had all of it; it is
// never fetched again in that check (a page asked again is read alone), and past kCheckKept bytes
// kept the pages are read one by one. The disk is so read about once for what the engine asks.
// Only this connection changes such a file, and every change it makes passes here: a write drops
// the blocks it touches, a truncation drops every block, and so does giving up the lock. The
// file's size is asked of the system once while the file is held so, and kept by the writes and
// truncations. Reads that jump about, and a read the blocks cannot serve whole, go to the system
// as before, so a failing read still fails with the system's own error.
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
#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dao/DaoInternal.h"

namespace dao::detail {

namespace {

// The system's file reads and writes one call at a time, each of at most 128 KB less one byte
// (a larger one is cut short by the engine's own file code and fails): blocks and batches stay
// well below that.
constexpr sqlite3_int64 kBlock = 64 * 1024;
constexpr sqlite3_int64 kBatch = 64 * 1024;
// Reads this large are never worth a block: they are about a block themselves.
constexpr int kLargestWindowedRead = 16 * 1024;
// A read that begins at most this far from where the one before it began goes on from it.
constexpr sqlite3_int64 kNear = 4 * 1024;
// The blocks kept for ordinary reads.
constexpr size_t kKeptBlocks = 16;
// The bytes kept at most during a check of every page: a whole album of tens of megabytes.
constexpr sqlite3_int64 kCheckKept = 64 * 1024 * 1024;
// What the engine has had of a block is told in units of this many bytes (a page is 1 KB or more).
constexpr sqlite3_int64 kUnit = 512;

std::atomic<int64_t> gEngineBytes{0};
std::atomic<int64_t> gDiskBytes{0};
std::atomic<int64_t> gSizeQueries{0};
std::atomic<int64_t> gOpens{0};

sqlite3_vfs* gReal = nullptr;

std::mutex gBatchMutex;
std::set<std::pair<uint64_t, uint64_t>> gBatchFiles;  // device and inode

// A block of the file read ahead: the file's bytes from Index * kBlock on.
struct Block {
    std::unique_ptr<unsigned char[]> Bytes;
    sqlite3_int64 Len = 0;                       // bytes of the file it holds
    uint64_t Used = 0;                           // when a read last took from it
    std::bitset<size_t(kBlock / kUnit)> Served;  // the units the engine had (check of every page)
};

// One open database file. The system's own file follows it in the same block.
struct File {
    sqlite3_file Base;
    sqlite3_file* Real;
    int Lock = SQLITE_LOCK_NONE;

    bool ReadAhead = false;
    // The file's size while it is held alone; -1 = not known.
    sqlite3_int64 Size = -1;
    std::unordered_map<sqlite3_int64, Block> Blocks;  // by index
    uint64_t Clock = 0;
    sqlite3_int64 LastAt = -1;    // where the last read began
    sqlite3_int64 KeptBytes = 0;  // the bytes the blocks kept hold
    // During a check of every page, and the blocks fetched in it.
    bool WholeCheck = false;
    std::vector<bool> Fetched;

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

    // The errno of the engine's last look-up of the path that failed (see kMovedErrnoControl).
    int MovedErrno = 0;
    // The errno of the last read that failed (see kReadErrnoControl).
    int ReadErrno = 0;
};

File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }

const sqlite3_io_methods* RealMethods(File* f) { return f->Real->pMethods; }

void DropBlocks(File* f) {
    f->Blocks.clear();
    f->KeptBytes = 0;
}

// Drops the blocks that hold any byte of [from, to).
void DropBlocks(File* f, sqlite3_int64 from, sqlite3_int64 to) {
    if (f->Blocks.empty() || to <= from) return;
    for (sqlite3_int64 i = from / kBlock; i <= (to - 1) / kBlock; ++i) {
        const auto it = f->Blocks.find(i);
        if (it == f->Blocks.end()) continue;
        f->KeptBytes -= it->second.Len;
        f->Blocks.erase(it);
    }
}

// Forgets all the layer knows of the file: another may change it now.
void Forget(File* f) {
    DropBlocks(f);
    f->Size = -1;
    f->Fetched.clear();
    f->LastAt = -1;
}

// The file's size, asked of the system only when it is not known.
int SizeOf(File* f, sqlite3_int64* size) {
    if (f->ReadAhead && f->Size >= 0) {
        *size = f->Size;
        return SQLITE_OK;
    }
    gSizeQueries.fetch_add(1, std::memory_order_relaxed);
    const int rc = RealMethods(f)->xFileSize(f->Real, size);
    if (f->ReadAhead) f->Size = rc == SQLITE_OK ? *size : -1;
    return rc;
}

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
    gDiskBytes.fetch_add(amount, std::memory_order_relaxed);
    // A read that failed keeps the system's errno (a short read at the file's end is none).
    const auto kept = [f](int rc) {
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ && errno != 0) f->ReadErrno = errno;
        return rc;
    };
    errno = 0;
    if (!f->EachAccess) return kept(RealMethods(f)->xRead(f->Real, out, amount, at));
    int got = 0;
    const int rc = kept(ReadEach(f, out, amount, at, &got));
    if (rc != SQLITE_OK) return rc;
    if (got == amount) return SQLITE_OK;
    std::memset(static_cast<char*>(out) + got, 0, size_t(amount - got));
    return SQLITE_IOERR_SHORT_READ;
}

int RawWrite(File* f, const void* data, int amount, sqlite3_int64 at) {
    const int rc =
        f->EachAccess ? WriteEach(f, data, amount, at) : RealMethods(f)->xWrite(f->Real, data, amount, at);
    // A failed write may have changed the file's size or not.
    if (rc != SQLITE_OK)
        f->Size = -1;
    else if (f->Size >= 0)
        f->Size = std::max(f->Size, at + amount);
    return rc;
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

// Fetches the block `index` for a read of [at, at + amount) within it: nullptr when the file does
// not hold that read whole, or the read fails (the caller then reads as the system does).
Block* Fetch(File* f, sqlite3_int64 index, sqlite3_int64 at, int amount) {
    sqlite3_int64 size = 0;
    if (SizeOf(f, &size) != SQLITE_OK) return nullptr;
    const sqlite3_int64 from = index * kBlock;
    const sqlite3_int64 length = std::min(kBlock, size - from);
    if (at + amount > from + length) return nullptr;
    Block block;
    block.Bytes.reset(new (std::nothrow) unsigned char[size_t(length)]);
    if (!block.Bytes || RawRead(f, block.Bytes.get(), int(length), from) != SQLITE_OK) return nullptr;
    block.Len = length;
    if (f->WholeCheck) {
        f->Fetched[size_t(index)] = true;
    } else if (f->Blocks.size() >= kKeptBlocks) {
        auto oldest = std::min_element(f->Blocks.begin(), f->Blocks.end(), [](const auto& a, const auto& b) {
            return a.second.Used < b.second.Used;
        });
        f->KeptBytes -= oldest->second.Len;
        f->Blocks.erase(oldest);
    }
    f->KeptBytes += length;
    return &f->Blocks.emplace(index, std::move(block)).first->second;
}

// Whether a read that no block kept holds fetches its block.
bool Fetches(File* f, sqlite3_int64 index, sqlite3_int64 at) {
    if (!f->WholeCheck) return f->LastAt >= 0 && std::abs(at - f->LastAt) <= kNear;
    if (f->KeptBytes + kBlock > kCheckKept) return false;
    if (f->Fetched.size() <= size_t(index)) f->Fetched.resize(size_t(index) + 1, false);
    return !f->Fetched[size_t(index)];
}

// During a check of every page: marks what the engine had of the block, and lets the block go
// once it had all of it.
void Served(File* f, sqlite3_int64 index, Block& b, sqlite3_int64 at, int amount) {
    const sqlite3_int64 lo = at - index * kBlock, hi = lo + amount;
    for (sqlite3_int64 u = (lo + kUnit - 1) / kUnit; u * kUnit < hi; ++u)
        if (std::min((u + 1) * kUnit, b.Len) <= hi) b.Served.set(size_t(u));
    if (b.Served.count() < size_t((b.Len + kUnit - 1) / kUnit)) return;
    f->KeptBytes -= b.Len;
    f->Blocks.erase(index);
}

// Serves a read from a block kept, or fetched for it; false when the read goes to the system.
bool ReadAhead(File* f, void* out, int amount, sqlite3_int64 at) {
    if (!f->ReadAhead || amount > kLargestWindowedRead || amount <= 0) return false;
    const sqlite3_int64 index = at / kBlock;
    if ((at + amount - 1) / kBlock != index) return false;
    const auto it = f->Blocks.find(index);
    Block* b = it != f->Blocks.end() ? &it->second : nullptr;
    if (!b && Fetches(f, index, at)) b = Fetch(f, index, at, amount);
    if (!b || at + amount > index * kBlock + b->Len) return false;
    std::memcpy(out, b->Bytes.get() + (at - index * kBlock), size_t(amount));
    b->Used = ++f->Clock;
    if (f->WholeCheck) Served(f, index, *b, at, amount);
    return true;
}

int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 at) {
    File* f = Of(file);
    if (!f->Runs.empty()) {
        const int rc = Flush(f);
        if (rc != SQLITE_OK) return rc;
    }
    gEngineBytes.fetch_add(amount, std::memory_order_relaxed);
    const bool served = ReadAhead(f, out, amount, at);
    f->LastAt = at;
    return served ? SQLITE_OK : RawRead(f, out, amount, at);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 at) {
    File* f = Of(file);
    DropBlocks(f, at, at + amount);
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
    DropBlocks(f);
    if (flushed != SQLITE_OK) return flushed;
    // A file that already has that size is left as it is: FAT mounted through FUSE (fusefat)
    // refuses every truncation that does not shorten the file, and the engine asks for one at
    // each checkpoint of its log.
    sqlite3_int64 now = -1;
    if (SizeOf(f, &now) == SQLITE_OK && now == size) return SQLITE_OK;
    const int rc = RealMethods(f)->xTruncate(f->Real, size);
    if (f->Size >= 0) f->Size = rc == SQLITE_OK ? size : -1;
    return rc;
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
    return SizeOf(f, size);
}

int Lock(sqlite3_file* file, int level) {
    File* f = Of(file);
    const int flushed = Flush(f);
    if (flushed != SQLITE_OK) return flushed;
    const int rc = RealMethods(f)->xLock(f->Real, level);
    if (rc == SQLITE_OK) f->Lock = level;
    return rc;
}

int Unlock(sqlite3_file* file, int level) {
    File* f = Of(file);
    const int flushed = Flush(f);
    if (flushed != SQLITE_OK) return flushed;
    const int rc = RealMethods(f)->xUnlock(f->Real, level);
    // Without a shared lock another connection may change the file.
    if (level < SQLITE_LOCK_SHARED) Forget(f);
    f->Lock = level;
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
        f->WholeCheck = false;
        Forget(f);
        return SQLITE_OK;
    }
    if (op == kWholeCheckControl) {
        // The blocks of the check go with it.
        f->WholeCheck = f->ReadAhead && *static_cast<int*>(arg) != 0;
        DropBlocks(f);
        std::vector<bool>().swap(f->Fetched);
        return SQLITE_OK;
    }
    // The hint of the size the engine is about to write up to may grow the file (where the engine
    // grows it in chunks): its size is asked again. No other file control changes the file; the
    // gathered writes go out before any but the hint.
    if (op == kReadErrnoControl) {
        *static_cast<int*>(arg) = std::exchange(f->ReadErrno, 0);
        return SQLITE_OK;
    }
    if (op == kMovedErrnoControl) {
        *static_cast<int*>(arg) = f->MovedErrno;
        return SQLITE_OK;
    }
    if (op == SQLITE_FCNTL_SIZE_HINT) f->Size = -1;
    if (op != SQLITE_FCNTL_SIZE_HINT) {
        const int flushed = Flush(f);
        if (flushed != SQLITE_OK) return flushed;
    }
    if (op != SQLITE_FCNTL_HAS_MOVED) return RealMethods(f)->xFileControl(f->Real, op, arg);
    // The engine's own look-up of the path answers whether the file moved, and keeps no errno
    // where it failed: the errno is kept here, as the system left it, for the error the engine
    // then gives (a disk that went away is no read-only database).
    errno = 0;
    const int rc = RealMethods(f)->xFileControl(f->Real, op, arg);
    const int err = errno;
    f->MovedErrno = rc == SQLITE_OK && *static_cast<int*>(arg) != 0 ? err : 0;
    return rc;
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
    gOpens.fetch_add(1, std::memory_order_relaxed);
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

namespace dao {

int64_t EngineBytesRead() { return detail::gEngineBytes.load(std::memory_order_relaxed); }
int64_t DiskBytesRead() { return detail::gDiskBytes.load(std::memory_order_relaxed); }
int64_t FileSizeQueries() { return detail::gSizeQueries.load(std::memory_order_relaxed); }
int64_t DatabaseFileOpens() { return detail::gOpens.load(std::memory_order_relaxed); }

}  // namespace dao
