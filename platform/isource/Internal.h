#pragma once
// Shared contract: the helpers inside the imaging library that every entry uses (last error,
// sources and destinations as bytes, progress, memory cap, palette layout). Keep it stable.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/isource/ISource.h"
#include "platform/isource/Limits.h"

namespace isource::internal {

// ---- Last error ----------------------------------------------------------------------------
// Sets the library's last error. Entries call it on every failure with a non-zero code.
void SetLastError(int32_t code);

// Records `code` and returns false / an empty block, for one-line failure returns.
inline bool Fail(int32_t code) {
    SetLastError(code);
    return false;
}
inline Block FailBlock(int32_t code) {
    SetLastError(code);
    return Block{};
}

// ---- Sources -------------------------------------------------------------------------------
// The whole content of a source, from its start, whatever its read position. A memory source
// gives its own memory; a file source reads the file once and keeps the bytes until it is
// closed. Sets kErrBadSourceOrDest (null source) or kErrFileRead and returns false on failure.
bool SourceBytes(Source* source, std::span<const uint8_t>& bytes);

// Streaming access for the codecs that pull their input (JPEG, PNG): reads up to `bytes` bytes at
// the current position; returns the number read (0 at the end or on error).
size_t SourceRead(Source* source, void* buffer, size_t bytes);
int64_t SourceTell(Source* source);
// The bytes from the current position to the end of the source (0 when there are none).
int64_t SourceRemaining(Source* source);
// True when the handle is a live source (false and kErrBadSourceOrDest otherwise).
bool CheckSource(Source* source);

// ---- Destinations --------------------------------------------------------------------------
// Appends bytes to a destination. On failure sets kErrFileWrite (file) or kErrOutputTooSmall
// (memory), marks the destination failed and returns false.
bool DestWrite(Dest* dest, const void* data, size_t bytes);
inline bool DestWrite(Dest* dest, std::span<const uint8_t> bytes) {
    return DestWrite(dest, bytes.data(), bytes.size());
}
// Marks a destination whose writer failed, so that closing it keeps no half-written file.
void DestFailed(Dest* dest);
// True when the handle is a live destination (false and kErrBadSourceOrDest otherwise).
bool CheckDest(Dest* dest);

// ---- Progress ------------------------------------------------------------------------------
// Calls the process-wide progress callback, if any, with (done, total). Returns false when the
// callback asks to stop; the last error is then kErrAborted and the entry must fail.
bool ReportProgress(int64_t done, int64_t total);

// Calls ReportProgress for a long run of rows at most about 100 times per run (once per percent),
// so the callback costs nothing next to the work.
class RowProgress {
public:
    explicit RowProgress(int64_t totalRows) : total_(totalRows > 0 ? totalRows : 1) {}
    // Call after each row (done = rows finished). False when stopped.
    bool Step(int64_t done) {
        int64_t pct = done * 100 / total_;
        if (pct == last_ && done < total_) return true;
        last_ = pct;
        return ReportProgress(done, total_);
    }

private:
    int64_t total_;
    int64_t last_ = -1;
};

// ---- Memory cap ----------------------------------------------------------------------------
using isource::kMaxPixels;
// Largest amount of memory a codec library may use for its own tables besides the pixels.
inline constexpr int64_t kMaxCodecMemory = int64_t(1) << 30;
// Largest text chunk or comment list a reader keeps (bytes).
inline constexpr int64_t kMaxTextBytes = int64_t(64) << 20;

// True when width x height is a picture the library handles: both at least 1 and the product
// within kMaxPixels. Otherwise sets `formatError` and returns false.
bool CheckDimensions(int64_t width, int64_t height, int32_t formatError);

// ---- Pixel memory of a picture being read ------------------------------------------------------
// A file can declare a far larger picture than its data can fill: each reader first refuses a
// picture whose declared size its compressed data cannot give even at the format's best ratio,
// then reads into a block whose pages come as the rows arrive, so that data that ends or
// proves corrupt early costs the memory of the rows it really held.
inline Block AllocatePicture(size_t bytes) {
    return Block::Allocate(bytes, false, pixel_memory::Commit::AsWritten);
}

// Maps in the rows of a picture block just before they are written, a few megabytes ahead at a
// time (one request to the kernel for many pages is much cheaper than a fault at each), where the
// system gives no huge pages (pixel_memory::MapIn).
class RowMapIn {
public:
    RowMapIn(Block& block, size_t stride) : base_(block.data()), size_(block.size()), stride_(stride) {}
    // Call before writing rows up to `endRow` (exclusive), in any order of calls.
    void Reach(size_t endRow) {
        const size_t rows = stride_ ? size_ / stride_ : 0;
        const size_t need = (endRow < rows ? endRow : rows) * stride_;
        if (need <= mapped_) return;
        const size_t ahead = size_ - mapped_ > kAhead ? mapped_ + kAhead : size_;
        const size_t upTo = need > ahead ? need : ahead;
        pixel_memory::MapIn(base_ + mapped_, upTo - mapped_);
        mapped_ = upTo;
    }

private:
    static constexpr size_t kAhead = size_t(4) << 20;
    uint8_t* base_;
    size_t size_;
    size_t stride_;
    size_t mapped_ = 0;
};

// ---- 8-bit palettes ------------------------------------------------------------------------
// 256 entries; in memory blue, green, red, 0, so as a number red << 16 | green << 8 | blue.
inline constexpr int kPaletteEntries = 256;
inline constexpr uint32_t PaletteEntry(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}
inline constexpr uint8_t PaletteRed(uint32_t entry) { return uint8_t(entry >> 16); }
inline constexpr uint8_t PaletteGreen(uint32_t entry) { return uint8_t(entry >> 8); }
inline constexpr uint8_t PaletteBlue(uint32_t entry) { return uint8_t(entry); }
// Fills 256 entries with the grey ramp 0..255.
void GreyPalette(uint32_t* palette);

// ---- Process-wide settings other entries read ------------------------------------------------
int32_t HBITMAPCreateMethod();  // 0 device-dependent bitmap, 1 DIB section
int32_t JPGDCTMethod();         // 0 default, 1 accurate, 2 fast, 3 floating point

// A block holding a copy of `bytes`; empty (and kErrOutOfMemory set) when it cannot be had.
Block CopyToBlock(std::span<const uint8_t> bytes);

}  // namespace isource::internal
