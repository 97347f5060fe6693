/*
 * Keeps the named caption styles, listing, finding and adding rows through one shared cursor. A
 * lookup or create selects the row that the generated field members then work on. The format
 * columns and their defaults come from CaptionFormat, so a change there reaches this table too.
 */
#include "src/db/tblCaptionStyle.h"

namespace tblCaptionStyle {
TY_TABLE_MODULE(tblCaptionStyle)
TY_DEFINE_COMMON(tblCaptionStyle)
TY_DEFINE_GET(tblCaptionStyle, ID, int32_t)
TBLCAPTIONSTYLE_FIELDS(TY_DEFINE_FIELD)
TY_DEFINE_DELETEBYID(tblCaptionStyle)

void tblCaptionStyleFillList(ui::ListSink& list) {
    Traced(TY_TRACE(tblCaptionStyle, tblCaptionStyleFillList),
           [&] { db::FillList(cur(), "ByName", list, "Name"); });
}

bool tblCaptionStyleFindByName(const QString& name) {
    return Traced(TY_TRACE(tblCaptionStyle, tblCaptionStyleFindByName),
                  [&] { return db::Seek(cur(), "ByName", dao::Value(name)); });
}

int32_t tblCaptionStyleCreate(const QString& name) {
    return Traced(TY_TRACE(tblCaptionStyle, tblCaptionStyleCreate), [&] {
        // The name and the default format fields are gathered into one list, so the row is added
        // by a single create and never exists with a name but no format.
        std::vector<std::pair<QString, dao::Value>> values{{QStringLiteral("Name"), dao::Value(name)}};
        for (auto& field : CaptionFormat::DefaultFormat(CaptionFormat::StyleDefaultMargin()))
            values.push_back(std::move(field));
        return db::Create(cur(), values);
    });
}

void CaptionStyleAddFieldAlignment(dao::Database& database) {
    Traced(TY_TRACE(tblCaptionStyle, CaptionStyleAddFieldAlignment),
           [&] { CaptionFormat::AddFieldAlignment(database, "tblCaptionStyle"); });
}

}  // namespace tblCaptionStyle
