#pragma once
// Text, font and window routines of the program: drawing and measuring text on a device
// context, fitting a font to a width, the font record as a LOGFONT, the font dialog, the first
// width of a new picture, the work area, topmost windows, tiled backgrounds, posted keys and
// the timed wait on the hidden application window.

#include <QString>
#include <cstdint>
#include <functional>

#include "platform/gdi/Gdi.h"
#include "platform/ui/CommonDialog.h"
#include "src/core/Seat.h"
#include "src/core/Traced.h"
#include "src/printer/modUtilitiesFont.h"

class QImage;
class QWidget;
namespace ui {
class PictureBox;
}

namespace modUtilities {

inline gdi::RECT WorkArea;         // the desktop area not covered by panels, screen pixels
inline bool DelayRunning = false;  // the delay flag: true while a timed wait runs

// APIStrSize, TYFontToLogFont, FitFontToWidth and APIDrawText live with the printer
// (src/printer/modUtilitiesFont.h).

// What these routines read of the printing objects, installed by the printing: the picture size
// limits, and the printer's check of a chosen font (it may change the name and the size). Without
// it the first width of a picture cannot be known (FirstRenderWidth raises), and a chosen font
// goes unchecked.
class PrintingObjects {
public:
    virtual ~PrintingObjects() = default;
    virtual double InitialMajorTwips() { return 0; }
    virtual double MinWidthTwips() { return 0; }
    virtual void CheckFont(ui::FontChoice& /*font*/) {}
};
core::Seat<PrintingObjects>& PrintingSeat();

// The width in twips that a newly added picture gets. Traced as "modUtilities.FirstRenderWidth".
double FirstRenderWidth(int32_t pixelsHigh, int32_t pixelsWide);

// The font dialog on the shared common dialog, started from the font given; false when the user
// cancelled (the font then unchanged). The size comes back between 1 and 72 and checked by the
// printer.
bool ChooseFontDialog(ui::FontChoice& font);
// Traced as "modUtilities.ChooseFont": the font dialog for an object with FontName, FontSize,
// FontBold and FontItalic (a caption), written back to it when the user chose a font.
template <class Caption>
bool ChooseFont(Caption& caption) {
    return Traced(QStringLiteral("modUtilities.ChooseFont"), [&]() -> bool {
        ui::FontChoice font{caption.FontName(), double(caption.FontSize()), caption.FontBold(),
                            caption.FontItalic()};
        if (!ChooseFontDialog(font)) return false;
        caption.LetFontName(font.Name);
        caption.LetFontSize(font.Size);
        caption.LetFontBold(font.Bold);
        caption.LetFontItalic(font.Italic);
        return true;
    });
}

// Fills WorkArea.
void GetWorkArea();
// Keeps the window above the others.
void MakeTopMost(QWidget* window);
// Fills the picture box's image with copies of the picture, left to right, top to bottom.
void TilePicture(ui::PictureBox& window, const QImage& picture);
// Posts a key press of the virtual key code to the window (F1 = 0x70 asks for help).
void PostKeyDown(QWidget* window, int32_t keyCode);

// Waits the milliseconds on the hidden application window's TimerDelay while window messages
// run; returns at once while another wait runs.
void Delay(int32_t milliseconds);
void CancelDelay();

}  // namespace modUtilities
