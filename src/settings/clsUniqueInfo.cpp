/*
 * Holds the program's settings as members backed by one tblUniqueInfo row, and owns the global
 * default caption format. Load fills the members in an order that matters, because some defaults
 * depend on fields read earlier, and ends by finding or creating the format row. Afterwards the
 * generated setters write single changes through to the row, while SetMRUShape reorders six shape
 * numbers and writes them itself.
 */
#include "src/settings/clsUniqueInfo.h"

#include "src/db/tblCaptionStyleFixed.h"
#include "src/settings/CopyCaptionFormat.h"
#include "src/settings/DefaultPrinter.h"
#include "src/settings/WriteThrough.h"
#include "src/settings/clsCaptionStyle.h"
#include "src/settings/tblUniqueInfo.h"

using namespace tblUniqueInfo;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

namespace {
// The format row is found by this exact text, so changing it would make CheckFormatRow create a
// new row and leave the stored format unused.
const QString GlobalDefaultFormatName = QStringLiteral("Global Default Format");

// The nudge step in twips for a unit: a twentieth of an inch, or about a millimetre.
double DefaultNudgeTwips(int32_t unitID) { return unitID == 1 ? 72.0 : 56.7; }
}  // namespace

clsUniqueInfo::clsUniqueInfo() = default;
clsUniqueInfo::~clsUniqueInfo() = default;

#define TY_UI_LET(Property, Type)                                                                   \
    void clsUniqueInfo::Let##Property(const Type& value) {                                          \
        LetWriteThrough(                                                                            \
            QStringLiteral("clsUniqueInfo.Let " #Property), m_##Property, value, [&] { GoToMe(); }, \
            tblUniqueInfoPut##Property);                                                            \
    }
// A value equal to the member returns early, without moving the cursor or touching the row.
CLSUNIQUEINFO_SETTABLE(TY_UI_LET)
#undef TY_UI_LET

void clsUniqueInfo::LetCacheProcessedImage(bool value) {
    // Held in memory only: no field is written, and Load sets it back to false.
    Traced(QStringLiteral("clsUniqueInfo.Let CacheProcessedImage"), [&] { m_CacheProcessedImage = value; });
}

void clsUniqueInfo::GoToMe() {
    Traced(QStringLiteral("clsUniqueInfo.GoToMe"), [&] { tblUniqueInfoGoToID(m_ID); });
}

void clsUniqueInfo::Load(int32_t id) {
    Traced(QStringLiteral("clsUniqueInfo.Load"), [&] {
        // The ID comes first because GoToMe positions by it, and every repair below writes to the
        // row it makes current.
        m_ID = id;
        m_CacheProcessedImage = false;
        GoToMe();

        // Each Null field takes its default, written straight to the row (not through the
        // setters: the cursor already stands on the row).
#define TY_UI_LOAD(Property, Default)                                               \
    m_##Property = LoadOrRepair<decltype(m_##Property)>(tblUniqueInfoGet##Property, \
                                                        tblUniqueInfoPut##Property, Default);
        // Only Null counts as missing, so a stored false or 0 is kept. The member's own type
        // decides what the default is converted to.
        TY_UI_LOAD(BgTransparent, true)
        TY_UI_LOAD(BgRed, int16_t(255))
        TY_UI_LOAD(BgGreen, int16_t(255))
        TY_UI_LOAD(BgBlue, int16_t(255))
        TY_UI_LOAD(LastAlbumID, 1)
        TY_UI_LOAD(UnitID, 1)
        TY_UI_LOAD(ConfirmElMove, false)
        TY_UI_LOAD(CropAdjustPixels, 6)
        TY_UI_LOAD(NudgePixels, 1)

        // The nudge step was once kept in pixels; it is now kept in twips and NudgePixels
        // marks the conversion with -1.
        if (m_NudgePixels > -1) {
            // A Null NudgePixels was just loaded as 1, so it takes this branch too. The old pixel
            // count is not converted: 1 or 5 alike gives 72 twips for unit 1 and 56.7 for any
            // other. UnitID must therefore be loaded before this point.
            m_NudgePixels = -1;
            tblUniqueInfoPutNudgePixels(m_NudgePixels);
            m_NudgeTwips = DefaultNudgeTwips(m_UnitID);
            tblUniqueInfoPutNudgeTwips(m_NudgeTwips);
        } else {
            // Once the marker is -1, a stored step is kept and only a Null one takes the unit's
            // default.
            TY_UI_LOAD(NudgeTwips, DefaultNudgeTwips(m_UnitID))
        }

        // The printing windows have not chosen a printer yet: the system's default stands in.
        bool isNull = false;
        // Read without the macro so that the print system is asked for its default only when the
        // field is Null; a macro argument would be evaluated on every load.
        m_PrinterName = tblUniqueInfoGetPrinterName(isNull);
        if (isNull) {
            m_PrinterName = DefaultPrinter::DefaultPrinterName();
            tblUniqueInfoPutPrinterName(m_PrinterName);
        }

        TY_UI_LOAD(SelectAnim, false)
        TY_UI_LOAD(SelectRed, int16_t(255))
        TY_UI_LOAD(SelectGreen, int16_t(0))
        TY_UI_LOAD(SelectBlue, int16_t(0))
        TY_UI_LOAD(WindowBig, false)
        TY_UI_LOAD(ShowNames, false)
        TY_UI_LOAD(BlueLine, true)
        TY_UI_LOAD(ConfMultiDel, true)
        TY_UI_LOAD(AutoTab, false)
        TY_UI_LOAD(PrnTile, false)
        TY_UI_LOAD(DefPortrait, true)
        TY_UI_LOAD(SavePrnSettings, true)
        TY_UI_LOAD(MRUShape01, 1)
        TY_UI_LOAD(MRUShape02, 4)
        TY_UI_LOAD(MRUShape03, 32)
        TY_UI_LOAD(MRUShape04, 36)
        TY_UI_LOAD(MRUShape05, 17)
        TY_UI_LOAD(MRUShape06, 25)
        TY_UI_LOAD(GoToNewPage, true)
        TY_UI_LOAD(VirtualPrintRender, false)
#undef TY_UI_LOAD

        // VirtualPrintDPI arrives together with VirtualPrintRender, after GoToNewPage: a missing
        // resolution means the print options of that version were never set.
        m_VirtualPrintDPI = tblUniqueInfoGetVirtualPrintDPI(isNull);
        // This overrides the two values loaded just above: a stored GoToNewPage of false becomes
        // true when the resolution is Null. The block must therefore stay after both loads.
        if (isNull) {
            m_VirtualPrintDPI = 150;
            tblUniqueInfoPutVirtualPrintDPI(m_VirtualPrintDPI);
            m_VirtualPrintRender = false;
            tblUniqueInfoPutVirtualPrintRender(m_VirtualPrintRender);
            m_GoToNewPage = true;
            tblUniqueInfoPutGoToNewPage(m_GoToNewPage);
        }

        CheckFormatRow();
    });
}

void clsUniqueInfo::CheckFormatRow() {
    Traced(QStringLiteral("clsUniqueInfo.CheckFormatRow"), [&] {
        // The format is loaded into a local object first, so an exception from Load leaves
        // m_DefaultFormat as it was.
        auto format = std::make_unique<clsCaptionStyleFixed>();
        if (tblCaptionStyleFixed::tblCaptionStyleFixedFindByName(GlobalDefaultFormatName)) {
            bool isNull = false;
            // A successful find has made the row current, so its ID can be read directly.
            const int32_t formatID = tblCaptionStyleFixed::tblCaptionStyleFixedGetID(isNull);
            format->Load(formatID);
            m_DefaultFormat = std::move(format);
        } else {
            const int32_t formatID =
                tblCaptionStyleFixed::tblCaptionStyleFixedCreate(GlobalDefaultFormatName);
            // Loading the new row fills its Null fields with the standard repairs, giving the copy
            // below complete members to compare with.
            format->Load(formatID);
            m_DefaultFormat = std::move(format);
            // A new global format starts as the first caption style.
            clsCaptionStyle style;
            // This load may itself repair Null fields in style row 1, so the copy takes complete
            // values.
            style.Load(1);
            // The copy goes through the setters, so only properties that differ from the repaired
            // defaults are written.
            modUtilities::CopyCaptionFormat(*m_DefaultFormat, style);
        }
    });
}

void clsUniqueInfo::SetMRUShape(int32_t shapeNumber) {
    // The null entry at index 0 lets positions run from 1 to 6, matching the member names.
    int32_t* const slot[] = {nullptr,       &m_MRUShape01, &m_MRUShape02, &m_MRUShape03,
                             &m_MRUShape04, &m_MRUShape05, &m_MRUShape06};
    // Stays above 6 when the shape is not in the list, so every shift below runs and the sixth
    // shape drops out.
    int32_t position = 9999;
    for (int k = 1; k <= 6; ++k)
        if (*slot[k] == shapeNumber) {
            position = k;
            break;
        }
    // The shape already leads the list, so nothing needs to be written.
    if (position == 1) return;
    // The cursor stands on the settings row since Load: no positioning.
    if (position > 5) tblUniqueInfoPutMRUShape06(m_MRUShape06 = m_MRUShape05);
    // The shifts run from the back so that each slot is copied before it is overwritten. With 1,
    // 4, 32, 36, 17, 25 held, choosing 32 finds position 3 and gives 32, 1, 4, 36, 17, 25;
    // choosing 9 gives 9, 1, 4, 32, 36, 17.
    if (position > 4) tblUniqueInfoPutMRUShape05(m_MRUShape05 = m_MRUShape04);
    if (position > 3) tblUniqueInfoPutMRUShape04(m_MRUShape04 = m_MRUShape03);
    if (position > 2) tblUniqueInfoPutMRUShape03(m_MRUShape03 = m_MRUShape02);
    // Needs no test, since position is at least 2 here; at exactly 2 the first two shapes simply
    // change places.
    tblUniqueInfoPutMRUShape02(m_MRUShape02 = m_MRUShape01);
    tblUniqueInfoPutMRUShape01(m_MRUShape01 = shapeNumber);
}

bool clsUniqueInfo::IsInMRUShapes(int32_t shapeNumber) const {
    // Looks at the members alone, so it neither reads the table nor depends on its cursor.
    for (int32_t n : {m_MRUShape01, m_MRUShape02, m_MRUShape03, m_MRUShape04, m_MRUShape05, m_MRUShape06})
        if (n == shapeNumber) return true;
    return false;
}
