#include "src/settings/clsCaptionStyle.h"

#include <algorithm>

#include "src/db/CaptionFormat.h"
#include "src/db/tblCaptionStyle.h"
#include "src/settings/WriteThrough.h"

using namespace tblCaptionStyle;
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
const bool DefInUse = false;

void PutAlignment(int32_t value) { tblCaptionStylePutAlignment(settings_detail::ToInteger(value)); }
}  // namespace

void clsCaptionStyle::GoToMe() {
    Traced(QStringLiteral("clsCaptionStyle.GoToMe"), [&] { tblCaptionStyleGoToID(m_ID); });
}

void clsCaptionStyle::Load(int32_t myID) {
    Traced(QStringLiteral("clsCaptionStyle.Load"), [&] {
        m_ID = myID;
        GoToMe();
        m_Name = LoadOrRepair<QString>(tblCaptionStyleGetName, tblCaptionStylePutName,
                                       QStringLiteral("Caption Style %1 Name Missing").arg(myID));
        bool isNull = false;
        m_Alignment = tblCaptionStyleGetAlignment(isNull);
        if (isNull) {
            m_Alignment = 1;
            PutAlignment(m_Alignment);
        }
        if (m_Alignment < 1 || m_Alignment > 3) {
            m_Alignment = 1;
            PutAlignment(m_Alignment);
        }
#define TY_CS_LOAD(Property)                                                          \
    m_##Property = LoadOrRepair<decltype(m_##Property)>(tblCaptionStyleGet##Property, \
                                                        tblCaptionStylePut##Property, Def##Property);
        TY_CS_LOAD(BgTransparent)
        TY_CS_LOAD(BgRed)
        TY_CS_LOAD(BgGreen)
        TY_CS_LOAD(BgBlue)
        TY_CS_LOAD(FgRed)
        TY_CS_LOAD(FgGreen)
        TY_CS_LOAD(FgBlue)
        TY_CS_LOAD(FontName)
        TY_CS_LOAD(FontSize)
        if (m_FontSize > MaxFontSize) LetFontSize(MaxFontSize);
        TY_CS_LOAD(FontBold)
        TY_CS_LOAD(FontItalic)
        TY_CS_LOAD(Margin)
        // A margin below one twip is taken as a unit fraction saved by mistake: a tenth of the
        // current unit replaces it. Early in the start-up there is no unit yet; the margin then
        // stays as it is.
        if (m_Margin > 0.0 && m_Margin < 1.0) {
            if (const std::optional<double> twips = CaptionFormat::UnitTwipsPerThis())
                LetMargin(0.1 * *twips);
        }
        TY_CS_LOAD(InUse)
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

void clsCaptionStyle::LetFontSize(const double& value) {
    // The comparison takes the value as passed; what is kept and written is at most 72.
    Traced(QStringLiteral("clsCaptionStyle.Let FontSize"), [&] {
        if (value == m_FontSize) return;
        m_FontSize = std::min(value, MaxFontSize);
        GoToMe();
        tblCaptionStylePutFontSize(m_FontSize);
    });
}

#define TY_CS_LET(Property, Type)                                                                     \
    void clsCaptionStyle::Let##Property(const Type& value) {                                          \
        LetWriteThrough(                                                                              \
            QStringLiteral("clsCaptionStyle.Let " #Property), m_##Property, value, [&] { GoToMe(); }, \
            tblCaptionStylePut##Property);                                                            \
    }
TY_CS_LET(BgTransparent, bool)
TY_CS_LET(BgRed, int16_t)
TY_CS_LET(BgGreen, int16_t)
TY_CS_LET(BgBlue, int16_t)
TY_CS_LET(FgRed, int16_t)
TY_CS_LET(FgGreen, int16_t)
TY_CS_LET(FgBlue, int16_t)
TY_CS_LET(FontName, QString)
TY_CS_LET(FontBold, bool)
TY_CS_LET(FontItalic, bool)
TY_CS_LET(Margin, double)
TY_CS_LET(InUse, bool)
#undef TY_CS_LET
