/*
 * Gives a fixed caption format the same load, repair and write-through path as a named caption
 * style, on its own table. Load must come first, since it sets the ID that GoToMe uses for each
 * later write. The setters then write only values that differ from the members, one field at a
 * time.
 */
#include "src/settings/clsCaptionStyleFixed.h"

#include "src/db/tblCaptionStyleFixed.h"
#include "src/settings/WriteThrough.h"

using namespace tblCaptionStyleFixed;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

namespace {
// Narrows the 32-bit member to the 16-bit column; a value that does not fit raises the overflow
// error.
void PutAlignment(int32_t value) { tblCaptionStyleFixedPutAlignment(settings_detail::ToInteger(value)); }
}  // namespace

void clsCaptionStyleFixed::GoToMe() {
    Traced(QStringLiteral("clsCaptionStyleFixed.GoToMe"), [&] { tblCaptionStyleFixedGoToID(m_ID); });
}

void clsCaptionStyleFixed::Load(int32_t myID) {
    Traced(QStringLiteral("clsCaptionStyleFixed.Load"), [&] {
        // The order matters: GoToMe needs the ID, and the repairs below write to whichever row is
        // current.
        m_ID = myID;
        GoToMe();
        m_Name = LoadOrRepair<QString>(tblCaptionStyleFixedGetName, tblCaptionStyleFixedPutName,
                                       QStringLiteral("Caption Style %1 Name Missing").arg(myID));
        // A Null, 0 or 4 in the row becomes 1, in the member and in the table.
        m_Alignment = settings_detail::LoadAlignment(tblCaptionStyleFixedGetAlignment, PutAlignment);
#define TY_CSF_LOAD(Context, Property, Type)                                                                \
    m_##Property = LoadOrRepair<Type>(tblCaptionStyleFixedGet##Property, tblCaptionStyleFixedPut##Property, \
                                      CaptionFormat::NullRepair().Property);
        // Only Null is repaired for these fields. Unlike clsCaptionStyle, a font size or margin
        // that is present is taken as stored.
        CAPTION_FORMAT_LOOK(TY_CSF_LOAD, _)
#undef TY_CSF_LOAD
    });
}

void clsCaptionStyleFixed::LetAlignment(int32_t value) {
    LetWriteThrough(
        QStringLiteral("clsCaptionStyleFixed.Let Alignment"), m_Alignment, value, [&] { GoToMe(); },
        PutAlignment);
}

void clsCaptionStyleFixed::LetName(const QString& value) {
    LetWriteThrough(
        QStringLiteral("clsCaptionStyleFixed.Let Name"), m_Name, value, [&] { GoToMe(); },
        tblCaptionStyleFixedPutName);
}

#define TY_CSF_LET(Context, Property, Type)                                                                \
    void clsCaptionStyleFixed::Let##Property(const Type& value) {                                          \
        LetWriteThrough(                                                                                   \
            QStringLiteral("clsCaptionStyleFixed.Let " #Property), m_##Property, value, [&] { GoToMe(); }, \
            tblCaptionStyleFixedPut##Property);                                                            \
    }
// These setters pass no limit, so the member and the row take the value exactly as given.
CAPTION_FORMAT_LOOK(TY_CSF_LET, _)
#undef TY_CSF_LET
