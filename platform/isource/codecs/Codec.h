#pragma once
// The seam between the imaging library's entries and the file formats of our own (BMP, PCX, TGA,
// WBMP, PSD, WMF, EMF). A codec reads bytes it is given (the whole file, already in memory) into
// a DecodedImage, or writes a DecodedImage to bytes; it never touches files, the last error or the
// progress callback itself. Every failure returns the library error code of the format
// (6 BMP, 22 PCX, 32 TGA, 27 WMF/EMF, 46 PSD, 47 PSD sub-format, 1 out of memory, ...), never 0.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/isource/Limits.h"

namespace isource::codecs {

// The library's pixel layout: 24-bit rows of red, green, blue from the top, no padding between
// rows; or 8-bit indices with a palette of 256 entries blue, green, red, 0.
struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 24;         // 24 or 8
    std::vector<uint8_t> pixels;   // width * height * (bitsPerPixel / 8) bytes
    std::vector<uint8_t> palette;  // 8 bits: 256 * 4 bytes (blue, green, red, 0); else empty
    // Resolution as the format stores it: the format's own unit code, 0 where it has none.
    int32_t xResolution = 0;
    int32_t yResolution = 0;
    int32_t resolutionUnit = 0;
};

// Dimensions and depth without decoding the pixels.
struct ImageDims {
    int32_t width = 0;
    int32_t height = 0;
    int bitsPerPixel = 0;
};

// Pixel counts above the library's limit are refused with the format's error before anything is
// allocated.
using isource::kMaxPixels;

// Progress: (done, total) -> false to stop; a stopped codec returns 14 (Operation Aborted).
using Progress = std::function<bool(int64_t done, int64_t total)>;

// Each reader: bytes in, image out; wantBits 24 asks for 24 bits always, 8 for the file's palette
// form where it has one (the library converts otherwise). Returns 0 on success, else the code.
}  // namespace isource::codecs
