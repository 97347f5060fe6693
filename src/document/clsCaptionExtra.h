#pragma once
// A caption's own format: one row of tblCaptionExtra held in memory (the thirteen caption format
// properties and the UseStyle mark), written through at once, with the caption's cached screen
// font height. Created, loaded and owned by its caption (clsCaption), for the caption's lifetime;
// it refers back to that caption, which it does not own.

#include <QString>
#include <cstdint>

#include "src/core/ScopedFlag.h"
#include "src/db/CaptionFormat.h"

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
    // The font setters also update the caption's font record and refit the screen font.
    // FontSize keeps at most 72: a larger value is kept and written as 72. Margin is the space
    // between frame and text on every side, printer twips.
    CAPTION_FORMAT_LOOK(CAPTION_FORMAT_PROPERTY, _)
    bool UseStyle() const { return m_UseStyle; }
    void LetUseStyle(bool value);

    // Removes the object's own row.
    void Delete();

private:
    void GoToMe();

    int32_t m_ID = 0;
    int32_t m_CaptionID = 0;
    int32_t m_Alignment = 0;
    CAPTION_FORMAT_LOOK(CAPTION_FORMAT_MEMBER, _)
    bool m_UseStyle = false;
    int32_t m_ViewingFontPixHeight = 0;
    int32_t m_CacheStamp = 0;
    clsCaption* m_Parent = nullptr;
};

namespace document {
// True only while a caption copies an old shared caption style into its own format; the
// format's FontSize setter then leaves the screen font alone.
bool StyleMigration();
// Raises the style-migration flag for its own lifetime (the length of a copy, whatever way the
// copy ends), then puts back what it was.
class [[nodiscard]] StyleMigrationScope : public core::ScopedFlag {
public:
    StyleMigrationScope();
};
}  // namespace document
