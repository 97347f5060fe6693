// The reduced decode of a JPEG picture that a source image keeps when its clip only shows it
// small: libjpeg-turbo scales while it decodes (1/2, 1/4, 1/8), which costs a fraction of a
// full decode followed by a reduction.

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>
// clang-format on

#include <QDateTime>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "src/document/clsSourceImage.h"

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool truncated;  // the file ended before the picture did
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Damaged data is decoded as well as it goes, as the engine's own reader does; a file that ends
// early is refused like there.
void Note(j_common_ptr cinfo, int level) {
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
}

}  // namespace

// Decodes the file at 1/denominator of its size into the engine's byte-array form; False when
// the file cannot be read as a JPEG (a damaged one included). Safe on any thread.
bool ReadJpegReduced(const QString& path, int32_t denominator, ImgXByteArray& out) {
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) return false;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = Note;
    // Nothing below owns memory that a jump out of libjpeg would skip past: the pixel rows live
    // in `out`, which the caller discards on failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&cinfo);
    const int64_t w = cinfo.output_width, h = cinfo.output_height;
    if (cinfo.output_components != 3 || w < 1 || h < 1 || w * h > (int64_t(1) << 29)) {
        jpeg_destroy_decompress(&cinfo);
        std::fclose(file);
        return false;
    }
    out.Bounds = {{0, 2}, {0, int32_t(w - 1)}, {0, int32_t(h - 1)}};
    out.Data.resize(size_t(w * h * 3));
    while (cinfo.output_scanline < cinfo.output_height && !err.truncated) {
        JSAMPROW row = out.Data.data() + size_t(cinfo.output_scanline) * size_t(w) * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    return !err.truncated;
}

// ---- Reading a page's pictures ahead, on worker threads ----
//
// A page shown cold reads all its pictures one after another on the user-interface thread. The
// page names them here first; worker threads decode them in that order while the page builds up,
// and each source image takes its picture instead of reading the file itself. Only the reduced
// JPEG decode runs off the user-interface thread: it touches nothing but libjpeg and the file.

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
    std::mutex lock;
    std::condition_variable finished;
    std::vector<std::unique_ptr<Job>> jobs;
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
};

Store& TheStore() {
    static Store s;
    return s;
}

void Work(Store& s) {
    for (;;) {
        const size_t i = s.next.fetch_add(1);
        if (i >= s.jobs.size()) return;
        Job& job = *s.jobs[i];
        ImgXByteArray picture;
        const bool ok = ReadJpegReduced(job.path, job.reduction, picture);
        std::lock_guard<std::mutex> guard(s.lock);
        job.ok = ok;
        job.picture = std::move(picture);
        job.done = true;
        s.finished.notify_all();
    }
}

}  // namespace

void Start(const std::vector<Request>& requests) {
    Drop();
    Store& s = TheStore();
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
    const size_t threads =
        std::min<size_t>(s.jobs.size(), size_t(std::clamp(QThread::idealThreadCount(), 1, 4)));
    for (size_t t = 0; t < threads; ++t) s.workers.emplace_back([&s] { Work(s); });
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
    s.next = s.jobs.size();  // workers take nothing more
    for (std::thread& t : s.workers) t.join();
    s.workers.clear();
    s.jobs.clear();
    s.next = 0;
}

}  // namespace jpeg_prefetch
