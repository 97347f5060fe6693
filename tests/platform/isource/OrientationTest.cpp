// Pictures whose file records an orientation (a phone's EXIF block, a TIFF's orientation tag) are
// read upright: the same upright picture stored in each of the eight orientations reads back the
// same, with its upright sizes, through every JPEG and TIFF entry.

#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "CameraPictures.h"
#include "IoTestSupport.h"
#include "platform/isource/Exif.h"

using namespace isource;
using namespace istest;
using namespace camera;

namespace {

// The largest difference a JPEG of flat aligned blocks at quality 100 without subsampling may
// show against its picture: the rounding of the colour conversion.
constexpr int kJpegTolerance = 1;

// Size of the upright picture: not square, so that exchanged sides show, and a multiple of 16.
constexpr int kW = 48, kH = 32;

}  // namespace

TEST(OrientationTest, AJpegIsReadUprightInEachOrientationAndByteOrder) {
    const auto upright = Blocks(kW, kH, 3);
    std::vector<uint8_t> grey(size_t(kW) * kH);
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t((upright[3 * i] * 299 + upright[3 * i + 1] * 587 + upright[3 * i + 2] * 114 + 500) /
                          1000);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (bool bigEndian : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) + (bigEndian ? " MM" : " II"));
            int sw = 0, sh = 0;
            const auto stored = Stored(upright, kW, kH, 3, orientation, sw, sh);
            const auto file = CameraJpeg(stored, sw, sh, {ExifBlock(orientation, bigEndian)});

            // The size and density the probe reports are the upright picture's.
            MemSource probe(file);
            int32_t w = 0, h = 0, bits = 0;
            ResolutionRecord res;
            ASSERT_TRUE(ISGetJPGDims(probe, w, h, bits, res));
            EXPECT_EQ(w, kW);
            EXPECT_EQ(h, kH);
            EXPECT_EQ(res.x, orientation >= 5 ? 144 : 72);
            EXPECT_EQ(res.y, orientation >= 5 ? 72 : 144);

            // Whole, in colour and in grey.
            for (const auto& [bits, want] : {std::pair{24, &upright}, std::pair{8, &std::as_const(grey)}}) {
                MemSource s(file);
                const Block b = ISReadJPG(s, w, h, bits);
                ASSERT_TRUE(b) << ISGetLastError();
                ASSERT_EQ(w, kW);
                ASSERT_EQ(h, kH);
                EXPECT_LE(MaxDiff(b.data(), want->data(), want->size()), kJpegTolerance) << bits << " bits";
            }

            // A reduced read in the background (thumbnails, pictures shown small): every 2 x 2
            // pixels of a flat block give one pixel of its colour.
            for (int32_t reduction : {2, 8}) {
                SCOPED_TRACE("reduction " + std::to_string(reduction));
                MemSource sr(file);
                const Block reduced = ISReadJPG(sr, w, h, 24, JpgReadOptions{reduction, true});
                ASSERT_TRUE(reduced) << ISGetLastError();
                ASSERT_EQ(w, kW / reduction);
                ASSERT_EQ(h, kH / reduction);
                int worst = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        worst = std::max(
                            worst, MaxDiff(&reduced.data()[(size_t(y) * w + x) * 3],
                                           &upright[(size_t(y) * reduction * kW + x * reduction) * 3], 3));
                EXPECT_LE(worst, kJpegTolerance);
            }
        }
    }
}

TEST(OrientationTest, OnlyTheFirstExifBlockCountsAndBrokenOnesReadAsStored) {
    const auto upright = Blocks(kW, kH, 3);
    int sw = 0, sh = 0;
    const auto turned = Stored(upright, kW, kH, 3, 6, sw, sh);
    const std::string xmpText = "http://ns.adobe.com/xap/1.0/";
    const std::vector<uint8_t> xmp(xmpText.c_str(), xmpText.c_str() + xmpText.size() + 1);
    auto broken = ExifBlock(6, true);
    broken[6] = 'X';  // no byte order
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> app1;
        bool upright;  // the stored pixels are shown turned
    } cases[] = {
        {"XMP before EXIF", {xmp, ExifBlock(6, false)}, true},
        {"two EXIF blocks", {ExifBlock(6, true), ExifBlock(3, true)}, true},
        {"a broken EXIF block", {broken}, false},
        {"an orientation of 9", {ExifBlock(9, false)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = CameraJpeg(turned, sw, sh, c.app1, "a comment after the EXIF block");
        ISClearJPGInputText();
        MemSource s(file);
        int32_t w = 0, h = 0;
        const Block b = ISReadJPG(s, w, h, 24);
        ASSERT_TRUE(b) << ISGetLastError();
        if (c.upright) {
            ASSERT_EQ(w, kW);
            EXPECT_LE(MaxDiff(b.data(), upright.data(), upright.size()), kJpegTolerance);
        } else {
            ASSERT_EQ(w, sw);
            EXPECT_LE(MaxDiff(b.data(), turned.data(), turned.size()), kJpegTolerance);
        }
        // The comment is still found beside the kept EXIF block.
        ASSERT_EQ(ISGetJPGInputTextCount(), 1);
        const Block text = ISGetJPGInputText(0);
        EXPECT_STREQ(reinterpret_cast<const char*>(text.data()), "a comment after the EXIF block");
    }
}

TEST(OrientationTest, TheExifParserStaysInsideItsBlock) {
    using internal::ExifOrientation;
    // A good block with one byte changed.
    auto changed = [](std::vector<uint8_t> b, size_t at, uint8_t value) {
        b[at] = value;
        return b;
    };
    EXPECT_EQ(ExifOrientation(ExifBlock(6, false)), 6);
    EXPECT_EQ(ExifOrientation(ExifBlock(8, true)), 8);
    EXPECT_EQ(ExifOrientation(ExifBlock(5, true, 4)), 5) << "a LONG value";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"empty", {}},
        {"no signature", changed(ExifBlock(6, false), 0, 'e')},
        {"no byte order", changed(ExifBlock(6, false), 7, 'M')},
        {"wrong magic number", changed(ExifBlock(6, false), 8, 43)},
        {"directory beyond the end", changed(ExifBlock(6, false), 13, 0x7F)},
        {"ASCII type", ExifBlock(6, true, 2)},
        {"no value", ExifBlock(6, true, 3, 0)},
        {"orientation 0", ExifBlock(0, false)},
        {"orientation 9", ExifBlock(9, true)},
        {"orientation 65535", ExifBlock(65535, true)},
    };
    for (const Case& c : refused) EXPECT_EQ(ExifOrientation(c.bytes), 1) << c.name;

    // A count of entries far beyond the block: the entries that are there are still read.
    auto many = ExifBlock(3, true);
    many[14] = many[15] = 0xFF;
    EXPECT_EQ(ExifOrientation(many), 3);

    // Cut anywhere: the orientation is found only when its whole entry is inside, and nothing
    // outside the cut is read (the copy holds exactly the bytes left).
    const auto whole = ExifBlock(7, true);
    // Signature, header, the count of entries, the maker's entry, then the orientation's tag, type
    // and count before its value.
    const size_t valueEnd = 6 + 8 + 2 + 12 + 8 + 2;
    for (size_t n = 0; n < whole.size(); ++n) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        EXPECT_EQ(ExifOrientation(cut), n >= valueEnd ? 7 : 1) << n;
    }
}

TEST(OrientationTest, ATiffIsReadUprightInEachOrientationAndLayoutExactly) {
    struct Size {
        int w, h;
    };
    // The larger picture is turned on several threads and ends in part tiles.
    for (const Size size : {Size{kW, kH}, Size{536, 408}}) {
        const auto upright = Blocks(size.w, size.h, 3);
        for (Layout layout : {Layout::RgbStrips, Layout::RgbTiles, Layout::Grey16Strips}) {
            for (int orientation = 1; orientation <= 8; ++orientation) {
                SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + ", layout " +
                             std::to_string(int(layout)) + ", orientation " + std::to_string(orientation));
                int sw = 0, sh = 0;
                const auto stored = Stored(upright, size.w, size.h, 3, orientation, sw, sh);
                const auto file = OrientedTiff(stored, sw, sh, orientation, layout);
                ASSERT_FALSE(file.empty());

                MemSource probe(file);
                int32_t w = 0, h = 0, bits = 0;
                ResolutionRecord res;
                ASSERT_TRUE(ISGetTIFFDims(probe, w, h, bits, res));
                EXPECT_EQ(w, size.w);
                EXPECT_EQ(h, size.h);
                EXPECT_EQ(res.x, orientation >= 5 ? 144 : 72);
                EXPECT_EQ(res.y, orientation >= 5 ? 72 : 144);

                MemSource s(file);
                const Block b = ISReadTIFF(s, w, h, 24, nullptr, 0);
                ASSERT_TRUE(b) << ISGetLastError();
                ASSERT_EQ(w, size.w);
                ASSERT_EQ(h, size.h);
                if (layout == Layout::Grey16Strips) {
                    int worst = 0;
                    for (size_t i = 0; i < size_t(w) * h; ++i)
                        worst = std::max(worst, std::abs(int(b.data()[3 * i + 1]) - int(upright[3 * i])));
                    EXPECT_EQ(worst, 0);
                } else {
                    EXPECT_EQ(MaxDiff(b.data(), upright.data(), upright.size()), 0);
                }
            }
        }
    }
}
