// The font record as a LOGFONT, measuring text in a font, fitting a font to a width, drawing text.

#include "src/printer/modUtilitiesFont.h"

#include <cmath>
#include <cstdlib>

#include "platform/common/ProgramError.h"
#include "src/core/Traced.h"

namespace modUtilities {

void APIStrSize(gdi::HDC hdc, gdi::HFONT& font, const QString& text, gdi::SIZE& size) {
    Traced(QStringLiteral("modUtilities.APIStrSize"), [&] {
        gdi::SelectedObject selected(hdc, font);
        if (!selected) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("SelectObject1"));
        gdi::GetTextExtentPoint32(hdc, text, size);
        gdi::HGDIOBJ measured = selected.Restore();
        if (!measured) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("SelectObject2"));
        font = std::static_pointer_cast<gdi::FontObject>(measured);
    });
}

gdi::HFONT CreateFontOrFail(const gdi::LogFont& logFont) {
    gdi::HFONT font = gdi::CreateFontIndirect(logFont);
    if (!font) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("CreateFontIndirect"));
    return font;
}

void APIDrawText(const QString& text, gdi::HDC hdc, int32_t left, int32_t top, int32_t width,
                 int32_t height) {
    const int oldMode = gdi::SetMapMode(hdc, gdi::MM_TEXT);
    gdi::RECT r{left, top, left + width, top + height};
    gdi::DrawTextEx(hdc, text, r, gdi::DT_NOPREFIX | gdi::DT_NOCLIP);
    gdi::SetMapMode(hdc, oldMode);
}

namespace {

int32_t MeasureWidth(gdi::HDC hdc, const QString& text, const gdi::LogFont& logFont) {
    gdi::HFONT font = CreateFontOrFail(logFont);
    gdi::SIZE size;
    APIStrSize(hdc, font, text, size);
    gdi::DeleteObject(font);
    return size.cx;
}

}  // namespace

void FitFontToWidth(gdi::HDC hdc, const QString& text, int32_t targetWidth, gdi::LogFont& logFont) {
    // Nothing to measure: no height would ever meet the target.
    if (text.isEmpty()) return;
    int32_t width = MeasureWidth(hdc, text, logFont);
    int32_t d = width - targetWidth;
    const int32_t step = d <= 0 ? 1 : -1;
    int32_t prev = d;
    // Where the current run of equal widths began, to notice a width that does not follow the
    // font (zero-width characters), which would otherwise grow the font for ever.
    int32_t runWidth = width;
    int32_t runHeight = logFont.lfHeight;
    for (;;) {
        if (d == 0) break;
        if (logFont.lfHeight > -5) break;
        if (prev > 0 && d < 0) break;
        if (prev < 0 && d > 0) {
            logFont.lfHeight += step;
            break;
        }
        if (width == runWidth) {
            const int32_t grown = std::abs(logFont.lfHeight - runHeight);
            if (grown >= 16 && std::abs(logFont.lfHeight) >= 2 * std::abs(runHeight)) break;
        } else {
            runWidth = width;
            runHeight = logFont.lfHeight;
        }
        logFont.lfHeight -= step;
        width = MeasureWidth(hdc, text, logFont);
        prev = d;
        d = width - targetWidth;
    }
}

namespace {

// The character as a code of Windows-1252, '?' where that code page has none.
QChar Windows1252(QChar c) {
    const ushort u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return c;
    static const ushort extra[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                   0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (ushort e : extra)
        if (e == u) return c;
    return QLatin1Char('?');
}

}  // namespace

void InitLogFontFields(gdi::LogFont& logFont) {
    logFont.lfCharSet = 1;
    logFont.lfEscapement = 0;
    logFont.lfOrientation = 0;
    logFont.lfUnderline = 0;
    logFont.lfStrikeOut = 0;
    logFont.lfOutPrecision = 0;
    logFont.lfClipPrecision = 0;
    logFont.lfQuality = 0;
    logFont.lfPitchAndFamily = 0;
}

void TYFontToLogFont(gdi::LogFont& logFont, const QString& name, double size, bool bold, bool italic,
                     double pixelsPerInch) {
    Traced(QStringLiteral("modUtilities.TYFontToLogFont"), [&] {
        // The fields a printer font record does not describe go back to their plain values.
        InitLogFontFields(logFont);
        logFont.lfItalic = italic ? 1 : 0;
        logFont.lfWeight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
        const double height = std::nearbyint(-(size / 72.0 * pixelsPerInch));
        if (!std::isfinite(height) || std::fabs(height) > 2147483647.0)
            throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"),
                               QStringLiteral("modUtilities.TYFontToLogFont"));
        logFont.lfHeight = int32_t(height);
        QString face;
        for (qsizetype i = 0; i < name.size() && i < 31; ++i) face.append(Windows1252(name.at(i)));
        logFont.lfFaceName = face;
    });
}

}  // namespace modUtilities
