/*
 * Finds and adds the fixed default formats by name through one shared cursor. The row found or
 * added is the one the generated field members then use. An owner looks its name up first and
 * creates the row only on a miss, as the create itself does not look for an existing name.
 */
#include "src/db/tblCaptionStyleFixed.h"

namespace tblCaptionStyleFixed {
TY_TABLE_MODULE(tblCaptionStyleFixed)
TY_DEFINE_COMMON(tblCaptionStyleFixed)
TY_DEFINE_GET(tblCaptionStyleFixed, ID, int32_t)
TBLCAPTIONSTYLEFIXED_FIELDS(TY_DEFINE_FIELD)

bool tblCaptionStyleFixedFindByName(const QString& name) {
    return Traced(TY_TRACE(tblCaptionStyleFixed, tblCaptionStyleFixedFindByName),
                  [&] { return db::Seek(cur(), "ByName", dao::Value(name)); });
}

int32_t tblCaptionStyleFixedCreate(const QString& name) {
    return Traced(TY_TRACE(tblCaptionStyleFixed, tblCaptionStyleFixedCreate), [&] {
        // The global row can be made while the settings load, before the unit object exists.
        std::vector<std::pair<QString, dao::Value>> values{{QStringLiteral("Name"), dao::Value(name)}};
        // FixedDefaultMargin is used for that reason: the margin of tblCaptionStyleCreate depends
        // on the program-wide unit.
        for (auto& field : CaptionFormat::DefaultFormat(CaptionFormat::FixedDefaultMargin()))
            values.push_back(std::move(field));
        return db::Create(cur(), values);
    });
}

void CaptionStyleFixedAddFieldAlignment(dao::Database& database) {
    Traced(TY_TRACE(tblCaptionStyleFixed, CaptionStyleFixedAddFieldAlignment),
           [&] { CaptionFormat::AddFieldAlignment(database, "tblCaptionStyleFixed"); });
}

}  // namespace tblCaptionStyleFixed
