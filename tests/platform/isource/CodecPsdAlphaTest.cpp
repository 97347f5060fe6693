// Photoshop files whose merged picture is PackBits-compressed and carries channels beyond the
// colour ones (alpha, spot colours): the table of row lengths before the data covers every
// channel, so the colour rows start only after all of it.

#include <gtest/gtest.h>

#include "platform/isource/CodecTestSupport.h"
#include "platform/isource/codecs/Psd.h"

using namespace isource::codecs;
using namespace codectest;

namespace {

// A PackBits row: a run packet for a row of one value, literal packets otherwise.
std::vector<uint8_t> PackBits(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out;
    if (std::all_of(row.begin(), row.end(), [&](uint8_t v) { return v == row.front(); }) && row.size() > 1 &&
        row.size() <= 128) {
        out.push_back(uint8_t(257 - row.size()));
        out.push_back(row.front());
        return out;
    }
    for (size_t i = 0; i < row.size(); i += 128) {
        const size_t n = std::min<size_t>(128, row.size() - i);
        out.push_back(uint8_t(n - 1));
        out.insert(out.end(), row.begin() + i, row.begin() + i + n);
    }
    return out;
}

// A file of the picture's colour channels (3 RGB, 1 grey) plus `extra` channels, compressed.
// The extra channels hold a ramp that differs from every colour row.
std::vector<uint8_t> Compressed(const DecodedImage& picture, bool grey, int extra) {
    const int w = picture.width, h = picture.height, colour = grey ? 1 : 3;
    Bytes b;
    b.big = true;
    b.text("8BPS").u16(1).fill(6).u16(colour + extra).u32(h).u32(w).u16(8).u16(grey ? 1 : 3);
    b.u32(0).u32(0).u32(0);  // colour mode data, resources, layers
    b.u16(1);
    std::vector<std::vector<uint8_t>> rows;
    for (int c = 0; c < colour + extra; ++c)
        for (int y = 0; y < h; ++y) {
            std::vector<uint8_t> row;
            for (int x = 0; x < w; ++x) {
                if (c >= colour)
                    row.push_back(c == colour ? 255 : uint8_t(x * 5 + c));  // alpha opaque, then a ramp
                else if (grey)
                    row.push_back(picture.pixels[size_t((y * w + x) * 3)]);
                else
                    row.push_back(picture.pixels[size_t((y * w + x) * 3 + c)]);
            }
            rows.push_back(PackBits(row));
        }
    for (const auto& r : rows) b.u16(uint32_t(r.size()));
    for (const auto& r : rows) b.raw(r);
    return b.b;
}

}  // namespace

TEST(CodecPsdAlpha, CompressedColourIsReadPastTheRowLengthsOfEveryChannel) {
    const DecodedImage picture = Rgb(37, 9);
    struct Case {
        const char* what;
        bool grey;
        int extra;
    };
    const Case cases[] = {
        {"RGB with alpha", false, 1},
        {"RGB with alpha and a spot channel", false, 2},
        {"grey with alpha", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedImage out;
        ASSERT_EQ(ReadPsd(Compressed(picture, c.grey, c.extra), 24, out), 0);
        ASSERT_EQ(out.width, picture.width);
        ASSERT_EQ(out.height, picture.height);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t want = c.grey ? (At(picture, x, y) >> 16) * 0x010101u : At(picture, x, y);
                ASSERT_EQ(At(out, x, y), want) << x << "," << y;
            }
    }
}

TEST(CodecPsdAlpha, ATableOfRowLengthsCutShortIsRefused) {
    const std::vector<uint8_t> good = Compressed(Rgb(6, 4), false, 1);
    // Header 26, three empty sections 12, compression 2: the table of 16 rows follows.
    const size_t tableStart = 26 + 12 + 2;
    for (size_t cut : {tableStart + 2, tableStart + 2 * 12, tableStart + 2 * 16 + 1}) {
        DecodedImage out;
        EXPECT_NE(ReadPsd({good.data(), cut}, 24, out), 0) << cut;
    }
}
