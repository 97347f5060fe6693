// Process-wide state of the imaging library: last error, progress callback, bitmap creation
// method, JPEG DCT method, and the small services (memory copy, version).

#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/isource/Internal.h"
#include "platform/tuning/PixelMemory.h"

namespace isource {
namespace {

// One code serves the whole process, not each thread, so a failure on another thread can overwrite
// it before the caller reads it. The functions here set it only on failure; success leaves the
// earlier code standing.
std::atomic<int32_t> g_lastError{0};
std::atomic<int32_t> g_hbitmapMethod{1};
std::atomic<int32_t> g_jpgDct{0};

// The callback is replaced only between entries; the mutex keeps a replacement from tearing the
// function object while another thread reads it.
std::mutex g_callbackMutex;
ProgressCallback g_callback;
// Kept per thread, so silencing progress on one thread leaves reports from the others running.
thread_local bool t_quiet = false;

constexpr const char* kVersion = "TYImaging 2.0.0";

}  // namespace

namespace internal {

void SetLastError(int32_t code) { g_lastError.store(code, std::memory_order_relaxed); }

// Returns false only when the callback asks to stop, with kErrAborted already recorded; a quiet
// thread or an unset callback counts as permission to go on.
bool ReportProgress(int64_t done, int64_t total) {
    if (t_quiet) return true;
    ProgressCallback cb;
    {
        std::lock_guard lock(g_callbackMutex);
        if (!g_callback) return true;
        // The copy lets the callback run after the lock is released, so it may itself call
        // ISSetCallback without deadlock. A callback just replaced can therefore still get one
        // last call.
        cb = g_callback;
    }
    if (cb(done, total)) return true;
    SetLastError(kErrAborted);
    return false;
}

bool CheckDimensions(int64_t width, int64_t height, int32_t formatError) {
    // Each side is bounded before the product is formed. A strip of 1 by kMaxPixels passes, while
    // 2 by kMaxPixels fails on the product.
    if (width < 1 || height < 1 || width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
        SetLastError(formatError);
        return false;
    }
    return true;
}

void GreyPalette(uint32_t* palette) {
    for (int i = 0; i < kPaletteEntries; ++i) palette[i] = PaletteEntry(uint8_t(i), uint8_t(i), uint8_t(i));
}

int32_t HBITMAPCreateMethod() { return g_hbitmapMethod.load(std::memory_order_relaxed); }
int32_t JPGDCTMethod() { return g_jpgDct.load(std::memory_order_relaxed); }

Block CopyToBlock(std::span<const uint8_t> bytes) {
    // Empty input still gets a one-byte block holding 0, so the block's size does not tell empty
    // input from a single zero byte.
    Block b = Block::Allocate(bytes.empty() ? 1 : bytes.size());
    if (!b) return FailBlock(kErrOutOfMemory);
    if (!bytes.empty())
        std::memcpy(b.data(), bytes.data(), bytes.size());
    else
        b.data()[0] = 0;
    return b;
}

}  // namespace internal

void* AllocateBlockMemory(size_t bytes, bool zeroFill, pixel_memory::Commit commit) {
    return pixel_memory::Allocate(bytes, zeroFill, commit);
}
void* ReallocateBlockMemory(void* p, size_t bytes) { return pixel_memory::Reallocate(p, bytes); }
void ReleaseBlockMemory(void* p) noexcept { pixel_memory::Release(p); }

int32_t ISGetLastError() { return g_lastError.load(std::memory_order_relaxed); }

bool ISSetCallback(ProgressCallback callback) {
    std::lock_guard lock(g_callbackMutex);
    g_callback = std::move(callback);
    return true;
}

// The previous value is saved so that guards can nest: an inner one restores true and only the
// outermost lets reports through again. Destroy a guard on the thread that made it, because the
// flag belongs to that thread.
ProgressQuiet::ProgressQuiet() : previous_(t_quiet) { t_quiet = true; }
ProgressQuiet::~ProgressQuiet() { t_quiet = previous_; }

bool ISSetHBITMAPCreateMethod(int32_t method) {
    if (method != 0 && method != 1) return internal::Fail(kErrBadParameter);
    g_hbitmapMethod.store(method, std::memory_order_relaxed);
    return true;
}

bool ISSetJPGDCT(int32_t method) {
    if (method < 0 || method > 3) return internal::Fail(kErrBadParameter);
    g_jpgDct.store(method, std::memory_order_relaxed);
    return true;
}

bool ISMemCpy(void* destination, const void* source, size_t bytes) {
    if (bytes == 0) return true;
    if (!destination || !source) return internal::Fail(kErrBadParameter);
    // Overlapping ranges are allowed, which memcpy would not permit.
    std::memmove(destination, source, bytes);
    return true;
}

bool ISGetDLLVersion(char* buffer) {
    if (!buffer) return internal::Fail(kErrBadParameter);
    // strncpy fills the rest of the 254 bytes with zeros, so with the terminator 255 bytes are
    // always written, however short the version is. The caller's buffer must hold that many.
    std::strncpy(buffer, kVersion, 254);
    buffer[254] = 0;
    return true;
}

}  // namespace isource
