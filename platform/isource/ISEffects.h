#pragma once
// The effect entries of the imaging library: blur and sharpen, brightness and contrast,
// convolution filters and colour matrices, shears and the free rotation.
//
// Conventions (those of ISource.h): 24-bit pixels are rows of red, green, blue from the top with
// nothing between rows; colour values given as COLORREF have red in the lowest byte. The entries
// return true on success; every failure sets the last error: kErrBadParameter for a refused
// argument, kErrOutOfMemory when memory cannot be had, kErrAborted when the progress callback
// stops the run. Pictures above internal::kMaxPixels are refused.
//
// Speed: every entry walks rows of contiguous memory in integer fixed point and may split its
// rows (or, for vertical passes, its columns) into bands over the processor's cores
// (pixelops::MaxThreads()). Results do not depend on the number of threads, and the progress
// callback is only ever called on the calling thread. Blur and sharpen cost the same per pixel
// whatever their strength (running sums).

#include <cstdint>

#include "platform/isource/ISource.h"

namespace isource {

// ---- Blur and sharpen --------------------------------------------------------------------------
// Blurs the source into the destination (the same size, not the same memory). `percent` 1..100 is
// the strength: a near-Gaussian blur (three box passes each way) whose radius grows with the
// percent and with the picture's longer side, so that a strength looks alike on a small and a
// large copy of a picture. A flat picture stays unchanged; edges repeat the border pixels.
bool ISBlurRGB(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, int32_t percent);
// Sharpens the source into the destination with an unsharp mask: the difference from a small
// blur of the picture, times up to 2 at 100 percent, is added back. A flat picture stays unchanged.
bool ISSharpenRGB(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                  int32_t percent);
// From these longer sides up, a blur or a sharpen of a strength looks alike on every copy of a
// picture: its radius is then a fixed share of the longer side. Below them the radius stops
// shrinking (a blur of at least 2 pixels at 100 percent, a sharpen of at least 1 pixel).
constexpr int32_t kBlurScaleFreeSide = 300;
constexpr int32_t kSharpenScaleFreeSide = 1500;

// ---- Brightness and contrast -----------------------------------------------------------------
// Changes the pixels in place; both values run from -1.0 to 1.0 and 0 leaves that property alone.
// Each channel value v becomes, with f = tan((contrast + 1) x pi / 4):
//   (v + brightness x 255 - 127.5) x f + 127.5, rounded half to even and limited to 0..255.
// Contrast 1 therefore splits every value at the middle into 0 and 255; contrast -1 gives 128.
bool ISApplyBrightnessContrastToRGB(uint8_t* pixels, int32_t width, int32_t height, double brightness,
                                    double contrast);

// ---- Convolution and colour matrix -------------------------------------------------------------
// Runs a kernel of countX x countY elements (both odd, at least 1) over the source into the
// destination. Element (i, j) lies at kernel[i + j x countX]: i counts columns, j rows, and the
// centre element (countX / 2, countY / 2) weighs the pixel itself; element (i, j) weighs the pixel
// (x + i - countX / 2, y + j - countY / 2). Each channel is the weighted sum divided by k (not 0),
// rounded half to even and limited to 0..255. Edges repeat the border pixels.
bool ISApplyConvolutionFilterToRGB(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                                   int32_t countX, int32_t countY, const double* kernel, double k);
// Applies a 3 x 3 colour matrix to the source into the destination. Element (i, j) lies at
// matrix[i + 3 j]; output channel i (0 red, 1 green, 2 blue) is the sum over input channels j of
// element (i, j) times channel j, divided by k (not 0), rounded half to even and limited to 0..255.
// Only the channels of the mask `channels` (1 red, 2 green, 4 blue; 1..7) are computed; the others
// keep the source value, or are 0 when `zeroOtherChannels`. With `feedback` the channels are
// computed in the order red, green, blue and each one computed already takes the place of its
// input in the later ones.
bool ISApplyMatrixToRGB(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                        int32_t channels, bool zeroOtherChannels, bool feedback, double k,
                        const double* matrix);

// ---- Shear and free rotation -------------------------------------------------------------------
// Shears the picture sideways into a destination |offset| pixels wider (X) or taller (Y). ShearX
// moves each row right: with a positive offset the top row stays at the left edge and the bottom
// row moves by the whole offset; with a negative offset the other way round. ShearY moves each
// column down: with a positive offset the left column stays at the top and the right column moves
// by the whole offset. Rows (columns) move by fractions of a pixel, blended with their neighbours;
// the area the picture does not cover takes `backColor` (COLORREF).
bool ISShearRGBX(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, int32_t offset,
                 uint32_t backColor);
bool ISShearRGBY(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination, int32_t offset,
                 uint32_t backColor);

// Turns the picture clockwise by `radians` about its centre, as ISQuickRotateRGB turns it, into a
// new block of newWidth x newHeight pixels: the smallest size that holds the whole turned picture
// (the same size at angle 0, where the pixels are copied unchanged). Pixels are sampled bilinearly;
// the corners take `backColor` (COLORREF), blended at the picture's edges.
Block ISRotateRGB(const uint8_t* source, int32_t width, int32_t height, double radians, uint32_t backColor,
                  int32_t& newWidth, int32_t& newHeight);

}  // namespace isource
