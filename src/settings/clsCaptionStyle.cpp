/*
 * Keeps a caption style's members and its table row in step. Load makes the row current and fills
 * the members, writing a default over each Null field. A setter compares first, and only for a
 * different value updates the member, goes back to the row through GoToMe and writes. The table
 * module has one current row for all its callers, so a setter cannot count on the row Load left
 * current.
 */
#include "src/settings/clsCaptionStyle.h"

#include <string_view>

#include "src/db/CaptionFormat.h"
#include "src/db/tblCaptionStyle.h"
#include "src/settings/WriteThrough.h"

using namespace tblCaptionStyle;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

namespace {
// A value outside -32768 to 32767 raises the overflow error rather than being cut to 16 bits.
void PutAlignment(int32_t value) { tblCaptionStylePutAlignment(settings_detail::ToInteger(value)); }
}  // namespace

void clsCaptionStyle::GoToMe() {
    Traced(QStringLiteral("clsCaptionStyle.GoToMe"), [&] { tblCaptionStyleGoToID(m_ID); });
}

void clsCaptionStyle::Load(int32_t myID) {
    Traced(QStringLiteral("clsCaptionStyle.Load"), [&] {
        // GoToMe reads m_ID, so the ID is set first. The row must be current before the first
        // field is read, because LoadOrRepair writes its defaults without positioning.
        m_ID = myID;
        GoToMe();
        m_Name = LoadOrRepair<QString>(tblCaptionStyleGetName, tblCaptionStylePutName,
                                       QStringLiteral("Caption Style %1 Name Missing").arg(myID));
        m_Alignment = settings_detail::LoadAlignment(tblCaptionStyleGetAlignment, PutAlignment);
#define TY_CS_LOAD(Context, Property, Type)                                                       \
    m_##Property = LoadOrRepair<Type>(tblCaptionStyleGet##Property, tblCaptionStylePut##Property, \
                                      CaptionFormat::NullRepair().Property);
        CAPTION_FORMAT_LOOK(TY_CS_LOAD, _)
        if (m_FontSize > MaxFontSize) LetFontSize(MaxFontSize);
        // An empty optional leaves the margin as loaded; otherwise the setter both changes the
        // member and writes the row.
        if (const std::optional<double> margin = CaptionFormat::MarginRepair(m_Margin)) LetMargin(*margin);
        m_InUse = LoadOrRepair<bool>(tblCaptionStyleGetInUse, tblCaptionStylePutInUse, false);
#undef TY_CS_LOAD
    });
}

void clsCaptionStyle::LetAlignment(int32_t value) {
    LetWriteThrough(
        QStringLiteral("clsCaptionStyle.Let Alignment"), m_Alignment, value, [&] { GoToMe(); }, PutAlignment);
}

void clsCaptionStyle::LetName(const QString& value) {
    LetWriteThrough(
        QStringLiteral("clsCaptionStyle.Let Name"), m_Name, value, [&] { GoToMe(); }, tblCaptionStylePutName);
}

// FontSize keeps at most 72; the comparison takes the value as passed.
#define TY_CS_LET(Context, Property, Type)                                                                   \
    void clsCaptionStyle::Let##Property(const Type& value) {                                                 \
        LetWriteThrough(                                                                                     \
            QStringLiteral("clsCaptionStyle.Let " #Property), m_##Property, value, [&] { GoToMe(); },        \
            tblCaptionStylePut##Property,                                                                    \
            settings_detail::KeepFormatValue<Type>(std::string_view(#Property) == "FontSize", MaxFontSize)); \
    }
// Setting FontSize to 80 while 72 is held still writes 72 again, because 80 is compared before the
// limit is applied.
CAPTION_FORMAT_LOOK(TY_CS_LET, _)
TY_CS_LET(_, InUse, bool)
#undef TY_CS_LET
