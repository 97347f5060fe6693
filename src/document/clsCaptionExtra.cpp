#include "src/document/clsCaptionExtra.h"

#include <algorithm>

#include "src/core/modCommon.h"
#include "src/db/CaptionFormat.h"
#include "src/db/tblCaptionExtra.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsCaption.h"
#include "src/printer/modUtilitiesFont.h"
#include "src/settings/WriteThrough.h"

using namespace tblCaptionExtra;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

namespace {
void PutAlignment(int32_t value) { tblCaptionExtraPutAlignment(settings_detail::ToInteger(value)); }
}  // namespace

void clsCaptionExtra::GoToMe() {
    Traced(QStringLiteral("clsCaptionExtra.GoToMe"), [&] { tblCaptionExtraGoToID(m_ID); });
}

void clsCaptionExtra::Load(int32_t myID, clsCaption* parent) {
    Traced(QStringLiteral("clsCaptionExtra.Load"), [&] {
        m_Parent = parent;
        m_ID = myID;
        GoToMe();
        bool isNull = false;
        m_CaptionID = tblCaptionExtraGetCaptionID(isNull);
        if (isNull)
            throw ProgramError(
                -1, QStringLiteral("Null value for Field 'CaptionID', for Record with ID = %1.").arg(m_ID),
                QStringLiteral("Load"));
        m_Alignment = tblCaptionExtraGetAlignment(isNull);
        if (isNull) {
            m_Alignment = 1;
            PutAlignment(m_Alignment);
        }
        if (m_Alignment < 1 || m_Alignment > 3) {
            m_Alignment = 1;
            PutAlignment(m_Alignment);
        }
        m_BgTransparent =
            LoadOrRepair<bool>(tblCaptionExtraGetBgTransparent, tblCaptionExtraPutBgTransparent, false);
        m_BgRed = LoadOrRepair<int16_t>(tblCaptionExtraGetBgRed, tblCaptionExtraPutBgRed, 0);
        m_BgGreen = LoadOrRepair<int16_t>(tblCaptionExtraGetBgGreen, tblCaptionExtraPutBgGreen, 0);
        m_BgBlue = LoadOrRepair<int16_t>(tblCaptionExtraGetBgBlue, tblCaptionExtraPutBgBlue, 0);
        m_FgRed = LoadOrRepair<int16_t>(tblCaptionExtraGetFgRed, tblCaptionExtraPutFgRed, 255);
        m_FgGreen = LoadOrRepair<int16_t>(tblCaptionExtraGetFgGreen, tblCaptionExtraPutFgGreen, 255);
        m_FgBlue = LoadOrRepair<int16_t>(tblCaptionExtraGetFgBlue, tblCaptionExtraPutFgBlue, 255);
        m_FontName = LoadOrRepair<QString>(tblCaptionExtraGetFontName, tblCaptionExtraPutFontName,
                                           QStringLiteral("Arial"));
        m_FontSize = LoadOrRepair<double>(tblCaptionExtraGetFontSize, tblCaptionExtraPutFontSize, 12.0);
        // Held to 72 in memory only; the row keeps what it has until the size is set.
        if (m_FontSize > MaxFontSize) m_FontSize = MaxFontSize;
        m_FontBold = LoadOrRepair<bool>(tblCaptionExtraGetFontBold, tblCaptionExtraPutFontBold, false);
        m_FontItalic = LoadOrRepair<bool>(tblCaptionExtraGetFontItalic, tblCaptionExtraPutFontItalic, false);
        if (m_Parent) m_Parent->UpdateTYFont();
        m_Margin = LoadOrRepair<double>(tblCaptionExtraGetMargin, tblCaptionExtraPutMargin, 0.0);
        // A margin below one twip is a unit fraction saved by mistake: a tenth of the current
        // unit replaces it. Without a unit object the margin stays as it is.
        if (m_Margin > 0.0 && m_Margin < 1.0) {
            if (const std::optional<double> twips = CaptionFormat::UnitTwipsPerThis())
                LetMargin(0.1 * *twips);
        }
        m_UseStyle = LoadOrRepair<bool>(tblCaptionExtraGetUseStyle, tblCaptionExtraPutUseStyle, false);
        // The screen font height stays stale until its first use.
    });
}

int32_t clsCaptionExtra::ViewingFontPixHeight() {
    if (m_CacheStamp < document::DocumentHost().Main.ScreenFontRecalc()) CalcViewingFontPixHeight();
    return m_ViewingFontPixHeight;
}

void clsCaptionExtra::CalcViewingFontPixHeight() {
    const document::MainWindowServices& main = document::DocumentHost().Main;
    // The fit needs the caption's widest laid-out line: a caption not laid out yet is laid out
    // first (its layout ends by asking for this height, which is then fresh).
    if (m_Parent && !m_Parent->IsLaidOut()) {
        m_Parent->VerifyInPrintableArea();
        if (m_CacheStamp >= main.ScreenFontRecalc()) return;
    }
    const double dpi = main.PixPerPrnTwipY() * 1440.0;
    gdi::LogFont lf;
    modUtilities::TYFontToLogFont(lf, m_FontName, m_FontSize, m_FontBold, m_FontItalic, dpi);
    const QString widest = m_Parent ? m_Parent->WidestLineText() : QString();
    const double widestTwips = m_Parent ? m_Parent->WidestLineTwips() : 0.0;
    const int32_t target = modCommon::RoundToLong(main.PixPerPrnTwipX() * widestTwips);
    modUtilities::FitFontToWidth(main.CanvasDC(), widest, target, lf);
    m_ViewingFontPixHeight = lf.lfHeight;
    // Stamped before the caption asks for the height again while it rebuilds its font.
    m_CacheStamp = main.ScreenFontRecalc();
    if (m_Parent) m_Parent->SetViewingFont();
}

void clsCaptionExtra::LetAlignment(int32_t lngNewValue) {
    LetWriteThrough(
        QStringLiteral("clsCaptionExtra.Let Alignment"), m_Alignment, lngNewValue, [&] { GoToMe(); },
        PutAlignment);
}

#define TY_CE_LET(Property, Type)                                                                     \
    void clsCaptionExtra::Let##Property(Type value) {                                                 \
        LetWriteThrough(                                                                              \
            QStringLiteral("clsCaptionExtra.Let " #Property), m_##Property, value, [&] { GoToMe(); }, \
            tblCaptionExtraPut##Property);                                                            \
    }
TY_CE_LET(CaptionID, int32_t)
TY_CE_LET(BgTransparent, bool)
TY_CE_LET(BgRed, int16_t)
TY_CE_LET(BgGreen, int16_t)
TY_CE_LET(BgBlue, int16_t)
TY_CE_LET(FgRed, int16_t)
TY_CE_LET(FgGreen, int16_t)
TY_CE_LET(FgBlue, int16_t)
TY_CE_LET(Margin, double)
TY_CE_LET(UseStyle, bool)
#undef TY_CE_LET

// The font setters: after the write the caption's font record follows, then the screen font.
#define TY_CE_LET_FONT(Property, Type)                                 \
    void clsCaptionExtra::Let##Property(Type value) {                  \
        Traced(QStringLiteral("clsCaptionExtra.Let " #Property), [&] { \
            if (value == m_##Property) return;                         \
            m_##Property = value;                                      \
            GoToMe();                                                  \
            tblCaptionExtraPut##Property(m_##Property);                \
            if (m_Parent) m_Parent->UpdateTYFont();                    \
            CalcViewingFontPixHeight();                                \
        });                                                            \
    }
TY_CE_LET_FONT(FontName, const QString&)
TY_CE_LET_FONT(FontBold, bool)
TY_CE_LET_FONT(FontItalic, bool)
#undef TY_CE_LET_FONT

void clsCaptionExtra::LetFontSize(double value) {
    // The comparison takes the value as passed; what is kept and written is at most 72.
    Traced(QStringLiteral("clsCaptionExtra.Let FontSize"), [&] {
        if (value == m_FontSize) return;
        m_FontSize = std::min(value, MaxFontSize);
        GoToMe();
        tblCaptionExtraPutFontSize(m_FontSize);
        if (m_Parent) m_Parent->UpdateTYFont();
        if (!document::StyleMigration) CalcViewingFontPixHeight();
    });
}

void clsCaptionExtra::Delete() {
    Traced(QStringLiteral("clsCaptionExtra.Delete"), [&] { tblCaptionExtraDeleteByID(m_ID); });
}
