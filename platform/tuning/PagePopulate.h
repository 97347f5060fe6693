#pragma once
// Mapping memory in ahead of its first touch.

#include <cstddef>

namespace tuning {

// Asks the kernel to map in the pages of [from, from + bytes), the range widened to whole pages,
// with `advice` (MADV_POPULATE_READ or MADV_POPULATE_WRITE): on a virtual machine a page fault
// can cost tens of microseconds, while a range asked for at once costs about a twentieth of that
// a page. The range goes a piece at a time, since the kernel holds the address space's lock while
// it maps a piece and the program's own mappings wait for it. False when the kernel refuses (an
// older kernel, a range no longer mapped): the pages then come as they are touched.
bool PopulatePages(const void* from, size_t bytes, int advice);

}  // namespace tuning
