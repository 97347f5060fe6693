// Mapping memory in ahead of its first touch.

#include "platform/tuning/PagePopulate.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace tuning {

bool PopulatePages(const void* from, size_t bytes, int advice) {
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    constexpr uintptr_t kPiece = uintptr_t(256) << 10;
    const uintptr_t start = reinterpret_cast<uintptr_t>(from) & ~(page - 1);
    // With 4096-byte pages, 0x20 bytes from 0x1ff0 widen to 0x1000 up to 0x3000: both pages
    // touched.
    const uintptr_t end = (reinterpret_cast<uintptr_t>(from) + bytes + page - 1) & ~(page - 1);
    // 600 KB goes as 256, 256 and 88 KB; a refusal leaves the pieces before it mapped in.
    for (uintptr_t at = start; at < end; at += kPiece)
        if (madvise(reinterpret_cast<void*>(at), std::min(kPiece, end - at), advice) != 0) return false;
    // An empty, page-aligned range also ends here, with nothing asked.
    return true;
}

}  // namespace tuning
