#pragma once
// One geometry of the main window: its size in pixels and screen twips, where the paper's
// printable area (the canvas) lies in it, the scale from printer twips to screen pixels, and the
// default canvas positions of new pictures and captions. The main window builds four of them
// (small or big window, portrait or landscape paper) from the work area and the printer's paper
// and keeps them until the printer changes; all fields are set once by SetData.

#include <cstdint>

class clsWindowSize {
public:
    // Fills every field for a window lngPassedPixWide x lngPassedPixHigh pixels showing paper of
    // the orientation (True portrait), measured from the current printer geometry, the screen's
    // twips per pixel and the main window's tab-strip bottom lngPageTopPix.
    void SetData(int32_t lngPassedPixWide, int32_t lngPassedPixHigh, bool blnIsPortrait,
                 int32_t lngPageTopPix);

    int32_t CanvasLeftPix() const { return m_CanvasLeftPix; }
    int32_t CanvasTopPix() const { return m_CanvasTopPix; }
    int32_t FormWidthPix() const { return m_FormWidthPix; }
    int32_t FormWidthTwips() const { return m_FormWidthTwips; }
    int32_t FormHeightPix() const { return m_FormHeightPix; }
    int32_t FormHeightTwips() const { return m_FormHeightTwips; }
    int32_t CanvasHeightPix() const { return m_CanvasHeightPix; }
    double ScrPixPerPrnTwipX() const { return m_ScrPixPerPrnTwipX; }
    double ScrPixPerPrnTwipY() const { return m_ScrPixPerPrnTwipY; }
    int32_t CanvasWidthPix() const { return m_CanvasWidthPix; }
    int32_t DefImageLeft() const { return m_DefImageLeft; }
    int32_t DefImageTop() const { return m_DefImageTop; }
    int32_t DefCaptionLeft() const { return m_DefCaptionLeft; }
    int32_t DefCaptionTop() const { return m_DefCaptionTop; }
    int32_t DefCaptionVertSpace() const { return m_DefCaptionVertSpace; }

private:
    int32_t m_FormWidthPix = 0;
    int32_t m_FormHeightPix = 0;
    int32_t m_FormWidthTwips = 0;
    int32_t m_FormHeightTwips = 0;
    int32_t m_PaperWidthPix = 0;
    int32_t m_PaperHeightPix = 0;
    int32_t m_CanvasLeftPix = 0;
    int32_t m_CanvasTopPix = 0;
    int32_t m_CanvasWidthPix = 0;
    int32_t m_CanvasHeightPix = 0;
    double m_ScrPixPerPrnTwipX = 0;
    double m_ScrPixPerPrnTwipY = 0;
    int32_t m_DefImageLeft = 0;
    int32_t m_DefImageTop = 0;
    int32_t m_DefCaptionLeft = 0;
    int32_t m_DefCaptionTop = 0;
    int32_t m_DefCaptionVertSpace = 0;
};
