#pragma once
// Helpers shared by the effect entries: argument checks and the bands that spread the rows (or
// column strips) of one pass over the cores, with progress over several passes of one entry.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/isource/ISEffects.h"
#include "platform/isource/ISPixelOps.h"
#include "platform/isource/Internal.h"
#include "platform/isource/PixelOpsInternal.h"

namespace isource::effects {

// True when width x height is a picture the effects take (both at least 1, the count within the
// library's cap); otherwise sets kErrBadParameter.
inline bool CheckPicture(const void* a, const void* b, int64_t width, int64_t height) {
    if (!a || !b || width < 1 || height < 1 || width * height > internal::kMaxPixels) {
        internal::SetLastError(kErrBadParameter);
        return false;
    }
    return true;
}

// One pass of an entry that makes `passes` passes over its picture: progress runs from
// index / passes to (index + 1) / passes of the whole.
struct Pass {
    int index = 0;
    int passes = 1;
};

// Runs body(first, end, thread) over the items [0, count) (rows, or strips of columns) in chunks
// shared out among up to pixelops::MaxThreads() threads (thread 0 is the calling thread) when the
// work (count x costPerItem, roughly bytes touched) pays for them. Each item goes to exactly one
// body call, so a body that writes only its own items gives the same result on any number of
// threads; a body keeps its scratch memory per thread index. Progress is reported on the calling
// thread only. False when the progress callback stopped the run (kErrAborted) or a body threw
// (kErrOutOfMemory).
inline bool ForBands(int64_t count, int64_t costPerItem, Pass pass,
                     const std::function<void(int64_t first, int64_t end, int thread)>& body) {
    return pixelops::ForRows(count, costPerItem, body,
                             pixelops::ProgressSpan{true, pass.index, std::max(1, pass.passes)});
}

// The number of threads ForBands uses for this much work.
inline int ThreadsFor(int64_t count, int64_t costPerItem) { return pixelops::ThreadsFor(count, costPerItem); }

// Rounds half to even for values of either sign (the rounding of the whole library).
inline int32_t RoundHalfEven(double v) { return int32_t(std::nearbyint(v)); }

inline uint8_t Clamp255(int32_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace isource::effects
