#pragma once
// Maps in, in bulk and on a thread of its own, the memory a program's start touches page by page.
//
// A start-up touches thousands of pages for the first time: the code and read-only data of the
// libraries it runs, and the heap it grows. Each first touch is a page fault. On a virtual machine
// a fault can cost tens of microseconds (measured here: about 20), while the kernel maps the same
// pages about twenty times as fast when asked for a whole range at once. While the start-up runs,
// a worker thread asks for the ranges ahead of it:
// - every library's code and read-only data, as each library is loaded (the process's mappings
//   are read again only after the loader has loaded or unloaded a library);
// - the heap: each time the main heap grows it grows by at least `heapReserve` more than asked
//   (the allocator's top pad), and the new part is mapped in writable.
// Mapping a page in changes nothing in it; where the kernel cannot do so (an older kernel),
// nothing happens. The cost is memory: up to heapReserve of heap is resident before it is used.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

namespace tuning {

class StartUpPrefault {
public:
    explicit StartUpPrefault(size_t heapReserve);
    ~StartUpPrefault();
    StartUpPrefault(const StartUpPrefault&) = delete;
    StartUpPrefault& operator=(const StartUpPrefault&) = delete;

    // Ends the worker (the start-up is over); the heap then grows as asked again.
    void Stop();

    // What the worker has mapped in so far, in bytes (tests).
    uint64_t LibraryBytes() const;
    uint64_t HeapBytes() const;
    // How many times the worker has read the process's mappings (tests).
    uint64_t MapsRead() const;

private:
    void Run();
    void MapLibraries();
    void MapHeapGrowth();

    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;  // guarded by lock_
    // The worker's own.
    std::set<uintptr_t> seen_;    // the library ranges already mapped in, by start
    uintptr_t heapEnd_ = 0;       // the heap's end when last looked at
    uint64_t loaderChanges_ = 0;  // the loader's loads and unloads when the mappings were read
    std::atomic<uint64_t> libraryBytes_{0};
    std::atomic<uint64_t> heapBytes_{0};
    std::atomic<uint64_t> mapsRead_{0};
    std::thread worker_;
};

}  // namespace tuning
