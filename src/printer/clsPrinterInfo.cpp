// The printer geometry in portrait values.

#include "src/printer/clsPrinterInfo.h"

#include "src/core/modCommon.h"
#include "src/printer/Printer.h"

// Expects portrait inches and dots per inch, since the getters swap axes for landscape. The
// lengths are converted to twips first because the margins and dot counts below are computed from
// the stored members.
void clsPrinterInfo::StorePrinterInfo(double paperWidth, double paperHeight, double printWidth,
                                      double printHeight, double leftOffset, double topOffset,
                                      double resolutionX, double resolutionY) {
    m_PaperWidth = paperWidth * 1440.0;
    m_PaperHeight = paperHeight * 1440.0;
    m_PrintWidth = printWidth * 1440.0;
    m_PrintHeight = printHeight * 1440.0;
    m_LeftMargin = leftOffset * 1440.0;
    m_TopMargin = topOffset * 1440.0;
    // Computed, never read from the printer, so that the margins and the printable area always
    // add up to the paper.
    m_RightMargin = m_PaperWidth - m_LeftMargin - m_PrintWidth;
    // For example, 11 inches of paper (15840 twips) with a 0.25 inch offset (360) and 10.5 inches
    // printable (15120) leaves 360.
    m_BottomMargin = m_PaperHeight - m_TopMargin - m_PrintHeight;
    m_PixPerInchX = resolutionX;
    m_PixPerInchY = resolutionY;
    m_PixPerTwipX = resolutionX / 1440.0;
    m_PixPerTwipY = resolutionY / 1440.0;
    // At 600 dots per inch, 8 printable inches are 11520 twips and give 4800 dots; rounding
    // absorbs the fraction's floating-point error.
    m_PrintWidthPix = modCommon::RoundToLong(m_PrintWidth * m_PixPerTwipX);
    m_PrintHeightPix = modCommon::RoundToLong(m_PrintHeight * m_PixPerTwipY);
}

// The printer object measures in twips, which are then scaled by the vertical resolution of the
// orientation named; without a printer object this raises error 91.
int32_t clsPrinterInfo::TextHeightPixels(const QString& text, const clsTYFont& font, bool isPortrait) const {
    return modCommon::RoundToLong(Printer::TYPrinter().TextHeightTwips(text, font) * PixPerTwipY(isPortrait));
}

int32_t clsPrinterInfo::TextWidthPixels(const QString& text, const clsTYFont& font, bool isPortrait) const {
    // For landscape this scales by the stored portrait vertical resolution.
    return modCommon::RoundToLong(Printer::TYPrinter().TextWidthTwips(text, font) * PixPerTwipX(isPortrait));
}
