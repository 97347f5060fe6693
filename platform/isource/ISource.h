#pragma once
// Shared contract: the entries of the imaging library that the image engine calls. Keep it stable.
//
// Conventions of every entry:
// - An entry that makes something (a source, a destination, a pixel block, a text block) returns
//   it, or an empty/null value on failure. Every other entry returns true on success, false on
//   failure (counts return 0 on failure). After any failure ISGetLastError() is a non-zero library
//   code (see ErrorCode); a success does not clear it.
// - Pixel memory: 24-bit rows of red, green, blue from the top with nothing between rows; 8-bit
//   indices with a palette of 256 entries, each a 32-bit value laid out in memory blue, green,
//   red, 0 (as a number: red << 16 | green << 8 | blue).
// - Texts and paths are zero-terminated 8-bit strings (UTF-8 on this system).
// - The progress callback, the bitmap creation method, the JPEG DCT method and the JPEG and PNG
//   text lists are process-wide; calls come from one thread at a time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/tuning/PixelMemory.h"

namespace isource {

// Library error codes (the engine adds 0x8004028C to them).
enum ErrorCode : int32_t {
    kErrOK = 0,
    kErrOutOfMemory = 1,
    kErrFileOpen = 2,
    kErrFileRead = 3,
    kErrFileWrite = 4,
    kErrBadParameter = 5,
    kErrBadBMP = 6,
    kErrNoCompressedBMP = 7,
    kErrBadGIF = 8,
    kErrBadJPG = 9,
    kErrDeviceContext = 10,
    kErrAborted = 14,
    kErrBadPNG = 15,
    kErrInternalPNG = 16,
    kErrUnexpected = 17,
    kErrInternalTIF = 19,
    kErrBadTIF = 20,
    kErrBadPCX = 22,
    kErrEndOfImage = 24,
    kErrBadWMF = 27,
    kErrWrongBitDepth = 28,
    kErrOutputTooSmall = 30,
    kErrTooManyColors = 31,
    kErrBadTGA = 32,
    kErrBadSourceOrDest = 38,
    kErrNotSupported = 45,
    kErrBadPSD = 46,
    kErrPSDSubFormat = 47,
    kErrUnknownFormat = 256,
    kErrNoClipboardBitmap = 257,
};

// Memory for a Block: large blocks are aligned and backed by huge pages where the system allows,
// which saves most of the page faults of a freshly read 24-megapixel picture, and are kept a while
// for reuse once freed. A block for a picture being read is mapped in as its rows arrive
// (pixel_memory::Commit::AsWritten). Given back with ReleaseBlockMemory.
void* AllocateBlockMemory(size_t bytes, bool zeroFill, pixel_memory::Commit commit);
void* ReallocateBlockMemory(void* p, size_t bytes);
void ReleaseBlockMemory(void* p) noexcept;

// A block of pixel or text memory handed to the caller, who owns it from then on. It knows its
// size (the engine measures blocks as it measured global memory). Move-only; freed when dropped.
class Block {
public:
    Block() = default;
    // A block of `bytes` bytes, zero-filled when asked; empty when it cannot be had.
    static Block Allocate(size_t bytes, bool zeroFill = false,
                          pixel_memory::Commit commit = pixel_memory::Commit::AtOnce) {
        Block b;
        if (bytes == 0) return b;
        void* p = AllocateBlockMemory(bytes, zeroFill, commit);
        if (!p) return b;
        b.data_ = static_cast<uint8_t*>(p);
        b.size_ = bytes;
        return b;
    }
    Block(Block&& o) noexcept : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)) {}
    Block& operator=(Block&& o) noexcept {
        if (this != &o) {
            reset();
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
        }
        return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { reset(); }

    uint8_t* data() noexcept { return data_; }
    const uint8_t* data() const noexcept { return data_; }
    size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return data_ == nullptr; }
    explicit operator bool() const noexcept { return data_ != nullptr; }

    // Grows or shrinks the block keeping its leading bytes; false (block unchanged) on failure.
    bool Reallocate(size_t bytes) {
        if (bytes == 0) {
            reset();
            return true;
        }
        void* p = ReallocateBlockMemory(data_, bytes);
        if (!p) return false;
        data_ = static_cast<uint8_t*>(p);
        size_ = bytes;
        return true;
    }
    void reset() noexcept {
        ReleaseBlockMemory(data_);
        data_ = nullptr;
        size_ = 0;
    }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// Sources and destinations are objects of the library, reached through these handles; the
// caller closes each one it opened (ISCloseSource, ISCloseDest), which frees it.
class Source;
class Dest;

// Resolution record: horizontal, vertical, and the unit code the format itself stores (JPEG
// density units 0 none, 1 per inch, 2 per cm; PNG 1 per metre, other none; TIFF 1 none, 2 inch,
// 3 cm).
struct ResolutionRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t unit = 0;
};

// Progress: called with (work done, work total); return false to stop the running entry, which
// then fails with kErrAborted.
using ProgressCallback = std::function<bool(int64_t done, int64_t total)>;

// ---- Results, settings and services -------------------------------------------------------
int32_t ISGetLastError();
bool ISSetCallback(ProgressCallback callback);  // an empty callback removes it
// While one lives, the thread that made it reports no progress: the callback belongs to the
// window that follows the user's operation, which a read in the background must not reach.
class ProgressQuiet {
public:
    ProgressQuiet();
    ~ProgressQuiet();
    ProgressQuiet(const ProgressQuiet&) = delete;
    ProgressQuiet& operator=(const ProgressQuiet&) = delete;

private:
    bool previous_;
};
bool ISSetHBITMAPCreateMethod(int32_t method);  // 0 device-dependent bitmap, 1 DIB section
bool ISSetJPGDCT(int32_t method);               // 0 default, 1 accurate, 2 fast, 3 floating point
bool ISMemCpy(void* destination, const void* source, size_t bytes);
bool ISGetDLLVersion(char* buffer);  // writes at most 255 characters, zero-terminated

// ---- Sources and destinations --------------------------------------------------------------
Source* ISOpenFileSource(const char* path);
Source* ISOpenMemorySource(const void* address, size_t bytes);  // the memory must outlive the source
bool ISSeek(Source* source, int64_t offset, int32_t origin);    // origin 0 start, 1 current, 2 end
bool ISCloseSource(Source* source);

// A file destination writes to a hidden temporary file beside the path and puts it in place when
// it is closed after a successful write, once the file is proved whole: every write checked, the
// file synced and as long on the disk as what was written. A write that fails or a file that is
// not whole (a full disk, a file-size limit) makes the write or the close fail with
// kErrFileWrite; the temporary file goes and any existing file of that name stays untouched.
// replace false: the file takes its name only while nothing has it; where something does when it
// is closed (another program made it meanwhile), the close fails with the reason EEXIST and what
// has the name stays as it was.
Dest* ISOpenFileDest(const char* path, bool replace = true);
Dest* ISOpenMemoryDest(void* address, size_t bytes);  // writes beyond `bytes` fail (kErrOutputTooSmall)
size_t ISGetSize(Dest* dest);                         // bytes written so far
bool ISCloseDest(Dest* dest);
// The system's error number (errno) behind the failure of the file destination opened last: its
// opening, a write, the proof that the file is whole or its rename. 0 while it has not failed for
// a reason the system gave. Each ISOpenFileDest starts it afresh.
int32_t ISGetFileDestError();

// ---- Type guessing and dimensions -------------------------------------------------------------
// 1 BMP, 2 GIF, 3 JPG, 4 PNG, 5 PCX, 6 TIF, 7 WMF, 8 EMF, 10 PSD, 13 WBMP, 0 not recognised.
int32_t ISGuessFileType(Source* source);
bool ISGetJPGDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth,
                  ResolutionRecord& resolution);
// colorType is PNG's own colour type (3 = palette); interlace is PNG's interlace method.
bool ISGetPNGDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth, int32_t& colorType,
                  int32_t& interlace, ResolutionRecord& resolution);
bool ISGetTIFFDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth,
                   ResolutionRecord& resolution);
int32_t ISGetTIFFPageCount(Source* source);  // 0 on failure
bool ISGetBMPDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth);
bool ISGetPCXDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth);
bool ISGetTGADims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth);
bool ISGetPSDDims(Source* source, int32_t& width, int32_t& height, int32_t& channels);
bool ISGetWBMPDims(Source* source, int32_t& width, int32_t& height);

// ---- Readers: pixel block of width x height at the depth asked ---------------------------------
// `palette` receives 256 entries at 8 bits; it may be null at 24 bits.
Block ISReadJPG(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel);
// How a JPEG is read besides depth. reduction 2, 4 or 8 decodes the picture at 1/reduction of its
// size (width and height report the reduced size, rounded up); background leaves out everything
// process-wide (the progress callback, the list of comments found), so that such a read may run
// on any thread.
struct JpgReadOptions {
    int32_t reduction = 1;
    bool background = false;
};
Block ISReadJPG(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel,
                const JpgReadOptions& options);
Block ISReadPNG(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette);
// background leaves out everything process-wide (the progress callback, the list of texts found),
// as for a JPEG.
struct PngReadOptions {
    bool background = false;
};
Block ISReadPNG(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette,
                const PngReadOptions& options);
Block ISReadTIFF(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette,
                 int32_t pageIndex);
Block ISReadBMP(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette);
Block ISReadPCX(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette);
Block ISReadTGA(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette);
Block ISReadPSD(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette);
Block ISReadWBMP(Source* source, int32_t& width, int32_t& height, uint32_t* palette);  // always 8 bits
// A WMF or EMF file played at defaultWidth x defaultHeight on backColor (a colour value, red in
// the lowest byte); 24 bits.
Block ISReadMetafileToRGB(const char* path, int32_t& width, int32_t& height, int32_t defaultWidth,
                          int32_t defaultHeight, uint32_t backColor);

// ---- Writers ---------------------------------------------------------------------------------
// bitsPerPixel 24 (RGB pixels) or 8 (grey values, one byte a pixel); progressive asks for a
// progressive JPEG. Quality 1..100.
bool ISWriteJPG(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t quality,
                bool progressive, int32_t bitsPerPixel, const ResolutionRecord& resolution);
// colorType 2 (RGB, rowBytes = width * 3) or 3 (palette of paletteColors entries, rowBytes =
// width); bitDepth 8; gamma 0 writes no gamma; interlace 1 writes an interlaced (Adam7) file.
bool ISWritePNG(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t rowBytes,
                int32_t bitDepth, int32_t paletteColors, const uint32_t* palette, int32_t colorType,
                double gamma, int32_t interlace, const ResolutionRecord& resolution);
// compression is the TIFF number: 1 none, 7 JPEG, 32773 PackBits, 32946 Deflate (0 = none).
bool ISWriteTIFF(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                 const uint32_t* palette, int32_t compression, const ResolutionRecord& resolution);
bool ISWriteBMP(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                int32_t paletteColors, const uint32_t* palette, int32_t option);
bool ISWritePCX(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                const uint32_t* palette);
bool ISWriteTGA(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                const uint32_t* palette);
bool ISWritePSD(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                const uint32_t* palette);
bool ISWriteWBMP(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height);  // 8-bit indices 0/1
bool ISWriteRGBToWMF(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t option);
bool ISWriteRGBToEMF(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height);

// ---- JPEG comments and PNG texts ---------------------------------------------------------------
// Output lists are used by every later write of their format until cleared; input lists are
// filled by each read of their format (cleared by the caller before the read).
bool ISClearJPGOutputText();
bool ISAddJPGOutputText(const char* comment);
bool ISClearPNGOutputText();
// compress: non-zero stores the text compressed. Keywords PNG forbids are cleaned on write.
bool ISAddPNGOutputText(const char* text, const char* key, int32_t compress);
bool ISClearJPGInputText();
bool ISClearPNGInputText();
int32_t ISGetJPGInputTextCount();
int32_t ISGetPNGInputTextCount();
Block ISGetJPGInputText(int32_t index);  // the comment, zero-terminated
// key and text, each zero-terminated; compressed is 1 when the text was stored compressed.
bool ISGetPNGInputText(int32_t index, Block& key, Block& text, int32_t& compressed);

}  // namespace isource

// The pixel operations (colour counts, quantizing, conversions, DIBs and bitmaps, crop, resize,
// flips, turns, overlay, blending).
#if __has_include("platform/isource/ISPixelOps.h")
#include "platform/isource/ISPixelOps.h"
#endif
#include "platform/isource/ISEffects.h"
