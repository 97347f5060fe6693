#pragma once
// Memory for pixel buffers. A large buffer is aligned to and backed by huge pages where the system
// allows: the first touch of a fresh 24-megapixel picture or page then costs a few dozen page
// faults instead of tens of thousands. Whatever this gives is freed with std::free.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace pixel_memory {

inline void* Allocate(size_t bytes, bool zeroFill) {
    constexpr size_t kHuge = size_t(2) << 20;
    if (bytes < 2 * kHuge) return zeroFill ? std::calloc(bytes, 1) : std::malloc(bytes);
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    void* p = std::aligned_alloc(kHuge, rounded);
    if (!p) return nullptr;
    ::madvise(p, rounded, MADV_HUGEPAGE);
    if (zeroFill) std::memset(p, 0, bytes);
    return p;
}

}  // namespace pixel_memory
