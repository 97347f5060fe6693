/*
 * Makes the sample's font by measuring the text on the printer at the style's size, turning that
 * width into canvas pixels and fitting a font to it.
 */
#include "src/document/clsCaptionStyleViewingFont.h"

#include "src/core/modCommon.h"
#include "src/document/DocumentHost.h"
#include "src/printer/Printer.h"
#include "src/printer/modUtilitiesFont.h"
#include "src/settings/clsCaptionStyle.h"

gdi::HFONT CreateViewingFont(const clsCaptionStyle& style, const QString& sample) {
    document::MainCanvas& main = document::Main();
    const double dpi = main.PixPerPrnTwipY() * 1440.0;
    gdi::LogFont lf;
    double sampleTwips = 0;
    {
        clsTYFont font;
        font.LetName(style.FontName());
        font.LetSize(style.FontSize());
        font.LetBold(style.FontBold());
        font.LetItalic(style.FontItalic());
        modUtilities::TYFontToLogFont(lf, font, dpi);
        sampleTwips = Printer::TYPrinter().TextWidthTwips(sample, font);
    }
    // A sample 2880 twips wide at 1/15 pixel per twip has to fill 192 pixels.
    const int32_t target = modCommon::RoundToLong(main.PixPerPrnTwipX() * sampleTwips);
    modUtilities::FitFontToWidth(main.CanvasDC(), sample, target, lf);
    return modUtilities::CreateFontOrFail(lf);
}
