// Guessing a picture file's format from its first bytes.

#include <cstring>

#include "platform/isource/Internal.h"

namespace isource {
using namespace internal;

namespace {

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more cannot run into
// a sign bit. Reading by bytes also works at any alignment.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A WBMP multi-byte integer at p[pos]; false when malformed.
bool WbmpInt(const uint8_t* p, size_t n, size_t& pos, uint64_t& value) {
    // Seven bits a byte, highest first, with the top bit set while more follow: 0x81 0x20 gives 1
    // x 128 + 32 = 160. More than five bytes counts as malformed.
    value = 0;
    for (int i = 0; i < 5; ++i) {
        if (pos >= n) return false;
        uint8_t b = p[pos++];
        value = value << 7 | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

}  // namespace

int32_t ISGuessFileType(Source* source) {
    if (!CheckSource(source)) return 0;
    uint8_t h[64] = {};
    if (!ISSeek(source, 0, 0)) return 0;
    size_t n = SourceRead(source, h, sizeof h);
    // Stays -1 when the end cannot be reached, which rules out the WBMP test below.
    int64_t fileSize = -1;
    if (ISSeek(source, 0, 2)) fileSize = SourceTell(source);
    // Leaves the source at its start for whoever reads it next.
    ISSeek(source, 0, 0);

    auto starts = [&](const char* sig, size_t len) { return n >= len && std::memcmp(h, sig, len) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return 4;
    if (n >= 3 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF) return 3;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return 2;
    static constexpr char kTiffLittle[] = {'I', 'I', '*', '\0'}, kTiffBig[] = {'M', 'M', '\0', '*'};
    if (starts(kTiffLittle, 4) || starts(kTiffBig, 4)) return 6;
    if (starts("8BPS", 4)) return 10;
    if (n >= 14 && h[0] == 'B' && h[1] == 'M') {
        uint32_t headerSize = Le32(h + 14);
        // With fewer than 18 bytes the header size was not read in full, so "BM" alone decides.
        if (n < 18 || headerSize == 12 || headerSize == 40 || headerSize == 52 || headerSize == 56 ||
            headerSize == 64 || headerSize == 108 || headerSize == 124)
            return 1;
    }
    if (n >= 4 && Le32(h) == 0x9AC6CDD7) return 7;  // placeable metafile
    if (n >= 44 && Le32(h) == 1 && Le32(h + 40) == 0x464D4520) return 8;
    if (n >= 6 && (Le16(h) == 1 || Le16(h) == 2) && Le16(h + 2) == 9 &&
        (Le16(h + 4) == 0x0100 || Le16(h + 4) == 0x0300))
        return 7;
    // One leading byte is weak evidence, so the next three must hold plausible values too.
    if (n >= 4 && h[0] == 0x0A && (h[1] == 0 || (h[1] >= 2 && h[1] <= 5)) && h[2] <= 1 &&
        (h[3] == 1 || h[3] == 2 || h[3] == 4 || h[3] == 8))
        return 5;
    // WBMP has no signature: type 0, a zero header byte, two sizes, and exactly the bytes they need.
    if (n >= 4 && h[0] == 0 && h[1] == 0 && fileSize > 0) {
        size_t pos = 2;
        uint64_t w = 0, ht = 0;
        // A 10 x 4 picture needs 2 bytes a row, so 8 after a 4-byte header: the file must be
        // exactly 12 bytes. The limits on both sides keep the product far below 64 bits.
        if (WbmpInt(h, n, pos, w) && WbmpInt(h, n, pos, ht) && w > 0 && ht > 0 && w < (1u << 24) &&
            ht < (1u << 24) && uint64_t(fileSize) == pos + (w + 7) / 8 * ht)
            return 13;
    }
    return 0;
}

}  // namespace isource
