#include "src/document/clsCaptionExtra.h"

#include <algorithm>
#include <string_view>
#include <utility>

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
        if (isNull) settings_detail::RaiseNullField("CaptionID", m_ID);
        m_Alignment = settings_detail::LoadAlignment(tblCaptionExtraGetAlignment, PutAlignment);
#define TY_CE_LOAD(Context, Property, Type)                                                       \
    m_##Property = LoadOrRepair<Type>(tblCaptionExtraGet##Property, tblCaptionExtraPut##Property, \
                                      CaptionFormat::NullRepair().Property);
        CAPTION_FORMAT_LOOK(TY_CE_LOAD, _)
#undef TY_CE_LOAD
        // Held to 72 in memory only; the row keeps what it has until the size is set.
        if (m_FontSize > MaxFontSize) m_FontSize = MaxFontSize;
        if (m_Parent) m_Parent->UpdateTYFont();
        if (const std::optional<double> margin = CaptionFormat::MarginRepair(m_Margin)) LetMargin(*margin);
        m_UseStyle = LoadOrRepair<bool>(tblCaptionExtraGetUseStyle, tblCaptionExtraPutUseStyle, false);
        // The screen font height stays stale until its first use.
    });
}

int32_t clsCaptionExtra::ViewingFontPixHeight() {
    if (m_CacheStamp < document::Main().ScreenFontRecalc()) CalcViewingFontPixHeight();
    return m_ViewingFontPixHeight;
}

void clsCaptionExtra::CalcViewingFontPixHeight() {
    document::MainCanvas& main = document::Main();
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

void clsCaptionExtra::LetCaptionID(int32_t value) {
    LetWriteThrough(
        QStringLiteral("clsCaptionExtra.Let CaptionID"), m_CaptionID, value, [&] { GoToMe(); },
        tblCaptionExtraPutCaptionID);
}

void clsCaptionExtra::LetUseStyle(bool value) {
    LetWriteThrough(
        QStringLiteral("clsCaptionExtra.Let UseStyle"), m_UseStyle, value, [&] { GoToMe(); },
        tblCaptionExtraPutUseStyle);
}

// After a font field is written the caption's font record follows, then the screen font
// (which a caption taking over an old shared style leaves alone for its size). FontSize keeps
// at most 72; the comparison takes the value as passed.
#define TY_CE_LET(Context, Property, Type)                                                            \
    void clsCaptionExtra::Let##Property(const Type& value) {                                          \
        constexpr std::string_view name = #Property;                                                  \
        const Type before = m_##Property;                                                             \
        LetWriteThrough(                                                                              \
            QStringLiteral("clsCaptionExtra.Let " #Property), m_##Property, value, [&] { GoToMe(); }, \
            tblCaptionExtraPut##Property,                                                             \
            settings_detail::KeepFormatValue<Type>(name == "FontSize", MaxFontSize));                 \
        if (value == before || !name.starts_with("Font")) return;                                     \
        Traced(QStringLiteral("clsCaptionExtra.Let " #Property), [&] {                                \
            if (m_Parent) m_Parent->UpdateTYFont();                                                   \
            if (name != "FontSize" || !document::StyleMigration()) CalcViewingFontPixHeight();        \
        });                                                                                           \
    }
CAPTION_FORMAT_LOOK(TY_CE_LET, _)
#undef TY_CE_LET

void clsCaptionExtra::Delete() {
    Traced(QStringLiteral("clsCaptionExtra.Delete"), [&] { tblCaptionExtraDeleteByID(m_ID); });
}

namespace document {

namespace {
bool gStyleMigration = false;
}  // namespace

bool StyleMigration() { return gStyleMigration; }
StyleMigrationScope::StyleMigrationScope() : core::ScopedFlag(gStyleMigration) {}

}  // namespace document
