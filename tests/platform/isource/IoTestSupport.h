#pragma once
// Small pictures and in-memory files for the imaging library's tests.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/isource/ISource.h"

namespace istest {

// A w x h 24-bit picture whose every pixel differs from its neighbours.
inline std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> p(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * w + x) * 3];
            q[0] = uint8_t(x * 7 + y);
            q[1] = uint8_t(y * 5 + 3 * x);
            q[2] = uint8_t((x ^ y) * 11);
        }
    return p;
}

// A smooth picture, kind to lossy coding.
inline std::vector<uint8_t> Smooth(int w, int h) {
    std::vector<uint8_t> p(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[(size_t(y) * w + x) * 3];
            q[0] = uint8_t(x * 255 / (w - 1));
            q[1] = uint8_t(y * 255 / (h - 1));
            q[2] = 128;
        }
    return p;
}

// Runs a writer against a memory destination and returns the bytes written (empty on failure).
template <class F>
std::vector<uint8_t> WriteToMemory(F&& writer, size_t capacity = 1 << 22) {
    std::vector<uint8_t> buf(capacity);
    isource::Dest* d = isource::ISOpenMemoryDest(buf.data(), buf.size());
    if (!d) return {};
    bool ok = writer(d);
    size_t n = isource::ISGetSize(d);
    isource::ISCloseDest(d);
    if (!ok) return {};
    buf.resize(n);
    return buf;
}

// A source over bytes, closed when the holder goes.
struct MemSource {
    isource::Source* s = nullptr;
    explicit MemSource(std::vector<uint8_t>&&) = delete;  // the bytes must outlive the source
    explicit MemSource(const std::vector<uint8_t>& bytes)
        : s(isource::ISOpenMemorySource(bytes.data(), bytes.size())) {}
    ~MemSource() {
        if (s) isource::ISCloseSource(s);
    }
    operator isource::Source*() const { return s; }
};

inline double MeanAbsDiff(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    return n ? sum / double(n) : 0;
}

// A named pipe that nobody writes, standing where a picture file should be. Whoever opens it to
// read would wait for ever; so that a test fails instead of hanging, a watchdog thread opens the
// pipe for writing from time to time once a moment has passed, which releases such a reader with
// an empty file, and counts how often it had to.
class UnwrittenPipe {
public:
    explicit UnwrittenPipe(std::string path) : path_(std::move(path)) {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) watchdog_ = std::thread([this] { Watch(); });
    }
    ~UnwrittenPipe() {
        stop_ = true;
        if (watchdog_.joinable()) watchdog_.join();
        if (made_) ::unlink(path_.c_str());
    }
    UnwrittenPipe(const UnwrittenPipe&) = delete;
    UnwrittenPipe& operator=(const UnwrittenPipe&) = delete;

    bool Made() const { return made_; }
    const std::string& Path() const { return path_; }
    // How many readers were found waiting on the pipe and released.
    int Released() const { return released_; }

private:
    void Watch() {
        using namespace std::chrono_literals;
        const auto start = std::chrono::steady_clock::now();
        while (!stop_) {
            std::this_thread::sleep_for(20ms);
            if (std::chrono::steady_clock::now() - start < 2s) continue;
            // Opening for writing without waiting succeeds only while a reader has it open.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                ++released_;
            }
        }
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> released_{0};
    std::thread watchdog_;
};

}  // namespace istest
