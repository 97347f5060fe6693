// Engine error numbers and texts, HSL conversions and the GUID key.

#include "src/imaging/Globals.h"

#include <array>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"

namespace ImgXGlobals {

namespace {

// The position in the table is the library code, so the order of the texts must not change: code 5
// gives "Bad Parameter". Codes 256 and 257 lie outside the table and are tested on their own; for
// other codes the result is null, and ISErrorText then builds its own text.
const char* LibraryText(int64_t code) {
    static const std::array<const char*, 48> texts = {
        "OK",
        "Out Of Memory",
        "File Open Error",
        "File Read Error",
        "File Write Error",
        "Bad Parameter",
        "Invalid or Corrupt BMP",
        "No Compressed BMP Support",
        "Invalid or Corrupt GIF",
        "Invalid or Corrupt JPG",
        "Error With A Device Context",
        "Win32API: GetDIBits() Failed",
        "GIF Support Disabled",
        "Resource Not Found",
        "Operation Aborted",
        "Invalid or Corrupt PNG",
        "Internal PNG Error",
        "Unexpected Internal Error",
        "Error Creating Font",
        "Internal TIF Error",
        "Invalid or Corrupt TIF",
        "Not TIF-LZW Support",
        "Invalid or Corrupt PCX",
        "Win32API: CreateCompatibleBitmap() Failed",
        "End of Image",
        "Win32API: GetDIBits() Failed",
        "Device Does Not Support Operation",
        "Invalid or Corrupt WMF",
        "File not of Requested Bit-Depth",
        "Win32API: BitBlt() Failed",
        "Output Buffer Too Small",
        "Too Many Colors for Given Palette",
        "Invalid or Corrupt TGA",
        "No TGA Thumbnail in File",
        "Invalid GIF Version",
        "Win32API: CreateDIBitmap() Failed",
        "LZW Not Supported",
        "Win32API: SelectObject() Failed",
        "Invalid Source or Destination Manager",
        "Attempted to use an Obsolete Function",
        "Win32API: CreateDIBSection() Failed",
        "Win32API: SetWinMetaFileBits() Failed",
        "Win32API: GetWinMetaFileBits() Failed",
        "Incorrect PAX Password",
        "Invalid or Corrupt PAX",
        "Attempted to use a Non-Supported Function",
        "Invalid or Corrupt PSD",
        "PSD Sub-Format Not Supported.",
    };
    if (code >= 0 && code < int64_t(texts.size())) return texts[size_t(code)];
    if (code == 256) return "Unknown Image Format";
    if (code == 257) return "No Bitmap On ClipBoard";
    return nullptr;
}

// One colour component 0..1 as a byte; outside 0..255 after rounding is an overflow.
uint8_t ComponentByte(double v) {
    // Under the default rounding mode halves go to the even number: 0.5 gives 127.5 and so 128.
    const double scaled = std::nearbyint(v * 255.0);
    // The test is written as a negation so that a NaN, for which both comparisons are false, is
    // refused as well.
    if (!(scaled >= 0.0 && scaled <= 255.0))
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"),
                           QStringLiteral("Globals.HSLtoRGBBytes"));
    return uint8_t(scaled);
}

// Windows-1252 code points of the bytes 0x80..0x9F; the five undefined ones keep their value.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F the Windows-1252 byte equals its Unicode code point, so only that range needs
// the table: 0x41 stays "A", 0x80 becomes 0x20AC.
QChar Cp1252(uint8_t b) {
    if (b >= 0x80 && b <= 0x9F) return QChar(kCp1252High[b - 0x80]);
    return QChar(char16_t(b));
}

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

}  // namespace

int32_t LastISError() { return int32_t(int64_t(isource::ISGetLastError()) + kISErrorBase); }

// The difference is taken in 64 bits because the base is a negative number; subtracting it from a
// large positive error number would not fit in 32 bits.
QString ISErrorText(int32_t number) {
    const int64_t code = int64_t(number) - int64_t(kISErrorBase);
    if (const char* text = LibraryText(code)) return QString::fromLatin1(text);
    return QStringLiteral("ImgSource Error ") + QString::number(code);
}

void HSLtoRGBBytes(float H, float S, float L, uint8_t& R, uint8_t& G, uint8_t& B) {
    double r, g, b;
    const double h = H, s = S, l = L;
    if (s == 0) {
        r = g = b = l;
    } else {
        // m1 is the smallest component and m2 the largest, with L halfway between them. H = 0, S =
        // 1, L = 0.5 gives m1 = 0 and m2 = 1, and the branch for h below 1 makes pure red.
        const double m1 = l <= 0.5 ? l * (1 - s) : l - (1 - l) * s;
        const double m2 = 2 * l - m1;
        const double d = m2 - m1;
        if (h < 0) {
            r = m2, g = m1, b = m1 - d * h;
        } else if (h < 1) {
            r = m2, g = m1 + d * h, b = m1;
        } else if (h < 2) {
            // Within each sixth one component is m2, one is m1 and the third slides between them:
            // at h = 1.5 red is m1 + d / 2.
            r = m1 - d * (h - 2), g = m2, b = m1;
        } else if (h < 3) {
            r = m1, g = m2, b = m1 + d * (h - 2);
        } else if (h < 4) {
            r = m1, g = m1 - d * (h - 4), b = m2;
        } else {
            r = m1 + d * (h - 4), g = m1, b = m2;
        }
    }
    // All three bytes are computed before the first one is stored, so an overflow leaves the
    // caller's R, G and B untouched.
    const uint8_t rb = ComponentByte(r), gb = ComponentByte(g), bb = ComponentByte(b);
    R = rb, G = gb, B = bb;
}

void RGBtoHSLValues(uint8_t R, uint8_t G, uint8_t B, float& H, float& S, float& L) {
    const float r = R / 255.0f, g = G / 255.0f, b = B / 255.0f;
    const float mn = std::min({r, g, b});
    const float mx = std::max({r, g, b});
    L = (mx + mn) / 2;
    // Leaving here also keeps the divisions below from dividing by zero.
    if (mx == mn) return;
    S = L <= 0.5f ? (mx - mn) / (mx + mn) : (mx - mn) / (2 - mx - mn);
    // The largest component picks the offset: red gives -1..1, green is centred on 2, blue on 4.
    // For 0, 0, 255 the result is H = 4.
    if (mx == r)
        H = (g - b) / (mx - mn);
    else if (mx != g)
        H = (r - g) / (mx - mn) + 4;
    else
        H = (b - r) / (mx - mn) + 2;
}

gdi::Picture CreatePictureFromHandle(const gdi::HBITMAP& bitmap, const isource::HPALETTE&,
                                     int32_t pictureType) {
    if (pictureType != gdi::Picture::Bitmap || !bitmap) return {};
    return gdi::Picture::FromBitmap(bitmap);
}

gdi::Picture CreatePictureFromHandle(const gdi::HICON& icon, const isource::HPALETTE&, int32_t pictureType) {
    if (pictureType != gdi::Picture::Icon || !icon) return {};
    return gdi::Picture::FromIcon(icon);
}

QString GUIDToByteString(const QString& text) {
    if (text.size() != 38 || text[0] != QLatin1Char('{') || text[37] != QLatin1Char('}')) return text;
    // The positions count from 1, so 10 means index 9; the loop below skips the same four indexes.
    for (int pos : {10, 15, 20, 25}) {
        if (text[pos - 1] != QLatin1Char('-')) return text;
    }
    QString digits;
    for (int i = 1; i < 37; ++i) {
        if (i != 9 && i != 14 && i != 19 && i != 24) digits += text[i];
    }
    QString key;
    // One bad digit anywhere returns the whole original text, never a partial key. The pair "41"
    // becomes "A".
    for (int i = 0; i < 32; i += 2) {
        const int hi = HexDigit(digits[i]), lo = HexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) return text;
        key += Cp1252(uint8_t(hi * 16 + lo));
    }
    return key;
}

int32_t ProgressPercent(int64_t done, int64_t total) {
    if (total == 0) return 0;
    // Multiplying as doubles avoids integer overflow for large counts. 1 of 200 is 0.5 and gives
    // 0, 3 of 200 is 1.5 and gives 2.
    const double p = std::nearbyint(double(done) * 100.0 / double(total));
    if (!(p > 0)) return 0;
    if (p > 100) return 100;
    return int32_t(p);
}

}  // namespace ImgXGlobals
