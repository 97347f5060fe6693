/*
 * Derives one window geometry from a window size in pixels: the printer's paper is scaled to fill
 * the window below the tab strip, and the canvas and default positions follow from that scale.
 */
#include "src/mainwin/clsWindowSize.h"

#include "platform/ui/ScreenMetrics.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/printer/Printer.h"

using modCommon::RoundToLong;

void clsWindowSize::SetData(int32_t lngPassedPixWide, int32_t lngPassedPixHigh, bool blnIsPortrait,
                            int32_t lngPageTopPix) {
    Traced(QStringLiteral("clsWindowSize.SetData"), [&] {
        const clsPrinterInfo& printer = Printer::PrinterInfo();
        const ui::ScreenMetrics screen = ui::Screen();
        const bool o = blnIsPortrait;
        m_FormWidthPix = lngPassedPixWide;
        m_FormHeightPix = lngPassedPixHigh;
        m_FormWidthTwips = RoundToLong(double(screen.TwipsPerPixelX) * m_FormWidthPix);
        m_FormHeightTwips = RoundToLong(double(m_FormHeightPix) * screen.TwipsPerPixelY);
        m_PaperWidthPix = m_FormWidthPix;
        // The window is as wide as the paper but taller by the page top: 700 pixels high with a
        // page top of 40 leaves 660 for the paper.
        m_PaperHeightPix = m_FormHeightPix - lngPageTopPix;
        m_ScrPixPerPrnTwipX = m_PaperWidthPix / printer.PaperWidth(o);
        m_ScrPixPerPrnTwipY = m_PaperHeightPix / printer.PaperHeight(o);
        // Margins are measured from the paper's corner, so CanvasTopPix does not include
        // lngPageTopPix.
        m_CanvasLeftPix = RoundToLong(printer.LeftMargin(o) * m_ScrPixPerPrnTwipX);
        m_CanvasTopPix = RoundToLong(printer.TopMargin(o) * m_ScrPixPerPrnTwipY);
        m_CanvasWidthPix = RoundToLong(printer.PrintWidth(o) * m_ScrPixPerPrnTwipX);
        m_CanvasHeightPix = RoundToLong(printer.PrintHeight(o) * m_ScrPixPerPrnTwipY);
        // The defaults are relative to the canvas: one of 400 by 600 pixels puts a new picture at
        // 100, 60.
        m_DefImageLeft = RoundToLong(m_CanvasWidthPix / 4.0);
        m_DefImageTop = RoundToLong(m_CanvasHeightPix / 10.0);
        m_DefCaptionLeft = RoundToLong(m_CanvasWidthPix / 4.0);
        m_DefCaptionTop = RoundToLong(m_CanvasHeightPix / 10.0);
        m_DefCaptionVertSpace = RoundToLong(m_CanvasHeightPix / 10.0);
    });
}
