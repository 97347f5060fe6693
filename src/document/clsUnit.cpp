#include "src/document/clsUnit.h"

#include "src/db/CaptionFormat.h"
#include "src/db/tblUnit.h"
#include "src/settings/WriteThrough.h"

using namespace tblUnit;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

namespace {

// The program-wide unit object, read at each use.
class CurrentUnitTwips final : public CaptionFormat::UnitTwipsSource {
public:
    std::optional<double> TwipsPerThis() const override {
        if (!document::CurrentUnit) return std::nullopt;
        return document::CurrentUnit->TwipsPerThis();
    }
};

}  // namespace

void clsUnit::GoToMe() {
    Traced(QStringLiteral("clsUnit.GoToMe"), [&] { tblUnitGoToID(m_ID); });
}

void clsUnit::Load(int32_t unitID) {
    Traced(QStringLiteral("clsUnit.Load"), [&] {
        m_ID = unitID;
        GoToMe();
        m_Name = LoadOrRepair<QString>(tblUnitGetName, tblUnitPutName,
                                       QStringLiteral("Unnamed Unit %1").arg(unitID));
        m_Abbreviation =
            LoadOrRepair<QString>(tblUnitGetAbbreviation, tblUnitPutAbbreviation, QStringLiteral("???"));
        m_TwipsPerThis = LoadOrRepair<double>(tblUnitGetTwipsPerThis, tblUnitPutTwipsPerThis, 100.0);
        // The tables' new-row margins (one tenth of a unit) follow the program-wide unit; the
        // source reads the object at each use, so it sees a later switch and a released unit.
        if (document::CurrentUnit.get() == this) {
            static CurrentUnitTwips current;
            CaptionFormat::UnitTwipsSeat().Install(&current);
        }
    });
}

void clsUnit::LetName(const QString& value) {
    LetWriteThrough(
        QStringLiteral("clsUnit.Let Name"), m_Name, value, [&] { GoToMe(); }, tblUnitPutName);
}

void clsUnit::LetAbbreviation(const QString& value) {
    LetWriteThrough(
        QStringLiteral("clsUnit.Let Abbreviation"), m_Abbreviation, value, [&] { GoToMe(); },
        tblUnitPutAbbreviation);
}

void clsUnit::LetTwipsPerThis(double value) {
    LetWriteThrough(
        QStringLiteral("clsUnit.Let TwipsPerThis"), m_TwipsPerThis, value, [&] { GoToMe(); },
        tblUnitPutTwipsPerThis);
}
