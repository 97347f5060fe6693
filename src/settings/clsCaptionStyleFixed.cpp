#include "src/settings/clsCaptionStyleFixed.h"

#include "src/db/tblCaptionStyleFixed.h"
#include "src/settings/WriteThrough.h"

using namespace tblCaptionStyleFixed;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

namespace {
// The repair values of a Null field.
const bool DefBgTransparent = false;
const int16_t DefBgRed = 0, DefBgGreen = 0, DefBgBlue = 0;
const int16_t DefFgRed = 255, DefFgGreen = 255, DefFgBlue = 255;
const QString DefFontName = QStringLiteral("Arial");
const double DefFontSize = 12.0;
const bool DefFontBold = false, DefFontItalic = false;
const double DefMargin = 0.0;

void PutAlignment(int32_t value) { tblCaptionStyleFixedPutAlignment(settings_detail::ToInteger(value)); }
}  // namespace

void clsCaptionStyleFixed::GoToMe() {
    Traced(QStringLiteral("clsCaptionStyleFixed.GoToMe"), [&] { tblCaptionStyleFixedGoToID(m_ID); });
}

void clsCaptionStyleFixed::Load(int32_t myID) {
    Traced(QStringLiteral("clsCaptionStyleFixed.Load"), [&] {
        m_ID = myID;
        GoToMe();
        m_Name = LoadOrRepair<QString>(tblCaptionStyleFixedGetName, tblCaptionStyleFixedPutName,
                                       QStringLiteral("Caption Style %1 Name Missing").arg(myID));
        bool isNull = false;
        const int16_t stored = tblCaptionStyleFixedGetAlignment(isNull);
        m_Alignment = stored;
        if (isNull) {
            m_Alignment = 1;
            PutAlignment(m_Alignment);
        }
        if (m_Alignment < 1 || m_Alignment > 3) {
            m_Alignment = 1;
            PutAlignment(m_Alignment);
        }
#define TY_CSF_LOAD(Property, Type)                                                                         \
    m_##Property = LoadOrRepair<Type>(tblCaptionStyleFixedGet##Property, tblCaptionStyleFixedPut##Property, \
                                      Def##Property);
        CLSCAPTIONSTYLEFIXED_FORMAT(TY_CSF_LOAD)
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

#define TY_CSF_LET(Property, Type)                                                                         \
    void clsCaptionStyleFixed::Let##Property(const Type& value) {                                          \
        LetWriteThrough(                                                                                   \
            QStringLiteral("clsCaptionStyleFixed.Let " #Property), m_##Property, value, [&] { GoToMe(); }, \
            tblCaptionStyleFixedPut##Property);                                                            \
    }
CLSCAPTIONSTYLEFIXED_FORMAT(TY_CSF_LET)
#undef TY_CSF_LET
