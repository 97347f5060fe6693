// Colour counting, quantizing, palettes, 8/24-bit and grey conversions.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <set>

#include "platform/isource/ISource.h"
#include "platform/isource/PixelOpsTestSupport.h"

using namespace isource;
using namespace pixeltest;

namespace {

uint32_t Entry(Rgb c) { return c; }  // a palette entry has the same number as 0xRRGGBB

// Passes the picture as a single row, whatever its real shape. That gives the same bytes because
// rows of indices and of RGB carry no padding here, so the result can be compared directly with
// the source of a picture of several rows. A failed expansion is recorded but does not stop the
// calling test.
std::vector<uint8_t> Expand(const std::vector<uint8_t>& indices, const uint32_t* palette) {
    std::vector<uint8_t> rgb(indices.size() * 3);
    EXPECT_TRUE(IS8BitToRGB(indices.data(), rgb.data(), int32_t(indices.size()), 1, 256, palette));
    return rgb;
}

}  // namespace

TEST(PixelOpsColor, CountsDistinctColours) {
    auto p = Pixels({0xFF0000, 0x00FF00, 0xFF0000, 0x000000, 0x000000, 0xFFFFFF});
    // Red, green, black and white make four. Black is a colour like the others here, and repeats
    // add nothing, whether they are neighbours or apart.
    EXPECT_EQ(ISCountRGBColors(p.data(), 3, 2, 0), 4);
    auto one = Pixels({0x123456});
    EXPECT_EQ(ISCountRGBColors(one.data(), 1, 1, 0), 1);
}

TEST(PixelOpsColor, CountAgreesOnAnyNumberOfThreads) {
    auto p = Noise(700, 500, 7, 40);
    pixelops::SetMaxThreads(1);
    int32_t single = ISCountRGBColors(p.data(), 700, 500, 0);
    pixelops::SetMaxThreads(8);
    EXPECT_EQ(ISCountRGBColors(p.data(), 700, 500, 0), single);
    // A plain set gives a count that does not depend on the threaded code, so two runs that agree
    // on a wrong number would still fail.
    std::set<Rgb> distinct;
    for (Rgb c : Colors(p)) distinct.insert(c);
    EXPECT_EQ(single, int32_t(distinct.size()));
}

TEST(PixelOpsColor, BoundedCountAgreesWithTheFullCountUpToItsLimit) {
    // Pictures with 1, 255, 256, 257 and thousands of colours, with runs and with black (colour 0)
    // among them, against limits on both sides of their counts.
    const auto withColours = [](int colours, int w, int h) {
        std::vector<uint8_t> p;
        for (int i = 0; i < w * h; ++i) {
            // 20000 pixels in runs of three give 6667 steps, enough to pass through even the 5000
            // colours at least once.
            const int c = (i / 3) % colours;  // runs of three
            // The first two channels hold the low and high byte of c, which tells every c apart.
            // The third only varies with c, so it adds no further colours, and c = 0 gives black.
            p.insert(p.end(), {uint8_t(c % 256), uint8_t(c / 256), uint8_t(c % 5)});
        }
        return p;
    };
    for (const int colours : {1, 255, 256, 257, 5000}) {
        const auto p = withColours(colours, 200, 100);
        const int32_t all = ISCountRGBColors(p.data(), 200, 100, 0);
        // Checks the generated picture as well as the full count, since the bounded results below
        // are measured against this number.
        ASSERT_EQ(all, colours);
        for (const int32_t limit : {1, 255, 256, 257, 65536}) {
            const int32_t bounded = ISCountRGBColorsUpTo(p.data(), 200, 100, limit);
            // A result of limit + 1 means only that there are more colours than the limit. With
            // limit 256, a picture of 256 colours gives 256, while 257 and 5000 colours both give
            // 257.
            EXPECT_EQ(bounded, all <= limit ? all : limit + 1) << colours << " colours, limit " << limit;
        }
    }
    auto noise = Noise(700, 500, 7, 40);
    EXPECT_EQ(ISCountRGBColorsUpTo(noise.data(), 700, 500, 256), 257);
    // A limit of 0 gives 0, the same as a missing picture, and not the limit + 1 that the rule
    // above would give.
    EXPECT_EQ(ISCountRGBColorsUpTo(noise.data(), 700, 500, 0), 0);
    EXPECT_EQ(ISCountRGBColorsUpTo(nullptr, 700, 500, 256), 0);
}

TEST(PixelOpsColor, QuantizeIsExactAtTheColourLimit) {
    // 256 distinct colours: the palette holds them in the order they appear and the indices give
    // the picture back unchanged.
    std::vector<uint8_t> p;
    for (int i = 0; i < 512; ++i) {
        // 37 and 256 have no common factor, so c passes through all 256 values before it repeats,
        // and 512 pixels make exactly two rounds.
        int c = (i * 37) % 256;  // every colour twice, in a shuffled order
        p.insert(p.end(), {uint8_t(c), uint8_t(255 - c), uint8_t(c ^ 0x5A)});
    }
    std::vector<uint8_t> indices(512);
    std::array<uint32_t, 256> palette{};
    // The option is set here and left null in other tests. With no more colours than entries the
    // result has to be exact in both cases.
    int32_t option = 1;
    ASSERT_TRUE(ISQuantizeRGBTo8Bit(p.data(), 32, 16, indices.data(), 256, palette.data(), &option));
    EXPECT_EQ(Expand(indices, palette.data()), p);
    // The first pixel has c = 0, which gives the channels 0, 255 and 0x5A. The second has c = 37,
    // a new colour, so it must get index 1.
    EXPECT_EQ(palette[0], Entry(0x00FF5A));
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 1);
}

TEST(PixelOpsColor, QuantizeIsExactOnLargePicturesOnAnyNumberOfThreads) {
    // Colours that first appear far down the picture still take their places in order of
    // appearance, however the rows are shared out.
    const int w = 400, h = 600;
    std::vector<uint8_t> p(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The row term runs from 0 to 199 and the column term adds 0, 7 or 14, so c stays
            // within 0 to 213. That is 214 colours, below the 256 entries, so an exact result is
            // possible.
            int c = (y * 200 / h + (x % 3) * 7) % 240;  // new colours keep appearing down the rows
            uint8_t* q = &p[(size_t(y) * w + x) * 3];
            q[0] = uint8_t(c), q[1] = uint8_t(c * 3), q[2] = uint8_t(255 - c);
        }
    std::vector<uint8_t> one(size_t(w) * h), many(one.size());
    std::array<uint32_t, 256> paletteOne{}, paletteMany{};
    // The single-threaded run is the reference, and the run with up to eight threads must match it
    // byte for byte.
    pixelops::SetMaxThreads(1);
    ASSERT_TRUE(ISQuantizeRGBTo8Bit(p.data(), w, h, one.data(), 256, paletteOne.data(), nullptr));
    pixelops::SetMaxThreads(8);
    ASSERT_TRUE(ISQuantizeRGBTo8Bit(p.data(), w, h, many.data(), 256, paletteMany.data(), nullptr));
    EXPECT_EQ(one, many);
    // Equal indices alone are not enough: both the numbering and the colours behind it must be the
    // same for either thread count.
    EXPECT_EQ(paletteOne, paletteMany);
    EXPECT_EQ(Expand(many, paletteMany.data()), p);
    // Order of first appearance: index i is the i-th new colour met reading the rows.
    std::vector<Rgb> seen;
    // Builds the expected order by a simple scan in reading order. The linear search is affordable
    // because the list stays at 214 entries.
    for (Rgb c : Colors(p))
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    // Stops the test before the loop below could read past the 256 palette entries.
    ASSERT_LE(seen.size(), 256u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(paletteMany[i], Entry(seen[i])) << i;

    // Each half within 256 colours, the whole beyond: not exact, still a close 256-entry palette.
    std::vector<uint8_t> q(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The upper half uses c from 0 to 149 and the lower half 150 to 299. Each half would
            // fit a palette of its own, so the overflow shows only when the colours of both halves
            // are brought together.
            int c = (y < h / 2 ? 0 : 150) + x % 150;
            uint8_t* r = &q[(size_t(y) * w + x) * 3];
            // The first channel wraps from c = 256 on, but the second, c / 2, still separates the
            // colours: c = 0 and c = 256 both start with 0, then differ with 0 and 128. This keeps
            // all 300 distinct.
            r[0] = uint8_t(c), r[1] = uint8_t(c / 2), r[2] = uint8_t(c % 7 * 30);
        }
    ASSERT_EQ(ISCountRGBColors(q.data(), w, h, 0), 300);
    ASSERT_TRUE(ISQuantizeRGBTo8Bit(q.data(), w, h, many.data(), 256, paletteMany.data(), nullptr));
    // 300 colours cannot come back exactly from 256 entries, so a difference must appear. How
    // large such differences may be is measured in the gradient test further down.
    EXPECT_NE(Expand(many, paletteMany.data()), q);
}

TEST(PixelOpsColor, QuantizeWritesOnlyTheEntriesAsked) {
    // A palette array of `colors` entries (as the dither effect passes) must not be overrun.
    auto p = Pixels({0x102030, 0x405060, 0x102030, 0x708090});
    // Four entries are asked for and the fifth is a guard. The fill value shows whether a slot was
    // written: the unused fourth entry must be cleared to 0, while the guard must keep its value.
    std::vector<uint32_t> palette(4 + 1, 0xDEADBEEF);
    std::vector<uint8_t> indices(4);
    ASSERT_TRUE(ISQuantizeRGBTo8Bit(p.data(), 2, 2, indices.data(), 4, palette.data(), nullptr));
    EXPECT_EQ(palette[0], Entry(0x102030));
    EXPECT_EQ(palette[1], Entry(0x405060));
    EXPECT_EQ(palette[2], Entry(0x708090));
    EXPECT_EQ(palette[3], 0u);
    EXPECT_EQ(palette[4], 0xDEADBEEFu);
    EXPECT_EQ(indices, (std::vector<uint8_t>{0, 1, 0, 2}));
}

TEST(PixelOpsColor, QuantizeOfManyColoursStaysClose) {
    // A smooth gradient of far more than 256 colours: each pixel lands on a near palette entry.
    const int w = 256, h = 64;
    std::vector<uint8_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.insert(p.end(), {uint8_t(x), uint8_t(y * 4), uint8_t(255 - x)});
    // Both option values run on the same picture but are held to different bounds.
    for (int32_t option : {0, 1}) {
        std::vector<uint8_t> indices(w * h);
        std::array<uint32_t, 256> palette{};
        ASSERT_TRUE(ISQuantizeRGBTo8Bit(p.data(), w, h, indices.data(), 256, palette.data(), &option));
        auto back = Expand(indices, palette.data());
        int worst = 0;
        long total = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            // Errors are taken per channel, not per pixel, so the mean below divides by the number
            // of bytes.
            int d = std::abs(int(back[i]) - int(p[i]));
            worst = std::max(worst, d);
            total += d;
        }
        // Option 1 is allowed a mean error below 8 and option 0 below 6. Only option 0 also has a
        // bound on its worst single channel.
        EXPECT_LT(double(total) / double(p.size()), option ? 8.0 : 6.0) << "option " << option;
        if (!option) {
            EXPECT_LE(worst, 24);
        }
    }
}

TEST(PixelOpsColor, PaletteFromPictureMatchesTheQuantizer) {
    auto p = Pixels({0xFFFFFF, 0x000000, 0xFFFFFF, 0x808080});
    std::array<uint32_t, 256> palette{};
    // Entries follow first appearance, so white comes first, then black, then grey. The repeated
    // white takes no second entry, and the rest of the table is 0.
    ASSERT_TRUE(ISGet8BitPaletteFromRGB(p.data(), 4, 1, 256, palette.data()));
    EXPECT_EQ(palette[0], Entry(0xFFFFFF));
    EXPECT_EQ(palette[1], Entry(0x000000));
    EXPECT_EQ(palette[2], Entry(0x808080));
    EXPECT_EQ(palette[3], 0u);
    // Fewer entries than colours: still a table of exactly that many.
    std::vector<uint32_t> two(3, 0xDEADBEEF);
    ASSERT_TRUE(ISGet8BitPaletteFromRGB(p.data(), 4, 1, 2, two.data()));
    EXPECT_EQ(two[2], 0xDEADBEEFu);
}

TEST(PixelOpsColor, BestFitTakesTheNearestEntry) {
    // The two-colour palette of a wireless bitmap: black and white.
    std::array<uint32_t, 256> bw{};
    bw[1] = 0xFFFFFF;
    auto p = Pixels({0x000000, 0xFFFFFF, 0x7F7F7F, 0x808080, 0xFF0000, 0xC0C0C0});
    std::vector<uint8_t> indices(6);
    ASSERT_TRUE(ISRGBTo8BitBestFit(p.data(), 6, 1, indices.data(), 2, bw.data()));
    // 0x7F is 127 from black and 128 from white on each channel, so it goes to black, and 0x80
    // goes the other way. Pure red is one full channel from black but two from white, so it
    // becomes black.
    EXPECT_EQ(indices, (std::vector<uint8_t>{0, 1, 0, 1, 0, 1}));
    // On a tie the lower index wins.
    std::array<uint32_t, 256> tie{};
    tie[0] = 0x000000;
    tie[1] = 0x000002;
    auto mid = Pixels({0x000001});
    // Starts at a value that is not a valid answer, so a 0 afterwards shows that the index was
    // really written. The pixel is exactly 1 away from both entries.
    uint8_t index = 9;
    ASSERT_TRUE(ISRGBTo8BitBestFit(mid.data(), 1, 1, &index, 2, tie.data()));
    EXPECT_EQ(index, 0);
}

TEST(PixelOpsColor, BestFitAgreesWithASearchOfEveryEntry) {
    // A random palette with repeated entries (ties) against every pixel of a noisy picture.
    std::mt19937 rng(5);
    std::array<uint32_t, 256> palette{};
    for (int i = 0; i < 40; ++i) palette[i] = rng() & 0xFFFFFF;
    // The copies stand behind their originals, so the search below always meets the lower index
    // first and 40 and 41 are never the expected answer.
    palette[40] = palette[3];
    palette[41] = palette[17];
    const int entries = 42;
    auto p = Noise(300, 200, 13);
    std::vector<uint8_t> indices(300 * 200);
    ASSERT_TRUE(ISRGBTo8BitBestFit(p.data(), 300, 200, indices.data(), entries, palette.data()));
    for (size_t i = 0; i < indices.size(); ++i) {
        // The start distance is above the largest possible one, 3 * 255 * 255 = 195075, so the
        // first entry always replaces it.
        int best = 0, bestDist = 1 << 30;
        for (int e = 0; e < entries; ++e) {
            int dr = p[i * 3] - int(palette[e] >> 16 & 0xFF), dg = p[i * 3 + 1] - int(palette[e] >> 8 & 0xFF),
                db = p[i * 3 + 2] - int(palette[e] & 0xFF);
            int d = dr * dr + dg * dg + db * db;
            // The strict comparison keeps the earlier entry on a tie, which is the rule the
            // converter must follow.
            if (d < bestDist) bestDist = d, best = e;
        }
        // Stops at the first wrong pixel, as one mistake could otherwise print up to 60000
        // failures.
        ASSERT_EQ(indices[i], best) << "pixel " << i;
    }
}

TEST(PixelOpsColor, EightBitExpandsThroughThePalette) {
    std::array<uint32_t, 256> palette{};
    palette[0] = 0x0000FF;  // stored blue, green, red: the number's low byte is blue
    palette[1] = 0xFF8000;
    palette[2] = 0x123456;
    std::vector<uint8_t> indices{0, 1, 2, 1};
    std::vector<uint8_t> rgb(12);
    ASSERT_TRUE(IS8BitToRGB(indices.data(), rgb.data(), 2, 2, 256, palette.data()));
    EXPECT_EQ(Colors(rgb), (std::vector<Rgb>{0x0000FF, 0xFF8000, 0x123456, 0xFF8000}));
    // Indices past the colours given are black.
    ASSERT_TRUE(IS8BitToRGB(indices.data(), rgb.data(), 2, 2, 2, palette.data()));
    // Entry 2 does hold a colour in the array, but with only two colours given index 2 counts as
    // out of range.
    EXPECT_EQ(Colors(rgb)[2], 0u);
}

TEST(PixelOpsColor, GreyKeepsGreyAndWeighsChannels) {
    auto p = Pixels({0x000000, 0xFFFFFF, 0x808080, 0xFF0000, 0x00FF00, 0x0000FF});
    std::vector<uint8_t> grey(6);
    ASSERT_TRUE(ISRGBToGrayScale8Bit(p.data(), 3, 2, grey.data()));
    // The results fit the usual weights of 0.299, 0.587 and 0.114: 255 times these is 76.2, 149.7
    // and 29.1, rounded to 76, 150 and 29. The weights add up to 1, so grey pixels keep their
    // value.
    EXPECT_EQ(grey, (std::vector<uint8_t>{0, 255, 128, 76, 150, 29}));
    // This variant overwrites the picture, so it has to run after the 8-bit conversion, which
    // needs the original colours. All three channels get the grey value, for example 76 = 0x4C for
    // red.
    ASSERT_TRUE(ISRGBToGrayScale24(p.data(), 3, 2));
    EXPECT_EQ(Colors(p), (std::vector<Rgb>{0x000000, 0xFFFFFF, 0x808080, 0x4C4C4C, 0x969696, 0x1D1D1D}));
}

TEST(PixelOpsColor, RefusedArgumentsSetTheLastError) {
    auto p = Pixels({0x000000, 0xFFFFFF});
    std::array<uint32_t, 256> palette{};
    std::vector<uint8_t> out(8);
    struct Case {
        const char* name;
        std::function<bool()> call;
    };
    // Counting functions return a number, so the calls compare it with 0 to share one check with
    // the others. The last case claims 2^30 pixels for a buffer of two, so it has to be refused
    // before any pixel is read or written.
    const Case cases[] = {
        {"count null", [&] { return ISCountRGBColors(nullptr, 2, 1, 0) != 0; }},
        {"count zero width", [&] { return ISCountRGBColors(p.data(), 0, 1, 0) != 0; }},
        {"quantize 0 colours",
         [&] { return ISQuantizeRGBTo8Bit(p.data(), 2, 1, out.data(), 0, palette.data(), nullptr); }},
        {"quantize 257 colours",
         [&] { return ISQuantizeRGBTo8Bit(p.data(), 2, 1, out.data(), 257, palette.data(), nullptr); }},
        {"best fit no palette", [&] { return ISRGBTo8BitBestFit(p.data(), 2, 1, out.data(), 2, nullptr); }},
        {"palette 0 entries", [&] { return ISGet8BitPaletteFromRGB(p.data(), 2, 1, 0, palette.data()); }},
        {"expand negative height",
         [&] { return IS8BitToRGB(out.data(), p.data(), 2, -1, 256, palette.data()); }},
        {"grey null", [&] { return ISRGBToGrayScale24(nullptr, 2, 1); }},
        {"grey8 null target", [&] { return ISRGBToGrayScale8Bit(p.data(), 2, 1, nullptr); }},
        {"too many pixels", [&] { return ISRGBToGrayScale24(p.data(), 1 << 20, 1 << 10); }},
    };
    for (const auto& c : cases) {
        ResetLastError();
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_EQ(ISGetLastError(), kErrBadParameter) << c.name;
    }
}

TEST(PixelOpsColor, StoppedProgressAbortsTheRun) {
    auto p = Noise(64, 64, 3);
    std::vector<uint8_t> grey(64 * 64);
    // Returning false from the callback asks the running operation to stop, which is reported as
    // aborted and not as a bad parameter.
    ISSetCallback([](int64_t, int64_t) { return false; });
    ResetLastError();
    EXPECT_FALSE(ISRGBToGrayScale8Bit(p.data(), 64, 64, grey.data()));
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    // The callback stays in force between calls, so it must be removed here, or the next
    // conversion would be stopped too. The repeated call shows that an aborted run does not spoil
    // later ones.
    ISSetCallback({});
    EXPECT_TRUE(ISRGBToGrayScale8Bit(p.data(), 64, 64, grey.data()));
}
