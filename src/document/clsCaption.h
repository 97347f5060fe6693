#pragma once
// A caption element's content: one row of tblCaption (text, top-left corner of the frame on the
// paper, in printer twips) with the objects the caption owns: its own format (clsCaptionExtra),
// a font record that mirrors the format's font, the state of its last layout and its screen
// font. The page element creates, loads and deletes it; the caption refers to its page (not
// owned) for the orientation that chooses the paper geometry of every layout.
//
// The layout is made on the current printer in printer twips at every render; a frame reaching
// outside the printable area is moved into it and the new position is written at once. Every
// target other than the printer scales that layout and places each character at its scaled
// printer position (clsCaptionLayout.cpp).

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "src/printer/clsTYFont.h"

class clsPage;
class clsCaptionExtra;

class clsCaption {
public:
    clsCaption();
    ~clsCaption();
    clsCaption(const clsCaption&) = delete;
    clsCaption& operator=(const clsCaption&) = delete;

    // Reads the row with the ID (a Null PageElementID is fatal, every other Null is repaired and
    // written back), then the caption's own format, made from the current album's default
    // format when the caption has none yet, or taken over once from an old shared style.
    void Load(int32_t myID, clsPage* objPassedParent);
    void SetParentPage(clsPage* objPassedParent);
    clsPage* ParentPage() const { return m_Parent; }
    // Removes the caption's format row, then its own row.
    void Delete();

    int32_t ID() const { return m_ID; }
    int32_t PageElementID() const { return m_PageElementID; }
    void LetPageElementID(int32_t newPageElementID);
    int32_t CaptionStyleID() const { return m_CaptionStyleID; }
    void LetCaptionStyleID(int32_t newCaptionStyleID);
    // Frame position in printer twips from the paper's top-left corner; no range check here:
    // the next layout pulls a frame outside the printable area back into it.
    double FrameTop() const { return m_FrameTop; }
    void LetFrameTop(double dblNewFrameTop);
    double FrameLeft() const { return m_FrameLeft; }
    void LetFrameLeft(double dblNewFrameLeft);

    // Lines are separated by CR or CR LF. A tab given to the setter becomes a space, and
    // TextChanged then tells the caller that the stored text differs from what it gave.
    const QString& Text() const { return m_Text; }
    void LetText(const QString& NewText);
    bool TextChanged() const { return m_TextChanged; }

    // The caption format, passed to the caption's own format.
    int32_t Alignment() const;
    void LetAlignment(int32_t lngNewValue);
    int32_t BgRed() const;
    void LetBgRed(int32_t lngNewValue);
    int32_t BgGreen() const;
    void LetBgGreen(int32_t lngNewValue);
    int32_t BgBlue() const;
    void LetBgBlue(int32_t lngNewValue);
    int32_t FgRed() const;
    void LetFgRed(int32_t lngNewValue);
    int32_t FgGreen() const;
    void LetFgGreen(int32_t lngNewValue);
    int32_t FgBlue() const;
    void LetFgBlue(int32_t lngNewValue);
    bool BgTransparent() const;
    void LetBgTransparent(bool blnNewValue);
    bool UseStyle() const;
    void LetUseStyle(bool blnNewValue);
    QString FontName() const;
    void LetFontName(const QString& strNewValue);
    float FontSize() const;
    void LetFontSize(float sngNewValue);
    bool FontBold() const;
    void LetFontBold(bool blnNewValue);
    bool FontItalic() const;
    void LetFontItalic(bool blnNewValue);
    double Margin() const;
    void LetMargin(double dblNewValue);

    // Size of the frame after the last layout (text block plus twice the margin), twips.
    double FrameWidth() const { return m_FrameWidth; }
    double FrameHeight() const { return m_FrameHeight; }

    // Drawing on each target; every one lays the caption out first.
    void RenderToViewingWindow();
    void RenderToPreview();
    void RenderToPrinter();
    void RenderToFile(gdi::HDC hDCTarget, double dblPixPerPrinterTwipX, double dblPixPerPrinterTwipY);

    // The widest laid-out line and its printer width in twips.
    QString WidestLineText() const;
    double WidestLineTwips() const { return m_WidestLineWidth; }
    // Rebuilds the screen font from the format's fitted screen font height.
    void SetViewingFont();
    // Makes the font record match the format's font.
    void UpdateTYFont();
    // Lays the caption out, then refits its screen font.
    void CalcViewingFontPixHeight();

    // The last layout, for the callers that draw beside the caption (and tests).
    int32_t LineCount() const { return m_LineCount; }
    // Line i of the layout, 1 to LineCount.
    const QString& Line(int32_t i) const { return m_Lines.at(size_t(i)); }
    double LineHeight() const { return m_LineHeight; }
    double TextWidth() const { return m_TextWidth; }
    double TextHeight() const { return m_TextHeight; }
    bool IsLaidOut() const { return m_LineCount > 0; }
    const clsTYFont& FontRecord() const { return m_Font; }
    clsCaptionExtra* Format() const { return m_Extra.get(); }
    const gdi::HFONT& ViewingFont() const { return m_ScreenFont; }

private:
    friend class clsCaptionExtra;

    void VerifyInPrintableArea();
    void GoToMe();
    void LoadCaptionExtra();
    void MeasureLines();
    gdi::HFONT CreatePrinterFont(double pixelsPerInch);
    gdi::HFONT CreatePreviewFont();
    gdi::HFONT CreateFileFont(gdi::HDC hdc, double x, double y);
    gdi::HFONT CreateFittedFont(gdi::HDC hdc, double x, double y);
    void RenderNonPrinter(gdi::HDC hdc, const gdi::HFONT& font, double x, double y);
    void RenderLineChars(int32_t i, gdi::HDC hdc, double yTwips, double x, double y);
    double AlignmentShift(int32_t i);
    void DrawBackground(gdi::HDC hdc, double x, double y);
    bool Portrait() const;
    clsCaptionExtra& Extra() const;

    clsPage* m_Parent = nullptr;
    int32_t m_ID = 0;
    int32_t m_PageElementID = 0;
    int32_t m_CaptionStyleID = 0;
    double m_FrameTop = 0;
    double m_FrameLeft = 0;
    QString m_Text;
    std::unique_ptr<clsCaptionExtra> m_Extra;
    clsTYFont m_Font;
    bool m_TextChanged = false;
    std::vector<QString> m_Lines{QString()};
    int32_t m_LineCount = 0;
    double m_TextWidth = 0;
    double m_TextHeight = 0;
    double m_FrameWidth = 0;
    double m_FrameHeight = 0;
    double m_LineHeight = 0;
    double m_LeftOffset = 0;
    double m_TopOffset = 0;
    int32_t m_WidestLineIndex = 0;
    double m_WidestLineWidth = 0;
    gdi::HFONT m_ScreenFont;
};
