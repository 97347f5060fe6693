#pragma once
// Memory for pixel buffers. A large buffer is aligned to and backed by huge pages where the system
// allows: the first touch of a fresh 24-megapixel picture or page then costs a few dozen page
// faults instead of tens of thousands. A large buffer given back is kept for a while and handed
// out again for a buffer of about its size, so that the pictures of one page after another, or
// one saved page after another, reuse memory already mapped instead of faulting in fresh pages
// (on a virtual machine a fault can cost tens of microseconds, and a fresh huge page may first
// have to be made by compacting memory).
//
// A buffer that is to be written whole at once (an effect's output, a page) is mapped in when it
// is allocated. A picture being read is different: its rows come from a file that may end or prove
// corrupt after a few of them, and a file a few bytes long can declare a picture of hundreds of
// megabytes. Such a buffer is allocated AsWritten and its pages come as its rows arrive, so that a
// refused file costs the memory of the rows it really held, not of the picture it declared. Where
// the system gives no huge pages, MapIn asks for them a few rows ahead, since a fault at each small
// page would cost far more.
//
// Whatever Allocate or Reallocate gives is given back with Release, never with std::free.

#include <cstddef>
#include <memory>
#include <new>

namespace pixel_memory {

// From this size on a buffer is a large one.
constexpr size_t kLargeBytes = size_t(1) << 20;
// At most this much is kept for reuse at a time, each buffer for about kKeptSeconds (a thread of
// the pool frees buffers whose time is up while any are kept).
constexpr size_t kKeptLimitBytes = size_t(256) << 20;
constexpr int kKeptSeconds = 20;

// When the pages of a new large buffer are mapped in.
enum class Commit {
    AtOnce,     // all of them, as the buffer is allocated
    AsWritten,  // none: they come as they are written, or as MapIn asks for them
};

// `bytes` bytes (contents undefined unless zeroFill); null when the memory cannot be had. A
// zero-filled buffer is written whole, and so mapped in whatever `commit` says.
void* Allocate(size_t bytes, bool zeroFill, Commit commit = Commit::AtOnce);
// Maps in the pages of [from, from + bytes) ahead of writing them, in one request instead of a
// fault at each page's first touch, where the system gives no huge pages. Where it does, nothing
// is asked: a large buffer's huge pages come whole at their first touch, and the request would
// take the address space's lock that pictures decoding side by side on other threads need for
// their own memory. Where the kernel refuses, the pages come as they are touched.
void MapIn(void* from, size_t bytes);
// Gives back a buffer of Allocate or Reallocate; null is ignored.
void Release(void* p) noexcept;
// Like std::realloc: the leading bytes are kept; null (and p unchanged) on failure.
void* Reallocate(void* p, size_t bytes);

// The bytes of large buffers kept for reuse just now.
size_t KeptBytes();
// Frees every kept buffer.
void DropKept();
// How long a buffer is kept (tests; 0 or less for the default).
void SetKeptSeconds(int seconds);

// An allocator for containers of pixels.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        void* p = Allocate(n * sizeof(T), false);
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { Release(p); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace pixel_memory
