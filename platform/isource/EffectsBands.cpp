// Bands of rows or column strips over the cores for the effect entries.

#include "platform/isource/EffectsInternal.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace isource::effects {

namespace {
// Below this much work a thread costs more than it saves.
constexpr int64_t kWorkPerThread = int64_t(1) << 18;
}  // namespace

int ThreadsFor(int64_t count, int64_t costPerItem) {
    const int64_t work = count * std::max<int64_t>(1, costPerItem);
    const int64_t byWork = work / kWorkPerThread;
    return int(std::clamp<int64_t>(std::min<int64_t>(byWork, count), 1, pixelops::MaxThreads()));
}

bool ForBands(int64_t count, int64_t costPerItem, Pass pass,
              const std::function<void(int64_t, int64_t, int)>& body) {
    if (count <= 0) return true;
    const int threads = ThreadsFor(count, costPerItem);
    const int64_t chunk = std::max<int64_t>(1, count / (int64_t(threads) * 16));
    // Progress in thousandths of each pass, over all the passes of the entry.
    const int64_t total = int64_t(std::max(1, pass.passes)) * 1000;
    const int64_t base = int64_t(pass.index) * 1000;

    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};

    auto work = [&](int index) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            const int64_t first = next.fetch_add(chunk);
            if (first >= count) return;
            const int64_t end = std::min(count, first + chunk);
            try {
                body(first, end, index);
            } catch (...) {
                failed = true;
                stop = true;
                return;
            }
            const int64_t d = done.fetch_add(end - first) + (end - first);
            if (index == 0 && !internal::ReportProgress(base + d * 1000 / count, total)) {
                stop = true;
                return;
            }
        }
    };

    std::vector<std::thread> workers;
    if (threads > 1) {
        workers.reserve(size_t(threads - 1));
        try {
            for (int i = 1; i < threads; ++i) workers.emplace_back(work, i);
        } catch (...) {
            // No thread to be had: the calling thread does the remaining chunks.
        }
    }
    work(0);
    for (auto& t : workers) t.join();

    if (failed) {
        internal::SetLastError(kErrOutOfMemory);
        return false;
    }
    if (stop) {
        internal::SetLastError(kErrAborted);
        return false;
    }
    // The calling thread may have run out of chunks before the others finished theirs.
    if (threads > 1 && !internal::ReportProgress(base + 1000, total)) return false;
    return true;
}

}  // namespace isource::effects
