// Text, font and window routines.

#include "src/controls/modUtilitiesText.h"

#include "platform/common/ProgramError.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/frmImage.h"
#include "src/controls/modUtilitiesPictures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace modUtilities {

void APIDrawText(const QString& text, gdi::HDC hdc, int32_t left, int32_t top, int32_t width, int32_t height) {
    const int oldMode = gdi::SetMapMode(hdc, gdi::MM_TEXT);
    gdi::RECT r{left, top, left + width, top + height};
    gdi::DrawTextEx(hdc, text, r, gdi::DT_NOPREFIX | gdi::DT_NOCLIP);
    gdi::SetMapMode(hdc, oldMode);
}

namespace {

int32_t MeasureWidth(gdi::HDC hdc, const QString& text, const gdi::LogFont& logFont) {
    gdi::HFONT font = gdi::CreateFontIndirect(logFont);
    if (!font) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("CreateFontIndirect"));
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

void APIStrSize(gdi::HDC hdc, gdi::HFONT& font, const QString& text, gdi::SIZE& size) {
    Traced(QStringLiteral("modUtilities.APIStrSize"), [&] {
        gdi::HGDIOBJ previous = gdi::SelectObject(hdc, font);
        if (!previous) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("SelectObject1"));
        gdi::GetTextExtentPoint32(hdc, text, size);
        gdi::HGDIOBJ measured = gdi::SelectObject(hdc, previous);
        if (!measured) throw ProgramError(-1, QStringLiteral("Failed"), QStringLiteral("SelectObject2"));
        font = std::static_pointer_cast<gdi::FontObject>(measured);
    });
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

void TYFontToLogFont(gdi::LogFont& logFont, const QString& name, double size, bool bold, bool italic,
                     double pixelsPerInch) {
    Traced(QStringLiteral("modUtilities.TYFontToLogFont"), [&] {
        // The fields a printer font record does not describe go back to their plain values.
        logFont.lfCharSet = 1;
        logFont.lfEscapement = 0;
        logFont.lfOrientation = 0;
        logFont.lfUnderline = 0;
        logFont.lfStrikeOut = 0;
        logFont.lfOutPrecision = 0;
        logFont.lfClipPrecision = 0;
        logFont.lfQuality = 0;
        logFont.lfPitchAndFamily = 0;
        logFont.lfItalic = italic ? 1 : 0;
        logFont.lfWeight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
        const double height = std::nearbyint(-(size / 72.0 * pixelsPerInch));
        if (!std::isfinite(height) || std::fabs(height) > 2147483647.0)
            throw ProgramError(6, QStringLiteral("Overflow"), QStringLiteral("modUtilities.TYFontToLogFont"));
        logFont.lfHeight = int32_t(height);
        QString face;
        for (qsizetype i = 0; i < name.size() && i < 31; ++i) face.append(Windows1252(name.at(i)));
        logFont.lfFaceName = face;
    });
}

PrintingHooks& Printing() {
    static PrintingHooks hooks;
    return hooks;
}

namespace {

[[noreturn]] void ObjectNotSet(const QString& source) {
    throw ProgramError(91, QStringLiteral("Object variable or With block variable not set"), source);
}

}  // namespace

double FirstRenderWidth(int32_t pixelsHigh, int32_t pixelsWide) {
    return Traced(QStringLiteral("modUtilities.FirstRenderWidth"), [&]() -> double {
        const PrintingHooks& p = Printing();
        if (!p.InitialMajorTwips || !p.MinWidthTwips) ObjectNotSet(QStringLiteral("modUtilities.FirstRenderWidth"));
        double width = 0;
        if (pixelsWide > pixelsHigh) {
            width = p.InitialMajorTwips();
        } else {
            if (pixelsHigh == 0) throw ProgramError(11, QStringLiteral("Division by zero"), QStringLiteral("modUtilities.FirstRenderWidth"));
            width = double(pixelsWide) / double(pixelsHigh) * p.InitialMajorTwips();
        }
        if (width < p.MinWidthTwips()) width = p.MinWidthTwips();
        return width;
    });
}

bool ChooseFontDialog(ui::FontChoice& font) {
    ui::CommonDialog& dlg = SharedCommonDialog();
    dlg.CancelError = true;
    dlg.FontName = font.Name;
    dlg.FontSize = float(font.Size);
    dlg.FontBold = font.Bold;
    dlg.FontItalic = font.Italic;
    dlg.Flags = ui::cdlCFScreenFonts | ui::cdlCFPrinterFonts | ui::cdlCFForceFontExist | ui::cdlCFTTOnly;
    try {
        dlg.ShowFont();
    } catch (const ProgramError& e) {
        if (e.Number == ui::cdlCancel) return false;
        throw;
    }
    ui::FontChoice chosen{dlg.FontName, double(dlg.FontSize), dlg.FontBold, dlg.FontItalic};
    if (chosen.Size < 1) chosen.Size = 1;
    if (chosen.Size > 72) chosen.Size = 72;
    if (const auto& check = Printing().CheckFont) check(chosen);
    font = chosen;
    return true;
}

void GetWorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect r = screen->availableGeometry();
    WorkArea = gdi::RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void MakeTopMost(QWidget* window) {
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing the flags hides a shown window; it stays where it was.
    if (visible) window->show();
}

void TilePicture(ui::PictureBox& window, const QImage& picture) {
    const int tileW = picture.width(), tileH = picture.height();
    const int W = window.Image().width(), H = window.Image().height();
    if (tileW <= 0 || tileH <= 0) return;
    QPainter p(&window.Image());
    for (int y = 0; y < H; y += tileH) {
        const int h = std::min(tileH, H - y);
        for (int x = 0; x < W; x += tileW) {
            const int w = std::min(tileW, W - x);
            p.drawImage(QPoint(x, y), picture, QRect(0, 0, w, h));
        }
    }
    p.end();
    window.Refresh();
}

void PostKeyDown(QWidget* window, int32_t keyCode) {
    int key = 0;
    if (keyCode >= 0x70 && keyCode <= 0x87) {
        key = Qt::Key_F1 + (keyCode - 0x70);
    } else if ((keyCode >= 0x30 && keyCode <= 0x39) || (keyCode >= 0x41 && keyCode <= 0x5A)) {
        key = keyCode;  // digits and letters share their codes
    } else {
        switch (keyCode) {
            case 0x08: key = Qt::Key_Backspace; break;
            case 0x09: key = Qt::Key_Tab; break;
            case 0x0D: key = Qt::Key_Return; break;
            case 0x1B: key = Qt::Key_Escape; break;
            case 0x20: key = Qt::Key_Space; break;
            case 0x25: key = Qt::Key_Left; break;
            case 0x26: key = Qt::Key_Up; break;
            case 0x27: key = Qt::Key_Right; break;
            case 0x28: key = Qt::Key_Down; break;
            case 0x2E: key = Qt::Key_Delete; break;
            default: return;
        }
    }
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

void Delay(int32_t milliseconds) {
    if (DelayRunning) return;
    controls::frmImage& host = controls::ImageWindow();
    host.TimerDelay().LetInterval(milliseconds);
    DelayRunning = true;
    host.TimerDelay().LetEnabled(true);
    // A wait of 0 ms has no tick to end it.
    if (milliseconds <= 0) {
        CancelDelay();
        return;
    }
    while (DelayRunning) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void CancelDelay() {
    DelayRunning = false;
    if (controls::ImageWindowLoaded()) controls::ImageWindow().TimerDelay().LetEnabled(false);
}

}  // namespace modUtilities
