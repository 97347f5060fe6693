// JPEG reading, writing, measuring, comments and failures.

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

#include "IoTestSupport.h"
#include "LibjpegFile.h"

using namespace isource;
using namespace istest;

namespace {

// Writes 24-bit pixels through a memory destination. A refused or aborted write comes back as an
// empty vector, so callers check empty() first and then ISGetLastError() for the reason. A default
// ResolutionRecord writes no density.
std::vector<uint8_t> WriteJpeg(const std::vector<uint8_t>& px, int w, int h, int quality = 95,
                               bool progressive = false, ResolutionRecord res = {}) {
    return WriteToMemory(
        [&](Dest* d) { return ISWriteJPG(d, px.data(), w, h, quality, progressive, 24, res); });
}

// The source only refers to the caller's bytes, so `file` must live for the whole call; a
// temporary passed in the call expression does. The source is closed on return, while the tests go
// on using the block. On failure w and h are expected to keep the caller's values.
Block ReadJpeg(const std::vector<uint8_t>& file, int32_t& w, int32_t& h) {
    MemSource s(file);
    return ISReadJPG(s, w, h, 24);
}

}  // namespace

TEST(JpegTest, RoundTripKeepsSizeAndColours) {
    for (bool progressive : {false, true}) {
        auto px = Smooth(64, 48);
        auto file = WriteJpeg(px, 64, 48, 95, progressive);
        ASSERT_FALSE(file.empty());
        int32_t w = 0, h = 0;
        Block b = ReadJpeg(file, w, h);
        ASSERT_TRUE(b) << ISGetLastError();
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 48);
        ASSERT_EQ(b.size(), px.size());
        // JPEG is lossy, so the test bounds the mean difference per byte instead of asking for
        // equal pixels.
        EXPECT_LT(MeanAbsDiff(b.data(), px.data(), px.size()), 2.0);
    }
}

// These files come straight from libjpeg, not from ISWriteJPG, so the reader is checked on input
// that the library's own writer did not make. Whatever the file stores, one, three or four
// components, the caller gets three bytes per pixel.
TEST(JpegTest, ProgressiveGreyAndCmykFromLibjpegReadAs24Bit) {
    auto rgb = Smooth(40, 30);
    auto prog = LibjpegFile(40, 30, JCS_RGB, 3, rgb, true);
    int32_t w = 0, h = 0;
    Block b = ReadJpeg(prog, w, h);
    ASSERT_TRUE(b);
    EXPECT_LT(MeanAbsDiff(b.data(), rgb.data(), rgb.size()), 2.0);

    std::vector<uint8_t> grey(40 * 30, 200);
    Block g = ReadJpeg(LibjpegFile(40, 30, JCS_GRAYSCALE, 1, grey, false), w, h);
    ASSERT_TRUE(g);
    // One stored byte per pixel becomes three equal ones: 1200 bytes in, 3600 out.
    ASSERT_EQ(g.size(), size_t(40 * 30 * 3));
    EXPECT_NEAR(g.data()[0], 200, 1);
    EXPECT_EQ(g.data()[0], g.data()[1]);
    EXPECT_EQ(g.data()[1], g.data()[2]);

    // Pure red in Adobe's inverted CMYK: C=0, M=Y=100%, K=0 stored as 255, 0, 0, 255.
    std::vector<uint8_t> cmyk(40 * 30 * 4);
    for (size_t i = 0; i < cmyk.size(); i += 4) {
        cmyk[i] = 255;
        cmyk[i + 1] = 0;
        cmyk[i + 2] = 0;
        cmyk[i + 3] = 255;
    }
    Block c = ReadJpeg(LibjpegFile(40, 30, JCS_CMYK, 4, cmyk, false), w, h);
    ASSERT_TRUE(c) << ISGetLastError();
    EXPECT_NEAR(c.data()[0], 255, 3);
    EXPECT_NEAR(c.data()[1], 0, 3);
    EXPECT_NEAR(c.data()[2], 0, 3);
}

TEST(JpegTest, GreyWriteReadsBackGrey) {
    std::vector<uint8_t> grey(32 * 16);
    // Each row is the same ramp from 0 to 248 in steps of 8; i = 33 is column 1 of the second row
    // and gives 8.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i % 32 * 8);
    auto file = WriteToMemory([&](Dest* d) { return ISWriteJPG(d, grey.data(), 32, 16, 100, false, 8, {}); });
    ASSERT_FALSE(file.empty());
    MemSource s(file);
    int32_t w, h, bits;
    ResolutionRecord res;
    ASSERT_TRUE(ISGetJPGDims(s, w, h, bits, res));
    // The probe reports the depth stored in the file, 8, although the read below asks for 24 bits
    // from the same file.
    EXPECT_EQ(bits, 8);
    // The probe has already consumed header bytes from this source, so it has to go back to the
    // start before the full read.
    ASSERT_TRUE(ISSeek(s, 0, 0));
    Block b = ISReadJPG(s, w, h, 24);
    ASSERT_TRUE(b);
    for (size_t i = 0; i < grey.size(); ++i) {
        ASSERT_EQ(b.data()[3 * i], b.data()[3 * i + 2]);
        ASSERT_NEAR(b.data()[3 * i], grey[i], 3);
    }
}

TEST(JpegTest, DensityUnitsAndValuesComeBackFromTheProbe) {
    struct Case {
        ResolutionRecord written;
        ResolutionRecord read;
    } cases[] = {
        {{28, 28, 2}, {28, 28, 2}},  // per centimetre: the engine makes 71 dpi of it
        {{72, 72, 1}, {72, 72, 1}},
        {{300, 150, 1}, {300, 150, 1}},
        {{0, 0, 0}, {1, 1, 0}},  // no density: the JFIF default aspect ratio
    };
    for (const Case& c : cases) {
        auto file = WriteJpeg(Smooth(8, 8), 8, 8, 90, false, c.written);
        MemSource s(file);
        int32_t w, h, bits;
        // No case expects -1, so a field the probe leaves unset fails the comparisons below.
        ResolutionRecord res{-1, -1, -1};
        ASSERT_TRUE(ISGetJPGDims(s, w, h, bits, res));
        EXPECT_EQ(w, 8);
        EXPECT_EQ(bits, 24);
        EXPECT_EQ(res.x, c.read.x);
        EXPECT_EQ(res.y, c.read.y);
        EXPECT_EQ(res.unit, c.read.unit);
    }
}

TEST(JpegTest, CommentsRoundTripAndLongOnesAreSplitAndJoined) {
    // A comment segment's 16-bit length counts its own two bytes, which leaves at most 65533 for
    // text. These 135533 characters therefore need three segments, of 65533, 65533 and 4467.
    std::string longComment(70000 + 65533, 'x');
    // Every thousandth character is a letter that steps through the alphabet: position 0 gives
    // 'a', 1000 gives 'b', 26000 'a' again. A run of plain 'x' would hide segments joined in the
    // wrong order.
    for (size_t i = 0; i < longComment.size(); i += 1000) longComment[i] = char('a' + i / 1000 % 26);
    ASSERT_TRUE(ISClearJPGOutputText());
    ASSERT_TRUE(ISAddJPGOutputText("Title: Holiday"));
    ASSERT_TRUE(ISAddJPGOutputText(longComment.c_str()));
    ASSERT_TRUE(ISAddJPGOutputText("second"));
    auto file = WriteJpeg(Smooth(16, 16), 16, 16);
    // The output texts outlive a single write, so they are cleared here to keep them out of files
    // written later.
    ISClearJPGOutputText();

    // The long comment took three segments in the file.
    int segments = 0;
    // Counting raw byte pairs works because the texts are ASCII and scan data follows a literal
    // 0xFF with a zero byte. The two short comments add one segment each to the long one's three.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xFE) ++segments;
    EXPECT_EQ(segments, 5);

    ISClearJPGInputText();
    int32_t w, h;
    Block b = ReadJpeg(file, w, h);
    ASSERT_TRUE(b);
    ASSERT_EQ(ISGetJPGInputTextCount(), 3);
    std::string got[3];
    for (int i = 0; i < 3; ++i) {
        Block t = ISGetJPGInputText(i);
        ASSERT_TRUE(t);
        got[i] = reinterpret_cast<const char*>(t.data());
        // The block also holds the terminating zero, so "second" takes 7 bytes.
        EXPECT_EQ(t.size(), got[i].size() + 1);
    }
    EXPECT_EQ(got[0], "Title: Holiday");
    EXPECT_EQ(got[1], longComment);
    EXPECT_EQ(got[2], "second");
    EXPECT_FALSE(ISGetJPGInputText(3));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ISClearJPGInputText();
    EXPECT_EQ(ISGetJPGInputTextCount(), 0);
}

TEST(JpegTest, CorruptTruncatedAndHugeFilesFailWithTheJpegError) {
    auto good = WriteJpeg(Pattern(64, 64), 64, 64);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    std::vector<uint8_t> garbage = good;
    // The start marker in bytes 0 and 1 stays, so the file still begins like a JPEG; what follows
    // is nonsense from byte 2 on, where 0x3E stands in place of the next marker's 0xFF.
    for (size_t i = 2; i < 200 && i < garbage.size(); ++i) garbage[i] = uint8_t(i * 31);
    std::vector<uint8_t> huge = good;
    for (size_t i = 0; i + 8 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {  // SOF0: length, precision, height, width
            // 0xFDE8 is 65000, just under libjpeg's own limit of 65500 per side, so the library's
            // size check alone does not refuse the file. As 24-bit pixels it would take about 12.7
            // GB.
            huge[i + 5] = 0xFD;
            huge[i + 6] = 0xE8;
            huge[i + 7] = 0xFD;
            huge[i + 8] = 0xE8;
            break;
        }
    std::vector<uint8_t> tiny = {0xFF, 0xD8};
    for (const auto* file : {&truncated, &garbage, &huge, &tiny}) {
        int32_t w = -7, h = -7;
        SCOPED_TRACE(file->size());
        Block b = ReadJpeg(*file, w, h);
        EXPECT_FALSE(b);
        EXPECT_EQ(ISGetLastError(), kErrBadJPG);
        // A failed read must leave the caller's size untouched.
        EXPECT_EQ(w, -7);
    }
}

TEST(JpegTest, RefusedArgumentsAndProgressAbort) {
    auto px = Smooth(64, 64);
    // The nearest values outside the accepted range of 1 to 100.
    for (int q : {0, 101}) {
        auto f = WriteJpeg(px, 64, 64, q);
        EXPECT_TRUE(f.empty());
        EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    }
    auto good = WriteJpeg(px, 64, 64);
    int calls = 0;
    // Returning false asks the library to stop, so the first report ends the read, and likewise
    // the write after it. That is why at least two calls are expected in all.
    ISSetCallback([&](int64_t done, int64_t total) {
        ++calls;
        EXPECT_LE(done, total);
        return false;
    });
    int32_t w, h;
    EXPECT_FALSE(ReadJpeg(good, w, h));
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    EXPECT_TRUE(WriteJpeg(px, 64, 64).empty());
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    // The callback stays set between calls and refers to the local `calls`, so it must be gone
    // before the test returns. The last read then shows that an abort leaves nothing behind.
    ISSetCallback(nullptr);
    EXPECT_GE(calls, 2);
    EXPECT_TRUE(ReadJpeg(good, w, h));
}

namespace {

// The file cut inside its scan data and closed with an end marker, as a transfer that broke off
// and a program that "repaired" it leave it: the header still promises the whole picture.
std::vector<uint8_t> ScanEndsEarly(const std::vector<uint8_t>& good, double keep) {
    size_t scan = 0;
    for (size_t i = 0; i + 1 < good.size(); ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xDA) {  // start of scan
            scan = i + 2 + (size_t(good[i + 2]) << 8 | good[i + 3]);
            break;
        }
    std::vector<uint8_t> cut(good.begin(), good.begin() + scan + size_t(double(good.size() - scan) * keep));
    cut.push_back(0xFF);
    cut.push_back(0xD9);
    return cut;
}

// Sets the size a JPEG's frame header declares.
void DeclareSize(std::vector<uint8_t>& file, int w, int h) {
    for (size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
            file[i + 5] = uint8_t(h >> 8), file[i + 6] = uint8_t(h);
            file[i + 7] = uint8_t(w >> 8), file[i + 8] = uint8_t(w);
            return;
        }
}

}  // namespace

// libjpeg by itself only warns when scan data runs out and fills in the rest of the picture, so a
// reader has to turn that into a failure. The added end marker means the decoder meets a proper
// end of image, not the end of the file.
TEST(JpegTest, ScanDataThatEndsBeforeThePictureIsAReadErrorAtEveryReduction) {
    const auto baseline = WriteJpeg(Pattern(96, 80), 96, 80);
    const auto progressive = WriteJpeg(Pattern(96, 80), 96, 80, 95, true);
    // A small file that declares a picture far larger than its data: the data ends at once.
    auto small = WriteJpeg(Pattern(16, 16), 16, 16);
    DeclareSize(small, 4000, 3000);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    const Case cases[] = {
        {"baseline cut halfway", ScanEndsEarly(baseline, 0.5)},
        {"baseline cut near its end", ScanEndsEarly(baseline, 0.9)},
        {"progressive cut in its first scan", ScanEndsEarly(progressive, 0.1)},
        {"declared far larger than its data", small},
    };
    for (const Case& c : cases) {
        for (int32_t reduction : {1, 2, 8}) {
            SCOPED_TRACE(std::string(c.name) + " at 1/" + std::to_string(reduction));
            MemSource s(c.file);
            int32_t w = -7, h = -7;
            JpgReadOptions options;
            options.reduction = reduction;
            EXPECT_FALSE(ISReadJPG(s, w, h, 24, options));
            EXPECT_EQ(ISGetLastError(), kErrBadJPG);
            EXPECT_EQ(w, -7);
        }
    }
    // The whole files read.
    for (const auto* good : {&baseline, &progressive}) {
        int32_t w = 0, h = 0;
        EXPECT_TRUE(ReadJpeg(*good, w, h)) << ISGetLastError();
    }
}

TEST(JpegTest, AReducedReadScalesWhileDecodingAndTouchesNothingProcessWide) {
    // Neither side divides evenly, so the rounding up is tested: 203 x 101 becomes 102 x 51, 51 x
    // 26 and 26 x 13.
    const int w = 203, h = 101;
    const auto px = Smooth(w, h);
    ISClearJPGOutputText();
    // The file carries a comment so that a count of zero after a background read means it was
    // skipped, not that there was none.
    ISAddJPGOutputText("kept");
    const auto file = WriteJpeg(px, w, h);
    ISClearJPGOutputText();
    int32_t fw = 0, fh = 0;
    const Block full = ReadJpeg(file, fw, fh);
    ASSERT_TRUE(full);
    for (int32_t reduction : {2, 4, 8}) {
        SCOPED_TRACE(reduction);
        ISClearJPGInputText();
        int calls = 0;
        ISSetCallback([&](int64_t, int64_t) {
            ++calls;
            return true;
        });
        MemSource s(file);
        int32_t rw = 0, rh = 0;
        JpgReadOptions options;
        options.reduction = reduction;
        options.background = true;
        const Block reduced = ISReadJPG(s, rw, rh, 24, options);
        // Cleared before the assertion, which may leave the test while the callback still refers
        // to this round's `calls`.
        ISSetCallback(nullptr);
        ASSERT_TRUE(reduced) << ISGetLastError();
        EXPECT_EQ(rw, (w + reduction - 1) / reduction);
        EXPECT_EQ(rh, (h + reduction - 1) / reduction);
        EXPECT_EQ(calls, 0) << "no progress from a background read";
        EXPECT_EQ(ISGetJPGInputTextCount(), 0) << "no comments collected by a background read";
        // Each reduced pixel is close to the mean of the full pixels it stands for.
        double diff = 0;
        int n = 0;
        // The last row and column are left out because they may stand for fewer full pixels. At
        // 1/8, column 25 would cover 200 to 207 while the picture ends at 202, and the index would
        // run on into the next row.
        for (int y = 0; y + 1 < rh; ++y)
            for (int x = 0; x + 1 < rw; ++x)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int dy = 0; dy < reduction; ++dy)
                        for (int dx = 0; dx < reduction; ++dx)
                            sum += full.data()[(size_t(y * reduction + dy) * w + x * reduction + dx) * 3 + c];
                    diff += std::abs(sum / (reduction * reduction) -
                                     reduced.data()[(size_t(y) * rw + x) * 3 + c]);
                    ++n;
                }
        EXPECT_LT(diff / n, 2.0);
    }
    // The usual read still collects the comment.
    ISClearJPGInputText();
    ASSERT_TRUE(ReadJpeg(file, fw, fh));
    EXPECT_EQ(ISGetJPGInputTextCount(), 1);
    // Only the reductions the library scales by.
    for (int32_t reduction : {0, 3, 16}) {
        MemSource s(file);
        JpgReadOptions options;
        options.reduction = reduction;
        EXPECT_FALSE(ISReadJPG(s, fw, fh, 24, options)) << reduction;
        EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    }
}
