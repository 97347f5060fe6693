#pragma once
// A caption's own format: one row of tblCaptionExtra held in memory (the thirteen caption format
// properties and the UseStyle mark), written through at once, with the caption's cached screen
// font height. Created, loaded and owned by its caption (clsCaption), for the caption's lifetime;
// it refers back to that caption, which it does not own.

#include <QString>
#include <cstdint>

class clsCaption;

class clsCaptionExtra {
public:
    // The largest font size a caption keeps, in points.
    static constexpr double MaxFontSize = 72.0;

    // Text alignment: 1 left, 2 centre, 3 right. Kept as a Long, stored as an Integer.
    void LetAlignment(int32_t lngNewValue);
    int32_t Alignment() const { return m_Alignment; }

    // The LOGFONT height (negative: character height in canvas pixels) of the caption's screen
    // font, refitted first when the main window's screen-font counter has moved on.
    int32_t ViewingFontPixHeight();
    // Refits the screen font height at once and has the caption rebuild its screen font.
    void CalcViewingFontPixHeight();

    // Binds the object to its row and its caption and reads every field, repairing Nulls.
    void Load(int32_t myID, clsCaption* parent);
    int32_t ID() const { return m_ID; }

    int32_t CaptionID() const { return m_CaptionID; }
    void LetCaptionID(int32_t value);
    bool BgTransparent() const { return m_BgTransparent; }
    void LetBgTransparent(bool value);
    int16_t BgRed() const { return m_BgRed; }
    void LetBgRed(int16_t value);
    int16_t BgGreen() const { return m_BgGreen; }
    void LetBgGreen(int16_t value);
    int16_t BgBlue() const { return m_BgBlue; }
    void LetBgBlue(int16_t value);
    int16_t FgRed() const { return m_FgRed; }
    void LetFgRed(int16_t value);
    int16_t FgGreen() const { return m_FgGreen; }
    void LetFgGreen(int16_t value);
    int16_t FgBlue() const { return m_FgBlue; }
    void LetFgBlue(int16_t value);
    // The font setters also update the caption's font record and refit the screen font.
    const QString& FontName() const { return m_FontName; }
    void LetFontName(const QString& value);
    // At most 72: a larger value is kept and written as 72.
    double FontSize() const { return m_FontSize; }
    void LetFontSize(double value);
    bool FontBold() const { return m_FontBold; }
    void LetFontBold(bool value);
    bool FontItalic() const { return m_FontItalic; }
    void LetFontItalic(bool value);
    // Space between frame and text on every side, printer twips.
    double Margin() const { return m_Margin; }
    void LetMargin(double value);
    bool UseStyle() const { return m_UseStyle; }
    void LetUseStyle(bool value);

    // Removes the object's own row.
    void Delete();

private:
    void GoToMe();

    int32_t m_ID = 0;
    int32_t m_CaptionID = 0;
    int32_t m_Alignment = 0;
    bool m_BgTransparent = false;
    int16_t m_BgRed = 0;
    int16_t m_BgGreen = 0;
    int16_t m_BgBlue = 0;
    int16_t m_FgRed = 0;
    int16_t m_FgGreen = 0;
    int16_t m_FgBlue = 0;
    QString m_FontName;
    double m_FontSize = 0;
    bool m_FontBold = false;
    bool m_FontItalic = false;
    double m_Margin = 0;
    bool m_UseStyle = false;
    int32_t m_ViewingFontPixHeight = 0;
    int32_t m_CacheStamp = 0;
    clsCaption* m_Parent = nullptr;
};

namespace document {
// True only while a caption copies an old shared caption style into its own format; the
// format's FontSize setter then leaves the screen font alone.
inline bool StyleMigration = false;
}  // namespace document
