#pragma once
// The image engine's free-standing routines: the imaging library's last error as an engine error
// number, the text of an engine error number, RGB/HSL conversions, the GUID key, and the
// library's progress callback. Their error sources and trace names begin with "Globals."; the
// namespace is ImgXGlobals, apart from the program-wide flags of src/core/Globals.h. Nothing here
// holds state except the progress run (see ImgX).

#include <QString>
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/isource/ISPixelOps.h"

namespace ImgXGlobals {

// The library error base: library code 0 ("OK") is this number, code 1 the next.
constexpr int32_t kISErrorBase = int32_t(0x8004028C);

// The engine error number of the library's last error (library code + 0x8004028C).
int32_t LastISError();
// The text of an engine error number; "ImgSource Error " and the library code for unknown ones.
QString ISErrorText(int32_t number);

// H in sixths of the circle (-1 up to below 5), S and L 0..1; a component driven outside
// 0..255 raises error 6 (overflow).
void HSLtoRGBBytes(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B);
// For a grey (max = min) only L is written; H and S keep what the caller had in them.
void RGBtoHSLValues(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L);

// A picture object made from a bitmap (picture type 1) or an icon (type 3); it holds the handle
// from then on. Nothing for another type or a null handle. The palette is the screen's and is
// not kept: the screen has at least 16-bit colour.
gdi::Picture CreatePictureFromHandle(const gdi::HBITMAP& bitmap, const isource::HPALETTE& palette,
                                     int32_t pictureType);
gdi::Picture CreatePictureFromHandle(const gdi::HICON& icon, const isource::HPALETTE& palette,
                                     int32_t pictureType);

// A braced GUID text of 38 characters becomes 16 characters, one per digit pair in text order
// (Windows-1252 code points); any other text comes back unchanged.
QString GUIDToByteString(const QString& text);

// The library's progress callback while an image owns the run: 1 to go on, 0 to stop.
// Never throws.
int32_t ProgressCallback(int64_t done, int64_t total);
// The percent the callback reports for (done, total): done * 100 / total rounded half to even,
// 0 when total is 0, limited to 0..100.
int32_t ProgressPercent(int64_t done, int64_t total);

}  // namespace ImgXGlobals
