// Text, font and window routines.

#include "src/controls/modUtilitiesText.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/controls/frmImage.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/EventPump.h"

namespace modUtilities {

core::Seat<PrintingObjects>& PrintingSeat() { return core::SeatOf<PrintingObjects>(); }

// Fits the longer side to the initial major size. A wide picture takes that size as its width; a
// tall or square one takes the width that makes its height reach it. With a major size of 4000, a
// picture 600 wide and 800 high gets 0.75 * 4000 = 3000.
double FirstRenderWidth(int32_t pixelsHigh, int32_t pixelsWide) {
    return Traced(QStringLiteral("modUtilities.FirstRenderWidth"), [&]() -> double {
        if (!PrintingSeat().Installed()) RaiseObjectNotSet(QStringLiteral("modUtilities.FirstRenderWidth"));
        PrintingObjects& p = *PrintingSeat();
        double width = 0;
        if (pixelsWide > pixelsHigh) {
            width = p.InitialMajorTwips();
        } else {
            // Only a picture whose width is also zero or less gets here with a height of 0, since
            // a positive width would have taken the first branch.
            if (pixelsHigh == 0)
                throw ProgramError(ErrNo::DivisionByZero, QStringLiteral("Division by zero"),
                                   QStringLiteral("modUtilities.FirstRenderWidth"));
            width = double(pixelsWide) / double(pixelsHigh) * p.InitialMajorTwips();
        }
        // The minimum is applied last and wins over the proportion: a computed width of 400 with a
        // minimum of 500 gives 500.
        if (width < p.MinWidthTwips()) width = p.MinWidthTwips();
        return width;
    });
}

bool ChooseFontDialog(ui::FontChoice& font) {
    ui::CommonDialog& dlg = SharedCommonDialog();
    // Makes a cancel arrive as a ProgramError numbered cdlCancel, which the catch below turns into
    // false; other errors pass on to the caller. The dialog object is shared, so the fields used
    // here are set afresh on each call.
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
    // The work is done on a copy, so the caller's font stays unchanged if the printer's check
    // raises. The size is limited before that check, which may still alter it.
    ui::FontChoice chosen{dlg.FontName, double(dlg.FontSize), dlg.FontBold, dlg.FontItalic};
    if (chosen.Size < 1) chosen.Size = 1;
    if (chosen.Size > 72) chosen.Size = 72;
    PrintingSeat()->CheckFont(chosen);
    font = chosen;
    return true;
}

void GetWorkArea() {
    const QRect r = ui::Screen().WorkArea;
    // A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last
    // pixel itself. For left 0 and width 1920 the sum gives 1920 where right() would give 1919.
    WorkArea = gdi::RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void MakeTopMost(QWidget* window) {
    // Must be read before the flag is changed, because that change hides the window and the answer
    // would then be false.
    const bool visible = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing the flags hides a shown window; it stays where it was.
    if (visible) window->show();
}

void TilePicture(ui::PictureBox& window, const QImage& picture) {
    const int tileW = picture.width(), tileH = picture.height();
    const int W = window.Image().width(), H = window.Image().height();
    // A tile without width or height would never move the loops forward, so they would not end.
    if (tileW <= 0 || tileH <= 0) return;
    QPainter p(&window.Image());
    for (int y = 0; y < H; y += tileH) {
        const int h = std::min(tileH, H - y);
        for (int x = 0; x < W; x += tileW) {
            // The last column and row are cut to what is left: a tile 100 wide in a box 250 wide
            // is drawn at widths 100, 100 and 50.
            const int w = std::min(tileW, W - x);
            p.drawImage(QPoint(x, y), picture, QRect(0, 0, w, h));
        }
    }
    p.end();
    window.Refresh();
}

// Translates the code to a Qt key and queues a press without modifiers, text or a matching
// release. The window handles it later from the event loop, not before this returns. A code
// outside the cases below posts nothing.
void PostKeyDown(QWidget* window, int32_t keyCode) {
    int key = 0;
    if (keyCode >= 0x70 && keyCode <= 0x87) {
        // Relies on Qt numbering its function keys in sequence: 0x74 is 4 past 0x70 and gives
        // Key_F5.
        key = Qt::Key_F1 + (keyCode - 0x70);
    } else if ((keyCode >= 0x30 && keyCode <= 0x39) || (keyCode >= 0x41 && keyCode <= 0x5A)) {
        key = keyCode;  // digits and letters share their codes
    } else {
        switch (keyCode) {
            case 0x08:
                key = Qt::Key_Backspace;
                break;
            case 0x09:
                key = Qt::Key_Tab;
                break;
            case 0x0D:
                key = Qt::Key_Return;
                break;
            case 0x1B:
                key = Qt::Key_Escape;
                break;
            case 0x20:
                key = Qt::Key_Space;
                break;
            case 0x25:
                key = Qt::Key_Left;
                break;
            case 0x26:
                key = Qt::Key_Up;
                break;
            case 0x27:
                key = Qt::Key_Right;
                break;
            case 0x28:
                key = Qt::Key_Down;
                break;
            case 0x2E:
                key = Qt::Key_Delete;
                break;
            default:
                return;
        }
    }
    // The event must come from new, as Qt's queue takes ownership and deletes it after delivery.
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
}

void Delay(int32_t milliseconds) {
    // Handlers run during a wait and may call Delay themselves; such a call returns without
    // waiting and leaves the outer wait's interval alone.
    if (DelayRunning) return;
    controls::frmImage& host = controls::ImageWindow();
    host.TimerDelay().LetInterval(milliseconds);
    // Raised before the timer is enabled, so that a clearing of the flag once the timer runs
    // cannot be overwritten.
    DelayRunning = true;
    host.TimerDelay().LetEnabled(true);
    // A wait of 0 ms has no tick to end it.
    if (milliseconds <= 0) {
        CancelDelay();
        return;
    }
    while (DelayRunning) LetEventsRun(EventPump::WaitingForOne);
}

// Lowering the flag is what lets the loop in Delay end. It may be called with no wait running, as
// InitUtilities does at start-up, and it touches the timer only when the image window is loaded.
void CancelDelay() {
    DelayRunning = false;
    if (controls::ImageWindowLoaded()) controls::ImageWindow().TimerDelay().LetEnabled(false);
}

}  // namespace modUtilities
