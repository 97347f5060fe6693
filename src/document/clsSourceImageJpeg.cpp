// The reduced decode of a JPEG picture that a source image keeps when its clip only shows it
// small, and the reading of a page's pictures ahead on the thread pool. The decode itself is the
// imaging library's JPEG reader at a reduction: libjpeg-turbo scales while it decodes (1/2, 1/4,
// 1/8), which costs a fraction of a full decode followed by a reduction.

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/isource/ISource.h"
#include "src/document/clsSourceImage.h"

bool ReadJpegReduced(const QString& path, int32_t denominator, ImgXByteArray& out) {
    const QByteArray local = QFile::encodeName(path);
    isource::Source* source = isource::ISOpenFileSource(local.constData());
    if (!source) return false;
    int32_t width = 0, height = 0;
    isource::JpgReadOptions options;
    options.reduction = denominator;
    options.background = true;
    const isource::Block pixels = isource::ISReadJPG(source, width, height, 24, options);
    isource::ISCloseSource(source);
    if (!pixels) return false;
    const size_t bytes = size_t(width) * size_t(height) * 3;
    out.Bounds = {{0, 2}, {0, width - 1}, {0, height - 1}};
    out.Data.resize(bytes);
    std::memcpy(out.Data.data(), pixels.data(), bytes);
    return true;
}

// ---- Reading a page's pictures ahead, on the thread pool ----
//
// A page drawn cold reads all its pictures one after another on the user-interface thread. The
// page names them here first; pool threads decode them in that order while the page builds up,
// and each picture clip takes its picture instead of reading the file itself. Only the JPEG
// decode runs off the user-interface thread: it touches nothing but the file and libjpeg.
//
// Pictures read whole (a page printed at full resolution) are large: the pictures decoded and not
// yet taken, together with those being decoded, stay within a memory budget, so that a page of
// big photos never has them all in memory at once. A picture that the page is already waiting
// for is always decoded, so that the budget can never hold up the page.

namespace jpeg_prefetch {
namespace {

struct Job {
    QString path;
    int32_t reduction = 1;
    qint64 size = -1;  // the file as it was when the job was named
    QDateTime modified;
    int64_t bytes = 0;  // counted against the budget from the start of its decode until taken
    bool done = false;
    bool ok = false;
    bool taken = false;
    ImgXByteArray picture;
};

struct Store {
    std::mutex lock;                   // guards everything below and each job's results
    std::condition_variable finished;  // a job is done
    std::condition_variable room;      // budget freed, a job wanted, or the read-ahead dropped
    std::vector<std::unique_ptr<Job>> jobs;
    size_t next = 0;        // the next job a pool thread takes
    size_t admitted = 0;    // jobs below this index have started decoding (in order)
    size_t wanted = 0;      // jobs below this index are decoded whatever the budget
    int64_t heldBytes = 0;  // decoding or decoded, not yet taken
    int64_t peakBytes = 0;
    int64_t budget = kDefaultBudget;
    bool stopping = false;
    QThreadPool pool;

    Store() { pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 8)); }
    ~Store() { pool.waitForDone(); }
};

Store& TheStore() {
    static Store s;
    return s;
}

// The bytes of the decoded picture, from the file's header; 0 when the header cannot be read
// (the decode then fails at once).
int64_t DecodedBytes(const QString& path, int32_t reduction) {
    const QByteArray local = QFile::encodeName(path);
    isource::Source* source = isource::ISOpenFileSource(local.constData());
    if (!source) return 0;
    int32_t width = 0, height = 0, depth = 0;
    isource::ResolutionRecord resolution;
    const bool ok = isource::ISGetJPGDims(source, width, height, depth, resolution);
    isource::ISCloseSource(source);
    if (!ok || width < 1 || height < 1) return 0;
    const int64_t w = (int64_t(width) + reduction - 1) / reduction,
                  h = (int64_t(height) + reduction - 1) / reduction;
    return w * h * 3;
}

// One pool task: decodes named pictures in order until none is left.
void Work(Store& s) {
    for (;;) {
        Job* job = nullptr;
        size_t index = 0;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (s.stopping || s.next >= s.jobs.size()) return;
            index = s.next++;
            job = s.jobs[index].get();
        }
        // The path and reduction do not change while the job is listed.
        const int64_t bytes = DecodedBytes(job->path, job->reduction);
        {
            std::unique_lock<std::mutex> guard(s.lock);
            s.room.wait(guard, [&] {
                // Jobs start in the order named, so a later picture never takes the room of one
                // the page needs sooner.
                return s.stopping ||
                       (index == s.admitted &&
                        (s.heldBytes == 0 || s.heldBytes + bytes <= s.budget || index < s.wanted));
            });
            if (s.stopping) {
                job->done = true;
                s.finished.notify_all();
                return;
            }
            job->bytes = bytes;
            s.heldBytes += bytes;
            s.peakBytes = std::max(s.peakBytes, s.heldBytes);
            ++s.admitted;
            s.room.notify_all();
        }
        ImgXByteArray picture;
        const bool ok = bytes > 0 && ReadJpegReduced(job->path, job->reduction, picture);
        std::lock_guard<std::mutex> guard(s.lock);
        job->ok = ok;
        job->picture = std::move(picture);
        if (!ok) {
            s.heldBytes -= job->bytes;
            job->bytes = 0;
            s.room.notify_all();
        }
        job->done = true;
        s.finished.notify_all();
    }
}

}  // namespace

void Start(const std::vector<Request>& requests, int64_t budgetBytes) {
    Store& s = TheStore();
    {
        // The same pictures named again (the page being shown reads what was started for it a
        // moment before): the read-ahead goes on as it is.
        std::lock_guard<std::mutex> guard(s.lock);
        const auto same = [&] {
            if (s.stopping || s.jobs.size() != requests.size() || s.budget != budgetBytes) return false;
            for (size_t i = 0; i < requests.size(); ++i)
                if (s.jobs[i]->taken || s.jobs[i]->path != requests[i].path ||
                    s.jobs[i]->reduction != requests[i].reduction)
                    return false;
            return true;
        };
        if (!requests.empty() && same()) return;
    }
    Drop();
    size_t count = 0;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        for (const Request& r : requests) {
            auto job = std::make_unique<Job>();
            job->path = r.path;
            job->reduction = r.reduction;
            const QFileInfo info(r.path);
            job->size = info.size();
            job->modified = info.lastModified();
            s.jobs.push_back(std::move(job));
        }
        // Drop has set the rest as a new read-ahead needs it.
        s.peakBytes = 0;
        s.budget = budgetBytes;
        count = s.jobs.size();
    }
    const size_t tasks = std::min<size_t>(count, size_t(s.pool.maxThreadCount()));
    for (size_t t = 0; t < tasks; ++t) s.pool.start([&s] { Work(s); });
}

bool Take(const QString& path, int32_t reduction, ImgXByteArray& out) {
    Store& s = TheStore();
    std::unique_lock<std::mutex> guard(s.lock);
    for (size_t index = 0; index < s.jobs.size(); ++index) {
        Job* job = s.jobs[index].get();
        // A picture named twice (two clips of one file) is taken once for each.
        if (job->taken || job->path != path || job->reduction != reduction) continue;
        if (!job->done && s.wanted <= index) {
            // This picture and the ones named before it are needed now, budget or not.
            s.wanted = index + 1;
            s.room.notify_all();
        }
        s.finished.wait(guard, [&] { return job->done; });
        const bool ok = job->ok;
        ImgXByteArray picture = std::move(job->picture);
        const qint64 size = job->size;
        const QDateTime modified = job->modified;
        job->picture = ImgXByteArray{};
        job->ok = false;
        job->taken = true;
        s.heldBytes -= job->bytes;
        job->bytes = 0;
        s.room.notify_all();
        guard.unlock();
        // A file replaced since the page named it is read again by the caller.
        const QFileInfo info(path);
        if (!ok || info.size() != size || info.lastModified() != modified) return false;
        out = std::move(picture);
        return true;
    }
    return false;
}

int64_t PeakBytes() {
    Store& s = TheStore();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.peakBytes;
}

void Drop() {
    Store& s = TheStore();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.next = s.jobs.size();  // the pool takes nothing more
        s.stopping = true;
        s.room.notify_all();
    }
    s.pool.waitForDone();
    std::lock_guard<std::mutex> guard(s.lock);
    s.jobs.clear();
    s.next = 0;
    s.admitted = 0;
    s.wanted = 0;
    s.heldBytes = 0;
    s.stopping = false;
}

}  // namespace jpeg_prefetch
