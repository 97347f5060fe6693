/*
 * Keeps a caption's row and its in-memory fields in step and passes format calls on to the format
 * object the caption owns. Loading reads the row first and the format last, because making or
 * taking over a format lays the caption out from the fields already read. The setters here change
 * the caption's own row, while the format's setters write another row and call back into the
 * caption to refresh its font record and screen font. The format accessors therefore need a loaded
 * caption.
 */
#include "src/document/clsCaption.h"

#include <cmath>

#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaptionExtra.h"
#include "src/document/clsPage.h"
#include "src/settings/CopyCaptionFormat.h"
#include "src/settings/WriteThrough.h"
#include "src/settings/clsCaptionStyle.h"

using namespace tblCaption;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

clsCaption::clsCaption() = default;

clsCaption::~clsCaption() {
    if (m_ScreenFont) gdi::DeleteObject(m_ScreenFont);
}

// Raises the object-not-set error before Load has made the format and again after Delete has
// dropped it.
clsCaptionExtra& clsCaption::Extra() const {
    if (!m_Extra) RaiseObjectNotSet();
    return *m_Extra;
}

void clsCaption::GoToMe() {
    Traced(QStringLiteral("clsCaption.GoToMe"), [&] { tblCaptionGoToID(m_ID); });
}

// The parent and ID come first: GoToMe seeks by the ID, and a layout started by LoadCaptionExtra
// needs the page's orientation.
void clsCaption::Load(int32_t myID, clsPage* objPassedParent) {
    Traced(QStringLiteral("clsCaption.Load"), [&] {
        m_Parent = objPassedParent;
        m_ID = myID;
        GoToMe();
        bool isNull = false;
        m_PageElementID = tblCaptionGetPageElementID(isNull);
        if (isNull) settings_detail::RaiseNullField("PageElementID", m_ID);
        m_CaptionStyleID = LoadOrRepair<int32_t>(tblCaptionGetCaptionStyleID, tblCaptionPutCaptionStyleID, 1);
        // A Null position becomes 0, the paper's corner; the next layout moves the frame if that
        // lies outside the printable area.
        m_FrameTop = LoadOrRepair<double>(tblCaptionGetTop, tblCaptionPutTop, 0.0);
        m_FrameLeft = LoadOrRepair<double>(tblCaptionGetLeft, tblCaptionPutLeft, 0.0);
        m_Text = LoadOrRepair<QString>(tblCaptionGetText, tblCaptionPutText, QString());
        LoadCaptionExtra();
    });
}

void clsCaption::LoadCaptionExtra() {
    bool isNew = false;
    if (!tblCaptionExtra::tblCaptionExtraFindByCaptionID(m_ID)) {
        tblCaptionExtra::tblCaptionExtraCreate(m_ID);
        isNew = true;
    }
    bool isNull = false;
    // The ID is taken from the row that the find or the create left current, so no other move in
    // this table may come between.
    const int32_t extraID = tblCaptionExtra::tblCaptionExtraGetID(isNull);
    // The object must be in m_Extra before its Load runs, because that Load calls UpdateTYFont,
    // which reads the format back through Extra().
    m_Extra = std::make_unique<clsCaptionExtra>();
    m_Extra->Load(extraID, this);

    if (isNew) {
        // Laid out first: the font setters of the copy refit the screen font to the widest line.
        VerifyInPrintableArea();
        // An album opened with LoadLite has no default format, so a new caption needs a current
        // album that went through the full load.
        if (!document::CurrentAlbum || !document::CurrentAlbum->DefaultFormat()) RaiseObjectNotSet();
        modUtilities::CopyCaptionFormat(*m_Extra, *document::CurrentAlbum->DefaultFormat());
        // With UseStyle off the block below is skipped, so the old shared style can't overwrite
        // the defaults just copied.
        m_Extra->LetUseStyle(false);
        document::Main().ScreenFontRecalcRequest();
    }

    if (m_Extra->UseStyle()) {
        // A caption stored when formats were shared styles: the style is copied into the
        // caption's own format once. Laid out first, as above.
        clsCaptionStyle style;
        style.Load(m_CaptionStyleID);
        VerifyInPrintableArea();
        {
            // While this scope lives, setting FontSize doesn't refit the screen font; the other
            // font setters still do. The braces end it right after the copy.
            const document::StyleMigrationScope migrating;
            modUtilities::CopyCaptionFormat(*m_Extra, style);
        }
        // Stored as False so that the next Load keeps the caption's own format instead of copying
        // the style again.
        m_Extra->LetUseStyle(false);
        document::Main().ScreenFontRecalcRequest();
    }
}

// Changes the pointer in memory only; the row's link is PageElementID, which has its own setter.
void clsCaption::SetParentPage(clsPage* objPassedParent) { m_Parent = objPassedParent; }

void clsCaption::Delete() {
    Traced(QStringLiteral("clsCaption.Delete"), [&] {
        if (m_Extra) m_Extra->Delete();
        m_Extra.reset();
        tblCaptionDeleteByID(m_ID);
    });
}

void clsCaption::LetPageElementID(int32_t newPageElementID) {
    // GoToMe is handed over with the put function because the put takes no ID and writes to the
    // current row; the setters below work alike.
    LetWriteThrough(
        QStringLiteral("clsCaption.Let PageElementID"), m_PageElementID, newPageElementID, [&] { GoToMe(); },
        tblCaptionPutPageElementID);
}

void clsCaption::LetCaptionStyleID(int32_t newCaptionStyleID) {
    LetWriteThrough(
        QStringLiteral("clsCaption.Let CaptionStyleID"), m_CaptionStyleID, newCaptionStyleID,
        [&] { GoToMe(); }, tblCaptionPutCaptionStyleID);
}

void clsCaption::LetFrameTop(double dblNewFrameTop) {
    LetWriteThrough(
        QStringLiteral("clsCaption.Let FrameTop"), m_FrameTop, dblNewFrameTop, [&] { GoToMe(); },
        tblCaptionPutTop);
}

void clsCaption::LetFrameLeft(double dblNewFrameLeft) {
    LetWriteThrough(
        QStringLiteral("clsCaption.Let FrameLeft"), m_FrameLeft, dblNewFrameLeft, [&] { GoToMe(); },
        tblCaptionPutLeft);
}

// The comparison uses the text as passed, before tabs are replaced. With "a b" stored, passing
// "a", a tab and "b" counts as different: "a b" is written again and TextChanged is true. Passing
// "a b" returns early with TextChanged false.
void clsCaption::LetText(const QString& NewText) {
    Traced(QStringLiteral("clsCaption.Let Text"), [&] {
        m_TextChanged = false;
        if (NewText == m_Text) return;
        QString text;
        text.reserve(NewText.size());
        for (const QChar c : NewText) {
            if (c == QChar(9)) {
                text.append(QLatin1Char(' '));
                m_TextChanged = true;
            } else {
                text.append(c);
            }
        }
        m_Text = text;
        GoToMe();
        tblCaptionPutText(m_Text);
    });
}

// --- The caption format, passed to the caption's own format --------------------------------------

int32_t clsCaption::Alignment() const { return Extra().Alignment(); }
// Passed on unconverted, unlike the colours below: the format converts an alignment only when it
// writes the row.
void clsCaption::LetAlignment(int32_t lngNewValue) { Extra().LetAlignment(lngNewValue); }

#define TY_CAPTION_COLOUR(Property)                                     \
    int32_t clsCaption::Property() const { return Extra().Property(); } \
    void clsCaption::Let##Property(int32_t lngNewValue) {               \
        Extra().Let##Property(settings_detail::ToInteger(lngNewValue)); \
    }
TY_CAPTION_COLOUR(BgRed)
TY_CAPTION_COLOUR(BgGreen)
TY_CAPTION_COLOUR(BgBlue)
TY_CAPTION_COLOUR(FgRed)
TY_CAPTION_COLOUR(FgGreen)
TY_CAPTION_COLOUR(FgBlue)
#undef TY_CAPTION_COLOUR

bool clsCaption::BgTransparent() const { return Extra().BgTransparent(); }
void clsCaption::LetBgTransparent(bool blnNewValue) { Extra().LetBgTransparent(blnNewValue); }
bool clsCaption::UseStyle() const { return Extra().UseStyle(); }
void clsCaption::LetUseStyle(bool blnNewValue) { Extra().LetUseStyle(blnNewValue); }
QString clsCaption::FontName() const { return Extra().FontName(); }
void clsCaption::LetFontName(const QString& strNewValue) { Extra().LetFontName(strNewValue); }
float clsCaption::FontSize() const { return float(Extra().FontSize()); }
// The format keeps at most 72, so after setting 80 FontSize returns 72.
void clsCaption::LetFontSize(float sngNewValue) { Extra().LetFontSize(double(sngNewValue)); }
bool clsCaption::FontBold() const { return Extra().FontBold(); }
void clsCaption::LetFontBold(bool blnNewValue) { Extra().LetFontBold(blnNewValue); }
bool clsCaption::FontItalic() const { return Extra().FontItalic(); }
void clsCaption::LetFontItalic(bool blnNewValue) { Extra().LetFontItalic(blnNewValue); }
double clsCaption::Margin() const { return Extra().Margin(); }
void clsCaption::LetMargin(double dblNewValue) { Extra().LetMargin(dblNewValue); }

// The format calls this after loading and after a changed font field, so the record never has to
// be set by hand.
void clsCaption::UpdateTYFont() {
    const clsCaptionExtra& extra = Extra();
    m_Font.LetName(extra.FontName());
    m_Font.LetSize(extra.FontSize());
    m_Font.LetBold(extra.FontBold());
    m_Font.LetItalic(extra.FontItalic());
}

// The format lays the caption out itself only when it has no layout yet. Laying out here first
// makes the fit use the widest line of the present text, not that of an earlier layout.
void clsCaption::CalcViewingFontPixHeight() {
    VerifyInPrintableArea();
    Extra().CalcViewingFontPixHeight();
}
