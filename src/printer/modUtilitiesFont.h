#pragma once
// The font and text routines the printer, the captions and the windows share: the font record as
// a LOGFONT at a resolution, measuring a text in a font on a device context, fitting a font's
// height to a width and drawing a text into a rectangle.

#include <QString>
#include <cstdint>

#include "platform/gdi/Gdi.h"

namespace modUtilities {

// The fixed fields of every logical font the program builds (the print module's InitLogFont):
// character set 1, escapement, orientation, underline, strike-out, precisions, quality and pitch
// and family 0. Height, width, weight, italic and face name are the caller's.
void InitLogFontFields(gdi::LogFont& logFont);

// The font record's fields as a LOGFONT at the given pixels per inch: italic, weight 700 or 400,
// height -(size / 72 x resolution) rounded half to even, the face name cut to 31 characters of
// Windows-1252; the width stays as the caller set it. Traced as "modUtilities.TYFontToLogFont".
void TYFontToLogFont(gdi::LogFont& logFont, const QString& name, double size, bool bold, bool italic,
                     double pixelsPerInch);
template <class FontRecord>
void TYFontToLogFont(gdi::LogFont& logFont, const FontRecord& font, double pixelsPerInch) {
    TYFontToLogFont(logFont, font.Name(), font.Size(), font.Bold(), font.Italic(), pixelsPerInch);
}

// Traced as "modUtilities.APIStrSize": the text's size in the font; the font argument is given
// back the font that was measured.
void APIStrSize(gdi::HDC hdc, gdi::HFONT& font, const QString& text, gdi::SIZE& size);

// A new font from the LOGFONT; error -1 "Failed" from "CreateFontIndirect" when it cannot be made.
gdi::HFONT CreateFontOrFail(const gdi::LogFont& logFont);

// Changes the LOGFONT's height (pixels) until the text's width meets the target: a font too wide
// shrinks until the text is no wider, one too narrow grows until one more pixel would make it
// wider. Heights of 4 pixels or less are left as they are. Empty text leaves the font as it is,
// and so does a text whose width does not follow the font (it stops once the height has doubled
// without any change of width). Raises "Failed" errors to the caller.
void FitFontToWidth(gdi::HDC hdc, const QString& text, int32_t targetWidth, gdi::LogFont& logFont);

// Draws the text left- and top-aligned into the rectangle with the selected font and colours,
// line breaks honoured, no word wrap, "&" as itself, not clipped, in text mapping mode.
void APIDrawText(const QString& text, gdi::HDC hdc, int32_t left, int32_t top, int32_t width, int32_t height);

}  // namespace modUtilities
