// Bulk mapping of the start-up's libraries and heap.

#include "platform/tuning/StartUpPrefault.h"

#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>

#include "platform/tuning/PagePopulate.h"

namespace tuning {

namespace {

// How often the worker looks for new libraries and heap, and for how long at the most.
constexpr auto kPoll = std::chrono::milliseconds(3);
constexpr auto kLongest = std::chrono::seconds(10);
// Larger read-only ranges are mostly data that the start-up reads a little of (locale and
// Unicode tables): they are left to fault in where they are read.
constexpr uintptr_t kMaxCode = uintptr_t(32) << 20;
constexpr uintptr_t kMaxReadOnlyData = uintptr_t(2) << 20;

constexpr int kDefaultTopPad = 128 * 1024;

uintptr_t PageSize() {
    static const uintptr_t size = uintptr_t(sysconf(_SC_PAGESIZE));
    return size;
}

uintptr_t HeapBreak() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

// How many libraries the loader has loaded and unloaded so far: a figure that changes with every
// dlopen and dlclose. Asking for it costs the loader's lock for a moment, where reading
// /proc/self/maps costs the kernel's walk of every mapping under the lock the main thread's page
// faults and mmaps wait on.
uint64_t LoaderChanges() {
    uint64_t changes = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t size, void* data) {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
                *static_cast<uint64_t*>(data) = info->dlpi_adds + info->dlpi_subs;
            return 1;  // the counts are the same for every library: the first one tells
        },
        &changes);
    return changes;
}

}  // namespace

StartUpPrefault::StartUpPrefault(size_t heapReserve) {
    // The heap grows in steps of at least heapReserve, each mapped in at once below.
    if (heapReserve > 0) mallopt(M_TOP_PAD, int(heapReserve));
    heapEnd_ = HeapBreak() & ~(PageSize() - 1);
    worker_ = std::thread([this] { Run(); });
}

StartUpPrefault::~StartUpPrefault() { Stop(); }

void StartUpPrefault::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (stopping_) return;
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // From now on the heap grows as asked again (the allocator's default pad).
    mallopt(M_TOP_PAD, kDefaultTopPad);
}

uint64_t StartUpPrefault::LibraryBytes() const { return libraryBytes_; }

uint64_t StartUpPrefault::HeapBytes() const { return heapBytes_; }

uint64_t StartUpPrefault::MapsRead() const { return mapsRead_; }

void StartUpPrefault::Run() {
    // A start-up held up by a question to the user is not waited out.
    const auto until = std::chrono::steady_clock::now() + kLongest;
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
        guard.unlock();
        MapHeapGrowth();
        MapLibraries();
        guard.lock();
        wake_.wait_for(guard, kPoll, [this] { return stopping_; });
    }
}

void StartUpPrefault::MapHeapGrowth() {
    const uintptr_t end = HeapBreak();
    const uintptr_t from = heapEnd_;
    // A heap given back in part grows again from where it ends now.
    heapEnd_ = end;
    if (end <= from) return;
    // The heap may have shrunk again meanwhile: the kernel then refuses the range, harmlessly.
    if (PopulatePages(reinterpret_cast<const void*>(from), end - from, MADV_POPULATE_WRITE))
        heapBytes_ += end - from;
}

void StartUpPrefault::MapLibraries() {
    // The mappings are read again only once a library was loaded or unloaded since.
    const uint64_t changes = LoaderChanges();
    if (mapsRead_ > 0 && changes == loaderChanges_) return;
    loaderChanges_ = changes;
    ++mapsRead_;
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0, inode = 0;
        char perms[5] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %4s %*s %*s %lu %n", &start, &end, perms, &inode, &pathAt) < 4)
            continue;
        // Files' ranges that are read and never written: code and read-only data.
        if (inode == 0 || line[pathAt] != '/' || perms[0] != 'r' || perms[1] != '-') continue;
        const bool code = perms[2] == 'x';
        const uintptr_t size = end - start;
        if (size > (code ? kMaxCode : kMaxReadOnlyData)) continue;
        if (!seen_.insert(start).second) continue;
        // A file cut short under its mapping is refused here instead of faulting later.
        if (PopulatePages(reinterpret_cast<const void*>(start), size, MADV_POPULATE_READ))
            libraryBytes_ += size;
    }
    std::fclose(maps);
}

}  // namespace tuning
