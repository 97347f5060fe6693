#pragma once
// One fixed default caption format: a row of tblCaptionStyleFixed that stands behind a role
// ("Global Default Format" for the whole program, "Album" + six-digit album ID + "DefaultFormat"
// per album). Loaded with its Null fields repaired and written back; every changed property is
// written straight through to the row. Owned by the settings object (the program-wide default)
// or by an album (its default); lives as long as its owner.

#include <QString>
#include <cstdint>

#include "src/db/CaptionFormat.h"

class clsCaptionStyleFixed {
public:
    // Text alignment: 1 left, 2 centre, 3 right. Kept as a Long, stored as an Integer.
    int32_t Alignment() const { return m_Alignment; }
    void LetAlignment(int32_t value);

    // Loads the row with the ID, repairing Null fields (and an Alignment outside 1 to 3).
    void Load(int32_t myID);
    int32_t ID() const { return m_ID; }

    const QString& Name() const { return m_Name; }
    void LetName(const QString& value);

    CAPTION_FORMAT_LOOK(CAPTION_FORMAT_PROPERTY, _)

private:
    void GoToMe();

    int32_t m_ID = 0;
    QString m_Name;
    int32_t m_Alignment = 0;
    CAPTION_FORMAT_LOOK(CAPTION_FORMAT_MEMBER, _)
};
