/*
 * Builds metafiles in memory and inspects the pictures decoded from them. Each builder call
 * appends one complete record to a byte buffer and returns the builder, so a drawing reads as one
 * chain in playing order. The file methods then put headers before the records and an end record
 * after them, working out the total sizes from what has been collected. Colours are written once
 * as Rgb constants: Ref turns them into the form stored in records, and At and Count compare them
 * with decoded pixels.
 */
#pragma once
// Building small WMF and EMF files in tests, record by record, and reading pixels of the pictures
// they play to.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/isource/codecs/Metafile.h"

namespace metafile_test {

using isource::codecs::DecodedImage;

constexpr uint32_t kWhite = 0xFFFFFF;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
// GoogleTest finds this operator through the type's namespace and prints colours in failure
// messages instead of raw bytes.
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
// Expects packed 24-bit pixels and does not check the range, so x and y must lie inside the
// picture.
inline Rgb At(const DecodedImage& img, int x, int y) {
    const uint8_t* p = img.pixels.data() + (size_t(y) * img.width + x) * 3;
    return {p[0], p[1], p[2]};
}
// The right and bottom limits are exclusive: 0, 0, 44, 50 covers x up to 43 and y up to 49. An
// empty range gives 0.
inline int Count(const DecodedImage& img, Rgb c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += At(img, x, y) == c;
    return n;
}

constexpr Rgb kRedPx{255, 0, 0}, kBluePx{0, 0, 255}, kGreenPx{0, 255, 0}, kBlackPx{0, 0, 0},
    kWhitePx{255, 255, 255}, kYellowPx{255, 255, 0}, kMagentaPx{255, 0, 255};
// Red goes in the lowest byte, as in a Windows COLORREF: blue becomes 0xFF0000 and yellow
// 0x00FFFF.
constexpr uint32_t Ref(Rgb c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }

// Little-endian byte building.
struct Bytes {
    std::vector<uint8_t> b;
    // Keeps the low 16 bits and drops the rest; 0x1234 is stored as 34 12.
    Bytes& u16(uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& u32(uint32_t v) {
        u16(v & 0xFFFF);
        return u16(v >> 16);
    }
    Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
    Bytes& raw(const std::vector<uint8_t>& v) {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
    size_t size() const { return b.size(); }
};

// ---- A WMF builder ---------------------------------------------------------------------------------

class Wmf {
public:
    // Records with their parameters as 16-bit words, in the file's order.
    Wmf& rec(uint16_t fn, const std::vector<uint16_t>& params) {
        Bytes r;
        // The size counts 16-bit words and includes the three of size and function: a brush with
        // four parameters gives 7.
        r.u32(uint32_t(3 + params.size())).u16(fn);
        for (uint16_t p : params) r.u16(p);
        records_.raw(r.b);
        return *this;
    }
    Wmf& rect(uint16_t fn, int l, int t, int r, int b) {
        // A WMF stores these parameters in reverse order, bottom first and left last.
        return rec(fn, {uint16_t(b), uint16_t(r), uint16_t(t), uint16_t(l)});
    }
    Wmf& poly(uint16_t fn, const std::vector<std::pair<int, int>>& pts) {
        std::vector<uint16_t> p{uint16_t(pts.size())};
        for (auto [x, y] : pts) {
            p.push_back(uint16_t(x));
            p.push_back(uint16_t(y));
        }
        return rec(fn, p);
    }
    Wmf& brush(uint32_t colour) { return rec(0x02FC, {0, uint16_t(colour), uint16_t(colour >> 16), 0}); }
    Wmf& pen(int style, int width, uint32_t colour) {
        return rec(0x02FA, {uint16_t(style), uint16_t(width), 0, uint16_t(colour), uint16_t(colour >> 16)});
    }
    Wmf& font(int height, const char* face) {
        // Nine words come before the name: height, width, two angles, weight 400 for normal, then
        // eight one-byte settings left at 0. A negative height wraps to its 16-bit form.
        std::vector<uint16_t> p{uint16_t(height), 0, 0, 0, 400, 0, 0, 0, 0};
        char name[32] = {};
        // Copying at most 31 characters into a zeroed array keeps a terminating zero; longer names
        // are cut.
        std::strncpy(name, face, 31);
        for (int i = 0; i < 32; i += 2) p.push_back(uint16_t(uint8_t(name[i]) | uint8_t(name[i + 1]) << 8));
        return rec(0x02FB, p);
    }
    Wmf& select(int index) { return rec(0x012D, {uint16_t(index)}); }
    // A record made by libUEMF's writer functions (taken over and freed).
    Wmf& made(char* record) {
        if (!record) {
            ADD_FAILURE() << "libUEMF made no record";
            return *this;
        }
        uint32_t words = 0;
        std::memcpy(&words, record, 4);
        // The record's own size field counts words, hence the doubling to bytes.
        records_.raw(std::vector<uint8_t>(record, record + size_t(words) * 2));
        std::free(record);
        return *this;
    }
    Wmf& textOut(int x, int y, const std::string& s) {
        // The count is the real length, without the padding byte: "WWW" stores 3 but takes two
        // words. The position follows the text, y before x.
        std::vector<uint16_t> p{uint16_t(s.size())};
        std::string padded = s;
        if (padded.size() % 2) padded.push_back('\0');
        for (size_t i = 0; i < padded.size(); i += 2)
            p.push_back(uint16_t(uint8_t(padded[i]) | uint8_t(padded[i + 1]) << 8));
        p.push_back(uint16_t(y));
        p.push_back(uint16_t(x));
        return rec(0x0521, p);
    }
    // The file: an optional placeable header with box (0, 0, w, h) at `inch` units per inch.
    std::vector<uint8_t> file(bool placeable, int w = 0, int h = 0, int inch = 96) const {
        Bytes f;
        if (placeable) {
            Bytes p;
            p.u32(0x9AC6CDD7)
                .u16(0)
                .u16(0)
                .u16(0)
                .u16(uint16_t(w))
                .u16(uint16_t(h))
                .u16(uint16_t(inch))
                .u32(0);
            uint16_t sum = 0;
            // The checksum is the XOR of the ten words before it, so it must be computed after the
            // box and inch are written.
            for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(p.b[i] | p.b[i + 1] << 8);
            p.u16(sum);
            f.raw(p.b);
        }
        // Total in words: 9 for the header, the records, and 3 for the end record. One brush
        // record of 7 words gives 19.
        const uint32_t words = uint32_t(9 + records_.size() / 2 + 3);
        f.u16(1).u16(9).u16(0x0300).u32(words).u16(8).u32(64).u16(0);
        f.raw(records_.b);
        f.u32(3).u16(0);  // EOF
        return f.b;
    }

private:
    Bytes records_;
};

// ---- An EMF builder --------------------------------------------------------------------------------

class Emf {
public:
    Emf& rec(uint32_t type, const Bytes& body) {
        Bytes r;
        // The size is in bytes here and includes the 8 of type and size. The body is not padded,
        // so callers must pass whole 32-bit words.
        r.u32(type).u32(uint32_t(8 + body.size())).raw(body.b);
        records_.raw(r.b);
        ++count_;
        return *this;
    }
    // A record made by libUEMF's writer functions (taken over and freed).
    Emf& made(char* record) {
        if (!record) {
            ADD_FAILURE() << "libUEMF made no record";
            return *this;
        }
        uint32_t size = 0;
        // An EMF record keeps its size after the type, at offset 4, and in bytes, so it needs no
        // doubling.
        std::memcpy(&size, record + 4, 4);
        records_.raw(std::vector<uint8_t>(record, record + size));
        ++count_;
        std::free(record);
        return *this;
    }
    Emf& u32rec(uint32_t type, std::vector<uint32_t> values) {
        Bytes b;
        for (uint32_t v : values) b.u32(v);
        return rec(type, b);
    }
    Emf& poly16(uint32_t type, const std::vector<std::pair<int, int>>& pts) {
        Bytes b;
        b.i32(0).i32(0).i32(100).i32(100).u32(uint32_t(pts.size()));
        for (auto [x, y] : pts) b.u16(uint16_t(x)).u16(uint16_t(y));
        if (pts.size() % 2) b.u16(0).u16(0);  // records are whole 32-bit words (unused point)
        return rec(type, b);
    }
    Emf& font(uint32_t ih, int height, const char* face) {
        Bytes b;
        b.u32(ih).i32(height).i32(0).i32(0).i32(0).i32(400).u32(0).u32(0);
        // Each byte is widened to one UTF-16 unit, which is right for ASCII names; at most 31
        // characters leave room for the terminator.
        for (int i = 0; i < 32; ++i) b.u16(i < int(std::strlen(face)) ? uint16_t(face[i]) : 0);
        return rec(82, b);
    }
    Emf& textW(int x, int y, const std::u16string& s) {
        Bytes b;
        b.i32(0).i32(0).i32(-1).i32(-1).u32(1).u32(0).u32(0);  // bounds, GM_COMPATIBLE, scales
        // Offsets count from the start of the record: 8 bytes of type and size, 28 before the
        // position and 40 from there on make 76. "WWW" takes 6 bytes, rounded up to 8, so the
        // advances start at 84.
        const uint32_t fixed = 76, strBytes = uint32_t((s.size() * 2 + 3) & ~size_t(3));
        b.i32(x).i32(y).u32(uint32_t(s.size())).u32(fixed).u32(0);
        b.i32(0).i32(0).i32(-1).i32(-1).u32(fixed + strBytes);
        for (char16_t c : s) b.u16(c);
        while ((b.size() + 8) % 4) b.u16(0);
        // One advance width per character, in the place the offset above points to.
        for (size_t i = 0; i < s.size(); ++i) b.u32(12);
        return rec(84, b);
    }
    // The file, framed to w x h pixels at 96 pixels per inch.
    std::vector<uint8_t> file(int w, int h) const {
        Bytes f;
        const uint32_t eofSize = 20;
        const uint32_t total = uint32_t(88 + records_.size() + eofSize);
        f.u32(1).u32(88).i32(0).i32(0).i32(w - 1).i32(h - 1);
        // The frame is in hundredths of a millimetre, 2540 to the inch: 100 pixels give 2645,
        // rounded down. The device size written below, 960 pixels over 254 mm, states the same 96
        // pixels per inch.
        f.i32(0).i32(0).i32(int32_t(w * 2540 / 96)).i32(int32_t(h * 2540 / 96));
        // The record count includes the header and the end record, hence the 2 added.
        f.u32(0x464D4520).u32(0x10000).u32(total).u32(count_ + 2).u16(8).u16(0);
        f.u32(0).u32(0).u32(0).i32(960).i32(960).i32(254).i32(254);
        f.raw(records_.b);
        f.u32(14).u32(eofSize).u32(0).u32(16).u32(eofSize);
        return f.b;
    }

private:
    Bytes records_;
    uint32_t count_ = 0;
};

}  // namespace metafile_test
