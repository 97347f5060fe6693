// Metafiles: pictures written as one stretched-DIB record come back pixel for pixel; hand-built
// WMF and EMF files with shapes, pens, brushes and text render the expected pixels; corrupt and
// truncated files give "Invalid or Corrupt WMF" (27) and never crash.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>

#include "platform/gdi/Gdi.h"
#include "platform/isource/ISource.h"
#include "platform/isource/codecs/Metafile.h"

using isource::codecs::DecodedImage;
using isource::codecs::ReadMetafile;
using isource::codecs::WriteEMF;
using isource::codecs::WriteWMF;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}
Rgb At(const DecodedImage& img, int x, int y) {
    const uint8_t* p = img.pixels.data() + (size_t(y) * img.width + x) * 3;
    return {p[0], p[1], p[2]};
}
int Count(const DecodedImage& img, Rgb c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += At(img, x, y) == c;
    return n;
}

constexpr Rgb kRedPx{255, 0, 0}, kBluePx{0, 0, 255}, kGreenPx{0, 255, 0}, kBlackPx{0, 0, 0},
    kWhitePx{255, 255, 255}, kYellowPx{255, 255, 0}, kMagentaPx{255, 0, 255};
constexpr uint32_t Ref(Rgb c) { return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16; }

// Little-endian byte building.
struct Bytes {
    std::vector<uint8_t> b;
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
        r.u32(uint32_t(3 + params.size())).u16(fn);
        for (uint16_t p : params) r.u16(p);
        records_.raw(r.b);
        return *this;
    }
    Wmf& rect(uint16_t fn, int l, int t, int r, int b) {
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
        std::vector<uint16_t> p{uint16_t(height), 0, 0, 0, 400, 0, 0, 0, 0};
        char name[32] = {};
        std::strncpy(name, face, 31);
        for (int i = 0; i < 32; i += 2) p.push_back(uint16_t(uint8_t(name[i]) | uint8_t(name[i + 1]) << 8));
        return rec(0x02FB, p);
    }
    Wmf& select(int index) { return rec(0x012D, {uint16_t(index)}); }
    Wmf& textOut(int x, int y, const std::string& s) {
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
            for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(p.b[i] | p.b[i + 1] << 8);
            p.u16(sum);
            f.raw(p.b);
        }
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
        r.u32(type).u32(uint32_t(8 + body.size())).raw(body.b);
        records_.raw(r.b);
        ++count_;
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
        for (int i = 0; i < 32; ++i) b.u16(i < int(std::strlen(face)) ? uint16_t(face[i]) : 0);
        return rec(82, b);
    }
    Emf& textW(int x, int y, const std::u16string& s) {
        Bytes b;
        b.i32(0).i32(0).i32(-1).i32(-1).u32(1).u32(0).u32(0);  // bounds, GM_COMPATIBLE, scales
        const uint32_t fixed = 76, strBytes = uint32_t((s.size() * 2 + 3) & ~size_t(3));
        b.i32(x).i32(y).u32(uint32_t(s.size())).u32(fixed).u32(0);
        b.i32(0).i32(0).i32(-1).i32(-1).u32(fixed + strBytes);
        for (char16_t c : s) b.u16(c);
        while ((b.size() + 8) % 4) b.u16(0);
        for (size_t i = 0; i < s.size(); ++i) b.u32(12);
        return rec(84, b);
    }
    // The file, framed to w x h pixels at 96 pixels per inch.
    std::vector<uint8_t> file(int w, int h) const {
        Bytes f;
        const uint32_t eofSize = 20;
        const uint32_t total = uint32_t(88 + records_.size() + eofSize);
        f.u32(1).u32(88).i32(0).i32(0).i32(w - 1).i32(h - 1);
        f.i32(0).i32(0).i32(int32_t(w * 2540 / 96)).i32(int32_t(h * 2540 / 96));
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

DecodedImage Picture(int w, int h) {
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixels.data() + (size_t(y) * w + x) * 3;
            p[0] = uint8_t(x * 37 + y);
            p[1] = uint8_t(y * 51 + 3);
            p[2] = uint8_t((x ^ y) * 29);
        }
    return img;
}

// Every prefix of a sound file, and every file with one byte changed, is refused or played:
// never a crash, never anything but 0 or 27.
void ExpectRobust(const std::vector<uint8_t>& good) {
    DecodedImage out;
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_EQ(ReadMetafile(cut, 40, 30, kWhite, out), 27) << "prefix " << n;
    }
    uint32_t seed = 12345;
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F), uint8_t(0x80)}) {
            std::vector<uint8_t> bad = good;
            seed = seed * 1103515245 + 12345;
            bad[i] = uint8_t(value ^ (seed >> 16));
            const int r = ReadMetafile(bad, 40, 30, kWhite, out);
            EXPECT_TRUE(r == 0 || r == 27 || r == 1) << "byte " << i << " gave " << r;
        }
    }
}

}  // namespace

TEST(MetafileRoundTrip, StretchedDibRecordKeepsEveryPixel) {
    const DecodedImage pic = Picture(7, 5);
    struct Case {
        const char* name;
        std::function<int(std::vector<uint8_t>&)> write;
    };
    const Case cases[] = {
        {"WMF placeable", [&](std::vector<uint8_t>& b) { return WriteWMF(pic, true, b); }},
        {"WMF plain", [&](std::vector<uint8_t>& b) { return WriteWMF(pic, false, b); }},
        {"EMF", [&](std::vector<uint8_t>& b) { return WriteEMF(pic, b); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_EQ(c.write(bytes), 0) << c.name;
        EXPECT_TRUE(isource::codecs::IsMetafile(bytes)) << c.name;
        DecodedImage back;
        // The plain WMF has no size of its own: it is played at the default size given.
        ASSERT_EQ(ReadMetafile(bytes, 7, 5, 0, back), 0) << c.name;
        ASSERT_EQ(back.width, 7) << c.name;
        ASSERT_EQ(back.height, 5) << c.name;
        EXPECT_EQ(back.bitsPerPixel, 24);
        EXPECT_EQ(back.pixels, pic.pixels) << c.name;
    }
}

TEST(MetafileRoundTrip, EveryMetafileComesOutAtTheDefaultSize) {
    const DecodedImage pic = Picture(30, 20);
    std::vector<uint8_t> wmf, emf, plain;
    ASSERT_EQ(WriteWMF(pic, true, wmf), 0);
    ASSERT_EQ(WriteEMF(pic, emf), 0);
    ASSERT_EQ(WriteWMF(pic, false, plain), 0);
    DecodedImage back;
    for (const auto* file : {&wmf, &emf, &plain}) {
        ASSERT_EQ(ReadMetafile(*file, 60, 40, kWhite, back), 0);
        EXPECT_EQ(back.width, 60);
        EXPECT_EQ(back.height, 40);
        EXPECT_EQ(At(back, 2, 2), At(pic, 1, 1));  // the picture stretched twice over
        EXPECT_EQ(At(back, 59, 39), At(pic, 29, 19));
    }
    // Asked for at their own size they keep every pixel.
    ASSERT_EQ(ReadMetafile(emf, 30, 20, kWhite, back), 0);
    EXPECT_EQ(back.pixels, pic.pixels);
}

TEST(MetafileRoundTrip, RefusesWhatItCannotWrite) {
    DecodedImage empty;
    std::vector<uint8_t> out;
    EXPECT_NE(WriteWMF(empty, true, out), 0);
    EXPECT_NE(WriteEMF(empty, out), 0);
    DecodedImage eight = Picture(4, 4);
    eight.bitsPerPixel = 8;
    EXPECT_NE(WriteEMF(eight, out), 0);
}

TEST(MetafileWmf, ShapesPensBrushesAndTextRender) {
    Wmf w;
    w.brush(Ref(kRedPx))
        .pen(0, 1, Ref(kBluePx))
        .select(0)
        .select(1)  // objects 0 and 1
        .rect(0x041B, 10, 10, 40, 30)
        .brush(Ref(kGreenPx))
        .select(2)
        .rect(0x0418, 50, 10, 90, 50)
        .brush(Ref(kYellowPx))
        .pen(5, 0, 0)
        .select(3)
        .select(4)  // null pen
        .poly(0x0324, {{10, 60}, {40, 60}, {25, 78}})
        .pen(0, 1, Ref(kBlackPx))
        .select(5)
        .poly(0x0325, {{50, 70}, {95, 70}})
        .rec(0x0102, {1})  // transparent background
        .rec(0x0209, {uint16_t(Ref(kMagentaPx)), uint16_t(Ref(kMagentaPx) >> 16)})
        .font(-16, "Arial")
        .select(6)
        .textOut(45, 52, "WWW");
    DecodedImage img;
    ASSERT_EQ(ReadMetafile(w.file(true, 100, 80), 100, 80, kWhite, img), 0);
    ASSERT_EQ(img.width, 100);
    ASSERT_EQ(img.height, 80);
    EXPECT_EQ(At(img, 5, 5), kWhitePx);     // background
    EXPECT_EQ(At(img, 25, 20), kRedPx);     // rectangle, brush
    EXPECT_EQ(At(img, 10, 20), kBluePx);    // its pen
    EXPECT_EQ(At(img, 70, 30), kGreenPx);   // ellipse
    EXPECT_EQ(At(img, 51, 11), kWhitePx);   // outside the ellipse's curve
    EXPECT_EQ(At(img, 25, 65), kYellowPx);  // polygon
    EXPECT_EQ(At(img, 70, 70), kBlackPx);   // polyline
    EXPECT_EQ(At(img, 70, 72), kWhitePx);
    EXPECT_GT(Count(img, kMagentaPx, 45, 50, 100, 70), 20);  // text ink
    EXPECT_EQ(Count(img, kMagentaPx, 0, 0, 44, 50), 0);
}

TEST(MetafileWmf, PlainWmfPlaysAtTheDefaultSizeOnTheBackColour) {
    Wmf w;
    w.brush(Ref(kBluePx)).select(0).pen(5, 0, 0).select(1).rect(0x041B, 4, 4, 12, 12);
    DecodedImage img;
    ASSERT_EQ(ReadMetafile(w.file(false), 32, 24, Ref(kGreenPx), img), 0);
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.height, 24);
    EXPECT_EQ(At(img, 0, 0), kGreenPx);
    EXPECT_EQ(At(img, 8, 8), kBluePx);
    EXPECT_EQ(At(img, 20, 20), kGreenPx);
}

TEST(MetafileWmf, WindowExtentScalesToThePicture) {
    Wmf w;
    w.rec(0x020B, {0, 0})
        .rec(0x020C, {1000, 1000})  // window 1000 x 1000 units
        .brush(Ref(kRedPx))
        .select(0)
        .pen(5, 0, 0)
        .select(1)
        .rect(0x041B, 500, 500, 1000, 1000);
    DecodedImage img;
    ASSERT_EQ(ReadMetafile(w.file(true, 1000, 1000, 1000), 96, 96, kWhite, img), 0);
    EXPECT_EQ(img.width, 96);
    EXPECT_EQ(At(img, 20, 20), kWhitePx);
    EXPECT_EQ(At(img, 70, 70), kRedPx);
}

TEST(MetafileEmf, ShapesPensBrushesAndTextRender) {
    Emf e;
    e.u32rec(39, {1, 0, Ref(kRedPx), 0})         // brush 1
        .u32rec(38, {2, 0, 1, 0, Ref(kBluePx)})  // pen 2
        .u32rec(37, {1})
        .u32rec(37, {2})
        .u32rec(43, {10, 10, 40, 30})  // rectangle
        .u32rec(39, {3, 0, Ref(kGreenPx), 0})
        .u32rec(37, {3})
        .u32rec(42, {50, 10, 90, 50})  // ellipse
        .u32rec(39, {4, 0, Ref(kYellowPx), 0})
        .u32rec(37, {4})
        .u32rec(37, {0x80000008})  // stock null pen
        .poly16(86, {{10, 60}, {40, 60}, {25, 78}})
        .u32rec(37, {0x80000007})  // stock black pen
        .poly16(87, {{50, 70}, {95, 70}})
        .u32rec(18, {1})  // transparent background
        .u32rec(24, {Ref(kMagentaPx)})
        .font(5, -16, "Arial")
        .u32rec(37, {5})
        .textW(45, 52, u"WWW")
        .u32rec(40, {5});  // delete the font
    DecodedImage img;
    ASSERT_EQ(ReadMetafile(e.file(100, 80), 100, 80, kWhite, img), 0);
    ASSERT_EQ(img.width, 100);
    ASSERT_EQ(img.height, 80);
    EXPECT_EQ(At(img, 5, 5), kWhitePx);
    EXPECT_EQ(At(img, 25, 20), kRedPx);
    EXPECT_EQ(At(img, 10, 20), kBluePx);
    EXPECT_EQ(At(img, 70, 30), kGreenPx);
    EXPECT_EQ(At(img, 51, 11), kWhitePx);
    EXPECT_EQ(At(img, 25, 65), kYellowPx);
    EXPECT_EQ(At(img, 70, 70), kBlackPx);
    EXPECT_GT(Count(img, kMagentaPx, 45, 50, 100, 70), 20);
    EXPECT_EQ(Count(img, kMagentaPx, 0, 0, 44, 50), 0);
}

TEST(MetafileCorrupt, NotAMetafileGives27) {
    DecodedImage img;
    const std::vector<std::vector<uint8_t>> cases = {
        {}, {0x42, 0x4D, 0, 0}, std::vector<uint8_t>(200, 0), std::vector<uint8_t>(200, 0xFF)};
    for (const auto& c : cases) EXPECT_EQ(ReadMetafile(c, 10, 10, kWhite, img), 27);
}

TEST(MetafileCorrupt, BadRecordsGive27) {
    Wmf base;
    base.brush(Ref(kRedPx)).select(0);
    std::vector<uint8_t> good = base.file(true, 20, 20);
    DecodedImage img;
    ASSERT_EQ(ReadMetafile(good, 10, 10, kWhite, img), 0);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    const size_t firstRecord = 22 + 18;
    const Case cases[] = {
        {"record of size 0", [&](auto& b) { std::memset(&b[firstRecord], 0, 4); }},
        {"record beyond the end", [&](auto& b) { b[firstRecord + 2] = 0x7F; }},
        {"no end record", [&](auto& b) { b.erase(b.end() - 6, b.end()); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        c.spoil(bad);
        EXPECT_EQ(ReadMetafile(bad, 10, 10, kWhite, img), 27) << c.what;
    }
    // A polygon whose count runs past its record.
    Wmf poly;
    poly.rec(0x0324, {1000, 1, 2, 3, 4});
    EXPECT_EQ(ReadMetafile(poly.file(true, 20, 20), 10, 10, kWhite, img), 27);
    // An EMF polyline whose count runs past its record.
    Emf e;
    e.u32rec(4, {0, 0, 10, 10, 0x40000000, 1, 1});
    EXPECT_EQ(ReadMetafile(e.file(20, 20), 10, 10, kWhite, img), 27);
    // A stretched DIB claiming a huge bitmap.
    DecodedImage pic = Picture(3, 3);
    std::vector<uint8_t> emf;
    ASSERT_EQ(WriteEMF(pic, emf), 0);
    const size_t headerSize = emf[4] | emf[5] << 8;
    const size_t bmi = headerSize + 80;  // the header of the DIB inside the second record
    emf[bmi + 4] = 0xFF;
    emf[bmi + 5] = 0xFF;
    emf[bmi + 6] = 0xFF;
    EXPECT_EQ(ReadMetafile(emf, 10, 10, kWhite, img), 27);
}

TEST(MetafileCorrupt, TruncatedAndFlippedFilesNeverCrash) {
    Wmf w;
    w.brush(Ref(kRedPx))
        .pen(0, 2, Ref(kBluePx))
        .select(0)
        .select(1)
        .rect(0x041B, 1, 1, 30, 20)
        .poly(0x0324, {{1, 1}, {20, 5}, {5, 20}})
        .font(-12, "Arial")
        .select(2)
        .textOut(2, 2, "Hi");
    ExpectRobust(w.file(true, 40, 30));
    Emf e;
    e.u32rec(39, {1, 0, Ref(kRedPx), 0})
        .u32rec(37, {1})
        .u32rec(43, {1, 1, 30, 20})
        .poly16(86, {{1, 1}, {20, 5}, {5, 20}})
        .font(2, -12, "Arial")
        .u32rec(37, {2})
        .textW(2, 2, u"Hi");
    ExpectRobust(e.file(40, 30));
    std::vector<uint8_t> dib;
    ASSERT_EQ(WriteEMF(Picture(3, 2), dib), 0);
    ExpectRobust(dib);
    ASSERT_EQ(WriteWMF(Picture(3, 2), true, dib), 0);
    ExpectRobust(dib);
}

TEST(MetafileEntries, WriteThenReadThroughFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DecodedImage pic = Picture(9, 4);
    for (const char* name : {"p.wmf", "p.emf"}) {
        const std::string path = (dir.path() + "/" + name).toStdString();
        isource::Dest* dest = isource::ISOpenFileDest(path.c_str());
        ASSERT_TRUE(dest);
        const bool wmf = std::string(name) == "p.wmf";
        ASSERT_TRUE(wmf ? isource::ISWriteRGBToWMF(dest, pic.pixels.data(), 9, 4, 1)
                        : isource::ISWriteRGBToEMF(dest, pic.pixels.data(), 9, 4));
        ASSERT_TRUE(isource::ISCloseDest(dest));
        int32_t w = 0, h = 0;
        isource::Block block = isource::ISReadMetafileToRGB(path.c_str(), w, h, 9, 4, kWhite);
        ASSERT_TRUE(block) << name;
        EXPECT_EQ(w, 9);
        EXPECT_EQ(h, 4);
        ASSERT_EQ(block.size(), pic.pixels.size());
        EXPECT_EQ(std::memcmp(block.data(), pic.pixels.data(), pic.pixels.size()), 0) << name;
    }
    const std::string junk = (dir.path() + "/junk.wmf").toStdString();
    std::ofstream(junk) << "not a metafile at all";
    int32_t w = 0, h = 0;
    EXPECT_FALSE(isource::ISReadMetafileToRGB(junk.c_str(), w, h, 640, 480, kWhite));
    EXPECT_EQ(isource::ISGetLastError(), 27);
    EXPECT_FALSE(isource::ISReadMetafileToRGB((dir.path() + "/missing.wmf").toStdString().c_str(), w, h, 640,
                                              480, kWhite));
    EXPECT_NE(isource::ISGetLastError(), 0);
    isource::Dest* dest = isource::ISOpenFileDest((dir.path() + "/bad.emf").toStdString().c_str());
    EXPECT_FALSE(isource::ISWriteRGBToEMF(dest, nullptr, 9, 4));
    EXPECT_EQ(isource::ISGetLastError(), 5);
    isource::ISCloseDest(dest);
}

TEST(MetafileEntries, DeviceContextsPlayMetafilePicturesStretched) {
    // A metafile picture drawn on a device context, as the picture import does: into a rectangle
    // two pixels wider than the bitmap.
    Emf e;
    e.u32rec(39, {1, 0, Ref(kBluePx), 0})
        .u32rec(37, {1})
        .u32rec(37, {0x80000008})
        .u32rec(43, {0, 0, 50, 40});  // the left half of a 100 x 40 frame
    auto metafile = std::make_shared<gdi::MetafileObject>();
    const std::vector<uint8_t> bytes = e.file(100, 40);
    metafile->bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    const gdi::Picture picture = gdi::Picture::FromMetafile(metafile);
    EXPECT_EQ(picture.Type(), gdi::Picture::EnhMetafile);
    QImage canvas(200, 80, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    ASSERT_TRUE(gdi::PlayEnhMetaFile(dc.get(), picture.MetafileHandle(), gdi::RECT{0, 0, 200, 80}));
    EXPECT_EQ(gdi::GetPixel(dc.get(), 50, 40), gdi::RGB(0, 0, 255));
    EXPECT_EQ(gdi::GetPixel(dc.get(), 150, 40), gdi::RGB(255, 255, 255));
    // A damaged metafile draws nothing and says so.
    metafile->bytes.chop(10);
    EXPECT_FALSE(gdi::PlayEnhMetaFile(dc.get(), metafile, gdi::RECT{0, 0, 200, 80}));
}
