// File and memory sources and destinations of the imaging library.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/common/WholeFile.h"
#include "platform/isource/Internal.h"

namespace isource {

// A source of picture bytes: a file read through stdio or a block of the caller's memory. Made
// by ISOpenFileSource / ISOpenMemorySource, freed by ISCloseSource.
class Source {
public:
    // Memory source.
    Source(const uint8_t* data, size_t size) : mem_(data), memSize_(size) {}
    // File source (takes the stream).
    explicit Source(FILE* f) : file_(f) {}
    // File source read whole at its opening (a small file): reads and seeks as the stream would,
    // without a call to the system for each.
    explicit Source(std::vector<uint8_t> contents)
        : loaded_(true), whole_(std::move(contents)), fileLike_(true) {
        mem_ = whole_.data();
        memSize_ = whole_.size();
    }
    ~Source() {
        if (file_) std::fclose(file_);
    }

    size_t Read(void* buffer, size_t bytes) {
        if (file_) return std::fread(buffer, 1, bytes, file_);
        size_t left = pos_ < memSize_ ? memSize_ - pos_ : 0;
        size_t n = bytes < left ? bytes : left;
        if (n) std::memcpy(buffer, mem_ + pos_, n);
        pos_ += n;
        return n;
    }

    bool Seek(int64_t offset, int origin) {
        if (file_) {
            int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
            return fseeko(file_, off_t(offset), whence) == 0;
        }
        int64_t base = origin == 1 ? int64_t(pos_) : origin == 2 ? int64_t(memSize_) : 0;
        int64_t target = base + offset;
        // A file may be sought past its end (reads there find nothing); a block of memory not.
        if (target < 0 || (target > int64_t(memSize_) && !fileLike_)) return false;
        pos_ = size_t(target);
        return true;
    }

    int64_t Tell() {
        if (file_) return int64_t(ftello(file_));
        return int64_t(pos_);
    }

    int64_t Remaining() {
        int64_t size = int64_t(memSize_);
        if (file_) {
            struct stat st {};
            if (fstat(fileno(file_), &st) != 0) return 0;
            size = int64_t(st.st_size);
        }
        const int64_t at = Tell();
        return at >= 0 && at < size ? size - at : 0;
    }

    bool Bytes(std::span<const uint8_t>& out) {
        if (!file_) {
            out = std::span<const uint8_t>(mem_, memSize_);
            return true;
        }
        if (!loaded_) {
            off_t keep = ftello(file_);
            struct stat st {};
            if (fstat(fileno(file_), &st) != 0 || st.st_size < 0) return false;
            try {
                whole_.resize(size_t(st.st_size));
            } catch (...) {
                return false;
            }
            if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
            size_t got = whole_.empty() ? 0 : std::fread(whole_.data(), 1, whole_.size(), file_);
            whole_.resize(got);
            fseeko(file_, keep, SEEK_SET);
            loaded_ = true;
        }
        out = std::span<const uint8_t>(whole_.data(), whole_.size());
        return true;
    }

private:
    FILE* file_ = nullptr;
    const uint8_t* mem_ = nullptr;
    size_t memSize_ = 0;
    size_t pos_ = 0;
    bool loaded_ = false;
    std::vector<uint8_t> whole_;
    bool fileLike_ = false;
};

// A destination: a file written under a temporary name and put in place on close once it is
// proved whole, or a block of the caller's memory of a fixed size. Made by ISOpenFileDest /
// ISOpenMemoryDest, freed by ISCloseDest.
class Dest {
public:
    Dest(uint8_t* data, size_t size) : mem_(data), memSize_(size) {}
    Dest(std::unique_ptr<common::WholeFile> file, bool replace) : file_(std::move(file)), replace_(replace) {}

    bool Write(const void* data, size_t bytes) {
        if (failed_) return false;
        if (file_) {
            if (file_->write(static_cast<const char*>(data), qint64(bytes)) != qint64(bytes)) return false;
        } else {
            if (bytes > memSize_ - written_) return false;
            std::memcpy(mem_ + written_, data, bytes);
        }
        written_ += bytes;
        return true;
    }
    bool IsFile() const { return file_ != nullptr; }
    size_t Written() const { return written_; }
    void MarkFailed() { failed_ = true; }
    // The system's reason for the file's failure so far (0 when it has none).
    int FileErrno() const { return file_ ? file_->Errno() : 0; }

    // Puts a file in place. A destination whose writer failed, or that got nothing, leaves
    // whatever was at the path before; that discard is not itself a failure. Otherwise the file
    // takes its name only when every byte is on the disk; `err` says why not.
    bool Finish(int& err) {
        err = 0;
        if (!file_) return true;
        const bool keep = !failed_ && written_ > 0;
        bool ok = true;
        if (keep) {
            ok = file_->Commit(replace_);
            err = file_->Errno();
        } else {
            file_->Discard();
        }
        file_.reset();
        return ok;
    }

private:
    std::unique_ptr<common::WholeFile> file_;
    bool replace_ = true;
    uint8_t* mem_ = nullptr;
    size_t memSize_ = 0;
    size_t written_ = 0;
    bool failed_ = false;
};

namespace {

// Live handles, so that a stale or foreign handle is refused instead of followed.
std::mutex g_handleMutex;
std::unordered_set<const void*> g_liveSources;
std::unordered_set<const void*> g_liveDests;

template <class T>
T* Register(std::unordered_set<const void*>& set, T* p) {
    std::lock_guard lock(g_handleMutex);
    set.insert(p);
    return p;
}
bool IsLive(const std::unordered_set<const void*>& set, const void* p) {
    if (!p) return false;
    std::lock_guard lock(g_handleMutex);
    return set.count(p) != 0;
}
bool Unregister(std::unordered_set<const void*>& set, const void* p) {
    std::lock_guard lock(g_handleMutex);
    return set.erase(p) != 0;
}

// The system's reason for the failure of the file destination opened last.
std::atomic<int32_t> g_fileDestError{0};

bool FailFileDest(int32_t code, int err) {
    internal::Fail(code);
    g_fileDestError.store(err, std::memory_order_relaxed);
    return false;
}

}  // namespace

namespace internal {

bool CheckSource(Source* source) {
    if (IsLive(g_liveSources, source)) return true;
    return Fail(kErrBadSourceOrDest);
}

bool CheckDest(Dest* dest) {
    if (IsLive(g_liveDests, dest)) return true;
    return Fail(kErrBadSourceOrDest);
}

bool SourceBytes(Source* source, std::span<const uint8_t>& bytes) {
    if (!CheckSource(source)) return false;
    if (!source->Bytes(bytes)) return Fail(kErrFileRead);
    return true;
}

size_t SourceRead(Source* source, void* buffer, size_t bytes) {
    return source ? source->Read(buffer, bytes) : 0;
}

int64_t SourceTell(Source* source) { return source ? source->Tell() : -1; }

int64_t SourceRemaining(Source* source) { return source ? source->Remaining() : 0; }

bool DestWrite(Dest* dest, const void* data, size_t bytes) {
    if (!CheckDest(dest)) return false;
    if (bytes == 0) return true;
    if (!dest->Write(data, bytes)) {
        dest->MarkFailed();
        if (dest->IsFile()) return FailFileDest(kErrFileWrite, dest->FileErrno());
        return Fail(kErrOutputTooSmall);
    }
    return true;
}

void DestFailed(Dest* dest) {
    if (IsLive(g_liveDests, dest)) dest->MarkFailed();
}

}  // namespace internal

using internal::Fail;

namespace {

// Files up to this size are read whole when opened.
constexpr off_t kReadWholeBytes = 256 * 1024;

// One reader at a time for each file, from its opening until its bytes are read. FAT mounted
// through FUSE (fusefat) hands wrong bytes to both of two descriptors of one file that are read at
// once, as when the program's pictures are read ahead on a thread of their own while the start-up
// reads one of them itself. Files are told apart by device and inode, so that two names of one
// file wait for each other too.
class ReadingTurn {
public:
    explicit ReadingTurn(const struct stat& st) : key_(st.st_dev, st.st_ino) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return reading_.count(key_) == 0; });
        reading_.insert(key_);
    }
    ~ReadingTurn() {
        {
            std::lock_guard lock(mutex_);
            reading_.erase(key_);
        }
        changed_.notify_all();
    }
    ReadingTurn(const ReadingTurn&) = delete;
    ReadingTurn& operator=(const ReadingTurn&) = delete;

private:
    std::pair<dev_t, ino_t> key_;
    static inline std::mutex mutex_;
    static inline std::condition_variable changed_;
    static inline std::set<std::pair<dev_t, ino_t>> reading_;
};

}  // namespace

Source* ISOpenFileSource(const char* path) {
    if (!path || !*path) {
        Fail(kErrFileOpen);
        return nullptr;
    }
    // Only a regular file is a picture. A named pipe, a device or a socket in its place is
    // refused before it is opened (opening a pipe waits for a writer), and the open itself never
    // waits, in case the name is replaced by one between the two looks.
    struct stat st {};
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        Fail(kErrFileOpen);
        return nullptr;
    }
    const ReadingTurn turn(st);
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        Fail(kErrFileOpen);
        return nullptr;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Fail(kErrFileOpen);
        return nullptr;
    }
    if (st.st_size <= kReadWholeBytes) {
        // A small file (a program picture, an icon) is read at once, in this file's turn:
        // decoders seek and read it in many small steps, each of which would otherwise be a call
        // to the system.
        std::vector<uint8_t> contents(size_t(st.st_size));
        size_t got = 0;
        while (got < contents.size()) {
            const ssize_t n = ::read(fd, contents.data() + got, contents.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        ::close(fd);
        contents.resize(got);
        return Register(g_liveSources, new Source(std::move(contents)));
    }
    // Reads of a regular file do not wait either way; the flag is cleared for plain blocking I/O.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        Fail(kErrFileOpen);
        return nullptr;
    }
    return Register(g_liveSources, new Source(f));
}

Source* ISOpenMemorySource(const void* address, size_t bytes) {
    if (!address && bytes) {
        Fail(kErrBadParameter);
        return nullptr;
    }
    return Register(g_liveSources, new Source(static_cast<const uint8_t*>(address), bytes));
}

bool ISSeek(Source* source, int64_t offset, int32_t origin) {
    if (!internal::CheckSource(source)) return false;
    if (origin < 0 || origin > 2) return Fail(kErrBadParameter);
    if (!source->Seek(offset, origin)) return Fail(kErrFileRead);
    return true;
}

bool ISCloseSource(Source* source) {
    if (!Unregister(g_liveSources, source)) return Fail(kErrBadSourceOrDest);
    delete source;
    return true;
}

Dest* ISOpenFileDest(const char* path, bool replace) {
    g_fileDestError.store(0, std::memory_order_relaxed);
    if (!path || !*path) {
        Fail(kErrFileOpen);
        return nullptr;
    }
    struct stat st {};
    if (::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        Fail(kErrFileOpen);
        return nullptr;
    }
    auto file = std::make_unique<common::WholeFile>(QFile::decodeName(QByteArray(path)));
    if (!file->open(QIODevice::WriteOnly)) {
        FailFileDest(kErrFileOpen, file->Errno());
        return nullptr;
    }
    return Register(g_liveDests, new Dest(std::move(file), replace));
}

Dest* ISOpenMemoryDest(void* address, size_t bytes) {
    if (!address || bytes == 0) {
        Fail(kErrBadParameter);
        return nullptr;
    }
    return Register(g_liveDests, new Dest(static_cast<uint8_t*>(address), bytes));
}

size_t ISGetSize(Dest* dest) {
    if (!internal::CheckDest(dest)) return 0;
    return dest->Written();
}

bool ISCloseDest(Dest* dest) {
    if (!Unregister(g_liveDests, dest)) return Fail(kErrBadSourceOrDest);
    int err = 0;
    const bool ok = dest->Finish(err);
    delete dest;
    if (!ok) return FailFileDest(kErrFileWrite, err);
    return true;
}

int32_t ISGetFileDestError() { return g_fileDestError.load(std::memory_order_relaxed); }

}  // namespace isource
