// The start-up's pages mapped in ahead: a heap that grows is resident before it is touched, and
// the libraries' code is mapped in, also a library loaded later, while the mappings are not read
// again as long as no library comes or goes; stopping restores the allocator's growth.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/tuning/StartUpPrefault.h"

namespace {

// Waits up to two seconds for the condition.
template <class Condition>
bool Eventually(Condition condition) {
    for (int i = 0; i < 400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

// Whether every page of the range is resident.
bool Resident(uintptr_t from, uintptr_t to) {
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    from &= ~(page - 1);
    std::vector<unsigned char> pages((to - from + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(from), to - from, pages.data()) != 0) return false;
    for (unsigned char p : pages)
        if (!(p & 1)) return false;
    return true;
}

TEST(StartUpPrefault, HeapGrowthAndLibrariesAreMappedInAhead) {
    const size_t reserve = size_t(8) << 20;
    tuning::StartUpPrefault prefault(reserve);
    EXPECT_TRUE(Eventually([&] { return prefault.LibraryBytes() > 0; })) << "no library code was mapped in";

    // Small blocks come from the main heap, which grows past them by the reserve.
    const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
    std::vector<void*> blocks;
    while (reinterpret_cast<uintptr_t>(sbrk(0)) == before) blocks.push_back(malloc(1000));
    const uintptr_t grown = reinterpret_cast<uintptr_t>(sbrk(0));
    EXPECT_GE(grown - before, reserve);
    // Nothing touched the reserve above the last block, yet it becomes resident.
    const uintptr_t last = reinterpret_cast<uintptr_t>(blocks.back()) + 1000;
    EXPECT_TRUE(Eventually([&] { return prefault.HeapBytes() >= grown - before; }));
    EXPECT_TRUE(Resident(last + 4096, grown));
    for (void* b : blocks) free(b);

    prefault.Stop();
    prefault.Stop();
    // Growth after the stop is as asked again, not by the reserve.
    const uintptr_t stopped = reinterpret_cast<uintptr_t>(sbrk(0));
    std::vector<void*> more;
    while (reinterpret_cast<uintptr_t>(sbrk(0)) == stopped && more.size() < 200000)
        more.push_back(malloc(1000));
    EXPECT_LT(reinterpret_cast<uintptr_t>(sbrk(0)) - stopped, reserve);
    for (void* b : more) free(b);
}

TEST(StartUpPrefault, MappingsAreReadAgainOnlyWhenALibraryIsLoaded) {
    tuning::StartUpPrefault prefault(0);
    ASSERT_TRUE(Eventually([&] { return prefault.MapsRead() > 0 && prefault.LibraryBytes() > 0; }));
    const uint64_t reads = prefault.MapsRead();
    const uint64_t bytes = prefault.LibraryBytes();
    // Many of the worker's rounds go by with the same libraries: the mappings are not read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(prefault.MapsRead(), reads);

    // A library loaded now is found and its code mapped in.
    void* library = dlopen(TY_LOADED_LATER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_TRUE(Eventually([&] { return prefault.MapsRead() > reads && prefault.LibraryBytes() > bytes; }))
        << "the library loaded late was not mapped in";
    prefault.Stop();
    dlclose(library);
}

}  // namespace
