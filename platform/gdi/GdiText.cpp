// Text output and measuring on device contexts: TextOut, ExtTextOut, DrawTextEx, extents and
// metrics through QFont and QFontMetrics, with GDI's justification and background modes.

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPainter.h"

namespace gdi {

namespace {

// The extra pixels of SetTextJustification that go to the break character number `n`
// (counted from 0): the extra space is spread evenly, the remainder to the first breaks.
int BreakExtra(HDC hdc, int n) {
    // Returning early for zero breaks also protects the divisions below. For example, 7 extra
    // pixels over 3 breaks give each = 2 and rest = 1, so breaks 0, 1 and 2 get 3, 2 and 2.
    if (hdc->justifyBreaks <= 0 || hdc->justifyExtra == 0) return 0;
    const int each = hdc->justifyExtra / hdc->justifyBreaks;
    const int rest = hdc->justifyExtra % hdc->justifyBreaks;
    return each + (n < rest ? 1 : 0);
}

// Width of a line including its justification. Breaks are numbered from 0 in each call, as in
// DrawLine; the two must count spaces alike, or backgrounds and alignment would no longer match
// the drawn text.
int TextWidth(HDC hdc, const QFontMetrics& fm, const QString& text) {
    int w = fm.horizontalAdvance(text);
    int n = 0;
    for (QChar c : text)
        if (c == QLatin1Char(' ')) w += BreakExtra(hdc, n++);
    return w;
}

// Opens a painter for one text call, the way the other drawing calls do, with the DC's font.
class TextPainter : public internal::Painter {
public:
    // The base constructor has already saved a shared painter's state, so the font set here is
    // undone when the call ends.
    explicit TextPainter(HDC hdc) : Painter(hdc) { (*this)->setFont(hdc->font->font); }
};

// Draws one line with its top-left at (x, y), in the DC's colours and modes, turned by the
// font's escapement around (x, y).
void DrawLine(HDC hdc, TextPainter& p, int x, int y, const QString& text) {
    const QFontMetrics fm(hdc->font->font);
    const int width = TextWidth(hdc, fm, text);
    // Confines the move and the turn to this line, so DrawTextEx can draw several lines with one
    // painter and keep its clip.
    p->save();
    p->translate(x, y);
    // lfEscapement counts tenths of a degree counter-clockwise, while QPainter turns clockwise for
    // positive angles, hence the minus sign: 900 becomes -90 degrees. Whole turns are skipped.
    if (hdc->font->logFont.lfEscapement % 3600 != 0)
        p->rotate(-double(hdc->font->logFont.lfEscapement) / 10.0);
    // Filled after the rotation, so the background turns with the text, and before the text, which
    // it would otherwise cover.
    if (hdc->bkMode == OPAQUE && width > 0)
        p->fillRect(QRect(0, 0, width, fm.height()), ToQColor(hdc->bkColor));
    p->setPen(ToQColor(hdc->textColor));
    // Justified text is drawn word by word, since each space may have its own width. The split
    // keeps empty parts, so "a  b" gives "a", "" and "b" and both spaces take their share of the
    // extra.
    if (hdc->justifyBreaks > 0 && hdc->justifyExtra != 0 && text.contains(QLatin1Char(' '))) {
        int px = 0, n = 0;
        const QStringList words = text.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i) {
            // drawText places the baseline, so adding the ascent puts the top of the line at y.
            if (!words[i].isEmpty()) p->drawText(QPoint(px, fm.ascent()), words[i]);
            px += fm.horizontalAdvance(words[i]);
            if (i + 1 < words.size()) px += fm.horizontalAdvance(QLatin1Char(' ')) + BreakExtra(hdc, n++);
        }
    } else {
        p->drawText(QPoint(0, fm.ascent()), text);
    }
    p->restore();
}

// One laid-out line. The width comes from TextWidth, so it includes justification; DrawTextEx uses
// it for aligning and for DT_CALCRECT.
struct Line {
    QString text;
    int width = 0;
};

// Lays out text as DrawText does: CR LF, CR and LF end lines; with word breaks, lines are broken
// at spaces so that they fit the width (a word wider than the width stands alone).
std::vector<Line> Layout(HDC hdc, const QFontMetrics& fm, const QString& text, int width, uint32_t format) {
    std::vector<Line> lines;
    QStringList paragraphs;
    if (format & DT_SINGLELINE) {
        QString t = text;
        // The CR LF pair goes first, or it would turn into two spaces.
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        paragraphs << t;
    } else {
        QString t = text;
        // Pairs are joined before single CRs are converted, or each CR LF would produce an extra
        // empty line.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        paragraphs = t.split(QLatin1Char('\n'));
    }
    const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && width > 0;
    for (const QString& para : paragraphs) {
        if (!wrap) {
            lines.push_back({para, TextWidth(hdc, fm, para)});
            continue;
        }
        const QStringList words = para.split(QLatin1Char(' '));
        QString current;
        // Tells "no word yet" apart from an empty first word. A paragraph starting with a space
        // splits into "" first, and the flag keeps that leading space when the next word is joined
        // on.
        bool any = false;
        for (const QString& word : words) {
            const QString candidate = any ? current + QLatin1Char(' ') + word : word;
            // The whole candidate is measured again because the justification share depends on a
            // space's position in the line. If each character were 1 wide and the width 9, "aaaa
            // bbbb cccc" would keep "aaaa bbbb" (9), then fail at 14 and carry "cccc" to the next
            // line.
            if (!any || TextWidth(hdc, fm, candidate) <= width) {
                current = candidate;
                any = true;
                continue;
            }
            // Spaces at a break are dropped, as DrawText does.
            QString done = current;
            while (done.endsWith(QLatin1Char(' '))) done.chop(1);
            // Measured after the spaces are dropped, so centred and right-aligned lines ignore
            // them.
            lines.push_back({done, TextWidth(hdc, fm, done)});
            current = word;
        }
        while (current.endsWith(QLatin1Char(' ')) && current.trimmed().size() > 0) current.chop(1);
        // The last line is added even when empty, so a blank paragraph still takes up one line of
        // height.
        lines.push_back({current, TextWidth(hdc, fm, current)});
    }
    return lines;
}

// Must be checked before a TextPainter is made, because the Painter constructor uses the DC and
// its target without checking them.
bool CanDraw(HDC hdc) { return hdc && hdc->target() && hdc->target()->Device(); }

}  // namespace

bool TextOut(HDC hdc, int x, int y, const QString& text) {
    if (!CanDraw(hdc)) return false;
    hdc->Log([&] { return QStringLiteral("TextOut(%1,%2,\"%3\")").arg(x).arg(y).arg(text); });
    if (text.isEmpty()) return true;
    TextPainter p(hdc);
    DrawLine(hdc, p, x, y, text);
    return true;
}

bool ExtTextOut(HDC hdc, int x, int y, int options, const RECT* rect, const QString& text) {
    if (!CanDraw(hdc)) return false;
    hdc->Log(
        [&] { return QStringLiteral("ExtTextOut(%1,%2,%3,\"%4\")").arg(x).arg(y).arg(options).arg(text); });
    TextPainter p(hdc);
    // The rectangle is handled apart from the text, so an empty string with ETO_OPAQUE still fills
    // it. The clip is set before DrawLine and lasts only for this call.
    if (rect) {
        // Right and bottom are exclusive: left 10 and right 30 cover 20 columns, 10 to 29.
        const QRect r(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
        if (options & ETO_OPAQUE) p->fillRect(r, ToQColor(hdc->bkColor));
        if (options & ETO_CLIPPED) p->setClipRect(r);
    }
    if (!text.isEmpty()) DrawLine(hdc, p, x, y, text);
    return true;
}

// Needs a DC but no drawable target. The width includes any justification in force, so measure
// before setting it to get the natural width.
bool GetTextExtentPoint32(HDC hdc, const QString& text, SIZE& size) {
    if (!hdc) return false;
    const QFontMetrics fm(hdc->font->font);
    size.cx = TextWidth(hdc, fm, text);
    size.cy = fm.height();
    return true;
}

bool GetTextMetrics(HDC hdc, TEXTMETRIC& tm) {
    if (!hdc) return false;
    const QFont& f = hdc->font->font;
    const QFontMetrics fm(f);
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the height beyond the font's pixel size: a height of 19 with a 16 pixel font
    // gives 3. Clamped so that it never goes negative.
    tm.tmInternalLeading = std::max(0, tm.tmHeight - f.pixelSize());
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    // A weight of zero or less names no particular weight and is reported as normal.
    tm.tmWeight = hdc->font->logFont.lfWeight <= 0 ? FW_NORMAL : hdc->font->logFont.lfWeight;
    tm.tmItalic = hdc->font->logFont.lfItalic ? 1 : 0;
    tm.tmUnderlined = hdc->font->logFont.lfUnderline ? 1 : 0;
    tm.tmStruckOut = hdc->font->logFont.lfStrikeOut ? 1 : 0;
    return true;
}

bool SetTextJustification(HDC hdc, int extra, int breaks) {
    if (!hdc) return false;
    hdc->Log([&] { return QStringLiteral("SetTextJustification(%1,%2)").arg(extra).arg(breaks); });
    // Both values are cleared together when breaks is not positive, which switches justification
    // off for measuring and drawing alike.
    hdc->justifyExtra = breaks > 0 ? extra : 0;
    hdc->justifyBreaks = breaks > 0 ? breaks : 0;
    return true;
}

int DrawTextEx(HDC hdc, const QString& text, RECT& rect, uint32_t format) {
    if (!hdc) return 0;
    hdc->Log([&] {
        return QStringLiteral("DrawTextEx(\"%1\",%2,%3,%4,%5,%6)")
            .arg(text)
            .arg(rect.left)
            .arg(rect.top)
            .arg(rect.right)
            .arg(rect.bottom)
            .arg(format);
    });
    const QFontMetrics fm(hdc->font->font);
    const int width = rect.right - rect.left;
    // Empty text gives no lines, so the height is 0 and DT_CALCRECT shrinks the rectangle to its
    // top-left corner.
    const std::vector<Line> lines =
        text.isEmpty() ? std::vector<Line>{} : Layout(hdc, fm, text, width, format);
    const int lineHeight = fm.height();
    const int height = int(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, l.width);
        rect.right = rect.left + widest;
        rect.bottom = rect.top + height;
        return height;
    }
    if (!CanDraw(hdc)) return 0;
    TextPainter p(hdc);
    // Without DT_NOCLIP, a word wider than the rectangle or lines below its bottom are cut off at
    // the edge.
    if (!(format & DT_NOCLIP)) p->setClipRect(QRect(rect.left, rect.top, width, rect.bottom - rect.top));
    int y = rect.top;
    for (const Line& l : lines) {
        int x = rect.left;
        if (format & DT_CENTER)
            x = rect.left + (width - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rect.right - l.width;
        DrawLine(hdc, p, x, y, l.text);
        y += lineHeight;
    }
    // The full height of the laid-out text, including lines that were clipped away.
    return height;
}

}  // namespace gdi
