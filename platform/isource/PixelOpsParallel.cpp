// Row bands over the cores for the pixel operations.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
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

// One run of ForRows that other threads may join: each joiner takes the next thread index, until
// the run is closed by its caller, who then waits for the joiners still working.
struct Run {
    explicit Run(std::function<void(int)> w, int n) : work(std::move(w)), threads(n) {}
    const std::function<void(int)> work;
    const int threads;
    std::mutex lock;
    std::condition_variable left;
    int nextIndex = 1;  // 0 is the caller's
    int active = 0;
    bool closed = false;
};

// The threads that join runs: started as runs first need them and kept for the life of the
// process, since starting a thread for every run costs more than many a run itself (a new
// thread's stack is mapped and faulted in afresh each time).
class Workers {
public:
    // Offers the run to `helpers` threads.
    void Offer(const std::shared_ptr<Run>& run, int helpers) {
        std::lock_guard<std::mutex> guard(lock_);
        for (int i = 0; i < helpers; ++i) offered_.push_back(run);
        while (int(threads_) < helpers && Start()) {
        }
        wake_.notify_all();
    }

private:
    bool Start() {
        try {
            std::thread([this] { Serve(); }).detach();
        } catch (...) {
            return false;  // no thread to be had: the callers do the work themselves
        }
        ++threads_;
        return true;
    }

    void Serve() {
        for (;;) {
            std::shared_ptr<Run> run;
            {
                std::unique_lock<std::mutex> guard(lock_);
                wake_.wait(guard, [&] { return !offered_.empty(); });
                run = std::move(offered_.front());
                offered_.pop_front();
            }
            int index;
            {
                std::lock_guard<std::mutex> guard(run->lock);
                if (run->closed || run->nextIndex >= run->threads) continue;
                index = run->nextIndex++;
                ++run->active;
            }
            run->work(index);
            {
                std::lock_guard<std::mutex> guard(run->lock);
                --run->active;
            }
            run->left.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Run>> offered_;
    size_t threads_ = 0;
};

// Never destroyed: its threads wait on it until the process ends.
Workers& TheWorkers() {
    static Workers* workers = new Workers;
    return *workers;
}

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

    if (threads > 1) {
        // The pool's threads join in as they come free; the calling thread works from the start
        // and, with no thread free, does all the chunks itself.
        auto run = std::make_shared<Run>(work, threads);
        TheWorkers().Offer(run, threads - 1);
        work(0);
        std::unique_lock<std::mutex> guard(run->lock);
        run->closed = true;
        run->left.wait(guard, [&] { return run->active == 0; });
    } else {
        work(0);
    }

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
