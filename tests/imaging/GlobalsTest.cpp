// Engine error texts, HSL conversions, the GUID key and the progress percent.

#include "ImagingFixture.h"
#include "src/imaging/Globals.h"

namespace {

// Checks the shared helpers under the image engine by feeding them tables of inputs with known
// answers. Error numbers are the engine's base 0x8004028C plus a library code, so the text lookup
// subtracts the base and falls back to the bare difference: 5 minus the signed base -2147220852
// gives 2147220857. Hue is measured in sixths of the colour circle, with red at 0, and rounding
// goes to the even neighbour. Bad input has a fixed outcome for each helper: an error, the input
// returned unchanged, or a limit of 0 or 100.
TEST(ISErrorText, GivesTheLibraryTextOrTheCode) {
    struct Case {
        int64_t number;
        const char* text;
    } cases[] = {
        {0x8004028C, "OK"},
        {0x8004028D, "Out Of Memory"},
        {0x8004029A, "Operation Aborted"},
        {0x8004028C + 11, "Win32API: GetDIBits() Failed"},
        {0x8004028C + 25, "Win32API: GetDIBits() Failed"},
        {0x8004028C + 47, "PSD Sub-Format Not Supported."},
        {0x8004028C + 48, "ImgSource Error 48"},
        {0x8004038C, "Unknown Image Format"},
        {0x8004038D, "No Bitmap On ClipBoard"},
        {0x8004028C + 258, "ImgSource Error 258"},
        {5, "ImgSource Error 2147220857"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImgXGlobals::ISErrorText(int32_t(c.number)), QString::fromLatin1(c.text))
            << std::hex << c.number;
}

TEST(LastISError, AddsTheBaseToTheLibraryCode) {
    EXPECT_EQ(ImgXGlobals::kISErrorBase, int32_t(0x8004028C));
    // A failing library call leaves its own code.
    EXPECT_EQ(isource::ISOpenFileSource("/nonexistent/file.jpg"), nullptr);
    // Shows that the failed open left a nonzero code. With code 0 the sum would equal the base,
    // which ISErrorText gives as OK.
    EXPECT_NE(ImgXGlobals::LastISError(), ImgXGlobals::kISErrorBase);
    EXPECT_EQ(ImgXGlobals::LastISError(), ImgXGlobals::kISErrorBase + isource::ISGetLastError());
}

TEST(RGBtoHSLValues, GivesHueInSixths) {
    struct Case {
        uint8_t r, g, b;
        float h, s, l;
    } cases[] = {
        {255, 0, 0, 0, 1, 0.5f},
        {0, 255, 0, 2, 1, 0.5f},
        {0, 0, 255, 4, 1, 0.5f},
        {255, 0, 255, -1, 1, 0.5f},
    };
    for (const auto& c : cases) {
        // The 9s lie outside the expected results, so an output that was never written fails the
        // comparison.
        float h = 9, s = 9, l = 9;
        ImgXGlobals::RGBtoHSLValues(c.r, c.g, c.b, h, s, l);
        EXPECT_FLOAT_EQ(h, c.h);
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(l, c.l);
    }
    float h = 7, s = 8, l = 0;
    ImgXGlobals::RGBtoHSLValues(128, 128, 128, h, s, l);
    EXPECT_EQ(h, 7);  // a grey writes only L
    EXPECT_EQ(s, 8);
    EXPECT_FLOAT_EQ(l, 128 / 255.0f);
}

TEST(HSLtoRGBBytes, GivesBytesAndRefusesOverflow) {
    uint8_t r, g, b;
    ImgXGlobals::HSLtoRGBBytes(0, 1, 0.5f, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{255, 0, 0}));
    // With saturation 0 the hue has no influence, so even 4.9 and -1 give the same grey: 0.5 * 255
    // = 127.5 in each component.
    for (float h : {-1.0f, 0.0f, 2.5f, 4.9f}) {
        ImgXGlobals::HSLtoRGBBytes(h, 0, 0.5f, r, g, b);
        EXPECT_EQ((Rgb{r, g, b}), (Rgb{128, 128, 128}));  // 127.5 rounds to the even 128
    }
    // Every fully saturated hue comes back to its bytes.
    for (Rgb c : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{255, 0, 255}, Rgb{10, 200, 90}}) {
        float h = 0, s = 0, l = 0;
        ImgXGlobals::RGBtoHSLValues(c.r, c.g, c.b, h, s, l);
        ImgXGlobals::HSLtoRGBBytes(h, s, l, r, g, b);
        EXPECT_EQ((Rgb{r, g, b}), c);
    }
    // A hue far outside the range drives a component beyond 255.
    r = g = b = 1;
    // The bytes are set to 1 first so that the check after the error can prove that no component
    // was written before the overflow was raised.
    EXPECT_PROGRAM_ERROR(ImgXGlobals::HSLtoRGBBytes(-3, 1, 0.5f, r, g, b), 6, "Globals.HSLtoRGBBytes",
                         "Overflow");
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 1, 1}));
}

TEST(GUIDToByteString, TakesDigitPairsInTextOrder) {
    const QString guid = QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    const QString key = ImgXGlobals::GUIDToByteString(guid);
    // The 38 characters are two braces, four hyphens and 32 hex digits, and each pair of digits
    // makes one character of the key.
    ASSERT_EQ(key.size(), 16);
    const int expected[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                              0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    for (int i = 0; i < 16; ++i) {
        // Bytes 0x80..0x9F are Windows-1252 characters.
        const int code = key[i].unicode();
        if (expected[i] == 0x88)
            EXPECT_EQ(code, 0x02C6);
        else if (expected[i] == 0x99)
            EXPECT_EQ(code, 0x2122);
        else
            EXPECT_EQ(code, expected[i]) << i;
    }
    // Lower case digits must give the same key, or one GUID could be filed under two keys.
    EXPECT_EQ(ImgXGlobals::GUIDToByteString(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}")), key);
    const QString bad[] = {
        QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEF}"),   // 37 characters
        QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFG}"),  // G is no digit
        QStringLiteral("(00112233-4455-6677-8899-AABBCCDDEEFF)"),
        QStringLiteral("{00112233-4455-6677-8899+AABBCCDDEEFF}"),
        QString(),
    };
    // Malformed text raises no error and comes back as it went in, so a caller can tell a key by
    // its 16 characters.
    for (const QString& t : bad) EXPECT_EQ(ImgXGlobals::GUIDToByteString(t), t);
}

TEST(ProgressPercent, RoundsHalfToEvenInSixtyFourBits) {
    struct Case {
        int64_t done, total;
        int32_t percent;
    } cases[] = {
        {1, 3, 33},
        {1, 2, 50},
        {1, 8, 12},
        {3, 8, 38},
        {5, 0, 0},
        {0, 7, 0},
        {7, 7, 100},
        {9, 7, 100},
        {-1, 7, 0},
        // Beyond 32 bits in done * 100: still the right percent.
        {int64_t(3000000000), int64_t(6000000000), 50},
    };
    // Ties show the rounding: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38. A
    // total of 0 gives 0 instead of dividing.
    for (const auto& c : cases)
        EXPECT_EQ(ImgXGlobals::ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

}  // namespace
