// Reading and writing picture files through the image object: round trips of every type, depth
// rules, resolution, texts, TIFF pages, the type probe, the failure tables, and files that are
// replaced only by complete new ones.

#include <tiffio.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "ImagingFixture.h"
#include "platform/isource/ISource.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX_Import.h"

namespace {

using FileIoTest = ImagingTest;

// Error numbers thrown by the image object are a fixed base plus the library's code. A number
// equal to the bare base would mean code 0, which is why several tests check that the number
// differs from kISErrorBase.
int32_t LibErr(int32_t code) { return ImgXGlobals::kISErrorBase + code; }

// Bitwise CRC-32 in the reflected form that PNG chunks use: start with all ones, shift right,
// invert at the end. No table is needed for the few bytes checksummed here. Empty input gives 0.
uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // 0u - (c & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
        // mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Overwrites four bytes in place, highest byte first as PNG stores numbers: 2835 becomes 00 00 0B
// 13. The bytes at `at` to `at + 3` must already exist.
void PutBE32(QByteArray& b, int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

// Sets the pHYs chunk of a PNG file to (x, y, unit) and mends its CRC.
QByteArray WithPhys(QByteArray png, uint32_t x, uint32_t y, uint8_t unit) {
    // The offsets below count from the chunk's type: 4 bytes of type, x at +4, y at +8, unit at
    // +12 and the checksum at +13. A file without the chunk yields an empty array.
    const int at = png.indexOf("pHYs");
    if (at < 0) return {};
    PutBE32(png, at + 4, x);
    PutBE32(png, at + 8, y);
    png[at + 12] = char(unit);
    // The checksum covers the 4 type bytes and the 9 data bytes, 13 in all, but not the length
    // field before them. It has to be computed after the three values are written, or a reader
    // would reject the chunk.
    PutBE32(png, at + 13, Crc32(reinterpret_cast<const uint8_t*>(png.constData()) + at, 13));
    return png;
}

// Sets the JFIF density of a JPEG file.
QByteArray WithDensity(QByteArray jpg, uint8_t unit, uint16_t x, uint16_t y) {
    // The length is given so that the zero after JFIF is part of the search. After these 5 bytes
    // come 2 of version, which puts the unit at +7, the x density at +8 and y at +10, both high
    // byte first. JPEG headers carry no checksum, so nothing else needs changing.
    const int at = jpg.indexOf(QByteArray("JFIF\0", 5));
    if (at < 0) return {};
    jpg[at + 7] = char(unit);
    jpg[at + 8] = char(x >> 8), jpg[at + 9] = char(x);
    jpg[at + 10] = char(y >> 8), jpg[at + 11] = char(y);
    return jpg;
}

// A TIFF of `pages` pages of 6 x 4 pixels, page n filled with grey 40 * (n + 1).
void WriteTiff(const QString& path, int pages, uint16_t unit, float resolution) {
    TIFF* t = TIFFOpen(path.toUtf8().constData(), "w");
    // A failed ASSERT leaves only the function it stands in, and may stand only in one that
    // returns void.
    ASSERT_NE(t, nullptr);
    for (int p = 0; p < pages; ++p) {
        // The tags are set again for each page because TIFFWriteDirectory closes the current
        // directory and starts an empty one.
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 6);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 4);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // Four rows per strip put the whole page into a single strip.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, unit);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, resolution);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, resolution);
        // Page tags go only into files of several pages. The page number tag takes two values, the
        // zero-based page and the total, so the second of three pages gets (1, 3).
        if (pages > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, p, pages);
        }
        // 18 bytes are 6 pixels of 3 samples. Equal samples make grey: 40, 80 and 120 for the
        // first three pages. From the seventh page on the value would wrap around in its byte.
        std::vector<uint8_t> row(18, uint8_t(40 * (p + 1)));
        for (uint32_t y = 0; y < 4; ++y) TIFFWriteScanline(t, row.data(), y, 0);
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

// A 16-bit (5-5-5) Windows bitmap of 4 x 2 pixels.
QByteArray Bmp16() {
    QByteArray b;
    // Both helpers append the low byte first, and le32 is built from two le16 calls, low half
    // first.
    auto le16 = [&](uint16_t v) { b.append(char(v)), b.append(char(v >> 8)); };
    auto le32 = [&](uint32_t v) { le16(uint16_t(v)), le16(uint16_t(v >> 16)); };
    // Bitmap rows are padded to a multiple of 4 bytes. Four pixels of 2 bytes make 8, so no
    // padding has to be written, and the pixel data is 16 bytes.
    const uint32_t rowBytes = 8, image = rowBytes * 2;
    b.append("BM");
    // File header: a total size of 14 + 40 + 16 = 70 bytes, a reserved zero, and the pixel data
    // starting at 54.
    le32(14 + 40 + image), le32(0), le32(14 + 40);
    // Info header: its own size, 4 x 2 pixels, one plane, 16 bits. Compression 0 at 16 bits means
    // 5-5-5 with no colour masks to follow. 2835 pixels per metre are 72 DPI.
    le32(40), le32(4), le32(2), le16(1), le16(16), le32(0), le32(image), le32(2835), le32(2835), le32(0),
        le32(0);
    // Even columns are blue and odd ones red. Both rows are alike, so a check by column does not
    // depend on the bottom-up order of bitmap rows.
    for (int i = 0; i < 8; ++i) le16(i % 2 ? 0x7C00 : 0x001F);  // red and blue
    return b;
}

// The smallest GIF: 1 x 1, one colour.
QByteArray Gif() {
    static const unsigned char bytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01,
                                          0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                          0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                          0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // The table holds zero bytes, so the length must be passed; without it the array would end at
    // the first zero.
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Largest difference between two samples at the same position, for comparing pictures after lossy
// compression. Only the length both arrays share is compared, and an empty array gives 0, so
// callers check the size separately.
int MaxDifference(const ImgXByteArray& a, const ImgXByteArray& b) {
    int worst = 0;
    for (size_t i = 0; i < a.Data.size() && i < b.Data.size(); ++i)
        worst = std::max(worst, std::abs(int(a.Data[i]) - int(b.Data[i])));
    return worst;
}

// Writes one picture in each type, reads it back, and checks type, size, depth and pixels.
TEST_F(FileIoTest, EveryTypeRoundTrips) {
    struct Case {
        const char* name;
        int32_t type;
        int maxDifference;  // 0: exact
        int32_t readType;
    } cases[] = {
        {"a.png", ixtPNG, 0, ixtPNG}, {"a.tif", ixtTIF, 0, ixtTIF}, {"a.pcx", ixtPCX, 0, ixtPCX},
        {"a.tga", ixtTGA, 0, ixtTGA}, {"a.bmp", ixtBMP, 0, ixtBMP}, {"a.psd", ixtPSD, 0, ixtPSD},
        {"a.jpg", ixtJPG, 6, ixtJPG},
    };
    // Smooth enough for a JPEG to keep close, varied enough to catch swapped channels or rows.
    ImgX source;
    // No sample wraps around: red ends at 216, green at 220, and blue falls from 200 to 106. The
    // odd width makes rows of 111 bytes, which are no multiple of 4, so a mistake in row padding
    // would shift the picture.
    Make(source, 37, 23, [](int x, int y) {
        return Rgb{uint8_t(x * 6), uint8_t(y * 10), uint8_t(200 - x * 2 - y)};
    });
    // Taken once, before the first export: an export that altered the source would show up as a
    // mismatch in a later type.
    const ImgXByteArray expected = Pixels(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The catch stands inside the loop, so an error in one type is reported under its name and
        // the remaining types still run.
        try {
            source.Export().ToFile(Path(c.name), c.type);
            EXPECT_FALSE(source.IsChanged());
            EXPECT_EQ(source.Attrib(ixaLastFileType).toInt(), c.type);
            ImgX back;
            back.Import().FromFile(Path(c.name));
            EXPECT_EQ(back.Attrib(ixaLastFileType).toInt(), c.readType);
            EXPECT_EQ(back.Width(), 37);
            EXPECT_EQ(back.Height(), 23);
            EXPECT_EQ(back.Attrib(ixaBitsPerPixel).toInt(), 24);
            const ImgXByteArray got = Pixels(back);
            // Lossless types must match byte for byte. The JPEG may be off by up to 6 in a sample.
            if (c.maxDifference == 0)
                EXPECT_EQ(got.Data, expected.Data);
            else
                EXPECT_LE(MaxDifference(got, expected), c.maxDifference);
        } catch (const ProgramError& e) {
            ADD_FAILURE() << e.Number << " " << e.Description.toStdString() << " " << e.Source.toStdString();
        }
    }
}

TEST_F(FileIoTest, TwoColourAndMetafileTypes) {
    ImgX img;
    // Near-white and near-black on purpose: reading back exactly 255 and 0 proves that the export
    // reduced the picture to two colours.
    Make(img, 8, 4, [](int x, int) { return x < 4 ? Rgb{250, 250, 250} : Rgb{5, 5, 5}; });
    try {
        img.Export().ToFile(Path("a.wbmp"), ixtWBMP);
        EXPECT_EQ(img.Attrib(ixaBitsPerPixel).toInt(), 8);  // the image is now black and white
        // Palette entry 1 is white.
        EXPECT_EQ(img.f_Buffer().Palette()[1], 0xFFFFFFu);
        ImgX back;
        back.Import().FromFile(Path("a.wbmp"));
        EXPECT_EQ(back.Attrib(ixaLastFileType).toInt(), ixtWBMP);
        EXPECT_EQ(back.Attrib(ixaBitsPerPixel).toInt(), 8);
        EXPECT_EQ(PixelAt(back, 0, 0), (Rgb{255, 255, 255}));
        EXPECT_EQ(PixelAt(back, 7, 3), (Rgb{0, 0, 0}));
    } catch (const ProgramError& e) {
        ADD_FAILURE() << "WBMP: " << e.Description.toStdString() << " " << e.Source.toStdString();
    }
    for (auto [name, type] : {std::pair{"a.wmf", ixtWMF}, std::pair{"a.emf", ixtEMF}}) {
        SCOPED_TRACE(name);
        try {
            ImgX m;
            MakeFew(m);
            m.Export().ToFile(Path(name), type, 8);  // metafiles are written from 24 bits
            EXPECT_EQ(m.Attrib(ixaBitsPerPixel).toInt(), 24);
            ImgX back;
            // The default size has to be set before the read. 32 x 18 is twice the 16 x 9 of the
            // MakeFew picture, so at that size pixel (1, 1) still lies within the source's red
            // corner pixel.
            back.LetAttrib(ixaWMFDefWidth, 32);
            back.LetAttrib(ixaWMFDefHeight, 18);
            back.Import().FromFile(Path(name));
            EXPECT_EQ(back.Attrib(ixaLastFileType).toInt(), ixtWMF);  // an EMF reads as type 7
            EXPECT_EQ(back.Attrib(ixaBitsPerPixel).toInt(), 24);
            EXPECT_EQ(PixelAt(back, 1, 1), (Rgb{255, 0, 0}));
        } catch (const ProgramError& e) {
            ADD_FAILURE() << e.Description.toStdString() << " " << e.Source.toStdString();
        }
    }
}

// An export at another depth converts the image itself, and the depth of a read depends on the
// type and on whether it comes from a file or from memory.
TEST_F(FileIoTest, DepthRules) {
    ImgX few;
    MakeFew(few);
    const ImgXByteArray expected = Pixels(few);
    // Palette files read at 8 bits from a file; TIFF at 24.
    for (auto [name, type, depth] :
         {std::tuple{"p.png", ixtPNG, 8}, std::tuple{"p.pcx", ixtPCX, 8}, std::tuple{"p.tga", ixtTGA, 8},
          std::tuple{"p.bmp", ixtBMP, 8}, std::tuple{"p.tif", ixtTIF, 24}}) {
        SCOPED_TRACE(name);
        try {
            few.Export().ToFile(Path(name), type, 8);
            EXPECT_EQ(few.Attrib(ixaBitsPerPixel).toInt(), 8);
            ImgX back;
            back.Import().FromFile(Path(name));
            EXPECT_EQ(back.Attrib(ixaBitsPerPixel).toInt(), depth);
            // The picture has few enough colours to fit a palette without loss, so the pixels stay
            // equal whichever depth the file reads at.
            EXPECT_EQ(Pixels(back).Data, expected.Data);
        } catch (const ProgramError& e) {
            ADD_FAILURE() << e.Description.toStdString() << " " << e.Source.toStdString();
        }
    }
    // The same palette PNG from memory reads at 24 bits.
    const QByteArray png = ReadAll(Path("p.png"));
    ImgX mem;
    mem.Import().FromMemoryFile(std::vector<uint8_t>(png.begin(), png.end()), ixtPNG);
    EXPECT_EQ(mem.Attrib(ixaBitsPerPixel).toInt(), 24);
    EXPECT_EQ(Pixels(mem).Data, expected.Data);
    // A read from memory has no file behind it, so the last file name is empty.
    EXPECT_TRUE(mem.Attrib(ixaLastFileName).toString().isEmpty());

    // An 8-bit image as a JPEG: 0 gives colour and leaves it 24-bit, 8 a grey JPEG.
    ImgX img;
    MakeFew(img);
    img.f_Buffer().ChangeColorDepth(8, false);
    img.Export().ToFile(Path("c.jpg"), ixtJPG, 0);
    EXPECT_EQ(img.Attrib(ixaBitsPerPixel).toInt(), 24);
    // The export before left the image at 24 bits, so this one has to convert it back to 8.
    img.Export().ToFile(Path("g.jpg"), ixtJPG, 8);
    EXPECT_EQ(img.Attrib(ixaBitsPerPixel).toInt(), 8);
    ImgX grey;
    grey.Import().FromFile(Path("g.jpg"));
    const Rgb p = PixelAt(grey, 0, 0);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    // The luma weight of red is 0.299, and 0.299 * 255 is about 76. The margin of 3 allows for
    // JPEG loss.
    EXPECT_NEAR(p.r, 76, 3);  // the grey of pure red

    // A 16-bit bitmap reads at 8 bits with a palette.
    WriteAll(Path("16.bmp"), Bmp16());
    ImgX b16;
    try {
        b16.Import().FromFile(Path("16.bmp"));
        EXPECT_EQ(b16.Attrib(ixaBitsPerPixel).toInt(), 8);
        // Pixel 1 of the row is the 0x7C00 one. Its 5-bit red of 31 must be stretched to the full
        // 255.
        EXPECT_EQ(PixelAt(b16, 1, 0), (Rgb{255, 0, 0}));
    } catch (const ProgramError& e) {
        ADD_FAILURE() << "16-bit BMP: " << e.Description.toStdString();
    }
}

// Checks how each format's density units turn into dots per inch. The x and y values often differ,
// so that swapped axes are noticed.
TEST_F(FileIoTest, Resolution) {
    ImgX img;
    MakeFew(img);
    // JPEG: density unit 2 (per cm) and 28 -> 71; no unit -> the screen's 96.
    img.Export().ToFile(Path("d.jpg"), ixtJPG);
    // One exported JPEG serves as the template for all cases; only its density bytes are patched.
    const QByteArray jpg = ReadAll(Path("d.jpg"));
    // Per centimetre values are multiplied by 2.54 and rounded: 28 gives 71.12 and so 71, 40 gives
    // 101.6 and so 102.
    struct Case {
        const char* name;
        QByteArray bytes;
        int dpiX, dpiY;
    } cases[] = {
        {"cm.jpg", WithDensity(jpg, 2, 28, 40), 71, 102},
        {"none.jpg", WithDensity(jpg, 0, 28, 28), 96, 96},
        {"inch.jpg", WithDensity(jpg, 1, 300, 150), 300, 150},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << "no JFIF header";
        WriteAll(Path(c.name), c.bytes);
        ImgX back;
        back.Import().FromFile(Path(c.name));
        EXPECT_EQ(back.Attrib(ixaDotsPerInchX).toInt(), c.dpiX) << c.name;
        EXPECT_EQ(back.Attrib(ixaDotsPerInchY).toInt(), c.dpiY) << c.name;
    }
    // PNG: 72 DPI is stored as 2835 per metre and comes back as 72; unit 0 gives the screen's.
    img.LetAttrib(ixaDotsPerInchX, 72);
    img.LetAttrib(ixaDotsPerInchY, 72);
    img.Export().ToFile(Path("d.png"), ixtPNG);
    const QByteArray png = ReadAll(Path("d.png"));
    const int phys = png.indexOf("pHYs");
    ASSERT_GT(phys, 0);
    // 72 / 0.0254 is 2834.6, rounded to 2835 or 0x0B13. The nine bytes are x, y and unit 1, the
    // metre.
    EXPECT_EQ(png.mid(phys + 4, 9), QByteArray::fromHex("00000b1300000b1301"));
    ImgX back;
    back.Import().FromFile(Path("d.png"));
    EXPECT_EQ(back.Attrib(ixaDotsPerInchX).toInt(), 72);
    WriteAll(Path("u0.png"), WithPhys(png, 2835, 2835, 0));
    back.Import().FromFile(Path("u0.png"));
    // The same object held 72 from the read before, so 96 shows that the resolution was set anew
    // and not left over.
    EXPECT_EQ(back.Attrib(ixaDotsPerInchX).toInt(), 96);
    // TIFF: unit 3 (cm) and 40 -> 102; unit 1 (none) -> the screen's; our own files per inch.
    WriteTiff(Path("cm.tif"), 1, RESUNIT_CENTIMETER, 40);
    back.Import().FromFile(Path("cm.tif"));
    EXPECT_EQ(back.Attrib(ixaDotsPerInchX).toInt(), 102);
    WriteTiff(Path("none.tif"), 1, RESUNIT_NONE, 40);
    back.Import().FromFile(Path("none.tif"));
    EXPECT_EQ(back.Attrib(ixaDotsPerInchY).toInt(), 96);
    // Only x changes; y keeps the 72 set for the PNG, and the two must come back apart.
    img.LetAttrib(ixaDotsPerInchX, 150);
    img.Export().ToFile(Path("own.tif"), ixtTIF);
    back.Import().FromFile(Path("own.tif"));
    EXPECT_EQ(back.Attrib(ixaDotsPerInchX).toInt(), 150);
    EXPECT_EQ(back.Attrib(ixaDotsPerInchY).toInt(), 72);
}

// JPEG comments have no keys, so a key travels as a prefix of the text, while PNG texts keep key
// and text apart.
TEST_F(FileIoTest, TextBlocksTravelAsCommentsAndTexts) {
    ImgX img;
    MakeFew(img);
    img.TextBlocks().Add(QStringLiteral("Title"), QStringLiteral("Summer"));
    img.TextBlocks().Add(QString(), QStringLiteral("no key"));
    // Long enough for the PNG export to choose a compressed text chunk, which is checked below.
    img.TextBlocks().Add(QStringLiteral("Author"), QString(1200, QLatin1Char('a')));

    img.Export().ToFile(Path("t.jpg"), ixtJPG);
    ImgX back;
    back.Import().FromFile(Path("t.jpg"));
    ASSERT_EQ(back.TextBlocks().Count(), 3);
    EXPECT_EQ(back.TextBlocks().Item(1)->Key(), QString());
    // Items count from 1. A block with a key is written as key, colon, space and text; one without
    // a key as its text alone.
    EXPECT_EQ(back.TextBlocks().Item(1)->Text(), QStringLiteral("Title: Summer"));
    EXPECT_EQ(back.TextBlocks().Item(2)->Text(), QStringLiteral("no key"));
    EXPECT_EQ(back.TextBlocks().Item(3)->Text(),
              QStringLiteral("Author: ") + QString(1200, QLatin1Char('a')));

    // With this attribute off, the key is left out of the comment and only the text is written.
    img.LetAttrib(ixaJPGCommentKeys, false);
    img.Export().ToFile(Path("t2.jpg"), ixtJPG);
    back.Import().FromFile(Path("t2.jpg"));
    // The same object is read into again. Still three blocks, not six, because a read replaces the
    // texts instead of adding to them.
    ASSERT_EQ(back.TextBlocks().Count(), 3);
    EXPECT_EQ(back.TextBlocks().Item(1)->Text(), QStringLiteral("Summer"));

    img.Export().ToFile(Path("t.png"), ixtPNG);
    EXPECT_TRUE(ReadAll(Path("t.png")).contains("zTXt"));  // the long text is compressed
    back.Import().FromFile(Path("t.png"));
    ASSERT_EQ(back.TextBlocks().Count(), 3);
    EXPECT_EQ(back.TextBlocks().Item(QStringLiteral("Title"))->Text(), QStringLiteral("Summer"));
    // The block without a key comes back from the PNG under its position, 2, as its key. The next
    // line shows that keys are found regardless of case.
    EXPECT_EQ(back.TextBlocks().Item(QStringLiteral("2"))->Text(), QStringLiteral("no key"));
    EXPECT_EQ(back.TextBlocks().Item(QStringLiteral("author"))->Text().size(), 1200);

    // A file without texts empties the blocks.
    img.TextBlocks().Clear();
    img.Export().ToFile(Path("n.png"), ixtPNG);
    back.Import().FromFile(Path("n.png"));
    EXPECT_EQ(back.TextBlocks().Count(), 0);
}

TEST_F(FileIoTest, TiffPages) {
    WriteTiff(Path("three.tif"), 3, RESUNIT_INCH, 72);
    ImgX_Support& s = ImgX().Support();
    int32_t w = 0, h = 0, bits = 0, pages = 0;
    EXPECT_EQ(s.GetImageInfo(Path("three.tif"), w, h, bits, pages), ixtTIF);
    EXPECT_EQ(pages, 3);
    ImgX img;
    // Pages count from 1, so page 2 has the grey 40 * 2 = 80.
    img.Import().FromFile(Path("three.tif"), 2);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{80, 80, 80}));
    // A page beyond the end gives the last one, here page 3 with grey 120. Page 0 is refused
    // instead, as the check below shows.
    img.Import().FromFile(Path("three.tif"), 7);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{120, 120, 120}));
    EXPECT_PROGRAM_ERROR(img.Import().FromFile(Path("three.tif"), 0), 5, "ImgX.Import.FromFile",
                         "Invalid Page Parameter");
}

TEST_F(FileIoTest, FromFileSetsTheLastFile) {
    ImgX img;
    MakeRich(img);
    img.Export().ToFile(Path("photo.jpg"), ixtJPG);
    ImgX back;
    // Blanks around the path are trimmed before the file is opened, and the trimmed path is what
    // the attributes report.
    back.Import().FromFile(QStringLiteral("  ") + Path("photo.jpg") + QStringLiteral(" "));
    EXPECT_EQ(back.Attrib(ixaLastFilePath).toString(), Path("photo.jpg"));
    EXPECT_EQ(back.Attrib(ixaLastFileName).toString(), QStringLiteral("photo.jpg"));
    EXPECT_EQ(back.Attrib(ixaLastFileType).toInt(), ixtJPG);
    EXPECT_FALSE(back.IsChanged());
}

// The probe goes by content rather than by name, with the .tga name as the special case. Types it
// does not know are reported as 0 with all values zeroed, not as an error.
TEST_F(FileIoTest, GetImageInfoTable) {
    ImgX img;
    MakeFew(img);
    img.Export().ToFile(Path("rgb.png"), ixtPNG);
    img.Export().ToFile(Path("pal.png"), ixtPNG, 8);
    QFile::copy(Path("rgb.png"), Path("png-named.jpg"));
    // The export before left the image at 8 bits, so 24 is asked for explicitly.
    img.Export().ToFile(Path("x.tga"), ixtTGA, 24);
    QFile::copy(Path("x.tga"), Path("upper.TGA"));
    QFile::copy(Path("rgb.png"), Path("png-named.tga"));  // a .tga name skips the guess
    img.Export().ToFile(Path("x.psd"), ixtPSD);
    // This turns the image black and white, so it comes after the other exports of it; the
    // metafile below is made from a fresh image.
    img.Export().ToFile(Path("x.wbmp"), ixtWBMP);
    WriteAll(Path("x.gif"), Gif());
    WriteAll(Path("noise.jpeg"), QByteArray(64, '\x01'));
    ImgX m;
    MakeFew(m);
    m.Export().ToFile(Path("x.emf"), ixtEMF);

    // The PSD reports 0 bits. The metafile row holds the starting values -7, -8 and -9, because
    // for that type only the page count is filled in.
    struct Case {
        const char* name;
        int32_t type, w, h, bits, pages;
    } cases[] = {
        {"rgb.png", ixtPNG, 16, 9, 24, 1},
        {"pal.png", ixtPNG, 16, 9, 8, 1},
        {"png-named.jpg", ixtPNG, 16, 9, 24, 1},
        {"x.tga", ixtTGA, 16, 9, 24, 1},
        {"upper.TGA", ixtTGA, 16, 9, 24, 1},
        {"png-named.tga", 0, 0, 0, 0, 0},
        {"x.psd", ixtPSD, 16, 9, 0, 1},
        {"x.wbmp", ixtWBMP, 16, 9, 1, 1},
        {"x.gif", 0, 0, 0, 0, 0},
        {"noise.jpeg", 0, 0, 0, 0, 0},
        {"x.emf", ixtWMF, -7, -8, -9, 1},
    };
    for (const auto& c : cases) {
        // Each value starts with a different negative number, so an output that was never written
        // can be told from one set to 0.
        int32_t w = -7, h = -8, bits = -9, pages = -1;
        try {
            EXPECT_EQ(img.Support().GetImageInfo(Path(c.name), w, h, bits, pages), c.type) << c.name;
        } catch (const ProgramError& e) {
            ADD_FAILURE() << c.name << ": " << e.Description.toStdString();
        }
        EXPECT_EQ(w, c.w) << c.name;
        EXPECT_EQ(h, c.h) << c.name;
        EXPECT_EQ(bits, c.bits) << c.name;
        EXPECT_EQ(pages, c.pages) << c.name;
    }
    int32_t w, h, bits, pages;
    try {
        img.Support().GetImageInfo(Path("missing.png"), w, h, bits, pages);
        ADD_FAILURE() << "no error for a missing file";
    } catch (const ProgramError& e) {
        // A missing file does throw, unlike an unknown format, and the error names the probe as
        // its source.
        EXPECT_EQ(e.Source, QStringLiteral("GetImageInfo()"));
        EXPECT_NE(e.Number, ImgXGlobals::kISErrorBase);
        EXPECT_EQ(e.Description, ImgXGlobals::ISErrorText(e.Number));
    }
}

TEST_F(FileIoTest, ReadFailures) {
    ImgX img;
    MakeFew(img);
    // Compared at the end, after all the failed reads, to show that none of them touched the
    // image.
    const ImgXByteArray before = Pixels(img);
    const QString src = QStringLiteral("ImgX.Import.FromFile");
    try {
        img.Import().FromFile(Path("missing.jpg"));
        ADD_FAILURE();
    } catch (const ProgramError& e) {
        // FromFile probes the file first, so a missing one fails there and carries the probe's
        // source.
        EXPECT_EQ(e.Source, QStringLiteral("GetImageInfo()"));
        EXPECT_NE(e.Number, ImgXGlobals::kISErrorBase);
    }
    WriteAll(Path("x.gif"), Gif());
    EXPECT_PROGRAM_ERROR(img.Import().FromFile(Path("x.gif")), ImgXErr::UnknownFormat, src,
                         "Unknown Image Format");
    const QString mem = QStringLiteral("ImgX.Import.FromMemoryFile");
    for (int t : {0, 7, 8, 10, 11})
        EXPECT_PROGRAM_ERROR(img.Import().FromMemoryFile({1, 2, 3}, t), 5, mem,
                             "Invalid Image Type Parameter");
    // A single byte is refused as a buffer before any decoding. The five bytes further down pass
    // that check and fail only in the PNG reader, with the library's own code.
    EXPECT_PROGRAM_ERROR(
        img.Import().FromMemoryFile({1}, ixtPNG), 5, mem,
        "Invalid Buffer.  Must be a zero-based one dimensional array containing an in-memory image "
        "file.");
    try {
        img.Import().FromMemoryFile({1, 2, 3, 4, 5}, ixtPNG);
        ADD_FAILURE();
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, LibErr(isource::kErrBadPNG)) << e.Description.toStdString();
        // The source names FromFile even though the read was from memory.
        EXPECT_EQ(e.Source, src);
    }
    EXPECT_EQ(Pixels(img).Data, before.Data);  // nothing of it changed the image
}

TEST_F(FileIoTest, CorruptAndTruncatedFilesFailWithTheFormatsError) {
    struct Case {
        const char* name;
        int32_t type;
        int32_t code;
    } cases[] = {
        {"c.jpg", ixtJPG, isource::kErrBadJPG},
        {"c.png", ixtPNG, isource::kErrBadPNG},
        // A TIFF keeps its directory at the end and a Targa file is measured against its data:
        // cut short, their probe no longer reads them, and the file is of no known type.
        {"c.tif", ixtTIF, isource::kErrUnknownFormat},
        {"c.bmp", ixtBMP, isource::kErrBadBMP},
        {"c.pcx", ixtPCX, isource::kErrBadPCX},
        {"c.tga", ixtTGA, isource::kErrUnknownFormat},
        {"c.psd", ixtPSD, isource::kErrBadPSD},
    };
    ImgX img;
    // Larger than the usual picture, so that a third of the file still holds the header but lacks
    // most of the pixels.
    MakeRich(img, 64, 48);
    for (const auto& c : cases) {
        img.Export().ToFile(Path(c.name), c.type);
        const QByteArray whole = ReadAll(Path(c.name));
        // Truncated: the header stays, most of the pixel data goes.
        WriteAll(Path(c.name), whole.left(whole.size() / 3));
        ImgX back;
        // A 2 x 2 image stands in the object beforehand; its width after the failure shows whether
        // the read replaced it.
        back.Import().FromNew(2, 2, 0);
        try {
            back.Import().FromFile(Path(c.name));
            ADD_FAILURE() << c.name << " truncated read without error";
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.Number, LibErr(c.code))
                << c.name << ": " << e.Description.toStdString() << " / " << e.Source.toStdString();
        }
        EXPECT_EQ(back.Width(), 2) << c.name;  // the failed read left the image as it was
    }
    // Damaged inside: a PNG whose compressed data no longer matches its checksum.
    img.Export().ToFile(Path("d.png"), ixtPNG);
    QByteArray png = ReadAll(Path("d.png"));
    const int idat = png.indexOf("IDAT");
    ASSERT_GT(idat, 0);
    // Offset 20 is 4 bytes of type plus 16 of data, so the damage lies in the compressed stream.
    // XOR with a nonzero value is sure to change the byte.
    png[idat + 20] = char(png[idat + 20] ^ 0x5A);
    WriteAll(Path("d.png"), png);
    ImgX back;
    try {
        back.Import().FromFile(Path("d.png"));
        ADD_FAILURE() << "damaged PNG read without error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, LibErr(isource::kErrBadPNG)) << e.Description.toStdString();
        EXPECT_EQ(e.Source, QStringLiteral("ImgX.Import.FromFile"));
    }
    // This object never held a picture, so after the failed read it must still be empty.
    EXPECT_TRUE(back.IsEmpty());
}

TEST_F(FileIoTest, WriteFailuresAndCompleteReplacement) {
    const QString src = QStringLiteral("ImgX.Export.ToFile");
    ImgX empty;
    EXPECT_PROGRAM_ERROR(empty.Export().ToFile(Path("e.png"), ixtPNG), 5, src, "No Image Data");
    ImgX img;
    MakeRich(img);
    EXPECT_PROGRAM_ERROR(img.Export().ToFile(Path("b.png"), ixtPNG, 16), 5, src,
                         "Invalid BitsPerPixel Property");
    for (int t : {0, 11, -1})
        EXPECT_PROGRAM_ERROR(img.Export().ToFile(Path("t.xyz"), t), 5, src, "Invalid Image Type Parameter");
    // Bad arguments are refused before anything is created on disk.
    EXPECT_FALSE(QFile::exists(Path("b.png")));
    EXPECT_FALSE(QFile::exists(Path("t.xyz")));
    try {
        img.Export().ToFile(Path("no/such/folder/x.png"), ixtPNG);
        ADD_FAILURE();
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Source, src);
        EXPECT_NE(e.Number, ImgXGlobals::kISErrorBase);
        EXPECT_EQ(e.Description, ImgXGlobals::ISErrorText(e.Number));
    }

    // An existing file is replaced only by a complete new one: a cancelled write keeps it.
    img.Export().ToFile(Path("keep.png"), ixtPNG);
    const QByteArray old = ReadAll(Path("keep.png"));
    ImgX other;
    MakeFew(other);
    other.LetAttrib(ixaProgressEvents, true);
    // Cancels at the first progress call. ToFile then throws, and the old file must still be there
    // byte for byte.
    other.Progress = [](int32_t&, bool& cancel) { cancel = true; };
    EXPECT_THROW(other.Export().ToFile(Path("keep.png"), ixtPNG), ProgramError);
    EXPECT_EQ(ReadAll(Path("keep.png")), old);
    // Without the handler the same export completes, and now the file does change.
    other.Progress = nullptr;
    other.Export().ToFile(Path("keep.png"), ixtPNG);
    EXPECT_NE(ReadAll(Path("keep.png")), old);
    // No temporary file is left beside it.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // The cancelled write and the refused exports above must not have left a file here either.
    for (const QString& f : left) EXPECT_TRUE(f == "keep.png") << f.toStdString();
}

TEST_F(FileIoTest, MemoryFiles) {
    ImgX img;
    MakeRich(img, 10, 10);
    const QString src = QStringLiteral("ImgX.Export.ToMemoryFile");
    for (int t : {ixtJPG, ixtPNG, ixtTIF, ixtPCX, ixtTGA, ixtBMP, ixtPSD}) {
        std::vector<uint8_t> bytes;
        try {
            img.Export().ToMemoryFile(bytes, t);
        } catch (const ProgramError& e) {
            ADD_FAILURE() << t << ": " << e.Description.toStdString();
            // Nothing was written for this type, so the read below is skipped and the loop goes
            // on.
            continue;
        }
        ASSERT_GT(bytes.size(), 10u) << t;
        ImgX back;
        back.Import().FromMemoryFile(bytes, t);
        EXPECT_EQ(back.Width(), 10) << t;
        // JPEG is lossy, so only its size is compared.
        if (t != ixtJPG) {
            EXPECT_EQ(Pixels(back).Data, Pixels(img).Data) << t;
        }
    }
    std::vector<uint8_t> bytes;
    // Memory files allow fewer types than files on disk; these numbers are refused whatever the
    // image holds.
    for (int t : {7, 8, 10, 0})
        EXPECT_PROGRAM_ERROR(img.Export().ToMemoryFile(bytes, t), 5, src, "Invalid Image Type Parameter");
    EXPECT_PROGRAM_ERROR(img.Export().ToMemoryFile(bytes, ixtPNG, 4), 5, src,
                         "Invalid BitsPerPixel Property");
    EXPECT_PROGRAM_ERROR(ImgX().Export().ToMemoryFile(bytes, ixtPNG), 5, src, "No Image Data");
}

// A picture read in the background is the bitmap a read of the file and a picture of it give,
// whatever the file's depth, palette or transparency; files of other types, and files that cannot
// be read, are left to the read that tells why. The background read leaves the texts the last
// read found, and the progress, alone.
TEST_F(FileIoTest, AReadInTheBackgroundGivesTheBitmapOfAReadAndAPicture) {
    // Between them the files cover full colour, a palette, grey, transparency and 16-bit samples.
    ImgX rich, few;
    MakeRich(rich);
    MakeFew(few);
    rich.Export().ToFile(Path("rich.png"), ixtPNG);
    few.Export().ToFile(Path("few.png"), ixtPNG, 8);
    rich.Export().ToFile(Path("rich.jpg"), ixtJPG);
    few.Export().ToFile(Path("grey.jpg"), ixtJPG, 8);
    rich.Export().ToFile(Path("rich.bmp"), ixtBMP);
    // Writes a PNG through Qt, for formats the image object's own exports here do not produce.
    // Colour and alpha stay within a byte: the largest are x 8 * 28 = 224, y 6 * 36 = 216 and
    // alpha 14 * 16 = 224.
    const auto writeQt = [&](const char* name, QImage::Format format) {
        QImage image(9, 7, format);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) image.setPixelColor(x, y, QColor(x * 28, y * 36, 90, (x + y) * 16));
        ASSERT_TRUE(image.save(Path(name), "PNG"));
    };
    writeQt("alpha.png", QImage::Format_ARGB32);
    writeQt("deep.png", QImage::Format_RGBA64);
    writeQt("grey.png", QImage::Format_Grayscale8);
    // Keeps the first two thirds, so the header is intact and the failure comes only in the pixel
    // data.
    QByteArray truncated = ReadAll(Path("rich.png"));
    truncated.chop(truncated.size() / 3);
    WriteAll(Path("truncated.png"), truncated);

    for (const char* name :
         {"rich.png", "few.png", "rich.jpg", "grey.jpg", "alpha.png", "deep.png", "grey.png"}) {
        SCOPED_TRACE(name);
        ImgX image;
        image.Import().FromFile(Path(name));
        // The reference is the ordinary way: read the file, make a picture, take its bitmap.
        const QImage expected = image.Export().ToPicture().BitmapHandle()->image;
        QImage got;
        ASSERT_TRUE(ReadPictureInBackground(Path(name), got));
        // Checked apart from the pixels, so that a mismatch in format is reported as such.
        EXPECT_EQ(got.format(), expected.format());
        EXPECT_EQ(got, expected);
    }
    // The bitmap is a readable file of a type not handled in the background; the others cannot be
    // read. All must return false and leave the output null.
    for (const char* name : {"rich.bmp", "truncated.png", "missing.png"}) {
        SCOPED_TRACE(name);
        QImage got;
        EXPECT_FALSE(ReadPictureInBackground(Path(name), got));
        EXPECT_TRUE(got.isNull());
    }

    // The texts of the last read stay what they were.
    ImgX titled;
    MakeFew(titled);
    titled.TextBlocks().Add(QStringLiteral("Title"), QStringLiteral("Summer"));
    titled.Export().ToFile(Path("titled.png"), ixtPNG);
    titled.TextBlocks().Clear();
    // The second file gets a different text under the same key, so texts taken over from it would
    // be noticed.
    titled.TextBlocks().Add(QStringLiteral("Title"), QStringLiteral("Winter"));
    titled.Export().ToFile(Path("other.png"), ixtPNG);
    ImgX back;
    back.Import().FromFile(Path("titled.png"));
    // Reads the texts the library keeps from its last PNG read as "key=text". Key and text are
    // taken as C strings, so each block must end in a zero.
    const auto textsFound = [] {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < isource::ISGetPNGInputTextCount(); ++i) {
            isource::Block key, text;
            int32_t compressed = 0;
            if (isource::ISGetPNGInputText(i, key, text, compressed))
                texts.push_back(std::string(reinterpret_cast<const char*>(key.data())) + "=" +
                                reinterpret_cast<const char*>(text.data()));
        }
        return texts;
    };
    const std::vector<std::string> before = textsFound();
    // Without this the comparison at the end could pass on two empty lists.
    ASSERT_NE(std::find(before.begin(), before.end(), "Title=Summer"), before.end());
    int progress = 0;
    // The callback is set for the library as a whole, so a background read that reported progress
    // would raise the counter.
    isource::ISSetCallback([&](int64_t, int64_t) {
        ++progress;
        return true;
    });
    QImage got;
    EXPECT_TRUE(ReadPictureInBackground(Path("other.png"), got));
    // The callback refers to a local variable and must be removed before the test ends. The check
    // before it is an EXPECT, which does not leave the test, so this line is reached even when
    // that check fails.
    isource::ISSetCallback({});
    EXPECT_EQ(progress, 0);
    EXPECT_EQ(textsFound(), before);
}

}  // namespace
