#pragma once
// One named caption style: a row of tblCaptionStyle that the user saved and applies again, with
// its name, its caption format and the InUse flag. Loaded with its Null fields repaired and
// written back; every changed property is written straight through to the row. Its users create
// one for a single task (a format dialog's action, a caption's first load, the settings' check of
// the global default format), load it by ID and release it.

#include <QString>
#include <cstdint>

#include "src/db/CaptionFormat.h"

class clsCaptionStyle {
public:
    // The largest font size a style keeps, in points.
    static constexpr double MaxFontSize = 72.0;

    // Text alignment: 1 left, 2 centre, 3 right. Kept as a Long, stored as an Integer.
    int32_t Alignment() const { return m_Alignment; }
    void LetAlignment(int32_t value);

    // Loads the row with the ID, repairing Null fields, an Alignment outside 1 to 3, a FontSize
    // above 72 and a Margin between 0 and 1 twip; every repair is written to the row.
    void Load(int32_t myID);
    int32_t ID() const { return m_ID; }

    const QString& Name() const { return m_Name; }
    void LetName(const QString& value);

    // FontSize: a value above 72 is kept and written as 72.
    CAPTION_FORMAT_LOOK(CAPTION_FORMAT_PROPERTY, _)
    CAPTION_FORMAT_PROPERTY(_, InUse, bool)

private:
    void GoToMe();

    int32_t m_ID = 0;
    QString m_Name;
    int32_t m_Alignment = 0;
    CAPTION_FORMAT_LOOK(CAPTION_FORMAT_MEMBER, _)
    CAPTION_FORMAT_MEMBER(_, InUse, bool)
};
