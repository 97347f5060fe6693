#pragma once
// The pixel operations of the imaging library: colour counting and quantizing, 8/24-bit and grey
// conversions, packed DIBs, crop, resize and decimate, flips, quick quarter turns, overlay and
// alpha blend, and the conversions to and from bitmaps, palettes and device contexts.
//
// Conventions (those of ISource.h): 24-bit pixels are rows of red, green, blue from the top with
// nothing between rows; 8-bit pixels are indices into 256 palette entries whose value is
// red << 16 | green << 8 | blue (in memory blue, green, red, 0). Colour values given as COLORREF
// have red in the lowest byte. Entries that make something return it (empty on failure); the
// others return true on success. Every failure sets the last error: kErrBadParameter for a refused
// argument, kErrOutOfMemory when memory cannot be had, kErrAborted when the progress callback
// stops the run. Sizes are computed in 64 bits and pictures above internal::kMaxPixels refused.
// The long ones split their rows over the processor's cores; their results do not depend on the
// number of threads, and the progress callback is only ever called on the calling thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/isource/ISource.h"

// Bitmaps and device contexts are those of the drawing layer (platform/gdi).
namespace gdi {
struct DeviceContext;
class BitmapObject;
}  // namespace gdi

namespace isource {

using HDC = gdi::DeviceContext*;
using HBITMAP = std::shared_ptr<gdi::BitmapObject>;

// A logical palette: its entries as the library stores them (red << 16 | green << 8 | blue).
// The displays of this system are true colour, so a palette only travels with a bitmap; it is
// released when the last holder drops it.
struct PaletteObject {
    std::vector<uint32_t> entries;
};
using HPALETTE = std::shared_ptr<PaletteObject>;

// The header of a packed DIB (the Windows BITMAPINFOHEADER layout, 40 bytes, little endian).
// A packed DIB is this header, its colour table (biClrUsed entries, or 2^biBitCount when that is
// 0 and the depth is 8 bits or less; three masks first for BI_BITFIELDS) and rows from the bottom,
// each padded to 4 bytes. A negative biHeight marks rows from the top.
struct BitmapInfoHeader {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;  // 0 BI_RGB, 3 BI_BITFIELDS (RLE forms are not read)
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// ---- Colours ---------------------------------------------------------------------------------
// Number of distinct colours of a 24-bit picture (flags: 0); 0 on failure.
int32_t ISCountRGBColors(const uint8_t* pixels, int32_t width, int32_t height, int32_t flags);
// The number of distinct colours of a 24-bit picture when it has at most `limit` (1 to 65536),
// else limit + 1: the scan stops at the first colour over the limit.
int32_t ISCountRGBColorsUpTo(const uint8_t* pixels, int32_t width, int32_t height, int32_t limit);

// Reduces a 24-bit picture to `colors` (1..256) palette entries and writes one index a pixel.
// Exact when the picture has `colors` colours or fewer (the entries then hold exactly its
// colours, in the order they first appear); otherwise a median-cut palette, and when *option is
// odd the indices are error-diffused (Floyd-Steinberg), which hides the banding of gradients.
// Only the first `colors` entries are written; those past the colours used are 0. `option` may
// be null (no diffusion).
bool ISQuantizeRGBTo8Bit(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* indices,
                         int32_t colors, uint32_t* palette, const int32_t* option);

// Writes for each pixel the index of the nearest of the `entries` (1..256) palette entries
// (squared distance in red, green, blue; the lowest index on a tie).
bool ISRGBTo8BitBestFit(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* indices,
                        int32_t entries, const uint32_t* palette);

// The palette ISQuantizeRGBTo8Bit would choose for `entries` (1..256) colours, without indices.
bool ISGet8BitPaletteFromRGB(const uint8_t* pixels, int32_t width, int32_t height, int32_t entries,
                             uint32_t* palette);

// Expands 8-bit indices through the first `colors` (1..256) palette entries into 24-bit pixels;
// an index at or past `colors` gives black.
bool IS8BitToRGB(const uint8_t* indices, uint8_t* pixels, int32_t width, int32_t height, int32_t colors,
                 const uint32_t* palette);

// Grey values (0.299 red + 0.587 green + 0.114 blue, rounded): in place keeping three bytes a
// pixel, or one byte a pixel into `grey` (width x height bytes). A grey pixel keeps its value.
bool ISRGBToGrayScale24(uint8_t* pixels, int32_t width, int32_t height);
bool ISRGBToGrayScale8Bit(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* grey);

// ---- Packed DIBs -----------------------------------------------------------------------------
// A packed 24-bit DIB of the picture (no colour table).
Block ISRGBToDIB(const uint8_t* pixels, int32_t width, int32_t height);
// A packed DIB of 8-bit indices at `bitsPerPixel` 1, 4 or 8 with a table of the first `colors`
// (1..2^bitsPerPixel) palette entries.
Block IS8BitToDIB2(const uint8_t* indices, int32_t width, int32_t height, int32_t colors,
                   int32_t bitsPerPixel, const uint32_t* palette);
// 24-bit pixels of a packed DIB (1, 4, 8, 16, 24 or 32 bits, BI_RGB or BI_BITFIELDS, rows from
// the bottom or, with a negative height, from the top); width and height receive its size.
Block ISDIBToRGB(const void* packedDIB, int32_t& width, int32_t& height);
// The same from the three parts of an unpacked DIB; a null `palette` means the colour table
// follows the header (a BITMAPINFO).
Block ISDIBPartsToRGB(const void* bits, const BitmapInfoHeader* header, const uint32_t* palette,
                      int32_t& width, int32_t& height);

// ---- Geometry --------------------------------------------------------------------------------
// Copies the rectangle (left, top, width, height) of the source into `destination` (width x
// height); the part of the rectangle outside the source is black.
bool ISCropRGB(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
               int32_t left, int32_t top, int32_t width, int32_t height);

// Scales the source into the whole destination. ISDecimateRGB averages areas on both axes: each
// destination pixel is the exact area-weighted mean of the source pixels it covers, rounded (a
// reduction by a whole factor averages whole blocks). ISResizeRGB averages areas along an axis
// that shrinks and interpolates linearly along one that grows. ISResizeRGBMasked scales like
// ISResizeRGB but leaves pixels of `maskColor` (COLORREF) out of every mean; a destination pixel
// that is mostly covered by the mask colour takes the mask colour itself.
bool ISDecimateRGB(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                   int32_t destinationWidth, int32_t destinationHeight);
bool ISResizeRGB(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                 int32_t destinationWidth, int32_t destinationHeight);
bool ISResizeRGBMasked(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* destination,
                       int32_t destinationWidth, int32_t destinationHeight, uint32_t maskColor);

// Mirrors top to bottom in place (rows of rowBytes bytes).
bool ISVertFlipBuf(uint8_t* buffer, int32_t rowBytes, int32_t rows);
// Mirrors left to right in place (bytesPerPixel 1 to 4).
bool ISFlipHorizontalImage(uint8_t* buffer, int32_t width, int32_t height, int32_t bytesPerPixel);
// Turns a 24-bit picture clockwise in place: code 0 a quarter turn, 1 a half turn, 2 three
// quarter turns. After codes 0 and 2 the memory holds height x width pixels.
bool ISQuickRotateRGB(uint8_t* pixels, int32_t width, int32_t height, int32_t code);

// ---- Overlay and blending --------------------------------------------------------------------
// Lays the top picture over the base with its top-left corner at (x, y), cut to the base. The
// opacity runs from 0.0 (base kept) to 1.0 (top copied); above 1.0 counts as 1.0 (so 100.0 overlays
// like 1.0), below 0 as 0. `flags` is unused (0).
bool ISOverlayRGB(uint8_t* base, int32_t baseWidth, int32_t baseHeight, const uint8_t* top, int32_t topWidth,
                  int32_t topHeight, int32_t x, int32_t y, double opacity, int32_t flags);
// The same, leaving out the top pixels of `transparentColor` (COLORREF). The last two arguments
// are unused (0).
bool ISOverlayRGBTrans(uint8_t* base, int32_t baseWidth, int32_t baseHeight, const uint8_t* top,
                       int32_t topWidth, int32_t topHeight, int32_t x, int32_t y, double opacity,
                       uint32_t transparentColor, int32_t reserved1, int32_t reserved2);
// Lays the source over the destination with its top-left corner at (x, y), cut to the
// destination, each pixel weighted by its byte of `mask` (source width x height bytes; 255 the
// source, 0 the destination).
bool ISAlphaBlendRGB(uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight,
                     const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, const uint8_t* mask,
                     int32_t x, int32_t y);

// ---- Bitmaps, palettes and device contexts ---------------------------------------------------
// A colour bitmap of the 24-bit picture. Both bitmap creation methods (ISSetHBITMAPCreateMethod)
// give a true-colour bitmap here; the palette and the device context are accepted as the screen's
// and may be null.
HBITMAP ISRGBToHBITMAP(const uint8_t* pixels, int32_t width, int32_t height, const HPALETTE& palette, HDC dc);
// A colour bitmap of a packed DIB (as ISDIBToRGB reads it).
HBITMAP ISDIBToHBITMAP(const void* packedDIB, const HPALETTE& palette, HDC dc);
// The 24-bit pixels of a bitmap; width and height receive its size. The device context and the
// palette may be null.
Block ISHBITMAPToRGB(const HBITMAP& bitmap, int32_t& width, int32_t& height, HDC dc, const HPALETTE& palette);
// A palette of the first `entries` (1..256) table entries.
HPALETTE ISRGBQUADToHPALETTE(const uint32_t* table, int32_t entries);
// The 24-bit pixels of the rectangle (x, y, width, height) of what the device context shows; the
// part of the rectangle outside its picture is black. Fails with kErrDeviceContext for a device
// context without pixels (a printer).
Block ISDCToRGB(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height);

namespace pixelops {
// Largest number of threads the pixel operations use (at least 1; by default the number of cores,
// at most 8). For tests that check that results do not depend on it.
void SetMaxThreads(int threads);
int MaxThreads();
}  // namespace pixelops

}  // namespace isource
