// The caption's layout on the current printer and its drawing on every target (members of
// clsCaption). The layout is in printer twips only; the printer draws whole lines with a printer
// font, every other target scales the layout by its own pixels per printer twip, uses a font
// fitted so that the widest line is as wide as on paper, and places each character where the
// printer puts it, so that line breaks, alignment and character positions match the paper.

#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/common/WholeCharacters.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modUtilities.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsCaption.h"
#include "src/document/clsCaptionExtra.h"
#include "src/document/clsPage.h"
#include "src/imaging/modShapes.h"
#include "src/printer/Printer.h"
#include "src/printer/modUtilitiesFont.h"

using modCommon::RoundToLong;

namespace {

// The shared empty text stands in for a widest line that no valid index names.
const QString& EmptyLine() {
    static const QString empty;
    return empty;
}

gdi::COLORREF Colour(int32_t r, int32_t g, int32_t b) { return gdi::RGB(r, g, b); }

}  // namespace

// Raises when the caption has no parent page, so layout and measuring need the caption attached to
// one.
bool clsCaption::Portrait() const {
    if (!m_Parent) RaiseObjectNotSet();
    return m_Parent->IsPortrait();
}

// Lines count from 1, so an index of 0 names the unused first element; a negative index or one
// past the end gives empty text instead of reading outside the list.
QString clsCaption::WidestLineText() const {
    if (m_WidestLineIndex < 0 || size_t(m_WidestLineIndex) >= m_Lines.size()) return EmptyLine();
    return m_Lines[size_t(m_WidestLineIndex)];
}

// Rebuilds the layout from the text and can move the caption itself through LetFrameLeft and
// LetFrameTop. The four public render methods run it first, because line count, widest line,
// offsets and frame size are results of this pass and go stale when text, font or printer change.
void clsCaption::VerifyInPrintableArea() {
    Traced(QStringLiteral("clsCaption.VerifyInPrintableArea"), [&] {
        const bool portrait = Portrait();
        const clsPrinterInfo& info = Printer::PrinterInfo();
        clsTYPrinter& printer = Printer::TYPrinter();
        const double leftMargin = info.LeftMargin(portrait);
        const double topMargin = info.TopMargin(portrait);
        const double printWidth = info.PrintWidth(portrait);
        const double printHeight = info.PrintHeight(portrait);
        // The limits are measured from the paper's edge, as the frame position is; only the
        // offsets at the end count from the printable corner.
        const double rightLimit = info.PaperWidth(portrait) - info.RightMargin(portrait);
        const double bottomLimit = info.PaperHeight(portrait) - info.BottomMargin(portrait);

        if (m_FrameLeft < leftMargin) LetFrameLeft(leftMargin);
        if (m_FrameTop < topMargin) LetFrameTop(topMargin);

        m_Lines.clear();
        m_LineCount = modUtilities::SplitLines(m_Text, m_Lines);

        m_LineHeight = printer.TextHeightTwips(QStringLiteral("I"), m_Font);
        if (m_LineHeight <= 0.0)
            throw ProgramError(ErrNo::DivisionByZero, QStringLiteral("Division by zero"));
        // The number of lines the printable height can show, with a started line counted when more
        // than a hundredth of it fits. A height of 15000 twips and lines of 240 give 62.5, so 63
        // lines; a quotient of 62.005 stays at 62.
        const double q = printHeight / m_LineHeight;
        int32_t lineLimit = int32_t(std::trunc(q));
        if (q - std::trunc(q) > 0.01) ++lineLimit;
        const double widthOfI = printer.TextWidthTwips(QStringLiteral("I"), m_Font);
        if (widthOfI <= 0.0) throw ProgramError(ErrNo::DivisionByZero, QStringLiteral("Division by zero"));
        const int32_t charLimit = RoundToLong(printWidth / widthOfI * 1.5);

        if (m_LineCount > lineLimit) m_LineCount = lineLimit;
        // A widest line left over from an earlier text may name a line that is gone or not
        // drawn: fall back on the empty element 0 until a line of positive width is measured.
        if (m_WidestLineIndex > m_LineCount) m_WidestLineIndex = 0;
        for (int32_t i = 1; i <= m_LineCount; ++i) {
            if (m_Lines[size_t(i)].size() > charLimit)
                m_Lines[size_t(i)] = common::LeftWhole(m_Lines[size_t(i)], charLimit);
        }

        // Has to follow the cuts above, since the widest line is looked for among the lines that
        // remain.
        MeasureLines();
        m_TextWidth = m_WidestLineWidth;
        m_TextHeight = m_LineCount * m_LineHeight;

        // The tests and moves count the text block alone: the margin may reach past the limits.
        if (m_FrameLeft + m_TextWidth > rightLimit || m_FrameTop + m_TextHeight > bottomLimit) {
            // A block larger than the printable area goes to the margin and is capped; a block
            // that fits but sticks out is only shifted back. With a right limit of 11000, a text
            // width of 3000 and a left of 9000, the left becomes 8000.
            if (m_TextWidth > printWidth || m_TextHeight > printHeight) {
                if (m_TextHeight > printHeight) {
                    LetFrameTop(topMargin);
                    // Only the height is capped. The line count stays, so a last line that fits in
                    // part is still drawn.
                    m_TextHeight = printHeight;
                } else if (m_FrameTop + m_TextHeight > bottomLimit) {
                    LetFrameTop(bottomLimit - m_TextHeight);
                }
                if (m_TextWidth > printWidth) {
                    LetFrameLeft(leftMargin);
                    m_TextWidth = printWidth;
                    for (int32_t i = 1; i <= m_LineCount; ++i) {
                        QString& line = m_Lines[size_t(i)];
                        if (printer.TextWidthTwips(line, m_Font) <= printWidth) continue;
                        // The longest beginning of whole characters narrower than the printable
                        // width (widths grow with the beginning's length); the first character
                        // when none is.
                        const std::vector<qsizetype> ends = common::CharacterEnds(line);
                        // Binary search over the beginnings of the line. The last end is the whole
                        // line, already known to be too wide, so the search starts one before it.
                        // With ten characters of which six fit, it tries five, seven and six, and
                        // leaves best at index 5. A line of one character skips the loop and is
                        // kept.
                        qsizetype lo = 0, hi = qsizetype(ends.size()) - 2, best = 0;
                        while (lo <= hi) {
                            const qsizetype mid = (lo + hi) / 2;
                            if (printer.TextWidthTwips(line.left(ends[size_t(mid)]), m_Font) < printWidth) {
                                best = mid;
                                lo = mid + 1;
                            } else {
                                hi = mid - 1;
                            }
                        }
                        line.truncate(ends[size_t(best)]);
                    }
                    // Cutting may have made another line the widest. The text width stays at the
                    // full printable width for the frame, while alignment and font fitting use the
                    // newly measured width.
                    MeasureLines();
                } else if (m_FrameLeft + m_TextWidth > rightLimit) {
                    LetFrameLeft(rightLimit - m_TextWidth);
                }
            } else {
                if (m_FrameLeft + m_TextWidth > rightLimit) LetFrameLeft(rightLimit - m_TextWidth);
                if (m_FrameTop + m_TextHeight > bottomLimit) LetFrameTop(bottomLimit - m_TextHeight);
            }
        }

        // Drawing counts from the corner of the printable area, so the margins come off the paper
        // position here.
        m_LeftOffset = m_FrameLeft - leftMargin;
        m_TopOffset = m_FrameTop - topMargin;
        const double margin = Extra().Margin();
        // A text block of 3000 by 720 twips with a margin of 60 gives a frame of 3120 by 840.
        m_FrameWidth = margin + m_TextWidth + margin;
        m_FrameHeight = margin + m_TextHeight + margin;

        // Refits the screen font when the main window has asked for it since the last fit.
        Extra().ViewingFontPixHeight();
    });
}

// Measures the lines in the font the printer draws with and keeps the widest width in twips. The
// font height follows the vertical resolution and the widths are converted by the horizontal one,
// as the two can differ. At 600 pixels per inch, 1200 pixels become 2880 twips.
void clsCaption::MeasureLines() {
    const bool portrait = Portrait();
    const clsPrinterInfo& info = Printer::PrinterInfo();
    gdi::HFONT font = CreatePrinterFont(info.PixPerInchY(portrait));
    const gdi::HDC dc = Printer::TYPrinter().DC();
    const double pixPerTwipX = info.PixPerTwipX(portrait);
    // The width starts afresh but the index does not: when no line has a positive width, the index
    // keeps the value it had before the call.
    m_WidestLineWidth = 0;
    for (int32_t i = 1; i <= m_LineCount; ++i) {
        gdi::SIZE size;
        modUtilities::APIStrSize(dc, font, m_Lines[size_t(i)], size);
        const double twips = size.cx / pixPerTwipX;
        // Among equally wide lines the first one stays the widest.
        if (twips > m_WidestLineWidth) {
            m_WidestLineWidth = twips;
            m_WidestLineIndex = i;
        }
    }
    gdi::DeleteObject(font);
}

// The caller owns the new font and has to delete it.
gdi::HFONT clsCaption::CreatePrinterFont(double pixelsPerInch) {
    gdi::LogFont lf;
    modUtilities::TYFontToLogFont(lf, m_Font, pixelsPerInch);
    return modUtilities::CreateFontOrFail(lf);
}

// Starts from the height that the vertical scale gives, then lets the fit adjust it until the
// widest line fills the target width. The layout must be current, since both the text and its
// width come from it. The caller deletes the font.
gdi::HFONT clsCaption::CreateFittedFont(gdi::HDC hdc, double x, double y) {
    gdi::LogFont lf;
    modUtilities::TYFontToLogFont(lf, m_Font, y * 1440.0);
    // At 1/15 pixel per twip, a widest line of 2880 twips gives a target of 192 pixels.
    const int32_t target = RoundToLong(x * m_WidestLineWidth);
    modUtilities::FitFontToWidth(hdc, WidestLineText(), target, lf);
    return modUtilities::CreateFontOrFail(lf);
}

gdi::HFONT clsCaption::CreatePreviewFont() {
    document::PreviewCanvas& preview = document::Preview();
    return CreateFittedFont(preview.CanvasDC(), preview.PixPerPrnTwipX(), preview.PixPerPrnTwipY());
}

gdi::HFONT clsCaption::CreateFileFont(gdi::HDC hdc, double x, double y) {
    return CreateFittedFont(hdc, x, y);
}

void clsCaption::SetViewingFont() {
    if (m_ScreenFont) gdi::DeleteObject(m_ScreenFont);
    // Cleared before the new font is made, so that a failure below does not leave the member
    // naming a deleted font.
    m_ScreenFont.reset();
    gdi::LogFont lf;
    // Only the face and style settings matter here; the height worked out from 72 is replaced by
    // the fitted one on the next line.
    modUtilities::TYFontToLogFont(lf, m_Font, 72.0);
    lf.lfHeight = Extra().ViewingFontPixHeight();
    m_ScreenFont = modUtilities::CreateFontOrFail(lf);
}

// The distance in twips from the text block's left edge to the start of line i, counted from 1.
// With a widest line of 3000 and a line of 1800, centring gives 600 and right alignment 1200. The
// widest line and a single line need no shift and are not measured; an unknown alignment value
// counts as left.
double clsCaption::AlignmentShift(int32_t i) {
    const int32_t alignment = Extra().Alignment();
    if (alignment == 1 || m_LineCount <= 1 || i == m_WidestLineIndex) return 0.0;
    const double w = Printer::TYPrinter().TextWidthTwips(m_Lines[size_t(i)], m_Font);
    if (alignment == 2) return (m_WidestLineWidth - w) / 2.0;
    if (alignment == 3) return m_WidestLineWidth - w;
    return 0.0;
}

// Fills the whole frame, margin included, so it starts at the bare offsets while the text starts
// one margin further in.
void clsCaption::DrawBackground(gdi::HDC hdc, double x, double y) {
    const clsCaptionExtra& extra = Extra();
    if (extra.BgTransparent()) return;
    modShapes::TYDrawShape(0, hdc, RoundToLong(x * m_LeftOffset), RoundToLong(y * m_TopOffset),
                           RoundToLong(x * m_FrameWidth), RoundToLong(y * m_FrameHeight),
                           int32_t(Colour(extra.BgRed(), extra.BgGreen(), extra.BgBlue())), 1, true);
}

// Needs no fitted font: the layout was measured with this same printer font, so whole lines come
// out at the measured widths.
void clsCaption::RenderToPrinter() {
    Traced(QStringLiteral("clsCaption.RenderToPrinter"), [&] {
        VerifyInPrintableArea();
        const bool portrait = Portrait();
        const clsPrinterInfo& info = Printer::PrinterInfo();
        const double x = info.PixPerTwipX(portrait);
        const double y = info.PixPerTwipY(portrait);
        const gdi::HDC dc = Printer::TYPrinter().DC();
        DrawBackground(dc, x, y);
        const int32_t w = RoundToLong(x * m_TextWidth);
        const int32_t h = RoundToLong(y * m_LineHeight);
        gdi::HFONT font = CreatePrinterFont(info.PixPerInchY(portrait));
        gdi::SelectedObject selected(dc, font);
        // Without this check the text would come out in whatever font the device context held
        // before.
        if (!selected) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("SelectObject1"));
        const clsCaptionExtra& extra = Extra();
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        gdi::SetTextColor(dc, Colour(extra.FgRed(), extra.FgGreen(), extra.FgBlue()));
        // The position is summed in twips and rounded afresh for each line, so rounding errors do
        // not build up. At 600 pixels per inch and a line height of 230 twips, six lines down is
        // 575 pixels; adding a rounded 96 each time would give 576.
        double ty = extra.Margin() + m_TopOffset;
        for (int32_t i = 1; i <= m_LineCount; ++i) {
            const double tx = extra.Margin() + m_LeftOffset + AlignmentShift(i);
            modUtilities::APIDrawText(m_Lines[size_t(i)], dc, RoundToLong(x * tx), RoundToLong(y * ty), w, h);
            ty += m_LineHeight;
        }
        // The earlier font goes back first, because GDI does not delete a font that is still
        // selected.
        selected.Restore();
        gdi::DeleteObject(font);
    });
}

// Expects the caller to have run VerifyInPrintableArea and to pass a font fitted to the same
// scale; x and y are pixels per printer twip. The font stays the caller's to delete.
void clsCaption::RenderNonPrinter(gdi::HDC hdc, const gdi::HFONT& font, double x, double y) {
    Traced(QStringLiteral("clsCaption.RenderNonPrinter"), [&] {
        // The background goes first, or it would cover the text.
        DrawBackground(hdc, x, y);
        const gdi::SelectedObject selected(hdc, font);
        if (!selected) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("SelectObject1"));
        const clsCaptionExtra& extra = Extra();
        gdi::SetBkMode(hdc, gdi::TRANSPARENT);
        gdi::SetTextColor(hdc, Colour(extra.FgRed(), extra.FgGreen(), extra.FgBlue()));
        double ty = extra.Margin() + m_TopOffset;
        for (int32_t i = 1; i <= m_LineCount; ++i) {
            RenderLineChars(i, hdc, ty, x, y);
            ty += m_LineHeight;
        }
    });
}

void clsCaption::RenderLineChars(int32_t i, gdi::HDC hdc, double yTwips, double x, double y) {
    clsTYPrinter& printer = Printer::TYPrinter();
    const int32_t top = RoundToLong(y * yTwips);
    const double x0 = Extra().Margin() + m_LeftOffset + AlignmentShift(i);
    // The cell of a W only supplies a rectangle for the call: drawing is not clipped to it, so its
    // top-left corner is what places a character.
    const int32_t cellWidth = RoundToLong(x * printer.TextWidthTwips(QStringLiteral("W"), m_Font));
    const int32_t cellHeight = RoundToLong(y * printer.TextHeightTwips(QStringLiteral("W"), m_Font));
    // In this mode one logical unit is one pixel with y growing downwards, which the pixel
    // positions below rely on. The target's own mode is put back at the end.
    const int previousMode = gdi::SetMapMode(hdc, gdi::MM_TEXT);
    const QString& line = m_Lines[size_t(i)];
    // Kept in twips and measured each time from the start of the line, so that neither rounding
    // nor the target font's widths push later characters off.
    double cx = x0;
    qsizetype start = 0;
    // Whole characters as a reader sees them: half a surrogate pair, an accent without its letter
    // or a part of a joined emoji drawn alone would show as something else.
    for (const qsizetype end : common::CharacterEnds(line)) {
        const int32_t left = RoundToLong(x * cx);
        gdi::RECT cell{left, top, left + cellWidth, top + cellHeight};
        // Without DT_NOPREFIX an ampersand would vanish and underline the next character.
        gdi::DrawTextEx(hdc, line.mid(start, end - start), cell, gdi::DT_NOPREFIX | gdi::DT_NOCLIP);
        // Each character stands where the printer puts it, whatever the target font's widths.
        cx = x0 + printer.TextWidthTwips(line.left(end), m_Font);
        start = end;
    }
    gdi::SetMapMode(hdc, previousMode);
}

void clsCaption::RenderToViewingWindow() {
    Traced(QStringLiteral("clsCaption.RenderToViewingWindow"), [&] {
        VerifyInPrintableArea();
        document::MainCanvas& main = document::Main();
        // The screen font is kept between draws. It is read after the layout pass because that
        // pass may have it rebuilt.
        RenderNonPrinter(main.CanvasDC(), m_ScreenFont, main.PixPerPrnTwipX(), main.PixPerPrnTwipY());
    });
}

void clsCaption::RenderToPreview() {
    Traced(QStringLiteral("clsCaption.RenderToPreview"), [&] {
        VerifyInPrintableArea();
        document::PreviewCanvas& preview = document::Preview();
        // Made after the layout pass, as the fit uses the widest line found there, and deleted
        // after this one draw.
        gdi::HFONT font = CreatePreviewFont();
        RenderNonPrinter(preview.CanvasDC(), font, preview.PixPerPrnTwipX(), preview.PixPerPrnTwipY());
        gdi::DeleteObject(font);
    });
}

// The scale is the caller's: an image of 300 pixels per inch has 300 / 1440, about 0.208 pixels
// per twip.
void clsCaption::RenderToFile(gdi::HDC hDCTarget, double dblPixPerPrinterTwipX,
                              double dblPixPerPrinterTwipY) {
    Traced(QStringLiteral("clsCaption.RenderToFile"), [&] {
        VerifyInPrintableArea();
        gdi::HFONT font = CreateFileFont(hDCTarget, dblPixPerPrinterTwipX, dblPixPerPrinterTwipY);
        RenderNonPrinter(hDCTarget, font, dblPixPerPrinterTwipX, dblPixPerPrinterTwipY);
        gdi::DeleteObject(font);
    });
}
