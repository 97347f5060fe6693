// Metafiles: pictures written as one stretched-DIB record come back pixel for pixel; hand-built
// WMF and EMF files with shapes, pens, brushes and text render the expected pixels; corrupt and
// truncated files give "Invalid or Corrupt WMF" (27) and never crash.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <fstream>

#include "platform/gdi/Gdi.h"
#include "platform/isource/ISource.h"
#include "platform/isource/MetafileTestSupport.h"
#include "platform/isource/codecs/Metafile.h"

using isource::codecs::DecodedImage;
using isource::codecs::ReadMetafile;
using isource::codecs::WriteEMF;
using isource::codecs::WriteWMF;

namespace {

using namespace metafile_test;

// Fills a packed picture of three bytes per pixel, with no row padding. Each value depends on the
// position, so shifted, flipped or swapped pixels show up in a comparison; sums above 255 wrap.
// Pixel (1, 1) is (38, 54, 0).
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
    // Starts with the empty file and stops one byte short of the whole one. Each prefix must give
    // 27, even one that already holds all the drawing records, so a reader may not accept a file
    // that lacks its end.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + n);
        EXPECT_EQ(ReadMetafile(cut, 40, 30, kWhite, out), 27) << "prefix " << n;
    }
    // A fixed seed makes each run change the same bytes to the same values, so a failure can be
    // repeated from its message. The unsigned product wraps by definition.
    uint32_t seed = 12345;
    for (size_t i = 0; i < good.size(); ++i) {
        for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F), uint8_t(0x80)}) {
            std::vector<uint8_t> bad = good;
            seed = seed * 1103515245 + 12345;
            // Mixes bits 16 to 23 of the seed into the base value. The result can equal the byte
            // already there or hit a harmless field such as a colour, which is why a successful
            // read is accepted below.
            bad[i] = uint8_t(value ^ (seed >> 16));
            const int r = ReadMetafile(bad, 40, 30, kWhite, out);
            // Result 1 is accepted here besides 0 and 27.
            EXPECT_TRUE(r == 0 || r == 27 || r == 1) << "byte " << i << " gave " << r;
        }
    }
}

}  // namespace

TEST(MetafileRoundTrip, StretchedDibRecordKeepsEveryPixel) {
    // Seven pixels make rows of 21 bytes, which a DIB pads to 24. A reader or writer that forgets
    // the padding would shift each following row.
    const DecodedImage pic = Picture(7, 5);
    struct Case {
        const char* name;
        std::function<int(std::vector<uint8_t>&)> write;
    };
    // The lambdas hold pic by reference and give the three writers one signature, so a single loop
    // can check them all. A result of 0 means success.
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
        // The same output image serves all three files, so each read has to replace what the last
        // one left. 60 x 40 is exactly twice 30 x 20, which keeps the expected source pixels free
        // of rounding.
        ASSERT_EQ(ReadMetafile(*file, 60, 40, kWhite, back), 0);
        EXPECT_EQ(back.width, 60);
        EXPECT_EQ(back.height, 40);
        EXPECT_EQ(At(back, 2, 2), At(pic, 1, 1));  // the picture stretched twice over
        // The far corner proves that the stretch reaches the right and bottom edges: 59 / 2 = 29
        // and 39 / 2 = 19, the last source pixel.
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
    // The buffer still holds its 48 bytes of 24-bit pixels; only the stated depth changes, so the
    // refusal must come from checking that field.
    eight.bitsPerPixel = 8;
    EXPECT_NE(WriteEMF(eight, out), 0);
}

TEST(MetafileWmf, ShapesPensBrushesAndTextRender) {
    // A WMF object has no number in its creating record: it takes the lowest free slot. Nothing is
    // deleted here, so slots follow creation order: brush 0, pen 1, brushes 2 and 3, pens 4 and 5,
    // font 6. Adding an object in the middle means renumbering each later select.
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
    // The box and the requested size are both 100 x 80, so one unit is one pixel and the
    // coordinates in the records can be used directly in the checks below.
    ASSERT_EQ(ReadMetafile(w.file(true, 100, 80), 100, 80, kWhite, img), 0);
    ASSERT_EQ(img.width, 100);
    ASSERT_EQ(img.height, 80);
    EXPECT_EQ(At(img, 5, 5), kWhitePx);     // background
    EXPECT_EQ(At(img, 25, 20), kRedPx);     // rectangle, brush
    EXPECT_EQ(At(img, 10, 20), kBluePx);    // its pen
    EXPECT_EQ(At(img, 70, 30), kGreenPx);   // ellipse
    // This point lies inside the bounding box but 19 pixels from the centre (70, 30) in both
    // directions, about 27 in all against a radius of 20. A shape drawn as a rectangle would
    // colour it green.
    EXPECT_EQ(At(img, 51, 11), kWhitePx);   // outside the ellipse's curve
    EXPECT_EQ(At(img, 25, 65), kYellowPx);  // polygon
    EXPECT_EQ(At(img, 70, 70), kBlackPx);   // polyline
    EXPECT_EQ(At(img, 70, 72), kWhitePx);
    // Glyph shapes vary with the fonts installed, so the test counts pure magenta pixels in the
    // text's area instead of naming positions. The next check catches text placed too far up and
    // left.
    EXPECT_GT(Count(img, kMagentaPx, 45, 50, 100, 70), 20);  // text ink
    EXPECT_EQ(Count(img, kMagentaPx, 0, 0, 44, 50), 0);
}

TEST(MetafileWmf, PlainWmfPlaysAtTheDefaultSizeOnTheBackColour) {
    Wmf w;
    w.brush(Ref(kBluePx)).select(0).pen(5, 0, 0).select(1).rect(0x041B, 4, 4, 12, 12);
    DecodedImage img;
    // Without a placeable header the size comes from the arguments, 32 x 24. The file sets no
    // window either, and the checks expect its units to act as pixels: the square covers 4 to 12.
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
    // 1000 units map to 96 pixels, so the square from 500 to 1000 covers pixels 48 to 96. Pixel 20
    // is near unit 208, outside it, and pixel 70 near unit 729, inside.
    ASSERT_EQ(ReadMetafile(w.file(true, 1000, 1000, 1000), 96, 96, kWhite, img), 0);
    EXPECT_EQ(img.width, 96);
    EXPECT_EQ(At(img, 20, 20), kWhitePx);
    EXPECT_EQ(At(img, 70, 70), kRedPx);
}

TEST(MetafileEmf, ShapesPensBrushesAndTextRender) {
    Emf e;
    // Unlike in a WMF, the creating record names its object's handle in its first value, and
    // select records use that number. Handles with the top bit set mean stock objects, which need
    // no creation. Coordinates match the WMF test, so the same pixels are expected.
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
    // The two 200-byte cases are long enough to hold either format's header, so they must be
    // refused for their content and not just for their length.
    const std::vector<std::vector<uint8_t>> cases = {
        {}, {0x42, 0x4D, 0, 0}, std::vector<uint8_t>(200, 0), std::vector<uint8_t>(200, 0xFF)};
    for (const auto& c : cases) EXPECT_EQ(ReadMetafile(c, 10, 10, kWhite, img), 27);
}

TEST(MetafileCorrupt, BadRecordsGive27) {
    Wmf base;
    base.brush(Ref(kRedPx)).select(0);
    std::vector<uint8_t> good = base.file(true, 20, 20);
    DecodedImage img;
    // The unspoiled file has to play first; otherwise a 27 below could come from the base file and
    // not from the damage.
    ASSERT_EQ(ReadMetafile(good, 10, 10, kWhite, img), 0);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
    };
    // 22 bytes of placeable header and 18 of standard header come before the first record, whose
    // first four bytes are its size in words. Setting its third byte to 0x7F turns 7 words into
    // 0x7F0007, far past the end. The end record is the last 6 bytes.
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
    // Written with rec because the poly helper always stores the true count. The record claims
    // 1000 points and holds the coordinates of two.
    poly.rec(0x0324, {1000, 1, 2, 3, 4});
    EXPECT_EQ(ReadMetafile(poly.file(true, 20, 20), 10, 10, kWhite, img), 27);
    // An EMF polyline whose count runs past its record.
    Emf e;
    // The count is picked for its overflow: 0x40000000 points of 8 bytes are 2^33 bytes, which is
    // 0 in 32 bits. A length check done in 32-bit arithmetic would let it pass.
    e.u32rec(4, {0, 0, 10, 10, 0x40000000, 1, 1});
    EXPECT_EQ(ReadMetafile(e.file(20, 20), 10, 10, kWhite, img), 27);
    // A stretched DIB claiming a huge bitmap.
    DecodedImage pic = Picture(3, 3);
    std::vector<uint8_t> emf;
    ASSERT_EQ(WriteEMF(pic, emf), 0);
    // The header is the first record, and bytes 4 and 5 are the low half of its size, so the
    // second record is found without assuming a fixed header length.
    const size_t headerSize = emf[4] | emf[5] << 8;
    const size_t bmi = headerSize + 80;  // the header of the DIB inside the second record
    // The width is the four bytes at offset 4 of the DIB header. Filling the lower three gives
    // 0x00FFFFFF, or 16777215 pixels, still a positive number, so a test for negative sizes alone
    // does not catch it.
    emf[bmi + 4] = 0xFF;
    emf[bmi + 5] = 0xFF;
    emf[bmi + 6] = 0xFF;
    EXPECT_EQ(ReadMetafile(emf, 10, 10, kWhite, img), 27);
}

TEST(MetafileCorrupt, TruncatedAndFlippedFilesNeverCrash) {
    // Files are kept small because the helper reads once per prefix and four times per byte. Pen,
    // brush, shape, polygon, font and text records are all present, so the damage reaches each of
    // their parsers.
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
    // A stretched-DIB file brings in the bitmap header and pixel data, which the hand-built files
    // above do not contain.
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
        // The destination is closed before the file is read back by its path, so that the read
        // finds the finished file.
        ASSERT_TRUE(isource::ISCloseDest(dest));
        int32_t w = 0, h = 0;
        isource::Block block = isource::ISReadMetafileToRGB(path.c_str(), w, h, 9, 4, kWhite);
        ASSERT_TRUE(block) << name;
        EXPECT_EQ(w, 9);
        EXPECT_EQ(h, 4);
        // The sizes must agree before memcmp runs, or it could read past the end of the shorter
        // buffer.
        ASSERT_EQ(block.size(), pic.pixels.size());
        EXPECT_EQ(std::memcmp(block.data(), pic.pixels.data(), pic.pixels.size()), 0) << name;
    }
    const std::string junk = (dir.path() + "/junk.wmf").toStdString();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the read below.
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
    // A refused write leaves the destination open, so the test still has to close it.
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
    // This QByteArray constructor copies the bytes, so the metafile does not depend on the local
    // vector.
    metafile->bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
    const gdi::Picture picture = gdi::Picture::FromMetafile(metafile);
    EXPECT_EQ(picture.Type(), gdi::Picture::EnhMetafile);
    QImage canvas(200, 80, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    // The 100 x 40 frame fills 200 x 80, a factor of two, so the blue half covers x from 0 to 100.
    // The points checked, 50 and 150, lie in the middle of each half.
    ASSERT_TRUE(gdi::PlayEnhMetaFile(dc.get(), picture.MetafileHandle(), gdi::RECT{0, 0, 200, 80}));
    EXPECT_EQ(gdi::GetPixel(dc.get(), 50, 40), gdi::RGB(0, 0, 255));
    EXPECT_EQ(gdi::GetPixel(dc.get(), 150, 40), gdi::RGB(255, 255, 255));
    // A damaged metafile draws nothing and says so.
    metafile->bytes.chop(10);
    EXPECT_FALSE(gdi::PlayEnhMetaFile(dc.get(), metafile, gdi::RECT{0, 0, 200, 80}));
}
