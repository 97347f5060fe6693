#include "platform/tuning/PixelMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/tuning/PagePopulate.h"

namespace pixel_memory {

namespace {

using Clock = std::chrono::steady_clock;
constexpr size_t kHuge = size_t(2) << 20;

struct Kept {
    void* p;
    size_t bytes;
    Clock::time_point since;
};

struct Pool {
    std::mutex lock;
    std::unordered_map<void*, size_t> live;  // large buffers handed out, by their whole size
    std::vector<Kept> kept;                  // oldest first
    size_t keptBytes = 0;
    int keepSeconds = kKeptSeconds;
    bool sweeping = false;          // a sweeper thread frees kept buffers as their time ends
    std::condition_variable sweep;  // wakes the sweeper early
};

// Never destroyed: buffers may still be given back while the process's statics are torn down.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

// Moves the kept buffers past their time (and, oldest first, past the limit less `room`) to
// `out`, to be freed once the lock is let go. Called with the lock held.
void TakeExpired(Pool& pool, size_t room, std::vector<void*>& out) {
    const auto oldest = Clock::now() - std::chrono::seconds(pool.keepSeconds);
    size_t n = 0, bytes = pool.keptBytes;
    while (n < pool.kept.size() && (pool.kept[n].since < oldest || bytes + room > kKeptLimitBytes)) {
        bytes -= pool.kept[n].bytes;
        ++n;
    }
    if (n == 0) return;
    // Room first: nothing changes if it cannot be had.
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n; ++i) out.push_back(pool.kept[i].p);
    pool.keptBytes = bytes;
    pool.kept.erase(pool.kept.begin(), pool.kept.begin() + ptrdiff_t(n));
}

void FreeAll(const std::vector<void*>& blocks) {
    for (void* p : blocks) std::free(p);
}

// While buffers are kept, a thread of its own frees each once its time is up, so that an idle
// program does not hold on to the memory of its last large picture.
void Sweep() {
    Pool& pool = ThePool();
    std::unique_lock<std::mutex> guard(pool.lock);
    for (;;) {
        pool.sweep.wait_for(guard, std::chrono::milliseconds(pool.keepSeconds * 500 + 1));
        std::vector<void*> expired;
        try {
            TakeExpired(pool, 0, expired);
        } catch (...) {
            // No room to list them: they go on a later round.
        }
        const bool done = pool.kept.empty();
        if (done) pool.sweeping = false;
        guard.unlock();
        FreeAll(expired);
        if (done) return;
        guard.lock();
    }
}

// Starts the sweeper if it is not running; called with the lock held.
void EnsureSweeper(Pool& pool) {
    if (pool.sweeping) return;
    try {
        std::thread(Sweep).detach();
        pool.sweeping = true;
    } catch (...) {
        // No thread: kept buffers are then freed by the calls that come later.
    }
}

void* AllocateLarge(size_t bytes, Commit commit) {
    const size_t whole = (bytes + kHuge - 1) / kHuge * kHuge;
    Pool& pool = ThePool();
    std::vector<void*> expired;
    void* p = nullptr;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        try {
            TakeExpired(pool, 0, expired);
        } catch (...) {
            // No room to list them: they go later.
        }
        // The smallest kept buffer that holds this one without wasting more than a quarter.
        size_t best = pool.kept.size();
        for (size_t i = 0; i < pool.kept.size(); ++i) {
            const size_t b = pool.kept[i].bytes;
            if (b >= whole && b - whole <= whole / 4 &&
                (best == pool.kept.size() || b < pool.kept[best].bytes))
                best = i;
        }
        if (best < pool.kept.size()) {
            p = pool.kept[best].p;
            pool.live.emplace(p, pool.kept[best].bytes);
            pool.keptBytes -= pool.kept[best].bytes;
            pool.kept.erase(pool.kept.begin() + ptrdiff_t(best));
        }
    }
    FreeAll(expired);
    if (p) return p;

    p = std::aligned_alloc(kHuge, whole);
    if (!p) {
        // Kept buffers may be what stands in the way.
        DropKept();
        p = std::aligned_alloc(kHuge, whole);
        if (!p) return nullptr;
    }
    ::madvise(p, whole, MADV_HUGEPAGE);
    // Mapped in at once, which is much cheaper than a fault at each first touch, when the buffer
    // is about to be written whole. An older kernel refuses the request and the pages then come as
    // they are touched.
    if (commit == Commit::AtOnce) ::madvise(p, whole, MADV_POPULATE_WRITE);
    try {
        std::lock_guard<std::mutex> guard(pool.lock);
        pool.live.emplace(p, whole);
    } catch (...) {
        std::free(p);
        return nullptr;
    }
    return p;
}

// Whether the kernel gives huge pages to memory advised to have them: its transparent huge page
// mode is "always" or "madvise" (the mode in brackets), not "never".
bool HugePagesGiven() {
    static const bool given = [] {
        std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
        if (!f) return false;
        char mode[128] = {};
        const bool read = std::fgets(mode, sizeof mode, f) != nullptr;
        std::fclose(f);
        return read && (std::strstr(mode, "[always]") || std::strstr(mode, "[madvise]"));
    }();
    return given;
}

}  // namespace

void* Allocate(size_t bytes, bool zeroFill, Commit commit) {
    if (bytes < kLargeBytes)
        return zeroFill ? std::calloc(std::max<size_t>(bytes, 1), 1)
                        : std::malloc(std::max<size_t>(bytes, 1));
    void* p = AllocateLarge(bytes, zeroFill ? Commit::AtOnce : commit);
    if (p && zeroFill) std::memset(p, 0, bytes);
    return p;
}

void MapIn(void* from, size_t bytes) {
    // Where the kernel gives huge pages, a large buffer's first touch of each huge page maps in
    // the whole of it in one fault, and a fault takes only its own mapping's lock. A request to map
    // in ahead would gain nothing there, while it takes the lock of the whole address space, which
    // every allocation and release of memory in the process waits on: the decoders of a page,
    // reading side by side, then queue on each other's requests and on the allocations around
    // them. A small buffer's few pages are not worth such a request either.
    if (!from || !bytes || HugePagesGiven()) return;
    tuning::PopulatePages(from, bytes, MADV_POPULATE_WRITE);
}

void Release(void* p) noexcept {
    if (!p) return;
    Pool& pool = ThePool();
    std::vector<void*> freed;
    bool large = false;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        const auto it = pool.live.find(p);
        if (it != pool.live.end()) {
            large = true;
            const size_t bytes = it->second;
            pool.live.erase(it);
            try {
                if (bytes <= kKeptLimitBytes) {
                    TakeExpired(pool, bytes, freed);
                    pool.kept.push_back({p, bytes, Clock::now()});
                    pool.keptBytes += bytes;
                    EnsureSweeper(pool);
                } else {
                    freed.push_back(p);
                }
            } catch (...) {
                // No room to note it: it is freed instead of kept.
                std::free(p);
            }
        }
    }
    if (!large) std::free(p);
    FreeAll(freed);
}

void* Reallocate(void* p, size_t bytes) {
    if (!p) return Allocate(bytes, false);
    size_t had = 0;
    {
        Pool& pool = ThePool();
        std::lock_guard<std::mutex> guard(pool.lock);
        const auto it = pool.live.find(p);
        if (it != pool.live.end()) had = it->second;
    }
    if (!had) {
        // A small buffer stays one of the C library's, whatever its new size.
        return std::realloc(p, std::max<size_t>(bytes, 1));
    }
    void* q = Allocate(bytes, false);
    if (!q) return nullptr;
    std::memcpy(q, p, std::min(had, bytes));
    Release(p);
    return q;
}

size_t KeptBytes() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.keptBytes;
}

void SetKeptSeconds(int seconds) {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.keepSeconds = seconds > 0 ? seconds : kKeptSeconds;
    pool.sweep.notify_all();
}

void DropKept() {
    Pool& pool = ThePool();
    std::vector<void*> freed;
    {
        std::lock_guard<std::mutex> guard(pool.lock);
        for (const Kept& k : pool.kept) freed.push_back(k.p);
        pool.kept.clear();
        pool.keptBytes = 0;
    }
    FreeAll(freed);
}

}  // namespace pixel_memory
