// The colour effects: negative, colour replacement, dithering to fewer colours and mapping onto a
// palette.

#include <QList>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_EffectsWalk.h"
#include "src/imaging/ImgX_Support.h"

using namespace effects_walk;

namespace {

// A colour argument split into its bytes; error 5 "Bad Color Parameter" with the member's source
// for an invalid one.
struct Bytes {
    uint8_t r, g, b;
};
Bytes SplitColor(ImgX& img, int32_t color, const QString& source) {
    const int32_t c = img.Support().TranslateColor(uint32_t(color), 0);
    // The test must come before the split: the low three bytes of -1 are all 255, so a failed
    // translation would pass for white. A valid colour keeps red in its low byte, so 0x00FF8040
    // splits into r 64, g 128, b 255.
    if (c == -1) img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Bad Color Parameter"));
    return Bytes{uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF)};
}

// Gives the bytes in decimal for the undo texts, such as "64,128,255".
QString Triple(const Bytes& c) {
    return Num(c.r) + QStringLiteral(",") + Num(c.g) + QStringLiteral(",") + Num(c.b);
}

// Screen capabilities: the raster capabilities and their palette bit.
constexpr int kRasterCaps = 38;
constexpr int kRcPalette = 0x0100;

}  // namespace

// Inverts by XOR with the bytes of Color, not by subtraction. White turns a byte of 200 into 200 ^
// 255 = 55, black changes nothing, and a second run with the same colour brings the first picture
// back.
void ImgX_Effects::Negative(int32_t Color, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Negative");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    const Bytes c = SplitColor(img, Color, source);
    // The work is done on a copy that is committed after the walk, so an error raised during the
    // walk leaves the image without a half-inverted picture.
    auto result = CopyResult(img, source);
    const int64_t w = result->Width();
    uint8_t* pixels = result->Pointer();
    WalkRows(img, source, QStringLiteral("Negating image."), result->Height(), w * 3, OnCancel::ReportHundred,
             [&](int64_t y0, int64_t y1) {
                 // Rows follow one another without padding, w * 3 bytes apart. The band covers y0
                 // up to but not including y1, and w is 64 bits wide so that the offset is not
                 // computed in 32.
                 uint8_t* p = pixels + y0 * w * 3;
                 uint8_t* end = pixels + y1 * w * 3;
                 for (; p < end; p += 3) p[0] ^= c.r, p[1] ^= c.g, p[2] ^= c.b;
             });
    img.f_CommitBuffer(std::move(result),
                       UndoOr(UndoText, QStringLiteral("Negative (") + Triple(c) + QStringLiteral(")")));
}

// Swaps one colour for another in a copy of the picture. Both colours are checked before the copy
// is made, so a bad one costs no work.
void ImgX_Effects::ReplaceColor(int32_t OldColor, int32_t NewColor, int32_t Tolerance,
                                const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.ReplaceColor");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    const Bytes o = SplitColor(img, OldColor, source);
    const Bytes n = SplitColor(img, NewColor, source);
    auto result = CopyResult(img, source);
    const int64_t w = result->Width();
    uint8_t* pixels = result->Pointer();
    WalkRows(img, source, QStringLiteral("Performing color replacement."), result->Height(), w * 3,
             OnCancel::ReportHundred, [&](int64_t y0, int64_t y1) {
                 uint8_t* p = pixels + y0 * w * 3;
                 uint8_t* end = pixels + y1 * w * 3;
                 for (; p < end; p += 3) {
                     // The distance is the sum of the three channel differences, from 0 to 765.
                     // For an old colour of 100,100,100 a pixel of 110,95,100 is 10 + 5 + 0 = 15
                     // away and is replaced from a Tolerance of 15 upwards. A Tolerance of 0 takes
                     // exact matches alone, and a negative one matches nothing.
                     const int32_t d = std::abs(p[0] - o.r) + std::abs(p[1] - o.g) + std::abs(p[2] - o.b);
                     // The commas keep the three assignments in one statement, so all of them
                     // depend on the test.
                     if (d <= Tolerance) p[0] = n.r, p[1] = n.g, p[2] = n.b;
                 }
             });
    img.f_CommitBuffer(std::move(result),
                       UndoOr(UndoText, QStringLiteral("Replace RGB(") + Triple(o) +
                                            QStringLiteral(") with RGB(") + Triple(n) + QStringLiteral(")")));
}

void ImgX_Effects::Dither(int32_t Colors, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Dither");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    // The upper limit follows from the 8-bit result, whose pixel bytes can tell 256 palette
    // entries apart. The check stands before the progress starts, so a refused call leaves none
    // open.
    if (Colors < 2 || Colors > 256)
        img.f_RaiseError(
            5, source,
            QStringLiteral("Invalid value for Colors parameter. Valid values range from 2 to 256."));
    img.f_StartProgress(source, QStringLiteral("Dithering to ") + Num(Colors) + QStringLiteral(" Colors"));
    auto result = img.f_Buffer().Copy(false, 8);
    if (!result || result->IsEmpty())
        img.f_RaiseError(ImgXErr::OutOfMemory, source + QStringLiteral(".GlobalAlloc"), kOutOfMemory);
    // Sized to exactly Colors entries, the same count the library is given below for filling it
    // in.
    std::vector<uint32_t> palette(size_t(Colors), 0);
    ImgX_Buffer& current = img.f_Buffer();
    // This converts the image's own buffer, not a copy, because the library call reads RGB pixels
    // from it. The pointer is taken after the conversion.
    current.ChangeColorDepth(24, true);
    const int32_t option = 1;
    if (!isource::ISQuantizeRGBTo8Bit(current.Pointer(), current.Width(), current.Height(), result->Pointer(),
                                      Colors, palette.data(), &option))
        img.f_RaiseLibraryError(source + QStringLiteral(".ISQuantizeRGBTo8Bit"));
    // The pixels of the result are indexes and mean nothing without these colours, so the palette
    // is attached before the buffer is handed over.
    result->LetPalette(palette);
    img.f_EndProgress();
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Dither to ") + Num(Colors) +
                                                               QStringLiteral(" Colors")));
}

// Builds a table of n colours according to PaletteType (0 the caller's array, 1 the system's, 2 a
// fixed colour cube), then maps each pixel to its best fit in that table.
void ImgX_Effects::ApplyPalette(int32_t PaletteType, const QVariant& Palette, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.ApplyPalette");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    if (PaletteType < 0 || PaletteType > 2)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("Invalid value for PaletteType parameter."));

    // The table has 256 entries whatever n is; those from n upwards stay 0.
    std::vector<uint32_t> palette(256, 0);
    int32_t n = 0;
    if (PaletteType == 0) {
        // The stored type must be exactly a list of 32-bit integers. Nothing is converted, so a
        // list of another element type is refused even if its values would fit.
        if (!Palette.isValid() || Palette.metaType() != QMetaType::fromType<QList<int32_t>>())
            img.f_RaiseError(
                5, source,
                QStringLiteral("Palette parameter is not valid.  It must be an array of long integers."));
        const QList<int32_t> colours = Palette.value<QList<int32_t>>();
        // Colours after the 256th are ignored without an error, and an empty array is refused by
        // the next check.
        n = int32_t(std::min<qsizetype>(colours.size(), 256));
        if (n < 1)
            img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Palette array contains no data."));
        for (int32_t i = 0; i < n; ++i) {
            uint8_t r, g, b;
            img.Support().ExtractRGB(uint32_t(colours[i]), r, g, b);
            // Palette entries hold blue in the low byte and red in the third, the reverse of the
            // colour arguments. An r of 255 with g and b at 0 becomes 0xFF0000.
            palette[size_t(i)] = uint32_t(b) + 256u * g + 65536u * r;
        }
    } else if (PaletteType == 1) {
        // The screens of this system are true colour and keep no system palette, so the raster
        // capabilities never carry the palette bit and this ends in the refusal.
        const gdi::HDC dc = img.Support().ScreenDC();
        if (!(gdi::GetDeviceCaps(dc, kRasterCaps) & kRcPalette))
            img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Device does not support palettes."));
        img.f_RaiseError(
            5, source,
            QStringLiteral("Cannot retrieve the system palette.  GetSystemPaletteEntries() returns 0."));
    } else {
        // Six levels per channel, 0 to 255 in steps of 51, make 6 * 6 * 6 = 216 colours with blue
        // running fastest. For r 5, g 0, b 2 the index is 180 + 0 + 2 = 182 and the entry is
        // 0xFF0066.
        n = 216;
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t g = 0; g < 6; ++g)
                for (uint32_t b = 0; b < 6; ++b)
                    palette[r * 36 + g * 6 + b] = b * 51 + 256 * (g * 51) + 65536 * (r * 51);
    }

    img.f_StartProgress(source, QStringLiteral("Applying Palette"));
    ImgX_Buffer& current = img.f_Buffer();
    auto result =
        NewResult(img, current.Width(), current.Height(), 8, source + QStringLiteral(".GlobalAlloc"));
    current.ChangeColorDepth(24, true);
    // Passing n and not 256 keeps the unused zero entries out of the match, where they would count
    // as extra blacks.
    if (!isource::ISRGBTo8BitBestFit(current.Pointer(), current.Width(), current.Height(), result->Pointer(),
                                     n, palette.data()))
        img.f_RaiseLibraryError(source);
    result->LetPalette(palette);
    img.f_EndProgress();
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Apply Palette")));
}
