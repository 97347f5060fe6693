#pragma once
// The current printer's geometry, always stored in portrait values, answering every question
// for the orientation the caller names (landscape is the portrait paper turned: widths and
// heights, the two resolutions, top and left margins, bottom and right margins trade places).
// Lengths in twips from the paper's top-left corner. One program-wide instance (Printer.h),
// replaced by an all-zero one at each printer selection and filled by the printer object.

#include <QString>
#include <cstdint>

class clsTYFont;

class clsPrinterInfo {
public:
    double PixPerInchY(bool isPortrait) const { return isPortrait ? m_PixPerInchY : m_PixPerInchX; }
    double PixPerInchX(bool isPortrait) const { return isPortrait ? m_PixPerInchX : m_PixPerInchY; }
    // The text's height (width) on the printer in printer dots, rounded half to even. Errors of
    // the printer object (a font that cannot be made) reach the caller.
    int32_t TextHeightPixels(const QString& text, const clsTYFont& font, bool isPortrait) const;
    int32_t PrintHeightPix(bool isPortrait) const { return isPortrait ? m_PrintHeightPix : m_PrintWidthPix; }
    int32_t PrintWidthPix(bool isPortrait) const { return isPortrait ? m_PrintWidthPix : m_PrintHeightPix; }
    double PixPerTwipY(bool isPortrait) const { return isPortrait ? m_PixPerTwipY : m_PixPerTwipX; }
    double PaperHeight(bool isPortrait) const { return isPortrait ? m_PaperHeight : m_PaperWidth; }
    double PrintWidth(bool isPortrait) const { return isPortrait ? m_PrintWidth : m_PrintHeight; }
    double PrintHeight(bool isPortrait) const { return isPortrait ? m_PrintHeight : m_PrintWidth; }
    // The portrait geometry as the printer object reads it: sizes and offsets in inches,
    // resolutions in dots per inch.
    void StorePrinterInfo(double paperWidth, double paperHeight, double printWidth, double printHeight,
                          double leftOffset, double topOffset, double resolutionX, double resolutionY);
    double PaperWidth(bool isPortrait) const { return isPortrait ? m_PaperWidth : m_PaperHeight; }
    double PixPerTwipX(bool isPortrait) const { return isPortrait ? m_PixPerTwipX : m_PixPerTwipY; }
    double TopMargin(bool isPortrait) const { return isPortrait ? m_TopMargin : m_LeftMargin; }
    double BottomMargin(bool isPortrait) const { return isPortrait ? m_BottomMargin : m_RightMargin; }
    double LeftMargin(bool isPortrait) const { return isPortrait ? m_LeftMargin : m_TopMargin; }
    double RightMargin(bool isPortrait) const { return isPortrait ? m_RightMargin : m_BottomMargin; }
    int32_t TextWidthPixels(const QString& text, const clsTYFont& font, bool isPortrait) const;

private:
    double m_PaperWidth = 0;
    double m_PaperHeight = 0;
    double m_PrintWidth = 0;
    double m_PrintHeight = 0;
    double m_LeftMargin = 0;
    double m_RightMargin = 0;
    double m_TopMargin = 0;
    double m_BottomMargin = 0;
    double m_PixPerTwipX = 0;
    double m_PixPerTwipY = 0;
    double m_PixPerInchX = 0;
    double m_PixPerInchY = 0;
    int32_t m_PrintWidthPix = 0;
    int32_t m_PrintHeightPix = 0;
};
