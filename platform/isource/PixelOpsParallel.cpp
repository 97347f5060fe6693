// Row bands over the cores for the pixel operations.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/isource/PixelOpsInternal.h"

namespace isource::pixelops {

namespace {

int DefaultThreads() {
    unsigned n = std::thread::hardware_concurrency();
    return int(std::clamp(n, 1u, 8u));
}

std::atomic<int> gMaxThreads{DefaultThreads()};

// Below this much work a thread costs more than it saves.
constexpr int64_t kWorkPerThread = int64_t(1) << 18;

}  // namespace

void SetMaxThreads(int threads) { gMaxThreads = std::max(1, threads); }
int MaxThreads() { return gMaxThreads; }

int ThreadsFor(int64_t rows, int64_t costPerRow) {
    int64_t work = rows * std::max<int64_t>(1, costPerRow);
    int64_t byWork = work / kWorkPerThread;
    return int(std::clamp<int64_t>(std::min<int64_t>(byWork, rows), 1, gMaxThreads.load()));
}

bool ForRows(int64_t rows, int64_t costPerRow, const std::function<void(int64_t, int64_t, int)>& body,
             ProgressSpan progress) {
    if (rows <= 0) return true;
    const int threads = ThreadsFor(rows, costPerRow);
    // Chunks small enough to balance the threads and to report progress often, large enough that
    // taking one costs nothing.
    const int64_t chunk = std::max<int64_t>(1, rows / (int64_t(threads) * 16));
    const bool report = progress.report;
    // Rows done -> the (done, total) the callback sees: rows of rows, or thousandths of the pass
    // placed among all the passes of the entry.
    const bool inPasses = progress.passes > 0;
    const int64_t total = inPasses ? int64_t(progress.passes) * 1000 : rows;
    const int64_t base = inPasses ? int64_t(progress.index) * 1000 : 0;
    auto reported = [&](int64_t d) { return inPasses ? base + d * 1000 / rows : d; };

    std::atomic<int64_t> next{0};
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};

    auto work = [&](int index) {
        for (;;) {
            if (stop.load(std::memory_order_relaxed)) return;
            int64_t first = next.fetch_add(chunk);
            if (first >= rows) return;
            int64_t end = std::min(rows, first + chunk);
            try {
                body(first, end, index);
            } catch (...) {
                failed = true;
                stop = true;
                return;
            }
            const int64_t d = done.fetch_add(end - first) + (end - first);
            if (index == 0 && report && !internal::ReportProgress(reported(d), total)) {
                stop = true;
                return;
            }
        }
    };

    std::vector<std::thread> workers;
    if (threads > 1) {
        workers.reserve(threads - 1);
        try {
            for (int i = 1; i < threads; ++i) workers.emplace_back(work, i);
        } catch (...) {
            // No thread to be had: the calling thread does all the chunks.
        }
    }
    work(0);
    for (auto& t : workers) t.join();

    if (failed) {
        internal::SetLastError(kErrOutOfMemory);
        return false;
    }
    if (stop) {
        // Stopped by the progress callback, which set kErrAborted.
        internal::SetLastError(kErrAborted);
        return false;
    }
    // The calling thread may have finished before the other threads: the run ends at 100%.
    if (threads > 1 && report && !internal::ReportProgress(reported(rows), total)) return false;
    return true;
}

}  // namespace isource::pixelops
