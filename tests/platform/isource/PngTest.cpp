// PNG reading, writing, measuring, texts and failures.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "IoTestSupport.h"

using namespace isource;
using namespace istest;

namespace {

// Checks the PNG entries against files built in memory: WriteRgbPng goes through ISWritePNG,
// LibpngFile makes forms with libpng itself, and PutChunk forges single chunks. The bytes are then
// opened as a MemSource, decoded with ISReadPNG or measured with ISGetPNGDims, and the pixels,
// palette, texts or last error are compared. A source keeps its read position, so a second pass
// over the same one starts with ISSeek to 0. The progress callback and the text lists live outside
// the single call, so the tests that use them clear them again.
std::vector<uint8_t> WriteRgbPng(const std::vector<uint8_t>& px, int w, int h, ResolutionRecord res = {},
                                 int interlace = 0) {
    return WriteToMemory([&](Dest* d) {
        return ISWritePNG(d, px.data(), w, h, w * 3, 8, 0, nullptr, 2, 0.0, interlace, res);
    });
}

// A PNG made with libpng directly (16-bit, grey with alpha, ...), as another program would.
// `chunks` adds what goes before the pixels (a palette, transparency).
std::vector<uint8_t> LibpngFile(int w, int h, int depth, int colorType, const std::vector<uint8_t>& rows,
                                const std::function<void(png_structp, png_infop)>& chunks = {}) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The lambda must convert to a plain C function pointer and so cannot capture; the vector
    // travels as libpng's I/O pointer and is fetched back on each write.
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep d, size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, w, h, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set after the header fields and before png_write_info,
    // which is what writes them out ahead of the pixels.
    if (chunks) chunks(png, info);
    png_write_info(png, info);
    // The rows are packed without padding, so the stride follows from the size: 48 bytes over 2
    // rows give 24, which is 4 pixels of 6 bytes in the 16-bit case. A height of 0 would divide by
    // zero.
    size_t stride = rows.size() / size_t(h);
    for (int y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(rows.data() + stride * y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Appends one complete chunk: length, four-letter type, data, checksum. With empty data it still
// adds 12 bytes.
void PutChunk(std::vector<uint8_t>& f, const char* type, const std::vector<uint8_t>& data) {
    auto be32 = [&](uint32_t v) {
        // PNG stores its integers with the high byte first.
        for (int s = 24; s >= 0; s -= 8) f.push_back(uint8_t(v >> s));
    };
    be32(uint32_t(data.size()));
    // The length counts the data alone, while the checksum covers type and data, so the start is
    // taken after the length has been written.
    size_t start = f.size();
    f.insert(f.end(), type, type + 4);
    f.insert(f.end(), data.begin(), data.end());
    be32(uint32_t(crc32(0, f.data() + start, uInt(f.size() - start))));
}

}  // namespace

// 37 and 23 are not multiples of 8, so the interlace passes end in partial blocks. A row is 111
// bytes, not a multiple of 4, so padded rows would show up in the size.
TEST(PngTest, RgbRoundTripIsExactInterlacedOrNot) {
    for (int interlace : {0, 1}) {
        auto px = Pattern(37, 23);
        auto file = WriteRgbPng(px, 37, 23, {}, interlace);
        ASSERT_FALSE(file.empty());
        MemSource s(file);
        int32_t w = 0, h = 0;
        Block b = ISReadPNG(s, w, h, 24, nullptr);
        ASSERT_TRUE(b) << ISGetLastError();
        EXPECT_EQ(w, 37);
        EXPECT_EQ(h, 23);
        ASSERT_EQ(b.size(), px.size());
        EXPECT_EQ(std::memcmp(b.data(), px.data(), px.size()), 0);
    }
}

TEST(PngTest, PaletteFileKeepsIndicesAndPaletteAt8Bits) {
    const int w = 20, h = 10;
    std::vector<uint8_t> idx(w * h);
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = uint8_t(i % 7);
    uint32_t pal[256] = {};
    // Every entry gets a different value in the 0xRRGGBB form. The mask matters for high entries:
    // 255 gives 0x010100FD, which is cut to 0x0100FD.
    for (int i = 0; i < 256; ++i) pal[i] = uint32_t(i * 0x010203) & 0xFFFFFF;
    auto file = WriteToMemory(
        [&](Dest* d) { return ISWritePNG(d, idx.data(), w, h, w, 8, 256, pal, 3, 0.0, 0, {}); });
    ASSERT_FALSE(file.empty());
    MemSource s(file);
    int32_t pw, ph, bits, ct, il;
    ResolutionRecord res;
    ASSERT_TRUE(ISGetPNGDims(s, pw, ph, bits, ct, il, res));
    EXPECT_EQ(ct, 3);
    // The probe has moved the source past the header, and the reader needs the signature again.
    ASSERT_TRUE(ISSeek(s, 0, 0));
    uint32_t got[256];
    // 0xEEEEEEEE has bits above the 24 of a colour, so an entry the reader left unwritten cannot
    // pass for a right one.
    std::memset(got, 0xEE, sizeof got);
    Block b = ISReadPNG(s, pw, ph, 8, got);
    ASSERT_TRUE(b);
    ASSERT_EQ(b.size(), idx.size());
    EXPECT_EQ(std::memcmp(b.data(), idx.data(), idx.size()), 0);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(got[i], pal[i]) << i;

    ASSERT_TRUE(ISSeek(s, 0, 0));
    // The same file read at 24 bits has its indices replaced by their colours, and no palette
    // array is needed.
    Block rgb = ISReadPNG(s, pw, ph, 24, nullptr);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb.data()[3 * 5 + 0], 5);  // index 5 = 0x050A0F
    EXPECT_EQ(rgb.data()[3 * 5 + 1], 10);
    EXPECT_EQ(rgb.data()[3 * 5 + 2], 15);
}

TEST(PngTest, SixteenBitAndGreyAlphaReadAs24Bit) {
    // 16-bit RGB: each sample v * 257 scales back to v.
    std::vector<uint8_t> rows16(4 * 2 * 6);
    // Writing v into both bytes makes the 16-bit value v * 257. The largest v is 23 * 9 = 207, so
    // nothing wraps.
    for (size_t i = 0; i < rows16.size() / 2; ++i) rows16[2 * i] = rows16[2 * i + 1] = uint8_t(i * 9);
    auto file16 = LibpngFile(4, 2, 16, PNG_COLOR_TYPE_RGB, rows16);
    MemSource s16(file16);
    int32_t w, h;
    Block b = ISReadPNG(s16, w, h, 24, nullptr);
    ASSERT_TRUE(b) << ISGetLastError();
    for (size_t i = 0; i < 24; ++i) ASSERT_EQ(b.data()[i], uint8_t(i * 9));

    // Grey with alpha: opaque grey stays, transparent becomes white, half lies between.
    std::vector<uint8_t> ga = {100, 255, 100, 0, 0, 128};
    auto fileGa = LibpngFile(3, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, ga);
    MemSource sga(fileGa);
    Block g = ISReadPNG(sga, w, h, 24, nullptr);
    ASSERT_TRUE(g);
    EXPECT_EQ(g.data()[0], 100);
    EXPECT_EQ(g.data()[2], 100);
    EXPECT_EQ(g.data()[3], 255);
    // Black at alpha 128 over white is 255 * 127 / 255 = 127; the tolerance of 1 leaves the
    // rounding open.
    EXPECT_NEAR(g.data()[6], 127, 1);
}

TEST(PngTest, PhysicalSizeComesBackFromTheProbe) {
    struct Case {
        ResolutionRecord written, read;
    } cases[] = {{{2835, 2835, 1}, {2835, 2835, 1}}, {{3, 2, 0}, {3, 2, 0}}, {{0, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        auto file = WriteRgbPng(Pattern(4, 4), 4, 4, c.written);
        MemSource s(file);
        int32_t w, h, bits, ct, il;
        // Starting from -1 shows that the probe fills the record even when the file was written
        // with zeros.
        ResolutionRecord res{-1, -1, -1};
        ASSERT_TRUE(ISGetPNGDims(s, w, h, bits, ct, il, res));
        // The probe counts bits for the whole pixel, 3 samples of 8, whereas the writer was given
        // 8 per sample.
        EXPECT_EQ(bits, 24);
        EXPECT_EQ(ct, 2);
        EXPECT_EQ(res.x, c.read.x);
        EXPECT_EQ(res.y, c.read.y);
        EXPECT_EQ(res.unit, c.read.unit);
    }
}

TEST(PngTest, TextsRoundTripAndForbiddenKeywordsAreCleanedOrSkipped) {
    std::string longText(5000, 'z');
    struct Out {
        const char* key;
        std::string text;
        int compress;
    } outs[] = {
        {"Title", "Holiday", 0},
        {"Notes", longText, -1},
        {"Caption", "Caf\xC3\xA9 \xE2\x82\xAC", 0},  // a euro sign needs an international text
        {"  two  spaced\x01key ", "cleaned", 0},
        {"\x01\x02", "skipped: no keyword left", 0},
        {"", "skipped: empty keyword", 0},
    };
    ISClearPNGOutputText();
    // Adding succeeds for unusable keywords as well; they are dropped without failing the write,
    // so four of these six come back.
    for (const Out& o : outs) ASSERT_TRUE(ISAddPNGOutputText(o.text.c_str(), o.key, o.compress));
    auto file = WriteRgbPng(Pattern(4, 4), 4, 4);
    // Emptied before the assertion below can leave the test, so that these texts do not get into
    // files of later tests.
    ISClearPNGOutputText();
    ASSERT_FALSE(file.empty());

    ISClearPNGInputText();
    MemSource s(file);
    int32_t w, h;
    ASSERT_TRUE(ISReadPNG(s, w, h, 24, nullptr));
    ASSERT_EQ(ISGetPNGInputTextCount(), 4);
    struct In {
        std::string key, text;
        int compressed;
    } expect[] = {{"Title", "Holiday", 0},
                  {"Notes", longText, 1},
                  {"Caption", "Caf\xC3\xA9 \xE2\x82\xAC", 0},
                  {"two spacedkey", "cleaned", 0}};
    for (int i = 0; i < 4; ++i) {
        Block k, t;
        int32_t comp = -1;
        ASSERT_TRUE(ISGetPNGInputText(i, k, t, comp));
        // The string is built without a length, so the key and text blocks have to end in a zero
        // byte.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(k.data())), expect[i].key);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.data())), expect[i].text);
        EXPECT_EQ(comp, expect[i].compressed);
    }
    Block k, t;
    int32_t comp;
    // Four texts have the indices 0 to 3, so 4 is the first one out of range.
    EXPECT_FALSE(ISGetPNGInputText(4, k, t, comp));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    ISClearPNGInputText();
}

TEST(PngTest, CorruptTruncatedAndHugeFilesFailWithThePngError) {
    auto good = WriteRgbPng(Pattern(32, 32), 32, 32);
    // Two thirds keep the signature and header but lose the closing chunk.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() * 2 / 3);
    std::vector<uint8_t> badCrc = good;
    // The header's 13 data bytes sit at 16 to 28 and its checksum at 29 to 32, so this damages the
    // checksum and leaves the dimensions intact.
    badCrc[30] ^= 0x55;  // inside the IHDR chunk
    std::vector<uint8_t> huge(good.begin(), good.begin() + 8);
    std::vector<uint8_t> ihdr = {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 2, 0, 0, 0};  // 100000 x 100000
    // PutChunk computes true checksums, so this file cannot be refused for a bad one as badCrc is.
    // Its pixels would take 30 GB at 24 bits.
    PutChunk(huge, "IHDR", ihdr);
    PutChunk(huge, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    PutChunk(huge, "IEND", {});
    std::vector<uint8_t> notPng = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0};
    for (const auto* file : {&truncated, &badCrc, &huge, &notPng}) {
        SCOPED_TRACE(file->size());
        MemSource s(*file);
        // The odd start value shows that a failed read leaves the caller's width alone.
        int32_t w = -7, h = -7;
        EXPECT_FALSE(ISReadPNG(s, w, h, 24, nullptr));
        EXPECT_EQ(ISGetLastError(), kErrBadPNG);
        EXPECT_EQ(w, -7);
    }
    // The probe itself only reads the header: the huge one measures, as the engine expects.
    MemSource s(huge);
    int32_t w, h, bits, ct, il;
    ResolutionRecord res;
    ASSERT_TRUE(ISGetPNGDims(s, w, h, bits, ct, il, res));
    EXPECT_EQ(w, 100000);
}

TEST(PngTest, RefusedArgumentsAndProgressAbort) {
    auto px = Pattern(64, 64);
    // A depth of 16 is refused by the writer, and WriteToMemory hands back an empty vector for a
    // failed write.
    EXPECT_TRUE(WriteToMemory([&](Dest* d) {
                    return ISWritePNG(d, px.data(), 64, 64, 64 * 3, 16, 0, nullptr, 2, 0.0, 0, {});
                }).empty());
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    // Has to be written before the callback is set, since the callback stops writing as well as
    // reading.
    auto good = WriteRgbPng(px, 64, 64);
    ISSetCallback([](int64_t, int64_t) { return false; });
    MemSource s(good);
    int32_t w, h;
    EXPECT_FALSE(ISReadPNG(s, w, h, 24, nullptr));
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    EXPECT_TRUE(WriteRgbPng(px, 64, 64).empty());
    EXPECT_EQ(ISGetLastError(), kErrAborted);
    // The callback stays in force between calls and would abort the tests that follow.
    ISSetCallback(nullptr);
}

namespace {

// 16-bit samples as 8 bits, worked out on their own: v * 255 / 65535 to the nearest level.
uint8_t Rounded(uint32_t v) { return uint8_t(std::lround(v * 255.0 / 65535.0)); }

}  // namespace

TEST(PngTest, SeeThroughPaletteEntriesAndGreyLevelsAreLaidOverWhiteAtEitherDepth) {
    // A palette file as other programs write it: entry 0 black and fully transparent, entry 1 red
    // at half opacity, entry 2 opaque blue, entry 3 beyond the transparency list (opaque green).
    const auto out =
        LibpngFile(4, 1, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 2, 3}, [](png_structp png, png_infop info) {
            png_color plte[4] = {{0, 0, 0}, {200, 0, 0}, {0, 0, 255}, {0, 160, 0}};
            png_set_PLTE(png, info, plte, 4);
            // Three alpha values for four entries: PNG takes entries beyond the list as opaque.
            png_byte alpha[3] = {0, 128, 255};
            png_set_tRNS(png, info, alpha, 3, nullptr);
        });

    // Alpha 128 over white, where adding 127 before dividing by 255 rounds to the nearest level.
    // Red 200 becomes 58112 / 255 = 227, and the zero green and blue become 32512 / 255 = 127.
    const uint8_t half = uint8_t((200 * 128 + 255 * 127 + 127) / 255),
                  white = uint8_t((255 * 127 + 127) / 255);
    const uint8_t expected[4][3] = {{255, 255, 255}, {half, white, white}, {0, 0, 255}, {0, 160, 0}};
    MemSource s(out);
    int32_t w = 0, h = 0;
    uint32_t palette[256];
    Block indices = ISReadPNG(s, w, h, 8, palette);
    ASSERT_TRUE(indices) << ISGetLastError();
    ASSERT_TRUE(ISSeek(s, 0, 0));
    Block rgb = ISReadPNG(s, w, h, 24, nullptr);
    ASSERT_TRUE(rgb) << ISGetLastError();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(indices.data()[i], i);
        // At 8 bits the indices stay as stored and the blending shows in the palette; at 24 bits
        // it shows in the pixels. Both must give the same colours.
        EXPECT_EQ(palette[i],
                  uint32_t(expected[i][0]) << 16 | uint32_t(expected[i][1]) << 8 | expected[i][2]);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(rgb.data()[3 * i + c], expected[i][c]);
    }

    // Grey with one see-through level: that level is white in the palette, the others keep theirs.
    const auto grey =
        LibpngFile(3, 1, 8, PNG_COLOR_TYPE_GRAY, {10, 20, 30}, [](png_structp png, png_infop info) {
            png_color_16 clear{};
            clear.gray = 20;
            // For grey files transparency is one marked level instead of an alpha list, hence the
            // null list and the count of 0.
            png_set_tRNS(png, info, nullptr, 0, &clear);
        });
    MemSource sg(grey);
    Block gi = ISReadPNG(sg, w, h, 8, palette);
    ASSERT_TRUE(gi);
    // Looking up through the index that was read leaves open how grey levels are numbered; only
    // the resulting colour counts.
    EXPECT_EQ(palette[gi.data()[0]], 0x0A0A0Au);
    EXPECT_EQ(palette[gi.data()[1]], 0xFFFFFFu);
    EXPECT_EQ(palette[gi.data()[2]], 0x1E1E1Eu);
}

TEST(PngTest, SixteenBitSamplesAreRoundedToTheNearestLevel) {
    // Every 16-bit value once, as grey.
    const int w = 256, h = 256;
    std::vector<uint8_t> rows(size_t(w) * h * 2);
    // Samples go in high byte first, as PNG stores them. The value equals the pixel's position, so
    // the check below can use v for both.
    for (uint32_t v = 0; v < 65536; ++v) rows[2 * v] = uint8_t(v >> 8), rows[2 * v + 1] = uint8_t(v);
    auto file = LibpngFile(w, h, 16, PNG_COLOR_TYPE_GRAY, rows);
    MemSource s(file);
    int32_t pw = 0, ph = 0;
    Block b = ISReadPNG(s, pw, ph, 24, nullptr);
    ASSERT_TRUE(b) << ISGetLastError();
    // Merely keeping the high byte would fail here: 129 * 255 / 65535 is about 0.502 and rounds to
    // 1, while its high byte is 0. The factor 3 steps over the grey repeated in each channel.
    for (uint32_t v = 0; v < 65536; ++v) ASSERT_EQ(b.data()[3 * v], Rounded(v)) << v;
}

TEST(PngTest, AChunkLongerThanTheFileIsRefusedAtOnce) {
    // A sound file whose text chunk claims 600 megabytes it does not hold: refused by the probe and
    // the reader alike, without setting that much memory aside first.
    auto file = LibpngFile(4, 2, 8, PNG_COLOR_TYPE_RGB, std::vector<uint8_t>(4 * 2 * 3, 90));
    std::vector<uint8_t> head(file.begin(), file.begin() + 33);  // signature and header chunk
    PutChunk(head, "tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'});
    // Overwrites the chunk's length, which starts right after the 33 bytes, with 0x2400000C =
    // 603979788. The checksum does not cover the length and stays right, so only the length is
    // wrong.
    head[33] = 0x24, head[34] = 0x00, head[35] = 0x00, head[36] = 0x0C;
    head.insert(head.end(), file.begin() + 33, file.end());
    MemSource s(head);
    int32_t w = 0, h = 0, bits = 0, ct = 0, il = 0;
    ResolutionRecord res;
    EXPECT_FALSE(ISGetPNGDims(s, w, h, bits, ct, il, res));
    EXPECT_EQ(ISGetLastError(), kErrBadPNG);
    // Rewound so that the reader meets the false length itself and does not fail for starting in
    // the middle of the file.
    ASSERT_TRUE(ISSeek(s, 0, 0));
    EXPECT_FALSE(ISReadPNG(s, w, h, 24, nullptr));
    EXPECT_EQ(ISGetLastError(), kErrBadPNG);
    // The same chunk at its true length reads.
    std::vector<uint8_t> sound(file.begin(), file.begin() + 33);
    // The control case: same chunk, same place, so the refusals above come from the length and not
    // from the text or its position.
    PutChunk(sound, "tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'});
    sound.insert(sound.end(), file.begin() + 33, file.end());
    MemSource t(sound);
    EXPECT_TRUE(ISReadPNG(t, w, h, 24, nullptr)) << ISGetLastError();
}
