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
// A page shown cold reads all its pictures one after another on the user-interface thread. The
// page names them here first; pool threads decode them in that order while the page builds up,
// and each source image takes its picture instead of reading the file itself. Only the reduced
// JPEG decode runs off the user-interface thread: it touches nothing but the file and libjpeg.

namespace jpeg_prefetch {
namespace {

struct Job {
    QString path;
    int32_t reduction = 1;
    qint64 size = -1;  // the file as it was when the job was named
    QDateTime modified;
    bool done = false;
    bool ok = false;
    ImgXByteArray picture;
};

struct Store {
    std::mutex lock;  // guards everything below and each job's results
    std::condition_variable finished;
    std::vector<std::unique_ptr<Job>> jobs;
    size_t next = 0;  // the next job a pool thread takes
    QThreadPool pool;

    Store() { pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4)); }
    ~Store() { pool.waitForDone(); }
};

Store& TheStore() {
    static Store s;
    return s;
}

// One pool task: decodes named pictures in order until none is left.
void Work(Store& s) {
    for (;;) {
        Job* job = nullptr;
        {
            std::lock_guard<std::mutex> guard(s.lock);
            if (s.next >= s.jobs.size()) return;
            job = s.jobs[s.next++].get();
        }
        // The path and reduction do not change while the job is listed.
        ImgXByteArray picture;
        const bool ok = ReadJpegReduced(job->path, job->reduction, picture);
        std::lock_guard<std::mutex> guard(s.lock);
        job->ok = ok;
        job->picture = std::move(picture);
        job->done = true;
        s.finished.notify_all();
    }
}

}  // namespace

void Start(const std::vector<Request>& requests) {
    Drop();
    Store& s = TheStore();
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
        s.next = 0;
        count = s.jobs.size();
    }
    const size_t tasks = std::min<size_t>(count, size_t(s.pool.maxThreadCount()));
    for (size_t t = 0; t < tasks; ++t) s.pool.start([&s] { Work(s); });
}

bool Take(const QString& path, int32_t reduction, ImgXByteArray& out) {
    Store& s = TheStore();
    std::unique_lock<std::mutex> guard(s.lock);
    for (auto& job : s.jobs) {
        if (!job || job->path != path || job->reduction != reduction) continue;
        s.finished.wait(guard, [&] { return job->done; });
        const bool ok = job->ok;
        ImgXByteArray picture = std::move(job->picture);
        const qint64 size = job->size;
        const QDateTime modified = job->modified;
        job->picture = ImgXByteArray{};
        job->ok = false;  // taken once
        guard.unlock();
        // A file replaced since the page named it is read again by the caller.
        const QFileInfo info(path);
        if (!ok || info.size() != size || info.lastModified() != modified) return false;
        out = std::move(picture);
        return true;
    }
    return false;
}

void Drop() {
    Store& s = TheStore();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.next = s.jobs.size();  // the pool takes nothing more
    }
    s.pool.waitForDone();
    std::lock_guard<std::mutex> guard(s.lock);
    s.jobs.clear();
    s.next = 0;
}

}  // namespace jpeg_prefetch
