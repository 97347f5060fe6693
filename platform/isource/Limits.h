#pragma once
// Limits and sample conversions every reader of the imaging library shares, the library's entries
// and the codecs of our own formats alike.

#include <cstdint>

namespace isource {

// Largest picture a reader accepts (pixels); counts are computed in 64 bits.
inline constexpr int64_t kMaxPixels = int64_t(1) << 28;  // 268 megapixels

// A 16-bit sample as 8 bits, rounded to the nearest level: v * 255 / 65535, that is v / 257.
// Every reader that meets 16-bit samples (grey, colour maps, 16-bit channels) reduces them here.
inline constexpr uint8_t Round16To8(uint32_t v) { return uint8_t((v + 128) / 257); }

}  // namespace isource
