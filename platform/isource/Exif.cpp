// Reading a picture's orientation from its EXIF block, and turning stored pixels upright.

#include "platform/isource/Exif.h"

#include <algorithm>
#include <cstring>

#include "platform/isource/Internal.h"
#include "platform/isource/PixelOpsInternal.h"

namespace isource::internal {

namespace {

// The TIFF structure inside an EXIF block, read in the byte order its header names. Every read
// is checked against the block's end.
class TiffBytes {
public:
    explicit TiffBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool SetOrder() {
        if (bytes_.size() < 8) return false;
        if (bytes_[0] == 'I' && bytes_[1] == 'I')
            bigEndian_ = false;
        else if (bytes_[0] == 'M' && bytes_[1] == 'M')
            bigEndian_ = true;
        else
            return false;
        uint32_t magic = 0;
        return U16(2, magic) && magic == 42;
    }
    bool U16(uint64_t at, uint32_t& value) const {
        if (at + 2 > bytes_.size()) return false;
        const uint8_t* p = bytes_.data() + at;
        value = bigEndian_ ? uint32_t(p[0] << 8 | p[1]) : uint32_t(p[1] << 8 | p[0]);
        return true;
    }
    bool U32(uint64_t at, uint32_t& value) const {
        if (at + 4 > bytes_.size()) return false;
        const uint8_t* p = bytes_.data() + at;
        value = bigEndian_ ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                           : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    bool bigEndian_ = false;
};

constexpr uint32_t kTypeShort = 3;
constexpr uint32_t kTypeLong = 4;

}  // namespace

bool IsExifBlock(std::span<const uint8_t> app1) {
    // "Exif", a zero byte and a pad byte, then a TIFF header and its first directory.
    static constexpr uint8_t kSignature[5] = {'E', 'x', 'i', 'f', 0};
    return app1.size() >= 6 && std::memcmp(app1.data(), kSignature, sizeof kSignature) == 0;
}

int32_t ExifOrientation(std::span<const uint8_t> app1) {
    if (!IsExifBlock(app1)) return 1;
    TiffBytes tiff(app1.subspan(6));
    uint32_t ifd = 0, entries = 0;
    if (!tiff.SetOrder() || !tiff.U32(4, ifd) || !tiff.U16(ifd, entries)) return 1;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint64_t entry = uint64_t(ifd) + 2 + uint64_t(i) * 12;
        uint32_t tag = 0, type = 0, count = 0, value = 0;
        if (!tiff.U16(entry, tag) || !tiff.U16(entry + 2, type) || !tiff.U32(entry + 4, count)) return 1;
        if (tag != kOrientationTag) continue;
        if (count < 1) return 1;
        // A single value sits in the entry itself, at its start in either byte order.
        if (type == kTypeShort) {
            if (!tiff.U16(entry + 8, value)) return 1;
        } else if (type == kTypeLong) {
            if (!tiff.U32(entry + 8, value)) return 1;
        } else {
            return 1;
        }
        return value <= 8 ? KnownOrientation(int32_t(value)) : 1;
    }
    return 1;
}

bool PutUpright(Block& pixels, int32_t& width, int32_t& height, int32_t channels, int32_t orientation) {
    orientation = KnownOrientation(orientation);
    if (orientation == 1 || pixels.empty()) return true;
    const int64_t w = width, h = height, n = channels;
    const bool turns = OrientationTurnsSides(orientation);
    const int64_t outW = turns ? h : w, outH = turns ? w : h;
    // Where the upright picture's pixel (x, y) lies in the stored one: the index of its pixel
    // (0, 0), and how far the index moves for a step right and a step down.
    int64_t origin = 0, stepX = 1, stepY = w;
    switch (orientation) {
        case 2:  // mirrored left to right
            origin = w - 1, stepX = -1, stepY = w;
            break;
        case 3:  // half turn
            origin = (h - 1) * w + w - 1, stepX = -1, stepY = -w;
            break;
        case 4:  // mirrored top to bottom
            origin = (h - 1) * w, stepX = 1, stepY = -w;
            break;
        case 5:  // stored rows are the upright columns, from the left
            origin = 0, stepX = w, stepY = 1;
            break;
        case 6:  // stored rows are the upright columns, from the right
            origin = (h - 1) * w, stepX = -w, stepY = 1;
            break;
        case 7:  // stored rows are the upright columns from the right, read from the bottom
            origin = (h - 1) * w + w - 1, stepX = -w, stepY = -1;
            break;
        case 8:  // stored rows are the upright columns from the left, read from the bottom
            origin = w - 1, stepX = w, stepY = -1;
            break;
        default:
            break;
    }
    Block out = Block::Allocate(size_t(w * h * n));
    if (!out) return Fail(kErrOutOfMemory);
    const uint8_t* in = pixels.data();
    uint8_t* to = out.data();
    // Tiles keep both pictures' rows in the cache while the columns of one are walked. No
    // progress is reported: a reader in the background may be the caller.
    constexpr int64_t kTile = 32;
    const int64_t bands = (outH + kTile - 1) / kTile;
    const bool done = pixelops::ForRows(
        bands, outW * kTile * n,
        [&](int64_t b0, int64_t b1, int) {
            for (int64_t band = b0; band < b1; ++band) {
                const int64_t y0 = band * kTile, y1 = std::min(outH, y0 + kTile);
                for (int64_t x0 = 0; x0 < outW; x0 += kTile) {
                    const int64_t x1 = std::min(outW, x0 + kTile);
                    for (int64_t y = y0; y < y1; ++y) {
                        uint8_t* o = to + (y * outW + x0) * n;
                        int64_t at = origin + y * stepY + x0 * stepX;
                        if (n == 3) {
                            for (int64_t x = x0; x < x1; ++x, at += stepX, o += 3) {
                                const uint8_t* p = in + at * 3;
                                o[0] = p[0], o[1] = p[1], o[2] = p[2];
                            }
                        } else {
                            for (int64_t x = x0; x < x1; ++x, at += stepX, o += n)
                                std::memcpy(o, in + at * n, size_t(n));
                        }
                    }
                }
            }
        },
        false);
    if (!done) return false;
    pixels = std::move(out);
    width = int32_t(outW);
    height = int32_t(outH);
    return true;
}

}  // namespace isource::internal
