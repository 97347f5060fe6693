#pragma once
// Helpers shared by the pixel operations: argument checks with 64-bit sizes, and the row bands
// that spread a long operation over the cores.

#include <cstdint>
#include <functional>

#include "platform/isource/ISPixelOps.h"
#include "platform/isource/Internal.h"

namespace isource::pixelops {

// True when width x height is a picture the pixel operations take (both at least 1, the count
// within the library's cap); otherwise sets kErrBadParameter.
inline bool CheckSize(int64_t width, int64_t height) {
    if (width < 1 || height < 1 || width * height > internal::kMaxPixels) {
        internal::SetLastError(kErrBadParameter);
        return false;
    }
    return true;
}

inline int64_t PixelCount(int64_t width, int64_t height) { return width * height; }

// Runs body(firstRow, endRow, threadIndex) over the rows [0, rows) in chunks. The chunks are shared
// out among up to MaxThreads() threads (threadIndex 0 .. threads - 1; 0 is the calling thread)
// when the work (rows x costPerRow, roughly bytes touched) is large enough to pay for threads.
// Each row is handed to exactly one body call, so a body that writes only its own rows gives the
// same result on any number of threads. Progress is reported on the calling thread only.
// Returns false when the progress callback stopped the run (last error kErrAborted) or a body
// threw (kErrOutOfMemory); rows may then be left unprocessed.
// Where ForRows reports its progress. By default in rows done of the run's rows; with `passes`
// set, in thousandths of a whole made of `passes` passes, this run being pass `index` (for entries
// that make several passes over their picture); with `report` false not at all.
struct ProgressSpan {
    bool report = true;
    int index = 0;
    int passes = 0;
};

bool ForRows(int64_t rows, int64_t costPerRow, const std::function<void(int64_t, int64_t, int)>& body,
             ProgressSpan progress = {});

// With `report` false the run calls no progress (for a second pass over rows already reported).
inline bool ForRows(int64_t rows, int64_t costPerRow, const std::function<void(int64_t, int64_t, int)>& body,
                    bool report) {
    return ForRows(rows, costPerRow, body, ProgressSpan{report});
}

// The number of threads ForRows would use for this much work (for bodies that keep one scratch
// area per thread).
int ThreadsFor(int64_t rows, int64_t costPerRow);

}  // namespace isource::pixelops
